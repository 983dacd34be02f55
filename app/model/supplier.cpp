/*
 * Converts suppliers and pages of suppliers between JSON and the model. Both supplier entry points
 * share one template reader, so a parsed value and a raw element give the same result. Text used
 * for names and addresses is upper-cased on reading and lower-cased on writing, so the original
 * case is lost: "Acme Ltd" is held as "ACME LTD" and sent as "acme ltd". A field added to the
 * model needs a line in both the reader and the writer to survive a round trip.
 */
#include "model/supplier.h"

#include "model/customer.h"
#include "model/json_read.h"
#include "model/store.h"

namespace pos {

namespace {

// For text that may be left out. The fallback is an empty string, which upper-casing leaves empty,
// so the caller gets a plain QString and cannot tell a missing key from an empty text.
template<read::JsonSource V>
QString supplierUpperOrEmpty(const V &json, std::string_view key)
{
    return read::orDefault<QString>(json, key, QString()).toUpper();
}

} // namespace

namespace {

// A template so that one body serves both Json and JsonElement. The object check comes first, so
// that a value of the wrong kind is reported under the model's name and not as a missing field.
template<read::JsonSource V>
SupplierModel readSupplier(const V &json)
{
    read::requireObject(json, "SupplierModel");
    SupplierModel s;
    s.deleted = read::required<bool>(json, "deleted");
    s.blocked = read::required<bool>(json, "blocked");
    s.archive = read::optional<bool>(json, "archive");
    s.draft = read::optional<bool>(json, "draft");
    s.synced = read::required<bool>(json, "synced");
    s.id = read::required<QString>(json, "_id");
    s.name = read::upperCased(json, "name");
    s.email = read::upperCased(json, "email");
    // Phone, ids and the tax number keep their case, unlike the name and address fields around
    // them.
    s.phone = read::required<QString>(json, "phone");
    s.dateOfBirth = read::optional<qint64>(json, "dateOfBirth");
    s.address = read::upperCased(json, "address");
    s.addressLineTwo = supplierUpperOrEmpty(json, "addressLineTwo");
    s.townOrCity = supplierUpperOrEmpty(json, "townOrCity");
    s.postalCode = read::upperCased(json, "postalCode");
    s.company = supplierUpperOrEmpty(json, "company");
    s.taxRegistrationNumber = read::optional<QString>(json, "taxRegistrationNumber");
    s.store = read::required<QString>(json, "store");
    s.image = read::optional<QString>(json, "image");
    s.wallet = read::parsed(json, "wallet", 0.0);
    // Reads to an empty map when there is none, so the optional is filled after reading; only a
    // supplier built in code can have it unset.
    s.storeWallet = read::mapOrEmpty(json, "storeWallet");
    s.serverTimestamp = read::required<qint64>(json, "serverTimestamp");
    s.createdOn = read::required<qint64>(json, "createdOn");
    s.updatedOn = read::required<qint64>(json, "updatedOn");
    s.createdBy = read::required<QString>(json, "createdBy");
    s.syncedOn = read::optional<qint64>(json, "syncedOn");
    s.env = read::optional<QString>(json, "env");
    s.serverId = read::required<QString>(json, "serverId");
    s.createdAt = read::optional<QString>(json, "createdAt");
    s.updatedAt = read::optional<QString>(json, "updatedAt");
    s.bankAccount = read::optionalRecord<BankAccountModel>(json, "bankAccount");
    s.blacklisted = read::orDefault<bool>(json, "blacklisted", false);
    // Takes the whole object, not one key, since the helper finds the lookup data itself.
    s.addressLookupData = addressLookupOf(json);
    return s;
}

} // namespace

SupplierModel SupplierModel::fromJson(const Json &json)
{
    return readSupplier(json);
}

SupplierModel SupplierModel::fromElement(const JsonElement &json)
{
    return readSupplier(json);
}

// Writes the same keys whatever the supplier holds, unset optionals included. The lower-casing
// works on copies; the model keeps its upper-cased text.
Json SupplierModel::toJson() const
{
    Json json = Json::object();
    write::always(json, "deleted", deleted);
    write::always(json, "blocked", blocked);
    write::always(json, "archive", archive);
    write::always(json, "draft", draft);
    write::always(json, "synced", synced);
    write::always(json, "_id", id);
    write::always(json, "name", name.toLower());
    write::always(json, "email", email.toLower());
    write::always(json, "phone", phone);
    write::always(json, "dateOfBirth", dateOfBirth);
    write::always(json, "address", address.toLower());
    write::always(json, "addressLineTwo", addressLineTwo.toLower());
    write::always(json, "townOrCity", townOrCity.toLower());
    write::always(json, "postalCode", postalCode.toLower());
    write::always(json, "company", company.toLower());
    write::always(json, "taxRegistrationNumber", taxRegistrationNumber);
    write::always(json, "store", store);
    write::always(json, "image", image);
    write::always(json, "wallet", wallet);
    write::always(json, "storeWallet", storeWallet);
    write::always(json, "serverTimestamp", serverTimestamp);
    write::always(json, "createdOn", createdOn);
    write::always(json, "updatedOn", updatedOn);
    write::always(json, "createdBy", createdBy);
    write::always(json, "syncedOn", syncedOn);
    write::always(json, "env", env);
    write::always(json, "serverId", serverId);
    write::always(json, "createdAt", createdAt);
    write::always(json, "updatedAt", updatedAt);
    // Has to come before the sort code step below, which changes the nested object this line
    // creates. In the other order this write would put the empty text back.
    write::always(json, "bankAccount", bankAccount);
    // A supplier without a sort code is sent with none, not an empty text (a customer's stays empty).
    if (bankAccount && bankAccount->sortCode.isEmpty())
        json["bankAccount"]["sortCode"] = nullptr;
    write::always(json, "blacklisted", blacklisted);
    write::always(json, "addressLookupData", addressLookupData);
    return json;
}

// Static, so it works on the supplier passed in. Hands over both the per-store amounts and the
// overall wallet, with the store's id as the key into the former; the choice between them is made
// in the shared helper.
double SupplierModel::getWalletBalance(const StoreModel &store, const SupplierModel &supplier)
{
    return partyWalletBalance(supplier.storeWallet, supplier.wallet, store.id);
}

SuppliersModel SuppliersModel::fromJson(const Json &json)
{
    read::requireObject(json, "SuppliersModel");
    SuppliersModel page;
    page.itemsPerPage = read::required<int>(json, "itemsPerPage");
    page.page = read::required<int>(json, "page");
    // Null entries are dropped, so the list can be shorter than the one received; do not match its
    // positions to the reply or take its size as the page's full count.
    page.suppliers = read::recordListSkippingNulls<SupplierModel>(json, "suppliers");
    return page;
}

Json SuppliersModel::toJson() const
{
    Json json = Json::object();
    write::always(json, "itemsPerPage", itemsPerPage);
    write::always(json, "page", page);
    write::always(json, "suppliers", suppliers);
    return json;
}

} // namespace pos
