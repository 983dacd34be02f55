#include "screen/payment/show_print_dialog.h"

#include "bloc/cart_bloc.h"
#include "bloc/cart_bloc_checkout.h"
#include "custom_alert_dialog/custom_alert_dialog.h"
#include "platform/platform_helpers.h"
#include "print/open_drawer.h"
#include "print/product_labels.h"
#include "print/purchase_receipts.h"
#include "print/receipt_frame.h"
#include "print/return_labels.h"
#include "print/sales_receipts.h"
#include "provider/authentication.h"
#include "route/app_router.h"
#include "route/route_paths.h"
#include "screen/payment/cart_pay.h"
#include "screen/payment/cart_payment_bloc.h"
#include "util/api/invoice_api.h"
#include "util/money.h"
#include "util/toast.h"
#include "widget/payment/payment_icons.h"

#include <QCoroSignal>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>
#include <memory>

namespace pos {

namespace {

enum class Receipt { sales, salesReturn, purchaseCustomer, customerPurchaseReturn, purchase, purchaseReturn, buyback };
enum class Label { none, salesReturn, product, buyback };

struct PrintFlow
{
    CartType cartType;
    const char *title;
    const char *message;
    Receipt receipt;
    bool returnDocument; // the PDF link and the change come from invoiceReturn
    Label label;
    bool drawer;
};

const PrintFlow kPrintFlows[] = {
    {CartType::guest_sales, "Guest sales Created", "Guest sales created successfully, You can print invoice",
     Receipt::sales, false, Label::none, true},
    {CartType::guest_sales_return, "Guest Sales Returned",
     "Guest sales returned successfully, You can print the invoice", Receipt::salesReturn, true, Label::salesReturn,
     true},
    {CartType::sales, "Sales Created", "Sales created successfully, You can print invoice", Receipt::sales, false,
     Label::none, true},
    {CartType::sales_return, "Sales Returned", "Sales returned successfully, You can print the invoice",
     Receipt::salesReturn, true, Label::salesReturn, true},
    {CartType::customer_purchase, "Purchase Created", "Purchase created successfully, You can print invoice and label",
     Receipt::purchaseCustomer, false, Label::product, true},
    {CartType::customer_purchase_return, "Purchase Returned",
     "Purchase returned successfully, You can print the invoice", Receipt::customerPurchaseReturn, true, Label::none,
     true},
    {CartType::purchase, "Purchase Created", "Purchase created successfully, You can print invoice and label",
     Receipt::purchase, false, Label::product, true},
    {CartType::purchase_return, "Purchase Returned", "Purchase returned successfully, You can print the invoice",
     Receipt::purchaseReturn, true, Label::none, true},
    {CartType::buyback, "Buyback Created", "Buyback created successfully, You can print invoice and label",
     Receipt::buyback, false, Label::buyback, false},
    {CartType::job, "Service completed", "Service completed successfully, You can print invoice", Receipt::sales, false,
     Label::none, true},
};

const PrintFlow *printFlow(CartType cartType)
{
    for (const PrintFlow &flow : kPrintFlows) {
        if (flow.cartType == cartType)
            return &flow;
    }
    return nullptr;
}

QPointer<CustomAlertDialog> s_openDialog;

// The state of one open dialog, shared by its buttons' print runs, which may outlive it.
struct PrintState
{
    bool invoicePrinting = false;
    bool labelPrinting = false;
    QPointer<QPushButton> invoice;
    QPointer<QPushButton> label;
    QPointer<QPushButton> cancel;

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
        co_await printBuyBackPurchaseInvoice(result, false, store, terminal, PrintOccasion::checkout);
        break;
    }
}

QCoro::Task<void> printInvoice(const PrintFlow &flow, std::shared_ptr<PrintState> state, SalesModelAPI result,
                               StoreModel store, TerminalModel terminal)
{
    state->invoicePrinting = true;
    state->refresh();
    try {
        if (terminal.receiptPrinterType.value_or(QString()) == QLatin1String("pdf")) {
            if (flow.returnDocument) {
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
    state->invoicePrinting = false;
    state->refresh();
}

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
    const PrintFlow *found = printFlow(cartType);
    if (!found)
        co_return;
    const PrintFlow &flow = *found;
    QPointer<AuthenticationProvider> session(sessionObject);
    QPointer<CartPaymentBloc> bloc(cartPaymentBloc);
    QPointer<AppRouter> router(routerObject);
    const std::weak_ptr<const void> cartBlocAlive = cartBlocLifetime(cartBloc);
    if (!session || !session->store() || !session->terminal() || !session->staff()) {
        toast(QStringLiteral("No store, terminal or staff member is set for this terminal"));
        // The backend took the cart: it goes even without the dialog.
        co_await _clearCart(session, cartBloc, bloc, cartType);
        co_return;
    }
    const StoreModel store = *session->store();
    const TerminalModel terminal = *session->terminal();

    auto state = std::make_shared<PrintState>();
    auto holder = std::make_shared<QPointer<CustomAlertDialog>>();
    CustomAlertDialogButtons buttons;
    buttons.push_back(std::make_shared<CancelAlertDialogButton>([holder] {
        if (*holder)
            (*holder)->closeWithoutValue();
    }));
    buttons.push_back(std::make_shared<AlertDialogCustomButton>(
        QStringLiteral("Print Invoice"),
        [&flow, state, result, store, terminal] { printInvoice(flow, state, result, store, terminal); }, QIcon(),
        QColor()));
    if (flow.label != Label::none) {
        buttons.push_back(std::make_shared<AlertDialogCustomButton>(
            QStringLiteral("Print Label"),
            [&flow, state, result, store, terminal] { printLabels(flow, state, result, store, terminal); }, QIcon(),
            QColor(0xff, 0x98, 0x00)));
    }
    if (flow.drawer) {
        buttons.push_back(std::make_shared<AlertDialogCustomButton>(
            QStringLiteral("Open Drawer"), [terminal] { openDrawer(terminal); }, QIcon(), QColor(0x43, 0xa0, 0x47)));
    }

    // The change to hand back, when the document's balance is below zero.
    QWidget *change = nullptr;
    const double balance = flow.returnDocument
                               ? (result.invoiceReturn ? result.invoiceReturn->totalBalance : std::nan(""))
                               : result.invoice.totalBalance;
    // Compared at the store's decimals: a balance below its smallest unit hands nothing back.
    if (roundMoney(balance, moneyDecimals(store.decimal)) < 0) {
        auto *line = new QLabel(QStringLiteral("Change Due: ") +
                                CartBloc::getPriceWithCurrencySymbolAndFloatDigit(std::abs(balance), store));
        line->setObjectName(QStringLiteral("changeDue"));
        line->setAlignment(Qt::AlignCenter);
        line->setStyleSheet(QStringLiteral("font-size: 26px; font-weight: bold;"));
        change = line;
    }

    auto *dialog = new CustomAlertDialog(std::move(buttons), QString::fromUtf8(flow.title),
                                         QString::fromUtf8(flow.message), change, QColor(0x43, 0xa0, 0x47),
                                         paymentIcon(PaymentIcon::tick, QColor(0x2e, 0x7d, 0x32)), {}, false,
                                         context ? context->window() : nullptr);
    dialog->setObjectName(QStringLiteral("printDialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setModal(true);
    // The screen goes (a redirect, a time-out): its dialog with it, so the drawer cannot be kicked from what
    // comes next; the closing still empties the cart below.
    dialog->closeWith(context);
    *holder = dialog;
    for (QPushButton *button : dialog->findChildren<QPushButton *>()) {
        if (button->text() == QLatin1String("Print Invoice")) {
            button->setObjectName(QStringLiteral("printInvoice"));
            state->invoice = button;
        } else if (button->text() == QLatin1String("Print Label")) {
            button->setObjectName(QStringLiteral("printLabel"));
            state->label = button;
        } else if (button->text() == QLatin1String("Open Drawer")) {
            button->setObjectName(QStringLiteral("openDrawer"));
        } else if (button->text() == QLatin1String("Cancel")) {
            button->setObjectName(QStringLiteral("cancel"));
            state->cancel = button;
        }
    }
    s_openDialog = dialog;
    dialog->show();
    co_await qCoro(dialog, &QDialog::finished);
    if (s_openDialog == dialog)
        s_openDialog = nullptr;
    // Closed: the cart goes whatever became of the screen meanwhile, unless its owner went with the application.
    co_await _clearCart(session, cartBlocAlive.expired() ? nullptr : cartBloc, bloc, cartType);
    if ((cartType == CartType::guest_sales || cartType == CartType::guest_sales_return) && router)
        router->go(paths::terminalCustomer);
}

QCoro::Task<void> ShowPrintDialog::_clearCart(AuthenticationProvider *session, CartBloc *cartBloc,
                                              QPointer<CartPaymentBloc> cartPaymentBloc, CartType cartType)
{
    // No result left for the same dialog to open again: published after the clear, before the customer goes.
    auto clearResult = [cartPaymentBloc] {
        if (cartPaymentBloc)
            cartPaymentBloc->changeSalesModelAPI(std::nullopt);
    };
    co_await clearCartAfterCheckout(session, cartBloc, cartType, clearResult);
}

} // namespace pos
