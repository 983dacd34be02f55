#pragma once

// Field rules of the customer, supplier and staff forms, which the sign-in form shares. Each rule gives the text to
// show under the field, or none when the value passes. Lengths count the text exactly as it stands (no trimming).

#include <QString>

#include <optional>

namespace pos {

class CustomerInputValidator
{
public:
    static constexpr int kMaximumNameLength = 30;

    static std::optional<QString> firstNameValidator(const std::optional<QString> &value);
    static std::optional<QString> lastNameValidator(const std::optional<QString> &value);
    static std::optional<QString> phoneNumberValidator(const std::optional<QString> &value);
    // "Empty email" for an absent or empty text, "Email too long (more than 50 characters)" above 50 characters,
    // "Invalid email" when regx::validEmail does not match the whole text.
    static std::optional<QString> emailValidator(const std::optional<QString> &value);
    // A full DD/MM/YYYY text must also name a day of the calendar: 31/02/1990 would otherwise be sent as a day of
    // March.
    static std::optional<QString> dobValidator(const std::optional<QString> &value);
    static std::optional<QString> address1Validator(const std::optional<QString> &value);
    static std::optional<QString> townCityValidator(const std::optional<QString> &value);
};

} // namespace pos
