#include "util/customer_input_validator.h"

#include <gtest/gtest.h>

using namespace pos;

TEST(CustomerInputValidatorTest, EmailRule)
{
    struct Case
    {
        std::optional<QString> value;
        std::optional<QString> error;
    };
    const QString fifty = QString(38, QLatin1Char('a')) + QStringLiteral("@example.com"); // 50 characters
    const Case cases[] = {
        {std::nullopt, QStringLiteral("Empty email")},
        {QString(), QStringLiteral("Empty email")},
        {fifty, std::nullopt},
        {QLatin1Char('a') + fifty, QStringLiteral("Email too long (more than 50 characters)")},
        // The length is tested before the form.
        {QString(51, QLatin1Char('x')), QStringLiteral("Email too long (more than 50 characters)")},
        {QStringLiteral("owner@shop.example"), std::nullopt},
        {QStringLiteral("User@X.COM"), std::nullopt},
        {QStringLiteral("first.last-name_1@mail.co.uk"), std::nullopt},
        {QStringLiteral("a b@x.com"), QStringLiteral("Invalid email")},
        {QStringLiteral(" owner@shop.example"), QStringLiteral("Invalid email")},
        {QStringLiteral("owner@shop.example\n"), QStringLiteral("Invalid email")},
        {QStringLiteral("owner@shop"), QStringLiteral("Invalid email")},
        {QStringLiteral("owner@shop.c"), QStringLiteral("Invalid email")},
        {QStringLiteral("owner@shop.abcdefgh"), QStringLiteral("Invalid email")},
        {QStringLiteral("owner.@shop.example"), QStringLiteral("Invalid email")},
        {QStringLiteral("@shop.example"), QStringLiteral("Invalid email")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.value.value_or(QStringLiteral("<absent>")).toStdString());
        EXPECT_EQ(CustomerInputValidator::emailValidator(c.value), c.error);
    }
}
