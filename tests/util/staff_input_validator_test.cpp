/*
 * Checks the validators of the staff form: names, e-mail, phone and PIN. Each row names a rule,
 * the value given and the error expected, and a loop at the end runs them all. Small helpers build
 * texts of an exact length, so that the limits are hit on both sides.
 */
#include "util/input_validators/staff_input_validator.h"

#include <gtest/gtest.h>

#include <functional>

using namespace pos;

TEST(StaffInputValidatorTest, EveryRuleAtItsBoundaries)
{
    using Rule = std::function<std::optional<QString>(const std::optional<QString> &)>;
    struct Case
    {
        const char *rule;
        Rule check;
        std::optional<QString> value;
        // std::nullopt means the value passes.
        std::optional<QString> error;
    };
    // Makes a text of exactly the given length from one repeated character, a letter unless told
    // otherwise.
    const auto text = [](int size, char c = 'a') { return QString(size, QLatin1Char(c)); };
    const Rule first = StaffInputValidator::firstNameValidator;
    const Rule last = StaffInputValidator::lastNameValidator;
    const Rule email = StaffInputValidator::emailValidator;
    const Rule phone = StaffInputValidator::phoneNumberValidator;
    const Rule pin = StaffInputValidator::passwordPinValidator;
    // 38 letters plus the 12 characters of "@example.com" make 50, the longest e-mail accepted.
    // One more letter in front gives 51, still well formed, so length alone is what refuses it.
    const QString fifty = text(38) + QStringLiteral("@example.com");
    // First and last name share the upper limit of 30, but a single letter is enough for a last
    // name and too short for a first name. Phone texts pass from 9 to 15 characters, and a leading
    // plus counts: eight sevens fail alone but pass with the plus, which makes nine.
    const Case cases[] = {
        {"first", first, std::nullopt, QStringLiteral("Please enter first name")},
        {"first", first, QString(), QStringLiteral("Please enter first name")},
        {"first", first, text(1), QStringLiteral("Minimum characters should be 2")},
        {"first", first, text(2), std::nullopt},
        {"first", first, text(30), std::nullopt},
        {"first", first, text(31), QStringLiteral("Maximum characters should be 30")},
        {"last", last, QString(), QStringLiteral("Please enter last name")},
        {"last", last, text(1), std::nullopt},
        {"last", last, text(31), QStringLiteral("Maximum characters should be 30")},
        {"email", email, std::nullopt, QStringLiteral("Empty email")},
        {"email", email, fifty, std::nullopt},
        {"email", email, QLatin1Char('a') + fifty, QStringLiteral("Email too long (more than 50 characters)")},
        {"email", email, QStringLiteral("owner@shop"), QStringLiteral("Invalid email")},
        // An edited record holds its e-mail upper-cased.
        {"email", email, QStringLiteral("OWNER@SHOP.EXAMPLE"), std::nullopt},
        {"phone", phone, QString(), QStringLiteral("Please enter mobile number")},
        {"phone", phone, text(8, '7'), QStringLiteral("Please enter a valid mobile number")},
        {"phone", phone, text(9, '7'), std::nullopt},
        {"phone", phone, QStringLiteral("+") + text(8, '7'), std::nullopt},
        {"phone", phone, text(15, '7'), std::nullopt},
        {"phone", phone, text(16, '7'), QStringLiteral("Please enter a valid mobile number")},
        {"pin", pin, std::nullopt, QStringLiteral("Empty password")},
        {"pin", pin, QString(), QStringLiteral("Empty password")},
        {"pin", pin, QStringLiteral("123"), QStringLiteral("Password should be 4 digit")},
        {"pin", pin, QStringLiteral("1234"), std::nullopt},
        {"pin", pin, QStringLiteral("12345"), QStringLiteral("Password should be 4 digit")},
        // The rule counts characters; the field's input takes digits only.
        {"pin", pin, QStringLiteral("12a4"), std::nullopt},
    };
    for (const Case &c : cases) {
        // Names the rule and the value in a failure, with a marker that tells an absent value from
        // an empty one.
        SCOPED_TRACE(std::string(c.rule) + ": " + c.value.value_or(QStringLiteral("<absent>")).toStdString());
        // Compares the whole optional, so an error on a valid value fails just as a missing one
        // does.
        EXPECT_EQ(c.check(c.value), c.error);
    }
}
