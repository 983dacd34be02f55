#pragma once

// The sandbox backend started in this process against the run's emulators: its own database file, its own
// document-database project and its own administrator account, and the application's settings pointed at it (the
// API, the dedicated server, storage and crash reports). The cloud sign-in starts signed out.

#include "platform/cloud_auth_rest.h"
#include "platform/document_database.h"
#include "sandbox_server.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace pos::test {

class SandboxTest : public ::testing::Test
{
protected:
    static inline const QString kAdminPassword = QStringLiteral("sandbox-pass-1");

    SandboxTest();
    ~SandboxTest() override;
    void SetUp() override;
    void TearDown() override;

    // Signs the administrator in to the cloud (the API calls then carry its ID token).
    void signInAdministrator();

    QString firestoreHost;
    QString projectId;
    QString adminEmail;
    QTemporaryDir home;
    RestCloudAuth auth;
    std::unique_ptr<sandbox::SandboxServer> server;
    std::shared_ptr<RestDocumentDatabase> database; // the sandbox's project, as the application reads it
};

} // namespace pos::test
