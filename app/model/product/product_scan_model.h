#pragma once

// The backend's answer to a scanned or typed code, and the shared-catalogue article it carries when the store does
// not stock the code.

#include "model/product/product_model.h"
#include "model/product_batch_model.h"
#include "util/enum/enums.h"

#include "model/json_fwd.h"

#include <QString>

#include <optional>

namespace pos {

// An article of the backend's shared catalogue. Its id travels as "id" both ways.
class GlobalInventoryModel
{
public:
    QString id;
    QString name;
    std::optional<QString> description;
    std::optional<QString> eanOrUpc;
    QString store;
    std::optional<QString> image;
    bool deleted = false;
    bool blocked = false;
    bool synced = false;
    std::optional<QString> serverId;
    std::optional<qint64> serverTimestamp;
    std::optional<qint64> createdOn;
    std::optional<QString> createdBy;

    static GlobalInventoryModel fromJson(const Json &json);
    // The same read from parsed reply text in place (model/json_element.h).
    static GlobalInventoryModel fromElement(const JsonElement &json);
    Json toJson() const;

    // The new store product prepared from the article: its texts (empty when absent), its code also as the
    // barcode, condition "New", a stock-tracked product without serial numbers, prices and tax rates 0.
    ProductModel toNewProduct() const;

    bool operator==(const GlobalInventoryModel &) const = default;
};

// What a code denotes in a store. The flows expect, by resultType: SKU a product and its batch (with the unit's
// serial number and index for serial-numbered products), PRODUCT a product, GLOBAL_INVENTORY an article; the reader
// accepts any combination. Read only.
class ProductScanModel
{
public:
    QString barcode; // as scanned
    ProductScanResultType resultType = ProductScanResultType::SKU;
    std::optional<ProductModel> product;
    std::optional<ProductBatchModel> productBatch;
    std::optional<GlobalInventoryModel> globalInventory;
    std::optional<QString> serialNumberSelected;
    std::optional<int> serialNumberIndex; // the unit's index in the batch's serialNumberIndexes

    static ProductScanModel fromJson(const Json &json);
    // The same read from parsed reply text in place (model/json_element.h).
    static ProductScanModel fromElement(const JsonElement &json);
    // A reply's value read as this record: in place when it holds parsed reply text (util/api's replies do), as
    // fromJson(value.get()) otherwise.
    static ProductScanModel fromValue(const JsonValue &value);

    bool operator==(const ProductScanModel &) const = default;
};

} // namespace pos
