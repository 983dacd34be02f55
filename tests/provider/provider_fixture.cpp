/*
 * Runs a session on instrumented services: a database that can answer chosen reads late and a
 * listener that counts its subscriptions and deliveries. SetUp stacks them, with the listener
 * reading through the slowable database, and sessionServices() hands both to the session. Tests
 * start a session, alter documents with change(), which returns once a snapshot has been
 * delivered, and compare the counts. Since change() waits for a delivery, it needs a running
 * listener.
 */
#include "provider/provider_fixture.h"

#include "emulators/auth_emulator.h"
#include "emulators/firestore_emulator.h"
#include "model/model_fixture.h"
#include "platform/cloud_auth.h"
#include "support/run_task.h"
#include "util/clock.h"

#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QUrl>

#include <qcoro/qcorotimer.h>

#include <fstream>
#include <stdexcept>

namespace pos::test {

namespace {

class TrackedSubscription : public DocumentSubscription
{
public:
    TrackedSubscription(std::unique_ptr<DocumentSubscription> inner, std::shared_ptr<ListenerLog> log)
        : m_inner(std::move(inner))
        , m_log(std::move(log))
    {
    }
    // Dropping a subscription without cancelling it counts as ending it too.
    ~TrackedSubscription() override { cancel(); }

    void cancel() override
    {
        m_inner->cancel();
        // Cancelling and then destroying must lower the live count once, not twice.
        if (m_counted) {
            m_counted = false;
            --m_log->live;
        }
    }
    bool isActive() const override { return m_inner->isActive(); }

private:
    std::unique_ptr<DocumentSubscription> m_inner;
    std::shared_ptr<ListenerLog> m_log;
    bool m_counted = true;
};

// Works only on what it was handed, so it may outlive the database object that started it.
QCoro::Task<DocumentSnapshot> readMaybeHeld(std::shared_ptr<DocumentDatabase> inner,
                                            std::shared_ptr<SlowableDatabase::Holding> holding, QString path)
{
    // The read comes before the delay, so a held answer shows the document as it was when asked
    // for and may be outdated on arrival.
    DocumentSnapshot snapshot = co_await inner->getDocument(path);
    // Every path starts with an empty string, so an empty prefix has to be ruled out or all reads
    // would be held.
    if (!holding->heldPrefix.isEmpty() && path.startsWith(holding->heldPrefix)) {
        co_await QCoro::sleepFor(holding->delay);
        // Counted after the delay, just before the caller gets the snapshot, so a test that sees
        // the count must still let the caller run.
        ++holding->heldReadsAnswered;
    }
    co_return snapshot;
}

} // namespace

TrackingListener::TrackingListener(DocumentDatabase &database, std::chrono::milliseconds interval)
    : m_inner(database, interval)
{
}

std::unique_ptr<DocumentSubscription> TrackingListener::listen(QString path, SnapshotHandler onSnapshot,
                                                               ListenErrorHandler onError)
{
    ++log->created;
    ++log->live;
    log->paths.append(path);
    auto inner = m_inner.listen(
        path,
        [log = log, onSnapshot = std::move(onSnapshot)](const DocumentSnapshot &snapshot) {
            // Counted before the handler runs, in the same call. The log is captured as a shared
            // pointer, so it does not depend on the listener's lifetime.
            ++log->delivered;
            onSnapshot(snapshot);
        },
        std::move(onError));
    return std::make_unique<TrackedSubscription>(std::move(inner), log);
}

SlowableDatabase::SlowableDatabase(std::shared_ptr<DocumentDatabase> inner)
    : m_inner(std::move(inner))
{
}

void SlowableDatabase::hold(const QString &prefix, std::chrono::milliseconds delay)
{
    // There is one prefix at a time: a second call replaces the first.
    m_holding->heldPrefix = prefix;
    m_holding->delay = delay;
}

QCoro::Task<DocumentSnapshot> SlowableDatabase::getDocument(QString path)
{
    // The coroutine gets shared pointers and not this object, so a read still being held survives
    // its destruction.
    return readMaybeHeld(m_inner, m_holding, std::move(path));
}

QCoro::Task<QList<DocumentSnapshot>> SlowableDatabase::runQuery(DocumentQuery query)
{
    return m_inner->runQuery(std::move(query));
}

QCoro::Task<DocumentSnapshot> SlowableDatabase::setDocument(QString path, JsonValue data)
{
    return m_inner->setDocument(std::move(path), std::move(data));
}

QCoro::Task<DocumentSnapshot> SlowableDatabase::updateDocument(QString path, JsonValue fields)
{
    return m_inner->updateDocument(std::move(path), std::move(fields));
}

QCoro::Task<DocumentSnapshot> SlowableDatabase::createDocument(QString collectionPath, QString id, JsonValue data)
{
    return m_inner->createDocument(std::move(collectionPath), std::move(id), std::move(data));
}

QCoro::Task<void> SlowableDatabase::deleteDocument(QString path)
{
    return m_inner->deleteDocument(std::move(path));
}

void SessionTest::SetUp()
{
    SessionFixture::SetUp();
    // A fatal failure in the base set-up just returns from that function, so it has to be checked
    // before its database is used.
    if (HasFatalFailure())
        return;
    slowable = std::make_shared<SlowableDatabase>(database);
    tracking = std::make_shared<TrackingListener>(*slowable, kInterval);
}

Json SessionTest::storeDocument(const QString &name)
{
    return SessionFixture::storeDocument({{"name", name.toStdString()}});
}

Json SessionTest::staffDocument(const QString &firstName)
{
    return SessionFixture::staffDocument({{"firstName", firstName.toStdString()}});
}

void SessionTest::change(const QString &path, const Json &fields)
{
    // Read before the write, so a quick delivery can't be missed.
    const int delivered = tracking->log->delivered;
    runTask(database->updateDocument(path, fields));
    ASSERT_TRUE(waitUntil([&] { return tracking->log->delivered > delivered; }))
        << "the listener was not handed the change of " << path.toStdString();
}

void SessionTest::writeBoundTerminal(const Json &changes)
{
    write(QStringLiteral("Store/s1"), storeDocument(QStringLiteral("High Street")));
    write(QStringLiteral("Staff/st1"), staffDocument(QStringLiteral("jane")));
    write(QStringLiteral("Terminal/t1"), terminalDocument(changes));
}

AuthenticationServices SessionTest::sessionServices()
{
    AuthenticationServices services = SessionFixture::sessionServices();
    services.database = slowable;
    services.listener = tracking;
    // Reads the members at each call, so a test can change the machine's id under a running
    // session.
    services.machineId = [this] {
        if (machineIdUnreadable)
            throw std::runtime_error("the machine id can't be read");
        return machineId;
    };
    return services;
}

AuthenticationProvider &SessionTest::startSession()
{
    // The new session is built before the former one is destroyed; references to the former end
    // here. The counter is reset afterwards, so it covers the new session alone.
    session = std::make_unique<AuthenticationProvider>(services());
    notifications = 0;
    QObject::connect(session.get(), &AuthenticationProvider::changed, [this] { ++notifications; });
    return *session;
}

AuthenticationProvider &SessionTest::startBoundSession(bool withStaff)
{
    AuthenticationProvider &s = startSession();
    // Waits for a delivery too, so that a later change() is not satisfied by the first snapshot.
    expectBound(s, withStaff, [this] { return tracking->log->delivered > 0; });
    return s;
}

void SessionTest::letListenerRun(int intervals)
{
    // The condition is never met, so this runs for the full time given.
    waitUntil([] { return false; }, kInterval * intervals);
}

} // namespace pos::test
