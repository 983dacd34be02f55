#pragma once

#include "screen/transfer_stock/bloc_holder.h"
#include "screen/transfer_stock/received/received_stock_bloc.h"

namespace pos {

// ReceivedStockBlocProvider::of(context) gives the ReceivedStockBloc placed above the screen by its route.
using ReceivedStockBlocProvider = BlocHolder<ReceivedStockBloc>;

} // namespace pos
