#pragma once

#include "model/json_fwd.h"

namespace pos {

// A location as a coordinate pair. Only checked when a user profile is read; nothing of it is kept.
class LocationModel
{
public:
    // `coordinates` must be a list of at least two elements.
    static LocationModel fromJson(const Json &json);

    bool operator==(const LocationModel &) const = default;
};

} // namespace pos
