// A pledge's latest expiry and its state: expired once the latest expiry has passed (lines without one count as the
// epoch), extended once the span from creation to that expiry runs past the buyback duration.

#include "model/buyback_pledge.h"

#include "model/invoice.h"

#include <gtest/gtest.h>

namespace pos {
namespace {

constexpr qint64 kNow = 1'800'000'000'000;
constexpr qint64 kDay = 86'400'000;
constexpr qint64 kMinute = 60'000;

PurchaseModel lineExpiring(std::optional<qint64> expireOn)
{
    PurchaseModel line;
    line.buyBackExpireOn = expireOn;
    return line;
}

TEST(BuybackPledgeTest, LatestExpiryTakesTheGreatestAndAMissingOneCountsAsZero)
{
    EXPECT_EQ(latestBuybackExpiry({}), 0);
    EXPECT_EQ(latestBuybackExpiry({lineExpiring(5), lineExpiring(std::nullopt), lineExpiring(9)}), 9);
    EXPECT_EQ(latestBuybackExpiry({lineExpiring(std::nullopt)}), 0);
}

TEST(BuybackPledgeTest, StateByExpiryAndDuration)
{
    InvoiceModel invoice;
    invoice.createdOn = kNow - 10 * kDay;
    invoice.buyBackDuration = 30;
    const qint64 exact = invoice.createdOn + 30 * kDay;
    EXPECT_EQ(pledgeStatus(invoice, {lineExpiring(exact)}, kNow), BuybackStatus::Active);
    EXPECT_EQ(pledgeStatus(invoice, {lineExpiring(exact + 5 * kMinute)}, kNow), BuybackStatus::Extended);
    EXPECT_EQ(pledgeStatus(invoice, {lineExpiring(kNow - 1)}, kNow), BuybackStatus::Expired);
    // Lines without an expiry, or none at all: expired.
    EXPECT_EQ(pledgeStatus(invoice, {lineExpiring(std::nullopt)}, kNow), BuybackStatus::Expired);
    EXPECT_EQ(pledgeStatus(invoice, kNow), BuybackStatus::Expired);
    // Without a duration every running pledge counts as extended.
    invoice.buyBackDuration.reset();
    EXPECT_EQ(pledgeStatus(invoice, {lineExpiring(kNow + kDay)}, kNow), BuybackStatus::Extended);
}

} // namespace
} // namespace pos
