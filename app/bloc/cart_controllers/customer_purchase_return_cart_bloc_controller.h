#pragma once

#include "bloc/cart_controllers/cart_line_rules.h"

namespace pos {

// Goods bought from a customer given back, in whole units; lines keyed by the purchase line's id.
class CustomerPurchaseReturnCartBlocController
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

    // Party, discounts, returns and clearing.
    static void changeCustomer(const CartModel &cart, const CartCommit &commit, const CustomerModel &customer);
    static void changePurchaseListForPurchaseReturnCart(const CartModel &cart, const CartCommit &commit,
                                                        const SalesModelAPI &invoice);
    static void clearPurchaseReturnCartWithoutCustomerDrop(const CartModel &cart, const CartCommit &commit,
                                                           const StaffModel &staff, const class StoreModel &store,
                                                           const TerminalModel &terminal);
};

} // namespace pos
