#pragma once

// The session tests' set-up: the real document database client against the run's Cloud Firestore emulator (each
// test its own project), the real polling listener at a short interval, the binding in a real preferences file,
// signed out of the cloud, and the machine id under the test's control. Documents are written into the emulator
// the way the backend would.
//
// Two small wrappers only watch or slow the real parts: the listener counts subscriptions and deliveries, and the
// database can hold back the answer to reads of chosen documents, so tests can force the interleavings that the
// event loop allows.

#include "support/session_fixture.h"

#include <QStringList>

#include <chrono>
#include <memory>

namespace pos::test {

using TestSessionPreferences = MemorySessionPreferences;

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

// The shared session fixture, with the session's database and listener behind the two wrappers.
class SessionTest : public SessionFixture
{
protected:
    void SetUp() override;

    // Terminal "t1" as terminalDocument(changes) has it, store "s1" named "High Street" and staff "st1" named
    // "jane"; the binding is left to bindPreferences().
    void writeBoundTerminal(const Json &changes = Json());
    // Terminal "t1" with only the fields the session needs: its tests change the till settings one at a time, each
    // to a value the record fixture may already hold.
    static Json terminalDocument(const Json &changes = Json()) { return linkedTerminalFields(changes); }
    static Json storeDocument(const QString &name);
    static Json staffDocument(const QString &firstName);

    // Changes fields of a document and waits until the session's listener has been handed the change.
    void change(const QString &path, const Json &fields);

    // The session's parts over the wrappers; the machine id can be made unreadable.
    AuthenticationServices sessionServices() override;
    AuthenticationServices services() { return sessionServices(); }
    // A session over this fixture's services; `notifications` counts its changed() signals from now on.
    AuthenticationProvider &startSession();
    // Starts the session and waits until it holds the terminal, the store and (when `withStaff`) the staff member.
    AuthenticationProvider &startBoundSession(bool withStaff = true);
    // Lets the listener poll a few more times.
    void letListenerRun(int intervals = 6);

    // The emulator's documents as the session reads them (`database` is the plain client).
    std::shared_ptr<SlowableDatabase> slowable;
    std::shared_ptr<TrackingListener> tracking;
    bool machineIdUnreadable = false;
    int notifications = 0;
};

} // namespace pos::test
