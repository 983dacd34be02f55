/*
 * Turns customer records into objects and back, and works out the balance a party holds in one
 * store. The reader for a whole tree and the one for a value read in place run the same template,
 * so a rule changed there holds for both. Most contact texts are upper-cased on reading and
 * lower-cased on writing, so the letter case a record arrived with is not restored. The address
 * lookup and the wallet rule stand apart as free functions that need only a party's fields, not a
 * CustomerModel.
 */
#include "model/customer.h"

#include "model/json_read.h"
#include "model/store.h"

namespace pos {

namespace {

// Case is lost here for good: "McLeod" is held as "MCLEOD", and toJson() sends it back as
// "mcleod".
template<read::JsonSource V>
QString upperOrEmpty(const V &json, std::string_view key)
{
    return read::orDefault<QString>(json, key, QString()).toUpper();
}

} // namespace

std::optional<PostalCodeAddressModel> generatePostalCodeAddressModel(const std::optional<JsonValue> &map)
{
    if (!map)
        return std::nullopt;
    // Only a RecordReadError becomes "no address"; any other exception still reaches the caller.
    try {
        return PostalCodeAddressModel::fromJson(map->get());
    } catch (const RecordReadError &) {
        return std::nullopt;
    }
}

template<typename V>
std::optional<PostalCodeAddressModel> addressLookupOf(const V &party)
{
    // Read where it stands in the record, without copying its map first.
    const V *map = read::find(party, "addressLookupData");
    // Two ways of having no address: the key is not there at all, or it is there with a null.
    if (map == nullptr || map->is_null())
        return std::nullopt;
    // The argument is evaluated before generatePostalCodeAddressModel() is entered, so the error
    // thrown by optionalMap() is out of reach of that function's catch and fails the read of the
    // whole party.
    if (!map->is_object())
        return generatePostalCodeAddressModel(read::optionalMap(party, "addressLookupData")); // throws: not a map
    // From here on the value is a map, and one that breaks an address rule is dropped, with the
    // same outcome as in generatePostalCodeAddressModel().
    try {
        return read::readRecord<PostalCodeAddressModel>(*map);
    } catch (const RecordReadError &) {
        return std::nullopt;
    }
}

// The template's body is in this file alone, so other files can link only against these two
// instantiations; a further source type needs its own line here.
template std::optional<PostalCodeAddressModel> addressLookupOf(const Json &party);
template std::optional<PostalCodeAddressModel> addressLookupOf(const JsonElement &party);

// The store's entry replaces the general wallet and is not added to it: with wallet 50 and
// storeWallet {"s1": 20}, store s1 has 20 and store s2 has 50.
double partyWalletBalance(const std::optional<JsonValue> &storeWallet, double wallet, const QString &storeId)
{
    if (!storeWallet)
        return wallet;
    const std::string key = storeId.toStdString();
    // Presence has to be settled before parsing, because a store without an entry falls back to
    // wallet, while an entry that is null counts as 0.
    if (read::find(storeWallet->get(), key) == nullptr)
        return wallet;
    try {
        return read::parsed(storeWallet->get(), key, 0.0);
    } catch (const RecordReadError &error) {
        // The parser is handed the inner map and can name only the store id, so the outer key is
        // added here.
        throw error.nestedIn(QStringLiteral("storeWallet"));
    }
}

namespace {

// The first field that breaks its rule ends the read with an exception, so callers get a complete
// record or none.
template<read::JsonSource V>
CustomerModel readCustomer(const V &json)
{
    read::requireObject(json, "CustomerModel");
    CustomerModel c;
    c.deleted = read::required<bool>(json, "deleted");
    c.blocked = read::required<bool>(json, "blocked");
    c.synced = read::required<bool>(json, "synced");
    c.id = read::required<QString>(json, "_id");
    c.name = upperOrEmpty(json, "name");
    // Without a first name the one-field name stands in, as the backend sent it.
    c.firstName = read::isMissing(json, "firstName") ? read::orDefault<QString>(json, "name", QString())
                                                     : read::upperCased(json, "firstName");
    c.lastName = upperOrEmpty(json, "lastName");
    c.email = read::upperCased(json, "email");
    c.phone = read::required<QString>(json, "phone");
    c.dateOfBirth = read::optional<qint64>(json, "dateOfBirth");
    c.address = read::upperCased(json, "address");
    c.addressLineTwo = upperOrEmpty(json, "addressLineTwo");
    c.townOrCity = upperOrEmpty(json, "townOrCity");
    c.postalCode = read::upperCased(json, "postalCode");
    c.company = upperOrEmpty(json, "company");
    c.taxRegistrationNumber = read::optional<QString>(json, "taxRegistrationNumber");
    c.store = read::required<QString>(json, "store");
    c.image = read::optional<QString>(json, "image");
    c.supportingDocuments = read::orDefault<QStringList>(json, "supportingDocuments", QStringList());
    c.wallet = read::parsed(json, "wallet", 0.0);
    // After a read this is a map even for a customer without store balances; partyWalletBalance()
    // then gets past its first test and reaches wallet through the missing entry.
    c.storeWallet = read::mapOrEmpty(json, "storeWallet");
    c.rewardPoints = read::orDefault<Number>(json, "rewardPoints", Number());
    c.serverTimestamp = read::required<qint64>(json, "serverTimestamp");
    c.createdOn = read::required<qint64>(json, "createdOn");
    c.updatedOn = read::required<qint64>(json, "updatedOn");
    c.createdBy = read::required<QString>(json, "createdBy");
    c.syncedOn = read::optional<qint64>(json, "syncedOn");
    c.env = read::optional<QString>(json, "env");
    c.serverId = read::required<QString>(json, "serverId");
    c.createdAt = read::optional<QString>(json, "createdAt");
    c.updatedAt = read::optional<QString>(json, "updatedAt");
    c.bankAccount = read::optionalRecord<BankAccountModel>(json, "bankAccount");
    c.blacklisted = read::orDefault<bool>(json, "blacklisted", false);
    // An account is basic unless it says otherwise.
    c.accountType =
        read::enumByName<CustomerAccountType>(json, "accountType", CustomerAccountType::BASIC, Qt::CaseInsensitive);
    // Once the type is filled in, a BASIC that was sent and one that was assumed look alike; this
    // flag keeps them apart. It also counts in operator==, so two records can differ by it alone.
    c.accountTypeGiven = !read::isMissing(json, "accountType");
    c.addressLookupData = addressLookupOf(json);
    return c;
}

} // namespace

CustomerModel CustomerModel::fromJson(const Json &json)
{
    return readCustomer(json);
}

CustomerModel CustomerModel::fromElement(const JsonElement &json)
{
    return readCustomer(json);
}

Json CustomerModel::toJson() const
{
    Json json = Json::object();
    write::always(json, "deleted", deleted);
    write::always(json, "blocked", blocked);
    write::always(json, "synced", synced);
    write::always(json, "_id", id);
    write::always(json, "name", name.toLower());
    write::always(json, "firstName", firstName.toLower());
    write::always(json, "lastName", lastName.toLower());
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
    write::always(json, "supportingDocuments", supportingDocuments);
    write::always(json, "wallet", wallet);
    write::always(json, "storeWallet", storeWallet);
    write::always(json, "rewardPoints", rewardPoints);
    write::always(json, "serverTimestamp", serverTimestamp);
    write::always(json, "createdOn", createdOn);
    write::always(json, "updatedOn", updatedOn);
    write::always(json, "createdBy", createdBy);
    write::always(json, "syncedOn", syncedOn);
    write::always(json, "env", env);
    write::always(json, "serverId", serverId);
    write::always(json, "createdAt", createdAt);
    write::always(json, "updatedAt", updatedAt);
    write::always(json, "bankAccount", bankAccount);
    write::always(json, "blacklisted", blacklisted);
    // The reader matches the name in any case, so the upper-cased form reads back as the same
    // type. A customer read without a type is written with BASIC, and reading that result sets
    // accountTypeGiven.
    write::always(json, "accountType", enumName(accountType).toUpper());
    write::always(json, "addressLookupData", addressLookupData);
    return json;
}

double CustomerModel::getWalletBalance(const StoreModel &store) const
{
    return partyWalletBalance(storeWallet, wallet, store.id);
}

CustomersModel CustomersModel::fromJson(const Json &json)
{
    read::requireObject(json, "CustomersModel");
    CustomersModel page;
    page.itemsPerPage = read::required<int>(json, "itemsPerPage");
    page.page = read::required<int>(json, "page");
    // Null entries are left out, so customers can hold fewer records than the list that was sent.
    page.customers = read::recordListSkippingNulls<CustomerModel>(json, "customers");
    return page;
}

Json CustomersModel::toJson() const
{
    Json json = Json::object();
    write::always(json, "itemsPerPage", itemsPerPage);
    write::always(json, "page", page);
    write::always(json, "customers", customers);
    return json;
}

} // namespace pos
