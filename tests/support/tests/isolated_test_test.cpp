/*
 * Checks that the isolated fixture swaps the home folder, backend address, session bus and sign-in
 * instance for its own and puts the environment back. IsolatedSetUp opens up the fixture's steps
 * so the test can run SetUp and TearDown by hand, and VariableScope plants known values around
 * them to compare with afterwards.
 */
#include "support/isolated/isolated_test.h"

#include "platform/cloud_auth.h"

#include <QByteArray>
#include <QDir>
#include <QUrl>

#include <gtest/gtest.h>

#include <optional>

using namespace pos;
using namespace pos::test;

namespace {

// The isolated set-up driven by hand, as the test framework runs it around a test.
class IsolatedSetUp : public IsolatedTest
{
public:
    using IsolatedTest::apiServer;
    using IsolatedTest::auth;
    using IsolatedTest::home;
    using IsolatedTest::setEnvironment;
    using IsolatedTest::SetUp;
    using IsolatedTest::TearDown;

private:
    // The framework's TestBody is pure virtual; an empty one allows an object to be made directly.
    void TestBody() override {}
};

// Keeps an unset variable (nullopt) apart from one set to an empty value, which qgetenv alone
// would not.
std::optional<QByteArray> variable(const char *name)
{
    return qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt;
}

// Sets or clears a variable for the scope of this test only.
class VariableScope
{
public:
    // The old value is read in the initializer list, before the body changes the variable.
    VariableScope(const char *name, std::optional<QByteArray> value)
        : m_name(name)
        , m_saved(variable(name))
    {
        value ? qputenv(name, *value) : qunsetenv(name);
    }
    ~VariableScope() { m_saved ? qputenv(m_name, *m_saved) : qunsetenv(m_name); }

private:
    // Only the pointer is kept, so the name must outlive the scope, as a string literal does.
    const char *m_name;
    std::optional<QByteArray> m_saved;
};

} // namespace

TEST(IsolatedTest, TheHomeTheBackendAndTheSignInAreTheTestsOwnAndEveryVariableIsPutBackAfterwards)
{
    // Two variables start with a value and two start unset, so both ways of putting back are
    // tested.
    const VariableScope home("HOME", QByteArray("/home/someone"));
    const VariableScope api("POS_API_BASE_URL", QByteArray("http://127.0.0.1:1/"));
    const VariableScope dedicated("POS_DEDICATED_SERVER_URL", std::nullopt);
    const VariableScope zone("TZ", std::nullopt);
    const std::optional<QByteArray> bus = variable("DBUS_SESSION_BUS_ADDRESS");
    {
        IsolatedSetUp isolated;
        isolated.SetUp();
        // Sees a fatal assertion that failed inside the SetUp called by hand, which by itself
        // would not stop this test.
        ASSERT_FALSE(::testing::Test::HasFatalFailure());
        EXPECT_EQ(QDir(QString::fromUtf8(qgetenv("HOME"))), QDir(isolated.home.path()));
        EXPECT_EQ(qgetenv("POS_API_BASE_URL"), isolated.apiServer.baseUrl().toUtf8());
        EXPECT_EQ(QUrl(QString::fromUtf8(qgetenv("POS_API_BASE_URL"))).host(), QStringLiteral("127.0.0.1"));
        EXPECT_EQ(qgetenv("DBUS_SESSION_BUS_ADDRESS"), QByteArray("unix:path=/nonexistent/bus"));
        // Compares addresses: the default instance must be this fixture's very object.
        EXPECT_EQ(&CloudAuth::defaultInstance(), &isolated.auth);
        isolated.setEnvironment("POS_DEDICATED_SERVER_URL", "http://127.0.0.1:2/");
        isolated.setEnvironment("TZ", "Asia/Tokyo");
        // A second change of the same variable still puts back the value from before the test.
        isolated.setEnvironment("TZ", "Europe/Paris");
        isolated.TearDown();
    }
    EXPECT_EQ(variable("HOME"), QByteArray("/home/someone"));
    EXPECT_EQ(variable("POS_API_BASE_URL"), QByteArray("http://127.0.0.1:1/"));
    EXPECT_EQ(variable("POS_DEDICATED_SERVER_URL"), std::nullopt);
    EXPECT_EQ(variable("TZ"), std::nullopt);
    EXPECT_EQ(variable("DBUS_SESSION_BUS_ADDRESS"), bus);
}
