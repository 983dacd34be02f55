#pragma once

// Buying a product in from a customer or a supplier, the one step behind the products grid's "Buy In", the product
// dashboard's "Buy Now" and the create-batch page's enquiry: the session's customer and supplier are cleared, the
// product is published for the buying listings (which open its batch page), whatever opened the choice closes, and
// the user goes to the other party's section and, 100 ms later, to the chosen party's list.

#include "model/product/product_model.h"
#include "route/screen_context.h"

#include <QCoroTask>

#include <functional>

class QColor;
class QIcon;
class QWidget;

namespace pos {

class CustomAlertDialog;

enum class BuyInParty { customer, supplier };

// The pause between the two navigations, so the first section's redirect has run before the list opens.
inline constexpr int kBuyInNavigationGapMs = 100;

// A shopping cart, drawn in `color`.
QIcon shoppingCartIcon(const QColor &color);

// The step itself; `closeOpeners` closes the dialogs and pages that led to it (run after the product is published,
// before navigating). An error is toasted with its text.
QCoro::Task<void> buyProductIn(const ScreenContext *services, ProductModel product, BuyInParty party,
                               std::function<void()> closeOpeners);

// "Where would you like to buy this product from ?" with "Customer" and "Supplier  ", over `context`; each runs the
// step, closing this dialog and then `closeOpeners`. Closed by a click beside it.
CustomAlertDialog *openBuyInPartyDialog(QWidget *context, const ScreenContext &services, const ProductModel &product,
                                        std::function<void()> closeOpeners);

} // namespace pos
