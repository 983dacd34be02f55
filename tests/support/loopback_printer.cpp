/*
 * Accepts raw TCP connections on loopback and keeps what each sender wrote. Each socket fills a
 * buffer of its own, which is copied to m_closed on disconnect; waitForConnections spins the event
 * loop until that list is long enough. The free functions supply a port with no listener and a
 * host check that fails the running test.
 */
#include "support/loopback_printer.h"

#include "support/run_task.h"

#include <QHostAddress>
#include <QTcpSocket>

#include <gtest/gtest.h>

namespace pos::test {

LoopbackPrinter::LoopbackPrinter(QObject *parent)
    : QObject(parent)
{
    if (!m_server.listen(QHostAddress::LocalHost, 0))
        ADD_FAILURE() << "The loopback printer could not listen: " << m_server.errorString().toStdString();
    connect(&m_server, &QTcpServer::newConnection, this, [this] {
        // One signal may stand for several pending connections, so the queue is emptied each time.
        while (QTcpSocket *socket = m_server.nextPendingConnection()) {
            socket->setParent(this);
            // Shared by the two handlers below; the disconnect handler frees it after copying it
            // to m_closed.
            auto *received = new QByteArray;
            connect(socket, &QTcpSocket::readyRead, socket,
                    [socket, received] { received->append(socket->readAll()); });
            connect(socket, &QTcpSocket::disconnected, this, [this, socket, received] {
                // Takes the bytes still unread at disconnect, so the entry is complete before it
                // is counted.
                received->append(socket->readAll());
                m_closed.append(*received);
                delete received;
                socket->deleteLater();
            });
        }
    });
}

int LoopbackPrinter::port() const
{
    return m_server.serverPort();
}

bool LoopbackPrinter::waitForConnections(int count, std::chrono::milliseconds limit)
{
    return waitUntil([this, count] { return m_closed.size() >= count; }, limit);
}

int refusedLoopbackPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const int port = probe.serverPort();
    probe.close();
    return port;
}

bool loopbackOnlyPrinterGuard(const QString &host, int port)
{
    // Only literal addresses parse, with no lookup, so the name "localhost" gives a null address
    // and is refused here.
    const QHostAddress address(host);
    if (!address.isNull() && address.isLoopback())
        return true;
    ADD_FAILURE() << "A test tried to reach a printer at " << host.toStdString() << ":" << port
                  << "; tests may only connect to 127.0.0.1";
    return false;
}

} // namespace pos::test
