/*
 * Carries a customer between its stored record and the texts of the form. Opening a form goes
 * through CustomerFormValues::of, which also picks the account type. Saving goes through one of
 * the two builders, which share putFormValues and differ in the record they start from: an empty
 * one or the one just read. Nothing here keeps state or reads the clock; the time is passed in as
 * `now`.
 */
#include "screen/customer/customer_records.h"

#include <QDate>
#include <QDateTime>

namespace pos {

namespace {

// Image, documents and store are replaced, not merged: a caller that wants to keep the stored
// picture or documents has to pass them in again, and an `image` of none removes the picture.
void putFormValues(CustomerModel &customer, const CustomerFormValues &values, const QString &storeId,
                   const std::optional<QString> &image, const QStringList &documents)
{
    values.putInto(customer);
    customer.firstName = values.firstName;
    customer.lastName = values.lastName;
    customer.dateOfBirth = dateOfBirthMs(values.dateOfBirth);
    customer.image = image;
    customer.supportingDocuments = documents;
    customer.store = storeId;
    customer.accountType = values.accountType;
}

} // namespace

// Clears a copy, so the texts typed so far stay in the original. The builders do not call this
// themselves; whoever wants the reduced set applies it before building.
CustomerFormValues CustomerFormValues::forAccountType() const
{
    CustomerFormValues values = *this;
    if (accountType == CustomerAccountType::BASIC) {
        for (QString *field : {&values.dateOfBirth, &values.address, &values.addressLineTwo, &values.townOrCity,
                               &values.postalCode, &values.nameOnCard, &values.accountNumber, &values.sortCode})
            field->clear();
    }
    return values;
}

CustomerFormValues CustomerFormValues::of(const CustomerModel &customer)
{
    CustomerFormValues values;
    values.takeFrom(customer);
    values.accountType = openingAccountType(customer);
    values.firstName = customer.firstName;
    values.lastName = customer.lastName;
    values.dateOfBirth = dateOfBirthText(customer.dateOfBirth);
    return values;
}

// 31/02/2024 is not a valid day and gives none, just as an empty text does, so the result alone
// does not tell the two apart.
std::optional<qint64> dateOfBirthMs(const QString &text)
{
    if (text.isEmpty())
        return std::nullopt;
    const QDate day = QDate::fromString(text, QStringLiteral("dd/MM/yyyy"));
    if (!day.isValid())
        return std::nullopt;
    // Midnight is taken in the machine's time zone: 01/07/1990 in London is 23:00 UTC on 30 June.
    // dateOfBirthText reads the value back in local time too, and the pair only round-trips while
    // both use the same zone.
    return day.startOfDay().toMSecsSinceEpoch();
}

QString dateOfBirthText(std::optional<qint64> ms)
{
    // Only a missing value gives the empty text. Zero is a real date, 01/01/1970 in UTC.
    if (!ms)
        return {};
    return QDateTime::fromMSecsSinceEpoch(*ms).date().toString(QStringLiteral("dd/MM/yyyy"));
}

CustomerAccountType openingAccountType(const CustomerModel &customer)
{
    // A stored type is the record's own choice; only a missing one is inferred from the values.
    if (customer.accountTypeGiven || customer.accountType != CustomerAccountType::BASIC)
        return customer.accountType;
    // One filled bank field is enough here, while openingBankSwitch asks for all three: a record
    // holding just a sort code, stored without a type, opens as PREMIUM with the bank switch off.
    const bool bank = customer.bankAccount && (!customer.bankAccount->accountNumber.value_or(QString()).isEmpty() ||
                                               !customer.bankAccount->nameOnCard.value_or(QString()).isEmpty() ||
                                               !customer.bankAccount->sortCode.isEmpty());
    const bool fullAccessValues = customer.dateOfBirth.has_value() || !customer.address.isEmpty() ||
                                  !customer.addressLineTwo.isEmpty() || !customer.townOrCity.isEmpty() ||
                                  !customer.postalCode.isEmpty() || bank;
    return fullAccessValues ? CustomerAccountType::PREMIUM : CustomerAccountType::BASIC;
}

bool openingBankSwitch(const CustomerModel &customer)
{
    return customer.bankAccount && !customer.bankAccount->accountNumber.value_or(QString()).isEmpty() &&
           !customer.bankAccount->nameOnCard.value_or(QString()).isEmpty() && !customer.bankAccount->sortCode.isEmpty();
}

CustomerModel buildNewCustomer(const CustomerFormValues &values, const QString &storeId,
                               const std::optional<QString> &image, const QStringList &documents, qint64 now)
{
    CustomerModel customer;
    putFormValues(customer, values, storeId, image, documents);
    customer.wallet = 0;
    customer.rewardPoints = Number(0);
    customer.serverTimestamp = now;
    customer.createdOn = now;
    customer.updatedOn = now;
    customer.bankAccount = values.bankAccountOver(BankAccountModel());
    return customer;
}

CustomerModel buildEditedCustomer(const CustomerFormValues &values, const CustomerModel &fresh, const QString &storeId,
                                  const std::optional<QString> &image, const QStringList &documents, qint64 now)
{
    // The copy has to come before putFormValues, so that the form's values land on top of the
    // stored ones.
    CustomerModel customer = fresh;
    putFormValues(customer, values, storeId, image, documents);
    // As on a new customer: the backend keeps the name it lists the customer under.
    customer.name.clear();
    customer.updatedOn = now;
    // A stored customer without a bank account starts from an empty one, as a new customer does.
    customer.bankAccount = values.bankAccountOver(fresh.bankAccount.value_or(BankAccountModel()));
    return customer;
}

} // namespace pos
