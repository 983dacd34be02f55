#include "sandbox_routes.h"
#include "sandbox_query.h"

#include "sandbox_store.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QRandomGenerator>
#include <QTimeZone>

#include <cmath>

namespace pos::sandbox {

void refuse(int status, const QString &text)
{
    throw Refusal(status, text);
}

namespace {

// A whole real goes out as an integer, as the backend's JSON writes every number: a count of 1 reads "1", not
// "1.0". Fractions, and wholes beyond what a double holds exactly, stay as they are.
void wholeRealsAsIntegers(Json &value)
{
    if (value.is_number_float()) {
        const double number = value.get<double>();
        constexpr double kExact = 9007199254740992.0; // 2^53
        if (std::isfinite(number) && std::trunc(number) == number && std::fabs(number) <= kExact)
            value = Json(static_cast<qint64>(number));
        return;
    }
    if (value.is_structured()) {
        for (Json &element : value)
            wholeRealsAsIntegers(element);
    }
}

} // namespace

Reply Reply::json(int status, const Json &value)
{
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
    return json(status, Json{{"result", message.toStdString()}});
}

QString Call::query(const char *key) const
{
    return queryValue(request.query, key);
}

void Call::changed(const QString &collection, const QString &id)
{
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
    return value.is_string() ? QString::fromStdString(value.get<std::string>()) : QString();
}

QString digest(const QString &text)
{
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha256).toHex());
}

QString randomToken()
{
    QByteArray bytes(32, Qt::Uninitialized);
    QRandomGenerator::system()->generate(bytes.begin(), bytes.end());
    return QString::fromLatin1(bytes.toHex());
}

QString requiredText(const Json &body, const char *key)
{
    auto it = body.find(key);
    if (it == body.end() || !it->is_string())
        refuse(422, QStringLiteral("\"%1\" must be a text").arg(QLatin1String(key)));
    return QString::fromStdString(it->get<std::string>());
}

const Json &requiredObject(const Json &body, const char *key)
{
    auto it = body.find(key);
    if (it == body.end() || !it->is_object())
        refuse(422, QStringLiteral("\"%1\" must be a map").arg(QLatin1String(key)));
    return *it;
}

QString queryValue(const QUrlQuery &query, const char *key)
{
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
    reply["page"] = first + kItemsPerPage < records.size() ? page + 1 : page;
    reply[key] = list;
    return reply;
}

bool containsText(const Json &record, const QString &needle, std::initializer_list<const char *> keys)
{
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
    if (storeId.isEmpty())
        return false;
    if (caller.kind == Caller::Kind::administrator) {
        const std::optional<Json> record = store.get(QStringLiteral("Store"), storeId);
        return record && textList(*record, "admin").contains(caller.uid);
    }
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
    std::optional<Json> record = store.get(collection, id);
    if (!record || isTrue(*record, "deleted"))
        refuse(404, QStringLiteral("No %1 with the id %2").arg(what, id));
    return *record;
}

Json Records::ofCallersStore(const Caller &caller, const QString &collection, const QString &id,
                             const QString &what) const
{
    Json record = required(collection, id, what);
    requireStore(store, caller, qtext(record.value("store", Json())));
    return record;
}

Json Records::callersTerminal(const Caller &caller, const QString &terminalId) const
{
    Json terminal = ofCallersStore(caller, QStringLiteral("Terminal"), terminalId, QStringLiteral("terminal"));
    if (caller.kind == Caller::Kind::staff && caller.terminal != terminalId)
        refuse(403, QStringLiteral("You are not logged in to this terminal"));
    return terminal;
}

Json storeListing(SandboxStore &store, const Caller &caller, const QString &storeId, const QUrlQuery &query,
                  const QString &collection, std::initializer_list<const char *> searchKeys, const char *listKey,
                  const std::function<bool(const Json &)> &keep)
{
    requireStore(store, caller, storeId);
    // The search text word by word, in the search field the screen names (or in all of `searchKeys`), and the
    // order the screen asks for (by id when it asks none).
    const QString search = queryValue(query, "query");
    const QString searchField = queryValue(query, "searchField");
    const int page = pageOf(query);
    QList<Json> found;
    for (const Json &record : store.all(collection)) {
        if (qtext(record.value("store", Json())) == storeId && !isTrue(record, "deleted") && (!keep || keep(record)) &&
            matchesSearch(record, search, searchField, searchKeys))
            found.append(record);
    }
    const QString orderBy = queryValue(query, "orderBy");
    if (!orderBy.isEmpty())
        sortRecords(found, orderBy, queryValue(query, "sortBy"));
    return pageOfRecords(found, page, listKey);
}

} // namespace pos::sandbox
