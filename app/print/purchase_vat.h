#pragma once

// The VAT held in the lines of a purchase: purchase cost prices include VAT, so a line's VAT is taken out of its
// total, never added on top. The purchase receipts and the purchase screens share these.

#include "model/invoice_line.h"

#include <QList>

namespace pos {

struct PurchaseVatTotals
{
    // The counted lines' totals, VAT included.
    double total = 0;
    // The VAT held in total.
    double vat = 0;
    // total less vat, never below 0.
    double net = 0;

    bool operator==(const PurchaseVatTotals &) const = default;
};

// The VAT held in the line's total at its rate; 0 when the rate or the total is not above 0.
double calculatePurchaseVatForLine(const PurchaseModel &line);
// Lines whose total is not above 0 are left out of both sums.
PurchaseVatTotals calculatePurchaseVatTotals(const QList<PurchaseModel> &lines);

} // namespace pos
