#pragma once

// Field rules of the customer, supplier and staff forms, which the sign-in form shares. Each rule gives the text to
// show under the field, or none when the value passes.

#include <QString>

#include <optional>

namespace pos {

class CustomerInputValidator
{
public:
    // "Empty email" for an absent or empty text, "Email too long (more than 50 characters)" above 50 characters,
    // "Invalid email" when regx::validEmail does not match the whole text.
    static std::optional<QString> emailValidator(const std::optional<QString> &value);
};

} // namespace pos
