#include "screen/supplier/supplier_records.h"

#include "util/email_address.h"

namespace pos {

namespace {

void putFormValues(SupplierModel &supplier, const SupplierFormValues &values, const QString &storeId,
                   const std::optional<QString> &image)
{
    supplier.name = values.name;
    supplier.phone = values.phone;
    supplier.email = values.email;
    supplier.address = values.address;
    supplier.addressLineTwo = values.addressLineTwo;
    supplier.townOrCity = values.townOrCity;
    supplier.postalCode = values.postalCode;
    supplier.company = values.company;
    supplier.taxRegistrationNumber = values.taxRegistrationNumber;
    supplier.store = storeId;
    supplier.image = image;
    // The lookup's other keys are not kept.
    supplier.addressLookupData = std::nullopt;
    BankAccountModel account = supplier.bankAccount.value_or(BankAccountModel());
    account.accountNumber = values.accountNumber;
    account.nameOnCard = values.nameOnCard;
    account.sortCode = QString(values.sortCode).remove(QLatin1Char('-'));
    supplier.bankAccount = account;
}

} // namespace

SupplierFormValues SupplierFormValues::of(const SupplierModel &supplier)
{
    SupplierFormValues values;
    values.name = supplier.name;
    values.phone = supplier.phone;
    values.email = supplier.email;
    values.address = supplier.address;
    values.addressLineTwo = supplier.addressLineTwo;
    values.townOrCity = supplier.townOrCity;
    values.postalCode = supplier.postalCode;
    values.company = supplier.company;
    values.taxRegistrationNumber = supplier.taxRegistrationNumber.value_or(QString());
    if (supplier.bankAccount) {
        values.accountNumber = supplier.bankAccount->accountNumber.value_or(QString());
        values.nameOnCard = supplier.bankAccount->nameOnCard.value_or(QString());
        values.sortCode = supplier.bankAccount->sortCode;
    }
    return values;
}

SupplierModel buildNewSupplier(const SupplierFormValues &values, const QString &storeId,
                               const std::optional<QString> &image, qint64 now)
{
    SupplierModel supplier;
    putFormValues(supplier, values, storeId, image);
    supplier.email = normalizeEmailAddress(values.email);
    supplier.wallet = 0;
    supplier.serverTimestamp = now;
    supplier.createdOn = now;
    supplier.updatedOn = now;
    return supplier;
}

SupplierModel buildEditedSupplier(const SupplierFormValues &values, const SupplierModel &fresh, const QString &storeId,
                                  const std::optional<QString> &image, qint64 now)
{
    SupplierModel supplier = fresh;
    putFormValues(supplier, values, storeId, image);
    supplier.updatedOn = now;
    return supplier;
}

} // namespace pos
