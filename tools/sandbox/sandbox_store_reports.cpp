/*
 * Keeps narrow copies of parts of the records in tables beside them and answers sums, groups,
 * pages and lists from those copies in SQL. One set of fill statements with placeholders serves
 * both the first fill and the triggers on `records`, so a row comes out the same either way.
 * installReportTables has to run before the readers; a bulk write may stand between
 * suspendReportRows and refillReportRows, whose switch is kept in report_state. A reader builds
 * its SQL and the values for it, runs them through reportQuery, which throws on failure, and
 * copies the rows into JSON or small structs.
 */
#include "sandbox_store_reports.h"

#include "sandbox_store.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include "model/json.h"

namespace pos::sandbox {

using pos::Json;

namespace {

// ---- The tables and the triggers that keep them. ----
// The statements below are written for a record whose collection, id and body are {c}, {i} and {b}, read {f}: the
// triggers name the new row's (from nothing), the first fill the records table's. SQLite parses a body once for all
// the values a row takes of it.

// A record's id under a key, whether it holds the id or a populated record with one.
QString reportIdOf(const char *key)
{
    // A CASE with no branch that fits yields NULL, so "c1" and {"_id": "c1"} both give c1, while a
    // number, or an object whose _id is no text, gives NULL. Only {k} is filled in here; {b} stays
    // for reportFills.
    return QStringLiteral("CASE json_type({b}, '$.{k}') WHEN 'text' THEN json_extract({b}, '$.{k}') WHEN 'object' "
                          "THEN CASE json_type({b}, '$.{k}._id') WHEN 'text' THEN json_extract({b}, '$.{k}._id') END "
                          "END")
        .replace(QLatin1String("{k}"), QLatin1String(key));
}

// A value under a key when it is of the JSON type (or one of the types) asked for.
QString reportValueOf(const char *key, const char *types)
{
    // `types` goes into the SQL as it stands, so it carries its own quotes and commas. A value of
    // another type becomes NULL: a totalPrice held as the text "12" stays out of the sums instead
    // of being converted. An array or object comes out as its JSON text.
    return QStringLiteral("CASE WHEN json_type({b}, '$.{k}') IN ({t}) THEN json_extract({b}, '$.{k}') END")
        .replace(QLatin1String("{k}"), QLatin1String(key))
        .replace(QLatin1String("{t}"), QLatin1String(types));
}

// Builds the INSERT for report_rows. The values are appended in the order of the column list in
// the statement, so a new column has to be put at the same place in both.
QString reportRowsFill()
{
    // The cast cuts a fraction off the moment, 1000.7 becoming 1000. The test for "returned" is
    // wrapped in coalesce so that it gives 0 or 1 and never NULL: the column is NOT NULL and the
    // readers compare it with 0. Only a JSON true gives 1.
    QStringList values = {QStringLiteral("{c}"),
                          QStringLiteral("{i}"),
                          QStringLiteral("json_extract({b}, '$.store')"),
                          QStringLiteral("CAST(json_extract({b}, '$.createdOn') AS INTEGER)"),
                          QStringLiteral("coalesce(json_type({b}, '$.returned'), '') = 'true'"),
                          reportValueOf("type", "'text'")};
    // These may hold an id or a populated record, so both forms end up as a plain id that can be
    // compared and joined.
    for (const char *key : {"invoice", "product", "customer", "supplier", "staff", "terminal"})
        values.append(reportIdOf(key));
    values.append(reportValueOf("condition", "'text'"));
    // Kept as JSON text, since reportCategoriesFill and reportPaymentsFill split this and the
    // payment methods into rows with json_each.
    values.append(reportValueOf("categories", "'array'"));
    values.append(reportValueOf("paymentMethods", "'object'"));
    // Integers and reals are kept as they are: the columns for them declare no type, so SQLite
    // doesn't convert what is stored there.
    for (const char *key : {"quantitySold", "quantity", "quantityReturned", "totalSoldValue", "totalPrice",
                            "totalBalance", "totalCostPrice", "totalPriceBeforeAdjustments"})
        values.append(reportValueOf(key, "'integer', 'real'"));
    // Only a live document or line of a store and a moment: the only ones a period's figures read.
    return QStringLiteral(
               "INSERT INTO report_rows (collection, id, store, createdOn, returned, type, invoice, product, "
               "customer, supplier, staff, terminal, condition, categories, paymentMethods, quantitySold, "
               "quantity, quantityReturned, totalSoldValue, totalPrice, totalBalance, totalCostPrice, "
               "totalPriceBeforeAdjustments) SELECT ") +
           values.join(QStringLiteral(", ")) +
           QStringLiteral(
               " {f} WHERE {c} IN ('Invoice', 'InvoiceReturn', 'Sale', 'SaleReturn', 'Purchase') AND json_type({b}, "
               "'$.store') = 'text' AND json_type({b}, '$.createdOn') IN ('integer', 'real') AND "
               "coalesce(json_type({b}, '$.deleted'), '') <> 'true'");
}

// What a report download lists of an invoice or a batch: its values under the keys it names it by, as JSON text
// (absent ones as NULL), so that the row reads as the whole record would.
QString reportLabelsFill()
{
    // The -> operator gives JSON text, quotes included: the name Tea is stored as "Tea" in quotes
    // and the number 12 as 12. reportLabels can therefore parse each value back to its own type,
    // and a JSON null (stored as the text null) stays distinct from a missing key (stored as
    // NULL).
    return QStringLiteral("INSERT INTO report_labels (collection, id, store, createdOn, name, type, number, batchId, "
                          "totalPrice, remainingStock) SELECT {c}, {i}, json_extract({b}, '$.store'), "
                          "CAST(json_extract({b}, '$.createdOn') AS INTEGER), {b} -> '$.name', {b} -> '$.type', "
                          "{b} -> '$.number', {b} -> '$.batchId', {b} -> '$.totalPrice', {b} -> '$.remainingStock' "
                          "{f} WHERE {c} IN ('Invoice', 'ProductBatch') AND json_type({b}, '$.store') = 'text' AND "
                          "json_type({b}, '$.createdOn') IN ('integer', 'real') AND coalesce(json_type({b}, "
                          "'$.deleted'), '') <> 'true'");
}

// A line's categories, one row each with how many times the line names it, from its report row.
QString reportCategoriesFill()
{
    // Reads report_rows, so it has to run after that table's fill. For categories ["a", "b", "a"]
    // it writes a with position 0 and times 2, and b with position 1 and times 1. The position is
    // that of the first mention, so no two rows of a line share one, as the primary key demands.
    // Elements that aren't text are skipped.
    return QStringLiteral("INSERT INTO report_categories (collection, id, position, times, store, createdOn, returned, "
                          "category, invoice, product, customer, supplier, staff, condition, quantitySold, quantity, "
                          "quantityReturned, totalSoldValue) SELECT r.collection, r.id, min(element.key), COUNT(*), "
                          "r.store, r.createdOn, r.returned, element.value, r.invoice, r.product, r.customer, "
                          "r.supplier, r.staff, r.condition, r.quantitySold, r.quantity, r.quantityReturned, "
                          "r.totalSoldValue FROM report_rows AS r, json_each(r.categories) AS element WHERE "
                          "r.collection IN ('Sale', 'Purchase') AND r.categories IS NOT NULL AND element.type = 'text' "
                          "AND {one} GROUP BY r.collection, r.id, element.value");
}

// An invoice's payment methods with an amount, one row each, from its report row.
QString reportPaymentsFill()
{
    // Also reads report_rows and so follows its fill. From {"cash": 10, "card": "x"} only cash
    // gets a row. An amount of 0 is stored here and left out later by reportPaymentTotals.
    return QStringLiteral("INSERT INTO report_payments (collection, id, method, store, createdOn, type, amount) "
                          "SELECT r.collection, r.id, method.key, r.store, r.createdOn, r.type, method.value FROM "
                          "report_rows AS r, json_each(r.paymentMethods) AS method WHERE r.collection = 'Invoice' AND "
                          "r.paymentMethods IS NOT NULL AND method.type IN ('integer', 'real') AND {one}");
}

// The records a dashboard counts, as SandboxStore::countOfStore sifts them.
QString reportMembersFill()
{
    // The test for deletion differs from that of the other fills: here a missing, null, false or 0
    // "deleted" counts as live, and a 1 doesn't, whereas the others turn away only a JSON true.
    // The store isn't checked either; a record without one gets a NULL store, which no count by
    // store matches.
    return QStringLiteral("INSERT INTO report_members (collection, id, store) SELECT {c}, {i}, json_extract({b}, "
                          "'$.store') {f} WHERE {c} IN ('Category', 'Product', 'Staff', 'Supplier', 'Customer') AND "
                          "coalesce(json_extract({b}, '$.deleted'), 0) = 0");
}

// reportForget and refillReportRows clear the tables named here. A table filled by reportFills has
// to be listed, or a changed record would be inserted beside its old row or be refused by a unique
// key. report_state is left out because it holds the switch, not copies.
const char *const kReportTables[] = {"report_rows", "report_categories", "report_payments", "report_members",
                                     "report_labels"};

// `one` picks the report row of the record the fill is for (or every one, at the first fill).
QStringList reportFills(const QString &collection, const QString &id, const QString &body, const QString &from,
                        const QString &one)
{
    // The order of the fills matters: the rows of report_rows come first, because the category and
    // payment fills select from them. With an empty `from` the SELECT has no FROM clause and
    // yields at most one row, which is what a trigger needs.
    QStringList fills;
    for (const QString &fill :
         {reportRowsFill(), reportCategoriesFill(), reportPaymentsFill(), reportMembersFill(), reportLabelsFill()})
        fills.append(QString(fill)
                         .replace(QLatin1String("{c}"), collection)
                         .replace(QLatin1String("{i}"), id)
                         .replace(QLatin1String("{b}"), body)
                         .replace(QLatin1String("{f}"), from)
                         .replace(QLatin1String("{one}"), one));
    return fills;
}

// `row` is the trigger's "new" or "old" and decides whose collection and id are cleared.
QString reportForget(const char *row)
{
    // The statements are joined into one text, each closed by a semicolon, to stand inside a
    // trigger's body. Clearing a record that has no rows does nothing, so all the tables can be
    // cleared without asking which ones hold it.
    QString statements;
    for (const char *table : kReportTables)
        statements += QStringLiteral("DELETE FROM %1 WHERE collection = %2.collection AND id = %2.id; ")
                          .arg(QLatin1String(table), QLatin1String(row));
    return statements;
}

// Builds a trigger that first clears the record's rows and then, unless the event is a DELETE,
// writes them anew from the new body. It runs inside the statement that changed the record, so the
// copies are kept or rolled back together with it.
QString reportTrigger(const char *name, const char *event, const char *forgotten)
{
    QString body = reportForget(forgotten);
    // A record that no longer passes a fill's WHERE, such as one just marked deleted, loses its
    // rows in the clearing and gets none back.
    if (qstrcmp(event, "DELETE") != 0) {
        // A record with no FROM: the new row's own values, once.
        for (const QString &fill :
             reportFills(QStringLiteral("new.collection"), QStringLiteral("new.id"), QStringLiteral("new.body"),
                         QString(), QStringLiteral("r.collection = new.collection AND r.id = new.id")))
            body += fill + QStringLiteral("; ");
    }
    // The WHEN clause reads the switch for each changed row, so a suspension takes effect without
    // dropping the triggers. Every statement in the body ends with a semicolon, which lets END
    // follow directly.
    return QStringLiteral("CREATE TRIGGER IF NOT EXISTS %1 AFTER %2 ON records WHEN (SELECT suspended FROM "
                          "report_state) = 0 BEGIN %3END")
        .arg(QLatin1String(name), QLatin1String(event), body);
}

// Runs one statement and turns a failure into a StoreError, which lets installReportTables handle
// failures of all its steps in one catch.
void reportRun(const QString &connection, const QString &sql)
{
    // The false asks for the named connection as it is, without trying to open it.
    QSqlQuery query(QSqlDatabase::database(connection, false));
    if (!query.exec(sql))
        throw StoreError(("The sandbox's report tables could not be made: " + query.lastError().text()).toStdString());
}

// Fills the tables from all the records, with the condition for a single record replaced by 1. The
// tables have to be empty: a row already there would collide with the unique indexes and primary
// keys.
void fillReportRows(const QString &connection)
{
    for (const QString &fill :
         reportFills(QStringLiteral("k.collection"), QStringLiteral("k.id"), QStringLiteral("k.body"),
                     QStringLiteral("FROM records AS k"), QStringLiteral("1")))
        reportRun(connection, fill);
}

// ---- Reading them. ----

QSqlQuery reportQuery(SandboxStore &store, const QString &sql, const QVariantList &values)
{
    // Prepares, binds and runs a statement, and hands the query back standing before its first
    // row, so callers begin with next().
    QSqlQuery query(QSqlDatabase::database(store.connectionName(), false));
    // Set before the statement runs: the readers go through the rows once from the start, so Qt
    // needn't keep the ones already passed.
    query.setForwardOnly(true);
    if (!query.prepare(sql))
        throw StoreError(("The sandbox database refused a statement: " + query.lastError().text()).toStdString());
    // Values are bound by position. A caller that adds a condition has to append its value at the
    // place its question mark has in the finished text.
    for (const QVariant &value : values)
        query.addBindValue(value);
    if (!query.exec()) {
        // These are SQLite's codes for a database held by another connection and for a read whose
        // snapshot a later write has overtaken. They are thrown as StoreConflict, so that a caller
        // can treat a clash between connections differently from a broken statement.
        const QString code = query.lastError().nativeErrorCode();
        const std::string text = ("The sandbox database failed: " + query.lastError().text()).toStdString();
        if (code == QLatin1String("5") || code == QLatin1String("517"))
            throw StoreConflict(text);
        throw StoreError(text);
    }
    return query;
}

// The columns a caller may name: fixed here, never request text.
const QStringList kReportColumns = {QStringLiteral("id"),
                                    QStringLiteral("createdOn"),
                                    QStringLiteral("type"),
                                    QStringLiteral("invoice"),
                                    QStringLiteral("product"),
                                    QStringLiteral("customer"),
                                    QStringLiteral("supplier"),
                                    QStringLiteral("staff"),
                                    QStringLiteral("terminal"),
                                    QStringLiteral("condition"),
                                    QStringLiteral("categories"),
                                    QStringLiteral("quantitySold"),
                                    QStringLiteral("quantity"),
                                    QStringLiteral("quantityReturned"),
                                    QStringLiteral("totalSoldValue"),
                                    QStringLiteral("totalPrice"),
                                    QStringLiteral("totalBalance"),
                                    QStringLiteral("totalCostPrice"),
                                    QStringLiteral("totalPriceBeforeAdjustments")};

// Turns a field's name into a column that may be put into SQL text, and throws for a name outside
// the list. That includes columns the table does have, such as store, returned and paymentMethods.
QString reportColumn(const QString &field)
{
    // The records call their id "_id", the tables "id". reportRows still writes the value under
    // the name it was asked for.
    const QString column = field == QLatin1String("_id") ? QStringLiteral("id") : field;
    if (!kReportColumns.contains(column))
        throw StoreError(("The sandbox's report rows keep no " + field).toStdString());
    return column;
}

// "?, ?, ?" for `count` values.
QString reportMarks(qsizetype count)
{
    // A count of 0 gives an empty text. SQLite accepts the resulting "IN ()" and lets it match
    // nothing, so a reader that always filters by type finds no rows for an empty list.
    QStringList marks;
    for (qsizetype i = 0; i < count; ++i)
        marks.append(QStringLiteral("?"));
    return marks.join(QStringLiteral(", "));
}

// The scope's rows as `r`: where they are read from, the statement's condition, and the values of both in turn.
struct ReportWhere
{
    // Either table is given the alias r, so conditions added later read the same whichever one is
    // used.
    QString from = QStringLiteral("report_rows AS r");
    // Written without the word WHERE and open at its end, so that a caller can add " AND ..." and
    // append the values in step.
    QString sql;
    QVariantList values;
};

// Turns a scope and an optional subject into a condition on the narrow tables. Both ends of the
// period are included. With `soldOnly`, lines marked as returned are left out.
ReportWhere reportWhere(const ReportScope &scope, const std::optional<ReportSubject> &subject, bool soldOnly)
{
    ReportWhere where;
    where.sql = QStringLiteral("r.collection = ? AND r.store = ? AND r.createdOn BETWEEN ? AND ?");
    where.values = {scope.collection, scope.storeId, scope.from, scope.to};
    // Both texts list collection and store first, but the category comes before the period here,
    // so the values are set again in that order. Category rows exist for "Sale" and "Purchase"
    // only; another collection finds nothing.
    if (subject && qstrcmp(subject->key, "categories") == 0) {
        // A category's lines are read from their category rows (one a line, however often it names it), through
        // the category's own index.
        where.from = QStringLiteral("report_categories AS r");
        where.sql =
            QStringLiteral("r.collection = ? AND r.store = ? AND r.category = ? AND r.createdOn BETWEEN ? AND ?");
        where.values = {scope.collection, scope.storeId, subject->id, scope.from, scope.to};
    }
    if (soldOnly)
        where.sql += QStringLiteral(" AND r.returned = 0");
    // The key becomes part of the SQL, so it is compared with the four allowed names first, while
    // the id is bound as a value. Each of the four has an index on collection, store, the key and
    // createdOn, in that order.
    if (subject && qstrcmp(subject->key, "categories") != 0) {
        if (qstrcmp(subject->key, "customer") == 0 || qstrcmp(subject->key, "supplier") == 0 ||
            qstrcmp(subject->key, "staff") == 0 || qstrcmp(subject->key, "product") == 0) {
            where.sql += QStringLiteral(" AND r.%1 = ?").arg(QLatin1String(subject->key));
            where.values << subject->id;
        } else {
            // A key with no rule of its own is refused, since leaving it out would quietly answer
            // for the whole store.
            throw StoreError(std::string("The sandbox's report rows are not sifted by ") + subject->key);
        }
    }
    return where;
}

// Keeps whole numbers whole, so 3 is written as 3 and 3.5 as a double; anything else is handed on
// as text. A NULL would become an empty or zero value here, so reportRows skips those before
// calling.
Json reportValue(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::LongLong:
    case QMetaType::Int:
        return Json(value.toLongLong());
    case QMetaType::Double:
        return Json(value.toDouble());
    default:
        return Json(value.toString().toStdString());
    }
}

} // namespace

// Makes the tables, fills them and sets the triggers in one transaction, so that other connections
// see all of it or none. BEGIN IMMEDIATE takes the write lock before the check, so of two
// connections opening together the second waits or fails, and can't make the tables too. SQLite
// refuses a BEGIN inside a transaction, so none may be open on the connection.
void installReportTables(const QString &connection)
{
    // One statement to an entry, as reportRun passes each on by itself. The tables are created
    // without IF NOT EXISTS, relying on the check below to run this list once.
    const QStringList schema = {
        QStringLiteral(
            "CREATE TABLE report_rows (collection TEXT NOT NULL, id TEXT NOT NULL, store TEXT NOT NULL, "
            "createdOn INTEGER NOT NULL, returned INTEGER NOT NULL, type TEXT, invoice TEXT, product TEXT, "
            "customer TEXT, supplier TEXT, staff TEXT, terminal TEXT, condition TEXT, categories TEXT, "
            "paymentMethods TEXT, quantitySold, quantity, quantityReturned, totalSoldValue, totalPrice, totalBalance, "
            "totalCostPrice, totalPriceBeforeAdjustments)"),
        QStringLiteral("CREATE UNIQUE INDEX report_rows_by_id ON report_rows (collection, id)"),
        // A store's period in time order, with what the charts and type totals read.
        QStringLiteral("CREATE INDEX report_rows_by_period ON report_rows (collection, store, createdOn, type, "
                       "totalPrice)"),
        QStringLiteral("CREATE INDEX report_rows_by_type ON report_rows (collection, store, type, createdOn, "
                       "totalPrice, totalBalance)"),
        QStringLiteral("CREATE INDEX report_rows_by_staff ON report_rows (collection, store, staff, createdOn, id, "
                       "type, totalPrice, returned, totalSoldValue)"),
        QStringLiteral("CREATE INDEX report_rows_by_invoice ON report_rows (collection, invoice)"),
        QStringLiteral("CREATE INDEX report_rows_by_customer ON report_rows (collection, store, customer, createdOn)"),
        QStringLiteral("CREATE INDEX report_rows_by_supplier ON report_rows (collection, store, supplier, createdOn)"),
        QStringLiteral("CREATE INDEX report_rows_by_product ON report_rows (collection, store, product, createdOn, "
                       "invoice, quantitySold, quantity, returned)"),
        QStringLiteral("CREATE TABLE report_categories (collection TEXT NOT NULL, id TEXT NOT NULL, position INTEGER "
                       "NOT NULL, times INTEGER NOT NULL, store TEXT NOT NULL, createdOn INTEGER NOT NULL, returned "
                       "INTEGER NOT NULL, "
                       "category TEXT NOT NULL, invoice TEXT, product TEXT, customer TEXT, supplier TEXT, staff TEXT, "
                       "condition TEXT, quantitySold, quantity, quantityReturned, totalSoldValue, "
                       "PRIMARY KEY (collection, id, position))"),
        QStringLiteral("CREATE INDEX report_categories_by_category ON report_categories (collection, store, category, "
                       "createdOn, id, times, quantitySold, quantityReturned, totalSoldValue)"),
        QStringLiteral("CREATE TABLE report_payments (collection TEXT NOT NULL, id TEXT NOT NULL, method TEXT NOT "
                       "NULL, store TEXT NOT NULL, createdOn INTEGER NOT NULL, type TEXT, amount NOT NULL, "
                       "PRIMARY KEY (collection, id, method))"),
        QStringLiteral("CREATE INDEX report_payments_by_method ON report_payments (collection, store, method, "
                       "createdOn, type, amount)"),
        QStringLiteral("CREATE TABLE report_members (collection TEXT NOT NULL, id TEXT NOT NULL, store, "
                       "PRIMARY KEY (collection, id))"),
        QStringLiteral("CREATE INDEX report_members_by_store ON report_members (collection, store)"),
        QStringLiteral("CREATE TABLE report_labels (collection TEXT NOT NULL, id TEXT NOT NULL, store TEXT NOT NULL, "
                       "createdOn INTEGER NOT NULL, name TEXT, type TEXT, number TEXT, batchId TEXT, totalPrice TEXT, "
                       "remainingStock TEXT)"),
        QStringLiteral("CREATE UNIQUE INDEX report_labels_by_id ON report_labels (collection, id)"),
        QStringLiteral("CREATE INDEX report_labels_by_period ON report_labels (collection, store, createdOn, id)"),
        QStringLiteral("CREATE TABLE report_state (suspended INTEGER NOT NULL)"),
        QStringLiteral("INSERT INTO report_state (suspended) VALUES (0)"),
    };
    // Made once, by the first connection to find them missing, and filled from the records already kept.
    reportRun(connection, QStringLiteral("BEGIN IMMEDIATE"));
    // The BEGIN stands outside the try, since there is no transaction to roll back when it fails.
    try {
        QSqlQuery exists(QSqlDatabase::database(connection, false));
        if (!exists.exec(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type = 'trigger' AND name = "
                                        "'report_rows_remove'")) ||
            !exists.next())
            throw StoreError("The sandbox's report tables could not be looked for");
        // The trigger looked for is the last thing made, and all is committed together, so finding
        // it means the tables, their rows and the other triggers are there too.
        if (exists.value(0).toLongLong() == 0) {
            for (const QString &statement : schema)
                reportRun(connection, statement);
            // The write lock is held from here until the commit, so no record can change between
            // the fill and the making of the triggers and be missed by both.
            fillReportRows(connection);
            // An insert clears the rows under its own id first. SQLite doesn't fire delete
            // triggers for a row pushed out by INSERT OR REPLACE unless recursive triggers are on,
            // so the replaced record's rows could otherwise still be there.
            reportRun(connection, reportTrigger("report_rows_put", "INSERT", "new"));
            // An update clears by the old collection and id; if either was changed, clearing by
            // the new ones would leave the former rows behind.
            reportRun(connection, reportTrigger("report_rows_change", "UPDATE", "old"));
            reportRun(connection, reportTrigger("report_rows_remove", "DELETE", "old"));
        }
        reportRun(connection, QStringLiteral("COMMIT"));
    } catch (...) {
        // The rollback's own result is ignored, so the error passed on is the one that stopped the
        // work.
        QSqlQuery rollback(QSqlDatabase::database(connection, false));
        (void)rollback.exec(QStringLiteral("ROLLBACK"));
        throw;
    }
}

// Sets the switch that makes the triggers pass over writes. The report tables then keep what they
// held before, and their answers fall behind the records until refillReportRows has run. The
// switch is stored in the database, so once committed it holds for every connection.
void suspendReportRows(const QString &connection)
{
    reportRun(connection, QStringLiteral("UPDATE report_state SET suspended = 1"));
}

// Empties the tables, fills them again from the records and lets the triggers work once more. It
// opens no transaction itself: a caller that wants other connections to be spared the half-filled
// tables has to run it inside one.
void refillReportRows(const QString &connection)
{
    for (const char *table : kReportTables)
        reportRun(connection, QStringLiteral("DELETE FROM %1").arg(QLatin1String(table)));
    // Comes after the clearing, since rows kept from before the suspension would collide with the
    // new ones.
    fillReportRows(connection);
    reportRun(connection, QStringLiteral("UPDATE report_state SET suspended = 0"));
}

// Reads the scope's rows as JSON objects that hold only the fields asked for, oldest first and
// ties by id. `fields` has to name at least one column. With a category as subject the rows come
// from report_categories, which has no type, terminal, categories or price totals, so naming one
// of those, or passing `types`, makes SQLite refuse the statement.
QList<Json> reportRows(SandboxStore &store, const ReportScope &scope, const std::optional<ReportSubject> &subject,
                       const QStringList &fields, const QStringList &types, bool soldOnly)
{
    QStringList columns;
    for (const QString &field : fields)
        columns.append(QStringLiteral("r.") + reportColumn(field));
    ReportWhere where = reportWhere(scope, subject, soldOnly);
    // An empty list means no filter. With a filter, rows without a type drop out too, since NULL
    // is in no list. The types are bound last because their marks close the condition.
    if (!types.isEmpty()) {
        where.sql += QStringLiteral(" AND r.type IN (%1)").arg(reportMarks(types.size()));
        for (const QString &type : types)
            where.values << type;
    }
    QSqlQuery query = reportQuery(store,
                                  QStringLiteral("SELECT %1 FROM %3 WHERE %2 ORDER BY r.createdOn, r.id")
                                      .arg(columns.join(QStringLiteral(", ")), where.sql, where.from),
                                  where.values);
    QList<Json> rows;
    while (query.next()) {
        Json row = Json::object();
        for (qsizetype i = 0; i < fields.size(); ++i) {
            const QVariant value = query.value(int(i));
            // A NULL is left out, so the key is missing from the object, whether the record lacked
            // it or held a value of the wrong type.
            if (value.isNull())
                continue;
            // Stored as JSON text and parsed here; through reportValue the caller would get a
            // string that looks like an array.
            if (fields[i] == QLatin1String("categories"))
                row["categories"] = Json::parse(value.toString().toStdString());
            else
                row[fields[i].toStdString()] = reportValue(value);
        }
        rows.append(std::move(row));
    }
    return rows;
}

// Gives the ids of at most `limit` lines in the order asked for. SQLite takes a negative limit as
// no limit.
QStringList reportLineIds(SandboxStore &store, const ReportScope &scope, const std::optional<ReportSubject> &subject,
                          LineOrder order, int limit, bool soldOnly)
{
    ReportWhere where = reportWhere(scope, subject, soldOnly);
    // The first two orders differ only in ties: for lines a and b of the same moment, `newest`
    // gives a, b and `latestStored` gives b, a. In the orders by value a line without a
    // totalSoldValue counts as 0, so it comes among the first when the lowest are asked for. Each
    // order ends with the id, which makes the cut at the limit repeatable.
    const QString orderBy = order == LineOrder::newest         ? QStringLiteral("r.createdOn DESC, r.id ASC")
                            : order == LineOrder::latestStored ? QStringLiteral("r.createdOn DESC, r.id DESC")
                            : order == LineOrder::highestValue
                                ? QStringLiteral("coalesce(r.totalSoldValue, 0) DESC, r.createdOn DESC, r.id ASC")
                                : QStringLiteral("coalesce(r.totalSoldValue, 0) ASC, r.createdOn DESC, r.id ASC");
    where.values << limit;
    QSqlQuery query = reportQuery(
        store, QStringLiteral("SELECT r.id FROM %3 WHERE %1 ORDER BY %2 LIMIT ?").arg(where.sql, orderBy, where.from),
        where.values);
    QStringList ids;
    while (query.next())
        ids.append(query.value(0).toString());
    return ids;
}

// Sums the invoices and returns that belong to a subject, one entry per type: their count, their
// total price and how many have a balance above 0.005. The documents are matched either by their
// own column or, with `throughLines`, by way of the sale and purchase lines that match the
// subject.
QList<TypeTotals> reportTypeTotals(SandboxStore &store, const QString &storeId, qint64 from, qint64 to,
                                   const ReportSubject &subject, bool throughLines)
{
    QString sql;
    QVariantList values;
    // total() answers 0.0 where SUM would answer NULL, and a missing balance falls to the ELSE
    // branch and isn't counted as owing. Documents without a type are grouped under an empty text.
    const QString totals =
        QStringLiteral("SELECT coalesce(d.type, ''), COUNT(*), total(d.totalPrice), "
                       "coalesce(SUM(CASE WHEN d.totalBalance > 0.005 THEN 1 ELSE 0 END), 0) FROM %2 WHERE "
                       "d.collection IN ('Invoice', 'InvoiceReturn') AND %1 GROUP BY 1");
    // The unary plus keeps SQLite from using an index for these columns. The documents are then
    // looked up by collection and id from the short list, and the period only sifts them.
    const QString period = throughLines ? QStringLiteral("+d.store = ? AND +d.createdOn BETWEEN ? AND ?")
                                        : QStringLiteral("d.store = ? AND d.createdOn BETWEEN ? AND ?");
    // If invoice I1 has two matching lines and return R1 names I1, `lines` holds I1 once, as UNION
    // drops repeats, and `documents` holds I1 and R1, each counted once. The CROSS JOIN makes
    // SQLite start from that list. A document is counted only if it lies in the period itself, as
    // its line must.
    if (throughLines) {
        // Sale lines marked as returned don't lead to their invoice, while purchase lines do
        // whether returned or not.
        const ReportWhere sold = reportWhere(ReportScope{QStringLiteral("Sale"), storeId, from, to}, subject, true);
        const ReportWhere bought =
            reportWhere(ReportScope{QStringLiteral("Purchase"), storeId, from, to}, subject, false);
        // The documents found by id from the lines (and the returns of them), not by reading the whole period.
        sql = QStringLiteral("WITH lines(invoice) AS (SELECT r.invoice FROM %3 WHERE %1 UNION SELECT "
                             "r.invoice FROM %4 WHERE %2), documents(collection, id) AS (SELECT "
                             "collection, id FROM report_rows WHERE collection IN ('Invoice', 'InvoiceReturn') AND id "
                             "IN lines UNION SELECT collection, id FROM report_rows WHERE collection IN ('Invoice', "
                             "'InvoiceReturn') AND invoice IN lines) ")
                  .arg(sold.sql, bought.sql, sold.from, bought.from) +
              totals.arg(period, QStringLiteral("documents AS m CROSS JOIN report_rows AS d ON d.collection = "
                                                "m.collection AND d.id = m.id"));
        // The marks of the sale lines come first in the text, then those of the purchase lines,
        // then the period's.
        values = sold.values + bought.values;
    } else {
        // Documents are sifted directly only by these three. A product or a category is found on
        // the lines, so it needs `throughLines`, and is refused here.
        if (qstrcmp(subject.key, "customer") != 0 && qstrcmp(subject.key, "supplier") != 0 &&
            qstrcmp(subject.key, "staff") != 0)
            throw StoreError(std::string("The sandbox's documents are not sifted by ") + subject.key);
        sql = totals.arg(period + QStringLiteral(" AND d.%1 = ?").arg(QLatin1String(subject.key)),
                         QStringLiteral("report_rows AS d"));
    }
    values << storeId << from << to;
    // Only the direct form ends with a condition on the subject; in the other its id is already
    // among the values of the lines.
    if (!throughLines)
        values << subject.id;
    QSqlQuery query = reportQuery(store, sql, values);
    QList<TypeTotals> found;
    while (query.next())
        found.append(TypeTotals{query.value(0).toString(), query.value(1).toLongLong(), query.value(2).toDouble(),
                                query.value(3).toLongLong()});
    return found;
}

// Gives the same figures as reportTypeTotals for a whole scope with no subject. Without a subject
// reportWhere reads report_rows, which is why that table can be named outright in the statement.
QList<TypeTotals> reportTypeTotalsOf(SandboxStore &store, const ReportScope &scope)
{
    const ReportWhere where = reportWhere(scope, std::nullopt, false);
    QSqlQuery query = reportQuery(store,
                                  QStringLiteral("SELECT coalesce(r.type, ''), COUNT(*), total(r.totalPrice), "
                                                 "coalesce(SUM(CASE WHEN r.totalBalance > 0.005 THEN 1 ELSE 0 END), 0) "
                                                 "FROM report_rows AS r WHERE %1 GROUP BY 1")
                                      .arg(where.sql),
                                  where.values);
    QList<TypeTotals> found;
    while (query.next())
        found.append(TypeTotals{query.value(0).toString(), query.value(1).toLongLong(), query.value(2).toDouble(),
                                query.value(3).toLongLong()});
    return found;
}

// Sums the quantities of a scope's lines by category, condition, product or staff, the largest sum
// first and ties by key. `quantityOrOne` decides what a line without a quantitySold adds: its
// quantity, or 1 if it lacks that too, instead of 0.
QList<GroupQuantity> reportLineGroups(SandboxStore &store, const ReportScope &scope,
                                      const std::optional<ReportSubject> &subject, const char *groupBy,
                                      bool quantityOrOne, bool soldOnly)
{
    const ReportWhere where = reportWhere(scope, subject, soldOnly);
    // By category the figures are taken from the joined rows `c`, while the scope and the subject
    // still apply to `r`.
    const bool byCategory = qstrcmp(groupBy, "category") == 0;
    const QString row = byCategory ? QStringLiteral("c") : QStringLiteral("r");
    // A line counts once for each time it names a category.
    QString quantity = quantityOrOne ? QStringLiteral("coalesce(%1.quantitySold, %1.quantity, 1.0)").arg(row)
                                     : QStringLiteral("coalesce(%1.quantitySold, 0)").arg(row);
    // A line with a quantitySold of 3 that names a category twice adds 3 * 2 = 6 to it.
    if (byCategory)
        quantity += QStringLiteral(" * c.times");
    // Lines without a condition are put together with those marked 'new', and lines without a
    // product or staff under an empty text. The name goes into the SQL, so an unknown one is
    // refused.
    QString key;
    if (byCategory)
        key = QStringLiteral("c.category");
    else if (qstrcmp(groupBy, "condition") == 0)
        key = QStringLiteral("coalesce(r.condition, 'new')");
    else if (qstrcmp(groupBy, "product") == 0 || qstrcmp(groupBy, "staff") == 0)
        key = QStringLiteral("coalesce(r.%1, '')").arg(QLatin1String(groupBy));
    else
        throw StoreError(std::string("The sandbox's report rows are not grouped by ") + groupBy);
    // A whole store's lines by product are read in the order of their product, summed as they come.
    const QString from = byCategory ? where.from + QStringLiteral(" JOIN report_categories AS c ON c.collection = "
                                                                  "r.collection AND c.id = r.id")
                         : !subject && qstrcmp(groupBy, "product") == 0
                             ? QStringLiteral("report_rows AS r INDEXED BY report_rows_by_product")
                             : where.from;
    // The join adds no values of its own, so those of the condition are enough. Being an inner
    // join, it leaves out lines that name no category. When the subject is a category, `r` has one
    // row per line, so the result is all the categories of the lines that name it, without
    // doubling.
    QSqlQuery query = reportQuery(store,
                                  QStringLiteral("SELECT %1, total(%2) FROM %3 WHERE %4 GROUP BY 1 ORDER BY 2 DESC, 1")
                                      .arg(key, quantity, from, where.sql),
                                  where.values);
    QList<GroupQuantity> groups;
    while (query.next())
        groups.append(GroupQuantity{query.value(0).toString(), query.value(1).toDouble()});
    return groups;
}

// Gives each category's quantity sold, quantity returned and value after returns. The value is
// reduced by the share returned: 100 for 4 sold with 1 returned gives 100 * (4 - 1) / 4 = 75,
// times the number of mentions.
QList<CategorySales> reportCategorySales(SandboxStore &store, const QString &storeId, qint64 from, qint64 to)
{
    // The factor 1.0 forces a division of reals, as SQLite would cut the fraction off between
    // integers. A line whose quantity sold is 0 or missing adds no value and so is kept away from
    // the division.
    QSqlQuery query = reportQuery(
        store,
        QStringLiteral("SELECT category, total(coalesce(quantitySold, 0) * times), "
                       "total(coalesce(quantityReturned, 0) * times), total(CASE WHEN coalesce(quantitySold, 0) > 0 "
                       "THEN 1.0 * coalesce(totalSoldValue, 0) * (coalesce(quantitySold, 0) - "
                       "coalesce(quantityReturned, 0)) / coalesce(quantitySold, 0) * times ELSE 0 END) FROM "
                       "report_categories WHERE collection = 'Sale' AND store = ? AND createdOn "
                       "BETWEEN ? AND ? GROUP BY category ORDER BY 2 DESC, 1"),
        {storeId, from, to});
    QList<CategorySales> found;
    while (query.next())
        found.append(CategorySales{query.value(0).toString(), query.value(1).toDouble(), query.value(2).toDouble(),
                                   query.value(3).toDouble()});
    return found;
}

// Gives the number of invoices and the quantity sold for each product, in no promised order. Two
// lines of the same invoice count it once, and lines that name no invoice count together as one.
QList<ProductSales> reportProductSales(SandboxStore &store, const QString &storeId, qint64 from, qint64 to)
{
    // The condition product > '' leaves out both NULL and empty products. INDEXED BY makes the
    // statement fail if the index is missing, so renaming it in installReportTables means changing
    // it here too.
    QSqlQuery query = reportQuery(
        store,
        QStringLiteral("SELECT product, COUNT(DISTINCT coalesce(invoice, '')), total(coalesce(quantitySold, 0)) FROM "
                       "report_rows INDEXED BY report_rows_by_product WHERE collection = 'Sale' AND store = ? AND "
                       "product > '' AND createdOn BETWEEN "
                       "? AND ? GROUP BY product"),
        {storeId, from, to});
    QList<ProductSales> found;
    while (query.next())
        found.append(ProductSales{query.value(0).toString(), query.value(1).toLongLong(), query.value(2).toDouble()});
    return found;
}

// Sums each staff member's invoices in one pass, with a count and a total for each type in
// kStaffTotalTypes. Invoices without staff are gathered under an empty text.
QList<StaffTotals> reportStaffTotals(SandboxStore &store, const QString &storeId, qint64 from, qint64 to)
{
    QStringList sums;
    // A comparison is 1 or 0 in SQLite, so its sum is a count. The second column of the pair adds
    // the price only where the type fits.
    for (const char *type : kStaffTotalTypes)
        sums.append(QStringLiteral("SUM(type = '%1'), total(CASE WHEN type = '%1' THEN totalPrice END)")
                        .arg(QLatin1String(type)));
    QSqlQuery query = reportQuery(store,
                                  QStringLiteral("SELECT coalesce(staff, ''), COUNT(*), %1 FROM report_rows INDEXED BY "
                                                 "report_rows_by_staff WHERE "
                                                 "collection = 'Invoice' AND store = ? AND createdOn BETWEEN ? AND ? "
                                                 "GROUP BY 1")
                                      .arg(sums.join(QStringLiteral(", "))),
                                  {storeId, from, to});
    QList<StaffTotals> found;
    while (query.next()) {
        StaffTotals totals;
        totals.staff = query.value(0).toString();
        // Counts all the member's invoices in the period, those of types outside the list
        // included, so it may be more than the sum of the counts by type.
        totals.count = query.value(1).toLongLong();
        // Staff and count take columns 0 and 1, then each type has a pair: columns 2 and 3 for i =
        // 0, 4 and 5 for i = 1. kStaffTotalTypeCount has to agree with the length of
        // kStaffTotalTypes, from which the columns were made. A sum over nothing but missing types
        // is NULL and reads as 0.
        for (int i = 0; i < kStaffTotalTypeCount; ++i) {
            totals.counts[i] = query.value(2 + 2 * i).toLongLong();
            totals.totals[i] = query.value(3 + 2 * i).toDouble();
        }
        found.append(totals);
    }
    return found;
}

// Sums the invoices of the given types by quarter of an hour, in time order. A quarter without
// invoices has no entry, and an empty list of types gives an empty result.
QList<QuarterTotals> reportQuarterTotals(SandboxStore &store, const QString &storeId, qint64 from, qint64 to,
                                         const QStringList &types)
{
    // 15 * 60 * 1000 milliseconds. The quarters are multiples of this counted from 0, not from
    // `from`, so the first one may begin before the period does.
    constexpr qint64 kQuarterMs = 900000;
    QVariantList values{storeId, from, to};
    for (const QString &type : types)
        values << type;
    // SQLite's integer division cuts towards zero, which would put moments just before and just
    // after 0 in one quarter. The second branch rounds down instead: -1 gives -((900000 - 1 + 1) /
    // 900000) = -1, and -900001 gives -2.
    QSqlQuery query = reportQuery(
        store,
        QStringLiteral("SELECT CASE WHEN createdOn >= 0 THEN createdOn / %1 ELSE -((%1 - 1 - createdOn) / %1) END, "
                       "COUNT(*), total(totalPrice) FROM report_rows WHERE collection = 'Invoice' AND store = ? AND "
                       "createdOn BETWEEN ? AND ? AND type IN (%2) GROUP BY 1 ORDER BY 1")
            .arg(kQuarterMs)
            .arg(reportMarks(types.size())),
        values);
    QList<QuarterTotals> found;
    // The quarter's number is turned back into the moment it begins: 1900000 falls in number 2,
    // which begins at 1800000.
    while (query.next())
        found.append(QuarterTotals{query.value(0).toLongLong() * kQuarterMs, query.value(1).toLongLong(),
                                   query.value(2).toDouble()});
    return found;
}

// Sums what was paid by each method on invoices of the given types. An invoice paid by two methods
// counts once under each, so the counts can add up to more than the number of invoices. Amounts of
// 0 are left out, negative ones are summed.
QList<MethodTotals> reportPaymentTotals(SandboxStore &store, const QString &storeId, qint64 from, qint64 to,
                                        const QStringList &types)
{
    QVariantList values{storeId, from, to};
    for (const QString &type : types)
        values << type;
    QSqlQuery query = reportQuery(store,
                                  QStringLiteral("SELECT method, COUNT(*), total(amount) FROM report_payments WHERE "
                                                 "collection = 'Invoice' AND store = ? AND createdOn BETWEEN ? AND ? "
                                                 "AND type IN (%1) AND amount <> 0 GROUP BY method ORDER BY method")
                                      .arg(reportMarks(types.size())),
                                  values);
    QList<MethodTotals> found;
    while (query.next())
        found.append(MethodTotals{query.value(0).toString(), query.value(1).toLongLong(), query.value(2).toDouble()});
    return found;
}

// Gives one page of ids, newest first, with the number of all the rows that match. With an
// `invoiceType` it lists the scope's lines whose invoice is of that type, and both the line and
// the invoice have to lie in the period.
IdPage reportPage(SandboxStore &store, const ReportScope &scope, const QString &invoiceType, qint64 offset,
                  qint64 limit)
{
    ReportWhere where = reportWhere(scope, std::nullopt, false);
    // The new condition begins with the same four marks in the same order, so the values already
    // there stay and four more follow for the inner SELECT. The plus signs keep SQLite off the
    // index by period, leaving the one on the lines' invoice.
    if (!invoiceType.isEmpty()) {
        // The lines found from the invoices of the type, each invoice's through the index of the lines' invoice.
        where.sql = QStringLiteral("r.collection = ? AND +r.store = ? AND +r.createdOn BETWEEN ? AND ? AND r.invoice "
                                   "IN (SELECT id FROM report_rows WHERE collection = 'Invoice' AND store = ? AND type "
                                   "= ? AND createdOn BETWEEN ? AND ?)");
        where.values << scope.storeId << invoiceType << scope.from << scope.to;
    }
    IdPage page;
    // Counted before the limit and offset join the values, since this statement has no marks for
    // them.
    QSqlQuery count = reportQuery(
        store, QStringLiteral("SELECT COUNT(*) FROM report_rows AS r WHERE %1").arg(where.sql), where.values);
    page.total = count.next() ? count.value(0).toLongLong() : 0;
    where.values << limit << offset;
    // The id settles ties, so lines of the same moment keep their places from one page to the
    // next. An offset past the end gives no ids, while the total still stands.
    QSqlQuery query = reportQuery(
        store,
        QStringLiteral("SELECT r.id, r.createdOn FROM report_rows AS r WHERE %1 ORDER BY r.createdOn DESC, r.id ASC "
                       "LIMIT ? OFFSET ?")
            .arg(where.sql),
        where.values);
    // The two lists are filled together, so a moment belongs to the id at the same index.
    while (query.next()) {
        page.ids.append(query.value(0).toString());
        page.createdOn.append(query.value(1).toLongLong());
    }
    return page;
}

// Hands back whole records in id order, with no sifting by store or deletion, which is left to the
// caller. A record that holds its product as a populated object isn't found: json_extract gives
// the object's text, which doesn't equal an id.
QList<Json> reportRecordsOfProduct(SandboxStore &store, const QString &collection, const QString &productId)
{
    // Named, since ordered by id SQLite would rather walk the whole collection in id order.
    QSqlQuery query = reportQuery(store,
                                  QStringLiteral("SELECT body FROM records INDEXED BY records_by_product WHERE "
                                                 "collection = ? AND json_extract(body, '$.product') = ? ORDER BY id"),
                                  {collection, productId});
    QList<Json> records;
    while (query.next())
        records.append(Json::parse(query.value(0).toString().toStdString()));
    return records;
}

// Names, once each and in no promised order, the categories of the store's live products that have
// stock left. It reads the bodies of the products, since report_rows keeps none of them.
QStringList reportStockedCategories(SandboxStore &store, const QString &storeId)
{
    // json_each also goes through an object's values and gives a lone text as one row, hence the
    // check that "categories" is an array. A remainingStock that is missing or held as text counts
    // as no stock.
    QSqlQuery query = reportQuery(
        store,
        QStringLiteral("SELECT DISTINCT element.value FROM records, json_each(records.body, '$.categories') AS element "
                       "WHERE records.collection = 'Product' AND json_type(records.body, '$.store') = 'text' AND "
                       "json_extract(records.body, '$.store') = ? AND coalesce(json_type(records.body, '$.deleted'), "
                       "'') <> 'true' AND json_type(records.body, '$.remainingStock') IN ('integer', 'real') AND "
                       "json_extract(records.body, '$.remainingStock') > 0 AND json_type(records.body, "
                       "'$.categories') = 'array' AND element.type = 'text'"),
        {storeId});
    QStringList categories;
    while (query.next())
        categories.append(query.value(0).toString());
    return categories;
}

// Reads the labels of a store's invoices or batches in the period, both ends included, oldest
// first, and builds a small record from each. Another collection gives an empty list, as
// reportLabelsFill keeps only these two.
QList<Json> reportLabels(SandboxStore &store, const QString &collection, const QString &storeId, qint64 from, qint64 to)
{
    QSqlQuery query = reportQuery(store,
                                  QStringLiteral("SELECT name, type, number, batchId, totalPrice, remainingStock FROM "
                                                 "report_labels WHERE collection = ? AND store = ? AND createdOn "
                                                 "BETWEEN ? AND ? ORDER BY createdOn, id"),
                                  {collection, storeId, from, to});
    // In the order of the SELECT's columns, since the loop below pairs them by index. A new label
    // has to be added to both and to the loop's bound.
    static const char *const keys[] = {"name", "type", "number", "batchId", "totalPrice", "remainingStock"};
    QList<Json> records;
    while (query.next()) {
        Json record = Json::object();
        for (int i = 0; i < 6; ++i) {
            const QVariant value = query.value(i);
            // NULL stands for a key the record didn't have and leaves it out here too. A JSON null
            // was stored as text, so it passes this test and comes back as null.
            if (!value.isNull())
                record[keys[i]] = Json::parse(value.toString().toStdString());
        }
        records.append(std::move(record));
    }
    return records;
}

// Counts the rows kept by reportMembersFill, which an index on collection and store answers
// without touching the records. A collection that fill doesn't cover gives 0.
qint64 reportCountOfStore(SandboxStore &store, const QString &collection, const QString &storeId)
{
    QSqlQuery query =
        reportQuery(store, QStringLiteral("SELECT COUNT(*) FROM report_members WHERE collection = ? AND store = ?"),
                    {collection, storeId});
    return query.next() ? query.value(0).toLongLong() : 0;
}

} // namespace pos::sandbox
