#pragma once

// The set-up shared by the endpoint tests: two loopback servers standing in for the API host and the dedicated
// server, an isolated home folder, no secret service (the staff token reads as none) and no signed-in cloud user.
// Each test runs real endpoint operations through the real request core and checks what reached which server.

#include "platform/cloud_auth_rest.h"
#include "support/recording_http_server.h"
#include "util/api/api_response.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include "model/json_fwd.h"
#include <QCoroTask>
#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace pos::test {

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

class EndpointTest : public ::testing::Test
{
protected:
    EndpointTest();
    void SetUp() override;
    void TearDown() override;

    // Runs one operation to completion and returns the one request it sent. A call that reaches no server or more
    // than one request fails the test (the result then names Server::none). Exceptions of the call pass through.
    RecordedCall callAndRecord(const std::function<QCoro::Task<ApiResponse>()> &call);

    // Runs the row's operation and checks method, server, path, query and body. Every query item must be sent as
    // "key=value", an empty value as "key=".
    void expectWire(const WireCase &row);
    void expectWireTable(const std::vector<WireCase> &rows);

    QTemporaryDir home;
    RecordingHttpServer apiServer;
    RecordingHttpServer dedicatedServer;
    RestCloudAuth auth; // signed out, its session in memory only
};

// The top-level keys of a JSON object's text, in order; empty when it is no object.
QStringList bodyKeys(const QByteArray &json);

} // namespace pos::test
