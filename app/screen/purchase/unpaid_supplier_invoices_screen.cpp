#include "screen/purchase/unpaid_supplier_invoices_screen.h"

#include "platform/platform_helpers.h"
#include "provider/authentication.h"
#include "route/app_router.h"
#include "route/loading_widget.h"
#include "route/navigator.h"
#include "util/clock.h"
#include "util/toast.h"
#include "widget/controls/terminal_background.h"
#include "widget/payment/payment_icons.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <stdexcept>

namespace pos {

UnpaidSupplierInvoicesScreen::UnpaidSupplierInvoicesScreen(ScreenContext context, QWidget *parent)
    : QWidget(parent)
    , m_context(std::move(context))
{
    setObjectName(QStringLiteral("unpaidSupplierInvoicesScreen"));
    followTerminalBackground(this, m_context.session);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    auto *bar = new QFrame(this);
    bar->setObjectName(QStringLiteral("titleBar"));
    auto *barRow = new QHBoxLayout(bar);
    barRow->setContentsMargins(16, 8, 16, 8);
    auto *title = new QLabel(QStringLiteral("Unpaid Invoices"), bar);
    QFont font = title->font();
    font.setBold(true);
    font.setPixelSize(20);
    title->setFont(font);
    barRow->addWidget(title, 1);
    m_settle = new QPushButton(QStringLiteral("Settle Due"), bar);
    m_settle->setObjectName(QStringLiteral("settleDue"));
    m_settle->setIcon(paymentIcon(PaymentIcon::card, Qt::white));
    m_settle->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border-radius: 5px;"
                                           " padding: 8px 16px; font-weight: bold; }")
                                .arg(getPrimaryColor().name()));
    barRow->addWidget(m_settle);
    column->addWidget(bar);
    connect(m_settle, &QPushButton::clicked, this, [this] { settleDue(); });

    const AuthenticationProvider *session = m_context.session;
    if (m_context.purchaseReserveGrid && session && session->store() && session->supplier()) {
        // Every open purchase reserve of the supplier, however old: reserves made before 2020 must be settled too.
        TickedReserveGrid made = (*m_context.purchaseReserveGrid)(
            *session->store(), 0, Clock::nowMs(), session->supplier()->id, QStringLiteral("supplier"), this);
        m_grid = made.view;
        m_ticked = std::move(made.ticked);
    }
    if (!m_grid)
        m_grid = new LoadingWidget(this);
    m_grid->setObjectName(QStringLiteral("purchaseReserveGrid"));
    column->addWidget(m_grid, 1);
}

QList<InvoiceModel> UnpaidSupplierInvoicesScreen::tickedInvoices() const
{
    return m_ticked ? m_ticked() : QList<InvoiceModel>();
}

QCoro::Task<void> UnpaidSupplierInvoicesScreen::settleDue()
{
    QPointer<UnpaidSupplierInvoicesScreen> self(this);
    try {
        const QList<InvoiceModel> ticked = tickedInvoices();
        if (ticked.isEmpty()) {
            toast(QStringLiteral("Select atleast one invoice before settling due !"));
            co_return;
        }
        if (!m_context.bulkSettleScreen)
            throw std::runtime_error("Settling dues is not available on this terminal");
        QWidget *page = (*m_context.bulkSettleScreen)(ReserveType::purchase, ticked);
        co_await Navigator::openScreen(this, page);
        if (!self)
            co_return;
        // Whatever the result: the next visit starts with a fresh list.
        if (!Navigator::closeScreen(this) && m_context.router)
            m_context.router->pop();
    } catch (const std::exception &error) {
        if (self)
            toast(errorMessage(error));
    }
}

} // namespace pos
