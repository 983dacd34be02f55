#pragma once

#include "model/json_fwd.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace pos {

class JsonElement;

// A product category of a store. Read from "_id", written as "id".
class CategoryModel
{
public:
    QString id; // empty until the backend creates the category
    bool mandatoryStock = false;
    bool mandatorySerialNumber = false;
    bool deleted = false;
    bool blocked = false;
    bool synced = false;
    QString name; // title-cased on reading
    // The name's text as stored, before title-casing; never written. An edit that leaves the name alone sends it.
    QString storedName;
    QString store;
    std::optional<QStringList> availableStores;
    QString image;
    qint64 serverTimestamp = 0;
    qint64 createdOn = 0;
    qint64 updatedOn = 0;
    QString createdBy;
    std::optional<qint64> syncedOn;
    std::optional<QString> env;
    QString serverId;
    std::optional<QString> createdAt;
    std::optional<QString> updatedAt;
    std::optional<qint64> v; // "__v", the backend's document version

    static CategoryModel fromJson(const Json &json);
    static CategoryModel fromElement(const JsonElement &json);
    Json toJson() const;

    bool operator==(const CategoryModel &other) const = default;
};

// One page of a category listing; never written.
class CategoriesModel
{
public:
    QList<CategoryModel> categories;

    static CategoriesModel fromJson(const Json &json);

    bool operator==(const CategoriesModel &other) const = default;
};

} // namespace pos
