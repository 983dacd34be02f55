/*
 * Signs users in over REST and holds one session in memory, with a copy in the secret store. Calls
 * go through post(), which turns a reply into a JSON object or a CloudAuthError. A sign-in passes
 * from signInWith() to begin(), which sets the session, tells subscribers and persists it;
 * signOut() undoes this through end() and forget(). idToken() renews the token when needed, and
 * the calls that need a token get it there. Coroutines may outlive the object or the session, so
 * after a wait they check a QPointer, and m_generation where an answer belongs to one session.
 */
#include "platform/cloud_auth_rest.h"

#include "config/build_config.h"
#include "platform/cloud_service.h"
#include "platform/write_once.h"
#include "util/toast.h"

#include <QDateTime>
#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QScopeGuard>
#include <QUrl>

#include "model/json.h"
#include "util/logging.h"
#include <QCoroNetworkReply>
#include <QCoroSignal>

Q_LOGGING_CATEGORY(lcCloudAuth, "pos.cloudauth")

namespace pos {

namespace {

// An ID token this close to its expiry is renewed before it is handed out.
constexpr qint64 kRenewMarginMs = 5 * 60 * 1000;
// Stands in when a reply gives no usable lifetime, see lifetimeSeconds().
constexpr qint64 kDefaultLifetimeSeconds = 3600;

const QString kGenericRefusal = QStringLiteral("The sign-in service refused the request.");
const QString kCredentialGone =
    QStringLiteral("The user's credential is no longer valid. The user must sign in again.");

QUrl serviceUrl(const QString &service)
{
    const QString key = config::value(config::Setting::POS_FIREBASE_API_KEY);
    if (key.isEmpty())
        throw CloudAuthError(QStringLiteral("missing-api-key"),
                             QStringLiteral("Cloud sign-in is not set up in this build (it has no API key)."));
    const QString emulator = qEnvironmentVariable("FIREBASE_AUTH_EMULATOR_HOST").trimmed();
    QUrl url(emulator.isEmpty() ? QStringLiteral("https://") + service
                                : QStringLiteral("http://") + emulator + QLatin1Char('/') + service);
    // Encoding the key first keeps it one query value: "a&b" goes out as key=a%26b instead of
    // starting a second parameter.
    url.setQuery(QStringLiteral("key=") + QString::fromLatin1(QUrl::toPercentEncoding(key)), QUrl::StrictMode);
    return url;
}

QUrl identityUrl(const QString &method)
{
    return serviceUrl(QStringLiteral("identitytoolkit.googleapis.com/v1/") + method);
}

QUrl tokenUrl()
{
    return serviceUrl(QStringLiteral("securetoken.googleapis.com/v1/token"));
}

// A missing field and one that is not a string both come back empty, so callers need only test for
// empty text. A lifetime sent as a JSON number therefore counts as missing.
QString textOf(const Json &object, const char *key)
{
    const auto it = object.find(key);
    if (it == object.end() || !it->is_string())
        return {};
    return QString::fromStdString(it->get<std::string>());
}

std::string utf8(const QString &text)
{
    return text.toStdString();
}

// Request bodies are built outside the coroutines (GCC 12 can't keep braced JSON lists in a coroutine frame).
Json credentialsBody(const QString &email, const QString &password)
{
    return Json{{"email", utf8(email)}, {"password", utf8(password)}, {"returnSecureToken", true}};
}

// `key` names the field that says who the mail is for: "email" for a password reset, "idToken" for
// a verification.
Json oobBody(const char *requestType, const char *key, const QString &value)
{
    Json body = Json::object();
    body["requestType"] = requestType;
    body[key] = utf8(value);
    return body;
}

Json idTokenBody(const QString &idToken)
{
    Json body = Json::object();
    body["idToken"] = utf8(idToken);
    return body;
}

// The ID token and its expiry are left out, so a restored session starts without a token and a
// renewal alone changes nothing here unless the refresh token changed.
Json keptSessionBody(const CloudUser &user, const QString &refreshToken)
{
    return Json{{"uid", utf8(user.uid)},
                {"email", utf8(user.email)},
                {"emailVerified", user.emailVerified},
                {"refreshToken", utf8(refreshToken)}};
}

// The service's error code ("WEAK_PASSWORD : Password should be ...") as the error a caller sees.
CloudAuthError refusal(const QString &serverMessage)
{
    // For "WEAK_PASSWORD : Too short" the separator is at 13: the code is the first 13 characters
    // and the detail starts at 16. Without a separator the whole message is the code.
    const qsizetype colon = serverMessage.indexOf(QLatin1String(" : "));
    const QString code = (colon < 0 ? serverMessage : serverMessage.left(colon)).trimmed();
    const QString detail = colon < 0 ? QString() : serverMessage.mid(colon + 3).trimmed();
    struct Known
    {
        const char *server;
        const char *code;
        // Null stands for kCredentialGone.
        const char *text;
    };
    static const Known known[] = {
        {"EMAIL_NOT_FOUND", "user-not-found",
         "There is no user record corresponding to this identifier. The user may have been deleted."},
        {"USER_NOT_FOUND", "user-not-found",
         "There is no user record corresponding to this identifier. The user may have been deleted."},
        {"INVALID_PASSWORD", "wrong-password", "The password is invalid or the user does not have a password."},
        {"INVALID_LOGIN_CREDENTIALS", "invalid-credential",
         "The supplied auth credential is incorrect, malformed or has expired."},
        {"USER_DISABLED", "user-disabled", "The user account has been disabled by an administrator."},
        {"EMAIL_EXISTS", "email-already-in-use", "The email address is already in use by another account."},
        {"INVALID_EMAIL", "invalid-email", "The email address is badly formatted."},
        {"MISSING_EMAIL", "invalid-email", "The email address is badly formatted."},
        {"WEAK_PASSWORD", "weak-password", "The password must be 6 characters long or more."},
        {"MISSING_PASSWORD", "missing-password", "A password is required."},
        {"TOO_MANY_ATTEMPTS_TRY_LATER", "too-many-requests",
         "We have blocked all requests from this device due to unusual activity. Try again later."},
        {"TOKEN_EXPIRED", "user-token-expired", nullptr},
        {"CREDENTIAL_TOO_OLD_LOGIN_AGAIN", "user-token-expired", nullptr},
        {"INVALID_REFRESH_TOKEN", "invalid-user-token", nullptr},
        {"INVALID_ID_TOKEN", "invalid-user-token", nullptr},
        {"OPERATION_NOT_ALLOWED", "operation-not-allowed",
         "Signing in with e-mail and password is not enabled for this project."},
        {"PASSWORD_LOGIN_DISABLED", "operation-not-allowed",
         "Signing in with e-mail and password is not enabled for this project."},
    };
    for (const Known &k : known) {
        if (code == QLatin1String(k.server)) {
            QString text = k.text ? QString::fromLatin1(k.text) : kCredentialGone;
            // The service's own explanation replaces the fixed text here, because the table can't
            // know which password rule was broken.
            if (code == QLatin1String("WEAK_PASSWORD") && !detail.isEmpty())
                text = detail;
            return CloudAuthError(QString::fromLatin1(k.code), text);
        }
    }
    // This refusal is recognised by its wording, so it is tried after the exact codes. What
    // matches neither goes to the user as the service wrote it, under "internal-error".
    if (serverMessage.contains(QLatin1String("API key"), Qt::CaseInsensitive))
        return CloudAuthError(QStringLiteral("invalid-api-key"),
                              QStringLiteral("The sign-in service refused this build's API key."));
    return CloudAuthError(QStringLiteral("internal-error"), serverMessage.isEmpty() ? kGenericRefusal : serverMessage);
}

// Codes after which the kept credential is of no further use: the user is signed out.
bool isCredentialGone(const QString &code)
{
    // A network error is not among these, so being offline leaves the user signed in. idToken() is
    // the caller that acts on this; a "user-not-found" from a sign-in or a password reset does not
    // end the current session.
    return code == QLatin1String("user-token-expired") || code == QLatin1String("invalid-user-token") ||
           code == QLatin1String("user-disabled") || code == QLatin1String("user-not-found");
}

// Replies that carry an HTTP status; everything else means no reply came.
bool isHttpStatusError(QNetworkReply::NetworkError error)
{
    // Qt groups its error numbers: 201 to 299 for content errors (HTTP 404 and the like) and 401
    // to 499 for server errors. HTTP 400 arrives as ProtocolInvalidOperationError, outside both
    // ranges, and has to be let through because its body carries the reason for the refusal.
    const int code = static_cast<int>(error);
    return code == 0 || (code >= 201 && code <= 299 && code != QNetworkReply::ContentReSendError) ||
           error == QNetworkReply::ProtocolInvalidOperationError || (code >= 401 && code <= 499);
}

// One call to the service: the reply object of a 200, else the service's refusal as a CloudAuthError.
// `creates` for a call that makes something (an account, an e-mail sent): it goes out once, a lost answer ending
// it with a network error; a sign-in or a token refresh may be sent again by the transport.
QCoro::Task<Json> post(QUrl url, QByteArray contentType, QByteArray body, bool creates = false)
{
    QNetworkAccessManager *manager = cloud::newCallManager();
    QNetworkRequest request(url);
    prepareForReplyLimit(request);
    request.setHeader(QNetworkRequest::ContentTypeHeader, contentType);
    QNetworkReply *reply = creates ? cloud::sendOnce(*manager, request, "POST", body) : manager->post(request, body);
    // Runs on every way out, exceptions included. Deletion is deferred because the coroutine may
    // be resumed from the reply's own signal, where deleting the sender at once would be unsafe.
    const auto cleanup = qScopeGuard([reply, manager] {
        reply->deleteLater();
        manager->deleteLater();
    });
    // Set up before the wait, since the body is taken from `answer` afterwards and not read from
    // the reply.
    const std::shared_ptr<ReplyBody> answer = cloud::readBodyWithinLimit(reply);
    co_await qCoro(reply).waitForFinished();
    if (answer->tooLarge)
        throw CloudAuthError(QStringLiteral("network-request-failed"), cloud::replyTooLargeMessage());

    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // A status alone is not enough: a connection that breaks after the headers has a valid 200 but
    // a transport error, and its body may be cut short.
    if (!status.isValid() || !isHttpStatusError(reply->error()))
        throw CloudAuthError(QStringLiteral("network-request-failed"),
                             QStringLiteral("A network error has occurred: %1").arg(reply->errorString()));
    const QByteArray received = std::move(answer->bytes);
    const Json object = parseJsonOrDiscarded(std::string_view(received.constData(), std::size_t(received.size())));
    if (!object.is_object())
        throw CloudAuthError(QStringLiteral("internal-error"),
                             QStringLiteral("The sign-in service sent a reply that could not be read."));
    // Other statuses fall through to refusal(). Without an error message in the body that gives
    // "internal-error" with the generic text.
    if (status.toInt() == 200)
        co_return object;
    QString message;
    if (const auto error = object.find("error"); error != object.end() && error->is_object())
        message = textOf(*error, "message");
    throw refusal(message);
}

// The URL and body are taken by value because a coroutine keeps its parameters in its frame;
// references to a caller's temporaries could dangle once it is suspended.
QCoro::Task<Json> postJson(QUrl url, Json body, bool creates = false)
{
    co_return co_await post(std::move(url), "application/json", QByteArray::fromStdString(body.dump()), creates);
}

CloudAuthError unreadableReply()
{
    return CloudAuthError(QStringLiteral("internal-error"),
                          QStringLiteral("The sign-in service sent a reply that could not be read."));
}

// The service sends the lifetime as text. "1800" gives 1800, while "", "abc", "0" and "-5" give
// the default, so a fresh token is not taken for an expired one.
qint64 lifetimeSeconds(const QString &expiresIn)
{
    bool ok = false;
    const qint64 seconds = expiresIn.toLongLong(&ok);
    return ok && seconds > 0 ? seconds : kDefaultLifetimeSeconds;
}

// The "email_verified" claim of an ID token (the token's middle part is base64url JSON).
bool emailVerifiedClaim(const QString &idToken)
{
    const QStringList parts = idToken.split(QLatin1Char('.'));
    // A token "h.p.s" splits into three parts and parts.at(1) is "p". Text without a dot has no
    // such part, and it counts as not verified, as do unreadable JSON and a claim that is not a
    // boolean.
    if (parts.size() < 2)
        return false;
    const QByteArray payload =
        QByteArray::fromBase64(parts.at(1).toLatin1(), QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
    const Json claims = parseJsonOrDiscarded(std::string_view(payload.constData(), std::size_t(payload.size())));
    if (!claims.is_object())
        return false;
    const auto it = claims.find("email_verified");
    return it != claims.end() && it->is_boolean() && it->get<bool>();
}

} // namespace

RestCloudAuth::RestCloudAuth(CloudAuthOptions options, QObject *parent)
    : CloudAuth(parent)
    , m_options(std::move(options))
{
    // restore() starts at once and goes on by itself after its task is dropped. Without
    // persistence there is nothing to wait for: the object counts as restored from the start and
    // emits no first authStateChanged.
    if (m_options.persistSession)
        restore();
    else
        m_restored = true;
}

RestCloudAuth::~RestCloudAuth() = default;

qint64 RestCloudAuth::now() const
{
    return m_options.clock ? m_options.clock() : QDateTime::currentMSecsSinceEpoch();
}

// Returns a copy, which later session changes don't touch. A restored user shows up here before
// any ID token has been fetched.
std::optional<CloudUser> RestCloudAuth::currentUser() const
{
    if (!m_session)
        return std::nullopt;
    return m_session->user;
}

qint64 RestCloudAuth::idTokenExpiresAt() const
{
    return m_session && !m_session->idToken.isEmpty() ? m_session->expiresAt : 0;
}

QCoro::Task<void> RestCloudAuth::waitUntilRestored()
{
    if (m_restored)
        co_return;
    // Nothing suspends between the check and this wait, and restore() sets m_restored before it
    // emits, so the signal can't slip past a waiter.
    co_await qCoro(this, &RestCloudAuth::restoreFinished);
}

QCoro::Task<CloudUser> RestCloudAuth::signInWithEmailAndPassword(QString email, QString password)
{
    return signInWith(QStringLiteral("accounts:signInWithPassword"), std::move(email), std::move(password));
}

QCoro::Task<CloudUser> RestCloudAuth::createUserWithEmailAndPassword(QString email, QString password)
{
    return signInWith(QStringLiteral("accounts:signUp"), std::move(email), std::move(password));
}

QCoro::Task<CloudUser> RestCloudAuth::signInWith(QString method, QString email, QString password)
{
    QPointer<RestCloudAuth> self(this);
    // The method name also decides on resending: a repeated sign-up could fail with
    // "email-already-in-use" on the account its first copy had just made.
    const bool creates = method == QLatin1String("accounts:signUp");
    const Json reply = co_await postJson(identityUrl(method), credentialsBody(email, password), creates);
    if (!self)
        throw CloudAuthError(QStringLiteral("internal-error"), kGenericRefusal);
    Session session;
    session.user.uid = textOf(reply, "localId");
    session.user.email = textOf(reply, "email");
    session.idToken = textOf(reply, "idToken");
    session.refreshToken = textOf(reply, "refreshToken");
    // The verification state is taken from the token's claim, not from a field of the reply.
    session.user.emailVerified = emailVerifiedClaim(session.idToken);
    // With "3600" at 1,000,000 ms the expiry is 4,600,000, and idToken() renews from 4,300,000 on,
    // five minutes earlier.
    session.expiresAt = self->now() + lifetimeSeconds(textOf(reply, "expiresIn")) * 1000;
    co_return co_await self->begin(std::move(session));
}

QCoro::Task<CloudUser> RestCloudAuth::begin(Session session)
{
    // Checked before anything changes, so an incomplete reply leaves the previous session in
    // place.
    if (session.user.uid.isEmpty() || session.idToken.isEmpty() || session.refreshToken.isEmpty())
        throw unreadableReply();
    m_session = std::move(session);
    ++m_generation;
    m_toldNotKept = false;
    // Copied before the signal, because a receiver may sign out and empty m_session. persist()
    // then finds no session and writes nothing, and the caller still gets the user who signed in.
    const CloudUser user = m_session->user;
    emit authStateChanged(user);
    co_await persist();
    co_return user;
}

void RestCloudAuth::end()
{
    const bool wasSignedIn = m_session.has_value();
    m_session.reset();
    // Counts up even when nobody was signed in: a sign-out made while restore() is still reading
    // the store then keeps the old session from coming back.
    ++m_generation;
    if (wasSignedIn)
        emit authStateChanged(std::nullopt);
}

QCoro::Task<void> RestCloudAuth::sendPasswordResetEmail(QString email)
{
    // The final `true` sends the request once, as a repeat could mail the user twice.
    co_await postJson(identityUrl(QStringLiteral("accounts:sendOobCode")), oobBody("PASSWORD_RESET", "email", email),
                      true);
}

QCoro::Task<void> RestCloudAuth::sendEmailVerification()
{
    // Throws "no-current-user" when nobody is signed in, and may renew the token first.
    const QString token = co_await idToken(false);
    co_await postJson(identityUrl(QStringLiteral("accounts:sendOobCode")), oobBody("VERIFY_EMAIL", "idToken", token),
                      true);
}

QCoro::Task<CloudUser> RestCloudAuth::reload()
{
    QPointer<RestCloudAuth> self(this);
    const QString token = co_await idToken(false);
    // Taken once the token is there, so the check below covers exactly the lookup. A sign-out or
    // another sign-in during it makes the answer stale, and it must not be written into the new
    // session.
    const quint64 generation = self ? self->m_generation : 0;
    const Json reply = co_await postJson(identityUrl(QStringLiteral("accounts:lookup")), idTokenBody(token));
    if (!self || self->m_generation != generation || !self->m_session)
        throw CloudAuthError(QStringLiteral("no-current-user"), QStringLiteral("No user is signed in."));
    const auto users = reply.find("users");
    if (users == reply.end() || !users->is_array() || users->empty() || !users->front().is_object())
        throw unreadableReply();
    const Json &account = users->front();
    // The account has to be the signed-in one; otherwise another account's e-mail would be stored
    // under this uid.
    if (textOf(account, "localId") != self->m_session->user.uid)
        throw unreadableReply();
    self->m_session->user.email = textOf(account, "email");
    const auto verified = account.find("emailVerified");
    self->m_session->user.emailVerified = verified != account.end() && verified->is_boolean() && verified->get<bool>();
    // Copied because the object may go away during persist(). No authStateChanged is emitted for a
    // reload, so callers take the new details from the returned user.
    const CloudUser user = self->m_session->user;
    co_await self->persist();
    co_return user;
}

QCoro::Task<QString> RestCloudAuth::idToken(bool forceRefresh)
{
    if (!m_session)
        throw CloudAuthError(QStringLiteral("no-current-user"), QStringLiteral("No user is signed in."));
    // A restored session holds an empty token and therefore goes on to the renewal.
    if (!forceRefresh && !m_session->idToken.isEmpty() && now() < m_session->expiresAt - kRenewMarginMs)
        co_return QString(m_session->idToken); // a copy: co_return of a member would move it away

    QPointer<RestCloudAuth> self(this);
    // What the answer is checked against is copied before the wait, since the session may be
    // replaced meanwhile. A renewal does not change the generation: it is still the same sign-in.
    const quint64 generation = m_generation;
    const QString uid = m_session->user.uid;
    const QString previousRefreshToken = m_session->refreshToken;
    // In form encoding a bare "+" means a space and "&" starts a new field, so the token must be
    // percent-encoded to arrive unchanged.
    const QByteArray form =
        "grant_type=refresh_token&refresh_token=" + QUrl::toPercentEncoding(m_session->refreshToken);
    // C++ forbids co_await inside a catch block, so the error is kept here and the sign-out is
    // awaited after it.
    std::optional<CloudAuthError> refused;
    Json reply;
    try {
        reply = co_await post(tokenUrl(), "application/x-www-form-urlencoded", form);
    } catch (const CloudAuthError &error) {
        refused = error;
    }
    if (refused) {
        // A refusal for an earlier session must not sign out the one that has replaced it. The
        // caller gets the error either way.
        if (self && self->m_generation == generation && isCredentialGone(refused->code())) {
            posInfo(lcCloudAuth) << "The kept sign-in is no longer accepted; signing out:" << refused->code();
            co_await self->signOut();
        }
        throw *refused;
    }
    if (!self || self->m_generation != generation || !self->m_session)
        throw CloudAuthError(QStringLiteral("no-current-user"), QStringLiteral("No user is signed in."));

    const QString token = textOf(reply, "id_token");
    const QString refreshToken = textOf(reply, "refresh_token");
    // Checked before the session is touched: a reply without a token, or for another user, leaves
    // the old tokens as they were.
    if (token.isEmpty() || textOf(reply, "user_id") != uid)
        throw unreadableReply();
    self->m_session->idToken = token;
    // An absent refresh token means the old one stays; overwriting it with empty text would make
    // the next renewal fail.
    if (!refreshToken.isEmpty())
        self->m_session->refreshToken = refreshToken;
    self->m_session->expiresAt = self->now() + lifetimeSeconds(textOf(reply, "expires_in")) * 1000;
    // The ID token is not part of what is kept, so the store is written only when the refresh
    // token has changed.
    if (self->m_session->refreshToken != previousRefreshToken)
        co_await self->persist();
    co_return token;
}

QCoro::Task<void> RestCloudAuth::signOut()
{
    // The session ends in memory before the store is touched, so currentUser() is empty and
    // subscribers know while the removal is still running. A failed removal is logged and does not
    // reach the caller.
    end();
    co_await forget();
}

QCoro::Task<void> RestCloudAuth::persist()
{
    if (!m_options.persistSession || !m_session)
        co_return;
    const Json kept = keptSessionBody(m_session->user, m_session->refreshToken);
    // Local copies, here and in forget() and restore(), keep the store and key usable if the
    // object is destroyed during the wait.
    const SecretStore secrets = m_options.secrets;
    const QString key = m_options.sessionKey;
    QPointer<RestCloudAuth> self(this);
    try {
        co_await secrets.write(key, QString::fromStdString(kept.dump()));
    } catch (const std::exception &error) {
        posWarning(lcCloudAuth) << "The sign-in could not be kept for the next run:" << error.what();
        // The sign-in goes on from memory; the user hears once that it won't survive a restart.
        if (self && !self->m_toldNotKept) {
            // begin() clears this flag, so a later sign-in that can't be kept is announced again,
            // while repeated failures within one sign-in are only logged.
            self->m_toldNotKept = true;
            toast(QStringLiteral("The secret store could not keep your sign-in: you will need to sign in again at "
                                 "the next start"));
        }
    }
}

QCoro::Task<void> RestCloudAuth::forget()
{
    if (!m_options.persistSession)
        co_return;
    const SecretStore secrets = m_options.secrets;
    const QString key = m_options.sessionKey;
    try {
        co_await secrets.remove(key);
    } catch (const std::exception &error) {
        posWarning(lcCloudAuth) << "The kept sign-in could not be removed:" << error.what();
    }
}

QCoro::Task<void> RestCloudAuth::restore()
{
    QPointer<RestCloudAuth> self(this);
    const quint64 generation = m_generation;
    const SecretStore secrets = m_options.secrets;
    const QString key = m_options.sessionKey;
    // Stays empty both when nothing is kept and when reading fails; either way the code below
    // still reports the restore as finished.
    std::optional<QString> kept;
    try {
        kept = co_await secrets.read(key);
    } catch (const std::exception &error) {
        posWarning(lcCloudAuth) << "The kept sign-in could not be read:" << error.what();
    }
    if (!self)
        co_return;
    // A sign-in made while the store was being read wins over the kept one.
    if (kept && self->m_generation == generation) {
        const Json stored = parseJsonOrDiscarded(kept->toStdString());
        Session session;
        if (stored.is_object()) {
            session.user.uid = textOf(stored, "uid");
            session.user.email = textOf(stored, "email");
            const auto verified = stored.find("emailVerified");
            session.user.emailVerified = verified != stored.end() && verified->is_boolean() && verified->get<bool>();
            session.refreshToken = textOf(stored, "refreshToken");
        }
        // Both are needed: the uid is compared with each renewal's answer, and without the refresh
        // token no ID token could be had.
        if (!session.user.uid.isEmpty() && !session.refreshToken.isEmpty()) {
            // No ID token yet: the first idToken() renews it with the kept refresh token.
            self->m_session = std::move(session);
            ++self->m_generation;
        } else {
            posWarning(lcCloudAuth) << "The kept sign-in could not be read and is ignored";
        }
    }
    // The flag is set before the signals so that anyone they wake sees isRestored() as true. This
    // is reached after a failed read too, otherwise waiters would hang. If a sign-in won during
    // the read, its user is announced a second time here.
    self->m_restored = true;
    emit self->restoreFinished();
    emit self->authStateChanged(self->currentUser());
}

} // namespace pos
