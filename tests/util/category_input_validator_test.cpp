#include "util/input_validators/category_input_validator.h"

#include <gtest/gtest.h>

namespace pos {
namespace {

TEST(CategoryInputValidatorTest, NamesOfTwoToThirtyCharactersAsTypedAreValid)
{
    const struct
    {
        std::optional<QString> name;
        std::optional<QString> message;
    } cases[] = {
        {std::nullopt, QStringLiteral("Please enter category name")},
        {QString(), QStringLiteral("Please enter category name")},
        {QStringLiteral("P"), QStringLiteral("Minimum characters should be 2")},
        {QStringLiteral("Ph"), std::nullopt},
        // Blanks count: nothing is trimmed.
        {QStringLiteral("  "), std::nullopt},
        {QString(30, QLatin1Char('a')), std::nullopt},
        {QString(31, QLatin1Char('a')), QStringLiteral("Maximum characters should be 30")},
        // A character outside the basic plane is two code units, as the field counts it.
        {QString::fromUtf8("\xF0\x9F\x93\xB1"), std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name.value_or(QStringLiteral("<absent>")).toStdString());
        EXPECT_EQ(CategoryInputValidator::nameValidator(c.name), c.message);
    }
}

} // namespace
} // namespace pos
