/*
 * Checks the messages that the form validators give for customer, supplier and bank details, and
 * the check and stored form of an email address. The first two tests walk a table: each value goes
 * through a validator, and the result must equal the expected message or std::nullopt, which
 * stands for acceptance. Many cases sit on a boundary, with a length just inside a limit next to
 * one just outside it. The last test calls the email helpers directly. No state passes between the
 * tests.
 */
#include "util/customer_input_validator.h"

#include <gtest/gtest.h>

using namespace pos;

// Absent and empty values share one message here. Blanks and a trailing newline are refused rather
// than trimmed. The part after the last dot matters too: endings of one letter and of eight
// letters are both invalid.
TEST(CustomerInputValidatorTest, EmailRule)
{
    struct Case
    {
        std::optional<QString> value;
        // An optional holding a value never equals an empty one, so std::nullopt here also rules
        // out an empty message.
        std::optional<QString> error;
    };
    // "@example.com" is 12 characters, so 38 letters before it make exactly 50, the longest length
    // accepted. The case with one more 'a' in front reaches 51 and gets the length message.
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
        // A placeholder stands in for an absent value, which keeps it apart from an empty string
        // in the failure output.
        SCOPED_TRACE(c.value.value_or(QStringLiteral("<absent>")).toStdString());
        EXPECT_EQ(CustomerInputValidator::emailValidator(c.value), c.error);
    }
}

#include "util/email_address.h"
#include "util/input_validators/bank_details_input_validator.h"
#include "util/input_validators/supplier_input_validator.h"

#include <functional>

// Validators from three classes share one signature, so a single loop can run them all. Absent and
// empty do not always agree: the date of birth has a message for each, while the account number
// accepts both and is therefore optional.
TEST(CustomerInputValidatorTest, EveryFieldRuleAtItsBoundaries)
{
    using Rule = std::function<std::optional<QString>(const std::optional<QString> &)>;
    struct Case
    {
        const char *rule;
        Rule check;
        std::optional<QString> value;
        std::optional<QString> error;
    };
    // Builds a value of an exact length from one repeated character: text(9, '7') is nine sevens.
    const auto text = [](int size, char c = 'a') { return QString(size, QLatin1Char(c)); };
    const Rule first = CustomerInputValidator::firstNameValidator;
    const Rule last = CustomerInputValidator::lastNameValidator;
    // Nine digits pass and eight fail; at the upper end a plus sign with 14 digits passes and 16
    // digits fail.
    const Rule phone = CustomerInputValidator::phoneNumberValidator;
    const Rule dob = CustomerInputValidator::dobValidator;
    const Rule address = CustomerInputValidator::address1Validator;
    const Rule town = CustomerInputValidator::townCityValidator;
    // Digits are tested before length: "1234 5678" is nine characters long yet gets the digits
    // message, while nine ones get the length message.
    const Rule account = BankDetailsInputValidator::accountNumberValidator;
    const Rule card = BankDetailsInputValidator::nameOnCardValidator;
    const Rule sort = BankDetailsInputValidator::sortCodeValidator;
    // Shared by first name, last name and name on card, which have the same upper limit but
    // different minimums: two, one and three characters.
    const QString max30 = QStringLiteral("Maximum characters should be 30");
    const QString badPhone = QStringLiteral("Please enter a valid mobile number");
    const Case cases[] = {
        {"first", first, std::nullopt, QStringLiteral("Please enter first name")},
        {"first", first, QString(), QStringLiteral("Please enter first name")},
        {"first", first, text(1), QStringLiteral("Minimum characters should be 2")},
        {"first", first, text(2), std::nullopt},
        {"first", first, text(30), std::nullopt},
        {"first", first, text(31), max30},
        {"last", last, QString(), QStringLiteral("Please enter last name")},
        {"last", last, text(1), std::nullopt},
        {"last", last, text(30), std::nullopt},
        {"last", last, text(31), max30},
        {"phone", phone, std::nullopt, QStringLiteral("Please enter mobile number")},
        {"phone", phone, QStringLiteral("+"), badPhone},
        {"phone", phone, text(8, '7'), badPhone},
        {"phone", phone, text(9, '7'), std::nullopt},
        {"phone", phone, QStringLiteral("+") + text(14, '7'), std::nullopt},
        {"phone", phone, text(16, '7'), badPhone},
        {"dob", dob, std::nullopt, QStringLiteral("Date of birth can't be null")},
        {"dob", dob, QString(), QStringLiteral("Date of birth can't be empty")},
        {"dob", dob, QStringLiteral("05/11/199"), QStringLiteral("Please enter the full date of birth")},
        {"dob", dob, QStringLiteral("05/11/1990"), std::nullopt},
        {"dob", dob, QStringLiteral("29/02/1992"), std::nullopt},
        // Not on the calendar: refused rather than carried into March.
        {"dob", dob, QStringLiteral("31/02/1990"), QStringLiteral("Please enter a valid date of birth")},
        {"dob", dob, QStringLiteral("29/02/1990"), QStringLiteral("Please enter a valid date of birth")},
        {"address", address, QString(), QStringLiteral("Empty address line 1")},
        {"address", address, QStringLiteral(" "), std::nullopt},
        {"town", town, std::nullopt, QStringLiteral("Empty town/city")},
        {"town", town, QStringLiteral("Leeds"), std::nullopt},
        {"account", account, std::nullopt, std::nullopt},
        {"account", account, QString(), std::nullopt},
        {"account", account, text(7, '1'), QStringLiteral("Account number must be exactly 8 digits")},
        {"account", account, text(8, '1'), std::nullopt},
        {"account", account, text(9, '1'), QStringLiteral("Account number must be exactly 8 digits")},
        {"account", account, QStringLiteral("1234567a"), QStringLiteral("Enter valid account number (only digits)")},
        {"account", account, QStringLiteral("1234 5678"), QStringLiteral("Enter valid account number (only digits)")},
        {"card", card, QString(), QStringLiteral("Fill name on card")},
        {"card", card, text(2), QStringLiteral("Minimum characters should be 3")},
        {"card", card, text(3), std::nullopt},
        {"card", card, text(30), std::nullopt},
        {"card", card, text(31), max30},
        {"sort", sort, QString(), QStringLiteral("Fill sort code")},
        {"sort", sort, QStringLiteral("12-34-5"), QStringLiteral("Please enter the full sort code (eg:12-34-56)")},
        {"sort", sort, QStringLiteral("12-34-56"), std::nullopt},
        {"supplier name", SupplierInputValidator::nameValidator, text(1),
         QStringLiteral("Minimum characters should be 2")},
        {"supplier phone", SupplierInputValidator::phoneNumberValidator, text(8, '1'), badPhone},
        {"supplier email", SupplierInputValidator::emailValidator, QStringLiteral("a+b@x.com"),
         QStringLiteral("Invalid email")},
        {"supplier address", SupplierInputValidator::address1Validator, QString(),
         QStringLiteral("Empty address line 1")},
        {"supplier town", SupplierInputValidator::townCityValidator, QString(), QStringLiteral("Empty town/city")},
        {"company", SupplierInputValidator::companyNameValidator, std::nullopt, QStringLiteral("Empty company name")},
        {"company", SupplierInputValidator::companyNameValidator, QStringLiteral("A"), std::nullopt},
        {"vat", SupplierInputValidator::vatValidator, QString(), QStringLiteral("Empty VAT")},
        {"vat", SupplierInputValidator::vatValidator, QStringLiteral("1"), std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.rule) + ": " + c.value.value_or(QStringLiteral("<absent>")).toStdString());
        // Whole optionals are compared, so a case fails both when a message is missing and when an
        // unexpected one appears. EXPECT_EQ does not stop the loop, and later cases still run.
        EXPECT_EQ(c.check(c.value), c.error);
    }
}

TEST(EmailAddressTest, CheckAndStoredForm)
{
    EXPECT_TRUE(isEmailAddress(QStringLiteral("Owner@Shop.Example")));
    EXPECT_TRUE(isEmailAddress(QStringLiteral("a.b+c@mail.co.uk")));
    EXPECT_FALSE(isEmailAddress(QStringLiteral("owner@shop")));
    EXPECT_FALSE(isEmailAddress(QStringLiteral("ow ner@shop.example")));
    EXPECT_FALSE(isEmailAddress(QStringLiteral("a@b@shop.example")));
    EXPECT_FALSE(isEmailAddress(QStringLiteral("owner.@shop.example")));
    EXPECT_FALSE(isEmailAddress(QStringLiteral("owner@-shop.example")));

    const std::pair<const char *, const char *> forms[] = {
        {"Owner@Shop.Example", "owner@shop.example"},
        {"first.last+tag@other.com", "first.last+tag@other.com"},
        {"First.Last+Tag@Gmail.com", "firstlast@gmail.com"},
        {"f.l@googlemail.com", "fl@gmail.com"},
    };
    for (const auto &[typed, stored] : forms)
        EXPECT_EQ(normalizeEmailAddress(QString::fromLatin1(typed)), QString::fromLatin1(stored)) << typed;
}
