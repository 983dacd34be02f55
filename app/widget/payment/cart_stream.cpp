/*
 * Fetches the stream of one cart type from the context's cart engine, and throws when the context
 * has none.
 */
#include "widget/payment/cart_stream.h"

#include "bloc/cart_bloc.h"
#include "route/screen_context.h"

#include <stdexcept>

namespace pos {

ValueStreamView<CartModel> CartStream::getCartStream(CartType cartType, const ScreenContext &context)
{
    if (!context.cartBloc)
        throw std::logic_error("no cart engine in this screen's context");
    return context.cartBloc->cartStream(cartType);
}

} // namespace pos
