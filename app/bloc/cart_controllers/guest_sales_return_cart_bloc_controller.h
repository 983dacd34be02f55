#pragma once

#include "bloc/cart_controllers/cart_line_rules.h"

namespace pos {

// A walk-in customer's return against a posted sale; lines keyed by the sold line's id.
class GuestSalesReturnCartBlocController
{
public:
    static const CartLineRules &rules();

    static bool addToCart(const CartItemModel &item, const CartModel &cart, const CartCommit &commit,
                          bool quantityOverRight);
    static bool removeFromCart(const CartItemModel &item, const CartModel &cart, const CartCommit &commit,
                               bool quantityOverRight);

    // Payments, totals, buyback and saleback.
    static void addPaymentMethod(const CartModel &cart, const CartCommit &commit, const QString &name, double amount);
    static void removePaymentMethod(const CartModel &cart, const CartCommit &commit, const QString &name);
    static double getCartSubTotal(const CartModel &cart);
    static double getCartTotalDiscount(const CartModel &cart);
    static double getCartTotalPercentageDiscount(const CartModel &cart);
    static double getCartTotalFee(const CartModel &cart);
    static double getCartTotalPercentageFee(const CartModel &cart);
    // The fixed entries alone.
    static double getCartTotalFixedDiscount(const CartModel &cart);

    // Party, discounts, returns and clearing.
    static void changeSalesListForGuestSalesReturnCart(const CartModel &cart, const CartCommit &commit,
                                                       const SalesModelAPI &invoice);
    static void addDiscountFee(const CartModel &cart, const CartCommit &commit, const FeeOrDiscountModel &entry,
                               bool showToast);
    static void removeAllDiscounts(const CartModel &cart, const CartCommit &commit);
    static void removeAllFees(const CartModel &cart, const CartCommit &commit);
    // The returned sale's discount carried over, read against its source invoice (none: 0).
    static double getTotalGuestSalesReturnDiscountUsingSalesModelAPI(
        const CartModel &cart, const std::optional<SalesModelAPI> &source,
        const std::function<double(const CartItemModel &)> &getProductSellPrice);
    static double getGuestSalesReturnSingleCartItemDiscountUsingSalesModelAPI(
        const CartItemModel &line, const std::optional<SalesModelAPI> &source,
        const std::function<double(const CartItemModel &)> &getProductSellPrice);
    static double getTotalDiscountAppliedOnOriginalSales(const std::optional<SalesModelAPI> &source);
    static bool hasReturnItems(const CartModel &cart);
    // The fixed and the percentage discounts of a returned sale (both sales-return flows use them).
    static double getOriginalGuestSalesFixedDiscount(const SalesModelAPI &invoice);
    static double getOriginalGuestSalesPercentageDiscount(const SalesModelAPI &invoice);
    static double getCartExchangeTotal(const CartModel &cart);
};

} // namespace pos
