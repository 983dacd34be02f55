/*
 * Derives the quantity rule of a saleback cart line and hands it to the shared counter widget,
 * starting from the line's present quantity.
 */
#include "screen/buyback_sales/cart_counter_button.h"

#include "screen/buyback_sales/saleback_lines.h"
#include "util/regx.h"

#include <cmath>

namespace pos {

SalebackCartCounterButton::SalebackCartCounterButton(CartItemModel line, CartBloc &cartBloc, QWidget *parent)
    : ReturnCartCounterWidget(line.quantity.toDouble(), quantityRule(line), cartBloc, parent)
{
    setObjectName(QStringLiteral("salebackCartCounterButton"));
}

ReturnQuantityRule SalebackCartCounterButton::quantityRule(const CartItemModel &line)
{
    const PurchaseModel pledged = line.purchase.value_or(PurchaseModel());
    ReturnQuantityRule rule;
    rule.cartType = CartType::saleback;
    // 5 sold and 2 returned allow 3; rounding keeps the limit a whole number.
    rule.maximum = std::round(pledged.quantitySold - pledged.quantityReturned);
    rule.wholeNumbers = line.productUnitType == ProductUnitType::unit;
    rule.serialNumbered = isSerialisedPledge(pledged);
    rule.pattern = regx::filterPositiveWholeAndDecimalNumbers();
    // Holds a copy of the line, so each new quantity is applied to the line as it was here, with
    // its notes emptied.
    rule.lineAt = [line](double quantity) {
        CartItemModel item = line;
        item.quantity = Number(quantity);
        item.notes.clear();
        return item;
    };
    return rule;
}

} // namespace pos
