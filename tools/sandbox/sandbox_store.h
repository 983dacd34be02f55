#pragma once

// The sandbox's state: every record as its writer's JSON, one row per record in a SQLite file, plus the counters
// that number invoices and batches and the staff tokens it issued (kept only as digests).

#include <QList>
#include <QString>
#include <QStringList>

#include "model/json_fwd.h"

#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <stdexcept>

class QSqlQuery;
class QVariant;

namespace pos::sandbox {

class StoreError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// A read-only transaction that wrote after another connection had: run it again.
class StoreConflict : public StoreError
{
public:
    using StoreError::StoreError;
};

struct IssuedToken
{
    QString staff;
    QString terminal;
};

class SandboxStore
{
public:
    // Opens (or creates) the database file; throws StoreError when it can't.
    explicit SandboxStore(const QString &fileName);
    ~SandboxStore();
    SandboxStore(const SandboxStore &) = delete;
    SandboxStore &operator=(const SandboxStore &) = delete;

    const QString &fileName() const { return m_fileName; }
    // The name of this store's own database connection (one a thread), for the queries kept apart from it.
    const QString &connectionName() const { return m_connection; }

    // True until something has been written.
    bool isEmpty() const;
    // Forgets every record, counter and token.
    void clear();

    std::optional<pos::Json> get(const QString &collection, const QString &id) const;
    // In id order.
    QList<pos::Json> all(const QString &collection) const;
    // The live and deleted records of `collection` whose "store" is `storeId` and whose "createdOn" lies in
    // [from, to], oldest first: read through an index, so one store's period never parses every record.
    QList<pos::Json> ofStorePeriod(const QString &collection, const QString &storeId, qint64 from, qint64 to) const;
    // As ofStorePeriod, each record cut down to `fields` (absent ones null) by the database itself: a month of a big
    // store's documents is summed without parsing every whole record.
    QList<pos::Json> fieldsOfStorePeriod(const QString &collection, const QString &storeId, qint64 from, qint64 to,
                                         std::initializer_list<const char *> fields) const;
    // As ofStorePeriod, only the records whose `key` names `id` (the id itself, or a populated record with that
    // "_id"; for "categories", a list that holds it), sifted by the database: one customer's or product's lines of
    // a month are parsed, not every line of the store. `key` is one of "categories", "customer", "supplier",
    // "staff", "product". With `fields`, each record is cut down to them as fieldsOfStorePeriod does.
    QList<pos::Json> ofStorePeriodNaming(const QString &collection, const QString &storeId, qint64 from, qint64 to,
                                         const char *key, const QString &id,
                                         std::initializer_list<const char *> fields = {}) const;
    // The records of `collection` whose `key` ("product", "invoice" or "number", each indexed) holds `value`, in id
    // order.
    QList<pos::Json> withValue(const QString &collection, const char *key, const QString &value) const;
    QList<pos::Json> withValue(const QString &collection, const char *key, qint64 value) const;
    // The records of `collection` whose "store" is `storeId`, in id order, each cut down to the top-level `fields`
    // (absent ones null) by the database itself: a listing sifts and orders a big store's records without parsing
    // them whole. The field names are bound as values, never written into the statement.
    QList<pos::Json> fieldsOfStore(const QString &collection, const QString &storeId, const QStringList &fields) const;
    // One page of the live records of `collection` whose "store" is `storeId`, sifted, ordered and cut by the
    // database: each of `words` (lower case) found in the text of one of `searchPaths` (JSON paths), ordered by the
    // top-level key `orderBy` as sortRecords orders (numbers first, then texts without case, ties by id; a person's
    // blank "name" by first and last name), else by id; `limit` records from `offset`. Every value is bound.
    QList<pos::Json> listingPage(const QString &collection, const QString &storeId, const QStringList &words,
                                 const QStringList &searchPaths, const QString &orderBy, bool descending, qint64 offset,
                                 qint64 limit) const;
    // How many live records of `collection` belong to `storeId`.
    qint64 countOfStore(const QString &collection, const QString &storeId) const;
    void put(const QString &collection, const QString &id, const pos::Json &record);
    void remove(const QString &collection, const QString &id);

    // The counter's next value (the first is `start`).
    qint64 next(const QString &counter, qint64 start = 1);
    // Takes `count` values of the counter at once; returns the first.
    qint64 reserve(const QString &counter, qint64 count, qint64 start = 1);

    void saveToken(const QString &token, const IssuedToken &issued);
    std::optional<IssuedToken> token(const QString &token) const;
    // Ends every token issued to the staff member on the terminal.
    void revokeTokens(const QString &staff, const QString &terminal);

    // Runs `work` in one transaction: all of it is stored, or none when it throws. It takes the database's write
    // lock at its start (waiting while another connection writes), so two writers never meet halfway; a
    // `readOnly` one takes it only if it writes, and then fails with StoreConflict when another connection wrote
    // since it began reading. Nested calls join the outermost transaction.
    template<typename Work>
    void transaction(Work &&work, bool readOnly = false)
    {
        if (m_depth > 0) {
            ++m_depth;
            try {
                work();
            } catch (...) {
                --m_depth;
                throw;
            }
            --m_depth;
            return;
        }
        begin(readOnly);
        m_depth = 1;
        try {
            work();
        } catch (...) {
            m_depth = 0;
            rollback();
            throw;
        }
        m_depth = 0;
        commit();
    }

    // Runs `load` (the seed of an empty database, in transactions of its own) with the narrow tables the lookups
    // keep beside the records set aside: the records are written alone, and the tables are made and filled from
    // them in one pass at the end (also when `load` throws), which costs a fraction of keeping them record by record.
    // Only while no other connection serves calls.
    void loadInBulk(const std::function<void()> &load);

private:
    friend class BulkWriter;
    QList<pos::Json> withBoundValue(const QString &collection, const char *key, const QVariant &value) const;
    void begin(bool readOnly);
    void commit();
    void rollback();

    QString m_fileName;
    QString m_connection;
    int m_depth = 0;
    // Reads through indexes of their own (sandbox_store_lookups.h), on this connection.
    friend class StoreLookups;
};

// Puts many records through one prepared statement (a seed of thousands), inside the caller's transaction. The
// figures the reports read of the records are made once, by finish(), which must end every bulk that is committed.
class BulkWriter
{
public:
    explicit BulkWriter(SandboxStore &store);
    ~BulkWriter();
    BulkWriter(const BulkWriter &) = delete;
    BulkWriter &operator=(const BulkWriter &) = delete;
    void put(const QString &collection, const QString &id, const pos::Json &record);
    void finish();

private:
    std::unique_ptr<QSqlQuery> m_query;
    QString m_connection;
};

// The text kept for a PIN or password: a salted PBKDF2 digest, never the secret itself.
QString digestSecret(const QString &secret);
bool secretMatches(const QString &secret, const QString &digest);

} // namespace pos::sandbox
