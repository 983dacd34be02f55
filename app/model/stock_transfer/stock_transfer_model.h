#pragma once

// A stock transfer as a whole: who created it, between which two stores of a business, its state and its totals.

#include "model/number.h"
#include "model/staff.h"
#include "model/store.h"

#include "model/json_fwd.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

namespace pos {

class StockTransferModel
{
public:
    QString id;
    // The stock-control screens look for "pending" and "cancel" in it, ignoring case.
    QString status;
    QString createdStaffId;
    QString fromStoreId;
    QString toStoreId;
    QString businessId;
    QString createdById;
    QString updatedById;
    bool deleted = false;
    bool blocked = false;
    qint64 updated = 0;
    // Shown as the transfer's date and time.
    qint64 created = 0;
    QDateTime createdAt;
    QDateTime updatedAt;
    // Shown as "TR" followed by the number.
    int transferId = 0;
    std::optional<StaffModel> createdStaff;
    std::optional<StoreModel> fromStore;
    std::optional<StoreModel> toStore;
    // Totals as sent: an integer stays an integer.
    Number totalQuantityToTransfer;
    Number totalPrice;
    Number totalQuantity;
    Number totalQuantityCancelled;
    // Read only: never written.
    Number totalCostPrice;

    static StockTransferModel fromJson(const Json &json);
    // 22 keys: the two date-times as ISO 8601 texts, the creating member without their PIN-password, never the
    // total cost price.
    Json toJson() const;

    bool operator==(const StockTransferModel &) const = default;
};

// One page of transfers. No writer.
class StockTransfersModel
{
public:
    QList<StockTransferModel> stockTransfers;
    std::optional<int> page;

    static StockTransfersModel fromJson(const Json &json);

    bool operator==(const StockTransfersModel &) const = default;
};

} // namespace pos
