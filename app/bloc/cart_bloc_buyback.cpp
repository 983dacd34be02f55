// The saleback cart's pledge: its expiry, status, dates, commissions and what is left to collect, the check before
// another pledged unit goes into the cart, and the saleback's one fee and one discount entry.

#include "bloc/cart_bloc.h"

#include "bloc/cart_controllers/cart_buyback_rules.h"
#include "model/buyback_pledge.h"
#include "util/clock.h"
#include "util/day_texts.h"
#include "util/toast.h"

#include <QDateTime>

#include <algorithm>
#include <cmath>

namespace pos {

namespace cart_buyback {

// Reads the pledge's terms off the buyback invoice held by the saleback cart and turns them into
// dates, a status and money. Required terms pass through the three cart_buyback helpers, which
// throw BuybackTermsMissing, so a gap in the record stops the calculation instead of counting as
// zero. Commissions are summed line by line from cost price, rate and quantity, and the checkout
// fee combines them with what the invoice says was paid, discounted and charged so far. Status,
// age and extension commission depend on the current clock, so an unchanged cart can give a
// different answer later. The check before another unit is added works on quantities alone and
// needs no invoice.
const SalesModelAPI &sourceInvoice(const CartModel &cart)
{
    if (!cart.invoice)
        throw CartBloc::BuybackTermsMissing("The saleback cart holds no buyback invoice");
    return *cart.invoice;
}

// Refuses NaN and infinity as well as an absent value, since either would spread through the whole
// sum. Zero and negative terms pass, so a caller that divides by a term has to check its sign
// itself.
double requiredTerm(const std::optional<double> &term, const char *name)
{
    if (!term || !std::isfinite(*term))
        throw CartBloc::BuybackTermsMissing(std::string("The buyback invoice has no ") + name);
    return *term;
}

const PurchaseModel &pledgedPurchase(const CartItemModel &line)
{
    if (!line.purchase)
        throw CartBloc::BuybackTermsMissing("The saleback line " + line.id.toStdString() + " has no pledged purchase");
    return *line.purchase;
}

} // namespace cart_buyback

namespace {

double daysBetween(qint64 fromMs, qint64 toMs)
{
    // In floating point: a time stamp from a record may lie anywhere in the integer range, and the difference of two
    // such would overflow.
    return (double(toMs) - double(fromMs)) / double(cart_buyback::kDayMs);
}

// Uses the machine's local time zone, so one time stamp near midnight can print as different days
// on tills in different zones.
QString dateText(qint64 ms)
{
    return QDateTime::fromMSecsSinceEpoch(ms).toString(QStringLiteral("dd/MM/yyyy"));
}

} // namespace

// Reads the purchases of the source invoice, not the cart's lines, so taking a line out of the
// cart doesn't move the expiry.
qint64 CartBloc::getBuybackExpireOnInMilliSec(const CartModel &cart)
{
    return latestBuybackExpiry(cart_buyback::sourceInvoice(cart).purchases);
}

// A pledge whose expiry equals the current millisecond still counts as running.
bool CartBloc::_isBuybackExpired(qint64 expireOnMs)
{
    return expireOnMs < Clock::nowMs();
}

BuybackStatus CartBloc::getBuybackStatus(const CartModel &cart)
{
    const SalesModelAPI &pledge = cart_buyback::sourceInvoice(cart);
    return pledgeStatus(pledge.invoice, pledge.purchases, Clock::nowMs());
}

QString CartBloc::getBuybackExpireOn(const CartModel &cart)
{
    return dateText(getBuybackExpireOnInMilliSec(cart));
}

QString CartBloc::getBuybackCreationDate(const CartModel &cart)
{
    return dateText(cart_buyback::sourceInvoice(cart).invoice.createdOn);
}

QString CartBloc::getDaysAfterBuybackCreationTillNow(const CartModel &cart)
{
    // A pledge made today (or stamped ahead of this till's clock) shows nothing after its date.
    const QString age = startDayText(cart_buyback::sourceInvoice(cart).invoice.createdOn, Clock::nowMs());
    // Compares with the wording startDayText returns; if that word changes there, a pledge made
    // today would show it in brackets.
    if (age == QLatin1String("Today"))
        return QString();
    return QLatin1Char('(') + age + QLatin1Char(')');
}

QString CartBloc::getBuybackExpireOnInDays(const CartModel &cart)
{
    return QLatin1Char('(') + dayDistanceText(getBuybackExpireOnInMilliSec(cart), Clock::nowMs()) + QLatin1Char(')');
}

// The rate is a percentage of cost price: two units costing 200 at a rate of 5 give 200 * 5 / 100
// * 2 = 20. Only the chosen rate has to be on the invoice.
double CartBloc::getBuybackCommission(const CartModel &cart, bool getExtensionCommission)
{
    if (cart.items.isEmpty())
        return 0;
    const InvoiceModel &invoice = cart_buyback::sourceInvoice(cart).invoice;
    const double rate = getExtensionCommission
                            ? cart_buyback::requiredTerm(invoice.extensionCommissionRate, "extensionCommissionRate")
                            : cart_buyback::requiredTerm(invoice.buyBackCommissionRate, "buyBackCommissionRate");
    double sum = 0;
    for (const auto &[key, line] : cart.items)
        sum += cart_buyback::pledgedPurchase(line).costPrice * rate / 100 * line.quantity.toDouble();
    return sum;
}

// Charges each extension period begun after the pledge's own duration. With a duration of 30 days,
// a period of 10 and 41 days elapsed, 11 / 10 rounds up to 2 periods; at a rate of 3 on a cost of
// 100 that makes 6 per unit.
double CartBloc::getExtensionCommission(const CartModel &cart)
{
    if (cart.items.isEmpty())
        return 0;
    const InvoiceModel &invoice = cart_buyback::sourceInvoice(cart).invoice;
    const double duration = cart_buyback::requiredTerm(invoice.buyBackDuration, "buyBackDuration");
    const double elapsed = daysBetween(invoice.createdOn, Clock::nowMs());
    if (!(elapsed > duration)) {
        // The result is dropped on purpose: the call throws for a line without a pledged purchase,
        // so such a line is refused before the extension starts just as it is afterwards.
        for (const auto &[key, line] : cart.items)
            cart_buyback::pledgedPurchase(line);
        return 0;
    }
    const double period = cart_buyback::requiredTerm(invoice.extensionDuration, "extensionDuration");
    // Without a length a period count is meaningless; refuse rather than charge an infinite number of them.
    if (!(period > 0))
        throw BuybackTermsMissing("The buyback invoice has no extension duration");
    const double rate = cart_buyback::requiredTerm(invoice.extensionCommissionRate, "extensionCommissionRate");
    const double periods = std::ceil((elapsed - duration) / period);
    double sum = 0;
    for (const auto &[key, line] : cart.items)
        sum += periods * rate / 100 * cart_buyback::pledgedPurchase(line).costPrice * line.quantity.toDouble();
    return sum;
}

// Unlike the rates, a missing amount is accepted here and means nothing has been paid.
double CartBloc::getCommissionPaidTillNow(const CartModel &cart)
{
    if (cart.items.isEmpty())
        return 0;
    return cart_buyback::sourceInvoice(cart).invoice.buyBackCommissionPaidTillNow.value_or(0);
}

double CartBloc::getDiscountAppliedTillNow(const CartModel &cart)
{
    if (cart.items.isEmpty())
        return 0;
    return cart_buyback::sourceInvoice(cart).invoice.totalDiscountAppliedSoFar;
}

// An extension commission of 60, with 20 paid, 5 discounted and 10 in fees, leaves 45. The result
// isn't held at zero and can be negative. Lines without an invoice throw, while an invoice without
// lines gives its applied fees alone.
double CartBloc::getBuybackFeeToBeCollectedForCheckout(const CartModel &cart)
{
    // An empty cart that has lost its invoice (cleared) has nothing to collect.
    if (!cart.invoice && cart.items.isEmpty())
        return 0;
    return getExtensionCommission(cart) - getCommissionPaidTillNow(cart) - getDiscountAppliedTillNow(cart) +
           cart_buyback::sourceInvoice(cart).invoice.totalFeeAppliedSoFar;
}

bool CartBloc::canReturnThisBuyback(const CartModel &cart, const PurchaseModel &line)
{
    const double remaining = line.buyBackQuantitySold - line.buyBackQuantityReturned;
    if (remaining <= 0) {
        toast(QString::fromLatin1(cart_buyback::kNoQuantityLeft));
        return false;
    }
    const CartItemModel *held = cart.items.find(line.id.value_or(QString()));
    if (held == nullptr)
        return true;
    // Strictly greater, because one more unit is about to be added: with 3 remaining, a cart
    // holding 2 passes and one holding 3 is refused.
    if (remaining > held->quantity.toDouble())
        return true;
    toast(QString::fromLatin1(cart_buyback::kMaximumInCart));
    return false;
}

} // namespace pos
