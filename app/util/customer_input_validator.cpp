#include "util/customer_input_validator.h"

#include "util/regx.h"

namespace pos {

std::optional<QString> CustomerInputValidator::emailValidator(const std::optional<QString> &value)
{
    if (!value || value->isEmpty())
        return QStringLiteral("Empty email");
    if (value->size() > 50)
        return QStringLiteral("Email too long (more than 50 characters)");
    if (!regx::validEmail().match(*value).hasMatch())
        return QStringLiteral("Invalid email");
    return std::nullopt;
}

} // namespace pos
