/*
 * Runs a local HTTP server that answers the application's API, picture storage, crash reports and
 * update feed from one database file. start opens the store and the printer, fills an empty store,
 * begins to listen and copies records to the document emulator if one is set; it has to run first,
 * since requests use the store it creates. A request passes from handleRequest through respond and
 * dispatch to api, which finds the route and the caller. Plain handlers run on worker threads with
 * a store connection per thread, while coroutine handlers stay on the server's thread and use
 * m_store. After a successful call the changed records are copied to the emulator, and failed
 * copies wait for a later call.
 */
#include "sandbox_server.h"

#include "loopback_printer.h"
#include "model/record_read_error.h"
#include "platform/cloud_service.h"
#include "platform/document_database.h"
#include "sandbox_idempotency.h"
#include "sandbox_routes.h"
#include "sandbox_seed.h"
#include "sandbox_store.h"
#include "util/credential_keys.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QHostAddress>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTcpSocket>
#include <QThread>
#include <QThreadPool>
#include <QUrlQuery>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoroFuture>
#include <QUuid>

#include "model/json.h"
#include "util/logging.h"

Q_LOGGING_CATEGORY(lcSandbox, "pos.sandbox")

namespace pos::sandbox {

using pos::Json;

namespace {

// 10 MiB, or 10,485,760 bytes. It is compared with the whole multipart body, so the metadata part
// and the boundaries count towards it too.
constexpr qsizetype kMaxStoredObjectBytes = 10 * 1024 * 1024;
// The largest API body taken: far above any cart or record the application sends.
constexpr qsizetype kMaxApiBodyBytes = 2 * 1024 * 1024;
const QString kDemoEmail = QStringLiteral("demo@example.com");
const QString kDemoPassword = QStringLiteral("demo-pass-1");

// The values no log line may show, at any depth: the keys of the one credential rule the request log uses. The
// body was read within the reader's depth limit; the masking walks it with a stack of its own, not by recursion.
Json masked(const Json &value)
{
    // The copy is masked, so the caller's body stays as it was. The list holds pointers into this
    // copy; they stay valid because values are replaced in place and no element is added or
    // removed.
    Json out = value;
    QList<Json *> pending{&out};
    while (!pending.isEmpty()) {
        Json *at = pending.takeLast();
        if (at->is_object()) {
            for (auto it = at->begin(); it != at->end(); ++it) {
                // A matching key has its whole value replaced, even an object or array. That value
                // is not queued, so no pointer is left to something that was overwritten.
                if (isCredentialKey(it.key()))
                    *it = "********";
                else if (it->is_structured())
                    pending.append(&*it);
            }
        } else if (at->is_array()) {
            for (Json &element : *at) {
                if (element.is_structured())
                    pending.append(&element);
            }
        }
    }
    return out;
}

// The part of a multipart body that follows the metadata part: the uploaded bytes.
std::optional<QByteArray> uploadedBytes(const QByteArray &body, const QByteArray &contentType)
{
    // The 9 added below is the length of "boundary=". The rest of the header is taken as its
    // value, so the boundary has to be the last parameter.
    const qsizetype at = contentType.indexOf("boundary=");
    if (at < 0)
        return std::nullopt;
    QByteArray boundary = contentType.mid(at + 9).trimmed();
    // A boundary may be sent in quotes, which are not part of the marker in the body. The size
    // check keeps a single quote character from being treated as a pair.
    if (boundary.startsWith('"') && boundary.endsWith('"') && boundary.size() >= 2)
        boundary = boundary.mid(1, boundary.size() - 2);
    if (boundary.isEmpty())
        return std::nullopt;
    const QByteArray marker = "--" + boundary;
    QList<QByteArray> parts;
    qsizetype from = body.indexOf(marker);
    // A part is what lies between two neighbouring markers, and the marker that ends one part also
    // starts the next. Two parts therefore need three markers; text after the last marker is
    // ignored.
    while (from >= 0) {
        const qsizetype start = from + marker.size();
        const qsizetype end = body.indexOf(marker, start);
        if (end < 0)
            break;
        parts.append(body.mid(start, end - start));
        from = end;
    }
    if (parts.size() < 2)
        return std::nullopt;
    // Index 0 is the metadata, index 1 the picture.
    QByteArray part = parts[1];
    // A blank line ends the part's own headers; the 4 skipped below are its two line breaks.
    const qsizetype headersEnd = part.indexOf("\r\n\r\n");
    if (headersEnd < 0)
        return std::nullopt;
    part = part.mid(headersEnd + 4);
    // The line break before the next marker belongs to the marker, not to the data. Just one is
    // removed, so bytes that themselves end in a line break keep it.
    if (part.endsWith("\r\n"))
        part.chop(2);
    return part;
}

} // namespace

// An emulator host that is not set stays empty, which later switches off that side: no document
// copies without the first, no administrator account or id-token sign-in without the second.
SandboxOptions SandboxOptions::fromEnvironment()
{
    SandboxOptions options;
    options.databaseFile = defaultDatabaseFile();
    options.firestoreHost = qEnvironmentVariable("FIRESTORE_EMULATOR_HOST").trimmed();
    options.authHost = qEnvironmentVariable("FIREBASE_AUTH_EMULATOR_HOST").trimmed();
    // A variable that is set but empty leaves the default project id in place. The e-mail address
    // and password below differ: their fallback applies when the variable is unset, so an empty
    // one is kept and ensureAdministrator refuses it.
    if (qEnvironmentVariableIsSet("POS_FIREBASE_PROJECT_ID") &&
        !qEnvironmentVariable("POS_FIREBASE_PROJECT_ID").isEmpty())
        options.projectId = qEnvironmentVariable("POS_FIREBASE_PROJECT_ID");
    options.adminEmail = qEnvironmentVariable("POS_SANDBOX_ADMIN_EMAIL", kDemoEmail);
    options.adminPassword = qEnvironmentVariable("POS_SANDBOX_ADMIN_PASSWORD", kDemoPassword);
    return options;
}

QString SandboxOptions::defaultDatabaseFile()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/marvessa-sandbox/sandbox.sqlite");
}

// Accepts a host with a port, such as "localhost:9099". "localhost" alone, ":9099", a port of 0 or
// 70000, and names other than these two are refused, as is "[::1]:9099", because the text before
// the last colon is compared as it stands.
bool isLoopbackHost(const QString &hostAndPort)
{
    const qsizetype colon = hostAndPort.lastIndexOf(QLatin1Char(':'));
    if (colon <= 0)
        return false;
    const QString host = hostAndPort.left(colon);
    bool ok = false;
    const int port = hostAndPort.mid(colon + 1).toInt(&ok);
    if (!ok || port <= 0 || port > 65535)
        return false;
    return host == QLatin1String("127.0.0.1") || host == QLatin1String("localhost");
}

// Sets up the worker pool and the route table but opens nothing. The store, the printer and the
// listening port come with start.
SandboxServer::SandboxServer(SandboxOptions options, QObject *parent)
    : QAbstractHttpServer(parent)
    , m_options(std::move(options))
    , m_network(std::make_unique<QNetworkAccessManager>())
    , m_routes(std::make_unique<RouteTable>())
    , m_workers(std::make_unique<QThreadPool>())
{
    // As many calls at once as a busy shop's tills and back office make; the threads (and their connections) stay.
    m_workers->setMaxThreadCount(std::max(8, QThread::idealThreadCount()));
    // Idle threads are kept without limit, so the store connection each one holds is not closed
    // and opened again after a quiet spell.
    m_workers->setExpiryTimeout(-1);
    // One line per endpoint group.
    addTerminalRoutes(*m_routes);
    addProductRoutes(*m_routes);
    addCustomerRoutes(*m_routes);
    addCheckoutRoutes(*m_routes);
    addCheckoutPurchaseRoutes(*m_routes);
    addCheckoutBuybackRoutes(*m_routes);
    addJobRoutes(*m_routes);
    addStockRoutes(*m_routes);
    addStockTransferRoutes(*m_routes);
    addStockTakeRoutes(*m_routes);
    addBusinessRoutes(*m_routes);
    addTerminalSettingsRoutes(*m_routes);
    addInvoiceRoutes(*m_routes);
    addAssistantRoutes(*m_routes);
    addInsightRoutes(*m_routes);
}

// Destroying the pool waits for calls still running. They use m_store, m_writers and
// m_workerStores through this object, so the pool has to go before those members do.
SandboxServer::~SandboxServer()
{
    // The workers end first, each closing its connection on its own thread.
    m_workers.reset();
}

// Gives 0 until start has created the printer.
quint16 SandboxServer::printerPort() const
{
    return m_printer ? m_printer->port() : 0;
}

// Meaningful once start has listened, because m_port is set there from the port really obtained.
QString SandboxServer::baseUrl() const
{
    return QStringLiteral("http://127.0.0.1:%1/").arg(m_port);
}

// A reporter that builds its address from such a DSN posts to /crash/api/1/store, the path that
// dispatch recognises as a crash report.
QString SandboxServer::crashReportDsn() const
{
    return QStringLiteral("http://sandbox@127.0.0.1:%1/crash/1").arg(m_port);
}

// The steps build on each other: hosts are checked before anything is opened, the printer listens
// before its port is written into records, and the store is filled before the first request can
// arrive. Failures of the store and the emulators leave here as SandboxError with a readable
// message.
QCoro::Task<void> SandboxServer::start()
{
    // An empty host means that the emulator is not used, so it passes.
    for (const QString &host : {m_options.firestoreHost, m_options.authHost}) {
        if (!host.isEmpty() && !isLoopbackHost(host))
            throw SandboxError(("The sandbox talks to loopback emulators only, not to " + host).toStdString());
    }
    try {
        m_store = std::make_unique<SandboxStore>(m_options.databaseFile);
        // Without a folder of its own, the printer's output goes into "printed" beside the
        // database file.
        const QString printed = m_options.printerOutputDir.isEmpty()
                                    ? QFileInfo(m_options.databaseFile).absolutePath() + QStringLiteral("/printed")
                                    : m_options.printerOutputDir;
        m_printer = std::make_unique<LoopbackPrinter>(printed);
        if (m_printer->listen(m_options.printerPort) == 0)
            throw SandboxError("The loopback printer could not listen on 127.0.0.1");
        // Has to come before the emptiness test, so that a cleared store is filled again in the
        // same start.
        if (m_options.reset)
            m_store->clear();
        // A store that already has records keeps them. Its printers are still pointed at the port
        // obtained this time, which may differ from the one stored by an earlier run.
        if (m_store->isEmpty()) {
            const qint64 now = nowMs();
            m_store->loadInBulk([&] {
                seed(*m_store, now, m_printer->port());
                if (m_options.large)
                    m_store->transaction([&] { seedLarge(*m_store, now); });
            });
        } else
            pointPrintersAt(*m_store, m_printer->port());
    } catch (const StoreError &error) {
        throw SandboxError(error.what());
    }
    // Bound to the loopback address; the port that comes back is 0 when listening failed.
    m_port = listen(QHostAddress::LocalHost, m_options.port);
    if (m_port == 0)
        throw SandboxError("The sandbox could not listen on 127.0.0.1");
    if (!m_options.firestoreHost.isEmpty()) {
        DocumentDatabaseOptions documents;
        documents.projectId = m_options.projectId;
        documents.emulatorHost = m_options.firestoreHost;
        m_documents = std::make_unique<RestDocumentDatabase>(documents);
    }
    try {
        // Comes first so that whatever adoptAdministrator changes in the store is already there
        // when the documents are written.
        co_await ensureAdministrator();
        co_await writeAllDocuments();
    } catch (const CloudError &error) {
        throw SandboxError(("The emulators refused the sandbox's start: " + error.message()).toStdString());
    }
    posInfo(lcSandbox).noquote() << "Sandbox on" << baseUrl() << "with the printer on 127.0.0.1:" << printerPort();
}

// Creates the demo account in the sign-in emulator, or signs in to it if it exists, to learn its
// user id. That id is then handed to the store, so the administrator known there is the one whose
// tokens verifyIdToken accepts.
QCoro::Task<void> SandboxServer::ensureAdministrator()
{
    if (m_options.authHost.isEmpty())
        co_return;
    if (m_options.adminEmail.isEmpty() || m_options.adminPassword.size() < 6)
        throw SandboxError("The demo account needs an e-mail address and a password of at least 6 characters");
    const QString base = QStringLiteral("http://%1/identitytoolkit.googleapis.com/v1/").arg(m_options.authHost);
    Json credentials{{"email", text(m_options.adminEmail)},
                     {"password", text(m_options.adminPassword)},
                     {"returnSecureToken", true}};
    const QByteArray body = QByteArray::fromStdString(credentials.dump());
    auto post = [this](const QString &url, const QByteArray &payload) {
        QNetworkRequest request{QUrl(url)};
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
        // Gives up after a set time, so an emulator that accepts the connection but stays silent
        // ends the start with an error instead of holding it up.
        request.setTransferTimeout(cloud::kTransferTimeoutMs);
        return cloud::finish(m_network->post(request, payload), QStringLiteral("Sign-in emulator"));
    };
    const QString key = QStringLiteral("?key=") + QString::fromLatin1(QUrl::toPercentEncoding(m_options.apiKey));
    QByteArray reply;
    try {
        reply = co_await post(base + QStringLiteral("accounts:signUp") + key, body);
    } catch (const CloudError &error) {
        // An account left from an earlier run is expected: the reply stays empty and the sign-in
        // below takes over. Other errors go on to start.
        if (!error.message().contains(QLatin1String("EMAIL_EXISTS")))
            throw;
    }
    if (reply.isEmpty())
        reply = co_await post(base + QStringLiteral("accounts:signInWithPassword") + key, body);
    // Parsed without exceptions. A reply that is not JSON is then not an object either, leaves uid
    // empty and ends in the error below.
    const Json account = Json::parse(reply.toStdString(), nullptr, false);
    const QString uid = account.is_object() ? qtext(account.value("localId", Json())) : QString();
    if (uid.isEmpty())
        throw SandboxError("The sign-in emulator gave the demo account no id");
    m_adminUid = uid;
    adoptAdministrator(*m_store, uid, m_options.adminEmail, nowMs());
}

// Sends the record as it is now, not as it was when the change was noted, so a late retry still
// writes the current state. A record no longer in the store has its document deleted.
QCoro::Task<void> SandboxServer::writeDocument(QString collection, QString id)
{
    if (!m_documents)
        co_return;
    const std::optional<Json> record = m_store->get(collection, id);
    const QString path = collection + QLatin1Char('/') + id;
    if (!record) {
        co_await m_documents->deleteDocument(path);
        co_return;
    }
    co_await m_documents->setDocument(path, *record);
}

QCoro::Task<void> SandboxServer::writeAllDocuments()
{
    if (!m_documents)
        co_return;
    for (const QString &collection : documentCollections()) {
        for (const Json &record : m_store->all(collection)) {
            // The id is the last part of the document's path, so a record without one cannot be
            // written and is passed over.
            const QString id = qtext(record.value("_id", Json()));
            if (id.isEmpty())
                continue;
            co_await m_documents->setDocument(collection + QLatin1Char('/') + id, record);
        }
    }
}

// Takes the documents of the call just finished and adds those left over from earlier failures,
// skipping duplicates. A failed copy is logged and queued again rather than thrown, because the
// call itself is already booked and its reply must not turn into an error.
QCoro::Task<void> SandboxServer::writeChangedDocuments(QList<QPair<QString, QString>> documents)
{
    for (const QPair<QString, QString> &left : std::as_const(m_unwrittenDocuments)) {
        if (!documents.contains(left))
            documents.append(left);
    }
    // Emptied before the first await, so another call that runs in between does not send the same
    // leftovers. What fails again is put back below.
    m_unwrittenDocuments.clear();
    // The server may be destroyed while a write is awaited. The guarded pointer is tested after
    // each await before a member is touched.
    QPointer<SandboxServer> self(this);
    for (const QPair<QString, QString> &document : std::as_const(documents)) {
        try {
            co_await writeDocument(document.first, document.second);
        } catch (const CloudError &error) {
            if (!self)
                co_return;
            posWarning(lcSandbox).noquote()
                << "The document" << document.first + QLatin1Char('/') + document.second
                << "could not be written, tried again after the next call:" << error.message();
            // Another call may have queued the same document during the await.
            if (!m_unwrittenDocuments.contains(document))
                m_unwrittenDocuments.append(document);
        }
        if (!self)
            co_return;
    }
}

// Copies what is needed out of the request and hands it to the coroutine respond, which answers
// later. Returning true tells the base class that the request is taken care of, also when the
// connection was dropped.
bool SandboxServer::handleRequest(const QHttpServerRequest &request, QTcpSocket *socket)
{
    // Listening on 127.0.0.1 already keeps others out; a peer from elsewhere is dropped unanswered all the same.
    if (socket == nullptr || !socket->peerAddress().isLoopback()) {
        if (socket)
            socket->abort();
        return true;
    }
    // Shared, because the coroutine goes on after this method has returned and the original
    // request can no longer be relied on.
    auto in = std::make_shared<Request>();
    switch (request.method()) {
    case QHttpServerRequest::Method::Get:
        in->method = QStringLiteral("GET");
        break;
    case QHttpServerRequest::Method::Post:
        in->method = QStringLiteral("POST");
        break;
    case QHttpServerRequest::Method::Put:
        in->method = QStringLiteral("PUT");
        break;
    case QHttpServerRequest::Method::Patch:
        in->method = QStringLiteral("PATCH");
        break;
    case QHttpServerRequest::Method::Delete:
        in->method = QStringLiteral("DELETE");
        break;
    default:
        // Covers methods such as HEAD and OPTIONS. dispatch lets such a request through without a
        // JSON body, as it does a GET.
        in->method = QStringLiteral("OTHER");
        break;
    }
    // Split while still encoded and decoded piece by piece, so an encoded slash stays inside its
    // segment: /o/pics%2Fa.jpg gives "o" and "pics/a.jpg". Empty pieces are dropped, so leading,
    // doubled and trailing slashes make no difference.
    const QString path = request.url().path(QUrl::FullyEncoded);
    for (const QString &segment : path.split(QLatin1Char('/'), Qt::SkipEmptyParts))
        in->segments.append(QUrl::fromPercentEncoding(segment.toUtf8()));
    in->query = QUrlQuery(request.url().query(QUrl::FullyEncoded));
    // Header names are compared without regard to case, as HTTP requires. If one comes twice, the
    // later value stands.
    for (const auto &[name, value] : request.headers()) {
        if (name.compare("Authorization", Qt::CaseInsensitive) == 0)
            in->authorization = value;
        else if (name.compare("AuthorizationMode", Qt::CaseInsensitive) == 0)
            in->authorizationMode = value;
        else if (name.compare("Content-Type", Qt::CaseInsensitive) == 0)
            in->contentType = value;
        else if (name.compare("Idempotency-Key", Qt::CaseInsensitive) == 0)
            in->idempotencyKey = value;
    }
    in->rawBody = request.body();
    auto responder = std::make_shared<QHttpServerResponder>(makeResponder(request, socket));
    // The task is not awaited; it runs on by itself, and respond turns exceptions into replies
    // because nobody here could catch them.
    respond(std::move(in), std::move(responder), QPointer<QTcpSocket>(socket));
    return true;
}

// Stays empty because handleRequest returns true on every path, which leaves no request for the
// base class to pass on.
void SandboxServer::missingHandler(const QHttpServerRequest &, QTcpSocket *) {}

// Waits for dispatch and maps what it throws to a status: a refusal keeps its own, an unreadable
// record gives 422, bad JSON 400, a failing emulator 503 and anything else derived from
// std::exception 500. The general case has to stay last, or it could catch the others first.
QCoro::Task<void> SandboxServer::respond(std::shared_ptr<Request> in, std::shared_ptr<QHttpServerResponder> responder,
                                         QPointer<QTcpSocket> socket)
{
    QPointer<SandboxServer> self(this);
    Reply reply;
    try {
        reply = co_await dispatch(in);
    } catch (const Refusal &refusal) {
        reply = Reply::failure(refusal.status, QString::fromUtf8(refusal.what()));
    } catch (const RecordReadError &error) {
        reply = Reply::failure(422, QStringLiteral("The record is not valid: %1").arg(QString::fromUtf8(error.what())));
    } catch (const nlohmann::json::exception &error) {
        reply =
            Reply::failure(400, QStringLiteral("The request is not valid: %1").arg(QString::fromUtf8(error.what())));
    } catch (const CloudError &error) {
        posWarning(lcSandbox).noquote() << "The document database failed:" << error.message();
        reply = Reply::failure(503, QStringLiteral("The document database emulator is not answering"));
    } catch (const std::exception &error) {
        posWarning(lcSandbox).noquote() << "A request failed:" << error.what();
        reply = Reply::failure(500, QStringLiteral("The sandbox failed: %1").arg(QString::fromUtf8(error.what())));
    }
    if (reply.status >= 400)
        posDebug(lcSandbox).noquote() << "Refused with" << reply.status << QString::fromUtf8(reply.body.left(300));
    // Either the server or the client's connection may have gone during the await, and then there
    // is nobody to write to.
    if (!self || !socket)
        co_return;
    responder->writeStatusLine(static_cast<QHttpServerResponder::StatusCode>(reply.status));
    responder->writeHeader("Content-Type", reply.contentType);
    // The key echoed: the client then knows a refusal of its repeat means the first one was not booked either.
    if (in->keyHonoured)
        responder->writeHeader("Idempotency-Key", in->idempotencyKey);
    responder->writeHeader("Content-Length", QByteArray::number(reply.body.size()));
    responder->writeBody(reply.body);
}

// The first path segment picks the area, and an unknown one gives 404. Both "api" and "dedicated"
// lead to the same route table, which sees the path without that segment.
QCoro::Task<Reply> SandboxServer::dispatch(std::shared_ptr<Request> in)
{
    const QString area = in->segments.isEmpty() ? QString() : in->segments.first();
    if (area == QLatin1String("api") || area == QLatin1String("dedicated")) {
        // Checked before parsing, so an oversized body costs no parsing work.
        if (in->rawBody.size() > kMaxApiBodyBytes)
            refuse(413, QStringLiteral("The request is too large"));
        // A picture upload is a multipart form, which its route reads itself; every other body is a JSON object.
        const bool form = in->contentType.trimmed().startsWith("multipart/form-data");
        // A POST, PUT, PATCH or DELETE with an empty body counts as an empty object, so handlers
        // can look up keys without a null check. A GET without a body leaves it null; a GET that
        // has one is parsed like the rest.
        if (!form &&
            (!in->rawBody.isEmpty() || (in->method != QLatin1String("GET") && in->method != QLatin1String("OTHER")))) {
            const QByteArray &raw = in->rawBody;
            try {
                // Read as the application reads: nested no deeper than its own limit.
                in->body = raw.isEmpty() ? Json::object() : parseJson(std::string_view(raw.constData(), raw.size()));
            } catch (const JsonNestingError &) {
                refuse(400, QStringLiteral("The body is nested deeper than %1 levels").arg(kMaxJsonDepth));
            } catch (const nlohmann::json::exception &) {
                refuse(400, QStringLiteral("The body is not a JSON object"));
            }
            if (!in->body.is_object())
                refuse(400, QStringLiteral("The body is not a JSON object"));
        }
        // Method and path, and the body with every PIN, password and token masked; never the credential header.
        posDebug(lcSandbox).noquote() << in->method << QLatin1Char('/') + in->segments.join(QLatin1Char('/'));
        // Null here means a form upload or a request without a body, and there is nothing to log.
        if (!in->body.is_null())
            posDebug(lcSandbox).noquote() << "BODY:" << QString::fromStdString(masked(in->body).dump());
        co_return co_await api(in);
    }
    posDebug(lcSandbox).noquote() << in->method << QLatin1Char('/') + in->segments.join(QLatin1Char('/'));
    if (area == QLatin1String("storage"))
        co_return storage(*in);
    // Matches /crash/api/<project>/store whatever the project is; a trailing slash is gone by now.
    if (area == QLatin1String("crash") && in->method == QLatin1String("POST") && in->segments.size() == 4 &&
        in->segments[1] == QLatin1String("api") && in->segments[3] == QLatin1String("store")) {
        // Bad JSON comes back as a discarded value instead of an exception, so the reporter gets
        // the message below.
        const Json event = parseJsonOrDiscarded(std::string_view(in->rawBody.constData(), in->rawBody.size()));
        if (event.is_discarded() || !event.is_object())
            co_return Reply::failure(400, QStringLiteral("The event is not a JSON object"));
        // Kept for a look afterwards; the reporter has already taken credentials out of it.
        const QString id = QUuid::createUuid().toString(QUuid::Id128);
        m_store->put(QStringLiteral("CrashReport"), id, event);
        posInfo(lcSandbox).noquote() << "A crash report came in:" << in->rawBody.size() << "bytes, kept as" << id;
        co_return Reply::json(200, Json{{"id", text(id)}});
    }
    if (area == QLatin1String("updates") && in->method == QLatin1String("GET") && in->segments.size() == 2 &&
        in->segments[1] == QLatin1String("appcast.xml")) {
        // A feed without releases: the running version is always the newest.
        co_return Reply{200,
                        "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<rss version=\"2.0\" "
                        "xmlns:sparkle=\"http://www.andymatuschak.org/xml-namespaces/sparkle\">\n<channel>"
                        "<title>Sandbox updates</title></channel>\n</rss>\n",
                        "application/rss+xml"};
    }
    co_return Reply::failure(404, QStringLiteral("Nothing is served at this address"));
}

Reply SandboxServer::storage(const Request &in)
{
    // storage/b/<bucket>/o?name=<path> uploads; storage/b/<bucket>/o/<path> reads the object or its metadata.
    const QStringList &s = in.segments;
    if (s.size() < 4 || s[1] != QLatin1String("b") || s[3] != QLatin1String("o") || s[2].isEmpty())
        return Reply::failure(404, QStringLiteral("No such storage address"));
    const QString bucket = s[2];
    if (in.method == QLatin1String("POST") && s.size() == 4) {
        const QString name = queryValue(in.query, "name");
        if (name.isEmpty() || name.size() > 1024)
            return Reply::failure(400, QStringLiteral("The object needs a name"));
        if (in.rawBody.size() > kMaxStoredObjectBytes)
            return Reply::failure(413, QStringLiteral("The picture is too large"));
        const std::optional<QByteArray> bytes = uploadedBytes(in.rawBody, in.contentType);
        if (!bytes)
            return Reply::failure(400, QStringLiteral("The upload is not a multipart body"));
        const QString token = QUuid::createUuid().toString(QUuid::WithoutBraces);
        // The bytes are kept as base64 because a JSON string cannot hold arbitrary binary data;
        // this takes four characters for three bytes. The record's key is bucket and name
        // together, so equal names in two buckets do not collide.
        Json object{{"_id", text(bucket + QLatin1Char('/') + name)},
                    {"name", text(name)},
                    {"bucket", text(bucket)},
                    {"contentType", "image/jpeg"},
                    {"size", std::to_string(bytes->size())},
                    {"downloadTokens", text(token)},
                    {"data", bytes->toBase64().toStdString()}};
        m_store->put(QStringLiteral("StorageObject"), bucket + QLatin1Char('/') + name, object);
        // Taken out after storing, so the reply describes the object without sending the picture
        // back.
        object.erase("data");
        object.erase("_id");
        return Reply::json(200, object);
    }
    if (in.method == QLatin1String("GET") && s.size() >= 5) {
        // A name with slashes arrives either as one encoded segment or as several; joining from
        // the fifth segment on gives the same name in both cases.
        const QString name = s.mid(4).join(QLatin1Char('/'));
        const std::optional<Json> object =
            m_store->get(QStringLiteral("StorageObject"), bucket + QLatin1Char('/') + name);
        if (!object)
            return Reply::failure(404, QStringLiteral("No such object"));
        // With alt=media the bytes are sent, provided the token matches the one made at upload.
        // Without it the reply is the metadata, with the content and the store's own id removed.
        if (queryValue(in.query, "alt") == QLatin1String("media")) {
            if (queryValue(in.query, "token") != qtext(object->value("downloadTokens", Json())))
                return Reply::failure(403, QStringLiteral("The download token does not match"));
            return Reply{200, QByteArray::fromBase64(QByteArray::fromStdString(object->value("data", std::string()))),
                         QByteArray::fromStdString(object->value("contentType", std::string("image/jpeg")))};
        }
        Json metadata = *object;
        metadata.erase("data");
        metadata.erase("_id");
        return Reply::json(200, metadata);
    }
    return Reply::failure(404, QStringLiteral("No such storage address"));
}

// Asks the sign-in emulator which user a token belongs to and remembers a positive answer for a
// while. An empty result means not accepted, whether the token was refused, too long, or could not
// be checked.
QCoro::Task<QString> SandboxServer::verifyIdToken(QString idToken)
{
    if (idToken.isEmpty() || m_options.authHost.isEmpty() || idToken.size() > 8192)
        co_return QString();
    // The cache is keyed by a digest, so the map does not hold the tokens themselves.
    const QString key = digest(idToken);
    // An entry past its time is passed over, and a new successful lookup overwrites it.
    if (auto it = m_verifiedIdTokens.constFind(key); it != m_verifiedIdTokens.constEnd() && it->until > nowMs())
        co_return QString(it->uid);
    QNetworkRequest request{
        QUrl(QStringLiteral("http://%1/identitytoolkit.googleapis.com/v1/accounts:lookup?key=%2")
                 .arg(m_options.authHost, QString::fromLatin1(QUrl::toPercentEncoding(m_options.apiKey))))};
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    request.setTransferTimeout(cloud::kTransferTimeoutMs);
    const QByteArray body = QByteArray::fromStdString(Json{{"idToken", text(idToken)}}.dump());
    QString uid;
    try {
        const QByteArray reply =
            co_await cloud::finish(m_network->post(request, body), QStringLiteral("Sign-in emulator"));
        const Json users = Json::parse(reply.toStdString(), nullptr, false);
        if (users.is_object() && users.contains("users") && users["users"].is_array() && !users["users"].empty())
            uid = qtext(users["users"][0].value("localId", Json()));
    } catch (const CloudError &) {
        // A failed lookup is not remembered, so the next call with the same token asks again.
        uid.clear();
    }
    if (!uid.isEmpty()) {
        // Asked again after a while, so an expired token stops working here too.
        if (m_verifiedIdTokens.size() > 1000)
            m_verifiedIdTokens.clear();
        // Five minutes, or 300,000 ms. As the map is emptied once it holds more than 1000 entries,
        // it grows to 1001 at most.
        m_verifiedIdTokens.insert(key, VerifiedToken{uid, nowMs() + 5 * 60 * 1000});
    }
    co_return uid;
}

// The AuthorizationMode header decides how the token is read: "id_token" is checked with the
// emulator and gives an administrator, "jwt" is looked up in the store and gives a staff member
// with a terminal. A missing token, another mode or a failed check leaves the caller as nobody.
QCoro::Task<Caller> SandboxServer::identify(const Request &in)
{
    Caller caller;
    const QString token = QString::fromUtf8(in.authorization).trimmed();
    if (token.isEmpty())
        co_return caller;
    if (in.authorizationMode == "id_token") {
        const QString uid = co_await verifyIdToken(token);
        if (!uid.isEmpty()) {
            caller.kind = Caller::Kind::administrator;
            caller.uid = uid;
        }
    } else if (in.authorizationMode == "jwt") {
        if (const std::optional<IssuedToken> issued = m_store->token(token)) {
            caller.kind = Caller::Kind::staff;
            caller.staff = issued->staff;
            caller.terminal = issued->terminal;
        }
    }
    co_return caller;
}

// Carries the outcome of a call from the worker thread back to api. The list of changed documents
// stays empty for a refused, failed or repeated call, so nothing is copied to the emulator for
// those.
struct SandboxServer::Stored
{
    Reply reply;
    QList<QPair<QString, QString>> changed;
    std::exception_ptr error; // what the call threw, thrown again where it was awaited
    bool repeat = false;      // a repeat of a keyed posting, answered with the first one's reply
};

// Finds the route before asking who is calling, so an unknown path gives 404 even without a
// sign-in. A plain handler goes to a worker thread through runStored, and a coroutine handler runs
// here; both end in the same copying of changed documents.
QCoro::Task<Reply> SandboxServer::api(std::shared_ptr<Request> in)
{
    const QStringList path = in->segments.mid(1);
    QStringList args;
    const RouteTable::Route *route = m_routes->find(in->method, path, args);
    if (route == nullptr)
        co_return Reply::failure(
            404, QStringLiteral("The sandbox does not serve %1 /%2").arg(in->method, path.join(QLatin1Char('/'))));
    Caller caller;
    // Other routes run without identification, so their handlers see a caller of kind nobody.
    if (route->access == Access::signedIn) {
        caller = co_await identify(*in);
        if (caller.kind == Caller::Kind::nobody)
            co_return Reply::failure(403, QStringLiteral("Please sign in again"));
    }
    QPointer<SandboxServer> self(this);
    Reply reply;
    QList<QPair<QString, QString>> changed;
    if (const auto *sync = std::get_if<RouteTable::SyncHandler>(&route->handler)) {
        const RouteTable::SyncHandler handler = *sync;
        const std::optional<KeyedCall> keyed = m_honoursKeys ? keyedCall(*in) : std::nullopt;
        // Set before the handler runs, so respond can echo the key on a refusal or an error as
        // well as on success.
        in->keyHonoured = keyed.has_value();
        // Named before it is awaited: GCC 12 destroys a capturing lambda made inside a co_await twice.
        const auto work = [this, handler, in, caller, args, keyed] {
            return runStored(handler, in, caller, args, keyed);
        };
        QFuture<Stored> running = QtConcurrent::run(m_workers.get(), work);
        Stored stored = co_await running;
        // Thrown again on this side of the await, where respond can turn it into a reply.
        if (stored.error)
            std::rethrow_exception(stored.error);
        // Returns before the copying step: a repeat changed nothing, and the documents were dealt
        // with by the first call.
        if (stored.repeat) {
            posDebug(lcSandbox).noquote() << "A repeat of the posting" << QString::fromUtf8(in->idempotencyKey)
                                          << "answered with its first reply";
            co_return stored.reply;
        }
        if (!self)
            co_return stored.reply;
        reply = std::move(stored.reply);
        changed = std::move(stored.changed);
    } else {
        // Kept in this coroutine's frame because the handler holds a reference to it across its
        // own awaits.
        Call call{*this, *m_store, *in, caller, args, {}};
        const RouteTable::AsyncHandler handler = std::get<RouteTable::AsyncHandler>(route->handler);
        reply = co_await handler(call);
        if (!self)
            co_return reply;
        changed = call.changedDocuments;
    }
    // The reply waits for the copies, so a client that reads the document emulator straight
    // afterwards finds the change, unless a write failed and was queued.
    if (reply.status < 400)
        co_await writeChangedDocuments(changed);
    co_return reply;
}

// Lets a coroutine handler read the store without holding up the server's thread. The work runs in
// a reading transaction, without the writers' lock and without the second attempt that runStored
// makes on a conflict, so it is meant for reading alone. Whatever it throws is thrown again to the
// awaiting caller.
QCoro::Task<Reply> SandboxServer::readOnWorker(std::function<Reply(SandboxStore &)> work)
{
    struct Read
    {
        Reply reply;
        std::exception_ptr error;
    };
    // Named before it is awaited: GCC 12 destroys a capturing lambda made inside a co_await twice.
    const auto onWorker = [this, work = std::move(work)] {
        Read read;
        try {
            SandboxStore &store = workerStore();
            store.transaction([&] { read.reply = work(store); }, true);
        } catch (...) {
            read.error = std::current_exception();
        }
        return read;
    };
    QFuture<Read> running = QtConcurrent::run(m_workers.get(), onWorker);
    Read read = co_await running;
    if (read.error)
        std::rethrow_exception(read.error);
    co_return read.reply;
}

// Opens a connection to the same database file the first time a thread asks and returns that one
// from then on. The thread storage owns it and deletes it when the thread ends, so the reference
// must not be passed to another thread.
SandboxStore &SandboxServer::workerStore()
{
    if (!m_workerStores.hasLocalData())
        m_workerStores.setLocalData(new SandboxStore(m_store->fileName()));
    return *m_workerStores.localData();
}

// Runs a plain handler in one transaction on a worker and returns its outcome instead of throwing.
// The loop makes at most two passes: a GET starts without the lock, and if it meets a
// StoreConflict it runs once more as a writer. A conflict while writing is handed back as an
// error.
SandboxServer::Stored SandboxServer::runStored(Reply (*handler)(Call &), std::shared_ptr<Request> in, Caller caller,
                                               QStringList args, const std::optional<KeyedCall> &keyed)
{
    // A reply that refuses the call stores nothing, as a thrown refusal does.
    struct Refused
    {
        Reply reply;
    };
    // A reading call runs beside the others; should it write after another call wrote, it runs again in turn.
    bool reading = in->method == QLatin1String("GET");
    for (;;) {
        try {
            SandboxStore &store = workerStore();
            // Taken before the transaction starts, so writers wait here for their turn. It is
            // released when the try block is left, also by an exception, so the second pass does
            // not wait for itself.
            std::unique_ptr<QMutexLocker<QMutex>> turn;
            if (!reading)
                turn = std::make_unique<QMutexLocker<QMutex>>(&m_writers);
            // Made anew for each pass, so documents noted by an abandoned first attempt are not
            // reported as changed.
            Call call{*this, store, *in, caller, args, {}};
            Reply reply;
            bool repeat = false;
            store.transaction(
                [&] {
                    // A repeat of a keyed posting is answered with what the first one stored, and books nothing.
                    if (keyed) {
                        // Looked up in the same transaction that does the posting. If the same key
                        // is sent twice at once, the writers' lock makes the second wait, and it
                        // then finds the first one's reply.
                        if (std::optional<Reply> kept = replyForKey(store, *keyed)) {
                            reply = *kept;
                            repeat = true;
                            return;
                        }
                    }
                    reply = handler(call);
                    // Thrown to undo what the handler wrote before it refused, then caught below
                    // and returned as an ordinary reply. It also skips keepReply, so a refused
                    // posting sent again with its key is tried afresh.
                    if (reply.status >= 400)
                        throw Refused{reply};
                    if (keyed)
                        keepReply(store, *keyed, reply);
                },
                reading);
            if (repeat)
                return {std::move(reply), {}, nullptr, true};
            return {std::move(reply), std::move(call.changedDocuments), nullptr};
        } catch (const Refused &refused) {
            return {refused.reply, {}, nullptr};
        } catch (const StoreConflict &) {
            if (!reading)
                return {{}, {}, std::current_exception()};
            // The next pass takes the lock and a writing transaction, so the handler must be able
            // to run twice.
            reading = false;
        } catch (...) {
            // An exception cannot simply leave the worker as it is, so it is stored here and api
            // throws it again.
            return {{}, {}, std::current_exception()};
        }
    }
}

} // namespace pos::sandbox
