#pragma once

// The longest reply body any HTTP client of the application reads: the build setting POS_MAX_REPLY_BYTES (64 MB). A
// body that never ends would otherwise grow memory without bound. The backend's and the cloud services' clients, the
// crash reports and the picture downloads all apply it.

#include "config/build_config.h"

#include <QObject>
#include <QString>

#include <memory>

namespace pos {

// Aborts `reply` (a QNetworkReply: a template, so that this layer needs no network library) as soon as its body, or
// the length it announces, passes the limit. The flag says afterwards whether it did. Call it right after sending.
template<class Reply>
std::shared_ptr<bool> abortWhenTooLarge(Reply *reply)
{
    const qint64 limit = config::maxReplyBytes();
    auto tooLarge = std::make_shared<bool>(false);
    const auto check = [reply, limit, tooLarge](qint64 held, qint64 announced) {
        if (!*tooLarge && (held > limit || announced > limit)) {
            *tooLarge = true;
            reply->abort();
        }
    };
    QObject::connect(reply, &Reply::downloadProgress, reply, check);
    // downloadProgress comes at most every 100 ms, so a fast body would run far past the limit (and one that stops
    // just past it would never be caught); readyRead comes with every piece, and what the reply holds unread is the
    // memory at stake.
    QObject::connect(reply, &Reply::readyRead, reply, [reply, check] { check(reply->bytesAvailable(), -1); });
    return tooLarge;
}

// What such a failure says: "The server's reply is larger than 64 MB and was not read".
QString replyTooLargeMessage();

} // namespace pos
