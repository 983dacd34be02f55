#include "sandbox_server.h"

#include "loopback_printer.h"
#include "model/cart.h"
#include "model/customer.h"
#include "model/invoice.h"
#include "model/invoice_line.h"
#include "model/product/product_model.h"
#include "model/product_batch_model.h"
#include "model/record_read_error.h"
#include "model/sales_model_api.h"
#include "model/staff.h"
#include "model/store.h"
#include "model/terminal.h"
#include "platform/cloud_service.h"
#include "platform/document_database.h"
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
#include <QUrlQuery>
#include <QUuid>

#include "model/json.h"

#include <cmath>
#include <functional>

Q_LOGGING_CATEGORY(lcSandbox, "pos.sandbox")

namespace pos::sandbox {

using pos::Json;

namespace {

constexpr int kItemsPerPage = 20;
constexpr qsizetype kMaxStoredObjectBytes = 10 * 1024 * 1024;
const QString kDemoEmail = QStringLiteral("demo@example.com");
const QString kDemoPassword = QStringLiteral("demo-pass-1");

// A request the sandbox refuses: the status and the text the application shows.
class Refusal : public std::runtime_error
{
public:
    Refusal(int status, const QString &text)
        : std::runtime_error(text.toStdString())
        , status(status)
    {
    }
    int status;
};

[[noreturn]] void refuse(int status, const QString &text)
{
    throw Refusal(status, text);
}

qint64 nowMs()
{
    return QDateTime::currentMSecsSinceEpoch();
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

// The values no log line may show, at any depth: the keys of the one credential rule the request log uses.
Json masked(const Json &value)
{
    if (value.is_object()) {
        Json out = Json::object();
        for (auto it = value.begin(); it != value.end(); ++it)
            out[it.key()] = isCredentialKey(it.key()) ? Json("********") : masked(it.value());
        return out;
    }
    if (value.is_array()) {
        Json out = Json::array();
        for (const Json &element : value)
            out.push_back(masked(element));
        return out;
    }
    return value;
}

std::string text(const QString &value)
{
    return value.toStdString();
}

QString qtext(const Json &value)
{
    return value.is_string() ? QString::fromStdString(value.get<std::string>()) : QString();
}

// A text the body must hold.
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

// What a cash count comes to: the writer's keys ("1p" to "50p", "1" to "2000") or the reader's ("0.01" to "0.50").
double countTotal(const Json &count)
{
    static const struct
    {
        const char *writeKey;
        const char *readKey;
        double value;
    } denominations[] = {{"1p", "0.01", 0.01},   {"2p", "0.02", 0.02},  {"5p", "0.05", 0.05},  {"10p", "0.10", 0.10},
                         {"20p", "0.20", 0.20},  {"50p", "0.50", 0.50}, {"1", nullptr, 1},     {"2", nullptr, 2},
                         {"5", nullptr, 5},      {"10", nullptr, 10},   {"20", nullptr, 20},   {"50", nullptr, 50},
                         {"100", nullptr, 100},  {"200", nullptr, 200}, {"500", nullptr, 500}, {"1000", nullptr, 1000},
                         {"2000", nullptr, 2000}};
    double total = 0;
    for (const auto &d : denominations) {
        for (const char *key : {d.writeKey, d.readKey}) {
            if (key == nullptr)
                continue;
            auto it = count.find(key);
            if (it == count.end() || it->is_null())
                continue;
            if (!it->is_number() || !std::isfinite(it->get<double>()) || it->get<double>() < 0 ||
                it->get<double>() > 1e9)
                refuse(422,
                       QStringLiteral("The count of \"%1\" is not a number of coins or notes").arg(QLatin1String(key)));
            total += it->get<double>() * d.value;
        }
    }
    return std::round(total * 100) / 100;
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

QString queryValue(const QUrlQuery &query, const char *key)
{
    return query.queryItemValue(QString::fromLatin1(key), QUrl::FullyDecoded);
}

// One page of `records` as the listings send it: the page's list under `key`, and the page to ask for next.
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

// The part of a multipart body that follows the metadata part: the uploaded bytes.
std::optional<QByteArray> uploadedBytes(const QByteArray &body, const QByteArray &contentType)
{
    const qsizetype at = contentType.indexOf("boundary=");
    if (at < 0)
        return std::nullopt;
    QByteArray boundary = contentType.mid(at + 9).trimmed();
    if (boundary.startsWith('"') && boundary.endsWith('"') && boundary.size() >= 2)
        boundary = boundary.mid(1, boundary.size() - 2);
    if (boundary.isEmpty())
        return std::nullopt;
    const QByteArray marker = "--" + boundary;
    QList<QByteArray> parts;
    qsizetype from = body.indexOf(marker);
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
    QByteArray part = parts[1];
    const qsizetype headersEnd = part.indexOf("\r\n\r\n");
    if (headersEnd < 0)
        return std::nullopt;
    part = part.mid(headersEnd + 4);
    if (part.endsWith("\r\n"))
        part.chop(2);
    return part;
}

} // namespace

// One request as the handlers take it.
struct SandboxServer::Incoming
{
    QString method;
    QStringList segments; // the path's segments, each decoded
    QUrlQuery query;
    QByteArray authorization;
    QByteArray authorizationMode;
    QByteArray contentType;
    QByteArray rawBody;
    Json body; // the JSON body (an object), null when there is none
};

struct SandboxServer::Reply
{
    int status = 200;
    QByteArray body;
    QByteArray contentType = "application/json";

    static Reply json(int status, const Json &value)
    {
        return {status, QByteArray::fromStdString(value.dump()), "application/json"};
    }
    static Reply result(const Json &value) { return json(200, Json{{"result", value}}); }
    static Reply failure(int status, const QString &message)
    {
        return json(status, Json{{"result", message.toStdString()}});
    }
};

// Who calls: the signed-in administrator (an ID token the sign-in emulator knows) or a staff member on a terminal
// (a token this sandbox issued at the PIN login).
struct SandboxServer::Caller
{
    enum class Kind { nobody, administrator, staff };
    Kind kind = Kind::nobody;
    QString uid;
    QString staff;
    QString terminal;
};

SandboxOptions SandboxOptions::fromEnvironment()
{
    SandboxOptions options;
    options.databaseFile = defaultDatabaseFile();
    options.firestoreHost = qEnvironmentVariable("FIRESTORE_EMULATOR_HOST").trimmed();
    options.authHost = qEnvironmentVariable("FIREBASE_AUTH_EMULATOR_HOST").trimmed();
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

SandboxServer::SandboxServer(SandboxOptions options, QObject *parent)
    : QAbstractHttpServer(parent)
    , m_options(std::move(options))
    , m_network(std::make_unique<QNetworkAccessManager>())
{
}

SandboxServer::~SandboxServer() = default;

quint16 SandboxServer::printerPort() const
{
    return m_printer ? m_printer->port() : 0;
}

QString SandboxServer::baseUrl() const
{
    return QStringLiteral("http://127.0.0.1:%1/").arg(m_port);
}

QString SandboxServer::crashReportDsn() const
{
    return QStringLiteral("http://sandbox@127.0.0.1:%1/crash/1").arg(m_port);
}

QCoro::Task<void> SandboxServer::start()
{
    for (const QString &host : {m_options.firestoreHost, m_options.authHost}) {
        if (!host.isEmpty() && !isLoopbackHost(host))
            throw SandboxError(("The sandbox talks to loopback emulators only, not to " + host).toStdString());
    }
    try {
        m_store = std::make_unique<SandboxStore>(m_options.databaseFile);
        const QString printed = m_options.printerOutputDir.isEmpty()
                                    ? QFileInfo(m_options.databaseFile).absolutePath() + QStringLiteral("/printed")
                                    : m_options.printerOutputDir;
        m_printer = std::make_unique<LoopbackPrinter>(printed);
        if (m_printer->listen(m_options.printerPort) == 0)
            throw SandboxError("The loopback printer could not listen on 127.0.0.1");
        if (m_options.reset)
            m_store->clear();
        if (m_store->isEmpty())
            seed(*m_store, nowMs(), m_printer->port());
        else
            pointPrintersAt(*m_store, m_printer->port());
    } catch (const StoreError &error) {
        throw SandboxError(error.what());
    }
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
        co_await ensureAdministrator();
        co_await writeAllDocuments();
    } catch (const CloudError &error) {
        throw SandboxError(("The emulators refused the sandbox's start: " + error.message()).toStdString());
    }
    qCInfo(lcSandbox).noquote() << "Sandbox on" << baseUrl() << "with the printer on 127.0.0.1:" << printerPort();
}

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
        request.setTransferTimeout(cloud::kTransferTimeoutMs);
        return cloud::finish(m_network->post(request, payload), QStringLiteral("Sign-in emulator"));
    };
    const QString key = QStringLiteral("?key=") + QString::fromLatin1(QUrl::toPercentEncoding(m_options.apiKey));
    QByteArray reply;
    try {
        reply = co_await post(base + QStringLiteral("accounts:signUp") + key, body);
    } catch (const CloudError &error) {
        if (!error.message().contains(QLatin1String("EMAIL_EXISTS")))
            throw;
    }
    if (reply.isEmpty())
        reply = co_await post(base + QStringLiteral("accounts:signInWithPassword") + key, body);
    const Json account = Json::parse(reply.toStdString(), nullptr, false);
    const QString uid = account.is_object() ? qtext(account.value("localId", Json())) : QString();
    if (uid.isEmpty())
        throw SandboxError("The sign-in emulator gave the demo account no id");
    m_adminUid = uid;
    adoptAdministrator(*m_store, uid, m_options.adminEmail, nowMs());
}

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
            const QString id = qtext(record.value("_id", Json()));
            if (id.isEmpty())
                continue;
            co_await m_documents->setDocument(collection + QLatin1Char('/') + id, record);
        }
    }
}

QCoro::Task<void> SandboxServer::saveTerminal(QString terminalId, Json terminal)
{
    m_store->put(QStringLiteral("Terminal"), terminalId, terminal);
    co_await writeDocument(QStringLiteral("Terminal"), terminalId);
}

bool SandboxServer::handleRequest(const QHttpServerRequest &request, QTcpSocket *socket)
{
    // Listening on 127.0.0.1 already keeps others out; a peer from elsewhere is dropped unanswered all the same.
    if (socket == nullptr || !socket->peerAddress().isLoopback()) {
        if (socket)
            socket->abort();
        return true;
    }
    auto in = std::make_shared<Incoming>();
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
        in->method = QStringLiteral("OTHER");
        break;
    }
    const QString path = request.url().path(QUrl::FullyEncoded);
    for (const QString &segment : path.split(QLatin1Char('/'), Qt::SkipEmptyParts))
        in->segments.append(QUrl::fromPercentEncoding(segment.toUtf8()));
    in->query = QUrlQuery(request.url().query(QUrl::FullyEncoded));
    for (const auto &[name, value] : request.headers()) {
        if (name.compare("Authorization", Qt::CaseInsensitive) == 0)
            in->authorization = value;
        else if (name.compare("AuthorizationMode", Qt::CaseInsensitive) == 0)
            in->authorizationMode = value;
        else if (name.compare("Content-Type", Qt::CaseInsensitive) == 0)
            in->contentType = value;
    }
    in->rawBody = request.body();
    auto responder = std::make_shared<QHttpServerResponder>(makeResponder(request, socket));
    respond(std::move(in), std::move(responder), QPointer<QTcpSocket>(socket));
    return true;
}

void SandboxServer::missingHandler(const QHttpServerRequest &, QTcpSocket *) {}

QCoro::Task<void> SandboxServer::respond(std::shared_ptr<Incoming> in, std::shared_ptr<QHttpServerResponder> responder,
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
        qCWarning(lcSandbox).noquote() << "The document database failed:" << error.message();
        reply = Reply::failure(503, QStringLiteral("The document database emulator is not answering"));
    } catch (const std::exception &error) {
        qCWarning(lcSandbox).noquote() << "A request failed:" << error.what();
        reply = Reply::failure(500, QStringLiteral("The sandbox failed: %1").arg(QString::fromUtf8(error.what())));
    }
    if (!self || !socket)
        co_return;
    responder->writeStatusLine(static_cast<QHttpServerResponder::StatusCode>(reply.status));
    responder->writeHeader("Content-Type", reply.contentType);
    responder->writeHeader("Content-Length", QByteArray::number(reply.body.size()));
    responder->writeBody(reply.body);
}

QCoro::Task<SandboxServer::Reply> SandboxServer::dispatch(std::shared_ptr<Incoming> in)
{
    const QString area = in->segments.isEmpty() ? QString() : in->segments.first();
    if (area == QLatin1String("api") || area == QLatin1String("dedicated")) {
        if (!in->rawBody.isEmpty() || (in->method != QLatin1String("GET") && in->method != QLatin1String("OTHER"))) {
            const QByteArray &raw = in->rawBody;
            in->body = raw.isEmpty() ? Json::object() : Json::parse(raw.constBegin(), raw.constEnd(), nullptr, false);
            if (in->body.is_discarded() || !in->body.is_object())
                refuse(400, QStringLiteral("The body is not a JSON object"));
        }
        // Method and path, and the body with every PIN, password and token masked; never the credential header.
        qCDebug(lcSandbox).noquote() << in->method << QLatin1Char('/') + in->segments.join(QLatin1Char('/'));
        if (!in->body.is_null())
            qCDebug(lcSandbox).noquote() << "BODY:" << QString::fromStdString(masked(in->body).dump());
        co_return co_await api(in);
    }
    qCDebug(lcSandbox).noquote() << in->method << QLatin1Char('/') + in->segments.join(QLatin1Char('/'));
    if (area == QLatin1String("storage"))
        co_return storage(*in);
    if (area == QLatin1String("crash") && in->method == QLatin1String("POST") && in->segments.size() == 4 &&
        in->segments[1] == QLatin1String("api") && in->segments[3] == QLatin1String("store")) {
        const Json event = Json::parse(in->rawBody.constBegin(), in->rawBody.constEnd(), nullptr, false);
        if (event.is_discarded() || !event.is_object())
            co_return Reply::failure(400, QStringLiteral("The event is not a JSON object"));
        // Kept for a look afterwards; the reporter has already taken credentials out of it.
        const QString id = QUuid::createUuid().toString(QUuid::Id128);
        m_store->put(QStringLiteral("CrashReport"), id, event);
        qCInfo(lcSandbox).noquote() << "A crash report came in:" << in->rawBody.size() << "bytes, kept as" << id;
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

SandboxServer::Reply SandboxServer::storage(const Incoming &in)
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
        Json object{{"_id", text(bucket + QLatin1Char('/') + name)},
                    {"name", text(name)},
                    {"bucket", text(bucket)},
                    {"contentType", "image/jpeg"},
                    {"size", std::to_string(bytes->size())},
                    {"downloadTokens", text(token)},
                    {"data", bytes->toBase64().toStdString()}};
        m_store->put(QStringLiteral("StorageObject"), bucket + QLatin1Char('/') + name, object);
        object.erase("data");
        object.erase("_id");
        return Reply::json(200, object);
    }
    if (in.method == QLatin1String("GET") && s.size() >= 5) {
        const QString name = s.mid(4).join(QLatin1Char('/'));
        const std::optional<Json> object =
            m_store->get(QStringLiteral("StorageObject"), bucket + QLatin1Char('/') + name);
        if (!object)
            return Reply::failure(404, QStringLiteral("No such object"));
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

QCoro::Task<QString> SandboxServer::verifyIdToken(QString idToken)
{
    if (idToken.isEmpty() || m_options.authHost.isEmpty() || idToken.size() > 8192)
        co_return QString();
    const QString key = digest(idToken);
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
        uid.clear();
    }
    if (!uid.isEmpty()) {
        // Asked again after a while, so an expired token stops working here too.
        if (m_verifiedIdTokens.size() > 1000)
            m_verifiedIdTokens.clear();
        m_verifiedIdTokens.insert(key, VerifiedToken{uid, nowMs() + 5 * 60 * 1000});
    }
    co_return uid;
}

QCoro::Task<SandboxServer::Caller> SandboxServer::identify(const Incoming &in)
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

namespace {

// Whether the caller may see and change the store's records: its administrator, or staff of one of its terminals.
bool mayUseStore(SandboxStore &store, const SandboxServer::Caller &caller, const QString &storeId)
{
    using Kind = SandboxServer::Caller::Kind;
    if (storeId.isEmpty())
        return false;
    if (caller.kind == Kind::administrator) {
        const std::optional<Json> record = store.get(QStringLiteral("Store"), storeId);
        return record && textList(*record, "admin").contains(caller.uid);
    }
    if (caller.kind == Kind::staff) {
        const std::optional<Json> terminal = store.get(QStringLiteral("Terminal"), caller.terminal);
        return terminal && qtext(terminal->value("store", Json())) == storeId;
    }
    return false;
}

void requireStore(SandboxStore &store, const SandboxServer::Caller &caller, const QString &storeId)
{
    if (!mayUseStore(store, caller, storeId))
        refuse(403, QStringLiteral("You have no access to this store"));
}

struct Records
{
    SandboxStore &store;

    Json required(const QString &collection, const QString &id, const QString &what) const
    {
        if (id.isEmpty())
            refuse(404, QStringLiteral("No %1 was named").arg(what));
        std::optional<Json> record = store.get(collection, id);
        if (!record || record->value("deleted", false))
            refuse(404, QStringLiteral("No %1 with the id %2").arg(what, id));
        return *record;
    }

    // The record, once the caller may use the store it belongs to.
    Json ofCallersStore(const SandboxServer::Caller &caller, const QString &collection, const QString &id,
                        const QString &what) const
    {
        Json record = required(collection, id, what);
        requireStore(store, caller, qtext(record.value("store", Json())));
        return record;
    }

    // The terminal a call changes: its store's administrator may name any of the store's, staff only their own.
    Json callersTerminal(const SandboxServer::Caller &caller, const QString &terminalId) const
    {
        Json terminal = ofCallersStore(caller, QStringLiteral("Terminal"), terminalId, QStringLiteral("terminal"));
        if (caller.kind == SandboxServer::Caller::Kind::staff && caller.terminal != terminalId)
            refuse(403, QStringLiteral("You are not logged in to this terminal"));
        return terminal;
    }
};

// One page of the store's live records of `collection` that hold the request's "query" text under one of
// `searchKeys` (and pass `keep`), as the listings send them under `listKey`.
Json storeListing(SandboxStore &store, const SandboxServer::Caller &caller, const QString &storeId,
                  const QUrlQuery &query, const QString &collection, std::initializer_list<const char *> searchKeys,
                  const char *listKey, const std::function<bool(const Json &)> &keep = {})
{
    requireStore(store, caller, storeId);
    const QString search = queryValue(query, "query");
    const int page = pageOf(query);
    QList<Json> found;
    for (const Json &record : store.all(collection)) {
        if (qtext(record.value("store", Json())) == storeId && !record.value("deleted", false) &&
            (!keep || keep(record)) && containsText(record, search, searchKeys))
            found.append(record);
    }
    return pageOfRecords(found, page, listKey);
}

} // namespace

QCoro::Task<SandboxServer::Reply> SandboxServer::api(std::shared_ptr<Incoming> in)
{
    QStringList s = in->segments.mid(1);
    const QString &method = in->method;
    auto is = [&](const QString &m, std::initializer_list<const char *> pattern) {
        if (m != method || qsizetype(pattern.size()) != s.size())
            return false;
        qsizetype i = 0;
        for (const char *part : pattern) {
            if (qstrcmp(part, "*") != 0 && s[i] != QLatin1String(part))
                return false;
            if (qstrcmp(part, "*") == 0 && s[i].isEmpty())
                return false;
            ++i;
        }
        return true;
    };
    const QString GET = QStringLiteral("GET"), PUT = QStringLiteral("PUT"), POST = QStringLiteral("POST");

    // The staff PIN login is the one call made without a credential: the PIN is it.
    if (is(PUT, {"login", "terminal", "*"}))
        co_return co_await loginTerminal(*in, s[2]);

    const Caller caller = co_await identify(*in);
    if (caller.kind == Caller::Kind::nobody)
        co_return Reply::failure(403, QStringLiteral("Please sign in again"));
    Records records{*m_store};

    if (is(POST, {"login"}))
        co_return co_await adminLogin(*in, caller);
    if (is(PUT, {"users", "profile"}))
        co_return co_await createProfile(*in, caller);

    if (is(GET, {"terminals"}))
        co_return Reply::result(storeListing(*m_store, caller, queryValue(in->query, "store"), in->query,
                                             QStringLiteral("Terminal"), {"name"}, "terminals"));
    if (is(GET, {"terminals", "detail", "*"}))
        co_return Reply::result(
            records.ofCallersStore(caller, QStringLiteral("Terminal"), s[2], QStringLiteral("terminal")));
    if (is(PUT, {"terminals", "setup", "*"}))
        co_return co_await setupTerminal(*in, caller, s[2]);
    if (is(PUT, {"terminals", "unlink", "*"}))
        co_return co_await unlinkTerminal(*in, caller, s[2]);
    if (is(PUT, {"terminals", "unlock", "*"}))
        co_return co_await unlockTerminal(*in, caller, s[2]);
    for (const char *action : {"open", "close", "till-to-safe", "safe-to-till"}) {
        if (is(PUT, {"terminals", action, "*"}))
            co_return co_await till(*in, caller, QString::fromLatin1(action), s[2]);
    }
    if (is(PUT, {"logout", "terminal", "*"}))
        co_return co_await logoutTerminal(*in, caller, s[2]);

    if (is(GET, {"products"})) {
        const QString category = queryValue(in->query, "category");
        const bool inStockOnly = queryValue(in->query, "productStatus") == QLatin1String("inStock");
        co_return Reply::result(storeListing(
            *m_store, caller, queryValue(in->query, "store"), in->query, QStringLiteral("Product"),
            {"name", "eanOrUpc", "barcode", "description"}, "products", [&category, inStockOnly](const Json &product) {
                return (category.isEmpty() || textList(product, "categories").contains(category)) &&
                       (!inStockOnly || product.value("remainingStock", 0.0) > 0);
            }));
    }
    if (is(GET, {"products", "autocomplete"})) {
        const Json page = storeListing(*m_store, caller, queryValue(in->query, "store"), in->query,
                                       QStringLiteral("Product"), {"name", "eanOrUpc", "barcode"}, "products");
        co_return Reply::result(page.value("products", Json::array()));
    }
    if (is(GET, {"products", "scan", "*", "*"})) {
        const QString storeId = s[2];
        const QString code = s[3];
        requireStore(*m_store, caller, storeId);
        const QString prefix = qtext(
            records.required(QStringLiteral("Store"), storeId, QStringLiteral("store")).value("barcodeSuffix", Json()));
        for (const Json &batchJson : m_store->all(QStringLiteral("ProductBatch"))) {
            if (qtext(batchJson.value("store", Json())) != storeId || batchJson.value("deleted", false))
                continue;
            const ProductBatchModel batch = ProductBatchModel::fromJson(batchJson);
            std::optional<qsizetype> unit;
            bool matches = batch.barcode.compare(code, Qt::CaseInsensitive) == 0 ||
                           batch.skuCode(prefix).compare(code, Qt::CaseInsensitive) == 0;
            for (qsizetype i = 0; !matches && i < batch.serialNumberIndexes.size(); ++i) {
                if (batch.serialNumberIndexes[i] == code ||
                    batch.unitSkuCode(prefix, i).compare(code, Qt::CaseInsensitive) == 0) {
                    matches = true;
                    unit = i;
                }
            }
            if (!matches)
                continue;
            const std::optional<Json> product =
                m_store->get(QStringLiteral("Product"), batch.product.value_or(QString()));
            Json scan = Json::object();
            scan["barcode"] = text(code);
            scan["resultType"] = "SKU";
            scan["product"] = product ? *product : Json();
            scan["productBatch"] = batchJson;
            if (unit) {
                scan["serialNumberSelected"] = text(batch.serialNumberIndexes[*unit]);
                scan["serialNumberIndex"] = int(*unit);
            }
            co_return Reply::result(scan);
        }
        for (const Json &product : m_store->all(QStringLiteral("Product"))) {
            if (qtext(product.value("store", Json())) != storeId || product.value("deleted", false))
                continue;
            const QString ean = qtext(product.value("eanOrUpc", Json()));
            const QString barcode = qtext(product.value("barcode", Json()));
            if ((!ean.isEmpty() && ean == code) || (!barcode.isEmpty() && barcode == code)) {
                Json scan{{"barcode", text(code)}, {"resultType", "PRODUCT"}, {"product", product}};
                co_return Reply::result(scan);
            }
        }
        co_return Reply::failure(404, QStringLiteral("No product found for %1").arg(code));
    }
    if (is(GET, {"product", "batch", "in-stock", "*"})) {
        (void)records.ofCallersStore(caller, QStringLiteral("Product"), s[3], QStringLiteral("product"));
        Json batches = Json::array();
        for (const Json &batch : m_store->all(QStringLiteral("ProductBatch"))) {
            if (qtext(batch.value("product", Json())) == s[3] && !batch.value("deleted", false) &&
                ProductBatchModel::fromJson(batch).getAvailableToSale().toDouble() > 0)
                batches.push_back(batch);
        }
        co_return Reply::result(batches);
    }
    if (is(GET, {"categories", "trending"})) {
        // The store's categories; with filterAvailability only those holding a product in stock.
        const QString storeId = queryValue(in->query, "store");
        const bool availableOnly = queryValue(in->query, "filterAvailability") == QLatin1String("true");
        QStringList stocked;
        for (const Json &product : m_store->all(QStringLiteral("Product"))) {
            if (qtext(product.value("store", Json())) == storeId && !product.value("deleted", false) &&
                product.value("remainingStock", 0.0) > 0)
                stocked.append(textList(product, "categories"));
        }
        co_return Reply::result(storeListing(*m_store, caller, storeId, in->query, QStringLiteral("Category"), {"name"},
                                             "categories", [&](const Json &category) {
                                                 return !availableOnly ||
                                                        stocked.contains(qtext(category.value("_id", Json())));
                                             }));
    }
    if (is(GET, {"categories"}))
        co_return Reply::result(storeListing(*m_store, caller, queryValue(in->query, "store"), in->query,
                                             QStringLiteral("Category"), {"name"}, "categories"));
    if (is(GET, {"categories", "*"}))
        co_return Reply::result(
            records.ofCallersStore(caller, QStringLiteral("Category"), s[1], QStringLiteral("category")));
    if (is(GET, {"customers"}))
        co_return Reply::result(storeListing(*m_store, caller, queryValue(in->query, "store"), in->query,
                                             QStringLiteral("Customer"),
                                             {"firstName", "lastName", "name", "email", "phone"}, "customers"));
    if (is(GET, {"customers", "detail", "*"}))
        co_return Reply::result(
            records.ofCallersStore(caller, QStringLiteral("Customer"), s[2], QStringLiteral("customer")));
    if (is(GET, {"products", "offer", "available", "*"})) {
        requireStore(*m_store, caller, s[3]);
        Json offers = Json::array();
        const qint64 now = nowMs();
        for (const Json &offer : m_store->all(QStringLiteral("Offer"))) {
            if (qtext(offer.value("storeId", Json())) == s[3] && offer.value("status", "") == "active" &&
                offer.value("startsAt", qint64(0)) <= now && now < offer.value("endsAt", qint64(0)))
                offers.push_back(offer);
        }
        co_return Reply::result(offers);
    }
    if (is(POST, {"sales", "v3"}))
        co_return co_await postSales(*in, caller);

    if (is(POST, {"cart", "pause"})) {
        Json cart = in->body;
        const QString storeId = qtext(cart.value("store", Json()));
        requireStore(*m_store, caller, storeId);
        const QString id = QStringLiteral("cart-%1").arg(m_store->next(QStringLiteral("cart")));
        cart["_id"] = text(id);
        cart.erase("id");
        if (!cart.contains("createdOn") || !cart["createdOn"].is_number_integer() || cart["createdOn"] == 0)
            cart["createdOn"] = nowMs();
        (void)CartModel::fromJson(cart);
        m_store->put(QStringLiteral("PausedCart"), id, cart);
        co_return Reply::result(nullptr);
    }
    if (is(GET, {"cart", "*"})) {
        const QString type = queryValue(in->query, "type");
        co_return Reply::result(storeListing(
            *m_store, caller, s[1], in->query, QStringLiteral("PausedCart"),
            {"reference", "notes", "staff", "terminal", "customer"}, "carts", [&type](const Json &cart) {
                return type.isEmpty() || type == QLatin1String("All") || qtext(cart.value("type", Json())) == type;
            }));
    }
    if (is(PUT, {"cart", "resume", "*"})) {
        (void)records.ofCallersStore(caller, QStringLiteral("PausedCart"), s[2], QStringLiteral("paused cart"));
        m_store->remove(QStringLiteral("PausedCart"), s[2]);
        co_return Reply::result(nullptr);
    }

    co_return Reply::failure(404,
                             QStringLiteral("The sandbox does not serve %1 /%2").arg(method, s.join(QLatin1Char('/'))));
}

QCoro::Task<SandboxServer::Reply> SandboxServer::adminLogin(const Incoming &in, const Caller &caller)
{
    if (caller.kind != Caller::Kind::administrator)
        co_return Reply::failure(403, QStringLiteral("Sign in to the administration first"));
    const QString idToken = requiredText(in.body, "idToken");
    const QString uid = co_await verifyIdToken(idToken);
    if (uid != caller.uid)
        co_return Reply::failure(403, QStringLiteral("The ID token does not belong to the signed-in user"));
    if (!m_store->get(QStringLiteral("User"), uid)) {
        // A newly registered user: the application asks for the profile next.
        Json user{
            {"_id", text(uid)},        {"username", ""},
            {"verified", false},       {"location", {{"type", "Point"}, {"coordinates", {-122.389977, 37.615223}}}},
            {"profileCreated", false}, {"usernameCreated", false},
            {"created", nowMs()}};
        m_store->put(QStringLiteral("User"), uid, user);
    }
    Json user = *m_store->get(QStringLiteral("User"), uid);
    user["lastLoggedIn"] = nowMs();
    m_store->put(QStringLiteral("User"), uid, user);
    co_await writeDocument(QStringLiteral("User"), uid);
    co_return Reply::result(nullptr);
}

QCoro::Task<SandboxServer::Reply> SandboxServer::createProfile(const Incoming &in, const Caller &caller)
{
    if (caller.kind != Caller::Kind::administrator)
        co_return Reply::failure(403, QStringLiteral("Sign in to the administration first"));
    std::optional<Json> user = m_store->get(QStringLiteral("User"), caller.uid);
    if (!user)
        co_return Reply::failure(404, QStringLiteral("No profile to complete: sign in again"));
    const QString username = requiredText(in.body, "username").trimmed();
    if (username.isEmpty())
        co_return Reply::failure(422, QStringLiteral("The username is empty"));
    (*user)["username"] = text(username);
    (*user)["name"] = text(requiredText(in.body, "name").trimmed());
    (*user)["image"] = text(requiredText(in.body, "image").trimmed());
    if (in.body.contains("gender") && in.body["gender"].is_number_integer())
        (*user)["gender"] = in.body["gender"];
    if (in.body.contains("dob") && in.body["dob"].is_number_integer())
        (*user)["dob"] = in.body["dob"];
    (*user)["profileCreated"] = true;
    (*user)["usernameCreated"] = true;
    m_store->put(QStringLiteral("User"), caller.uid, *user);
    co_await writeDocument(QStringLiteral("User"), caller.uid);
    co_return Reply::result(nullptr);
}

QCoro::Task<SandboxServer::Reply> SandboxServer::setupTerminal(const Incoming &in, const Caller &caller,
                                                               QString terminalId)
{
    if (caller.kind != Caller::Kind::administrator)
        co_return Reply::failure(403, QStringLiteral("Only the store's administrator can set a terminal up"));
    Records records{*m_store};
    Json terminal = records.ofCallersStore(caller, QStringLiteral("Terminal"), terminalId, QStringLiteral("terminal"));
    const double total = countTotal(requiredObject(in.body, "startingBalanceInfo"));
    const QString deviceId = requiredText(in.body, "deviceId");
    if (deviceId.trimmed().isEmpty())
        co_return Reply::failure(422, QStringLiteral("The device id is empty"));
    const qint64 now = nowMs();
    terminal["setup"] = true;
    terminal["deviceId"] = text(deviceId);
    terminal["deviceInfo"] = Json::object();
    terminal["setupTime"] = now;
    terminal["setupBy"] = text(caller.uid);
    // The set-up count opens the till.
    terminal["lock"] = false;
    terminal["timeout"] = false;
    terminal["startingBalance"] = total;
    terminal["cashInTill"] = total;
    terminal["startTime"] = now;
    terminal["inUseBy"] = "";
    terminal["inUse"] = false;
    terminal["updatedOn"] = now;
    co_await saveTerminal(terminalId, terminal);
    co_return Reply::result(terminal);
}

QCoro::Task<SandboxServer::Reply> SandboxServer::unlinkTerminal(const Incoming &in, const Caller &caller,
                                                                QString terminalId)
{
    Json terminal = Records{*m_store}.callersTerminal(caller, terminalId);
    const double total = countTotal(requiredObject(in.body, "closingBalanceInfo"));
    const qint64 now = nowMs();
    const QString staff = qtext(terminal.value("inUseBy", Json()));
    if (!staff.isEmpty())
        m_store->revokeTokens(staff, terminalId);
    terminal["setup"] = false;
    terminal["deviceId"] = nullptr;
    terminal["setupTime"] = nullptr;
    terminal["lock"] = true;
    terminal["closingBalance"] = total;
    terminal["cashInTill"] = 0.0;
    terminal["closeTime"] = now;
    terminal["inUseBy"] = "";
    terminal["inUse"] = false;
    terminal["updatedOn"] = now;
    co_await saveTerminal(terminalId, terminal);
    co_return Reply::result(nullptr);
}

QCoro::Task<SandboxServer::Reply> SandboxServer::loginTerminal(const Incoming &in, QString terminalId)
{
    Records records{*m_store};
    Json terminal = records.required(QStringLiteral("Terminal"), terminalId, QStringLiteral("terminal"));
    if (!terminal.value("setup", false))
        co_return Reply::failure(422, QStringLiteral("The terminal is not set up"));
    const QString staffId = requiredText(in.body, "inUseBy");
    const QString pin = requiredText(in.body, "password");
    const std::optional<Json> staff = m_store->get(QStringLiteral("Staff"), staffId);
    if (!staff || staff->value("deleted", false) || staff->value("blocked", false) ||
        qtext(staff->value("store", Json())) != qtext(terminal.value("store", Json())))
        co_return Reply::failure(404, QStringLiteral("No such staff member in this store"));
    if (!secretMatches(pin, qtext(staff->value("password", Json()))))
        co_return Reply::failure(403, QStringLiteral("Incorrect PIN"));
    const QString previous = qtext(terminal.value("inUseBy", Json()));
    if (!previous.isEmpty())
        m_store->revokeTokens(previous, terminalId);
    const QString token = randomToken();
    m_store->saveToken(token, IssuedToken{staffId, terminalId});
    const qint64 now = nowMs();
    terminal["inUseBy"] = text(staffId);
    terminal["inUse"] = true;
    terminal["timeout"] = false;
    terminal["shiftStartTime"] = now;
    terminal["inUseStartTime"] = now;
    terminal["updatedOn"] = now;
    co_await saveTerminal(terminalId, terminal);
    co_return Reply::result(Json{{"token", text(token)}});
}

QCoro::Task<SandboxServer::Reply> SandboxServer::unlockTerminal(const Incoming &in, const Caller &caller,
                                                                QString terminalId)
{
    Records records{*m_store};
    Json terminal = records.required(QStringLiteral("Terminal"), terminalId, QStringLiteral("terminal"));
    if (caller.kind != Caller::Kind::staff || caller.terminal != terminalId ||
        caller.staff != qtext(terminal.value("inUseBy", Json())))
        co_return Reply::failure(403, QStringLiteral("You are not logged in to this terminal"));
    const QString pin = requiredText(in.body, "password");
    const Json staff = records.required(QStringLiteral("Staff"), caller.staff, QStringLiteral("staff member"));
    if (!secretMatches(pin, qtext(staff.value("password", Json()))))
        co_return Reply::failure(403, QStringLiteral("Incorrect PIN"));
    terminal["timeout"] = false;
    terminal["updatedOn"] = nowMs();
    co_await saveTerminal(terminalId, terminal);
    co_return Reply::result(nullptr);
}

QCoro::Task<SandboxServer::Reply> SandboxServer::logoutTerminal(const Incoming &in, const Caller &caller,
                                                                QString terminalId)
{
    Json terminal = Records{*m_store}.callersTerminal(caller, terminalId);
    const QString staffId = requiredText(in.body, "inUseBy");
    if (staffId != qtext(terminal.value("inUseBy", Json())))
        co_return Reply::failure(422, QStringLiteral("This staff member is not logged in to the terminal"));
    m_store->revokeTokens(staffId, terminalId);
    terminal["inUseBy"] = "";
    terminal["inUse"] = false;
    terminal["inUseEndTime"] = nowMs();
    terminal["shiftEndTime"] = nowMs();
    co_await saveTerminal(terminalId, terminal);
    co_return Reply::result(nullptr);
}

QCoro::Task<SandboxServer::Reply> SandboxServer::till(const Incoming &in, const Caller &caller, QString action,
                                                      QString terminalId)
{
    Records records{*m_store};
    Json terminal = records.required(QStringLiteral("Terminal"), terminalId, QStringLiteral("terminal"));
    if (caller.kind != Caller::Kind::staff || caller.terminal != terminalId)
        co_return Reply::failure(403, QStringLiteral("You are not logged in to this terminal"));
    if (requiredText(in.body, "staff") != caller.staff)
        co_return Reply::failure(403, QStringLiteral("The till can only be counted by the staff member logged in"));
    const bool locked = terminal.value("lock", true);
    const double inTill = terminal.value("cashInTill", 0.0);
    const qint64 now = nowMs();
    if (action == QLatin1String("open")) {
        if (!locked)
            co_return Reply::failure(422, QStringLiteral("The till is already open"));
        const double total = countTotal(requiredObject(in.body, "startingBalanceInfo"));
        terminal["lock"] = false;
        terminal["startingBalance"] = total;
        terminal["cashInTill"] = total;
        terminal["startTime"] = now;
    } else if (action == QLatin1String("close")) {
        if (locked)
            co_return Reply::failure(422, QStringLiteral("The till is already closed"));
        const double total = countTotal(requiredObject(in.body, "closingBalanceInfo"));
        terminal["lock"] = true;
        terminal["closingBalance"] = total;
        terminal["cashInTill"] = 0.0;
        terminal["closeTime"] = now;
    } else {
        if (locked)
            co_return Reply::failure(422, QStringLiteral("The till is closed"));
        const double total = countTotal(requiredObject(in.body, "depositInfo"));
        (void)requiredText(in.body, "notes");
        if (action == QLatin1String("till-to-safe")) {
            if (total > inTill + 0.005)
                co_return Reply::failure(422, QStringLiteral("There is not that much cash in the till"));
            terminal["cashInTill"] = std::round((inTill - total) * 100) / 100;
        } else {
            terminal["cashInTill"] = std::round((inTill + total) * 100) / 100;
        }
    }
    terminal["updatedOn"] = now;
    co_await saveTerminal(terminalId, terminal);
    co_return Reply::result(nullptr);
}

QCoro::Task<SandboxServer::Reply> SandboxServer::postSales(const Incoming &in, const Caller &caller)
{
    if (caller.kind != Caller::Kind::staff)
        co_return Reply::failure(403, QStringLiteral("Sales are posted from a terminal by its staff member"));
    const Json &cartJson = requiredObject(in.body, "data");
    const CartModel cart = CartModel::fromJson(cartJson);
    if (cart.terminal != caller.terminal || cart.staff != caller.staff)
        co_return Reply::failure(403, QStringLiteral("The cart belongs to another terminal or staff member"));
    requireStore(*m_store, caller, cart.store);
    if (cart.items.isEmpty())
        co_return Reply::failure(422, QStringLiteral("The cart is empty"));
    Records records{*m_store};
    const Json storeJson = records.required(QStringLiteral("Store"), cart.store, QStringLiteral("store"));
    const StoreModel store = StoreModel::fromJson(storeJson);
    const double scale = std::pow(10.0, std::clamp(store.decimal, 0, 6));
    const auto round = [scale](double amount) { return std::round(amount * scale) / scale; };
    Json terminalJson = records.required(QStringLiteral("Terminal"), cart.terminal, QStringLiteral("terminal"));
    if (terminalJson.value("lock", true))
        co_return Reply::failure(422, QStringLiteral("The till is closed"));

    // Check every line against the stock first, so a refused sale changes nothing.
    struct Line
    {
        CartItemModel item;
        ProductBatchModel batch;
        ProductModel product;
        double quantity;
    };
    QList<Line> lines;
    double subtotal = 0;
    for (auto it = cart.items.begin(); it != cart.items.end(); ++it) {
        const CartItemModel &item = it->second;
        if (!item.productBatch || item.productBatch->id.isEmpty())
            co_return Reply::failure(422, QStringLiteral("A line has no batch"));
        const ProductBatchModel batch = ProductBatchModel::fromJson(
            records.required(QStringLiteral("ProductBatch"), item.productBatch->id, QStringLiteral("batch")));
        if (batch.store != cart.store)
            co_return Reply::failure(422, QStringLiteral("%1 is not stocked in this store").arg(batch.name));
        const ProductModel product = ProductModel::fromJson(
            records.required(QStringLiteral("Product"), batch.product.value_or(QString()), QStringLiteral("product")));
        const double quantity = item.quantity.toDouble();
        if (!std::isfinite(quantity) || quantity <= 0)
            co_return Reply::failure(422, QStringLiteral("The quantity of %1 is not valid").arg(batch.name));
        if (product.enableSerialNumber) {
            if (item.sn.size() != qsizetype(quantity) || double(item.sn.size()) != quantity)
                co_return Reply::failure(422, QStringLiteral("Pick one serial number per unit of %1").arg(batch.name));
            for (const QString &serial : item.sn) {
                if (!batch.isSerialNumberSellable(serial))
                    co_return Reply::failure(422, QStringLiteral("Serial number %1 is not available").arg(serial));
            }
        }
        for (const Line &earlier : lines) {
            if (earlier.batch.id == batch.id)
                co_return Reply::failure(422, QStringLiteral("The batch of %1 is on two lines").arg(batch.name));
        }
        if (product.enableStock && batch.getAvailableToSale().toDouble() + 1e-9 < quantity)
            co_return Reply::failure(422, QStringLiteral("Not enough stock of %1").arg(batch.name));
        subtotal += batch.price * quantity;
        lines.append({item, batch, product, quantity});
    }
    double offers = 0;
    for (const AppliedOfferModel &offer : cart.appliedOffers.value_or(QList<AppliedOfferModel>()))
        offers += offer.amount.toDouble();
    double adjustments = 0;
    for (const FeeOrDiscountModel &entry : cart.feeOrDiscount) {
        const double amount =
            entry.amountType == DiscountFeeAmountType::percentage ? subtotal * entry.amount / 100 : entry.amount;
        adjustments += entry.discountType == DiscountFeeType::fee ? amount : -amount;
    }
    const double total = round(subtotal - offers + adjustments);
    double paid = 0;
    double cash = 0;
    Json payments = Json::object();
    for (auto it = cart.paymentMethods.begin(); it != cart.paymentMethods.end(); ++it) {
        const double amount = it->second.toDouble();
        if (!std::isfinite(amount) || amount < 0)
            co_return Reply::failure(422, QStringLiteral("The payment by %1 is not valid").arg(it->first));
        paid += amount;
        if (it->first == QLatin1String("Cash"))
            cash += amount;
        payments[text(it->first)] = amount;
    }
    if (round(total - paid) > 0)
        co_return Reply::failure(422, QStringLiteral("The sale is not paid in full"));
    const double change = round(paid - total);

    const qint64 now = nowMs();
    const int number = int(m_store->next(QStringLiteral("invoiceNumber"), 1001));
    InvoiceModel invoice;
    invoice.id = QStringLiteral("inv-%1").arg(number);
    invoice.number = number;
    invoice.store = cart.store;
    invoice.customer = cart.customer;
    invoice.type = QStringLiteral("Sales");
    invoice.location = cart.location;
    invoice.channel = cart.channel;
    invoice.reference = cart.reference;
    invoice.notes = cart.notes;
    invoice.staff = cart.staff;
    invoice.terminal = cart.terminal;
    invoice.totalPaid = round(paid - change);
    invoice.totalBalance = -change;
    invoice.totalPriceBeforeAdjustments = round(subtotal - offers);
    invoice.totalPrice = total;
    invoice.paymentMethods = payments;
    invoice.feeOrDiscount = cart.feeOrDiscount;
    invoice.createdOn = now;
    invoice.updatedOn = now;
    invoice.createdBy = cart.staff;
    invoice.env = QStringLiteral("productionRelease");
    invoice.reverseTax = store.reverseTax;
    invoice.returned = false;
    invoice.deleted = false;
    invoice.blocked = false;
    invoice.synced = true;

    SalesModelAPI bundle;
    m_store->transaction([&] {
        for (Line &line : lines) {
            ProductBatchModel &batch = line.batch;
            batch.remainingStock -= line.quantity;
            batch.availableStock = Number(batch.getAvailableToSale().toDouble() - line.quantity);
            batch.itemsSold = batch.itemsSold.value_or(0) + line.quantity;
            for (const QString &serial : line.item.sn) {
                batch.serialNumberRemaining.removeAll(serial);
                batch.serialNumberAvailable.removeAll(serial);
            }
            batch.updatedOn = now;
            m_store->put(QStringLiteral("ProductBatch"), batch.id, batch.toJson());

            Json productJson = *m_store->get(QStringLiteral("Product"), line.product.id);
            productJson["remainingStock"] = productJson.value("remainingStock", 0.0) - line.quantity;
            m_store->put(QStringLiteral("Product"), line.product.id, productJson);

            SaleModel sale;
            sale.id = QStringLiteral("sale-%1-%2").arg(number).arg(bundle.sales.size() + 1);
            sale.name = batch.name;
            sale.invoice = invoice.id;
            sale.store = cart.store;
            sale.eanOrUpc = batch.eanOrUpc;
            sale.condition = batch.condition;
            sale.batchId = QString::number(batch.batchId);
            sale.categories = batch.categories;
            sale.quantitySold = line.quantity;
            sale.costPrice = batch.costPrice;
            sale.totalCostPrice = batch.costPrice * line.quantity;
            sale.price = batch.price;
            sale.soldValue = batch.price;
            sale.totalSoldValue = round(batch.price * line.quantity);
            sale.vat = batch.vat;
            sale.barcode = batch.barcode;
            sale.product = batch.product;
            sale.productBatch = batch.id;
            sale.staff = cart.staff;
            sale.terminal = cart.terminal;
            sale.customer = cart.customer;
            sale.createdOn = now;
            sale.serialNumberSold = line.item.sn;
            sale.serialNumberRemaining = batch.serialNumberRemaining;
            sale.enablePartialQuantity = batch.enablePartialQuantity;
            sale.returned = false;
            invoice.totalCostPrice += sale.totalCostPrice;
            invoice.totalBasePrice += sale.totalSoldValue;
            bundle.sales.append(sale);
            bundle.productBatches.append(batch);
        }
        invoice.totalCostPrice = round(invoice.totalCostPrice);
        m_store->put(QStringLiteral("Invoice"), invoice.id, invoice.toJson());
        terminalJson["cashInTill"] = round(terminalJson.value("cashInTill", 0.0) + cash - change);
        terminalJson["updatedOn"] = now;
        m_store->put(QStringLiteral("Terminal"), cart.terminal, terminalJson);
    });
    co_await writeDocument(QStringLiteral("Terminal"), cart.terminal);

    bundle.invoice = invoice;
    bundle.staff = StaffModel::fromJson(records.required(QStringLiteral("Staff"), cart.staff, QStringLiteral("staff")));
    bundle.terminal = TerminalModel::fromJson(terminalJson);
    if (cart.customer && !cart.customer->isEmpty()) {
        if (const std::optional<Json> customer = m_store->get(QStringLiteral("Customer"), *cart.customer))
            bundle.customer = CustomerModel::fromJson(*customer);
    }
    // The bundle's writer leaves out what only the backend adds: the touched batches and this payment.
    Json reply = bundle.toJson();
    Json batches = Json::array();
    for (const ProductBatchModel &batch : std::as_const(bundle.productBatches))
        batches.push_back(batch.toJson());
    reply["productBatches"] = batches;
    reply["paymentMethods"] = payments;
    reply["totalPaid"] = invoice.totalPaid;
    reply["totalBalance"] = invoice.totalBalance;
    qCInfo(lcSandbox).noquote() << "Invoice" << number << "posted:" << lines.size() << "lines," << total
                                << store.currencyCode;
    co_return Reply::result(reply);
}

} // namespace pos::sandbox
