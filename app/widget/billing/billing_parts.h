#pragma once

// What the billing columns of the sales, sales return, purchase and purchase return screens share: the "Cart" tab
// with the cart's item count beside its title, the "Clear Cart" question, the way checkout opens the flow's payment
// screen, and the note of the VAT rate beside the VAT figure.

#include "model/cart.h"
#include "util/enum/enums.h"
#include "util/value_stream.h"

#include <QString>
#include <QStringList>

#include <functional>

class QColor;
class QIcon;
class QObject;
class QTabBar;
class QWidget;

namespace pos {

class CustomAlertDialog;
struct ScreenContext;

// Adds the "Cart" tab to `tabs` (as its first tab) with the count of `stream`'s cart in a bubble. The subscription
// keeps the bubble's room following the count while `context` lives.
[[nodiscard]] StreamSubscription addCartTabWithCount(QTabBar *tabs, const QIcon &icon,
                                                     const ValueStreamView<CartModel> &stream, QObject *context);

// "Clear Cart" over `owner`'s window, closed with `owner`: "Cancel" closes it, "Yes, Clear cart" calls `clear`,
// which closes the question when it is done.
CustomAlertDialog *askToClearCart(QWidget *owner, std::function<void()> clear);

// "Remove <NAME>" over `owner`'s window: "Cancel" closes it, "Remove" calls `remove` and closes it.
CustomAlertDialog *askToRemoveCartLine(QWidget *owner, const QString &name, std::function<void()> remove);

// A return line's serial numbers as chips. Editable ones carry a cross and are followed by a plus (in `addColour`),
// each opening the line's selector through `open`; others are plain chips of the primary colour.
QWidget *returnSerialChips(const QStringList &serials, bool editable, const QColor &addColour,
                           const std::function<void()> &open);

// Opens the payment screen of `cartType` over `from`; where the context gives no payment screen, the busy page
// named `pendingName` stands in.
void openCartPaymentScreen(QWidget *from, const ScreenContext &context, CartType cartType,
                           const QString &pendingName = QStringLiteral("cartPaymentScreen"));

// " (20.0%)" for one rate above 0 among the lines (a batch's, else the purchased line's, else the sold line's),
// " (Multiple)" for several, empty for none.
QString vatRateNote(const CartModel &cart);

} // namespace pos
