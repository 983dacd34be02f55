// Crash and error reports against a loopback server speaking the crash-report service's store endpoint.

#include "platform/crash_reporter.h"
#include "platform/platform_helpers.h"

#include "config/build_config.h"
#include "model/json_value.h"
#include "support/endless_reply_server.h"
#include "support/recording_http_server.h"
#include "support/run_task.h"

#include "model/json.h"
#include <gtest/gtest.h>

#include <QHostAddress>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTcpServer>

namespace pos {
namespace {

using test::RecordingHttpServer;
using test::ScriptedReply;

// Collects debug-log lines while alive.
class DebugLog
{
public:
    DebugLog()
    {
        s_lines.clear();
        m_previous = qInstallMessageHandler(&DebugLog::handle);
    }
    ~DebugLog() { qInstallMessageHandler(m_previous); }
    static bool contains(const QString &text)
    {
        return std::any_of(s_lines.cbegin(), s_lines.cend(), [&](const QString &l) { return l.contains(text); });
    }
    static QString all() { return s_lines.join(QLatin1Char('\n')); }

private:
    static void handle(QtMsgType, const QMessageLogContext &, const QString &message) { s_lines.append(message); }
    static inline QStringList s_lines;
    QtMessageHandler m_previous;
};

class CrashReporterTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_NE(server.start(), 0);
        server.on(QStringLiteral("POST"), QStringLiteral("/api/42/store/"),
                  ScriptedReply::json(200, R"({"id": "ok"})"));
    }
    void TearDown() override { setCrashReporter(nullptr); }

    QString dsn() const { return QStringLiteral("http://publickey1@127.0.0.1:%1/42").arg(server.port()); }

    std::unique_ptr<HttpCrashReporter> install(const QString &address)
    {
        CrashReporterOptions options;
        options.dsn = address;
        options.release = config::appVersion();
        auto reporter = std::make_unique<HttpCrashReporter>(options);
        setCrashReporter(reporter.get());
        return reporter;
    }

    Json onlyEvent()
    {
        EXPECT_TRUE(server.waitForRequests(1));
        if (server.requests().isEmpty())
            return {};
        return Json::parse(server.requests().front().body.toStdString());
    }

    RecordingHttpServer server;
};

TEST_F(CrashReporterTest, SendsAnErrorAsAnExceptionEventWithoutItsPasswordOrPin)
{
    auto reporter = install(dsn());
    reportErrorToSentry(std::runtime_error(
        R"(Login failed for {"email":"ann@example.com","password":"hunter2 and more","staffPin":"4321"})"));

    const Json event = onlyEvent();
    const test::RecordedRequest &request = server.requests().front();
    const QString auth = QString::fromUtf8(request.header("X-Sentry-Auth"));
    EXPECT_TRUE(auth.startsWith(QStringLiteral("Sentry ")));
    EXPECT_TRUE(auth.contains(QStringLiteral("sentry_version=7")));
    EXPECT_TRUE(auth.contains(QStringLiteral("sentry_key=publickey1")));
    EXPECT_TRUE(auth.contains(QStringLiteral("sentry_client=")));
    EXPECT_TRUE(request.header("Content-Type").startsWith("application/json"));

    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9a-f]{32}$"))
                    .match(QString::fromStdString(event["event_id"].get<std::string>()))
                    .hasMatch());
    EXPECT_EQ(event["level"], "error");
    EXPECT_EQ(event["platform"], "native");
    EXPECT_EQ(event["release"], config::appVersion().toStdString());
    EXPECT_TRUE(event.contains("timestamp"));
    ASSERT_EQ(event["exception"]["values"].size(), 1u);
    EXPECT_EQ(event["exception"]["values"][0]["type"], "std::runtime_error");
    const QString value = QString::fromStdString(event["exception"]["values"][0]["value"].get<std::string>());
    EXPECT_TRUE(value.contains(QStringLiteral("Login failed for")));
    EXPECT_TRUE(value.contains(QStringLiteral("ann@example.com")));
    const QString body = QString::fromUtf8(request.body);
    EXPECT_FALSE(body.contains(QStringLiteral("hunter2"))) << body.toStdString();
    EXPECT_FALSE(body.contains(QStringLiteral("and more"))) << body.toStdString();
    EXPECT_FALSE(body.contains(QStringLiteral("4321"))) << body.toStdString();
    EXPECT_FALSE(event.contains("message"));
}

TEST_F(CrashReporterTest, SendsAMessageEventUnderItsTagWithoutTokens)
{
    auto reporter = install(dsn());
    reportMessageToSentry(
        QStringLiteral("Payment failed: GET /invoice?authorization=tok-123&authorizationMode=staff "
                       "Authorization: Bearer abc.DEF-ghi idToken=eyJhbGciOiJub25lIn0.eyJzdWIiOiIxIn0."),
        QStringLiteral("_paySales Error"));

    const Json event = onlyEvent();
    EXPECT_EQ(event["level"], "info");
    EXPECT_EQ(event["message"]["message"], "_paySales Error");
    EXPECT_EQ(event["tags"]["tag"], "_paySales Error");
    const QString formatted = QString::fromStdString(event["message"]["formatted"].get<std::string>());
    EXPECT_TRUE(formatted.startsWith(QStringLiteral("Payment failed: GET /invoice?authorization=[Filtered]")))
        << formatted.toStdString();
    EXPECT_TRUE(formatted.contains(QStringLiteral("authorizationMode=staff")));
    const QString body = QString::fromUtf8(server.requests().front().body);
    for (const char *secret : {"tok-123", "abc.DEF-ghi", "eyJ"})
        EXPECT_FALSE(body.contains(QLatin1String(secret))) << secret;
    EXPECT_FALSE(event.contains("exception"));
}

TEST_F(CrashReporterTest, ScrubsExtraDataByKey)
{
    auto reporter = install(dsn());
    reporter->captureException(QStringLiteral("pos::CloudError"), QStringLiteral("refused"),
                               Json::parse(R"({"staffPin": 1234, "request": {"refreshToken": "r-1",
                                   "PASSWORD": "p-1", "store": "s1"}, "note": "sent pin=9876", "list": ["fcmToken: f-1"]})"));

    const Json event = onlyEvent();
    EXPECT_EQ(event["extra"], Json::parse(R"({"staffPin": "[Filtered]", "request": {"refreshToken": "[Filtered]",
        "PASSWORD": "[Filtered]", "store": "s1"}, "note": "sent pin=[Filtered]", "list": ["fcmToken: [Filtered]"]})"));
}

// Spellings that once went through: each holds one of the secrets below, and none may reach the wire, whether as the
// error's text, its type, a message, a tag or extra data.
const char *const kLeakySpellings[] = {
    "login?user=ann&password%3Dhunter2%26next%3D1",
    "PIN 4321 rejected",
    "refused %7B%22refreshToken%22%3A%22r3fr3sh%22%7D",
    "claims eyJhbGciOiJIUzI1NiJ9.eyJzdWIiOiJhbm4ifQ in the header",
    R"({"headers":[["Authorization","Bearer b34r3r"]]})",
    R"({"headers":[["Accept","*/*"],["authorization", "b34r3r"]]})",
    "nameOnCard=JOHN SMITH, expiry=12/30",
    "card name on card: JOHN SMITH",
    "pin\n4321",
    "pinCode\t4321 was refused",
    // The blank written as "%20" inside an address's value; every cookie of a header; a private key; a card number
    // in groups; "pwd"; base64 whose decoding is "pin=1234".
    "GET /report?authorization=staff%20secret&authorizationMode=jwt",
    "> Cookie: theme=dark; session=c00k13\r\n> Accept: */*",
    "< Set-Cookie: sid=s3tc00k; Path=/; HttpOnly",
    "-----BEGIN PRIVATE KEY-----\nMIIEvQIBADANBgkqhkiG9w0BAQEFAASC\n-----END PRIVATE KEY-----",
    "paid with 4111 1111 1111 1111 today",
    "login pwd=hunt3r",
    "sent cGluPTEyMzQ= to the till",
};
const char *const kSecrets[] = {"hunter2", "4321",    "r3fr3sh", "eyJzdWIi", "b34r3r",    "SMITH",  "secret",
                                "c00k13",  "s3tc00k", "MIIEvQ",  "4111",     "1111 1111", "hunt3r", "cGluPTEyMzQ"};

std::string leakIn(const QString &text)
{
    for (const char *secret : kSecrets) {
        if (text.contains(QLatin1String(secret)))
            return secret;
    }
    return {};
}

TEST_F(CrashReporterTest, NoLeakySpellingReachesTheWire)
{
    auto reporter = install(dsn());
    Json extra = Json::object();
    int n = 0;
    for (const char *text : kLeakySpellings)
        extra["note" + std::to_string(++n)] = text;
    extra["headers"] = Json::parse(R"([["Authorization", "Bearer b34r3r"], ["Accept", "*/*"]])");
    reporter->captureException(QStringLiteral("password=hunter2"), QString::fromUtf8(kLeakySpellings[1]), extra);
    reporter->captureMessage(QString::fromUtf8(kLeakySpellings[6]), QString::fromUtf8(kLeakySpellings[8]),
                             QStringLiteral("info"), {{QStringLiteral("tag"), QString::fromUtf8(kLeakySpellings[2])}});
    ASSERT_TRUE(server.waitForRequests(2));
    for (const test::RecordedRequest &request : server.requests())
        EXPECT_EQ(leakIn(QString::fromUtf8(request.body)), "") << request.body.toStdString();
    // What is no credential is still there to read.
    const Json event = Json::parse(server.requests().front().body.toStdString());
    EXPECT_EQ(event["extra"]["headers"][1], Json::parse(R"(["Accept", "*/*"])"));
    EXPECT_EQ(event["extra"]["note5"], R"({"headers":[["Authorization","[Filtered]"]]})");
}

TEST_F(CrashReporterTest, SendsNothingWithoutAnAddress)
{
    auto reporter = install(QString());
    EXPECT_FALSE(reporter->isEnabled());
    reportMessageToSentry(QStringLiteral("message"), QStringLiteral("tag"));
    reportErrorToSentry(std::runtime_error("error"));
    EXPECT_FALSE(server.waitForRequests(1, std::chrono::milliseconds(300)));
}

TEST_F(CrashReporterTest, LogsAFailedSendAndRaisesNothing)
{
    server.on(QStringLiteral("POST"), QStringLiteral("/api/42/store/"),
              ScriptedReply::json(500, R"({"detail": "internal"})"));
    DebugLog log;
    auto reporter = install(dsn());
    EXPECT_NO_THROW(reportErrorToSentry(std::runtime_error("broken")));
    ASSERT_TRUE(test::waitUntil([] {
        return DebugLog::contains(QStringLiteral("Failed to report error to Sentry: "));
    })) << DebugLog::all().toStdString();

    // An address nobody listens on.
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost, 0));
    const quint16 port = closed.serverPort();
    closed.close();
    auto unreachable = install(QStringLiteral("http://k@127.0.0.1:%1/42").arg(port));
    DebugLog second;
    EXPECT_NO_THROW(reportMessageToSentry(QStringLiteral("m"), QStringLiteral("t")));
    EXPECT_TRUE(
        test::waitUntil([] { return DebugLog::contains(QStringLiteral("Failed to report error to Sentry: ")); }));
}

// The service's answer is never read, yet a body without end is not kept either: the send stops at the reply limit.
TEST_F(CrashReporterTest, AnAnswerThatNeverEndsIsDroppedAtTheSizeLimit)
{
    qputenv("POS_MAX_REPLY_BYTES", QByteArray::number(test::kTestReplyLimit));
    const auto restore = qScopeGuard([] { qunsetenv("POS_MAX_REPLY_BYTES"); });
    test::EndlessReplyServer endless;
    ASSERT_NE(endless.start(), 0);
    DebugLog log;
    auto reporter = install(QStringLiteral("http://k@127.0.0.1:%1/42").arg(endless.port()));
    EXPECT_NO_THROW(reportErrorToSentry(std::runtime_error("broken")));
    // One byte past the limit, then silence: only the client's limit ends the send.
    EXPECT_TRUE(test::waitUntil([&] { return endless.hungUp(); }));
    EXPECT_TRUE(test::waitUntil([] {
        return DebugLog::contains(QStringLiteral(
            "Failed to report error to Sentry: The server's reply is larger than 1 MB and was not read"));
    })) << DebugLog::all().toStdString();
}

TEST(CrashReportDsnTest, ReadsTheStoreAddressFromTheDsn)
{
    const auto plain = CrashReportDsn::parse(QStringLiteral("https://abc123@o1.ingest.example.io/4501"));
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->storeUrl.toString(), "https://o1.ingest.example.io/api/4501/store/");
    EXPECT_EQ(plain->publicKey, "abc123");
    EXPECT_EQ(plain->projectId, "4501");

    const auto prefixed = CrashReportDsn::parse(QStringLiteral("http://key:secret@127.0.0.1:9000/reports/7"));
    ASSERT_TRUE(prefixed);
    EXPECT_EQ(prefixed->storeUrl.toString(), "http://127.0.0.1:9000/reports/api/7/store/");
    EXPECT_EQ(prefixed->secretKey, "secret");

    for (const char *bad : {"", "not a dsn", "https://o1.example.io/1", "ftp://k@host/1", "https://k@host/"})
        EXPECT_FALSE(CrashReportDsn::parse(QString::fromUtf8(bad))) << bad;
}

TEST(ScrubCredentialsTest, ReplacesCredentialValuesAndKeepsTheRest)
{
    const struct
    {
        const char *in;
        const char *out;
    } cases[] = {
        {"password=hunter2&user=ann", "password=[Filtered]&user=ann"},
        {R"({"pin": "1234", "name": "Till"})", R"({"pin": "[Filtered]", "name": "Till"})"},
        {R"({\"staffPin\":\"1234\"})", R"({\"staffPin\":\"[Filtered]\"})"},
        {"idToken: abc def", "idToken: [Filtered] def"},
        {"fcm_token=xyz; next", "fcm_token=[Filtered]; next"},
        {"authorization=Bearer abc", "authorization=[Filtered]"},
        {"Authorization: Bearer abc.def", "Authorization: [Filtered]"},
        {"sent with Bearer abc.def", "sent with Bearer [Filtered]"},
        {"token 'x' pinned=3 spin=4 authorizationMode=staff", "token 'x' pinned=3 spin=4 authorizationMode=staff"},
        {"jwt eyJhbGciOiJIUzI1NiJ9.eyJzdWIiOiIxIn0.c2ln end", "jwt [Filtered] end"},
        {"no credentials here", "no credentials here"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(scrubCredentials(QString::fromUtf8(c.in)).toStdString(), c.out) << c.in;
}

TEST(ScrubCredentialsTest, NoSpellingOfACredentialSurvives)
{
    // Each text holds the secret "s3cr3t" (or a PIN of its digits) once; none may be left after scrubbing.
    const char *const texts[] = {
        "newPassword=s3cr3t",
        "pinCode: 4711",
        "staff_pin=4711",
        "password2=s3cr3t",
        "password:\ts3cr3t",
        "password\n= s3cr3t",
        "Password => s3cr3t",
        "accountNumber=47114711",
        "nameOnCard=s3cr3t",
        "sortCode: 47-11-47",
        "pin=[4,7,1,1]",
        R"({"pin": [4, 7, 1, 1]})",
        R"({\"pinCode\":\"4711\"})",
        "x-api-key: s3cr3t",
        "apiKey=s3cr3t",
        "api_key=s3cr3t",
        "client_secret=s3cr3t",
        "card number: 47114711",
        "Account Number: 47114711",
        "connecting to https://ann:s3cr3t@db.example/x failed",
        "connecting to ann:s3cr3t@db.example failed",
        "REFRESH_TOKEN=s3cr3t",
        "PASSWORD=s3cr3t",
        "> Authorization: Bearer s3cr3t\r\n> Accept: */*",
        "authorization:Basic s3cr3t",
        R"({"password" : "s3cr3t"})",
        R"({ "refresh_token" :"s3cr3t" })",
        "password='s3cr3t'",
        "GET /x?access_token=s3cr3t&y=1",
        "GET /x?a=1&pin=4711&b=2",
        "token%3Ds3cr3t",
        "X-Auth-Token: s3cr3t",
    };
    for (const char *text : texts) {
        const QString scrubbed = scrubCredentials(QString::fromUtf8(text));
        EXPECT_FALSE(scrubbed.contains(QStringLiteral("s3cr3t")) || scrubbed.contains(QStringLiteral("4711")) ||
                     scrubbed.contains(QStringLiteral("47-11")) || scrubbed.contains(QStringLiteral("7, 1")) ||
                     scrubbed.contains(QStringLiteral("7,1")))
            << text << " -> " << scrubbed.toStdString();
    }
    // What is not a credential stays.
    EXPECT_EQ(scrubCredentials(QStringLiteral("shipping: 2 days, spinner=on, https://db.example/x, ann@example.com")),
              QStringLiteral("shipping: 2 days, spinner=on, https://db.example/x, ann@example.com"));
    EXPECT_EQ(scrubCredentials(QStringLiteral("https://ann@db.example/x")), QStringLiteral("https://db.example/x"));
}

TEST(ScrubCredentialsTest, EncodedSpacedAndPairedSpellingsLoseTheirValueOnly)
{
    const struct
    {
        const char *in;
        const char *out;
    } cases[] = {
        {"login?user=ann&password%3Dhunter2%26next%3D1", "login?user=ann&password%3D[Filtered]%26next%3D1"},
        {"PIN 4321 rejected", "PIN [Filtered] rejected"},
        {"pin\n4321", "pin\n[Filtered]"},
        {"refused %7B%22refreshToken%22%3A%22r3fr3sh%22%7D", "refused %7B%22refreshToken%22%3A%22[Filtered]%22%7D"},
        {"claims eyJhbGciOiJIUzI1NiJ9.eyJzdWIiOiJhbm4ifQ in the header", "claims [Filtered] in the header"},
        {R"({"headers":[["Authorization","Bearer b34r3r"]]})", R"({"headers":[["Authorization","[Filtered]"]]})"},
        {"nameOnCard=JOHN SMITH, expiry=12/30", "nameOnCard=[Filtered], expiry=12/30"},
        {"nameOnCard=JOHN SMITH status=ok", "nameOnCard=[Filtered] status=ok"},
        // A credential word before a value without a digit, or a list that is no header pair, is text like any.
        {"the token expired after 2 tries", "the token expired after 2 tries"},
        {R"(["Accept","text/plain"])", R"(["Accept","text/plain"])"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(scrubCredentials(QString::fromUtf8(c.in)).toStdString(), c.out) << c.in;
    for (const char *text : kLeakySpellings)
        EXPECT_EQ(leakIn(scrubCredentials(QString::fromUtf8(text))), "") << text;
}

TEST(ScrubCredentialsTest, TheLastSpellingsLoseTheirValueAndNothingElse)
{
    const struct
    {
        const char *in;
        const char *out;
    } cases[] = {
        {"GET /report?authorization=staff%20secret&authorizationMode=jwt",
         "GET /report?authorization=[Filtered]&authorizationMode=jwt"},
        {"Cookie: theme=dark; session=c00k13\r\nAccept: */*", "Cookie: [Filtered]\r\nAccept: */*"},
        {R"({"Set-Cookie": "sid=s3tc00k; Path=/"})", R"({"Set-Cookie": "[Filtered]"})"},
        {"key -----BEGIN RSA PRIVATE KEY-----\nMIIE\n-----END RSA PRIVATE KEY----- end", "key [Filtered] end"},
        {"cut -----BEGIN PRIVATE KEY-----\nMIIE", "cut [Filtered]"},
        {"card number: 4111 1111 1111 1111 ok", "card number: [Filtered] ok"},
        {"paid with 4111-1111-1111-1111.", "paid with [Filtered]."},
        {"pwd=hunt3r&user=ann", "pwd=[Filtered]&user=ann"},
        {"sent cGluPTEyMzQ= to the till", "sent [Filtered] to the till"},
        // Numbers that fail the card check digit, an IMEI, and base64 of harmless text or of binary stay.
        {"order 1234 5678 9012 3456 and IMEI 356938035643809", "order 1234 5678 9012 3456 and IMEI 356938035643809"},
        {"note aGVsbG8gd29ybGQ= id 3f9a8b7c6d5e4f30", "note aGVsbG8gd29ybGQ= id 3f9a8b7c6d5e4f30"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(scrubCredentials(QString::fromUtf8(c.in)).toStdString(), c.out) << c.in;
}

TEST(ScrubCredentialsTest, ExtraDataLosesEveryCredentialValueWhateverItsType)
{
    const Json data = Json::parse(R"({"newPassword": "s3cr3t", "pinCode": [4, 7, 1, 1], "staff_pin": 4711,
        "password2": {"value": "s3cr3t"}, "accountNumber": 47114711, "nameOnCard": "ANN", "sortCode": "47-11-47",
        "apiKey": "s3cr3t", "secret": "s3cr3t", "cardNumber": "47114711", "note": "ok",
        "address": "https://ann:s3cr3t@db.example/x"})");
    const Json scrubbed = scrubCredentialData(data);
    const std::string text = scrubbed.dump();
    for (const char *secret : {"s3cr3t", "4711", "ANN", "47-11"})
        EXPECT_EQ(text.find(secret), std::string::npos) << secret << " in " << text;
    EXPECT_EQ(scrubbed["note"], "ok");
    EXPECT_EQ(scrubbed["address"], "https://db.example/x");
    // The keys stay in their order.
    std::vector<std::string> keys;
    for (auto it = scrubbed.begin(); it != scrubbed.end(); ++it)
        keys.push_back(it.key());
    EXPECT_EQ(keys.front(), "newPassword");
    EXPECT_EQ(keys.back(), "address");
}

} // namespace
} // namespace pos
