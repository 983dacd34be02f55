#pragma once

#include "screen/transfer_stock/bloc_holder.h"
#include "screen/transfer_stock/sent/sent_stock_bloc.h"

namespace pos {

// SentStockBlocProvider::of(context) gives the SentStockBloc placed above the screen by its route.
using SentStockBlocProvider = BlocHolder<SentStockBloc>;

} // namespace pos
