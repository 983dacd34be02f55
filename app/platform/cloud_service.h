#pragma once

// What the thin layers over the cloud services share: the error they raise, the source of the signed-in user's ID
// token, and the one place that turns an HTTP reply into a body or a CloudError.

#include <QCoroTask>
#include <QString>

#include "util/reply_size_limit.h"

#include <functional>
#include <memory>
#include <stdexcept>

class QNetworkAccessManager;
class QNetworkReply;

namespace pos {

// A failure reported by a cloud service (or on the way to it). message() is the service's own text, meant for the
// user; what() adds the service and the code for the debug log.
class CloudError : public std::runtime_error
{
public:
    CloudError(QString service, QString code, QString message);

    const QString &service() const { return m_service; }
    // The service's status name ("NOT_FOUND", "PERMISSION_DENIED"), or "network-error", "malformed-reply", ...
    const QString &code() const { return m_code; }
    const QString &message() const { return m_message; }

private:
    QString m_service;
    QString m_code;
    QString m_message;
};

// The signed-in user's current ID token, or an empty text when nobody is signed in (the request then goes
// without credential). May throw when the token cannot be had.
using IdTokenProvider = std::function<QCoro::Task<QString>()>;

namespace cloud {

// Awaits `reply` (which the caller has handed over: it is deleted later) and returns its body when the status is
// 2xx. Otherwise throws CloudError: the error body's message ({"error": {"message", "status"}}) when it has one,
// else the transport's error text; "reply-too-large" for a body past the reply limit. `service` names the service
// in the error.
QCoro::Task<QByteArray> finish(QNetworkReply *reply, QString service);

// How long one request may go without progress before it is abandoned.
constexpr int kTransferTimeoutMs = 30000;

// The reply-size limit (util/reply_size_limit.h): finish() applies it; callers reading a reply themselves call
// readBodyWithinLimit right after sending.
using pos::readBodyWithinLimit;
using pos::replyTooLargeMessage;

// A network client for one call, without parent: the caller deletes it (later) once the reply is read. Each has a
// network thread of its own, so none may outlive the application object: those still open when the application
// ends are closed first thing in its destruction, while Qt's network state is still whole. Their replies still on
// the wire are aborted then, so each call awaiting one resumes with a network error (OperationCanceledError) at that
// moment: what runs after such an await checks that its objects still stand.
QNetworkAccessManager *newCallManager();

// How many of those are open now.
int openCallManagers();

// Whether the application is closing those clients now: a call that one of the calls so ended starts in its turn
// would wait for ever on something that no event loop delivers any more (the secret store's answer, a token), so the
// backend's request core (_makeRequest) and the assistant's picture upload refuse it at once, before they await
// anything. The other clients (sign-in, document database, picture downloads, crash reports) are not refused: a call
// of theirs started then is aborted on the closing's next pass, as Qt runs the routine again for a client made late.
bool closingCalls();

} // namespace cloud

} // namespace pos
