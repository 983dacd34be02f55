#include "model/buyback_pledge.h"

#include "model/invoice.h"

#include <algorithm>
#include <cmath>

namespace pos {

qint64 latestBuybackExpiry(const QList<PurchaseModel> &lines)
{
    qint64 latest = 0;
    bool any = false;
    for (const PurchaseModel &line : lines) {
        const qint64 expireOn = line.buyBackExpireOn.value_or(0);
        latest = any ? std::max(latest, expireOn) : expireOn;
        any = true;
    }
    return latest;
}

BuybackStatus pledgeStatus(const InvoiceModel &invoice, const QList<PurchaseModel> &lines, qint64 nowMs)
{
    const qint64 expiry = latestBuybackExpiry(lines);
    if (expiry < nowMs)
        return BuybackStatus::Expired;
    const double span = double(expiry - invoice.createdOn) / 86'400'000.0;
    return span > invoice.buyBackDuration.value_or(0) ? BuybackStatus::Extended : BuybackStatus::Active;
}

BuybackStatus pledgeStatus(const InvoiceModel &invoice, qint64 nowMs)
{
    return pledgeStatus(invoice, invoice.purchases, nowMs);
}

QString buybackQuickInfo(const QList<PurchaseModel> &lines)
{
    qint64 remaining = 0;
    qint64 soldBack = 0;
    qint64 cancelled = 0;
    for (const PurchaseModel &line : lines) {
        remaining += qint64(std::trunc(line.buyBackQuantityRemaining));
        soldBack += qint64(std::trunc(line.buyBackQuantityReturned));
        cancelled += qint64(std::trunc(line.buyBackQuantityCancelled));
    }
    return QString::number(remaining) + QStringLiteral(" BuyBack, ") + QString::number(soldBack) +
           QStringLiteral(" SoldBack, ") + QString::number(cancelled) + QStringLiteral(" Cancelled");
}

} // namespace pos
