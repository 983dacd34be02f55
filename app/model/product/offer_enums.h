#pragma once

// The enumerations of offers. All are decoded strictly from their names.

#include "util/enum/enum_traits.h"

namespace pos {

POS_ENUM(OfferStatus, active, draft, archived);
POS_ENUM(OfferType, percentage, fixed_amount, bxgy, points_redeem);
POS_ENUM(RedemptionMode, automatic, coupon, points);
POS_ENUM(TargetScope, order, product, category);
POS_ENUM(CustomerEligibilityType, all, segment, specific_customers);
POS_ENUM(BxgyRewardDiscountType, percentage, fixed_amount);

} // namespace pos
