/*
 * Checks a location's coordinates and returns an empty model: one element fails, three pass, and
 * the elements' own kinds are not looked at.
 */
#include "model/location.h"

#include "model/json_read.h"

namespace pos {

LocationModel LocationModel::fromJson(const Json &json)
{
    read::requireObject(json, "LocationModel");
    const QList<JsonValue> coordinates = read::required<QList<JsonValue>>(json, "coordinates");
    if (coordinates.size() < 2)
        read::fail("coordinates", QStringLiteral("needs two elements, got %1").arg(coordinates.size()));
    return {};
}

} // namespace pos
