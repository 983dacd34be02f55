#pragma once

// The sandbox backend started in this process against the run's emulators, on top of the isolated set-up: its own
// database file, its own document-database project and its own administrator account, and the application's
// settings pointed at it (the API, the dedicated server, storage and crash reports). The cloud sign-in starts
// signed out.

#include "platform/document_database.h"
#include "sandbox_server.h"
#include "support/session_fixture.h"

#include <memory>

namespace pos::test {

class SandboxTest : public IsolatedTest
{
protected:
    static inline const QString kAdminPassword = QStringLiteral("sandbox-pass-1");

    SandboxTest();
    ~SandboxTest() override;
    // With `secretStore`, the D-Bus session of the run stays reachable (the staff token is kept there, under an
    // application name of the test's own).
    explicit SandboxTest(bool secretStore);
    void SetUp() override;
    void TearDown() override;

    // Signs the administrator in to the cloud (the API calls then carry its ID token).
    void signInAdministrator();

    QString firestoreHost;
    QString projectId;
    QString adminEmail;
    std::unique_ptr<sandbox::SandboxServer> server;
    std::shared_ptr<RestDocumentDatabase> database; // the sandbox's project, as the application reads it

private:
    void deleteProject();
    bool m_secretStore = false;
    QString m_applicationName; // put back after a test with the secret store
};

} // namespace pos::test
