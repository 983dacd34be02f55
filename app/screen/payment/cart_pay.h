#pragma once

// The checkout of a cart flow. The Pay key runs payAction (the bank-direct rules and the card confirmation), which
// hands over to pay(); pay() refuses a second checkout while one runs and then runs the flow's routine: the balance
// at the store's decimals, a refusal or a reserve when something is left to pay, else the post to the flow's
// endpoint, whose answer goes to the screen's CartPaymentBloc. The flows differ only in data (kCheckoutFlows in the
// source); the per-flow routine names are the tags their refusals carry to the crash reports.

#include "model/cart.h"
#include "util/enum/enums.h"

#include <QCoroTask>
#include <QString>

#include <optional>

class QWidget;

namespace pos {

class AuthenticationProvider;
class CartBloc;
class CartPaymentBloc;
class StoreModel;

// What the cart comes to on the payment screen before payments, and that less the payment entries as stored: the
// cart engine's own figures (getCartPaymentTotal, CartBloc::calculateBalaceToPay), so the screen, the checkout and
// every other caller agree.
double cartPaymentTotal(const CartModel &cart, CartType cartType);
double cartPaymentDue(const CartModel &cart, CartType cartType);

class CartPay
{
public:
    // The Pay key: the bank-direct rules (guest_sales, sales, job), then the card confirmation when an entry names a
    // card, then pay(). A refusal is an error toast and posts nothing.
    static QCoro::Task<void> payAction(AuthenticationProvider *session, CartBloc *cartBloc, CartModel cart,
                                       CartPaymentBloc *cartPaymentBloc, CartType cartType, QWidget *context);
    // Why the bank-direct rules stop this cart, or none.
    static std::optional<QString> bankDirectRefusal(const CartModel &cart, CartType cartType);

    static QCoro::Task<void> pay(AuthenticationProvider *session, CartBloc *cartBloc, CartModel cart,
                                 CartPaymentBloc *cartPaymentBloc, CartType cartType, QWidget *context);
    // Posts a sale (also from the reserve dialog): the offer preparation, then the post. The session and the cart
    // owner are what empty the cart when the answer comes after the screen has gone.
    static QCoro::Task<void> paySales(AuthenticationProvider *session, CartBloc *cartBloc, CartModel cart,
                                      CartPaymentBloc *cartPaymentBloc);
    // Posts a supplier purchase (also from the reserve dialog).
    static QCoro::Task<void> payPurchase(AuthenticationProvider *session, CartBloc *cartBloc, CartModel cart,
                                         CartPaymentBloc *cartPaymentBloc);

    // The offer preparation of the sales flows and the job: the applied offers rebuilt from those the cart owner
    // holds, dropped where they no longer fall on the cart, and the coupon codes of those offers.
    static CartModel prepareOffers(const CartBloc &cartBloc, const CartModel &cart);

private:
    static CartModel _attachAppliedOfferMetaIfMissing(const CartBloc &cartBloc, const CartModel &cart);
    static CartModel _pruneNonAppliedOffers(const CartModel &cart);
    static QStringList _filterCouponCodesForCart(const CartBloc &cartBloc, const CartModel &cart);
    static bool _isPaymentInProgress(const CartPaymentBloc *cartPaymentBloc);
    static bool _isCartEmpty(const CartModel &cart);
};

} // namespace pos
