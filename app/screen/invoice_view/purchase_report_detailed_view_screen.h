#pragma once

// The read-only pages of a purchase invoice (from a supplier or a customer), of a purchase return and of a sales
// return: header facts, lines, staff, party and the money summary. The purchase page reprints the labels of every
// unit bought; the two return pages fetch the document they need before they draw.

#include "model/invoice.h"
#include "model/invoice_return.h"
#include "model/store.h"
#include "route/screen_context.h"
#include "screen/invoice_view/invoice_summary.h"

#include <QCoroTask>

class QPushButton;

namespace pos {

class ItemCardComponent;

class PurchaseReportDetailedViewScreen : public InvoiceDetailPage
{
public:
    PurchaseReportDetailedViewScreen(InvoiceModel invoice, StoreModel store, ScreenContext context,
                                     QWidget *parent = nullptr);

    QPushButton *reprintButton() const { return m_reprint; }
    ItemCardComponent *itemCard() const { return m_items; }
    // "Reprint Label".
    QCoro::Task<void> reprintLabel();

private:
    InvoiceModel m_invoice;
    StoreModel m_store;
    ScreenContext m_context;
    QPushButton *m_reprint = nullptr;
    ItemCardComponent *m_items = nullptr;
};

class PurchaseReturnReportDetailedViewScreen : public InvoiceDetailPage
{
public:
    PurchaseReturnReportDetailedViewScreen(InvoiceReturnModel invoiceReturn, StoreModel store, ScreenContext context,
                                           QWidget *parent = nullptr);
    // Whether the page has drawn its body (after the fetch, or its failure).
    bool isSettled() const { return m_settled; }

private:
    QCoro::Task<void> load();

    InvoiceReturnModel m_return;
    StoreModel m_store;
    bool m_settled = false;
};

class SalesReturnReportDetailedViewScreen : public InvoiceDetailPage
{
public:
    SalesReturnReportDetailedViewScreen(InvoiceReturnModel invoiceReturn, StoreModel store, ScreenContext context,
                                        QWidget *parent = nullptr);
    bool isSettled() const { return m_settled; }

private:
    QCoro::Task<void> load();

    InvoiceReturnModel m_return;
    StoreModel m_store;
    bool m_settled = false;
};

} // namespace pos
