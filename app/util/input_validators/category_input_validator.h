#pragma once

// The rule of a category's name on the category forms, on the text as typed (no trimming).

#include <QString>

#include <optional>

namespace pos {

class CategoryInputValidator
{
public:
    static constexpr int kMinimumNameLength = 2;
    static constexpr int kMaximumNameLength = 30;

    // The message to show, or none when the name is valid. Lengths count UTF-16 code units, as the field does.
    static std::optional<QString> nameValidator(const std::optional<QString> &name);
};

} // namespace pos
