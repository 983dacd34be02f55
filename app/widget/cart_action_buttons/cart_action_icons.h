#pragma once

// Line icons of the cart's buttons and steppers, drawn in code at any size.

#include <QColor>
#include <QIcon>

namespace pos {

enum class CartActionIcon {
    checkoutCart, // a cart with an arrow leaving it: suspend and hand over
    discount,     // a tag with a percent sign
    giftCard,     // a card with a bow: offers
    add,          // a plus sign
    remove,       // a minus sign
    close,        // a cross
    backspace,    // the backspace key
    update,       // two arrows in a circle
    cart,         // an empty cart
    pause,        // two upright bars
    bin,          // a waste bin: delete
    wallet,       // a wallet with its clasp
    check,        // a tick
    people,       // two heads and shoulders
    qrScanner,    // a code between the corners of a scanner's frame
    bag,          // a shopping bag with its handle
    receipt,      // a slip with a torn foot and its lines: a quote or receipt
    label,        // a tag with its hole: a label
};

// The icon drawn in `color`; disabled icons are faded.
QIcon cartActionIcon(CartActionIcon icon, const QColor &color = Qt::white);

} // namespace pos
