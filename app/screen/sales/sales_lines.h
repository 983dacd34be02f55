#pragma once

// What the sales screen's pickers share: the line a pick builds, the room test, the line preparation a host may
// hand in, and where a line goes for each flow.

#include "model/cart.h"
#include "model/cart_item_model.h"
#include "model/product/product_model.h"
#include "model/product_batch_model.h"
#include "util/enum/enums.h"

#include <QCoroTask>

#include <functional>
#include <optional>

namespace pos {

class CartBloc;

// Rewrites a line before it enters the cart, or vetoes it with none (the host shows its own message).
using LinePreparation = std::function<QCoro::Task<std::optional<CartItemModel>>(
    CartItemModel line, std::optional<ProductBatchModel> batch)>;

// A sale line of one unit of the product (and batch), keyed by product and batch, or the product alone without one.
CartItemModel saleLineFor(const ProductModel &product, const std::optional<ProductBatchModel> &batch);

// Room for one more unit of the batch under `key`: its available stock is above 0 and above the line's quantity.
bool hasRoomForOneMore(const QString &key, const CartModel &cart, const ProductBatchModel &batch);

// The oldest batch (smallest createdOn; of two equal, the later in the list); none for an empty list.
std::optional<ProductBatchModel> oldestBatch(const QList<ProductBatchModel> &batches);

// Whether the pickers put lines into the flow's cart: the two sales flows, their returns and the job.
bool takesPickedLines(CartType cartType);

// Puts the line into the flow's cart (setting mode with `quantityOverRight`), and for the job sends the job cart to
// the backend, awaited. False, and nothing done, for a flow that takes no picked lines.
QCoro::Task<bool> putLineInCart(CartBloc &cartBloc, CartItemModel line, CartType cartType, bool quantityOverRight);

// The flow's current cart, or none before its first cart.
std::optional<CartModel> currentCartOf(const CartBloc &cartBloc, CartType cartType);

// The batches of a reply's data (a list), read one by one.
QList<ProductBatchModel> readBatches(const class JsonValue &data);

} // namespace pos
