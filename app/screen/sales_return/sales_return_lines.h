#pragma once

// The lines a sales return puts into its cart, and the small rules its screen, cart and dialogs share.

#include "model/cart.h"
#include "model/cart_item_model.h"
#include "model/invoice_line.h"
#include "model/sales_model_api.h"
#include "util/enum/enums.h"
#include "util/value_stream.h"

#include <QString>
#include <QtGlobal>

#include <optional>

namespace pos {

class CartBloc;

// One unit of the sold line taken back: keyed by the sold line's id, with the reason given.
CartItemModel returnLineFor(const SaleModel &sold, const QString &returnNote, qint64 nowMs);

// The flow's cart stream: the walk-in return's for guest_sales_return, the customer return's for any other type.
ValueStreamView<CartModel> salesReturnCartStream(const CartBloc &cartBloc, CartType cartType);
// The flow's source invoice, none before a return was started.
std::optional<SalesModelAPI> sourceInvoiceOf(const CartBloc &cartBloc, CartType cartType);
// Whether the type is one of the two sales-return flows.
bool isSalesReturnFlow(CartType cartType);

} // namespace pos
