/*
 * Supplies the pieces that several billing columns put together: a cart tab, two confirmation
 * dialogs, serial number chips, the step to payment and a VAT note. The functions keep no state of
 * their own; what must last is held by the widgets they create or by the subscription handed back.
 * The dialogs are shown without blocking, so the caller's work goes on in the callbacks it passes
 * in.
 */
#include "widget/billing/billing_parts.h"

#include "custom_alert_dialog/custom_alert_dialog.h"
#include "platform/platform_helpers.h"
#include "route/loading_widget.h"
#include "route/navigator.h"
#include "route/pages/payment_pages.h"
#include "route/screen_context.h"
#include "widget/cart_action_buttons/cart_action_icons.h"
#include "widget/tiles/cart_item_tile.h"
#include "widget/tiles/flow_layout.h"

#include <QPointer>
#include <QTabBar>
#include <QToolButton>

#include <memory>

namespace pos {

StreamSubscription addCartTabWithCount(QTabBar *tabs, const QIcon &icon, const ValueStreamView<CartModel> &stream,
                                       QObject *context)
{
    // The tab is addressed as index 0 here and in the later updates, so it has to stay first: with
    // another tab put before it, the bubble would move to that one.
    tabs->insertTab(0, icon, QStringLiteral("Cart"));
    auto *bubble = new CartItemCountBubble(stream);
    tabs->setTabButton(0, QTabBar::RightSide, bubble);
    // The tab takes the bubble's size when it is set: set again as the count changes. Setting the button a tab
    // already holds hides it, so the tab lets go of it first.
    QPointer<QTabBar> bar(tabs);
    // The work is queued on `context`, so it runs from the event loop after the notification has
    // returned, and it is dropped if `context` is destroyed first. The tab bar may be gone by then
    // as well, hence the guarded pointer; the bubble is the bar's child and goes with it.
    return stream.subscribe(context, [context, bar, bubble](const CartModel &) {
        QMetaObject::invokeMethod(
            context,
            [bar, bubble] {
                if (!bar)
                    return;
                bubble->adjustSize();
                bar->setTabButton(0, QTabBar::RightSide, nullptr);
                bar->setTabButton(0, QTabBar::RightSide, bubble);
            },
            Qt::QueuedConnection);
    });
}

CustomAlertDialog *askToClearCart(QWidget *owner, std::function<void()> clear)
{
    const QColor red(0xf4, 0x43, 0x36);
    // The buttons are made before the dialog they close, so they share a holder that is filled
    // once the dialog exists. It holds a guarded pointer, which turns null when the dialog deletes
    // itself and does not keep it alive.
    auto holder = std::make_shared<QPointer<CustomAlertDialog>>();
    CustomAlertDialogButtons buttons{
        std::make_shared<CancelAlertDialogButton>([holder] {
            if (*holder)
                (*holder)->closeWithoutValue();
        }),
        std::make_shared<AlertDialogCustomButton>(QStringLiteral("Yes, Clear cart"), std::move(clear),
                                                  cartActionIcon(CartActionIcon::bin), red)};
    auto *dialog = new CustomAlertDialog(std::move(buttons), QStringLiteral("Clear Cart"),
                                         QStringLiteral("Are you sure you want to clear the cart ?"), nullptr, red,
                                         cartActionIcon(CartActionIcon::bin, red), {}, false, owner->window());
    dialog->setObjectName(QStringLiteral("clearCartDialog"));
    // The dialog deletes itself on closing, so the returned pointer is valid just while the
    // question is open.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setModal(true);
    dialog->closeWith(owner);
    *holder = dialog;
    dialog->show();
    return dialog;
}

CustomAlertDialog *askToRemoveCartLine(QWidget *owner, const QString &name, std::function<void()> remove)
{
    const QColor red(0xF4, 0x43, 0x36);
    auto holder = std::make_shared<QPointer<CustomAlertDialog>>();
    CustomAlertDialogButtons buttons{std::make_shared<CancelAlertDialogButton>([holder] {
                                         if (*holder)
                                             (*holder)->closeWithoutValue();
                                     }),
                                     std::make_shared<AlertDialogCustomButton>(
                                         QStringLiteral("Remove"),
                                         [holder, remove = std::move(remove)] {
                                             // The removal comes first and the holder is checked
                                             // after it, because the callback may already have
                                             // closed the dialog, for example by destroying its
                                             // owner.
                                             remove();
                                             if (*holder)
                                                 (*holder)->closeWithoutValue();
                                         },
                                         cartActionIcon(CartActionIcon::remove, Qt::white), red)};
    auto *dialog =
        new CustomAlertDialog(std::move(buttons), QStringLiteral("Remove ") + name.toUpper(),
                              QStringLiteral("Are you sure you want to remove this item from cart ?"), nullptr, red,
                              cartActionIcon(CartActionIcon::remove, red), {}, false, owner->window());
    dialog->setObjectName(QStringLiteral("removeCartItemDialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setModal(true);
    dialog->closeWith(owner);
    *holder = dialog;
    dialog->show();
    return dialog;
}

// The view is returned without a parent, so the caller has to place it in a layout or own it. With
// no serials an editable view still shows the plus, while a plain one is empty.
QWidget *returnSerialChips(const QStringList &serials, bool editable, const QColor &addColour,
                           const std::function<void()> &open)
{
    auto *view = new QWidget;
    view->setObjectName(QStringLiteral("serialChips"));
    auto *flow = new FlowLayout(view, 4, 4);
    for (const QString &serial : serials) {
        auto *chip = new QToolButton(view);
        chip->setObjectName(QStringLiteral("serialChip"));
        chip->setText(serial);
        if (editable) {
            chip->setIcon(cartActionIcon(CartActionIcon::close, Qt::white));
            chip->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
            // Text beside icon puts the icon first; the right-to-left direction swaps the two, so
            // the cross stands after the number.
            chip->setLayoutDirection(Qt::RightToLeft);
            chip->setStyleSheet(QStringLiteral("QToolButton { background: #0d47a1; color: white; border-radius: 8px;"
                                               " padding: 2px 6px; }"));
            // The selector sets the numbers, their positions and the quantity at once: no chip goes on its own.
            QObject::connect(chip, &QToolButton::clicked, view, open);
        } else {
            chip->setStyleSheet(QStringLiteral("QToolButton { background: %1; color: white; border-radius: 8px;"
                                               " padding: 2px 6px; }")
                                    .arg(getPrimaryColor().name()));
        }
        flow->addWidget(chip);
    }
    if (editable) {
        auto *more = new QToolButton(view);
        more->setObjectName(QStringLiteral("addSerial"));
        more->setIcon(cartActionIcon(CartActionIcon::add, addColour));
        more->setToolTip(QStringLiteral("Add"));
        QObject::connect(more, &QToolButton::clicked, view, open);
        flow->addWidget(more);
    }
    return view;
}

void openCartPaymentScreen(QWidget *from, const ScreenContext &context, CartType cartType, const QString &pendingName)
{
    // The payment module makes the screen; without it the busy page stands in.
    QWidget *payment = findPage(context, pages::cartPaymentScreen)
                           ? (*findPage(context, pages::cartPaymentScreen))(cartType)
                           : nullptr;
    // A page maker that returns null is treated like a missing one, so a screen is opened in both
    // cases.
    if (!payment) {
        payment = new LoadingWidget;
        payment->setObjectName(pendingName);
    }
    Navigator::openScreen(from, payment);
}

QString vatRateNote(const CartModel &cart)
{
    // Gathers the distinct rates above 0. Lines at 20, 0 and 20 leave one rate and give "
    // (20.0%)"; lines at 20 and 5 leave two and give " (Multiple)".
    QList<double> rates;
    for (const auto &[key, line] : cart.items) {
        double rate = 0;
        // The source is chosen by which record is present, not by its rate: a line with a batch at
        // 0 counts as 0 even if its purchase record has a rate.
        if (line.productBatch)
            rate = line.productBatch->vat;
        else if (line.purchase)
            rate = line.purchase->vat;
        else if (line.sales)
            rate = line.sales->vat;
        if (rate > 0 && !rates.contains(rate))
            rates.append(rate);
    }
    if (rates.isEmpty())
        return QString();
    if (rates.size() > 1)
        return QStringLiteral(" (Multiple)");
    // The leading space lets the note be appended straight to a label. One decimal is kept, so 5
    // reads "5.0%" and 12.5 reads "12.5%".
    return QStringLiteral(" (") + QString::number(rates.first(), 'f', 1) + QStringLiteral("%)");
}

} // namespace pos
