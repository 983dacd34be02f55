#include "util/input_validators/staff_input_validator.h"

#include "util/customer_input_validator.h"

#include <algorithm>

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
    if (!password || password->isEmpty())
        return QStringLiteral("Empty password");
    // The till's PIN pad has digits only: a PIN of other characters could never be typed there.
    const bool fourDigits = password->size() == 4 && std::all_of(password->cbegin(), password->cend(), [](QChar c) {
                                return c >= QLatin1Char('0') && c <= QLatin1Char('9');
                            });
    if (fourDigits)
        return std::nullopt;
    return QStringLiteral("Password should be 4 digit");
}

} // namespace pos
