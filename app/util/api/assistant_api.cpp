/*
 * Prepares and sends questions to the assistant and uploads pictures, both on the dedicated
 * server. A caller narrows its conversation with assistantHistory and hands the result to
 * askAIAssistant, which neither filters nor shortens it. The question goes out as JSON through
 * _makeRequest; the upload is a multipart form with its credential in the query, so it makes its
 * own call and handles the credential, address, reply limit and status mapping itself.
 */
#include "util/api/assistant_api.h"

#include "model/json_read.h"
#include "platform/cloud_service.h"
#include "util/api/api_core.h"
#include "util/api/reply_limit.h"

#include <QHttpMultiPart>
#include <QHttpPart>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QScopeGuard>
#include <QStringConverter>
#include <QStringDecoder>

#include "model/json.h"
#include "util/logging.h"
#include <QCoroNetworkReply>

namespace pos::api {

namespace {

// The file name as browsers put it into a form part: a quote or a line break can't end the header value early.
QByteArray quotedFileName(const QString &fileName)
{
    // The name a"b.jpg comes back as "a%22b.jpg" with the outer quotes included, so the caller
    // adds none.
    QByteArray name = fileName.toUtf8();
    name.replace('"', "%22").replace('\r', "%0D").replace('\n', "%0A");
    return '"' + name + '"';
}

// The reply's text in the charset it names; JSON is UTF-8 when it names none or one that isn't known.
QString decodeReply(const QByteArray &contentType, const QByteArray &body)
{
    // The media type has no equals sign and is skipped; from application/json; charset="utf-8" the
    // second piece yields utf-8 once trimmed and unquoted.
    for (const QByteArray &parameter : contentType.split(';')) {
        const qsizetype eq = parameter.indexOf('=');
        if (eq < 0 || parameter.left(eq).trimmed().toLower() != "charset")
            continue;
        QByteArray charset = parameter.mid(eq + 1).trimmed();
        // A lone quote both starts and ends with one; the size check keeps it from being taken for
        // a pair.
        if (charset.size() >= 2 && charset.startsWith('"') && charset.endsWith('"'))
            charset = charset.mid(1, charset.size() - 2);
        if (const auto encoding = QStringConverter::encodingForName(charset.constData())) {
            QStringDecoder decoder(*encoding);
            return decoder(body);
        }
    }
    return QString::fromUtf8(body);
}

// An empty body gives null instead of an error, and JSON of any kind is accepted, not just an
// object. Both parser errors become ApiParseError with the status, so callers have one type to
// catch.
JsonValue decodeUploadReply(int statusCode, const QByteArray &contentType, const QByteArray &body)
{
    if (body.isEmpty())
        return {};
    try {
        return parseJson(decodeReply(contentType, body).toStdString());
    } catch (const JsonNestingError &error) {
        throw ApiParseError(statusCode, QStringLiteral("The server's reply (status %1) is %2")
                                            .arg(statusCode)
                                            .arg(QString::fromUtf8(error.what())));
    } catch (const Json::parse_error &error) {
        throw ApiParseError(statusCode, QStringLiteral("The server's reply (status %1) could not be read: %2")
                                            .arg(statusCode)
                                            .arg(QString::fromUtf8(error.what())));
    }
}

} // namespace

QList<AssistantTurn> assistantHistory(const QList<AssistantTurn> &conversation, const QString &question,
                                      const QString &placeholder)
{
    const QString asked = question.trimmed();
    const QString waiting = placeholder.trimmed();
    QList<AssistantTurn> kept;
    for (const AssistantTurn &turn : conversation) {
        const QString text = turn.content.trimmed();
        // Without the empty check, the default placeholder would match and drop every blank turn.
        if (!waiting.isEmpty() && text == waiting)
            continue;
        // The question travels in its own field, so a copy left in the history would be sent
        // twice. An assistant turn with the same text stays.
        if (turn.role == QLatin1String("user") && text == asked)
            continue;
        kept.append(turn);
    }
    // Cutting after the filters means dropped turns use up no place: of ten kept turns, the first
    // two go.
    if (kept.size() > kAssistantHistoryTurns)
        kept.remove(0, kept.size() - kAssistantHistoryTurns);
    return kept;
}

// A plain function, not a coroutine: the references are read before it returns the task, so
// callers may pass temporaries. A co_await added ahead of the body would end that.
QCoro::Task<ApiResponse> askAIAssistant(const QList<AssistantTurn> &history, const QString &question,
                                        const QString &storeId, const QString &timezone, const QString &mode)
{
    Json turns = Json::array();
    for (const AssistantTurn &turn : history) {
        Json item = Json::object();
        write::always(item, "role", turn.role);
        write::always(item, "content", turn.content);
        turns.push_back(std::move(item));
    }
    Json body = Json::object();
    write::always(body, "storeId", storeId);
    write::always(body, "question", question.trimmed());
    write::always(body, "timezone", timezone);
    body["conversationHistory"] = std::move(turns);
    write::always(body, "mode", mode);
    return _makeRequest(Request::post, QStringLiteral("chatbot/v4"), body, true);
}

// The parameters are taken by value because the coroutine suspends before it uses them; references
// could dangle by then.
QCoro::Task<ApiResponse> postUploadImage(QByteArray bytes, QString fileName)
{
    if (cloud::closingCalls())
        throw applicationClosing();
    const TokenPair credential = co_await _getToken();
    const QString path = QueryBuilder()
                             .add(QStringLiteral("authorization"), credential.token)
                             .add(QStringLiteral("authorizationMode"), credential.mode)
                             .appendTo(QStringLiteral("staffs/upload-image"));
    const QUrl url = getUrl(path, true);
    // The credential rides in the query, so the address is only ever logged masked.
    posDebug(lcApi).noquote() << enumQualified(Request::post) + QLatin1Char(' ') + maskedUrlForLog(url);

    QNetworkRequest request(url);
    prepareForReplyLimit(request);
    // Qt would otherwise follow redirects by itself. Here a 302 comes back as the reply and is
    // mapped as a failure.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);

    auto *form = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    QHttpPart image;
    image.setRawHeader("Content-Disposition", "form-data; name=\"image\"; filename=" + quotedFileName(fileName));
    image.setRawHeader("Content-Type", "image/jpeg");
    image.setBody(bytes);
    form->append(image);

    // A client of its own for the call, closed once the reply has been read.
    QNetworkAccessManager *manager = cloud::newCallManager();
    QNetworkReply *reply = manager->post(request, form);
    // Qt reads the form while sending, so it has to live as long as the reply; as its child it is
    // deleted along with it.
    form->setParent(reply);
    // Runs on every way out from here, the throws below included.
    const QScopeGuard<std::function<void()>> cleanup([reply, manager] {
        reply->deleteLater();
        manager->deleteLater();
    });
    const std::shared_ptr<ReplyBody> answer = readBodyWithinLimit(reply);
    co_await qCoro(reply).waitForFinished();
    // Tested before the network error, so an oversized reply is reported as such however the
    // transfer ended.
    if (answer->tooLarge)
        throw replyTooLarge();

    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // Qt reports an error for a 404 as well, so an error alone doesn't mean that no reply came.
    // Both tests are needed: a connection that drops midway can leave a valid status beside a
    // transport error.
    if (!status.isValid() || !carriesHttpStatus(reply->error()))
        throw ApiTransportError(static_cast<int>(reply->error()), reply->errorString());

    const int statusCode = status.toInt();
    ApiResponse response;
    // Decoding comes before the status mapping, so a 500 with an HTML body throws ApiParseError
    // instead of returning a failure.
    response.data = decodeUploadReply(statusCode, reply->rawHeader("Content-Type"), answer->bytes);
    if (statusCode == 200 || statusCode == 304) {
        response.status = ApiResponseStatus::success;
        response.message = successMessage();
    } else {
        response.status = ApiResponseStatus::failure;
        // The upload keeps the generic text for every failure, its reply's own text included.
        response.message = genericFailureMessage();
    }
    // isRefusal() depends on this: a 413 counts as a refusal even though its message is the
    // generic one.
    response.statusCode = statusCode;
    co_return response;
}

} // namespace pos::api
