/*
 * Builds the page of one pledge from the invoice, store and terminal it is handed, and prints its
 * labels on request. The constructor lays out the cards once; after that the page changes only
 * through its reprint flag. reprintLabel is a coroutine that may outlast the page: it uses the
 * document given at opening or fetches one by invoice id, then prints for the session's terminal.
 * That terminal may differ from the one named in the header.
 */
#include "screen/buyback_purchase_reports/buyback_purchase_detailed_view.h"

#include "model/json.h"
#include "platform/platform_helpers.h"
#include "print/product_labels.h"
#include "provider/authentication.h"
#include "util/api/invoice_api.h"
#include "util/toast.h"
#include "widget/cart_action_buttons/cart_action_icons.h"
#include "widget/controls/terminal_background.h"
#include "widget/invoice_detail/invoice_cards.h"
#include "widget/openers/screen_openers.h"

#include <QLayout>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>

namespace pos {

// Keeps a pointer to `context`, so the context must outlive the page. `terminal` serves the header
// alone and is not stored.
BuyBackPurchaseReportDetailedViewScreen::BuyBackPurchaseReportDetailedViewScreen(
    InvoiceModel invoice, std::optional<SalesModelAPI> bundle, std::optional<TerminalModel> terminal, StoreModel store,
    const ScreenContext &context, QWidget *parent)
    : InvoiceDetailPage(QStringLiteral("BuyBack Purchase Invoice"), nullptr, parent)
    , m_invoice(std::move(invoice))
    , m_bundle(std::move(bundle))
    , m_store(std::move(store))
    , m_context(&context)
{
    setObjectName(QStringLiteral("buyBackPurchaseReportDetailedViewScreen"));
    followTerminalBackground(this, context.session);
    m_reprint = new QPushButton(cartActionIcon(CartActionIcon::qrScanner, QColor(0x21, 0x21, 0x21)),
                                QStringLiteral("Reprint Label"), this);
    m_reprint->setObjectName(QStringLiteral("reprintLabel"));
    m_reprint->setFlat(true);
    // The returned task is dropped; a QCoro task starts at once and runs on by itself, so
    // reprintLabel has to handle its own errors and the page's closing.
    connect(m_reprint, &QPushButton::clicked, this, [this] { reprintLabel(); });
    // The bar is looked up by object name; if none is found, the button stays a plain child of the
    // page outside any layout.
    if (auto *bar = findChild<QWidget *>(QStringLiteral("titleBar")))
        bar->layout()->addWidget(m_reprint);

    InvoiceDetailHeader header = invoiceDetailHeaderOf(m_invoice);
    // The header names the terminal the opener handed over, not the invoice's own.
    header.terminalName = terminal ? std::optional<QString>(terminal->name) : std::nullopt;
    m_items = new ItemCardComponent(m_store, m_invoice, false, InvoiceType::BuyBackPurchase);
    // A customer record that is present but empty gets the guest card too, the same as no customer
    // at all.
    QWidget *party = m_invoice.customer && !m_invoice.customer->isEmpty()
                         ? static_cast<QWidget *>(new CustomerCardComponent(*m_invoice.customer, m_store))
                         : guestCustomerView(nullptr);
    setBody(buildInvoiceDetailBody(
        header, m_items, staffCardOpeningDashboard(context, m_invoice.staff.value_or(QString()), m_store),
        QStringLiteral("Customer"), party, buybackPurchaseSummaryRows(m_invoice, m_store), this));
}

// Runs in one go up to its first co_await, then resumes later from the event loop. Everything used
// after a wait is therefore either a local or checked again first.
QCoro::Task<void> BuyBackPurchaseReportDetailedViewScreen::reprintLabel()
{
    // A second press while the labels are on their way would print every one of them again.
    if (m_reprinting)
        co_return;
    // Set before any wait, so a press that arrives while this one is suspended already sees it.
    m_reprinting = true;
    QPointer<BuyBackPurchaseReportDetailedViewScreen> self(this);
    // Clears the flag on every way out: early return, exception or normal end. It goes through
    // `self` because the page may be gone by then.
    const QScopeGuard<std::function<void()>> done([self] {
        if (self)
            self->m_reprinting = false;
    });
    // Held apart from the page, so the session can still be tested after a wait without reading a
    // member.
    QPointer<AuthenticationProvider> session(m_context->session);
    try {
        if (!session || !session->terminal()) {
            toast(QStringLiteral("Please login to a terminal to reprint the label!"));
            co_return;
        }
        // Copied into the coroutine, since m_store would go with the page.
        const StoreModel store = m_store;
        std::optional<SalesModelAPI> bundle = m_bundle;
        if (!bundle) {
            // The fetched document stays local, so a page opened without one fetches again at each
            // press.
            const ApiResponse response = co_await api::getInvoiceDetailById(m_invoice.id);
            if (!self)
                co_return;
            // Thrown so that a refused request ends in the same toast as a failed read or print.
            if (!response.isSuccess())
                throw std::runtime_error(response.message.toStdString());
            bundle = SalesModelAPI::fromValue(response.data);
        }
        // A page closed meanwhile prints nothing.
        if (!self || !session || !session->terminal())
            co_return;
        co_await printBuyBackLabel(*bundle, store, *session->terminal());
    } catch (const std::exception &error) {
        // Touches no member, so a print that fails after the page has closed is still reported.
        toast(errorMessage(error));
    }
}

} // namespace pos
