/*
 * Builds paused carts, customers and suppliers as the backend would send them, and starts a bound
 * session with a cart owner and a router for the screens that list and resume carts. The JSON
 * helpers start from stored records and override what a test relies on. Set-up scripts the offers
 * route before the session and carts start, and clears the toasts last. Screens receive plain
 * pointers through services(), so they must not outlive the fixture's objects.
 */
#include "screen/resume_cart/pause_cart_fixture.h"

#include "model/model_fixture.h"
#include "route/route_paths.h"
#include "support/run_task.h"

#include <QLabel>

namespace pos::test::pausecart {

namespace {

// The flow screens a resume goes to; each shows its path.
QList<RouteEntry> flowRoutes()
{
    QList<RouteEntry> routes;
    for (const char *path :
         {"/", "/terminal/customer/cart/resume", "/terminal/supplier/cart/resume", "/terminal/customer/guest",
          "/terminal/customer/action/create-sale", "/terminal/customer/action/create-purchase",
          "/terminal/customer/action/buyback", "/terminal/supplier/action/create-purchase"}) {
        routes.append({QString::fromLatin1(path), [](const RouteMatch &match) {
                           // A bare label stands for the real screen: its text is the matched path
                           // and its object name is fixed, so a test can look up where a resume
                           // ended.
                           auto *page = new QLabel(match.path);
                           page->setObjectName(QStringLiteral("flowScreen"));
                           return page;
                       }});
    }
    return routes;
}

} // namespace

Json pausedCart(const QString &id, const QString &type, const Json &changes)
{
    // A stored sales cart with its lines, made walk-in and given this test's header.
    Json cart = loadModelJson("cart_sales.json");
    cart["_id"] = id.toStdString();
    cart["store"] = "s1";
    cart["type"] = type.toStdString();
    // Milliseconds since the epoch, 22:13:20 UTC on 14 November 2023; the listing test expects its
    // date and time columns to show exactly this moment.
    cart["createdOn"] = 1700000000000;
    cart["terminal"] = "t9";
    cart["staff"] = "st9";
    cart["customer"] = nullptr;
    // With the customer set to null, leftover customer data from the stored cart would contradict
    // it. A test that wants a customer passes both keys in the changes.
    cart.erase("customerData");
    cart.erase("appliedOffers");
    cart["reference"] = "REF-" + id.toStdString();
    cart["notes"] = "parked at lunch";
    cart["couponCodes"] = Json::array({"SPRING"});
    cart["paymentMethods"] = Json::object({{"Cash", 5}});
    // The manual fee only: the offer pass of the sales flows works the offer discount out afresh.
    cart["feeOrDiscount"] = Json::array({cart["feeOrDiscount"][0]});
    cart["staffData"] = loadModelJson("staff.json");
    cart["staffData"]["name"] = "Jane Doe";
    Json terminal = loadModelJson("terminal.json");
    terminal["_id"] = "t9";
    terminal["name"] = "Back Till";
    cart["terminalData"] = terminal;
    // Applied last, so a test's value wins over the defaults above. Replacement is by top-level
    // key and nothing is merged: passing "staffData" replaces the whole object, including the name
    // set here.
    for (auto it = changes.begin(); it != changes.end(); ++it)
        cart[it.key()] = it.value();
    return cart;
}

QByteArray cartsReply(const Json &carts, int page)
{
    Json result = Json::object();
    result["carts"] = carts;
    result["page"] = page;
    Json body = Json::object();
    body["result"] = result;
    return QByteArray::fromStdString(body.dump());
}

Json customerJson(const QString &id, const QString &name)
{
    Json customer = loadModelJson("customer.json");
    customer["_id"] = id.toStdString();
    customer["name"] = name.toStdString();
    customer["email"] = (id + "@example.com").toStdString();
    return customer;
}

Json supplierJson(const QString &id, const QString &name)
{
    Json supplier = loadModelJson("supplier.json");
    supplier["_id"] = id.toStdString();
    supplier["name"] = name.toStdString();
    supplier["email"] = (id + "@example.com").toStdString();
    return supplier;
}

void PauseCartTest::SetUp()
{
    SessionFixture::SetUp();
    if (HasFatalFailure())
        return;
    // Without a fixed zone, the times expected for the carts would depend on the machine that runs
    // the tests.
    setEnvironment("TZ", "UTC");
    // The store's offers, fetched at every start and clear of the sales carts.
    apiServer.on("GET", "/products/offer/available/s1", ScriptedReply::json(200, R"({"result":[]})"));

    writeBoundTerminal({{"cashInTill", 0}}, {{"name", "High Street"}});
    startBoundSession();
    ASSERT_TRUE(session->terminal() && session->store() && session->staff());
    store = *session->store();

    cartBloc = std::make_unique<CartBloc>();
    runTask(cartBloc->initAllCarts(QStringLiteral("st1"), QStringLiteral("s1"), QStringLiteral("t1")));
    router = std::make_unique<AppRouter>(flowRoutes(), [](const QString &) { return std::optional<QString>(); });
    router->go(paths::customerCartResume);
    toasts.clear();
}

void PauseCartTest::TearDown()
{
    // Offer fetches still on their way finish while the cart owner lives.
    waitUntil([] { return false; }, std::chrono::milliseconds(50));
    // The router and cart owner go while the session is still alive, and the session goes before
    // the base fixture takes down what it was built on.
    router.reset();
    cartBloc.reset();
    session.reset();
    SessionFixture::TearDown();
}

ResumeCartServices PauseCartTest::services()
{
    ResumeCartServices result;
    result.cartBloc = cartBloc.get();
    result.session = session.get();
    result.router = router.get();
    return result;
}

void PauseCartTest::serveCarts(const QByteArray &reply)
{
    apiServer.on("GET", "/cart/s1", ScriptedReply::json(200, reply));
}

QList<RecordedRequest> PauseCartTest::listRequests() const
{
    return requestsTo(QStringLiteral("GET"), QStringLiteral("/cart/s1"));
}

QList<RecordedRequest> PauseCartTest::requestsTo(const QString &method, const QString &path) const
{
    QList<RecordedRequest> found;
    for (const RecordedRequest &request : apiServer.requests()) {
        // Both parts must match exactly, and the order of arrival is kept, so tests can index the
        // result as first, second and so on.
        if (request.method == method && request.path == path)
            found.append(request);
    }
    return found;
}

} // namespace pos::test::pausecart
