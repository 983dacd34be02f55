/*
 * Holds the cart-type table and the choices the paused-cart list filters by. A type index is a
 * position in the table, so the drop-down choices, the initial index of a mode and the text of a
 * type all depend on its order. The functions keep no state. The mode flag picks the customer or
 * the supplier side, and the same flag decides which carts count as belonging there.
 */
#include "screen/resume_cart/pause_cart_types.h"

#include <array>

namespace pos {

namespace {

// The indices 3, 6, 8 and 13 used by the constants and the choices are positions here: inserting
// or reordering an entry changes what those filters send.
const std::array<const char *, 19> kTypeTexts = {
    "Sales",
    "Sales Due Settle",
    "SalesReturn",
    "Purchase",
    "Purchase Due Settle",
    "PurchaseReturn",
    "BuyBackPurchase",
    "BuyBackSales",
    "",
    "BuyBackPurchase Collect Advance",
    "BuyBackPurchase Extend",
    "Manual Credit",
    "Manual Debit",
    "PurchaseCustomer",
    "SalesReserve",
    "Sales Completed",
    "PurchaseReserve",
    "Purchase Completed",
    "Service",
};

} // namespace

QString pauseCartTypeText(int typeIndex)
{
    if (typeIndex < 0 || typeIndex >= int(kTypeTexts.size()))
        return QStringLiteral("Sales");
    return QString::fromLatin1(kTypeTexts[std::size_t(typeIndex)]);
}

int initialPauseCartTypeIndex(bool isCustomer)
{
    return isCustomer ? kPauseCartAllTypesIndex : kPauseCartPurchaseIndex;
}

QString initialPauseCartSearchField(bool isCustomer)
{
    return isCustomer ? QStringLiteral("customer") : QStringLiteral("supplier");
}

QList<PauseCartChoice> pauseCartSearchFieldChoices(bool isCustomer)
{
    QList<PauseCartChoice> choices;
    if (isCustomer)
        choices.append({QStringLiteral("Customer"), QStringLiteral("customer"), 0});
    else
        choices.append({QStringLiteral("Supplier"), QStringLiteral("supplier"), 0});
    choices.append({QStringLiteral("Terminal"), QStringLiteral("terminal"), 0});
    choices.append({QStringLiteral("Staff"), QStringLiteral("staff"), 0});
    return choices;
}

// The index travels with the label, so a label may be reworded freely: "Customer Purchase" carries
// 13, which pauseCartTypeText turns into "PurchaseCustomer".
QList<PauseCartChoice> pauseCartTypeChoices(bool isCustomer)
{
    if (!isCustomer)
        return {{QStringLiteral("Purchase"), QString(), kPauseCartPurchaseIndex}};
    return {
        {QStringLiteral("All"), QString(), kPauseCartAllTypesIndex},
        {QStringLiteral("Sales"), QString(), 0},
        {QStringLiteral("Customer Purchase"), QString(), 13},
        {QStringLiteral("Buy Back"), QString(), 6},
    };
}

QString pauseCartTypeDisplayName(const QString &type)
{
    QString text = type;
    text.replace(QStringLiteral("Customer"), QStringLiteral(" Customer"));
    text.replace(QStringLiteral("BuyBack"), QStringLiteral("BuyBack "));
    return text;
}

// The comparison is exact, so "PurchaseCustomer" stays in customer mode although it begins with
// "Purchase".
bool belongsToPauseCartMode(const CartModel &cart, bool isCustomer)
{
    const bool supplierPurchase = cart.type == QLatin1String("Purchase");
    return isCustomer ? !supplierPurchase : supplierPurchase;
}

} // namespace pos
