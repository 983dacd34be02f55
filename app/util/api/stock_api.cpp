/*
 * Builds the calls for stock-takes and their tasks, and for stock transfers between stores, and
 * returns the request core's task without reading the reply. What several calls share sits in the
 * helpers at the top: the list path, the bodies of actions confirmed with a staff PIN, and the
 * transfer filters. Sent and received searches use the same filters and differ in whether the
 * store stands as the sender or the receiver. The functions are not coroutines, so arguments
 * passed by reference are read before they return. Transfer items arrive as ready JSON and are
 * passed on as they stand.
 */
#include "util/api/stock_api.h"

#include "model/json_read.h"
#include "model/reconciliation/reconciliation_item_model.h"
#include "model/reconciliation/reconciliation_model.h"
#include "model/staff.h"
#include "model/store.h"
#include "model/terminal.h"
#include "util/api/api_core.h"
#include "util/api/invoice_api.h"

#include "model/json.h"

namespace pos::api {

namespace {

// The list filters shared by the stock-takes and their tasks, in the backend's order.
QString reconciliationListPath(const QString &resource, const QDateTime &from, int page, const QString &query,
                               const QString &searchField, const StoreModel &store, const QDateTime &to,
                               const QString &type)
{
    // The resource must end with its slash, since the store's id is joined straight to it. Times
    // go out as milliseconds since 1970 in UTC, so one second after the epoch is 1000 and the same
    // instant gives the same number in whatever time zone the QDateTime is expressed.
    return QueryBuilder()
        .add(QStringLiteral("page"), page)
        .add(QStringLiteral("type"), type)
        .add(QStringLiteral("searchField"), searchField)
        .add(QStringLiteral("from"), from.toMSecsSinceEpoch())
        .add(QStringLiteral("to"), to.toMSecsSinceEpoch())
        .add(QStringLiteral("query"), query)
        .appendTo(resource + segment(store.id));
}

// The PIN goes last: the backend checks it against the staff member named before it.
Json closingBody(const char *noteKey, const QString &note, const char *staffKey, const QString &staffId,
                 const QString &pin)
{
    // The caller chooses the key names because cancelling and completing use different ones for
    // the same two facts, the note and the staff member; only "staffPin" is fixed.
    Json body = Json::object();
    write::always(body, noteKey, note);
    write::always(body, staffKey, staffId);
    write::always(body, "staffPin", pin);
    return body;
}

// Shared by the two moves to found, which differ in their path alone. The item is named in the
// body, not in the path, and the quantity is sent as given: it isn't compared with what the item
// holds.
Json itemMoveBody(int quantity, const ReconciliationItemModel &item, const QString &staffId, const QString &pin)
{
    Json body = Json::object();
    write::always(body, "reconciliationItemId", item.id);
    write::always(body, "staffId", staffId);
    write::always(body, "staffPin", pin);
    write::always(body, "quantityToMove", quantity);
    return body;
}

// The filters of the four transfer searches past the caller's text and page.
struct TransferFilters
{
    // These are filled by position, and all are strings, so a changed order of the fields would
    // compile and quietly send values under the wrong names. Keep it in step with the initialisers
    // in the four searches below.
    QString orderBy;
    QString sortBy;
    QString fromStore;
    QString toStore;
    QString transferId;
};

// Appends to the caller's builder and returns that same builder, so the caller can go on to
// appendTo() or toString(). It takes a non-const reference, so the builder has to be a named local
// and can't be a temporary. What the caller added before the call stays in front of the filters.
QueryBuilder &addTransferFilters(QueryBuilder &query, const TransferFilters &filters)
{
    return query.add(QStringLiteral("status"), "all")
        .add(QStringLiteral("type"), "all")
        .add(QStringLiteral("orderBy"), filters.orderBy)
        .add(QStringLiteral("sortBy"), filters.sortBy)
        .add(QStringLiteral("fromStore"), filters.fromStore)
        .add(QStringLiteral("toStore"), filters.toStore)
        .add(QStringLiteral("fromInChargeStaff"), QString())
        .add(QStringLiteral("toInChargeStaff"), QString())
        .add(QStringLiteral("transferId"), filters.transferId);
}

// The store's id goes into the path for both directions; whether it is the sending or receiving
// store is told by the filters alone.
QString itemSearchPath(const StoreModel &store, int page, const QString &query, const TransferFilters &filters)
{
    QueryBuilder builder;
    builder.add(QStringLiteral("query"), query).add(QStringLiteral("page"), page);
    return addTransferFilters(builder, filters).appendTo(QStringLiteral("stock/transfer/items/") + segment(store.id));
}

} // namespace

// The two QDateTime parameters stand apart, from first and to near the end. Swapped they would
// still compile, and ask for a range that ends before it starts.
QCoro::Task<ApiResponse> getReconciliations(const QDateTime &from, int page, const QString &query,
                                            const QString &searchField, const StoreModel &store, const QDateTime &to,
                                            const QString &type)
{
    return _makeRequest(Request::get, reconciliationListPath(QStringLiteral("reconciliation/"), from, page, query,
                                                             searchField, store, to, type));
}

// Same filters as getReconciliations(), with the tasks' resource in the path, so a change to the
// shared helper changes both lists.
QCoro::Task<ApiResponse> getReconciliationTasks(const QDateTime &from, int page, const QString &query,
                                                const QString &searchField, const StoreModel &store,
                                                const QDateTime &to, const QString &type)
{
    return _makeRequest(Request::get, reconciliationListPath(QStringLiteral("reconciliation/task/"), from, page, query,
                                                             searchField, store, to, type));
}

// Narrowed by the stock-take's id in the path, so it takes neither a store nor a time range.
QCoro::Task<ApiResponse> getReconciliationItems(int page, const ReconciliationModel &reconciliation,
                                                const QString &type, const QString &searchField, const QString &query)
{
    const QString path = QueryBuilder()
                             .add(QStringLiteral("page"), page)
                             .add(QStringLiteral("type"), type)
                             .add(QStringLiteral("searchField"), searchField)
                             .add(QStringLiteral("query"), query)
                             .appendTo(QStringLiteral("reconciliation/items/") + segment(reconciliation.id));
    return _makeRequest(Request::get, path);
}

QCoro::Task<ApiResponse> getReconciliationScanHistory(int page, const ReconciliationItemModel &item)
{
    const QString path = QueryBuilder()
                             .add(QStringLiteral("page"), page)
                             .appendTo(QStringLiteral("reconciliation/scan/history/") + segment(item.id));
    return _makeRequest(Request::get, path);
}

// The stock-take comes before the SKU in the path. Each passes through segment() separately, with
// the slash added between them, as in getReconciliationItemStatusInfo(), which takes the same
// arguments but asks another resource.
QCoro::Task<ApiResponse> getReconciliationItemStatus(const QString &reconciliationId, const QString &sku)
{
    return _makeRequest(Request::get, QStringLiteral("reconciliation/items/status/") + segment(reconciliationId) +
                                          QLatin1Char('/') + segment(sku));
}

QCoro::Task<ApiResponse> getReconciliationItemStatusInfo(const QString &reconciliationId, const QString &sku)
{
    return _makeRequest(Request::get, QStringLiteral("reconciliation/items/info/") + segment(reconciliationId) +
                                          QLatin1Char('/') + segment(sku));
}

// Stock-take and SKU travel in the JSON body here, so they need no segment(), unlike in the status
// reads above.
QCoro::Task<ApiResponse> scanSkuForReconciliation(const ReconciliationModel &reconciliation, const QString &sku,
                                                  double quantity)
{
    Json body = Json::object();
    write::always(body, "reconciliation", reconciliation.id);
    write::always(body, "sku", sku);
    // Always a real number: one unit goes out as 1.0.
    write::always(body, "quantity", quantity);
    return _makeRequest(Request::post, QStringLiteral("reconciliation/scan"), body);
}

QCoro::Task<ApiResponse> undoScanSkuForReconciliation(const ReconciliationItemModel &item)
{
    // The DELETE carries an explicit empty object as its body instead of going out with none.
    return _makeRequest(Request::delete_, QStringLiteral("reconciliation/scan/") + segment(item.id),
                        JsonValue::emptyObject());
}

// Takes the reason before the staff id, while completing and troubleshooting take the staff id
// first. Both are strings, so a call copied from one to the other compiles with the two exchanged.
QCoro::Task<ApiResponse> cancelReconciliation(const QString &reason, const QString &staffId,
                                              const ReconciliationModel &reconciliation, const QString &pin)
{
    return _makeRequest(Request::put, QStringLiteral("reconciliation/cancel/") + segment(reconciliation.id),
                        closingBody("cancelReason", reason, "cancelledBy", staffId, pin));
}

QCoro::Task<ApiResponse> completeReconciliation(const QString &staffId, const QString &note,
                                                const ReconciliationModel &reconciliation, const QString &pin)
{
    return _makeRequest(Request::put, QStringLiteral("reconciliation/complete/") + segment(reconciliation.id),
                        closingBody("completionNote", note, "completedBy", staffId, pin));
}

// Sends the same body as completeReconciliation(), under the completion keys, and is told apart by
// its PATCH verb and its path.
QCoro::Task<ApiResponse> troubleshootReconciliation(const QString &staffId, const QString &note,
                                                    const ReconciliationModel &reconciliation, const QString &pin)
{
    return _makeRequest(Request::patch, QStringLiteral("reconciliation/troubleshoot/") + segment(reconciliation.id),
                        closingBody("completionNote", note, "completedBy", staffId, pin));
}

// The body has the item, staff and PIN of itemMoveBody() but no quantity, so the call can't mark
// just a part of the item.
QCoro::Task<ApiResponse> markReconciliationItemPermanentlyLost(const ReconciliationItemModel &item,
                                                               const QString &staffId, const QString &pin)
{
    Json body = Json::object();
    write::always(body, "reconciliationItemId", item.id);
    write::always(body, "staffId", staffId);
    write::always(body, "staffPin", pin);
    return _makeRequest(Request::put, QStringLiteral("reconciliation/task/mark/to-lost"), body);
}

// For items already counted as lost, as the path says; moveReconciliationItemToFound() sends an
// identical body to the path without that starting state.
QCoro::Task<ApiResponse> moveReconciliationItemFromLostToFound(int quantity, const ReconciliationItemModel &item,
                                                               const QString &staffId, const QString &pin)
{
    return _makeRequest(Request::put, QStringLiteral("reconciliation/task/move/lost-to-found"),
                        itemMoveBody(quantity, item, staffId, pin));
}

QCoro::Task<ApiResponse> moveReconciliationItemToFound(int quantity, const ReconciliationItemModel &item,
                                                       const QString &staffId, const QString &pin)
{
    return _makeRequest(Request::put, QStringLiteral("reconciliation/task/move/to-found"),
                        itemMoveBody(quantity, item, staffId, pin));
}

QCoro::Task<ApiResponse> generateLostReconciliationReport(const ReconciliationModel &reconciliation)
{
    // The empty braces hold the body's place so that the last argument can be true, the same flag
    // that troubleShootProduct() sets. Being a GET, the call is tied to an AbortScope that stands
    // when it starts.
    return _makeRequest(Request::get,
                        QStringLiteral("reconciliation/report/generate/lost/") + segment(reconciliation.id), {}, true);
}

QCoro::Task<void> downloadReconciliationReport(const ReconciliationModel &reconciliation, const QString &timezone)
{
    // Path and time zone are worked out here and copied into the lambda, so that it holds no
    // reference to this function's arguments or locals and can be called after they are gone. The
    // credentials are left out until then: the link is put together from the token pair the lambda
    // is given when it is called.
    const QString path = QStringLiteral("reconciliation/report/download/") + segment(reconciliation.id);
    const QString zone = QueryBuilder().add(QStringLiteral("timezone"), timezone).toString();
    // The backend's link starts with an empty parameter ("?&timezone=").
    return openReportDownload([path, zone](const TokenPair &pair) {
        return path + QStringLiteral("?&") + zone + QLatin1Char('&') + credentialQuery(pair);
    });
}

// The sending store is named in the path and the receiving one in the body, the reverse of the
// parameter order. Both are StoreModel, so swapped arguments would compile and ask for the
// transfer in the opposite direction. The write is started before the function returns, so a
// PostingKeyScope standing around the call covers it.
QCoro::Task<ApiResponse> postStockTransfer(const StoreModel &toStore, const Json &items, const StoreModel &fromStore,
                                           const StaffModel &staff)
{
    Json body = Json::object();
    write::always(body, "to", toStore.id);
    write::always(body, "staff", staff.id);
    body["items"] = items;
    return _makeRequest(Request::post, QStringLiteral("stock/transfer/") + segment(fromStore.id), body);
}

// Neither the path nor the other keys name a transfer, so the items are the only part of the call
// that can tell what is being accepted. The terminal is sent along with the staff member, which
// cancelling doesn't do.
QCoro::Task<ApiResponse> putAcceptStockTransfer(const Json &items, const StaffModel &staff,
                                                const TerminalModel &terminal)
{
    Json body = Json::object();
    write::always(body, "staffInCharge", staff.id);
    write::always(body, "terminalInUse", terminal.id);
    body["items"] = items;
    return _makeRequest(Request::put, QStringLiteral("stock/transfer/accept"), body);
}

// As with accepting, what is cancelled can be told from the items alone; the reason is sent as
// given, also when empty.
QCoro::Task<ApiResponse> putcancelStockTransfer(const QString &cancelReason, const Json &items, const StaffModel &staff)
{
    Json body = Json::object();
    write::always(body, "staffInCharge", staff.id);
    write::always(body, "cancelReason", cancelReason);
    body["items"] = items;
    return _makeRequest(Request::put, QStringLiteral("stock/transfer/cancel"), body);
}

QCoro::Task<ApiResponse> getStockTransferAutocomplete(const QString &query, const QString &storeId)
{
    const QString path = QueryBuilder()
                             .add(QStringLiteral("query"), query)
                             .appendTo(QStringLiteral("stock/transfer/autocomplete/") + segment(storeId));
    return _makeRequest(Request::get, path);
}

// The caller's text goes out as the transferId filter and nowhere else: a query of "12" is sent as
// transferId 12, with no "query" item.
QCoro::Task<ApiResponse> getSendStockTransferSearch(const StoreModel &store, int page, const QString &query)
{
    QueryBuilder builder;
    builder.add(QStringLiteral("page"), page);
    // By position: newest first, this store as the sender, any receiver, and the text as the
    // transfer id.
    const TransferFilters filters{QStringLiteral("created"), QStringLiteral("desc"), store.id, QString(), query};
    // The backend's sent-transfers query starts with an empty parameter ("?&page=") and has no text filter.
    const QString path = QStringLiteral("stock/transfer/") + segment(store.id) + QStringLiteral("?&") +
                         addTransferFilters(builder, filters).toString();
    return _makeRequest(Request::get, path);
}

// Mirrors the sent search with the store as the receiver. The text goes out twice, so "12" is sent
// both as "query" and as "transferId", and the path is joined in the usual way with appendTo().
QCoro::Task<ApiResponse> getReceivedStockTransferSearch(const StoreModel &store, int page, const QString &query)
{
    QueryBuilder builder;
    builder.add(QStringLiteral("query"), query).add(QStringLiteral("page"), page);
    const TransferFilters filters{QStringLiteral("created"), QStringLiteral("desc"), QString(), store.id, query};
    return _makeRequest(
        Request::get,
        addTransferFilters(builder, filters).appendTo(QStringLiteral("stock/transfer/") + segment(store.id)));
}

// Unlike the searches for whole transfers, the caller chooses the order, and the transfer's number
// and the text are separate filters.
QCoro::Task<ApiResponse> getSendStockTransferItemSearch(const StoreModel &store, const QString &orderBy, int page,
                                                        const QString &query, const QString &sortBy, int transferId)
{
    // The number becomes plain digits whatever the locale, 1200 as "1200" with no grouping. Zero
    // is sent as "0", not as an empty filter.
    const TransferFilters filters{orderBy, sortBy, store.id, QString(), QString::number(transferId)};
    return _makeRequest(Request::get, itemSearchPath(store, page, query, filters));
}

// Differs from the sent item search in one place: the store's id moves from the fromStore position
// to the toStore position of the filters, leaving the sender open.
QCoro::Task<ApiResponse> getReceivedStockTransferItemSearch(const StoreModel &store, const QString &orderBy, int page,
                                                            const QString &query, const QString &sortBy, int transferId)
{
    const TransferFilters filters{orderBy, sortBy, QString(), store.id, QString::number(transferId)};
    return _makeRequest(Request::get, itemSearchPath(store, page, query, filters));
}

} // namespace pos::api
