#pragma once

#include "bloc/cart_controllers/cart_flow_controller.h"
#include "bloc/cart_controllers/cart_return_rules.h"

namespace pos {

// A customer's return against a posted sale.
class SalesReturnCartBlocController : public CartFlowController<CartType::sales_return>
{
public:
    // The returned sale's fixed and percentage discounts together; 0 without it.
    static double getTotalDiscountAppliedOnOriginalSales(const std::optional<SalesModelAPI> &source)
    {
        return cart_returns::originalDiscount(source);
    }
};

} // namespace pos
