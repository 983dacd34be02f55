#pragma once

// Custom label templates of a terminal's label printer: one template per kind of label, each with the settings
// that say how its placeholders are cut.

#include "model/json_fwd.h"

#include <QList>
#include <QString>

#include <optional>

namespace pos {

class JsonElement;

// One part of a product name, as character positions counted from 0: [start, end).
class ProductNameRange
{
public:
    int start = 0;
    int end = 0;

    static ProductNameRange fromJson(const Json &json);
    static ProductNameRange fromElement(const JsonElement &json);
    Json toJson() const;

    bool operator==(const ProductNameRange &) const = default;
};

// How a product name is cut into parts: part 1 is the first range, and so on.
class ProductNameSplit
{
public:
    std::optional<QList<ProductNameRange>> ranges;
    std::optional<int> maxSplits;

    // Anything that is not a map (no split given) reads as the empty split.
    static ProductNameSplit fromJson(const Json &json);
    static ProductNameSplit fromElement(const JsonElement &json);
    Json toJson() const;
    // No ranges, no maximum.
    static const ProductNameSplit &empty();

    bool operator==(const ProductNameSplit &) const = default;
};

class LabelSettings
{
public:
    // How many trailing characters of the serial number the "last characters" placeholder shows.
    int serialNumberLast = 1;
    ProductNameSplit productNameSplit;

    static LabelSettings fromJson(const Json &json);
    static LabelSettings fromElement(const JsonElement &json);
    Json toJson() const;

    bool operator==(const LabelSettings &) const = default;
};

class LabelBlock
{
public:
    // Label printer commands with placeholders (key "template").
    QString templateText;
    LabelSettings settings;

    static LabelBlock fromJson(const Json &json);
    static LabelBlock fromElement(const JsonElement &json);
    Json toJson() const;

    bool operator==(const LabelBlock &) const = default;
};

class CustomZPLLabelModel
{
public:
    LabelBlock productBatch;
    LabelBlock job;
    LabelBlock buyback;

    static CustomZPLLabelModel fromJson(const Json &json);
    static CustomZPLLabelModel fromElement(const JsonElement &json);
    Json toJson() const;

    bool operator==(const CustomZPLLabelModel &) const = default;
};

} // namespace pos
