/*
 * Takes print jobs over loopback TCP and writes the bytes of each connection to one file,
 * unparsed. The end of a connection marks the end of its document: bytes collect in memory while
 * the socket is open and are saved when it disconnects. Everything is driven by socket signals, so
 * a running event loop is needed after listen().
 */
#include "loopback_printer.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QLoggingCategory>
#include <QTcpSocket>

#include <memory>

Q_LOGGING_CATEGORY(lcSandboxPrinter, "pos.sandbox.printer")

namespace pos::sandbox {

namespace {
// A receipt or label is a few kilobytes; anything far larger is not a document.
constexpr qint64 kMaxDocumentBytes = 8 * 1024 * 1024;
} // namespace

LoopbackPrinter::LoopbackPrinter(QString outputDir, QObject *parent)
    : QObject(parent)
    , m_outputDir(std::move(outputDir))
{
    connect(&m_server, &QTcpServer::newConnection, this, &LoopbackPrinter::accept);
}

quint16 LoopbackPrinter::listen(quint16 port)
{
    QDir().mkpath(m_outputDir);
    if (!m_server.listen(QHostAddress::LocalHost, port))
        return 0;
    return m_server.serverPort();
}

quint16 LoopbackPrinter::port() const
{
    return m_server.serverPort();
}

void LoopbackPrinter::accept()
{
    // One newConnection signal can stand for several waiting sockets, so the queue is emptied each
    // time.
    while (QTcpSocket *socket = m_server.nextPendingConnection()) {
        if (!socket->peerAddress().isLoopback()) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        auto bytes = std::make_shared<QByteArray>();
        connect(socket, &QTcpSocket::readyRead, socket, [socket, bytes] {
            bytes->append(socket->readAll());
            // Aborting also emits disconnected; the handler below then sees the same oversized
            // buffer and drops it.
            if (bytes->size() > kMaxDocumentBytes)
                socket->abort();
        });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket, bytes] {
            bytes->append(socket->readAll());
            socket->deleteLater();
            // A connection that sent nothing, such as a port probe, leaves no file.
            if (bytes->isEmpty() || bytes->size() > kMaxDocumentBytes)
                return;
            // The counter keeps names apart when two documents end in the same millisecond.
            const QString name = QStringLiteral("%1/print-%2-%3.bin")
                                     .arg(m_outputDir)
                                     .arg(QDateTime::currentMSecsSinceEpoch())
                                     .arg(++m_saved);
            QFile file(name);
            if (!file.open(QIODevice::WriteOnly) || file.write(*bytes) != bytes->size()) {
                qCWarning(lcSandboxPrinter) << "Could not save a printed document to" << name;
                return;
            }
            qCInfo(lcSandboxPrinter).noquote() << "Printed" << bytes->size() << "bytes to" << name;
            emit documentSaved(name);
        });
    }
}

} // namespace pos::sandbox
