#pragma once

// The linked price and tax values behind the create-batch page. Buyers type purchase prices before tax and the
// backend keeps them after tax; sell prices are typed and kept after tax; in the buyback flow only the buyback
// price is typed and the saleback price follows from the store's commission. Every value is a text, as the fields
// show it; a value a rule writes has exactly the store's number of decimals, and later rules read those rounded
// texts back.

#include "util/enum/enums.h"

#include <QString>

namespace pos {

class ProductModel;
class ProductQuickInsightModel;
class StoreModel;

class BatchPriceCalculator
{
public:
    QString purchaseBeforeTax; // "Purchase (Before Taxes)"
    QString purchaseAfterTax;  // the batch's costPrice in the purchase flows
    QString sellAfterTax;      // the batch's price in every flow
    QString taxRate;
    QString buyBackPrice;  // the batch's costPrice in the buyback flow
    QString saleBackPrice; // shown only
    QString marginCost;
    QString marginSell;

    // The first fill, from the product's after-tax prices. The buyback flow opens at a rate of 0 and a sell price
    // equal to the saleback shown; the purchase flows at the product's rate, with the margin's sell at its price.
    void initialFill(const ProductModel &product, const StoreModel &store, CartType cartType);

    // The reactions to the fields. The typed text of a price field stays as typed (the caller holds it).
    void purchaseBeforeTaxChanged(const QString &text);
    void sellAfterTaxChanged(const QString &text);
    void taxRateChanged(const QString &text);
    void buyBackChanged(const QString &text);

    // The averages of a condition's history replace whatever was typed.
    void fillFromInsights(double averageBuyingPrice, double averageSellingPrice);

    void _recalculatePurchaseFromBefore(double x, bool updateBeforeText = false);
    void _recalculatePurchaseFromAfter(double x);
    void _recalculateSalesFromAfter(double x, bool updateAfterText = false, bool updateSellingPrice = true);
    void _handleVatChange();

    bool isBuyback() const { return m_cartType == CartType::buyback; }
    int decimals() const { return m_decimals; }
    double commissionRate() const { return m_commission; }
    // x with the store's decimals.
    QString fmt(double x) const;

private:
    double rate() const;
    double net(double x) const;
    double gross(double x) const;

    int m_decimals = 2;
    double m_commission = 0;
    CartType m_cartType = CartType::purchase;
};

} // namespace pos
