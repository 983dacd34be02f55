#pragma once

#include "model/json_value.h"
#include "model/number.h"
#include "util/enum/enums.h"

#include "model/json_fwd.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <string_view>
#include <utility>

namespace pos {

class JsonElement;

// A product's discount for one batch condition.
class ProductDiscountModel
{
public:
    QString type;        // "fixed" (an amount per unit) or "percentage" (of the batch's sale price)
    Number value;        // the amount or the percentage
    qint64 expireOn = 0; // applies while now is before this moment (epoch ms)

    static ProductDiscountModel fromJson(const Json &json);
    // The same read from parsed reply text in place (model/json_element.h).
    static ProductDiscountModel fromElement(const JsonElement &json);
    Json toJson() const;
    QString toString() const;

    bool operator==(const ProductDiscountModel &other) const = default;
};

// The discounts of a product keyed by batch condition, in the order the backend sent them.
using ProductDiscountMap = QList<std::pair<QString, ProductDiscountModel>>;

// A catalogue product of a store. Its stock lives in batches; the product carries the backend's totals.
class ProductModel
{
public:
    bool enableStock = false;
    double remainingStock = 0;
    bool deleted = false;
    bool blocked = false;
    bool synced = false;
    QString id; // "_id"; empty until the backend creates the product
    QString name;
    QString description;
    QString eanOrUpc;
    QString imeiOrSn;
    QString condition;
    QString image;
    QStringList categories;
    QStringList customFields;
    QString testLabelZPLCustom;
    ProductDiscountMap discount;
    bool discountActive = false;
    QString type; // "product" or "service"
    double costPrice = 0;
    double price = 0;
    // Kept by the backend beside costPrice and price; a product built in code may lack them, and then writes its
    // costPrice and price in their place.
    std::optional<double> costPriceFrom;
    std::optional<double> priceFrom;
    double vat = 0;
    double gst = 0;
    double utgst = 0;
    double igst = 0;
    double cgst = 0;
    double sgst = 0;
    QString barcode;
    QString store;
    std::optional<qint64> serverTimestamp;
    qint64 createdOn = 0;
    qint64 updatedOn = 0;
    QString createdBy;
    // Elements as the backend names its batches, each once.
    QList<JsonValue> batches;
    QList<JsonValue> remainingBatches;
    bool enableSerialNumber = false;
    bool enablePartialQuantity = false;
    // Stock summary kept by the backend, carried unchanged.
    bool allConditionsAreInStock = false;
    QList<JsonValue> outOfStockConditions;
    bool purchaseCompleted = false;
    QList<JsonValue> remainingStockConditions;
    JsonValue purchaseCompletedByCondition = JsonValue::emptyObject();
    JsonValue remainingStockByCondition = JsonValue::emptyObject();
    // Read only; the writer leaves it out.
    ProductUnitType productUnitType = ProductUnitType::unit;

    static ProductModel fromJson(const Json &json);
    // The same read from parsed reply text in place (model/json_element.h).
    static ProductModel fromElement(const JsonElement &json);
    Json toJson() const;

    // The discount for a batch condition, if the product has one.
    std::optional<ProductDiscountModel> discountFor(const QString &condition) const;

    bool operator==(const ProductModel &other) const = default;
};

// One page of a product listing.
class ProductsModel
{
public:
    int itemsPerPage = 0;
    int page = 0;
    QList<ProductModel> products;

    static ProductsModel fromJson(const Json &json);
    // The same read from parsed reply text in place (model/json_element.h).
    static ProductsModel fromElement(const JsonElement &json);
    // Reply text read as this record: as fromJson(parseJson(text)), without building the JSON tree first; `readable`:
    // the bytes of the buffer from text.data() (read where it lies when it has room past the text's end).
    static ProductsModel fromJsonText(std::string_view text, std::size_t readable = 0);
    // A reply's value read as this record: in place when it holds parsed reply text (util/api's replies do), as
    // fromJson(value.get()) otherwise.
    static ProductsModel fromValue(const JsonValue &value);
    Json toJson() const;

    bool operator==(const ProductsModel &other) const = default;
};

} // namespace pos
