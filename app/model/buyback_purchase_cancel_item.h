#pragma once

#include "model/json_fwd.h"

#include <QString>

#include <optional>

namespace pos {

// One row of the cancel-buyback dialog: one serialised unit, or the remaining quantity of a line without serial
// numbers. Held in memory only.
class BuybackPurchaseCancelItemModel
{
public:
    bool selected = false;
    // `_id` of the purchased line.
    QString id;
    QString name;
    // The unit's serial number; "" for a quantity item.
    std::optional<QString> sn;
    bool enableSerialNumber = false;
    // 1 for a unit; the remaining quantity otherwise.
    int quantity = 0;

    static BuybackPurchaseCancelItemModel fromJson(const Json &json);
    Json toJson() const;

    bool operator==(const BuybackPurchaseCancelItemModel &) const = default;
};

} // namespace pos
