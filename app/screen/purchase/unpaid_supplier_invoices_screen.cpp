/*
 * Shows the supplier's open purchase reserves and settles the ticked ones together. The
 * constructor asks a registered page factory for the grid and keeps the function that reads its
 * ticks; the button starts settleDue, which passes those invoices to the bulk settle page and
 * waits for it.
 */
#include "screen/purchase/unpaid_supplier_invoices_screen.h"

#include "platform/platform_helpers.h"
#include "provider/authentication.h"
#include "route/loading_widget.h"
#include "route/pages/reserves_pages.h"
#include "util/clock.h"
#include "util/toast.h"
#include "widget/controls/terminal_background.h"
#include "widget/payment/unpaid_invoices_parts.h"

#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <stdexcept>

namespace pos {

UnpaidSupplierInvoicesScreen::UnpaidSupplierInvoicesScreen(const ScreenContext &context, QWidget *parent)
    : QWidget(parent)
    , m_context(&context)
{
    setObjectName(QStringLiteral("unpaidSupplierInvoicesScreen"));
    followTerminalBackground(this, m_context->session);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    m_settle = addUnpaidInvoicesBar(this, column);
    // The returned task is not awaited: it runs on by itself, and settleDue turns its own
    // exceptions into toasts.
    connect(m_settle, &QPushButton::clicked, this, [this] { settleDue(); });

    const AuthenticationProvider *session = m_context->session;
    // The range runs from 0 to the moment of construction, in milliseconds. If the factory,
    // session, store or supplier is absent, m_grid stays null.
    if (findPage(*m_context, pages::purchaseReserveGrid) && session && session->store() && session->supplier()) {
        // Every open purchase reserve of the supplier, however old: reserves made before 2020 must be settled too.
        TickedReserveGrid made = (*findPage(*m_context, pages::purchaseReserveGrid))(
            *session->store(), 0, Clock::nowMs(), session->supplier()->id, QStringLiteral("supplier"), this);
        m_grid = made.view;
        m_ticked = std::move(made.ticked);
    }
    // The choice is made once: a supplier set later does not replace the loading widget.
    if (!m_grid)
        m_grid = new LoadingWidget(this);
    m_grid->setObjectName(QStringLiteral("purchaseReserveGrid"));
    column->addWidget(m_grid, 1);
}

QList<InvoiceModel> UnpaidSupplierInvoicesScreen::tickedInvoices() const
{
    // Without a grid the function is empty, and calling it would throw, so nothing counts as
    // ticked.
    return m_ticked ? m_ticked() : QList<InvoiceModel>();
}

QCoro::Task<void> UnpaidSupplierInvoicesScreen::settleDue()
{
    // The screen can be destroyed while the coroutine waits, so the catch tests this before
    // showing an error.
    QPointer<UnpaidSupplierInvoicesScreen> self(this);
    try {
        const QList<InvoiceModel> ticked = tickedInvoices();
        if (ticked.isEmpty()) {
            toast(QStringLiteral("Select atleast one invoice before settling due !"));
            co_return;
        }
        // Thrown so that the catch below shows it like other failures.
        if (!findPage(*m_context, pages::bulkSettleScreen))
            throw std::runtime_error("Settling dues is not available on this terminal");
        QWidget *page = (*findPage(*m_context, pages::bulkSettleScreen))(ReserveType::purchase, ticked);
        co_await settleOnBulkPageThenClose(this, page, m_context->router);
    } catch (const std::exception &error) {
        if (self)
            toast(errorMessage(error));
    }
}

} // namespace pos
