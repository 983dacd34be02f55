/*
 * Checks form fields one at a time and returns the message of the first rule that fails, or none.
 * The rules keep no state and run from absent or empty to length to format, so the later tests can
 * dereference the optional.
 */
#include "util/customer_input_validator.h"

#include "util/regx.h"

#include <QDate>

namespace pos {

namespace {

// Once this returns false the value is present, which the callers rely on. A text of blanks alone
// is not empty here.
bool isEmpty(const std::optional<QString> &value)
{
    return !value || value->isEmpty();
}

} // namespace

std::optional<QString> CustomerInputValidator::firstNameValidator(const std::optional<QString> &value)
{
    if (isEmpty(value))
        return QStringLiteral("Please enter first name");
    if (value->size() < 2)
        return QStringLiteral("Minimum characters should be 2");
    // The message spells out 30, here and for the last name, so a change of kMaximumNameLength
    // must change both texts.
    if (value->size() > kMaximumNameLength)
        return QStringLiteral("Maximum characters should be 30");
    return std::nullopt;
}

std::optional<QString> CustomerInputValidator::lastNameValidator(const std::optional<QString> &value)
{
    if (isEmpty(value))
        return QStringLiteral("Please enter last name");
    // There is no minimum as for the first name: a one-letter last name passes.
    if (value->size() > kMaximumNameLength)
        return QStringLiteral("Maximum characters should be 30");
    return std::nullopt;
}

std::optional<QString> CustomerInputValidator::phoneNumberValidator(const std::optional<QString> &value)
{
    if (isEmpty(value))
        return QStringLiteral("Please enter mobile number");
    // Just the length counts, 9 and 15 included; spaces and a "+" add to it.
    if (value->size() < 9 || value->size() > 15)
        return QStringLiteral("Please enter a valid mobile number");
    return std::nullopt;
}

std::optional<QString> CustomerInputValidator::emailValidator(const std::optional<QString> &value)
{
    if (isEmpty(value))
        return QStringLiteral("Empty email");
    if (value->size() > 50)
        return QStringLiteral("Email too long (more than 50 characters)");
    if (!regx::validEmail().match(*value).hasMatch())
        return QStringLiteral("Invalid email");
    return std::nullopt;
}

std::optional<QString> CustomerInputValidator::dobValidator(const std::optional<QString> &value)
{
    if (!value)
        return QStringLiteral("Date of birth can't be null");
    if (value->isEmpty())
        return QStringLiteral("Date of birth can't be empty");
    // Ten characters is the length of dd/MM/yyyy, so "1/2/1990" with eight gets this message, not
    // the one for an invalid date.
    if (value->size() < 10)
        return QStringLiteral("Please enter the full date of birth");
    if (!QDate::fromString(*value, QStringLiteral("dd/MM/yyyy")).isValid())
        return QStringLiteral("Please enter a valid date of birth");
    return std::nullopt;
}

std::optional<QString> CustomerInputValidator::address1Validator(const std::optional<QString> &value)
{
    if (isEmpty(value))
        return QStringLiteral("Empty address line 1");
    return std::nullopt;
}

std::optional<QString> CustomerInputValidator::townCityValidator(const std::optional<QString> &value)
{
    if (isEmpty(value))
        return QStringLiteral("Empty town/city");
    return std::nullopt;
}

} // namespace pos
