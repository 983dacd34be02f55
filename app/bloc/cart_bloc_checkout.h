#pragma once

// What the checkout needs of the cart owner beside CartBloc's own interface: a lifetime token for the work that
// resumes after an await, and the one rule for what a flow's cart comes to before its payments.

#include "util/enum/enums.h"

#include <memory>

namespace pos {

class CartBloc;
class CartModel;

// Expires when `cartBloc` is destroyed (CartBloc is no QObject, so no QPointer can watch it); empty for null.
std::weak_ptr<const void> cartBlocLifetime(const CartBloc *cartBloc);

// What the flow's cart comes to before its payments: subtotal − discount − offers + fee for the sales and the job
// (the job takes its offers as its billing panel shows them), the subtotal for the purchase side and buyback, 0 for
// the returns and saleback. CartBloc::calculateBalaceToPay is this less the payment entries.
double getCartPaymentTotal(const CartModel &cart, CartType cartType);

} // namespace pos
