#pragma once

// The current time as records and rules read it, so tests can fix "now".

#include <QtGlobal>

#include <optional>

namespace pos {

class Clock
{
public:
    // Milliseconds since 1970-01-01 00:00 UTC; the fixed time while a test has set one.
    static qint64 nowMs();
    // Fixes "now" (none returns to the system clock). For tests only.
    static void setNowMsForTesting(std::optional<qint64> nowMs);
};

} // namespace pos
