/*
 * Reads products, their discounts per condition and pages of products from JSON, and writes them
 * back. Each record has one template reader that serves both a parsed Json tree and a JsonElement,
 * so fromJson and fromElement apply the same rules. A page reads its products, and a product reads
 * its discount map and removes repeated batches on the way in. Missing optional keys get their
 * defaults during reading, some of them taken from fields read earlier, so the order of the reads
 * matters.
 */
#include "model/product/product_model.h"

#include "model/cart_item_model.h"
#include "model/json_read.h"
#include "util/clock.h"

#include <algorithm>

namespace pos {

namespace {

// Shared by fromJson and fromElement, so a rule changed here holds for both sources. The value is
// required, while a missing type becomes an empty string.
template<read::JsonSource V>
ProductDiscountModel readDiscount(const V &json)
{
    read::requireObject(json, "ProductDiscountModel");
    ProductDiscountModel d;
    d.type = read::orDefault<QString>(json, "type", QString());
    d.value = read::required<Number>(json, "value");
    // A discount without an end is read as ending now, so it has lapsed by the time anything applies it.
    const std::optional<Number> expireOn = read::optional<Number>(json, "expireOn");
    // The fallback depends on the clock: the same JSON without an end, read at two different
    // milliseconds, gives two discounts with different expireOn values. Writing such a discount
    // out stores the moment of reading as its end.
    d.expireOn = expireOn ? read::whole(*expireOn, "expireOn") : Clock::nowMs();
    return d;
}

} // namespace

ProductDiscountModel ProductDiscountModel::fromJson(const Json &json)
{
    return readDiscount(json);
}

ProductDiscountModel ProductDiscountModel::fromElement(const JsonElement &json)
{
    return readDiscount(json);
}

Json ProductDiscountModel::toJson() const
{
    Json json = Json::object();
    write::always(json, "type", type);
    write::always(json, "value", value);
    write::always(json, "expireOn", expireOn);
    return json;
}

// The three texts go to a single arg() call, which replaces all placeholders in one pass. With
// chained calls, a type that itself contained "%2" would be filled in with the value.
QString ProductDiscountModel::toString() const
{
    return QStringLiteral("ProductDiscountModel(type: %1, value: %2, expireOn: %3)")
        .arg(type, value.toString(), QString::number(expireOn));
}

namespace {

// Gives an empty map when the key is missing, but a value that is present must be an object. The
// result is a sequence of condition and discount pairs, in the order of the source.
template<read::JsonSource V>
ProductDiscountMap readDiscountMap(const V &json)
{
    ProductDiscountMap discounts;
    if (read::isMissing(json, "discount"))
        return discounts;
    // A map of a few conditions, walked by key in the order the tree keeps them.
    const V &map = *read::find(json, "discount");
    read::requireObject(map, "discount");
    const auto add = [&](std::string_view key) {
        try {
            discounts.append({read::text(key), read::record<ProductDiscountModel>(map, key)});
        } catch (const RecordReadError &error) {
            // Adds the outer key to the error before passing it on, so the report places the
            // failing condition inside "discount". The error still leaves this function, so one
            // bad discount fails the read of the whole product.
            throw error.nestedIn(QStringLiteral("discount"));
        }
    };
    // The two sources are walked differently: Json offers iterators with a key, JsonElement a list
    // of its keys. The branch is chosen at compile time, because neither type need support the
    // other's calls.
    if constexpr (std::is_same_v<V, Json>) {
        for (auto it = map.begin(); it != map.end(); ++it)
            add(it.key());
    } else {
        const std::vector<std::string_view> keys = map.keys();
        discounts.reserve(qsizetype(keys.size()));
        for (const std::string_view key : keys)
            add(key);
    }
    return discounts;
}

// Turns the sequence of pairs back into an object keyed by condition. If a condition occurs twice
// in the sequence, the later entry replaces the earlier one.
Json writeDiscountMap(const ProductDiscountMap &discounts)
{
    Json map = Json::object();
    for (const auto &[condition, discount] : discounts)
        map[condition.toStdString()] = discount.toJson();
    return map;
}

// The backend may name a batch more than once; each is kept once, at its first place.
template<read::JsonSource V>
QList<JsonValue> distinctList(const V &json, std::string_view key)
{
    const QList<JsonValue> listed = read::orDefault<QList<JsonValue>>(json, key, {});
    // Starts at 1 because a first element cannot repeat an earlier one; lists of zero or one
    // element skip the loop. For [7, 8, 7, 9, 8], the repeat is found at i = 2, the copy starts as
    // [7, 8], then 9 is added and the last 8 is passed over, giving [7, 8, 9].
    for (qsizetype i = 1; i < listed.size(); ++i) {
        if (std::find(listed.cbegin(), listed.cbegin() + i, listed[i]) == listed.cbegin() + i)
            continue;
        // Named again: the ones before are all distinct, and from here on each is kept only the first time.
        QList<JsonValue> distinct = listed.first(i);
        for (qsizetype j = i + 1; j < listed.size(); ++j) {
            if (!distinct.contains(listed[j]))
                distinct.append(listed[j]);
        }
        return distinct;
    }
    // Most lists name each batch once, and are kept as they came.
    return listed;
}

} // namespace

namespace {

// Keys read as required have no fallback here, whereas the orDefault reads name theirs in the
// call. No error is caught in this function, so a failed read yields no partly filled product.
template<read::JsonSource V>
ProductModel readProduct(const V &json)
{
    read::requireObject(json, "ProductModel");
    ProductModel p;
    p.enableStock = read::orDefault<bool>(json, "enableStock", false);
    p.remainingStock = read::parsed(json, "remainingStock");
    p.deleted = read::required<bool>(json, "deleted");
    p.blocked = read::required<bool>(json, "blocked");
    p.synced = read::required<bool>(json, "synced");
    p.id = read::required<QString>(json, "_id");
    p.name = read::requiredTextForm(json, "name");
    p.description = read::required<QString>(json, "description");
    p.eanOrUpc = read::orDefault<QString>(json, "eanOrUpc", QString());
    p.imeiOrSn = read::orDefault<QString>(json, "imeiOrSn", QString());
    p.condition = read::required<QString>(json, "condition");
    p.image = read::required<QString>(json, "image");
    p.categories = read::orDefault<QStringList>(json, "categories", {});
    p.customFields = read::orDefault<QStringList>(json, "customFields", {});
    p.testLabelZPLCustom = read::orDefault<QString>(json, "testLabelZPLCustom", QString());
    p.discount = readDiscountMap(json);
    p.discountActive = read::orDefault<bool>(json, "discountActive", false);
    p.type = read::required<QString>(json, "type");
    p.costPrice = read::parsed(json, "costPrice");
    p.price = read::parsed(json, "price");
    // Must come after costPrice and price have been read, since a missing "from" price copies
    // them. With a price of 60 and no priceFrom, priceFrom becomes 60.
    p.costPriceFrom = read::isMissing(json, "costPriceFrom") ? p.costPrice : read::parsed(json, "costPriceFrom");
    p.priceFrom = read::isMissing(json, "priceFrom") ? p.price : read::parsed(json, "priceFrom");
    p.vat = read::parsed(json, "vat");
    p.gst = read::parsed(json, "gst");
    p.utgst = read::parsed(json, "utgst");
    p.igst = read::parsed(json, "igst");
    p.cgst = read::parsed(json, "cgst");
    p.sgst = read::parsed(json, "sgst");
    p.barcode = read::orDefault<QString>(json, "barcode", QString());
    p.store = read::required<QString>(json, "store");
    p.serverTimestamp = read::optional<qint64>(json, "serverTimestamp");
    p.createdOn = read::required<qint64>(json, "createdOn");
    p.updatedOn = read::required<qint64>(json, "updatedOn");
    p.createdBy = read::required<QString>(json, "createdBy");
    // Only the two batch lists have repeats removed; the condition lists below are kept as they
    // arrive.
    p.batches = distinctList(json, "batches");
    p.remainingBatches = distinctList(json, "remainingBatches");
    p.enableSerialNumber = read::orDefault<bool>(json, "enableSerialNumber", false);
    p.enablePartialQuantity = read::orDefault<bool>(json, "enablePartialQuantity", false);
    p.allConditionsAreInStock = read::orDefault<bool>(json, "allConditionsAreInStock", false);
    p.outOfStockConditions = read::orDefault<QList<JsonValue>>(json, "outOfStockConditions", {});
    p.purchaseCompleted = read::orDefault<bool>(json, "purchaseCompleted", false);
    p.remainingStockConditions = read::orDefault<QList<JsonValue>>(json, "remainingStockConditions", {});
    p.purchaseCompletedByCondition = read::mapOrEmpty(json, "purchaseCompletedByCondition");
    p.remainingStockByCondition = read::mapOrEmpty(json, "remainingStockByCondition");
    // Set only when the key holds a value; otherwise the field keeps its initial state. The text
    // goes through the cart item's own parser, so products and cart items read unit names by the
    // same rule.
    if (const std::optional<QString> unit = read::optional<QString>(json, "productUnitType"))
        p.productUnitType = CartItemModel::_parseProductUnitType(*unit);
    return p;
}

} // namespace

ProductModel ProductModel::fromJson(const Json &json)
{
    return readProduct(json);
}

ProductModel ProductModel::fromElement(const JsonElement &json)
{
    return readProduct(json);
}

Json ProductModel::toJson() const
{
    Json json = Json::object();
    write::always(json, "enableStock", enableStock);
    write::always(json, "remainingStock", remainingStock);
    write::always(json, "deleted", deleted);
    write::always(json, "blocked", blocked);
    write::always(json, "synced", synced);
    write::always(json, "_id", id);
    write::always(json, "name", name);
    write::always(json, "description", description);
    write::always(json, "eanOrUpc", eanOrUpc);
    write::always(json, "imeiOrSn", imeiOrSn);
    write::always(json, "condition", condition);
    write::always(json, "image", image);
    write::always(json, "categories", categories);
    write::always(json, "customFields", customFields);
    write::always(json, "testLabelZPLCustom", testLabelZPLCustom);
    json["discount"] = writeDiscountMap(discount);
    write::always(json, "discountActive", discountActive);
    write::always(json, "type", type);
    write::always(json, "costPrice", costPrice);
    write::always(json, "price", price);
    // Mirrors the fallback in the reader: a product built in code without a "from" price is
    // written with its plain price instead.
    write::always(json, "costPriceFrom", costPriceFrom.value_or(costPrice));
    write::always(json, "priceFrom", priceFrom.value_or(price));
    write::always(json, "vat", vat);
    write::always(json, "gst", gst);
    write::always(json, "utgst", utgst);
    write::always(json, "igst", igst);
    write::always(json, "cgst", cgst);
    write::always(json, "sgst", sgst);
    write::always(json, "barcode", barcode);
    write::always(json, "store", store);
    write::always(json, "serverTimestamp", serverTimestamp);
    write::always(json, "createdOn", createdOn);
    write::always(json, "updatedOn", updatedOn);
    write::always(json, "createdBy", createdBy);
    write::always(json, "batches", batches);
    write::always(json, "remainingBatches", remainingBatches);
    write::always(json, "enableSerialNumber", enableSerialNumber);
    write::always(json, "enablePartialQuantity", enablePartialQuantity);
    write::always(json, "allConditionsAreInStock", allConditionsAreInStock);
    write::always(json, "outOfStockConditions", outOfStockConditions);
    write::always(json, "purchaseCompleted", purchaseCompleted);
    write::always(json, "remainingStockConditions", remainingStockConditions);
    write::always(json, "purchaseCompletedByCondition", purchaseCompletedByCondition);
    write::always(json, "remainingStockByCondition", remainingStockByCondition);
    return json;
}

// Compares the condition exactly, including case, and returns a copy of the first match, or
// nothing. Neither discountActive nor expireOn is looked at, so a lapsed or switched-off discount
// is returned too.
std::optional<ProductDiscountModel> ProductModel::discountFor(const QString &condition) const
{
    for (const auto &[key, value] : discount) {
        if (key == condition)
            return value;
    }
    return std::nullopt;
}

namespace {

// The page numbers are required, but the product list is not: without "products" the page keeps
// its initial list. A product that is present and not null has to read correctly.
template<read::JsonSource V>
ProductsModel readProductPage(const V &json)
{
    read::requireObject(json, "ProductsModel");
    ProductsModel page;
    page.itemsPerPage = read::required<int>(json, "itemsPerPage");
    page.page = read::required<int>(json, "page");
    // A product the backend could not populate arrives as null: it is left out and the rest of the page kept.
    if (!read::isMissing(json, "products"))
        page.products = read::recordListSkippingNulls<ProductModel>(json, "products");
    return page;
}

} // namespace

ProductsModel ProductsModel::fromJson(const Json &json)
{
    return readProductPage(json);
}

ProductsModel ProductsModel::fromJsonText(std::string_view text, std::size_t readable)
{
    return readJsonText<ProductsModel>(text, readable);
}

ProductsModel ProductsModel::fromValue(const JsonValue &value)
{
    return readValue<ProductsModel>(value);
}

ProductsModel ProductsModel::fromElement(const JsonElement &json)
{
    return readProductPage(json);
}

Json ProductsModel::toJson() const
{
    Json json = Json::object();
    write::always(json, "itemsPerPage", itemsPerPage);
    write::always(json, "page", page);
    write::always(json, "products", products);
    return json;
}

} // namespace pos
