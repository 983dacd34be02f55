#pragma once

#include "bloc/cart_controllers/cart_line_rules.h"

namespace pos {

// The parts and services of a repair job, in whole units; the job's populated records stay on the cart.
class JobCartBlocController
{
public:
    static const CartLineRules &rules();

    static bool addToCart(const CartItemModel &item, const CartModel &cart, const CartCommit &commit,
                          bool quantityOverRight);
    static void addToCartV2(const CartItemModel &item, const CartModel &cart, const CartCommit &commit,
                            bool isSerialised);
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
    // The job's cart from the server, bound to the session's terminal and staff member.
    static void updateJobCartWithAPIcart(const CartModel &cart, const CartCommit &commit, const TerminalModel &terminal,
                                         const StaffModel &staff);
    // Publishes the server's answer to a sync of the job cart.
    static void updateLocalCartWithServerCart(const CartModel &serverCart, const CartCommit &commit);
    static void addDiscountFee(const CartModel &cart, const CartCommit &commit, const FeeOrDiscountModel &entry);
    static void removeAllDiscounts(const CartModel &cart, const CartCommit &commit);
    static void removeAllFees(const CartModel &cart, const CartCommit &commit);
    static void clearJobCartWithoutCustomerDrop(const CartModel &cart, const CartCommit &commit,
                                                const StaffModel &staff, const class StoreModel &store,
                                                const TerminalModel &terminal);
};

} // namespace pos
