// The stock-take and stock-transfer operations against the loopback backend: the wire form of every request, the
// filters of the stock-take items sent as the screen chose them, the twin transfer searches, and the report
// download's browser link with its host, path and query order.

#include "util/api/stock_api.h"

#include "model/reconciliation/reconciliation_item_model.h"
#include "model/reconciliation/reconciliation_model.h"
#include "model/staff.h"
#include "model/store.h"
#include "model/terminal.h"
#include "platform/url_opener.h"
#include "support/recording_toast_sink.h"
#include "support/recording_url_opener.h"
#include "support/run_task.h"
#include "util/api/endpoint_fixture.h"

#include <QDateTime>

#include "model/json.h"

using namespace pos;
using namespace pos::api;
using namespace pos::test;

namespace {

// Calls the stock operations through the endpoint fixture and compares what reached the loopback
// servers with values written out by hand. One table gives each operation's method, server, path,
// query and body. Later tests look at what a table row shows less directly: the raw query string,
// the reply handed back to the caller, and a download that opens a link and sends no request. The
// small builders below supply models whose ids contain reserved URL characters, so a path or query
// that is not percent-encoded differs from its expected text.
const QString kReconciliationId = QStringLiteral("rec/1 #");
// Written as a literal, so the expectation does not depend on an encoder: the slash becomes %2F,
// the space %20 and the hash %23. Left raw, the slash would split the path segment and the hash
// would start a fragment.
const QString kEncodedReconciliationId = QStringLiteral("rec%2F1%20%23");
const QString kItemId = QStringLiteral("item?2");
// A raw question mark would end the path and start the query, leaving only "item" as the id.
const QString kEncodedItemId = QStringLiteral("item%3F2");

// The instant is given in UTC so that the test machine's zone plays no part. The milliseconds come
// back unchanged in the query: 1700000000123 is expected as from=1700000000123, so rounding to
// whole seconds would show as a trailing 000.
QDateTime stockUtc(qint64 ms)
{
    return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC);
}

// Only the id appears in the expected requests. The name is filled in although no row expects it
// on the wire.
StoreModel storeWithId(const QString &id)
{
    StoreModel store;
    store.id = id;
    store.name = QStringLiteral("High Street");
    return store;
}

// The operations are expected to send the id alone. The status set here is not the source of the
// "in progress" type in the list queries, which is passed as an argument.
ReconciliationModel sampleReconciliation()
{
    ReconciliationModel reconciliation;
    reconciliation.id = kReconciliationId;
    reconciliation.status = QStringLiteral("IN PROGRESS");
    return reconciliation;
}

// Item operations identify the item by its id, raw in a JSON body and encoded in a path. The sku
// given here is in none of the expected requests.
ReconciliationItemModel sampleItem()
{
    ReconciliationItemModel item;
    item.id = kItemId;
    item.sku = QStringLiteral("SKU12");
    return item;
}

// The password differs on purpose from the "0042" PIN passed to the stock-take operations. The
// transfer bodies expect just the staff id, so a password sent along with it would not match.
StaffModel staffWithId(const QString &id)
{
    StaffModel staff;
    staff.id = id;
    staff.password = QStringLiteral("9999");
    return staff;
}

class StockApiTest : public EndpointTest
{
};

// The row lambdas capture these locals by reference, so the models must stay alive and unchanged
// until expectWireTable returns.
TEST_F(StockApiTest, EveryOperationSendsItsWireForm)
{
    const StoreModel store = storeWithId(kStoreId);
    // The two stores have different ids so that a swap of sender and receiver shows. In
    // postStockTransfer the first argument ends up as "to" in the body and the third as the store
    // in the path.
    const StoreModel receiving = storeWithId(QStringLiteral("store 2"));
    const ReconciliationModel reconciliation = sampleReconciliation();
    const ReconciliationItemModel item = sampleItem();
    const StaffModel staff = staffWithId(QStringLiteral("staff=7"));
    TerminalModel terminal;
    terminal.id = QStringLiteral("till/1");
    const QDateTime from = stockUtc(1700000000123);
    const QDateTime to = stockUtc(1700086399999);

    // The two raw strings join into one array. One line has a null serialNumber and the other a
    // text, so the null has to reach the body as null and may not be dropped.
    const Json sendItems =
        Json::parse(R"([{"sku":"SKU12","productBatchId":"b1","quantityToTransfer":2,"serialNumber":null},)"
                    R"({"sku":"SKU13SN1","productBatchId":"b2","quantityToTransfer":1,"serialNumber":"SN-B"}])");
    const Json acceptItems = Json::parse(R"([{"stockTransferItemId":"sti1","quantityToAccept":3}])");
    const Json cancelItems = Json::parse(R"([{"stockTransferId":"st1","quantityToCancel":1}])");

    // Shared by the reconciliation list and the task list, which differ only in path. The store is
    // absent because it goes into the path. The calls take their arguments in another order (from,
    // page, text, field, store, to, type), so the distinct values here show which argument feeds
    // which parameter.
    const QueryItems listQuery{
        {"page", "2"},           {"type", "in progress"}, {"searchField", "notes"}, {"from", "1700000000123"},
        {"to", "1700086399999"}, {"query", kSearch}};
    // Builds the nine filters that the four transfer searches have in common; each row puts its
    // own leading parameters in front. A sent search fills fromStore and leaves toStore empty, a
    // received one does the reverse, and the empty one is still sent. The five arguments are all
    // strings, so a swapped pair compiles and shows up only as a failing row.
    const auto transferFilters = [](const QString &fromStore, const QString &toStore, const QString &orderBy,
                                    const QString &sortBy, const QString &transferId) {
        return QueryItems{{"status", "all"},         {"type", "all"},          {"orderBy", orderBy},
                          {"sortBy", sortBy},        {"fromStore", fromStore}, {"toStore", toStore},
                          {"fromInChargeStaff", ""}, {"toInChargeStaff", ""},  {"transferId", transferId}};
    };

    // Some rows fix details that are easy to lose. The scanned sku keeps its leading space, and
    // its quantity 1 is written as 1.0, while the move bodies carry whole numbers. Troubleshooting
    // reuses the completionNote and completedBy keys of completion but is a PATCH. Generating the
    // lost report goes to the dedicated server. An empty cancel reason is sent as an empty text.
    // The undo DELETE has the body {}, whereas the GET rows have none. The item searches take the
    // transfer number as an integer, so 42 arrives as the text "42".
    expectWireTable({
        {"getReconciliations", [&] { return getReconciliations(from, 2, kSearch, "notes", store, to, "in progress"); },
         "GET", Server::api, "reconciliation/" + kEncodedStoreId, listQuery, ExpectedBody::none()},
        {"getReconciliationTasks",
         [&] { return getReconciliationTasks(from, 2, kSearch, "notes", store, to, "in progress"); }, "GET",
         Server::api, "reconciliation/task/" + kEncodedStoreId, listQuery, ExpectedBody::none()},
        {"getReconciliationItems, no filters",
         [&] { return getReconciliationItems(0, reconciliation); },
         "GET",
         Server::api,
         "reconciliation/items/" + kEncodedReconciliationId,
         {{"page", "0"}, {"type", ""}, {"searchField", ""}, {"query", ""}},
         ExpectedBody::none()},
        {"getReconciliationItems, the screen's filters",
         [&] { return getReconciliationItems(1, reconciliation, "lost", "sku", kSearch); },
         "GET",
         Server::api,
         "reconciliation/items/" + kEncodedReconciliationId,
         {{"page", "1"}, {"type", "lost"}, {"searchField", "sku"}, {"query", kSearch}},
         ExpectedBody::none()},
        {"getReconciliationScanHistory",
         [&] { return getReconciliationScanHistory(3, item); },
         "GET",
         Server::api,
         "reconciliation/scan/history/" + kEncodedItemId,
         {{"page", "3"}},
         ExpectedBody::none()},
        {"getReconciliationItemStatus",
         [&] { return getReconciliationItemStatus(kReconciliationId, "SKU 12/3"); },
         "GET",
         Server::api,
         "reconciliation/items/status/" + kEncodedReconciliationId + "/SKU%2012%2F3",
         {},
         ExpectedBody::none()},
        {"getReconciliationItemStatusInfo",
         [&] { return getReconciliationItemStatusInfo(kReconciliationId, "SKU12SN0"); },
         "GET",
         Server::api,
         "reconciliation/items/info/" + kEncodedReconciliationId + "/SKU12SN0",
         {},
         ExpectedBody::none()},
        {"scanSkuForReconciliation",
         [&] { return scanSkuForReconciliation(reconciliation, " sku12", 1); },
         "POST",
         Server::api,
         "reconciliation/scan",
         {},
         ExpectedBody::exact(R"({"reconciliation":"rec/1 #","sku":" sku12","quantity":1.0})")},
        {"undoScanSkuForReconciliation",
         [&] { return undoScanSkuForReconciliation(item); },
         "DELETE",
         Server::api,
         "reconciliation/scan/" + kEncodedItemId,
         {},
         ExpectedBody::exact("{}")},
        {"moveReconciliationItemToFound",
         [&] { return moveReconciliationItemToFound(2, item, "staff=7", "0042"); },
         "PUT",
         Server::api,
         "reconciliation/task/move/to-found",
         {},
         ExpectedBody::exact(
             R"({"reconciliationItemId":"item?2","staffId":"staff=7","staffPin":"0042","quantityToMove":2})")},
        {"moveReconciliationItemFromLostToFound",
         [&] { return moveReconciliationItemFromLostToFound(1, item, "staff=7", "0042"); },
         "PUT",
         Server::api,
         "reconciliation/task/move/lost-to-found",
         {},
         ExpectedBody::exact(
             R"({"reconciliationItemId":"item?2","staffId":"staff=7","staffPin":"0042","quantityToMove":1})")},
        {"markReconciliationItemPermanentlyLost",
         [&] { return markReconciliationItemPermanentlyLost(item, "staff=7", "0042"); },
         "PUT",
         Server::api,
         "reconciliation/task/mark/to-lost",
         {},
         ExpectedBody::exact(R"({"reconciliationItemId":"item?2","staffId":"staff=7","staffPin":"0042"})")},
        {"cancelReconciliation",
         [&] { return cancelReconciliation("miscounted", "staff=7", reconciliation, "0042"); },
         "PUT",
         Server::api,
         "reconciliation/cancel/" + kEncodedReconciliationId,
         {},
         ExpectedBody::exact(R"({"cancelReason":"miscounted","cancelledBy":"staff=7","staffPin":"0042"})")},
        {"completeReconciliation",
         [&] { return completeReconciliation("staff=7", "all counted", reconciliation, "0042"); },
         "PUT",
         Server::api,
         "reconciliation/complete/" + kEncodedReconciliationId,
         {},
         ExpectedBody::exact(R"({"completionNote":"all counted","completedBy":"staff=7","staffPin":"0042"})")},
        {"troubleshootReconciliation",
         [&] { return troubleshootReconciliation("staff=7", "recount shelf 3", reconciliation, "0042"); },
         "PATCH",
         Server::api,
         "reconciliation/troubleshoot/" + kEncodedReconciliationId,
         {},
         ExpectedBody::exact(R"({"completionNote":"recount shelf 3","completedBy":"staff=7","staffPin":"0042"})")},
        {"generateLostReconciliationReport",
         [&] { return generateLostReconciliationReport(reconciliation); },
         "GET",
         Server::dedicated,
         "reconciliation/report/generate/lost/" + kEncodedReconciliationId,
         {},
         ExpectedBody::none()},
        {"postStockTransfer",
         [&] { return postStockTransfer(receiving, sendItems, store, staff); },
         "POST",
         Server::api,
         "stock/transfer/" + kEncodedStoreId,
         {},
         ExpectedBody::exactJson({{"to", "store 2"}, {"staff", "staff=7"}, {"items", sendItems}})},
        {"putAcceptStockTransfer",
         [&] { return putAcceptStockTransfer(acceptItems, staff, terminal); },
         "PUT",
         Server::api,
         "stock/transfer/accept",
         {},
         ExpectedBody::exactJson({{"staffInCharge", "staff=7"}, {"terminalInUse", "till/1"}, {"items", acceptItems}})},
        {"putcancelStockTransfer",
         [&] { return putcancelStockTransfer("", cancelItems, staff); },
         "PUT",
         Server::api,
         "stock/transfer/cancel",
         {},
         ExpectedBody::exactJson({{"staffInCharge", "staff=7"}, {"cancelReason", ""}, {"items", cancelItems}})},
        {"getStockTransferAutocomplete",
         [&] { return getStockTransferAutocomplete(kSearch, kStoreId); },
         "GET",
         Server::api,
         "stock/transfer/autocomplete/" + kEncodedStoreId,
         {{"query", kSearch}},
         ExpectedBody::none()},
        // The sent search starts with an empty parameter and carries the text as the transfer number only.
        {"getSendStockTransferSearch", [&] { return getSendStockTransferSearch(store, 1, "42"); }, "GET", Server::api,
         "stock/transfer/" + kEncodedStoreId,
         QueryItems{{"", ""}, {"page", "1"}} + transferFilters(kStoreId, "", "created", "desc", "42"),
         ExpectedBody::none()},
        {"getReceivedStockTransferSearch", [&] { return getReceivedStockTransferSearch(store, 0, "42"); }, "GET",
         Server::api, "stock/transfer/" + kEncodedStoreId,
         QueryItems{{"query", "42"}, {"page", "0"}} + transferFilters("", kStoreId, "created", "desc", "42"),
         ExpectedBody::none()},
        {"getSendStockTransferItemSearch",
         [&] { return getSendStockTransferItemSearch(store, "name", 0, kSearch, "asc", 42); }, "GET", Server::api,
         "stock/transfer/items/" + kEncodedStoreId,
         QueryItems{{"query", kSearch}, {"page", "0"}} + transferFilters(kStoreId, "", "name", "asc", "42"),
         ExpectedBody::none()},
        {"getReceivedStockTransferItemSearch",
         [&] { return getReceivedStockTransferItemSearch(store, "quantity", 2, "", "desc", 7); }, "GET", Server::api,
         "stock/transfer/items/" + kEncodedStoreId,
         QueryItems{{"query", ""}, {"page", "2"}} + transferFilters("", kStoreId, "quantity", "desc", "7"),
         ExpectedBody::none()},
    });
}

// Compares the raw query text, which also fixes the order of the parameters, the separators and
// the exact escapes.
TEST_F(StockApiTest, ASearchTextArrivesAsOneValueAndTheSentSearchStartsWithAnEmptyParameter)
{
    const StoreModel store = storeWithId(kStoreId);
    RecordedCall call = callAndRecord([&] { return getSendStockTransferSearch(store, 0, kSearch); });
    // The leading ampersand is what remains of the parameter with neither name nor value. In the
    // search text the ampersand becomes %26 and the equals sign %3D; unescaped, the part after "a"
    // would be read as a separate parameter named b.
    EXPECT_EQ(call.request.query.toStdString(),
              "&page=0&status=all&type=all&orderBy=created&sortBy=desc&fromStore=store%261&toStore=&"
              "fromInChargeStaff=&toInChargeStaff=&transferId=a%26b%3Dc%23d%2Fe%20f");
    // The null strings for field and type must still produce "searchField=" and "type=", and an
    // instant of 0 must be sent as from=0 and not be taken for a missing date.
    call = callAndRecord(
        [&] { return getReconciliations(stockUtc(0), 0, kSearch, QString(), store, stockUtc(1), QString()); });
    EXPECT_EQ(call.request.query.toStdString(), "page=0&type=&searchField=&from=0&to=1&query=a%26b%3Dc%23d%2Fe%20f");
}

// The replies are scripted before each call, since the call runs to its end inside callAndRecord.
TEST_F(StockApiTest, ARepliedItemAndAFailedStatusInfoReachTheCallerUnread)
{
    apiServer.on("PUT", "/reconciliation/task/move/to-found",
                 ScriptedReply::json(200, R"({"result":{"_id":"item?2","newSku":"SKU99"}})"));
    RecordedCall call = callAndRecord([&] { return moveReconciliationItemToFound(1, sampleItem(), "s", "1"); });
    EXPECT_TRUE(call.response.isSuccess());
    // The caller gets the content of "result" without its wrapper. The newSku key, which the
    // request never mentioned, comes through untouched.
    EXPECT_EQ(call.response.data.get(), Json::parse(R"({"_id":"item?2","newSku":"SKU99"})"));

    // Not scanned is an answer: the backend's 404 comes back as a failure with its text, nothing thrown.
    apiServer.on("GET", "/reconciliation/items/info/" + kEncodedReconciliationId + "/SKU12SN0",
                 ScriptedReply::json(404, R"({"result":"Not scanned"})"));
    // The recorder is reused, so the checks below concern this second call. The message is the
    // text found under "result" in the 404 body.
    call = callAndRecord([&] { return getReconciliationItemStatusInfo(kReconciliationId, "SKU12SN0"); });
    EXPECT_FALSE(call.response.isSuccess());
    EXPECT_EQ(call.response.message, "Not scanned");
}

// The link has to carry the credential in its query, because a browser opening it adds no headers
// of the application's.
TEST_F(StockApiTest, TheReportDownloadOpensTheDedicatedServersLinkWithTheCredentialLast)
{
    // Neither recorder is passed to the download, so both must exist before it runs.
    RecordingUrlOpener opener;
    RecordingToastSink toasts;
    // The zone name contains a slash, which the link is expected to carry as %2F.
    runTask(downloadReconciliationReport(sampleReconciliation(), QStringLiteral("Europe/London")));
    // No cloud user and no staff token here: the pair is an empty token in "jwt" mode.
    EXPECT_EQ(opener.opened,
              QStringList{dedicatedServer.baseUrl() + "reconciliation/report/download/" + kEncodedReconciliationId +
                          "?&timezone=Europe%2FLondon&authorization=&authorizationMode=jwt"});
    // A toast here would mean that the download reported something to the user; its text is
    // printed if the check fails.
    EXPECT_TRUE(toasts.shown().isEmpty()) << toasts.messages().join('\n').toStdString();
    EXPECT_TRUE(apiServer.requests().isEmpty());
    EXPECT_TRUE(dedicatedServer.requests().isEmpty()) << "a browser link is no request of the application";
}

} // namespace
