/*
 * Accepts a PIN by returning no value and refuses it with the text to show.
 */
#include "util/staff_input_validator.h"

#include <algorithm>

namespace pos {

std::optional<QString> StaffInputValidator::passwordPinValidator(const QString &password)
{
    // Comparing with ASCII 0 to 9 refuses other scripts' digits, which QChar::isDigit would
    // accept.
    const bool fourDigits = password.size() == 4 && std::all_of(password.cbegin(), password.cend(), [](QChar c) {
                                return c >= QLatin1Char('0') && c <= QLatin1Char('9');
                            });
    if (fourDigits)
        return std::nullopt;
    return QStringLiteral("Password should be 4 digit");
}

} // namespace pos
