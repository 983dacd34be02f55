#pragma once

// The one road to the backend: every endpoint operation builds a path (with its query) and a body, and hands them
// to _makeRequest, which adds the caller's credential, sends the call and maps the reply to an ApiResponse.
//
// The core has no time-out, no retry and no queue on purpose: a checkout the backend did book must never be sent
// twice because a client gave up waiting. Whatever the transport or the reply parser throws reaches the caller.

#include "util/api/api_response.h"

#include <QByteArray>
#include <QList>
#include <QLoggingCategory>
#include <QNetworkReply>
#include <QPair>
#include <QString>
#include <QUrl>

#include "model/json_fwd.h"
#include <QCoroTask>

#include <optional>
#include <string_view>

Q_DECLARE_LOGGING_CATEGORY(lcApi)

namespace pos::api {

// The credential of a call and its kind: "id_token" (a signed-in cloud user) or "jwt" (the staff token).
struct TokenPair
{
    QString token;
    QString mode;

    bool operator==(const TokenPair &) const = default;
};

// What the mapper needs of an HTTP reply.
struct HttpReply
{
    int statusCode = 0;
    QByteArray contentType; // the Content-Type header as received; empty when absent
    QByteArray body;
};

using HeaderList = QList<QPair<QByteArray, QByteArray>>;

// Sends one call. `body` is a JSON object or null (null sends "{}" on every method but GET, which sends none).
QCoro::Task<ApiResponse> _makeRequest(Request method, QString path, JsonValue body = {},
                                      bool useDedicatedServer = false);

// Maps a reply: 200 and 304 succeed with the object's "result"; 403, 404 and 422 fail with the backend's text;
// every other status fails with the generic text. Throws ApiParseError when the body is not a JSON object.
ApiResponse _chechResponseStatus(const HttpReply &reply);

// The four headers of every call, in order: Content-Type, Accept, Authorization, AuthorizationMode.
HeaderList _setHeaders(const TokenPair &pair);

// The base address (the dedicated server's when the flag is set) followed by the path; a "#" left in the path is
// sent as "%23". Paths never begin with "/".
QUrl getUrl(const QString &path, bool useDedicatedServer = false);

// The signed-in cloud user's ID token, else the stored staff token; read afresh at every call.
QCoro::Task<TokenPair> _getToken();

// The texts of the status mapping, for the one operation that maps its reply itself (the image upload).
QString successMessage();
QString genericFailureMessage();
// The text a refusal (a 4xx reply) gives for itself: the reply object's "result", else its "message", when that is
// a text that is not blank; none for any other status or reply.
std::optional<QString> refusalMessage(int statusCode, const Json &reply);
// A failed reply's message to show: the generic text when the backend sent an empty one.
QString failureText(const ApiResponse &reply);
// Whether a reply's network error still carries an HTTP status (a 4xx or 5xx reply) rather than no reply at all.
bool carriesHttpStatus(QNetworkReply::NetworkError error);

// The body's JSON text; null gives "{}".
QString encodeJson(const JsonValue &body);

// A value for a path segment or a query value: letters, digits and - _ . ~ stay, everything else becomes the
// percent-encoded bytes of its UTF-8 form (a space is %20).
QString encodeComponent(const QString &value);
// One path segment of a request, encoded so. Throws ApiPathValueError, before anything is sent, for an empty, "."
// or ".." value: the first would merge two segments and Qt would drop the other two (even percent-encoded).
QString segment(const QString &value);

// A query in the order the keys are added. Keys are written as given; values are percent-encoded; a missing value
// is sent as "key=".
class QueryBuilder
{
public:
    QueryBuilder &add(const QString &key, const QString &value);
    QueryBuilder &add(const QString &key, const char *value);
    QueryBuilder &add(const QString &key, const std::optional<QString> &value);
    QueryBuilder &add(const QString &key, int value);
    QueryBuilder &add(const QString &key, qint64 value);
    QueryBuilder &add(const QString &key, bool value);

    // "a=1&b=" (no leading "?"); empty when nothing was added.
    QString toString() const;
    // The path followed by "?" and the query; the path alone when nothing was added.
    QString appendTo(const QString &path) const;

private:
    QStringList m_items;
};

// Log masking. The values of every credential key (util/credential_keys.h: "password", "pin", "staffPin",
// "idToken", any token, secret or API key, the bank and card keys), whatever their type, never reach the log, at
// any depth.
inline constexpr std::string_view kLogMask = "********";
bool isMaskedLogKey(std::string_view key);
Json maskedForLog(const Json &value);
QString maskedBodyForLog(const JsonValue &body);
// An address for the log with its credential query values ("authorization" and the masked keys) masked and its
// user-info removed. Browser links carry the credential in the query, so they are never logged whole.
QString maskedUrlForLog(const QUrl &url);

} // namespace pos::api
