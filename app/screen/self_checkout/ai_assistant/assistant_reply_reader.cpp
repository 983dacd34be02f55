/*
 * Turns the assistant's JSON reply into an answer text and lists of products, batches and
 * categories. One step's output is selected from the reply; it can hold a URL, which is mapped to
 * a catalogue lookup, or records, which are unwrapped and sorted by the keys they carry. Separate
 * readers take the product, batch and category replies in their own shapes. The selected output
 * and the unwrapped payload point into the JSON passed in, so that JSON must outlive them. Results
 * are appended, so lists already filled keep their content.
 */
#include "screen/self_checkout/ai_assistant/assistant_reply_reader.h"

#include "model/json.h"

#include <QUrl>
#include <QUrlQuery>

namespace pos {

namespace {

// Callers test with this before get<std::string>(), which throws on any other type, and before the
// const operator[], which must not be asked for an absent key.
bool hasText(const Json &object, const char *key)
{
    const auto it = object.find(key);
    return it != object.end() && it->is_string();
}

// A string gives its bare content; any other value gives its JSON form, so the number 12 reads as
// "12".
QString textOf(const Json &value)
{
    return value.is_string() ? QString::fromStdString(value.get<std::string>()) : QString::fromStdString(value.dump());
}

bool looksProduct(const Json &record)
{
    return record.contains("name") && record.contains("price");
}

// A batch id with a barcode is enough without a price; otherwise a price is needed along with a
// batch id, remaining serial numbers or available stock.
bool looksProductBatch(const Json &record)
{
    if (record.contains("batchId") && record.contains("barcode"))
        return true;
    return (record.contains("batchId") || record.contains("serialNumberRemaining") ||
            record.contains("availableStock")) &&
           record.contains("price");
}

bool looksCategory(const Json &record)
{
    return record.contains("name") && record.contains("image") && !record.contains("price");
}

// A batch as the assistant names it: its own keys (`batchId`, `barcode`, a numeric `price`, the stock and serial
// numbers), without the stored batch's bookkeeping. What it leaves out reads as a batch with none of it: no name
// (empty: its tile is shown to customers, who must not read "null" there), no categories, not deleted or blocked,
// figures 0.
ProductBatchModel readAssistantBatch(const Json &record)
{
    static const std::pair<const char *, Json> kLeftOut[] = {
        {"_id", ""},        {"name", ""},       {"store", ""},    {"categories", Json::array()},
        {"deleted", false}, {"blocked", false}, {"itemsSold", 0}, {"costPrice", 0},
        {"vat", 0},         {"gst", 0},         {"utgst", 0},     {"igst", 0},
        {"cgst", 0},        {"sgst", 0},
    };
    bool complete = true;
    // A record that has every key is read as it is, which spares the copy below.
    for (const auto &[key, value] : kLeftOut)
        complete = complete && record.contains(key);
    if (complete)
        return ProductBatchModel::fromJson(record);
    // Only absent keys are filled in the copy; a key that is present keeps its value, even null.
    Json filled = record;
    for (const auto &[key, value] : kLeftOut)
        if (!filled.contains(key))
            filled[key] = value;
    return ProductBatchModel::fromJson(filled);
}

// One record, by the first kind whose keys it has; a record its reader refuses is dropped.
void addRecord(const Json &record, AssistantResults &into)
{
    // The try covers a single record, so one that its reader throws on does not cost the others in
    // the same payload.
    try {
        // The order of the tests matters: a record with a name, a price and a batch id is read as
        // a product only, and is not tried as a batch if that reader refuses it.
        if (looksProduct(record)) {
            ProductModel product = ProductModel::fromJson(record);
            if (product.remainingStock > 0)
                into.products.append(std::move(product));
        } else if (looksProductBatch(record)) {
            ProductBatchModel batch = readAssistantBatch(record);
            if (batch.getAvailableToSale().toDouble() > 0)
                into.batches.append(std::move(batch));
        } else if (looksCategory(record)) {
            into.categories.append(CategoryModel::fromJson(record));
        }
    } catch (const std::exception &) {
    }
}

// A "products" key marks a whole page and wins over whatever kind the object's other keys suggest.
void addObject(const Json &object, AssistantResults &into)
{
    if (object.contains("products"))
        addProductsPage(object, into.products);
    else
        addRecord(object, into);
}

} // namespace

// The message stands in when the reply is no object or its "response" is absent or null; an empty
// response string is still returned as the answer.
QString assistantAnswerText(const Json &reply, const QString &message)
{
    if (!reply.is_object())
        return message;
    const auto it = reply.find("response");
    if (it == reply.end() || it->is_null())
        return message;
    return textOf(*it);
}

// Prefers the output named after the plan's last step, and falls back to the last output when the
// plan, the name or the match is missing. With steps a, b and outputs {"b": 1, "a": 2} the result
// is 1; without a plan it is 2.
const Json *selectStepOutput(const Json &reply)
{
    if (!reply.is_object())
        return nullptr;
    const auto outputsIt = reply.find("stepOutputs");
    if (outputsIt == reply.end() || outputsIt->is_null())
        return nullptr;
    const Json &outputs = *outputsIt;
    const Json *output = nullptr;
    const auto planIt = reply.find("plan");
    if (planIt != reply.end() && planIt->is_object()) {
        const auto stepsIt = planIt->find("steps");
        if (stepsIt != planIt->end() && stepsIt->is_array() && !stepsIt->empty()) {
            const Json &last = stepsIt->back();
            if (last.is_object() && hasText(last, "name") && outputs.is_object()) {
                const auto named = outputs.find(last["name"].get<std::string>());
                if (named != outputs.end())
                    output = &*named;
            }
        }
    }
    // An object's last value in its key order (the reply's JSON keeps the order it came in).
    if (!output && (outputs.is_array() || outputs.is_object()) && !outputs.empty())
        output = &outputs.back();
    // A named output that is null ends here as no output; the fallback above does not run for it.
    if (!output || output->is_null())
        return nullptr;
    return output;
}

// Looks in the output's own "url", then in "data" as an object, then through "data" as an array.
// An empty string counts as found.
std::optional<QString> extractUrl(const Json &output)
{
    if (!output.is_object())
        return std::nullopt;
    if (hasText(output, "url"))
        return QString::fromStdString(output["url"].get<std::string>());
    const auto dataIt = output.find("data");
    if (dataIt == output.end())
        return std::nullopt;
    const Json &data = *dataIt;
    if (data.is_object() && hasText(data, "url"))
        return QString::fromStdString(data["url"].get<std::string>());
    if (data.is_array()) {
        // Searched from the back, so the last element with a URL wins, and an element's own "url"
        // goes before its nested one: [{"url": "x"}, {"data": {"url": "y"}}] gives y.
        for (auto it = data.rbegin(); it != data.rend(); ++it) {
            if (!it->is_object())
                continue;
            if (hasText(*it, "url"))
                return QString::fromStdString((*it)["url"].get<std::string>());
            const auto inner = it->find("data");
            if (inner != it->end() && inner->is_object() && hasText(*inner, "url"))
                return QString::fromStdString((*inner)["url"].get<std::string>());
        }
    }
    return std::nullopt;
}

// Peels the "data" and "result" wrappers off an output. The return value is a reference to the
// argument or to something inside it, so never pass a temporary.
const Json &extractDataPayload(const Json &output)
{
    if (!output.is_object())
        return output;
    const auto dataIt = output.find("data");
    if (dataIt == output.end()) {
        const auto result = output.find("result");
        return result != output.end() ? *result : output;
    }
    const Json &data = *dataIt;
    if (data.is_object()) {
        const auto result = data.find("result");
        return result != data.end() ? *result : data;
    }
    if (!data.is_array())
        return data;
    // Takes the last element that holds something: for {"data": [{"result": [1]}, {}]} the empty
    // object is skipped and [1] is returned. A "result" key ends the search even when its value is
    // null.
    for (auto it = data.rbegin(); it != data.rend(); ++it) {
        if (it->is_null() || (it->is_object() && it->empty()))
            continue;
        if (it->is_object()) {
            const auto result = it->find("result");
            if (result != it->end())
                return *result;
        }
        // An element may be wrapped again, so it goes through the same steps; if it unwraps to
        // null, the element before it is tried.
        const Json &inner = extractDataPayload(*it);
        if (!inner.is_null())
            return inner;
    }
    // Reached when no element yielded anything; an empty array comes back as itself.
    return data;
}

void readAssistantPayload(const Json &payload, AssistantResults &into)
{
    if (payload.is_object()) {
        addObject(payload, into);
    } else if (payload.is_array()) {
        for (const Json &element : payload) {
            // Elements are unwrapped one by one, as each may carry its own wrappers; one that does
            // not unwrap to an object is skipped.
            const Json &unwrapped = extractDataPayload(element);
            if (unwrapped.is_object())
                addObject(unwrapped, into);
        }
    }
}

// Reads a URL as a catalogue query without fetching it. A path containing "/products" with
// ?query=tea&page=2 gives kind products, ordered by itemsSold desc, query tea, page 2. An invalid
// address or another path returns the lookup with its defaults.
AssistantLookup assistantLookupFor(const QString &url)
{
    AssistantLookup lookup;
    const QUrl address(url, QUrl::StrictMode);
    if (!address.isValid())
        return lookup;
    // Only the path is lowercased; parameter names and values keep their case.
    const QString path = address.path(QUrl::FullyDecoded).toLower();
    const QUrlQuery query(address);
    // The fallback is for an absent key only: "orderBy=" gives an empty order, not the default.
    const auto value = [&query](const QString &key, const QString &fallback) {
        return query.hasQueryItem(key) ? query.queryItemValue(key, QUrl::FullyDecoded) : fallback;
    };
    if (path.contains(QLatin1String("/products"))) {
        lookup.kind = AssistantLookup::Kind::products;
        lookup.orderBy = value(QStringLiteral("orderBy"), QStringLiteral("itemsSold"));
        lookup.sortBy = value(QStringLiteral("sortBy"), QStringLiteral("desc"));
    } else if (path.contains(QLatin1String("/product/batch"))) {
        lookup.kind = AssistantLookup::Kind::batches;
    } else if (path.contains(QLatin1String("/categories"))) {
        lookup.kind = AssistantLookup::Kind::categories;
        lookup.orderBy = value(QStringLiteral("orderBy"), QStringLiteral("name"));
        lookup.sortBy = value(QStringLiteral("sortBy"), QStringLiteral("asc"));
        lookup.filterAvailability = value(QStringLiteral("filterAvailability"), QString()) == QLatin1String("true");
    } else {
        return lookup;
    }
    lookup.query = value(QStringLiteral("query"), QString());
    bool ok = false;
    // A missing or non-numeric page becomes 0.
    const int page = value(QStringLiteral("page"), QString()).toInt(&ok);
    lookup.page = ok ? page : 0;
    return lookup;
}

// The page is parsed whole before anything is appended, so a page its reader refuses adds nothing.
// Products without remaining stock are left out.
void addProductsPage(const Json &page, QList<ProductModel> &into)
{
    try {
        const ProductsModel products = ProductsModel::fromJson(page);
        for (const ProductModel &product : products.products)
            if (product.remainingStock > 0)
                into.append(product);
    } catch (const std::exception &) {
    }
}

void addBatchesReply(const Json &reply, QList<ProductBatchModel> &into)
{
    // Accepts a bare array or an object holding it, with "productBatches" tried before "batches";
    // anything else adds nothing.
    const Json *list = &reply;
    if (reply.is_object()) {
        if (const auto it = reply.find("productBatches"); it != reply.end())
            list = &*it;
        else if (const auto other = reply.find("batches"); other != reply.end())
            list = &*other;
    }
    if (!list->is_array())
        return;
    for (const Json &record : *list) {
        // Unlike a products page, each batch is read on its own, so a refused one is dropped
        // alone. Keys left out are not filled in here as they are in readAssistantBatch.
        try {
            ProductBatchModel batch = ProductBatchModel::fromJson(record);
            if (batch.getAvailableToSale().toDouble() > 0)
                into.append(std::move(batch));
        } catch (const std::exception &) {
        }
    }
}

// Categories have no stock test; a page that fails to parse leaves the list as it was.
void addCategoriesPage(const Json &page, QList<CategoryModel> &into)
{
    try {
        into.append(CategoriesModel::fromJson(page).categories);
    } catch (const std::exception &) {
    }
}

} // namespace pos
