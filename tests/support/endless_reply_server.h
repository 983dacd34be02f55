#pragma once

// A loopback server whose reply never ends: once a request has come in whole, it answers 200 with a chunked JSON
// body and keeps sending chunks as fast as the client takes them in, until the client hangs up. For the clients'
// reply-size limit.

#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

namespace pos::test {

class EndlessReplyServer
{
public:
    EndlessReplyServer();
    ~EndlessReplyServer();

    // Starts listening on 127.0.0.1; returns the port (0 on failure).
    quint16 start();
    quint16 port() const { return m_server.serverPort(); }
    // "http://127.0.0.1:<port>/"
    QString baseUrl() const;

    // Body bytes sent so far, and whether the client has hung up.
    qint64 sent() const { return m_sent; }
    bool hungUp() const { return m_hungUp; }

private:
    void accept();
    void readRequest();
    void pump();

    QTcpServer m_server;
    QPointer<QTcpSocket> m_client;
    QByteArray m_request;
    bool m_replying = false;
    QTimer m_pump;
    qint64 m_sent = 0;
    bool m_hungUp = false;
};

} // namespace pos::test
