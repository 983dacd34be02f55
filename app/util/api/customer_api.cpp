/*
 * Builds the customer and supplier requests from one set of helpers, which take the resource as a
 * string and so serve both sides. A public function adds the resource name, or for manual ledger
 * entries the singular party word, and forwards its arguments; the requests for a single record
 * are short enough to call _makeRequest directly. Query values go through QueryBuilder and ids in
 * paths through segment(). Path and body are complete before _makeRequest is called, and its task
 * is returned unawaited.
 */
#include "util/api/customer_api.h"

#include "model/customer.h"
#include "model/staff.h"
#include "model/store.h"
#include "model/supplier.h"
#include "model/terminal.h"
#include "util/api/api_core.h"

#include "model/json.h"

namespace pos::api {

namespace {

// Used both as the path of the collection and as the prefix of longer paths, so the names carry no
// slash; the code that extends them adds "/blacklist/" and the like.
const QString kCustomers = QStringLiteral("customers");
const QString kSuppliers = QStringLiteral("suppliers");

// Goes through std::string, so the text is stored as UTF-8. A null QString becomes "", the same as
// an empty one; null is left to textOrNull.
Json text(const QString &value)
{
    return value.toStdString();
}

// Tells a missing value from an empty one: nullopt gives null, a present but empty string gives
// "".
Json textOrNull(const std::optional<QString> &value)
{
    return value ? text(*value) : Json();
}

// The record writer's map without "_id": the backend gives a new record its id.
Json withoutId(Json record)
{
    record.erase("_id");
    return record;
}

// The parameters do not stand in the order of the query. Besides `resource`, orderBy, query,
// sortBy and storeId are strings too, so a swapped pair would still compile.
QCoro::Task<ApiResponse> listParties(const QString &resource, const QString &orderBy, int page, const QString &query,
                                     const QString &sortBy, const QString &storeId, bool disableFuzzy)
{
    const QString path = QueryBuilder()
                             .add(QStringLiteral("query"), query)
                             .add(QStringLiteral("page"), page)
                             .add(QStringLiteral("store"), storeId)
                             .add(QStringLiteral("orderBy"), orderBy)
                             .add(QStringLiteral("sortBy"), sortBy)
                             .add(QStringLiteral("disableFuzzy"), disableFuzzy)
                             .appendTo(resource);
    return _makeRequest(Request::get, path);
}

QCoro::Task<ApiResponse> partyAutocomplete(const QString &resource, const QString &query, const StoreModel &store)
{
    const QString path = QueryBuilder()
                             .add(QStringLiteral("query"), query)
                             .add(QStringLiteral("store"), store.id)
                             .appendTo(resource + QStringLiteral("/autocomplete"));
    return _makeRequest(Request::get, path);
}

// Staff and terminal keep their keys when missing, with null as the value. The party is named in
// the path, not in the body.
QCoro::Task<ApiResponse> blackList(const QString &resource, const QString &comment, const QString &partyId,
                                   const std::optional<QString> &staffId, const std::optional<QString> &terminalId)
{
    Json body = Json::object();
    body["comment"] = text(comment);
    body["staff"] = textOrNull(staffId);
    body["terminal"] = textOrNull(terminalId);
    return _makeRequest(Request::put, resource + QStringLiteral("/blacklist/") + segment(partyId), body);
}

QCoro::Task<ApiResponse> timeline(const QString &resource, const QString &comment, const std::optional<QString> &image,
                                  const QString &partyId, const std::optional<StaffModel> &staff,
                                  const std::optional<TerminalModel> &terminal)
{
    Json body = Json::object();
    body["comment"] = text(comment);
    body["image"] = textOrNull(image);
    // An absent record yields an empty id and not null, unlike in blackList.
    body["staff"] = text(staff ? staff->id : QString());
    body["terminal"] = text(terminal ? terminal->id : QString());
    return _makeRequest(Request::post, resource + QStringLiteral("/timeline/") + segment(partyId), body);
}

QCoro::Task<ApiResponse> ledgerPage(const QString &resource, const QString &partyId, int page, const StoreModel &store,
                                    std::optional<qint64> from, std::optional<qint64> to)
{
    // Each end of the range falls back on its own: with just `from` given, the ledger runs from
    // there to the open end. `to` is added as text because kLedgerOpenEnd does not fit into a
    // qint64, whose largest value has 19 digits.
    const QString path = QueryBuilder()
                             .add(QStringLiteral("store"), store.id)
                             .add(QStringLiteral("query"), QString())
                             .add(QStringLiteral("page"), page)
                             .add(QStringLiteral("from"), from.value_or(0))
                             .add(QStringLiteral("to"), to ? QString::number(*to) : QString::fromLatin1(kLedgerOpenEnd))
                             .appendTo(resource + QStringLiteral("/ledger/") + segment(partyId));
    return _makeRequest(Request::get, path);
}

// `party` is the singular word, giving "ledger/customer/C1" for the id C1, and not one of the
// plural resource names the other helpers take.
QCoro::Task<ApiResponse> manualLedgerEntry(const QString &party, const QString &partyId, bool credit,
                                           const QString &notes, const QString &staffId, const QString &terminalId,
                                           double cash, double card)
{
    Json body = Json::object();
    // The amounts go out with the sign they were given; the direction is told by "type" and
    // "credit".
    body["cash"] = cash;
    body["card"] = card;
    // This text and the "credit" flag come from the same argument, so they cannot disagree. A
    // credit of 20 in cash gives cash 20, card 0, "Manual Credit" and true.
    body["type"] = credit ? "Manual Credit" : "Manual Debit";
    body["credit"] = credit;
    body["notes"] = text(notes);
    // Here the key is "staffInCharge", while the blacklist and timeline bodies call it "staff".
    body["staffInCharge"] = text(staffId);
    body["terminal"] = text(terminalId);
    return _makeRequest(Request::post, QStringLiteral("ledger/") + party + QLatin1Char('/') + segment(partyId), body);
}

// `kind` joins the path as it is and is one of the two fixed words the callers pass; `value` may
// be typed text and goes through segment(). The path lies under customers even when a supplier
// screen asks.
QCoro::Task<ApiResponse> addressLookup(const QString &kind, const QString &value, const StoreModel &store)
{
    const QString path =
        QueryBuilder()
            .add(QStringLiteral("store"), store.id)
            .appendTo(QStringLiteral("customers/address_lookup/") + kind + QLatin1Char('/') + segment(value));
    return _makeRequest(Request::get, path);
}

} // namespace

QCoro::Task<ApiResponse> getCustomer(const QString &orderBy, int page, const QString &query, const QString &sortBy,
                                     const QString &storeId, bool disableFuzzy)
{
    return listParties(kCustomers, orderBy, page, query, sortBy, storeId, disableFuzzy);
}

QCoro::Task<ApiResponse> getCustomerAutocomplete(const QString &query, const StoreModel &store)
{
    return partyAutocomplete(kCustomers, query, store);
}

QCoro::Task<ApiResponse> getCustomerByID(const QString &customerId)
{
    // One record is read under "customers/detail/", while a change or a delete goes to
    // "customers/" plus the id.
    return _makeRequest(Request::get, QStringLiteral("customers/detail/") + segment(customerId));
}

QCoro::Task<ApiResponse> postCustomer(const CustomerModel &customer)
{
    // withoutId works on its own copy of the JSON, so the caller's model keeps whatever id it has.
    return _makeRequest(Request::post, kCustomers, withoutId(customer.toJson()));
}

QCoro::Task<ApiResponse> putCustomer(const CustomerModel &customer)
{
    // The id in the path is taken from the model, so the model must already carry the id of the
    // record to change.
    return _makeRequest(Request::put, kCustomers + QLatin1Char('/') + segment(customer.id), customer.toJson());
}

QCoro::Task<ApiResponse> deleteCustomer(const QString &customerId)
{
    // The underscore is needed because `delete` is a C++ keyword.
    return _makeRequest(Request::delete_, kCustomers + QLatin1Char('/') + segment(customerId));
}

QCoro::Task<ApiResponse> putCustomerBlackList(const QString &comment, const QString &customerId,
                                              const std::optional<QString> &staffId,
                                              const std::optional<QString> &terminalId)
{
    return blackList(kCustomers, comment, customerId, staffId, terminalId);
}

QCoro::Task<ApiResponse> postCustomerTimeline(const QString &comment, const std::optional<QString> &image,
                                              const QString &customerId, const std::optional<StaffModel> &staff,
                                              const std::optional<TerminalModel> &terminal)
{
    return timeline(kCustomers, comment, image, customerId, staff, terminal);
}

// Uses the same helper and argument order as getCustomer, so a change to listParties affects both
// lists.
QCoro::Task<ApiResponse> getSupplier(const QString &orderBy, int page, const QString &query, const QString &sortBy,
                                     const QString &storeId, bool disableFuzzy)
{
    return listParties(kSuppliers, orderBy, page, query, sortBy, storeId, disableFuzzy);
}

QCoro::Task<ApiResponse> getSupplierAutoComplete(const QString &query, const StoreModel &store)
{
    return partyAutocomplete(kSuppliers, query, store);
}

QCoro::Task<ApiResponse> getSupplierByID(const QString &supplierId)
{
    return _makeRequest(Request::get, QStringLiteral("suppliers/detail/") + segment(supplierId));
}

QCoro::Task<ApiResponse> postSupplier(const SupplierModel &supplier)
{
    return _makeRequest(Request::post, kSuppliers, withoutId(supplier.toJson()));
}

QCoro::Task<ApiResponse> putSupplier(const SupplierModel &supplier)
{
    return _makeRequest(Request::put, kSuppliers + QLatin1Char('/') + segment(supplier.id), supplier.toJson());
}

QCoro::Task<ApiResponse> deleteSupplier(const QString &supplierId)
{
    return _makeRequest(Request::delete_, kSuppliers + QLatin1Char('/') + segment(supplierId));
}

QCoro::Task<ApiResponse> putSupplierBlackList(const QString &comment, const QString &supplierId,
                                              const std::optional<QString> &staffId,
                                              const std::optional<QString> &terminalId)
{
    return blackList(kSuppliers, comment, supplierId, staffId, terminalId);
}

QCoro::Task<ApiResponse> postSupplierTimeline(const QString &comment, const std::optional<QString> &image,
                                              const QString &supplierId, const std::optional<StaffModel> &staff,
                                              const std::optional<TerminalModel> &terminal)
{
    return timeline(kSuppliers, comment, image, supplierId, staff, terminal);
}

QCoro::Task<ApiResponse> getPostalCodeAddressAutocomplete(const QString &addressText, const StoreModel &store)
{
    // The word picks the lookup step: "autocomplete" takes typed text, and "by_id" below takes the
    // id of a suggestion.
    return addressLookup(QStringLiteral("autocomplete"), addressText, store);
}

QCoro::Task<ApiResponse> getPostalCodeAddressById(const QString &suggestionId, const StoreModel &store)
{
    return addressLookup(QStringLiteral("by_id"), suggestionId, store);
}

QCoro::Task<ApiResponse> getCustomerLedger(const QString &customerId, int page, const StoreModel &store,
                                           std::optional<qint64> from, std::optional<qint64> to)
{
    return ledgerPage(kCustomers, customerId, page, store, from, to);
}

QCoro::Task<ApiResponse> getSupplierLedger(const QString &supplierId, int page, const StoreModel &store,
                                           std::optional<qint64> from, std::optional<qint64> to)
{
    return ledgerPage(kSuppliers, supplierId, page, store, from, to);
}

QCoro::Task<ApiResponse> postCustomerLedger(const QString &customerId, bool credit, const QString &notes,
                                            const QString &staffId, const QString &terminalId, double cash, double card)
{
    return manualLedgerEntry(QStringLiteral("customer"), customerId, credit, notes, staffId, terminalId, cash, card);
}

QCoro::Task<ApiResponse> postSupplierLedger(const QString &supplierId, bool credit, const QString &notes,
                                            const QString &staffId, const QString &terminalId, double cash, double card)
{
    // Passes the singular word, since manualLedgerEntry puts it between "ledger/" and the id
    // unchanged.
    return manualLedgerEntry(QStringLiteral("supplier"), supplierId, credit, notes, staffId, terminalId, cash, card);
}

} // namespace pos::api
