#pragma once

#include "model/number.h"
#include "util/enum/enums.h"

#include "model/json_fwd.h"

#include <QString>

#include <optional>

namespace pos {

class JsonElement;

// One fee or discount laid on a cart, an invoice or a return: a money amount or a percentage.
class FeeOrDiscountModel
{
public:
    std::optional<QString> reason;
    DiscountFeeType discountType = DiscountFeeType::discount;
    // Money when amountType is fixed; percent units (10 is 10 %) when it is percentage.
    double amount = 0;
    // Reverses a fee or discount of the original invoice.
    bool returned = false;
    // Redeems reward points.
    bool rewardDiscount = false;
    Number rewardPoints;
    // Laid on the sale itself.
    bool original = false;
    DiscountFeeAmountType amountType = DiscountFeeAmountType::fixed;

    // "fee"/"discount" and "fixed"/"percentage" in any case; any other text fails the read, so an unknown kind is
    // never taken for a discount or a fixed amount.
    static FeeOrDiscountModel fromJson(const Json &json);
    static FeeOrDiscountModel fromElement(const JsonElement &json);
    Json toJson() const;

    bool operator==(const FeeOrDiscountModel &) const = default;
};

} // namespace pos
