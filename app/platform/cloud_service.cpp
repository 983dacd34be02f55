#include "platform/cloud_service.h"

#include <QCoroNetworkReply>
#include <QNetworkReply>

#include "model/json.h"

#include <memory>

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

struct LaterDeleter
{
    void operator()(QNetworkReply *reply) const { reply->deleteLater(); }
};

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

QCoro::Task<QByteArray> finish(QNetworkReply *rawReply, QString service)
{
    std::unique_ptr<QNetworkReply, LaterDeleter> reply(rawReply);
    const std::shared_ptr<bool> tooLarge = abortWhenTooLarge(rawReply);
    if (!reply->isFinished())
        co_await reply.get();
    if (*tooLarge)
        throw CloudError(service, QStringLiteral("reply-too-large"), replyTooLargeMessage());

    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QByteArray body = reply->readAll();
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
