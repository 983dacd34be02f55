#pragma once

// The rules of the product forms' fields, each on the field's text as typed: the message to show under the field,
// or none when the text is valid. An absent text counts as empty.

#include <QList>
#include <QString>

#include <optional>

namespace pos {

class ProductInputValidator
{
public:
    static constexpr int kMinimumNameLength = 2;

    static std::optional<QString> nameValidator(const std::optional<QString> &name);
    // A price reads as convertToDouble reads it, so a text that is not a number counts as 0.
    static std::optional<QString> costPrice(const std::optional<QString> &text);
    static std::optional<QString> salePrice(const std::optional<QString> &text);
    // Any text but an empty one; "0" is a rate.
    static std::optional<QString> tax(const std::optional<QString> &text);
    // The chosen product type's value; none when nothing is chosen.
    static std::optional<QString> type(const std::optional<QString> &value);
    // The chosen categories; none or an empty list is refused.
    template<typename Category>
    static std::optional<QString> categoryValidator(const std::optional<QList<Category>> &categories)
    {
        if (!categories || categories->isEmpty())
            return QStringLiteral("Select category");
        return std::nullopt;
    }
    template<typename Category>
    static std::optional<QString> categoryValidator(const QList<Category> &categories)
    {
        return categoryValidator(std::optional<QList<Category>>(categories));
    }
};

} // namespace pos
