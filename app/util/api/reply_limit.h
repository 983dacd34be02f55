#pragma once

// The longest backend reply body read (the build setting POS_MAX_REPLY_BYTES, 64 MB; the cloud services' clients
// share it, platform/cloud_service.h): there is no time-out, but no reply without end either.

#include "util/api/api_response.h"

#include <memory>

class QNetworkReply;

namespace pos::api {

// Aborts `reply` as soon as its body (or the length it announces) passes the limit; the flag says afterwards
// whether it did.
std::shared_ptr<bool> abortWhenTooLarge(QNetworkReply *reply);
// The error of such a reply.
ApiTransportError replyTooLarge();

} // namespace pos::api
