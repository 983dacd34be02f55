// The one Read term that depends on the time: "default now", read here apart from the other terms (model/json_read.h),
// none of which, nor the sharing of records read in place, looks at the clock.

#include "model/json_read.h"

#include "util/clock.h"

namespace pos::read {

namespace {

template<JsonSource V>
qint64 orNowIn(const V &object, std::string_view key)
{
    if (std::optional<qint64> moment = optional<qint64>(object, key))
        return *moment;
    return Clock::nowMs();
}

} // namespace

qint64 orNow(const Json &object, std::string_view key)
{
    return orNowIn(object, key);
}

qint64 orNow(const JsonElement &object, std::string_view key)
{
    return orNowIn(object, key);
}

} // namespace pos::read
