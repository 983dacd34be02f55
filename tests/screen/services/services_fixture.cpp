/*
 * Builds the world each repair-job screen test runs in, together with the JSON records its
 * scripted replies are made from. SetUp first gets a bound session with printers and servers on
 * loopback, then copies its records, then creates the cart owner and the router, whose routes
 * receive the shared context. Tests then open screens over the host page and read back what
 * reached the API server through requestsTo. TearDown destroys dialogs, router, carts and session
 * in that order, because the earlier ones hold raw pointers to the later ones.
 */
#include "services_fixture.h"

#include <QPointer>

#include "provider/authentication.h"
#include "route/navigator.h"
#include "route/route_paths.h"
#include "screen/services/services_routes.h"
#include "support/run_task.h"
#include "support/test_paths.h"
#include "util/api/assistant_api.h"

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QLabel>

namespace pos::test::services {

namespace {

Json fixture(const char *name)
{
    QFile file(testDataDir() + QStringLiteral("/model/") + QString::fromLatin1(name));
    // The expectation carries the file name, so a fixture that cannot be opened is named in the
    // test output.
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
    return Json::parse(file.readAll().toStdString());
}

} // namespace

// Starts from the shared customer record and pins the fields tests compare, so the id "c1" and the
// name hold whatever the fixture file contains. The image key is removed, not set to null.
Json customerJson()
{
    Json customer = fixture("customer.json");
    customer["_id"] = "c1";
    customer["name"] = "ADA LOVELACE";
    customer["phone"] = "07700900123";
    customer["email"] = "ada@example.com";
    customer["address"] = "";
    customer["postalCode"] = "";
    customer.erase("image");
    return customer;
}

// The full name goes into both "name" and "firstName", so either field shows the same text, for
// example "Sam Till".
Json staffJson(const QString &id, const QString &name, const QString &role)
{
    Json staff = fixture("staff.json");
    staff["_id"] = id.toStdString();
    staff["name"] = name.toStdString();
    staff["firstName"] = name.toStdString();
    staff["role"] = role.toStdString();
    return staff;
}

Json jobJson(const QString &id, int jobId, const Json &changes)
{
    Json job = {
        {"deleted", false},
        {"blocked", false},
        {"archive", false},
        {"draft", false},
        {"synced", false},
        {"_id", id.toStdString()},
        {"job", "Screen replacement"},
        {"serialNumber", "356938035643809"},
        {"estimatedDateOfCompletion", 1767225600000},
        {"estimatedCostForService", 80},
        {"advance", 0},
        {"location", "inStore"},
        {"type", "repair"},
        {"status", "onHold"},
        {"image", nullptr},
        {"jobCreatedBy", "st1"},
        {"terminal", "t1"},
        {"customer", "c1"},
        {"createdOn", 1765800000000},
        {"store", "s1"},
        {"jobId", jobId},
        {"jobAssignedTo", Json::array()},
        {"advancePaymentMethod", "Cash"},
        {"customerData", customerJson()},
        {"jobCreatedByData", staffJson(QStringLiteral("st1"), QStringLiteral("Sam Till"), QStringLiteral("manager"))}};
    // Top-level keys are replaced or added, not merged: a change to "customerData" replaces the
    // whole customer. A change cannot remove a key, so a test that needs one absent erases it from
    // the returned job.
    for (auto it = changes.begin(); it != changes.end(); ++it)
        job[it.key()] = it.value();
    return job;
}

QByteArray resultOf(const Json &result)
{
    return QByteArray::fromStdString(Json{{"result", result}}.dump());
}

void ServicesTest::SetUp()
{
    SessionFixture::SetUp();
    // A fatal assertion in the base SetUp returns only from that function, so its failure has to
    // be checked here before the session parts are used.
    if (HasFatalFailure())
        return;
    // A fixed zone keeps date texts from depending on the machine that runs the tests.
    setEnvironment("TZ", "UTC");
    // The server has to be running before its base URL is put in the environment below.
    ASSERT_NE(dedicatedServer.start(), 0);
    setEnvironment("POS_DEDICATED_SERVER_URL", dedicatedServer.baseUrl().toUtf8());
    apiServer.on("GET", "/products/offer/available/s1", ScriptedReply::json(200, R"({"result":[]})"));
    // Both printer roles point at the same loopback port, so receipts and labels are counted in
    // one list of connections.
    writeBoundTerminal({{"receiptThermalPrinterPort", printer.port()},
                        {"labelThermalPrinterPort", printer.port()},
                        {"receiptPrinterType", "network"},
                        {"labelPrinterType", "network"},
                        {"labelPrinterDeviceCommand", "esc"}});
    startBoundSession();
    // The three records are dereferenced below, so a session that lacks one must end the set-up
    // here.
    ASSERT_TRUE(session->terminal() && session->store() && session->staff());
    customer = CustomerModel::fromJson(customerJson());
    runTask(session->setupCustomer(customer));
    // These are copies: a later change to the session's terminal, such as another printer type,
    // does not reach them.
    store = *session->store();
    staff = *session->staff();
    terminal = *session->terminal();

    cartBloc = std::make_unique<CartBloc>();
    runTask(cartBloc->initAllCarts(QStringLiteral("st1"), QStringLiteral("s1"), QStringLiteral("t1")));
    AuthenticationProvider *bound = session.get();
    // The records are looked up at each call, so the carts see the session's present terminal and
    // staff, or null when there is none. The captured pointer is raw, so the session must outlive
    // the carts.
    cartBloc->setSessionRecordsSource(
        [bound]() -> const TerminalModel * { return bound->terminal() ? &*bound->terminal() : nullptr; },
        [bound]() -> const StaffModel * { return bound->staff() ? &*bound->staff() : nullptr; });
    queryListener = std::make_shared<PollingQueryListener>(*database, kInterval);

    upload.currentUserId = [] { return QString(); };
    upload.postUploadImage = [](QByteArray bytes, QString name) -> QCoro::Task<ApiImageUploadResult> {
        const ApiResponse response = co_await api::postUploadImage(std::move(bytes), std::move(name));
        ApiImageUploadResult result;
        result.success = response.isSuccess();
        result.message = response.message;
        result.data = response.data;
        co_return result;
    };
    // Each call counts a pick and answers with a copy of nextPick, which stays set: a second pick
    // gives the same picture until the test changes it.
    picker = [this](QWidget *) -> QCoro::Task<std::optional<ImageFile>> {
        ++picks;
        co_return nextPick;
    };

    QList<RouteEntry> routes;
    routes.append({QStringLiteral("/host"), [](const RouteMatch &) -> QWidget * {
                       auto *page = new QLabel(QStringLiteral("host"));
                       page->setObjectName(QStringLiteral("hostPage"));
                       return page;
                   }});
    router = std::make_unique<AppRouter>(routes, [](const QString &) { return std::optional<QString>(); });
    // The router must exist before this call, because context() copies its address into the object
    // the routes keep.
    addServicesRoutes(*router, context());
    router->go(QStringLiteral("/host"));
    router->view()->resize(1280, 720);
    router->view()->show();
    // Set-up traffic is dropped last, so tests can count requests and toasts from zero.
    toasts.clear();
    apiServer.clearRequests();
}

void ServicesTest::TearDown()
{
    // The condition never holds, so this simply waits 50 ms, leaving work still under way some
    // time to finish before its objects go.
    waitUntil([] { return false; }, std::chrono::milliseconds(50));
    // A dialog may own another one (a picker over a dialog): deleting the first deletes the second, so each is
    // held by a guarded pointer and deleted only if still there.
    QList<QPointer<QWidget>> dialogs;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (qobject_cast<QDialog *>(widget))
            dialogs.append(widget);
    }
    // A dialog already deleted with its owner reads as null here, and deleting null does nothing.
    for (const QPointer<QWidget> &dialog : std::as_const(dialogs))
        delete dialog.data();
    // The router goes while the carts and session its screens point to still exist; the carts go
    // before the session their record callbacks read.
    router.reset();
    cartBloc.reset();
    session.reset();
    SessionFixture::TearDown();
}

const ScreenContext &ServicesTest::context()
{
    // The same member is refilled and returned, so pointers kept from an earlier call stay valid
    // and see the new values.
    ScreenContext &c = m_context;
    c.session = session.get();
    c.cartBloc = cartBloc.get();
    c.router = router.get();
    c.database = database.get();
    c.listener = listener.get();
    c.queryListener = queryListener.get();
    c.upload = &upload;
    c.pickImage = &picker;
    return c;
}

QWidget *ServicesTest::host() const
{
    // SetUp goes to the host route before anything else is opened, so it is the bottom page of the
    // stack.
    return router->view()->pages().first().widget;
}

QList<RecordedRequest> ServicesTest::requestsTo(const QString &method, const QString &path) const
{
    QList<RecordedRequest> found;
    for (const RecordedRequest &request : apiServer.requests()) {
        // The path is compared whole and without the query string, which the request keeps in a
        // separate field.
        if (request.method == method && request.path == path)
            found.append(request);
    }
    return found;
}

Json ServicesTest::bodyOf(const RecordedRequest &request) const
{
    return Json::parse(request.body.toStdString());
}

QString ServicesTest::lastToast() const
{
    const QStringList shown = toasts.messages();
    // Gives an empty string when no toast was shown, since last() needs a list that is not empty.
    return shown.isEmpty() ? QString() : shown.last();
}

} // namespace pos::test::services
