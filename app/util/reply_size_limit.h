#pragma once

// The longest reply body any HTTP client of the application reads: the build setting POS_MAX_REPLY_BYTES (64 MB). A
// body that never ends would otherwise grow memory without bound. The backend's and the cloud services' clients, the
// crash reports, the picture downloads and the update feed all read their replies through readBodyWithinLimit, and
// build their requests with prepareForReplyLimit.

#include "config/build_config.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <memory>

namespace pos {

// How much of a reply Qt may hold that the application has not read yet. Without a bound, Qt's network thread reads
// the socket as fast as the peer sends and queues every piece for the reply's thread, which gathers them without
// telling anyone (no readyRead, no downloadProgress) while more keep coming: a fast endless body then grows memory
// without limit whatever the reply's handler checks. Bounded, the network thread stops reading the socket until the
// application has taken what it holds.
inline constexpr qint64 kReplyReadBufferBytes = 256 * 1024;
// How much of a body is taken at a time: a compressed reply is inflated as it is read, so one piece of it may stand
// for a thousand times its size.
inline constexpr qint64 kReplyPieceBytes = kReplyReadBufferBytes;

// A reply's body as read so far, and whether it passed the limit (the reply was then aborted and the body dropped).
struct ReplyBody
{
    QByteArray bytes;
    bool tooLarge = false;
};

// Readies `request` (a QNetworkRequest) for a reply read with readBodyWithinLimit; every request whose reply is
// read so is built with it. The limit counts a compressed reply's bytes after decompression, so Qt's own check of
// compressed replies (a ratio past 10 MB) is turned off: once it trips, Qt neither hands on more of the body nor
// ends the reply, and under the read-buffer bound above the call would wait for ever.
template<class Request>
void prepareForReplyLimit(Request &request)
{
    request.setDecompressedSafetyCheckThreshold(-1);
}

// Reads `reply`'s body (a QNetworkReply: a template, so that this layer needs no network library) as it comes,
// counting every byte (after decompression), and aborts the reply as soon as the body, or the length it announces,
// passes `limit`. Call it right after sending a request built with prepareForReplyLimit; once the reply has
// finished, the body is in the result (the reply itself holds nothing more).
template<class Reply>
std::shared_ptr<ReplyBody> readBodyWithinLimit(Reply *reply, qint64 limit = config::maxReplyBytes())
{
    auto body = std::make_shared<ReplyBody>();
    reply->setReadBufferSize(kReplyReadBufferBytes);
    const auto refuse = [reply, body] {
        body->tooLarge = true;
        body->bytes = QByteArray();
        reply->abort();
    };
    const auto take = [reply, limit, body, refuse] {
        // Piece by piece, never all that is there at once: a compressed body inflates as it is read.
        while (!body->tooLarge) {
            const QByteArray piece = reply->read(kReplyPieceBytes);
            if (piece.isEmpty())
                return;
            if (piece.size() > limit - body->bytes.size())
                refuse();
            else
                body->bytes += piece;
        }
    };
    QObject::connect(reply, &Reply::readyRead, reply, take);
    // What may still be held when the reply ends (connected before any caller awaits it, so it comes first).
    QObject::connect(reply, &Reply::finished, reply, take);
    QObject::connect(reply, &Reply::downloadProgress, reply, [body, limit, refuse](qint64, qint64 announced) {
        if (!body->tooLarge && announced > limit)
            refuse();
    });
    // Nothing is taken before the reply says so: a reply loaded from the disk cache that finds its data already
    // taken when it announces it never finishes.
    return body;
}

// What such a failure says: "The server's reply is larger than 64 MB and was not read".
QString replyTooLargeMessage();

} // namespace pos
