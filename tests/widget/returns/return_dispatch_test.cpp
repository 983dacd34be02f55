// Which return flow a posted document goes to, decided from the bundle and the present moment alone, and the
// party check of the lists that start returns with the session's party.

#include "widget/returns/return_dispatch.h"

#include <QDateTime>

#include <gtest/gtest.h>

#include <ctime>

namespace pos {
namespace {

// The values are bit flags: both is customer | supplier, 1 | 2 = 3, which lets bundleOf test each
// party with &.
enum Party { none = 0, customer = 1, supplier = 2, both = 3 };

// Builds the smallest bundle that can steer the choice: the parties, a number of blank sold lines,
// one purchased line per expiry and the invoice type. An empty optional in the list still adds a
// line, only one without an expiry, so {{}} means one purchased line and {} means none.
SalesModelAPI bundleOf(int parties, int soldLines, QList<std::optional<qint64>> purchasedExpiries,
                       const QString &type = QStringLiteral("Sales"))
{
    SalesModelAPI bundle;
    if (parties & customer) {
        bundle.customer.emplace();
        bundle.customer->id = QStringLiteral("c1");
    }
    if (parties & supplier) {
        bundle.supplier.emplace();
        bundle.supplier->id = QStringLiteral("sup1");
    }
    for (int i = 0; i < soldLines; ++i)
        bundle.sales.append(SaleModel());
    for (const std::optional<qint64> &expiry : purchasedExpiries) {
        PurchaseModel line;
        line.buyBackExpireOn = expiry;
        bundle.purchases.append(line);
    }
    bundle.invoice.type = type;
    return bundle;
}

// The present moment is passed in as milliseconds since the epoch, so the results do not depend on
// the machine's clock; 60000 either way is one minute.
constexpr qint64 kNow = 1709651220000; // 2024-03-05 15:07 UTC

TEST(ChooseReturnFlow, TheFirstRowThatFitsTheBundleDecides)
{
    struct Case
    {
        const char *name;
        SalesModelAPI bundle;
        ReturnRoute expected;
    };
    // Several rows fit more than one flow on purpose, to pin the order of precedence. In the
    // running pledge one line expires a minute ahead and the other a minute ago; one live expiry
    // is enough for a saleback, and the route carries that live time. Without any expiry the route
    // carries 0, which lies before kNow and so counts as run out.
    const Case cases[] = {
        {"a supplier's purchase", bundleOf(supplier, 0, {{}}, "Purchase"), {ReturnFlow::supplierPurchaseReturn}},
        {"both parties: the supplier row wins", bundleOf(both, 2, {}), {ReturnFlow::supplierPurchaseReturn}},
        {"a customer's sale", bundleOf(customer, 1, {}), {ReturnFlow::customerSalesReturn}},
        {"sold lines come before purchased ones",
         bundleOf(customer, 1, {{}}, "BuyBackPurchase"),
         {ReturnFlow::customerSalesReturn}},
        {"a purchase from a customer",
         bundleOf(customer, 0, {{}}, "PurchaseCustomer"),
         {ReturnFlow::customerPurchaseReturn}},
        {"a running pledge",
         bundleOf(customer, 0, {kNow + 60000, kNow - 60000}, "BuyBackPurchase"),
         {ReturnFlow::saleback, kNow + 60000}},
        {"a pledge that ran out a minute ago",
         bundleOf(customer, 0, {kNow - 60000}, "BuyBackPurchase"),
         {ReturnFlow::expiredPledge, kNow - 60000}},
        {"an expiry equal to now has not run out",
         bundleOf(customer, 0, {kNow}, "BuyBackPurchase"),
         {ReturnFlow::saleback, kNow}},
        {"a pledge without expiries ran out at the epoch",
         bundleOf(customer, 0, {{}, {}}, "BuyBackPurchase"),
         {ReturnFlow::expiredPledge, 0}},
        {"a walk-in sale", bundleOf(none, 3, {}), {ReturnFlow::guestSalesReturn}},
        {"a customer's document without lines", bundleOf(customer, 0, {}), {ReturnFlow::none}},
        {"a walk-in document with purchased lines only", bundleOf(none, 0, {{}}, "Purchase"), {ReturnFlow::none}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(chooseReturnFlow(c.bundle, kNow), c.expected) << c.name;
}

TEST(ChooseReturnFlow, OnlyTheCustomerFlowsNeedTheCustomer)
{
    EXPECT_TRUE(isCustomerFlow(ReturnFlow::customerSalesReturn));
    EXPECT_TRUE(isCustomerFlow(ReturnFlow::customerPurchaseReturn));
    EXPECT_TRUE(isCustomerFlow(ReturnFlow::saleback));
    EXPECT_TRUE(isCustomerFlow(ReturnFlow::expiredPledge));
    EXPECT_FALSE(isCustomerFlow(ReturnFlow::guestSalesReturn));
    EXPECT_FALSE(isCustomerFlow(ReturnFlow::supplierPurchaseReturn));
    EXPECT_FALSE(isCustomerFlow(ReturnFlow::none));
}

TEST(PartyMismatchRefusal, AnInvoiceOfAnotherPartyOrWithoutTheCurrentPartyIsRefused)
{
    // The flow picks which party is compared and so which of the two texts comes back; nullopt
    // means the return may go on.
    const QString customerText = QStringLiteral("This invoice belongs to another customer");
    const QString supplierText = QStringLiteral("This invoice belongs to another supplier");
    const SalesModelAPI sale = bundleOf(customer, 1, {});
    const SalesModelAPI purchase = bundleOf(supplier, 0, {{}}, "Purchase");
    const SalesModelAPI walkIn = bundleOf(none, 1, {});

    EXPECT_EQ(partyMismatchRefusal(ReturnFlow::customerSalesReturn, sale, QStringLiteral("c1"), std::nullopt),
              std::nullopt);
    EXPECT_EQ(partyMismatchRefusal(ReturnFlow::customerSalesReturn, sale, QStringLiteral("c2"), std::nullopt),
              customerText);
    // Having no current customer is refused like having the wrong one, and the matching supplier
    // id does not help in a customer flow.
    EXPECT_EQ(partyMismatchRefusal(ReturnFlow::customerSalesReturn, sale, std::nullopt, QStringLiteral("sup1")),
              customerText);
    EXPECT_EQ(partyMismatchRefusal(ReturnFlow::supplierPurchaseReturn, purchase, std::nullopt, QStringLiteral("sup1")),
              std::nullopt);
    // In a supplier flow the customer id is ignored: the refusal comes from sup2 differing from
    // the bundle's sup1.
    EXPECT_EQ(partyMismatchRefusal(ReturnFlow::supplierPurchaseReturn, purchase, QStringLiteral("c1"),
                                   QStringLiteral("sup2")),
              supplierText);
    // The session has a customer, c9, but the guest flow has no party to compare it with, so
    // nothing is refused.
    EXPECT_EQ(partyMismatchRefusal(ReturnFlow::guestSalesReturn, walkIn, QStringLiteral("c9"), std::nullopt),
              std::nullopt)
        << "a walk-in sale names no party";
}

TEST(BuybackExpiredMessage, NamesTheExpiryInLocalTimeOnTheTwelveHourClock)
{
    // The time zone belongs to the whole process, so the old value is kept for putting back.
    // Whether it was set at all is noted separately, because qgetenv alone gives an empty array
    // for an unset variable.
    const bool hadZone = qEnvironmentVariableIsSet("TZ");
    const QByteArray previous = qgetenv("TZ");
    qputenv("TZ", "Europe/London");
    // Changing the variable is not enough: tzset makes the C library read it again.
    tzset();
    // London is on UTC in March, so 15:07 UTC reads 03:07 PM. The July moment is 23:05 UTC on 30
    // June, which summer time moves to five past midnight on 1 July, so both the date and the hour
    // depend on the zone.
    EXPECT_EQ(buybackExpiredMessage(kNow),
              QStringLiteral("Buyback expired on 05 March 2024 03:07 PM, Would you like to proceed saleback ?"));
    // Midnight's hour shows as 12.
    EXPECT_EQ(
        buybackExpiredMessage(QDateTime::fromString("2024-07-01T00:05:00+01:00", Qt::ISODate).toMSecsSinceEpoch()),
        QStringLiteral("Buyback expired on 01 July 2024 12:05 AM, Would you like to proceed saleback ?"));
    // A variable that was unset before is removed again, not left behind with an empty value.
    if (hadZone)
        qputenv("TZ", previous);
    else
        qunsetenv("TZ");
    // Without this second call the C library could keep London time for the tests that run later
    // in the same process.
    tzset();
}

} // namespace
} // namespace pos
