#pragma once

#include <QString>

namespace pos {

class DocumentSnapshot;

// One document of a product condition ("ProductCondition"); a batch's condition holds its id. Listed in drop-downs by
// name, with the id as the value.
class ProductConditionModel
{
public:
    ProductConditionModel() = default;
    // Reads the id and the name; the document must hold a text `name` and a bool `deleted`.
    explicit ProductConditionModel(const DocumentSnapshot &document);

    QString id; // the document id
    QString name;

    bool operator==(const ProductConditionModel &other) const = default;
};

} // namespace pos
