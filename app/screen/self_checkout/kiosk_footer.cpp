#include "screen/self_checkout/kiosk_footer.h"

#include "bloc/cart_bloc.h"
#include "custom_alert_dialog/custom_alert_dialog.h"
#include "platform/platform_helpers.h"
#include "print/escpos.h"
#include "print/printer_transport.h"
#include "provider/authentication.h"
#include "screen/self_checkout/ai_assistant/assistant_icons.h"
#include "screen/self_checkout/self_checkout_slip.h"
#include "util/toast.h"
#include "widget/cart_action_buttons/cart_action_buttons.h"
#include "widget/cart_action_buttons/cart_action_icons.h"

#include <QDateTime>
#include <QDebug>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace pos {

namespace {

const QColor kRed(0xf4, 0x43, 0x36);
const QColor kBlue(0x21, 0x96, 0xf3);

} // namespace

KioskFooter::KioskFooter(const ScreenContext &context, std::function<void()> onCleared, QWidget *parent)
    : QWidget(parent)
    , m_context(context)
    , m_onCleared(std::move(onCleared))
{
    setObjectName(QStringLiteral("kioskFooter"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(10, 8, 10, 8);
    m_amount = new QLabel(this);
    m_amount->setObjectName(QStringLiteral("kioskTotal"));
    m_amount->setStyleSheet(QStringLiteral("font-weight: bold; font-size: 16px;"));
    row->addWidget(m_amount, 1);
    m_clear = new ClearCartButton({}, 1, false, this);
    m_clear->setObjectName(QStringLiteral("kioskEmptyCart"));
    row->addWidget(m_clear, 1);
    m_checkout = new SuspendCartButton({}, 3, QStringLiteral("Proceed to Checkout"),
                                       QStringLiteral("Proceed to checkout"), this);
    m_checkout->setObjectName(QStringLiteral("kioskProceed"));
    row->addWidget(m_checkout, 1);
    m_amount->setText(totalText(std::nullopt, m_context.session && m_context.session->store()
                                                  ? m_context.session->store()->currencySymbol
                                                  : QString()));
    if (m_context.cartBloc)
        m_subscription =
            m_context.cartBloc->guestSalesCart().subscribe(this, [this](const CartModel &cart) { show(cart); });
}

CustomAlertDialog *KioskFooter::openDialog() const
{
    return m_dialog;
}

QString KioskFooter::amountText() const
{
    return m_amount ? m_amount->text() : QString();
}

QString KioskFooter::totalText(const std::optional<CartModel> &cart, const QString &currencySymbol)
{
    const double total = cart ? selfCheckoutTotals(*cart).total() : 0.0;
    return QStringLiteral("Total: ") + currencySymbol + QString::number(total, 'f', 2);
}

void KioskFooter::show(const CartModel &cart)
{
    m_cart = cart;
    const QString symbol =
        m_context.session && m_context.session->store() ? m_context.session->store()->currencySymbol : QString();
    m_amount->setText(totalText(cart, symbol));
    const bool lines = !cart.items.isEmpty();
    m_clear->setAction(lines ? CartButtonAction([this] { _confirmClear(); }) : CartButtonAction());
    m_checkout->setAction(lines ? CartButtonAction([this] { _suspend(); }) : CartButtonAction());
}

void KioskFooter::clearCart()
{
    const AuthenticationProvider *session = m_context.session;
    if (!m_context.cartBloc || !session || !session->staff() || !session->store() || !session->terminal())
        throw std::runtime_error("The session has no staff member, store or terminal");
    m_context.cartBloc->clearGuestSalesCart(*session->staff(), *session->store(), *session->terminal());
    if (m_onCleared)
        m_onCleared();
}

void KioskFooter::_confirmClear()
{
    if (m_dialog)
        return;
    auto holder = std::make_shared<QPointer<CustomAlertDialog>>();
    QPointer<KioskFooter> self(this);
    CustomAlertDialogButtons buttons{std::make_shared<CancelAlertDialogButton>([holder] {
                                         if (*holder)
                                             (*holder)->closeWithoutValue();
                                     }),
                                     std::make_shared<AlertDialogCustomButton>(
                                         QStringLiteral("Yes, Clear cart"),
                                         [self, holder] {
                                             if (self) {
                                                 try {
                                                     self->clearCart();
                                                 } catch (const std::exception &error) {
                                                     toast(errorMessage(error));
                                                 }
                                             }
                                             if (*holder)
                                                 (*holder)->closeWithoutValue();
                                         },
                                         cartActionIcon(CartActionIcon::bin, Qt::white), kRed)};
    auto *dialog = new CustomAlertDialog(std::move(buttons), QStringLiteral("Clear Cart"),
                                         QStringLiteral("Are you sure you want to clear the cart ?"), nullptr, kRed,
                                         cartActionIcon(CartActionIcon::bin, Qt::white), {}, false, window());
    dialog->setObjectName(QStringLiteral("clearCartDialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    *holder = dialog;
    m_dialog = dialog;
    dialog->setModal(true);
    dialog->show();
}

void KioskFooter::_suspend()
{
    if (!m_cart || m_cart->items.isEmpty() || m_dialog)
        return;
    auto holder = std::make_shared<QPointer<CustomAlertDialog>>();
    QPointer<KioskFooter> self(this);
    CustomAlertDialogButtons buttons{std::make_shared<CancelAlertDialogButton>([self, holder] {
                                         if (self && self->m_printing)
                                             return;
                                         if (*holder)
                                             (*holder)->closeWithoutValue();
                                     }),
                                     std::make_shared<AlertDialogCustomButton>(
                                         QStringLiteral("Print Invoice"),
                                         [self] {
                                             if (self)
                                                 self->printInvoice();
                                         },
                                         assistantIcon(AssistantIcon::print, Qt::white), kBlue)};
    auto *dialog = new CustomAlertDialog(
        std::move(buttons), QStringLiteral("Proceed to Checkout"),
        QStringLiteral("We will print your cart invoice. Please take it to the nearest terminal to complete your "
                       "purchase."),
        nullptr, kBlue, assistantIcon(AssistantIcon::print, Qt::white), {}, false, window());
    dialog->setObjectName(QStringLiteral("proceedToCheckoutDialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    for (QPushButton *button : dialog->findChildren<QPushButton *>())
        if (button->text() == QLatin1String("Print Invoice"))
            button->setObjectName(QStringLiteral("printInvoice"));
    *holder = dialog;
    m_dialog = dialog;
    dialog->setModal(true);
    dialog->show();
}

QCoro::Task<void> KioskFooter::printInvoice()
{
    // One slip at a time: a second press while the first prints does nothing.
    if (m_printing || !m_cart || m_cart->items.isEmpty())
        co_return;
    QPointer<KioskFooter> self(this);
    QPointer<CustomAlertDialog> dialog = m_dialog;
    m_printing = true;
    QList<QPointer<QPushButton>> buttons;
    if (dialog) {
        for (QPushButton *button : dialog->findChildren<QPushButton *>()) {
            if (button->objectName() == QLatin1String("printInvoice"))
                button->setText(QStringLiteral("Printing…"));
            button->setEnabled(false);
            buttons.append(button);
        }
    }
    const CartModel cart = *m_cart;
    try {
        const bool delivered = co_await _printCartSlip(cart);
        if (!self)
            co_return;
        // The printer did not take the slip (the door has said why): the customer keeps the cart to try again.
        if (delivered)
            clearCart();
    } catch (const std::exception &error) {
        if (!self)
            co_return;
        qDebug().noquote() << "Failed to clear cart after print: " + errorMessage(error);
    }
    m_printing = false;
    if (dialog)
        dialog->closeWithoutValue();
}

QCoro::Task<bool> KioskFooter::_printCartSlip(CartModel cart)
{
    const AuthenticationProvider *session = m_context.session;
    if (!session || !session->store() || !session->terminal() || !session->staff())
        throw std::runtime_error("The session has no store, terminal or staff member");
    const TerminalModel terminal = *session->terminal();
    const QByteArray slip =
        buildSelfCheckoutSlip(cart, *session->store(), terminal, *session->staff(), QDateTime::currentDateTime());
    const bool delivered =
        co_await printNetworkPrinter(slip, terminal, getPaperSize(terminal.receiptPaperSize), PrinterPurpose::Reciept);
    co_return delivered;
}

} // namespace pos
