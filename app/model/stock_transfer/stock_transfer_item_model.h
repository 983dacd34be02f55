#pragma once

// One line of a stock transfer: a product batch or serialised item sent from one store to another, with its
// state and, once received, its SKU in the receiving store. Read only.

#include "model/number.h"
#include "model/product/product_model.h"
#include "model/staff.h"
#include "model/store.h"

#include "model/json_fwd.h"

#include <QList>
#include <QString>

#include <optional>

namespace pos {

class StockTransferItemModel
{
public:
    QString id;
    QString name;
    QString condition;
    QString image;
    QString type;
    double costPrice = 0;
    // Units still on transfer: the bound for cancelling.
    int quantityToTransfer = 0;
    // Holds "pending", "cancel", "reject" or "transferred" in some form; the screens test for the pieces.
    QString status;
    QString fromSku;
    // Once received.
    std::optional<QString> toSku;
    std::optional<QString> serialNumber;
    std::optional<ProductModel> toProduct;
    StaffModel fromInChargeStaff;
    std::optional<StaffModel> toInChargeStaff;
    StoreModel fromStore;
    StoreModel toStore;
    qint64 updated = 0;
    qint64 created = 0;
    // The number of the transfer the line belongs to, as sent.
    std::optional<Number> transferId;

    // Every key is checked for its type, also those not kept.
    static StockTransferItemModel fromJson(const Json &json);

    bool operator==(const StockTransferItemModel &) const = default;
};

// One page of transfer lines. No writer.
class StockTransferItemsModel
{
public:
    QList<StockTransferItemModel> stockTransferItems;
    std::optional<int> page;

    static StockTransferItemsModel fromJson(const Json &json);

    bool operator==(const StockTransferItemsModel &) const = default;
};

} // namespace pos
