/*
 * Takes the VAT out of VAT-inclusive purchase lines, for one line or summed over a list. Both
 * public functions use the same two helpers, so a line's own figure agrees with its share of the
 * totals.
 */
#include "print/purchase_vat.h"

#include <cmath>

namespace pos {

namespace {

bool usable(double value)
{
    return std::isfinite(value);
}

// The line's VAT-inclusive total: its total cost, else cost times quantity (a quantity not above 0 counting as
// one), never below 0.
double lineTotal(const PurchaseModel &line)
{
    double quantity = line.quantitySold;
    if (!usable(quantity) || quantity <= 0)
        quantity = 1;
    double total = 0;
    if (usable(line.totalCostPrice) && line.totalCostPrice > 0)
        total = line.totalCostPrice;
    else if (usable(line.costPrice) && line.costPrice > 0)
        total = line.costPrice * quantity;
    return usable(total) && total > 0 ? total : 0;
}

double vatIn(double total, double rate)
{
    // The negated comparisons also catch NaN, which fails a plain > test, so a NaN rate gives 0.
    if (!(rate > 0) || !(total > 0))
        return 0;
    // A total of 120 at 20 % holds 120 - 120 / 1.2 = 20.
    const double vat = total - total / (1 + rate / 100);
    return usable(vat) && vat >= 0 ? vat : 0;
}

} // namespace

double calculatePurchaseVatForLine(const PurchaseModel &line)
{
    return vatIn(lineTotal(line), line.vat);
}

PurchaseVatTotals calculatePurchaseVatTotals(const QList<PurchaseModel> &lines)
{
    PurchaseVatTotals totals;
    for (const PurchaseModel &line : lines) {
        const double total = lineTotal(line);
        if (!(total > 0))
            continue;
        totals.total += total;
        const double vat = vatIn(total, line.vat);
        if (vat > 0)
            totals.vat += vat;
    }
    // Net comes from the two sums, not from rounded line figures.
    totals.net = totals.total - totals.vat;
    if (!usable(totals.net) || totals.net < 0)
        totals.net = 0;
    return totals;
}

} // namespace pos
