/*
 * Accepts client connections and gives each a session that cuts the incoming bytes into whole
 * requests. For each request the session asks the proxy which fault applies and has it recorded,
 * then sends the request upstream on a new socket and collects the whole answer before any of it
 * goes back. Rules, their use counts and the request log belong to the proxy and are shared by its
 * sessions. Everything runs from socket signals and timers, so an event loop must be turning.
 */
#include "fault_proxy.h"

#include <QHostAddress>
#include <QPointer>
#include <QTcpSocket>
#include <QTimer>

#include <sys/socket.h>

#include <functional>

namespace pos::test {

namespace {

// The method is compared without regard to case, but the path text must match case and may also be
// found in the query.
bool matchesRule(const FaultRule &rule, const QString &method, const QString &path)
{
    const bool methodMatches = rule.method.isEmpty() || rule.method == QLatin1String("*") ||
                               rule.method.compare(method, Qt::CaseInsensitive) == 0;
    return methodMatches && (rule.pathContains.isEmpty() || path.contains(rule.pathContains));
}

// The request head with its Connection header replaced by "close": the upstream then ends each answer by closing,
// whatever framing it uses, and the proxy reads it to its end.
QByteArray closingHead(const QByteArray &head)
{
    QList<QByteArray> lines = head.split('\n');
    QByteArray out;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QByteArray line = lines.at(i);
        if (line.endsWith('\r'))
            line.chop(1);
        // The blank line that ends the head is dropped here, because the new Connection header has
        // to go in before it.
        if (line.isEmpty())
            continue;
        if (i > 0 && line.toLower().startsWith("connection:"))
            continue;
        out += line + "\r\n";
    }
    out += "Connection: close\r\n\r\n";
    return out;
}

void resetSocket(QTcpSocket *socket)
{
    // A zero linger turns the close into a reset.
    const struct linger noLinger
    {
        1, 0
    };
    ::setsockopt(int(socket->socketDescriptor()), SOL_SOCKET, SO_LINGER, &noLinger, sizeof noLinger);
    // The option must be set before this call, since abort() gives up the descriptor.
    socket->abort();
}

} // namespace

// One client connection: its requests are read one at a time, each sent upstream on a connection of its own.
class FaultProxySession : public QObject
{
public:
    // The session is a child of the client socket and its upstream sockets are children of the
    // session, so deleting the client ends all of them, including requests still under way.
    FaultProxySession(FaultProxy *proxy, QTcpSocket *client)
        : QObject(client)
        , m_proxy(proxy)
        , m_client(client)
    {
        connect(client, &QTcpSocket::readyRead, this, [this] { readRequests(); });
        // Deletion is put off because a reset in handle() emits disconnected while readRequests()
        // is still running on this session.
        connect(client, &QTcpSocket::disconnected, client, &QObject::deleteLater);
    }

private:
    // Runs when bytes arrive and again after an answer is written. Bytes that come while a request
    // is under way just wait in m_buffer.
    void readRequests()
    {
        m_buffer += m_client->readAll();
        while (!m_busy) {
            const qsizetype headEnd = m_buffer.indexOf("\r\n\r\n");
            if (headEnd < 0)
                return;
            const QByteArray head = m_buffer.left(headEnd + 4);
            qint64 length = 0;
            for (const QByteArray &line : head.split('\n')) {
                const QByteArray lower = line.trimmed().toLower();
                if (lower.startsWith("content-length:"))
                    length = lower.mid(15).trimmed().toLongLong();
            }
            // With the blank line at offset 96 and a Content-Length of 20, the request is whole at
            // 96 + 4 + 20 = 120 bytes. Without that header the body counts as empty.
            if (m_buffer.size() < headEnd + 4 + length)
                return;
            const QByteArray body = m_buffer.mid(headEnd + 4, length);
            m_buffer.remove(0, headEnd + 4 + length);
            handle(head, body);
        }
    }

    void handle(const QByteArray &head, const QByteArray &body)
    {
        const QList<QByteArray> requestLine = head.left(head.indexOf('\r')).split(' ');
        ProxiedRequest request;
        request.method = QString::fromLatin1(requestLine.value(0));
        request.path = QString::fromLatin1(requestLine.value(1));
        std::chrono::milliseconds delay{0};
        // Asking uses up one of the matching rule's times, so it must happen once per request. The
        // request is then recorded before it is acted on, so requestSeen goes out before anything
        // reaches the upstream.
        request.fault = m_proxy->faultFor(request.method, request.path, delay);
        m_proxy->record(request);

        const QByteArray upstreamBytes = closingHead(head) + body;
        QPointer<QTcpSocket> client = m_client;
        switch (request.fault) {
        case NetworkFault::resetBeforeForward:
            resetSocket(m_client);
            return;
        case NetworkFault::delay:
            m_busy = true;
            // The wait is the whole fault, so the request then goes on as a normal one. If the
            // client leaves first, the timer goes with the session and nothing is forwarded.
            QTimer::singleShot(delay, this, [this, upstreamBytes] { forward(upstreamBytes, NetworkFault::none); });
            return;
        case NetworkFault::deliverTwice:
            // Only the first copy's answer clears m_busy, so the client's next request may go
            // upstream while the second copy is still unanswered.
            m_busy = true;
            forward(upstreamBytes, NetworkFault::none);
            // The second copy's answer goes nowhere.
            sendUpstream(upstreamBytes, [](const QByteArray &) {});
            return;
        default:
            // The remaining faults concern the answer, so forward() applies them once it has come.
            m_busy = true;
            forward(upstreamBytes, request.fault);
            return;
        }
    }

    void forward(const QByteArray &bytes, NetworkFault fault)
    {
        QPointer<QTcpSocket> client = m_client;
        sendUpstream(bytes, [this, client, fault](const QByteArray &answer) {
            // Deleting the client deletes this session too, so neither may be touched once the
            // pointer is null.
            if (!client)
                return;
            switch (fault) {
            case NetworkFault::dropAnswer:
                // Both closing faults leave m_busy set, so requests already buffered are not
                // handled while the connection closes.
                client->disconnectFromHost();
                return;
            case NetworkFault::closeAfterFirstByte:
                client->write(answer.left(1));
                client->flush();
                client->disconnectFromHost();
                return;
            default:
                break;
            }
            client->write(answer);
            // Must come before readRequests(), whose loop does not run while this is set.
            m_busy = false;
            // The next request the client sent meanwhile, if any.
            readRequests();
        });
    }

    // Calls `done` once, when the answer is complete, the upstream closes or an error occurs.
    // After a failure it gets whatever had arrived, possibly nothing.
    void sendUpstream(const QByteArray &bytes, std::function<void(const QByteArray &)> done)
    {
        auto *upstream = new QTcpSocket(this);
        auto answer = std::make_shared<QByteArray>();
        // Shared by the copies of `end` held by three connections, since one failure can bring
        // both an error and a disconnect.
        auto finished = std::make_shared<bool>(false);
        auto end = [upstream, answer, done, finished] {
            if (*finished)
                return;
            *finished = true;
            // This drops the signal connections, not the network one, so that abort() cannot call
            // `end` again.
            upstream->disconnect();
            upstream->abort();
            upstream->deleteLater();
            done(*answer);
        };
        connect(upstream, &QTcpSocket::connected, upstream, [upstream, bytes] { upstream->write(bytes); });
        connect(upstream, &QTcpSocket::readyRead, upstream, [upstream, answer, end] {
            *answer += upstream->readAll();
            if (answerComplete(*answer))
                end();
        });
        connect(upstream, &QTcpSocket::disconnected, upstream, end);
        connect(upstream, &QTcpSocket::errorOccurred, upstream, [end](QAbstractSocket::SocketError) { end(); });
        upstream->connectToHost(QHostAddress::LocalHost, m_proxy->m_upstreamPort);
    }

    // Whether `answer` holds a whole HTTP answer: its head and the body its Content-Length or chunks say. One
    // framed otherwise ends when the upstream closes.
    static bool answerComplete(const QByteArray &answer)
    {
        const qsizetype headEnd = answer.indexOf("\r\n\r\n");
        if (headEnd < 0)
            return false;
        const QByteArray head = answer.left(headEnd).toLower();
        const QByteArray body = answer.mid(headEnd + 4);
        for (const QByteArray &line : head.split('\n')) {
            const QByteArray field = line.trimmed();
            // The first framing header found decides. An answer to HEAD may announce a length with
            // no body; it then ends when the upstream closes.
            if (field.startsWith("content-length:"))
                return body.size() >= field.mid(15).trimmed().toLongLong();
            if (field.startsWith("transfer-encoding:") && field.contains("chunked"))
                return body.endsWith("0\r\n\r\n");
        }
        // 1xx, 204 and 304 have no body.
        const QByteArray status = head.mid(head.indexOf(' ') + 1, 3);
        return status.startsWith('1') || status == "204" || status == "304";
    }

    FaultProxy *m_proxy;
    QTcpSocket *m_client;
    QByteArray m_buffer;
    // Set while a request is under way, so that answers go back in the order of the requests.
    bool m_busy = false;
};

FaultProxy::FaultProxy(quint16 upstreamPort, QObject *parent)
    : QObject(parent)
    , m_upstreamPort(upstreamPort)
{
    connect(&m_server, &QTcpServer::newConnection, this, [this] {
        // One signal may stand for several waiting connections, so all are taken.
        while (QTcpSocket *client = m_server.nextPendingConnection())
            new FaultProxySession(this, client);
    });
}

// When already listening, it keeps the current port and ignores the argument.
quint16 FaultProxy::start(quint16 port)
{
    if (!m_server.isListening() && !m_server.listen(QHostAddress::LocalHost, port))
        return 0;
    return m_server.serverPort();
}

quint16 FaultProxy::port() const
{
    return m_server.serverPort();
}

QString FaultProxy::baseUrl() const
{
    return QStringLiteral("http://127.0.0.1:%1/").arg(port());
}

void FaultProxy::addRule(const FaultRule &rule)
{
    m_rules.append(rule);
    // m_used runs parallel to m_rules by index, so both must grow and be cleared together.
    m_used.append(0);
}

void FaultProxy::clearRules()
{
    // The request log is kept, so count() still includes requests from before the clearing.
    m_rules.clear();
    m_used.clear();
}

int FaultProxy::count(const QString &method, const QString &pathContains) const
{
    int n = 0;
    // Unlike in a rule, the method must match exactly here and "*" is no wildcard; an empty path
    // text matches every path.
    for (const ProxiedRequest &request : m_requests)
        n += request.method == method && request.path.contains(pathContains) ? 1 : 0;
    return n;
}

NetworkFault FaultProxy::faultFor(const QString &method, const QString &path, std::chrono::milliseconds &delay)
{
    for (qsizetype i = 0; i < m_rules.size(); ++i) {
        const FaultRule &rule = m_rules.at(i);
        // With times = 2 a rule serves its first two matches, then is passed over and later rules
        // get their turn. `delay` is written only when a rule matches.
        if ((rule.times >= 0 && m_used.at(i) >= rule.times) || !matchesRule(rule, method, path))
            continue;
        ++m_used[i];
        delay = rule.delay;
        return rule.fault;
    }
    return NetworkFault::none;
}

void FaultProxy::record(const ProxiedRequest &request)
{
    // Appended before the signal, so that a directly connected slot already finds it in
    // requests().
    m_requests.append(request);
    emit requestSeen(request);
}

} // namespace pos::test
