/*
 * Prepares a running point-of-sale session for payment screen tests and gives them helpers to fill
 * carts, write records and read back what was posted. SetUp starts the session against a scripted
 * server, loads the carts and shows a navigator whose first page later serves as the opener for
 * the payment screen. The cart helpers copy the current cart, change the copy and commit it, so
 * the parts they leave alone carry over. The request helpers read the server's log, which SetUp
 * empties after its own traffic so that tests count only theirs.
 */
#include "screen/payment/payment_fixture.h"

#include "bloc/cart_unique_key_generator.h"
#include "model/invoice_line.h"
#include "model/model_fixture.h"
#include "screen/payment/cart_payment_screen.h"
#include "support/run_task.h"

#include <QCoreApplication>
#include <QElapsedTimer>

namespace pos::test::payment {

Json postedBundle(double invoiceBalance, std::optional<double> returnBalance)
{
    Json bundle = loadModelJson("posted_bundle.json");
    bundle["invoice"]["totalBalance"] = invoiceBalance;
    bundle["invoice"]["type"] = "Sales";
    // Tests whether a balance was passed, not its value: a balance of 0 still adds a return, while
    // an absent one leaves the bundle as loaded.
    if (returnBalance) {
        Json invoiceReturn = loadModelJson("invoice_return.json");
        invoiceReturn["totalBalance"] = *returnBalance;
        bundle["invoiceReturn"] = invoiceReturn;
    }
    return bundle;
}

OfferModel storeOffer(const QString &id, const Json &changes)
{
    Json json = loadModelJson("offer.json");
    json["_id"] = id.toStdString();
    json["title"] = ("Offer " + id).toStdString();
    json["startsAt"] = 0;
    json["endsAt"] = 4102444800000;
    json.erase("customerEligibility");
    json.erase("minimums");
    json.erase("bxgy");
    json.erase("totalUsageLimit");
    json.erase("productConditions");
    json["redemption"] = {{"modes", {"coupon"}}};
    json["targetProducts"] = Json::array();
    json["targetCategories"] = Json::array();
    // Runs last so a test can override any default above or put back an erased rule. Each key is
    // replaced whole, not merged: passing "redemption" with other fields drops the "modes" set
    // here.
    for (auto it = changes.begin(); it != changes.end(); ++it)
        json[it.key()] = it.value();
    return OfferModel::fromJson(json);
}

void PaymentTest::SetUp()
{
    SessionFixture::SetUp();
    // A fatal assertion in the base SetUp leaves only that function, so without this check the
    // code below would run on a half-built session.
    if (HasFatalFailure())
        return;
    apiServer.on(QStringLiteral("GET"), QStringLiteral("/products/offer/available/s1"),
                 ScriptedReply::json(200, resultReply(Json::array())));
    writeBoundTerminal({{"receiptThermalPrinterPort", printer.port()}, {"labelThermalPrinterPort", printer.port()}},
                       {{"decimal", 2}});
    startBoundSession();
    ASSERT_TRUE(session->store() && session->staff() && session->terminal());
    cartBloc = std::make_unique<CartBloc>();
    // The session is asked again on each call, so a logout or login during a test is seen. The
    // pointers lead into the session's own optionals, hence the null when one is empty.
    cartBloc->setSessionRecordsSource([this] { return session->terminal() ? &*session->terminal() : nullptr; },
                                      [this] { return session->staff() ? &*session->staff() : nullptr; });
    runTask(cartBloc->initAllCarts(QStringLiteral("st1"), QStringLiteral("s1"), QStringLiteral("t1")));
    apiServer.waitForRequests(1, std::chrono::seconds(2));
    QCoreApplication::processEvents();
    apiServer.clearRequests();
    queryListener = std::make_shared<PollingQueryListener>(*database, kInterval);
    // The context gets bare pointers; the fixture keeps ownership, so these objects must outlive
    // any screen using the context.
    context.session = session.get();
    context.cartBloc = cartBloc.get();
    context.database = database.get();
    context.listener = listener.get();
    context.queryListener = queryListener.get();
    navigator = std::make_unique<Navigator>();
    navigator->resize(1500, 900);
    navigator->pushPage(new QWidget, QStringLiteral("/terminal/customer/action/create-sale"));
    navigator->show();
    toasts.clear();
}

void PaymentTest::TearDown()
{
    // Work still on its way (offer fetches after a clear) ends while the cart owner lives.
    waitUntil([] { return false; }, std::chrono::milliseconds(50));
    // Users go before what they use: screens hold context pointers to the cart bloc and query
    // listener, and the cart bloc's callbacks read the session that the base TearDown handles.
    navigator.reset();
    cartBloc.reset();
    queryListener.reset();
    SessionFixture::TearDown();
}

void PaymentTest::putLine(CartType cartType, const QString &productId, double quantity, double price,
                          CartItemType lineType)
{
    Json product = loadModelJson("products_page.json")["products"][0];
    product["_id"] = productId.toStdString();
    product["name"] = ("Handset " + productId).toStdString();
    product["type"] = "product";
    product["enableStock"] = false;
    product["enableSerialNumber"] = false;
    product["discountActive"] = false;
    product["productUnitType"] = "unit";
    // Price and cost are equal in product, batch, past sale and past purchase, so a line put in at
    // 50 finds 50 whichever of these fields a cart type reads.
    product["price"] = price;
    product["costPrice"] = price;
    Json batch = loadModelJson("product_batch.json");
    batch["_id"] = ("b-" + productId).toStdString();
    batch["product"] = productId.toStdString();
    batch["price"] = price;
    batch["costPrice"] = price;
    batch["availableStock"] = 100;
    // Returned lines count at what they were sold or bought for.
    Json sold = loadModelJson("sale.json");
    sold["soldValue"] = price;
    Json bought = loadModelJson("purchase.json");
    bought["costPrice"] = price;
    CartItemModel line;
    line.product = ProductModel::fromJson(product);
    line.productBatch = ProductBatchModel::fromJson(batch);
    // The key is built from both records, so they must be set first; dereferencing them while
    // empty would be undefined.
    line.id = CartUniqueKeyGenerator::generate(*line.product, *line.productBatch);
    line.quantity = Number(quantity);
    line.lineType = lineType;
    line.sales = SaleModel::fromJson(sold);
    line.purchase = PurchaseModel::fromJson(bought);
    CartModel next = cart(cartType);
    next.items.insert(line.id, line);
    cartBloc->commitCartUpdate(next, cartType);
}

void PaymentTest::setPayments(CartType cartType, const QList<QPair<QString, double>> &payments)
{
    CartModel next = cart(cartType);
    // The given list replaces earlier payments instead of adding to them; an empty list leaves the
    // cart with none.
    next.paymentMethods.clear();
    for (const auto &[name, amount] : payments)
        next.paymentMethods.insert(name, Number(amount));
    cartBloc->commitCartUpdate(next, cartType);
}

QList<RecordedRequest> PaymentTest::requestsTo(const QString &path) const
{
    QList<RecordedRequest> found;
    for (const RecordedRequest &request : apiServer.requests()) {
        // The path must match exactly, and the HTTP method is not compared. Matches keep the order
        // of the server's log.
        if (request.path == path)
            found.append(request);
    }
    return found;
}

Json PaymentTest::postedCart(const QString &path) const
{
    const QList<RecordedRequest> found = requestsTo(path);
    // EXPECT is used because ASSERT cannot return from a function with a result. It does not stop
    // the function, so the size is tested again before front() is called; with zero or two matches
    // the caller gets a null Json and a failed test.
    EXPECT_EQ(found.size(), 1) << path.toStdString();
    if (found.size() != 1)
        return Json();
    const Json body = Json::parse(found.front().body.toStdString());
    EXPECT_TRUE(body.contains("path") && body["path"].is_null());
    return body["data"];
}

void PaymentTest::writePaymentMethod(const QString &id, const QString &name, bool deleted)
{
    write(QStringLiteral("PaymentMethod/") + id, Json{{"name", name.toStdString()}, {"deleted", deleted}});
}

CartPaymentScreen *PaymentTest::openPaymentScreen(CartType cartType)
{
    auto *screen = new CartPaymentScreen(cartType, context);
    // The opener is the page pushed in SetUp, so the navigator must still hold it.
    Navigator::openScreen(navigator->pages().first().widget.data(), screen);
    QCoreApplication::processEvents();
    return screen;
}

void PaymentTest::logOutOnTerminal()
{
    write(QStringLiteral("Terminal/t1"), terminalDocument(Json{{"inUseBy", ""},
                                                               {"receiptThermalPrinterPort", printer.port()},
                                                               {"labelThermalPrinterPort", printer.port()}}));
    // The session reacts to the stored record on its own time, so the helper waits for the staff
    // to go. On a timeout the assertion ends only this helper, and the calling test runs on,
    // marked as failed.
    ASSERT_TRUE(waitUntil([&] { return !session->staff().has_value(); }));
}

void PaymentTest::logInOnTerminal()
{
    // Leaves out "inUseBy", unlike the logout, so terminalDocument alone decides that field.
    write(QStringLiteral("Terminal/t1"), terminalDocument(Json{{"receiptThermalPrinterPort", printer.port()},
                                                               {"labelThermalPrinterPort", printer.port()}}));
    ASSERT_TRUE(waitUntil([&] { return session->staff().has_value(); }));
}

} // namespace pos::test::payment
