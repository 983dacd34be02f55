#pragma once

// The items of transfers this store sent, ticked for cancelling, with the quantity to cancel of each.

#include "screen/transfer_stock/stock_item_selection_bloc.h"

namespace pos {

class SentStockBloc : public StockItemSelectionBloc
{
};

} // namespace pos
