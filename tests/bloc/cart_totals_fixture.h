#pragma once

// Builders for the figures of carts: lines of every kind (sold, returned, purchased, pledged), discount and fee
// entries, stores and a saleback cart with its buyback invoice.

#include "cart_fixture.h"

#include "model/store.h"

// In their own namespace: the other cart fixtures have builders of the same names.
namespace pos::test::figures {

inline constexpr qint64 kDay = 86'400'000;
inline constexpr qint64 kHour = 3'600'000;

inline FeeOrDiscountModel entry(DiscountFeeType kind, DiscountFeeAmountType amountType, double amount)
{
    FeeOrDiscountModel e;
    e.discountType = kind;
    e.amountType = amountType;
    e.amount = amount;
    return e;
}

inline FeeOrDiscountModel fixedDiscount(double amount)
{
    return entry(DiscountFeeType::discount, DiscountFeeAmountType::fixed, amount);
}
inline FeeOrDiscountModel percentDiscount(double percent)
{
    return entry(DiscountFeeType::discount, DiscountFeeAmountType::percentage, percent);
}
inline FeeOrDiscountModel fixedFee(double amount)
{
    return entry(DiscountFeeType::fee, DiscountFeeAmountType::fixed, amount);
}
inline FeeOrDiscountModel percentFee(double percent)
{
    return entry(DiscountFeeType::fee, DiscountFeeAmountType::percentage, percent);
}

// A line of a batch with its price, cost and VAT.
inline CartItemModel batchLine(const QString &id, double quantity, double price, double costPrice = 0, double vat = 0)
{
    ProductModel p = product(id, price);
    p.costPrice = costPrice;
    ProductBatchModel b = batch(id + QStringLiteral("-b"), price);
    b.costPrice = costPrice;
    b.vat = vat;
    return line(p, b, Number(quantity));
}

// A line returning (or, as an exchange, handing out) a sold line.
inline CartItemModel soldLine(const QString &id, double quantity, double soldValue,
                              CartItemType type = CartItemType::returnItem)
{
    SaleModel sale;
    sale.id = id;
    sale.soldValue = soldValue;
    CartItemModel item;
    item.id = id;
    item.quantity = Number(quantity);
    item.sales = sale;
    item.lineType = type;
    return item;
}

inline PurchaseModel purchase(const QString &id, double costPrice, double sold = 1, double returned = 0)
{
    PurchaseModel p;
    p.id = id;
    p.costPrice = costPrice;
    p.price = costPrice;
    p.buyBackQuantitySold = sold;
    p.buyBackQuantityReturned = returned;
    p.buyBackQuantityRemaining = sold - returned;
    return p;
}

// A line taking back (or buying back) a purchased line.
inline CartItemModel purchasedLine(const PurchaseModel &p, double quantity)
{
    CartItemModel item;
    item.id = p.id.value_or(QString());
    item.quantity = Number(quantity);
    item.purchase = p;
    return item;
}

inline CartModel cartWith(const QList<CartItemModel> &lines, const QList<FeeOrDiscountModel> &entries = {})
{
    CartModel cart;
    for (const CartItemModel &item : lines)
        cart.items.insert(item.id, item);
    cart.feeOrDiscount = entries;
    return cart;
}

inline StoreModel store(const QString &symbol, int decimals)
{
    StoreModel s;
    s.currencySymbol = symbol;
    s.decimal = decimals;
    return s;
}

// The terms of a buyback pledged `createdAgo` ms before kNow, and a saleback cart buying its lines back.
struct Pledge
{
    qint64 createdAgo = 10 * kDay;
    double buyBackDuration = 30;
    double buyBackCommissionRate = 10;
    double extensionDuration = 7;
    double extensionCommissionRate = 5;
    QList<PurchaseModel> purchases;
    QList<std::optional<qint64>> expireOn; // per purchase; absent counts as 0

    SalesModelAPI invoice() const
    {
        SalesModelAPI bundle;
        bundle.invoice.createdOn = kNow - createdAgo;
        bundle.invoice.buyBackDuration = buyBackDuration;
        bundle.invoice.buyBackCommissionRate = buyBackCommissionRate;
        bundle.invoice.extensionDuration = extensionDuration;
        bundle.invoice.extensionCommissionRate = extensionCommissionRate;
        for (qsizetype i = 0; i < purchases.size(); ++i) {
            PurchaseModel p = purchases[i];
            p.buyBackExpireOn = i < expireOn.size() ? expireOn[i] : std::nullopt;
            bundle.purchases.append(p);
        }
        return bundle;
    }

    CartModel cart(const QList<std::pair<qsizetype, double>> &taken) const
    {
        CartModel cart;
        cart.type = QStringLiteral("BuyBackSales");
        cart.invoice = invoice();
        for (const auto &[index, quantity] : taken) {
            const CartItemModel item = purchasedLine(purchases[index], quantity);
            cart.items.insert(item.id, item);
        }
        return cart;
    }
};

} // namespace pos::test::figures
