// A pledge's latest expiry and its state: expired once the latest expiry has passed (lines without one count as the
// epoch), extended once the span from creation to that expiry runs past the buyback duration.

#include "model/buyback_pledge.h"

#include "model/invoice.h"
#include "model/record_read_error.h"

#include <cmath>
#include <limits>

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

TEST(BuybackPledgeTest, FiguresOutOfTheIntegerRangeFailNamingTheirKey)
{
    constexpr qint64 kMax = std::numeric_limits<qint64>::max();
    const auto units = [](double remaining, double returned = 0, double cancelled = 0) {
        PurchaseModel line;
        line.buyBackQuantityRemaining = remaining;
        line.buyBackQuantityReturned = returned;
        line.buyBackQuantityCancelled = cancelled;
        return line;
    };
    struct Row
    {
        const char *what;
        QList<PurchaseModel> lines;
        const char *key; // nullptr: read
    };
    const Row rows[] = {
        {"one figure past the range", {units(1e19)}, "buyBackQuantityRemaining"},
        {"a negative one past the range", {units(0, -1e19)}, "buyBackQuantityReturned"},
        {"not a number", {units(0, 0, std::nan(""))}, "buyBackQuantityCancelled"},
        {"two figures whose total is past the range", {units(6e18), units(6e18)}, "buyBackQuantityRemaining"},
        {"the largest figures that add up within it", {units(4e18, 4e18, 4e18), units(5e18, 5e18, 5e18)}, nullptr},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        if (!row.key) {
            EXPECT_EQ(buybackQuickInfo(row.lines),
                      QStringLiteral("9000000000000000000 BuyBack, 9000000000000000000 SoldBack, "
                                     "9000000000000000000 Cancelled"));
            continue;
        }
        try {
            buybackQuickInfo(row.lines);
            ADD_FAILURE() << "read";
        } catch (const RecordReadError &error) {
            EXPECT_EQ(error.key(), QString::fromLatin1(row.key));
        }
    }

    // An expiry so far from the invoice's creation that the span between them does not fit.
    InvoiceModel invoice;
    invoice.createdOn = -kDay;
    invoice.buyBackDuration = 30;
    try {
        pledgeStatus(invoice, {lineExpiring(kMax)}, kNow);
        ADD_FAILURE() << "computed";
    } catch (const RecordReadError &error) {
        EXPECT_EQ(error.key(), QStringLiteral("buyBackExpireOn"));
    }
    invoice.createdOn = 0;
    EXPECT_EQ(pledgeStatus(invoice, {lineExpiring(kMax)}, kNow), BuybackStatus::Extended);
}

} // namespace
} // namespace pos
