/*
 * Sorts a document bundle into one return flow and checks that the session's party fits it.
 * chooseReturnFlow() picks the flow, and its result is meant to be passed to
 * partyMismatchRefusal(), which uses isCustomerFlow() to decide which party to compare. Nothing
 * here keeps state: the current time and the party ids come in as arguments.
 */
#include "widget/returns/return_dispatch.h"

#include "model/buyback_pledge.h"
#include "util/date_presets.h"
#include "widget/drawn_icon.h"

#include <QIcon>
#include <QPainter>

namespace pos {

qint64 pledgeExpiryOf(const SalesModelAPI &bundle)
{
    return latestBuybackExpiry(bundle.purchases);
}

// The order of the tests matters: a supplier wins over a customer, and a customer's sold lines win
// over purchased ones.
ReturnRoute chooseReturnFlow(const SalesModelAPI &bundle, qint64 nowMs)
{
    if (bundle.supplier)
        return {ReturnFlow::supplierPurchaseReturn};
    if (bundle.customer) {
        if (!bundle.sales.isEmpty())
            return {ReturnFlow::customerSalesReturn};
        if (bundle.purchases.isEmpty())
            return {};
        // A missing type reads as an empty string and so counts as an ordinary purchase.
        if (bundle.invoice.type.value_or(QString()) != QLatin1String("BuyBackPurchase"))
            return {ReturnFlow::customerPurchaseReturn};
        // A pledge whose lines carry no expiry yields 0, which lies before any present-day time
        // and so leads to the question.
        const qint64 expiry = pledgeExpiryOf(bundle);
        // An expiry equal to now has not run out yet.
        return {expiry < nowMs ? ReturnFlow::expiredPledge : ReturnFlow::saleback, expiry};
    }
    if (!bundle.sales.isEmpty())
        return {ReturnFlow::guestSalesReturn};
    return {};
}

// A new customer flow must be listed here; the default would otherwise let it skip the customer
// check in partyMismatchRefusal().
bool isCustomerFlow(ReturnFlow flow)
{
    switch (flow) {
    case ReturnFlow::customerSalesReturn:
    case ReturnFlow::customerPurchaseReturn:
    case ReturnFlow::saleback:
    case ReturnFlow::expiredPledge:
        return true;
    default:
        return false;
    }
}

std::optional<QString> partyMismatchRefusal(ReturnFlow flow, const SalesModelAPI &bundle,
                                            const std::optional<QString> &currentCustomerId,
                                            const std::optional<QString> &currentSupplierId)
{
    // Without a current party of that side the flow's route would not hold either.
    if (flow == ReturnFlow::supplierPurchaseReturn && bundle.supplier &&
        (!currentSupplierId || *currentSupplierId != bundle.supplier->id))
        return QStringLiteral("This invoice belongs to another supplier");
    if (isCustomerFlow(flow) && bundle.customer && (!currentCustomerId || *currentCustomerId != bundle.customer->id))
        return QStringLiteral("This invoice belongs to another customer");
    return std::nullopt;
}

QString buybackExpiredMessage(qint64 expiryMs)
{
    return QStringLiteral("Buyback expired on ") + longDateText(expiryMs) + QLatin1Char(' ') + shortTimeText(expiryMs) +
           QStringLiteral(", Would you like to proceed saleback ?");
}

QIcon cancelledCircleIcon(const QColor &color)
{
    return drawnIcon(
        [](QPainter *painter, const QColor &) {
            // The cross reaches 3.5 to each side of the centre, about 4.95 along the diagonal, so
            // it stays inside the radius of 9.
            painter->drawEllipse(QPointF(12, 12), 9, 9);
            painter->drawLine(QPointF(8.5, 8.5), QPointF(15.5, 15.5));
            painter->drawLine(QPointF(15.5, 8.5), QPointF(8.5, 15.5));
        },
        color, DesignBoxFit::centredSquare);
}

QIcon forwardArrowIcon(const QColor &color)
{
    return drawnIcon(
        [](QPainter *painter, const QColor &) {
            // The shaft and both head strokes end at the same tip, (20, 12).
            painter->drawLine(QPointF(4, 12), QPointF(20, 12));
            painter->drawLine(QPointF(13, 5), QPointF(20, 12));
            painter->drawLine(QPointF(13, 19), QPointF(20, 12));
        },
        color, DesignBoxFit::centredSquare);
}

} // namespace pos
