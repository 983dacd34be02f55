#pragma once

// The rules of the job intake form's fields, on the text as typed (no trimming).

#include <QString>

#include <optional>

namespace pos {

class JobInputValidator
{
public:
    static constexpr int kMinimumNameLength = 2;

    // Each gives the message to show, or none when the text passes.
    static std::optional<QString> nameValidator(const std::optional<QString> &text);
    // The IMEI or serial number is optional: always valid.
    static std::optional<QString> imeiORsnValidator(const std::optional<QString> &text);
    // Empty, or an amount that is not above 0, is refused.
    static std::optional<QString> estimatedPrice(const std::optional<QString> &text);
    static std::optional<QString> estimatedCompletionDate(const std::optional<QString> &text);
    static std::optional<QString> estimatedCompletionTime(const std::optional<QString> &text);
};

} // namespace pos
