/*
 * Finds sandbox records by what they hold instead of by their id, through narrow tables, triggers
 * and expression indexes in the same SQLite file. prepareLookupSchema has to have run on the file
 * before the reads that name an index with INDEXED BY, because SQLite refuses to prepare such a
 * statement when the index is missing. From then on the triggers keep the narrow tables in step
 * with the records, and StoreLookups only reads. An expression index serves a read only when both
 * write the same expression, so an edit to one side needs the same edit on the other. Text the
 * database can't fold as callers do is kept as a mark, char(1), so some reads return more than the
 * true matches and leave the last test to the caller.
 */
#include "sandbox_store_lookups.h"

#include "sandbox_store.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include "model/json.h"

#include <limits>

namespace pos::sandbox {

using pos::Json;

namespace {

// Prepares without running, so the caller binds its values by position and then calls runLookup.
// Passing false keeps Qt from opening a closed connection as a side effect, and forward-only lets
// it drop the rows already passed, which matters for the reads that walk a whole store. An index
// named in the statement but absent from the file shows up here as a StoreError.
QSqlQuery lookupStatement(const QString &connection, const QString &sql)
{
    QSqlQuery query(QSqlDatabase::database(connection, false));
    query.setForwardOnly(true);
    if (!query.prepare(sql))
        throw StoreError(("The sandbox database refused a statement: " + query.lastError().text()).toStdString());
    return query;
}

// Separates the failure that is worth running the whole transaction again for from the rest.
// StoreConflict derives from StoreError, so a caller that treats them differently has to catch
// StoreConflict first.
void runLookup(QSqlQuery &query)
{
    if (query.exec())
        return;
    const QString code = query.lastError().nativeErrorCode();
    const std::string text = ("The sandbox database failed: " + query.lastError().text()).toStdString();
    // SQLITE_BUSY and its extended codes: another connection wrote first.
    if (code == QLatin1String("5") || code == QLatin1String("517"))
        throw StoreConflict(text);
    throw StoreError(text);
}

// The values are bound in the order given, which has to be the order of the question marks. Every
// row is parsed before the list is returned, which suits lookups that find few records;
// eachDocument and eachOfStore step through their rows instead. No match gives an empty list.
QList<Json> lookupBodies(const QString &connection, const QString &sql, const QVariantList &values)
{
    QSqlQuery query = lookupStatement(connection, sql);
    for (const QVariant &value : values)
        query.addBindValue(value);
    runLookup(query);
    QList<Json> records;
    while (query.next())
        records.append(Json::parse(query.value(0).toString().toStdString()));
    return records;
}

// The text a record's key holds as the lists search it, in the one form the database can fold as they do: plain
// ASCII text lower-cased, a whole number's digits. Any other text, a fraction and a list are a mark (char(1)) that
// hands the record on to the caller's own test; anything else (null, a map, nothing) has no text.
QString searchText(const QString &body, const char *key)
{
    // For example "Ab 7" is kept as "ab 7", the number 1042 as "1042", "Café" and 10.5 as the
    // mark, and a missing key as NULL. The GLOB looks for one character outside the range from
    // space to tilde, the same range isPlainAscii accepts in a searched word; the two have to stay
    // alike for the plain comparison to be exact.
    const QString value = QStringLiteral("json_extract(%1, '$.%2')").arg(body, QLatin1String(key));
    return QStringLiteral("CASE json_type(%1, '$.%2') WHEN 'text' THEN (CASE WHEN %3 GLOB '*[^ -~]*' THEN char(1) "
                          "ELSE lower(%3) END) WHEN 'integer' THEN CAST(%3 AS TEXT) WHEN 'real' THEN char(1) "
                          "WHEN 'array' THEN char(1) ELSE NULL END")
        .arg(body, QLatin1String(key), value);
}

// The id a record names under `key`, as the handlers read it: the text itself, or the "_id" text of a populated
// record; empty when neither.
QString namedId(const QString &body, const char *key)
{
    // Both "c1" and {"_id": "c1"} give c1, while null, a number or a record without a text "_id"
    // gives an empty text. The result is never NULL, which the NOT NULL customer and supplier
    // columns need, and the empty text is what the guests filter looks for.
    return QStringLiteral("CASE json_type(%1, '$.%2') WHEN 'text' THEN json_extract(%1, '$.%2') WHEN 'object' THEN "
                          "(CASE WHEN json_type(%1, '$.%2._id') = 'text' THEN json_extract(%1, '$.%2._id') ELSE '' "
                          "END) ELSE '' END")
        .arg(body, QLatin1String(key));
}

// One s_ column is made for each key, and the table, its column list, its values and the joined
// search text are all built by walking this array, so they stay in the same order.
constexpr const char *kDocumentSearchKeys[] = {"number", "reference", "notes", "customer", "supplier", "staff", "type"};
// Written as an SQL list because it is spliced into the triggers and the first fill. A document of
// any other collection has no row in document_search, so eachDocument finds none of them.
const QString kDocumentCollections = QStringLiteral("('Invoice', 'InvoiceReturn')");

QString documentColumns()
{
    // The generated columns s_all and marked are left out, as SQLite refuses an insert that names
    // a generated column.
    QString columns = QStringLiteral("collection, id, store, created_on, deleted, type, customer, supplier, owing");
    for (const char *key : kDocumentSearchKeys)
        columns += QStringLiteral(", s_") + QLatin1String(key);
    return columns;
}

QString documentValues(const QString &body)
{
    // These follow documentColumns from store onwards; the trigger or the fill puts collection and
    // id in front. The flags are coalesced because json_type of a missing key is NULL and the
    // columns are NOT NULL. A totalBalance of 0.01 makes owing 1, while 0.004, a negative amount,
    // a text or nothing makes it 0, so rounding dust does not count as a debt.
    QStringList values{
        QStringLiteral("json_extract(%1, '$.store')").arg(body),
        QStringLiteral("json_extract(%1, '$.createdOn')").arg(body),
        QStringLiteral("coalesce(json_type(%1, '$.deleted'), '') = 'true'").arg(body),
        QStringLiteral("CASE WHEN json_type(%1, '$.type') = 'text' THEN json_extract(%1, '$.type') ELSE '' END")
            .arg(body),
        namedId(body, "customer"),
        namedId(body, "supplier"),
        QStringLiteral("coalesce(json_type(%1, '$.totalBalance') IN ('integer', 'real') AND "
                       "json_extract(%1, '$.totalBalance') > 0.005, 0)")
            .arg(body),
    };
    for (const char *key : kDocumentSearchKeys)
        values.append(searchText(body, key));
    return values.join(QStringLiteral(", "));
}

// The listings' search of a product's text, as the listing page writes it for the records themselves.
constexpr const char *kProductSearchKeys[] = {"name", "eanOrUpc", "barcode", "description"};

QString productColumns()
{
    QString columns = QStringLiteral("id, store, live");
    for (const char *key : kProductSearchKeys)
        columns += QStringLiteral(", s_") + QLatin1String(key);
    return columns;
}

QString productValues(const QString &body)
{
    // Same order as productColumns after the id. A product is live unless its "deleted" is the
    // JSON value true, so a missing or null one counts as live.
    QStringList values{QStringLiteral("json_extract(%1, '$.store')").arg(body),
                       QStringLiteral("coalesce(json_type(%1, '$.deleted'), '') <> 'true'").arg(body)};
    // A missing key becomes an empty text, so these columns are never NULL. There is no mark here,
    // unlike in the documents' columns: lower() changes ASCII letters only and leaves other
    // characters as they were written.
    for (const char *key : kProductSearchKeys)
        values.append(
            QStringLiteral("lower(coalesce(json_extract(%1, '$.\"%2\"'), ''))").arg(body, QLatin1String(key)));
    return values.join(QStringLiteral(", "));
}

// A narrow table the database keeps beside the records of `collections`: its triggers write it in the statement
// (so the transaction) that writes the record.
struct SideTable
{
    // Also the first part of the names of its three triggers, which dropLookupTables puts together
    // again in order to drop them.
    QString name;
    QString create;
    QString collections;      // the SQL list the triggers fire for
    QString collectionColumn; // empty when the table is of one collection (its key is the id alone)
    // The column list of the inserts, key columns first, in the order in which the values are
    // selected.
    QString columns;
    // Takes the SQL name of the body to read, "new.body" in a trigger and "body" in the fill, so
    // that a row comes out the same whichever of the two wrote it.
    std::function<QString(const QString &body)> values;
};

QList<SideTable> sideTables()
{
    QString documentTable = QStringLiteral(
        "CREATE TABLE document_search (collection TEXT NOT NULL, id TEXT NOT NULL, store, created_on, deleted "
        "INTEGER NOT NULL, type TEXT NOT NULL, customer TEXT NOT NULL, supplier TEXT NOT NULL, owing INTEGER NOT "
        "NULL");
    QStringList all;
    for (const char *key : kDocumentSearchKeys) {
        documentTable += QStringLiteral(", s_") + QLatin1String(key);
        // In SQL a NULL joined to anything is NULL, so without the coalesce one missing key would
        // empty the joined text of the whole document. The line feed put between the parts keeps a
        // word from matching across two keys: a number ending in "a" beside a reference starting
        // with "b" is not found by "ab".
        all.append(QStringLiteral("coalesce(s_%1, '')").arg(QLatin1String(key)));
    }
    // Every key's text in one, a line each: a word (which holds no white space) is found in it when it is found in
    // one key's text, and the mark when one key holds it. Whether one key holds the mark: that document is handed
    // on whatever the words. Both are worked out from the columns above, in the list index only.
    documentTable += QStringLiteral(", s_all TEXT GENERATED ALWAYS AS (%1) VIRTUAL, marked INTEGER GENERATED ALWAYS "
                                    "AS (instr(s_all, char(1)) > 0) VIRTUAL, PRIMARY KEY (collection, id))")
                         .arg(all.join(QStringLiteral(" || char(10) || ")));
    QString productTable =
        QStringLiteral("CREATE TABLE product_search (id TEXT PRIMARY KEY, store, live INTEGER NOT NULL");
    for (const char *key : kProductSearchKeys)
        productTable += QStringLiteral(", s_") + QLatin1String(key) + QStringLiteral(" TEXT NOT NULL");
    productTable += QLatin1Char(')');
    return {
        {QStringLiteral("document_search"), documentTable, kDocumentCollections, QStringLiteral("collection"),
         documentColumns(), [](const QString &body) { return documentValues(body); }},
        {QStringLiteral("product_search"), productTable, QStringLiteral("('Product')"), QString(), productColumns(),
         [](const QString &body) { return productValues(body); }},
    };
}

// The indexes of the lookups: each of one collection (its rows only are indexed), named in the reads that use it.
const char *const kLookupIndexes[] = {
    // Holding every column a list sifts on, so a month is sifted in the index alone.
    "CREATE INDEX IF NOT EXISTS document_search_by_store ON document_search (collection, store, created_on, deleted, "
    "owing, type, customer, supplier, marked, s_all, id)",
    "CREATE INDEX IF NOT EXISTS product_search_by_store ON product_search (store)",
    "CREATE INDEX IF NOT EXISTS records_batch_number ON records (json_extract(body, '$.batchId')) "
    "WHERE collection = 'ProductBatch'",
    // A barcode the database can't fold as the scan compares it is kept under char(1).
    "CREATE INDEX IF NOT EXISTS records_batch_barcode ON records ((CASE WHEN json_extract(body, '$.barcode') GLOB "
    "'*[^ -~]*' THEN char(1) ELSE lower(json_extract(body, '$.barcode')) END)) WHERE collection = 'ProductBatch'",
    "CREATE INDEX IF NOT EXISTS records_serialised_batches ON records (json_extract(body, '$.store')) "
    "WHERE collection = 'ProductBatch' AND json_array_length(body, '$.serialNumberIndexes') > 0",
    "CREATE INDEX IF NOT EXISTS records_lost_batches ON records (json_extract(body, '$.store')) "
    "WHERE collection = 'ProductBatch' AND json_type(body, '$.lostStock') IN ('integer', 'real') AND "
    "json_extract(body, '$.lostStock') > 0",
    "CREATE INDEX IF NOT EXISTS records_product_ean ON records (json_extract(body, '$.eanOrUpc')) "
    "WHERE collection = 'Product'",
    "CREATE INDEX IF NOT EXISTS records_product_barcode ON records (json_extract(body, '$.barcode')) "
    "WHERE collection = 'Product'",
    "CREATE INDEX IF NOT EXISTS records_take_lines ON records (json_extract(body, '$.reconciliation')) "
    "WHERE collection = 'ReconciliationItem'",
    "CREATE INDEX IF NOT EXISTS records_return_number ON records (json_extract(body, '$.returnNumber')) "
    "WHERE collection = 'InvoiceReturn'",
    "CREATE INDEX IF NOT EXISTS records_purchase_batch ON records (json_extract(body, '$.productBatch')) "
    "WHERE collection = 'Purchase'",
    "CREATE INDEX IF NOT EXISTS records_pledges ON records (json_extract(body, '$.store')) "
    "WHERE collection = 'Invoice' AND json_extract(body, '$.type') = 'BuyBackPurchase'",
};

// The return lines' indexes, by collection: the expression is the one linesOfReturn compares.
QString returnLinesIndex(const QString &collection)
{
    if (collection == QLatin1String("SaleReturn"))
        return QStringLiteral("records_sale_return_lines");
    if (collection == QLatin1String("PurchaseReturn"))
        return QStringLiteral("records_purchase_return_lines");
    // Throwing here also guards linesOfReturn, which writes the collection's name into its
    // statement as text: only the two names above ever get that far.
    throw StoreError(("The sandbox database does not index the return lines of " + collection).toStdString());
}

void execute(const QString &connection, const QString &sql)
{
    QSqlQuery query = lookupStatement(connection, sql);
    runLookup(query);
}

// Reads the schema on the caller's own connection, so it also sees a table created earlier in the
// transaction still open there.
bool tableExists(const QString &connection, const QString &name)
{
    QSqlQuery query =
        lookupStatement(connection, QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?"));
    query.addBindValue(name);
    runLookup(query);
    return query.next();
}

// Plain printable ASCII, which the database lower-cases as the lists fold it.
bool isPlainAscii(const QString &text)
{
    // An empty text passes. "café" fails, as its last letter lies above 0x7e, and so does a word
    // holding a tab or a line feed, which means no word that passes can reach over the line feeds
    // in s_all.
    for (const QChar c : text) {
        if (c.unicode() < 0x20 || c.unicode() > 0x7e)
            return false;
    }
    return true;
}

} // namespace

// Makes whatever the file still lacks, so it can be run on every opening. It begins a transaction
// of its own and SQLite does not nest them, so none may be open on the connection. A table or
// trigger that is already there is left as it stands: a changed column or expression reaches an
// existing file only after dropLookupTables has removed the old ones and this has run again.
void prepareLookupSchema(const QString &connection)
{
    // One connection at a time, so a table new to the file is filled once.
    execute(connection, QStringLiteral("BEGIN IMMEDIATE"));
    try {
        for (const SideTable &table : sideTables()) {
            // Asked before the table is created, because the answer also decides about the fill
            // below. A table that was already there has been kept up by its triggers and isn't
            // filled again.
            const bool fresh = !tableExists(connection, table.name);
            if (fresh)
                execute(connection, table.create);
            const QString key = table.collectionColumn.isEmpty()
                                    ? QStringLiteral("id = old.id")
                                    : QStringLiteral("collection = old.collection AND id = old.id");
            // OR REPLACE lets a record written again under the same key overwrite its row; by
            // default SQLite fires no delete trigger for a row that a REPLACE pushes out of
            // records, so the old side row may still be there. The WHERE matters to the change
            // trigger, which also fires for a record leaving the collections and must then insert
            // nothing.
            const QString written =
                QStringLiteral("INSERT OR REPLACE INTO %1 (%2) SELECT %3%4 WHERE new.collection IN %5")
                    .arg(table.name, table.columns,
                         table.collectionColumn.isEmpty() ? QString() : QStringLiteral("new.collection, "),
                         QStringLiteral("new.id, ") + table.values(QStringLiteral("new.body")), table.collections);
            execute(connection, QStringLiteral("CREATE TRIGGER IF NOT EXISTS %1_put AFTER INSERT ON records WHEN "
                                               "new.collection IN %2 BEGIN %3; END")
                                    .arg(table.name, table.collections, written));
            // The row under the old key goes first, then the new one is written, so an update that
            // changes a record's id or collection leaves no stale row behind. It fires when either
            // the old or the new collection is in the list.
            execute(connection, QStringLiteral("CREATE TRIGGER IF NOT EXISTS %1_change AFTER UPDATE ON records WHEN "
                                               "old.collection IN %2 OR new.collection IN %2 BEGIN DELETE FROM %1 "
                                               "WHERE %3; %4; END")
                                    .arg(table.name, table.collections, key, written));
            execute(connection, QStringLiteral("CREATE TRIGGER IF NOT EXISTS %1_remove AFTER DELETE ON records WHEN "
                                               "old.collection IN %2 BEGIN DELETE FROM %1 WHERE %3; END")
                                    .arg(table.name, table.collections, key));
            if (fresh) {
                // Takes over the records written before the table existed. It runs inside the same
                // transaction as the creation, so no other connection can see the table empty or
                // write a record between the two.
                execute(connection,
                        QStringLiteral("INSERT OR REPLACE INTO %1 (%2) SELECT %3id, %4 FROM records WHERE "
                                       "collection IN %5")
                            .arg(table.name, table.columns,
                                 table.collectionColumn.isEmpty() ? QString() : QStringLiteral("collection, "),
                                 table.values(QStringLiteral("body")), table.collections));
            }
        }
        // After the tables, since the first of these indexes are on them.
        for (const char *statement : kLookupIndexes)
            execute(connection, QString::fromLatin1(statement));
        // The indexed expression comes from the same namedId call that linesOfReturn makes, with
        // the same body name and key. Were the two to differ, SQLite could not use the index and
        // that read would fail when prepared.
        for (const char *collection : {"SaleReturn", "PurchaseReturn"}) {
            execute(connection,
                    QStringLiteral("CREATE INDEX IF NOT EXISTS %1 ON records ((%2)) WHERE collection = '%3'")
                        .arg(returnLinesIndex(QLatin1String(collection)),
                             namedId(QStringLiteral("body"), "invoiceReturn"), QLatin1String(collection)));
        }
        execute(connection, QStringLiteral("COMMIT"));
    } catch (...) {
        // Run directly and its result ignored: execute would throw on a failure, and that error
        // would replace the one being passed on. A failed COMMIT ends up here as well.
        QSqlQuery rollback(QSqlDatabase::database(connection, false));
        (void)rollback.exec(QStringLiteral("ROLLBACK"));
        throw;
    }
}

// Leaves the file as if the narrow tables had never been made, so the next prepareLookupSchema
// finds them missing and fills them from the records in one pass. Dropping document_search takes
// its index with it, while the indexes on records stay and are kept up by SQLite itself. Until the
// tables are back, eachDocument fails.
void dropLookupTables(const QString &connection)
{
    execute(connection, QStringLiteral("BEGIN IMMEDIATE"));
    try {
        for (const SideTable &table : sideTables()) {
            // The triggers belong to records, not to the narrow table, so dropping the table would
            // leave them in place, and the next write of such a record would fail on a table that
            // is gone.
            for (const char *trigger : {"put", "change", "remove"})
                execute(connection,
                        QStringLiteral("DROP TRIGGER IF EXISTS %1_%2").arg(table.name, QLatin1String(trigger)));
            execute(connection, QStringLiteral("DROP TABLE IF EXISTS %1").arg(table.name));
        }
        execute(connection, QStringLiteral("COMMIT"));
    } catch (...) {
        QSqlQuery rollback(QSqlDatabase::database(connection, false));
        (void)rollback.exec(QStringLiteral("ROLLBACK"));
        throw;
    }
}

// Turns a path of the exact form $."name" into its column, s_name. Any other path gives an empty
// text, which tells the caller that product_search does not hold it. The columns are lower-cased,
// so a word looked for in them has to be too.
QString productSearchColumn(const QString &path)
{
    for (const char *key : kProductSearchKeys) {
        if (path == QStringLiteral("$.\"%1\"").arg(QLatin1String(key)))
            return QStringLiteral("s_") + QLatin1String(key);
    }
    return {};
}

// Shares the store's connection, so the reads see what the store's open transaction has written so
// far, and they belong on the thread that uses the store.
StoreLookups::StoreLookups(const SandboxStore &store)
    : m_connection(store.m_connection)
{
}

// The collection is written out in the statement, though a bound value would read the same,
// because SQLite uses a partial index only when the query's own terms imply the index's WHERE. The
// other reads through partial indexes repeat those terms for the same reason. Deleted records are
// returned too; of the reads here only eachDocument leaves them out.
QList<Json> StoreLookups::batchesNumbered(qint64 batchId) const
{
    return lookupBodies(m_connection,
                        QStringLiteral("SELECT body FROM records INDEXED BY records_batch_number WHERE collection = "
                                       "'ProductBatch' AND json_extract(body, '$.batchId') = ? ORDER BY id"),
                        {batchId});
}

// Scanning "AB12" returns the batches kept as "ab12" and also each batch whose barcode is under
// the mark, whatever it says. The caller has to compare the barcodes itself before using a result.
QList<Json> StoreLookups::batchesWithBarcode(const QString &code) const
{
    // Folded as the scan's comparison folds each character; plain ASCII barcodes are kept lower-cased.
    return lookupBodies(m_connection,
                        QStringLiteral("SELECT body FROM records INDEXED BY records_batch_barcode WHERE collection = "
                                       "'ProductBatch' AND (CASE WHEN json_extract(body, '$.barcode') GLOB "
                                       "'*[^ -~]*' THEN char(1) ELSE lower(json_extract(body, '$.barcode')) END) IN "
                                       "(?, char(1)) ORDER BY id"),
                        {code.toCaseFolded()});
}

// The EXISTS gives a batch once even if its list holds the serial twice. The index narrows the
// search to the store's batches that have serials, and only their lists are opened.
QList<Json> StoreLookups::batchesWithSerial(const QString &storeId, const QString &serial) const
{
    return lookupBodies(m_connection,
                        QStringLiteral("SELECT body FROM records INDEXED BY records_serialised_batches WHERE "
                                       "collection = 'ProductBatch' AND json_array_length(body, "
                                       "'$.serialNumberIndexes') > 0 AND json_extract(body, '$.store') = ? AND EXISTS "
                                       "(SELECT 1 FROM json_each(body, '$.serialNumberIndexes') WHERE "
                                       "json_each.value = ?) ORDER BY id"),
                        {storeId, serial});
}

QList<Json> StoreLookups::productsWithCode(const QString &code) const
{
    QList<Json> found;
    QStringList ids;
    // Two statements, one for each index, as INDEXED BY allows a single index. A product holding
    // the code in both fields is found twice and kept once.
    for (const char *index : {"records_product_ean", "records_product_barcode"}) {
        const char *key = qstrcmp(index, "records_product_ean") == 0 ? "eanOrUpc" : "barcode";
        for (Json &record : lookupBodies(m_connection,
                                         QStringLiteral("SELECT body FROM records INDEXED BY %1 WHERE collection = "
                                                        "'Product' AND json_extract(body, '$.%2') = ?")
                                             .arg(QLatin1String(index), QLatin1String(key)),
                                         {code})) {
            const QString id = QString::fromStdString(record.value("_id", std::string()));
            if (!ids.contains(id)) {
                ids.append(id);
                found.append(std::move(record));
            }
        }
    }
    // The two result lists were joined one after the other, so id order, which the other lookups
    // get from ORDER BY, has to be made here.
    std::sort(found.begin(), found.end(), [](const Json &a, const Json &b) {
        return a.value("_id", std::string()) < b.value("_id", std::string());
    });
    return found;
}

QList<Json> StoreLookups::batchesWithLostStock(const QString &storeId) const
{
    return lookupBodies(m_connection,
                        QStringLiteral("SELECT body FROM records INDEXED BY records_lost_batches WHERE collection = "
                                       "'ProductBatch' AND json_type(body, '$.lostStock') IN ('integer', 'real') AND "
                                       "json_extract(body, '$.lostStock') > 0 AND json_extract(body, '$.store') = ? "
                                       "ORDER BY id"),
                        {storeId});
}

QList<Json> StoreLookups::linesOfTake(const QString &takeId) const
{
    return lookupBodies(m_connection,
                        QStringLiteral("SELECT body FROM records INDEXED BY records_take_lines WHERE collection = "
                                       "'ReconciliationItem' AND json_extract(body, '$.reconciliation') = ? ORDER BY "
                                       "id"),
                        {takeId});
}

QList<Json> StoreLookups::returnsNumbered(qint64 number) const
{
    return lookupBodies(m_connection,
                        QStringLiteral("SELECT body FROM records INDEXED BY records_return_number WHERE collection = "
                                       "'InvoiceReturn' AND json_extract(body, '$.returnNumber') = ? ORDER BY id"),
                        {number});
}

QList<Json> StoreLookups::linesOfReturn(const QString &collection, const QString &returnId) const
{
    // Looked up before the statement is built, so that an unknown collection throws before its
    // name is written into any SQL.
    const QString index = returnLinesIndex(collection);
    return lookupBodies(m_connection,
                        QStringLiteral("SELECT body FROM records INDEXED BY %1 WHERE collection = '%2' AND (%3) = ? "
                                       "ORDER BY id")
                            .arg(index, collection, namedId(QStringLiteral("body"), "invoiceReturn")),
                        {returnId});
}

QList<Json> StoreLookups::purchasesOfBatch(const QString &batchId) const
{
    return lookupBodies(m_connection,
                        QStringLiteral("SELECT body FROM records INDEXED BY records_purchase_batch WHERE collection = "
                                       "'Purchase' AND json_extract(body, '$.productBatch') = ? ORDER BY id"),
                        {batchId});
}

// The customer may be an id or a populated record, and either form matches. BETWEEN also leaves
// out a pledge whose "createdOn" is missing or a text, since NULL matches nothing and SQLite
// orders texts after all numbers.
QList<Json> StoreLookups::pledgesOf(const QString &storeId, const QString &customer) const
{
    return lookupBodies(
        m_connection,
        QStringLiteral("SELECT body FROM records INDEXED BY records_pledges WHERE collection = 'Invoice' AND "
                       "json_extract(body, '$.type') = 'BuyBackPurchase' AND json_extract(body, '$.store') = ? AND "
                       "json_extract(body, '$.createdOn') BETWEEN 0 AND ? AND (json_extract(body, '$.customer') = ? "
                       "OR json_extract(body, '$.customer._id') = ?) ORDER BY id"),
        {storeId, std::numeric_limits<qint64>::max(), customer, customer});
}

// Gives the ids of a store's documents in the period, newest first and ties by id, until visit
// returns false. The words narrow the result only as far as the database can judge them, so the
// caller has to test the words again on each document it is handed.
void StoreLookups::eachDocument(const DocumentFilter &filter, const std::function<bool(const QString &id)> &visit) const
{
    QString sql = QStringLiteral("SELECT id FROM document_search INDEXED BY document_search_by_store WHERE collection "
                                 "= ? AND store = ? AND created_on BETWEEN ? AND ? AND deleted = 0");
    QVariantList values{filter.collection, filter.storeId, filter.from, filter.to};
    // An empty filter value means no restriction, not a search for an empty one; asking for
    // documents without a customer is what guests is for. Each value is added together with its
    // question mark, because they are bound by position.
    const auto equal = [&](const char *column, const QString &value) {
        if (value.isEmpty())
            return;
        sql += QStringLiteral(" AND %1 = ?").arg(QLatin1String(column));
        values << value;
    };
    equal("type", filter.type);
    equal("customer", filter.customer);
    equal("supplier", filter.supplier);
    if (filter.guests)
        sql += QStringLiteral(" AND customer = ''");
    if (filter.owing)
        sql += QStringLiteral(" AND owing = 1");
    QStringList keys;
    bool searchable = !filter.searchKeys.isEmpty();
    for (const char *key : kDocumentSearchKeys) {
        if (filter.searchKeys.contains(QLatin1String(key)))
            keys.append(QLatin1String(key));
    }
    // False when the filter names a key that has no column, or no key at all. Leaving such a key
    // out of the search would lose documents that match only there, so the words are then not
    // applied and every document passes to the caller.
    searchable = searchable && keys.size() == filter.searchKeys.size();
    // A search of every key reads their joined text, held in the index.
    const bool everyKey = keys.size() == qsizetype(std::size(kDocumentSearchKeys));
    for (const QString &word : filter.words) {
        // A word the database can't fold as the lists do is left to the caller.
        if (!searchable || !isPlainAscii(word))
            continue;
        QStringList anyOf;
        if (everyKey) {
            anyOf.append(QStringLiteral("marked = 1 OR instr(s_all, ?) > 0"));
            values << word.toLower();
        }
        // Runs only when some of the keys are searched, using their own columns, so a mark in a
        // key that wasn't asked for lets nothing through. A key without text is NULL, and its
        // comparison admits no row. For two keys the word is bound twice, once for each question
        // mark.
        for (qsizetype i = 0; !everyKey && i < keys.size(); ++i) {
            anyOf.append(QStringLiteral("s_%1 = char(1) OR instr(s_%1, ?) > 0").arg(keys[i]));
            values << word.toLower();
        }
        sql += QStringLiteral(" AND (%1)").arg(anyOf.join(QStringLiteral(" OR ")));
    }
    sql += QStringLiteral(" ORDER BY created_on DESC, id");
    QSqlQuery query = lookupStatement(m_connection, sql);
    for (const QVariant &value : std::as_const(values))
        query.addBindValue(value);
    runLookup(query);
    while (query.next()) {
        if (!visit(query.value(0).toString()))
            break;
    }
}

// Uses the -> operator because it yields JSON, which json_object nests as it is: a populated
// customer stays an object and an absent field becomes null. Asked for "type" and "notes", a sale
// without notes gives {"type":"Sale","notes":null}. Nothing is returned only when there is no such
// record, which differs from a record whose fields are all null.
std::optional<Json> StoreLookups::fieldsOf(const QString &collection, const QString &id,
                                           std::initializer_list<const char *> fields) const
{
    QStringList picked;
    // Field names are the callers' own constants, never request text.
    for (const char *field : fields)
        picked.append(QStringLiteral("'%1', body -> '$.%1'").arg(QLatin1String(field)));
    QSqlQuery query = lookupStatement(
        m_connection, QStringLiteral("SELECT json_object(%1) FROM records WHERE collection = ? AND id = ?")
                          .arg(picked.join(QStringLiteral(", "))));
    query.addBindValue(collection);
    query.addBindValue(id);
    runLookup(query);
    if (!query.next())
        return std::nullopt;
    return Json::parse(query.value(0).toString().toStdString());
}

void StoreLookups::eachOfStore(const QString &collection, const QString &storeId,
                               const std::function<bool(const Json &record)> &visit) const
{
    // In id order through the records' own key, read until the caller has what it needs.
    QSqlQuery query = lookupStatement(m_connection, QStringLiteral("SELECT body FROM records WHERE collection = ? AND "
                                                                   "json_extract(body, '$.store') = ? ORDER BY id"));
    query.addBindValue(collection);
    query.addBindValue(storeId);
    runLookup(query);
    // Each body is parsed just before it is visited, so stopping early saves parsing the rest. The
    // record handed over lives only for that call, so visit has to copy what it wants to keep.
    while (query.next()) {
        if (!visit(Json::parse(query.value(0).toString().toStdString())))
            break;
    }
}

} // namespace pos::sandbox
