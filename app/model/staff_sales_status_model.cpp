#include "model/staff_sales_status_model.h"

#include "model/json_read.h"

namespace pos {

StaffSalesStatusModel StaffSalesStatusModel::fromJson(const ordered_json &json)
{
    read::requireObject(json, "StaffSalesStatusModel");
    StaffSalesStatusModel s;
    s.id = read::required<QString>(json, "_id");
    s.totalPrice = read::parsed(json, "totalPrice");
    s.count = read::required<int>(json, "count");
    return s;
}

ordered_json StaffSalesStatusModel::toJson() const
{
    ordered_json json = ordered_json::object();
    write::always(json, "_id", id);
    write::always(json, "totalPrice", totalPrice);
    write::always(json, "count", count);
    return json;
}

} // namespace pos
