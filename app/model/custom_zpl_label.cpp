#include "model/custom_zpl_label.h"

#include "model/json_read.h"

namespace pos {

ProductNameRange ProductNameRange::fromJson(const Json &json)
{
    read::requireObject(json, "ProductNameRange");
    ProductNameRange range;
    range.start = read::truncated(json, "start");
    range.end = read::truncated(json, "end");
    return range;
}

Json ProductNameRange::toJson() const
{
    Json json = Json::object();
    write::always(json, "start", start);
    write::always(json, "end", end);
    return json;
}

ProductNameSplit ProductNameSplit::fromJson(const Json &json)
{
    if (!json.is_object())
        return empty();
    ProductNameSplit split;
    if (!read::isMissing(json, "ranges"))
        split.ranges = read::recordList<ProductNameRange>(json, "ranges");
    split.maxSplits = read::optionalTruncated(json, "maxSplits");
    return split;
}

Json ProductNameSplit::toJson() const
{
    Json json = Json::object();
    write::omittedWhenNull(json, "ranges", ranges);
    write::omittedWhenNull(json, "maxSplits", maxSplits);
    return json;
}

const ProductNameSplit &ProductNameSplit::empty()
{
    static const ProductNameSplit kEmpty;
    return kEmpty;
}

LabelSettings LabelSettings::fromJson(const Json &json)
{
    read::requireObject(json, "LabelSettings");
    LabelSettings settings;
    settings.serialNumberLast = read::truncated(json, "serialNumberLast");
    if (std::optional<ProductNameSplit> split = read::optionalRecord<ProductNameSplit>(json, "productNameSplit"))
        settings.productNameSplit = *split;
    return settings;
}

Json LabelSettings::toJson() const
{
    Json json = Json::object();
    write::always(json, "serialNumberLast", serialNumberLast);
    write::always(json, "productNameSplit", productNameSplit);
    return json;
}

LabelBlock LabelBlock::fromJson(const Json &json)
{
    read::requireObject(json, "LabelBlock");
    LabelBlock block;
    block.templateText = read::required<QString>(json, "template");
    block.settings = read::record<LabelSettings>(json, "settings");
    return block;
}

Json LabelBlock::toJson() const
{
    Json json = Json::object();
    write::always(json, "template", templateText);
    write::always(json, "settings", settings);
    return json;
}

CustomZPLLabelModel CustomZPLLabelModel::fromJson(const Json &json)
{
    read::requireObject(json, "CustomZPLLabelModel");
    CustomZPLLabelModel label;
    label.productBatch = read::record<LabelBlock>(json, "productBatch");
    label.job = read::record<LabelBlock>(json, "job");
    label.buyback = read::record<LabelBlock>(json, "buyback");
    return label;
}

Json CustomZPLLabelModel::toJson() const
{
    Json json = Json::object();
    write::always(json, "productBatch", productBatch);
    write::always(json, "job", job);
    write::always(json, "buyback", buyback);
    return json;
}

} // namespace pos
