/*
 * Reads one staff member's sales figures from a JSON object and writes them back under the same
 * keys.
 */
#include "model/staff_sales_status_model.h"

#include "model/json_read.h"

namespace pos {

StaffSalesStatusModel StaffSalesStatusModel::fromJson(const Json &json)
{
    read::requireObject(json, "StaffSalesStatusModel");
    StaffSalesStatusModel s;
    s.id = read::required<QString>(json, "_id");
    // Goes through read::parsed, not read::required, so the accepted forms are set there.
    s.totalPrice = read::parsed(json, "totalPrice");
    s.count = read::required<int>(json, "count");
    return s;
}

Json StaffSalesStatusModel::toJson() const
{
    Json json = Json::object();
    write::always(json, "_id", id);
    write::always(json, "totalPrice", totalPrice);
    write::always(json, "count", count);
    return json;
}

} // namespace pos
