#pragma once

// IsolatedTest: the set-up every test that reaches the backend or the sign-in layer shares. An isolated home folder
// and environment (put back as they were afterwards), no secret service (a private, unreachable D-Bus session
// address), the backend API on a loopback server, the real sign-in layer with its session in memory as the default
// instance, and the toasts recorded. It needs only the platform layer; the emulator-backed fixtures build on it.

#include "platform/cloud_auth_rest.h"
#include "support/recording_http_server.h"
#include "support/recording_toast_sink.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>

namespace pos::test {

class IsolatedTest : public ::testing::Test
{
protected:
    IsolatedTest();
    ~IsolatedTest() override;
    void SetUp() override;
    void TearDown() override;

    // Sets a variable for this test only.
    void setEnvironment(const char *name, const QByteArray &value);

    QTemporaryDir home;
    RestCloudAuth auth; // its session in memory only
    RecordingHttpServer apiServer;
    RecordingToastSink toasts;

private:
    QList<QPair<QByteArray, std::optional<QByteArray>>> m_savedEnvironment;
};

} // namespace pos::test
