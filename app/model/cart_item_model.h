#pragma once

#include "model/invoice_line.h"
#include "model/number.h"
#include "model/product/product_model.h"
#include "model/product_batch_model.h"
#include "util/enum/enums.h"

#include "model/json_fwd.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace pos {

// A cart line. Its id is the line key under which the cart files it: the product's id, "#" and the batch's id for a
// line added from stock, the sold line's id for a line that returns it.
class CartItemModel
{
public:
    QString id;
    Number quantity = 0.0;
    QStringList sn;             // serial numbers (IMEI or serial) of the units on the line
    QList<int> selectedIndexes; // their positions in the list they were picked from
    ProductUnitType productUnitType = ProductUnitType::unit;
    qint64 createdOn = 0;
    std::optional<QString> returnNote;
    std::optional<ProductBatchModel> productBatch;
    std::optional<ProductModel> product;
    std::optional<SaleModel> sales;        // the sold line a returned line refers to
    std::optional<PurchaseModel> purchase; // the purchased line a returned purchase line refers to
    QString notes;
    CartItemType lineType = CartItemType::sale;

    static CartItemModel fromJson(const Json &json);
    // All 13 keys; absent records as null, the unit in its qualified form ("ProductUnitType.unit").
    Json toJson() const;

    // "unit", "kilogram", "pound" or "litre" in any case, also in the qualified form that our writers produce
    // ("ProductUnitType.kilogram"), so a unit written here reads back unchanged. Anything else is `unit`.
    static ProductUnitType _parseProductUnitType(const QString &text);

    bool operator==(const CartItemModel &) const = default;

private:
    // "exchange" and "returnItem", plain or qualified ("CartItemType.exchange"), letter case counting; anything
    // else, a value that is not a text included, is `sale`.
    static CartItemType _parseCartItemType(const Json *value);
};

} // namespace pos
