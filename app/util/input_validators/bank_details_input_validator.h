#pragma once

// The bank-detail rules of the customer and supplier forms. The forms apply them only while their bank switch is on
// (and, for customers, under Full Access); at any other time every value passes.

#include <QString>

#include <optional>

namespace pos {

class BankDetailsInputValidator
{
public:
    // An empty value passes; otherwise digits only, exactly 8 of them.
    static std::optional<QString> accountNumberValidator(const std::optional<QString> &value);
    static std::optional<QString> nameOnCardValidator(const std::optional<QString> &value);
    // On the shown form, digit pairs joined by "-": the full one has 8 characters.
    static std::optional<QString> sortCodeValidator(const std::optional<QString> &value);
};

} // namespace pos
