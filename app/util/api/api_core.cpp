#include "util/api/api_core.h"
#include "util/api/posting.h"
#include "util/api/reply_limit.h"
#include "util/api/request_abort.h"

#include "config/build_config.h"
#include "platform/cloud_auth.h"
#include "platform/cloud_service.h"
#include "platform/crash_reporter.h"
#include "platform/preferences.h"
#include "platform/write_once.h"
#include "util/credential_keys.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QScopeGuard>
#include <QStringConverter>
#include <QStringDecoder>

#include <memory>
#include <optional>
#include <utility>

#include "model/json.h"
#include "model/json_element.h"
#include "util/logging.h"
#include <QCoroNetworkReply>

Q_LOGGING_CATEGORY(lcApi, "pos.api")

namespace pos {

ApiParseError::ApiParseError(int statusCode, const QString &reason)
    : std::runtime_error(reason.toStdString())
    , m_statusCode(statusCode)
{
}

ApiTransportError::ApiTransportError(int networkError, const QString &reason)
    : std::runtime_error(reason.toStdString())
    , m_networkError(networkError)
{
}

ApiPathValueError::ApiPathValueError(const QString &value)
    : std::invalid_argument((value.isEmpty()
                                 ? QStringLiteral("A request can't be sent with an empty path value")
                                 : QStringLiteral("A request can't be sent with the path value \"%1\"").arg(value))
                                .toStdString())
    , m_value(value)
{
}

namespace api {

namespace {

const QString kSuccess = QStringLiteral("Success");
const QString kGenericFailure = QStringLiteral("Something went wrong. Please try again.");

// A header value never carries a line break into the request. An empty value stays a (non-null) empty value:
// a null one would drop the header from the request.
QByteArray headerValue(const QString &text)
{
    QByteArray value = text.toUtf8();
    value.replace('\r', QByteArray()).replace('\n', QByteArray());
    if (value.isNull())
        value = QByteArray("");
    return value;
}

struct ContentType
{
    QByteArray mediaType; // lower case
    QByteArray charset;   // as given; empty when none
};

ContentType parseContentType(const QByteArray &header)
{
    ContentType result;
    const QList<QByteArray> parts = header.split(';');
    result.mediaType = parts.value(0).trimmed().toLower();
    for (qsizetype i = 1; i < parts.size(); ++i) {
        const QByteArray parameter = parts.at(i).trimmed();
        const qsizetype eq = parameter.indexOf('=');
        if (eq < 0 || parameter.left(eq).trimmed().toLower() != "charset")
            continue;
        QByteArray value = parameter.mid(eq + 1).trimmed();
        if (value.size() >= 2 && value.startsWith('"') && value.endsWith('"'))
            value = value.mid(1, value.size() - 2);
        result.charset = value;
    }
    return result;
}

bool isJsonMediaType(const QByteArray &mediaType)
{
    return mediaType == "application/json" || (mediaType.startsWith("application/") && mediaType.endsWith("+json"));
}

// The body as text in the charset its Content-Type names: UTF-8 for JSON that names none, Latin-1 for any other
// type that names none and for a charset that isn't known.
QString decodeBody(const QByteArray &contentType, const QByteArray &body)
{
    const ContentType type = parseContentType(contentType);
    if (!type.charset.isEmpty()) {
        if (const auto encoding = QStringConverter::encodingForName(type.charset.constData())) {
            QStringDecoder decoder(*encoding);
            return decoder(body);
        }
        return QString::fromLatin1(body);
    }
    if (isJsonMediaType(type.mediaType))
        return QString::fromUtf8(body);
    return QString::fromLatin1(body);
}

Json parseReplyObject(const HttpReply &reply)
{
    const std::string text = decodeBody(reply.contentType, reply.body).toStdString();
    Json value;
    try {
        value = parseJson(text);
    } catch (const JsonNestingError &error) {
        throw ApiParseError(reply.statusCode, QStringLiteral("The server's reply (status %1) is %2")
                                                  .arg(reply.statusCode)
                                                  .arg(QString::fromUtf8(error.what())));
    } catch (const Json::parse_error &error) {
        throw ApiParseError(reply.statusCode, QStringLiteral("The server's reply (status %1) could not be read: %2")
                                                  .arg(reply.statusCode)
                                                  .arg(QString::fromUtf8(error.what())));
    }
    if (!value.is_object())
        throw ApiParseError(
            reply.statusCode,
            QStringLiteral("The server's reply (status %1) is not a JSON object").arg(reply.statusCode));
    return value;
}

// Whether the body is read as UTF-8 as it came: JSON that names no charset, or any type that names UTF-8.
bool readsAsUtf8(const QByteArray &contentType)
{
    const ContentType type = parseContentType(contentType);
    if (type.charset.isEmpty())
        return isJsonMediaType(type.mediaType);
    return type.charset.compare("utf-8", Qt::CaseInsensitive) == 0;
}

// A succeeding reply's result read in place from its bytes (model/json_element.h): the records that read parsed
// text directly (a posted bundle, a page of products) take it without a JSON tree being built and freed, and
// anything else builds the tree from it when it first asks. Nothing when the reply is not that simple case (another
// charset, text that does not parse, is not valid UTF-8 or is not an object, the few texts simdjson reads
// differently): the tree path then reads it, and fails, exactly as before.
std::optional<JsonValue> resultInPlace(const HttpReply &reply)
{
    if (!readsAsUtf8(reply.contentType))
        return std::nullopt;
    std::shared_ptr<const ParsedJsonText> parsed;
    try {
        // What the body's buffer holds from its start (a copy shares the buffer, and gives the non-const access
        // QByteArray asks for): with room past the body's end, as the request leaves it, the text is parsed where it
        // lies.
        QByteArray body = reply.body;
        const auto readable = std::size_t(body.size() + body.data_ptr().freeSpaceAtEnd());
        parsed = std::make_shared<const ParsedJsonText>(std::string_view(body.constData(), body.size()), readable);
    } catch (const JsonNestingError &) {
        return std::nullopt;
    } catch (const Json::parse_error &) {
        return std::nullopt;
    }
    const JsonElement *root = parsed->root();
    if (root == nullptr || !root->is_object())
        return std::nullopt;
    // The root is read by a copy, as any shared element (its key index is its own).
    const JsonElement object(*root);
    const JsonElement *result = object.find("result");
    if (result == nullptr)
        return JsonValue();
    return JsonValue(std::move(parsed), *result);
}

// The backend's text: a string as it is, anything else (null or absent included) as its JSON text.
QString resultAsText(const Json &object)
{
    const auto it = object.find("result");
    if (it == object.end())
        return QStringLiteral("null");
    if (it->is_string())
        return QString::fromStdString(it->get<std::string>());
    return QString::fromStdString(it->dump(-1, ' ', false, Json::error_handler_t::replace));
}

QByteArray writeVerb(Request method)
{
    switch (method) {
    case Request::put:
        return QByteArrayLiteral("PUT");
    case Request::delete_:
        return QByteArrayLiteral("DELETE");
    case Request::patch:
        return QByteArrayLiteral("PATCH");
    case Request::get:
    case Request::post:
        break;
    }
    return QByteArrayLiteral("POST");
}

QString dumpJson(const Json &value)
{
    return QString::fromStdString(value.dump(-1, ' ', false, Json::error_handler_t::replace));
}

} // namespace

QCoro::Task<ApiResponse> _makeRequest(Request method, QString path, JsonValue body, bool useDedicatedServer)
{
    // The path's query is free text to the log, scrubbed as any other ("?pin=1234&store=s1").
    posDebug(lcApi).noquote() << enumQualified(method) + QLatin1Char(' ') + scrubCredentials(path);
    posDebug(lcApi).noquote() << QStringLiteral("BODY: ") + maskedBodyForLog(body);
    if (cloud::closingCalls())
        throw applicationClosing();
    // Read before the first wait: the posting that started this call set it only while starting it, and a read
    // started inside an AbortScope may be let go by its caller.
    const QString postingKey = method == Request::get ? QString() : currentPostingKey();
    const std::shared_ptr<RequestAbort> abandon = method == Request::get ? AbortScope::current() : nullptr;

    const TokenPair credential = co_await _getToken();
    if (abandon && abandon->isAborted())
        throw ApiRequestAborted();

    QNetworkRequest request(getUrl(path, useDedicatedServer));
    prepareForReplyLimit(request);
    // A redirect is a reply like any other (mapped by its status), and the credential never follows it elsewhere.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    const bool sendsBody = method != Request::get;
    for (const auto &[name, value] : _setHeaders(credential)) {
        // As the body is UTF-8, a request that carries one says so.
        request.setRawHeader(name, sendsBody && name == "Content-Type" ? value + "; charset=utf-8" : value);
    }
    if (!postingKey.isEmpty())
        request.setRawHeader("Idempotency-Key", headerValue(postingKey));
    const QByteArray payload = encodeJson(body).toUtf8();

    // A client of its own for each call, closed once the reply has been read; no time-out, no retry.
    QNetworkAccessManager *manager = cloud::newCallManager();
    QNetworkReply *reply = nullptr;
    switch (method) {
    case Request::get:
        reply = manager->get(request);
        break;
    case Request::post:
    case Request::put:
    case Request::delete_:
    case Request::patch:
        // A call that changes records goes out once: a connection closed before the answer ends it with a
        // transport error, never a second send behind the caller's back.
        reply = cloud::sendOnce(*manager, request, writeVerb(method), payload);
        break;
    }
    const QScopeGuard<std::function<void()>> cleanup([reply, manager] {
        // Deleted from the event loop: the reply is still inside its finished signal here.
        reply->deleteLater();
        manager->deleteLater();
    });
    // No time-out, but no reply without end either: a body past the limit is dropped as it arrives.
    const std::shared_ptr<ReplyBody> answer = readBodyWithinLimit(reply);
    if (abandon) {
        // Queued, so that the caller letting go never resumes its own coroutine from inside its call.
        QObject::connect(abandon.get(), &RequestAbort::aborted, reply, &QNetworkReply::abort, Qt::QueuedConnection);
    }
    co_await qCoro(reply).waitForFinished();
    if (abandon && abandon->isAborted())
        throw ApiRequestAborted();
    if (answer->tooLarge)
        throw replyTooLarge();

    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid() || !carriesHttpStatus(reply->error()))
        throw ApiTransportError(static_cast<int>(reply->error()), reply->errorString());

    if (!postingKey.isEmpty() && reply->rawHeader("Idempotency-Key") == headerValue(postingKey))
        noteKeyHonoured(postingKey);

    HttpReply received;
    received.statusCode = status.toInt();
    received.contentType = reply->rawHeader("Content-Type");
    received.body = std::move(answer->bytes);
    // Room past the end of a text reply, so that it is parsed where it lies rather than copied (it mostly has it
    // already, having grown as it came in).
    if (readsAsUtf8(received.contentType))
        received.body.reserve(received.body.size() + qsizetype(kJsonTextRoom));
    co_return _chechResponseStatus(received);
}

ApiResponse _chechResponseStatus(const HttpReply &reply)
{
    if (reply.statusCode == 200 || reply.statusCode == 304) {
        if (std::optional<JsonValue> result = resultInPlace(reply)) {
            ApiResponse response;
            response.status = ApiResponseStatus::success;
            response.message = kSuccess;
            response.data = std::move(*result);
            response.statusCode = reply.statusCode;
            return response;
        }
    }
    Json object = parseReplyObject(reply);
    ApiResponse response;
    switch (reply.statusCode) {
    case 200:
    case 304: {
        response.status = ApiResponseStatus::success;
        response.message = kSuccess;
        // A reply's result can be a few megabytes (a page of a report): move it, never copy it.
        const auto result = object.find("result");
        response.data = result == object.end() ? Json() : std::move(*result);
        break;
    }
    case 403:
    case 404:
    case 422:
        response.status = ApiResponseStatus::failure;
        response.message = resultAsText(object);
        response.data = std::move(object);
        break;
    default:
        response.status = ApiResponseStatus::failure;
        // Any other refusal (400, 409, ...) that says why shows what it says; a server fault still gets the generic
        // text.
        response.message = refusalMessage(reply.statusCode, object).value_or(kGenericFailure);
        response.data = std::move(object);
        break;
    }
    response.statusCode = reply.statusCode;
    return response;
}

HeaderList _setHeaders(const TokenPair &pair)
{
    return {
        {"Content-Type", "application/json"},
        {"Accept", "application/json"},
        {"Authorization", headerValue(pair.token)},
        {"AuthorizationMode", headerValue(pair.mode)},
    };
}

QUrl getUrl(const QString &path, bool useDedicatedServer)
{
    QString encoded = path;
    encoded.replace(QLatin1Char('#'), QLatin1String("%23"));
    const QString base = useDedicatedServer ? config::dedicatedServerUrl() : config::apiBaseUrl();
    return QUrl(base + encoded);
}

QCoro::Task<TokenPair> _getToken()
{
    CloudAuth &auth = CloudAuth::defaultInstance();
    co_await auth.waitUntilRestored();
    if (auth.currentUser()) {
        QString token;
        try {
            token = co_await auth.idToken(false);
        } catch (const std::exception &error) {
            posWarning(lcApi) << "No ID token for the signed-in user:" << error.what();
        }
        co_return TokenPair{token.isEmpty() ? QStringLiteral("Invalid Token") : token, QStringLiteral("id_token")};
    }
    // A secret store that can't be read is treated like one that holds no token: the call still goes out and the
    // backend refuses it, as for a signed-in user without a token.
    QString token;
    try {
        token = co_await Preferences().sessionStaffToken();
    } catch (const std::exception &error) {
        posWarning(lcApi) << "The staff token could not be read:" << error.what();
    }
    co_return TokenPair{token, QStringLiteral("jwt")};
}

QString successMessage()
{
    return kSuccess;
}

QString genericFailureMessage()
{
    return kGenericFailure;
}

std::optional<QString> refusalMessage(int statusCode, const Json &object)
{
    if (statusCode < 400 || statusCode > 499)
        return std::nullopt;
    if (!object.is_object())
        return std::nullopt;
    for (const char *key : {"result", "message"}) {
        const auto it = object.find(key);
        if (it != object.end() && it->is_string()) {
            const QString text = QString::fromStdString(it->get<std::string>());
            if (!text.trimmed().isEmpty())
                return text;
        }
    }
    return std::nullopt;
}

QString failureText(const ApiResponse &reply)
{
    return reply.message.isEmpty() ? kGenericFailure : reply.message;
}

std::shared_ptr<ReplyBody> readBodyWithinLimit(QNetworkReply *reply)
{
    return pos::readBodyWithinLimit(reply);
}

ApiTransportError applicationClosing()
{
    return ApiTransportError(static_cast<int>(QNetworkReply::OperationCanceledError),
                             QStringLiteral("The application is closing: the request was not sent"));
}

ApiTransportError replyTooLarge()
{
    return ApiTransportError(static_cast<int>(QNetworkReply::OperationCanceledError), cloud::replyTooLargeMessage());
}

bool carriesHttpStatus(QNetworkReply::NetworkError error)
{
    // QNetworkReply turns 4xx and 5xx replies into errors; every other error means no reply came, or it broke off.
    const int code = static_cast<int>(error);
    return code == 0 || (code >= 201 && code <= 299 && code != QNetworkReply::ContentReSendError) ||
           error == QNetworkReply::ProtocolInvalidOperationError || (code >= 401 && code <= 499);
}

QString encodeJson(const JsonValue &body)
{
    if (body.isNull())
        return QStringLiteral("{}");
    return dumpJson(body.get());
}

QString encodeComponent(const QString &value)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(value));
}

QString segment(const QString &value)
{
    if (value.isEmpty() || value == QLatin1String(".") || value == QLatin1String(".."))
        throw ApiPathValueError(value);
    return encodeComponent(value);
}

QueryBuilder &QueryBuilder::add(const QString &key, const QString &value)
{
    m_items.append(key + QLatin1Char('=') + encodeComponent(value));
    return *this;
}

QueryBuilder &QueryBuilder::add(const QString &key, const char *value)
{
    return add(key, QString::fromUtf8(value));
}

QueryBuilder &QueryBuilder::add(const QString &key, const std::optional<QString> &value)
{
    return add(key, value.value_or(QString()));
}

QueryBuilder &QueryBuilder::add(const QString &key, int value)
{
    return add(key, QString::number(value));
}

QueryBuilder &QueryBuilder::add(const QString &key, qint64 value)
{
    return add(key, QString::number(value));
}

QueryBuilder &QueryBuilder::add(const QString &key, bool value)
{
    return add(key, value ? QStringLiteral("true") : QStringLiteral("false"));
}

QString QueryBuilder::toString() const
{
    return m_items.join(QLatin1Char('&'));
}

QString QueryBuilder::appendTo(const QString &path) const
{
    if (m_items.isEmpty())
        return path;
    return path + QLatin1Char('?') + toString();
}

// One rule for the log and the crash reports: the values of credential keys are masked, and every text goes through
// the crash reports' scrubber (platform/crash_reporter.h).
bool isMaskedLogKey(std::string_view key)
{
    return isCredentialKey(key);
}

Json maskedForLog(const Json &value)
{
    if (value.is_object()) {
        Json masked = Json::object();
        for (auto it = value.begin(); it != value.end(); ++it)
            masked[it.key()] = isMaskedLogKey(it.key()) ? Json(std::string(kLogMask)) : maskedForLog(it.value());
        return masked;
    }
    if (value.is_array()) {
        // A pair whose first text names a credential (["Authorization", "Bearer abc"], ["pin", "4321"]): the rest is
        // its value, as in a crash report.
        const bool pair =
            !value.empty() && value.front().is_string() && isMaskedLogKey(value.front().get_ref<const std::string &>());
        Json masked = Json::array();
        for (const Json &item : value)
            masked.push_back(pair && !masked.empty() ? Json(std::string(kLogMask)) : maskedForLog(item));
        return masked;
    }
    // A text under any key is scrubbed as a crash report's is ("PIN 4321 rejected", "password=...").
    if (value.is_string())
        return scrubCredentials(QString::fromStdString(value.get<std::string>())).toStdString();
    return value;
}

QString maskedBodyForLog(const JsonValue &body)
{
    if (body.isNull())
        return encodeJson(body);
    return dumpJson(maskedForLog(body.get()));
}

QString maskedUrlForLog(const QUrl &url)
{
    QUrl masked(url);
    const QString mask = QString::fromLatin1(kLogMask.data(), static_cast<qsizetype>(kLogMask.size()));
    masked.setUserInfo(QString());
    if (masked.hasQuery()) {
        QStringList items = masked.query(QUrl::FullyEncoded).split(QLatin1Char('&'));
        for (QString &item : items) {
            const qsizetype eq = item.indexOf(QLatin1Char('='));
            const QString rawKey = eq < 0 ? item : item.left(eq);
            const QString key = QUrl::fromPercentEncoding(rawKey.toUtf8());
            if (key.compare(QLatin1String("authorization"), Qt::CaseInsensitive) == 0 ||
                isMaskedLogKey(key.toStdString()))
                item = rawKey + QLatin1Char('=') + mask;
        }
        masked.setQuery(items.join(QLatin1Char('&')), QUrl::StrictMode);
    }
    return masked.toString(QUrl::FullyEncoded);
}

} // namespace api

} // namespace pos
