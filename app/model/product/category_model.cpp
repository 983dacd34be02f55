/*
 * Reads product categories, singly or as a listing page, and writes a single category back to
 * JSON. Both category readers run through one template, which derives the display name from the
 * stored text. Writing is not an exact mirror of reading: the id goes out under another key, and
 * the stored text is left out. The page reader builds its list from the same category records.
 */
#include "model/product/category_model.h"

#include "model/json_read.h"
#include "util/string_extensions.h"

namespace pos {

namespace {

// Shared by fromJson and fromElement, so that both kinds of source get the same required fields
// and the same defaults.
template<read::JsonSource V>
CategoryModel readCategory(const V &json)
{
    read::requireObject(json, "CategoryModel");
    CategoryModel c;
    // The backend sends "_id"; the writer's own "id" (the create and change bodies) reads back too.
    c.id = read::required<QString>(json, read::isMissing(json, "_id") && !read::isMissing(json, "id") ? "id" : "_id");
    // A missing flag counts as false here, whereas the deleted, blocked and synced flags below
    // have no default and must be present.
    c.mandatoryStock = read::orDefault<bool>(json, "mandatoryStock", false);
    c.mandatorySerialNumber = read::orDefault<bool>(json, "mandatorySerialNumber", false);
    c.deleted = read::required<bool>(json, "deleted");
    c.blocked = read::required<bool>(json, "blocked");
    c.synced = read::required<bool>(json, "synced");
    // Must come before the next step, which derives the displayed name from it. Both forms are
    // kept because title-casing cannot be undone.
    c.storedName = read::requiredTextForm(json, "name");
    c.name = titleCaseChar(c.storedName);
    c.store = read::required<QString>(json, "store");
    c.availableStores = read::optional<QStringList>(json, "availableStores");
    c.image = read::required<QString>(json, "image");
    c.serverTimestamp = read::required<qint64>(json, "serverTimestamp");
    c.createdOn = read::required<qint64>(json, "createdOn");
    c.updatedOn = read::required<qint64>(json, "updatedOn");
    c.createdBy = read::required<QString>(json, "createdBy");
    c.syncedOn = read::optional<qint64>(json, "syncedOn");
    c.env = read::optional<QString>(json, "env");
    c.serverId = read::required<QString>(json, "serverId");
    c.createdAt = read::optional<QString>(json, "createdAt");
    c.updatedAt = read::optional<QString>(json, "updatedAt");
    c.v = read::optional<qint64>(json, "__v");
    return c;
}

} // namespace

CategoryModel CategoryModel::fromJson(const Json &json)
{
    return readCategory(json);
}

CategoryModel CategoryModel::fromElement(const JsonElement &json)
{
    return readCategory(json);
}

// Optional fields are written with write::always as well, so their keys stay in the output when
// they hold no value.
Json CategoryModel::toJson() const
{
    Json json = Json::object();
    write::always(json, "id", id);
    write::always(json, "mandatoryStock", mandatoryStock);
    write::always(json, "mandatorySerialNumber", mandatorySerialNumber);
    write::always(json, "deleted", deleted);
    write::always(json, "blocked", blocked);
    write::always(json, "synced", synced);
    // This is the title-cased text. A category read back from this output has it as storedName
    // too, so it can compare unequal to the record that was written.
    write::always(json, "name", name);
    write::always(json, "store", store);
    write::always(json, "availableStores", availableStores);
    write::always(json, "image", image);
    write::always(json, "serverTimestamp", serverTimestamp);
    write::always(json, "createdOn", createdOn);
    write::always(json, "updatedOn", updatedOn);
    write::always(json, "createdBy", createdBy);
    write::always(json, "syncedOn", syncedOn);
    write::always(json, "env", env);
    write::always(json, "serverId", serverId);
    write::always(json, "createdAt", createdAt);
    write::always(json, "updatedAt", updatedAt);
    write::always(json, "__v", v);
    return json;
}

CategoriesModel CategoriesModel::fromJson(const Json &json)
{
    read::requireObject(json, "CategoriesModel");
    CategoriesModel page;
    // Absent is an empty page; present but null fails. A null element is left out, the rest kept.
    if (read::find(json, "categories") != nullptr)
        page.categories = read::recordListSkippingNulls<CategoryModel>(json, "categories");
    // Both paging numbers must be integers in the reply, but the page record does not hold on to
    // them.
    read::check<int>(json, "page");
    read::check<int>(json, "itemsPerPage");
    return page;
}

} // namespace pos
