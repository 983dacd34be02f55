/*
 * Saves a fixed list of environment variables, redirects some of them for the test, and puts them
 * all back afterwards. SetUp saves first, then points HOME and the API address at the fixture's
 * own folder and loopback server and makes its sign-in object the default. setEnvironment adds to
 * the same saved list, so TearDown also restores variables outside the fixed list.
 */
#include "support/isolated/isolated_test.h"

#include "emulators/auth_emulator.h"
#include "platform/cloud_auth.h"
#include "util/clock.h"

#include <QStandardPaths>

namespace pos::test {

namespace {

// What a test may change; each is put back as it was.
constexpr const char *kIsolatedVariables[] = {"HOME",
                                              "DBUS_SESSION_BUS_ADDRESS",
                                              "POS_API_BASE_URL",
                                              "POS_DEDICATED_SERVER_URL",
                                              "POS_STORAGE_BASE_URL",
                                              "FIREBASE_AUTH_EMULATOR_HOST",
                                              "POS_FIREBASE_API_KEY",
                                              "POS_TERMS_AND_CONDITIONS_URL",
                                              "POS_UPDATE_FEED_URL",
                                              "POS_CRASH_REPORT_DSN",
                                              "TZ"};

} // namespace

IsolatedTest::IsolatedTest()
    : auth(inMemoryAuthOptions())
{
}

IsolatedTest::~IsolatedTest() = default;

void IsolatedTest::SetUp()
{
    // Saved before the assertions below: gtest runs TearDown even when SetUp stops early, and it
    // needs the old values. An unset variable is kept as nullopt, distinct from one set to an
    // empty value.
    for (const char *name : kIsolatedVariables)
        m_savedEnvironment.append(
            {name, qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt});
    ASSERT_TRUE(home.isValid());
    qputenv("HOME", home.path().toUtf8());
    QStandardPaths::setTestModeEnabled(true);
    // No secret service in this process: the request core reads no staff token, quickly.
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/bus");
    ASSERT_NE(apiServer.start(), 0);
    // The address contains the port picked by start(), so the server must already be listening.
    qputenv("POS_API_BASE_URL", apiServer.baseUrl().toUtf8());
    CloudAuth::setDefaultInstance(&auth);
}

void IsolatedTest::TearDown()
{
    // The default instance points at a member of this fixture, so it is cleared before that member
    // is destroyed.
    CloudAuth::setDefaultInstance(nullptr);
    Clock::setNowMsForTesting(std::nullopt);
    for (const auto &[name, value] : m_savedEnvironment) {
        if (value)
            qputenv(name.constData(), *value);
        else
            qunsetenv(name.constData());
    }
    m_savedEnvironment.clear();
}

void IsolatedTest::setEnvironment(const char *name, const QByteArray &value)
{
    // Only the first change of a variable saves it. SetUp has already saved TZ, for example, so
    // setting TZ here adds no second entry that would restore a test value.
    bool saved = false;
    for (const auto &entry : std::as_const(m_savedEnvironment))
        saved = saved || entry.first == name;
    if (!saved)
        m_savedEnvironment.append(
            {name, qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt});
    qputenv(name, value);
}

} // namespace pos::test
