#include "platform/cloud_service.h"

#include <QCoreApplication>
#include <QCoroNetworkReply>
#include <QList>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QScopeGuard>

#include "model/json.h"

#include <memory>
#include <utility>

namespace pos {

CloudError::CloudError(QString service, QString code, QString message)
    : std::runtime_error(QStringLiteral("[%1/%2] %3").arg(service, code, message).toStdString())
    , m_service(std::move(service))
    , m_code(std::move(code))
    , m_message(std::move(message))
{
}

namespace cloud {

namespace {

bool closing = false;

QList<QPointer<QNetworkAccessManager>> &callManagers()
{
    static QList<QPointer<QNetworkAccessManager>> managers;
    return managers;
}

// A reply deleted with its manager never finishes, so the call awaiting it would stay suspended for ever (its frame,
// and all it holds, never freed): each reply still on the wire is aborted first, and its call resumes with a network
// error while the application object still stands. A call that, so resumed, opens another client registers this
// again, and the application's destruction calls what is registered while it runs.
void closeCallManagers()
{
    closing = true;
    const auto closed = qScopeGuard([] { closing = false; });
    const QList<QPointer<QNetworkAccessManager>> managers = std::exchange(callManagers(), {});
    QList<QPointer<QNetworkReply>> replies;
    for (const QPointer<QNetworkAccessManager> &manager : managers) {
        if (manager) {
            for (QNetworkReply *reply : manager->findChildren<QNetworkReply *>(Qt::FindDirectChildrenOnly))
                replies.append(reply);
        }
    }
    // What a resumed call does may delete a reply of another: each is aborted only while it still stands.
    for (const QPointer<QNetworkReply> &reply : std::as_const(replies)) {
        if (reply)
            reply->abort();
    }
    // An awaiter of the reply's finished signal (qCoro(reply).waitForFinished()) is resumed by a call queued on the
    // reply, and no event loop runs again: those calls are delivered here, and nothing else that waits.
    for (const QPointer<QNetworkReply> &reply : std::as_const(replies)) {
        if (reply)
            QCoreApplication::sendPostedEvents(reply, QEvent::MetaCall);
    }
    for (const QPointer<QNetworkAccessManager> &manager : managers)
        delete manager.data();
}

} // namespace

// Named outside the unnamed namespace: a coroutine's frame holds one (util/logging.h says why).
struct CloudReplyDeleter
{
    void operator()(QNetworkReply *reply) const { reply->deleteLater(); }
};

namespace {

// The message and status of a Google-style error body, when the body is one.
bool readErrorBody(const QByteArray &body, QString &message, QString &status)
{
    const Json json = parseJsonOrDiscarded(std::string_view(body.constData(), std::size_t(body.size())));
    if (!json.is_object())
        return false;
    auto error = json.find("error");
    if (error == json.end())
        return false;
    if (error->is_string()) { // some services answer {"error": "text"}
        message = QString::fromStdString(error->get<std::string>());
        return !message.isEmpty();
    }
    if (!error->is_object())
        return false;
    auto text = error->find("message");
    if (text == error->end() || !text->is_string())
        return false;
    message = QString::fromStdString(text->get<std::string>());
    auto code = error->find("status");
    if (code != error->end() && code->is_string())
        status = QString::fromStdString(code->get<std::string>());
    return !message.isEmpty();
}

} // namespace

QNetworkAccessManager *newCallManager()
{
    // Registered anew for each application object: its destruction takes the routines it calls.
    static bool closesAtEnd = false;
    if (!closesAtEnd) {
        qAddPostRoutine([] {
            closesAtEnd = false;
            closeCallManagers();
        });
        closesAtEnd = true;
    }
    QList<QPointer<QNetworkAccessManager>> &managers = callManagers();
    managers.removeAll(nullptr);
    auto *manager = new QNetworkAccessManager;
    managers.append(manager);
    return manager;
}

int openCallManagers()
{
    QList<QPointer<QNetworkAccessManager>> &managers = callManagers();
    managers.removeAll(nullptr);
    return int(managers.size());
}

bool closingCalls()
{
    return closing;
}

QCoro::Task<QByteArray> finish(QNetworkReply *rawReply, QString service)
{
    std::unique_ptr<QNetworkReply, CloudReplyDeleter> reply(rawReply);
    const std::shared_ptr<ReplyBody> received = readBodyWithinLimit(rawReply);
    if (!reply->isFinished())
        co_await reply.get();
    if (received->tooLarge)
        throw CloudError(service, QStringLiteral("reply-too-large"), replyTooLargeMessage());

    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QByteArray body = std::move(received->bytes);
    if (status >= 200 && status < 300 && reply->error() == QNetworkReply::NoError)
        co_return body;

    QString message;
    QString code;
    if (status != 0 && readErrorBody(body, message, code)) {
        if (code.isEmpty())
            code = QStringLiteral("http-%1").arg(status);
        throw CloudError(service, code, message);
    }
    if (status == 0)
        throw CloudError(service, QStringLiteral("network-error"), reply->errorString());
    throw CloudError(service, QStringLiteral("http-%1").arg(status),
                     QStringLiteral("The service answered with status %1").arg(status));
}

} // namespace cloud

} // namespace pos
