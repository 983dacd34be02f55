/*
 * Turns form values into supplier records. Both builders share putFormValues and differ in their
 * starting point: an empty model for a new supplier, the freshly read record for a changed one.
 */
#include "screen/supplier/supplier_records.h"

#include "util/email_address.h"

namespace pos {

namespace {

void putFormValues(SupplierModel &supplier, const SupplierFormValues &values, const QString &storeId,
                   const std::optional<QString> &image)
{
    values.putInto(supplier);
    supplier.name = values.name;
    supplier.store = storeId;
    supplier.image = image;
    // The lookup's other keys are not kept.
    supplier.addressLookupData = std::nullopt;
    // The form's bank values are laid over the account already in the record, or over an empty
    // one, so this must read supplier.bankAccount before replacing it.
    supplier.bankAccount = values.bankAccountOver(supplier.bankAccount.value_or(BankAccountModel()));
}

} // namespace

SupplierFormValues SupplierFormValues::of(const SupplierModel &supplier)
{
    SupplierFormValues values;
    values.takeFrom(supplier);
    values.name = supplier.name;
    return values;
}

SupplierModel buildNewSupplier(const SupplierFormValues &values, const QString &storeId,
                               const std::optional<QString> &image, qint64 now)
{
    SupplierModel supplier;
    putFormValues(supplier, values, storeId, image);
    // Has to follow putFormValues, so that the normalized address is the one that stays.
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
