#pragma once

// The read-only page of a buyback sale: as a pledge's page, with the pledge's terms in a "BuyBack Information" box
// and the saleback's own summary (what was bought back, its fee and repurchase, then the payment).

#include "model/invoice.h"
#include "model/store.h"
#include "route/screen_context.h"
#include "widget/invoice_detail/invoice_summary.h"

namespace pos {

class ItemCardComponent;

class BuyBackSalesReportDetailedViewScreen : public InvoiceDetailPage
{
public:
    BuyBackSalesReportDetailedViewScreen(InvoiceModel invoice, StoreModel store, const ScreenContext &context,
                                         QWidget *parent = nullptr);

    ItemCardComponent *itemCard() const { return m_items; }
    // The "BuyBack Information" box, or null when the invoice has none of the four terms.
    QWidget *buybackInformation() const { return m_information; }

    // The box for `invoice`; null without any term.
    static QWidget *buybackInformationBox(const InvoiceModel &invoice, QWidget *parent);

private:
    InvoiceModel m_invoice;
    StoreModel m_store;
    ItemCardComponent *m_items = nullptr;
    QWidget *m_information = nullptr;
};

} // namespace pos
