/*
 * Checks bank detail fields and returns the message to show, or nullopt when the value is
 * accepted. Tests run from empty to more specific, and the first that fails decides the message.
 */
#include "util/input_validators/bank_details_input_validator.h"

#include "util/regx.h"

namespace pos {

std::optional<QString> BankDetailsInputValidator::accountNumberValidator(const std::optional<QString> &value)
{
    // The account number is optional: an empty one passes, unlike the name and sort code.
    if (!value || value->isEmpty())
        return std::nullopt;
    if (!regx::filterDigitInEntireString().match(*value).hasMatch())
        return QStringLiteral("Enter valid account number (only digits)");
    if (value->size() != 8)
        return QStringLiteral("Account number must be exactly 8 digits");
    return std::nullopt;
}

std::optional<QString> BankDetailsInputValidator::nameOnCardValidator(const std::optional<QString> &value)
{
    if (!value || value->isEmpty())
        return QStringLiteral("Fill name on card");
    // Both limits are inclusive, and blanks count as characters.
    if (value->size() < 3)
        return QStringLiteral("Minimum characters should be 3");
    if (value->size() > 30)
        return QStringLiteral("Maximum characters should be 30");
    return std::nullopt;
}

std::optional<QString> BankDetailsInputValidator::sortCodeValidator(const std::optional<QString> &value)
{
    if (!value || value->isEmpty())
        return QStringLiteral("Fill sort code");
    // Eight is six digits and two hyphens, the form SortCodeFormatter gives 123456.
    if (value->size() < 8)
        return QStringLiteral("Please enter the full sort code (eg:12-34-56)");
    return std::nullopt;
}

} // namespace pos
