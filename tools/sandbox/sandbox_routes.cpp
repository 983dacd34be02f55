/*
 * Carries the shared work of the endpoint handlers: matching a request to its route, reading its
 * parameters, checking who may use a store, and building JSON replies and paged listings. Helpers
 * that find a request wanting throw a Refusal through refuse instead of returning an error, so a
 * handler's code after them runs only with valid input. Access checks build on each other, from
 * mayUseStore through requireStore to the record lookups. Listings check access and the page
 * number before they read the collection.
 */
#include "sandbox_routes.h"

#include <QRegularExpression>

#include "sandbox_query.h"
#include <algorithm>

#include "sandbox_store.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QRandomGenerator>
#include <QTimeZone>

#include <cmath>

namespace pos::sandbox {

// Never returns, which is why callers can use an iterator or optional right after the check that
// guards it.
void refuse(int status, const QString &text)
{
    throw Refusal(status, text);
}

namespace {

// A whole real goes out as an integer, as the backend's JSON writes every number: a count of 1 reads "1", not
// "1.0". Fractions, and wholes beyond what a double holds exactly, stay as they are.
void wholeRealsAsIntegers(Json &value)
{
    // A 3.0 becomes 3 while 2.5 stays. The range test comes before the cast because casting a real
    // outside qint64's range is undefined.
    if (value.is_number_float()) {
        const double number = value.get<double>();
        constexpr double kExact = 9007199254740992.0; // 2^53
        if (std::isfinite(number) && std::trunc(number) == number && std::fabs(number) <= kExact)
            value = Json(static_cast<qint64>(number));
        return;
    }
    // Lists and maps are walked to any depth and changed in place.
    if (value.is_structured()) {
        for (Json &element : value)
            wholeRealsAsIntegers(element);
    }
}

} // namespace

Reply Reply::json(int status, const Json &value)
{
    // Works on a copy, since the conversion rewrites its argument and the caller's value must stay
    // as it was.
    Json sent = value;
    wholeRealsAsIntegers(sent);
    return {status, QByteArray::fromStdString(sent.dump()), "application/json"};
}

Reply Reply::result(const Json &value)
{
    return json(200, Json{{"result", value}});
}

Reply Reply::failure(int status, const QString &message)
{
    // The message sits under "result", the same key a success uses, so only the status tells the
    // two apart.
    return json(status, Json{{"result", message.toStdString()}});
}

QString Call::query(const char *key) const
{
    return queryValue(request.query, key);
}

void Call::changed(const QString &collection, const QString &id)
{
    // A document named twice is kept once, at the place where it was first named.
    const QPair<QString, QString> document{collection, id};
    if (!changedDocuments.contains(document))
        changedDocuments.append(document);
}

namespace {

QStringList splitPattern(const char *pattern)
{
    return QString::fromLatin1(pattern).split(QLatin1Char('/'), Qt::SkipEmptyParts);
}

} // namespace

// The handler's return type picks the overload, and the variant remembers which kind it was. The
// pattern is split once here, so find compares segment by segment.
void RouteTable::add(const char *method, const char *pattern, SyncHandler handler, Access access)
{
    m_routes.append(Route{QString::fromLatin1(method), splitPattern(pattern), handler, access});
}

void RouteTable::add(const char *method, const char *pattern, AsyncHandler handler, Access access)
{
    m_routes.append(Route{QString::fromLatin1(method), splitPattern(pattern), handler, access});
}

const RouteTable::Route *RouteTable::find(const QString &method, const QStringList &path, QStringList &args) const
{
    // A literal segment wins over a "*" in the same place ("products/autocomplete" before "products/*").
    const Route *best = nullptr;
    // Starts below zero so that a pattern made only of "*", with no literals, can still win.
    int bestLiterals = -1;
    QStringList bestArgs;
    for (const Route &route : m_routes) {
        if (route.method != method || route.pattern.size() != path.size())
            continue;
        QStringList matched;
        int literals = 0;
        bool ok = true;
        for (qsizetype i = 0; ok && i < path.size(); ++i) {
            if (route.pattern[i] == QLatin1String("*")) {
                ok = !path[i].isEmpty();
                matched.append(path[i]);
            } else {
                ok = route.pattern[i] == path[i];
                ++literals;
            }
        }
        if (ok && literals > bestLiterals) {
            best = &route;
            bestLiterals = literals;
            bestArgs = matched;
        }
    }
    // Set even when nothing matched, so the caller's list never keeps older segments. The returned
    // pointer leads into the route list and may dangle once another route is added.
    args = bestArgs;
    return best;
}

qint64 nowMs()
{
    return QDateTime::currentMSecsSinceEpoch();
}

std::string text(const QString &value)
{
    return value.toStdString();
}

QString qtext(const Json &value)
{
    // Anything but a text, null included, gives an empty string, so callers can pass a missing
    // value's default straight in.
    return value.is_string() ? QString::fromStdString(value.get<std::string>()) : QString();
}

QString digest(const QString &text)
{
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha256).toHex());
}

QString randomToken()
{
    // 32 random bytes from the system's generator become 64 hex characters.
    QByteArray bytes(32, Qt::Uninitialized);
    QRandomGenerator::system()->generate(bytes.begin(), bytes.end());
    return QString::fromLatin1(bytes.toHex());
}

QString requiredText(const Json &body, const char *key)
{
    // Only presence and type are checked: an empty text passes.
    auto it = body.find(key);
    if (it == body.end() || !it->is_string())
        refuse(422, QStringLiteral("\"%1\" must be a text").arg(QLatin1String(key)));
    return QString::fromStdString(it->get<std::string>());
}

const Json &requiredObject(const Json &body, const char *key)
{
    // The result refers into the body, which must outlive it.
    auto it = body.find(key);
    if (it == body.end() || !it->is_object())
        refuse(422, QStringLiteral("\"%1\" must be a map").arg(QLatin1String(key)));
    return *it;
}

QString queryValue(const QUrlQuery &query, const char *key)
{
    // An absent parameter and an empty one both come back as empty text.
    return query.queryItemValue(QString::fromLatin1(key), QUrl::FullyDecoded);
}

QTimeZone zoneOf(const Call &call)
{
    const QByteArray name = call.query("timezone").toUtf8();
    const QTimeZone zone(name);
    return !name.isEmpty() && zone.isValid() ? zone : QTimeZone::utc();
}

int pageOf(const QUrlQuery &query)
{
    // No page means the first one, 0. The upper limit keeps the page number and the record offset
    // computed from it (at most 20,000,000) well inside an int.
    const QString value = query.queryItemValue(QStringLiteral("page"), QUrl::FullyDecoded);
    if (value.isEmpty())
        return 0;
    bool ok = false;
    const int page = value.toInt(&ok);
    if (!ok || page < 0 || page > 1000000)
        refuse(422, QStringLiteral("\"page\" must be a whole number from 0"));
    return page;
}

Json pageOfRecords(const QList<Json> &records, int page, const char *key)
{
    Json list = Json::array();
    const qsizetype first = qsizetype(page) * kItemsPerPage;
    for (qsizetype i = first; i < records.size() && i < first + kItemsPerPage; ++i)
        list.push_back(records[i]);
    Json reply = Json::object();
    reply["itemsPerPage"] = kItemsPerPage;
    // The same page number sent back means there is no more. With 45 records page 1 answers 2, but
    // page 2 starts at 40, and 60 is not below 45, so it answers 2 again. A page past the end
    // gives an empty list and its own number.
    reply["page"] = first + kItemsPerPage < records.size() ? page + 1 : page;
    reply[key] = list;
    return reply;
}

bool containsText(const Json &record, const QString &needle, std::initializer_list<const char *> keys)
{
    // The needle is looked for as one piece, not word by word, and only in texts directly under
    // the keys; dotted keys are not followed.
    if (needle.isEmpty())
        return true;
    for (const char *key : keys) {
        auto it = record.find(key);
        if (it != record.end() && it->is_string() &&
            QString::fromStdString(it->get<std::string>()).contains(needle, Qt::CaseInsensitive))
            return true;
    }
    return false;
}

bool isTrue(const Json &record, const char *key)
{
    auto it = record.find(key);
    return it != record.end() && it->is_boolean() && it->get<bool>();
}

QStringList textList(const Json &record, const char *key)
{
    QStringList out;
    auto it = record.find(key);
    if (it == record.end() || !it->is_array())
        return out;
    for (const Json &element : *it) {
        if (element.is_string())
            out.append(QString::fromStdString(element.get<std::string>()));
    }
    return out;
}

bool mayUseStore(SandboxStore &store, const Caller &caller, const QString &storeId)
{
    // Must come first: a terminal with no store also reads as empty text and would otherwise equal
    // an empty id.
    if (storeId.isEmpty())
        return false;
    // An administrator counts only if the store's own record lists their uid under "admin".
    if (caller.kind == Caller::Kind::administrator) {
        const std::optional<Json> record = store.get(QStringLiteral("Store"), storeId);
        return record && textList(*record, "admin").contains(caller.uid);
    }
    // Staff get their store from the terminal they are logged in to, looked up at each call, so a
    // terminal moved to another store takes its staff along.
    if (caller.kind == Caller::Kind::staff) {
        const std::optional<Json> terminal = store.get(QStringLiteral("Terminal"), caller.terminal);
        return terminal && qtext(terminal->value("store", Json())) == storeId;
    }
    return false;
}

void requireStore(SandboxStore &store, const Caller &caller, const QString &storeId)
{
    if (!mayUseStore(store, caller, storeId))
        refuse(403, QStringLiteral("You have no access to this store"));
}

Json Records::required(const QString &collection, const QString &id, const QString &what) const
{
    if (id.isEmpty())
        refuse(404, QStringLiteral("No %1 was named").arg(what));
    // A record marked deleted is answered exactly like one that does not exist.
    std::optional<Json> record = store.get(collection, id);
    if (!record || isTrue(*record, "deleted"))
        refuse(404, QStringLiteral("No %1 with the id %2").arg(what, id));
    return *record;
}

Json Records::ofCallersStore(const Caller &caller, const QString &collection, const QString &id,
                             const QString &what) const
{
    // Existence is settled before access, so an unknown id gives 404 and another store's record
    // 403. A record without a store text is refused as well, since its store id reads as empty.
    Json record = required(collection, id, what);
    requireStore(store, caller, qtext(record.value("store", Json())));
    return record;
}

Json Records::callersTerminal(const Caller &caller, const QString &terminalId) const
{
    // The store check alone would let staff name a neighbouring terminal of the same store; the
    // next test narrows them to their own.
    Json terminal = ofCallersStore(caller, QStringLiteral("Terminal"), terminalId, QStringLiteral("terminal"));
    if (caller.kind == Caller::Kind::staff && caller.terminal != terminalId)
        refuse(403, QStringLiteral("You are not logged in to this terminal"));
    return terminal;
}

Json storeListing(SandboxStore &store, const Caller &caller, const QString &storeId, const QUrlQuery &query,
                  const QString &collection, std::initializer_list<const char *> searchKeys, const char *listKey,
                  const std::function<bool(const Json &)> &keep, std::initializer_list<const char *> keepFields)
{
    requireStore(store, caller, storeId);
    // The search text word by word, in the search field the screen names (or in all of `searchKeys`), and the
    // order the screen asks for (by id when it asks none).
    const QString search = queryValue(query, "query");
    const QString searchField = queryValue(query, "searchField");
    const QString orderBy = queryValue(query, "orderBy");
    const int page = pageOf(query);
    // At most 64 characters, with no dots or quotes. An order such as "price.amount" fails this
    // and takes the path that reads whole records.
    static const QRegularExpression plainKey(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]{0,63}$"));
    // Sifted and ordered on the fields it needs, read by the database from each record; only the page's records
    // are read whole. A sift that reads more than it names, or an order by no plain key, reads every record whole.
    const bool plainOrder = orderBy.isEmpty() || plainKey.match(orderBy).hasMatch();
    if (!keep && plainOrder) {
        // All of it by the database: one page read.
        static const QRegularExpression space(QStringLiteral("\\s+"));
        QStringList words;
        for (const QString &word : search.split(space, Qt::SkipEmptyParts))
            words.append(word.toLower());
        // The search field the screen names, when it is one of the keys; else all of them.
        const bool only = std::any_of(searchKeys.begin(), searchKeys.end(), [&](const char *key) {
            return !searchField.isEmpty() && searchField == QLatin1String(key);
        });
        QStringList paths;
        for (const char *key : searchKeys) {
            const QString name = QString::fromLatin1(key);
            if (only && searchField != name)
                continue;
            // Keys are the callers' own constants; a dotted one reaches into a map.
            paths.append(name.contains(QLatin1Char('.')) ? QStringLiteral("$.") + name
                                                         : QStringLiteral("$.\"%1\"").arg(name));
        }
        const bool descending = queryValue(query, "sortBy").compare(QLatin1String("desc"), Qt::CaseInsensitive) == 0;
        // Asks for one record more than a page holds, to learn whether another page follows
        // without counting. Page 2 skips 40 and reads up to 21; a 21st record only raises the page
        // number and is not sent.
        QList<Json> records = store.listingPage(collection, storeId, words, paths, orderBy, descending,
                                                qint64(page) * kItemsPerPage, kItemsPerPage + 1);
        const bool more = records.size() > kItemsPerPage;
        Json list = Json::array();
        for (qsizetype i = 0; i < records.size() && i < kItemsPerPage; ++i)
            list.push_back(std::move(records[i]));
        Json reply = Json::object();
        reply["itemsPerPage"] = kItemsPerPage;
        reply["page"] = more ? page + 1 : page;
        reply[listKey] = std::move(list);
        return reply;
    }
    // Reading only some fields depends on `keepFields` naming every field that `keep` looks at. A
    // field left out would be missing from the record `keep` receives.
    const bool slim = keepFields.size() > 0 && plainOrder;
    QList<Json> found;
    if (slim) {
        // The id is needed to read the whole record again later, and the deleted mark for the test
        // below.
        QStringList fields{QStringLiteral("_id"), QStringLiteral("store"), QStringLiteral("deleted")};
        // Only the top level of a dotted key is asked for, so "a.b" brings the whole map "a", and
        // a field already listed is not added twice.
        const auto need = [&fields](const QString &key) {
            const QString top = key.section(QLatin1Char('.'), 0, 0);
            if (!top.isEmpty() && !fields.contains(top))
                fields.append(top);
        };
        for (const char *key : searchKeys)
            need(QString::fromLatin1(key));
        for (const char *key : keepFields)
            need(QString::fromLatin1(key));
        if (!orderBy.isEmpty()) {
            need(orderBy);
            // Sorting by name falls back on first and last name when the name is blank, so these
            // must be read too or such records would sort as empty.
            if (orderBy == QLatin1String("name")) {
                need(QStringLiteral("firstName"));
                need(QStringLiteral("lastName"));
            }
        }
        for (const Json &record : store.fieldsOfStore(collection, storeId, fields)) {
            if (!isTrue(record, "deleted") && (!keep || keep(record)) &&
                matchesSearch(record, search, searchField, searchKeys))
                found.append(record);
        }
    } else {
        // Here the records of every store come back, so the store is compared for each one. `keep`
        // may be empty on this path, and calling an empty std::function throws.
        for (const Json &record : store.all(collection)) {
            if (qtext(record.value("store", Json())) == storeId && !isTrue(record, "deleted") &&
                (!keep || keep(record)) && matchesSearch(record, search, searchField, searchKeys))
                found.append(record);
        }
    }
    // Skipped without an order, because sortRecords would then sort by its fallback, "name", and
    // not leave the store's order alone.
    if (!orderBy.isEmpty())
        sortRecords(found, orderBy, queryValue(query, "sortBy"));
    Json reply = pageOfRecords(found, page, listKey);
    // Done after paging, so at most 20 records are read again. One that can no longer be found
    // stays in the list with just its slim fields.
    if (slim) {
        for (Json &record : reply[listKey]) {
            if (std::optional<Json> whole = store.get(collection, qtext(record.value("_id", Json()))))
                record = std::move(*whole);
        }
    }
    return reply;
}

} // namespace pos::sandbox
