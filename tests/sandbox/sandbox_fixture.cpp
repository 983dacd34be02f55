#include "sandbox_fixture.h"

#include "emulators/auth_emulator.h"
#include "emulators/firestore_emulator.h"
#include "platform/cloud_auth.h"
#include "support/run_task.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QUuid>

namespace pos::test {

SandboxTest::SandboxTest() = default;

SandboxTest::SandboxTest(bool secretStore)
    : m_secretStore(secretStore)
{
}

SandboxTest::~SandboxTest() = default;

void SandboxTest::SetUp()
{
    const QByteArray bus = qgetenv("DBUS_SESSION_BUS_ADDRESS");
    IsolatedTest::SetUp();
    if (HasFatalFailure())
        return;
    if (m_secretStore) {
        setEnvironment("DBUS_SESSION_BUS_ADDRESS", bus);
        // The run's keyring is shared by every test process at once, and the staff token is kept under the
        // application's name: a name of this test's own keeps another test's login from replacing or removing it.
        m_applicationName = QCoreApplication::applicationName();
        QCoreApplication::setApplicationName(QStringLiteral("marvessa-tests-") +
                                             QUuid::createUuid().toString(QUuid::Id128));
    }
    firestoreHost = firestoreEmulatorHost();
    ASSERT_FALSE(firestoreHost.isEmpty()) << "no document-database emulator: run these tests through ctest";
    ASSERT_TRUE(useAuthEmulator()) << kNoAuthEmulator;
    setEnvironment("POS_UPDATE_FEED_URL", "");

    projectId = QStringLiteral("sb-%1").arg(QRandomGenerator::global()->generate() % 100000000);
    // Short enough for the sign-in form (at most 50 characters), unique in the run's one sign-in project.
    adminEmail = QStringLiteral("sb-%1@example.com").arg(QUuid::createUuid().toString(QUuid::Id128).left(20));
    sandbox::SandboxOptions options;
    options.databaseFile = home.filePath(QStringLiteral("sandbox/sandbox.sqlite"));
    options.projectId = projectId;
    options.firestoreHost = firestoreHost;
    options.authHost = authEmulatorHost();
    options.apiKey = qEnvironmentVariable("POS_FIREBASE_API_KEY");
    options.adminEmail = adminEmail;
    options.adminPassword = kAdminPassword;
    server = std::make_unique<sandbox::SandboxServer>(options);
    ASSERT_NO_THROW(runTask(server->start(), std::chrono::seconds(60)));

    setEnvironment("POS_API_BASE_URL", server->apiUrl().toUtf8());
    setEnvironment("POS_DEDICATED_SERVER_URL", server->dedicatedServerUrl().toUtf8());
    setEnvironment("POS_STORAGE_BASE_URL", server->storageUrl().toUtf8());
    // A bucket name, as tools/run-app gives one: the uploads go to the sandbox's storage whatever it is.
    setEnvironment("POS_FIREBASE_STORAGE_BUCKET", projectId.toUtf8() + ".appspot.com");
    setEnvironment("POS_CRASH_REPORT_DSN", server->crashReportDsn().toUtf8());

    DocumentDatabaseOptions documents;
    documents.projectId = projectId;
    documents.emulatorHost = firestoreHost;
    database = std::make_shared<RestDocumentDatabase>(documents);
}

void SandboxTest::TearDown()
{
    server.reset();
    if (!firestoreHost.isEmpty() && !projectId.isEmpty())
        deleteProject();
    if (!m_applicationName.isEmpty())
        QCoreApplication::setApplicationName(m_applicationName);
    IsolatedTest::TearDown();
}

void SandboxTest::deleteProject()
{
    QNetworkAccessManager network;
    std::unique_ptr<QNetworkReply> reply(network.deleteResource(
        QNetworkRequest(QUrl(QStringLiteral("http://%1/emulator/v1/projects/%2/databases/(default)/documents")
                                 .arg(firestoreHost, projectId)))));
    waitUntil([&reply] { return reply->isFinished(); });
}

void SandboxTest::signInAdministrator()
{
    runTask(auth.signInWithEmailAndPassword(adminEmail, kAdminPassword));
    ASSERT_TRUE(auth.currentUser().has_value());
    ASSERT_EQ(auth.currentUser()->uid, server->adminUid());
}

} // namespace pos::test
