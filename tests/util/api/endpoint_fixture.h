#pragma once

// The set-up shared by the endpoint tests: the isolated set-up (an isolated home folder and environment, no secret
// service so the staff token reads as none, no signed-in cloud user) with its API server, and a second loopback
// server standing in for the dedicated server.
// Each test runs real endpoint operations through the real request core and checks what reached which server.

#include "support/isolated/isolated_test.h"
#include "support/recording_http_server.h"
#include "util/api/api_response.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include "model/json_fwd.h"
#include <QCoroTask>
#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace pos::test {

// The store id and search text the endpoint tests send: both need percent-encoding in a path or a query.
inline const QString kStoreId = QStringLiteral("store&1");
inline const QString kEncodedStoreId = QStringLiteral("store%261");
inline const QString kSearch = QStringLiteral("a&b=c#d/e f");

// Which loopback server received a call.
enum class Server { none, api, dedicated };

const char *serverName(Server server);

// One operation's request as it arrived, the server that got it, and the operation's result.
struct RecordedCall
{
    Server server = Server::none;
    RecordedRequest request;
    ApiResponse response;
};

// What a row expects of a request's body.
struct ExpectedBody
{
    enum class Kind { none, exact, keys };

    Kind kind = Kind::none;
    QByteArray json;  // Kind::exact: the body text, byte for byte (compact, keys in order)
    QStringList keys; // Kind::keys: the top-level keys of the body object, in order

    // No body at all (GET).
    static ExpectedBody none() { return {}; }
    static ExpectedBody exact(const QByteArray &json) { return {Kind::exact, json, {}}; }
    // The value's compact text, as the request core writes it.
    static ExpectedBody exactJson(const Json &json);
    static ExpectedBody keysInOrder(const QStringList &keys) { return {Kind::keys, {}, keys}; }
};

using QueryItems = QList<QPair<QString, QString>>;

// One row of a wire-format table.
struct WireCase
{
    QString name;
    std::function<QCoro::Task<ApiResponse>()> call;
    QString method;   // "GET", "POST", ...
    Server server;    // the server the call must reach
    QString path;     // as sent, still percent-encoded, without the leading "/"
    QueryItems query; // decoded values, in order; empty when the path has no query
    ExpectedBody body;
};

class EndpointTest : public IsolatedTest
{
protected:
    void SetUp() override;

    // Runs one operation to completion and returns the one request it sent. A call that reaches no server or more
    // than one request fails the test (the result then names Server::none). Exceptions of the call pass through.
    RecordedCall callAndRecord(const std::function<QCoro::Task<ApiResponse>()> &call);

    // Runs the row's operation and checks method, server, path, query and body. Every query item must be sent as
    // "key=value", an empty value as "key=".
    void expectWire(const WireCase &row);
    void expectWireTable(const std::vector<WireCase> &rows);

    RecordingHttpServer dedicatedServer;
};

// The top-level keys of a JSON object's text, in order; empty when it is no object.
QStringList bodyKeys(const QByteArray &json);

} // namespace pos::test
