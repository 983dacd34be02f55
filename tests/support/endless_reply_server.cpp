#include "support/endless_reply_server.h"

#include <QEventLoop>
#include <QFile>
#include <QHostAddress>

#include <unistd.h>

#include <algorithm>

namespace pos::test {

GzipBomb::GzipBomb()
{
    // The gzip header (deflate, no name, no time), then one fixed-code block that never ends: a blank, then copies of
    // the byte before, the longest a copy can be (length code 285, distance code 0).
    m_pending = QByteArray::fromHex("1f8b08000000000000ff");
    bits(0, 1);
    bits(1, 2);
    huffman(0x30 + ' ', 8);
    m_inflated = 1;
}

void GzipBomb::bits(quint32 value, int count)
{
    m_bits |= quint64(value) << m_bitCount;
    m_bitCount += count;
    while (m_bitCount >= 8) {
        m_pending += char(m_bits & 0xff);
        m_bits >>= 8;
        m_bitCount -= 8;
    }
}

void GzipBomb::huffman(quint32 code, int count)
{
    // Huffman codes go out from their first bit, the reverse of every other field.
    quint32 reversed = 0;
    for (int i = 0; i < count; ++i)
        reversed = (reversed << 1) | ((code >> i) & 1);
    bits(reversed, count);
}

QByteArray GzipBomb::next(qint64 bytes)
{
    while (m_pending.size() < bytes) {
        huffman(0xC5, 8);
        huffman(0, 5);
        m_inflated += 258;
    }
    QByteArray out = m_pending.left(bytes);
    m_pending.remove(0, bytes);
    return out;
}

EndlessReplyServer::EndlessReplyServer(qint64 bodyBytes, qint64 chunkBytes, Body body)
    : m_bodyBytes(bodyBytes)
    , m_chunkBytes(chunkBytes)
    , m_body(body)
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
    QObject::connect(socket, &QTcpSocket::bytesWritten, &m_server, [this] {
        if (m_replying)
            pump();
    });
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
    m_client->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n");
    if (m_body == Body::gzipBomb)
        m_client->write("Content-Encoding: gzip\r\n");
    m_client->write("Transfer-Encoding: chunked\r\n\r\n");
    m_pump.start(1);
}

void EndlessReplyServer::pump()
{
    // The body goes out in pieces of 64 KB with little held unsent, whatever the size of its chunks: the server
    // shares the process with the client, and what it holds must stay out of what a test measures of the client.
    constexpr qint64 kPiece = 64 * 1024;
    static const QByteArray blanks(kPiece, ' ');
    while (m_client && m_client->state() == QAbstractSocket::ConnectedState && m_client->bytesToWrite() < 4 * kPiece) {
        if (m_chunkLeft == 0) {
            if (m_bodyBytes >= 0 && m_sent >= m_bodyBytes) {
                // Silent from here on, the body unfinished and the connection open.
                m_pump.stop();
                return;
            }
            const qint64 size = m_bodyBytes < 0 ? m_chunkBytes : std::min(m_chunkBytes, m_bodyBytes - m_sent);
            m_client->write((m_sent > 0 ? QByteArray("\r\n") : QByteArray()) + QByteArray::number(size, 16) + "\r\n");
            m_chunkLeft = size;
        }
        const qint64 piece = std::min(kPiece, m_chunkLeft);
        if (m_body == Body::gzipBomb)
            m_client->write(m_bomb.next(piece));
        else
            m_client->write(blanks.constData(), piece);
        m_chunkLeft -= piece;
        m_sent += piece;
    }
}

FloodingReplyServer::FloodingReplyServer(qint64 chunkBytes)
    : m_chunkBytes(chunkBytes)
{
    m_thread.start();
    m_context.moveToThread(&m_thread);
}

FloodingReplyServer::~FloodingReplyServer()
{
    QMetaObject::invokeMethod(
        &m_context, [this] { delete m_server; }, Qt::BlockingQueuedConnection);
    m_thread.quit();
    m_thread.wait();
}

quint16 FloodingReplyServer::start()
{
    QMetaObject::invokeMethod(
        &m_context,
        [this] {
            m_server = new EndlessReplyServer(-1, m_chunkBytes);
            m_port = m_server->start();
        },
        Qt::BlockingQueuedConnection);
    return m_port;
}

QString FloodingReplyServer::baseUrl() const
{
    return QStringLiteral("http://127.0.0.1:%1/").arg(m_port);
}

qint64 FloodingReplyServer::sent() const
{
    return m_server ? m_server->sent() : 0;
}

bool FloodingReplyServer::hungUp() const
{
    return m_server && m_server->hungUp();
}

qint64 residentBytes()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields.at(1).toLongLong() * sysconf(_SC_PAGESIZE) : 0;
}

qint64 spinWatchingMemory(const std::function<bool()> &done, qint64 ceiling, std::chrono::milliseconds limit)
{
    const qint64 before = residentBytes();
    qint64 growth = 0;
    QEventLoop loop;
    QTimer sample;
    sample.setInterval(1);
    QObject::connect(&sample, &QTimer::timeout, &loop, [&] {
        growth = std::max(growth, residentBytes() - before);
        if (done() || growth > ceiling)
            loop.quit();
    });
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
    sample.start();
    deadline.start(limit);
    loop.exec();
    return std::max(growth, residentBytes() - before);
}

} // namespace pos::test
