#pragma once

// The per-condition stock of one product, as the batch viewer of the catalogue shows it: totals per condition, and
// the batches of one condition with their counts and the purchase line that brought each in.

#include "model/invoice_line.h"
#include "model/product_batch_model.h"

#include "model/json_fwd.h"

#include <QList>
#include <QString>

#include <optional>

namespace pos {

class ProductAvailabilityByConditionModel
{
public:
    QString id; // "_id"
    QString condition;
    int totalRemainingStock = 0;
    int totalAvailableStock = 0;
    int totalLostStock = 0;
    int totalLost = 0;
    int totalTransferredStock = 0;
    int totalTransferringStock = 0;
    int totalItemsSold = 0;
    int totalReserve = 0;
    int totalBuyBack = 0;
    int batchCount = 0;

    static ProductAvailabilityByConditionModel fromJson(const Json &json);
    Json toJson() const;
    // The backend's list, null elements skipped.
    static QList<ProductAvailabilityByConditionModel> listFromJson(const Json &json);

    bool operator==(const ProductAvailabilityByConditionModel &) const = default;
};

class ProductBatchByConditionModel
{
public:
    int batchId = 0; // the batch number
    std::optional<ProductBatchModel> productBatch;
    std::optional<PurchaseModel> purchaseModel;
    int itemInStock = 0;
    int itemsInReserve = 0;
    int itemsInBuyBack = 0;
    int lostTotal = 0;

    static ProductBatchByConditionModel fromJson(const Json &json);
    Json toJson() const;
    // The backend's list, null elements skipped.
    static QList<ProductBatchByConditionModel> listFromJson(const Json &json);

    bool operator==(const ProductBatchByConditionModel &) const = default;
};

} // namespace pos
