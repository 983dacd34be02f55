/*
 * Turns a pledged purchase line into a sale line of the saleback cart, carrying the whole pledge
 * along.
 */
#include "screen/buyback_sales/saleback_lines.h"

namespace pos {

bool isSerialisedPledge(const PurchaseModel &pledged)
{
    return !pledged.buyBackSerialNumberSold.isEmpty();
}

CartItemModel salebackLine(const PurchaseModel &pledged, double quantity, const QString &notes, const QStringList &sn,
                           const QList<int> &selectedIndexes, qint64 nowMs)
{
    CartItemModel line;
    line.id = pledged.id.value_or(QString());
    line.quantity = Number(quantity);
    line.productUnitType = pledged.productUnitType;
    // An existing creation time wins; the caller's clock value fills in only when the pledge has
    // none.
    line.createdOn = pledged.createdOn.value_or(nowMs);
    line.notes = notes;
    line.lineType = CartItemType::sale;
    line.purchase = pledged;
    line.sn = sn;
    line.selectedIndexes = selectedIndexes;
    return line;
}

} // namespace pos
