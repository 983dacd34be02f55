// The local preferences: plain values in the INI file of the per-user application-data folder, the staff token
// only in the secret store.

#include "platform/preferences.h"

#include "support/run_task.h"

#include <QCoreApplication>
#include <QFile>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace pos;

namespace {

class PreferencesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(home.isValid());
        qputenv("HOME", home.path().toUtf8());
        QStandardPaths::setTestModeEnabled(true);
    }

    static QByteArray fileBytes(const QString &fileName)
    {
        QFile file(fileName);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QTemporaryDir home;
};

TEST_F(PreferencesTest, TerminalAndSetupTimeSurviveARestart)
{
    {
        Preferences preferences;
        EXPECT_FALSE(preferences.terminal().has_value());
        EXPECT_FALSE(preferences.setupTime().has_value());
        preferences.setTerminal(QStringLiteral("terminal-42"));
        preferences.setSetupTime(1700000000123);
    }
    const Preferences restarted;
    EXPECT_EQ(restarted.terminal(), QStringLiteral("terminal-42"));
    EXPECT_EQ(restarted.setupTime(), 1700000000123);

    // In the per-user application-data folder of the organisation and the application.
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    EXPECT_TRUE(folder.startsWith(home.path()));
    EXPECT_TRUE(folder.endsWith(QStringLiteral("/Kestrune/") + QCoreApplication::applicationName()));
    EXPECT_TRUE(restarted.fileName().startsWith(folder + QLatin1Char('/')));
    EXPECT_TRUE(QFile::exists(restarted.fileName()));
}

TEST_F(PreferencesTest, StoredValuesAreReadAsTheyAre)
{
    const QString fileName = Preferences::defaultFileName();
    {
        QSettings settings(fileName, QSettings::IniFormat);
        settings.setValue(QStringLiteral("terminal"), QString());
        settings.setValue(QStringLiteral("setupTime"), QStringLiteral("yesterday"));
    }
    const Preferences preferences;
    // An empty terminal id is kept as stored; the session treats it as "not set up".
    EXPECT_EQ(preferences.terminal(), QString());
    EXPECT_FALSE(preferences.setupTime().has_value());
}

TEST_F(PreferencesTest, AFileThatCantBeWrittenIsReported)
{
    QFile blocker(home.filePath(QStringLiteral("not-a-folder")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    Preferences preferences(home.filePath(QStringLiteral("not-a-folder/preferences.ini")));
    EXPECT_THROW(preferences.setTerminal(QStringLiteral("t1")), PreferencesError);
}

TEST_F(PreferencesTest, WithoutASecretStoreTheStaffTokenIsRefusedNotWrittenInClear)
{
    // No session bus in this process, so no secret service.
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/bus");
    qunsetenv("DISPLAY");
    Preferences preferences;
    preferences.setTerminal(QStringLiteral("terminal-1"));

    EXPECT_THROW(pos::test::runTask(preferences.setStaffToken(QStringLiteral("staff-token-value"))), SecretStoreError);
    EXPECT_THROW(pos::test::runTask(preferences.staffToken()), SecretStoreError);
    const QByteArray written = fileBytes(preferences.fileName());
    EXPECT_TRUE(written.contains("terminal-1"));
    EXPECT_FALSE(written.contains("staff-token-value"));
    EXPECT_FALSE(written.contains("token"));
    // The login still works for this run: the requests get the token from memory, until it is forgotten.
    EXPECT_EQ(pos::test::runTask(preferences.sessionStaffToken()), QStringLiteral("staff-token-value"));
    EXPECT_THROW(pos::test::runTask(preferences.removeStaffToken()), SecretStoreError);
    EXPECT_THROW(pos::test::runTask(preferences.sessionStaffToken()), SecretStoreError);
    EXPECT_FALSE(fileBytes(preferences.fileName()).contains("staff-token-value"));
}

TEST_F(PreferencesTest, ARequestSentWhileTheLoginsTokenIsBeingStoredCarriesThatToken)
{
    // No session bus: the store's answer comes late and is a refusal, as on a desktop whose store first asks for
    // a password that is never given.
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/bus");
    qunsetenv("DISPLAY");
    Preferences preferences;
    QCoro::Task<void> storing = preferences.setStaffToken(QStringLiteral("new-login-token"));
    ASSERT_FALSE(storing.isReady()) << "the store answers later";
    EXPECT_EQ(pos::test::runTask(preferences.sessionStaffToken()), QStringLiteral("new-login-token"));
    EXPECT_THROW(pos::test::runTask(std::move(storing)), SecretStoreError);
    EXPECT_EQ(pos::test::runTask(preferences.sessionStaffToken()), QStringLiteral("new-login-token"));
}

} // namespace
