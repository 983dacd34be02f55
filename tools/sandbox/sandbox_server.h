#pragma once

// The sandbox backend: a loopback stand-in for the cloud services, so the application can be run and tried by hand
// with nothing but this machine. One port on 127.0.0.1 serves, by path prefix:
//
//   /api/        the backend API (POS_API_BASE_URL): the routes of the endpoint groups (sandbox_routes.h says how
//                a group adds its routes and its seed records)
//   /dedicated/  the dedicated server (POS_DEDICATED_SERVER_URL)
//   /storage/    picture upload and download (POS_STORAGE_BASE_URL)
//   /crash/      the crash-report store (POS_CRASH_REPORT_DSN "http://sandbox@127.0.0.1:<port>/crash/1")
//   /updates/    an update feed that never has a newer version
//
// State lives in SQLite. The documents the application reads (terminals, stores, staff, ...) are written to the
// document-database emulator, and the administrator's account to the sign-in emulator; both forget everything when
// they stop, so every start writes them afresh, and every API call that changes a document writes it again.

#include <QAbstractHttpServer>
#include <QHash>
#include <QList>
#include <QMutex>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QThreadStorage>

#include "model/json_fwd.h"
#include <QCoroTask>

#include <memory>
#include <optional>

class QHttpServerResponder;
class QNetworkAccessManager;
class QTcpSocket;
class QThreadPool;

namespace pos {
class RestDocumentDatabase;
}

namespace pos::sandbox {

class LoopbackPrinter;
class RouteTable;
class SandboxStore;
struct Call;
struct Caller;
struct IssuedToken;
struct KeyedCall;
struct Reply;
struct Request;

struct SandboxOptions
{
    QString databaseFile;     // the SQLite file
    bool reset = false;       // forget the state and seed afresh
    bool large = false;       // a fresh seed also holds a big store's scale (seedLarge)
    quint16 port = 0;         // 0: any free port
    quint16 printerPort = 0;  // the loopback printer's; 0: any free port
    QString printerOutputDir; // where printed documents are saved; beside the database when empty
    QString projectId = QStringLiteral("demo-pos");
    QString firestoreHost; // "127.0.0.1:<port>" of the document-database emulator; empty: no documents
    QString authHost;      // "127.0.0.1:<port>" of the sign-in emulator; empty: no administrator
    QString apiKey = QStringLiteral("sandbox");
    QString adminEmail;
    QString adminPassword;

    // The user's data folder, the emulators of FIRESTORE_EMULATOR_HOST and FIREBASE_AUTH_EMULATOR_HOST, and the
    // demo account of POS_SANDBOX_ADMIN_EMAIL and POS_SANDBOX_ADMIN_PASSWORD (demo values when unset).
    static SandboxOptions fromEnvironment();
    static QString defaultDatabaseFile();
};

// Thrown by start() when the sandbox can't come up.
class SandboxError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// A host for the sandbox to talk to: "127.0.0.1:<port>" or "localhost:<port>" only.
bool isLoopbackHost(const QString &hostAndPort);

class SandboxServer : public QAbstractHttpServer
{
    Q_OBJECT
public:
    explicit SandboxServer(SandboxOptions options, QObject *parent = nullptr);
    ~SandboxServer() override;

    // Opens (and on first use seeds) the database, listens, opens the printer, makes the administrator's account
    // and writes every document. Throws SandboxError.
    QCoro::Task<void> start();

    const SandboxOptions &options() const { return m_options; }
    quint16 port() const { return m_port; }
    quint16 printerPort() const;
    QString baseUrl() const; // "http://127.0.0.1:<port>/"
    QString apiUrl() const { return baseUrl() + QStringLiteral("api/"); }
    QString dedicatedServerUrl() const { return baseUrl() + QStringLiteral("dedicated/"); }
    QString storageUrl() const { return baseUrl() + QStringLiteral("storage/"); }
    QString crashReportDsn() const;
    QString updateFeedUrl() const { return baseUrl() + QStringLiteral("updates/appcast.xml"); }
    // The administrator's account id in the sign-in emulator (empty without one).
    const QString &adminUid() const { return m_adminUid; }

    SandboxStore &store() const { return *m_store; }
    const RouteTable &routes() const { return *m_routes; }

    // For tests of a backend that ignores Idempotency-Key: off, every posting is booked as it comes, none echoes its
    // key. On by default.
    void setHonoursIdempotencyKeys(bool honours) { m_honoursKeys = honours; }
    LoopbackPrinter &printer() const { return *m_printer; }

    // Writes the record's document to the document database, as the API does after each change.
    QCoro::Task<void> writeDocument(QString collection, QString id);
    QCoro::Task<void> writeAllDocuments();

    // The account id of a valid ID token of the sign-in emulator; empty when it is not one.
    QCoro::Task<QString> verifyIdToken(QString idToken);

protected:
    bool handleRequest(const QHttpServerRequest &request, QTcpSocket *socket) override;
    void missingHandler(const QHttpServerRequest &request, QTcpSocket *socket) override;

private:
    QCoro::Task<void> respond(std::shared_ptr<Request> in, std::shared_ptr<QHttpServerResponder> responder,
                              QPointer<QTcpSocket> socket);
    QCoro::Task<Reply> dispatch(std::shared_ptr<Request> in);
    QCoro::Task<Reply> api(std::shared_ptr<Request> in);
    // A call of a synchronous route, on a worker thread with the worker's own connection (SQLite in WAL mode: the
    // workers read at once; the calls that write take turns). Its one transaction stores all of it or nothing, the
    // reply kept under its idempotency key too; a repeat under a kept key is answered with that reply.
    struct Stored;
    Stored runStored(Reply (*handler)(Call &), std::shared_ptr<Request> in, Caller caller, QStringList args,
                     const std::optional<KeyedCall> &keyed);
    SandboxStore &workerStore();
    Reply storage(const Request &in);
    QCoro::Task<Caller> identify(const Request &in);
    QCoro::Task<void> ensureAdministrator();
    // Writes the documents a stored call changed, and those an earlier write left behind; a failure is logged and
    // the document kept for the next try (the call is stored whatever the document database does).
    QCoro::Task<void> writeChangedDocuments(QList<QPair<QString, QString>> documents);

    SandboxOptions m_options;
    bool m_honoursKeys = true;
    std::unique_ptr<SandboxStore> m_store;
    std::unique_ptr<LoopbackPrinter> m_printer;
    std::unique_ptr<RestDocumentDatabase> m_documents;
    std::unique_ptr<QNetworkAccessManager> m_network;
    // Verified ID tokens (by digest) and their account ids, so each is checked with the emulator once.
    struct VerifiedToken
    {
        QString uid;
        qint64 until = 0;
    };
    QHash<QString, VerifiedToken> m_verifiedIdTokens;
    std::unique_ptr<RouteTable> m_routes;
    // The workers' connections, each made on its worker's thread and closed there when it ends.
    QThreadStorage<SandboxStore *> m_workerStores;
    // Calls that write run one at a time, queued here rather than polling the database's lock.
    QMutex m_writers;
    std::unique_ptr<QThreadPool> m_workers;
    QList<QPair<QString, QString>> m_unwrittenDocuments;
    QString m_adminUid;
    quint16 m_port = 0;
};

} // namespace pos::sandbox
