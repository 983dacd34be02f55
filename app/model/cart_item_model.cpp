/*
 * Turns one cart line into JSON and back, including the batch, product, sold line and purchased
 * line it may carry. Unit and line type go through two parsers that fall back to a default instead
 * of failing, while id, sn, selectedIndexes, productUnitType and createdOn are read as required.
 * The writer puts the unit out in its qualified form, which the unit parser strips again on the
 * way in.
 */
#include "model/cart_item_model.h"

#include "model/json_read.h"

#include <algorithm>

namespace pos {

ProductUnitType CartItemModel::_parseProductUnitType(const QString &text)
{
    // A plain ASCII text (every one the backend sends: "Unit", "ProductUnitType.kilogram") is compared ignoring
    // case, which for ASCII is the comparison of the lower-cased text, without making it.
    if (std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() < 0x80; })) {
        // The view is narrowed without copying the text: "ProductUnitType.kilogram" loses its
        // first 16 characters and "kilogram" is looked up.
        QStringView name(text);
        const QLatin1StringView qualifiedPrefix("productunittype.");
        if (name.startsWith(qualifiedPrefix, Qt::CaseInsensitive))
            name = name.mid(qualifiedPrefix.size());
        return enumFromName<ProductUnitType>(name, Qt::CaseInsensitive).value_or(ProductUnitType::unit);
    }
    // Other text needs real lower-casing, since a non-ASCII letter can become an ASCII one: the
    // Kelvin sign U+212A lower-cases to "k", so a "kilogram" spelt with it can still match.
    QString name = text.toLower();
    const QString qualifiedPrefix = QStringLiteral("productunittype.");
    if (name.startsWith(qualifiedPrefix))
        name = name.mid(qualifiedPrefix.size());
    return enumFromName<ProductUnitType>(name).value_or(ProductUnitType::unit);
}

CartItemType CartItemModel::_parseCartItemType(const Json *value)
{
    // Settled before the dereference below, so a line without a usable type counts as a sale.
    if (value == nullptr || !value->is_string())
        return CartItemType::sale;
    const QString text = read::textForm(*value);
    // sale is not tried because it is the fallback anyway; "sale", "Exchange" and an unknown name
    // all reach the last return.
    for (const CartItemType type : {CartItemType::exchange, CartItemType::returnItem}) {
        if (text == enumName(type) || text == enumQualified(type))
            return type;
    }
    return CartItemType::sale;
}

CartItemModel CartItemModel::fromJson(const Json &json)
{
    read::requireObject(json, "CartItemModel");
    CartItemModel line;
    line.id = read::required<QString>(json, "id");
    line.quantity = read::orDefault<Number>(json, "quantity", Number(0.0));
    line.sn = read::required<QStringList>(json, "sn");
    // Taken as raw values first and converted one at a time, so that a failing entry is named with
    // its position, such as "selectedIndexes[2]" for the third.
    const QList<JsonValue> indexes = read::required<QList<JsonValue>>(json, "selectedIndexes");
    line.selectedIndexes.reserve(indexes.size());
    for (qsizetype i = 0; i < indexes.size(); ++i)
        line.selectedIndexes.append(
            read::as<int>(indexes[i].get(), QStringLiteral("selectedIndexes[%1]").arg(i).toStdString()));
    // The key has to be present, yet an unknown text in it does not fail: it reads as unit.
    line.productUnitType = _parseProductUnitType(read::required<QString>(json, "productUnitType"));
    line.createdOn = read::required<qint64>(json, "createdOn");
    line.returnNote = read::optional<QString>(json, "returnNote");
    line.productBatch = read::optionalRecord<ProductBatchModel>(json, "productBatch");
    line.product = read::optionalRecord<ProductModel>(json, "product");
    line.sales = read::optionalRecord<SaleModel>(json, "sales");
    line.purchase = read::optionalRecord<PurchaseModel>(json, "purchase");
    line.notes = read::orDefault<QString>(json, "notes", QString());
    line.lineType = _parseCartItemType(read::find(json, "lineType"));
    return line;
}

Json CartItemModel::toJson() const
{
    Json json = Json::object();
    // An object's entries are copied, not moved, when it grows: room for all 13 keys up front keeps the batch and
    // product written early from being copied again.
    json.get_ref<Json::object_t &>().reserve(13);
    write::always(json, "id", id);
    write::always(json, "quantity", quantity);
    write::always(json, "sn", sn);
    write::always(json, "selectedIndexes", selectedIndexes);
    write::always(json, "productUnitType", enumQualified(productUnitType));
    write::always(json, "createdOn", createdOn);
    write::always(json, "returnNote", returnNote);
    write::always(json, "productBatch", productBatch);
    write::always(json, "product", product);
    write::always(json, "sales", sales);
    write::always(json, "purchase", purchase);
    write::always(json, "notes", notes);
    write::always(json, "lineType", lineType);
    return json;
}

} // namespace pos
