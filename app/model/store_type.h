#pragma once

#include <QString>

namespace pos {

class DocumentSnapshot;

// One document of an entry of the store types ("StoreType"); other records store its id as a store's or business's
// type. Listed in drop-downs by name, with the id as the value.
class StoreTypeModel
{
public:
    StoreTypeModel() = default;
    // Reads the id and the name; the document must hold a text `name` and a bool `deleted`.
    explicit StoreTypeModel(const DocumentSnapshot &document);

    QString id; // the document id
    QString name;

    bool operator==(const StoreTypeModel &other) const = default;
};

} // namespace pos
