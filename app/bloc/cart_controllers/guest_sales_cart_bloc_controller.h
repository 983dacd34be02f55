#pragma once

#include "bloc/cart_controllers/cart_flow_controller.h"

namespace pos {

// The walk-in sale: no customer, the store's automatic offers apply.
class GuestSalesCartBlocController : public CartFlowController<CartType::guest_sales>
{
};

} // namespace pos
