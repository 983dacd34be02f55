/*
 * Tests the recording HTTP server with real requests over loopback, and how runTask treats late
 * and throwing tasks. The helper send turns one request into a coroutine that yields status and
 * body; a test either runs it to its end with runTask or starts several and waits for them with
 * waitUntil. Request addresses come from the server's base URL, so each server is started first.
 */
#include "support/recording_http_server.h"
#include "support/run_task.h"

#include <QCoroNetworkReply>
#include <QCoroTimer>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <gtest/gtest.h>

using namespace pos::test;

namespace {

// Request, verb and body are taken by value so that they live in the coroutine across the await;
// the manager is a reference and must outlive the task.
QCoro::Task<QPair<int, QByteArray>> send(QNetworkAccessManager &nam, QNetworkRequest request, QByteArray verb,
                                         QByteArray body)
{
    QNetworkReply *reply = co_await nam.sendCustomRequest(request, verb, body);
    // Without an HTTP answer the attribute is missing and the status reads 0.
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QByteArray replyBody = reply->readAll();
    // The coroutine may be resumed from the reply's own signal, so the reply is not deleted on the
    // spot.
    reply->deleteLater();
    co_return qMakePair(status, replyBody);
}

} // namespace

TEST(RecordingHttpServer, RecordsARealRequestAndAnswersWithTheScriptedReply)
{
    RecordingHttpServer server;
    ASSERT_NE(server.start(), 0);
    server.on("PATCH", "/a%2Fb/c", ScriptedReply::json(422, R"({"result":"Nope"})"));

    QNetworkAccessManager nam;
    // The escapes tell raw from decoded: path and query must keep %2F, %26 and %3D, while
    // queryItems splits first and decodes after, giving q as "x&y=z" and an empty e.
    QNetworkRequest request(QUrl(server.baseUrl() + "a%2Fb/c?q=x%26y%3Dz&e="));
    request.setRawHeader("Authorization", "tok");
    request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
    const auto [status, body] = runTask(send(nam, request, "PATCH", R"({"k":1})"));

    EXPECT_EQ(status, 422);
    EXPECT_EQ(body, QByteArray(R"({"result":"Nope"})"));
    ASSERT_EQ(server.requests().size(), 1);
    const RecordedRequest &seen = server.requests().first();
    EXPECT_EQ(seen.method, "PATCH");
    EXPECT_EQ(seen.path, "/a%2Fb/c");
    EXPECT_EQ(seen.query, "q=x%26y%3Dz&e=");
    const QList<QPair<QString, QString>> expected{{"q", "x&y=z"}, {"e", ""}};
    EXPECT_EQ(seen.queryItems(), expected);
    // Sent as "Authorization" and asked for in lower case, so the lookup must ignore case.
    EXPECT_EQ(seen.header("authorization"), QByteArray("tok"));
    EXPECT_EQ(seen.body, QByteArray(R"({"k":1})"));
}

TEST(RecordingHttpServer, UnscriptedRoutesGetTheDefaultAndDelayedRepliesArriveLater)
{
    RecordingHttpServer server;
    ASSERT_NE(server.start(), 0);
    server.setDefaultReply(ScriptedReply::json(500, R"({"result":"x"})"));
    ScriptedReply slow = ScriptedReply::json(200, R"({"result":"slow"})");
    slow.delay = std::chrono::milliseconds(150);
    server.on("GET", "/slow", slow);
    server.on("GET", "/fast", ScriptedReply::json(200, R"({"result":"fast"})"));

    QNetworkAccessManager nam;
    QStringList order;
    auto fetch = [&](QString path) -> QCoro::Task<void> {
        auto [status, body] = co_await send(nam, QNetworkRequest(QUrl(server.baseUrl() + path)), "GET", {});
        Q_UNUSED(status);
        order.append(QString::fromUtf8(body));
    };
    // A task starts running when called, so the slow request goes out first, and only its 150 ms
    // delay lets the fast reply overtake it.
    auto first = fetch("slow");
    auto second = fetch("fast");
    ASSERT_TRUE(waitUntil([&] { return order.size() == 2; }));
    EXPECT_EQ(order, QStringList({R"({"result":"fast"})", R"({"result":"slow"})"}));

    const auto [status, body] = runTask(send(nam, QNetworkRequest(QUrl(server.baseUrl() + "other")), "GET", {}));
    EXPECT_EQ(status, 500);
    // The slow, the fast and the unscripted request: one without a route is recorded too.
    EXPECT_EQ(server.requests().size(), 3);
}

TEST(RunTask, FailsATaskThatOutlivesItsLimitAndPassesExceptionsOn)
{
    // It outlives the limit, then ends: what it writes after the throw lands in live memory, and nothing is left
    // behind at exit.
    bool ended = false;
    auto late = [&]() -> QCoro::Task<int> {
        co_await QCoro::sleepFor(std::chrono::milliseconds(300));
        ended = true;
        co_return 1;
    };
    // The limit of 50 ms strikes well before the 300 ms sleep is over, so `ended` is still false
    // just after the throw.
    EXPECT_THROW(runTask(late(), std::chrono::milliseconds(50)), TaskTimeout);
    EXPECT_FALSE(ended);
    EXPECT_TRUE(waitUntil([&] { return ended; }));

    auto throws = []() -> QCoro::Task<void> {
        throw std::runtime_error("boom");
        // Never reached, but it makes the lambda a coroutine, so the exception travels inside the
        // task to runTask instead of leaving the call.
        co_return;
    };
    EXPECT_THROW(runTask(throws()), std::runtime_error);
}
