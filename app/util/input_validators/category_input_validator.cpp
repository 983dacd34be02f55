/*
 * Checks a typed category name for emptiness first and then for length, so the first broken rule
 * gives the message; 2 and 30 characters both pass.
 */
#include "util/input_validators/category_input_validator.h"

namespace pos {

std::optional<QString> CategoryInputValidator::nameValidator(const std::optional<QString> &name)
{
    if (!name || name->isEmpty())
        return QStringLiteral("Please enter category name");
    if (name->size() < kMinimumNameLength)
        return QStringLiteral("Minimum characters should be 2");
    if (name->size() > kMaximumNameLength)
        return QStringLiteral("Maximum characters should be 30");
    return std::nullopt;
}

} // namespace pos
