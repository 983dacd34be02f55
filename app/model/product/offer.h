#pragma once

// Promotions the back office sets up for a store, as the till reads them. These readers are lenient in their own
// way: most optional keys take any value in its text form, several flags are true only for the bool true, and the
// enumerations are decoded strictly by name ("Unknown enum value: " and the text otherwise).

#include "model/json_value.h"
#include "model/number.h"
#include "model/product/category_model.h"
#include "model/product/offer_enums.h"
#include "model/product/product_model.h"

#include "model/json_fwd.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace pos {

// A coupon's moment as the backend gave it: an instant to the microsecond, held in UTC or in local time, so it is
// written back in the same form.
class CouponDateTime
{
public:
    QDateTime dateTime;  // to the millisecond, in Qt::UTC or Qt::LocalTime
    int microsecond = 0; // 0 to 999, beyond the millisecond

    static CouponDateTime utcFromMSecs(qint64 msecsSinceEpoch);
    bool isUtc() const;
    // "2024-03-01T09:30:00.000Z"; six fraction digits when the moment has microseconds; Z for UTC only.
    QString toIso8601() const;

    bool operator==(const CouponDateTime &other) const;
};

class OfferCustomerEligibilityModel
{
public:
    CustomerEligibilityType type = CustomerEligibilityType::all;
    std::optional<QStringList> segmentTags; // matched against the customer's account type
    std::optional<QStringList> customerIds;
    bool firstTimeCustomerOnly = false;

    static OfferCustomerEligibilityModel fromJson(const Json &json);
    Json toJson() const;

    bool operator==(const OfferCustomerEligibilityModel &) const = default;
};

class OfferRedemptionModel
{
public:
    QList<RedemptionMode> modes;
    std::optional<Number> autoApplyRank; // the lower rank wins between automatic offers that save the same

    static OfferRedemptionModel fromJson(const Json &json);
    Json toJson() const;

    bool operator==(const OfferRedemptionModel &) const = default;
};

class OfferTargetModel
{
public:
    TargetScope scope = TargetScope::order;
    std::optional<QStringList> productIds;
    std::optional<QStringList> categoryIds;

    static OfferTargetModel fromJson(const Json &json);
    Json toJson() const;

    bool operator==(const OfferTargetModel &) const = default;
};

class PointsConfigModel
{
public:
    bool redeemEnabled = false;
    std::optional<Number> pointsPerCurrencyUnit;
    std::optional<Number> minPointsToRedeem;
    std::optional<Number> maxPointsPerOrder;
    std::optional<Number> earnRatePerCurrency;

    static PointsConfigModel fromJson(const Json &json);
    Json toJson() const;

    bool operator==(const PointsConfigModel &) const = default;
};

class BxgyBuyItemModel
{
public:
    std::optional<QString> productId;
    std::optional<QString> categoryId;
    Number quantity;
    std::optional<QStringList> conditions;

    static BxgyBuyItemModel fromJson(const Json &json);
    Json toJson() const;

    bool operator==(const BxgyBuyItemModel &) const = default;
};

class BxgyRewardItemModel
{
public:
    std::optional<QString> productId;
    std::optional<QString> categoryId;
    Number quantity;
    BxgyRewardDiscountType discountType = BxgyRewardDiscountType::percentage;
    Number discountValue;
    std::optional<QStringList> conditions;

    static BxgyRewardItemModel fromJson(const Json &json);
    Json toJson() const;

    bool operator==(const BxgyRewardItemModel &) const = default;
};

class BxgyBundleModel
{
public:
    QList<BxgyBuyItemModel> buy;
    QList<BxgyRewardItemModel> rewards;

    static BxgyBundleModel fromJson(const Json &json);
    Json toJson() const;

    bool operator==(const BxgyBundleModel &) const = default;
};

class BxgyModel
{
public:
    QList<BxgyBundleModel> bundles;
    bool repeatPerMultiple = false; // once per full multiple of the buy quantities; else at most once
    std::optional<Number> maxApplicationsPerOrder;

    static BxgyModel fromJson(const Json &json);
    Json toJson() const;

    bool operator==(const BxgyModel &) const = default;
};

class CouponCodeModel
{
public:
    QString code;
    std::optional<CouponDateTime> startsAt;
    std::optional<CouponDateTime> endsAt;
    std::optional<Number> maxRedemptions;
    std::optional<Number> perCustomerLimit;
    Number redeemedCount;
    bool deleted = false;
    bool blocked = false;
    std::optional<JsonValue> metadata; // a map, or none
    std::optional<QString> offerId;
    std::optional<QString> createdById;
    std::optional<QString> createdByStaffId;
    std::optional<QString> storeId;
    std::optional<QString> businessId;

    static CouponCodeModel fromJson(const Json &json);
    Json toJson() const;

    bool operator==(const CouponCodeModel &) const = default;
};

class OfferModel
{
public:
    std::optional<QString> id; // "_id", or "id" when the backend sends that instead
    QString title;
    std::optional<QString> handle;
    OfferStatus status = OfferStatus::active; // only active offers apply
    OfferType type = OfferType::percentage;
    qint64 startsAt = 0;         // epoch ms
    qint64 endsAt = 0;           // epoch ms
    std::optional<Number> value; // a percentage for percentage offers, an amount for fixed-amount offers
    std::optional<BxgyModel> bxgy;
    std::optional<PointsConfigModel> points;
    std::optional<OfferTargetModel> target;
    std::optional<QStringList> productConditions;
    std::optional<OfferRedemptionModel> redemption;
    std::optional<OfferCustomerEligibilityModel> customerEligibility;
    // Under "minimums"; none when that is not a map.
    std::optional<Number> minSubtotal;
    std::optional<Number> minItems;
    std::optional<bool> combinable;
    std::optional<bool> stopsOtherDiscounts;
    std::optional<Number> totalUsageLimit;
    std::optional<Number> usageLimitPerCustomer;
    std::optional<Number> usageCount;
    std::optional<QStringList> couponCodes;
    std::optional<QList<ProductModel>> targetProducts;
    std::optional<QList<CategoryModel>> targetCategories;
    std::optional<QList<CouponCodeModel>> couponCodesData;
    std::optional<QString> createdById;
    std::optional<QString> createdByStaffId;
    std::optional<QString> deletedById;
    std::optional<QString> deletedByStaffId;
    std::optional<QString> storeId;    // "storeId", or "store"
    std::optional<QString> businessId; // "businessId", or "business"
    std::optional<bool> deleted;
    std::optional<bool> blocked;
    std::optional<JsonValue> metadata; // a map, or none

    static OfferModel fromJson(const Json &json);
    Json toJson() const;

    // A list of offers, read offer by offer: an offer that fails its read is left out (and logged) so one bad offer
    // does not hide the store's other offers; null elements are skipped. Fails only when `json` is not a list.
    static QList<OfferModel> listFromJson(const Json &json);

    bool operator==(const OfferModel &) const = default;
};

} // namespace pos
