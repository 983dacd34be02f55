#pragma once

#include "model/number.h"

#include "model/json_fwd.h"

#include <QString>

#include <optional>

namespace pos {

// How long reward points stay valid.
class RewardPointExpiryPeriod
{
public:
    std::optional<Number> value; // length, in units
    QString unit;

    static RewardPointExpiryPeriod fromJson(const Json &json);
    Json toJson() const;

    bool operator==(const RewardPointExpiryPeriod &other) const = default;
};

// How customers earn points.
class EarningPointsSettings
{
public:
    Number amountSpendPerUnitPoint;
    Number minimumOrderTotalToEarnReward;
    Number maximumPointsPerOrder;

    static EarningPointsSettings fromJson(const Json &json);
    Json toJson() const;

    bool operator==(const EarningPointsSettings &other) const = default;
};

// How customers redeem points.
class RedeemPointsSettings
{
public:
    Number redeemAmountPerUnitPoint;
    Number minimumOrderTotalToRedeemPoints;
    Number minimumRedeemPoint;
    Number maximumRedeemPointPerOrder;
    RewardPointExpiryPeriod rewardPointExpiryPeriod;

    static RedeemPointsSettings fromJson(const Json &json);
    Json toJson() const;

    bool operator==(const RedeemPointsSettings &other) const = default;
};

// A store's reward-point settings.
class RewardPointConfigurationModel
{
public:
    EarningPointsSettings earningPointsSettings;
    RedeemPointsSettings redeemPointsSettings;
    bool enableRewardPoint = false; // when false the tills refuse to redeem points
    QString rewardPointDisplayName;
    QString id; // "_id"

    static RewardPointConfigurationModel fromJson(const Json &json);
    Json toJson() const;

    bool operator==(const RewardPointConfigurationModel &other) const = default;
};

} // namespace pos
