#pragma once

// The device's push-messaging token, which the backend keeps with the signed-in user so it can notify this device.
// No push-messaging service exists for this desktop build, so the built-in source reports "not available" and
// callers take their fallback; a real service can take its place behind MessagingTokenSource.

#include <QString>

#include <QCoroTask>

#include <memory>
#include <stdexcept>

namespace pos {

// The token could not be had: no service on this machine, or the service refused.
class MessagingTokenError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

class MessagingTokenSource
{
public:
    virtual ~MessagingTokenSource();
    // This device's token. Throws MessagingTokenError when there is none to give.
    virtual QCoro::Task<QString> getToken() = 0;
};

// The source of this build: always fails with "Push messaging is not available on this device".
class UnavailableMessagingTokenSource : public MessagingTokenSource
{
public:
    QCoro::Task<QString> getToken() override;
};

// The source in use: the one installed with setMessagingTokenSource, else the built-in one.
std::shared_ptr<MessagingTokenSource> messagingTokenSource();
// nullptr goes back to the built-in source.
void setMessagingTokenSource(std::shared_ptr<MessagingTokenSource> source);

} // namespace pos
