#pragma once

// What the checkout needs of the cart owner beside CartBloc's own interface: a lifetime token for the work that
// resumes after an await, the one rule for what a flow's cart comes to before its payments, and the emptying of a
// cart the backend has accepted.

#include "util/enum/enums.h"

#include <memory>

namespace pos {

class AuthenticationProvider;
class CartBloc;
class CartModel;

// Expires when `cartBloc` is destroyed (CartBloc is no QObject, so no QPointer can watch it); empty for null.
std::weak_ptr<const void> cartBlocLifetime(const CartBloc *cartBloc);

// What the flow's cart comes to before its payments: subtotal − discount − offers + fee for the sales and the job
// (the job takes its offers as its billing panel shows them), the subtotal for the purchase side and buyback, 0 for
// the returns and saleback. CartBloc::calculateBalaceToPay is this less the payment entries.
double getCartPaymentTotal(const CartModel &cart, CartType cartType);

// Empties the flow's cart the moment the backend has accepted its post, whatever becomes of the screen or its print
// dialog afterwards, so that the same cart can never be posted twice: no applied coupon codes, then the flow's clear
// for the session's staff member, store and terminal (the posted cart's own ids for any the session has lost, as
// after a log-out). The saleback cart is emptied by its own checkout; the party stays for the print dialog to drop.
void emptyPostedCart(CartBloc &cartBloc, CartType cartType, const AuthenticationProvider *session);

} // namespace pos
