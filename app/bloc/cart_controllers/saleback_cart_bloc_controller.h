#pragma once

#include "bloc/cart_controllers/cart_flow_controller.h"

namespace pos {

// The customer buys a pledge back; its discount or fee entry is taken without a confirmation.
class SalebackCartBlocController : public CartFlowController<CartType::saleback>
{
};

} // namespace pos
