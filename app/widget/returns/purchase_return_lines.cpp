/*
 * Builds the cart lines for purchase returns. The serial variant starts from the single-unit line
 * and overwrites what differs, so a change to the common fields reaches both.
 */
#include "widget/returns/purchase_return_lines.h"

namespace pos {

CartItemModel purchaseReturnLineFor(const PurchaseModel &purchase, const QString &returnNote, qint64 nowMs)
{
    CartItemModel line;
    line.id = purchase.id.value_or(QString());
    line.quantity = Number(1);
    line.productUnitType = purchase.productUnitType;
    // nowMs is used only when the purchase has no creation time.
    line.createdOn = purchase.createdOn.value_or(nowMs);
    line.notes = QString();
    line.lineType = CartItemType::sale;
    line.purchase = purchase;
    line.returnNote = returnNote;
    return line;
}

CartItemModel purchaseReturnSerialLine(const PurchaseModel &purchase, const QStringList &sn,
                                       const QList<int> &positions, const QString &returnNote, qint64 nowMs)
{
    CartItemModel line = purchaseReturnLineFor(purchase, returnNote, nowMs);
    // Replaces the quantity of 1 set by the call above: three serials give 3.
    line.quantity = Number(qint64(sn.size()));
    line.sn = sn;
    line.selectedIndexes = positions;
    return line;
}

} // namespace pos
