/*
 * Checks the text helpers: changing case, splitting joined words, cleaning names for the printer,
 * filling placeholders, cutting strings and printing numbers. Functions that map one string to
 * another share a table helper, while those with more arguments are called directly. Empty input
 * and out-of-range positions appear among the cases, because the helpers must return a text for
 * them too.
 */
#include "util/string_extensions.h"

#include <gtest/gtest.h>

using namespace pos;

namespace {

struct TextCase
{
    QString input;
    QString expected;
};

// Runs one function over its table. The name is passed along because a function pointer would not
// tell the reader of a failure which helper went wrong.
void expectAll(QString (*function)(const QString &), const QList<TextCase> &cases, const char *name)
{
    for (const TextCase &c : cases)
        EXPECT_EQ(function(c.input), c.expected) << name << "('" << c.input.toStdString() << "')";
}

} // namespace

TEST(StringExtensions, CaseChanges)
{
    // The rest of each word is lowered, so WORLD becomes World, and blanks are kept as they are,
    // including leading, doubled and trailing ones.
    expectAll(titleCaseChar,
              {{"", ""},
               {"hello WORLD", "Hello World"},
               {"a", "A"},
               {"  two  spaces ", "  Two  Spaces "},
               {"élan vital", "Élan Vital"}},
              "titleCaseChar");
    expectAll(capitalizeFirstChar, {{"", ""}, {"pENDING job", "Pending job"}, {"x", "X"}}, "capitalizeFirstChar");
    // Each capital starts a new word here, so ABC falls apart into A B C.
    expectAll(convertCamelOrPascalToTitleCase,
              {{"salesReturn", "Sales Return"},
               {"SalesReturn", "Sales Return"},
               {"BuyBackPurchase", "Buy Back Purchase"},
               {"ABC", "A B C"},
               {"sales", "Sales"},
               {"", ""}},
              "convertCamelOrPascalToTitleCase");
    // Splits only where a small letter meets a capital. PDFFile has no such place, and in hd1080P
    // a digit stands before the P, so both stay whole.
    expectAll(separateCamelCase,
              {{"customerPurchaseReturn", "customer Purchase Return"},
               {"PDFFile", "PDFFile"},
               {"hd1080P", "hd1080P"},
               {"lowRes_HighRes", "low Res_High Res"},
               {"", ""}},
              "separateCamelCase");
}

TEST(StringExtensions, PrinterSafeNames)
{
    // Each refused character becomes one space, so the length stays the same: the space and the
    // bracket before 128GB leave two spaces in a row.
    expectAll(replaceSpecialCharactersWithWhiteSpace,
              {{"iPhone-13 (128GB)", "iPhone 13  128GB "}, {"Café", "Caf "}, {"ok", "ok"}},
              "replaceSpecialCharactersWithWhiteSpace");
    // A run of tabs or no-break spaces also shrinks to one ordinary space.
    expectAll(replaceMorethan1WhiteSpacesWithWhiteSpace,
              {{"a  b\t\t c", "a b c"}, {"a b", "a b"}, {QString("a") + QChar(0xA0) + QChar(0xA0) + "b", "a b"}},
              "replaceMorethan1WhiteSpacesWithWhiteSpace");
    // The receipts' chain: only letters, digits and single spaces are left.
    EXPECT_EQ(replaceMorethan1WhiteSpacesWithWhiteSpace(replaceSpecialCharactersWithWhiteSpace("Galaxy  S22 — 5G!"))
                  .trimmed(),
              "Galaxy S22 5G");
}

TEST(StringExtensions, ReplacePlaceholdersInMapOrder)
{
    // The same placeholder is filled wherever it occurs, here twice for the name.
    EXPECT_EQ(replacePlaceholders("{{name}} costs {{price}}, {{name}}!", {{"name", "Cable"}, {"price", "£5"}}),
              "Cable costs £5, Cable!");
    // A value holding a later key's placeholder is filled by that later entry, not by an earlier one.
    EXPECT_EQ(replacePlaceholders("{{a}}", {{"a", "[{{b}}]"}, {"b", "B"}}), "[B]");
    // The entry for a runs first and finds nothing. Then b brings in {{a}}, and no second pass
    // follows to fill it.
    EXPECT_EQ(replacePlaceholders("{{b}}", {{"a", "A"}, {"b", "{{a}}"}}), "{{a}}");
    // No entry, no change; keys are plain text, not patterns.
    EXPECT_EQ(replacePlaceholders("{{sku}} {name}", {{"name", "x"}}), "{{sku}} {name}");
    EXPECT_EQ(replacePlaceholders("{{a.b}} {{aXb}}", {{"a.b", "1"}}), "1 {{aXb}}");
}

TEST(StringExtensions, CuttingNamesAndSerials)
{
    struct RangeCase
    {
        qint64 start;
        qint64 end;
        QString expected;
    };
    // The end is exclusive, and both positions are pulled into the text: -4..2 reads as 0..2 and
    // 3..100 as 3..5. A start at or past the end gives an empty text.
    const QList<RangeCase> ranges{
        {0, 3, "abc"}, {3, 100, "de"}, {7, 9, ""}, {-4, 2, "ab"}, {3, 3, ""}, {4, 2, ""}, {5, 6, ""},
    };
    for (const RangeCase &c : ranges)
        EXPECT_EQ(substringRange("abcde", c.start, c.end), c.expected) << c.start << ".." << c.end;

    EXPECT_EQ(lastChars("SN123456", 4), "3456");
    // A negative count acts like its positive value, so -2 gives the last two characters.
    EXPECT_EQ(lastChars("SN123456", -2), "56");
    EXPECT_EQ(lastChars("SN1", 10), "SN1");
    EXPECT_EQ(lastChars("SN1", 0), "");
}

TEST(StringExtensions, CleanNumberText)
{
    EXPECT_EQ(toCleanString(5.0), "5");
    EXPECT_EQ(toCleanString(2.5), "2.5");
    EXPECT_EQ(toCleanString(7), "7");
    EXPECT_EQ(toCleanString(qint64(-12)), "-12");
    EXPECT_EQ(toCleanString(-3.0), "-3");
    // Enough digits are printed to read back the same double, so the rounding error of the sum
    // shows instead of being hidden.
    EXPECT_EQ(toCleanString(0.1 + 0.2), "0.30000000000000004");
    EXPECT_EQ(toCleanString(10.05), "10.05");
    EXPECT_EQ(toCleanString(100.0), "100");
    EXPECT_EQ(toCleanString(1e21), "1e+21");
}
