/*
 * Checks the product form's fields, each without regard to the others, so a sale price below the
 * cost price passes here. Both prices go through one helper that takes the two messages from its
 * caller.
 */
#include "util/input_validators/product_input_validator.h"

#include "util/helper.h"

namespace pos {

namespace {

// Returns `empty` for absent or empty text and `notAbove` for an amount of 0 or less, so "0" gets
// the second message.
std::optional<QString> positivePrice(const std::optional<QString> &text, const QString &empty, const QString &notAbove)
{
    if (!text || text->isEmpty())
        return empty;
    // Negated rather than written as `<= 0`, so that a NaN is refused as well.
    if (!(convertToDouble(*text) > 0))
        return notAbove;
    return std::nullopt;
}

} // namespace

std::optional<QString> ProductInputValidator::nameValidator(const std::optional<QString> &name)
{
    if (!name || name->isEmpty())
        return QStringLiteral("Please enter product name");
    if (name->size() < kMinimumNameLength)
        return QStringLiteral("Minimum characters should be 2");
    return std::nullopt;
}

std::optional<QString> ProductInputValidator::costPrice(const std::optional<QString> &text)
{
    return positivePrice(text, QStringLiteral("Please enter cost price"),
                         QStringLiteral("Cost price should be greater than zero"));
}

std::optional<QString> ProductInputValidator::salePrice(const std::optional<QString> &text)
{
    return positivePrice(text, QStringLiteral("Please enter sale price"),
                         QStringLiteral("Sale price should be greater than zero"));
}

std::optional<QString> ProductInputValidator::tax(const std::optional<QString> &text)
{
    // The content is not read as a number here, so "abc" passes this check.
    if (!text || text->isEmpty())
        return QStringLiteral("Please enter % tax");
    return std::nullopt;
}

std::optional<QString> ProductInputValidator::type(const std::optional<QString> &value)
{
    if (!value || value->isEmpty())
        return QStringLiteral("Select product type");
    return std::nullopt;
}

} // namespace pos
