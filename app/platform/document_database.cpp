/*
 * Reads and writes documents of a Firestore database over its REST protocol, as coroutines. Each
 * operation derives its names from the options, checks its paths, encodes its data into typed
 * values, awaits send and turns the reply back into plain JSON. A caller's mistake is raised as
 * "invalid-argument" before the request goes out, a reply of unexpected form as "malformed-reply".
 * The encoding in document_value calls itself for nested maps and lists. The operations share the
 * options and one network manager, whose destruction while a request waits is handled in send and
 * in the destructor.
 */
#include "platform/document_database.h"

#include "config/build_config.h"
#include "platform/write_once.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QRegularExpression>
#include <QUrl>

#include "model/json.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace pos {

namespace {

const QString kService = QStringLiteral("firestore");

// Ends the decoding of a reply that does not have the expected form. Being noreturn, it can stand
// as the last statement of a function that returns a value.
[[noreturn]] void malformed(const QString &what)
{
    throw CloudError(kService, QStringLiteral("malformed-reply"), what);
}

[[noreturn]] void invalidArgument(const QString &what)
{
    throw CloudError(kService, QStringLiteral("invalid-argument"), what);
}

// The value must be a string, or the JSON library throws its own type error in place of a
// CloudError; callers check is_string first.
QString text(const Json &value)
{
    return QString::fromStdString(value.get<std::string>());
}

// The segments of a document path (an even count) or a collection path (odd). Empty, "." and ".." segments are
// refused: they would change which resource the address names.
QStringList pathSegments(const QString &path, bool document)
{
    const QStringList segments = path.split(QLatin1Char('/'));
    for (const QString &segment : segments) {
        if (segment.isEmpty() || segment == QLatin1String(".") || segment == QLatin1String(".."))
            invalidArgument(QStringLiteral("Invalid %1 path \"%2\"")
                                .arg(document ? QStringLiteral("document") : QStringLiteral("collection"), path));
    }
    // Collections and documents alternate: "orders" has one segment and names a collection,
    // "orders/17" has two and names a document. An empty path splits into one empty segment, so
    // the loop above has already refused it.
    if ((segments.size() % 2 == 0) != document)
        invalidArgument(QStringLiteral("\"%1\" is not a %2 path")
                            .arg(path, document ? QStringLiteral("document") : QStringLiteral("collection")));
    return segments;
}

// Encodes the segments one by one, so that the slashes between them stay separators: "orders" and
// "a b" give "orders/a%20b".
QString encodedPath(const QStringList &segments)
{
    QStringList encoded;
    encoded.reserve(segments.size());
    for (const QString &segment : segments)
        encoded.append(QString::fromLatin1(QUrl::toPercentEncoding(segment)));
    return encoded.join(QLatin1Char('/'));
}

// Also encodes "&" and "=", so a value cannot end its parameter or start another: "a&b" becomes
// "a%26b".
QString encodedQueryValue(const QString &value)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(value));
}

// One field name in the protocol's form: a name that is not a plain identifier is quoted in backticks.
QString fieldName(const QString &name)
{
    static const QRegularExpression simple(QStringLiteral("^[A-Za-z_][A-Za-z_0-9]*$"));
    if (simple.match(name).hasMatch())
        return name;
    // Backslashes are doubled first; done second, the step would also double those added before
    // the backticks. The name a`b comes out as `a\`b`.
    QString quoted = name;
    quoted.replace(QLatin1Char('\\'), QLatin1String("\\\\")).replace(QLatin1Char('`'), QLatin1String("\\`"));
    return QLatin1Char('`') + quoted + QLatin1Char('`');
}

// A field path: dots separate nested fields.
QString fieldPath(const QString &field)
{
    // Each segment is quoted on its own: address.zip-code becomes address.`zip-code`. A leading,
    // trailing or doubled dot leaves an empty segment and is refused.
    QStringList parts;
    for (const QString &segment : field.split(QLatin1Char('.'))) {
        if (segment.isEmpty())
            invalidArgument(QStringLiteral("Invalid field path \"%1\"").arg(field));
        parts.append(fieldName(segment));
    }
    return parts.join(QLatin1Char('.'));
}

Json fieldReference(const QString &field)
{
    return Json{{"fieldPath", fieldPath(field).toStdString()}};
}

const char *operatorName(FieldOperator op)
{
    switch (op) {
    case FieldOperator::lessThan:
        return "LESS_THAN";
    case FieldOperator::lessThanOrEqual:
        return "LESS_THAN_OR_EQUAL";
    case FieldOperator::greaterThan:
        return "GREATER_THAN";
    case FieldOperator::greaterThanOrEqual:
        return "GREATER_THAN_OR_EQUAL";
    case FieldOperator::equal:
        return "EQUAL";
    case FieldOperator::notEqual:
        return "NOT_EQUAL";
    case FieldOperator::arrayContains:
        return "ARRAY_CONTAINS";
    case FieldOperator::in:
        return "IN";
    case FieldOperator::arrayContainsAny:
        return "ARRAY_CONTAINS_ANY";
    case FieldOperator::notIn:
        return "NOT_IN";
    }
    return "EQUAL";
}

// Builds one condition of a query. The list given to an operator such as `in` needs no case of its
// own, since encode turns it into an arrayValue.
Json filterJson(const FieldFilter &filter)
{
    const Json &value = filter.value.get();
    // Null and NaN compare only through the unary filters.
    const bool isEquality = filter.op == FieldOperator::equal || filter.op == FieldOperator::notEqual;
    const bool negated = filter.op == FieldOperator::notEqual;
    // An equal filter on null becomes IS_NULL and a notEqual one IS_NOT_NULL; neither carries a
    // value.
    if (isEquality && value.is_null())
        return {
            {"unaryFilter", {{"op", negated ? "IS_NOT_NULL" : "IS_NULL"}, {"field", fieldReference(filter.field)}}}};
    if (isEquality && value.is_number_float() && std::isnan(value.get<double>()))
        return {{"unaryFilter", {{"op", negated ? "IS_NOT_NAN" : "IS_NAN"}, {"field", fieldReference(filter.field)}}}};
    return {{"fieldFilter",
             {{"field", fieldReference(filter.field)},
              {"op", operatorName(filter.op)},
              {"value", document_value::encode(value)}}}};
}

// Cuts a full resource name down to the path used by callers:
// "projects/p/databases/d/documents/orders/17" gives "orders/17". The first marker counts, so a
// collection that is itself called "documents" stays in the path. An empty result means the name
// has another form.
QString documentPathOfName(const QString &name)
{
    const QString marker = QStringLiteral("/documents/");
    const qsizetype at = name.indexOf(marker);
    if (!name.startsWith(QLatin1String("projects/")) || at < 0)
        return {};
    return name.mid(at + marker.size());
}

// Takes the path from the reply's own name, not from the request, which is how a created
// document's path becomes known when the service chose the id.
DocumentSnapshot readDocument(const Json &document)
{
    if (!document.is_object())
        malformed(QStringLiteral("a document is not a map"));
    auto name = document.find("name");
    if (name == document.end() || !name->is_string())
        malformed(QStringLiteral("a document has no name"));
    const QString path = documentPathOfName(text(*name));
    if (path.isEmpty())
        malformed(QStringLiteral("unexpected document name \"%1\"").arg(text(*name)));
    auto fields = document.find("fields");
    // A document without fields comes with no "fields" member and is read as an empty map.
    Json data = fields == document.end() ? Json::object() : document_value::decodeFields(*fields);
    return DocumentSnapshot(path, JsonValue(data));
}

// Turns both parsing failures into a CloudError, so callers meet one kind of exception for a bad
// reply. The view refers to `body` without copying it.
Json parseReply(const QByteArray &body)
{
    try {
        return parseJson(std::string_view(body.constData(), std::size_t(body.size())));
    } catch (const JsonNestingError &error) {
        malformed(QStringLiteral("the reply is %1").arg(QString::fromUtf8(error.what())));
    } catch (const Json::parse_error &) {
        malformed(QStringLiteral("the reply is not JSON"));
    }
}

// JSON has no numbers for NaN and the infinities, so they arrive as texts. Another text must be a
// number as a whole: "1.5" is taken, "1.5x" is malformed.
double decodeDouble(const Json &value)
{
    if (value.is_number())
        return value.get<double>();
    if (value.is_string()) {
        const std::string s = value.get<std::string>();
        if (s == "NaN")
            return std::numeric_limits<double>::quiet_NaN();
        if (s == "Infinity")
            return std::numeric_limits<double>::infinity();
        if (s == "-Infinity")
            return -std::numeric_limits<double>::infinity();
        bool ok = false;
        const double parsed = QString::fromStdString(s).toDouble(&ok);
        if (ok)
            return parsed;
    }
    malformed(QStringLiteral("a doubleValue is not a number"));
}

// Integers normally come as text, which keeps all 64 bits where a reader using doubles would round
// above 2^53. Text outside the qint64 range fails the conversion and is malformed, as is a JSON
// number with a fraction part, even 5.0.
qint64 decodeInteger(const Json &value)
{
    if (value.is_number_integer())
        return value.get<qint64>();
    if (value.is_string()) {
        bool ok = false;
        const qint64 parsed = QString::fromStdString(value.get<std::string>()).toLongLong(&ok);
        if (ok)
            return parsed;
    }
    malformed(QStringLiteral("an integerValue is not an integer"));
}

} // namespace

// ---- queries

DocumentQuery::DocumentQuery(QString collectionId)
    : collection(std::move(collectionId))
{
}

// Adds a condition to those already set; runQuery joins them with AND. Like the other builder
// methods it returns the query itself for chaining, and nothing is checked until the query runs.
DocumentQuery &DocumentQuery::where(QString field, FieldOperator op, JsonValue value)
{
    filters.append(FieldFilter{std::move(field), op, std::move(value)});
    return *this;
}

// The order of calls matters: the first call gives the main ordering, later ones settle ties, and
// cursor values are matched to the orderings by position.
DocumentQuery &DocumentQuery::orderedBy(QString field, SortDirection direction)
{
    orderBy.append(QueryOrder{std::move(field), direction});
    return *this;
}

// Replaces an earlier limit. A negative count is refused only when the query runs.
DocumentQuery &DocumentQuery::limitedTo(int count)
{
    limit = count;
    return *this;
}

// The row at the cursor is still part of the result.
DocumentQuery &DocumentQuery::endingAt(QueryCursor cursor)
{
    endAt = std::move(cursor);
    return *this;
}

// The row at the cursor is left out, so the last row of one page can serve as the cursor for the
// next.
DocumentQuery &DocumentQuery::startingAfter(QueryCursor cursor)
{
    startAfter = std::move(cursor);
    return *this;
}

DocumentDatabase::~DocumentDatabase() = default;

// Leaves the remaining options at their defaults. An empty project id is accepted here and refused
// by namesFor at the first operation. Trimming makes an emulator host of blanks count as none.
DocumentDatabaseOptions DocumentDatabaseOptions::fromEnvironment(IdTokenProvider idToken)
{
    DocumentDatabaseOptions options;
    options.projectId = config::value(config::Setting::POS_FIREBASE_PROJECT_ID);
    options.emulatorHost = qEnvironmentVariable("FIRESTORE_EMULATOR_HOST").trimmed();
    options.idToken = std::move(idToken);
    return options;
}

// ---- the REST client

RestDocumentDatabase::RestDocumentDatabase(DocumentDatabaseOptions options)
    : m_options(std::move(options))
    , m_network(std::make_unique<QNetworkAccessManager>())
{
}

RestDocumentDatabase::~RestDocumentDatabase()
{
    // A reply deleted with its manager never finishes, so its awaiter (a listener's read) would wait for ever: the
    // requests still on the wire end first, each awaiter resuming with an error while this object still stands.
    if (!m_network)
        return;
    // findChildren returns a list of its own, so replies that leave the manager during the loop do
    // not disturb the iteration.
    for (QNetworkReply *reply : m_network->findChildren<QNetworkReply *>(Qt::FindDirectChildrenOnly))
        reply->abort();
}

// Named outside the unnamed namespace: a coroutine's frame holds one (util/logging.h says why).
struct DocumentDatabaseNames
{
    QString resourceRoot; // projects/<p>/databases/<d>/documents
    QString urlRoot;      // <base>projects/<p>/databases/<d>/documents, percent-encoded
};

namespace {

// Makes the two forms of the same root: the plain one goes into JSON bodies, where names are not
// percent-encoded, and the encoded one starts the request addresses.
DocumentDatabaseNames namesFor(const DocumentDatabaseOptions &options)
{
    if (options.projectId.isEmpty())
        invalidArgument(QStringLiteral("No project id is configured for the document database"));
    // A configured emulator host takes the place of the service address and is reached over plain
    // HTTP.
    QString base =
        options.emulatorHost.isEmpty() ? options.serviceUrl : QStringLiteral("http://%1/v1/").arg(options.emulatorHost);
    // The names are appended directly, so a service address given without its last slash gets one
    // here.
    if (!base.endsWith(QLatin1Char('/')))
        base += QLatin1Char('/');
    DocumentDatabaseNames names;
    names.resourceRoot =
        QStringLiteral("projects/%1/databases/%2/documents").arg(options.projectId, options.databaseId);
    // Parentheses stay as they are, so the usual database id "(default)" appears unchanged in the
    // address.
    names.urlRoot = base + QStringLiteral("projects/%1/databases/%2/documents")
                               .arg(encodedQueryValue(options.projectId),
                                    QString::fromLatin1(QUrl::toPercentEncoding(options.databaseId, "()")));
    return names;
}

// The data must be a map; encodeFields refuses anything else.
Json fieldsBody(const JsonValue &data)
{
    return Json{{"fields", document_value::encodeFields(data.get())}};
}

QByteArray bodyBytes(const Json &json)
{
    return QByteArray::fromStdString(json.dump());
}

} // namespace

// Sends one request and completes with the reply's body. The arguments are taken by value because
// the coroutine may be suspended for the token, and references to a caller's temporaries could be
// gone by then.
QCoro::Task<QByteArray> RestDocumentDatabase::send(Method method, QString urlText, QByteArray body)
{
    // This object may be destroyed while the token is awaited. The pointer lives in the
    // coroutine's frame and turns null with the manager, so it can be asked afterwards when
    // m_network cannot.
    QPointer<QNetworkAccessManager> network = m_network.get();
    QString token;
    // The emulator is called without a token, so its provider is not even asked.
    if (m_options.emulatorHost.isEmpty() && m_options.idToken)
        token = co_await m_options.idToken();
    // Has to come straight after the wait, before the manager is used.
    if (!network)
        throw CloudError(kService, QStringLiteral("cancelled"), QStringLiteral("The document database was closed"));

    // The address is already percent-encoded and must not be encoded again. Strict mode makes a
    // stray "%" invalid, where the tolerant mode would repair it and so change the address.
    const QUrl url = QUrl::fromEncoded(urlText.toUtf8(), QUrl::StrictMode);
    if (!url.isValid())
        invalidArgument(QStringLiteral("Invalid request address"));
    QNetworkRequest request(url);
    prepareForReplyLimit(request);
    request.setTransferTimeout(cloud::kTransferTimeoutMs);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    // With an empty token the request goes out without the header, and the service decides whether
    // to allow it.
    if (!token.isEmpty())
        request.setRawHeader("Authorization", "Bearer " + token.toUtf8());

    QNetworkReply *reply = nullptr;
    switch (method) {
    case Method::get:
        reply = network->get(request);
        break;
    case Method::read:
        // A query or a batch read: safe for the transport to send again.
        reply = network->post(request, body);
        break;
    // Writes go through sendOnce and not through the manager's own calls: a create without an id,
    // sent twice, would make two documents.
    case Method::post:
        reply = cloud::sendOnce(*network, request, "POST", body);
        break;
    case Method::patch:
        reply = cloud::sendOnce(*network, request, "PATCH", body);
        break;
    case Method::del:
        reply = cloud::sendOnce(*network, request, "DELETE", body);
        break;
    }
    co_return co_await cloud::finish(reply, kService);
}

// Completes with the document, or with a snapshot marked missing when it does not exist; absence
// is not an exception here.
QCoro::Task<DocumentSnapshot> RestDocumentDatabase::getDocument(QString path)
{
    const DocumentDatabaseNames names = namesFor(m_options);
    // Called only for its check. The path travels in the JSON body, so the segments are not needed
    // for an encoded address.
    pathSegments(path, true);
    const QString resource = names.resourceRoot + QLatin1Char('/') + path;
    // batchGet tells a missing document apart from a missing database, which both answer 404 to a plain GET.
    const Json request{{"documents", Json::array({resource.toStdString()})}};
    const Json reply =
        parseReply(co_await send(Method::read, names.urlRoot + QStringLiteral(":batchGet"), bodyBytes(request)));
    if (!reply.is_array())
        malformed(QStringLiteral("the batchGet reply is not a list"));
    // The first entry with "found" or "missing" decides, as only one document was asked for.
    // Entries with neither are passed over.
    for (const Json &entry : reply) {
        if (!entry.is_object())
            continue;
        if (auto found = entry.find("found"); found != entry.end())
            co_return readDocument(*found);
        if (auto missing = entry.find("missing"); missing != entry.end())
            co_return DocumentSnapshot::missing(path);
    }
    // Reached also for an empty list: without an answer about the document it must not be reported
    // as missing.
    malformed(QStringLiteral("the batchGet reply does not mention the document"));
}

// Builds a structured query, sends it and completes with the documents in the order of the reply.
// With an empty parent the collection lies at the root of the database, otherwise under the parent
// document.
QCoro::Task<QList<DocumentSnapshot>> RestDocumentDatabase::runQuery(DocumentQuery query)
{
    const DocumentDatabaseNames names = namesFor(m_options);
    // The collection is a single segment: for "orders/17/items" the parent is "orders/17" and the
    // collection "items".
    if (query.collection.isEmpty() || query.collection.contains(QLatin1Char('/')))
        invalidArgument(QStringLiteral("Invalid collection id \"%1\"").arg(query.collection));
    QString url = names.urlRoot;
    if (!query.parent.isEmpty())
        url += QLatin1Char('/') + encodedPath(pathSegments(query.parent, true));
    url += QStringLiteral(":runQuery");

    Json structured;
    structured["from"] = Json::array({{{"collectionId", query.collection.toStdString()}}});
    // A single condition stands alone; only two or more are wrapped in a composite filter. Without
    // conditions "where" is left out.
    if (query.filters.size() == 1) {
        structured["where"] = filterJson(query.filters.front());
    } else if (query.filters.size() > 1) {
        Json filters = Json::array();
        for (const FieldFilter &filter : std::as_const(query.filters))
            filters.push_back(filterJson(filter));
        structured["where"] = {{"compositeFilter", {{"op", "AND"}, {"filters", filters}}}};
    }

    // A copy, because the ordering by name may be added below.
    QList<QueryOrder> orderBy = query.orderBy;
    // The document name is a cursor value only when it is also the last ordering, as the service wants.
    const std::function<bool(const std::optional<QueryCursor> &)> cursorHasPath =
        [](const std::optional<QueryCursor> &cursor) { return cursor && !cursor->documentPath.isEmpty(); };
    // For a query ordered by "total" descending, whose cursor has the value 5 and the path
    // "orders/17", "__name__" descending is added. The cursor then sends 5 and the document's
    // reference, one value for each ordering.
    if (cursorHasPath(query.startAfter) || cursorHasPath(query.endAt)) {
        const bool ordersByName = std::any_of(orderBy.cbegin(), orderBy.cend(), [](const QueryOrder &order) {
            return order.field == QLatin1String("__name__");
        });
        // An ordering by name set by the caller is kept as it is. The cursor's path is still sent
        // as its last value, so the caller must put that ordering at the matching position.
        if (!ordersByName)
            orderBy.append(QueryOrder{QStringLiteral("__name__"),
                                      orderBy.isEmpty() ? SortDirection::ascending : orderBy.back().direction});
    }
    // Refers to orderBy, so it must run after the name ordering has been added; otherwise the
    // count below would refuse a valid cursor.
    const std::function<Json(const QueryCursor &)> cursorJson = [&](const QueryCursor &cursor) {
        Json values = Json::array();
        for (const JsonValue &value : std::as_const(cursor.values))
            values.push_back(document_value::encode(value.get()));
        if (!cursor.documentPath.isEmpty()) {
            pathSegments(cursor.documentPath, true);
            const QString name = names.resourceRoot + QLatin1Char('/') + cursor.documentPath;
            values.push_back({{"referenceValue", name.toStdString()}});
        }
        // Fewer values than orderings are allowed and fix only the leading ones. A value beyond
        // the last ordering would have nothing to be compared with.
        if (values.size() > static_cast<size_t>(orderBy.size()))
            invalidArgument(QStringLiteral("A query cursor has more values than the query has orderings"));
        return values;
    };
    if (!orderBy.isEmpty()) {
        Json orders = Json::array();
        for (const QueryOrder &order : std::as_const(orderBy))
            orders.push_back({{"field", fieldReference(order.field)},
                              {"direction", order.direction == SortDirection::ascending ? "ASCENDING" : "DESCENDING"}});
        structured["orderBy"] = orders;
    }
    // The protocol has only "startAt"; "before" false places the start just behind the cursor's
    // row, which makes it a start after.
    if (query.startAfter)
        structured["startAt"] = {{"values", cursorJson(*query.startAfter)}, {"before", false}};
    // "before" false: the row at the cursor is the last one in.
    if (query.endAt)
        structured["endAt"] = {{"values", cursorJson(*query.endAt)}, {"before", false}};
    // An unset limit is left out of the query, while 0 is sent as it is.
    if (query.limit) {
        if (*query.limit < 0)
            invalidArgument(QStringLiteral("A query limit cannot be negative"));
        structured["limit"] = *query.limit;
    }

    const Json request{{"structuredQuery", structured}};
    const Json reply = parseReply(co_await send(Method::read, url, bodyBytes(request)));
    if (!reply.is_array())
        malformed(QStringLiteral("the runQuery reply is not a list"));
    QList<DocumentSnapshot> documents;
    for (const Json &entry : reply) {
        if (!entry.is_object())
            malformed(QStringLiteral("a runQuery entry is not a map"));
        // An entry may carry no document, as when the query matches nothing, and is passed over;
        // the result is then an empty list.
        if (auto document = entry.find("document"); document != entry.end())
            documents.append(readDocument(*document));
    }
    co_return documents;
}

// The PATCH has no update mask, so it replaces the whole document, dropping fields absent from
// `data`, and creates the document when it does not exist.
QCoro::Task<DocumentSnapshot> RestDocumentDatabase::setDocument(QString path, JsonValue data)
{
    const DocumentDatabaseNames names = namesFor(m_options);
    const QString url = names.urlRoot + QLatin1Char('/') + encodedPath(pathSegments(path, true));
    const QByteArray body = bodyBytes(fieldsBody(data));
    co_return readDocument(parseReply(co_await send(Method::patch, url, body)));
}

// Changes only the given top-level fields and leaves the others alone. A map given as a value
// replaces the whole stored map, because the mask names its key and not the keys inside it.
QCoro::Task<DocumentSnapshot> RestDocumentDatabase::updateDocument(QString path, JsonValue fields)
{
    const DocumentDatabaseNames names = namesFor(m_options);
    QString url = names.urlRoot + QLatin1Char('/') + encodedPath(pathSegments(path, true));
    // Without fields there would be no mask, and a PATCH without one replaces the document instead
    // of changing nothing.
    if (!fields.get().is_object() || fields.get().empty())
        invalidArgument(QStringLiteral("An update needs at least one field"));
    QStringList query;
    // Keys go through fieldName, not fieldPath: the key "a.b" is one field with a dot in its name,
    // quoted as `a.b`, and stands under the same unsplit key in the body.
    for (const auto &[key, value] : fields.get().items())
        query.append(QStringLiteral("updateMask.fieldPaths=") +
                     encodedQueryValue(fieldName(QString::fromStdString(key))));
    // Makes the update of a missing document fail; PATCH alone would create it.
    query.append(QStringLiteral("currentDocument.exists=true"));
    url += QLatin1Char('?') + query.join(QLatin1Char('&'));
    const QByteArray body = bodyBytes(fieldsBody(fields));
    co_return readDocument(parseReply(co_await send(Method::patch, url, body)));
}

// With an empty id the service chooses one, and the returned snapshot's path tells which.
QCoro::Task<DocumentSnapshot> RestDocumentDatabase::createDocument(QString collectionPath, QString id, JsonValue data)
{
    const DocumentDatabaseNames names = namesFor(m_options);
    QString url = names.urlRoot + QLatin1Char('/') + encodedPath(pathSegments(collectionPath, false));
    if (!id.isEmpty()) {
        // Checks the id as the last segment of the future document path, so "." and ".." are
        // refused here too.
        pathSegments(collectionPath + QLatin1Char('/') + id, true);
        url += QStringLiteral("?documentId=") + encodedQueryValue(id);
    }
    const QByteArray body = bodyBytes(fieldsBody(data));
    co_return readDocument(parseReply(co_await send(Method::post, url, body)));
}

// The body of the reply is not read; a failure reaches the caller as the exception from send.
QCoro::Task<void> RestDocumentDatabase::deleteDocument(QString path)
{
    const DocumentDatabaseNames names = namesFor(m_options);
    const QString url = names.urlRoot + QLatin1Char('/') + encodedPath(pathSegments(path, true));
    co_await send(Method::del, url, {});
}

// ---- the value encoding

namespace document_value {

// Gives milliseconds since the epoch in UTC, or nothing when the text is no valid time.
// "1970-01-01T00:00:01.5Z" gives 1500: 1000 from the seconds and 500 from the fraction.
std::optional<qint64> parseTimestamp(const QString &value)
{
    static const QRegularExpression pattern(QStringLiteral(
        R"(^(\d{4})-(\d{2})-(\d{2})[Tt](\d{2}):(\d{2}):(\d{2})(?:\.(\d{1,9}))?(?:([Zz])|([+-])(\d{2}):(\d{2}))$)"));
    const QRegularExpressionMatch match = pattern.match(value);
    if (!match.hasMatch())
        return std::nullopt;
    const QDate date(match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt());
    const QTime time(match.captured(4).toInt(), match.captured(5).toInt(), match.captured(6).toInt());
    // The pattern checks only the count of digits, so a month 13 or a second 60 is caught here.
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    qint64 ms = QDateTime(date, time, Qt::UTC).toMSecsSinceEpoch();
    const QString fraction = match.captured(7);
    // Padding and cutting make exactly three digits: "5" becomes "500" and "123456789" becomes
    // "123", so anything finer than a millisecond is dropped, not rounded.
    if (!fraction.isEmpty())
        ms += (fraction + QStringLiteral("00")).left(3).toInt();
    // The sign is captured only for a numeric offset; after "Z" the time is already UTC.
    if (match.capturedLength(9) > 0) {
        const qint64 offsetMinutes = match.captured(10).toInt() * 60 + match.captured(11).toInt();
        // A local time ahead of UTC is later on the clock, so a plus offset is subtracted: 02:00
        // at +02:00 loses 120 minutes, or 7200000 ms, and becomes midnight UTC.
        ms -= (match.captured(9) == QLatin1String("-") ? -1 : 1) * offsetMinutes * 60000;
    }
    return ms;
}

// Turns one typed value into plain JSON: {"integerValue": "5"} gives 5. Some types are lost on the
// way: a timestamp becomes an integer, a reference a path text, bytes a text and a geo point a
// map. Passed back through encode, they are written as those plain types.
Json decode(const Json &value)
{
    if (!value.is_object() || value.empty())
        malformed(QStringLiteral("a field value is not a typed value"));
    // A typed value has one member, whose key names the type; only the first is looked at.
    const auto first = value.begin();
    const std::string kind = first.key();
    const Json &inner = first.value();
    if (kind == "nullValue")
        return nullptr;
    if (kind == "booleanValue") {
        if (!inner.is_boolean())
            malformed(QStringLiteral("a booleanValue is not a bool"));
        return inner.get<bool>();
    }
    if (kind == "integerValue")
        return decodeInteger(inner);
    if (kind == "doubleValue")
        return decodeDouble(inner);
    // Bytes stay in their base64 text and are not turned into JSON binary.
    if (kind == "stringValue" || kind == "bytesValue") {
        if (!inner.is_string())
            malformed(QStringLiteral("a %1 is not a text").arg(QString::fromStdString(kind)));
        return inner;
    }
    if (kind == "timestampValue") {
        const std::optional<qint64> ms = inner.is_string() ? parseTimestamp(text(inner)) : std::nullopt;
        if (!ms)
            malformed(QStringLiteral("a timestampValue is not a time"));
        return *ms;
    }
    if (kind == "referenceValue") {
        if (!inner.is_string())
            malformed(QStringLiteral("a referenceValue is not a text"));
        const QString path = documentPathOfName(text(inner));
        // A reference of another form than a document name is kept whole.
        return path.isEmpty() ? inner : Json(path.toStdString());
    }
    if (kind == "geoPointValue") {
        if (!inner.is_object())
            malformed(QStringLiteral("a geoPointValue is not a map"));
        // Zero coordinates are left out of the reply.
        auto coordinate = [&inner](const char *key) {
            auto it = inner.find(key);
            return it == inner.end() ? 0.0 : decodeDouble(*it);
        };
        return Json{{"latitude", coordinate("latitude")}, {"longitude", coordinate("longitude")}};
    }
    if (kind == "mapValue") {
        if (!inner.is_object())
            malformed(QStringLiteral("a mapValue is not a map"));
        auto fields = inner.find("fields");
        // An empty map comes without "fields", as an empty list below comes without "values";
        // neither is an error.
        return fields == inner.end() ? Json::object() : decodeFields(*fields);
    }
    if (kind == "arrayValue") {
        if (!inner.is_object())
            malformed(QStringLiteral("an arrayValue is not a map"));
        Json list = Json::array();
        auto values = inner.find("values");
        if (values == inner.end())
            return list;
        if (!values->is_array())
            malformed(QStringLiteral("an arrayValue's values are not a list"));
        for (const Json &element : *values)
            list.push_back(decode(element));
        return list;
    }
    // An unknown type fails the whole reply, so a caller does not get a document with a field
    // silently missing.
    malformed(QStringLiteral("unknown value type \"%1\"").arg(QString::fromStdString(kind)));
}

// Serves both whole documents and nested maps. The keys are taken as they are, since names are
// quoted only in field paths.
Json decodeFields(const Json &fields)
{
    if (!fields.is_object())
        malformed(QStringLiteral("a document's fields are not a map"));
    Json data = Json::object();
    for (const auto &[key, value] : fields.items())
        data[key] = decode(value);
    return data;
}

// Chooses the type by how the JSON value is stored, not by its amount: the integer 5 becomes
// integerValue "5", the float 5.0 a doubleValue.
Json encode(const Json &value)
{
    switch (value.type()) {
    case Json::value_t::null:
    case Json::value_t::discarded:
        return {{"nullValue", nullptr}};
    case Json::value_t::boolean:
        return {{"booleanValue", value.get<bool>()}};
    case Json::value_t::number_integer:
        return {{"integerValue", std::to_string(value.get<std::int64_t>())}};
    case Json::value_t::number_unsigned: {
        const std::uint64_t n = value.get<std::uint64_t>();
        // The database's integers are signed 64-bit: 9223372036854775807 still fits, and one more
        // is refused instead of wrapping to a negative number.
        if (n > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
            invalidArgument(QStringLiteral("An integer is too large for the document database"));
        return {{"integerValue", std::to_string(n)}};
    }
    case Json::value_t::number_float: {
        const double d = value.get<double>();
        // The JSON library writes NaN and the infinities as null, so they are sent as the texts
        // that decodeDouble reads.
        if (std::isnan(d))
            return {{"doubleValue", "NaN"}};
        if (std::isinf(d))
            return {{"doubleValue", d > 0 ? "Infinity" : "-Infinity"}};
        return {{"doubleValue", d}};
    }
    case Json::value_t::string:
        return {{"stringValue", value.get<std::string>()}};
    case Json::value_t::binary: {
        const auto &bytes = value.get_binary();
        const QByteArray raw(reinterpret_cast<const char *>(bytes.data()), static_cast<qsizetype>(bytes.size()));
        return {{"bytesValue", raw.toBase64().toStdString()}};
    }
    case Json::value_t::object:
        return {{"mapValue", {{"fields", encodeFields(value)}}}};
    case Json::value_t::array: {
        Json values = Json::array();
        for (const Json &element : value)
            values.push_back(encode(element));
        return {{"arrayValue", {{"values", values}}}};
    }
    }
    return {{"nullValue", nullptr}};
}

// Encodes a document's top level and, called from encode, each nested map. At the top level the
// check refuses data such as a list or a bare text, which cannot be a document.
Json encodeFields(const Json &data)
{
    if (!data.is_object())
        invalidArgument(QStringLiteral("A document's data must be a map"));
    Json fields = Json::object();
    for (const auto &[key, value] : data.items())
        fields[key] = encode(value);
    return fields;
}

} // namespace document_value

} // namespace pos
