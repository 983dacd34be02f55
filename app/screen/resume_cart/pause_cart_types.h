#pragma once

// What the paused-cart list filters and shows by: the cart-type table sent as the request's `type`, the choices of
// the two drop-downs per mode, the type's display form, and which carts belong to the customer or supplier mode.

#include "model/cart.h"

#include <QList>
#include <QString>

namespace pos {

inline constexpr int kPauseCartAllTypesIndex = 8;
inline constexpr int kPauseCartPurchaseIndex = 3;

// The text sent as `type` for a type index; the empty text asks for every type; an index outside 0..18 gives
// "Sales".
QString pauseCartTypeText(int typeIndex);

// The first type index of a mode: every type in customer mode, "Purchase" in supplier mode.
int initialPauseCartTypeIndex(bool isCustomer);
// The first search field of a mode: "customer" or "supplier".
QString initialPauseCartSearchField(bool isCustomer);

struct PauseCartChoice
{
    QString label;
    QString searchField; // for the search-field drop-down
    int typeIndex = 0;   // for the cart-type drop-down
};

// "Customer"/"Supplier", "Terminal", "Staff".
QList<PauseCartChoice> pauseCartSearchFieldChoices(bool isCustomer);
// Customer mode: "All", "Sales", "Customer Purchase", "Buy Back"; supplier mode: "Purchase".
QList<PauseCartChoice> pauseCartTypeChoices(bool isCustomer);

// A blank before every "Customer" and after every "BuyBack": "PurchaseCustomer" shows as "Purchase Customer".
QString pauseCartTypeDisplayName(const QString &type);

// Supplier purchases belong to the supplier mode, every other cart to the customer mode.
bool belongsToPauseCartMode(const CartModel &cart, bool isCustomer);

} // namespace pos
