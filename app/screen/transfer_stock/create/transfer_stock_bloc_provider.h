#pragma once

#include "screen/transfer_stock/bloc_holder.h"
#include "screen/transfer_stock/create/transfer_stock_bloc.h"

namespace pos {

// TransferStockBlocProvider::of(context) gives the TransferStockBloc placed above the screen by its route.
using TransferStockBlocProvider = BlocHolder<TransferStockBloc>;

} // namespace pos
