#pragma once

// What the customer forms send, as pure functions of what the form holds: the new customer, the changed one (every
// key the form does not show taken from the record as read again just before), the date-of-birth text both ways,
// and the account type and bank switch a stored customer opens with.

#include "model/customer.h"
#include "widget/party_form/party_form_values.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace pos {

// The fourteen fields of the form, as typed, and the chosen account type.
struct CustomerFormValues : PartyFormValues
{
    CustomerAccountType accountType = CustomerAccountType::BASIC;
    QString firstName;
    QString lastName;
    QString dateOfBirth; // DD/MM/YYYY

    // Under Limited Access the Full Access fields go empty, but for the company name and VAT number.
    CustomerFormValues forAccountType() const;
    // The fill of an edit form from a stored customer.
    static CustomerFormValues of(const CustomerModel &customer);
};

// Local midnight of a DD/MM/YYYY day in epoch milliseconds; none for an empty text or a day not on the calendar.
std::optional<qint64> dateOfBirthMs(const QString &text);
// The local day of `ms` as DD/MM/YYYY; empty for none.
QString dateOfBirthText(std::optional<qint64> ms);

// The stored type; a customer stored without one who holds Full Access values (a birth date, an address, a post
// code or bank details) opens under Full Access, so that opening and saving never wipes them.
CustomerAccountType openingAccountType(const CustomerModel &customer);
// On only when the stored bank details have a non-empty account number, name on card and sort code.
bool openingBankSwitch(const CustomerModel &customer);

// The record of a new customer: `image` the uploaded photo ID (none without one), `documents` the uploaded
// supporting pictures in order, `now` read once for its three times.
CustomerModel buildNewCustomer(const CustomerFormValues &values, const QString &storeId,
                               const std::optional<QString> &image, const QStringList &documents, qint64 now);
// The record of a changed customer: `fresh` as just read by id gives every key the form does not show (wallet,
// store wallets, reward points, blacklisting, creation, server keys, flags, the other bank keys, the lookup
// address); the form gives the rest.
CustomerModel buildEditedCustomer(const CustomerFormValues &values, const CustomerModel &fresh, const QString &storeId,
                                  const std::optional<QString> &image, const QStringList &documents, qint64 now);

} // namespace pos
