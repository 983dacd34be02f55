#include "sandbox_store.h"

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

constexpr int kDigestRounds = 20000;

QSqlDatabase database(const QString &connection)
{
    return QSqlDatabase::database(connection, false);
}

QSqlQuery prepared(const QString &connection, const QString &sql)
{
    QSqlQuery query(database(connection));
    if (!query.prepare(sql))
        throw StoreError(("The sandbox database refused a statement: " + query.lastError().text()).toStdString());
    return query;
}

void run(QSqlQuery &query)
{
    if (!query.exec())
        throw StoreError(("The sandbox database failed: " + query.lastError().text()).toStdString());
}

QString tokenDigest(const QString &token)
{
    return QString::fromLatin1(QCryptographicHash::hash(token.toUtf8(), QCryptographicHash::Sha256).toHex());
}

} // namespace

SandboxStore::SandboxStore(const QString &fileName)
    : m_fileName(fileName)
    , m_connection(QStringLiteral("sandbox-") + QUuid::createUuid().toString(QUuid::Id128))
{
    if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QSQLITE")))
        throw StoreError("Qt's SQLite driver is missing (apt-get install libqt6sql6-sqlite)");
    QDir().mkpath(QFileInfo(fileName).absolutePath());
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection);
    db.setDatabaseName(fileName);
    if (!db.open())
        throw StoreError(("The sandbox database could not be opened: " + db.lastError().text()).toStdString());
    // A write-ahead log synchronised at its checkpoints, not at every commit: a call's transaction is one append to
    // the log instead of four waits for the disk (about 3 ms of every posting here), and a crash of the sandbox still
    // loses no committed call (only the computer's losing power could drop the last few).
    for (const char *pragma : {"PRAGMA journal_mode=WAL", "PRAGMA synchronous=NORMAL"}) {
        QSqlQuery query = prepared(m_connection, QString::fromLatin1(pragma));
        run(query);
    }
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
    for (const QString &statement : schema) {
        QSqlQuery query = prepared(m_connection, statement);
        run(query);
    }
}

SandboxStore::~SandboxStore()
{
    {
        QSqlDatabase db = database(m_connection);
        db.close();
    }
    QSqlDatabase::removeDatabase(m_connection);
}

bool SandboxStore::isEmpty() const
{
    QSqlQuery query = prepared(m_connection, QStringLiteral("SELECT COUNT(*) FROM records"));
    run(query);
    return !query.next() || query.value(0).toLongLong() == 0;
}

void SandboxStore::clear()
{
    transaction([&] {
        for (const char *table : {"records", "counters", "tokens"}) {
            QSqlQuery query = prepared(m_connection, QStringLiteral("DELETE FROM ") + QLatin1String(table));
            run(query);
        }
    });
}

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

QList<Json> SandboxStore::ofStorePeriod(const QString &collection, const QString &storeId, qint64 from, qint64 to) const
{
    QSqlQuery query = prepared(m_connection, QStringLiteral("SELECT body FROM records WHERE collection = ? AND "
                                                            "json_extract(body, '$.store') = ? AND "
                                                            "json_extract(body, '$.createdOn') BETWEEN ? AND ? "
                                                            "ORDER BY json_extract(body, '$.createdOn'), id"));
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

QList<Json> SandboxStore::fieldsOfStorePeriod(const QString &collection, const QString &storeId, qint64 from, qint64 to,
                                              std::initializer_list<const char *> fields) const
{
    QStringList picked;
    for (const char *field : fields) {
        // Field names are the callers' own constants, never request text.
        const QLatin1String name(field);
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

QList<Json> SandboxStore::ofStorePeriodNaming(const QString &collection, const QString &storeId, qint64 from, qint64 to,
                                              const char *key, const QString &id,
                                              std::initializer_list<const char *> fields) const
{
    QString naming;
    int mentions = 1;
    if (qstrcmp(key, "categories") == 0) {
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

QList<Json> SandboxStore::withValue(const QString &collection, const char *key, qint64 value) const
{
    return withBoundValue(collection, key, value);
}

QList<Json> SandboxStore::withBoundValue(const QString &collection, const char *key, const QVariant &value) const
{
    // Only the indexed keys: the expression must be the index's own for SQLite to use it.
    if (qstrcmp(key, "product") != 0 && qstrcmp(key, "invoice") != 0 && qstrcmp(key, "number") != 0)
        throw StoreError(std::string("The sandbox database has no index for ") + key);
    QSqlQuery query = prepared(m_connection, QStringLiteral("SELECT body FROM records WHERE collection = ? AND "
                                                            "json_extract(body, '$.%1') = ? ORDER BY id")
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

void SandboxStore::put(const QString &collection, const QString &id, const Json &record)
{
    QSqlQuery query = prepared(
        m_connection, QStringLiteral("INSERT OR REPLACE INTO records (collection, id, body) VALUES (?, ?, ?)"));
    query.addBindValue(collection);
    query.addBindValue(id);
    query.addBindValue(QString::fromStdString(record.dump()));
    run(query);
}

void SandboxStore::remove(const QString &collection, const QString &id)
{
    QSqlQuery query = prepared(m_connection, QStringLiteral("DELETE FROM records WHERE collection = ? AND id = ?"));
    query.addBindValue(collection);
    query.addBindValue(id);
    run(query);
}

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

void SandboxStore::revokeTokens(const QString &staff, const QString &terminal)
{
    QSqlQuery query = prepared(m_connection, QStringLiteral("DELETE FROM tokens WHERE staff = ? AND terminal = ?"));
    query.addBindValue(staff);
    query.addBindValue(terminal);
    run(query);
}

BulkWriter::BulkWriter(SandboxStore &store)
    : m_query(std::make_unique<QSqlQuery>(
          prepared(store.m_connection,
                   QStringLiteral("INSERT OR REPLACE INTO records (collection, id, body) VALUES (?, ?, ?)"))))
{
}

BulkWriter::~BulkWriter() = default;

void BulkWriter::put(const QString &collection, const QString &id, const Json &record)
{
    m_query->bindValue(0, collection);
    m_query->bindValue(1, id);
    m_query->bindValue(2, QString::fromStdString(record.dump()));
    run(*m_query);
}

void SandboxStore::begin()
{
    if (!database(m_connection).transaction())
        throw StoreError("The sandbox database could not start a transaction");
}

void SandboxStore::commit()
{
    if (!database(m_connection).commit())
        throw StoreError("The sandbox database could not commit");
}

void SandboxStore::rollback()
{
    database(m_connection).rollback();
}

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

bool secretMatches(const QString &secret, const QString &digest)
{
    const QStringList parts = digest.split(QLatin1Char('$'));
    if (parts.size() != 4 || parts[0] != QLatin1String("pbkdf2-sha256"))
        return false;
    bool ok = false;
    const int rounds = parts[1].toInt(&ok);
    if (!ok || rounds < 1 || rounds > 1000000)
        return false;
    const QByteArray salt = QByteArray::fromHex(parts[2].toLatin1());
    const QByteArray expected = QByteArray::fromHex(parts[3].toLatin1());
    if (salt.isEmpty() || expected.isEmpty())
        return false;
    const QByteArray key = QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, secret.toUtf8(), salt, rounds,
                                                              quint64(expected.size()));
    // Compared in full whatever the first difference, so the time taken tells nothing.
    if (key.size() != expected.size())
        return false;
    unsigned char difference = 0;
    for (qsizetype i = 0; i < key.size(); ++i)
        difference |= static_cast<unsigned char>(key[i] ^ expected[i]);
    return difference == 0;
}

} // namespace pos::sandbox
