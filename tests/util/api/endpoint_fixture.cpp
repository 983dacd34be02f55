/*
 * Runs endpoint operations against two loopback servers and compares the request that arrives with
 * an expected row. A table goes row by row through expectWire, which hands the row's call to
 * callAndRecord and then checks the recorded request part by part. callAndRecord empties both
 * servers' records first, so the counts it takes afterwards belong to that one call. SetUp has to
 * run before any of this, because it starts the dedicated server and puts its address in the
 * environment.
 */
#include "util/api/endpoint_fixture.h"

#include "emulators/auth_emulator.h"
#include "platform/cloud_auth.h"
#include "support/run_task.h"

#include <QStandardPaths>

#include "model/json.h"

namespace pos::test {

namespace {

// Forms that the test framework prints readably on a mismatch.
std::vector<std::pair<std::string, std::string>> printable(const QueryItems &items)
{
    std::vector<std::pair<std::string, std::string>> result;
    for (const auto &[key, value] : items)
        result.emplace_back(key.toStdString(), value.toStdString());
    return result;
}

std::vector<std::string> printable(const QStringList &texts)
{
    std::vector<std::string> result;
    for (const QString &text : texts)
        result.push_back(text.toStdString());
    return result;
}

} // namespace

const char *serverName(Server server)
{
    switch (server) {
    case Server::none:
        return "none";
    case Server::api:
        return "api";
    case Server::dedicated:
        return "dedicated";
    }
    return "?";
}

QStringList bodyKeys(const QByteArray &json)
{
    QStringList keys;
    // With exceptions turned off, malformed text gives a discarded value, which is no object, so
    // it ends in the same empty list as an array or a number.
    const auto value = Json::parse(json.toStdString(), nullptr, false);
    if (!value.is_object())
        return keys;
    for (auto it = value.begin(); it != value.end(); ++it)
        keys.append(QString::fromStdString(it.key()));
    return keys;
}

ExpectedBody ExpectedBody::exactJson(const Json &json)
{
    // An indent of -1 gives compact text, and the replace handler turns invalid UTF-8 into a
    // replacement character where the default would throw.
    return exact(QByteArray::fromStdString(json.dump(-1, ' ', false, Json::error_handler_t::replace)));
}

void EndpointTest::SetUp()
{
    IsolatedTest::SetUp();
    // A fatal assertion in the base set-up returns from that function alone, so the failure has to
    // be asked for here.
    if (HasFatalFailure())
        return;
    ASSERT_NE(dedicatedServer.start(), 0);
    setEnvironment("POS_DEDICATED_SERVER_URL", dedicatedServer.baseUrl().toUtf8());
}

RecordedCall EndpointTest::callAndRecord(const std::function<QCoro::Task<ApiResponse>()> &call)
{
    apiServer.clearRequests();
    dedicatedServer.clearRequests();
    RecordedCall recorded;
    recorded.response = runTask(call());
    const qsizetype onApi = apiServer.requests().size();
    const qsizetype onDedicated = dedicatedServer.requests().size();
    // Checking the sum also catches a call that reached both servers once: 1 + 1 is 2. The early
    // return keeps the response but leaves the server as none.
    if (onApi + onDedicated != 1) {
        ADD_FAILURE() << "expected one request, the API server got " << onApi << " and the dedicated server "
                      << onDedicated;
        return recorded;
    }
    recorded.server = onApi == 1 ? Server::api : Server::dedicated;
    recorded.request = onApi == 1 ? apiServer.requests().constFirst() : dedicatedServer.requests().constFirst();
    return recorded;
}

void EndpointTest::expectWire(const WireCase &row)
{
    SCOPED_TRACE(row.name.toStdString());
    RecordedCall recorded;
    try {
        recorded = callAndRecord(row.call);
    } catch (const std::exception &error) {
        ADD_FAILURE() << "the call threw: " << error.what();
        return;
    }
    // callAndRecord has already reported this failure, and comparing an empty request would only
    // add noise.
    if (recorded.server == Server::none)
        return;
    const RecordedRequest &request = recorded.request;
    EXPECT_EQ(request.method.toStdString(), row.method.toStdString());
    EXPECT_STREQ(serverName(recorded.server), serverName(row.server));
    EXPECT_EQ(request.path.toStdString(), "/" + row.path.toStdString());
    EXPECT_EQ(printable(request.queryItems()), printable(row.query))
        << "query as sent: " << request.query.toStdString();
    // Looks at the raw text, where "key" and "key=" still differ. Empty parts are skipped, so a
    // stray "&" is tolerated.
    for (const QString &item : request.query.split(QLatin1Char('&'), Qt::SkipEmptyParts))
        EXPECT_TRUE(item.contains(QLatin1Char('='))) << "query item without a value: " << item.toStdString();
    switch (row.body.kind) {
    case ExpectedBody::Kind::none:
        EXPECT_TRUE(request.body.isEmpty()) << request.body.toStdString();
        break;
    case ExpectedBody::Kind::exact:
        EXPECT_EQ(request.body.toStdString(), row.body.json.toStdString());
        break;
    case ExpectedBody::Kind::keys:
        EXPECT_EQ(printable(bodyKeys(request.body)), printable(row.body.keys)) << request.body.toStdString();
        break;
    }
}

void EndpointTest::expectWireTable(const std::vector<WireCase> &rows)
{
    for (const WireCase &row : rows)
        expectWire(row);
}

} // namespace pos::test
