/*
 * Asks whether a sale or purchase should be posted with a balance left, and posts it through
 * CartPay on a yes. The buttons only record the answer and close the dialog; the coroutine waits
 * for the close, drops the pending reserve request, and then decides. Because the wait may last
 * longer than the objects around it, the session and payment bloc are held in QPointers and the
 * cart bloc is watched through a weak pointer.
 */
#include "screen/payment/show_reserve_dialog.h"

#include "bloc/cart_bloc.h"
#include "bloc/cart_bloc_checkout.h"
#include "custom_alert_dialog/custom_alert_dialog.h"
#include "platform/dialog_wait.h"
#include "provider/authentication.h"
#include "screen/payment/cart_pay.h"
#include "screen/payment/cart_payment_bloc.h"
#include "widget/payment/payment_icons.h"

#include <QPushButton>

#include <memory>

namespace pos {

namespace {

// Null while no dialog is open; the QPointer also clears itself if the dialog is destroyed with
// its parent.
QPointer<CustomAlertDialog> s_openReserveDialog;

} // namespace

QPointer<CustomAlertDialog> ShowReserveDialog::openDialog()
{
    return s_openReserveDialog;
}

QCoro::Task<void> ShowReserveDialog::showReserveDialog(AuthenticationProvider *sessionObject, CartBloc *cartBloc,
                                                       CartModel cart, CartPaymentBloc *cartPaymentBloc,
                                                       CartType cartType, QWidget *context)
{
    if (cartType != CartType::sales && cartType != CartType::purchase)
        co_return;
    const bool sale = cartType == CartType::sales;
    QPointer<AuthenticationProvider> session(sessionObject);
    QPointer<CartPaymentBloc> bloc(cartPaymentBloc);
    // cartBloc stays a raw pointer, so this weak pointer is what tells after the wait whether it
    // may still be used.
    const std::weak_ptr<const void> cartBlocAlive = cartBlocLifetime(cartBloc);
    const std::function<void()> clearRequest = [bloc] {
        if (bloc)
            bloc->changeReserveCart(std::nullopt);
    };
    // The buttons are built before the dialog they close, so they share this slot, which is filled
    // once the dialog exists.
    auto holder = std::make_shared<QPointer<CustomAlertDialog>>();
    auto confirmed = std::make_shared<bool>(false);
    CustomAlertDialogButtons buttons;
    buttons.push_back(std::make_shared<CancelAlertDialogButton>([holder, clearRequest] {
        clearRequest();
        if (*holder)
            (*holder)->closeWithoutValue();
    }));
    buttons.push_back(std::make_shared<AlertDialogCustomButton>(
        QStringLiteral("Yes, Reserve"),
        [holder, clearRequest, confirmed] {
            clearRequest();
            *confirmed = true;
            if (*holder)
                (*holder)->closeWithoutValue();
        },
        QIcon(), QColor(0xff, 0x98, 0x00)));
    auto *dialog = new CustomAlertDialog(
        std::move(buttons), sale ? QStringLiteral("Yes, Reserve") : QStringLiteral("Reserve Purchase"),
        sale ? QStringLiteral("Are you sure you want to put this sale on reserve ?")
             : QStringLiteral("Do you want to payout this supplier later ?"),
        nullptr, QColor(0xff, 0x98, 0x00), paymentIcon(PaymentIcon::cash, QColor(0xe6, 0x51, 0x00)), {}, false,
        context ? context->window() : nullptr);
    dialog->setObjectName(QStringLiteral("reserveDialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setModal(true);
    *holder = dialog;
    for (QPushButton *button : dialog->findChildren<QPushButton *>()) {
        if (button->text() == QLatin1String("Yes, Reserve"))
            button->setObjectName(QStringLiteral("confirmReserve"));
        else if (button->text() == QLatin1String("Cancel"))
            button->setObjectName(QStringLiteral("cancel"));
    }
    // The screen that asked goes (a redirect, a time-out): its question goes with it, unanswered.
    dialog->closeWith(context);
    s_openReserveDialog = dialog;
    dialog->show();
    co_await waitForShownDialog(dialog);
    // A second call may have put its own dialog here by now; that one must stay registered.
    if (s_openReserveDialog == dialog)
        s_openReserveDialog = nullptr;
    // Covers a close that ran neither button's callback, such as the one through closeWith().
    clearRequest();
    if (!*confirmed || !bloc || cartBlocAlive.expired())
        co_return;
    if (sale)
        co_await CartPay::paySales(session, cartBloc, std::move(cart), bloc);
    else
        co_await CartPay::payPurchase(session, cartBloc, std::move(cart), bloc);
}

} // namespace pos
