#pragma once

// What the supplier forms send, as pure functions of what the form holds: the new supplier (its e-mail in the stored
// form) and the changed one, whose keys the form does not show come from the record as read again just before.

#include "model/supplier.h"
#include "widget/party_form/party_form_values.h"

#include <QString>

#include <optional>

namespace pos {

// The twelve fields of the form, as typed.
struct SupplierFormValues : PartyFormValues
{
    QString name;

    // The fill of an edit form from a stored supplier.
    static SupplierFormValues of(const SupplierModel &supplier);
};

// The new supplier: `image` the uploaded picture or the store's, `now` read once for its three times.
SupplierModel buildNewSupplier(const SupplierFormValues &values, const QString &storeId,
                               const std::optional<QString> &image, qint64 now);
// The changed supplier: `fresh` as just read by id gives the wallet, store wallets, blacklisting, birth date,
// creation, server keys, flags and the other bank keys; the e-mail goes as typed.
SupplierModel buildEditedSupplier(const SupplierFormValues &values, const SupplierModel &fresh, const QString &storeId,
                                  const std::optional<QString> &image, qint64 now);

} // namespace pos
