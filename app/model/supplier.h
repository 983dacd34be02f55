#pragma once

// A supplier of a store. Names, e-mail, address lines, post code and company are held upper-cased and sent
// lower-cased.

#include "model/bank_account.h"
#include "model/json_value.h"
#include "model/postal_code_address.h"

#include "model/json_fwd.h"

#include <QList>
#include <QString>

#include <optional>

namespace pos {

class JsonElement;

class StoreModel;

class SupplierModel
{
public:
    bool deleted = false;
    bool blocked = false;
    std::optional<bool> archive;
    std::optional<bool> draft;
    bool synced = false;
    QString id;
    QString name;
    QString email;
    QString phone;
    std::optional<qint64> dateOfBirth;
    QString address;
    QString addressLineTwo;
    QString townOrCity;
    QString postalCode;
    QString company;
    std::optional<QString> taxRegistrationNumber;
    QString store;
    std::optional<QString> image;
    double wallet = 0;
    // Store id to amount, as held; the reader always gives a map.
    std::optional<JsonValue> storeWallet;
    qint64 serverTimestamp = 0;
    qint64 createdOn = 0;
    qint64 updatedOn = 0;
    QString createdBy;
    std::optional<qint64> syncedOn;
    std::optional<QString> env;
    QString serverId;
    std::optional<QString> createdAt;
    std::optional<QString> updatedAt;
    std::optional<BankAccountModel> bankAccount;
    bool blacklisted = false;
    std::optional<PostalCodeAddressModel> addressLookupData;

    static SupplierModel fromJson(const Json &json);
    static SupplierModel fromElement(const JsonElement &json);
    Json toJson() const;

    // The supplier's wallet balance in `store`, by the same rule as a customer's.
    static double getWalletBalance(const StoreModel &store, const SupplierModel &supplier);

    bool operator==(const SupplierModel &) const = default;
};

// One page of a supplier list.
class SuppliersModel
{
public:
    int itemsPerPage = 0;
    int page = 0;
    QList<SupplierModel> suppliers;

    static SuppliersModel fromJson(const Json &json);
    Json toJson() const;

    bool operator==(const SuppliersModel &) const = default;
};

} // namespace pos
