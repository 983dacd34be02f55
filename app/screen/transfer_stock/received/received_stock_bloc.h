#pragma once

// The items of transfers this store received, ticked for accepting or cancelling, with a quantity each.

#include "screen/transfer_stock/stock_item_selection_bloc.h"

namespace pos {

class ReceivedStockBloc : public StockItemSelectionBloc
{
};

} // namespace pos
