#pragma once

// The drawn icons of the payment screen.

#include <QColor>
#include <QIcon>

namespace pos {

enum class PaymentIcon {
    cash,     // a banknote
    bank,     // a building with columns
    card,     // a card with its stripe
    unknown,  // a question mark
    cardTick, // a card with a tick: the card confirmation
    tick,     // a tick
    back,     // an arrow to the left
    document, // a page with a folded corner: a cheque
    scanner,  // the corners of a scan frame across a code
    coin,     // a coin seen from the front
};

QIcon paymentIcon(PaymentIcon icon, const QColor &color);

} // namespace pos
