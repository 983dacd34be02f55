// Payment entries of every flow: add, remove, remove all and their total.

#include "bloc/cart_bloc.h"

#include "bloc/cart_controllers/buyback_cart_bloc_controller.h"
#include "bloc/cart_controllers/cart_totals_rules.h"
#include "bloc/cart_controllers/customer_purchase_cart_bloc_controller.h"
#include "bloc/cart_controllers/customer_purchase_return_cart_bloc_controller.h"
#include "bloc/cart_controllers/guest_sales_cart_bloc_controller.h"
#include "bloc/cart_controllers/guest_sales_return_cart_bloc_controller.h"
#include "bloc/cart_controllers/job_cart_bloc_controller.h"
#include "bloc/cart_controllers/purchase_cart_bloc_controller.h"
#include "bloc/cart_controllers/purchase_return_cart_bloc_controller.h"
#include "bloc/cart_controllers/saleback_cart_bloc_controller.h"
#include "bloc/cart_controllers/sales_cart_bloc_controller.h"
#include "bloc/cart_controllers/sales_return_cart_bloc_controller.h"

#include <cmath>

namespace pos {

void CartBloc::addPaymentMethord(const CartModel &cart, CartType cartType, const QString &name, double amount)
{
    const auto commit = commitFor(cartType);
    switch (cartType) {
    case CartType::guest_sales:
        GuestSalesCartBlocController::addPaymentMethod(cart, commit, name, amount);
        return;
    case CartType::guest_sales_return:
        GuestSalesReturnCartBlocController::addPaymentMethod(cart, commit, name, amount);
        return;
    case CartType::sales:
        SalesCartBlocController::addPaymentMethod(cart, commit, name, amount);
        return;
    case CartType::sales_return:
        SalesReturnCartBlocController::addPaymentMethod(cart, commit, name, amount);
        return;
    case CartType::customer_purchase:
        CustomerPurchaseCartBlocController::addPaymentMethod(cart, commit, name, amount);
        return;
    case CartType::customer_purchase_return:
        CustomerPurchaseReturnCartBlocController::addPaymentMethod(cart, commit, name, amount);
        return;
    case CartType::purchase:
        PurchaseCartBlocController::addPaymentMethod(cart, commit, name, amount);
        return;
    case CartType::purchase_return:
        PurchaseReturnCartBlocController::addPaymentMethod(cart, commit, name, amount);
        return;
    case CartType::buyback:
        BuybackCartBlocController::addPaymentMethod(cart, commit, name, amount);
        return;
    case CartType::saleback:
        SalebackCartBlocController::addPaymentMethod(cart, commit, name, amount);
        return;
    case CartType::job:
        JobCartBlocController::addPaymentMethod(cart, commit, name, amount);
        return;
    }
}

void CartBloc::removePaymentMethord(const CartModel &cart, CartType cartType, const QString &name)
{
    const auto commit = commitFor(cartType);
    switch (cartType) {
    case CartType::guest_sales:
        GuestSalesCartBlocController::removePaymentMethod(cart, commit, name);
        return;
    case CartType::guest_sales_return:
        GuestSalesReturnCartBlocController::removePaymentMethod(cart, commit, name);
        return;
    case CartType::sales:
        SalesCartBlocController::removePaymentMethod(cart, commit, name);
        return;
    case CartType::sales_return:
        SalesReturnCartBlocController::removePaymentMethod(cart, commit, name);
        return;
    case CartType::customer_purchase:
        CustomerPurchaseCartBlocController::removePaymentMethod(cart, commit, name);
        return;
    case CartType::customer_purchase_return:
        CustomerPurchaseReturnCartBlocController::removePaymentMethod(cart, commit, name);
        return;
    case CartType::purchase:
        PurchaseCartBlocController::removePaymentMethod(cart, commit, name);
        return;
    case CartType::purchase_return:
        PurchaseReturnCartBlocController::removePaymentMethod(cart, commit, name);
        return;
    case CartType::buyback:
        BuybackCartBlocController::removePaymentMethod(cart, commit, name);
        return;
    case CartType::saleback:
        SalebackCartBlocController::removePaymentMethod(cart, commit, name);
        return;
    case CartType::job:
        JobCartBlocController::removePaymentMethod(cart, commit, name);
        return;
    }
}

void CartBloc::removeAllPaymentMethods(const CartModel &cart)
{
    if (cart.paymentMethods.isEmpty())
        return;
    CartModel next = cart;
    next.paymentMethods = {};
    next.couponCodes.clear();
    next.appliedOffers.reset();
    next.invoiceData.reset();
    next.jobData.reset();
    next.customerData.reset();
    next.supplierData.reset();
    next.staffData.reset();
    next.terminalData.reset();
    _changeSalebackCart(std::move(next));
}

double CartBloc::getTotalOfAllPaymentMethods(const CartModel &cart, bool absolute)
{
    double sum = 0;
    for (const auto &[name, amount] : cart.paymentMethods)
        sum += absolute ? std::fabs(amount.toDouble()) : amount.toDouble();
    return sum;
}

// The controllers' entries follow the flow's line rules for the next cart's header.

#define POS_PAYMENT_ENTRIES(Controller)                                                                                \
    void Controller::addPaymentMethod(const CartModel &cart, const CartCommit &commit, const QString &name,            \
                                      double amount)                                                                   \
    {                                                                                                                  \
        cart_payments::addPaymentMethod(rules(), cart, commit, name, amount);                                          \
    }                                                                                                                  \
    void Controller::removePaymentMethod(const CartModel &cart, const CartCommit &commit, const QString &name)         \
    {                                                                                                                  \
        cart_payments::removePaymentMethod(rules(), cart, commit, name);                                               \
    }

POS_PAYMENT_ENTRIES(GuestSalesCartBlocController)
POS_PAYMENT_ENTRIES(GuestSalesReturnCartBlocController)
POS_PAYMENT_ENTRIES(SalesCartBlocController)
POS_PAYMENT_ENTRIES(SalesReturnCartBlocController)
POS_PAYMENT_ENTRIES(CustomerPurchaseCartBlocController)
POS_PAYMENT_ENTRIES(CustomerPurchaseReturnCartBlocController)
POS_PAYMENT_ENTRIES(PurchaseCartBlocController)
POS_PAYMENT_ENTRIES(PurchaseReturnCartBlocController)
POS_PAYMENT_ENTRIES(BuybackCartBlocController)
POS_PAYMENT_ENTRIES(SalebackCartBlocController)

#undef POS_PAYMENT_ENTRIES

void JobCartBlocController::addPaymentMethod(const CartModel &cart, const CartCommit &commit, const QString &name,
                                             double amount)
{
    cart_payments::addPaymentMethod(rules(), cart, commit, name, amount);
}

// A job's deposits were taken when the job came in; they stay on its cart.
void JobCartBlocController::removePaymentMethod(const CartModel &cart, const CartCommit &commit, const QString &name)
{
    cart_payments::removePaymentMethod(rules(), cart, commit, name, true);
}

} // namespace pos
