/*
 * Checks the product form's validators against a table of inputs and expected messages. Each row
 * pairs a rule with a text, and a loop calls the rule through a function pointer and compares the
 * whole result. The category rule takes a list instead of text, so it is checked on its own after
 * the loop.
 */
#include "util/input_validators/product_input_validator.h"

#include <gtest/gtest.h>

namespace pos {
namespace {

using Rule = std::optional<QString> (*)(const std::optional<QString> &);

// The rows sit on the edges: a name fails at one character and passes at two, and cost fails at 0
// but passes at 0.01. Tax differs from the prices in accepting 0.
TEST(ProductInputValidatorTest, EachFieldsRuleAndMessage)
{
    const struct
    {
        const char *field;
        Rule rule;
        // Absent and empty are separate inputs, and a required field has to refuse both.
        std::optional<QString> text;
        // std::nullopt means the text is accepted.
        std::optional<QString> message;
    } cases[] = {
        {"name", &ProductInputValidator::nameValidator, std::nullopt, QStringLiteral("Please enter product name")},
        {"name", &ProductInputValidator::nameValidator, QString(), QStringLiteral("Please enter product name")},
        {"name", &ProductInputValidator::nameValidator, QStringLiteral("P"),
         QStringLiteral("Minimum characters should be 2")},
        {"name", &ProductInputValidator::nameValidator, QStringLiteral("Ph"), std::nullopt},
        {"cost", &ProductInputValidator::costPrice, QString(), QStringLiteral("Please enter cost price")},
        {"cost", &ProductInputValidator::costPrice, QStringLiteral("0"),
         QStringLiteral("Cost price should be greater than zero")},
        // Text that is not a number reads as 0.
        {"cost", &ProductInputValidator::costPrice, QStringLiteral("."),
         QStringLiteral("Cost price should be greater than zero")},
        {"cost", &ProductInputValidator::costPrice, QStringLiteral("0.01"), std::nullopt},
        {"sale", &ProductInputValidator::salePrice, std::nullopt, QStringLiteral("Please enter sale price")},
        {"sale", &ProductInputValidator::salePrice, QStringLiteral("-3"),
         QStringLiteral("Sale price should be greater than zero")},
        {"sale", &ProductInputValidator::salePrice, QStringLiteral("12.5"), std::nullopt},
        {"tax", &ProductInputValidator::tax, QString(), QStringLiteral("Please enter % tax")},
        {"tax", &ProductInputValidator::tax, QStringLiteral("0"), std::nullopt},
        {"type", &ProductInputValidator::type, std::nullopt, QStringLiteral("Select product type")},
        {"type", &ProductInputValidator::type, QStringLiteral("service"), std::nullopt},
    };
    for (const auto &c : cases) {
        // Printing a marker for absent text keeps such a row apart from one with an empty string
        // when it fails.
        SCOPED_TRACE(testing::Message() << c.field << " " << c.text.value_or(QStringLiteral("<absent>")).toStdString());
        // Comparing the optionals themselves catches a missing message as well as an unexpected or
        // wrong one.
        EXPECT_EQ(c.rule(c.text), c.message);
    }
    EXPECT_EQ(ProductInputValidator::categoryValidator(std::optional<QList<QString>>()), "Select category");
    EXPECT_EQ(ProductInputValidator::categoryValidator(QList<QString>()), "Select category");
    EXPECT_EQ(ProductInputValidator::categoryValidator(QList<QString>{"Phones"}), std::nullopt);
    // The rule also takes a list of another element type, and more than one entry is fine.
    EXPECT_EQ(ProductInputValidator::categoryValidator(std::optional<QList<int>>(QList<int>{1, 2})), std::nullopt);
}

} // namespace
} // namespace pos
