#pragma once

// The read-only page of a buyback pledge: where and when it was made, its pledged lines, the staff member, the
// customer and the money summary, with "Reprint Label" for one label per pledged unit.

#include "model/invoice.h"
#include "model/sales_model_api.h"
#include "model/store.h"
#include "model/terminal.h"
#include "route/screen_context.h"
#include "widget/invoice_detail/invoice_summary.h"

#include <QCoroTask>

#include <optional>

class QPushButton;

namespace pos {

class ItemCardComponent;

class BuyBackPurchaseReportDetailedViewScreen : public InvoiceDetailPage
{
public:
    // `bundle`: the document when the opener fetched it; `terminal`: the one whose name the header shows.
    BuyBackPurchaseReportDetailedViewScreen(InvoiceModel invoice, std::optional<SalesModelAPI> bundle,
                                            std::optional<TerminalModel> terminal, StoreModel store,
                                            const ScreenContext &context, QWidget *parent = nullptr);

    QPushButton *reprintButton() const { return m_reprint; }
    // While "Reprint Label" fetches or prints (a press then does nothing).
    bool isReprinting() const { return m_reprinting; }
    ItemCardComponent *itemCard() const { return m_items; }
    // "Reprint Label".
    QCoro::Task<void> reprintLabel();

private:
    InvoiceModel m_invoice;
    std::optional<SalesModelAPI> m_bundle;
    StoreModel m_store;
    const ScreenContext *m_context = nullptr;
    QPushButton *m_reprint = nullptr;
    ItemCardComponent *m_items = nullptr;
    bool m_reprinting = false;
};

} // namespace pos
