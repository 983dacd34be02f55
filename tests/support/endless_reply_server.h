#pragma once

// A loopback server whose reply never ends: once a request has come in whole, it answers 200 with a chunked JSON
// body that it never finishes. It sends the first `bodyBytes` of that body as fast as the client takes them in, then
// nothing more, holding the connection open: a client that keeps to its reply-size limit hangs up by itself as soon
// as it holds more than the limit; one without a limit waits for the rest forever. For the clients' reply-size limit.
//
// The server falls silent instead of sending for ever so that what a test checks is exact: how far an endless
// stream runs ahead of the client depends on the socket buffers, which the kernel grows to tens of megabytes when
// the client's network thread is slow to read (a loaded machine).

#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <functional>

namespace pos::test {

// The reply-size limit (POS_MAX_REPLY_BYTES) the tests of the limit set: 1 MB.
inline constexpr qint64 kTestReplyLimit = 1 << 20;
// The limit the tests of compressed replies set: 16 MB, past the 10 MB from which Qt's own check of compressed
// replies looks at their ratio, so that what ends such a reply is the limit and never that check.
inline constexpr qint64 kTestInflatedLimit = 16 << 20;

// An endless gzip body: one blank, then copies of it, 258 at a time, for as long as it is asked for. It inflates to
// about 159 times its size (1 MB to 159 MB), well past the ratio at which Qt's own check of compressed replies trips.
class GzipBomb
{
public:
    GzipBomb();
    // The next `bytes` bytes of the body (the gzip header first).
    QByteArray next(qint64 bytes);
    // How many bytes the body sent so far inflates to.
    qint64 inflated() const { return m_inflated; }

private:
    void bits(quint32 value, int count);
    void huffman(quint32 code, int count);

    QByteArray m_pending;
    quint64 m_bits = 0;
    int m_bitCount = 0;
    qint64 m_inflated = 0;
};

class EndlessReplyServer
{
public:
    enum class Body { blanks, gzipBomb };

    // `bodyBytes`: how much of the body is sent before the server falls silent, one byte past the tests' limit unless
    // told; a negative figure sends for as long as the client stays. `chunkBytes`: the size of each piece. `body`:
    // blanks, or a gzip body (Content-Encoding: gzip) that inflates without end.
    explicit EndlessReplyServer(qint64 bodyBytes = kTestReplyLimit + 1, qint64 chunkBytes = 64 * 1024,
                                Body body = Body::blanks);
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
    const qint64 m_bodyBytes;
    const qint64 m_chunkBytes;
    const Body m_body;
    GzipBomb m_bomb;
    // What is left to send of the chunk begun.
    qint64 m_chunkLeft = 0;
    std::atomic<qint64> m_sent = 0;
    std::atomic<bool> m_hungUp = false;
};

// A peer that floods: from a thread of its own, so that it sends whatever the client's thread is doing, it answers
// with a chunked body that never ends, in pieces of `chunkBytes`, as fast as the client's side takes them in, until
// the client hangs up.
class FloodingReplyServer
{
public:
    explicit FloodingReplyServer(qint64 chunkBytes = 1 << 20);
    ~FloodingReplyServer();

    quint16 start();
    QString baseUrl() const;
    qint64 sent() const;
    bool hungUp() const;

private:
    const qint64 m_chunkBytes;
    QThread m_thread;
    QObject m_context;
    EndlessReplyServer *m_server = nullptr;
    quint16 m_port = 0;
};

// The process's resident memory now, in bytes.
qint64 residentBytes();

// Spins the event loop until `done` holds, the process's resident memory has grown by more than `ceiling` over what
// it was at the call, or `limit` passes; returns the largest growth seen (sampled every millisecond).
qint64 spinWatchingMemory(const std::function<bool()> &done, qint64 ceiling,
                          std::chrono::milliseconds limit = std::chrono::seconds(30));

} // namespace pos::test
