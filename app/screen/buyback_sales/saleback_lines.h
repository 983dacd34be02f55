#pragma once

// The lines of the saleback cart: a pledged line taken into the cart (whole units or chosen serial numbers), keyed
// by the pledged line's `_id`.

#include "model/cart_item_model.h"
#include "model/invoice_line.h"

#include <QList>
#include <QStringList>

namespace pos {

// Whether the pledged line has serial numbers (its units are chosen one by one).
bool isSerialisedPledge(const PurchaseModel &pledged);

// The cart line of `pledged` with `quantity` units, the serial numbers and their positions in the line's remaining
// serial numbers; created when the pledged line was, else at `nowMs`.
CartItemModel salebackLine(const PurchaseModel &pledged, double quantity, const QString &notes, const QStringList &sn,
                           const QList<int> &selectedIndexes, qint64 nowMs);

} // namespace pos
