/*
 * Decides, for each proxy query Qt makes, whether a connection may go out. A loopback peer gets no
 * proxy; any other peer records a test failure and gets an HTTP proxy on a closed loopback port.
 * That port is picked once, when the guard is installed.
 */
#include "network_guard.h"

#include <QHostAddress>
#include <QNetworkProxy>
#include <QNetworkProxyFactory>
#include <QTcpServer>

#include <gtest/gtest.h>

namespace pos::test {

namespace {

class LoopbackOnlyProxyFactory : public QNetworkProxyFactory
{
public:
    explicit LoopbackOnlyProxyFactory(quint16 refusingPort)
        : m_refusingPort(refusingPort)
    {
    }

    QList<QNetworkProxy> queryProxy(const QNetworkProxyQuery &query) override
    {
        const QString host = query.peerHostName();
        // Local sockets and listening servers name no peer.
        if (host.isEmpty() || isLoopbackPeer(host))
            return {QNetworkProxy(QNetworkProxy::NoProxy)};
        ADD_FAILURE() << "A test tried to reach " << host.toStdString() << ":" << query.peerPort() << " ("
                      << query.url().toString().toStdString() << "); tests may only connect to 127.0.0.1";
        // With an HTTP proxy the client connects to the proxy first and leaves the host name to
        // it, so the attempt ends at the closed port.
        return {QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"), m_refusingPort)};
    }

private:
    quint16 m_refusingPort;
};

quint16 refusingPort()
{
    // Port 0 lets the system choose a free port; closing the probe leaves nothing listening on it.
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    return port;
}

} // namespace

bool isLoopbackPeer(const QString &host)
{
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    QString bare = host;
    // An IPv6 host may come in URL form: "[::1]" has 5 characters, and the 3 from index 1 give
    // "::1".
    if (bare.startsWith(QLatin1Char('[')) && bare.endsWith(QLatin1Char(']')))
        bare = bare.mid(1, bare.size() - 2);
    const QHostAddress address(bare);
    return !address.isNull() && address.isLoopback();
}

void installLoopbackOnlyNetworkGuard()
{
    // The factory is owned by Qt from here on.
    QNetworkProxyFactory::setApplicationProxyFactory(new LoopbackOnlyProxyFactory(refusingPort()));
}

} // namespace pos::test
