/*
 * Validates supplier fields by handing the shared ones to the customer rules and testing the
 * company name and VAT number for presence here. Changing a customer rule changes the supplier
 * form with it, messages included.
 */
#include "util/input_validators/supplier_input_validator.h"

#include "util/customer_input_validator.h"

namespace pos {

// The single supplier name is held to the customer's first-name rule, so its message is worded by
// that rule.
std::optional<QString> SupplierInputValidator::nameValidator(const std::optional<QString> &value)
{
    return CustomerInputValidator::firstNameValidator(value);
}

std::optional<QString> SupplierInputValidator::phoneNumberValidator(const std::optional<QString> &value)
{
    return CustomerInputValidator::phoneNumberValidator(value);
}

std::optional<QString> SupplierInputValidator::emailValidator(const std::optional<QString> &value)
{
    return CustomerInputValidator::emailValidator(value);
}

std::optional<QString> SupplierInputValidator::address1Validator(const std::optional<QString> &value)
{
    return CustomerInputValidator::address1Validator(value);
}

std::optional<QString> SupplierInputValidator::townCityValidator(const std::optional<QString> &value)
{
    return CustomerInputValidator::townCityValidator(value);
}

std::optional<QString> SupplierInputValidator::companyNameValidator(const std::optional<QString> &value)
{
    // Only presence is checked, so a single space passes.
    if (!value || value->isEmpty())
        return QStringLiteral("Empty company name");
    return std::nullopt;
}

std::optional<QString> SupplierInputValidator::vatValidator(const std::optional<QString> &value)
{
    // The form of the number is not looked at: one character is enough.
    if (!value || value->isEmpty())
        return QStringLiteral("Empty VAT");
    return std::nullopt;
}

} // namespace pos
