// The document database client against the real Cloud Firestore emulator, which the CTest fixture
// "firestore_emulator" starts on a free port of 127.0.0.1. Each test works in its own project.

#include "emulators/firestore_emulator.h"
#include "platform/document_database.h"
#include "platform/document_listener.h"
#include "platform/live_query.h"

#include "support/counting_query_listener.h"
#include "support/fault_proxy.h"
#include "support/run_task.h"

#include "model/json.h"
#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QCoreApplication>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRandomGenerator>
#include <QUrl>
#include <QWidget>

namespace pos {
namespace {

using test::runTask;

// Equal whatever the key order.
::testing::AssertionResult sameJson(const Json &actual, const Json &expected)
{
    // Reparsing into nlohmann::json, whose objects keep their keys sorted, removes any difference
    // in key order. Array order still counts. Numbers compare by value, so 20 equals 20.0 here,
    // and a test that cares about integer or real must check the type itself.
    if (nlohmann::json::parse(actual.dump()) == nlohmann::json::parse(expected.dump()))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << actual.dump() << "\n  expected " << expected.dump();
}

// Keeps the order of the result, so comparing the returned list with a literal checks the sort
// order as well as the membership.
QStringList idsOf(const QList<DocumentSnapshot> &documents)
{
    QStringList ids;
    for (const DocumentSnapshot &d : documents)
        ids.append(d.id());
    return ids;
}

// Gives a test its own project on the emulator and a client bound to it. Documents left by another
// test, or by an earlier run against the same emulator, therefore stay out of its queries.
class EmulatorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        host = test::firestoreEmulatorHost();
        // A fatal failure here ends SetUp and makes GoogleTest skip the test body, but TearDown
        // still runs. That is why TearDown tests host again before it builds a URL.
        ASSERT_FALSE(host.isEmpty()) << "no emulator port in " << test::firestorePortFile().toStdString()
                                     << ": run these tests through ctest, whose fixture starts the emulator";
        const auto *info = ::testing::UnitTest::GetInstance()->current_test_info();
        // The test name is lowered and cut to 40 characters, then a number from 0 to 99999 is
        // added. ReportsAMissingDocument may become "t-reportsamissingdocument-4711". The random
        // part keeps repeated runs of one test apart.
        projectId = QStringLiteral("t-%1-%2")
                        .arg(QString::fromLatin1(info->name()).toLower().left(40))
                        .arg(QRandomGenerator::global()->generate() % 100000);
        DocumentDatabaseOptions options;
        options.projectId = projectId;
        options.emulatorHost = host;
        db = std::make_unique<RestDocumentDatabase>(options);
    }

    void TearDown() override
    {
        // Empty this test's project.
        if (host.isEmpty())
            return;
        QNetworkAccessManager network;
        // This path belongs to the emulator's own control interface, not to the Firestore API. One
        // DELETE clears the database of the project, so a test need not list what it wrote.
        QNetworkReply *reply = network.deleteResource(QNetworkRequest(QUrl(
            QStringLiteral("http://%1/emulator/v1/projects/%2/databases/(default)/documents").arg(host, projectId))));
        // The outcome is not asserted: a clean-up that fails does not turn a passed test into a
        // failed one, and the next test uses another project anyway.
        test::waitUntil([reply] { return reply->isFinished(); });
        delete reply;
    }

    // Writes a document of typed values straight through the REST protocol, as another client would.
    void writeTyped(const QString &path, const Json &fields)
    {
        QNetworkAccessManager network;
        QNetworkRequest request(QUrl(
            QStringLiteral("http://%1/v1/projects/%2/databases/(default)/documents/%3").arg(host, projectId, path)));
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
        // QNetworkAccessManager has no call for PATCH, hence the custom verb. In Firestore a PATCH
        // without an update mask creates the document or replaces it whole, so the fields given
        // here are the complete document.
        QNetworkReply *reply =
            network.sendCustomRequest(request, "PATCH", QByteArray::fromStdString(Json{{"fields", fields}}.dump()));
        // The assertion leaves just this helper on a timeout, not the calling test, which goes on
        // to its own checks.
        ASSERT_TRUE(test::waitUntil([reply] { return reply->isFinished(); }));
        EXPECT_EQ(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200)
            << reply->readAll().toStdString();
        delete reply;
    }

    QString host;
    QString projectId;
    // Built in SetUp once the host is known, so it stays null if SetUp fails before that.
    std::unique_ptr<RestDocumentDatabase> db;
};

// Goes round the client when writing, so that the reading side is checked against Firestore's
// typed form itself and not against whatever the client's own encoder produces.
TEST_F(EmulatorTest, ReadsEveryTypedValueAsPlainJson)
{
    // Integers travel as strings in this protocol, so "9100" must come back as a number. The
    // literal is split in two around the project id because a reference holds the full resource
    // name, which the client has to shorten to "Store/s1".
    writeTyped(QStringLiteral("Terminal/t1"), Json::parse(R"({
        "name": {"stringValue": "Front till"},
        "receiptThermalPrinterPort": {"integerValue": "9100"},
        "cashInTill": {"doubleValue": 125.5},
        "round": {"doubleValue": 20.0},
        "lock": {"booleanValue": true},
        "inUseBy": {"nullValue": null},
        "shiftStartTime": {"timestampValue": "2024-05-06T07:08:09.123456Z"},
        "storeRef": {"referenceValue": "projects/)" + projectId.toStdString() +
                                                          R"(/databases/(default)/documents/Store/s1"},
        "location": {"geoPointValue": {"latitude": 37.615223, "longitude": -122.389977}},
        "logo": {"bytesValue": "AAECAw=="},
        "deviceDetails": {"mapValue": {"fields": {"os": {"stringValue": "Windows"}, "build": {"integerValue": "22631"}}}},
        "profiles": {"arrayValue": {"values": [{"stringValue": "a"}, {"integerValue": "2"},
                                               {"mapValue": {"fields": {"x": {"booleanValue": false}}}}]}},
        "emptyMap": {"mapValue": {}},
        "emptyList": {"arrayValue": {}}
    })"));

    const DocumentSnapshot snapshot = runTask(db->getDocument(QStringLiteral("Terminal/t1")));

    ASSERT_TRUE(snapshot.exists());
    EXPECT_EQ(snapshot.id(), "t1");
    EXPECT_EQ(snapshot.path(), "Terminal/t1");
    // The timestamp becomes milliseconds since 1970 in UTC: 07:08:09.123456 on that day is
    // 1714979289123, with the last 456 microseconds dropped. Bytes stay as Base64 text. A map or
    // list sent without any content must come back as an empty object or array, not as null.
    EXPECT_TRUE(sameJson(snapshot.data(), Json::parse(R"({
        "name": "Front till", "receiptThermalPrinterPort": 9100, "cashInTill": 125.5, "round": 20.0, "lock": true,
        "inUseBy": null, "shiftStartTime": 1714979289123, "storeRef": "Store/s1",
        "location": {"latitude": 37.615223, "longitude": -122.389977}, "logo": "AAECAw==",
        "deviceDetails": {"os": "Windows", "build": 22631}, "profiles": ["a", 2, {"x": false}],
        "emptyMap": {}, "emptyList": []
    })")));
    // sameJson takes 9100 and 9100.0 as equal, so the kinds of number are checked apart from it.
    EXPECT_TRUE(snapshot.data()["receiptThermalPrinterPort"].is_number_integer());
    EXPECT_TRUE(snapshot.data()["round"].is_number_float());
}

TEST_F(EmulatorTest, ReportsAMissingDocument)
{
    // A missing document is an ordinary answer and not an error: the call returns a snapshot that
    // still knows the id from the requested path. Callers that need the document use requireExists
    // to turn its absence into an exception.
    const DocumentSnapshot snapshot = runTask(db->getDocument(QStringLiteral("Staff/nobody")));
    EXPECT_FALSE(snapshot.exists());
    EXPECT_EQ(snapshot.id(), "nobody");
    EXPECT_TRUE(snapshot.data().empty());
    EXPECT_THROW(snapshot.requireExists(), std::exception);
}

// Follows documents through the four kinds of write and reads back after them, because the
// snapshot returned by a write alone would not prove what the server stored.
TEST_F(EmulatorTest, WritesCreatesUpdatesAndDeletesDocuments)
{
    const Json store = Json::parse(R"({"name": "High Street", "barcodeSuffix": "HS", "decimal": 2,
        "taxRate": 20.0, "sessionTimeout": 300, "address": {"city": "Leeds", "line 1": "1 High St"}, "tags": ["a"]})");
    const DocumentSnapshot written = runTask(db->setDocument(QStringLiteral("Store/s1"), store));
    EXPECT_TRUE(sameJson(written.data(), store));

    const DocumentSnapshot read = runTask(db->getDocument(QStringLiteral("Store/s1")));
    EXPECT_TRUE(sameJson(read.data(), store));
    // The document went out through the client's encoder this time, so these two checks show that
    // 2 and 20.0 keep their kinds over a full round trip.
    EXPECT_TRUE(read.data()["decimal"].is_number_integer());
    EXPECT_TRUE(read.data()["taxRate"].is_number_float()) << "20.0 stays a real";

    // An update touches only the given fields, a field name with a space included.
    runTask(db->updateDocument(QStringLiteral("Store/s1"),
                               Json::parse(R"({"name": "Market Street", "opening hours": "9-5"})")));
    const DocumentSnapshot updated = runTask(db->getDocument(QStringLiteral("Store/s1")));
    // Starts from the stored document, so the comparison also fails if the update drops an
    // untouched field such as address or tags.
    Json expected = store;
    expected["name"] = "Market Street";
    expected["opening hours"] = "9-5";
    EXPECT_TRUE(sameJson(updated.data(), expected));

    // Caught by hand instead of with EXPECT_THROW so that the error code can be checked. Without
    // ADD_FAILURE an update that wrongly succeeds would pass unnoticed.
    try {
        runTask(db->updateDocument(QStringLiteral("Store/none"), Json{{"name", "x"}}));
        ADD_FAILURE() << "an update of a missing document succeeded";
    } catch (const CloudError &error) {
        EXPECT_EQ(error.code(), "NOT_FOUND");
    }
    // A plain PATCH in Firestore creates a document that is missing. Reading the path again shows
    // that the update insisted on an existing one.
    EXPECT_FALSE(runTask(db->getDocument(QStringLiteral("Store/none"))).exists())
        << "the failed update created nothing";

    const DocumentSnapshot staff =
        runTask(db->createDocument(QStringLiteral("Staff"), QStringLiteral("st1"), Json{{"name", "ANN"}}));
    EXPECT_EQ(staff.path(), "Staff/st1");
    // Create differs from set here: it refuses an id that is taken, where setDocument would
    // replace ANN with BOB.
    try {
        runTask(db->createDocument(QStringLiteral("Staff"), QStringLiteral("st1"), Json{{"name", "BOB"}}));
        ADD_FAILURE() << "a second create of the same id succeeded";
    } catch (const CloudError &error) {
        EXPECT_EQ(error.code(), "ALREADY_EXISTS");
    }
    // An empty id asks for a generated one. The caller learns it from the returned snapshot, whose
    // path is then good for the next read.
    const DocumentSnapshot generated =
        runTask(db->createDocument(QStringLiteral("Staff"), QString(), Json{{"name", "CAT"}}));
    EXPECT_FALSE(generated.id().isEmpty());
    EXPECT_EQ(runTask(db->getDocument(generated.path())).data()["name"], "CAT");

    runTask(db->deleteDocument(QStringLiteral("Staff/st1")));
    EXPECT_FALSE(runTask(db->getDocument(QStringLiteral("Staff/st1"))).exists());
}

// A write whose answer is lost is not sent again behind the caller's back: a document created with a generated id
// is created once, and the caller is told the call failed.
TEST_F(EmulatorTest, AWriteWhoseAnswerIsLostIsNotSentAgain)
{
    const qsizetype colon = host.lastIndexOf(QLatin1Char(':'));
    test::FaultProxy proxy(quint16(host.mid(colon + 1).toUInt()));
    ASSERT_NE(proxy.start(), 0);
    DocumentDatabaseOptions options;
    options.projectId = projectId;
    options.emulatorHost = QStringLiteral("127.0.0.1:%1").arg(proxy.port());
    // Uses the same project as db but goes through the proxy. The direct client can then show what
    // really reached the emulator while this one sees failures.
    RestDocumentDatabase flaky(options);
    for (const test::NetworkFault fault : {test::NetworkFault::dropAnswer, test::NetworkFault::closeAfterFirstByte}) {
        // A rule is added right before the call it is meant for, so both writes of a round meet
        // the same fault.
        proxy.addRule({QStringLiteral("POST"), QStringLiteral("/Staff"), fault});
        EXPECT_THROW(runTask(flaky.createDocument(QStringLiteral("Staff"), QString(), Json{{"name", "ANN"}})),
                     CloudError);
        proxy.addRule({QStringLiteral("PATCH"), QStringLiteral("/Store/s1"), fault});
        EXPECT_THROW(runTask(flaky.setDocument(QStringLiteral("Store/s1"), Json{{"name", "High Street"}})), CloudError);
    }
    // Two faults with one attempt for each make 2. Any silent resend would raise the count. For
    // the PATCH this is the one sign of it, since writing Store/s1 twice leaves the same single
    // document.
    EXPECT_EQ(proxy.count(QStringLiteral("POST"), QStringLiteral("/Staff")), 2);
    EXPECT_EQ(proxy.count(QStringLiteral("PATCH"), QStringLiteral("/Store/s1")), 2);
    // Asked through the direct client. The two creates did take effect although their callers got
    // a CloudError, so a failed write may still have been stored.
    EXPECT_EQ(runTask(db->runQuery(DocumentQuery(QStringLiteral("Staff")))).size(), 2); // one for each try, none twice
}

// Adds a small set of jobs to the empty project. Five of the six belong to store s1, and j3, j4
// and j5 share createdAt 300, which gives the paging test its ties.
class EmulatorQueryTest : public EmulatorTest
{
protected:
    void SetUp() override
    {
        EmulatorTest::SetUp();
        // An assertion in the base SetUp returns from that function alone. Without this check the
        // code below would use a db that was never built.
        if (HasFatalFailure())
            return;
        const char *jobs = R"([
            {"id": "j1", "store": "s1", "createdAt": 100, "total": 10.5, "status": "open",   "tags": ["screen"]},
            {"id": "j2", "store": "s1", "createdAt": 200, "total": 99.0, "status": "closed", "tags": ["battery", "screen"]},
            {"id": "j3", "store": "s2", "createdAt": 300, "total": 5.0,  "status": "open",   "tags": []},
            {"id": "j4", "store": "s1", "createdAt": 300, "total": 42.0, "status": "held",   "tags": ["battery"]},
            {"id": "j5", "store": "s1", "createdAt": 300, "total": 7.25, "status": "open",   "tags": ["case"]},
            {"id": "j6", "store": "s1", "createdAt": 400, "total": 0.0,  "status": "open",   "tags": ["screen"]}
        ])";
        // The loop takes a copy because the id is removed from it: the id becomes the document
        // name and is not stored as a field.
        for (Json job : Json::parse(jobs)) {
            const QString id = QString::fromStdString(job["id"].get<std::string>());
            job.erase("id");
            runTask(db->setDocument(QStringLiteral("Job/") + id, job));
        }
        // Another collection with the same fields stays out of the results.
        runTask(db->setDocument(QStringLiteral("Invoice/i1"), Json::parse(R"({"store": "s1", "createdAt": 1})")));
    }
};

TEST_F(EmulatorQueryTest, PagesThroughAFilteredOrderedQuery)
{
    DocumentQuery query(QStringLiteral("Job"));
    // The matching order is j6 (400), j5 and j4 (both 300), j2 (200), j1 (100). The limit of 2
    // ends the first page in the middle of the tie, which is the case the cursors below must
    // handle.
    query.where(QStringLiteral("store"), FieldOperator::equal, Json("s1"))
        .orderedBy(QStringLiteral("createdAt"), SortDirection::descending)
        .limitedTo(2);
    const QList<DocumentSnapshot> first = runTask(db->runQuery(query));
    // Ties on createdAt are broken by the document name, in the same direction.
    EXPECT_EQ(idsOf(first), (QStringList{"j6", "j5"}));
    // Stops the test on a short result, since first[0] and first.back() would otherwise reach into
    // an empty list.
    ASSERT_EQ(first.size(), 2);
    EXPECT_EQ(first[0].data()["total"], 0.0);

    // After a value alone, every row with that value is skipped (j4 too).
    DocumentQuery byValue = query;
    // The cursor holds 300 and no document path. The limit of 2 is still in force from the copied
    // query, and j2 and j1 are just what remains.
    byValue.startingAfter(QueryCursor{{first.back().data()["createdAt"]}, {}});
    EXPECT_EQ(idsOf(runTask(db->runQuery(byValue))), (QStringList{"j2", "j1"}));

    // After the last document itself, the tie that sorts after it is kept.
    DocumentQuery byDocument = query;
    // The cursor is now 300 plus "Job/j5", which names one exact position within the tie.
    byDocument.startingAfter(QueryCursor{{first.back().data()["createdAt"]}, first.back().path()});
    // Replaces the limit of 2, so that all three remaining rows fit and the result ends by itself.
    byDocument.limitedTo(10);
    EXPECT_EQ(idsOf(runTask(db->runQuery(byDocument))), (QStringList{"j4", "j2", "j1"}));

    DocumentQuery ascending(QStringLiteral("Job"));
    // Ascending ties go by rising name, so after 300 and "Job/j4" come j5, which has the same
    // value, and then j6 with 400. j3 does not appear because its store is s2.
    ascending.where(QStringLiteral("store"), FieldOperator::equal, Json("s1"))
        .orderedBy(QStringLiteral("createdAt"))
        .startingAfter(QueryCursor{{Json(300)}, QStringLiteral("Job/j4")});
    EXPECT_EQ(idsOf(runTask(db->runQuery(ascending))), (QStringList{"j5", "j6"}));
}

// Runs a table of single filters over the same six jobs. The values sit on the borders where it
// matters: "total" above 10.5 must leave out j1, whose total is exactly 10.5, while createdAt from
// 300 up must include the jobs at 300.
TEST_F(EmulatorQueryTest, FiltersWithEachOperator)
{
    const struct
    {
        const char *field;
        FieldOperator op;
        Json value;
        QStringList ids; // in document-name order
    } cases[] = {
        {"createdAt", FieldOperator::lessThan, 300, {"j1", "j2"}},
        {"createdAt", FieldOperator::lessThanOrEqual, 200, {"j1", "j2"}},
        {"total", FieldOperator::greaterThan, 10.5, {"j2", "j4"}},
        {"createdAt", FieldOperator::greaterThanOrEqual, 300, {"j3", "j4", "j5", "j6"}},
        {"status", FieldOperator::notEqual, "open", {"j2", "j4"}},
        {"status", FieldOperator::in, Json::array({"held", "closed"}), {"j2", "j4"}},
        {"status", FieldOperator::notIn, Json::array({"open", "held"}), {"j2"}},
        {"tags", FieldOperator::arrayContains, "battery", {"j2", "j4"}},
        {"tags", FieldOperator::arrayContainsAny, Json::array({"case", "battery"}), {"j2", "j4", "j5"}},
    };
    for (const auto &c : cases) {
        // Puts the field and value into any failure message, as the cases share the same assertion
        // line.
        SCOPED_TRACE(std::string(c.field) + " " + c.value.dump());
        DocumentQuery query(QStringLiteral("Job"));
        query.where(QString::fromLatin1(c.field), c.op, c.value);
        QList<DocumentSnapshot> rows = runTask(db->runQuery(query));
        QStringList ids = idsOf(rows);
        // Without an explicit order Firestore sorts a range filter by the filtered field: "total"
        // above 10.5 gives j4 (42) before j2 (99). Sorting by id lets the table ignore that.
        ids.sort();
        EXPECT_EQ(ids, c.ids);
    }
}

// Walks one document through a change, a rewrite with equal values, a deletion and a new creation,
// and counts the reports at every stage. The counts matter as much as the contents, because a
// spare report would make the next wait end on the wrong snapshot.
TEST_F(EmulatorTest, ListenerReportsTheFirstStateThenOnlyRealChanges)
{
    runTask(db->setDocument(QStringLiteral("Terminal/t1"), Json::parse(R"({"inUseBy": "", "cashInTill": 10.0})")));
    PollingDocumentListener listener(*db, std::chrono::milliseconds(50));
    QList<DocumentSnapshot> reports;
    QStringList errors;
    // The callbacks hold references to the lists above. The subscription is declared after them
    // and so is destroyed first, which ends the reports before the lists go.
    auto subscription = listener.listen(
        QStringLiteral("Terminal/t1"), [&](const DocumentSnapshot &s) { reports.append(s); },
        [&](const std::exception &e) { errors.append(QString::fromUtf8(e.what())); });

    ASSERT_TRUE(test::waitUntil([&] { return reports.size() == 1; }));
    EXPECT_EQ(reports[0].data()["inUseBy"], "");

    runTask(db->updateDocument(QStringLiteral("Terminal/t1"), Json{{"inUseBy", "st1"}}));
    ASSERT_TRUE(test::waitUntil([&] { return reports.size() == 2; }));
    EXPECT_EQ(reports[1].data()["inUseBy"], "st1");
    // The update carried one field, but the report holds the whole document.
    EXPECT_EQ(reports[1].data()["cashInTill"], 10.0);

    // Writing the same values again is no change.
    runTask(db->setDocument(QStringLiteral("Terminal/t1"), Json::parse(R"({"inUseBy": "st1", "cashInTill": 10.0})")));
    // Waits for something that should not happen. 400 ms is about eight polling intervals of 50
    // ms, enough for an unwanted report to turn up.
    EXPECT_FALSE(test::waitUntil([&] { return reports.size() > 2; }, std::chrono::milliseconds(400)));

    runTask(db->deleteDocument(QStringLiteral("Terminal/t1")));
    // A deletion comes through the normal callback as a snapshot that does not exist, not as an
    // error. The listener keeps running, so the document created next is reported too.
    ASSERT_TRUE(test::waitUntil([&] { return reports.size() == 3; }));
    EXPECT_FALSE(reports[2].exists());

    runTask(db->setDocument(QStringLiteral("Terminal/t1"), Json{{"inUseBy", "st2"}}));
    ASSERT_TRUE(test::waitUntil([&] { return reports.size() == 4; }));
    EXPECT_EQ(reports[3].data()["inUseBy"], "st2");
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
}

TEST_F(EmulatorTest, ListenerReportsAMissingDocumentFirstAndStopsWhenDestroyed)
{
    PollingDocumentListener listener(*db, std::chrono::milliseconds(50));
    QList<DocumentSnapshot> reports;
    // No error callback is passed here, which listen allows.
    auto subscription =
        listener.listen(QStringLiteral("Terminal/late"), [&](const DocumentSnapshot &s) { reports.append(s); });
    // The absence itself is the first report. A caller can thus tell a missing document from one
    // that is still loading.
    ASSERT_TRUE(test::waitUntil([&] { return reports.size() == 1; }));
    EXPECT_FALSE(reports[0].exists());

    runTask(db->setDocument(QStringLiteral("Terminal/late"), Json{{"lock", true}}));
    ASSERT_TRUE(test::waitUntil([&] { return reports.size() == 2; }));
    EXPECT_TRUE(reports[1].exists());

    EXPECT_TRUE(subscription->isActive());
    // Destroying the subscription is how a caller stops listening. The listener object lives on,
    // and the write that follows must not reach the callback.
    subscription.reset();
    runTask(db->setDocument(QStringLiteral("Terminal/late"), Json{{"lock", false}}));
    EXPECT_FALSE(test::waitUntil([&] { return reports.size() > 2; }, std::chrono::milliseconds(400)));
}

// The documents are written out of name order, and the two that must be filtered out are named
// "0". If a filter were ignored they would show at the front of the first report.
TEST_F(EmulatorTest, QueryListenerReportsTheMatchingDocumentsInOrderAndEachChange)
{
    runTask(db->setDocument(QStringLiteral("Terminal/b"),
                            Json::parse(R"({"store": "s1", "deleted": false, "name": "B"})")));
    runTask(db->setDocument(QStringLiteral("Terminal/a"),
                            Json::parse(R"({"store": "s1", "deleted": false, "name": "A"})")));
    runTask(db->setDocument(QStringLiteral("Terminal/gone"),
                            Json::parse(R"({"store": "s1", "deleted": true, "name": "0"})")));
    runTask(db->setDocument(QStringLiteral("Terminal/other"),
                            Json::parse(R"({"store": "s2", "deleted": false, "name": "0"})")));
    PollingQueryListener listener(*db, std::chrono::milliseconds(50));
    DocumentQuery query(QStringLiteral("Terminal"));
    query.where(QStringLiteral("store"), FieldOperator::equal, Json("s1"))
        .where(QStringLiteral("deleted"), FieldOperator::equal, Json(false))
        .orderedBy(QStringLiteral("name"));
    // Keeps just the ids, which is enough to see order and membership. A change to another field
    // shows as one more report with the same ids.
    QList<QStringList> reports;
    QStringList errors;
    auto subscription = listener.listen(
        query, [&](const QList<DocumentSnapshot> &documents) { reports.append(idsOf(documents)); },
        [&](const std::exception &e) { errors.append(QString::fromUtf8(e.what())); });

    ASSERT_TRUE(test::waitUntil([&] { return reports.size() == 1; }));
    EXPECT_EQ(reports[0], (QStringList{"a", "b"}));

    // A rename moves the document; a change of a field alone is a change too; an unchanged result is not.
    runTask(db->updateDocument(QStringLiteral("Terminal/a"), Json{{"name", "C"}}));
    ASSERT_TRUE(test::waitUntil([&] { return reports.size() == 2; }));
    EXPECT_EQ(reports[1], (QStringList{"b", "a"}));
    runTask(db->updateDocument(QStringLiteral("Terminal/b"), Json{{"lock", true}}));
    ASSERT_TRUE(test::waitUntil([&] { return reports.size() == 3; }));
    EXPECT_FALSE(test::waitUntil([&] { return reports.size() > 3; }, std::chrono::milliseconds(300)));

    // Deleted ones leave the result; an empty result is reported too.
    runTask(db->updateDocument(QStringLiteral("Terminal/a"), Json{{"deleted", true}}));
    runTask(db->updateDocument(QStringLiteral("Terminal/b"), Json{{"deleted", true}}));
    // A poll may fall between the two updates or after both, giving one report or two. The wait
    // therefore looks for an empty last report instead of a fixed count.
    ASSERT_TRUE(test::waitUntil([&] { return !reports.isEmpty() && reports.last().isEmpty(); }));
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();

    subscription.reset();
    // For the same reason the number of reports so far is read here and not written as a constant.
    const qsizetype seen = reports.size();
    // This makes the document match again, so a subscription that was still alive would have
    // something to report.
    runTask(db->updateDocument(QStringLiteral("Terminal/a"), Json{{"deleted", false}}));
    EXPECT_FALSE(test::waitUntil([&] { return reports.size() > seen; }, std::chrono::milliseconds(300)));
}

TEST_F(EmulatorTest, QueryListenerReportsAFailedQueryOnceAndKeepsTrying)
{
    DocumentDatabaseOptions options;
    options.projectId = projectId;
    // Nothing is expected to listen on port 1, so the connection is refused at once and the
    // failure lasts for the whole test.
    options.emulatorHost = QStringLiteral("127.0.0.1:1");
    RestDocumentDatabase unreachable(options);
    PollingQueryListener listener(unreachable, std::chrono::milliseconds(30));
    QStringList errors;
    int reports = 0;
    auto subscription = listener.listen(
        DocumentQuery(QStringLiteral("Terminal")), [&](const QList<DocumentSnapshot> &) { ++reports; },
        [&](const std::exception &e) { errors.append(QString::fromUtf8(e.what())); });
    ASSERT_TRUE(test::waitUntil([&] { return !errors.isEmpty(); }));
    // The condition is never true, so this just lets the event loop run for 300 ms, time for
    // several more attempts at an interval of 30 ms.
    test::waitUntil([] { return false; }, std::chrono::milliseconds(300));
    EXPECT_EQ(errors.size(), 1) << "a lasting failure is reported once";
    EXPECT_EQ(reports, 0);
    // A failure does not end the subscription; it stays active until its owner destroys it.
    EXPECT_TRUE(subscription->isActive());
}

TEST_F(EmulatorTest, HonoursTheEmulatorHostVariableAndSendsNoToken)
{
    // Set just around the call that reads it, then removed, so that later tests in this process do
    // not pick it up.
    qputenv("FIRESTORE_EMULATOR_HOST", host.toUtf8());
    int tokenRequests = 0;
    // The provider counts its calls. Against the emulator the client should not ask for a token at
    // all, which is stricter than asking and not sending it.
    DocumentDatabaseOptions options = DocumentDatabaseOptions::fromEnvironment([&]() -> QCoro::Task<QString> {
        ++tokenRequests;
        co_return QStringLiteral("never-sent");
    });
    qunsetenv("FIRESTORE_EMULATOR_HOST");
    EXPECT_EQ(options.emulatorHost, host);
    // The project is set by hand so that this client and db look at the same documents.
    options.projectId = projectId;
    RestDocumentDatabase fromEnvironment(options);

    // Written through the client under test and read through the fixture's own, which shows that
    // the host from the variable leads to the same emulator.
    runTask(fromEnvironment.setDocument(QStringLiteral("Staff/st9"), Json{{"pin", "0000"}}));
    EXPECT_EQ(runTask(db->getDocument(QStringLiteral("Staff/st9"))).data()["pin"], "0000");
    EXPECT_EQ(tokenRequests, 0);
}

// The widget-facing forms of the query listener: a query followed while a widget is shown, and the paged list.
TEST_F(EmulatorTest, LiveQueryFollowsItsQueryOnlyWhileItsWidgetIsShown)
{
    runTask(db->setDocument(QStringLiteral("StoreType/a"), Json::parse(R"({"name": "Phones", "deleted": false})")));
    PollingQueryListener polling(*db, std::chrono::milliseconds(40));
    // Sits between the live query and the polling listener and counts the calls to listen. A
    // subscription that was dropped and renewed would otherwise look the same from outside.
    test::CountingQueryListener listener(polling);
    QWidget page;
    LiveQuery live(&listener, DocumentQuery(QStringLiteral("StoreType")).orderedBy(QStringLiteral("name")), &page);
    int results = 0;
    QObject::connect(&live, &LiveQuery::resultChanged, [&] { ++results; });

    // Not shown: nothing is read.
    EXPECT_FALSE(test::waitUntil([&] { return results > 0; }, std::chrono::milliseconds(250)));
    EXPECT_FALSE(live.isListening());

    // Showing the page starts the listening, and the first result then arrives through the event
    // loop.
    page.show();
    ASSERT_TRUE(test::waitUntil([&] { return results == 1; }));
    EXPECT_EQ(idsOf(live.documents()), QStringList{"a"});

    // Hidden and shown again in one go (moved to another layout): the subscription stays.
    page.hide();
    page.show();
    QCoreApplication::processEvents();
    EXPECT_TRUE(live.isListening());
    // Still the one listen from the first show, so nothing was read anew.
    EXPECT_EQ(listener.listens, 1);

    // Hidden: a change is not followed, and shows once the widget is back.
    page.hide();
    // The stop takes effect during event processing, so isListening would not yet be dependable
    // straight after hide.
    QCoreApplication::processEvents();
    EXPECT_FALSE(live.isListening());
    runTask(db->setDocument(QStringLiteral("StoreType/b"), Json::parse(R"({"name": "Laptops", "deleted": false})")));
    EXPECT_FALSE(test::waitUntil([&] { return results > 1; }, std::chrono::milliseconds(250)));
    page.show();
    // The renewed subscription finds b as well and gives the second result. Laptops sorts before
    // Phones, hence b before a.
    ASSERT_TRUE(test::waitUntil([&] { return results == 2; }));
    EXPECT_EQ(idsOf(live.documents()), (QStringList{"b", "a"}));
}

// Sixteen matching documents make one full page of fifteen and a second page with a single row,
// the smallest set that needs fetchMore.
TEST_F(EmulatorTest, PagedLiveModelLoadsFifteenAPageAndKeepsLoadedPagesLive)
{
    for (int i = 0; i < 16; ++i) {
        runTask(
            db->setDocument(QStringLiteral("Business/b%1").arg(i, 2, 10, QLatin1Char('0')),
                            Json{{"name", QStringLiteral("Business %1").arg(i, 2, 10, QLatin1Char('0')).toStdString()},
                                 {"deleted", false}}));
    }
    // Its name would sort it into second place, so a filter missing from a page query would shift
    // the rows checked below.
    runTask(db->setDocument(QStringLiteral("Business/gone"), Json{{"name", "Business 00a"}, {"deleted", true}}));
    PollingQueryListener listener(*db, std::chrono::milliseconds(40));
    DocumentQuery query(QStringLiteral("Business"));
    query.where(QStringLiteral("deleted"), FieldOperator::equal, Json(false)).orderedBy(QStringLiteral("name"));
    PagedLiveQueryModel model(&listener, query, nullptr);

    // The model is loading from its construction on, before the event loop has run.
    EXPECT_TRUE(model.loading());
    ASSERT_TRUE(test::waitUntil([&] { return model.firstPageLoaded(); }));
    EXPECT_EQ(model.rowCount(), 15);
    // The default role gives the document id, not the name field.
    EXPECT_EQ(model.data(model.index(0)).toString(), QStringLiteral("b00"));
    EXPECT_EQ(model.data(model.index(14)).toString(), QStringLiteral("b14"));
    EXPECT_TRUE(model.canFetchMore({}));
    // The next page starts after the last document of this one.
    ASSERT_TRUE(model.nextPageQuery().startAfter.has_value());
    EXPECT_EQ(model.nextPageQuery().startAfter->documentPath, QStringLiteral("Business/b14"));

    model.fetchMore({});
    // fetchMore returns before the page has arrived. Until then the model refuses another request,
    // so a view that asks repeatedly does not start the same page twice.
    EXPECT_FALSE(model.canFetchMore({})) << "one page at a time";
    // From here on the model is checked at every change (the tester would itself have fetched the next page).
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    ASSERT_TRUE(test::waitUntil([&] { return model.rowCount() == 16; }));
    // The second page came back with 1 row of a possible 15, which tells the model that nothing
    // follows.
    EXPECT_TRUE(model.atEnd());
    EXPECT_FALSE(model.canFetchMore({}));
    EXPECT_EQ(model.pageCount(), 2);

    // A change in a loaded page shows in place; a document that stops matching leaves.
    QList<int> changedRows;
    QObject::connect(&model, &QAbstractItemModel::dataChanged,
                     [&](const QModelIndex &from, const QModelIndex &) { changedRows.append(from.row()); });
    runTask(db->updateDocument(QStringLiteral("Business/b03"), Json{{"image", "logo.png"}}));
    ASSERT_TRUE(test::waitUntil([&] { return model.snapshot(3).data().contains("image"); }));
    // Exactly one signal for row 3 is expected. Repainting or resetting the other rows would
    // disturb a view's selection and scroll position.
    EXPECT_EQ(changedRows, QList<int>{3});
    // b15 is the one row of the second page, so this also covers a loaded page that becomes empty.
    runTask(db->updateDocument(QStringLiteral("Business/b15"), Json{{"deleted", true}}));
    ASSERT_TRUE(test::waitUntil([&] { return model.rowCount() == 15; }));
    EXPECT_FALSE(idsOf(model.snapshots()).contains(QStringLiteral("b15")));
}

// A document that sorts into an earlier loaded page pushes that page's last one along; it must stay listed.
TEST_F(EmulatorTest, PagedLiveModelKeepsEveryRowWhenADocumentSortsIntoAnEarlierPage)
{
    for (int i = 0; i < 16; ++i) {
        runTask(db->setDocument(
            QStringLiteral("Business/b%1").arg(i, 2, 10, QLatin1Char('0')),
            Json{{"name", QStringLiteral("Business %1").arg(i, 2, 10, QLatin1Char('0')).toStdString()}}));
    }
    PollingQueryListener listener(*db, std::chrono::milliseconds(40));
    PagedLiveQueryModel model(&listener, DocumentQuery(QStringLiteral("Business")).orderedBy(QStringLiteral("name")),
                              nullptr);
    // The first page must be there before fetchMore, because the next query starts after its last
    // document.
    ASSERT_TRUE(test::waitUntil([&] { return model.firstPageLoaded(); }));
    model.fetchMore({});
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    ASSERT_TRUE(test::waitUntil([&] { return model.rowCount() == 16 && model.atEnd(); }));
    QList<int> inserted;
    int resets = 0;
    // Connected after both pages have loaded, so the lists hold what the new document causes and
    // not the inserts from loading.
    QObject::connect(&model, &QAbstractItemModel::rowsInserted,
                     [&](const QModelIndex &, int first, int) { inserted.append(first); });
    QObject::connect(&model, &QAbstractItemModel::modelReset, [&] { ++resets; });

    // "Business 00-new" sorts after "Business 00" and before "Business 01", which puts it in row 1
    // of the first page.
    runTask(db->setDocument(QStringLiteral("Business/a-new"), Json{{"name", "Business 00-new"}}));
    ASSERT_TRUE(test::waitUntil([&] { return model.rowCount() == 17; }));
    const QStringList ids = idsOf(model.snapshots());
    EXPECT_EQ(ids.at(1), QStringLiteral("a-new"));
    // b14 was the last row of the first page and b15 the first of the second. They are the rows at
    // risk when that page grows to sixteen.
    EXPECT_TRUE(ids.contains(QStringLiteral("b14")));
    EXPECT_TRUE(ids.contains(QStringLiteral("b15")));
    EXPECT_EQ(inserted, QList<int>{1}) << "only the new row is announced";
    EXPECT_EQ(resets, 0);
    EXPECT_TRUE(model.atEnd()) << "17 do not fill two pages";
}

// Each loaded page is its own query after the previous page's end; every page but the last also ends at a fixed
// row, so rows that come, go or move between pages never shift the others, and a row seen in two pages shows once.
TEST_F(EmulatorTest, PagedLiveModelFollowsEachPageBetweenItsCursorsAndMergesByDocumentId)
{
    // Thirty-one documents give pages of 15, 15 and 1, so there is a middle page with a loaded
    // neighbour on both sides.
    for (int i = 0; i < 31; ++i) {
        runTask(db->setDocument(QStringLiteral("Business/b%1").arg(i, 2, 10, QLatin1Char('0')), Json{{"rank", i}}));
    }
    PollingQueryListener listener(*db, std::chrono::milliseconds(40));
    PagedLiveQueryModel model(&listener, DocumentQuery(QStringLiteral("Business")).orderedBy(QStringLiteral("rank")),
                              nullptr);
    ASSERT_TRUE(test::waitUntil([&] { return model.firstPageLoaded(); }));
    model.fetchMore({});
    // Waiting for canFetchMore as well makes sure that the second page has been taken in before
    // the queries are examined.
    ASSERT_TRUE(test::waitUntil([&] { return model.rowCount() == 30 && model.canFetchMore({}); }));
    const QList<DocumentQuery> pages = model.pageQueries();
    ASSERT_EQ(pages.size(), 2);
    // Once a page follows it, the first page is bounded by b14 and no longer by a count. With a
    // limit of 15 still in place, a new row would push b14 out of both pages.
    EXPECT_FALSE(pages[0].limit.has_value());
    ASSERT_TRUE(pages[0].endAt.has_value());
    EXPECT_EQ(pages[0].endAt->documentPath, QStringLiteral("Business/b14"));
    ASSERT_TRUE(pages[1].startAfter.has_value());
    EXPECT_EQ(pages[1].startAfter->documentPath, QStringLiteral("Business/b14"));
    // The last loaded page has no fixed end yet, so its limit is what closes it.
    EXPECT_EQ(pages[1].limit, 15);
    // The tester fetches the third and last page itself.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    ASSERT_TRUE(test::waitUntil([&] { return model.rowCount() == 31 && model.atEnd(); }));
    EXPECT_EQ(model.pageCount(), 3);

    // A row that sorts into the first page lengthens it; the later pages keep theirs.
    runTask(db->setDocument(QStringLiteral("Business/a-new"), Json{{"rank", 3.5}}));
    ASSERT_TRUE(test::waitUntil([&] { return model.rowCount() == 32; }));
    QStringList ids = idsOf(model.snapshots());
    EXPECT_EQ(ids.at(4), QStringLiteral("a-new"));
    EXPECT_EQ(ids.at(15), QStringLiteral("b14"));
    EXPECT_EQ(ids.at(30), QStringLiteral("b29"));
    EXPECT_EQ(ids.last(), QStringLiteral("b30"));

    // A row of the second page that moves into the first shows once, in its new place.
    runTask(db->updateDocument(QStringLiteral("Business/b20"), Json{{"rank", 0.5}}));
    ASSERT_TRUE(test::waitUntil([&] { return idsOf(model.snapshots()).indexOf(QStringLiteral("b20")) == 1; }));
    // The number of documents has not changed, so the model must settle at 32 again once both
    // pages have caught up.
    ASSERT_TRUE(test::waitUntil([&] { return model.rowCount() == 32; }));
    ids = idsOf(model.snapshots());
    EXPECT_EQ(ids.count(QStringLiteral("b20")), 1);
    EXPECT_EQ(ids.last(), QStringLiteral("b30"));

    // A row that goes leaves alone.
    runTask(db->deleteDocument(QStringLiteral("Business/b02")));
    ASSERT_TRUE(test::waitUntil([&] { return model.rowCount() == 31; }));
    EXPECT_FALSE(idsOf(model.snapshots()).contains(QStringLiteral("b02")));
    EXPECT_EQ(idsOf(model.snapshots()).last(), QStringLiteral("b30"));
}

// Uses an unreachable server so that the first page does not arrive. The model must show the error
// instead of looking like an empty list that loaded well.
TEST_F(EmulatorTest, PagedLiveModelReportsAFailedFirstPage)
{
    DocumentDatabaseOptions options;
    options.projectId = projectId;
    options.emulatorHost = QStringLiteral("127.0.0.1:1");
    RestDocumentDatabase unreachable(options);
    PollingQueryListener listener(unreachable, std::chrono::milliseconds(30));
    PagedLiveQueryModel model(&listener, DocumentQuery(QStringLiteral("Business")).orderedBy(QStringLiteral("name")),
                              nullptr);
    int changes = 0;
    QObject::connect(&model, &PagedLiveQueryModel::stateChanged, [&] { ++changes; });
    ASSERT_TRUE(test::waitUntil([&] { return !model.error().isEmpty(); }));
    // At least one signal is required, since a page that shows the error learns of it this way.
    // The exact number is left open.
    EXPECT_GE(changes, 1);
    EXPECT_FALSE(model.firstPageLoaded());
    // With no first page there is no last document to continue from, so a view must not be invited
    // to fetch more.
    EXPECT_FALSE(model.canFetchMore({}));
    EXPECT_EQ(model.rowCount(), 0);
}

} // namespace
} // namespace pos
