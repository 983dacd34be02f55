/*
 * Reads and writes a store's reward-point settings as a tree of nested records. The outermost
 * reader calls the earning and redeeming readers, and the redeeming one reads the expiry period,
 * so a failure at any depth fails the whole configuration. Each writer emits the same keys its
 * reader takes, which means a field added to one side has to be added to the other.
 */
#include "model/reward_point_configuration.h"

#include "model/json_read.h"

namespace pos {

RewardPointExpiryPeriod RewardPointExpiryPeriod::fromJson(const Json &json)
{
    read::requireObject(json, "RewardPointExpiryPeriod");
    RewardPointExpiryPeriod period;
    // The only optional field in these records: a period may come without a length, but its unit
    // is still required.
    period.value = read::optional<Number>(json, "value");
    period.unit = read::required<QString>(json, "unit");
    return period;
}

Json RewardPointExpiryPeriod::toJson() const
{
    Json json = Json::object();
    write::always(json, "value", value);
    write::always(json, "unit", unit);
    return json;
}

EarningPointsSettings EarningPointsSettings::fromJson(const Json &json)
{
    read::requireObject(json, "EarningPointsSettings");
    EarningPointsSettings s;
    // The limits have no fallback: a missing one fails the read instead of turning into a zero
    // that would look like a real setting.
    s.amountSpendPerUnitPoint = read::required<Number>(json, "amountSpendPerUnitPoint");
    s.minimumOrderTotalToEarnReward = read::required<Number>(json, "minimumOrderTotalToEarnReward");
    s.maximumPointsPerOrder = read::required<Number>(json, "maximumPointsPerOrder");
    return s;
}

Json EarningPointsSettings::toJson() const
{
    Json json = Json::object();
    write::always(json, "amountSpendPerUnitPoint", amountSpendPerUnitPoint);
    write::always(json, "minimumOrderTotalToEarnReward", minimumOrderTotalToEarnReward);
    write::always(json, "maximumPointsPerOrder", maximumPointsPerOrder);
    return json;
}

RedeemPointsSettings RedeemPointsSettings::fromJson(const Json &json)
{
    read::requireObject(json, "RedeemPointsSettings");
    RedeemPointsSettings s;
    s.redeemAmountPerUnitPoint = read::required<Number>(json, "redeemAmountPerUnitPoint");
    s.minimumOrderTotalToRedeemPoints = read::required<Number>(json, "minimumOrderTotalToRedeemPoints");
    s.minimumRedeemPoint = read::required<Number>(json, "minimumRedeemPoint");
    s.maximumRedeemPointPerOrder = read::required<Number>(json, "maximumRedeemPointPerOrder");
    // A failure in here is reported with its dotted path, for instance
    // "redeemPointsSettings.rewardPointExpiryPeriod.unit" when a whole configuration is read and
    // the unit is missing.
    s.rewardPointExpiryPeriod = read::record<RewardPointExpiryPeriod>(json, "rewardPointExpiryPeriod");
    return s;
}

Json RedeemPointsSettings::toJson() const
{
    Json json = Json::object();
    write::always(json, "redeemAmountPerUnitPoint", redeemAmountPerUnitPoint);
    write::always(json, "minimumOrderTotalToRedeemPoints", minimumOrderTotalToRedeemPoints);
    write::always(json, "minimumRedeemPoint", minimumRedeemPoint);
    write::always(json, "maximumRedeemPointPerOrder", maximumRedeemPointPerOrder);
    write::always(json, "rewardPointExpiryPeriod", rewardPointExpiryPeriod);
    return json;
}

RewardPointConfigurationModel RewardPointConfigurationModel::fromJson(const Json &json)
{
    read::requireObject(json, "RewardPointConfigurationModel");
    RewardPointConfigurationModel c;
    // Both blocks are required whatever enableRewardPoint says, so a store with points switched
    // off must still come with complete settings.
    c.earningPointsSettings = read::record<EarningPointsSettings>(json, "earningPointsSettings");
    c.redeemPointsSettings = read::record<RedeemPointsSettings>(json, "redeemPointsSettings");
    c.enableRewardPoint = read::required<bool>(json, "enableRewardPoint");
    c.rewardPointDisplayName = read::required<QString>(json, "rewardPointDisplayName");
    c.id = read::required<QString>(json, "_id");
    return c;
}

Json RewardPointConfigurationModel::toJson() const
{
    Json json = Json::object();
    write::always(json, "earningPointsSettings", earningPointsSettings);
    write::always(json, "redeemPointsSettings", redeemPointsSettings);
    write::always(json, "enableRewardPoint", enableRewardPoint);
    write::always(json, "rewardPointDisplayName", rewardPointDisplayName);
    write::always(json, "_id", id);
    return json;
}

} // namespace pos
