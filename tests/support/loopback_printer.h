#pragma once

// A raw-TCP printer on 127.0.0.1: accepts connections on a free port and records each connection's bytes, complete
// once the sender closes it.

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QTcpServer>

#include <chrono>

namespace pos::test {

class LoopbackPrinter : public QObject
{
    Q_OBJECT
public:
    explicit LoopbackPrinter(QObject *parent = nullptr);

    int port() const;
    // One entry per closed connection, in the order they closed.
    const QList<QByteArray> &connections() const { return m_closed; }
    // Spins the event loop until `count` connections have closed; false at the limit.
    bool waitForConnections(int count, std::chrono::milliseconds limit = std::chrono::seconds(10));

private:
    QTcpServer m_server;
    QList<QByteArray> m_closed;
};

// A port on 127.0.0.1 that refuses connections (bound, then released).
int refusedLoopbackPort();

// Allows printer connections only to loopback addresses: anything else fails the running test and is refused.
bool loopbackOnlyPrinterGuard(const QString &host, int port);

} // namespace pos::test
