/*
 * Shows the guest cart's total and lets the customer empty the cart or print it. The cart stream
 * drives the bar: each cart it delivers is copied, written into the total, and gives both buttons
 * an action, or none when the cart is empty. A press opens a dialog, whose confirm button empties
 * the cart, or prints the slip and then empties it. Both dialogs share one pointer, so a second
 * cannot open over the first, and a printing flag holds off a second print. Printing waits in a
 * coroutine, so what it needs afterwards is kept in guarded or long-lived pointers.
 */
#include "screen/self_checkout/kiosk_footer.h"

#include "bloc/cart_bloc.h"
#include "bloc/cart_bloc_checkout.h"
#include "custom_alert_dialog/custom_alert_dialog.h"
#include "platform/platform_helpers.h"
#include "print/escpos.h"
#include "print/printer_transport.h"
#include "provider/authentication.h"
#include "screen/self_checkout/ai_assistant/assistant_icons.h"
#include "screen/self_checkout/self_checkout_slip.h"
#include "util/money.h"
#include "util/toast.h"
#include "widget/cart_action_buttons/cart_action_buttons.h"
#include "widget/cart_action_buttons/cart_action_icons.h"

#include <QDateTime>
#include <QDebug>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

namespace pos {

namespace {

const QColor kRed(0xf4, 0x43, 0x36);
const QColor kBlue(0x21, 0x96, 0xf3);

// Refuses Escape and the window's close while `refuse` says so (the slip is being sent: the dialog must stay
// until the print has ended, or a second dialog would find the footer still printing).
class CloseRefusal : public QObject
{
public:
    CloseRefusal(std::function<bool()> refuse, QObject *parent)
        : QObject(parent)
        , m_refuse(std::move(refuse))
    {
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // QDialog answers Escape by rejecting itself, which need not come as a close event, so the
        // key is caught on its own. A key press that a focused child leaves unused is passed up to
        // the dialog and reaches this filter there.
        const bool escape =
            event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape;
        if ((escape || event->type() == QEvent::Close) && m_refuse && m_refuse()) {
            // Returning true keeps the event from the dialog; ignoring it as well tells
            // QWidget::close() that the close was refused, since an event that stays accepted
            // would hide the window.
            event->ignore();
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<bool()> m_refuse;
};

// A fresh empty guest cart through the cart engine, which outlives the kiosk: the slip is out, so the cart goes
// even when the staff member has logged out meanwhile.
void emptyGuestCart(CartBloc *carts, const AuthenticationProvider *session)
{
    if (!carts)
        throw std::runtime_error("The cart engine has gone");
    emptyPostedCart(*carts, CartType::guest_sales, session);
}

} // namespace

// Starts with a zero total and two buttons without an action, the state that also holds while
// there is no cart engine. The context is kept by address, so it must outlive the footer.
KioskFooter::KioskFooter(const ScreenContext &context, std::function<void()> onCleared, QWidget *parent)
    : QWidget(parent)
    , m_context(&context)
    , m_onCleared(std::move(onCleared))
{
    setObjectName(QStringLiteral("kioskFooter"));
    m_grid = new QGridLayout(this);
    m_grid->setContentsMargins(10, 8, 10, 8);
    m_grid->setHorizontalSpacing(8);
    m_grid->setVerticalSpacing(4);
    m_amount = new QLabel(this);
    m_amount->setObjectName(QStringLiteral("kioskTotal"));
    m_amount->setStyleSheet(QStringLiteral("font-weight: bold; font-size: 16px;"));
    m_clear = new ClearCartButton({}, 1, false, this);
    m_clear->setObjectName(QStringLiteral("kioskEmptyCart"));
    m_checkout = new SuspendCartButton({}, 3, QStringLiteral("Proceed to Checkout"),
                                       QStringLiteral("Proceed to checkout"), this);
    m_checkout->setObjectName(QStringLiteral("kioskProceed"));
    arrange();
    m_amount->setText(totalText(std::nullopt, m_context->session && m_context->session->store()
                                                  ? m_context->session->store()->currencySymbol
                                                  : QString()));
    // Comes last because show() writes to the label and both buttons, which must exist should the
    // stream deliver a cart at once.
    if (m_context->cartBloc)
        m_subscription =
            m_context->cartBloc->guestSalesCart().subscribe(this, [this](const CartModel &cart) { show(cart); });
}

void KioskFooter::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    arrange();
    // The buttons follow the window's width on their own; once they have, the fit is measured again.
    QPointer<KioskFooter> self(this);
    QTimer::singleShot(0, this, [self] {
        if (self)
            self->arrange();
    });
}

void KioskFooter::arrange()
{
    // One row of three equal parts while the checkout button's label shows whole in a third; else the amount above
    // the two buttons, and on the narrowest footer each on a row of its own.
    const QMargins margins = m_grid->contentsMargins();
    const int inner = width() - margins.left() - margins.right();
    const int spacing = m_grid->horizontalSpacing();
    // A label wrapped over several lines still fits: joined with spaces, the lines must give the
    // whole text again. A shortened label differs and fails, while no lines at all count as a fit.
    const auto fits = [this](int buttonWidth) {
        const QStringList lines = m_checkout->labelLines(buttonWidth);
        return lines.isEmpty() || lines.join(QLatin1Char(' ')) == m_checkout->labelText();
    };
    Arrangement arrangement = Arrangement::stacked;
    // Two gaps separate three columns and one gap separates two. A footer 480 wide has inner = 480
    // - 20 = 460, so the label is tried at (460 - 16) / 3 = 148 and, if cut there, at (460 - 8) /
    // 2 = 226.
    if (fits((inner - 2 * spacing) / 3))
        arrangement = Arrangement::oneRow;
    else if (fits((inner - spacing) / 2))
        arrangement = Arrangement::buttonsBelow;
    if (arrangement == m_arrangement)
        return;
    m_arrangement = arrangement;
    for (QWidget *widget :
         {static_cast<QWidget *>(m_amount), static_cast<QWidget *>(m_clear), static_cast<QWidget *>(m_checkout)})
        m_grid->removeWidget(widget);
    // Stretch factors belong to the grid and survive the removal of the widgets. Without the
    // reset, a change from oneRow to buttonsBelow would leave an empty third column with stretch 1
    // taking a third of the width.
    for (int i = 0; i < 3; ++i) {
        m_grid->setColumnStretch(i, 0);
        m_grid->setRowStretch(i, 0);
    }
    switch (arrangement) {
    case Arrangement::oneRow:
        m_grid->addWidget(m_amount, 0, 0);
        m_grid->addWidget(m_clear, 0, 1);
        m_grid->addWidget(m_checkout, 0, 2);
        for (int i = 0; i < 3; ++i)
            m_grid->setColumnStretch(i, 1);
        break;
    case Arrangement::buttonsBelow:
        m_grid->addWidget(m_amount, 0, 0, 1, 2);
        m_grid->addWidget(m_clear, 1, 0);
        m_grid->addWidget(m_checkout, 1, 1);
        m_grid->setColumnStretch(0, 1);
        m_grid->setColumnStretch(1, 1);
        break;
    case Arrangement::stacked:
        m_grid->addWidget(m_amount, 0, 0);
        m_grid->addWidget(m_clear, 1, 0);
        m_grid->addWidget(m_checkout, 2, 0);
        m_grid->setColumnStretch(0, 1);
        break;
    case Arrangement::none: // only before the first layout; never chosen
        break;
    }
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
    return QStringLiteral("Total: ") + currencySymbol + moneyText(total, 2);
}

void KioskFooter::show(const CartModel &cart)
{
    m_cart = cart;
    const QString symbol =
        m_context->session && m_context->session->store() ? m_context->session->store()->currencySymbol : QString();
    m_amount->setText(totalText(cart, symbol));
    const bool lines = !cart.items.isEmpty();
    // The empty action takes away what an earlier cart with lines had given, so both buttons act
    // only while there is something to clear or print.
    m_clear->setAction(lines ? CartButtonAction([this] { _confirmClear(); }) : CartButtonAction());
    m_checkout->setAction(lines ? CartButtonAction([this] { _suspend(); }) : CartButtonAction());
}

void KioskFooter::clearCart()
{
    emptyGuestCart(m_context->cartBloc, m_context->session);
    if (m_onCleared)
        m_onCleared();
}

void KioskFooter::_confirmClear()
{
    // Checked in _suspend() too: the two dialogs share m_dialog, so neither opens over the other.
    if (m_dialog)
        return;
    // The buttons are made before the dialog they must close. Their callbacks share this holder,
    // which is filled once the dialog exists and turns null again when the dialog is deleted.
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
                                                 // An exception must not leave a button's callback
                                                 // into Qt's event loop, so it ends here as a toast;
                                                 // the dialog closes afterwards in either case.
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
                                             // The returned task is dropped: QCoro starts a
                                             // coroutine at once and lets it run to its end
                                             // without an owner.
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
    // The button is found by its label once and given a name; printInvoice() later looks for the
    // name, as it changes the label.
    for (QPushButton *button : dialog->findChildren<QPushButton *>())
        if (button->text() == QLatin1String("Print Invoice"))
            button->setObjectName(QStringLiteral("printInvoice"));
    // The filter is a child of the dialog and goes with it. With the footer gone it refuses
    // nothing, so the dialog can still be closed.
    dialog->installEventFilter(new CloseRefusal([self] { return self && self->m_printing; }, dialog));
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
    // Set before the first suspension: from here on further presses, Cancel, Escape and a window
    // close have no effect.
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
    // A copy, since the stream may replace m_cart while the slip is printing.
    const CartModel cart = *m_cart;
    // The cart engine and the session outlive the kiosk: a slip the printer took empties the cart even when the
    // screen has gone meanwhile.
    CartBloc *carts = m_context->cartBloc;
    QPointer<AuthenticationProvider> session(m_context->session);
    try {
        const bool delivered = co_await _printCartSlip(cart);
        // The printer did not take the slip (the door has said why): the customer keeps the cart to try again.
        if (delivered) {
            // clearCart() would do the same but is a member of a footer that may be gone, so the
            // saved pointers are used; the callback runs only if the footer is still there.
            emptyGuestCart(carts, session);
            if (self && self->m_onCleared)
                self->m_onCleared();
        }
    } catch (const std::exception &error) {
        // A slip that could not be built or sent also ends here, before the cart is touched, so
        // its lines are still there for another try.
        qDebug().noquote() << "Failed to clear cart after print: " + errorMessage(error);
    }
    // Must come before the dialog is closed: with the flag still set, the dialog's event filter
    // would refuse a close.
    if (self)
        self->m_printing = false;
    if (dialog)
        dialog->closeWithoutValue();
}

QCoro::Task<bool> KioskFooter::_printCartSlip(CartModel cart)
{
    const AuthenticationProvider *session = m_context->session;
    if (!session || !session->store() || !session->terminal() || !session->staff())
        throw std::runtime_error("The session has no store, terminal or staff member");
    // Copied because the session may change or drop its terminal while the printer is awaited.
    const TerminalModel terminal = *session->terminal();
    const QByteArray slip =
        buildSelfCheckoutSlip(cart, *session->store(), terminal, *session->staff(), QDateTime::currentDateTime());
    // From the await on, only locals are used and no member, so the footer may be deleted while
    // the slip prints.
    const bool delivered =
        co_await printNetworkPrinter(slip, terminal, getPaperSize(terminal.receiptPaperSize), PrinterPurpose::Reciept);
    co_return delivered;
}

} // namespace pos
