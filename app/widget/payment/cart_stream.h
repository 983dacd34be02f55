#pragma once

// How the payment panels reach the cart: the flow's stream of the context's cart engine.

#include "model/cart.h"
#include "util/enum/enums.h"
#include "util/value_stream.h"

namespace pos {

struct ScreenContext;

struct CartStream
{
    // Throws std::logic_error when the context has no cart engine.
    static ValueStreamView<CartModel> getCartStream(CartType cartType, const ScreenContext &context);
};

} // namespace pos
