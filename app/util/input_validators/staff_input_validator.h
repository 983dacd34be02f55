#pragma once

// Rules of the staff forms' fields: the customer forms' name, e-mail and phone rules, and the PIN-password. Each
// gives the text to show under the field, or none when the value passes.

#include <QString>

#include <optional>

namespace pos {

struct StaffInputValidator
{
    static std::optional<QString> firstNameValidator(const std::optional<QString> &value);
    static std::optional<QString> lastNameValidator(const std::optional<QString> &value);
    static std::optional<QString> emailValidator(const std::optional<QString> &value);
    static std::optional<QString> phoneNumberValidator(const std::optional<QString> &value);
    // "Empty password" for an absent or empty text; a staff member's PIN-password is exactly four digits: "Password
    // should be 4 digit" otherwise.
    static std::optional<QString> passwordPinValidator(const std::optional<QString> &password);
};

} // namespace pos
