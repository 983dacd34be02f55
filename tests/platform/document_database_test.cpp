// The document database client against a loopback server speaking the REST protocol: the value encoding, the
// credential, addresses built from untrusted ids, errors, and the polling listener's reporting rules.
// The same client against the real emulator: tests/platform_firestore.

#include "platform/document_database.h"
#include "platform/document_listener.h"

#include "support/endless_reply_server.h"
#include "support/recording_http_server.h"
#include "support/run_task.h"

#include "model/json.h"
#include <gtest/gtest.h>

#include <QScopeGuard>
#include <QTcpServer>

#include <cmath>
#include <limits>

namespace pos {
namespace {

using test::RecordingHttpServer;
using test::runTask;
using test::ScriptedReply;

// Path of the document root as the server sees it. Tests append either a method such as
// ":batchGet" or a document path, so one spelling serves both routing and the address checks.
const QString kDocs = QStringLiteral("/v1/projects/demo/databases/(default)/documents");

// Wraps fields in the one-element array a batchGet answers with when the document exists. The
// fields must already be in the typed wire form, such as {"stringValue": "A"}; nothing is encoded
// here.
QByteArray foundReply(const QString &path, const Json &fields)
{
    const Json reply = Json::array(
        {{{"found",
           {{"name", "projects/demo/databases/(default)/documents/" + path.toStdString()}, {"fields", fields}}}}});
    return QByteArray::fromStdString(reply.dump());
}

// Each test gets its own server, so recorded requests and scripted replies never carry over from
// one test to the next.
class DocumentDatabaseTest : public ::testing::Test
{
protected:
    // A port of 0 means the server did not start. The fatal assertion makes GoogleTest skip the
    // test body, which would otherwise talk to nothing.
    void SetUp() override { ASSERT_NE(server.start(), 0); }

    // Builds a client for project "demo" aimed at the loopback server. With no argument the token
    // provider stays empty, which suits the tests that are not about credentials.
    RestDocumentDatabase database(IdTokenProvider token = {})
    {
        DocumentDatabaseOptions options;
        options.projectId = QStringLiteral("demo");
        // The client adds "projects/demo/..." to this address, which yields the paths that start
        // with kDocs.
        options.serviceUrl = server.baseUrl() + QStringLiteral("v1/");
        options.idToken = std::move(token);
        return RestDocumentDatabase(options);
    }

    RecordingHttpServer server;
};

TEST(DocumentValueTest, DecodesEveryTypedValueIntoPlainJson)
{
    // Integers travel as strings in this protocol. 9007199254740993 is 2^53 + 1, the first whole
    // number a double cannot hold, so a decoder that went through a double would return ...992.
    const Json fields = Json::parse(R"({
        "text": {"stringValue": "Till 1"},
        "count": {"integerValue": "9007199254740993"},
        "negative": {"integerValue": "-4"},
        "price": {"doubleValue": 2.5},
        "whole": {"doubleValue": 5},
        "notANumber": {"doubleValue": "NaN"},
        "infinite": {"doubleValue": "-Infinity"},
        "flag": {"booleanValue": false},
        "nothing": {"nullValue": null},
        "at": {"timestampValue": "2024-01-02T03:04:05.678901234Z"},
        "atOffset": {"timestampValue": "2024-01-02T05:04:05+02:00"},
        "store": {"referenceValue": "projects/p/databases/(default)/documents/Store/s1"},
        "where": {"geoPointValue": {"latitude": 51.5}},
        "blob": {"bytesValue": "AAEC"},
        "empty": {"mapValue": {}},
        "none": {"arrayValue": {}},
        "nested": {"mapValue": {"fields": {"list": {"arrayValue": {"values": [{"integerValue": "1"},
                                                                              {"stringValue": "x"}]}}}}}
    })");
    const Json data = document_value::decodeFields(fields);

    EXPECT_EQ(data["text"], "Till 1");
    ASSERT_TRUE(data["count"].is_number_integer());
    EXPECT_EQ(data["count"].get<qint64>(), 9007199254740993LL); // beyond a double's exact range
    EXPECT_EQ(data["negative"].get<qint64>(), -4);
    EXPECT_TRUE(data["price"].is_number_float());
    EXPECT_TRUE(data["whole"].is_number_float()) << "a real stays a real even when it is whole";
    // NaN is unequal to itself, so an equality check could not pass here.
    EXPECT_TRUE(std::isnan(data["notANumber"].get<double>()));
    EXPECT_EQ(data["infinite"].get<double>(), -std::numeric_limits<double>::infinity());
    EXPECT_EQ(data["flag"], false);
    EXPECT_TRUE(data["nothing"].is_null());
    // The fraction .678901234 keeps its first three digits: 1704164645 seconds become
    // 1704164645678 milliseconds.
    EXPECT_EQ(data["at"].get<qint64>(), 1704164645678) << "nanoseconds are truncated to the millisecond";
    // 05:04:05 at +02:00 is 03:04:05 UTC, the same second as above, here without a fraction.
    EXPECT_EQ(data["atOffset"].get<qint64>(), 1704164645000);
    // A reference is cut down to the path after "documents/", even though it names project "p" and
    // not the client's own.
    EXPECT_EQ(data["store"], "Store/s1");
    // The input has no longitude, so the decoder has to supply 0.0 for the missing coordinate.
    EXPECT_EQ(data["where"], Json::parse(R"({"latitude": 51.5, "longitude": 0.0})"));
    // Bytes stay as their base64 text; they are not unpacked.
    EXPECT_EQ(data["blob"], "AAEC");
    // A map without "fields" and an array without "values" are how empty ones arrive, so neither
    // counts as an error.
    EXPECT_EQ(data["empty"], Json::object());
    EXPECT_EQ(data["none"], Json::array());
    EXPECT_EQ(data["nested"], Json::parse(R"({"list": [1, "x"]})"));
}

TEST(DocumentValueTest, EncodesIntegersAndRealsApart)
{
    // The parser stores 3 as an integer and 3.0 as a real, and the encoder picks the wire type
    // from that stored type, not from whether the number is whole.
    const Json data = Json::parse(R"({"n": 3, "r": 3.0, "big": 9007199254740993, "list": [true, null],
                                                      "map": {"k": "v"}})");
    const Json fields = document_value::encodeFields(data);
    EXPECT_EQ(fields["n"], Json::parse(R"({"integerValue": "3"})"));
    EXPECT_EQ(fields["r"], Json::parse(R"({"doubleValue": 3.0})"));
    EXPECT_EQ(fields["big"], Json::parse(R"({"integerValue": "9007199254740993"})"));
    EXPECT_EQ(fields["list"],
              Json::parse(R"({"arrayValue": {"values": [{"booleanValue": true}, {"nullValue": null}]}})"));
    EXPECT_EQ(fields["map"], Json::parse(R"({"mapValue": {"fields": {"k": {"stringValue": "v"}}}})"));
    // JSON has no literal for NaN, so it has to travel as a string inside doubleValue.
    EXPECT_EQ(document_value::encode(std::numeric_limits<double>::quiet_NaN()),
              Json::parse(R"({"doubleValue": "NaN"})"));
    // The round trip alone would not prove that types survive, because Json compares 3 and 3.0 as
    // equal. The checks on the wire form above cover that.
    EXPECT_EQ(document_value::decodeFields(fields), data);
}

TEST(DocumentValueTest, RefusesValuesItCannotRead)
{
    // One input for each way to fail: trailing characters after a number, text that is no date, a
    // day February 2024 does not have, a flag given as text, an unknown type, a value with no type
    // wrapper, and an array whose values are no list.
    for (const char *bad : {R"({"integerValue": "12x"})", R"({"timestampValue": "yesterday"})",
                            R"({"timestampValue": "2024-02-30T00:00:00Z"})", R"({"booleanValue": "true"})",
                            R"({"fancyValue": 1})", R"("plain")", R"({"arrayValue": {"values": 3}})"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(document_value::decode(Json::parse(bad)), CloudError);
    }
    // The top level of a document must be an object, since its fields need names.
    EXPECT_THROW(document_value::encodeFields(Json::array()), CloudError);
}

TEST_F(DocumentDatabaseTest, SendsTheSignedInUsersTokenToTheCloudService)
{
    server.on(QStringLiteral("POST"), kDocs + QStringLiteral(":batchGet"),
              ScriptedReply::json(200, foundReply(QStringLiteral("Terminal/t1"), {{"name", {{"stringValue", "A"}}}})));
    // The provider is a coroutine, so the client has to await the token before it can send the
    // request.
    RestDocumentDatabase db = database([]() -> QCoro::Task<QString> { co_return QStringLiteral("id-token-1"); });

    const DocumentSnapshot snapshot = runTask(db.getDocument(QStringLiteral("Terminal/t1")));

    ASSERT_EQ(server.requests().size(), 1);
    EXPECT_EQ(server.requests()[0].header("Authorization"), "Bearer id-token-1");
    const auto body = Json::parse(server.requests()[0].body.toStdString());
    // A single read is a batchGet with one entry, and that entry is the full resource name, not
    // the short path the caller passed.
    EXPECT_EQ(body["documents"][0], "projects/demo/databases/(default)/documents/Terminal/t1");
    EXPECT_TRUE(snapshot.exists());
    // The id is only the last segment of the path "Terminal/t1".
    EXPECT_EQ(snapshot.id(), "t1");
    EXPECT_EQ(snapshot.data()["name"], "A");
}

TEST_F(DocumentDatabaseTest, SendsNoCredentialWhenNobodyIsSignedIn)
{
    // A document that does not exist is still a 200 reply, with "missing" in place of "found". It
    // must give an empty snapshot and not an error.
    server.on(QStringLiteral("POST"), kDocs + QStringLiteral(":batchGet"),
              ScriptedReply::json(200, R"([{"missing": "projects/demo/databases/(default)/documents/Terminal/t9"}])"));
    RestDocumentDatabase db = database([]() -> QCoro::Task<QString> { co_return QString(); });

    const DocumentSnapshot snapshot = runTask(db.getDocument(QStringLiteral("Terminal/t9")));

    ASSERT_EQ(server.requests().size(), 1);
    // An empty token must leave the header out altogether; a bare "Bearer " would still count as a
    // credential.
    EXPECT_FALSE(server.requests()[0].hasHeader("Authorization"));
    EXPECT_FALSE(snapshot.exists());
    EXPECT_EQ(snapshot.path(), "Terminal/t9");
}

TEST_F(DocumentDatabaseTest, EncodesIdsIntoTheAddressAndRefusesPathsThatLeaveTheirCollection)
{
    // A default reply answers whatever address arrives, so a wrongly encoded path shows up in the
    // recorded request below and not as an unanswered route.
    server.setDefaultReply(ScriptedReply::json(
        200, R"({"name": "projects/demo/databases/(default)/documents/Job/a b?c&d", "fields": {}})"));
    RestDocumentDatabase db = database();

    runTask(db.setDocument(QStringLiteral("Job/a b?c&d"), Json::object()));
    ASSERT_EQ(server.requests().size(), 1);
    EXPECT_EQ(server.requests()[0].method, "PATCH");
    // Space, question mark and ampersand become %20, %3F and %26. Left raw, the question mark
    // would end the path and turn "c&d" into a query, which the next check on the query rules out.
    EXPECT_EQ(server.requests()[0].path, kDocs + QStringLiteral("/Job/a%20b%3Fc%26d"));
    EXPECT_TRUE(server.requests()[0].query.isEmpty());

    // "Job/.." and "Job/../Staff/s1" have an even number of segments, as a document path should,
    // so counting segments is not enough to refuse them. The others have an empty segment, lack an
    // id or are empty.
    for (const char *path : {"Job/..", "Job/../Staff/s1", "Job//x", "Job", "/Job/x", ""}) {
        SCOPED_TRACE(path);
        EXPECT_THROW(runTask(db.getDocument(QString::fromUtf8(path))), CloudError);
    }
    EXPECT_EQ(server.requests().size(), 1) << "an invalid path is refused before any request";
}

TEST_F(DocumentDatabaseTest, ReportsTheServicesErrorAndMalformedReplies)
{
    const QString batchGet = kDocs + QStringLiteral(":batchGet");
    RestDocumentDatabase db = database();

    // The error's code comes from "status" and its text from "message" in the body, not from the
    // HTTP number 403.
    server.on(QStringLiteral("POST"), batchGet,
              ScriptedReply::json(403, R"({"error": {"code": 403, "message": "Missing or insufficient permissions.",
                                                     "status": "PERMISSION_DENIED"}})"));
    try {
        runTask(db.getDocument(QStringLiteral("Store/s1")));
        FAIL() << "no error";
    } catch (const CloudError &error) {
        EXPECT_EQ(error.code(), "PERMISSION_DENIED");
        EXPECT_EQ(error.message(), "Missing or insufficient permissions.");
    }

    // All four arrive with status 200, so only the body can give them away: no JSON at all, an
    // object where an array belongs, a found document without a name, and a field of an unknown
    // type.
    for (const QByteArray &body :
         {QByteArray("<html>busy</html>"), QByteArray(R"({"found": 1})"), QByteArray(R"([{"found": {"fields": {}}}])"),
          QByteArray(R"([{"found": {"name": "projects/demo/databases/(default)/documents/S/1",
                                                             "fields": {"x": {"strangeValue": 1}}}}])")}) {
        SCOPED_TRACE(body.toStdString());
        // Sets the reply for the same route again on each turn; the loop relies on the newest one
        // replacing the 403 above.
        server.on(QStringLiteral("POST"), batchGet, ScriptedReply::json(200, body));
        try {
            runTask(db.getDocument(QStringLiteral("Store/s1")));
            FAIL() << "no error";
        } catch (const CloudError &error) {
            EXPECT_EQ(error.code(), "malformed-reply");
        }
    }
}

TEST_F(DocumentDatabaseTest, RefusesADocumentNestedTooDeepBeforeDecodingIt)
{
    // A list in a list 100,000 times: decoding, copying or writing it would recurse once per level.
    QByteArray value;
    // Written as text because a Json value this deep would itself recurse. Each turn opens three
    // JSON levels (object, object, array), so the body is about 300,000 levels deep, far beyond
    // the 512 allowed.
    for (int i = 0; i < 100000; ++i)
        value += R"({"arrayValue":{"values":[)";
    value += R"({"nullValue":null})";
    for (int i = 0; i < 100000; ++i)
        value += "]}}";
    const QByteArray body = R"([{"found": {"name": "projects/demo/databases/(default)/documents/Store/s1",
                                          "fields": {"deep": )" +
                            value + "}}}]";
    server.on(QStringLiteral("POST"), kDocs + QStringLiteral(":batchGet"), ScriptedReply::json(200, body));
    RestDocumentDatabase db = database();
    try {
        runTask(db.getDocument(QStringLiteral("Store/s1")));
        FAIL() << "no error";
    } catch (const CloudError &error) {
        EXPECT_EQ(error.code(), "malformed-reply");
        EXPECT_TRUE(error.message().contains(QStringLiteral("nested deeper than 512 levels"))) << error.what();
    }
}

// A reply whose body never ends is dropped at the reply limit instead of growing memory without bound; a compressed
// one at the limit counted after decompression, never left waiting.
TEST_F(DocumentDatabaseTest, AReplyThatNeverEndsIsAbortedAtTheSizeLimit)
{
    // Each case pairs a body with the limit it must hit and the exact message, whose size in MB
    // follows from that limit.
    const struct
    {
        test::EndlessReplyServer::Body body;
        qint64 limit;
        const char *message;
    } cases[] = {
        {test::EndlessReplyServer::Body::blanks, test::kTestReplyLimit,
         "The server's reply is larger than 1 MB and was not read"},
        {test::EndlessReplyServer::Body::gzipBomb, test::kTestInflatedLimit,
         "The server's reply is larger than 16 MB and was not read"},
    };
    for (const auto &c : cases) {
        // The limit comes from the environment and is set before the client exists. The guard
        // unsets it at the end of each turn, also when an assertion leaves the test early, so
        // later tests run with the normal limit.
        qputenv("POS_MAX_REPLY_BYTES", QByteArray::number(c.limit));
        const auto restore = qScopeGuard([] { qunsetenv("POS_MAX_REPLY_BYTES"); });
        // Past the limit (the bomb's 1 MB inflates to 159 MB), then silence.
        test::EndlessReplyServer endless(c.body == test::EndlessReplyServer::Body::blanks ? c.limit + 1 : 1 << 20,
                                         64 * 1024, c.body);
        ASSERT_NE(endless.start(), 0);
        DocumentDatabaseOptions options;
        // The options are filled in by hand because database() would point the client at the
        // recording server.
        options.projectId = QStringLiteral("demo");
        options.serviceUrl = endless.baseUrl() + QStringLiteral("v1/");
        RestDocumentDatabase db(options);
        try {
            runTask(db.getDocument(QStringLiteral("Store/s1")));
            // ADD_FAILURE does not return, unlike FAIL, so the hang-up check and the second case
            // still run.
            ADD_FAILURE() << "no error";
        } catch (const CloudError &error) {
            EXPECT_EQ(error.code(), "reply-too-large");
            EXPECT_EQ(error.message(), QString::fromUtf8(c.message));
        }
        // It hung up once past the limit, without the rest of the body: it never held more.
        EXPECT_TRUE(test::waitUntil([&] { return endless.hungUp(); }));
    }
}

TEST_F(DocumentDatabaseTest, ARequestOnTheWireWhenTheDatabaseClosesEndsWithAnError)
{
    // A server that takes the request and never answers.
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
    DocumentDatabaseOptions options;
    options.projectId = QStringLiteral("demo");
    options.serviceUrl = QStringLiteral("http://127.0.0.1:%1/v1/").arg(silent.serverPort());
    // Held by pointer so that the test can destroy the client while its request is still open.
    auto db = std::make_unique<RestDocumentDatabase>(options);

    bool ended = false;
    QString code;
    // The coroutine reaches its captures through this lambda object, so the lambda needs a name
    // that outlives the task. Called as a temporary, it would leave the captures dangling after
    // the first suspension.
    auto read = [&]() -> QCoro::Task<void> {
        try {
            co_await db->getDocument(QStringLiteral("Store/s1"));
        } catch (const CloudError &error) {
            code = error.code();
        }
        ended = true;
    };
    // A QCoro task starts at once and runs to its first suspension, so the request is on its way
    // before the wait below begins.
    auto task = read();
    ASSERT_TRUE(test::waitUntil([&] { return silent.hasPendingConnections(); }));
    // No event loop runs between this and the checks, so the destructor itself has to end the
    // pending read and resume the coroutine.
    db.reset();
    EXPECT_TRUE(ended) << "the read waits for ever on a reply deleted with its manager";
    EXPECT_EQ(code, "network-error");
}

TEST_F(DocumentDatabaseTest, WritesAStructuredQuery)
{
    // The parent document is part of the address. An entry with only a readTime is how a query
    // without matches is answered, and it must not become a row.
    server.on(QStringLiteral("POST"), kDocs + QStringLiteral("/Store/s1:runQuery"),
              ScriptedReply::json(200, R"([{"readTime": "2024-01-01T00:00:00Z"}])"));
    RestDocumentDatabase db = database();

    // "Notes" is a collection below the parent Store/s1, so its name goes into the body and the
    // parent into the address.
    DocumentQuery query(QStringLiteral("Notes"));
    query.parent = QStringLiteral("Store/s1");
    query.where(QStringLiteral("status"), FieldOperator::in, Json::array({"open", "held"}))
        .where(QStringLiteral("closedAt"), FieldOperator::equal, JsonValue())
        .where(QStringLiteral("my field"), FieldOperator::greaterThan, Json(2.5))
        .orderedBy(QStringLiteral("createdAt"), SortDirection::descending)
        .limitedTo(10)
        .startingAfter(QueryCursor{{Json(1700000000000LL)}, QStringLiteral("Store/s1/Notes/n7")});
    const QList<DocumentSnapshot> rows = runTask(db.runQuery(query));

    EXPECT_TRUE(rows.isEmpty());
    ASSERT_EQ(server.requests().size(), 1);
    const auto sent = Json::parse(server.requests()[0].body.toStdString())["structuredQuery"];
    EXPECT_EQ(sent["from"], Json::parse(R"([{"collectionId": "Notes"}])"));
    EXPECT_EQ(sent["where"], Json::parse(R"({"compositeFilter": {"op": "AND", "filters": [
        {"fieldFilter": {"field": {"fieldPath": "status"}, "op": "IN",
                         "value": {"arrayValue": {"values": [{"stringValue": "open"}, {"stringValue": "held"}]}}}},
        {"unaryFilter": {"op": "IS_NULL", "field": {"fieldPath": "closedAt"}}},
        {"fieldFilter": {"field": {"fieldPath": "`my field`"}, "op": "GREATER_THAN", "value": {"doubleValue": 2.5}}}
    ]}})"));
    // The document name breaks ties, so the ordering gains __name__ in the same direction.
    EXPECT_EQ(sent["orderBy"], Json::parse(R"([
        {"field": {"fieldPath": "createdAt"}, "direction": "DESCENDING"},
        {"field": {"fieldPath": "__name__"}, "direction": "DESCENDING"}])"));
    // The cursor has one value for each ordering, in the same order: the time for createdAt, then
    // the document name for __name__. "before": false makes the page begin after that row and not
    // at it.
    EXPECT_EQ(sent["startAt"], Json::parse(R"({"values": [{"integerValue": "1700000000000"},
        {"referenceValue": "projects/demo/databases/(default)/documents/Store/s1/Notes/n7"}], "before": false})"));
    EXPECT_EQ(sent["limit"], 10);
}

// The listener against a scripted server: replies arrive in the order given, the last one repeating.
class PollingListenerTest : public DocumentDatabaseTest
{
protected:
    // The listener polls with ordinary single-document reads, so this is the one route its server
    // has to script.
    QString batchGet = kDocs + QStringLiteral(":batchGet");
};

TEST_F(PollingListenerTest, ReportsTheFirstStateThenOnlyRealChangesAndALastingFailureOnce)
{
    // Both states hold a NaN, which never equals itself. A plain comparison of the decoded data
    // would see a change at every poll.
    const Json a{{"inUseBy", {{"stringValue", "s1"}}}, {"cash", {{"doubleValue", "NaN"}}}};
    // The same document with its fields in another order.
    const Json aReordered{{"cash", {{"doubleValue", "NaN"}}}, {"inUseBy", {{"stringValue", "s1"}}}};
    const Json b{{"inUseBy", {{"stringValue", ""}}}, {"cash", {{"doubleValue", "NaN"}}}};
    const ScriptedReply failure =
        ScriptedReply::json(503, R"({"error": {"message": "Unavailable", "status": "UNAVAILABLE"}})");
    // The first reply gives report one. The two failures give a single error, and the reordered
    // fields give nothing because the content is unchanged. Then b gives report two and the
    // missing document report three, which repeats from there on.
    server.onSequence(
        QStringLiteral("POST"), batchGet,
        {ScriptedReply::json(200, foundReply(QStringLiteral("Terminal/t1"), a)), failure, failure,
         ScriptedReply::json(200, foundReply(QStringLiteral("Terminal/t1"), aReordered)),
         ScriptedReply::json(200, foundReply(QStringLiteral("Terminal/t1"), b)),
         ScriptedReply::json(200, R"([{"missing": "projects/demo/databases/(default)/documents/Terminal/t1"}])")});
    RestDocumentDatabase db = database();
    PollingDocumentListener listener(db, std::chrono::milliseconds(10));

    QList<DocumentSnapshot> reports;
    QStringList errors;
    // The handlers write to the lists by reference. Being declared after them, the subscription is
    // destroyed first, so no late report can reach a dead list.
    auto subscription = listener.listen(
        QStringLiteral("Terminal/t1"), [&](const DocumentSnapshot &s) { reports.append(s); },
        [&](const std::exception &e) { errors.append(QString::fromUtf8(e.what())); });
    EXPECT_TRUE(reports.isEmpty()) << "nothing is reported before the caller holds the subscription";

    ASSERT_TRUE(test::waitUntil([&] { return reports.size() >= 3; }));
    // Let the repeating last reply come a few more times.
    const qsizetype seen = server.requests().size();
    // Three further polls of the unchanged missing document must add no report; without this wait
    // the count below could pass too early.
    ASSERT_TRUE(test::waitUntil([&] { return server.requests().size() >= seen + 3; }));

    ASSERT_EQ(reports.size(), 3);
    EXPECT_EQ(reports[0].data()["inUseBy"], "s1");
    EXPECT_EQ(reports[1].data()["inUseBy"], "");
    EXPECT_FALSE(reports[2].exists());
    ASSERT_EQ(errors.size(), 1) << "a failure that lasts is reported once";
    EXPECT_TRUE(errors[0].contains(QStringLiteral("Unavailable")));
}

TEST_F(PollingListenerTest, StopsAtOnceWhenCancelledFromItsOwnHandler)
{
    // The counter makes every reply differ from the last, so each poll is a real change and only
    // cancelling can stop the reports.
    server.on(QStringLiteral("POST"), batchGet, [n = 0](const test::RecordedRequest &) mutable {
        return ScriptedReply::json(
            200, foundReply(QStringLiteral("Terminal/t1"), {{"n", {{"integerValue", std::to_string(++n)}}}}));
    });
    RestDocumentDatabase db = database();
    PollingDocumentListener listener(db, std::chrono::milliseconds(10));

    int reports = 0;
    // Declared before listen() so that the handler can reset it. This works only because no report
    // arrives before listen() has returned.
    std::unique_ptr<DocumentSubscription> subscription;
    subscription = listener.listen(QStringLiteral("Terminal/t1"), [&](const DocumentSnapshot &) {
        if (++reports == 2)
            subscription.reset(); // as a session does when it replaces its subscription
    });
    ASSERT_TRUE(test::waitUntil([&] { return reports == 2; }));
    const qsizetype requests = server.requests().size();
    // 200 ms is some twenty polling intervals, so a poll that survived the cancellation would show
    // up as a new request.
    EXPECT_FALSE(test::waitUntil([&] { return server.requests().size() > requests; }, std::chrono::milliseconds(200)));
    EXPECT_EQ(reports, 2);
}

} // namespace
} // namespace pos
