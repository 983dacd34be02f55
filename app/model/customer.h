#pragma once

// A customer of a store: contact and address details, bank details, wallet, reward points and account level.
// Names, e-mail, address lines, post code and company are held upper-cased and sent lower-cased.

#include "model/bank_account.h"
#include "model/json_value.h"
#include "model/number.h"
#include "model/postal_code_address.h"
#include "util/enum/enums.h"

#include "model/json_fwd.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace pos {

class JsonElement;

class StoreModel;

class CustomerModel
{
public:
    bool deleted = false;
    bool blocked = false;
    bool synced = false;
    QString id;
    // One-field name; customers made here use firstName and lastName and leave it empty.
    QString name;
    QString firstName;
    QString lastName;
    QString email;
    QString phone;
    // Local midnight of the day entered.
    std::optional<qint64> dateOfBirth;
    QString address;
    QString addressLineTwo;
    QString townOrCity;
    QString postalCode;
    QString company;
    std::optional<QString> taxRegistrationNumber;
    QString store;
    // The uploaded photo-ID image.
    std::optional<QString> image;
    QStringList supportingDocuments;
    // Wallet balance not tied to a store.
    double wallet = 0;
    // Store id to amount, as held; the reader always gives a map.
    std::optional<JsonValue> storeWallet;
    Number rewardPoints;
    qint64 serverTimestamp = 0;
    qint64 createdOn = 0;
    qint64 updatedOn = 0;
    QString createdBy;
    std::optional<qint64> syncedOn;
    std::optional<QString> env;
    // Two records stand for the same customer when their serverIds are equal.
    QString serverId;
    std::optional<QString> createdAt;
    std::optional<QString> updatedAt;
    std::optional<BankAccountModel> bankAccount;
    bool blacklisted = false;
    CustomerAccountType accountType = CustomerAccountType::BASIC;
    // Whether the record read carried its account type (a missing one reads as BASIC); not written.
    bool accountTypeGiven = false;
    std::optional<PostalCodeAddressModel> addressLookupData;

    static CustomerModel fromJson(const Json &json);
    static CustomerModel fromElement(const JsonElement &json);
    Json toJson() const;

    // The customer's wallet balance in `store`: its entry in storeWallet when there is one (null as 0), else
    // wallet. Throws RecordReadError (key "storeWallet.<store id>") when that entry is not a number.
    double getWalletBalance(const StoreModel &store) const;

    bool operator==(const CustomerModel &) const = default;
};

// One page of a customer list.
class CustomersModel
{
public:
    int itemsPerPage = 0;
    int page = 0;
    QList<CustomerModel> customers;

    static CustomersModel fromJson(const Json &json);
    Json toJson() const;

    bool operator==(const CustomersModel &) const = default;
};

// A party's lookup address: none when `map` is none or does not read as a full address (a malformed lookup
// address never fails the party that carries it).
std::optional<PostalCodeAddressModel> generatePostalCodeAddressModel(const std::optional<JsonValue> &map);
// The same of a party record's "addressLookupData"; a value there that is not a map (nor null) fails the read.
// (`V`: the tree or a value read in place; both are built in model/customer.cpp.)
template<typename V>
std::optional<PostalCodeAddressModel> addressLookupOf(const V &party);

// The wallet rule shared by customers and suppliers.
double partyWalletBalance(const std::optional<JsonValue> &storeWallet, double wallet, const QString &storeId);

} // namespace pos
