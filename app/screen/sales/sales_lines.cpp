/*
 * Builds cart lines from products and batches and puts them into the cart that belongs to a sales
 * flow. A pick usually reads the cart with currentCartOf, derives its line and key from
 * saleLineFor, tests the room or the serial number against that cart, and ends in putLineInCart.
 * The cart handed to the tests is a snapshot, so a caller that has waited in between should read
 * it again. The rest opens the modal questions of the sales screen and parses the batch lists of
 * the backend.
 */
#include "screen/sales/sales_lines.h"

#include "bloc/cart_bloc.h"
#include "bloc/cart_flow.h"
#include "bloc/cart_unique_key_generator.h"
#include "model/json_value.h"
#include "util/clock.h"
#include "util/toast.h"

#include <QWidget>

#include "model/json.h"

namespace pos {

CartItemModel saleLineFor(const ProductModel &product, const std::optional<ProductBatchModel> &batch)
{
    CartItemModel line;
    // The id doubles as the key under which the tests look the line up in cart.items, so both must
    // come from this function.
    line.id = batch ? CartUniqueKeyGenerator::generate(product, *batch) : product.id;
    line.quantity = 1;
    line.productUnitType = product.productUnitType;
    line.createdOn = Clock::nowMs();
    line.productBatch = batch;
    line.product = product;
    line.notes = QString();
    line.lineType = CartItemType::sale;
    return line;
}

bool hasRoomForOneMore(const QString &key, const CartModel &cart, const ProductBatchModel &batch)
{
    const double available = batch.getAvailableToSale().toDouble();
    const CartItemModel *line = cart.items.find(key);
    // With no line in the cart one unit needs any stock above 0. With 3 available, a line of 2
    // still has room (3 > 2) and a line of 3 has none.
    if (!line)
        return available > 0;
    return available > 0 && available > line->quantity.toDouble();
}

std::optional<ProductBatchModel> oldestBatch(const QList<ProductBatchModel> &batches)
{
    std::optional<ProductBatchModel> oldest;
    for (const ProductBatchModel &batch : batches) {
        // A batch without createdOn counts as 0 and so beats dated ones: for 300, none, 200 the
        // second is taken (0 <= 300) and kept (200 <= 0 fails).
        if (!oldest || batch.createdOn.value_or(0) <= oldest->createdOn.value_or(0))
            oldest = batch;
    }
    return oldest;
}

CartType salesCartFlowOf(CartType cartType)
{
    return cartType == CartType::guest_sales || cartType == CartType::job ? cartType : CartType::sales;
}

bool takesPickedLines(CartType cartType)
{
    return cartFlow(cartType).salesSide;
}

QCoro::Task<bool> putLineInCart(CartBloc &cartBloc, CartItemModel line, CartType cartType, bool quantityOverRight)
{
    if (!takesPickedLines(cartType))
        co_return false;
    cartBloc.addToCart(line, cartType, quantityOverRight);
    if (cartType == CartType::job)
        co_await cartBloc.updateLocalCartWithServerCart();
    co_return true;
}

std::optional<CartModel> currentCartOf(const CartBloc &cartBloc, CartType cartType)
{
    const auto stream = cartBloc.cartStream(cartType);
    if (!stream.hasValue())
        return std::nullopt;
    return stream.value();
}

QCoro::Task<void> putSingleSerialLine(CartBloc &cartBloc, ProductModel product, ProductBatchModel batch, CartModel cart,
                                      CartType cartType, LinePreparation preparation, QPointer<QObject> owner)
{
    // An empty list would give an empty serial here, so the caller makes sure beforehand that the
    // batch has a number.
    const QString serial = batch.serialNumberAvailable.value(0);
    CartItemModel line = saleLineFor(product, batch);
    const CartItemModel *existing = cart.items.find(line.id);
    if (existing && existing->sn.contains(serial)) {
        toast(QStringLiteral("Item already added to cart"));
        co_return;
    }
    line.sn = {serial};
    line.selectedIndexes = {0};
    if (preparation) {
        std::optional<CartItemModel> prepared = co_await preparation(line, batch);
        // The wait may outlast the owner, and none is the host's veto; in both cases the cart
        // stays untouched.
        if (!owner || !prepared)
            co_return;
        line = *prepared;
    }
    co_await putLineInCart(cartBloc, std::move(line), cartType, true);
}

CustomAlertDialog *openSalesQuestion(CustomAlertDialogButtons buttons, const QString &name, const QString &title,
                                     const QString &message, const QColor &color, const QIcon &icon, QWidget *context)
{
    auto *dialog = new CustomAlertDialog(std::move(buttons), title, message, nullptr, color, icon, {}, false,
                                         context ? context->window() : nullptr);
    dialog->setObjectName(name);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setModal(true);
    // Unlike exec(), show() returns at once, so the pointer handed back dangles once the dialog
    // has closed; keep it in a QPointer.
    dialog->show();
    return dialog;
}

std::function<void()> closesQuestion(std::shared_ptr<QPointer<CustomAlertDialog>> holder)
{
    // The buttons are made before their dialog exists, so the action shares a holder that can be
    // filled afterwards.
    return [holder] {
        if (*holder)
            (*holder)->closeWithoutValue();
    };
}

QList<ProductBatchModel> readBatches(const JsonValue &data)
{
    QList<ProductBatchModel> batches;
    const Json &json = data.get();
    // Anything but a list throws, which the caller has to catch; an empty list is valid and gives
    // no batches.
    if (!json.is_array())
        throw std::runtime_error("The batches in stock are not a list");
    for (const Json &entry : json)
        batches.append(ProductBatchModel::fromJson(entry));
    return batches;
}

} // namespace pos
