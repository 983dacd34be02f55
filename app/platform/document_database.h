#pragma once

// The cloud document database: read one document, run a structured query, write documents. The application
// reads documents into records with the readers' fromDocumentSnapshot; fields arrive as plain JSON (see
// decodeValue for how typed values are turned into it).
//
// RestDocumentDatabase speaks the service's public REST protocol. With FIRESTORE_EMULATOR_HOST set it talks plain
// HTTP to that host without credential (the local emulator); otherwise HTTPS to the service with the signed-in
// user's ID token.

#include "model/document_snapshot.h"
#include "model/json_value.h"
#include "platform/cloud_service.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include "model/json_fwd.h"

#include <memory>
#include <optional>

class QNetworkAccessManager;
class QNetworkRequest;

namespace pos {

enum class FieldOperator {
    lessThan,
    lessThanOrEqual,
    greaterThan,
    greaterThanOrEqual,
    equal,
    notEqual,
    arrayContains,
    in,
    arrayContainsAny,
    notIn,
};

enum class SortDirection { ascending, descending };

// One condition on a field ("store", or "address.city" for a nested one) compared with a plain JSON value.
struct FieldFilter
{
    QString field;
    FieldOperator op = FieldOperator::equal;
    JsonValue value;

    bool operator==(const FieldFilter &) const = default;
};

struct QueryOrder
{
    QString field;
    SortDirection direction = SortDirection::ascending;

    bool operator==(const QueryOrder &) const = default;
};

// Where a page starts: after the row whose order-by values are `values` (one per order-by field, in order).
// With `documentPath` set, that document's name breaks ties, as when paging on from the last document of a page.
struct QueryCursor
{
    QList<JsonValue> values;
    QString documentPath;

    bool operator==(const QueryCursor &) const = default;
};

struct DocumentQuery
{
    QString collection; // collection id: "Job"
    QString parent;     // document path the collection lies under ("Store/s1"); empty for a top-level collection
    QList<FieldFilter> filters; // all must hold
    QList<QueryOrder> orderBy;
    std::optional<int> limit;
    std::optional<QueryCursor> startAfter;
    // Where a page ends: at the row of these values, that row included.
    std::optional<QueryCursor> endAt;

    explicit DocumentQuery(QString collectionId = {});
    DocumentQuery &where(QString field, FieldOperator op, JsonValue value);
    DocumentQuery &orderedBy(QString field, SortDirection direction = SortDirection::ascending);
    DocumentQuery &limitedTo(int count);
    DocumentQuery &startingAfter(QueryCursor cursor);
    DocumentQuery &endingAt(QueryCursor cursor);

    bool operator==(const DocumentQuery &) const = default;
};

class DocumentDatabase
{
public:
    virtual ~DocumentDatabase();

    // The document at `path` ("Terminal/abc"); DocumentSnapshot::missing when it does not exist.
    virtual QCoro::Task<DocumentSnapshot> getDocument(QString path) = 0;
    // The documents that match, in the query's order.
    virtual QCoro::Task<QList<DocumentSnapshot>> runQuery(DocumentQuery query) = 0;
    // Writes the whole document (a JSON map), creating it when missing; returns it as stored.
    virtual QCoro::Task<DocumentSnapshot> setDocument(QString path, JsonValue data) = 0;
    // Changes the given top-level fields of an existing document and leaves the others; fails when it is missing.
    virtual QCoro::Task<DocumentSnapshot> updateDocument(QString path, JsonValue fields) = 0;
    // Creates a document in the collection at `collectionPath` under `id` (an id the database picks when empty);
    // fails when it exists.
    virtual QCoro::Task<DocumentSnapshot> createDocument(QString collectionPath, QString id, JsonValue data) = 0;
    virtual QCoro::Task<void> deleteDocument(QString path) = 0;
};

struct DocumentDatabaseOptions
{
    QString projectId;
    QString databaseId = QStringLiteral("(default)");
    // "host:port" of the local emulator; empty for the cloud service.
    QString emulatorHost;
    // The cloud service's address (ends in "/v1/"); tests point it at a loopback server.
    QString serviceUrl = QStringLiteral("https://firestore.googleapis.com/v1/");
    // Used only with the cloud service; an empty token sends the request without credential.
    IdTokenProvider idToken;

    // The build's project id and FIRESTORE_EMULATOR_HOST.
    static DocumentDatabaseOptions fromEnvironment(IdTokenProvider idToken = {});
};

class RestDocumentDatabase : public DocumentDatabase
{
public:
    explicit RestDocumentDatabase(DocumentDatabaseOptions options = DocumentDatabaseOptions::fromEnvironment());
    ~RestDocumentDatabase() override;

    const DocumentDatabaseOptions &options() const { return m_options; }

    QCoro::Task<DocumentSnapshot> getDocument(QString path) override;
    QCoro::Task<QList<DocumentSnapshot>> runQuery(DocumentQuery query) override;
    QCoro::Task<DocumentSnapshot> setDocument(QString path, JsonValue data) override;
    QCoro::Task<DocumentSnapshot> updateDocument(QString path, JsonValue fields) override;
    QCoro::Task<DocumentSnapshot> createDocument(QString collectionPath, QString id, JsonValue data) override;
    QCoro::Task<void> deleteDocument(QString path) override;

private:
    // `read` is a POST that only reads (a query, a batch read); the others change the database.
    enum class Method { get, read, post, patch, del };
    QCoro::Task<QByteArray> send(Method method, QString urlText, QByteArray body);

    DocumentDatabaseOptions m_options;
    std::unique_ptr<QNetworkAccessManager> m_network;
};

// The value encoding of the REST protocol.
namespace document_value {

// A typed value ({"stringValue": "x"}, {"integerValue": "12"}, ...) as plain JSON: texts, integers (integerValue
// is sent as a text), reals (also "NaN" and the infinities), bools, null, maps, lists; timestampValue as epoch
// milliseconds (an integer), referenceValue as the document path ("Store/s1"), geoPointValue as a map of
// "latitude" and "longitude", bytesValue as its base64 text. Throws CloudError on a value it cannot read.
Json decode(const Json &value);
// A "fields" map of typed values as a plain JSON map.
Json decodeFields(const Json &fields);
// Plain JSON as a typed value: integers as integerValue, reals as doubleValue, maps as mapValue, lists as
// arrayValue.
Json encode(const Json &value);
// A plain JSON map as a "fields" map; throws CloudError when `data` is not a map.
Json encodeFields(const Json &data);

// An RFC 3339 time ("2024-01-02T03:04:05.678901Z") as epoch milliseconds, truncated to the millisecond.
std::optional<qint64> parseTimestamp(const QString &text);

} // namespace document_value

} // namespace pos
