// The one Read term that depends on the time: "default now", read here apart from the other terms (model/json_read.h),
// none of which, nor the sharing of records read in place, looks at the clock.

#include "model/json_read.h"

#include "util/clock.h"

namespace pos::read {

template<JsonSource V>
qint64 orNow(const V &object, std::string_view key)
{
    if (std::optional<qint64> moment = optional<qint64>(object, key))
        return *moment;
    return Clock::nowMs();
}

template qint64 orNow<Json>(const Json &, std::string_view);
template qint64 orNow<JsonElement>(const JsonElement &, std::string_view);

} // namespace pos::read
