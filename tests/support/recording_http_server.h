#pragma once

// A loopback HTTP server for tests: it listens on 127.0.0.1 on an ephemeral port, records every request it
// receives, and answers each with the reply the test scripted for its method and path (or the default reply).

#include <QAbstractHttpServer>
#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>

#include <chrono>
#include <functional>

namespace pos::test {

struct RecordedRequest
{
    QString method; // "GET", "POST", ...
    QString path;   // as sent, still percent-encoded
    QString query;  // as sent, still percent-encoded, without "?"
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;

    // The value of a header (case-insensitive name); empty when absent.
    QByteArray header(const QByteArray &name) const;
    bool hasHeader(const QByteArray &name) const;
    // The query's values in order, each percent-decoded, as key/value pairs.
    QList<QPair<QString, QString>> queryItems() const;
};

struct ScriptedReply
{
    int status = 200;
    QByteArray body = R"({"result":null})";
    QByteArray contentType = "application/json";
    QList<QPair<QByteArray, QByteArray>> headers;
    // Answer only after this long (tests of replies that arrive out of order).
    std::chrono::milliseconds delay{0};

    static ScriptedReply json(int status, const QByteArray &body);
};

class RecordingHttpServer : public QAbstractHttpServer
{
    Q_OBJECT
public:
    using Handler = std::function<ScriptedReply(const RecordedRequest &)>;

    explicit RecordingHttpServer(QObject *parent = nullptr);

    // Starts listening on 127.0.0.1; returns the port (0 on failure).
    quint16 start();
    quint16 port() const { return m_port; }
    // "http://127.0.0.1:<port>/"
    QString baseUrl() const;

    // Scripts the reply for a method ("GET", or "*" for any) and an encoded path ("/a/b"). Later scripts for the
    // same route replace earlier ones.
    void on(const QString &method, const QString &path, const ScriptedReply &reply);
    void on(const QString &method, const QString &path, Handler handler);
    // Replies to successive requests of the route in turn; the last one repeats.
    void onSequence(const QString &method, const QString &path, QList<ScriptedReply> replies);
    void setDefaultReply(const ScriptedReply &reply);

    const QList<RecordedRequest> &requests() const { return m_requests; }
    void clearRequests() { m_requests.clear(); }
    // Spins the event loop until at least `count` requests have arrived.
    bool waitForRequests(int count, std::chrono::milliseconds limit = std::chrono::seconds(10));

signals:
    void requestRecorded(const pos::test::RecordedRequest &request);

protected:
    bool handleRequest(const QHttpServerRequest &request, QTcpSocket *socket) override;
    void missingHandler(const QHttpServerRequest &request, QTcpSocket *socket) override;

private:
    struct Route
    {
        QString method;
        QString path;
        Handler handler;
    };

    ScriptedReply replyFor(const RecordedRequest &request);

    QList<Route> m_routes;
    ScriptedReply m_default;
    QList<RecordedRequest> m_requests;
    quint16 m_port = 0;
};

} // namespace pos::test
