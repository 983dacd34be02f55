#include "support/endless_reply_server.h"

#include <QHostAddress>

#include <algorithm>

namespace pos::test {

EndlessReplyServer::EndlessReplyServer(qint64 bodyBytes)
    : m_bodyBytes(bodyBytes)
{
    QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this] { accept(); });
    QObject::connect(&m_pump, &QTimer::timeout, &m_pump, [this] { pump(); });
}

EndlessReplyServer::~EndlessReplyServer()
{
    m_pump.stop();
    if (m_client)
        m_client->abort();
}

quint16 EndlessReplyServer::start()
{
    return m_server.listen(QHostAddress::LocalHost, 0) ? m_server.serverPort() : 0;
}

QString EndlessReplyServer::baseUrl() const
{
    return QStringLiteral("http://127.0.0.1:%1/").arg(port());
}

void EndlessReplyServer::accept()
{
    QTcpSocket *socket = m_server.nextPendingConnection();
    if (m_client) {
        // One client at a time is all a test needs.
        socket->abort();
        socket->deleteLater();
        return;
    }
    m_client = socket;
    QObject::connect(socket, &QTcpSocket::disconnected, &m_server, [this] {
        m_hungUp = true;
        m_pump.stop();
    });
    QObject::connect(socket, &QTcpSocket::readyRead, &m_server, [this] { readRequest(); });
    readRequest();
}

void EndlessReplyServer::readRequest()
{
    if (!m_client || m_replying)
        return;
    m_request += m_client->readAll();
    const qsizetype headEnd = m_request.indexOf("\r\n\r\n");
    if (headEnd < 0)
        return;
    // The body, when the request announces one, comes in whole before the answer starts.
    qsizetype length = 0;
    for (const QByteArray &line : m_request.left(headEnd).split('\n')) {
        const QByteArray header = line.trimmed();
        if (header.toLower().startsWith("content-length:"))
            length = header.mid(header.indexOf(':') + 1).trimmed().toLongLong();
    }
    if (m_request.size() < headEnd + 4 + length)
        return;
    m_replying = true;
    m_client->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nTransfer-Encoding: chunked\r\n\r\n");
    m_pump.start(1);
}

void EndlessReplyServer::pump()
{
    if (!m_client || m_client->state() != QAbstractSocket::ConnectedState || m_client->bytesToWrite() > (1 << 20))
        return;
    if (m_sent >= m_bodyBytes) {
        // Silent from here on, the body unfinished and the connection open.
        m_pump.stop();
        return;
    }
    const QByteArray chunk(qsizetype(std::min<qint64>(64 * 1024, m_bodyBytes - m_sent)), ' ');
    m_client->write(QByteArray::number(chunk.size(), 16) + "\r\n" + chunk + "\r\n");
    m_sent += chunk.size();
}

} // namespace pos::test
