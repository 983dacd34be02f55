/*
 * Shows the dialog that follows an accepted checkout and runs its print jobs. showPrintDialog()
 * takes the texts, buttons and document kinds from the flow's print row, waits for the dialog to
 * end, clears the checkout result and the session's parties, and only then may change the route.
 * The buttons start print runs that nobody awaits, so these share a PrintState with the dialog and
 * catch their own errors. Session, bloc and router are held as QPointers, because each may be
 * destroyed during a wait.
 */
#include "screen/payment/show_print_dialog.h"

#include "bloc/cart_bloc.h"
#include "bloc/cart_flow.h"
#include "custom_alert_dialog/custom_alert_dialog.h"
#include "platform/platform_helpers.h"
#include "print/open_drawer.h"
#include "print/printer_transport.h"
#include "print/product_labels.h"
#include "print/purchase_receipts.h"
#include "print/receipt_frame.h"
#include "print/return_labels.h"
#include "print/sales_receipts.h"
#include "provider/authentication.h"
#include "route/app_router.h"
#include "route/route_paths.h"
#include "screen/payment/cart_payment_bloc.h"
#include "util/api/invoice_api.h"
#include "util/money.h"
#include "util/toast.h"
#include "widget/payment/payment_icons.h"
#include "widget/payment/post_checkout_dialog.h"

#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>
#include <memory>

namespace pos {

namespace {

using Receipt = CartFlow::Receipt;
using Label = CartFlow::Label;
using PrintFlow = CartFlow::Print;

// The flow's dialog as its row gives it; none where the flow prints elsewhere (saleback).
const PrintFlow *printFlow(CartType cartType)
{
    const CartFlow::Print &print = cartFlow(cartType).print;
    // A null title marks a flow without a dialog. The button callbacks keep a reference to this
    // row, so it has to outlive the dialog and its print runs.
    return print.title ? &print : nullptr;
}

// Handed to showPostCheckoutDialog() to track the dialog; being a QPointer, it turns null by
// itself when the dialog is destroyed.
QPointer<CustomAlertDialog> s_openDialog;

} // namespace

// Named outside the unnamed namespace: a coroutine's frame holds one (util/logging.h says why).
// The state of one open dialog, shared by its buttons' print runs, which may outlive it.
struct PrintState
{
    // Two separate flags, because an invoice run and a label run can overlap.
    bool invoicePrinting = false;
    bool labelPrinting = false;
    // These turn null when the dialog is destroyed, and label is null from the start where the
    // flow has no label button.
    QPointer<QPushButton> invoice;
    QPointer<QPushButton> label;
    QPointer<QPushButton> cancel;

    // Null buttons are skipped, so a run that ends after the dialog can still call this. If the
    // invoice finishes while labels are printing, Cancel stays disabled until the labels are done
    // too.
    void refresh() const
    {
        if (invoice)
            invoice->setText(invoicePrinting ? QStringLiteral("Printing...") : QStringLiteral("Print Invoice"));
        if (label)
            label->setText(labelPrinting ? QStringLiteral("Printing...") : QStringLiteral("Print Label"));
        if (cancel)
            cancel->setEnabled(!invoicePrinting && !labelPrinting);
    }
};

namespace {

// The result, store and terminal are taken by value so that the coroutine's frame owns them across
// the waits; flow stays a reference to the flow's row.
QCoro::Task<void> printReceipt(const PrintFlow &flow, SalesModelAPI result, StoreModel store, TerminalModel terminal)
{
    switch (flow.receipt) {
    case Receipt::sales:
        co_await printSalesInvoice(result, store, terminal, PrintOccasion::checkout);
        break;
    case Receipt::salesReturn:
        co_await printSalesReturnInvoice(result, store, terminal, PrintOccasion::checkout);
        break;
    case Receipt::purchaseCustomer:
        co_await printPurchaseInvoiceCustomer(result, store, terminal, PrintOccasion::checkout);
        break;
    case Receipt::customerPurchaseReturn:
        co_await printCustomerPurchaseReturnInvoice(result, store, terminal, PrintOccasion::checkout);
        break;
    case Receipt::purchase:
        co_await printPurchaseInvoice(result, store, terminal, PrintOccasion::checkout);
        break;
    case Receipt::purchaseReturn:
        co_await printPurchaseReturnInvoice(result, store, terminal, PrintOccasion::checkout);
        break;
    case Receipt::buyback:
        // The copy with the customer's signed declaration first, then the plain one.
        co_await printBuyBackPurchaseInvoice(result, true, store, terminal, PrintOccasion::checkout);
        // Starts only once the first copy is done; if that one throws, this copy is skipped.
        co_await printBuyBackPurchaseInvoice(result, false, store, terminal, PrintOccasion::checkout);
        break;
    }
}

QCoro::Task<void> printInvoice(const PrintFlow &flow, std::shared_ptr<PrintState> state, SalesModelAPI result,
                               StoreModel store, TerminalModel terminal)
{
    // A QCoro task runs at once up to its first wait, so the button changes and Cancel is disabled
    // within the click itself.
    state->invoicePrinting = true;
    state->refresh();
    try {
        if (printsToPdf(terminal.receiptPrinterType)) {
            if (flow.returnDocument) {
                // Throwing leads to the catch below, so a missing document shows as a toast and
                // the button is restored like after any other failure.
                if (!result.invoiceReturn)
                    throw std::runtime_error("The return document is missing from the answer");
                co_await api::openInvoiceReturnPDFLink(result.invoiceReturn->id);
            } else {
                co_await api::openInvoicePDFLink(result.invoice.id);
            }
        } else {
            co_await printReceipt(flow, result, store, terminal);
        }
    } catch (const std::exception &error) {
        toast(errorMessage(error));
    }
    // Placed after the try block so that success and a caught error both restore the button and
    // Cancel.
    state->invoicePrinting = false;
    state->refresh();
}

// Follows the same course as printInvoice() but has no PDF branch: the printer type isn't looked
// at here.
QCoro::Task<void> printLabels(const PrintFlow &flow, std::shared_ptr<PrintState> state, SalesModelAPI result,
                              StoreModel store, TerminalModel terminal)
{
    state->labelPrinting = true;
    state->refresh();
    try {
        switch (flow.label) {
        case Label::salesReturn:
            co_await printSalesReturnProductLabel(result, store, terminal);
            break;
        case Label::product:
            co_await printProductLabel(result, store, terminal);
            break;
        case Label::buyback:
            co_await printBuyBackLabel(result, store, terminal);
            break;
        // showPrintDialog() adds no label button for this kind, so its dialog doesn't lead here.
        case Label::none:
            break;
        }
    } catch (const std::exception &error) {
        toast(errorMessage(error));
    }
    state->labelPrinting = false;
    state->refresh();
}

} // namespace

QPointer<CustomAlertDialog> ShowPrintDialog::openDialog()
{
    return s_openDialog;
}

QCoro::Task<void> ShowPrintDialog::showPrintDialog(AuthenticationProvider *sessionObject, CartBloc *cartBloc,
                                                   CartPaymentBloc *cartPaymentBloc, CartType cartType,
                                                   QWidget *context, SalesModelAPI result, AppRouter *routerObject)
{
    Q_UNUSED(cartBloc); // emptied by the checkout when the backend took the cart
    const PrintFlow *found = printFlow(cartType);
    // A flow without a dialog ends here, with the checkout result and the session's parties left
    // as they are.
    if (!found)
        co_return;
    const PrintFlow &flow = *found;
    QPointer<AuthenticationProvider> session(sessionObject);
    QPointer<CartPaymentBloc> bloc(cartPaymentBloc);
    QPointer<AppRouter> router(routerObject);
    // The session is tested first, so the later tests don't touch a null pointer. With no dialog
    // to wait for, the clear step still runs, so the result doesn't linger in the bloc.
    if (!session || !session->store() || !session->terminal() || !session->staff()) {
        toast(QStringLiteral("No store, terminal or staff member is set for this terminal"));
        co_await _clearCart(session, bloc);
        co_return;
    }
    // Copies, so a print run keeps the store and terminal of this checkout even if the session
    // changes or goes away.
    const StoreModel store = *session->store();
    const TerminalModel terminal = *session->terminal();

    auto state = std::make_shared<PrintState>();
    PostCheckoutDialogContent content;
    content.objectName = QStringLiteral("printDialog");
    content.title = QString::fromUtf8(flow.title);
    content.message = QString::fromUtf8(flow.message);
    content.color = QColor(0x43, 0xa0, 0x47);
    content.icon = paymentIcon(PaymentIcon::tick, QColor(0x2e, 0x7d, 0x32));
    // The lambda owns copies of its data and a share of the state. The returned task is dropped,
    // but a QCoro coroutine carries on without it, even past the dialog's end.
    content.buttons.push_back(
        {QStringLiteral("printInvoice"), QStringLiteral("Print Invoice"),
         [&flow, state, result, store, terminal] { printInvoice(flow, state, result, store, terminal); }, QColor()});
    if (flow.label != Label::none) {
        content.buttons.push_back(
            {QStringLiteral("printLabel"), QStringLiteral("Print Label"),
             [&flow, state, result, store, terminal] { printLabels(flow, state, result, store, terminal); },
             QColor(0xff, 0x98, 0x00)});
    }
    if (flow.drawer) {
        content.buttons.push_back({QStringLiteral("openDrawer"), QStringLiteral("Open Drawer"),
                                   [terminal] { openDrawer(terminal); }, QColor(0x43, 0xa0, 0x47)});
    }
    // The change to hand back, when the document's balance is below zero, compared at the store's decimals: a
    // balance below its smallest unit hands nothing back.
    const double balance = flow.returnDocument
                               ? (result.invoiceReturn ? result.invoiceReturn->totalBalance : std::nan(""))
                               : result.invoice.totalBalance;
    // A return flow without its document has NaN as balance, which is not below zero and so gives
    // no change line. At two decimals -0.004 rounds to 0 and shows nothing, while -2.50 shows
    // 2.50.
    if (roundMoney(balance, moneyDecimals(store.decimal)) < 0)
        content.changeText = QStringLiteral("Change Due: ") +
                             CartBloc::getPriceWithCurrencySymbolAndFloatDigit(std::abs(balance), store);

    // Taken before the wait, since the raw pointer can't tell afterwards whether the screen was
    // destroyed.
    const QPointer<QWidget> screen(context);
    CustomAlertDialog *dialog = makePostCheckoutDialog(std::move(content), context);
    // Looked up before the dialog is shown, so that the first click already finds its buttons in
    // the state.
    state->invoice = dialog->findChild<QPushButton *>(QStringLiteral("printInvoice"));
    state->label = dialog->findChild<QPushButton *>(QStringLiteral("printLabel"));
    state->cancel = dialog->findChild<QPushButton *>(QStringLiteral("cancel"));
    const std::optional<int> closed = co_await showPostCheckoutDialog(dialog, s_openDialog);
    // Closed, or gone with its screen: the result and the party go either way.
    co_await _clearCart(session, bloc);
    // A dialog that went with its screen (a log-out, a time-out) leaves the route to what took the screen down.
    const bool screenGone = context && !screen;
    // A null context from the start doesn't count as a screen that has gone. This is judged after
    // the clear step, which may itself take down the screen or the router.
    if (closed && !screenGone && cartFlow(cartType).walkIn && router)
        router->go(paths::terminalCustomer);
}

QCoro::Task<void> ShowPrintDialog::_clearCart(AuthenticationProvider *sessionObject,
                                              QPointer<CartPaymentBloc> cartPaymentBloc)
{
    // Guarded again because dropping the result runs before the session is used, and the session
    // might not outlast it.
    QPointer<AuthenticationProvider> session(sessionObject);
    // No result left for the same dialog to open again, then no current customer or supplier. Dropping the party
    // re-runs the route rules, which may take the screen down: last.
    if (cartPaymentBloc)
        cartPaymentBloc->changeSalesModelAPI(std::nullopt);
    if (session)
        co_await session->clearUsers();
}

} // namespace pos
