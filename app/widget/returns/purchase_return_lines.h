#pragma once

// The lines a purchase return puts into its cart: keyed by the purchased line they return, carrying it, a whole
// quantity, the reason and, for serial-numbered lines, the serials chosen with their positions.

#include "model/cart_item_model.h"
#include "model/invoice_line.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>

namespace pos {

// One unit of the purchased line going back, with the reason given.
CartItemModel purchaseReturnLineFor(const PurchaseModel &purchase, const QString &returnNote, qint64 nowMs);
// The line for the serials chosen (quantity: their count) at their positions in the purchased line's list.
CartItemModel purchaseReturnSerialLine(const PurchaseModel &purchase, const QStringList &sn,
                                       const QList<int> &positions, const QString &returnNote, qint64 nowMs);

} // namespace pos
