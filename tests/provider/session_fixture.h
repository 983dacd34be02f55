#pragma once

// The session tests' set-up: the real document database client against the run's Cloud Firestore emulator (each
// test its own project), the real polling listener at a short interval, the binding in a real preferences file,
// signed out of the cloud, and the machine id under the test's control. Documents are written into the emulator
// the way the backend would.
//
// Two small wrappers only watch or slow the real parts: the listener counts subscriptions and deliveries, and the
// database can hold back the answer to reads of chosen documents, so tests can force the interleavings that the
// event loop allows.

#include "model/document_snapshot.h"
#include "platform/cloud_auth_rest.h"
#include "platform/document_database.h"
#include "platform/document_listener.h"
#include "provider/authentication.h"
#include "provider/session_preferences.h"
#include "support/recording_http_server.h"
#include "support/recording_toast_sink.h"

#include <QStringList>
#include <QTemporaryDir>

#include <QCoroTask>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <memory>

namespace pos::test {

// Readable failure messages for texts.
inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

// The binding in a real preferences file; the staff token in memory (the secret store has tests of its own).
class TestSessionPreferences : public LocalSessionPreferences
{
public:
    explicit TestSessionPreferences(const QString &fileName)
        : LocalSessionPreferences(Preferences(fileName))
    {
    }

    QCoro::Task<void> removeStaffToken() override
    {
        token.clear();
        ++removals;
        co_return;
    }

    QString token = QStringLiteral("staff-token");
    int removals = 0;
};

struct ListenerLog
{
    int created = 0;
    int live = 0;
    int delivered = 0;
    QStringList paths;
};

// The real polling listener, counting what it does.
class TrackingListener : public DocumentListener
{
public:
    TrackingListener(DocumentDatabase &database, std::chrono::milliseconds interval);

    std::unique_ptr<DocumentSubscription> listen(QString path, SnapshotHandler onSnapshot,
                                                 ListenErrorHandler onError = {}) override;

    const std::shared_ptr<ListenerLog> log = std::make_shared<ListenerLog>();

private:
    PollingDocumentListener m_inner;
};

// The real database; answers to reads of documents whose path starts with `heldPrefix` arrive `delay` late (the
// document as it was when read).
class SlowableDatabase : public DocumentDatabase
{
public:
    struct Holding
    {
        QString heldPrefix;
        std::chrono::milliseconds delay{0};
        int heldReadsAnswered = 0;
    };

    explicit SlowableDatabase(std::shared_ptr<DocumentDatabase> inner);

    void hold(const QString &prefix, std::chrono::milliseconds delay);
    int heldReadsAnswered() const { return m_holding->heldReadsAnswered; }

    QCoro::Task<DocumentSnapshot> getDocument(QString path) override;
    QCoro::Task<QList<DocumentSnapshot>> runQuery(DocumentQuery query) override;
    QCoro::Task<DocumentSnapshot> setDocument(QString path, JsonValue data) override;
    QCoro::Task<DocumentSnapshot> updateDocument(QString path, JsonValue fields) override;
    QCoro::Task<DocumentSnapshot> createDocument(QString collectionPath, QString id, JsonValue data) override;
    QCoro::Task<void> deleteDocument(QString path) override;

private:
    std::shared_ptr<DocumentDatabase> m_inner;
    std::shared_ptr<Holding> m_holding = std::make_shared<Holding>();
};

class SessionTest : public ::testing::Test
{
protected:
    static constexpr qint64 kSetupTime = 1695000000000;
    static constexpr std::chrono::milliseconds kInterval{50};

    SessionTest();
    void SetUp() override;
    void TearDown() override;

    // A terminal document that the readers take, bound to this machine at kSetupTime, in store "s1", with
    // "st1" logged in; `changes` replace fields.
    static nlohmann::ordered_json terminalDocument(const nlohmann::ordered_json &changes = nlohmann::ordered_json());
    static nlohmann::ordered_json storeDocument(const QString &name);
    static nlohmann::ordered_json staffDocument(const QString &firstName);

    void write(const QString &path, const nlohmann::ordered_json &data);
    // Changes fields of a document and waits until the session's listener has been handed the change.
    void change(const QString &path, const nlohmann::ordered_json &fields);
    DocumentSnapshot read(const QString &path);
    // Store "s1", staff "st1" and terminal "t1" as terminalDocument(changes) has it.
    void writeBoundTerminal(const nlohmann::ordered_json &changes = nlohmann::ordered_json());
    void bindPreferences(const QString &terminalId, qint64 setupTime = kSetupTime);

    AuthenticationServices services();
    // A session over this fixture's services; `notifications` counts its changed() signals from now on.
    AuthenticationProvider &startSession();
    // Starts the session and waits until it holds the terminal, the store and (when `withStaff`) the staff member.
    AuthenticationProvider &startBoundSession(bool withStaff = true);
    // Lets the listener poll a few more times.
    void letListenerRun(int intervals = 6);

    QString host;
    QString projectId;
    QTemporaryDir home;
    std::shared_ptr<RestDocumentDatabase> rest;
    std::shared_ptr<SlowableDatabase> database;
    std::shared_ptr<TrackingListener> listener;
    std::shared_ptr<TestSessionPreferences> preferences;
    RestCloudAuth auth; // signed out, its session in memory only
    RecordingHttpServer apiServer;
    RecordingToastSink toasts;
    QString machineId = QStringLiteral("machine-test-1");
    bool machineIdUnreadable = false;
    std::unique_ptr<AuthenticationProvider> session;
    int notifications = 0;
};

} // namespace pos::test
