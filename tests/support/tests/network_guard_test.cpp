#include "support/network_guard.h"
#include "support/recording_http_server.h"

#include <QCoroNetworkReply>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTcpSocket>

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

using namespace pos::test;

namespace {

// Runs one GET to its end and answers its network error.
QNetworkReply::NetworkError getOnce(QNetworkAccessManager &nam, const QString &address)
{
    QNetworkReply *reply = nam.get(QNetworkRequest(QUrl(address)));
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    if (!reply->isFinished())
        loop.exec();
    const QNetworkReply::NetworkError error = reply->error();
    reply->deleteLater();
    return error;
}

} // namespace

TEST(NetworkGuard, TellsLoopbackPeersFromEveryOtherHost)
{
    for (const char *host : {"127.0.0.1", "127.0.0.53", "localhost", "LOCALHOST", "::1", "[::1]"})
        EXPECT_TRUE(isLoopbackPeer(QString::fromLatin1(host))) << host;
    for (const char *host : {"192.168.1.13", "10.0.0.1", "cdn.example.test", "127.0.0.1.example.com", "0.0.0.0", ""})
        EXPECT_FALSE(isLoopbackPeer(QString::fromLatin1(host))) << host;
}

TEST(NetworkGuard, LoopbackRequestsGoThroughAndAnyOtherHostFailsTheTestAndIsRefusedLocally)
{
    RecordingHttpServer server;
    ASSERT_NE(server.start(), 0);
    server.on("GET", "/picture.png", ScriptedReply::json(200, R"({"result":"ok"})"));
    QNetworkAccessManager nam;
    EXPECT_EQ(getOnce(nam, server.baseUrl() + "picture.png"), QNetworkReply::NoError);
    EXPECT_EQ(server.requests().size(), 1);

    // A picture on a web host: the test is failed and the request ends at a refusing loopback port.
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    EXPECT_NONFATAL_FAILURE_ON_ALL_THREADS(error = getOnce(nam, QStringLiteral("https://cdn.example.test/store.png")),
                                           "tests may only connect to 127.0.0.1");
    EXPECT_NE(error, QNetworkReply::NoError);
    EXPECT_NE(error, QNetworkReply::HostNotFoundError); // no name was looked up

    // A raw socket to the stores' LAN printer address never leaves the machine either.
    QTcpSocket socket;
    EXPECT_NONFATAL_FAILURE_ON_ALL_THREADS(socket.connectToHost(QStringLiteral("192.168.1.13"), 9100),
                                           "tests may only connect to 127.0.0.1");
    socket.waitForConnected(2000);
    EXPECT_NE(socket.state(), QAbstractSocket::ConnectedState);
}
