#pragma once

#include "bloc/cart_controllers/cart_flow_controller.h"
#include "bloc/cart_controllers/cart_return_rules.h"

namespace pos {

// A walk-in customer's return against a posted sale.
class GuestSalesReturnCartBlocController : public CartFlowController<CartType::guest_sales_return>
{
public:
    // The returned sale's fixed and percentage discount entries (both sales-return flows read them).
    static double getOriginalGuestSalesFixedDiscount(const SalesModelAPI &invoice)
    {
        return cart_returns::originalFixedDiscount(invoice);
    }
    static double getOriginalGuestSalesPercentageDiscount(const SalesModelAPI &invoice)
    {
        return cart_returns::originalPercentageDiscount(invoice);
    }
    static double getTotalDiscountAppliedOnOriginalSales(const std::optional<SalesModelAPI> &source)
    {
        return cart_returns::originalDiscount(source);
    }
};

} // namespace pos
