#pragma once

// How the payment panels reach the cart: the flow's stream of the CartBloc found through CartBlocProvider above the
// asking object.

#include "model/cart.h"
#include "util/enum/enums.h"
#include "util/value_stream.h"

class QObject;

namespace pos {

struct CartStream
{
    static ValueStreamView<CartModel> getCartStream(CartType cartType, QObject *context);
};

} // namespace pos
