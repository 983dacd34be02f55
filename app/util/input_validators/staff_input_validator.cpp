/*
 * Validates staff fields by passing names, e-mail and phone straight to the customer rules and
 * checking the PIN-password itself. A change to those customer rules or their messages therefore
 * reaches the staff forms too.
 */
#include "util/input_validators/staff_input_validator.h"

#include "util/customer_input_validator.h"

namespace pos {

std::optional<QString> StaffInputValidator::firstNameValidator(const std::optional<QString> &value)
{
    return CustomerInputValidator::firstNameValidator(value);
}

std::optional<QString> StaffInputValidator::lastNameValidator(const std::optional<QString> &value)
{
    return CustomerInputValidator::lastNameValidator(value);
}

std::optional<QString> StaffInputValidator::emailValidator(const std::optional<QString> &value)
{
    return CustomerInputValidator::emailValidator(value);
}

std::optional<QString> StaffInputValidator::phoneNumberValidator(const std::optional<QString> &value)
{
    return CustomerInputValidator::phoneNumberValidator(value);
}

std::optional<QString> StaffInputValidator::passwordPinValidator(const std::optional<QString> &password)
{
    // Tested before the length, so that an untouched field gets its own message instead of the one
    // about four digits, which "123" and "12345" get.
    if (!password || password->isEmpty())
        return QStringLiteral("Empty password");
    // Characters are counted: the fields take digits only, so four characters are the four digits.
    if (password->size() == 4)
        return std::nullopt;
    return QStringLiteral("Password should be 4 digit");
}

} // namespace pos
