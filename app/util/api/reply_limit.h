#pragma once

// The longest backend reply body read (the build setting POS_MAX_REPLY_BYTES, 64 MB; the cloud services' clients
// share it, platform/cloud_service.h): there is no time-out, but no reply without end either.

#include "util/api/api_response.h"
#include "util/reply_size_limit.h"

#include <memory>

class QNetworkReply;

namespace pos::api {

// Reads `reply`'s body as it comes and aborts the reply as soon as the body (or the length it announces) passes the
// limit (util/reply_size_limit.h); call it right after sending and take the body from the result.
std::shared_ptr<ReplyBody> readBodyWithinLimit(QNetworkReply *reply);
// The error of such a reply.
ApiTransportError replyTooLarge();
// The error of a call started while the application closes the calls still on the wire (cloud::closingCalls()):
// it is refused before anything is awaited or sent.
ApiTransportError applicationClosing();

} // namespace pos::api
