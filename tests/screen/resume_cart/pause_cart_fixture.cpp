#include "screen/resume_cart/pause_cart_fixture.h"

#include "emulators/auth_emulator.h"
#include "emulators/firestore_emulator.h"
#include "model/model_fixture.h"
#include "platform/preferences.h"
#include "provider/session_preferences.h"
#include "support/run_task.h"

#include <QFile>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRandomGenerator>
#include <QStandardPaths>

#include <fstream>

namespace pos::test::pausecart {

using nlohmann::ordered_json;

namespace {

// The staff token stays in memory: the secret store has tests of its own.
class MemoryPreferences : public LocalSessionPreferences
{
public:
    using LocalSessionPreferences::LocalSessionPreferences;
    QCoro::Task<void> removeStaffToken() override { co_return; }
};

ordered_json terminalDocument()
{
    ordered_json data = ordered_json::object();
    data["name"] = "Till 1";
    data["store"] = "s1";
    data["lock"] = false;
    data["deleted"] = false;
    data["blocked"] = false;
    data["synced"] = true;
    data["createdOn"] = 1000;
    data["startingBalance"] = 10;
    data["closingBalance"] = 0;
    data["employee"] = nullptr;
    data["inUseBy"] = "st1";
    data["pin"] = "0000";
    for (const char *key :
         {"shiftStartTime", "shiftEndTime", "serverTimestamp", "updatedOn", "createdBy", "syncedOn", "serverId"})
        data[key] = nullptr;
    data["deviceId"] = "machine-pause-1";
    data["setupTime"] = kSetupTime;
    data["cashInTill"] = 0;
    data["inUseStartTime"] = 1700000000500;
    data["inUseEndTime"] = 1700000100000;
    data["receiptThermalPrinterIP"] = "127.0.0.1";
    data["labelThermalPrinterIP"] = "127.0.0.1";
    return data;
}

// The flow screens a resume goes to; each shows its path.
QList<RouteEntry> flowRoutes()
{
    QList<RouteEntry> routes;
    for (const char *path :
         {"/", "/terminal/customer/cart/resume", "/terminal/supplier/cart/resume", "/terminal/customer/guest",
          "/terminal/customer/action/create-sale", "/terminal/customer/action/create-purchase",
          "/terminal/customer/action/buyback", "/terminal/supplier/action/create-purchase"}) {
        routes.append({QString::fromLatin1(path), [](const RouteMatch &match) {
                           auto *page = new QLabel(match.path);
                           page->setObjectName(QStringLiteral("flowScreen"));
                           return page;
                       }});
    }
    return routes;
}

} // namespace

ordered_json pausedCart(const QString &id, const QString &type, const ordered_json &changes)
{
    // A stored sales cart with its lines, made walk-in and given this test's header.
    ordered_json cart = loadModelJson("cart_sales.json");
    cart["_id"] = id.toStdString();
    cart["store"] = "s1";
    cart["type"] = type.toStdString();
    cart["createdOn"] = 1700000000000;
    cart["terminal"] = "t9";
    cart["staff"] = "st9";
    cart["customer"] = nullptr;
    cart.erase("customerData");
    cart.erase("appliedOffers");
    cart["reference"] = "REF-" + id.toStdString();
    cart["notes"] = "parked at lunch";
    cart["couponCodes"] = ordered_json::array({"SPRING"});
    cart["paymentMethods"] = ordered_json::object({{"Cash", 5}});
    // The manual fee only: the offer pass of the sales flows works the offer discount out afresh.
    cart["feeOrDiscount"] = ordered_json::array({cart["feeOrDiscount"][0]});
    cart["staffData"] = loadModelJson("staff.json");
    cart["staffData"]["name"] = "Jane Doe";
    ordered_json terminal = loadModelJson("terminal.json");
    terminal["_id"] = "t9";
    terminal["name"] = "Back Till";
    cart["terminalData"] = terminal;
    for (auto it = changes.begin(); it != changes.end(); ++it)
        cart[it.key()] = it.value();
    return cart;
}

QByteArray cartsReply(const ordered_json &carts, int page)
{
    ordered_json result = ordered_json::object();
    result["carts"] = carts;
    result["page"] = page;
    ordered_json body = ordered_json::object();
    body["result"] = result;
    return QByteArray::fromStdString(body.dump());
}

ordered_json customerJson(const QString &id, const QString &name)
{
    ordered_json customer = loadModelJson("customer.json");
    customer["_id"] = id.toStdString();
    customer["name"] = name.toStdString();
    customer["email"] = (id + "@example.com").toStdString();
    return customer;
}

ordered_json supplierJson(const QString &id, const QString &name)
{
    ordered_json supplier = loadModelJson("supplier.json");
    supplier["_id"] = id.toStdString();
    supplier["name"] = name.toStdString();
    supplier["email"] = (id + "@example.com").toStdString();
    return supplier;
}

PauseCartTest::PauseCartTest()
    : auth(inMemoryAuthOptions())
{
}

void PauseCartTest::SetUp()
{
    host = firestoreEmulatorHost();
    ASSERT_FALSE(host.isEmpty()) << "no emulator port in " POS_FIRESTORE_PORT_FILE
                                    ": run these tests through ctest, whose fixture starts the emulator";
    ASSERT_TRUE(home.isValid());
    qputenv("HOME", home.path().toUtf8());
    QStandardPaths::setTestModeEnabled(true);
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/bus");
    qputenv("TZ", "UTC");
    ASSERT_NE(apiServer.start(), 0);
    qputenv("POS_API_BASE_URL", apiServer.baseUrl().toUtf8());
    CloudAuth::setDefaultInstance(&auth);
    // The store's offers, fetched at every start and clear of the sales carts.
    apiServer.on("GET", "/products/offer/available/s1", ScriptedReply::json(200, R"({"result":[]})"));

    const auto *info = ::testing::UnitTest::GetInstance()->current_test_info();
    projectId = QStringLiteral("pc-%1-%2")
                    .arg(QString::fromLatin1(info->name()).toLower().left(40))
                    .arg(QRandomGenerator::global()->generate() % 100000);
    DocumentDatabaseOptions options;
    options.projectId = projectId;
    options.emulatorHost = host;
    database = std::make_shared<RestDocumentDatabase>(options);
    listener = std::make_shared<PollingDocumentListener>(*database, std::chrono::milliseconds(50));

    ordered_json storeDoc = loadModelJson("store.json");
    storeDoc.erase("_id");
    storeDoc["name"] = "High Street";
    ordered_json staffDoc = loadModelJson("staff.json");
    staffDoc.erase("_id");
    runTask(database->setDocument(QStringLiteral("Store/s1"), storeDoc));
    runTask(database->setDocument(QStringLiteral("Staff/st1"), staffDoc));
    runTask(database->setDocument(QStringLiteral("Terminal/t1"), terminalDocument()));

    auto preferences = std::make_shared<MemoryPreferences>(Preferences(home.filePath(QStringLiteral("prefs.ini"))));
    preferences->setTerminal(QStringLiteral("t1"));
    preferences->setSetupTime(kSetupTime);
    AuthenticationServices sessionServices;
    sessionServices.auth = &auth;
    sessionServices.database = database;
    sessionServices.listener = listener;
    sessionServices.preferences = preferences;
    sessionServices.machineId = [] { return QStringLiteral("machine-pause-1"); };
    session = std::make_unique<AuthenticationProvider>(std::move(sessionServices));
    ASSERT_TRUE(waitUntil([&] { return session->terminal() && session->store() && session->staff(); }))
        << "the session did not bind; toasts: " << toasts.messages().join(" | ").toStdString();
    store = *session->store();

    cartBloc = std::make_unique<CartBloc>();
    runTask(cartBloc->initAllCarts(QStringLiteral("st1"), QStringLiteral("s1"), QStringLiteral("t1")));
    router = std::make_unique<AppRouter>(flowRoutes(), [](const QString &) { return std::optional<QString>(); });
    router->go(QStringLiteral("/terminal/customer/cart/resume"));
    toasts.clear();
}

void PauseCartTest::TearDown()
{
    // Offer fetches still on their way finish while the cart owner lives.
    waitUntil([] { return false; }, std::chrono::milliseconds(50));
    router.reset();
    cartBloc.reset();
    session.reset();
    CloudAuth::setDefaultInstance(nullptr);
    setActiveCustomer(std::nullopt);
    if (host.isEmpty())
        return;
    QNetworkAccessManager network;
    QNetworkReply *reply = network.deleteResource(QNetworkRequest(
        QUrl(QStringLiteral("http://%1/emulator/v1/projects/%2/databases/(default)/documents").arg(host, projectId))));
    waitUntil([reply] { return reply->isFinished(); });
    delete reply;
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
        if (request.method == method && request.path == path)
            found.append(request);
    }
    return found;
}

} // namespace pos::test::pausecart
