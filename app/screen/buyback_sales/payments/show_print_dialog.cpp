/*
 * Shows the dialog that follows an accepted saleback payment and carries out what the cashier
 * picks in it. The mode decides the texts, the buttons, the change line, the kind of receipt and
 * the route taken afterwards. The main coroutine copies what it needs from the session, waits for
 * the dialog to close, runs the closing step and only then navigates. Printing runs as a separate
 * coroutine started by a button, so it neither delays nor depends on the dialog closing. Objects
 * that may disappear during a wait are held through QPointer and tested again afterwards.
 */
#include "screen/buyback_sales/payments/show_print_dialog.h"

#include "bloc/cart_bloc.h"
#include "custom_alert_dialog/custom_alert_dialog.h"
#include "platform/dialog_wait.h"
#include "platform/platform_helpers.h"
#include "print/open_drawer.h"
#include "print/printer_transport.h"
#include "print/sales_receipts.h"
#include "provider/authentication.h"
#include "route/app_router.h"
#include "route/route_paths.h"
#include "util/api/invoice_api.h"
#include "util/money.h"
#include "util/toast.h"
#include "widget/payment/payment_icons.h"
#include "widget/payment/post_checkout_dialog.h"

#include "util/logging.h"
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcSalebackPrint, "pos.saleback.print")

namespace pos {

namespace {

const QColor kBlue(0x21, 0x96, 0xf3);
const QColor kShowPrintDialogGreen(0x43, 0xa0, 0x47);

} // namespace

// Named outside the unnamed namespace: a coroutine's frame holds one (util/logging.h says why).
struct SalebackPrintModeTexts
{
    // Both texts point at string literals, which live as long as the program, so copies of this
    // struct may be kept across a suspension.
    const char *title;
    const char *message;
    // Whether the dialog offers the "Open Drawer" button.
    bool drawer;
};

namespace {

// The advance texts stand after the switch, so they also serve as the fallback and the function
// returns a value on each path.
SalebackPrintModeTexts textsOf(SaleBackPaymentType mode)
{
    switch (mode) {
    case SaleBackPaymentType::checkout:
        return {"Saleback created", "Saleback created successfully, You can print the invoice", true};
    case SaleBackPaymentType::settleCommition:
        return {"BuyBack commission settled", "BuyBack commission settled successfully, You can print the invoice",
                false};
    case SaleBackPaymentType::extend:
        return {"BuyBack extended", "BuyBack extended successfully, You can print invoice", false};
    case SaleBackPaymentType::advance:
        break;
    }
    return {"Advance collected", "Advance collected successfully, You can print invoice", true};
}

// Becomes null by itself when the dialog is deleted, so readers have to test it before use.
QPointer<CustomAlertDialog> s_openDialog;

// Takes its arguments by value because the button's handler does not await the task: the coroutine
// frame must own the data even if the dialog and its handlers are gone before printing ends.
QCoro::Task<void> printInvoice(SaleBackPaymentType mode, SalesModelAPI saved, StoreModel store, TerminalModel terminal,
                               StaffModel sessionStaff)
{
    const bool pdf = printsToPdf(terminal.receiptPrinterType);
    const qsizetype lines = saved.purchases.size();
    // The document's own staff member for extend and advance, the one logged in for the commission.
    const StaffModel documentStaff = saved.staff.value_or(sessionStaff);
    // Failures are turned into a toast here, since the handler drops the task and no caller would
    // receive the exception.
    try {
        switch (mode) {
        case SaleBackPaymentType::checkout:
            if (pdf) {
                co_await api::openInvoicePDFLink(saved.invoice.id);
            } else {
                SalesInvoiceFlags flags;
                flags.buyBack = true;
                co_await printSalesInvoice(saved, store, terminal, PrintOccasion::checkout, flags);
            }
            break;
        case SaleBackPaymentType::settleCommition:
        case SaleBackPaymentType::extend:
            // The PDF choice is tested before the line count, so an empty purchase list stops only
            // the printed receipt and not the PDF.
            if (pdf) {
                co_await api::openBuyBackExtensionPDFLink(saved.invoice.transaction.value_or(QString()));
            } else if (lines == 0) {
                posDebug(lcSalebackPrint) << "purchase list is empty";
            } else {
                // The second argument tells whether the document has exactly one line: one
                // purchase gives true, three give false.
                co_await printSaleBackExtensionCommissionInvoice(
                    saved, lines == 1, mode == SaleBackPaymentType::extend ? documentStaff : sessionStaff, store,
                    terminal, PrintOccasion::checkout);
            }
            break;
        case SaleBackPaymentType::advance:
            // Always on the receipt printer: there is no PDF of an advance.
            if (lines == 0)
                posDebug(lcSalebackPrint) << "purchase list is empty";
            else
                co_await printBuyBackAdvanceCollectInvoice(saved, lines == 1, documentStaff, store, terminal,
                                                           PrintOccasion::checkout);
            break;
        }
    } catch (const std::exception &error) {
        toast(QString::fromStdString(error.what()));
    }
}

} // namespace

QPointer<CustomAlertDialog> SalebackShowPrintDialog::openDialog()
{
    return s_openDialog;
}

// Takes the change from a different figure by mode. After a checkout it is the invoice balance
// with its sign turned, so a balance of -2.50 gives a change of 2.50; for a commission or an
// extension it is the document's own total balance, used as it stands. An advance has no change
// line.
QString SalebackShowPrintDialog::changeDueText(SaleBackPaymentType mode, const SalesModelAPI &saved,
                                               const StoreModel &store)
{
    double change = 0;
    switch (mode) {
    case SaleBackPaymentType::checkout:
        change = -saved.invoice.totalBalance;
        break;
    case SaleBackPaymentType::settleCommition:
    case SaleBackPaymentType::extend:
        change = saved.totalBalance;
        break;
    case SaleBackPaymentType::advance:
        return QString();
    }
    // Compares the rounded amount, so a leftover such as 0.004 in a store of two decimals counts
    // as zero and shows no line. Zero and negative amounts show none either.
    if (!(roundMoney(change, moneyDecimals(store.decimal)) > 0))
        return QString();
    return QStringLiteral("Change Due: ") + CartBloc::getPriceWithCurrencySymbolAndFloatDigit(change, store);
}

QCoro::Task<void> SalebackShowPrintDialog::showPrintDialog(AuthenticationProvider *sessionObject, CartBloc *cartBloc,
                                                           CartModel cart, QWidget *context, SaleBackPaymentType mode,
                                                           SalesModelAPI saved, AppRouter *routerObject)
{
    Q_UNUSED(cart);
    Q_UNUSED(cartBloc); // put in order by the posting when the backend accepted it
    // The arguments are raw pointers, and the event loop runs during the waits below, so both
    // objects are guarded before the first suspension.
    QPointer<AuthenticationProvider> session(sessionObject);
    QPointer<AppRouter> router(routerObject);
    // Without a store, a terminal or a staff member no dialog opens and no route changes, but the
    // closing step still runs so that a checkout lets go of its customer.
    if (!session || !session->store() || !session->terminal() || !session->staff()) {
        toast(QStringLiteral("No store, terminal or staff member is set for this terminal"));
        co_await _clearCart(session, mode);
        co_return;
    }
    // Copies rather than references into the session, which may change or be deleted while the
    // dialog is open.
    const StoreModel store = *session->store();
    const TerminalModel terminal = *session->terminal();
    const StaffModel staff = *session->staff();
    const SalebackPrintModeTexts texts = textsOf(mode);

    PostCheckoutDialogContent content;
    content.objectName = QStringLiteral("salebackPrintDialog");
    content.title = QString::fromUtf8(texts.title);
    content.message = QString::fromUtf8(texts.message);
    content.changeText = changeDueText(mode, saved, store);
    content.color = kBlue;
    content.icon = paymentIcon(PaymentIcon::tick, kBlue);
    // The handler captures copies because it runs later, while this coroutine is suspended. "Print
    // Invoice" is offered in each mode.
    content.buttons.push_back(
        {QStringLiteral("printInvoice"), QStringLiteral("Print Invoice"),
         [mode, saved, store, terminal, staff] { printInvoice(mode, saved, store, terminal, staff); },
         getPrimaryColor()});
    if (texts.drawer)
        content.buttons.push_back({QStringLiteral("openDrawer"), QStringLiteral("Open Drawer"),
                                   [terminal] { openDrawer(terminal); }, kShowPrintDialogGreen});
    // Guarded before the wait so that the test after it can tell whether the screen was destroyed
    // meanwhile.
    const QPointer<QWidget> screen(context);
    CustomAlertDialog *dialog = makePostCheckoutDialog(std::move(content), context);
    // Suspends until the dialog is finished; an empty result is treated below as a dialog that the
    // cashier did not close.
    const std::optional<int> closed = co_await showPostCheckoutDialog(dialog, s_openDialog);
    // Closed by "Cancel", the close mark, or gone with its screen (a log-out): the same closing steps.
    co_await _clearCart(session, mode);
    // True only if a widget was passed in and has since been deleted. A call made with a null
    // widget is not mistaken for a lost screen and may still navigate.
    const bool screenGone = context && !screen;
    // Stands after the closing step on purpose: the customer is dropped after a checkout even when
    // no route change follows.
    if (!router || !closed || screenGone)
        co_return;
    switch (mode) {
    case SaleBackPaymentType::checkout:
        // The customer is gone: the route rules leave the customer's screens on their own.
        break;
    case SaleBackPaymentType::settleCommition:
        router->go(paths::customerSaleback);
        break;
    case SaleBackPaymentType::extend:
    case SaleBackPaymentType::advance:
        router->go(paths::customerBuybackList);
        break;
    }
}

// Completes without doing anything for the modes other than checkout or when the session is gone,
// so callers can await it without testing either first.
QCoro::Task<void> SalebackShowPrintDialog::_clearCart(AuthenticationProvider *sessionObject, SaleBackPaymentType mode)
{
    // The cart itself was put in order when the backend accepted the post (emptied after a checkout, its payments
    // taken off after the other modes); a checkout also ends with the customer.
    QPointer<AuthenticationProvider> session(sessionObject);
    if (mode == SaleBackPaymentType::checkout && session)
        co_await session->clearUsers();
}

} // namespace pos
