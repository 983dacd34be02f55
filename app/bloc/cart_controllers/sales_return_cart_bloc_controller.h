#pragma once

#include "bloc/cart_controllers/cart_line_rules.h"

namespace pos {

// A customer's return against a posted sale; lines keyed by the sold line's id.
class SalesReturnCartBlocController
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

    // Party, discounts, returns and clearing.
    static void changeCustomer(const CartModel &cart, const CartCommit &commit, const CustomerModel &customer);
    static void changeSalesListForSalesReturnCart(const CartModel &cart, const CartCommit &commit,
                                                  const SalesModelAPI &invoice);
    static void addDiscountFee(const CartModel &cart, const CartCommit &commit, const FeeOrDiscountModel &entry,
                               bool showToast);
    static void removeAllDiscounts(const CartModel &cart, const CartCommit &commit);
    static void removeAllFees(const CartModel &cart, const CartCommit &commit);
    // The returned sale's discount carried over, read against its source invoice (none: 0).
    static double getTotalSalesReturnDiscountUsingSalesModelAPI(
        const CartModel &cart, const std::optional<SalesModelAPI> &source,
        const std::function<double(const CartItemModel &)> &getProductSellPrice);
    static double getSalesReturnSingleCartItemDiscountUsingSalesModelAPI(
        const CartItemModel &line, const std::optional<SalesModelAPI> &source,
        const std::function<double(const CartItemModel &)> &getProductSellPrice);
    static double getTotalDiscountAppliedOnOriginalSales(const std::optional<SalesModelAPI> &source);
    static bool hasReturnItems(const CartModel &cart);
    static void clearSalesReturnCartWithoutCustomerDrop(const CartModel &cart, const CartCommit &commit,
                                                        const StaffModel &staff, const class StoreModel &store,
                                                        const TerminalModel &terminal);
};

} // namespace pos
