/*
 * Checks the job intake fields one at a time: a required field first fails on absent or empty
 * text, then on its own rule if it has one. The validators keep no state and do not call each
 * other, so a form may run them in whatever order it likes.
 */
#include "util/input_validators/job_input_validator.h"

#include "util/helper.h"

namespace pos {

namespace {

// A blank typed as a space is not missing: the text is not trimmed here.
bool isMissingJobText(const std::optional<QString> &text)
{
    return !text || text->isEmpty();
}

} // namespace

std::optional<QString> JobInputValidator::nameValidator(const std::optional<QString> &text)
{
    if (isMissingJobText(text))
        return QStringLiteral("Please enter job name");
    if (text->size() < kMinimumNameLength)
        return QStringLiteral("Minimum characters should be 2");
    return std::nullopt;
}

std::optional<QString> JobInputValidator::imeiORsnValidator(const std::optional<QString> &)
{
    return std::nullopt;
}

std::optional<QString> JobInputValidator::estimatedPrice(const std::optional<QString> &text)
{
    if (isMissingJobText(text))
        return QStringLiteral("Please enter estimated cost");
    // An amount of 0, a negative one or a NaN fails this comparison and falls through to the
    // refusal.
    if (convertToDouble(*text) > 0)
        return std::nullopt;
    return QStringLiteral("Estimated price should be greater than zero");
}

std::optional<QString> JobInputValidator::estimatedCompletionDate(const std::optional<QString> &text)
{
    if (isMissingJobText(text))
        return QStringLiteral("Please select estimated completion date");
    return std::nullopt;
}

std::optional<QString> JobInputValidator::estimatedCompletionTime(const std::optional<QString> &text)
{
    if (isMissingJobText(text))
        return QStringLiteral("Please select estimated completion time");
    return std::nullopt;
}

} // namespace pos
