/*
 * Turns each incoming request into a RecordedRequest, stores it, announces it by signal and then
 * answers it from the scripted routes. Fixed replies and reply sequences are both wrapped as
 * handlers, so replyFor has one kind of route to search and falls back to the default reply. A
 * reply with a delay is written later from a timer; the others are written at once. Everything
 * runs on the event loop, so a waiting test must keep it spinning, as waitForRequests does.
 */
#include "support/recording_http_server.h"

#include "support/run_task.h"

#include <QHostAddress>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QPointer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrlQuery>

#include <memory>

namespace pos::test {

namespace {

QString methodText(QHttpServerRequest::Method method)
{
    switch (method) {
    case QHttpServerRequest::Method::Get:
        return QStringLiteral("GET");
    case QHttpServerRequest::Method::Put:
        return QStringLiteral("PUT");
    case QHttpServerRequest::Method::Delete:
        return QStringLiteral("DELETE");
    case QHttpServerRequest::Method::Post:
        return QStringLiteral("POST");
    case QHttpServerRequest::Method::Head:
        return QStringLiteral("HEAD");
    case QHttpServerRequest::Method::Options:
        return QStringLiteral("OPTIONS");
    case QHttpServerRequest::Method::Patch:
        return QStringLiteral("PATCH");
    default:
        return QStringLiteral("OTHER");
    }
}

// The responder writes straight to the connection, so the order must be status line, headers,
// body. Content-Length comes from the actual body and tells the client where the reply ends.
void writeReply(QHttpServerResponder &responder, const ScriptedReply &reply)
{
    responder.writeStatusLine(static_cast<QHttpServerResponder::StatusCode>(reply.status));
    if (!reply.contentType.isEmpty())
        responder.writeHeader("Content-Type", reply.contentType);
    for (const auto &header : reply.headers)
        responder.writeHeader(header.first, header.second);
    responder.writeHeader("Content-Length", QByteArray::number(reply.body.size()));
    responder.writeBody(reply.body);
}

} // namespace

QByteArray RecordedRequest::header(const QByteArray &name) const
{
    // With a repeated header the first one received wins.
    for (const auto &h : headers) {
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return h.second;
    }
    return {};
}

bool RecordedRequest::hasHeader(const QByteArray &name) const
{
    for (const auto &h : headers) {
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

QList<QPair<QString, QString>> RecordedRequest::queryItems() const
{
    QList<QPair<QString, QString>> items;
    if (query.isEmpty())
        return items;
    for (const QString &part : query.split(QLatin1Char('&'))) {
        // Splits at the first "=" only: "a=b=c" gives key "a" and value "b=c", and "flag" gives
        // key "flag" with an empty value. A "+" stays a plus, since only percent escapes are
        // decoded.
        const qsizetype eq = part.indexOf(QLatin1Char('='));
        const QString key = eq < 0 ? part : part.left(eq);
        const QString value = eq < 0 ? QString() : part.mid(eq + 1);
        items.append({QUrl::fromPercentEncoding(key.toUtf8()), QUrl::fromPercentEncoding(value.toUtf8())});
    }
    return items;
}

ScriptedReply ScriptedReply::json(int status, const QByteArray &body)
{
    ScriptedReply reply;
    reply.status = status;
    reply.body = body;
    return reply;
}

RecordingHttpServer::RecordingHttpServer(QObject *parent)
    : QAbstractHttpServer(parent)
{
}

quint16 RecordingHttpServer::start()
{
    // Stays 0 when listening fails, which is how callers notice.
    m_port = listen(QHostAddress::LocalHost, 0);
    return m_port;
}

QString RecordingHttpServer::baseUrl() const
{
    return QStringLiteral("http://127.0.0.1:%1/").arg(m_port);
}

void RecordingHttpServer::on(const QString &method, const QString &path, const ScriptedReply &reply)
{
    on(method, path, [reply](const RecordedRequest &) { return reply; });
}

void RecordingHttpServer::on(const QString &method, const QString &path, Handler handler)
{
    // A replaced route keeps its place in the list, which matters because replyFor takes the first
    // match.
    for (Route &route : m_routes) {
        if (route.method == method && route.path == path) {
            route.handler = std::move(handler);
            return;
        }
    }
    m_routes.append({method, path, std::move(handler)});
}

void RecordingHttpServer::onSequence(const QString &method, const QString &path, QList<ScriptedReply> replies)
{
    // Held by shared pointer so that copies of the handler use up one common queue. With replies
    // A, B and C, five requests get A, B, C, C, C. An empty list answers with a plain
    // ScriptedReply, not with the default reply.
    auto queue = std::make_shared<QList<ScriptedReply>>(std::move(replies));
    on(method, path, [queue](const RecordedRequest &) {
        if (queue->isEmpty())
            return ScriptedReply{};
        if (queue->size() == 1)
            return queue->first();
        return queue->takeFirst();
    });
}

void RecordingHttpServer::setDefaultReply(const ScriptedReply &reply)
{
    m_default = reply;
}

bool RecordingHttpServer::waitForRequests(int count, std::chrono::milliseconds limit)
{
    // Counts every request since the last clearRequests(), whatever its route.
    return waitUntil([&] { return m_requests.size() >= count; }, limit);
}

ScriptedReply RecordingHttpServer::replyFor(const RecordedRequest &request)
{
    // The first match wins, so a "*" route scripted earlier hides a later "GET" route for the same
    // path. The query plays no part in the match.
    for (const Route &route : m_routes) {
        if ((route.method == QLatin1String("*") || route.method == request.method) && route.path == request.path)
            return route.handler(request);
    }
    return m_default;
}

bool RecordingHttpServer::handleRequest(const QHttpServerRequest &request, QTcpSocket *socket)
{
    RecordedRequest recorded;
    recorded.method = methodText(request.method());
    recorded.path = request.url().path(QUrl::FullyEncoded);
    recorded.query = request.url().query(QUrl::FullyEncoded);
    recorded.headers = request.headers();
    recorded.body = request.body();
    // Recorded before the reply is chosen, so a handler already finds its own request in
    // requests(), and a delayed reply does not hold up waitForRequests.
    m_requests.append(recorded);
    emit requestRecorded(recorded);

    const ScriptedReply reply = replyFor(recorded);
    if (reply.delay.count() <= 0) {
        QHttpServerResponder responder = makeResponder(request, socket);
        writeReply(responder, reply);
        return true;
    }
    // A responder can be moved but not copied; the shared pointer keeps the lambda copyable.
    auto responder = std::make_shared<QHttpServerResponder>(makeResponder(request, socket));
    // Becomes null if the socket is deleted during the delay, and the reply is then dropped.
    // Having the server as the timer's context likewise cancels the reply once the server is gone.
    QPointer<QTcpSocket> alive(socket);
    QTimer::singleShot(reply.delay, this, [responder, reply, alive]() mutable {
        if (alive)
            writeReply(*responder, reply);
    });
    return true;
}

// The base class requires this override, but handleRequest returns true on every path, so no
// request is left for it.
void RecordingHttpServer::missingHandler(const QHttpServerRequest &, QTcpSocket *) {}

} // namespace pos::test
