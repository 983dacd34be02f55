// The checkout, cart and settlement operations against the loopback backend: the wire form of every call, with the
// cart envelope, the buyback payment and cancel bodies, and search texts and ids that survive the trip.

#include "util/api/checkout_api.h"

#include "model/cart.h"
#include "util/api/endpoint_fixture.h"

#include "model/json.h"

using namespace pos;
using namespace pos::api;
using namespace pos::test;

namespace {

// Three characters that each need escaping in a path segment: the slash would split it, the space
// is not allowed, and the # would start a fragment.
const QString kCartId = QStringLiteral("cart/1 #");
// A literal rather than the result of an encoding call, so an encoding mistake cannot appear on
// both sides of the comparison.
const QString kEncodedCartId = QStringLiteral("cart%2F1%20%23");

// The staff, terminal and payment values return as literals in the payment bodies below, so a
// change here has to be repeated there. Cash is inserted before Card and the expected JSON keeps
// that sequence, which is not alphabetical.
CartModel sampleCart()
{
    CartModel cart;
    cart.id = kCartId;
    cart.store = kStoreId;
    cart.type = QStringLiteral("Sales");
    cart.createdOn = 1700000000000;
    cart.terminal = QStringLiteral("t1");
    cart.staff = QStringLiteral("s1");
    cart.customer = QStringLiteral("c1");
    cart.job = QStringLiteral("job 5");
    cart.paymentMethods.insert(QStringLiteral("Cash"), Number(20));
    cart.paymentMethods.insert(QStringLiteral("Card"), Number(5.5));
    return cart;
}

// Splices the cart's own JSON into a hand-written frame instead of building an object, so the key
// order, path before data, and the explicit null are part of the expectation.
QByteArray envelope(const CartModel &cart)
{
    return QByteArray::fromStdString(R"({"path":null,"data":)" + cart.toJson().dump() + "}");
}

// Empty on purpose: it only names the suite, and everything the tests use comes from EndpointTest
// or this namespace.
class CheckoutApiTest : public EndpointTest
{
};

// The sales, purchase, return and buyback cart rows share one wrapped body and differ in path, so
// a cart sent to the wrong endpoint or without its envelope shows up in its own row.
TEST_F(CheckoutApiTest, EveryOperationSendsItsWireForm)
{
    const CartModel cart = sampleCart();
    // Serialised once and reused, because the payment, pause and job bodies each embed exactly
    // this text.
    const std::string cartJson = cart.toJson().dump();
    const QByteArray wrapped = envelope(cart);
    // Builds the body shared by the commission and extend rows. Fee and discount are passed as
    // text because their spelling counts: the argument 1 must appear as 1.0, while the cart's
    // Number amount 20 stays 20. Mind the order: the operations take discount before fee, and this
    // helper takes fee first. The commission call ending in 2.5, 1 therefore pairs with
    // payment("1.0", "2.5"), and the extend call ending in 0, 3.75 with payment("3.75", "0.0").
    const auto payment = [&](const char *fee, const char *discount) {
        return ExpectedBody::exact(QByteArray::fromStdString(
            R"({"paymentMethods":{"Cash":20,"Card":5.5},"staff":"s1","cartPath":null,"terminal":"t1","fee":)" +
            std::string(fee) + R"(,"discount":)" + discount + R"(,"data":)" + cartJson + "}"));
    };
    // Unlike the cart's payment methods, whole amounts here are expected with a decimal part, so
    // 12 arrives as 12.0. The purchase settlement row passes an empty map instead and expects an
    // empty object, not null.
    PaidAmounts paid;
    paid.insert(QStringLiteral("Card"), 12);
    paid.insert(QStringLiteral("Cash"), 0.5);
    // One entry for each shape a cancel line can take. Serials without a quantity send quantity
    // null, a quantity without serials sends an empty list and 3, and the last line shows that an
    // explicit 0 is sent as 0 and not treated as absent.
    const QList<BuyBackCancelEntry> entries = {
        {QStringLiteral("line 1"), {QStringLiteral("SN1"), QStringLiteral("SN2")}, std::nullopt},
        {QStringLiteral("line 2"), {}, 3},
        {QStringLiteral("line 3"), {}, 0},
    };
    // Works on a copy so that cart, and the cartJson already taken from it, keep their staff. The
    // row using it expects staff as an empty string, neither null nor left out, and serialises
    // noStaff itself because the embedded cart has changed too.
    CartModel noStaff = cart;
    noStaff.staff.clear();

    // Some rows differ in ways that are easy to miss. Pausing sends the bare cart without the
    // envelope, while resuming sends only the id in the path and an empty object as body. The
    // settlement calls take notes before the amounts and the reference after them, yet the body
    // ends with reference, then notes. The store goes in the query for commission, extend and
    // collect, but in the path for paused carts and offers.
    expectWireTable({
        {"postSales",
         [&] { return postSales(cart); },
         "POST",
         Server::api,
         "sales/v3",
         {},
         ExpectedBody::exact(wrapped)},
        {"postPurchase",
         [&] { return postPurchase(cart); },
         "POST",
         Server::api,
         "purchase",
         {},
         ExpectedBody::exact(wrapped)},
        {"postCustomerPurchase",
         [&] { return postCustomerPurchase(cart); },
         "POST",
         Server::api,
         "purchase/customer",
         {},
         ExpectedBody::exact(wrapped)},
        {"postBuyBackPurchase",
         [&] { return postBuyBackPurchase(cart); },
         "POST",
         Server::api,
         "buy-back/purchase",
         {},
         ExpectedBody::exact(wrapped)},
        {"postPurchaseReturn",
         [&] { return postPurchaseReturn(cart); },
         "POST",
         Server::api,
         "purchase/return/v2",
         {},
         ExpectedBody::exact(wrapped)},
        {"postSalesReturn",
         [&] { return postSalesReturn(cart); },
         "POST",
         Server::api,
         "sales/return/v4",
         {},
         ExpectedBody::exact(wrapped)},
        {"postBuyBackSaleV2",
         [&] { return postBuyBackSaleV2(cart); },
         "POST",
         Server::api,
         "buy-back/v2/sales",
         {},
         ExpectedBody::exact(wrapped)},
        {"postBuyBackCommision",
         [&] { return postBuyBackCommision(cart, 1042, cart.paymentMethods, "s1", kStoreId, "t1", 2.5, 1); },
         "POST",
         Server::api,
         "buy-back/commission/1042",
         {{"store", kStoreId}},
         payment("1.0", "2.5")},
        {"postBuyBackCommision with no fee or discount",
         [&] { return postBuyBackCommision(cart, 7, cart.paymentMethods, "s1", kStoreId, "t1", 0, 0); },
         "POST",
         Server::api,
         "buy-back/commission/7",
         {{"store", kStoreId}},
         payment("0.0", "0.0")},
        {"postExtendBuyBackV2",
         [&] { return postExtendBuyBackV2(cart, 1042, cart.paymentMethods, "s1", kStoreId, "t1", 0, 3.75); },
         "POST",
         Server::api,
         "buy-back/v2/extend/1042",
         {{"store", kStoreId}},
         payment("3.75", "0.0")},
        {"postBuyBackCollectAdvance",
         [&] { return postBuyBackCollectAdvance(cart, 1042, kStoreId); },
         "POST",
         Server::api,
         "buy-back/collect/advance/1042",
         {{"store", kStoreId}},
         ExpectedBody::exact(wrapped)},
        {"putBuyBackPurchaseCancel",
         [&] { return putBuyBackPurchaseCancel(entries, "s1", "t1"); },
         "PUT",
         Server::api,
         "buy-back/purchase/cancel",
         {},
         ExpectedBody::exact(
             R"({"serialNumbers":[{"purchase":"line 1","serialNumbers":["SN1","SN2"],"quantity":null},)"
             R"({"purchase":"line 2","serialNumbers":[],"quantity":3},)"
             R"({"purchase":"line 3","serialNumbers":[],"quantity":0}],"staff":"s1","terminal":"t1"})")},
        {"postSalesSettleDue",
         [&] { return postSalesSettleDue("inv/9", "paid off", paid, "REF 1", "s1", "t1"); },
         "POST",
         Server::api,
         "sales/settle-due/inv%2F9",
         {},
         ExpectedBody::exact(R"({"terminal":"t1","staff":"s1","paymentMethods":{"Card":12.0,"Cash":0.5},)"
                             R"("reference":"REF 1","notes":"paid off"})")},
        {"postPurchaseSettleDue",
         [&] { return postPurchaseSettleDue("inv/9", "", {}, "", "s1", "t1"); },
         "POST",
         Server::api,
         "purchase/settle-due/inv%2F9",
         {},
         ExpectedBody::exact(R"({"terminal":"t1","staff":"s1","paymentMethods":{},"reference":"","notes":""})")},
        {"postCartForPause",
         [&] { return postCartForPause(cart); },
         "POST",
         Server::api,
         "cart/pause",
         {},
         ExpectedBody::exact(QByteArray::fromStdString(cartJson))},
        {"putResumeCart",
         [&] { return putResumeCart(cart); },
         "PUT",
         Server::api,
         "cart/resume/" + kEncodedCartId,
         {},
         ExpectedBody::exact("{}")},
        {"getPausedCartsByStore",
         [&] { return getPausedCartsByStore(2, kSearch, "customer", kStoreId, "Sales"); },
         "GET",
         Server::api,
         "cart/" + kEncodedStoreId,
         {{"page", "2"}, {"type", "Sales"}, {"searchField", "customer"}, {"query", kSearch}},
         ExpectedBody::none()},
        {"getJobCart",
         [&] { return getJobCart("job 5"); },
         "GET",
         Server::api,
         "jobs/cart/job%205",
         {},
         ExpectedBody::none()},
        {"putJobCart",
         [&] { return putJobCart(cart, "job 5", "s1", "t1"); },
         "PUT",
         Server::api,
         "jobs/cart/job%205",
         {},
         ExpectedBody::exact(QByteArray::fromStdString(R"({"staff":"s1","terminal":"t1","cart":)" + cartJson + "}"))},
        {"putJobCart without staff",
         [&] { return putJobCart(noStaff, "job 5", noStaff.staff, noStaff.terminal); },
         "PUT",
         Server::api,
         "jobs/cart/job%205",
         {},
         ExpectedBody::exact(
             QByteArray::fromStdString(R"({"staff":"","terminal":"t1","cart":)" + noStaff.toJson().dump() + "}"))},
        {"fetchActiveOffers",
         [&] { return fetchActiveOffers(kStoreId); },
         "GET",
         Server::api,
         "products/offer/available/" + kEncodedStoreId,
         {},
         ExpectedBody::none()},
    });
}

// Checks the literal query text, so the order of the items and the escaping are both fixed.
TEST_F(CheckoutApiTest, APausedCartSearchArrivesAsOneValueAndNoTextAsAnEmptyOne)
{
    RecordedCall call = callAndRecord([&] { return getPausedCartsByStore(0, kSearch, "name", kStoreId, "Sales"); });
    EXPECT_EQ(call.request.query.toStdString(), "page=0&type=Sales&searchField=name&query=a%26b%3Dc%23d%2Fe%20f");
    // A null QString must still send the query key with nothing after the equals sign; dropping
    // the item would change the request and fail the comparison.
    call = callAndRecord([&] { return getPausedCartsByStore(0, QString(), "name", kStoreId, "Sales"); });
    EXPECT_EQ(call.request.query.toStdString(), "page=0&type=Sales&searchField=name&query=");
}

} // namespace
