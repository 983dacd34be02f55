/*
 * Builds the backend paths for invoices, returns, reserves and transaction logs, and the links for
 * reports and printable documents. The data functions end in one GET through _makeRequest and hand
 * its task straight back. They are plain functions, not coroutines, so their reference parameters
 * are read while the path is built, before the call returns. Reports and PDFs take another way:
 * the token is awaited first, the credential is joined to the query, and the finished link goes to
 * the browser, which receives nothing but that link. Because that wait can outlast the caller's
 * locals, the two coroutines behind it, openDocumentPdf and openReportDownload, take their
 * arguments by value.
 */
#include "util/api/invoice_api.h"

#include "model/store.h"
#include "platform/intent.h"
#include "platform/platform_helpers.h"
#include "util/api/api_core.h"

#include "util/logging.h"
#include <exception>

namespace pos::api {

namespace {

// One day less one millisecond.
constexpr qint64 kDayLessOneMs = 86'400'000 - 1;

// Equal ends of an invoice list's range mean that whole day.
qint64 widenedTo(qint64 from, qint64 to)
{
    // Only exactly equal ends are widened, and `from` is not rounded, so the result is a calendar
    // day only when `from` is that day's start. With both ends at 1,700,000,000,000 the end
    // becomes 1,700,086,399,999, one millisecond short of the same time next day. Any other pair
    // keeps its `to`.
    return from == to ? from + kDayLessOneMs : to;
}

// The log requests take QDateTime ends and pass them through here without widenedTo, so two equal
// moments stay equal in the query. A screen that wants a whole day has to supply both ends of it.
qint64 invoiceRangeMillis(const QDateTime &moment)
{
    // The count is from 1970 UTC whatever zone the QDateTime is held in, so local and UTC values
    // for the same moment give the same number.
    return moment.toMSecsSinceEpoch();
}

// The log screens offer "All" as the unfiltered choice; the backend knows it as no filter.
QString allAsEmpty(const QString &value)
{
    // The match is exact and case-sensitive: "All" becomes a null string, while "all" or a
    // translated label would go out as a real filter value.
    return value == QLatin1String("All") ? QString() : value;
}

// Works for any record type with an `id` that converts to QString, which lets one helper serve the
// customer, supplier, staff and terminal of LogParties. A party that was not chosen yields a null
// string, so the request functions need no test of their own before reading the id.
template<typename Record>
QString idOf(const std::optional<Record> &record)
{
    return record ? record->id : QString();
}

// Asks the browser to open a link. The link carries the credential, so the log only sees it masked.
void openInBrowser(const QUrl &url)
{
    posDebug(lcApi).noquote() << QStringLiteral("Opening ") + maskedUrlForLog(url);
    // FullyEncoded keeps spaces and non-ASCII characters percent-encoded, so the browser gets a
    // link it can use as it stands. This string holds the full credential; only the masked form
    // above belongs in the log.
    openUrl(url.toString(QUrl::FullyEncoded));
}

// The path is taken by value because the callers pass a temporary and return the task without
// awaiting it; a reference would dangle once the token fetch suspends. No exception is caught
// here, so a failed token fetch reaches whoever awaits the task.
QCoro::Task<void> openDocumentPdf(QString pathBeforeQuery)
{
    const TokenPair pair = co_await _getToken();
    // The question mark is added here, so the path passed in must not carry a query of its own.
    openInBrowser(getUrl(pathBeforeQuery + QLatin1Char('?') + credentialQuery(pair)));
}

} // namespace

// Pages through a store's invoices of one type. `query` and `searchField` are neighbouring
// strings, as are `customer` and `supplier`, so a swapped pair still compiles and merely filters
// wrongly. `to` sits after the store id, away from `from`.
QCoro::Task<ApiResponse> getInvoice(qint64 from, InvoiceType type, int page, const QString &query,
                                    const QString &searchField, bool showOnlyGuest, const QString &storeId, qint64 to,
                                    const QString &customer, const QString &supplier)
{
    const QString path = QueryBuilder()
                             .add(QStringLiteral("page"), page)
                             .add(QStringLiteral("from"), from)
                             .add(QStringLiteral("to"), widenedTo(from, to))
                             .add(QStringLiteral("type"), enumName(type))
                             .add(QStringLiteral("query"), query)
                             .add(QStringLiteral("searchField"), searchField)
                             .add(QStringLiteral("showOnlyGuest"), showOnlyGuest)
                             .add(QStringLiteral("customer"), customer)
                             .add(QStringLiteral("supplier"), supplier)
                             .appendTo(QStringLiteral("invoice/") + segment(storeId));
    return _makeRequest(Request::get, path);
}

// Follows getInvoice, including the widening of equal ends, but has no guest, customer or supplier
// filter.
QCoro::Task<ApiResponse> getInvoiceReturn(qint64 from, InvoiceType type, int page, const QString &query,
                                          const QString &searchField, const QString &storeId, qint64 to)
{
    const QString path = QueryBuilder()
                             .add(QStringLiteral("page"), page)
                             .add(QStringLiteral("from"), from)
                             .add(QStringLiteral("to"), widenedTo(from, to))
                             .add(QStringLiteral("type"), enumName(type))
                             .add(QStringLiteral("query"), query)
                             .add(QStringLiteral("searchField"), searchField)
                             .appendTo(QStringLiteral("invoice/return/") + segment(storeId));
    return _makeRequest(Request::get, path);
}

// `reserveCompleted` is fixed at false rather than taken from the caller, so this request cannot
// ask for completed reserves. `loadAll` goes out alongside `page`; neither replaces the other
// here.
QCoro::Task<ApiResponse> getReserve(qint64 from, InvoiceType type, bool loadAll, int page, const QString &query,
                                    const QString &searchField, const QString &storeId, qint64 to)
{
    const QString path = QueryBuilder()
                             .add(QStringLiteral("page"), page)
                             .add(QStringLiteral("from"), from)
                             .add(QStringLiteral("to"), widenedTo(from, to))
                             .add(QStringLiteral("query"), query)
                             .add(QStringLiteral("reserveCompleted"), false)
                             .add(QStringLiteral("type"), enumName(type))
                             .add(QStringLiteral("searchField"), searchField)
                             .add(QStringLiteral("loadAll"), loadAll)
                             .appendTo(QStringLiteral("invoice/reserve/") + segment(storeId));
    return _makeRequest(Request::get, path);
}

// The number goes in the path and the store in the query, so the lookup is by the pair. The number
// is plain decimal digits, such as invoice/detail/1042, and so needs no segment() call.
QCoro::Task<ApiResponse> getInvoiceByNumber(qint64 number, const QString &storeId)
{
    const QString path = QueryBuilder()
                             .add(QStringLiteral("store"), storeId)
                             .appendTo(QStringLiteral("invoice/detail/") + QString::number(number));
    return _makeRequest(Request::get, path);
}

// The id alone picks the invoice; unlike the lookup by number, no store is sent.
QCoro::Task<ApiResponse> getInvoiceDetailById(const QString &invoiceId)
{
    return _makeRequest(Request::get, QStringLiteral("invoice/detail/byId/") + segment(invoiceId));
}

// The counterpart of getInvoiceByNumber under the return path. Return and sale numbers are both
// qint64, so the compiler will not notice one passed to the other function.
QCoro::Task<ApiResponse> getReturnInvoiceByNumber(qint64 number, const QString &storeId)
{
    const QString path = QueryBuilder()
                             .add(QStringLiteral("store"), storeId)
                             .appendTo(QStringLiteral("invoice/return/detail/") + QString::number(number));
    return _makeRequest(Request::get, path);
}

QCoro::Task<ApiResponse> getInvoiceReturnDetailById(const QString &returnId)
{
    return _makeRequest(Request::get, QStringLiteral("invoice/return/detail/byId/") + segment(returnId));
}

// Both ids are path segments and no query is sent. The path names the store first and the customer
// second, the reverse of the parameter order.
QCoro::Task<ApiResponse> getActiveBuybackByCustomerId(const QString &customerId, const StoreModel &store)
{
    return _makeRequest(Request::get, QStringLiteral("invoice/buyback/active/store/") + segment(store.id) +
                                          QStringLiteral("/customer/") + segment(customerId));
}

// The parties are independent optional filters and may be set together. `location` and `channel`
// come from the screen's choices and go through allAsEmpty, so the caller can pass "All"
// unchanged.
QCoro::Task<ApiResponse> getSalesTransactionLogs(const QString &channel, const QString &location,
                                                 const LogParties &parties, const QDateTime &from, const QDateTime &to,
                                                 int page, const QString &query, const QString &searchField,
                                                 const StoreModel &store, SalesLogFlags flags)
{
    const QString path = QueryBuilder()
                             .add(QStringLiteral("page"), page)
                             .add(QStringLiteral("job"), flags.job)
                             .add(QStringLiteral("searchField"), searchField)
                             .add(QStringLiteral("from"), invoiceRangeMillis(from))
                             .add(QStringLiteral("to"), invoiceRangeMillis(to))
                             .add(QStringLiteral("query"), query)
                             .add(QStringLiteral("buyBack"), flags.buyBack)
                             .add(QStringLiteral("customer"), idOf(parties.customer))
                             .add(QStringLiteral("supplier"), idOf(parties.supplier))
                             .add(QStringLiteral("staff"), idOf(parties.staff))
                             .add(QStringLiteral("terminal"), idOf(parties.terminal))
                             .add(QStringLiteral("location"), allAsEmpty(location))
                             .add(QStringLiteral("channel"), allAsEmpty(channel))
                             .appendTo(QStringLiteral("sales/v2/") + segment(store.id));
    return _makeRequest(Request::get, path);
}

// Takes the same filters as the sales log except the job and buyback flags, which are not sent for
// returns.
QCoro::Task<ApiResponse> getSalesReturnTransactionLogs(const QString &channel, const QString &location,
                                                       const LogParties &parties, const QDateTime &from,
                                                       const QDateTime &to, int page, const QString &query,
                                                       const QString &searchField, const StoreModel &store)
{
    const QString path = QueryBuilder()
                             .add(QStringLiteral("page"), page)
                             .add(QStringLiteral("searchField"), searchField)
                             .add(QStringLiteral("from"), invoiceRangeMillis(from))
                             .add(QStringLiteral("to"), invoiceRangeMillis(to))
                             .add(QStringLiteral("query"), query)
                             .add(QStringLiteral("customer"), idOf(parties.customer))
                             .add(QStringLiteral("supplier"), idOf(parties.supplier))
                             .add(QStringLiteral("staff"), idOf(parties.staff))
                             .add(QStringLiteral("terminal"), idOf(parties.terminal))
                             .add(QStringLiteral("location"), allAsEmpty(location))
                             .add(QStringLiteral("channel"), allAsEmpty(channel))
                             .appendTo(QStringLiteral("sales/return/v2/") + segment(store.id));
    return _makeRequest(Request::get, path);
}

// Here `buyBack` is a parameter of its own, apart from the finer buyback states in `flags`; in the
// sales log it is one of the flags. Location and channel are not filters of the purchase logs.
QCoro::Task<ApiResponse> getPurchaseTransactionLogs(bool buyBack, const LogParties &parties, const QDateTime &from,
                                                    const QDateTime &to, int page, const QString &query,
                                                    const QString &searchField, const StoreModel &store,
                                                    PurchaseLogFlags flags)
{
    // The test is for presence, not for a non-zero value: a set 0 is sent as "0" and a set 7 as
    // "7", while an unset one stays nullopt. Testing the number itself would lose the difference
    // between 0 and no choice.
    const std::optional<QString> expiringIn =
        flags.buyBackExpiringIn ? std::optional<QString>(QString::number(*flags.buyBackExpiringIn)) : std::nullopt;
    const QString path = QueryBuilder()
                             .add(QStringLiteral("page"), page)
                             .add(QStringLiteral("buyBackCancelled"), flags.buyBackCancelled)
                             .add(QStringLiteral("buyBackExpiringIn"), expiringIn)
                             .add(QStringLiteral("buyBackActive"), flags.buyBackActive)
                             .add(QStringLiteral("buyBackExpired"), flags.buyBackExpired)
                             .add(QStringLiteral("buyBackExpiring"), flags.buyBackExpiring)
                             .add(QStringLiteral("searchField"), searchField)
                             .add(QStringLiteral("from"), invoiceRangeMillis(from))
                             .add(QStringLiteral("to"), invoiceRangeMillis(to))
                             .add(QStringLiteral("query"), query)
                             .add(QStringLiteral("buyBack"), buyBack)
                             .add(QStringLiteral("customer"), idOf(parties.customer))
                             .add(QStringLiteral("supplier"), idOf(parties.supplier))
                             .add(QStringLiteral("staff"), idOf(parties.staff))
                             .add(QStringLiteral("terminal"), idOf(parties.terminal))
                             .appendTo(QStringLiteral("purchase/v2/") + segment(store.id));
    return _makeRequest(Request::get, path);
}

// The narrowest of the purchase and sales logs: search, period and parties only, with no buyback,
// location or channel filter.
QCoro::Task<ApiResponse> getPurchaseReturnTransactionLogs(const LogParties &parties, const QDateTime &from,
                                                          const QDateTime &to, int page, const QString &query,
                                                          const QString &searchField, const StoreModel &store)
{
    const QString path = QueryBuilder()
                             .add(QStringLiteral("page"), page)
                             .add(QStringLiteral("searchField"), searchField)
                             .add(QStringLiteral("from"), invoiceRangeMillis(from))
                             .add(QStringLiteral("to"), invoiceRangeMillis(to))
                             .add(QStringLiteral("query"), query)
                             .add(QStringLiteral("customer"), idOf(parties.customer))
                             .add(QStringLiteral("supplier"), idOf(parties.supplier))
                             .add(QStringLiteral("staff"), idOf(parties.staff))
                             .add(QStringLiteral("terminal"), idOf(parties.terminal))
                             .appendTo(QStringLiteral("purchase/return/v2/") + segment(store.id));
    return _makeRequest(Request::get, path);
}

// Takes party ids as plain strings instead of LogParties, so the caller has already turned an
// absent party into an empty id. The last four parameters are all strings in the order customer,
// staff, terminal, supplier, which is not the order they are added below; match arguments to the
// signature.
QCoro::Task<ApiResponse> getTransactionLogs(const StoreModel &store, int page, const QString &type,
                                            const QString &searchField, const QDateTime &from, const QDateTime &to,
                                            const QString &query, const QString &customer, const QString &staff,
                                            const QString &terminal, const QString &supplierId)
{
    const QString path = QueryBuilder()
                             .add(QStringLiteral("page"), page)
                             .add(QStringLiteral("type"), type)
                             .add(QStringLiteral("searchField"), searchField)
                             .add(QStringLiteral("from"), invoiceRangeMillis(from))
                             .add(QStringLiteral("to"), invoiceRangeMillis(to))
                             .add(QStringLiteral("query"), query)
                             .add(QStringLiteral("customer"), customer)
                             .add(QStringLiteral("staff"), staff)
                             .add(QStringLiteral("supplier"), supplierId)
                             .add(QStringLiteral("terminal"), terminal)
                             .appendTo(QStringLiteral("transactions/") + segment(store.id));
    return _makeRequest(Request::get, path);
}

// Returns only the parameters, without a leading question mark or ampersand, because callers place
// it at different points of their links. The result holds the live token, so a link containing it
// should be logged only through maskedUrlForLog, as openInBrowser does.
QString credentialQuery(const TokenPair &pair)
{
    return QueryBuilder()
        .add(QStringLiteral("authorization"), pair.token)
        .add(QStringLiteral("authorizationMode"), pair.mode)
        .toString();
}

// `pathFor` is called only once the token has arrived, possibly long after the function that made
// it has returned. It must therefore own what it uses: the callers below capture finished strings
// by copy, never `store` or `timezone`, which are references. Taking the std::function by value
// keeps those copies alive in the coroutine.
QCoro::Task<void> openReportDownload(std::function<QString(const TokenPair &)> pathFor)
{
    try {
        const TokenPair pair = co_await _getToken();
        // The second argument is passed for report links only; the document links in
        // openDocumentPdf leave it out.
        openInBrowser(getUrl(pathFor(pair), true));
    } catch (...) {
        // Covers the token fetch, `pathFor` and the opening alike. The exception goes to
        // handleError instead of straight to the awaiting caller, so completion of the task is no
        // proof that a link was opened.
        handleError(std::current_exception());
    }
}

// The period goes out as given, without widenedTo, so equal ends stay equal. The timezone is the
// caller's to supply.
QCoro::Task<void> downloadTransactionHistory(const StoreModel &store, const QString &timezone, qint64 from, qint64 to)
{
    const QString path = QStringLiteral("reports/transactions/") + segment(store.id);
    const QString query = QueryBuilder()
                              .add(QStringLiteral("from"), from)
                              .add(QStringLiteral("to"), to)
                              .add(QStringLiteral("timezone"), timezone)
                              .toString();
    // Path and query are finished before the wait; only the credential is added afterwards, at the
    // end of the link.
    return openReportDownload([path, query](const TokenPair &pair) {
        return path + QLatin1Char('?') + query + QLatin1Char('&') + credentialQuery(pair);
    });
}

QCoro::Task<void> downloadDetailedReports(const StoreModel &store, const QString &timezone, qint64 from, qint64 to)
{
    const QString path = QStringLiteral("reports/detailed/") + segment(store.id);
    const QString zone = QueryBuilder().add(QStringLiteral("timezone"), timezone).toString();
    // The range is built apart from the timezone because the credential goes between them. For a
    // period of 1000 to 2000 in UTC the query runs timezone=UTC, then authorization and
    // authorizationMode, then from=1000 and to=2000.
    const QString range = QueryBuilder().add(QStringLiteral("from"), from).add(QStringLiteral("to"), to).toString();
    return openReportDownload([path, zone, range](const TokenPair &pair) {
        return path + QLatin1Char('?') + zone + QLatin1Char('&') + credentialQuery(pair) + QLatin1Char('&') + range;
    });
}

// Takes no period, so the timezone is the only parameter besides the credential.
QCoro::Task<void> downloadInventoryInfo(const StoreModel &store, const QString &timezone)
{
    const QString path = QStringLiteral("reports/inventory/") + segment(store.id);
    const QString zone = QueryBuilder().add(QStringLiteral("timezone"), timezone).toString();
    return openReportDownload([path, zone](const TokenPair &pair) {
        return path + QLatin1Char('?') + zone + QLatin1Char('&') + credentialQuery(pair);
    });
}

// Carries the search text and field of the list, so the report can be narrowed the same way as a
// search. Both are strings in front of `store`, and swapping them compiles.
QCoro::Task<void> downloadLostStockByStore(const QString &query, const QString &searchField, const StoreModel &store,
                                           const QString &timezone)
{
    const QString path = QStringLiteral("reports/inventory/lost/stock/") + segment(store.id);
    const QString filters = QueryBuilder()
                                .add(QStringLiteral("query"), query)
                                .add(QStringLiteral("searchField"), searchField)
                                .add(QStringLiteral("timezone"), timezone)
                                .toString();
    // The backend's link starts with an empty parameter ("?&query=").
    return openReportDownload([path, filters](const TokenPair &pair) {
        // The ampersand after the question mark is deliberate and makes the empty first parameter;
        // tidying it away would change the link described above.
        return path + QStringLiteral("?&") + filters + QLatin1Char('&') + credentialQuery(pair);
    });
}

// The four document openers differ only in path and kind of id. Each encodes the id with segment()
// during the call and leaves the token, the query and the browser to openDocumentPdf.
QCoro::Task<void> openInvoicePDFLink(const QString &invoiceId)
{
    return openDocumentPdf(QStringLiteral("invoice/print/byId/") + segment(invoiceId));
}

// Expects the id of the return, not that of the invoice it belongs to.
QCoro::Task<void> openInvoiceReturnPDFLink(const QString &returnId)
{
    return openDocumentPdf(QStringLiteral("invoice/print/return/byId/") + segment(returnId));
}

// Keyed by a transaction id rather than an invoice id, although the path lies under invoice/print.
QCoro::Task<void> openBuyBackExtensionPDFLink(const QString &transactionId)
{
    return openDocumentPdf(QStringLiteral("invoice/print/buyback-extension/byId/") + segment(transactionId));
}

// Keyed by the job's id; the quote too is served from under invoice/print.
QCoro::Task<void> openJobQuotePDFLink(const QString &jobId)
{
    return openDocumentPdf(QStringLiteral("invoice/print/job/byId/") + segment(jobId));
}

} // namespace pos::api
