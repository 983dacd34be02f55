#pragma once

// A loopback HTTP/1.1 proxy that plays a flaky shop network between a client and a loopback server. It reads each
// request the client sends, and by the first rule that matches it (method and a text in the path) delays it, drops
// the answer after forwarding, resets the connection before forwarding, closes after the first byte of the answer,
// or delivers the request twice at once. Each request goes upstream on a connection of its own.

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QTcpServer>

#include <chrono>

namespace pos::test {

enum class NetworkFault {
    none,
    delay,               // forward after `delay`, answer as it came
    dropAnswer,          // forward, receive the answer, then close the client's connection without a byte of it
    resetBeforeForward,  // reset the client's connection (TCP RST) without forwarding anything
    closeAfterFirstByte, // forward, then send the answer's first byte and close
    deliverTwice,        // forward the request twice at once; the client gets the first answer
};

struct FaultRule
{
    QString method;       // "POST", ... ("*" or empty: any)
    QString pathContains; // empty: any path
    NetworkFault fault = NetworkFault::none;
    int times = 1; // how many matching requests it applies to; < 0: all of them
    std::chrono::milliseconds delay{0};
};

struct ProxiedRequest
{
    QString method;
    QString path; // with its query, as sent
    NetworkFault fault = NetworkFault::none;
};

class FaultProxy : public QObject
{
    Q_OBJECT
public:
    // Forwards to 127.0.0.1:`upstreamPort`.
    explicit FaultProxy(quint16 upstreamPort, QObject *parent = nullptr);

    // Listens on 127.0.0.1 (an ephemeral port unless one is given); returns the port, 0 on failure.
    quint16 start(quint16 port = 0);
    quint16 port() const;
    // "http://127.0.0.1:<port>/"
    QString baseUrl() const;

    // Rules are tried in the order added; a spent one (times reached) no longer matches.
    void addRule(const FaultRule &rule);
    void clearRules();

    // Every request the client sent, in order, with the fault it met.
    const QList<ProxiedRequest> &requests() const { return m_requests; }
    // How many of the client's requests matched method and path (each counted once, even when delivered twice).
    int count(const QString &method, const QString &pathContains) const;

signals:
    void requestSeen(const pos::test::ProxiedRequest &request);

private:
    friend class FaultProxySession;
    NetworkFault faultFor(const QString &method, const QString &path, std::chrono::milliseconds &delay);
    void record(const ProxiedRequest &request);

    QTcpServer m_server;
    quint16 m_upstreamPort;
    QList<FaultRule> m_rules;
    QList<int> m_used;
    QList<ProxiedRequest> m_requests;
};

} // namespace pos::test
