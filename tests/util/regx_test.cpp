/*
 * Checks the regular expressions behind the input fields, and the helper that filters text through
 * them. Patterns meant to cover a whole text are run over lists of accepted and refused samples.
 * Patterns that look for single characters or runs are tested by whether, and how much, they find
 * inside a longer text. The last test shows how the filter's result depends on which of the two
 * kinds it is given.
 */
#include "util/regx.h"

#include <gtest/gtest.h>

using namespace pos;

namespace {

struct PatternCase
{
    const char *name;
    // A function that builds the pattern, so the loop below gets the expression through the same
    // call as other code does.
    QRegularExpression (*pattern)();
    QList<QString> accepted;
    QList<QString> refused;
};

} // namespace

// Samples ending in a newline matter because a plain $ also matches just before a final newline,
// so "12\n" would slip through a pattern anchored that way.
TEST(Regx, PatternsAcceptAndRefuseWhatTheirFieldsNeed)
{
    const QList<PatternCase> cases{
        {"filterPositiveWholeNumber",
         regx::filterPositiveWholeNumber,
         {"1", "10", "999"},
         {"", "0", "01", "1.5", "-1", "12\n"}},
        {"filterPositiveWholeAndDecimalNumbers",
         regx::filterPositiveWholeAndDecimalNumbers,
         {"0", "12", "+12", "12.", "12.50", ".5", "007"},
         {"", ".", "+", "-1", "1.2.3", "1e3", "1,5", "5\n"}},
        {"filterSingleORTwoDigitPositiveWholeNumber",
         regx::filterSingleORTwoDigitPositiveWholeNumber,
         {"1", "9", "10", "99"},
         {"", "0", "05", "100"}},
        {"filterDigitInEntireString", regx::filterDigitInEntireString, {"0", "0123"}, {"", "12a", " 12", "١٢"}},
        {"acceptDigitWithPlusSignInFront",
         regx::acceptDigitWithPlusSignInFront,
         {"", "+", "+44", "0712"},
         {"-1", "44+", "++4", "4a", "+ 4"}},
        {"validEmail",
         regx::validEmail,
         {"jo@example.com", "jo.b-c_d@mail.example.co", "a@b.museum"},
         {"jo@example", "jo@example.c", "jo@example.abcdefgh", "jö@example.com", "jo@exämple.com", "jo@@x.com",
          "jo example@x.com", "jo@x.com\n"}},
    };
    for (const PatternCase &c : cases) {
        const QRegularExpression re = c.pattern();
        // Stops here on a broken pattern: an invalid expression matches nothing, so the refused
        // samples would all pass for the wrong reason.
        ASSERT_TRUE(re.isValid()) << c.name << ": " << re.errorString().toStdString();
        // An option could change what is accepted without the pattern text changing. With Unicode
        // properties on, for instance, \d would also take the Arabic digits refused above.
        EXPECT_EQ(re.patternOptions(), QRegularExpression::NoPatternOption) << c.name;
        for (const QString &text : c.accepted)
            EXPECT_TRUE(re.match(text).hasMatch()) << c.name << " should accept '" << text.toStdString() << "'";
        for (const QString &text : c.refused)
            EXPECT_FALSE(re.match(text).hasMatch()) << c.name << " should refuse '" << text.toStdString() << "'";
    }
}

TEST(Regx, UnanchoredPatternsFindTheirCharacters)
{
    EXPECT_TRUE(regx::filterOnlySingleDigits().match("7").hasMatch());
    EXPECT_TRUE(regx::filterOnlySingleDigits().match("Key 7").hasMatch());
    EXPECT_FALSE(regx::filterOnlySingleDigits().match("C").hasMatch());

    // This pattern finds what is not a plain ASCII letter or digit, so a match means the text
    // holds something else: the hyphen here, the accented letter next.
    EXPECT_TRUE(regx::filterAlphabetsAndNumbers().match("ab-c").hasMatch());
    EXPECT_TRUE(regx::filterAlphabetsAndNumbers().match("é").hasMatch());
    EXPECT_FALSE(regx::filterAlphabetsAndNumbers().match("abcXYZ019").hasMatch());

    // Runs of blanks count the Unicode ones (no-break space, ideographic space) too, single blanks do not match.
    const QRegularExpression blanks = regx::filterMorethanOneWhiteSpaces();
    EXPECT_FALSE(blanks.match("a b\tc").hasMatch());
    EXPECT_TRUE(blanks.match("a \tb").hasMatch());
    EXPECT_TRUE(blanks.match(QString("a") + QChar(0xA0) + QChar(0x3000) + "b").hasMatch());
    // The run between x and y is two spaces, a newline and a space, so 4 characters are captured
    // as one match.
    EXPECT_EQ(blanks.match("x  \n y").capturedLength(), 4);
}

TEST(Regx, AllowFilterKeepsOnlyMatchingStretches)
{
    // Anchored: the whole text or nothing.
    EXPECT_EQ(regx::allowFilter(regx::filterPositiveWholeAndDecimalNumbers(), "12.5"), "12.5");
    // One stray letter makes the anchored pattern fail, so even the valid 12.5 in front of it is
    // lost.
    EXPECT_EQ(regx::allowFilter(regx::filterPositiveWholeAndDecimalNumbers(), "12.5a"), "");
    EXPECT_EQ(regx::allowFilter(regx::filterPositiveWholeNumber(), "0"), "");
    // Unanchored: the matching characters, in order.
    EXPECT_EQ(regx::allowFilter(regx::filterOnlySingleDigits(), "12-34 56x"), "123456");
    EXPECT_EQ(regx::allowFilter(regx::filterOnlySingleDigits(), "abc"), "");
}
