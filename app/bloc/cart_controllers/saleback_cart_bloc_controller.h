#pragma once

#include "bloc/cart_controllers/cart_line_rules.h"

namespace pos {

// Pledged goods sold back to their customer, in whole units, never more than is left of the pledge.
class SalebackCartBlocController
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
    // One entry per kind: a new fee replaces the fee, a new discount the discount.
    static void addDiscountFee(const CartModel &cart, const CartCommit &commit, const FeeOrDiscountModel &entry);

    // Party, discounts, returns and clearing.
    static void changeCustomer(const CartModel &cart, const CartCommit &commit, const CustomerModel &customer);
    static void changeBuybackListForSalebackCart(const CartModel &cart, const CartCommit &commit,
                                                 const SalesModelAPI &invoice);
    static void clearSalebackCartWithoutCustomerDrop(const CartModel &cart, const CartCommit &commit,
                                                     const StaffModel &staff, const class StoreModel &store,
                                                     const TerminalModel &terminal);
};

} // namespace pos
