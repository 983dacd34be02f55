/*
 * Reads a cart, its lines and its applied offers from the API's JSON and writes the cart as a
 * request body. The two directions are not mirror images: the id changes its key, empty staff,
 * supplier and customer ids go out as null, and the populated records are read without being
 * written. Lines and per-key amounts pass through ordered maps, and an error inside such a map is
 * rethrown nested under the map's own key so that it names the full place.
 */
#include "model/cart.h"

#include "model/json_read.h"

namespace pos {

namespace {

// A map of text to number: absent or null is none; any other value must be a map whose values are numbers.
std::optional<OrderedMap<QString, Number>> optionalNumberMap(const Json &json, std::string_view key)
{
    const std::optional<JsonValue> held = read::optionalMap(json, key);
    if (!held)
        return std::nullopt;
    const Json &map = held->get();
    OrderedMap<QString, Number> numbers;
    numbers.reserve(qsizetype(map.size()));
    try {
        for (auto it = map.begin(); it != map.end(); ++it)
            numbers.insert(QString::fromStdString(it.key()), read::required<Number>(map, it.key()));
    } catch (const RecordReadError &error) {
        // The entry's reader knows the inner key alone. Nesting adds the outer one, so a bad
        // "cash" amount is reported as lying within "paymentMethods".
        throw error.nestedIn(QString::fromUtf8(key.data(), qsizetype(key.size())));
    }
    return numbers;
}

Json numberMap(const OrderedMap<QString, Number> &numbers)
{
    // Starting from an object rather than a null value makes an empty map come out as {}.
    Json map = Json::object();
    for (const auto &[key, number] : numbers)
        map[key.toStdString()] = write::value(number);
    return map;
}

// The cart's lines: absent or null is no line; each value must be a map read as a line, its key kept.
OrderedMap<QString, CartItemModel> readItems(const Json &json)
{
    OrderedMap<QString, CartItemModel> items;
    const std::optional<JsonValue> held = read::optionalMap(json, "items");
    if (!held)
        return items;
    const Json &map = held->get();
    items.reserve(qsizetype(map.size()));
    try {
        // The map's key becomes the line key as it stands; it is not compared with the "id" inside
        // the line.
        for (auto it = map.begin(); it != map.end(); ++it)
            items.insert(QString::fromStdString(it.key()), read::record<CartItemModel>(map, it.key()));
    } catch (const RecordReadError &error) {
        throw error.nestedIn(QStringLiteral("items"));
    }
    return items;
}

// Null when the id is absent or empty.
std::optional<QString> idOrNull(const std::optional<QString> &id)
{
    if (!id || id->isEmpty())
        return std::nullopt;
    return id;
}

} // namespace

AppliedOfferModel AppliedOfferModel::fromJson(const Json &json)
{
    read::requireObject(json, "AppliedOfferModel");
    AppliedOfferModel offer;
    // No key of an offer is demanded here: an empty object reads as an offer of type "unknown"
    // with empty id and title, no coupon code and no split over lines.
    offer.id = read::optionalTextForm(json, "id").value_or(QString());
    offer.title = read::optionalTextForm(json, "title").value_or(QString());
    offer.type = read::optionalTextForm(json, "type").value_or(QStringLiteral("unknown"));
    offer.couponCode = read::optionalTextForm(json, "couponCode");
    offer.amount = read::orDefault<Number>(json, "amount", Number());
    offer.perItem = optionalNumberMap(json, "perItem");
    return offer;
}

Json AppliedOfferModel::toJson() const
{
    Json json = Json::object();
    write::always(json, "id", id);
    write::always(json, "title", title);
    write::always(json, "type", type);
    write::omittedWhenNull(json, "couponCode", couponCode);
    write::always(json, "amount", amount);
    // An empty perItem is written as {} while none leaves the key out, so the two stay distinct
    // when read back.
    if (perItem)
        json["perItem"] = numberMap(*perItem);
    return json;
}

CartModel CartModel::fromJson(const Json &json)
{
    read::requireObject(json, "CartModel");
    CartModel cart;
    // toJson writes this under "id", so a cart read back from toJson's own output has an empty id.
    cart.id = read::orDefault<QString>(json, "_id", QString());
    cart.store = read::required<QString>(json, "store");
    cart.items = readItems(json);
    cart.deleted = read::required<bool>(json, "deleted");
    cart.blocked = read::required<bool>(json, "blocked");
    cart.invoice = read::optionalRecord<SalesModelAPI>(json, "invoice");
    cart.type = read::required<QString>(json, "type");
    cart.createdOn = read::required<qint64>(json, "createdOn");
    cart.terminal = read::required<QString>(json, "terminal");
    cart.staff = read::required<QString>(json, "staff");
    cart.supplier = read::optional<QString>(json, "supplier");
    cart.customer = read::optional<QString>(json, "customer");
    cart.location = read::orDefault<QString>(json, "location", QStringLiteral("inStore"));
    cart.channel = read::orDefault<QString>(json, "channel", QStringLiteral("direct"));
    cart.reference = read::optional<QString>(json, "reference");
    cart.notes = read::optional<QString>(json, "notes");
    cart.couponCodes = read::orDefault<QStringList>(json, "couponCodes", {});
    cart.shippingAddress = read::mapOrEmpty(json, "shippingAddress");
    // Unlike an offer's perItem, absence is not kept here: missing payment methods become an empty
    // map, which toJson writes as {}.
    cart.paymentMethods = optionalNumberMap(json, "paymentMethods").value_or(OrderedMap<QString, Number>());
    cart.job = read::optional<QString>(json, "job");
    cart.feeOrDiscount = read::optionalRecordList<FeeOrDiscountModel>(json, "feeOrDiscount");
    // The member stays unset when the key is missing, whereas an empty list in the JSON sets it to
    // an empty list. toJson relies on this difference.
    if (!read::isMissing(json, "appliedOffers"))
        cart.appliedOffers = read::recordList<AppliedOfferModel>(json, "appliedOffers");
    cart.invoiceData = read::optionalRecord<InvoiceModel>(json, "invoiceData");
    cart.jobData = read::optionalRecord<JobModel>(json, "jobData");
    cart.customerData = read::optionalRecord<CustomerModel>(json, "customerData");
    cart.supplierData = read::optionalRecord<SupplierModel>(json, "supplierData");
    // The API leaves the staff member's PIN out of the records it populates.
    cart.staffData = read::optionalRecordWith(json, "staffData", &StaffModel::fromEmbeddedJson);
    cart.terminalData = read::optionalRecord<TerminalModel>(json, "terminalData");
    return cart;
}

Json CartModel::toJson() const
{
    Json json = Json::object();
    // Room for every key up front: a growing object copies its entries, the source bundle included.
    json.get_ref<Json::object_t &>().reserve(22);
    // The 22 reserved above is the number of keys written below, appliedOffers and items included.
    // A key added here needs that number raised too, or the last insertions make the object grow
    // and copy its entries.
    write::always(json, "id", id);
    write::always(json, "store", store);
    write::always(json, "deleted", deleted);
    write::always(json, "blocked", blocked);
    write::always(json, "type", type);
    write::always(json, "createdOn", createdOn);
    write::always(json, "terminal", terminal);
    write::always(json, "location", location);
    write::always(json, "channel", channel);
    write::always(json, "reference", reference);
    write::always(json, "notes", notes);
    // staff is a plain QString and turns into a set optional for this call, so its emptiness alone
    // decides whether null is written. For supplier and customer below, both an unset and an empty
    // id become null.
    write::always(json, "staff", idOrNull(staff));
    write::always(json, "invoice", invoice);
    write::always(json, "supplier", idOrNull(supplier));
    write::always(json, "customer", idOrNull(customer));
    write::always(json, "shippingAddress", shippingAddress);
    json["paymentMethods"] = numberMap(paymentMethods);
    write::always(json, "job", job);
    write::always(json, "couponCodes", couponCodes);
    write::always(json, "feeOrDiscount", feeOrDiscount);
    // The one key that can be missing from the output; the other unset values are written as null.
    write::omittedWhenNull(json, "appliedOffers", appliedOffers);
    Json lines = Json::object();
    // Lines go straight into the object's underlying storage, reserved once for all of them,
    // because each line may carry a whole product and batch that growth would copy. They are
    // written in the map's iteration order.
    Json::object_t &entries = lines.get_ref<Json::object_t &>();
    entries.reserve(std::size_t(items.size()));
    for (const auto &[key, line] : items)
        entries.emplace(key.toStdString(), line.toJson());
    // Moved, so the finished tree of lines is not copied into the cart.
    json["items"] = std::move(lines);
    return json;
}

} // namespace pos
