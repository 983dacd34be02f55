// The invoice group: the invoice, return and reserve lists, one posted document by number or id, a customer's
// active buybacks, the item-level logs, and the documents a browser opens (report downloads and document prints),
// all read from what the posts stored.

#include "sandbox_query.h"
#include "sandbox_routes.h"
#include "sandbox_server.h"
#include "sandbox_store.h"
#include "sandbox_store_lookups.h"
#include "sandbox_store_reports.h"

#include <QDateTime>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QTimeZone>

#include <cmath>
#include <cstdio>
#include <limits>
#include <optional>

namespace pos::sandbox {

namespace {

const QString kInvoice = QStringLiteral("Invoice");
const QString kInvoiceReturn = QStringLiteral("InvoiceReturn");

qint64 msBound(const Call &call, const char *key, qint64 fallback)
{
    const QString value = call.query(key);
    if (value.isEmpty())
        return fallback;
    bool ok = false;
    const qint64 ms = value.toLongLong(&ok);
    if (ok)
        return ms;
    static const QRegularExpression digits(QStringLiteral("^[0-9]+$"));
    if (digits.match(value).hasMatch())
        return std::numeric_limits<qint64>::max();
    refuse(422, QStringLiteral("\"%1\" must be milliseconds since 1970").arg(QLatin1String(key)));
}

// An id a record names under `key`, whether it holds the id or the populated record.
QString idAt(const Json &record, const char *key)
{
    const Json value = record.value(key, Json());
    if (value.is_object())
        return qtext(value.value("_id", Json()));
    return qtext(value);
}

// The filter of a party (customer, supplier, staff member, terminal): empty lets everything through.
bool partyMatches(const Call &call, const Json &record, const char *queryKey, const char *recordKey)
{
    const QString wanted = call.query(queryKey);
    return wanted.isEmpty() || wanted == QLatin1String("all") || idAt(record, recordKey) == wanted;
}

bool typeMatches(const Call &call, const Json &record)
{
    const QString type = call.query("type");
    return type.isEmpty() || type == QLatin1String("all") || type == QLatin1String("All") ||
           qtext(record.value("type", Json())) == type;
}

bool invoiceSearch(const Call &call, const Json &invoice)
{
    return matchesSearch(invoice, call.query("query"), call.query("searchField"),
                         {"number", "reference", "notes", "customer", "supplier", "staff", "type"});
}

double amountOf(const Json &record, const char *key)
{
    const Json value = record.value(key, Json());
    return value.is_number() ? value.get<double>() : 0.0;
}

// The fields an invoice is filtered and searched by: a month of a big store's invoices is sifted on these alone,
// and only the page sent is read whole.
const std::initializer_list<const char *> kInvoiceFilterFields = {
    "_id",      "deleted",  "createdOn", "type",     "number",       "reference", "notes",
    "customer", "supplier", "staff",     "terminal", "totalBalance", "totalPaid", "paymentMethods"};

QList<Json> slimInStorePeriod(Call &call, const QString &collection, const std::function<bool(const Json &)> &keep,
                              std::initializer_list<const char *> fields = kInvoiceFilterFields)
{
    const QString storeId = call.args[0];
    requireStore(call.store, call.caller, storeId);
    const qint64 from = msBound(call, "from", 0);
    const qint64 to = msBound(call, "to", std::numeric_limits<qint64>::max());
    QList<Json> found;
    for (Json &record : call.store.fieldsOfStorePeriod(collection, storeId, from, to, fields)) {
        if (!flag(record, "deleted") && keep(record))
            found.append(std::move(record));
    }
    // Oldest first from the database: newest first here, ties by id as the lists sort them.
    std::stable_sort(found.begin(), found.end(), [](const Json &a, const Json &b) {
        const qint64 at = a.value("createdOn", qint64(0));
        const qint64 bt = b.value("createdOn", qint64(0));
        return at != bt ? at > bt : qtext(a.value("_id", Json())) < qtext(b.value("_id", Json()));
    });
    return found;
}

// One page of the sifted records, each read whole.
Json wholePage(SandboxStore &store, const QString &collection, const QList<Json> &found, int page, int perPage,
               const char *key)
{
    Json list = Json::array();
    const qsizetype first = qsizetype(page) * perPage;
    for (qsizetype i = first; i < found.size() && i < first + perPage; ++i) {
        if (std::optional<Json> record = store.get(collection, qtext(found[i].value("_id", Json()))))
            list.push_back(std::move(*record));
    }
    Json reply = Json::object();
    reply["itemsPerPage"] = perPage;
    reply["page"] = first + perPage < found.size() ? page + 1 : page;
    reply[key] = list;
    return reply;
}

// What a list's request asks of the narrow table of invoices and returns: the same filters as the lists' own tests
// (typeMatches, partyMatches, invoiceSearch), which still decide.
DocumentFilter documentFilter(Call &call, const QString &collection)
{
    requireStore(call.store, call.caller, call.args[0]);
    DocumentFilter filter;
    filter.collection = collection;
    filter.storeId = call.args[0];
    filter.from = msBound(call, "from", 0);
    filter.to = msBound(call, "to", std::numeric_limits<qint64>::max());
    const QString type = call.query("type");
    if (type != QLatin1String("all") && type != QLatin1String("All"))
        filter.type = type;
    static const QRegularExpression space(QStringLiteral("\\s+"));
    filter.words = call.query("query").split(space, Qt::SkipEmptyParts);
    const QStringList keys = {QStringLiteral("number"),   QStringLiteral("reference"), QStringLiteral("notes"),
                              QStringLiteral("customer"), QStringLiteral("supplier"),  QStringLiteral("staff"),
                              QStringLiteral("type")};
    const QString field = call.query("searchField");
    filter.searchKeys = keys.contains(field) ? QStringList{field} : keys;
    return filter;
}

// The ids of the store's documents of the period that pass `keep` (tested on their filter fields), newest first
// (ties by id), read from the narrow table until `enough` are found. The filter's store is the caller's.
QStringList documentsOfPeriod(Call &call, const DocumentFilter &filter, const std::function<bool(const Json &)> &keep,
                              qsizetype enough)
{
    const StoreLookups lookups(call.store);
    QStringList ids;
    lookups.eachDocument(filter, [&](const QString &id) {
        const std::optional<Json> fields = lookups.fieldsOf(filter.collection, id, kInvoiceFilterFields);
        if (fields && !flag(*fields, "deleted") && keep(*fields))
            ids.append(id);
        return ids.size() < enough;
    });
    return ids;
}

// How many of a list's documents a page needs: its own and those before it, and one more to tell whether a next
// page follows.
qsizetype enoughFor(int page, int perPage)
{
    return qsizetype(page + 1) * perPage + 1;
}

Json pageOfIds(SandboxStore &store, const QString &collection, const QStringList &ids, int page, int perPage,
               const char *key)
{
    QList<Json> found;
    for (const QString &id : ids)
        found.append(Json{{"_id", text(id)}});
    return wholePage(store, collection, found, page, perPage, key);
}

Reply listInvoices(Call &call)
{
    const bool guestsOnly = call.query("showOnlyGuest") == QLatin1String("true");
    DocumentFilter filter = documentFilter(call, kInvoice);
    filter.guests = guestsOnly;
    const QString customer = call.query("customer");
    if (customer != QLatin1String("all"))
        filter.customer = customer;
    const QString supplier = call.query("supplier");
    if (supplier != QLatin1String("all"))
        filter.supplier = supplier;
    const int page = pageOf(call.request.query);
    const QStringList found = documentsOfPeriod(
        call, filter,
        [&](const Json &invoice) {
            return typeMatches(call, invoice) && invoiceSearch(call, invoice) &&
                   partyMatches(call, invoice, "customer", "customer") &&
                   partyMatches(call, invoice, "supplier", "supplier") &&
                   (!guestsOnly || idAt(invoice, "customer").isEmpty());
        },
        enoughFor(page, kItemsPerPage));
    return Reply::result(pageOfIds(call.store, kInvoice, found, page, kItemsPerPage, "invoices"));
}

Reply listReturns(Call &call)
{
    const int page = pageOf(call.request.query);
    const QStringList found = documentsOfPeriod(
        call, documentFilter(call, kInvoiceReturn),
        [&](const Json &document) { return typeMatches(call, document) && invoiceSearch(call, document); },
        enoughFor(page, kItemsPerPage));
    Json reply = pageOfIds(call.store, kInvoiceReturn, found, page, kItemsPerPage, "invoiceReturns");
    // The stored return names its invoice by id; the report shows the invoice's number.
    for (Json &document : reply["invoiceReturns"]) {
        if (document.contains("invoiceNumber"))
            continue;
        if (const std::optional<Json> invoice = call.store.get(kInvoice, idAt(document, "invoice")))
            document["invoiceNumber"] = invoice->value("number", Json());
    }
    return Reply::result(reply);
}

// Open reserves: invoices of the type that still owe.
Reply listReserves(Call &call)
{
    DocumentFilter filter = documentFilter(call, kInvoice);
    filter.owing = true;
    const bool loadAll = call.query("loadAll") == QLatin1String("true");
    const int page = pageOf(call.request.query);
    const QStringList found = documentsOfPeriod(
        call, filter,
        [&](const Json &invoice) {
            return typeMatches(call, invoice) && invoiceSearch(call, invoice) &&
                   amountOf(invoice, "totalBalance") > 0.005;
        },
        loadAll ? std::numeric_limits<qsizetype>::max() : enoughFor(page, kItemsPerPage));
    const int perPage = loadAll ? int(std::max<qsizetype>(1, found.size())) : kItemsPerPage;
    Json reply = pageOfIds(call.store, kInvoice, found, page, perPage, "invoices");
    // The unpaid invoices' list names each reserve's customer from its populated record.
    for (Json &invoice : reply["invoices"]) {
        if (std::optional<Json> customer = call.store.get(QStringLiteral("Customer"), idAt(invoice, "customer")))
            invoice["customerData"] = std::move(*customer);
    }
    return Reply::result(reply);
}

Json linesOf(SandboxStore &store, const QString &collection, const char *key, const QString &id)
{
    Json list = Json::array();
    // An invoice's lines through the invoice index; a return's through the index of its lines.
    const QList<Json> lines = qstrcmp(key, "invoice") == 0 ? store.withValue(collection, "invoice", id)
                                                           : StoreLookups(store).linesOfReturn(collection, id);
    for (const Json &line : lines) {
        if (idAt(line, key) == id)
            list.push_back(line);
    }
    return list;
}

// A posted document as the posts answer it: the invoice (or return) with its lines and parties.
Json postedDocument(SandboxStore &store, const Json &invoice, const std::optional<Json> &invoiceReturn)
{
    Json bundle = Json::object();
    bundle["invoice"] = invoice;
    const QString id = qtext(invoice.value("_id", Json()));
    bundle["sales"] = linesOf(store, QStringLiteral("Sale"), "invoice", id);
    bundle["purchases"] = linesOf(store, QStringLiteral("Purchase"), "invoice", id);
    if (invoiceReturn) {
        const QString returnId = qtext(invoiceReturn->value("_id", Json()));
        bundle["invoiceReturn"] = *invoiceReturn;
        bundle["salesReturn"] = linesOf(store, QStringLiteral("SaleReturn"), "invoiceReturn", returnId);
        bundle["purchaseReturn"] = linesOf(store, QStringLiteral("PurchaseReturn"), "invoiceReturn", returnId);
    }
    const auto link = [&](const char *key, const QString &collection, bool staff = false) {
        const QString linked = idAt(invoice, key);
        if (linked.isEmpty())
            return;
        if (std::optional<Json> record = store.get(collection, linked)) {
            if (staff)
                (*record)["password"] = "";
            bundle[key] = *record;
        }
    };
    link("customer", QStringLiteral("Customer"));
    link("supplier", QStringLiteral("Supplier"));
    link("staff", QStringLiteral("Staff"), true);
    link("terminal", QStringLiteral("Terminal"));
    link("job", QStringLiteral("Job"));
    bundle["paymentMethods"] = invoice.value("paymentMethods", Json::object());
    return bundle;
}

qint64 numberArg(const Call &call)
{
    bool ok = false;
    const qint64 number = call.args[0].toLongLong(&ok);
    if (!ok)
        refuse(422, QStringLiteral("An invoice number is a whole number"));
    return number;
}

// The store's live record of the collection whose `numberKey` holds the number the path names.
Json byNumber(Call &call, const QString &collection, const QString &what, const char *numberKey = "number")
{
    const QString storeId = call.query("store");
    requireStore(call.store, call.caller, storeId);
    const qint64 number = numberArg(call);
    // A return keeps its number under `returnNumber`, indexed apart.
    const QList<Json> candidates = qstrcmp(numberKey, "number") == 0
                                       ? call.store.withValue(collection, "number", number)
                                       : StoreLookups(call.store).returnsNumbered(number);
    for (const Json &record : candidates) {
        if (idAt(record, "store") == storeId && record.value(numberKey, qint64(-1)) == number &&
            !flag(record, "deleted"))
            return record;
    }
    refuse(404, QStringLiteral("No %1 %2 in this store").arg(what).arg(number));
}

Reply invoiceByNumber(Call &call)
{
    return Reply::result(postedDocument(call.store, byNumber(call, kInvoice, QStringLiteral("invoice")), std::nullopt));
}

Reply invoiceById(Call &call)
{
    const Json invoice = Records{call.store}.required(kInvoice, call.args[0], QStringLiteral("invoice"));
    requireStore(call.store, call.caller, idAt(invoice, "store"));
    return Reply::result(postedDocument(call.store, invoice, std::nullopt));
}

Json returnBundle(Call &call, const Json &document)
{
    requireStore(call.store, call.caller, idAt(document, "store"));
    const std::optional<Json> invoice = call.store.get(kInvoice, idAt(document, "invoice"));
    // A return is shown with its invoice; without one (an old return) it stands in for it.
    return postedDocument(call.store, invoice ? *invoice : document, document);
}

Reply returnByNumber(Call &call)
{
    // A return keeps its own number under "returnNumber".
    return Reply::result(returnBundle(call, byNumber(call, kInvoiceReturn, QStringLiteral("return"), "returnNumber")));
}

Reply returnById(Call &call)
{
    return Reply::result(
        returnBundle(call, Records{call.store}.required(kInvoiceReturn, call.args[0], QStringLiteral("return"))));
}

Reply activeBuybacks(Call &call)
{
    const QString storeId = call.args[0];
    const QString customer = call.args[1];
    requireStore(call.store, call.caller, storeId);
    QList<Json> found;
    // The store's pledges naming the customer, through their own index.
    for (const Json &invoice : StoreLookups(call.store).pledgesOf(storeId, customer)) {
        const QString status = qtext(invoice.value("buyBackStatus", Json()));
        if (idAt(invoice, "store") == storeId && idAt(invoice, "customer") == customer &&
            qtext(invoice.value("type", Json())) == QLatin1String("BuyBackPurchase") && !flag(invoice, "deleted") &&
            (status.isEmpty() || status.compare(QLatin1String("active"), Qt::CaseInsensitive) == 0))
            found.append(invoice);
    }
    sortRecords(found, QStringLiteral("createdOn"), QStringLiteral("desc"));
    // Each pledge with its pledged lines (their expiry, prices and units are what the list shows) and the staff
    // member and terminal who took it; one whose units were all bought back or left to the store is no longer active.
    Json list = Json::array();
    for (Json invoice : std::as_const(found)) {
        Json lines = linesOf(call.store, QStringLiteral("Purchase"), "invoice", idAt(invoice, "_id"));
        double pledged = 0;
        for (const Json &line : lines) {
            pledged += line.value("buyBackQuantitySold", 0.0) - line.value("buyBackQuantityReturned", 0.0) -
                       line.value("buyBackQuantityCancelled", 0.0);
        }
        if (pledged <= 0)
            continue;
        invoice["purchases"] = std::move(lines);
        if (std::optional<Json> staff = call.store.get(QStringLiteral("Staff"), idAt(invoice, "staff"))) {
            (*staff)["password"] = "";
            invoice["staffData"] = *staff;
        }
        if (std::optional<Json> terminal = call.store.get(QStringLiteral("Terminal"), idAt(invoice, "terminal")))
            invoice["terminalData"] = *terminal;
        list.push_back(std::move(invoice));
    }
    return Reply::result(list);
}

// Each line of a log's page with its invoice, populated with its customer, staff member and till (and, for a
// saleback, the pledge it settled): the buyback reports read the number, the terms and the parties there.
void withInvoices(Call &call, Json &lines)
{
    for (Json &line : lines) {
        std::optional<Json> invoice = call.store.get(kInvoice, idAt(line, "invoice"));
        if (!invoice)
            continue;
        if (std::optional<Json> customer = call.store.get(QStringLiteral("Customer"), idAt(*invoice, "customer")))
            (*invoice)["customerData"] = std::move(*customer);
        if (std::optional<Json> staff = call.store.get(QStringLiteral("Staff"), idAt(*invoice, "staff"))) {
            (*staff)["password"] = "";
            (*invoice)["staffData"] = std::move(*staff);
        }
        if (std::optional<Json> terminal = call.store.get(QStringLiteral("Terminal"), idAt(*invoice, "terminal")))
            (*invoice)["terminalData"] = std::move(*terminal);
        if (std::optional<Json> pledge = call.store.get(kInvoice, idAt(*invoice, "buyBackPurchaseInvoice")))
            (*invoice)["buyBackPurchaseInvoiceData"] = std::move(*pledge);
        // A job's checkout: the Service log shows the job's number.
        if (std::optional<Json> job = call.store.get(QStringLiteral("Job"), idAt(*invoice, "job")))
            (*invoice)["jobData"] = std::move(*job);
        line["invoiceData"] = std::move(*invoice);
    }
}

// An item-level log: the lines of `collection`, with the screen's party, place and search filters.
Reply lineLog(Call &call, const QString &collection, const char *listKey,
              const std::function<bool(const Json &)> &keep = {})
{
    const QString location = call.query("location");
    const QString channel = call.query("channel");
    // Sifted on the fields filtered and searched by; only the page sent is read whole.
    const QList<Json> found = slimInStorePeriod(
        call, collection,
        [&](const Json &line) {
            return (!keep || keep(line)) && partyMatches(call, line, "customer", "customer") &&
                   partyMatches(call, line, "supplier", "supplier") && partyMatches(call, line, "staff", "staff") &&
                   partyMatches(call, line, "terminal", "terminal") &&
                   (location.isEmpty() || qtext(line.value("location", Json())) == location) &&
                   (channel.isEmpty() || qtext(line.value("channel", Json())) == channel) &&
                   matchesSearch(line, call.query("query"), call.query("searchField"),
                                 {"name", "barcode", "eanOrUpc", "serialNumberSold", "serialNumbers", "batchId"});
        },
        // The buyback reports sift pledged lines on their state as well.
        {"_id", "deleted", "createdOn", "invoice", "customer", "supplier", "staff", "terminal", "location", "channel",
         "name", "barcode", "eanOrUpc", "serialNumberSold", "serialNumbers", "batchId", "buyBackQuantityRemaining",
         "buyBackExpireOn", "buyBackQuantityCancelled"});
    Json reply = wholePage(call.store, collection, found, pageOf(call.request.query), kItemsPerPage, listKey);
    withInvoices(call, reply[listKey]);
    return Reply::result(reply);
}

// Whether a log is asked for without a party, place or search filter: then its page is cut by the database.
bool unfilteredLog(const Call &call)
{
    for (const char *key : {"customer", "supplier", "staff", "terminal"}) {
        const QString wanted = call.query(key);
        if (!wanted.isEmpty() && wanted != QLatin1String("all"))
            return false;
    }
    return call.query("location").isEmpty() && call.query("channel").isEmpty() &&
           call.query("query").trimmed().isEmpty();
}

// An unfiltered log of the store's lines of the period (with `invoiceType`, those of invoices of that type), one
// page read from the kept report rows and the lines of that page read whole.
Reply pagedLineLog(Call &call, const QString &collection, const char *listKey, const QString &invoiceType)
{
    const QString storeId = call.args[0];
    requireStore(call.store, call.caller, storeId);
    const ReportScope scope{collection, storeId, msBound(call, "from", 0),
                            msBound(call, "to", std::numeric_limits<qint64>::max())};
    const int page = pageOf(call.request.query);
    const qint64 first = qint64(page) * kItemsPerPage;
    const IdPage ids = reportPage(call.store, scope, invoiceType, first, kItemsPerPage);
    Json list = Json::array();
    for (const QString &id : ids.ids) {
        if (std::optional<Json> record = call.store.get(collection, id))
            list.push_back(std::move(*record));
    }
    withInvoices(call, list);
    Json reply = Json::object();
    reply["itemsPerPage"] = kItemsPerPage;
    reply["page"] = first + kItemsPerPage < ids.total ? page + 1 : page;
    reply[listKey] = std::move(list);
    return Reply::result(reply);
}

// The ids of the store's invoices of the period of one type, sifted on their type alone: a line is of that type
// when its invoice is (a line is stored at its invoice's moment).
QSet<QString> invoicesOfType(Call &call, const QString &type)
{
    QSet<QString> ids;
    for (const Json &invoice :
         call.store.fieldsOfStorePeriod(kInvoice, call.args[0], msBound(call, "from", 0),
                                        msBound(call, "to", std::numeric_limits<qint64>::max()), {"_id", "type"})) {
        if (qtext(invoice.value("type", Json())) == type)
            ids.insert(qtext(invoice.value("_id", Json())));
    }
    return ids;
}

Reply salesLog(Call &call)
{
    const bool buyBack = call.query("buyBack") == QLatin1String("true");
    const bool job = call.query("job") == QLatin1String("true");
    if (buyBack && job)
        return lineLog(call, QStringLiteral("Sale"), "sales", [](const Json &) { return false; });
    if (unfilteredLog(call))
        return pagedLineLog(call, QStringLiteral("Sale"), "sales",
                            buyBack ? QStringLiteral("BuyBackSales")
                            : job   ? QStringLiteral("Service")
                                    : QString());
    if (!buyBack && !job)
        return lineLog(call, QStringLiteral("Sale"), "sales");
    const QSet<QString> invoices =
        invoicesOfType(call, buyBack ? QStringLiteral("BuyBackSales") : QStringLiteral("Service"));
    return lineLog(call, QStringLiteral("Sale"), "sales",
                   [&](const Json &line) { return invoices.contains(idAt(line, "invoice")); });
}

Reply salesReturnLog(Call &call)
{
    if (unfilteredLog(call))
        return pagedLineLog(call, QStringLiteral("SaleReturn"), "salesReturns", QString());
    return lineLog(call, QStringLiteral("SaleReturn"), "salesReturns");
}

Reply purchaseLog(Call &call)
{
    const bool buyBack = call.query("buyBack") == QLatin1String("true");
    const auto asked = [&](const char *flag) { return call.query(flag) == QLatin1String("true"); };
    const bool active = asked("buyBackActive");
    const bool expired = asked("buyBackExpired");
    const bool expiring = asked("buyBackExpiring");
    const bool cancelled = asked("buyBackCancelled");
    const double expiringDays = call.query("buyBackExpiringIn").toDouble();
    const qint64 now = nowMs();
    // A month holds few purchase lines against many invoices: each line's invoice is looked up, once.
    QHash<QString, bool> pledges;
    const auto isPledge = [&](const QString &invoiceId) {
        auto known = pledges.constFind(invoiceId);
        if (known == pledges.constEnd()) {
            const std::optional<Json> invoice = call.store.get(kInvoice, invoiceId);
            known = pledges.insert(invoiceId, invoice && qtext(invoice->value("type", Json())) ==
                                                             QLatin1String("BuyBackPurchase"));
        }
        return *known;
    };
    return lineLog(call, QStringLiteral("Purchase"), "purchases", [&](const Json &line) {
        if (buyBack && !isPledge(idAt(line, "invoice")))
            return false;
        // The buyback reports' states: still pledged and running, running out within the days asked, run out, or
        // partly cancelled. A line sold back in full is in none of them.
        const bool pledged = amountOf(line, "buyBackQuantityRemaining") > 0;
        const qint64 expiry = line.value("buyBackExpireOn", qint64(0));
        if (active && !(pledged && expiry >= now))
            return false;
        if (expiring && !(pledged && expiry >= now && expiry <= now + qint64(expiringDays * 86400000.0)))
            return false;
        if (expired && !(pledged && expiry < now))
            return false;
        if (cancelled && !(amountOf(line, "buyBackQuantityCancelled") > 0))
            return false;
        return true;
    });
}

Reply purchaseReturnLog(Call &call)
{
    return lineLog(call, QStringLiteral("PurchaseReturn"), "purchaseReturns");
}

// Whether the credential a browser link carries in its query (as the application's links do) may open the
// store's documents.
QCoro::Task<bool> linkMayOpen(Call &call, QString storeId)
{
    const QString token = call.query("authorization");
    const QString mode = call.query("authorizationMode");
    Caller caller;
    if (mode == QLatin1String("id_token")) {
        caller.uid = co_await call.server.verifyIdToken(token);
        caller.kind = caller.uid.isEmpty() ? Caller::Kind::nobody : Caller::Kind::administrator;
    } else if (mode == QLatin1String("jwt")) {
        if (const std::optional<IssuedToken> issued = call.store.token(token)) {
            caller.kind = Caller::Kind::staff;
            caller.staff = issued->staff;
            caller.terminal = issued->terminal;
        }
    }
    const bool allowed = caller.kind != Caller::Kind::nobody && mayUseStore(call.store, caller, storeId);
    co_return allowed;
}

Reply noCredential()
{
    return Reply::failure(403, QStringLiteral("This link has no valid credential"));
}

// A table as a browser shows it, written straight into its UTF-8 bytes: a report download's tens of thousands of
// rows are not made of texts each.
class HtmlTableWriter
{
public:
    // `header` names the columns (none when empty).
    HtmlTableWriter(const QString &title, const QStringList &header)
    {
        m_html.reserve(1 << 16);
        const QByteArray escaped = title.toHtmlEscaped().toUtf8();
        m_html += "<!doctype html><html><head><meta charset=\"utf-8\"><title>";
        m_html += escaped;
        m_html += "</title></head><body><h1>";
        m_html += escaped;
        m_html += "</h1><table>";
        if (!header.isEmpty()) {
            m_html += "<tr>";
            for (const QString &name : header)
                utf8Cell(name.toUtf8(), "th");
            m_html += "</tr>";
        }
    }

    void beginRow() { m_html += "<tr>"; }
    void endRow() { m_html += "</tr>"; }
    // A cell of UTF-8 text, escaped as QString::toHtmlEscaped escapes it.
    void utf8Cell(QByteArrayView utf8, const char *tag = "td")
    {
        m_html += '<';
        m_html += tag;
        m_html += '>';
        // The runs between the characters escaped are copied whole.
        const char *run = utf8.data();
        const char *const end = run + utf8.size();
        for (const char *at = run; at != end; ++at) {
            const char c = *at;
            if (c != '<' && c != '>' && c != '&' && c != '"')
                continue;
            m_html.append(run, at - run);
            m_html += c == '<' ? "&lt;" : c == '>' ? "&gt;" : c == '&' ? "&amp;" : "&quot;";
            run = at + 1;
        }
        m_html.append(run, end - run);
        m_html += "</";
        m_html += tag;
        m_html += '>';
    }
    void cell(const QString &text) { utf8Cell(text.toUtf8()); }

    Reply finish()
    {
        m_html += "</table></body></html>";
        return Reply{200, std::move(m_html), "text/html; charset=utf-8"};
    }

private:
    QByteArray m_html;
};

Reply htmlTable(const QString &title, const QStringList &header, const QList<QStringList> &rows)
{
    HtmlTableWriter table(title, header);
    for (const QStringList &row : rows) {
        table.beginRow();
        for (const QString &value : row)
            table.cell(value);
        table.endRow();
    }
    return table.finish();
}

// A JSON number's text read as the JSON reader reads it: whole when it has no fraction or exponent (and fits), else
// a double; nothing for any other text.
struct ReportNumber
{
    bool number = false;
    bool whole = false;
    qint64 integer = 0;
    double real = 0;
};

ReportNumber reportNumberOf(const QByteArray &json)
{
    ReportNumber read;
    if (json.isEmpty() || !(json.front() == '-' || (json.front() >= '0' && json.front() <= '9')))
        return read;
    bool plain = true;
    bool fraction = false;
    for (const char c : json) {
        if (c == '.' || c == 'e' || c == 'E')
            fraction = true;
        else if (!(c == '-' || c == '+' || (c >= '0' && c <= '9')))
            plain = false;
    }
    bool ok = false;
    if (plain && !fraction && json.size() <= 18) {
        read.integer = json.toLongLong(&ok);
        read.number = read.whole = ok;
    } else if (plain && fraction) {
        read.real = json.toDouble(&ok);
        read.number = ok && std::isfinite(read.real);
    }
    if (!read.number) {
        // Anything unusual (a huge whole number, a malformed text) as the JSON reader itself reads it.
        const Json value = Json::parse(json.toStdString(), nullptr, false);
        if (value.is_number_integer()) {
            read.number = read.whole = true;
            read.integer = value.get<qint64>();
        } else if (value.is_number()) {
            read.number = true;
            read.real = value.get<double>();
        }
    }
    return read;
}

// The text a stored JSON value reads as in a report, as fieldText reads it of a record (nothing for a null text:
// the record does not hold it). Plain texts and numbers, nearly all of them, are read without a parse.
QByteArray reportCellText(const QByteArray &json)
{
    if (json.isEmpty())
        return {};
    if (json.front() == '"' && json.size() >= 2 && !json.contains('\\'))
        return json.mid(1, json.size() - 2);
    if (const ReportNumber read = reportNumberOf(json); read.number)
        return read.whole ? QByteArray::number(read.integer) : QString::number(read.real).toUtf8();
    const Json holder{{"v", Json::parse(json.toStdString(), nullptr, false)}};
    return fieldText(holder, "v").toUtf8();
}

// A money figure of a report: two decimals for a number, nothing for anything else.
QByteArray reportFigureText(const QByteArray &json)
{
    const ReportNumber read = reportNumberOf(json);
    if (!read.number)
        return {};
    return QString::number(read.whole ? double(read.integer) : read.real, 'f', 2).toUtf8();
}

// "yyyy-MM-dd HH:mm" of instants in a zone, as QDateTime writes them. The zone's offset is looked up once a quarter
// hour (the unit every offset and modern change of one comes in) and checked at both its ends.
class ReportMinuteWriter
{
public:
    explicit ReportMinuteWriter(const QTimeZone &zone)
        : m_zone(zone)
    {
    }

    QByteArray text(qint64 ms)
    {
        constexpr qint64 kQuarterMs = 900000;
        const qint64 quarter = ms >= 0 ? ms / kQuarterMs : -((kQuarterMs - 1 - ms) / kQuarterMs);
        auto it = m_offsets.find(quarter);
        if (it == m_offsets.end()) {
            const qint64 start = quarter * kQuarterMs;
            const int first = m_zone.offsetFromUtc(QDateTime::fromMSecsSinceEpoch(start, Qt::UTC));
            const int last = m_zone.offsetFromUtc(QDateTime::fromMSecsSinceEpoch(start + kQuarterMs - 1, Qt::UTC));
            it = m_offsets.insert(quarter, first == last && first % 60 == 0 ? std::optional<int>(first) : std::nullopt);
        }
        const qint64 local = it->has_value() ? ms + qint64(**it) * 1000 : 0;
        const qint64 day = local >= 0 ? local / 86400000 : -((86399999 - local) / 86400000);
        const QDate date = QDate::fromJulianDay(2440588 + day);
        if (!it->has_value() || date.year() < 1000 || date.year() > 9999) {
            return QDateTime::fromMSecsSinceEpoch(ms, m_zone).toString(QStringLiteral("yyyy-MM-dd HH:mm")).toUtf8();
        }
        const qint64 minutes = (local - day * 86400000) / 60000;
        char buffer[24];
        std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d %02d:%02d", date.year(), date.month(), date.day(),
                      int(minutes / 60), int(minutes % 60));
        return QByteArray(buffer);
    }

private:
    QTimeZone m_zone;
    QHash<qint64, std::optional<int>> m_offsets;
};

// A document the browser opens, one value a row.
QCoro::Task<Reply> browserDocument(Call &call, QString title, QString storeId, QStringList rows)
{
    if (!co_await linkMayOpen(call, storeId))
        co_return noCredential();
    QList<QStringList> table;
    for (const QString &row : std::as_const(rows))
        table.append(QStringList{row});
    co_return htmlTable(title, {}, table);
}

QStringList invoiceRows(const Json &invoice)
{
    return {QStringLiteral("Invoice %1").arg(invoice.value("number", 0)),
            QStringLiteral("Type: %1").arg(qtext(invoice.value("type", Json()))),
            QStringLiteral("Total: %1").arg(invoice.value("totalPrice", 0.0), 0, 'f', 2),
            QStringLiteral("Paid: %1").arg(invoice.value("totalPaid", 0.0), 0, 'f', 2)};
}

QCoro::Task<Reply> printInvoice(Call &call)
{
    const std::optional<Json> invoice = call.store.get(kInvoice, call.args[0]);
    if (!invoice)
        co_return Reply::failure(404, QStringLiteral("No invoice with the id %1").arg(call.args[0]));
    co_return co_await browserDocument(call, QStringLiteral("Invoice %1").arg(invoice->value("number", 0)),
                                       idAt(*invoice, "store"), invoiceRows(*invoice));
}

QCoro::Task<Reply> printReturn(Call &call)
{
    const std::optional<Json> document = call.store.get(kInvoiceReturn, call.args[0]);
    if (!document)
        co_return Reply::failure(404, QStringLiteral("No return with the id %1").arg(call.args[0]));
    // A return keeps its own number as `returnNumber` and names its invoice by id.
    QStringList rows = invoiceRows(*document);
    const std::optional<Json> invoice = call.store.get(kInvoice, idAt(*document, "invoice"));
    rows[0] = QStringLiteral("Invoice %1").arg(invoice ? fieldText(*invoice, "number") : QStringLiteral("-"));
    const QString title = QStringLiteral("Return %1").arg(fieldText(*document, "returnNumber"));
    co_return co_await browserDocument(call, title, idAt(*document, "store"), rows);
}

QCoro::Task<Reply> printExtension(Call &call)
{
    // An extension's payment is booked in the pledge's ledger entry or on the pledge itself.
    std::optional<Json> record = call.store.get(QStringLiteral("Ledger"), call.args[0]);
    if (!record)
        record = call.store.get(kInvoice, call.args[0]);
    if (!record)
        co_return Reply::failure(404, QStringLiteral("No buyback extension with the id %1").arg(call.args[0]));
    // Built apart: GCC 12 miscompiles a text literal inside a braced list in an awaited call.
    QStringList rows;
    rows.append(QStringLiteral("Amount: %1").arg(record->value("credit", record->value("totalPaid", 0.0)), 0, 'f', 2));
    const QString title = QStringLiteral("Buyback extension");
    co_return co_await browserDocument(call, title, idAt(*record, "store"), rows);
}

QCoro::Task<Reply> printJobQuote(Call &call)
{
    const std::optional<Json> job = call.store.get(QStringLiteral("Job"), call.args[0]);
    if (!job)
        co_return Reply::failure(404, QStringLiteral("No job with the id %1").arg(call.args[0]));
    QStringList rows;
    rows.append(QStringLiteral("Job %1").arg(qtext(job->value("jobId", job->value("_id", Json())))));
    rows.append(QStringLiteral("Estimated cost: %1").arg(job->value("estimatedCostForService", 0.0), 0, 'f', 2));
    const QString title = QStringLiteral("Repair quote");
    co_return co_await browserDocument(call, title, idAt(*job, "store"), rows);
}

// A report: one row per record of the store, as a spreadsheet would list them.
QCoro::Task<Reply> storeReport(Call &call, QString title, QString collection)
{
    const QString storeId = call.args[0];
    if (!co_await linkMayOpen(call, storeId))
        co_return noCredential();
    const qint64 from = msBound(call, "from", 0);
    const qint64 to = msBound(call, "to", std::numeric_limits<qint64>::max());
    // Named before it is awaited: GCC 12 destroys a capturing lambda made inside a co_await twice.
    const auto write = [title, collection, storeId, from, to](SandboxStore &store) {
        HtmlTableWriter table(title, {});
        // The store's live records of the period, each with only the values a row lists, kept by the database:
        // "name" (else "type"), "number" (else "batchId") and "totalPrice" (else "remainingStock"), read as text
        // whatever the JSON type (an invoice's number is a number, a batch's id may be either).
        reportLabelTexts(store, collection, storeId, from, to, [&](const QByteArray *texts) {
            const QByteArray name = reportCellText(texts[texts[0].isNull() ? 1 : 0]);
            const QByteArray number = reportCellText(texts[texts[2].isNull() ? 3 : 2]);
            const QByteArray amount = reportCellText(texts[texts[4].isNull() ? 5 : 4]);
            table.beginRow();
            table.utf8Cell(name + ' ' + (number.isEmpty() ? QByteArray("0") : number) + ' ' +
                           (amount.isEmpty() ? QByteArray("0") : amount));
            table.endRow();
        });
        return table.finish();
    };
    co_return co_await call.server.readOnWorker(write);
}

QCoro::Task<Reply> transactionReport(Call &call)
{
    co_return co_await storeReport(call, QStringLiteral("Transactions"), kInvoice);
}

// The store's sold lines of the period (both ends included), one row each, dated in the zone the link names.
QCoro::Task<Reply> detailedReport(Call &call)
{
    const QString storeId = call.args[0];
    if (!co_await linkMayOpen(call, storeId))
        co_return noCredential();
    const qint64 from = msBound(call, "from", 0);
    const qint64 to = msBound(call, "to", std::numeric_limits<qint64>::max());
    const QTimeZone zone = zoneOf(call);
    const auto write = [storeId, from, to, zone](SandboxStore &store) {
        // The invoices' numbers from the values kept beside them; one of another store or period read whole.
        const QHash<QString, QByteArray> numbers = reportInvoiceNumbers(store, storeId, from, to);
        QHash<QString, QByteArray> others;
        const auto numberOf = [&](const QByteArray &invoiceId) {
            const QString id = QString::fromUtf8(invoiceId);
            if (const auto kept = numbers.constFind(id); kept != numbers.constEnd())
                return reportCellText(*kept);
            auto it = others.find(id);
            if (it == others.end()) {
                const std::optional<Json> invoice = store.get(kInvoice, id);
                it = others.insert(id, invoice ? fieldText(*invoice, "number").toUtf8() : QByteArray());
            }
            return *it;
        };
        const QStringList header = {QStringLiteral("Date"),     QStringLiteral("Invoice"),   QStringLiteral("Product"),
                                    QStringLiteral("IMEI/SN"),  QStringLiteral("Condition"), QStringLiteral("Batch"),
                                    QStringLiteral("Quantity"), QStringLiteral("Returned"),  QStringLiteral("Price"),
                                    QStringLiteral("Discount"), QStringLiteral("Total")};
        HtmlTableWriter table(QStringLiteral("Sales in detail"), header);
        ReportMinuteWriter minutes(zone);
        // The lines' values as the database keeps them, in the order of kSaleDetailKeys.
        reportSaleDetailTexts(store, storeId, from, to, [&](const QByteArray *texts) {
            if (texts[0] == "true")
                return;
            const QByteArray &createdOn = texts[1];
            bool whole = false;
            qint64 at = createdOn.toLongLong(&whole);
            if (!whole)
                at = Json::parse(createdOn.toStdString()).get<qint64>();
            table.beginRow();
            table.utf8Cell(minutes.text(at));
            table.utf8Cell(numberOf(reportCellText(texts[2])));
            for (int i = 3; i < 9; ++i)
                table.utf8Cell(reportCellText(texts[i]));
            for (int i = 9; i < 12; ++i)
                table.utf8Cell(reportFigureText(texts[i]));
            table.endRow();
        });
        return table.finish();
    };
    co_return co_await call.server.readOnWorker(write);
}

QCoro::Task<Reply> inventoryReport(Call &call)
{
    co_return co_await storeReport(call, QStringLiteral("Inventory"), QStringLiteral("ProductBatch"));
}

// The batches with units lost that the lost-stock list shows for the same search, one row each.
QCoro::Task<Reply> lostStockReport(Call &call)
{
    const QString storeId = call.args[0];
    if (!co_await linkMayOpen(call, storeId))
        co_return noCredential();
    const auto write = [storeId, query = call.query("query"),
                        searchField = call.query("searchField")](SandboxStore &store) {
        QList<QStringList> rows;
        for (const Json &batch : lostBatches(store, storeId, query, searchField))
            rows.append(QStringList{fieldText(batch, "name"), fieldText(batch, "barcode"),
                                    fieldText(batch, "lostStock"),
                                    textList(batch, "serialNumberLost").join(QStringLiteral(", "))});
        const QStringList header = {QStringLiteral("Product"), QStringLiteral("SKU"), QStringLiteral("Lost"),
                                    QStringLiteral("IMEI/SN")};
        return htmlTable(QStringLiteral("Lost stock"), header, rows);
    };
    co_return co_await call.server.readOnWorker(write);
}

// The store's transaction log: every money-moving document of the period (invoices, returns, and the ledger
// entries no invoice stands behind, such as a manual wallet credit), newest first, with the documents and people
// populated on the page sent only.
Reply transactionLog(Call &call)
{
    const QString storeId = call.args[0];
    requireStore(call.store, call.caller, storeId);
    const qint64 from = msBound(call, "from", 0);
    const qint64 to = msBound(call, "to", std::numeric_limits<qint64>::max());
    struct Row
    {
        Json record;
        const char *dataKey;
        qint64 createdOn;
    };
    QList<Row> rows;
    const auto keep = [&](const Json &record) {
        return !flag(record, "deleted") && typeMatches(call, record) && invoiceSearch(call, record) &&
               partyMatches(call, record, "customer", "customer") &&
               partyMatches(call, record, "supplier", "supplier") && partyMatches(call, record, "staff", "staff") &&
               partyMatches(call, record, "terminal", "terminal");
    };
    const auto collect = [&](const QString &collection, const char *dataKey) {
        // Invoices are many: sifted on their filter fields, and read whole for the page sent only.
        QList<Json> records = collection == kInvoice
                                  ? call.store.fieldsOfStorePeriod(collection, storeId, from, to, kInvoiceFilterFields)
                                  : call.store.ofStorePeriod(collection, storeId, from, to);
        for (Json &record : records) {
            if (collection == QLatin1String("Ledger")) {
                if (!idAt(record, "invoice").isEmpty())
                    continue; // the invoice's own row stands for it
                if (record.value("staff", Json()).is_null())
                    record["staff"] = record.value("staffInCharge", Json());
            }
            if (keep(record)) {
                const qint64 at = record.value("createdOn", qint64(0));
                rows.append(Row{std::move(record), dataKey, at});
            }
        }
    };
    const int page = pageOf(call.request.query);
    const qsizetype first = qsizetype(page) * kItemsPerPage;
    const auto newestFirst = [](const Row &a, const Row &b) { return a.createdOn > b.createdOn; };
    qint64 total = 0;
    const QString type = call.query("type");
    if (unfilteredLog(call) && (type.isEmpty() || type == QLatin1String("all") || type == QLatin1String("All"))) {
        // Unfiltered, the invoices (the many) are paged by the database: the newest up to the page's end, merged
        // with the returns and ledger entries as the whole list would order them (an invoice first of one moment).
        collect(kInvoiceReturn, "invoiceReturnData");
        collect(QStringLiteral("Ledger"), "ledgerData");
        std::stable_sort(rows.begin(), rows.end(), newestFirst);
        const IdPage invoices =
            reportPage(call.store, ReportScope{kInvoice, storeId, from, to}, QString(), 0, first + kItemsPerPage);
        QList<Row> merged;
        qsizetype other = 0;
        for (qsizetype i = 0; i < invoices.ids.size(); ++i) {
            while (other < rows.size() && rows[other].createdOn > invoices.createdOn[i])
                merged.append(std::move(rows[other++]));
            merged.append(Row{Json{{"_id", invoices.ids[i].toStdString()}}, "invoiceData", invoices.createdOn[i]});
        }
        while (other < rows.size())
            merged.append(std::move(rows[other++]));
        total = invoices.total + rows.size();
        rows = std::move(merged);
    } else {
        collect(kInvoice, "invoiceData");
        collect(kInvoiceReturn, "invoiceReturnData");
        collect(QStringLiteral("Ledger"), "ledgerData");
        std::stable_sort(rows.begin(), rows.end(), newestFirst);
        total = rows.size();
    }

    QHash<QString, std::optional<Json>> looked;
    const auto lookUp = [&](const QString &collection, const QString &id) -> std::optional<Json> {
        if (id.isEmpty())
            return std::nullopt;
        const QString key = collection + QLatin1Char('/') + id;
        auto it = looked.find(key);
        if (it == looked.end()) {
            std::optional<Json> record = call.store.get(collection, id);
            if (record && collection == QLatin1String("Staff"))
                (*record)["password"] = "";
            it = looked.insert(key, record);
        }
        return *it;
    };
    Json list = Json::array();
    for (qsizetype i = first; i < rows.size() && i < first + kItemsPerPage; ++i) {
        if (qstrcmp(rows[i].dataKey, "invoiceData") == 0) {
            if (std::optional<Json> whole = call.store.get(kInvoice, qtext(rows[i].record.value("_id", Json()))))
                rows[i].record = std::move(*whole);
        }
        const Json &record = rows[i].record;
        const bool ledger = qstrcmp(rows[i].dataKey, "ledgerData") == 0;
        Json row = Json::object();
        row["_id"] = text(QStringLiteral("tx-") + qtext(record.value("_id", Json())));
        row["type"] = record.value("type", Json());
        row["store"] = text(storeId);
        for (const char *key : {"customer", "supplier", "staff", "terminal"}) {
            const QString id = idAt(record, key);
            if (!id.isEmpty())
                row[key] = text(id);
        }
        if (ledger) {
            row["ledger"] = record.value("_id", Json());
            const double credit = record.value("credit", 0.0);
            const double debit = record.value("debit", 0.0);
            row["totalPaid"] = credit > 0 ? credit : debit;
            row["totalBalance"] = 0.0;
        } else {
            row["totalPaid"] = record.value("totalPaid", 0.0);
            row["totalBalance"] = record.value("totalBalance", 0.0);
        }
        row["createdOn"] = rows[i].createdOn;
        const Json payments = record.value("paymentMethods", Json::object());
        row["paymentMethods"] = payments.is_object() ? payments : Json::object();
        row[rows[i].dataKey] = record;
        if (const auto customer = lookUp(QStringLiteral("Customer"), idAt(record, "customer")))
            row["customerData"] = *customer;
        if (const auto supplier = lookUp(QStringLiteral("Supplier"), idAt(record, "supplier")))
            row["supplierData"] = *supplier;
        if (const auto staff = lookUp(QStringLiteral("Staff"), idAt(record, "staff")))
            row["staffData"] = *staff;
        if (const auto terminal = lookUp(QStringLiteral("Terminal"), idAt(record, "terminal")))
            row["terminalData"] = *terminal;
        list.push_back(row);
    }
    Json reply = Json::object();
    reply["itemsPerPage"] = kItemsPerPage;
    reply["page"] = first + kItemsPerPage < total ? page + 1 : page;
    reply["transactions"] = list;
    return Reply::result(reply);
}

} // namespace

void addInvoiceRoutes(RouteTable &routes)
{
    routes.add("GET", "transactions/*", transactionLog);
    routes.add("GET", "invoice/*", listInvoices);
    routes.add("GET", "invoice/return/*", listReturns);
    routes.add("GET", "invoice/reserve/*", listReserves);
    routes.add("GET", "invoice/detail/*", invoiceByNumber);
    routes.add("GET", "invoice/detail/byId/*", invoiceById);
    routes.add("GET", "invoice/return/detail/*", returnByNumber);
    routes.add("GET", "invoice/return/detail/byId/*", returnById);
    routes.add("GET", "invoice/buyback/active/store/*/customer/*", activeBuybacks);
    routes.add("GET", "sales/v2/*", salesLog);
    routes.add("GET", "sales/return/v2/*", salesReturnLog);
    routes.add("GET", "purchase/v2/*", purchaseLog);
    routes.add("GET", "purchase/return/v2/*", purchaseReturnLog);
    // Opened in a browser, which sends the credential in the query only.
    routes.add("GET", "invoice/print/byId/*", printInvoice, Access::anyone);
    routes.add("GET", "invoice/print/return/byId/*", printReturn, Access::anyone);
    routes.add("GET", "invoice/print/buyback-extension/byId/*", printExtension, Access::anyone);
    routes.add("GET", "invoice/print/job/byId/*", printJobQuote, Access::anyone);
    routes.add("GET", "reports/transactions/*", transactionReport, Access::anyone);
    routes.add("GET", "reports/detailed/*", detailedReport, Access::anyone);
    routes.add("GET", "reports/inventory/*", inventoryReport, Access::anyone);
    routes.add("GET", "reports/inventory/lost/stock/*", lostStockReport, Access::anyone);
}

} // namespace pos::sandbox
