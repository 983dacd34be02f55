/*
 * Reads and writes the label templates for product batches, jobs and buybacks, each a template
 * text with its settings. The types nest from label to block, settings, name split and name range.
 * Each type's reader is a single function template behind both fromJson and fromElement, so the
 * two JSON sources follow the same rules and a change to a reader reaches both. Most readers
 * insist on an object; the name split's own reader does not.
 */
#include "model/custom_zpl_label.h"

#include "model/json_read.h"

namespace pos {

namespace {

template<read::JsonSource V>
ProductNameRange readProductNameRange(const V &json)
{
    read::requireObject(json, "ProductNameRange");
    ProductNameRange range;
    // The order of start and end is not compared here, so a range is kept as it was given.
    range.start = read::truncated(json, "start");
    range.end = read::truncated(json, "end");
    return range;
}

} // namespace

ProductNameRange ProductNameRange::fromJson(const Json &json)
{
    return readProductNameRange(json);
}

ProductNameRange ProductNameRange::fromElement(const JsonElement &json)
{
    return readProductNameRange(json);
}

Json ProductNameRange::toJson() const
{
    Json json = Json::object();
    write::always(json, "start", start);
    write::always(json, "end", end);
    return json;
}

namespace {

template<read::JsonSource V>
ProductNameSplit readProductNameSplit(const V &json)
{
    // A text or number handed in yields the empty split, where the other readers call
    // requireObject.
    if (!json.is_object())
        return ProductNameSplit::empty();
    ProductNameSplit split;
    // A missing list leaves ranges unset, while an empty one sets it to an empty list; toJson
    // drops the key in the first case alone.
    if (!read::isMissing(json, "ranges"))
        split.ranges = read::recordList<ProductNameRange>(json, "ranges");
    split.maxSplits = read::optionalTruncated(json, "maxSplits");
    return split;
}

} // namespace

ProductNameSplit ProductNameSplit::fromJson(const Json &json)
{
    return readProductNameSplit(json);
}

ProductNameSplit ProductNameSplit::fromElement(const JsonElement &json)
{
    return readProductNameSplit(json);
}

Json ProductNameSplit::toJson() const
{
    Json json = Json::object();
    // A split with neither value set is written as {}.
    write::omittedWhenNull(json, "ranges", ranges);
    write::omittedWhenNull(json, "maxSplits", maxSplits);
    return json;
}

const ProductNameSplit &ProductNameSplit::empty()
{
    // Created on first use and shared for the rest of the program; the readers above copy it by
    // returning it by value.
    static const ProductNameSplit kEmpty;
    return kEmpty;
}

namespace {

template<read::JsonSource V>
LabelSettings readLabelSettings(const V &json)
{
    read::requireObject(json, "LabelSettings");
    LabelSettings settings;
    settings.serialNumberLast = read::truncated(json, "serialNumberLast");
    // Without a split in the JSON the default-constructed one stays in place. toJson writes it all
    // the same, so the key can appear in the output although the input lacked it.
    if (std::optional<ProductNameSplit> split = read::optionalRecord<ProductNameSplit>(json, "productNameSplit"))
        settings.productNameSplit = *split;
    return settings;
}

} // namespace

LabelSettings LabelSettings::fromJson(const Json &json)
{
    return readLabelSettings(json);
}

LabelSettings LabelSettings::fromElement(const JsonElement &json)
{
    return readLabelSettings(json);
}

Json LabelSettings::toJson() const
{
    Json json = Json::object();
    write::always(json, "serialNumberLast", serialNumberLast);
    write::always(json, "productNameSplit", productNameSplit);
    return json;
}

namespace {

template<read::JsonSource V>
LabelBlock readLabelBlock(const V &json)
{
    read::requireObject(json, "LabelBlock");
    LabelBlock block;
    // The key is "template", a reserved word in C++, so the member has another name.
    block.templateText = read::required<QString>(json, "template");
    block.settings = read::record<LabelSettings>(json, "settings");
    return block;
}

} // namespace

LabelBlock LabelBlock::fromJson(const Json &json)
{
    return readLabelBlock(json);
}

LabelBlock LabelBlock::fromElement(const JsonElement &json)
{
    return readLabelBlock(json);
}

Json LabelBlock::toJson() const
{
    Json json = Json::object();
    write::always(json, "template", templateText);
    write::always(json, "settings", settings);
    return json;
}

namespace {

template<read::JsonSource V>
CustomZPLLabelModel readCustomZPLLabel(const V &json)
{
    read::requireObject(json, "CustomZPLLabelModel");
    CustomZPLLabelModel label;
    // All three blocks are read with record, not optionalRecord, so none of them has a fallback
    // here.
    label.productBatch = read::record<LabelBlock>(json, "productBatch");
    label.job = read::record<LabelBlock>(json, "job");
    label.buyback = read::record<LabelBlock>(json, "buyback");
    return label;
}

} // namespace

CustomZPLLabelModel CustomZPLLabelModel::fromJson(const Json &json)
{
    return readCustomZPLLabel(json);
}

CustomZPLLabelModel CustomZPLLabelModel::fromElement(const JsonElement &json)
{
    return readCustomZPLLabel(json);
}

Json CustomZPLLabelModel::toJson() const
{
    Json json = Json::object();
    // The same three keys the reader asks for are written unconditionally.
    write::always(json, "productBatch", productBatch);
    write::always(json, "job", job);
    write::always(json, "buyback", buyback);
    return json;
}

} // namespace pos
