/*
 * Keeps the sandbox's documents as JSON text in one SQLite table, keyed by collection and id, with
 * counters and token digests in two tables beside it. A store opens its own connection under a
 * unique name; a typical method looks that name up, prepares a statement, binds values in the
 * order of the question marks and hands it to run(), which turns a failure into an exception.
 * Filters and orders are worked out by SQLite from the JSON, and the bodies found are parsed back
 * into Json. Bulk loading has its own path, where the derived tables are dropped or suspended and
 * then rebuilt. The two secret functions at the end touch no database.
 */
#include "sandbox_store.h"

#include "sandbox_store_lookups.h"
#include "sandbox_store_reports.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QPasswordDigestor>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>
#include <QVariant>

#include "model/json.h"

namespace pos::sandbox {

using pos::Json;

namespace {

// Written into each new digest, so changing it leaves the digests already stored readable. It must
// stay within the 1 to 1000000 that secretMatches() accepts, or new digests would never match.
constexpr int kDigestRounds = 20000;

// Looks the connection up by name at each use, so no handle is kept that would still be open when
// the destructor removes it. The false stops Qt from reopening a closed connection on its own.
QSqlDatabase database(const QString &connection)
{
    return QSqlDatabase::database(connection, false);
}

// Values are left as question marks for the caller to bind. A statement SQLite cannot prepare,
// such as one naming a missing table or index, ends here as a StoreError and never reaches run().
QSqlQuery prepared(const QString &connection, const QString &sql)
{
    QSqlQuery query(database(connection));
    if (!query.prepare(sql))
        throw StoreError(("The sandbox database refused a statement: " + query.lastError().text()).toStdString());
    return query;
}

// Sorts failures into two kinds, so that a caller can tell a write that lost to another connection
// from any other error. An extended code carries its basic code in the low byte: 517 is 2 * 256 +
// 5.
[[noreturn]] void throwStoreFailure(const QSqlError &error)
{
    const QString code = error.nativeErrorCode();
    const std::string text = ("The sandbox database failed: " + error.text()).toStdString();
    // SQLITE_BUSY (5) and its extended codes (SQLITE_BUSY_SNAPSHOT, 517): another connection wrote first.
    if (code == QLatin1String("5") || code == QLatin1String("517"))
        throw StoreConflict(text);
    throw StoreError(text);
}

void run(QSqlQuery &query)
{
    if (!query.exec())
        throwStoreFailure(query.lastError());
}

// For the transaction statements, which have nothing to bind. Their failures go through the same
// sorting as run(), so a BEGIN or COMMIT that finds the database busy also comes out as a
// StoreConflict.
void runStatement(const QString &connection, const char *sql)
{
    QSqlQuery query(database(connection));
    if (!query.exec(QString::fromLatin1(sql)))
        throwStoreFailure(query.lastError());
}

// The same token gives the same text each time, which lets token() find its row by equality; a
// salted digest such as digestSecret() makes could not be looked up that way. The table holds only
// this hex text, not the token.
QString tokenDigest(const QString &token)
{
    return QString::fromLatin1(QCryptographicHash::hash(token.toUtf8(), QCryptographicHash::Sha256).toHex());
}

} // namespace

// The connection's name carries a fresh UUID because Qt keeps connections in one list for the
// whole process: a second store under the same name would replace the first one's connection. Qt
// also ties a connection to the thread that made it, so a store is used on the thread that built
// it.
SandboxStore::SandboxStore(const QString &fileName)
    : m_fileName(fileName)
    , m_connection(QStringLiteral("sandbox-") + QUuid::createUuid().toString(QUuid::Id128))
{
    if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QSQLITE")))
        throw StoreError("Qt's SQLite driver is missing (apt-get install libqt6sql6-sqlite)");
    // SQLite creates a missing file but not a missing directory. The result is not looked at here:
    // if the directory cannot be made, the open below fails and reports it.
    QDir().mkpath(QFileInfo(fileName).absolutePath());
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection);
    db.setDatabaseName(fileName);
    if (!db.open())
        throw StoreError(("The sandbox database could not be opened: " + db.lastError().text()).toStdString());
    // A write-ahead log synchronised at its checkpoints, not at every commit: a call's transaction is one append to
    // the log instead of four waits for the disk (about 3 ms of every posting here), and a crash of the sandbox still
    // loses no committed call (only the computer's losing power could drop the last few).
    // Each worker of the server has a connection of its own: one that finds the database locked by another's
    // write waits for it rather than failing.
    // The file is read through a memory map the workers' connections share (a big store's month is read without
    // copying each page into every connection's own cache), and each connection keeps up to 16 MB of pages, so the
    // lists' indexes of a big store stay at hand between calls.
    for (const char *pragma : {"PRAGMA busy_timeout=10000", "PRAGMA journal_mode=WAL", "PRAGMA synchronous=NORMAL",
                               "PRAGMA mmap_size=1073741824", "PRAGMA cache_size=-16384"}) {
        // The order counts: busy_timeout comes first, so that a lock met by the statements after
        // it is waited for, up to 10000 ms.
        QSqlQuery query = prepared(m_connection, QString::fromLatin1(pragma));
        run(query);
    }
    // SQLite uses an index on an expression only where the query spells the same expression, so
    // the json_extract calls here and in the queries below have to change together. IF NOT EXISTS
    // lets an existing file be opened again, but it also means that an index altered under its old
    // name is not rebuilt in such a file.
    const QStringList schema = {
        QStringLiteral("CREATE TABLE IF NOT EXISTS records (collection TEXT NOT NULL, id TEXT NOT NULL, "
                       "body TEXT NOT NULL, PRIMARY KEY (collection, id))"),
        // The reports and insights read one store's documents of a period.
        QStringLiteral("CREATE INDEX IF NOT EXISTS records_by_store ON records (collection, "
                       "json_extract(body, '$.store'), json_extract(body, '$.createdOn'))"),
        // A product's lines, and an invoice's.
        QStringLiteral("CREATE INDEX IF NOT EXISTS records_by_product ON records (collection, "
                       "json_extract(body, '$.product'))"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS records_by_invoice ON records (collection, "
                       "json_extract(body, '$.invoice'))"),
        // An invoice asked for by its number.
        QStringLiteral("CREATE INDEX IF NOT EXISTS records_by_number ON records (collection, "
                       "json_extract(body, '$.number'))"),
        QStringLiteral("CREATE TABLE IF NOT EXISTS counters (name TEXT PRIMARY KEY, value INTEGER NOT NULL)"),
        QStringLiteral("CREATE TABLE IF NOT EXISTS tokens (digest TEXT PRIMARY KEY, staff TEXT NOT NULL, "
                       "terminal TEXT NOT NULL)"),
    };
    // One statement at a time, since Qt's SQLite driver does not run several from one string.
    for (const QString &statement : schema) {
        QSqlQuery query = prepared(m_connection, statement);
        run(query);
    }
    prepareLookupSchema(m_connection);
    installReportTables(m_connection);
}

// The inner block ends the handle's life before removeDatabase(), which Qt requires: removing a
// connection while a handle or query still refers to it leaves that one unusable. A BulkWriter
// holds such a query, so it has to be gone before its store.
SandboxStore::~SandboxStore()
{
    {
        QSqlDatabase db = database(m_connection);
        db.close();
    }
    QSqlDatabase::removeDatabase(m_connection);
}

// Looks at the records alone: a store that has only counters or tokens still counts as empty.
bool SandboxStore::isEmpty() const
{
    QSqlQuery query = prepared(m_connection, QStringLiteral("SELECT COUNT(*) FROM records"));
    run(query);
    return !query.next() || query.value(0).toLongLong() == 0;
}

// One transaction for the three tables, so a failure halfway does not leave counters or tokens
// without their records. A table's name cannot be bound as a value, hence the joining of fixed
// literals.
void SandboxStore::clear()
{
    transaction([&] {
        for (const char *table : {"records", "counters", "tokens"}) {
            QSqlQuery query = prepared(m_connection, QStringLiteral("DELETE FROM ") + QLatin1String(table));
            run(query);
        }
    });
}

// An empty result means there is no such row. A record whose body is marked deleted is still
// returned, since the mark is not looked at here.
std::optional<Json> SandboxStore::get(const QString &collection, const QString &id) const
{
    QSqlQuery query =
        prepared(m_connection, QStringLiteral("SELECT body FROM records WHERE collection = ? AND id = ?"));
    query.addBindValue(collection);
    query.addBindValue(id);
    run(query);
    if (!query.next())
        return std::nullopt;
    return Json::parse(query.value(0).toString().toStdString());
}

QList<Json> SandboxStore::all(const QString &collection) const
{
    QSqlQuery query =
        prepared(m_connection, QStringLiteral("SELECT body FROM records WHERE collection = ? ORDER BY id"));
    query.addBindValue(collection);
    run(query);
    QList<Json> records;
    while (query.next())
        records.append(Json::parse(query.value(0).toString().toStdString()));
    return records;
}

// Both ends of the period belong to it: from 100 to 200 takes records created at 100 and at 200,
// so a following period has to start at 201 to count none twice. A record without createdOn
// matches no period, and one marked deleted is not left out. The id settles the order of records
// created at the same moment.
QList<Json> SandboxStore::ofStorePeriod(const QString &collection, const QString &storeId, qint64 from, qint64 to) const
{
    QSqlQuery query = prepared(m_connection, QStringLiteral("SELECT body FROM records WHERE collection = ? AND "
                                                            "json_extract(body, '$.store') = ? AND "
                                                            "json_extract(body, '$.createdOn') BETWEEN ? AND ? "
                                                            "ORDER BY json_extract(body, '$.createdOn'), id"));
    // The rows are read once from first to last, so Qt need not cache them for going back.
    query.setForwardOnly(true);
    query.addBindValue(collection);
    query.addBindValue(storeId);
    query.addBindValue(from);
    query.addBindValue(to);
    run(query);
    QList<Json> records;
    while (query.next())
        records.append(Json::parse(query.value(0).toString().toStdString()));
    return records;
}

// Has SQLite build a small object of the chosen fields, so that the rest of a large body is never
// parsed here. A field the record lacks comes back as null, unlike in fieldsOfStore(), which
// leaves it out.
QList<Json> SandboxStore::fieldsOfStorePeriod(const QString &collection, const QString &storeId, qint64 from, qint64 to,
                                              std::initializer_list<const char *> fields) const
{
    QStringList picked;
    for (const char *field : fields) {
        // Field names are the callers' own constants, never request text.
        const QLatin1String name(field);
        // The arrow operator yields JSON where json_extract would yield a plain SQL value, so
        // objects, lists and booleans keep their form inside json_object. For the field total this
        // adds 'total', body -> '$.total'.
        picked.append(QStringLiteral("'%1', body -> '$.%1'").arg(name));
    }
    QSqlQuery query = prepared(m_connection, QStringLiteral("SELECT json_object(%1) FROM records WHERE collection = ? "
                                                            "AND json_extract(body, '$.store') = ? AND "
                                                            "json_extract(body, '$.createdOn') BETWEEN ? AND ? "
                                                            "ORDER BY json_extract(body, '$.createdOn'), id")
                                                 .arg(picked.join(QStringLiteral(", "))));
    query.setForwardOnly(true);
    query.addBindValue(collection);
    query.addBindValue(storeId);
    query.addBindValue(from);
    query.addBindValue(to);
    run(query);
    QList<Json> records;
    while (query.next())
        records.append(Json::parse(query.value(0).toString().toStdString()));
    return records;
}

// The period query narrowed to the records that name one id under the key. An empty field list
// returns whole bodies, otherwise objects of the chosen fields as in fieldsOfStorePeriod().
QList<Json> SandboxStore::ofStorePeriodNaming(const QString &collection, const QString &storeId, qint64 from, qint64 to,
                                              const char *key, const QString &id,
                                              std::initializer_list<const char *> fields) const
{
    // The condition's text and the number of question marks in it go together: mentions says how
    // often the id is bound after the period, and a wrong count would leave a mark unbound or bind
    // too many.
    QString naming;
    int mentions = 1;
    if (qstrcmp(key, "categories") == 0) {
        // Categories is a list, so json_each opens it into rows and one equal entry is enough. A
        // record without the list gives no rows and does not match.
        naming = QStringLiteral("EXISTS (SELECT 1 FROM json_each(body, '$.categories') WHERE json_each.value = ?)");
    } else if (qstrcmp(key, "customer") == 0 || qstrcmp(key, "supplier") == 0 || qstrcmp(key, "staff") == 0 ||
               qstrcmp(key, "product") == 0) {
        // Keys are the callers' own constants, never request text.
        naming = QStringLiteral("(json_extract(body, '$.%1') = ? OR json_extract(body, '$.%1._id') = ?)")
                     .arg(QLatin1String(key));
        mentions = 2;
    } else {
        throw StoreError(std::string("The sandbox database does not sift records by ") + key);
    }
    QString picked = QStringLiteral("body");
    if (fields.size() > 0) {
        QStringList pairs;
        // Field names are the callers' own constants, never request text.
        for (const char *field : fields)
            pairs.append(QStringLiteral("'%1', body -> '$.%1'").arg(QLatin1String(field)));
        picked = QStringLiteral("json_object(%1)").arg(pairs.join(QStringLiteral(", ")));
    }
    // Both texts go in with a single arg() call, which replaces all the markers in one pass.
    QSqlQuery query = prepared(m_connection, QStringLiteral("SELECT %2 FROM records WHERE collection = ? AND "
                                                            "json_extract(body, '$.store') = ? AND "
                                                            "json_extract(body, '$.createdOn') BETWEEN ? AND ? AND "
                                                            "%1 ORDER BY json_extract(body, '$.createdOn'), id")
                                                 .arg(naming, picked));
    query.setForwardOnly(true);
    query.addBindValue(collection);
    query.addBindValue(storeId);
    query.addBindValue(from);
    query.addBindValue(to);
    for (int i = 0; i < mentions; ++i)
        query.addBindValue(id);
    run(query);
    QList<Json> records;
    while (query.next())
        records.append(Json::parse(query.value(0).toString().toStdString()));
    return records;
}

QList<Json> SandboxStore::withValue(const QString &collection, const char *key, const QString &value) const
{
    return withBoundValue(collection, key, value);
}

// A separate overload because SQLite does not convert between the types here: the bound text "7"
// does not equal a 7 stored as a JSON number. The caller picks the overload that matches how the
// value is stored.
QList<Json> SandboxStore::withValue(const QString &collection, const char *key, qint64 value) const
{
    return withBoundValue(collection, key, value);
}

// Shared by both overloads of withValue(); the QVariant carries text or integer through to the
// binding unchanged. INDEXED BY makes SQLite refuse the statement when the named index cannot
// serve it, so a key added to the check needs a records_by_ index of the same name in the
// constructor's schema.
QList<Json> SandboxStore::withBoundValue(const QString &collection, const char *key, const QVariant &value) const
{
    // Only the indexed keys: the expression must be the index's own for SQLite to use it.
    if (qstrcmp(key, "product") != 0 && qstrcmp(key, "invoice") != 0 && qstrcmp(key, "number") != 0)
        throw StoreError(std::string("The sandbox database has no index for ") + key);
    // Named, since the order by id would otherwise have SQLite read the whole collection through its primary key.
    QSqlQuery query =
        prepared(m_connection, QStringLiteral("SELECT body FROM records INDEXED BY records_by_%1 WHERE "
                                              "collection = ? AND json_extract(body, '$.%1') = ? ORDER BY "
                                              "id")
                                   .arg(QLatin1String(key)));
    query.setForwardOnly(true);
    query.addBindValue(collection);
    query.addBindValue(value);
    run(query);
    QList<Json> records;
    while (query.next())
        records.append(Json::parse(query.value(0).toString().toStdString()));
    return records;
}

// Here the field names are bound as values rather than written into the SQL, so they may come from
// a list made at run time. Records marked deleted are included.
QList<Json> SandboxStore::fieldsOfStore(const QString &collection, const QString &storeId,
                                        const QStringList &fields) const
{
    QStringList pairs;
    for (qsizetype i = 0; i < fields.size(); ++i)
        pairs.append(QStringLiteral("?, body -> ?"));
    QSqlQuery query = prepared(m_connection, QStringLiteral("SELECT json_object(%1) FROM records WHERE collection = ? "
                                                            "AND json_extract(body, '$.store') = ? ORDER BY id")
                                                 .arg(pairs.join(QStringLiteral(", "))));
    query.setForwardOnly(true);
    // The question marks in the select list come before those of the WHERE clause, so the fields
    // are bound first, two values each: the name in the result and the path to read. The quotes in
    // the path make a name with a dot, such as "a.b", one key instead of two steps.
    for (const QString &field : fields) {
        query.addBindValue(field);
        query.addBindValue(QStringLiteral("$.\"%1\"").arg(field));
    }
    query.addBindValue(collection);
    query.addBindValue(storeId);
    run(query);
    QList<Json> records;
    while (query.next()) {
        Json record = Json::parse(query.value(0).toString().toStdString());
        // A field the record does not hold is left out, as it is of the whole record.
        for (auto it = record.begin(); it != record.end();) {
            // A missing field and one stored as null both arrive as null from json_object, so both
            // are dropped. erase() returns the next position, which is why only the other branch
            // steps forward.
            if (it->is_null())
                it = record.erase(it);
            else
                ++it;
        }
        records.append(std::move(record));
    }
    return records;
}

// Builds the SQL piece by piece and collects the values beside it; each piece must append its
// values in the order its question marks appear, since they are bound by position at the end. Each
// word has to occur in at least one of the searched texts. Only the stored text is lower-cased, so
// the words must arrive in lower case.
QList<Json> SandboxStore::listingPage(const QString &collection, const QString &storeId, const QStringList &words,
                                      const QStringList &searchPaths, const QString &orderBy, bool descending,
                                      qint64 offset, qint64 limit) const
{
    // The products' texts are searched in the narrow table the database keeps of them (the same lower-cased text),
    // not in every product's record.
    QStringList columns;
    // The narrow table serves only a search whose every path has a column there; a single path
    // without one sends the whole search back to the records.
    bool narrow = collection == QLatin1String("Product") && !words.isEmpty();
    for (const QString &path : searchPaths) {
        columns.append(productSearchColumn(path));
        narrow = narrow && !columns.last().isEmpty();
    }
    // Only a JSON true under deleted hides a record. The coalesce is needed because a missing key
    // has the type NULL, and comparing NULL with 'true' would drop the record as well. The narrow
    // form leaves its inner SELECT open, so that the word conditions fall inside it.
    QString sql = narrow ? QStringLiteral("SELECT body FROM records WHERE collection = ? AND id IN (SELECT id FROM "
                                          "product_search WHERE store = ? AND live = 1")
                         : QStringLiteral("SELECT body FROM records WHERE collection = ? AND json_extract(body, "
                                          "'$.store') = ? AND coalesce(json_type(body, '$.deleted'), '') <> 'true'");
    QVariantList values{collection, storeId};
    for (const QString &word : words) {
        QStringList anyOf;
        for (qsizetype i = 0; i < searchPaths.size(); ++i) {
            if (narrow) {
                anyOf.append(QStringLiteral("instr(%1, ?) > 0").arg(columns[i]));
            } else {
                anyOf.append(QStringLiteral("instr(lower(coalesce(json_extract(body, ?), '')), ?) > 0"));
                values << searchPaths[i];
            }
            values << word;
        }
        // Words with no path to search give the condition 0, so such a search finds nothing rather
        // than everything.
        sql +=
            QStringLiteral(" AND (%1)").arg(anyOf.isEmpty() ? QStringLiteral("0") : anyOf.join(QStringLiteral(" OR ")));
    }
    // Closes the inner SELECT before the order is added, because the ordering reads the record's
    // body, which belongs to the outer one.
    if (narrow)
        sql += QLatin1Char(')');
    if (orderBy.isEmpty()) {
        sql += QStringLiteral(" ORDER BY id");
    } else {
        const QString path = QStringLiteral("$.\"%1\"").arg(orderBy);
        const QString direction = descending ? QStringLiteral("DESC") : QStringLiteral("ASC");
        // The text a record is ordered by: its text under the key; for "name", its first and last name when blank.
        QString text = QStringLiteral("CASE WHEN json_type(body, ?) = 'text' THEN json_extract(body, ?) ELSE '' END");
        QVariantList textValues{path, path};
        if (orderBy == QLatin1String("name")) {
            const auto part = [](const char *key) {
                return QStringLiteral("trim(CASE WHEN json_type(body, '$.%1') = 'text' THEN json_extract(body, "
                                      "'$.%1') ELSE '' END)")
                    .arg(QLatin1String(key));
            };
            // A name of blanks with the first name "Ann" and no last name sorts as "Ann": the
            // outer trim removes the space left by the joining. The template uses the text twice
            // with two marks each, hence the four paths.
            text = QStringLiteral("CASE WHEN trim(%1) <> '' THEN trim(%1) ELSE trim(%2 || ' ' || %3) END")
                       .arg(text, part("firstName"), part("lastName"));
            textValues = {path, path, path, path};
        }
        const QString isNumber = QStringLiteral("json_type(body, ?) IN ('integer', 'real')");
        // Numbers and texts are ordered as two groups, numbers by value and texts without regard
        // to case. Ascending gives 2, 10, "a", "B"; descending gives "B", "a", 10, 2. A missing
        // value counts as an empty text. The closing id, ascending in both directions, gives ties
        // a fixed order, so that a record does not move between pages.
        sql += QStringLiteral(" ORDER BY CASE WHEN %1 THEN 0 ELSE 1 END %2, CASE WHEN %1 THEN json_extract(body, ?) "
                              "END %2, CASE WHEN %1 THEN NULL ELSE lower(%3) END %2, id")
                   .arg(isNumber, direction, text);
        // One path for each mark before the text: one in the first CASE, two in the second and one
        // in the third.
        values << path << path << path << path;
        values += textValues;
    }
    sql += QStringLiteral(" LIMIT ? OFFSET ?");
    values << limit << offset;
    QSqlQuery query = prepared(m_connection, sql);
    query.setForwardOnly(true);
    for (const QVariant &value : std::as_const(values))
        query.addBindValue(value);
    run(query);
    QList<Json> records;
    while (query.next())
        records.append(Json::parse(query.value(0).toString().toStdString()));
    return records;
}

// Leaves out records marked deleted; the coalesce makes a missing mark count as not deleted.
qint64 SandboxStore::countOfStore(const QString &collection, const QString &storeId) const
{
    QSqlQuery query = prepared(m_connection, QStringLiteral("SELECT COUNT(*) FROM records WHERE collection = ? AND "
                                                            "json_extract(body, '$.store') = ? AND "
                                                            "coalesce(json_extract(body, '$.deleted'), 0) = 0"));
    query.addBindValue(collection);
    query.addBindValue(storeId);
    run(query);
    return query.next() ? query.value(0).toLongLong() : 0;
}

// Replaces the whole body of an existing record; nothing of the old one is merged in. Outside a
// transaction each call is committed on its own.
void SandboxStore::put(const QString &collection, const QString &id, const Json &record)
{
    QSqlQuery query = prepared(
        m_connection, QStringLiteral("INSERT OR REPLACE INTO records (collection, id, body) VALUES (?, ?, ?)"));
    query.addBindValue(collection);
    query.addBindValue(id);
    query.addBindValue(QString::fromStdString(record.dump()));
    run(query);
}

// Takes the row itself away, unlike a deleted mark in the body, which the listings and counts skip
// over. Removing an id that is not there is no error.
void SandboxStore::remove(const QString &collection, const QString &id)
{
    QSqlQuery query = prepared(m_connection, QStringLiteral("DELETE FROM records WHERE collection = ? AND id = ?"));
    query.addBindValue(collection);
    query.addBindValue(id);
    run(query);
}

// The table holds the last number given out, not the next one. With a start of 100 the first call
// stores and returns 100, the second 101; start no longer matters once the counter exists. Reading
// and writing share a transaction, so that two connections do not take the same number.
qint64 SandboxStore::next(const QString &counter, qint64 start)
{
    qint64 value = start;
    transaction([&] {
        QSqlQuery read = prepared(m_connection, QStringLiteral("SELECT value FROM counters WHERE name = ?"));
        read.addBindValue(counter);
        run(read);
        if (read.next())
            value = read.value(0).toLongLong() + 1;
        QSqlQuery write =
            prepared(m_connection, QStringLiteral("INSERT OR REPLACE INTO counters (name, value) VALUES (?, ?)"));
        write.addBindValue(counter);
        write.addBindValue(value);
        run(write);
    });
    return value;
}

// Returns the first of a run of numbers. If the counter stands at 7 and count is 3, next() gives 8
// and the counter is moved to 8 + 3 - 1 = 10, so the caller has 8, 9 and 10 and the following call
// gets 11. A count of zero or less still uses up one number.
qint64 SandboxStore::reserve(const QString &counter, qint64 count, qint64 start)
{
    const qint64 first = next(counter, start);
    if (count > 1) {
        QSqlQuery write = prepared(m_connection, QStringLiteral("UPDATE counters SET value = ? WHERE name = ?"));
        write.addBindValue(first + count - 1);
        write.addBindValue(counter);
        run(write);
    }
    return first;
}

void SandboxStore::saveToken(const QString &token, const IssuedToken &issued)
{
    QSqlQuery query = prepared(
        m_connection, QStringLiteral("INSERT OR REPLACE INTO tokens (digest, staff, terminal) VALUES (?, ?, ?)"));
    query.addBindValue(tokenDigest(token));
    query.addBindValue(issued.staff);
    query.addBindValue(issued.terminal);
    run(query);
}

// An unknown or revoked token and an empty one give the same empty result; the empty one is turned
// away before any query.
std::optional<IssuedToken> SandboxStore::token(const QString &token) const
{
    if (token.isEmpty())
        return std::nullopt;
    QSqlQuery query = prepared(m_connection, QStringLiteral("SELECT staff, terminal FROM tokens WHERE digest = ?"));
    query.addBindValue(tokenDigest(token));
    run(query);
    if (!query.next())
        return std::nullopt;
    return IssuedToken{query.value(0).toString(), query.value(1).toString()};
}

// Deletes every token of this staff and terminal pair; the same staff's tokens on other terminals
// stay valid.
void SandboxStore::revokeTokens(const QString &staff, const QString &terminal)
{
    QSqlQuery query = prepared(m_connection, QStringLiteral("DELETE FROM tokens WHERE staff = ? AND terminal = ?"));
    query.addBindValue(staff);
    query.addBindValue(terminal);
    run(query);
}

// Runs the load with the lookup tables gone and rebuilds them once afterwards. The rebuild also
// runs when the load throws, so the store is not left without them; the load's error is then
// passed on, unless the rebuild itself throws.
void SandboxStore::loadInBulk(const std::function<void()> &load)
{
    dropLookupTables(m_connection);
    try {
        load();
    } catch (...) {
        prepareLookupSchema(m_connection);
        throw;
    }
    prepareLookupSchema(m_connection);
}

// Prepares the insert once and keeps it for all the records, where SandboxStore::put() prepares it
// at each call.
BulkWriter::BulkWriter(SandboxStore &store)
    : m_query(std::make_unique<QSqlQuery>(
          prepared(store.m_connection,
                   QStringLiteral("INSERT OR REPLACE INTO records (collection, id, body) VALUES (?, ?, ?)"))))
    , m_connection(store.m_connection)
{
    // Made once from all the records at the end: a trigger's work for each of thousands costs far more.
    suspendReportRows(m_connection);
}

// Has to be called after the last put(): the destructor does not refill the report rows that the
// constructor suspended.
void BulkWriter::finish()
{
    refillReportRows(m_connection);
}

BulkWriter::~BulkWriter() = default;

// Binds by position, counted from 0, and overwrites all three values, so nothing of the previous
// record carries over into the next.
void BulkWriter::put(const QString &collection, const QString &id, const Json &record)
{
    m_query->bindValue(0, collection);
    m_query->bindValue(1, id);
    m_query->bindValue(2, QString::fromStdString(record.dump()));
    run(*m_query);
}

// IMMEDIATE takes the write lock at the start, so a transaction that reads and then writes cannot
// find midway that another connection has written since its read. DEFERRED takes no lock until the
// first statement and does not hold up writers.
void SandboxStore::begin(bool readOnly)
{
    runStatement(m_connection, readOnly ? "BEGIN DEFERRED" : "BEGIN IMMEDIATE");
}

// A COMMIT that fails because the database is busy leaves the transaction open, and the next BEGIN
// on this connection would then be refused; hence the rollback before the error goes on.
void SandboxStore::commit()
{
    try {
        runStatement(m_connection, "COMMIT");
    } catch (const StoreError &) {
        rollback();
        throw;
    }
}

// The result is ignored on purpose: after some errors SQLite has already rolled back by itself and
// ROLLBACK then fails, which must not hide the error that led here.
void SandboxStore::rollback()
{
    QSqlQuery query(database(m_connection));
    (void)query.exec(QStringLiteral("ROLLBACK"));
}

// The text carries all that secretMatches() needs: scheme, rounds, salt and key, parted by dollar
// signs. The 16 bytes of salt become 32 hex digits and the 32 of key become 64. A new salt each
// time means that the same secret gives a different text at every call, so digests cannot be
// compared with each other.
QString digestSecret(const QString &secret)
{
    QByteArray salt(16, Qt::Uninitialized);
    QRandomGenerator::system()->generate(salt.begin(), salt.end());
    const QByteArray key =
        QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, secret.toUtf8(), salt, kDigestRounds, 32);
    return QStringLiteral("pbkdf2-sha256$%1$%2$%3")
        .arg(kDigestRounds)
        .arg(QString::fromLatin1(salt.toHex()), QString::fromLatin1(key.toHex()));
}

// Derives the key again with the rounds, salt and key length read from the digest, not with
// today's constants. A digest that is malformed in any part counts as no match and throws nothing.
bool secretMatches(const QString &secret, const QString &digest)
{
    const QStringList parts = digest.split(QLatin1Char('$'));
    if (parts.size() != 4 || parts[0] != QLatin1String("pbkdf2-sha256"))
        return false;
    bool ok = false;
    const int rounds = parts[1].toInt(&ok);
    // The upper limit keeps a damaged digest from holding the caller in a derivation of huge
    // length.
    if (!ok || rounds < 1 || rounds > 1000000)
        return false;
    const QByteArray salt = QByteArray::fromHex(parts[2].toLatin1());
    const QByteArray expected = QByteArray::fromHex(parts[3].toLatin1());
    // Without this an empty expected key would lead to an empty derived one, the loop below would
    // compare nothing, and any secret would match.
    if (salt.isEmpty() || expected.isEmpty())
        return false;
    const QByteArray key = QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, secret.toUtf8(), salt, rounds,
                                                              quint64(expected.size()));
    // Compared in full whatever the first difference, so the time taken tells nothing.
    if (key.size() != expected.size())
        return false;
    // Gathers the differing bits of all the bytes: 0x3a against 0x3b adds 0x01, and once set a bit
    // stays set, so only equal keys end at 0.
    unsigned char difference = 0;
    for (qsizetype i = 0; i < key.size(); ++i)
        difference |= static_cast<unsigned char>(key[i] ^ expected[i]);
    return difference == 0;
}

} // namespace pos::sandbox
