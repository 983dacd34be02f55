#pragma once

// The roads through the sandbox: its backend with this machine's id, the terminal set up by the administrator and
// a staff member logged in with their PIN, the staff token kept in the secret store as the login keeps it.

#include "model/terminal.h"
#include "model/till_balance_info.h"
#include "platform/preferences.h"
#include "sandbox/sandbox_fixture.h"
#include "sandbox_seed.h"
#include "support/run_task.h"
#include "util/api/terminal_api.h"
#include "util/device_info.h"

#include "model/json.h"

#include <QFont>
#include <QList>
#include <QPair>
#include <QPalette>

#include <chrono>
#include <memory>

class QMainWindow;
class QWidget;

namespace pos {
class TillConfigAlertDialog;
}

namespace pos::test {

class SandboxRoadTest : public SandboxTest
{
protected:
    static inline const QString kMachine = QStringLiteral("sandbox-road-machine");

    SandboxRoadTest()
        : SandboxTest(true)
    {
    }

    void SetUp() override
    {
        SandboxTest::SetUp();
        if (HasFatalFailure())
            return;
        setDeviceUniqueIdForTesting(kMachine);
    }
    void TearDown() override
    {
        setDeviceUniqueIdForTesting(std::nullopt);
        try {
            runTask(Preferences().removeStaffToken());
        } catch (const std::exception &) {
        }
        SandboxTest::TearDown();
    }

    TerminalModel terminalDocument()
    {
        return TerminalModel::fromDocumentSnapshot(
            runTask(database->getDocument(QStringLiteral("Terminal/") + sandbox::kTerminalId)));
    }

    // Set up by the administrator, then the cloud user signed out and the staff member logged in with the PIN.
    QString setUpAndLogIn(const QString &staffId, const QString &pin)
    {
        signInAdministrator();
        StartingBalanceInfoModel count;
        count.twenty = 5;
        const ApiResponse setup = runTask(api::putSetupTerminal(count, sandbox::kTerminalId));
        EXPECT_EQ(setup.status, ApiResponseStatus::success) << setup.message.toStdString();
        runTask(auth.signOut());
        const ApiResponse login = runTask(api::putLoginTerminal(pin, staffId, sandbox::kTerminalId));
        EXPECT_EQ(login.status, ApiResponseStatus::success) << login.message.toStdString();
        const QString token = QString::fromStdString(login.data.get().value("token", std::string()));
        runTask(Preferences().setStaffToken(token));
        return token;
    }
};

// The roads walked on real widgets as a user walks them: the application's theme, a 1280x720 main window, the
// application's own document database pointed at the sandbox's project (as tools/run-app points it), pictures of
// each step, and the steps taken with the mouse and the keyboard on what is shown.
class SandboxScreenRoadTest : public SandboxRoadTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    QString shownToasts() const;
    // Saves a picture of `what` (after a moment for the screen to settle); fails the test when none is written.
    void shoot(QWidget *what, const QString &name);
    // A press and release in the middle of `widget`, which must be shown and enabled.
    static void click(QWidget *widget);
    // Types `text` key by key into `widget`, which must be shown.
    static void type(QWidget *widget, const QString &text);
    // Types the code as a keyboard-wedge scanner does, into whatever has the focus: quick key strokes, Enter last.
    static void scan(const QString &code);
    // What the scanner's keys reach: the focus widget, else the active window.
    static QWidget *scannerTarget();
    // The widget of that name and type inside `parent` that is shown now, or null.
    template<typename T>
    static T *shown(QWidget *parent, const QString &name = QString());
    // The same once it shows (within 10 s), or null.
    template<typename T>
    static T *shownSoon(QWidget *parent, const QString &name = QString())
    {
        T *found = nullptr;
        waitUntil([&] { return (found = shown<T>(parent, name)) != nullptr; });
        return found;
    }
    // Counts `count` of the denomination `key` in the till dialog, presses its action, types the till PIN into the
    // prompt and proceeds; with `shotName`, a picture of the counted dialog first.
    void countAndConfirm(TillConfigAlertDialog *dialog, const QList<QPair<QString, QString>> &counts,
                         const QString &shotName = QString());

    std::unique_ptr<QMainWindow> window;

private:
    QPalette m_palette;
    QFont m_font;
};

} // namespace pos::test

#include <QWidget>

template<typename T>
T *pos::test::SandboxScreenRoadTest::shown(QWidget *parent, const QString &name)
{
    if (!parent)
        return nullptr;
    for (T *found : parent->findChildren<T *>(name)) {
        if (found->isVisible())
            return found;
    }
    return nullptr;
}
