#include "shell/shell_fixture.h"

#include "emulators/firestore_emulator.h"
#include "model/model_fixture.h"
#include "platform/cloud_auth.h"
#include "provider/authentication.h"
#include "support/run_task.h"

#include <QFile>
#include <QGuiApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRandomGenerator>
#include <QStandardPaths>

#include <fstream>
#include <stdexcept>

namespace pos::test {

namespace {

using nlohmann::ordered_json;

} // namespace

ShellTest::ShellTest()
    : auth(inMemoryAuthOptions())
{
}

ShellTest::~ShellTest() = default;

void ShellTest::SetUp()
{
    host = firestoreEmulatorHost();
    ASSERT_FALSE(host.isEmpty()) << "no emulator port in " POS_FIRESTORE_PORT_FILE
                                    ": run these tests through ctest, whose fixture starts the emulator";
    ASSERT_TRUE(home.isValid());
    qputenv("HOME", home.path().toUtf8());
    QStandardPaths::setTestModeEnabled(true);
    // No secret service in this process: the request core reads no staff token, quickly.
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/bus");
    // Nothing of the build's own addresses is used: no update feed, no crash reports unless a test sets them.
    qputenv("POS_UPDATE_FEED_URL", "");
    qputenv("POS_CRASH_REPORT_DSN", "");
    ASSERT_NE(apiServer.start(), 0);
    ASSERT_NE(dedicatedServer.start(), 0);
    qputenv("POS_API_BASE_URL", apiServer.baseUrl().toUtf8());
    qputenv("POS_DEDICATED_SERVER_URL", dedicatedServer.baseUrl().toUtf8());
    CloudAuth::setDefaultInstance(&auth);

    const auto *info = ::testing::UnitTest::GetInstance()->current_test_info();
    projectId = QStringLiteral("sh-%1-%2")
                    .arg(QString::fromLatin1(info->name()).toLower().left(40))
                    .arg(QRandomGenerator::global()->generate() % 100000);
    DocumentDatabaseOptions options;
    options.projectId = projectId;
    options.emulatorHost = host;
    database = std::make_shared<RestDocumentDatabase>(options);
    listener = std::make_shared<PollingDocumentListener>(*database, kInterval);
    preferences = std::make_shared<ShellPreferences>(home.filePath(QStringLiteral("preferences.ini")));
    // Closing the window under test must not end the test's event loop.
    QGuiApplication::setQuitOnLastWindowClosed(false);
    window = std::make_unique<QMainWindow>();
    window->resize(1280, 720);
}

void ShellTest::TearDown()
{
    window.reset();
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

AppServices ShellTest::services()
{
    AppServices services;
    services.session.auth = &auth;
    services.session.database = database;
    services.session.listener = listener;
    services.session.preferences = preferences;
    services.session.machineId = [id = machineId] { return id; };
    AdminServices admin;
    admin.auth = &auth;
    admin.database = database;
    admin.listener = listener;
    admin.storeListInterval = kInterval;
    admin.upload.currentUserId = [a = &auth] {
        const auto user = a->currentUser();
        return user ? user->uid : QString();
    };
    admin.upload.postUploadImage = &postUploadImageThroughApi;
    services.admin = admin;
    return services;
}

void ShellTest::write(const QString &path, const ordered_json &data)
{
    runTask(database->setDocument(path, data));
}

void ShellTest::writeBoundTerminal(const ordered_json &changes)
{
    ordered_json store = loadModelJson("store.json");
    store.erase("_id");
    write(QStringLiteral("Store/s1"), store);
    ordered_json staff = loadModelJson("staff.json");
    staff.erase("_id");
    write(QStringLiteral("Staff/st1"), staff);
    ordered_json terminal{{"name", "Till 1"},
                          {"store", "s1"},
                          {"lock", false},
                          {"deleted", false},
                          {"blocked", false},
                          {"synced", true},
                          {"createdOn", 1000},
                          {"startingBalance", 10},
                          {"closingBalance", 0},
                          {"employee", nullptr},
                          {"inUseBy", "st1"},
                          {"pin", "0000"},
                          {"shiftStartTime", nullptr},
                          {"shiftEndTime", nullptr},
                          {"serverTimestamp", nullptr},
                          {"updatedOn", nullptr},
                          {"createdBy", nullptr},
                          {"syncedOn", nullptr},
                          {"serverId", nullptr},
                          {"deviceId", machineId.toStdString()},
                          {"setupTime", kSetupTime},
                          {"cashInTill", 12.5},
                          {"inUseStartTime", 1700000000500},
                          {"inUseEndTime", 1700000100000},
                          {"receiptThermalPrinterIP", "127.0.0.1"},
                          {"labelThermalPrinterIP", "127.0.0.1"}};
    if (changes.is_object()) {
        for (auto it = changes.begin(); it != changes.end(); ++it)
            terminal[it.key()] = it.value();
    }
    write(QStringLiteral("Terminal/t1"), terminal);
    preferences->setTerminal(QStringLiteral("t1"));
    preferences->setSetupTime(kSetupTime);
}

App &ShellTest::showBoundRoot(bool waitForStaff)
{
    App *root = showRoot(window.get(), services());
    window->show();
    AuthenticationProvider &s = root->session();
    const bool bound = waitUntil([&] { return s.terminal() && s.store() && (!waitForStaff || s.staff()); });
    EXPECT_TRUE(bound) << "the session did not bind; toasts: " << toasts.messages().join(" | ").toStdString();
    return *root;
}

} // namespace pos::test
