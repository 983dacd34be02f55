#pragma once

// Rules of the staff forms' fields.

#include <QString>

#include <optional>

namespace pos {

struct StaffInputValidator
{
    // A staff member's PIN-password is exactly four digits: "Password should be 4 digit" otherwise.
    static std::optional<QString> passwordPinValidator(const QString &password);
};

} // namespace pos
