#pragma once

#include "util/enum/enums.h"

#include <QString>

namespace pos {

// A cart line. The line's fields and its reader and writer live with the cart records; the unit-type parse is
// shared by every reader of a product unit (products, sold and purchased lines, cart lines).
class CartItemModel
{
public:
    // "unit", "kilogram", "pound" or "litre" in any case, also in the qualified form that our writers produce
    // ("ProductUnitType.kilogram"), so a unit written here reads back unchanged. Anything else is `unit`.
    static ProductUnitType _parseProductUnitType(const QString &text);
};

} // namespace pos
