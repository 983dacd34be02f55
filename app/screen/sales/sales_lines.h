#pragma once

// What the sales screen's pickers share: the line a pick builds, the room test, the line preparation a host may
// hand in, and where a line goes for each flow.

#include "custom_alert_dialog/custom_alert_dialog.h"
#include "model/cart.h"
#include "model/cart_item_model.h"
#include "model/product/product_model.h"
#include "model/product_batch_model.h"
#include "util/enum/enums.h"

#include <QCoroTask>
#include <QPointer>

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

// The cart a part of the sales screen follows for its flow: the walk-in cart for guest_sales, the job cart for job,
// the sales cart for every other flow.
CartType salesCartFlowOf(CartType cartType);

// Whether the pickers put lines into the flow's cart: the two sales flows, their returns and the job.
bool takesPickedLines(CartType cartType);

// Puts the line into the flow's cart (setting mode with `quantityOverRight`), and for the job sends the job cart to
// the backend, awaited. False, and nothing done, for a flow that takes no picked lines.
QCoro::Task<bool> putLineInCart(CartBloc &cartBloc, CartItemModel line, CartType cartType, bool quantityOverRight);

// The flow's current cart, or none before its first cart.
std::optional<CartModel> currentCartOf(const CartBloc &cartBloc, CartType cartType);

// The one available number of a serial-numbered batch as a new line of one unit (position 0): refused with "Item
// already added to cart" when the cart's line already holds that number, passed through the preparation when
// given, then put into the flow's cart in setting mode. Stops after the preparation when `owner` has gone.
QCoro::Task<void> putSingleSerialLine(CartBloc &cartBloc, ProductModel product, ProductBatchModel batch, CartModel cart,
                                      CartType cartType, LinePreparation preparation, QPointer<QObject> owner);

// A question over `context`'s window, modal, that a tap outside does not close and that deletes itself when closed.
CustomAlertDialog *openSalesQuestion(CustomAlertDialogButtons buttons, const QString &name, const QString &title,
                                     const QString &message, const QColor &color, const QIcon &icon, QWidget *context);
// A button action that closes the question held in `holder`, when it is still open.
std::function<void()> closesQuestion(std::shared_ptr<QPointer<CustomAlertDialog>> holder);

// The batches of a reply's data (a list), read one by one.
QList<ProductBatchModel> readBatches(const class JsonValue &data);

} // namespace pos
