#include "screen/customer/customer_records.h"

#include <QDate>
#include <QDateTime>

namespace pos {

namespace {

BankAccountModel bankAccountOf(const CustomerFormValues &values, BankAccountModel account = {})
{
    account.accountNumber = values.accountNumber;
    account.nameOnCard = values.nameOnCard;
    account.sortCode = QString(values.sortCode).remove(QLatin1Char('-'));
    return account;
}

void putFormValues(CustomerModel &customer, const CustomerFormValues &values, const QString &storeId,
                   const std::optional<QString> &image, const QStringList &documents)
{
    customer.firstName = values.firstName;
    customer.lastName = values.lastName;
    customer.phone = values.phone;
    customer.email = values.email;
    customer.dateOfBirth = dateOfBirthMs(values.dateOfBirth);
    customer.address = values.address;
    customer.addressLineTwo = values.addressLineTwo;
    customer.townOrCity = values.townOrCity;
    customer.postalCode = values.postalCode;
    customer.company = values.company;
    customer.taxRegistrationNumber = values.taxRegistrationNumber;
    customer.image = image;
    customer.supportingDocuments = documents;
    customer.store = storeId;
    customer.accountType = values.accountType;
}

} // namespace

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
    values.accountType = openingAccountType(customer);
    values.firstName = customer.firstName;
    values.lastName = customer.lastName;
    values.phone = customer.phone;
    values.email = customer.email;
    values.dateOfBirth = dateOfBirthText(customer.dateOfBirth);
    values.address = customer.address;
    values.addressLineTwo = customer.addressLineTwo;
    values.townOrCity = customer.townOrCity;
    values.postalCode = customer.postalCode;
    values.company = customer.company;
    values.taxRegistrationNumber = customer.taxRegistrationNumber.value_or(QString());
    if (customer.bankAccount) {
        values.accountNumber = customer.bankAccount->accountNumber.value_or(QString());
        values.nameOnCard = customer.bankAccount->nameOnCard.value_or(QString());
        values.sortCode = customer.bankAccount->sortCode;
    }
    return values;
}

std::optional<qint64> dateOfBirthMs(const QString &text)
{
    if (text.isEmpty())
        return std::nullopt;
    const QDate day = QDate::fromString(text, QStringLiteral("dd/MM/yyyy"));
    if (!day.isValid())
        return std::nullopt;
    return day.startOfDay().toMSecsSinceEpoch();
}

QString dateOfBirthText(std::optional<qint64> ms)
{
    if (!ms)
        return {};
    return QDateTime::fromMSecsSinceEpoch(*ms).date().toString(QStringLiteral("dd/MM/yyyy"));
}

CustomerAccountType openingAccountType(const CustomerModel &customer)
{
    // A stored type is the record's own choice; only a missing one is inferred from the values.
    if (customer.accountTypeGiven || customer.accountType != CustomerAccountType::BASIC)
        return customer.accountType;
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
    customer.bankAccount = bankAccountOf(values);
    return customer;
}

CustomerModel buildEditedCustomer(const CustomerFormValues &values, const CustomerModel &fresh, const QString &storeId,
                                  const std::optional<QString> &image, const QStringList &documents, qint64 now)
{
    CustomerModel customer = fresh;
    putFormValues(customer, values, storeId, image, documents);
    // As on a new customer: the backend keeps the name it lists the customer under.
    customer.name.clear();
    customer.updatedOn = now;
    customer.bankAccount = bankAccountOf(values, fresh.bankAccount.value_or(BankAccountModel()));
    return customer;
}

} // namespace pos
