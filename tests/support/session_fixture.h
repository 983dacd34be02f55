#pragma once

// The tests' shared set-ups, one base for each need.
//
// IsolatedTest (support/isolated/isolated_test.h): an isolated home folder and environment, no secret service, the
// backend API on a loopback server and the sign-in layer in memory. For tests that need no emulator.
//
// SessionFixture, the one emulator-backed session fixture: the above, and each test's own project on the run's
// document database emulator, read through the real client and followed by the real polling listener; the
// project's documents are deleted at the end. On request: an administrator signed in on the sign-in emulator, a
// terminal "t1" of store "s1" linked to this machine (built from tests/data/model/terminal.json) with staff member
// "st1" logged in, and a session bound to it.
//
// Family fixtures (the session, shell and screen tests) derive from one of them and add only what is their own.

#include "model/document_snapshot.h"
#include "platform/cloud_auth_rest.h"
#include "platform/document_database.h"
#include "platform/document_listener.h"
#include "provider/authentication.h"
#include "provider/session_preferences.h"
#include "support/backend_replies.h"
#include "support/isolated/isolated_test.h"
#include "support/recording_http_server.h"
#include "support/recording_toast_sink.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QTemporaryDir>

#include "model/json.h"
#include <QCoroTask>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace pos::test {

// Readable failure messages for texts.
inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

// The binding in a real preferences file; the staff token in memory (the secret store has tests of its own).
class MemorySessionPreferences : public LocalSessionPreferences
{
public:
    explicit MemorySessionPreferences(const QString &fileName)
        : LocalSessionPreferences(Preferences(fileName))
    {
    }

    QCoro::Task<void> setStaffToken(QString value) override
    {
        token = value;
        ++writes;
        co_return;
    }
    QCoro::Task<void> removeStaffToken() override
    {
        token.clear();
        ++removals;
        co_return;
    }
    QCoro::Task<bool> hasStaffToken() override { co_return !token.isEmpty(); }

    QString token = QStringLiteral("staff-token");
    int writes = 0;
    int removals = 0;
};

class SessionFixture : public IsolatedTest
{
protected:
    static constexpr qint64 kSetupTime = 1695000000000;
    static constexpr std::chrono::milliseconds kInterval{50};

    void SetUp() override;
    void TearDown() override;

    // Terminal "t1" as its document: the record fixture, in store "s1", linked to machine "machine-test-1" at
    // kSetupTime, with "st1" logged in and both printers on 127.0.0.1; `changes` replace fields.
    static Json terminalDocument(const Json &changes = Json());
    // Only the fields of that terminal the session reads (store, binding, staff, till, printers), `changes`
    // replacing fields.
    static Json linkedTerminalFields(const Json &changes = Json());
    // `data` with the fields of `changes` replaced.
    static Json withChanges(Json data, const Json &changes);
    // The store and staff record fixtures as documents (no "_id"), `changes` replacing fields.
    static Json storeDocument(const Json &changes = Json());
    static Json staffDocument(const Json &changes = Json());

    // Writes a document as the backend would.
    void write(const QString &path, const Json &data);
    DocumentSnapshot read(const QString &path);
    // Store "s1", staff "st1" and terminal "t1" (each fixture document with its changes), and the binding of "t1"
    // at kSetupTime in the preferences.
    void writeBoundTerminal(const Json &terminalChanges = Json(), const Json &storeChanges = Json(),
                            const Json &staffChanges = Json());
    void bindPreferences(const QString &terminalId, qint64 setupTime = kSetupTime);

    // Signs a new administrator up on the sign-in emulator (and so in); its id is `uid`.
    void signInAdministrator();

    // The session's parts: this fixture's sign-in, database, listener, preferences and machine id. A family fixture
    // may put its own wrappers around them.
    virtual AuthenticationServices sessionServices();
    // A session over sessionServices(), kept in `session`, once it holds the terminal, the store and (when
    // `withStaff`) the staff member.
    AuthenticationProvider &startBoundSession(bool withStaff = true);
    // Waits until `s` holds the terminal, the store, (when `withStaff`) the staff member and whatever `also` asks;
    // a failure names the toasts shown meanwhile.
    void expectBound(AuthenticationProvider &s, bool withStaff, const std::function<bool()> &also = {});

    QString host;
    QString projectId;
    std::shared_ptr<RestDocumentDatabase> database;
    std::shared_ptr<PollingDocumentListener> listener;
    std::shared_ptr<MemorySessionPreferences> preferences;
    QString uid;
    QString machineId = QStringLiteral("machine-test-1");
    std::unique_ptr<AuthenticationProvider> session;
};

} // namespace pos::test
