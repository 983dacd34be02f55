#pragma once

// The root's tests: the real root in a real main window (offscreen, 1280x720) over the shared session fixture (its
// session and administrator screens on the run's document-database emulator, signed out of the cloud), with a
// loopback server for the dedicated server too.

#include "emulators/auth_emulator.h"
#include "shell/app.h"
#include "support/session_fixture.h"

#include <QMainWindow>

#include <memory>

namespace pos::test {

class ShellTest : public SessionFixture
{
protected:
    ShellTest();
    ~ShellTest() override;
    void SetUp() override;
    void TearDown() override;

    // What the root is given: every part pointed at this fixture's emulator project and servers.
    AppServices services();

    // The root shown in the window; with `waitForStaff` it waits until the session holds t1, s1 and st1.
    App &showBoundRoot(bool waitForStaff = true);

    RecordingHttpServer dedicatedServer;
    std::unique_ptr<QMainWindow> window;
};

} // namespace pos::test
