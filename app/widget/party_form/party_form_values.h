#pragma once

// What a customer's and a supplier's form both hold besides the names: the contact, address, company and bank
// fields as typed, read from a stored party and put onto a record the same way for both.

#include "model/bank_account.h"

#include <QString>

namespace pos {

struct PartyFormValues
{
    QString phone;
    QString email;
    QString address;
    QString addressLineTwo;
    QString townOrCity;
    QString postalCode;
    QString company;
    QString taxRegistrationNumber;
    QString accountNumber;
    QString nameOnCard;
    QString sortCode; // as shown, "12-34-56"

    // The bank details typed over the other keys of `account`; the sort code goes without its "-".
    BankAccountModel bankAccountOver(BankAccountModel account) const
    {
        account.accountNumber = accountNumber;
        account.nameOnCard = nameOnCard;
        account.sortCode = QString(sortCode).remove(QLatin1Char('-'));
        return account;
    }

    // The fill of an edit form from a stored customer or supplier.
    template<class Party>
    void takeFrom(const Party &party)
    {
        phone = party.phone;
        email = party.email;
        address = party.address;
        addressLineTwo = party.addressLineTwo;
        townOrCity = party.townOrCity;
        postalCode = party.postalCode;
        company = party.company;
        taxRegistrationNumber = party.taxRegistrationNumber.value_or(QString());
        if (party.bankAccount) {
            accountNumber = party.bankAccount->accountNumber.value_or(QString());
            nameOnCard = party.bankAccount->nameOnCard.value_or(QString());
            sortCode = party.bankAccount->sortCode;
        }
    }

    // The texts onto a record; the bank details are the caller's, as each form keeps other bank keys its own way.
    template<class Party>
    void putInto(Party &party) const
    {
        party.phone = phone;
        party.email = email;
        party.address = address;
        party.addressLineTwo = addressLineTwo;
        party.townOrCity = townOrCity;
        party.postalCode = postalCode;
        party.company = company;
        party.taxRegistrationNumber = taxRegistrationNumber;
    }
};

} // namespace pos
