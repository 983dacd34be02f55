#pragma once

// The payment screens' set-up: the emulator-backed session bound to terminal "t1" of store "s1" (2 decimals) with
// staff member "st1" and both printers on a loopback printer, the cart owner with every flow's cart started, the
// "PaymentMethod" documents followed through the real query listener, and a navigator to open screens on.

#include "bloc/cart_bloc.h"
#include "model/product/offer.h"
#include "platform/document_listener.h"
#include "route/navigator.h"
#include "route/screen_context.h"
#include "support/loopback_printer.h"
#include "support/session_fixture.h"

#include <QByteArray>
#include <QStringList>

#include "model/json.h"
#include "support/backend_replies.h"

#include <memory>

namespace pos {
class CartPaymentScreen;
}

namespace pos::test::payment {

// The posted bundle fixture with the invoice's (and, when `returnBalance` is given, a return's) balance.
Json postedBundle(double invoiceBalance, std::optional<double> returnBalance = std::nullopt);

// An offer of the store as the backend sends it: active now, coupon-redeemed, without customer rules or minimums;
// `changes` replace fields.
OfferModel storeOffer(const QString &id, const Json &changes);

class PaymentTest : public SessionFixture
{
protected:
    void SetUp() override;
    void TearDown() override;

    // A line of `quantity` units at `price` (product and batch), committed to the flow's cart; `lineType` for the
    // return carts.
    void putLine(CartType cartType, const QString &productId, double quantity, double price,
                 CartItemType lineType = CartItemType::sale);
    // Replaces the flow's payment entries.
    void setPayments(CartType cartType, const QList<QPair<QString, double>> &payments);
    const CartModel &cart(CartType cartType) const { return cartBloc->currentCart(cartType); }
    QList<RecordedRequest> requestsTo(const QString &path) const;
    // The "data" of the one request to `path` (fails the test when there is not exactly one).
    Json postedCart(const QString &path) const;
    // A "PaymentMethod" document as the administration writes it.
    void writePaymentMethod(const QString &id, const QString &name, bool deleted = false);
    // The screen of the flow, opened on the navigator and shown.
    CartPaymentScreen *openPaymentScreen(CartType cartType);
    // The terminal's document as a staff log-out and a login of "st1" write it; each returns once the session has
    // seen it (a failed assertion otherwise).
    void logOutOnTerminal();
    void logInOnTerminal();

    LoopbackPrinter printer;
    std::unique_ptr<CartBloc> cartBloc;
    std::shared_ptr<QueryListener> queryListener;
    ScreenContext context;
    std::unique_ptr<Navigator> navigator;
};

} // namespace pos::test::payment
