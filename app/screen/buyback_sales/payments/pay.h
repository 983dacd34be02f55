#pragma once

// The money rules of the saleback payment screen and its four postings. The charge of a mode is what "Total Paying"
// shows; the balance is the charge less the payments and the discount, plus the fee. A cart that holds no pledge
// has neither (the panels then draw nothing). Each posting publishes its outcome into the screen's bloc: loading
// off, the posted cart, then the saved document (both absent after a failure), then the resets.

#include "model/cart.h"
#include "model/store.h"
#include "util/enum/enums.h"

#include <QCoroTask>
#include <QPointer>
#include <QString>

#include <optional>

namespace pos {

class AuthenticationProvider;
class CartBloc;
class SaleBackPaymentBloc;

// The charge of `mode`, rounded to the store's decimals: 0 for advance; none while the cart holds no pledge or its
// terms.
std::optional<double> salebackCharge(const CartModel &cart, SaleBackPaymentType mode, const StoreModel &store);
// A typed discount or fee as a number at the store's decimals (0 when it is not a number).
double salebackTypedAmount(const QString &text, const StoreModel &store);
// charge - payments - discount + fee, rounded; none without a charge.
std::optional<double> salebackBalance(const CartModel &cart, SaleBackPaymentType mode, const QString &discountText,
                                      const QString &feeText, const StoreModel &store);
// What "Change" shows: the overpayment of what is due after discount and fee. A discount beyond the charge and the
// fee is never money handed out.
std::optional<double> salebackChange(const CartModel &cart, SaleBackPaymentType mode, const QString &discountText,
                                     const QString &feeText, const StoreModel &store);
// Why "Pay" refuses this discount: more than the charge and the fee together. None when it is within them.
std::optional<QString> salebackDiscountRefusal(const CartModel &cart, SaleBackPaymentType mode,
                                               const QString &discountText, const QString &feeText,
                                               const StoreModel &store);
// A number as the messages and the amount field write it: 12.5, 12.0, 0.01.
QString plainAmountText(double amount, int decimals);

class SalebackPay
{
public:
    // Each returns when its backend call has been answered and its outcome published; a call that throws takes the
    // failure path with the error's text. What the backend accepted is put in order in the cart owner at once,
    // whatever becomes of the screen or the session: a checkout empties the saleback cart, the other modes take
    // their payments off it. An accepted checkout whose screen has gone also clears the customer.
    static QCoro::Task<void> checkout(AuthenticationProvider *session, CartBloc *cartBloc, CartModel cart,
                                      QPointer<SaleBackPaymentBloc> bloc);
    static QCoro::Task<void> settleCommition(AuthenticationProvider *session, CartBloc *cartBloc, CartModel cart,
                                             double discount, double fee, QPointer<SaleBackPaymentBloc> bloc);
    static QCoro::Task<void> extend(AuthenticationProvider *session, CartBloc *cartBloc, CartModel cart,
                                    double discount, double fee, QPointer<SaleBackPaymentBloc> bloc);
    static QCoro::Task<void> payAdvance(AuthenticationProvider *session, CartBloc *cartBloc, CartModel cart,
                                        QPointer<SaleBackPaymentBloc> bloc);
};

} // namespace pos
