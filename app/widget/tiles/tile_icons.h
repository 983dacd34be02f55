#pragma once

// Small line icons drawn in code, so the tiles and the paused-cart list need no icon font or image files.

#include <QColor>
#include <QIcon>

namespace pos {

enum class TileIcon {
    addShoppingCart, // a cart with a plus: "Add to cart"
    cartCheckout,    // a cart with an arrow: resuming a cart
    deleteOutline,   // a bin
    deleteForever,   // a bin with a cross
    brokenImage,     // a picture that could not be loaded
};

// The icon drawn in `color`, crisp at any size.
QIcon tileIcon(TileIcon icon, const QColor &color);

} // namespace pos
