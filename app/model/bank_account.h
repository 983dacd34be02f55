#pragma once

#include "model/json_fwd.h"

#include <QString>

#include <optional>

namespace pos {

class JsonElement;

// Bank details of a customer or a supplier.
class BankAccountModel
{
public:
    std::optional<QString> accountNumber;
    std::optional<QString> nameOnCard;
    // Held as digit pairs joined by "-" ("12-34-56").
    QString sortCode;
    std::optional<QString> accountHolderName;
    std::optional<QString> bankName;
    std::optional<QString> branchName;
    std::optional<QString> IFSCCode;

    static BankAccountModel fromJson(const Json &json);
    static BankAccountModel fromElement(const JsonElement &json);
    Json toJson() const;

    // Digit pairs joined by "-": "123456" gives "12-34-56", an odd last digit stands alone ("12345" gives
    // "12-34-5"). Any "-" already in the text is dropped first, so a held sort code formats to itself. None and
    // the empty text give the empty text.
    static QString _formateSortCode(const std::optional<QString> &sortCode);

    bool operator==(const BankAccountModel &) const = default;
};

} // namespace pos
