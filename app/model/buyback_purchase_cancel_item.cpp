/*
 * Converts a row of the cancel-buyback dialog to and from JSON under the same six keys. The reader
 * collects the fields in locals and builds the row last, so a field that fails to read leaves no
 * half-filled row behind.
 */
#include "model/buyback_purchase_cancel_item.h"

#include "model/json_read.h"

namespace pos {

BuybackPurchaseCancelItemModel BuybackPurchaseCancelItemModel::fromJson(const Json &json)
{
    read::requireObject(json, "BuybackPurchaseCancelItemModel");
    const bool selected = read::required<bool>(json, "selected");
    QString id = read::required<QString>(json, "id");
    QString name = read::required<QString>(json, "name");
    std::optional<QString> sn = read::optional<QString>(json, "sn");
    const bool enableSerialNumber = read::required<bool>(json, "enableSerialNumber");
    const int quantity = read::parsedTruncated(json, "quantity");
    // Values are matched to members by position, so this order has to follow the declarations in
    // the class.
    return {selected, std::move(id), std::move(name), std::move(sn), enableSerialNumber, quantity};
}

Json BuybackPurchaseCancelItemModel::toJson() const
{
    Json json = Json::object();
    write::always(json, "selected", selected);
    write::always(json, "id", id);
    write::always(json, "name", name);
    write::always(json, "sn", sn);
    write::always(json, "enableSerialNumber", enableSerialNumber);
    write::always(json, "quantity", quantity);
    return json;
}

} // namespace pos
