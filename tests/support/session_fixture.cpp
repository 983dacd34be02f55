/*
 * Gives a test its own project on the document database emulator and the parts an authentication
 * session is built from. SetUp makes the database, the listener that polls it and the preferences;
 * the JSON builders produce the store, staff and terminal documents that writeBoundTerminal stores
 * along with a matching local binding. startBoundSession builds a session over those same parts
 * and waits until it holds the records, so the documents are to be written before it is called.
 * TearDown ends the session before it deletes the project's documents.
 */
#include "support/session_fixture.h"

#include "emulators/auth_emulator.h"
#include "emulators/firestore_emulator.h"
#include "model/model_fixture.h"
#include "platform/cloud_auth.h"
#include "support/run_task.h"
#include "util/clock.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QUrl>

namespace pos::test {

void SessionFixture::SetUp()
{
    IsolatedTest::SetUp();
    // A fatal assertion returns only from the function it stands in, so a failed base set-up has
    // to be noticed here.
    if (HasFatalFailure())
        return;
    host = firestoreEmulatorHost();
    ASSERT_FALSE(host.isEmpty()) << "no emulator port in " << firestorePortFile().toStdString()
                                 << ": run these tests through ctest, whose fixture starts the emulator";
    const auto *info = ::testing::UnitTest::GetInstance()->current_test_info();
    // A test named BindsTheTerminal that draws 4217 gets "t-bindstheterminal-4217"; the random
    // part makes it unlikely that two runs of one test share documents.
    projectId = QStringLiteral("t-%1-%2")
                    .arg(QString::fromLatin1(info->name()).toLower().left(40))
                    .arg(QRandomGenerator::global()->generate() % 100000);
    DocumentDatabaseOptions options;
    options.projectId = projectId;
    options.emulatorHost = host;
    database = std::make_shared<RestDocumentDatabase>(options);
    listener = std::make_shared<PollingDocumentListener>(*database, kInterval);
    preferences = std::make_shared<MemorySessionPreferences>(home.filePath(QStringLiteral("preferences.ini")));
}

void SessionFixture::TearDown()
{
    session.reset();
    // TearDown runs even when SetUp stopped early; without a host or project there is nothing to
    // delete.
    if (!host.isEmpty() && !projectId.isEmpty()) {
        QNetworkAccessManager network;
        QNetworkReply *reply = network.deleteResource(QNetworkRequest(QUrl(
            QStringLiteral("http://%1/emulator/v1/projects/%2/databases/(default)/documents").arg(host, projectId))));
        // The manager is local and owns the reply, so leaving this block before the reply finishes
        // would abort the deletion.
        waitUntil([reply] { return reply->isFinished(); });
        delete reply;
    }
    // The customer a session chose outlives it.
    setActiveCustomer(std::nullopt);
    IsolatedTest::TearDown();
}

// The merge is shallow: a changed key replaces the whole old value, nested objects included, and a
// null change is stored as null rather than removing the key. The default argument Json() is null,
// not an object, and leaves the data as it is.
Json SessionFixture::withChanges(Json data, const Json &changes)
{
    if (changes.is_object()) {
        for (auto it = changes.begin(); it != changes.end(); ++it)
            data[it.key()] = it.value();
    }
    return data;
}

Json SessionFixture::linkedTerminalFields(const Json &changes)
{
    // The setup time is also the default of bindPreferences, so document and local binding agree
    // unless a test changes one of them.
    const Json linked{{"name", "Till 1"},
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
                      {"deviceId", "machine-test-1"},
                      {"setupTime", kSetupTime},
                      {"cashInTill", 12.5},
                      {"inUseStartTime", 1700000000500},
                      {"inUseEndTime", 1700000100000},
                      {"receiptThermalPrinterIP", "127.0.0.1"},
                      {"labelThermalPrinterIP", "127.0.0.1"}};
    return withChanges(linked, changes);
}

Json SessionFixture::terminalDocument(const Json &changes)
{
    Json data = loadModelJson("terminal.json");
    data.erase("_id");
    // Later layers win: the record, then the linked fields, then the caller's changes, so a change
    // of "store" to "s2" beats the linked "s1".
    return withChanges(withChanges(std::move(data), linkedTerminalFields()), changes);
}

Json SessionFixture::storeDocument(const Json &changes)
{
    Json data = loadModelJson("store.json");
    data.erase("_id");
    return withChanges(std::move(data), changes);
}

Json SessionFixture::staffDocument(const Json &changes)
{
    Json data = loadModelJson("staff.json");
    data.erase("_id");
    return withChanges(std::move(data), changes);
}

void SessionFixture::write(const QString &path, const Json &data)
{
    // Blocks until the task ends, so the document is stored once this returns; a failure reaches
    // the test as the task's exception.
    runTask(database->setDocument(path, data));
}

DocumentSnapshot SessionFixture::read(const QString &path)
{
    return runTask(database->getDocument(path));
}

void SessionFixture::writeBoundTerminal(const Json &terminalChanges, const Json &storeChanges, const Json &staffChanges)
{
    write(QStringLiteral("Store/s1"), storeDocument(storeChanges));
    write(QStringLiteral("Staff/st1"), staffDocument(staffChanges));
    Json terminal = terminalDocument(terminalChanges);
    // A test may set machineId before this call and still get a terminal linked to it; a
    // "deviceId" given by the caller is kept, which is how to make a terminal of another machine.
    if (!terminalChanges.contains("deviceId"))
        terminal["deviceId"] = machineId.toStdString();
    write(QStringLiteral("Terminal/t1"), terminal);
    bindPreferences(QStringLiteral("t1"));
}

void SessionFixture::bindPreferences(const QString &terminalId, qint64 setupTime)
{
    preferences->setTerminal(terminalId);
    preferences->setSetupTime(setupTime);
}

void SessionFixture::signInAdministrator()
{
    // On failure this leaves only the helper, with uid not set.
    ASSERT_TRUE(useAuthEmulator()) << kNoAuthEmulator;
    const CloudUser user = runTask(
        auth.createUserWithEmailAndPassword(uniqueEmail(QStringLiteral("admin")), QStringLiteral("secret-123")));
    uid = user.uid;
}

AuthenticationServices SessionFixture::sessionServices()
{
    AuthenticationServices services;
    // Sign-in is lent as a plain pointer while the other parts are shared, so the fixture has to
    // outlive the session.
    services.auth = &auth;
    services.database = database;
    services.listener = listener;
    services.preferences = preferences;
    // The id is copied here; changing machineId later does not reach a session already built.
    services.machineId = [id = machineId] { return id; };
    return services;
}

AuthenticationProvider &SessionFixture::startBoundSession(bool withStaff)
{
    // sessionServices() is virtual, so a derived fixture's wrappers are picked up. An earlier
    // session is destroyed only after the new one is built, and references to it end there.
    session = std::make_unique<AuthenticationProvider>(sessionServices());
    expectBound(*session, withStaff);
    return *session;
}

void SessionFixture::expectBound(AuthenticationProvider &s, bool withStaff, const std::function<bool()> &also)
{
    // The short circuit asks `also` only once the wanted records are present, so it may rely on
    // them.
    const bool bound =
        waitUntil([&] { return s.terminal() && s.store() && (!withStaff || s.staff()) && (!also || also()); });
    EXPECT_TRUE(bound) << "the session did not bind; toasts: " << toasts.messages().join(" | ").toStdString();
}

} // namespace pos::test
