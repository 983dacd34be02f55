/*
 * Builds the detail pages of a purchase, a purchase return and a sales return. The purchase page
 * has its document in hand and sets its body in the constructor; its button fetches the invoice
 * again to print labels. The two return pages share a base that first shows a busy page; load()
 * then runs the subclass's fetch() and passes the result to its draw(). Requests can outlast a
 * page, so code after a wait uses the page's members only once a guarded pointer shows that it
 * still exists.
 */
#include "screen/invoice_view/purchase_report_detailed_view_screen.h"

#include "model/json.h"
#include "model/sales_model_api.h"
#include "platform/platform_helpers.h"
#include "print/product_labels.h"
#include "provider/authentication.h"
#include "util/api/invoice_api.h"
#include "util/toast.h"
#include "widget/cart_action_buttons/cart_action_icons.h"
#include "widget/controls/terminal_background.h"
#include "widget/invoice_detail/invoice_cards.h"
#include "widget/openers/screen_openers.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>

namespace pos {

namespace {

// Customer card first, then the supplier's, else a plain line.
QWidget *partyOf(const std::optional<QString> &customer, const std::optional<QString> &supplier,
                 const StoreModel &store)
{
    // An empty id counts as missing, just like an absent one. The widgets are made without a
    // parent, so the body they are handed to has to take them in.
    if (customer && !customer->isEmpty())
        return new CustomerCardComponent(*customer, store);
    if (supplier && !supplier->isEmpty())
        return new SupplierCardComponent(*supplier, store);
    auto *none = new QLabel(QStringLiteral("No supplier/customer"));
    none->setObjectName(QStringLiteral("noParty"));
    return none;
}

QString partyHeadingOf(const std::optional<QString> &supplier)
{
    // With neither party the heading is "Customer", above the plain line from partyOf().
    return supplier && !supplier->isEmpty() ? QStringLiteral("Supplier") : QStringLiteral("Customer");
}

// The return read as an invoice, so that the items card fetches the return by its own id.
InvoiceModel asInvoice(const InvoiceReturnModel &invoiceReturn)
{
    // Goes through JSON, so a field comes across only if what one model writes is what the other
    // reads.
    return InvoiceModel::fromJson(invoiceReturn.toJson());
}

} // namespace

// The title is picked before the invoice is moved into the member, as the base class is built
// first. Any type but "PurchaseCustomer", or none, gives "Purchase Invoice".
PurchaseReportDetailedViewScreen::PurchaseReportDetailedViewScreen(InvoiceModel invoice, StoreModel store,
                                                                   const ScreenContext &context, QWidget *parent)
    : InvoiceDetailPage(invoice.type.value_or(QString()) == QLatin1String("PurchaseCustomer")
                            ? QStringLiteral("Customer Purchase Invoice")
                            : QStringLiteral("Purchase Invoice"),
                        nullptr, parent)
    , m_invoice(std::move(invoice))
    , m_store(std::move(store))
    , m_context(&context)
{
    setObjectName(QStringLiteral("purchaseReportDetailedViewScreen"));
    followTerminalBackground(this, context.session);
    m_reprint = new QPushButton(cartActionIcon(CartActionIcon::qrScanner, QColor(0x21, 0x21, 0x21)),
                                QStringLiteral("Reprint Label"), this);
    m_reprint->setObjectName(QStringLiteral("reprintLabel"));
    m_reprint->setFlat(true);
    // The task is dropped here and the coroutine runs on alone, so reprintLabel() has to catch its
    // own exceptions.
    connect(m_reprint, &QPushButton::clicked, this, [this] { reprintLabel(); });
    if (auto *bar = findChild<QWidget *>(QStringLiteral("titleBar")))
        bar->layout()->addWidget(m_reprint);

    const InvoiceDetailHeader header = invoiceDetailHeaderOf(m_invoice);
    m_items = new ItemCardComponent(m_store, m_invoice, false, InvoiceType::Purchase);
    setBody(buildInvoiceDetailBody(
        header, m_items, staffCardOpeningDashboard(context, m_invoice.staff.value_or(QString()), m_store),
        partyHeadingOf(m_invoice.supplier), partyOf(m_invoice.customer, m_invoice.supplier, m_store),
        purchaseInvoiceSummaryRows(m_invoice, m_store), this));
}

QCoro::Task<void> PurchaseReportDetailedViewScreen::reprintLabel()
{
    QPointer<PurchaseReportDetailedViewScreen> self(this);
    try {
        QPointer<AuthenticationProvider> session(m_context->session);
        // Checked before the request, so that none is sent without a terminal, and again after it,
        // as the session may have changed meanwhile.
        if (!session || !session->terminal()) {
            toast(QStringLiteral("Please login to a terminal to reprint the label!"));
            co_return;
        }
        // A copy in the coroutine's frame, because m_store goes with the page and the store is
        // still needed after the wait.
        const StoreModel store = m_store;
        // Printing takes the full bundle, which the page does not hold, so the invoice is read
        // again by its number and store.
        const ApiResponse response = co_await api::getInvoiceByNumber(m_invoice.number, store.id);
        if (!response.isSuccess()) {
            toast(response.message);
            co_return;
        }
        const SalesModelAPI bundle = SalesModelAPI::fromValue(response.data);
        // A page closed meanwhile prints nothing.
        if (!self || !session || !session->terminal())
            co_return;
        co_await printProductLabel(bundle, store, *session->terminal());
    } catch (const std::exception &error) {
        toast(errorMessage(error));
    }
}

// Leaves load() to the subclasses: during this constructor a call to fetch() or draw() would not
// reach their overrides.
ReturnReportDetailedViewScreen::ReturnReportDetailedViewScreen(const QString &title, InvoiceReturnModel invoiceReturn,
                                                               StoreModel store, const ScreenContext &context,
                                                               QWidget *parent)
    : InvoiceDetailPage(title, nullptr, parent)
    , m_return(std::move(invoiceReturn))
    , m_store(std::move(store))
    , m_context(&context)
{
    followTerminalBackground(this, context.session);
    showBusy();
}

// Ends with the page drawn or a message shown. The outcome is gathered in locals, not members,
// because the page may be gone when the answer comes.
QCoro::Task<void> ReturnReportDetailedViewScreen::load()
{
    QPointer<ReturnReportDetailedViewScreen> self(this);
    QString failure;
    std::optional<SalesModelAPI> bundle;
    try {
        // Inside the try because fetch() may throw before it returns a task, as the sales return
        // does without an invoice number. An exception while reading the answer ends as the
        // failure text too.
        const ApiResponse response = co_await fetch();
        if (response.isSuccess())
            bundle = SalesModelAPI::fromValue(response.data);
        else
            failure = response.message;
    } catch (const std::exception &error) {
        failure = errorMessage(error);
    }
    if (!self)
        co_return;
    // Set for a failure as well as a success: it says the wait is over, not that there is a page.
    m_settled = true;
    if (!bundle) {
        // A message in place of the page, never a spinner that waits for ever.
        showFailure(failure);
        co_return;
    }
    draw(*bundle);
}

InvoiceDetailHeader ReturnReportDetailedViewScreen::headerOf(const SalesModelAPI &bundle) const
{
    InvoiceDetailHeader header;
    // Where and on which till the returned document was made; the notes and reference are the return's.
    header.location = bundle.invoice.location;
    header.channel = bundle.invoice.channel;
    header.notes = m_return.notes;
    header.reference = m_return.reference;
    if (bundle.invoice.terminalData)
        header.terminalName = bundle.invoice.terminalData->name;
    // The return's own number: return 12 of invoice 345 shows as "#12".
    header.number = QStringLiteral("#") + QString::number(m_return.returnNumber);
    header.createdOn = m_return.createdOn;
    return header;
}

PurchaseReturnReportDetailedViewScreen::PurchaseReturnReportDetailedViewScreen(InvoiceReturnModel invoiceReturn,
                                                                               StoreModel store,
                                                                               const ScreenContext &context,
                                                                               QWidget *parent)
    : ReturnReportDetailedViewScreen(QStringLiteral("Purchase Return Invoice"), std::move(invoiceReturn),
                                     std::move(store), context, parent)
{
    setObjectName(QStringLiteral("purchaseReturnReportDetailedViewScreen"));
    load();
}

QCoro::Task<ApiResponse> PurchaseReturnReportDetailedViewScreen::fetch()
{
    // Asks by the return's id, not by the number of the purchase.
    return api::getInvoiceReturnDetailById(m_return.id);
}

// The bundle only feeds the header; items, staff, party and sums come from m_return.
void PurchaseReturnReportDetailedViewScreen::draw(const SalesModelAPI &bundle)
{
    setBody(buildInvoiceDetailBody(
        headerOf(bundle), new ItemCardComponent(m_store, asInvoice(m_return), true, InvoiceType::PurchaseReturn),
        staffCardOpeningDashboard(*m_context, m_return.staff.value_or(QString()), m_store),
        partyHeadingOf(m_return.supplier), partyOf(m_return.customer, m_return.supplier, m_store),
        purchaseReturnSummaryRows(m_return, m_store), this));
}

SalesReturnReportDetailedViewScreen::SalesReturnReportDetailedViewScreen(InvoiceReturnModel invoiceReturn,
                                                                         StoreModel store, const ScreenContext &context,
                                                                         QWidget *parent)
    : ReturnReportDetailedViewScreen(QStringLiteral("Sales Return Invoice"), std::move(invoiceReturn), std::move(store),
                                     context, parent)
{
    setObjectName(QStringLiteral("salesReturnReportDetailedViewScreen"));
    // Comes last, since the coroutine starts at once: without an invoice number it has already
    // shown the failure when this call returns.
    load();
}

QCoro::Task<ApiResponse> SalesReturnReportDetailedViewScreen::fetch()
{
    // Caught in load(), which then shows a failure; no request is sent.
    if (!m_return.invoiceNumber)
        throw std::runtime_error("The return names no invoice it returns goods from");
    // The sale the goods came from: its place and till head the page.
    return api::getInvoiceByNumber(*m_return.invoiceNumber, m_store.id);
}

void SalesReturnReportDetailedViewScreen::draw(const SalesModelAPI &bundle)
{
    // A missing or empty customer id gives the guest view. The cast lets both branches have one
    // type.
    QWidget *party = m_return.customer && !m_return.customer->isEmpty()
                         ? static_cast<QWidget *>(new CustomerCardComponent(*m_return.customer, m_store))
                         : guestCustomerView(nullptr);
    setBody(buildInvoiceDetailBody(headerOf(bundle),
                                   new ItemCardComponent(m_store, asInvoice(m_return), true, InvoiceType::SalesReturn),
                                   staffCardOpeningDashboard(*m_context, m_return.staff.value_or(QString()), m_store),
                                   QStringLiteral("Customer"), party, salesReturnSummaryRows(m_return, m_store), this));
}

} // namespace pos
