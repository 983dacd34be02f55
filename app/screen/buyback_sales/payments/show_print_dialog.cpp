#include "screen/buyback_sales/payments/show_print_dialog.h"

#include "bloc/cart_bloc.h"
#include "bloc/cart_bloc_checkout.h"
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

#include <QCoroSignal>
#include <QDialog>
#include <QLabel>
#include <QLoggingCategory>
#include <QPushButton>

#include <memory>

Q_LOGGING_CATEGORY(lcSalebackPrint, "pos.saleback.print")

namespace pos {

namespace {

const QColor kBlue(0x21, 0x96, 0xf3);
const QColor kGreen(0x43, 0xa0, 0x47);

struct ModeTexts
{
    const char *title;
    const char *message;
    bool drawer;
};

ModeTexts textsOf(SaleBackPaymentType mode)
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

QPointer<CustomAlertDialog> s_openDialog;

QCoro::Task<void> printInvoice(SaleBackPaymentType mode, SalesModelAPI saved, StoreModel store, TerminalModel terminal,
                               StaffModel sessionStaff)
{
    const bool pdf = printsToPdf(terminal.receiptPrinterType.value_or(QString()));
    const qsizetype lines = saved.purchases.size();
    // The document's own staff member for extend and advance, the one logged in for the commission.
    const StaffModel documentStaff = saved.staff.value_or(sessionStaff);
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
            if (pdf) {
                co_await api::openBuyBackExtensionPDFLink(saved.invoice.transaction.value_or(QString()));
            } else if (lines == 0) {
                qCDebug(lcSalebackPrint) << "purchase list is empty";
            } else {
                co_await printSaleBackExtensionCommissionInvoice(
                    saved, lines == 1, mode == SaleBackPaymentType::extend ? documentStaff : sessionStaff, store,
                    terminal, PrintOccasion::checkout);
            }
            break;
        case SaleBackPaymentType::advance:
            // Always on the receipt printer: there is no PDF of an advance.
            if (lines == 0)
                qCDebug(lcSalebackPrint) << "purchase list is empty";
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
    if (!(roundMoney(change, moneyDecimals(store.decimal)) > 0))
        return QString();
    return QStringLiteral("Change Due: ") + CartBloc::getPriceWithCurrencySymbolAndFloatDigit(change, store);
}

QCoro::Task<void> SalebackShowPrintDialog::showPrintDialog(AuthenticationProvider *sessionObject, CartBloc *cartBloc,
                                                           CartModel cart, QWidget *context, SaleBackPaymentType mode,
                                                           SalesModelAPI saved, AppRouter *routerObject)
{
    Q_UNUSED(cart);
    QPointer<AuthenticationProvider> session(sessionObject);
    QPointer<AppRouter> router(routerObject);
    const std::weak_ptr<const void> cartBlocAlive = cartBlocLifetime(cartBloc);
    if (!session || !session->store() || !session->terminal() || !session->staff()) {
        toast(QStringLiteral("No store, terminal or staff member is set for this terminal"));
        co_await _clearCart(session, cartBloc, mode);
        co_return;
    }
    const StoreModel store = *session->store();
    const TerminalModel terminal = *session->terminal();
    const StaffModel staff = *session->staff();
    const ModeTexts texts = textsOf(mode);

    auto holder = std::make_shared<QPointer<CustomAlertDialog>>();
    CustomAlertDialogButtons buttons;
    buttons.push_back(std::make_shared<CancelAlertDialogButton>([holder] {
        if (*holder)
            (*holder)->closeWithoutValue();
    }));
    buttons.push_back(std::make_shared<AlertDialogCustomButton>(
        QStringLiteral("Print Invoice"),
        [mode, saved, store, terminal, staff] { printInvoice(mode, saved, store, terminal, staff); }, QIcon(),
        getPrimaryColor()));
    if (texts.drawer)
        buttons.push_back(std::make_shared<AlertDialogCustomButton>(
            QStringLiteral("Open Drawer"), [terminal] { openDrawer(terminal); }, QIcon(), kGreen));

    QLabel *change = nullptr;
    const QString changeText = changeDueText(mode, saved, store);
    if (!changeText.isEmpty()) {
        change = new QLabel(changeText);
        change->setObjectName(QStringLiteral("changeDue"));
        change->setAlignment(Qt::AlignCenter);
        change->setStyleSheet(QStringLiteral("font-size: 26px; font-weight: bold;"));
    }
    auto *dialog = new CustomAlertDialog(
        std::move(buttons), QString::fromUtf8(texts.title), QString::fromUtf8(texts.message), change, kBlue,
        paymentIcon(PaymentIcon::tick, kBlue), {}, false, context ? context->window() : nullptr);
    dialog->setObjectName(QStringLiteral("salebackPrintDialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setModal(true);
    dialog->closeWith(context);
    *holder = dialog;
    for (QPushButton *button : dialog->findChildren<QPushButton *>()) {
        if (button->text() == QLatin1String("Print Invoice"))
            button->setObjectName(QStringLiteral("printInvoice"));
        else if (button->text() == QLatin1String("Open Drawer"))
            button->setObjectName(QStringLiteral("openDrawer"));
        else if (button->text() == QLatin1String("Cancel"))
            button->setObjectName(QStringLiteral("cancel"));
    }
    s_openDialog = dialog;
    dialog->show();
    co_await waitForShownDialog(dialog);
    if (s_openDialog == dialog)
        s_openDialog = nullptr;
    // Closed by "Cancel", the close mark or the screen going: the same closing steps.
    co_await _clearCart(session, cartBlocAlive.expired() ? nullptr : cartBloc, mode);
    if (!router)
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

QCoro::Task<void> SalebackShowPrintDialog::_clearCart(AuthenticationProvider *sessionObject, CartBloc *cartBloc,
                                                      SaleBackPaymentType mode)
{
    QPointer<AuthenticationProvider> session(sessionObject);
    if (mode == SaleBackPaymentType::checkout) {
        if (cartBloc && session && session->store() && session->staff() && session->terminal())
            cartBloc->clearSalebackCartWithCustomerDrop(*session->staff(), *session->store(), *session->terminal());
        if (session)
            co_await session->clearUsers();
        co_return;
    }
    // The cart as it now stands: after a commission it is the fresh cart of the returned bundle, which keeps it.
    if (cartBloc && cartBloc->salebackCart().hasValue())
        cartBloc->removeAllPaymentMethods(cartBloc->currentCart(CartType::saleback));
}

} // namespace pos
