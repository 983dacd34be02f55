#pragma once

#include "bloc/cart_controllers/cart_flow_controller.h"

namespace pos {

// The sale to a customer: the store's automatic offers apply; its fixed discount counts the products' own.
class SalesCartBlocController : public CartFlowController<CartType::sales>
{
};

} // namespace pos
