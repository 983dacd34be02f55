/*
 * Converts bank details between JSON and the model. Both readers pass through one template, so a
 * Json value and a JsonElement fill the same fields by the same rules. The sort code is normalised
 * on reading only: toJson writes it as held, so code that sets sortCode directly has to format it
 * first.
 */
#include "model/bank_account.h"

#include "model/json_read.h"

namespace pos {

QString BankAccountModel::_formateSortCode(const std::optional<QString> &sortCode)
{
    if (!sortCode || sortCode->isEmpty())
        return {};
    QString digits = *sortCode;
    // Only "-" is dropped; a space still counts as a character, so "12 34" becomes "12- 3-4". A
    // text of nothing but "-" ends up empty.
    digits.remove(QLatin1Char('-'));
    QString formatted;
    for (qsizetype i = 0; i < digits.size(); i += 2) {
        if (!formatted.isEmpty())
            formatted += QLatin1Char('-');
        // mid stops at the end of the text, so an odd length needs no case of its own.
        formatted += digits.mid(i, 2);
    }
    return formatted;
}

namespace {

template<read::JsonSource V>
BankAccountModel readBankAccount(const V &json)
{
    read::requireObject(json, "BankAccountModel");
    BankAccountModel bank;
    bank.accountNumber = read::optional<QString>(json, "accountNumber");
    bank.nameOnCard = read::optional<QString>(json, "nameOnCard");
    // None becomes the empty text here, so the model no longer tells a missing sort code from an
    // empty one.
    bank.sortCode = BankAccountModel::_formateSortCode(read::optional<QString>(json, "sortCode"));
    bank.accountHolderName = read::optional<QString>(json, "accountHolderName");
    bank.bankName = read::optional<QString>(json, "bankName");
    bank.branchName = read::optional<QString>(json, "branchName");
    bank.IFSCCode = read::optional<QString>(json, "IFSCCode");
    return bank;
}

} // namespace

BankAccountModel BankAccountModel::fromJson(const Json &json)
{
    return readBankAccount(json);
}

BankAccountModel BankAccountModel::fromElement(const JsonElement &json)
{
    return readBankAccount(json);
}

Json BankAccountModel::toJson() const
{
    Json json = Json::object();
    write::always(json, "accountNumber", accountNumber);
    write::always(json, "nameOnCard", nameOnCard);
    write::always(json, "sortCode", sortCode);
    write::always(json, "accountHolderName", accountHolderName);
    write::always(json, "bankName", bankName);
    write::always(json, "branchName", branchName);
    write::always(json, "IFSCCode", IFSCCode);
    return json;
}

} // namespace pos
