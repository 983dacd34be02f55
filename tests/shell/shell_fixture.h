#pragma once

// The root's tests: the real root in a real main window (offscreen, 1280x720), its session and administrator
// screens on the run's document-database emulator (each test its own project), signed out of the cloud, the
// binding in a real preferences file, and loopback servers for the backend API and the dedicated server.

#include "emulators/auth_emulator.h"
#include "model/document_snapshot.h"
#include "platform/cloud_auth_rest.h"
#include "platform/document_database.h"
#include "platform/document_listener.h"
#include "provider/session_preferences.h"
#include "shell/app.h"
#include "support/recording_http_server.h"
#include "support/recording_toast_sink.h"

#include <QMainWindow>
#include <QTemporaryDir>

#include <QCoroTask>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <memory>

namespace pos::test {

inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

// The binding in a real preferences file; the staff token in memory.
class ShellPreferences : public LocalSessionPreferences
{
public:
    explicit ShellPreferences(const QString &fileName)
        : LocalSessionPreferences(Preferences(fileName))
    {
    }
    QCoro::Task<void> removeStaffToken() override { co_return; }
};

class ShellTest : public ::testing::Test
{
protected:
    static constexpr qint64 kSetupTime = 1695000000000;
    static constexpr std::chrono::milliseconds kInterval{50};

    ShellTest();
    ~ShellTest() override;
    void SetUp() override;
    void TearDown() override;

    // What the root is given: every part pointed at this fixture's emulator project and servers.
    AppServices services();

    // A terminal "t1" of store "s1" bound to this machine at kSetupTime, with "st1" logged in (`inUseBy`
    // replaced when given), and the binding in the preferences.
    void writeBoundTerminal(const nlohmann::ordered_json &changes = nlohmann::ordered_json());
    void write(const QString &path, const nlohmann::ordered_json &data);

    // The root shown in the window; with `waitForStaff` it waits until the session holds t1, s1 and st1.
    App &showBoundRoot(bool waitForStaff = true);

    QString host;
    QString projectId;
    QTemporaryDir home;
    std::shared_ptr<RestDocumentDatabase> database;
    std::shared_ptr<PollingDocumentListener> listener;
    std::shared_ptr<ShellPreferences> preferences;
    RestCloudAuth auth;
    RecordingHttpServer apiServer;
    RecordingHttpServer dedicatedServer;
    RecordingToastSink toasts;
    std::unique_ptr<QMainWindow> window;
    QString machineId = QStringLiteral("machine-test-1");
};

} // namespace pos::test
