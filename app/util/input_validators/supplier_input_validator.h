#pragma once

// The supplier form's field rules: the customer rules under the supplier's names, and the two rules of its own
// (company name and VAT number must not be empty).

#include <QString>

#include <optional>

namespace pos {

class SupplierInputValidator
{
public:
    static std::optional<QString> nameValidator(const std::optional<QString> &value);
    static std::optional<QString> phoneNumberValidator(const std::optional<QString> &value);
    static std::optional<QString> emailValidator(const std::optional<QString> &value);
    static std::optional<QString> address1Validator(const std::optional<QString> &value);
    static std::optional<QString> townCityValidator(const std::optional<QString> &value);
    static std::optional<QString> companyNameValidator(const std::optional<QString> &value);
    static std::optional<QString> vatValidator(const std::optional<QString> &value);
};

} // namespace pos
