/*
 * Works out where a buyback pledge stands from its lines, and sums their units into one line of
 * text. The state is derived afresh on each call from the lines' expiries, the invoice's creation
 * time and duration, and the caller's clock; nothing is stored. Unit totals and the span are
 * computed with checked integer arithmetic, so an overflow surfaces as RecordReadError instead of
 * a wrapped figure.
 */
#include "model/buyback_pledge.h"

#include "model/invoice.h"
#include "model/json_read.h"
#include "model/number.h"
#include "model/record_read_error.h"

#include <algorithm>

namespace pos {

namespace {

// A line's units cut to a whole number and added to the lines' total so far; a figure, or a total, past the integer
// range fails naming its key.
qint64 addUnits(qint64 total, double units, std::string_view key)
{
    qint64 sum = 0;
    if (__builtin_add_overflow(total, read::whole(Number(units), key), &sum))
        throw RecordReadError(QString::fromUtf8(key.data(), qsizetype(key.size())),
                              QStringLiteral("the lines' total is out of range"));
    return sum;
}

} // namespace

qint64 latestBuybackExpiry(const QList<PurchaseModel> &lines)
{
    qint64 latest = 0;
    bool any = false;
    for (const PurchaseModel &line : lines) {
        const qint64 expireOn = line.buyBackExpireOn.value_or(0);
        // The first line replaces the initial 0 instead of being compared with it: expiries of -5
        // and -3 give -3, not 0.
        latest = any ? std::max(latest, expireOn) : expireOn;
        any = true;
    }
    return latest;
}

BuybackStatus pledgeStatus(const InvoiceModel &invoice, const QList<PurchaseModel> &lines, qint64 nowMs)
{
    const qint64 expiry = latestBuybackExpiry(lines);
    // An expiry equal to nowMs has not expired yet. Without lines the expiry is 0, so a positive
    // nowMs gives Expired.
    if (expiry < nowMs)
        return BuybackStatus::Expired;
    qint64 spanMs = 0;
    if (__builtin_sub_overflow(expiry, invoice.createdOn, &spanMs))
        throw RecordReadError(
            QStringLiteral("buyBackExpireOn"),
            QStringLiteral("%1 is out of range from the invoice's createdOn %2").arg(expiry).arg(invoice.createdOn));
    // Dividing as double keeps part of a day: with a duration of 30, a span of 2,592,000,000 ms is
    // 30.0 and Active, while one hour more is about 30.04 and Extended.
    const double span = double(spanMs) / 86'400'000.0;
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
        // Two lines of 1.5 add up to 2, not 3, because each is cut on its own.
        remaining = addUnits(remaining, line.buyBackQuantityRemaining, "buyBackQuantityRemaining");
        soldBack = addUnits(soldBack, line.buyBackQuantityReturned, "buyBackQuantityReturned");
        cancelled = addUnits(cancelled, line.buyBackQuantityCancelled, "buyBackQuantityCancelled");
    }
    return QString::number(remaining) + QStringLiteral(" BuyBack, ") + QString::number(soldBack) +
           QStringLiteral(" SoldBack, ") + QString::number(cancelled) + QStringLiteral(" Cancelled");
}

} // namespace pos
