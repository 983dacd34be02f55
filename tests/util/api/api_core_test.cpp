// The request core against a loopback backend: status mapping, reply parsing, headers, bodies, encoding of path
// and query values, transport failures and the masked debug log.

#include "util/api/api_core.h"
#include "util/api/posting.h"
#include "util/api/refusal_text.h"

#include "emulators/auth_emulator.h"
#include "platform/cloud_auth_rest.h"
#include "platform/cloud_service.h"
#include "support/endless_reply_server.h"
#include "support/fault_proxy.h"
#include "support/log_capture.h"
#include "support/recording_http_server.h"
#include "support/run_task.h"

#include <QElapsedTimer>
#include <QNetworkReply>
#include <QScopeGuard>
#include <QSettings>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

#include <limits>

#include "model/json.h"
#include <gtest/gtest.h>

using namespace pos;
using namespace pos::api;
using pos::test::FaultProxy;
using pos::test::NetworkFault;
using pos::test::RecordedRequest;
using pos::test::RecordingHttpServer;
using pos::test::ScriptedReply;

namespace {

const QString kGeneric = QStringLiteral("Something went wrong. Please try again.");

using pos::test::LogCapture;

class ApiCoreTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(home.isValid());
        qputenv("HOME", home.path().toUtf8());
        QStandardPaths::setTestModeEnabled(true);
        // No secret service in this process: the staff token reads as none, quickly and the same on every machine.
        qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/bus");
        ASSERT_NE(server.start(), 0);
        ASSERT_NE(dedicated.start(), 0);
        qputenv("POS_API_BASE_URL", server.baseUrl().toUtf8());
        qputenv("POS_DEDICATED_SERVER_URL", dedicated.baseUrl().toUtf8());
        CloudAuth::setDefaultInstance(&auth);
    }
    void TearDown() override
    {
        CloudAuth::setDefaultInstance(nullptr);
        keepPendingPostingsIn(QString());
    }

    ApiResponse call(Request method, const QString &path, JsonValue body = {}, bool useDedicatedServer = false)
    {
        return pos::test::runTask(_makeRequest(method, path, std::move(body), useDedicatedServer));
    }

    const RecordedRequest &lastRequest() const { return server.requests().constLast(); }

    qint64 clockMs = QDateTime::currentMSecsSinceEpoch();
    QTemporaryDir home;
    const QString pendingFile = home.path() + QStringLiteral("/preferences.ini");
    RecordingHttpServer server;
    RecordingHttpServer dedicated;
    RestCloudAuth auth{pos::test::inMemoryAuthOptions([this] { return clockMs; })};
};

Json parsed(const QByteArray &bytes)
{
    return Json::parse(bytes.toStdString());
}

TEST_F(ApiCoreTest, StatusCodesMapAsAgreedWithTheBackend)
{
    struct Case
    {
        int status;
        QByteArray body;
        ApiResponseStatus expected;
        QString message;
        Json data;
    };
    const Json forbidden = {{"result", "Staff has no access"}};
    const Json unprocessable = {{"result", {{"field", "name"}}}, {"code", 7}};
    const Case cases[] = {
        {200, R"({"result":{"a":1,"b":[true,null]}})", ApiResponseStatus::success, "Success",
         Json{{"a", 1}, {"b", {true, nullptr}}}},
        {200, R"({"other":1})", ApiResponseStatus::success, "Success", nullptr},
        {403, R"({"result":"Staff has no access"})", ApiResponseStatus::failure, "Staff has no access", forbidden},
        {404, R"({"result":"Terminal not found"})", ApiResponseStatus::failure, "Terminal not found",
         Json{{"result", "Terminal not found"}}},
        {422, R"({"result":{"field":"name"},"code":7})", ApiResponseStatus::failure, R"({"field":"name"})",
         unprocessable},
        {404, R"({"message":"gone"})", ApiResponseStatus::failure, "null", Json{{"message", "gone"}}},
        {201, R"({"result":"created"})", ApiResponseStatus::failure, kGeneric, Json{{"result", "created"}}},
        // Any other refusal that says why (in its result or its message) shows it; one that says nothing, or
        // something that is no text, the generic text.
        {400, R"({"result":"bad"})", ApiResponseStatus::failure, "bad", Json{{"result", "bad"}}},
        {409, R"({"message":"Serial sold twice"})", ApiResponseStatus::failure, "Serial sold twice",
         Json{{"message", "Serial sold twice"}}},
        {401, R"({"result":"who"})", ApiResponseStatus::failure, "who", Json{{"result", "who"}}},
        {409, R"({"result":{"serial":"A1"}})", ApiResponseStatus::failure, kGeneric,
         Json{{"result", {{"serial", "A1"}}}}},
        {400, R"({"result":"  "})", ApiResponseStatus::failure, kGeneric, Json{{"result", "  "}}},
        {500, R"({"result":"boom"})", ApiResponseStatus::failure, kGeneric, Json{{"result", "boom"}}},
        {503, R"({})", ApiResponseStatus::failure, kGeneric, Json::object()},
        {302, R"({"result":"moved"})", ApiResponseStatus::failure, kGeneric, Json{{"result", "moved"}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.status);
        SCOPED_TRACE(c.body.toStdString());
        ScriptedReply reply = ScriptedReply::json(c.status, c.body);
        reply.headers = {{"Location", (server.baseUrl() + QStringLiteral("elsewhere")).toUtf8()}};
        server.on(QStringLiteral("GET"), QStringLiteral("/items"), reply);
        const ApiResponse response = call(Request::get, QStringLiteral("items"));
        EXPECT_EQ(response.status, c.expected);
        EXPECT_EQ(response.message, c.message);
        EXPECT_EQ(response.data.get(), c.data);
        EXPECT_EQ(response.statusCode, c.status);
        EXPECT_EQ(response.isRefusal(), c.status >= 400 && c.status < 500);
    }
    // Redirects are not followed.
    for (const RecordedRequest &request : server.requests())
        EXPECT_EQ(request.path, "/items");
}

TEST(ApiResponseRefusal, ShowsTheMessageElseTheRepliesOwnMessageElseThePlainTextNeverNull)
{
    struct Case
    {
        QString message;
        Json data;
        QString shown;
    };
    const Case cases[] = {
        {"Terminal not found", Json{{"result", "Terminal not found"}}, "Terminal not found"},
        {"null", Json{{"message", "Terminal is not in use"}}, "Terminal is not in use"},
        {"null", Json{{"message", "  "}}, "Refused"},
        {"null", Json{{"message", 7}}, "Refused"},
        {"null", Json::object(), "Refused"},
        {"", nullptr, "Refused"},
    };
    for (const Case &c : cases) {
        ApiResponse response;
        response.message = c.message;
        response.data = c.data;
        EXPECT_EQ(api::refusalText(response, QStringLiteral("Refused")), c.shown) << c.data.dump();
    }
}

TEST_F(ApiCoreTest, ARepliesBodyThatIsNoJsonObjectThrowsWhateverTheStatus)
{
    struct Case
    {
        int status;
        QByteArray body;
        QByteArray contentType;
    };
    const Case cases[] = {
        {200, "[1,2,3]", "application/json"},
        {200, "\"done\"", "application/json"},
        {200, "<html><body>Bad gateway</body></html>", "text/html"},
        {200, "", "application/json"},
        {500, "<html>Internal error</html>", "text/html"},
        {404, "", ""},
        // No HTTP client hands over the body of a 204 or a 304: they always arrive empty.
        {204, "", ""},
        {204, R"({"result":1})", "application/json"},
        {304, R"({"result":1})", "application/json"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.status);
        SCOPED_TRACE(c.body.toStdString());
        ScriptedReply reply = ScriptedReply::json(c.status, c.body);
        reply.contentType = c.contentType;
        server.on(QStringLiteral("*"), QStringLiteral("/items"), reply);
        EXPECT_THROW(call(Request::get, QStringLiteral("items")), ApiParseError);
        EXPECT_THROW(call(Request::post, QStringLiteral("items"), Json{{"a", 1}}), ApiParseError);
    }
}

TEST(ApiCoreMappingTest, NotModifiedCarryingAnObjectSucceedsWithItsResult)
{
    const ApiResponse response =
        _chechResponseStatus(HttpReply{304, "application/json", R"({"result":[1,"two"],"page":1})"});
    EXPECT_EQ(response.status, ApiResponseStatus::success);
    EXPECT_EQ(response.message, "Success");
    EXPECT_EQ(response.data.get(), (Json{1, "two"}));
    EXPECT_THROW(_chechResponseStatus(HttpReply{304, "application/json", ""}), ApiParseError);
}

TEST(ApiCoreMappingTest, ReplyTextIsDecodedWithTheCharsetItsContentTypeNames)
{
    struct Case
    {
        QByteArray contentType;
        QByteArray body;
        QString expected;
    };
    const QString eAcute = QString::fromUtf8("\xC3\xA9");
    const QString mojibake = QString::fromUtf8("\xC3\x83\xC2\xA9"); // UTF-8 bytes of "é" read as Latin-1
    const Case cases[] = {
        {"application/json", "{\"result\":\"\xC3\xA9\"}", eAcute},
        {"application/json; charset=utf-8", "{\"result\":\"\xC3\xA9\"}", eAcute},
        {"Application/JSON; Charset=\"UTF-8\"", "{\"result\":\"\xC3\xA9\"}", eAcute},
        {"application/json; charset=ISO-8859-1", "{\"result\":\"\xE9\"}", eAcute},
        {"text/plain", "{\"result\":\"\xC3\xA9\"}", mojibake},
        {"", "{\"result\":\"\xC3\xA9\"}", mojibake},
        {"application/json; charset=x-unheard-of", "{\"result\":\"\xC3\xA9\"}", mojibake},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.contentType.toStdString());
        const ApiResponse response = _chechResponseStatus(HttpReply{200, c.contentType, c.body});
        ASSERT_TRUE(response.data.get().is_string());
        EXPECT_EQ(QString::fromStdString(response.data.get().get<std::string>()), c.expected);
    }
}

// The request heads exactly as they arrive on the wire (the HTTP server library drops headers whose value is
// empty, and an empty Authorization is what a signed-out terminal without a staff token sends).
class RawHttpListener
{
public:
    RawHttpListener()
    {
        m_server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&m_server, &QTcpServer::newConnection, [this] {
            QTcpSocket *socket = m_server.nextPendingConnection();
            auto buffer = std::make_shared<QByteArray>();
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] {
                buffer->append(socket->readAll());
                const qsizetype end = buffer->indexOf("\r\n\r\n");
                if (end < 0)
                    return;
                m_heads.append(buffer->left(end).split('\n'));
                socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 15\r\n"
                              "Connection: close\r\n\r\n{\"result\":null}");
                socket->disconnectFromHost();
            });
        });
    }
    QString baseUrl() const { return QStringLiteral("http://127.0.0.1:%1/").arg(m_server.serverPort()); }
    // Per request: its header lines, in order, without the request line and line ends.
    QList<QList<QByteArray>> headers() const
    {
        QList<QList<QByteArray>> all;
        for (const QList<QByteArray> &head : m_heads) {
            QList<QByteArray> lines;
            for (qsizetype i = 1; i < head.size(); ++i)
                lines.append(head.at(i).trimmed());
            all.append(lines);
        }
        return all;
    }

private:
    QTcpServer m_server;
    QList<QList<QByteArray>> m_heads;
};

// The four headers of the core as sent, in their order among all the request's headers.
std::vector<std::string> coreHeaders(const QList<QByteArray> &lines)
{
    std::vector<std::string> found;
    for (const QByteArray &line : lines) {
        const QByteArray name = line.left(line.indexOf(':')).toLower();
        if (name == "content-type" || name == "accept" || name == "authorization" || name == "authorizationmode")
            found.push_back(line.toStdString());
    }
    return found;
}

TEST_F(ApiCoreTest, EveryCallSendsTheFourHeadersInOrder)
{
    RawHttpListener listener;
    qputenv("POS_API_BASE_URL", listener.baseUrl().toUtf8());
    call(Request::get, QStringLiteral("items"));
    call(Request::post, QStringLiteral("items"), Json{{"a", 1}});
    const QList<QList<QByteArray>> heads = listener.headers();
    ASSERT_EQ(heads.size(), 2);
    // Signed out and no staff token stored: the token is empty and the mode is the staff token's.
    EXPECT_EQ(coreHeaders(heads.at(0)),
              (std::vector<std::string>{"Content-Type: application/json", "Accept: application/json",
                                        "Authorization:", "AuthorizationMode: jwt"}));
    // A request with a body says that it is UTF-8.
    EXPECT_EQ(coreHeaders(heads.at(1)),
              (std::vector<std::string>{"Content-Type: application/json; charset=utf-8", "Accept: application/json",
                                        "Authorization:", "AuthorizationMode: jwt"}));
}

TEST(ApiHeadersTest, TheCredentialGoesBareAndNeverBreaksTheHeaderLine)
{
    EXPECT_EQ(_setHeaders(TokenPair{"eyJ.abc.def", "id_token"}), (HeaderList{{"Content-Type", "application/json"},
                                                                             {"Accept", "application/json"},
                                                                             {"Authorization", "eyJ.abc.def"},
                                                                             {"AuthorizationMode", "id_token"}}));
    EXPECT_EQ(_setHeaders(TokenPair{"tok\r\nX-Injected: 1", "jwt"}).at(2).second, "tokX-Injected: 1");
}

TEST_F(ApiCoreTest, EachMethodSendsItsBody)
{
    struct Case
    {
        Request method;
        QString verb;
        JsonValue body;
        QByteArray sent;
    };
    const Json body = {{"inUseBy", "staff-1"}, {"note", "\xC3\xA9t\xC3\xA9"}, {"n", 2.5}};
    const Case cases[] = {
        {Request::get, "GET", JsonValue(), ""},
        {Request::get, "GET", JsonValue(body), ""},
        {Request::post, "POST", JsonValue(), "{}"},
        {Request::post, "POST", JsonValue(body), QByteArray::fromStdString(body.dump())},
        {Request::put, "PUT", JsonValue(), "{}"},
        {Request::put, "PUT", JsonValue(body), QByteArray::fromStdString(body.dump())},
        {Request::delete_, "DELETE", JsonValue(body), QByteArray::fromStdString(body.dump())},
        {Request::delete_, "DELETE", JsonValue(), "{}"},
        {Request::patch, "PATCH", JsonValue(body), QByteArray::fromStdString(body.dump())},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.verb.toStdString());
        server.clearRequests();
        const ApiResponse response = call(c.method, QStringLiteral("cart/resume/c1"), c.body);
        EXPECT_TRUE(response.isSuccess());
        ASSERT_EQ(server.requests().size(), 1);
        EXPECT_EQ(lastRequest().method, c.verb);
        EXPECT_EQ(lastRequest().path, "/cart/resume/c1");
        EXPECT_EQ(lastRequest().body, c.sent);
    }
}

TEST_F(ApiCoreTest, TheFlagChoosesTheDedicatedServer)
{
    dedicated.on(QStringLiteral("POST"), QStringLiteral("/staffs/upload-image"),
                 ScriptedReply::json(200, R"({"result":"dedicated"})"));
    server.on(QStringLiteral("POST"), QStringLiteral("/staffs/upload-image"),
              ScriptedReply::json(200, R"({"result":"api"})"));
    EXPECT_EQ(call(Request::post, QStringLiteral("staffs/upload-image"), {}, true).data.get(), "dedicated");
    EXPECT_EQ(call(Request::post, QStringLiteral("staffs/upload-image"), {}, false).data.get(), "api");
    EXPECT_EQ(dedicated.requests().size(), 1);
    EXPECT_EQ(server.requests().size(), 1);
    EXPECT_EQ(getUrl(QStringLiteral("a/b?c=1")), QUrl(server.baseUrl() + QStringLiteral("a/b?c=1")));
    EXPECT_EQ(getUrl(QStringLiteral("a/b"), true), QUrl(dedicated.baseUrl() + QStringLiteral("a/b")));
}

TEST(ApiEncodingTest, ComponentsKeepOnlyUnreservedCharacters)
{
    const std::pair<QString, QString> cases[] = {
        {"AZaz09-_.~", "AZaz09-_.~"},
        {"two words", "two%20words"},
        {"&=+?/#%", "%26%3D%2B%3F%2F%23%25"},
        {"caf\u00e9 \u20ac", "caf%C3%A9%20%E2%82%AC"},
        {"", ""},
    };
    for (const auto &[value, encoded] : cases)
        EXPECT_EQ(encodeComponent(value), encoded) << value.toStdString();
}

TEST(ApiEncodingTest, QueryKeepsKeyOrderAndSendsMissingValuesEmpty)
{
    const QString path = QueryBuilder()
                             .add(QStringLiteral("query"), QStringLiteral("a b"))
                             .add(QStringLiteral("page"), 0)
                             .add(QStringLiteral("store"), std::optional<QString>())
                             .add(QStringLiteral("from"), qint64(1700000000000))
                             .add(QStringLiteral("disableFuzzy"), true)
                             .add(QStringLiteral("orderBy"), "name")
                             .appendTo(QStringLiteral("customers"));
    EXPECT_EQ(path, "customers?query=a%20b&page=0&store=&from=1700000000000&disableFuzzy=true&orderBy=name");
    EXPECT_EQ(QueryBuilder().appendTo(QStringLiteral("users/profile")), "users/profile");
}

TEST_F(ApiCoreTest, PathAndQueryValuesArriveAsOneIntactValue)
{
    const QString id = QStringLiteral("till#1/a b");
    const QString search = QStringLiteral("R&D = #1 50% off/now+?");
    const QString path = QueryBuilder()
                             .add(QStringLiteral("query"), search)
                             .add(QStringLiteral("page"), 0)
                             .add(QStringLiteral("store"), QString())
                             .appendTo(QStringLiteral("terminals/") + encodeComponent(id) + QStringLiteral("/history"));
    call(Request::get, path);
    ASSERT_EQ(server.requests().size(), 1);
    EXPECT_EQ(lastRequest().path, "/terminals/till%231%2Fa%20b/history");
    const QList<QPair<QString, QString>> expected{{"query", search}, {"page", "0"}, {"store", ""}};
    EXPECT_EQ(lastRequest().queryItems(), expected);

    // A "#" left unencoded in a path still reaches the backend instead of cutting the address short.
    call(Request::get, QStringLiteral("products/scan/AB#12?store=s1"));
    EXPECT_EQ(lastRequest().path, "/products/scan/AB%2312");
    EXPECT_EQ(lastRequest().query, "store=s1");
}

TEST_F(ApiCoreTest, ACallWithoutAServerThrowsATransportError)
{
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
    const quint16 port = probe.serverPort();
    probe.close();
    qputenv("POS_API_BASE_URL", QStringLiteral("http://127.0.0.1:%1/").arg(port).toUtf8());
    try {
        call(Request::put, QStringLiteral("terminals/setup/t1"), Json{{"deviceInfo", Json::object()}});
        FAIL() << "no error thrown";
    } catch (const ApiTransportError &error) {
        EXPECT_EQ(error.networkError(), QNetworkReply::ConnectionRefusedError);
        EXPECT_FALSE(QString::fromUtf8(error.what()).isEmpty());
    }
}

// A write whose answer never comes reaches the backend once: the call ends with a transport error and the caller
// decides what to do, where Qt's connection would otherwise send it again by itself.
TEST_F(ApiCoreTest, AWriteWhoseAnswerIsLostReachesTheBackendOnceAndFails)
{
    struct Case
    {
        Request method;
        QString verb;
        NetworkFault fault;
        int reachesBackend;
    };
    const Case cases[] = {
        {Request::post, QStringLiteral("POST"), NetworkFault::dropAnswer, 1},
        {Request::post, QStringLiteral("POST"), NetworkFault::closeAfterFirstByte, 1},
        {Request::post, QStringLiteral("POST"), NetworkFault::resetBeforeForward, 0},
        {Request::put, QStringLiteral("PUT"), NetworkFault::dropAnswer, 1},
        {Request::patch, QStringLiteral("PATCH"), NetworkFault::dropAnswer, 1},
        {Request::delete_, QStringLiteral("DELETE"), NetworkFault::dropAnswer, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.verb.toStdString() + " fault " + std::to_string(int(c.fault)));
        server.clearRequests();
        server.on(QStringLiteral("*"), QStringLiteral("/sales/v3"),
                  ScriptedReply::json(200, R"({"result":{"invoice":1}})"));
        FaultProxy proxy(server.port());
        ASSERT_NE(proxy.start(), 0);
        // Only the first request meets the fault: a second send would be answered, and would pass unnoticed.
        proxy.addRule({c.verb, QStringLiteral("sales/v3"), c.fault});
        qputenv("POS_API_BASE_URL", proxy.baseUrl().toUtf8());
        EXPECT_THROW(call(c.method, QStringLiteral("sales/v3"), Json{{"cart", {{"total", 8.99}}}}), ApiTransportError);
        // Anything sent again would have arrived by the time a reply to it is read.
        QTest::qWait(100);
        EXPECT_EQ(proxy.count(c.verb, QStringLiteral("sales/v3")), 1);
        EXPECT_EQ(server.requests().size(), c.reachesBackend);
    }
}

// Reads are left to the transport: the proxy's lost answer is sent again and answered (which shows the proxy plays
// the fault that the writes above are guarded against).
TEST_F(ApiCoreTest, AReadWhoseAnswerIsLostMayBeSentAgain)
{
    server.on(QStringLiteral("GET"), QStringLiteral("/products"), ScriptedReply::json(200, R"({"result":[]})"));
    FaultProxy proxy(server.port());
    ASSERT_NE(proxy.start(), 0);
    proxy.addRule({QStringLiteral("GET"), QStringLiteral("products"), NetworkFault::dropAnswer});
    qputenv("POS_API_BASE_URL", proxy.baseUrl().toUtf8());
    EXPECT_EQ(call(Request::get, QStringLiteral("products")).status, ApiResponseStatus::success);
    EXPECT_EQ(proxy.count(QStringLiteral("GET"), QStringLiteral("products")), 2);
}

// A posting carries its key; a lost answer is sent again under the same key with the same body, and that answer is
// the posting's. After a refusal the next attempt is a posting of its own; a second posting of the same cart while
// one is out is refused without sending anything.
TEST_F(ApiCoreTest, APostingIsSentAgainUnderItsKeyOnlyWhenItsAnswerWasLost)
{
    FaultProxy proxy(server.port());
    ASSERT_NE(proxy.start(), 0);
    qputenv("POS_API_BASE_URL", proxy.baseUrl().toUtf8());
    server.onSequence(QStringLiteral("POST"), QStringLiteral("/sales/v3"),
                      {ScriptedReply::json(200, R"({"result":{"n":1}})"),
                       ScriptedReply::json(200, R"({"result":{"n":1}})"),
                       ScriptedReply::json(422, R"({"result":"Serial number 1 is not available"})"),
                       ScriptedReply::json(200, R"({"result":{"n":2}})")});
    const Json body{{"data", {{"terminal", "t1"}, {"createdOn", 5}}}};
    const QString identity = QStringLiteral("t1/5/Sales/checkout.sales");
    const auto send = [&] { return _makeRequest(Request::post, QStringLiteral("sales/v3"), body); };
    int lostSeen = 0;

    proxy.addRule({QStringLiteral("POST"), QStringLiteral("sales/v3"), NetworkFault::dropAnswer});
    const ApiResponse first = pos::test::runTask(postExactlyOnce(identity, send, [&] { ++lostSeen; }));
    EXPECT_TRUE(first.isSuccess());
    EXPECT_EQ(lostSeen, 1);
    ASSERT_EQ(server.requests().size(), 2);
    const QByteArray key = server.requests().at(0).header("Idempotency-Key");
    EXPECT_TRUE(key.startsWith("t1/5/Sales/checkout.sales/")) << key.toStdString();
    EXPECT_EQ(server.requests().at(1).header("Idempotency-Key"), key);
    EXPECT_EQ(server.requests().at(1).body, server.requests().at(0).body);
    EXPECT_EQ(parsed(server.requests().at(0).body), body);

    // The identity was spent by that success; a refused one leaves room for a new attempt, under a new key.
    const ApiResponse refused = pos::test::runTask(postExactlyOnce(identity + QStringLiteral("-b"), send));
    EXPECT_FALSE(refused.isSuccess());
    const ApiResponse again = pos::test::runTask(postExactlyOnce(identity + QStringLiteral("-b"), send));
    EXPECT_TRUE(again.isSuccess());
    ASSERT_EQ(server.requests().size(), 4);
    const QByteArray refusedKey = server.requests().at(2).header("Idempotency-Key");
    EXPECT_TRUE(refusedKey.startsWith("t1/5/Sales/checkout.sales-b/")) << refusedKey.toStdString();
    EXPECT_NE(server.requests().at(3).header("Idempotency-Key"), refusedKey);

    // The same identity posted again after its success is a posting of its own: no key is ever used twice, so a
    // backend can't answer a new cash move with the one it booked before.
    server.on(QStringLiteral("POST"), QStringLiteral("/sales/v3"), ScriptedReply::json(200, R"({"result":{}})"));
    EXPECT_TRUE(pos::test::runTask(postExactlyOnce(identity, send)).isSuccess());
    EXPECT_NE(server.requests().constLast().header("Idempotency-Key"), key);

    // A second posting of the same identity while the first is out sends nothing.
    server.on(QStringLiteral("POST"), QStringLiteral("/sales/v3"), [](const RecordedRequest &) {
        ScriptedReply reply = ScriptedReply::json(200, R"({"result":{}})");
        reply.delay = std::chrono::milliseconds(300);
        return reply;
    });
    server.clearRequests();
    QCoro::Task<ApiResponse> out = postExactlyOnce(identity + QStringLiteral("-c"), send);
    EXPECT_THROW(pos::test::runTask(postExactlyOnce(identity + QStringLiteral("-c"), send)), PostingInProgress);
    EXPECT_TRUE(pos::test::runTask(std::move(out)).isSuccess());
    EXPECT_EQ(server.requests().size(), 1);

    // Reads and calls outside a posting carry no key.
    call(Request::post, QStringLiteral("sales/v3"), body);
    EXPECT_FALSE(server.requests().constLast().hasHeader("Idempotency-Key"));
}

// No answer at all, however often it is asked: the outcome is unknown, said so, and the key stays for the next
// try, which the backend can then answer with what it stored.
TEST_F(ApiCoreTest, APostingThatGetsNoAnswerAtAllKeepsItsKeyForTheNextTry)
{
    FaultProxy proxy(server.port());
    ASSERT_NE(proxy.start(), 0);
    qputenv("POS_API_BASE_URL", proxy.baseUrl().toUtf8());
    server.on(QStringLiteral("POST"), QStringLiteral("/sales/v3"), ScriptedReply::json(200, R"({"result":{}})"));
    const auto send = [] { return _makeRequest(Request::post, QStringLiteral("sales/v3"), Json{{"n", 1}}); };
    const QString identity = QStringLiteral("t1/6/Sales/checkout.sales");
    keepPendingPostingsIn(pendingFile);

    proxy.addRule({QStringLiteral("POST"), QStringLiteral("sales/v3"), NetworkFault::resetBeforeForward, -1});
    EXPECT_THROW(pos::test::runTask(postExactlyOnce(identity, send), std::chrono::seconds(20)), PostingOutcomeUnknown);
    EXPECT_TRUE(server.requests().isEmpty());
    EXPECT_EQ(proxy.count(QStringLiteral("POST"), QStringLiteral("sales/v3")), 4);

    // Kept in the preferences file until the posting is answered, so that a restart sends it under that key.
    const QString sentKey = postingKeyFor(identity);
    EXPECT_TRUE(sentKey.startsWith(identity + QLatin1Char('/')));
    {
        QSettings kept(pendingFile, QSettings::IniFormat);
        kept.beginGroup(QStringLiteral("pendingPostings"));
        ASSERT_EQ(kept.childKeys().size(), 1);
        // With the time it was sent: a key left open too long ago is no retry's any more.
        const QStringList entry = kept.value(kept.childKeys().front()).toStringList();
        ASSERT_EQ(entry.size(), 3);
        EXPECT_EQ(entry.mid(0, 2), (QStringList{identity, sentKey}));
        EXPECT_NEAR(entry.at(2).toLongLong(), QDateTime::currentMSecsSinceEpoch(), 60000);
    }

    // Until an answer from a backend that books by key, the key stays: a refusal meanwhile by one that doesn't say
    // so may answer what it booked the first time (its outcome is still unknown), and keeps it.
    proxy.clearRules();
    server.onSequence(QStringLiteral("POST"), QStringLiteral("/sales/v3"),
                      {ScriptedReply::json(422, R"({"result":"Serial number 1 is not available"})"),
                       ScriptedReply::json(200, R"({"result":{}})")});
    EXPECT_THROW(pos::test::runTask(postExactlyOnce(identity, send)), PostingOutcomeUnknown);
    EXPECT_TRUE(pos::test::runTask(postExactlyOnce(identity, send)).isSuccess());
    ASSERT_EQ(server.requests().size(), 2);
    for (const RecordedRequest &request : server.requests())
        EXPECT_EQ(request.header("Idempotency-Key"), sentKey.toUtf8());
    // Answered: nothing is left open in the file.
    QSettings kept(pendingFile, QSettings::IniFormat);
    kept.beginGroup(QStringLiteral("pendingPostings"));
    EXPECT_TRUE(kept.childKeys().isEmpty());
}

// A posting an earlier run sent and never heard back about is sent under that run's key; and other figures under
// an open key, which the backend says it holds, are answered as the earlier attempt having stood.
TEST_F(ApiCoreTest, AnOpenPostingLeftByAnEarlierRunIsSentUnderItsKey)
{
    const QString identity = QStringLiteral("t1/cashIn-restart");
    const QString earlier = identity + QStringLiteral("/from-the-last-run");
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    const qint64 day = qint64(24) * 60 * 60 * 1000;
    // Beside it, what no retry can still be about: a cash move left open two days ago, and an entry that can't be
    // read. They are dropped from the file, and a new move with the old one's figures goes under a new key.
    const QString lastWeek = QStringLiteral("t1/cashOut-restart");
    {
        QSettings left(pendingFile, QSettings::IniFormat);
        left.setValue(QStringLiteral("pendingPostings/x"),
                      QStringList{identity, earlier, QString::number(now - day + 60000)});
        left.setValue(QStringLiteral("pendingPostings/y"),
                      QStringList{lastWeek, lastWeek + QStringLiteral("/old"), QString::number(now - 2 * day)});
        left.setValue(QStringLiteral("pendingPostings/z"), QStringList{QStringLiteral("t1/cashIn-undated"), earlier});
    }
    keepPendingPostingsIn(pendingFile);
    EXPECT_TRUE(postingUnresolved(identity));
    EXPECT_FALSE(postingUnresolved(lastWeek));
    EXPECT_FALSE(postingUnresolved(QStringLiteral("t1/cashIn-undated")));
    EXPECT_FALSE(postingKeyFor(lastWeek).endsWith(QStringLiteral("/old")));
    {
        QSettings kept(pendingFile, QSettings::IniFormat);
        kept.beginGroup(QStringLiteral("pendingPostings"));
        EXPECT_EQ(kept.childKeys(), QStringList{QStringLiteral("x")});
    }

    // The backend holds the earlier run's attempt with another amount, and says so under the key it echoes.
    ScriptedReply conflict = ScriptedReply::json(
        422,
        R"({"result":"This posting was already received with different contents under the same Idempotency-Key; the first one stands and this one was not booked"})");
    conflict.headers.append({"Idempotency-Key", earlier.toUtf8()});
    server.onSequence(QStringLiteral("PUT"), QStringLiteral("/terminals/safe-to-till/t1"),
                      {conflict, ScriptedReply::json(200, R"({"result":{}})")});
    const auto send = [] {
        return _makeRequest(Request::put, QStringLiteral("terminals/safe-to-till/t1"), Json{{"depositInfo", 30}});
    };
    const ApiResponse stood = pos::test::runTask(postExactlyOnce(identity, send));
    EXPECT_FALSE(stood.isSuccess());
    EXPECT_EQ(stood.message, earlierPostingStoodText());
    ASSERT_EQ(server.requests().size(), 1);
    EXPECT_EQ(server.requests().front().header("Idempotency-Key"), earlier.toUtf8());

    // That attempt accounted for, the next is a posting of its own.
    EXPECT_FALSE(postingUnresolved(identity));
    EXPECT_TRUE(pos::test::runTask(postExactlyOnce(identity, send)).isSuccess());
    EXPECT_NE(server.requests().constLast().header("Idempotency-Key"), earlier.toUtf8());
}

// A connection that can't be opened sent nothing: no repeat, and the transport's own error, as for any call.
TEST_F(ApiCoreTest, APostingThatCouldNotBeSentIsNoLostAnswer)
{
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
    const quint16 port = probe.serverPort();
    probe.close();
    qputenv("POS_API_BASE_URL", QStringLiteral("http://127.0.0.1:%1/").arg(port).toUtf8());
    int lostSeen = 0;
    const auto send = [] { return _makeRequest(Request::post, QStringLiteral("sales/v3"), Json{{"n", 1}}); };
    try {
        pos::test::runTask(postExactlyOnce(QStringLiteral("t1/7/Sales/checkout.sales"), send, [&] { ++lostSeen; }));
        FAIL() << "no error thrown";
    } catch (const ApiTransportError &error) {
        EXPECT_EQ(error.networkError(), QNetworkReply::ConnectionRefusedError);
    }
    EXPECT_EQ(lostSeen, 0);
}

TEST_F(ApiCoreTest, AReplyNestedTooDeepIsRefusedBeforeItIsCopiedOrWritten)
{
    // About 200 KB of brackets: copying the value into the response, or writing a refusal's text, recursed once per
    // level and overflowed the stack.
    const QByteArray deep = "{\"result\":" + QByteArray(100000, '[') + QByteArray(100000, ']') + "}";
    for (int status : {200, 403}) {
        SCOPED_TRACE(status);
        server.on(QStringLiteral("*"), QStringLiteral("/items"), ScriptedReply::json(status, deep));
        try {
            call(Request::get, QStringLiteral("items"));
            FAIL() << "no error thrown";
        } catch (const ApiParseError &error) {
            EXPECT_EQ(error.statusCode(), status);
            EXPECT_TRUE(QString::fromUtf8(error.what()).contains(QStringLiteral("nested deeper than 512 levels")))
                << error.what();
        }
    }

    // The limit itself: 512 levels (the reply object and 511 lists) read, one more is refused.
    auto nested = [](int lists) { return "{\"result\":" + QByteArray(lists, '[') + QByteArray(lists, ']') + "}"; };
    server.on(QStringLiteral("*"), QStringLiteral("/items"), ScriptedReply::json(403, nested(511)));
    const ApiResponse refused = call(Request::get, QStringLiteral("items"));
    EXPECT_EQ(refused.status, ApiResponseStatus::failure);
    EXPECT_TRUE(refused.message.startsWith(QStringLiteral("[[[")));
    server.on(QStringLiteral("*"), QStringLiteral("/items"), ScriptedReply::json(200, nested(512)));
    EXPECT_THROW(call(Request::get, QStringLiteral("items")), ApiParseError);
}

TEST_F(ApiCoreTest, AReplyThatNeverEndsIsAbortedAtTheSizeLimit)
{
    qputenv("POS_MAX_REPLY_BYTES", QByteArray::number(test::kTestReplyLimit));
    const auto restore = qScopeGuard([] { qunsetenv("POS_MAX_REPLY_BYTES"); });

    // A server that answers with a chunked body it never finishes: one byte past the limit, then silence.
    pos::test::EndlessReplyServer endless;
    ASSERT_NE(endless.start(), 0);
    qputenv("POS_API_BASE_URL", endless.baseUrl().toUtf8());

    try {
        call(Request::get, QStringLiteral("items"));
        FAIL() << "no error thrown";
    } catch (const ApiTransportError &error) {
        EXPECT_EQ(error.networkError(), QNetworkReply::OperationCanceledError);
        EXPECT_EQ(QString::fromUtf8(error.what()),
                  QStringLiteral("The server's reply is larger than 1 MB and was not read"));
    }
    // It hung up on the first byte past the limit, without the rest of the body: it never held more.
    EXPECT_TRUE(pos::test::waitUntil([&] { return endless.hungUp(); }));
}

TEST_F(ApiCoreTest, AFastEndlessReplyIsAbortedAtTheLimitWithMemoryBounded)
{
    // A peer sending 1 MB pieces for ever, as fast as they are taken in, from a thread that never waits for ours.
    constexpr qint64 limit = 4 << 20;
    // One ordinary call first: what the network layer sets up once is no part of what the reply costs.
    server.on(QStringLiteral("*"), QStringLiteral("/items"), ScriptedReply::json(200, R"({"result": {}})"));
    ASSERT_EQ(call(Request::get, QStringLiteral("items")).status, ApiResponseStatus::success);
    qputenv("POS_MAX_REPLY_BYTES", QByteArray::number(limit));
    const auto restore = qScopeGuard([] { qunsetenv("POS_MAX_REPLY_BYTES"); });
    pos::test::FloodingReplyServer flood;
    ASSERT_NE(flood.start(), 0);
    qputenv("POS_API_BASE_URL", flood.baseUrl().toUtf8());

    auto state = std::make_shared<pos::test::detail::TaskState<ApiResponse>>();
    auto runner =
        pos::test::detail::capture<ApiResponse>(_makeRequest(Request::get, QStringLiteral("items"), {}, false), state);
#ifdef __SANITIZE_ADDRESS__
    // The address sanitizer keeps freed memory back for a while: there the growth says nothing, only the abort.
    constexpr qint64 ceiling = std::numeric_limits<qint64>::max();
#else
    // What the process holds besides the body whatever the limit (the peer's own 1 MB pieces, the network thread's
    // buffers): 2-4 MB at 4 MB and at 16 MB alike, up to 6 MB under load. An unbounded read grows by 50-70 MB.
    constexpr qint64 besidesTheBody = 6 << 20;
    constexpr qint64 ceiling = 3 * limit + besidesTheBody;
#endif
    const qint64 growth = pos::test::spinWatchingMemory([&] { return state->done; }, ceiling);

    ASSERT_TRUE(state->done) << "still reading after " << flood.sent() << " bytes, memory grown by " << growth;
    ASSERT_TRUE(state->error) << "the endless reply was read as a whole";
    try {
        std::rethrow_exception(state->error);
    } catch (const ApiTransportError &error) {
        EXPECT_EQ(error.networkError(), QNetworkReply::OperationCanceledError);
        EXPECT_EQ(QString::fromUtf8(error.what()),
                  QStringLiteral("The server's reply is larger than 4 MB and was not read"));
    } catch (...) {
        ADD_FAILURE() << "not the reply-size error";
    }
    RecordProperty("memoryGrowthBytes", std::to_string(growth));
#ifndef __SANITIZE_ADDRESS__
    EXPECT_LT(growth, 2 * limit + besidesTheBody);
#endif
    EXPECT_TRUE(pos::test::waitUntil([&] { return flood.hungUp(); }));
}

TEST_F(ApiCoreTest, ACompressedReplyIsRefusedAtTheLimitCountedAfterDecompression)
{
    // A gzip body of 1 MB that inflates to 159 MB, then silence with the connection open: the call ends with the
    // size-limit error within seconds, never waits, and holds no more than the limit meanwhile.
    server.on(QStringLiteral("*"), QStringLiteral("/items"), ScriptedReply::json(200, R"({"result": {}})"));
    ASSERT_EQ(call(Request::get, QStringLiteral("items")).status, ApiResponseStatus::success);
    qputenv("POS_MAX_REPLY_BYTES", QByteArray::number(test::kTestInflatedLimit));
    const auto restore = qScopeGuard([] { qunsetenv("POS_MAX_REPLY_BYTES"); });
    pos::test::EndlessReplyServer bomb(1 << 20, 64 * 1024, pos::test::EndlessReplyServer::Body::gzipBomb);
    ASSERT_NE(bomb.start(), 0);
    qputenv("POS_API_BASE_URL", bomb.baseUrl().toUtf8());

    QElapsedTimer clock;
    clock.start();
    auto state = std::make_shared<pos::test::detail::TaskState<ApiResponse>>();
    auto runner =
        pos::test::detail::capture<ApiResponse>(_makeRequest(Request::get, QStringLiteral("items"), {}, false), state);
#ifdef __SANITIZE_ADDRESS__
    constexpr qint64 ceiling = std::numeric_limits<qint64>::max();
#else
    constexpr qint64 ceiling = 3 * test::kTestInflatedLimit;
#endif
    const qint64 growth = pos::test::spinWatchingMemory([&] { return state->done; }, ceiling, std::chrono::seconds(10));
    const qint64 elapsed = clock.elapsed();

    ASSERT_TRUE(state->done) << "still waiting after " << elapsed << " ms, " << bomb.sent() << " bytes sent";
    ASSERT_TRUE(state->error) << "the bomb was read as a whole";
    try {
        std::rethrow_exception(state->error);
    } catch (const ApiTransportError &error) {
        EXPECT_EQ(error.networkError(), QNetworkReply::OperationCanceledError);
        EXPECT_EQ(QString::fromUtf8(error.what()),
                  QStringLiteral("The server's reply is larger than 16 MB and was not read"));
    } catch (const std::exception &error) {
        ADD_FAILURE() << "not the reply-size error: " << error.what();
    }
    RecordProperty("elapsedMs", std::to_string(elapsed));
    RecordProperty("memoryGrowthBytes", std::to_string(growth));
    EXPECT_LT(elapsed, 10000);
#ifndef __SANITIZE_ADDRESS__
    EXPECT_LT(growth, 2 * test::kTestInflatedLimit);
#endif
    EXPECT_TRUE(pos::test::waitUntil([&] { return bomb.hungUp(); }));
}

TEST_F(ApiCoreTest, AnOrdinaryCompressedReplyIsReadWhole)
{
    // Compressed as a backend may send it, past Qt's 10 MB check at a ratio it would take for a bomb: read in full.
    const QByteArray blanks(12 << 20, ' ');
    const QByteArray text = "{\"result\": \"ok\"" + blanks + "}";
    QByteArray deflated = qCompress(text, 9).mid(4);
    ScriptedReply reply = ScriptedReply::json(200, deflated);
    reply.headers.append(qMakePair(QByteArray("Content-Encoding"), QByteArray("deflate")));
    server.on(QStringLiteral("*"), QStringLiteral("/items"), reply);
    const ApiResponse response = call(Request::get, QStringLiteral("items"));
    EXPECT_EQ(response.status, ApiResponseStatus::success);
    EXPECT_EQ(response.data.get(), Json("ok"));
}

TEST_F(ApiCoreTest, EachCallsOwnClientIsOpenOnlyWhileItsReplyIsAwaited)
{
    // Every client still open is closed as the application ends (each has a network thread of its own): so the
    // count must say which are open, and one must go once its reply is read.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    const int before = cloud::openCallManagers();
    ScriptedReply slow = ScriptedReply::json(200, R"({"result": {}})");
    slow.delay = std::chrono::milliseconds(400);
    server.on(QStringLiteral("*"), QStringLiteral("/items"), slow);

    QCoro::Task<ApiResponse> pending = _makeRequest(Request::get, QStringLiteral("items"), {}, false);
    ASSERT_TRUE(pos::test::waitUntil([&] { return server.requests().size() == 1; }));
    EXPECT_EQ(cloud::openCallManagers(), before + 1);

    EXPECT_EQ(pos::test::runTask(std::move(pending)).status, ApiResponseStatus::success);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(cloud::openCallManagers(), before);
}

TEST_F(ApiCoreTest, TheLogShowsTheCallButMasksCredentialsAtAnyDepth)
{
    const Json body = {
        {"inUseBy", "staff-7"},
        {"password", "4321"},
        {"terminal",
         {{"name", "Front till"},
          {"pin", "9876"},
          {"bank", {{"accountNumber", "12345678"}, {"sortCode", "12-34-56"}}}}},
        {"staffs", {{{"staffPin", "1111"}, {"fcmToken", "fcm-secret"}}, {{"nameOnCard", "J SMITH"}}}},
        {"idToken", "id-secret"},
        {"token", "staff-secret"},
        {"customAuthToken", {{"nested", "custom-secret"}}},
        {"newPassword", "new-secret"},
        {"pinCode", {4, 7, 1, 1}},
        {"apiKey", "api-secret"},
        {"client_secret", "client-secret"},
        {"spinCount", 3},
        {"shipping", "post"},
    };
    LogCapture log;
    call(Request::put, QStringLiteral("login/terminal/t1"), body);
    call(Request::get, QStringLiteral("terminals/detail/t1"));
    call(Request::delete_, QStringLiteral("cart/c1"));

    ASSERT_GE(log.lines().size(), 6);
    EXPECT_EQ(log.lines().at(0), "Request.put login/terminal/t1");
    ASSERT_TRUE(log.lines().at(1).startsWith("BODY: "));
    const Json logged = Json::parse(log.lines().at(1).mid(6).toStdString());
    const std::string mask(kLogMask);
    const Json expected = {
        {"inUseBy", "staff-7"},
        {"password", mask},
        {"terminal", {{"name", "Front till"}, {"pin", mask}, {"bank", {{"accountNumber", mask}, {"sortCode", mask}}}}},
        {"staffs", {{{"staffPin", mask}, {"fcmToken", mask}}, {{"nameOnCard", mask}}}},
        {"idToken", mask},
        {"token", mask},
        {"customAuthToken", mask},
        {"newPassword", mask},
        {"pinCode", mask},
        {"apiKey", mask},
        {"client_secret", mask},
        {"spinCount", 3},
        {"shipping", "post"},
    };
    EXPECT_EQ(logged, expected);
    for (const char *secret : {"4321", "9876", "12345678", "12-34-56", "1111", "fcm-secret", "J SMITH", "id-secret",
                               "staff-secret", "custom-secret", "new-secret", "api-secret", "client-secret"})
        EXPECT_FALSE(log.all().contains(QLatin1String(secret))) << secret;

    EXPECT_EQ(log.lines().at(2), "Request.get terminals/detail/t1");
    EXPECT_EQ(log.lines().at(3), "BODY: {}");
    EXPECT_EQ(log.lines().at(4), "Request.delete cart/c1");

    // Only the log is masked: the backend gets the real values.
    EXPECT_EQ(parsed(server.requests().at(0).body), body);
}

TEST(ApiLogTest, APairNamingACredentialAndAPathsQueryAreMaskedAsInACrashReport)
{
    const Json headers = Json::parse(R"({"headers": [["Authorization", "abc-secret"], ["Accept", "text/plain"]]})");
    EXPECT_EQ(maskedForLog(headers),
              Json::parse(R"({"headers": [["Authorization", "********"], ["Accept", "text/plain"]]})"));
    EXPECT_EQ(maskedForLog(Json::parse(R"(["pin", "4321", "5678"])")),
              Json::parse(R"(["pin", "********", "********"])"));
    EXPECT_EQ(maskedForLog(Json::parse(R"(["note", "4321"])")), Json::parse(R"(["note", "4321"])"));
}

TEST_F(ApiCoreTest, APathsQueryIsLoggedScrubbed)
{
    LogCapture log;
    call(Request::get, QStringLiteral("staff/check?store=s1&pin=4321&PASSWORD=hunter2&access_token=tok-secret"));
    ASSERT_GE(log.lines().size(), 1);
    EXPECT_TRUE(log.lines().at(0).startsWith("Request.get staff/check?store=s1&pin="))
        << log.lines().at(0).toStdString();
    for (const char *secret : {"4321", "hunter2", "tok-secret"})
        EXPECT_FALSE(log.all().contains(QLatin1String(secret))) << secret;
}

TEST(ApiLogTest, BrowserLinksAreLoggedWithoutTheirCredential)
{
    const QUrl link(QStringLiteral("http://127.0.0.1:8081/invoices/pdf/inv-1?store=s1&authorization=eyJ.secret.sig"
                                   "&authorizationMode=id_token&token=abc"));
    const QString logged = maskedUrlForLog(link);
    EXPECT_EQ(logged, "http://127.0.0.1:8081/invoices/pdf/inv-1?store=s1&authorization=********"
                      "&authorizationMode=id_token&token=********");
    EXPECT_EQ(maskedUrlForLog(QUrl(QStringLiteral("http://user:pw-secret@127.0.0.1/x?apiKey=k1"))),
              "http://127.0.0.1/x?apiKey=********");
}

TEST(ApiTypesTest, RequestValuesAndTheirTextForms)
{
    const auto values = enumValues<Request>();
    QStringList texts;
    for (Request value : values)
        texts.append(enumQualified(value));
    EXPECT_EQ(texts, (QStringList{"Request.get", "Request.post", "Request.put", "Request.delete", "Request.patch"}));
    EXPECT_EQ(enumFromName<Request>(u"delete"), Request::delete_);
    EXPECT_EQ(enumName(ApiResponseStatus::failure), "failure");
}

// The credential of a signed-in cloud user, against the sign-in emulator.
class ApiCoreAuthEmulatorTest : public ApiCoreTest
{
protected:
    void SetUp() override
    {
        ApiCoreTest::SetUp();
        ASSERT_TRUE(pos::test::useAuthEmulator()) << pos::test::kNoAuthEmulator;
    }
};

TEST_F(ApiCoreAuthEmulatorTest, ASignedInUserSendsItsIdTokenAndASignedOutOneTheStaffMode)
{
    pos::test::runTask(
        auth.createUserWithEmailAndPassword(pos::test::uniqueEmail(QStringLiteral("api")), QStringLiteral("secret1")));
    const QString idToken = pos::test::runTask(auth.idToken(false));
    ASSERT_FALSE(idToken.isEmpty());

    call(Request::get, QStringLiteral("users/custom-auth-token"));
    EXPECT_EQ(lastRequest().header("Authorization"), idToken.toUtf8());
    EXPECT_EQ(lastRequest().header("AuthorizationMode"), "id_token");

    pos::test::runTask(auth.signOut());
    call(Request::get, QStringLiteral("users/custom-auth-token"));
    EXPECT_EQ(lastRequest().header("Authorization"), "");
    EXPECT_EQ(lastRequest().header("AuthorizationMode"), "jwt");
}

// An account whose creation's answer is lost is asked for once: the caller is told of the network, not of an
// address already taken by its own silent second send.
TEST_F(ApiCoreAuthEmulatorTest, AnAccountWhoseAnswerIsLostIsAskedForOnce)
{
    const QString host = qEnvironmentVariable("FIREBASE_AUTH_EMULATOR_HOST");
    const auto restore = qScopeGuard([host] { qputenv("FIREBASE_AUTH_EMULATOR_HOST", host.toUtf8()); });
    FaultProxy proxy(quint16(host.mid(host.lastIndexOf(QLatin1Char(':')) + 1).toUInt()));
    ASSERT_NE(proxy.start(), 0);
    qputenv("FIREBASE_AUTH_EMULATOR_HOST", QStringLiteral("127.0.0.1:%1").arg(proxy.port()).toUtf8());
    RestCloudAuth flaky{pos::test::inMemoryAuthOptions()};
    const QString email = pos::test::uniqueEmail(QStringLiteral("lost"));
    proxy.addRule({QStringLiteral("POST"), QStringLiteral("accounts:signUp"), NetworkFault::dropAnswer});
    try {
        pos::test::runTask(flaky.createUserWithEmailAndPassword(email, QStringLiteral("secret1")));
        ADD_FAILURE() << "the lost answer went unnoticed";
    } catch (const CloudAuthError &error) {
        EXPECT_EQ(error.code(), QStringLiteral("network-request-failed")) << error.what();
    }
    EXPECT_EQ(proxy.count(QStringLiteral("POST"), QStringLiteral("accounts:signUp")), 1);
    // The one account the first send made.
    EXPECT_NO_THROW(pos::test::runTask(flaky.signInWithEmailAndPassword(email, QStringLiteral("secret1"))));
}

TEST_F(ApiCoreAuthEmulatorTest, AUserWhoseTokenCantBeRenewedSendsInvalidToken)
{
    pos::test::runTask(
        auth.createUserWithEmailAndPassword(pos::test::uniqueEmail(QStringLiteral("gone")), QStringLiteral("secret1")));
    const QString idToken = pos::test::runTask(auth.idToken(false));
    // The account goes away, and the held token expires: renewing it is refused.
    const auto deleted = pos::test::emulatorCall(
        "POST", QStringLiteral("/identitytoolkit.googleapis.com/v1/accounts:delete?key=fake-api-key"),
        QByteArray::fromStdString(Json{{"idToken", idToken.toStdString()}}.dump()));
    ASSERT_EQ(deleted.status, 200) << deleted.body.toStdString();
    clockMs += 2 * 3600 * 1000;

    call(Request::get, QStringLiteral("users/custom-auth-token"));
    EXPECT_EQ(lastRequest().header("Authorization"), "Invalid Token");
    EXPECT_EQ(lastRequest().header("AuthorizationMode"), "id_token");
    // The refused credential signed the user out, so the next call carries the staff mode.
    EXPECT_FALSE(auth.currentUser().has_value());
    call(Request::get, QStringLiteral("users/custom-auth-token"));
    EXPECT_EQ(lastRequest().header("AuthorizationMode"), "jwt");
}

} // namespace
