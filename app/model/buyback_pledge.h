#pragma once

// A pledge's latest expiry and its state, shared by the buyback list's rows and the saleback cart.

#include "util/enum/enums.h"

#include <QList>
#include <QString>
#include <QtGlobal>

namespace pos {

class InvoiceModel;
class PurchaseModel;

// The greatest `buyBackExpireOn` of the lines, a line without one counting as 0; 0 without lines.
qint64 latestBuybackExpiry(const QList<PurchaseModel> &lines);

// Expired once the latest expiry of `lines` lies before now; otherwise Extended when the span from the invoice's
// creation to that expiry, in fractional days, exceeds its `buyBackDuration` (none counting as 0), else Active.
// Throws RecordReadError when that span is out of the integer range.
BuybackStatus pledgeStatus(const InvoiceModel &invoice, const QList<PurchaseModel> &lines, qint64 nowMs);
// The same over the invoice's own lines.
BuybackStatus pledgeStatus(const InvoiceModel &invoice, qint64 nowMs);

// "{R} BuyBack, {S} SoldBack, {C} Cancelled": the units still pledged, bought back and cancelled over `lines`, each
// line's figure cut to a whole number before adding. Throws RecordReadError naming the key when a figure, or a
// total, is out of the integer range.
QString buybackQuickInfo(const QList<PurchaseModel> &lines);

} // namespace pos
