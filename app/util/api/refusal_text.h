#pragma once

// The text a refused call shows the user.

#include "util/api/api_response.h"

#include <QString>

namespace pos::api {

// The reply's message, else the reply's own "message" text, else `fallback`. A refusal without a "result" carries
// the message "null", which is never shown.
QString refusalText(const ApiResponse &reply, const QString &fallback);

} // namespace pos::api
