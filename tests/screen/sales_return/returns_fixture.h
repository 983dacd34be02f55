#pragma once

// The sales-return screens' set-up: the till's (store "s1", terminal "t1", staff member "st1", every flow's cart and
// a session in memory) with a customer or a supplier made current when a test asks, the clock at a fixed moment, and
// posted documents built from the record fixtures.

#include "route/navigator.h"
#include "support/till_fixture.h"

#include <QCoreApplication>

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace pos::test::returns {

using pos::test::buttonNamed;
using pos::test::closeDialogs;
using pos::test::resultReply;
using pos::test::visibleTopLevel;

// A sold line of the fixture: `sold` units of which `returned` went back before, priced `soldValue` each.
Json saleJson(const QString &id, double sold, double returned, double soldValue,
              const QStringList &serials = QStringList());
// A purchased line, with its buyback expiry when given.
Json purchaseJson(const QString &id, std::optional<qint64> buyBackExpireOn = std::nullopt);

// Invoice `number` of `type` as the lookup returns it: the posted-bundle fixture with only the parties asked for
// ("c1" and "sup1"), the given lines, a total before adjustments, a balance and the sale's discount entries.
struct BundleShape
{
    int number = 1001;
    QString type = QStringLiteral("Sales");
    bool customer = false;
    bool supplier = false;
    QList<Json> sales{};
    QList<Json> purchases{};
    double totalPriceBeforeAdjustments = 100;
    double totalBalance = 0;
    Json feeOrDiscount = Json::array();
};
Json bundleJson(const BundleShape &wanted);
// A discount or fee entry as a sale stores it.
Json feeOrDiscountJson(const char *discountType, const char *amountType, double amount, bool original = true);

class ReturnsTest : public TillSessionTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Serves the lookup of invoice `number` with the bundle.
    void serveInvoice(const Json &bundle, int number = 1001);
    // Makes the party the session's current one ("c1" / "sup1", or the id given).
    void chooseCustomer(const QString &id = QStringLiteral("c1"));
    void chooseSupplier(const QString &id = QStringLiteral("sup1"));
    // Starts the flow's return of `bundle` as the "Return" control does.
    void startReturn(CartType cartType, const Json &bundle);

    // "Now" as the context reads it: 5 March 2024 15:07:30 UTC.
    static constexpr qint64 kNow = 1709651250000;
};

// With a shown navigator of the window's size for the screen under test.
class ReturnsPageTest : public ReturnsTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Pushes `page` on the navigator and lets it lay out.
    template<typename Page>
    Page *push(Page *page)
    {
        navigator->pushPage(page, QString());
        QCoreApplication::processEvents();
        return page;
    }

    std::unique_ptr<Navigator> navigator;
};

} // namespace pos::test::returns
