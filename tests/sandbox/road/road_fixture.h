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

} // namespace pos::test
