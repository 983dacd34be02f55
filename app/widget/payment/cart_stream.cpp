#include "widget/payment/cart_stream.h"

#include "bloc/cart_bloc.h"
#include "bloc_provider/cart_bloc_provider.h"

namespace pos {

ValueStreamView<CartModel> CartStream::getCartStream(CartType cartType, QObject *context)
{
    return CartBlocProvider::of(context).cartStream(cartType);
}

} // namespace pos
