#pragma once

#include "model/json_value.h"
#include "model/number.h"

#include "model/json_fwd.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace pos {

class JsonElement;

// Where one serial-numbered unit of a batch stands, as the batch's serial-number lists tell it.
enum class SerialUnitState {
    inStock,
    inStockBeingTransferred,
    transferred,
    lost,
    lostFromReserve,
    lostFromBuyBack,
    outOfStock,
};

// What a batch code names: the batch's number and, for one serial-numbered unit, the unit's index in the batch's
// serialNumberIndexes.
struct BatchSkuParts
{
    qint64 batchId = 0;
    std::optional<int> unitIndex;

    bool operator==(const BatchSkuParts &) const = default;
};

// Reads a code made by skuCode or unitSkuCode: the store's barcode suffix once, in any case, then the batch number
// and optionally "SN" and the unit's index ("AB1234", "ab1234sn2"). None for a code without the suffix, with
// anything else around the numbers, or with a number too large to hold.
std::optional<BatchSkuParts> readBatchSku(const QString &sku, const QString &barcodeSuffix);

// One priced batch of stock of a product in one store. A batch built in code (the batch dialogs of the purchase
// and buyback carts) starts as the defaults below, and writes null for every key it does not set.
class ProductBatchModel
{
public:
    QStringList categories;
    double remainingStock = 0;
    // Read as 0 when absent; null in a batch built in code without them.
    std::optional<double> transferringStock;
    std::optional<double> transferredStock;
    std::optional<double> lostStock;
    std::optional<double> lostReserve;
    std::optional<double> lostBuyBack;
    std::optional<double> lostTransferring;
    std::optional<double> lostTotal;
    std::optional<double> itemsSold;
    JsonValue customFields = JsonValue::emptyObject(); // one value per custom field name of the product
    bool enablePartialQuantity = false;
    bool deleted = false;
    bool blocked = false;
    std::optional<bool> archive;
    std::optional<bool> draft;
    std::optional<bool> synced = false;
    QString id; // "_id"; empty until the backend creates the batch
    std::optional<QString> product;
    QString name;
    std::optional<QString> description;
    std::optional<QString> eanOrUpc;
    std::optional<QString> imeiOrSn;
    std::optional<QString> condition; // a ProductCondition id; keys the product's discount map
    std::optional<QString> image;
    std::optional<QString> type;
    std::optional<QString> staff;
    double costPrice = 0;
    double price = 0;
    double vat = 0;
    double gst = 0;
    double utgst = 0;
    double igst = 0;
    double cgst = 0;
    double sgst = 0;
    QString barcode; // the batch's own SKU barcode
    std::optional<QString> oldBarcode;
    QString store;
    std::optional<qint64> serverTimestamp;
    std::optional<qint64> createdOn;
    std::optional<qint64> updatedOn;
    std::optional<QString> createdBy;
    std::optional<qint64> syncedOn;
    std::optional<QString> env;
    std::optional<QString> createdAt;
    std::optional<QString> updatedAt;
    qint64 batchId = 0;      // the number inside the batch's stock-keeping code; 0 until created
    std::optional<qint64> v; // "__v", the backend's document version
    std::optional<qint64> expireOn;
    QStringList serialNumberIndexes; // every serial number, in unit order: a unit's index is its place here
    QStringList serialNumberRemaining;
    QStringList serialNumberLost;
    QStringList serialNumberLostReserve;
    QStringList serialNumberLostBuyBack;
    QStringList serialNumberLostTransferring;
    QStringList serialNumberLostTotal;
    Number availableStock; // read from remainingStock when the backend sends none
    QStringList serialNumberTransferring;
    QStringList serialNumberTransferred;
    QStringList serialNumberAvailable; // read from serialNumberRemaining when the backend sends none

    static ProductBatchModel fromJson(const Json &json);
    static ProductBatchModel fromElement(const JsonElement &json);
    // The batches of a page reply ({"productBatches": [...]}), null entries left out; none when the list is missing.
    static QList<ProductBatchModel> listFromPage(const Json &json);
    Json toJson() const;

    // The units that may be sold now: the backend's availableStock, else its remainingStock, else 0. An integer
    // stays an integer.
    Number getAvailableToSale() const;

    // The batch's stock-keeping code: the store's barcode prefix followed by batchId ("SKU" + 42 = "SKU42").
    QString skuCode(const QString &barcodeSuffix) const;
    // One serial-numbered unit's code: the batch's code, "SN" and the unit's index in serialNumberIndexes.
    QString unitSkuCode(const QString &barcodeSuffix, qsizetype serialNumberIndex) const;
    // The same for a serial number; none when the batch never held it.
    std::optional<QString> unitSkuCode(const QString &barcodeSuffix, const QString &serialNumber) const;

    SerialUnitState serialUnitState(const QString &serialNumber) const;
    // Only a serial number listed as available may be sold.
    bool isSerialNumberSellable(const QString &serialNumber) const;

    bool operator==(const ProductBatchModel &other) const = default;
};

} // namespace pos
