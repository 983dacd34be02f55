/*
 * Holds one token source for the whole process, creating the built-in one when first asked without
 * another installed.
 */
#include "platform/messaging_token.h"

namespace pos {

namespace {

std::shared_ptr<MessagingTokenSource> &installedSource()
{
    static std::shared_ptr<MessagingTokenSource> source;
    return source;
}

} // namespace

MessagingTokenSource::~MessagingTokenSource() = default;

QCoro::Task<QString> UnavailableMessagingTokenSource::getToken()
{
    throw MessagingTokenError("Push messaging is not available on this device");
    // Never reached, but makes this a coroutine: the error comes out when the task is awaited.
    co_return QString();
}

std::shared_ptr<MessagingTokenSource> messagingTokenSource()
{
    if (!installedSource())
        installedSource() = std::make_shared<UnavailableMessagingTokenSource>();
    return installedSource();
}

void setMessagingTokenSource(std::shared_ptr<MessagingTokenSource> source)
{
    installedSource() = std::move(source);
}

} // namespace pos
