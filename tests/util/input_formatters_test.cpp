/*
 * Feeds the text-field formatters edits, each a pair of old and proposed field value, and compares
 * the value they let through. Typing is replayed key by key on top of what the formatter kept, so
 * a refused or completed key shapes the rest, while a paste is a single edit that replaces the
 * whole text. Most date tests share one formatter whose current year is fixed. The clock override
 * and the message handler are process-wide, so the tests that set them put them back.
 */
#include "util/input_formatters.h"

#include "util/clock.h"
#include "util/regx.h"

#include <QDateTime>
#include <QLoggingCategory>

#include <gtest/gtest.h>

using namespace pos;

namespace {

// Feeds the formatter the field's text with one more character typed at the end, as a field does; returns what the
// field shows after each key.
QList<QString> typeInto(const TextInputFormatter &formatter, const QString &keys, QString text = {})
{
    QList<QString> shown;
    // The result has one entry per key, a refused key repeating the text before it, so the lists
    // in the tables line up with the keys.
    for (const QChar key : keys) {
        const TextEditingValue old = TextEditingValue::withCursorAtEnd(text);
        const TextEditingValue kept = formatter.formatEditUpdate(old, TextEditingValue::withCursorAtEnd(text + key));
        text = kept.text;
        shown.append(text);
    }
    return shown;
}

// The pasted text stands for the whole field afterwards, so the old text turns up in the result
// only when the formatter refuses the edit.
TextEditingValue paste(const TextInputFormatter &formatter, const QString &old, const QString &pasted)
{
    return formatter.formatEditUpdate(TextEditingValue::withCursorAtEnd(old),
                                      TextEditingValue::withCursorAtEnd(pasted));
}

// The current year is handed in as a function fixed at 2025, so the latest year accepted does not
// move with the calendar.
const DateInputFormatterDDMMYYYY kDate([] { return 2025; });

} // namespace

TEST(DateInputFormatter, TypingBuildsDayMonthYear)
{
    struct Case
    {
        QString keys;
        QList<QString> shown;
    };
    // A two-digit day or month that is too large keeps its last digit behind a zero: day 32
    // becomes 02, and month 15 in "1215" becomes 05. A second zero is refused instead, since 00 is
    // neither a day nor a month.
    const QList<Case> cases{
        {"31122024", {"3", "31", "31/1", "31/12", "31/12/2", "31/12/20", "31/12/202", "31/12/2024"}},
        {"00", {"0", "0"}},
        {"32", {"3", "02"}},
        {"45", {"4", "05"}},
        {"1215", {"1", "12", "12/1", "12/05"}},
        {"0100", {"0", "01", "01/0", "01/0"}},
        // The ninth digit is dropped.
        {"010120251", {"0", "01", "01/0", "01/01", "01/01/2", "01/01/20", "01/01/202", "01/01/2025", "01/01/2025"}},
        // A year after this one, or from 1000 to 1899, is cleared back to day/month/.
        {"01012026", {"0", "01", "01/0", "01/01", "01/01/2", "01/01/20", "01/01/202", "01/01/"}},
        {"01011850", {"0", "01", "01/0", "01/01", "01/01/1", "01/01/18", "01/01/185", "01/01/"}},
        // A first year digit of 0 is no year.
        {"01010", {"0", "01", "01/0", "01/01", "01/01/"}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(typeInto(kDate, c.keys), c.shown) << c.keys.toStdString();
}

TEST(DateInputFormatter, ImpossibleDatesAreRefused)
{
    struct Case
    {
        QString keys;
        QList<QString> shown;
    };
    // "302" and "314" are refused one key earlier than "3002" and "3104": a month starting with 2
    // or 4 can only be 02 or 04, and neither has the day already typed. 1900 is no leap year,
    // being divisible by 100 but not by 400, while 2000 is one.
    const QList<Case> cases{
        // A day the month never has: the month's digit is refused.
        {"3104", {"3", "31", "31/0", "31/0"}},
        {"311", {"3", "31", "31/1"}},
        {"3111", {"3", "31", "31/1", "31/1"}},
        {"3002", {"3", "30", "30/0", "30/0"}},
        {"302", {"3", "30", "30"}},
        {"314", {"3", "31", "31"}},
        // 29 February only in a leap year, decided by the last year digit.
        {"29022023", {"2", "29", "29/0", "29/02", "29/02/2", "29/02/20", "29/02/202", "29/02/202"}},
        {"29022024", {"2", "29", "29/0", "29/02", "29/02/2", "29/02/20", "29/02/202", "29/02/2024"}},
        {"29021900", {"2", "29", "29/0", "29/02", "29/02/1", "29/02/19", "29/02/190", "29/02/190"}},
        {"29022000", {"2", "29", "29/0", "29/02", "29/02/2", "29/02/20", "29/02/200", "29/02/2000"}},
        {"30062024", {"3", "30", "30/0", "30/06", "30/06/2", "30/06/20", "30/06/202", "30/06/2024"}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(typeInto(kDate, c.keys), c.shown) << c.keys.toStdString();

    // Pasted whole, an impossible date leaves the old text.
    EXPECT_EQ(paste(kDate, "01/01/2020", "31/02/2024").text, "01/01/2020");
    EXPECT_EQ(paste(kDate, "", "31/04/2024").text, "");
    EXPECT_EQ(paste(kDate, "1", "3104").text, "1");
    EXPECT_EQ(paste(kDate, "1", "1230").text, "1"); // would give month 00
    // Day 00 refuses the whole paste, whereas typing the same digits would have kept the first 0.
    EXPECT_EQ(paste(kDate, "1", "00012024").text, "1");
    EXPECT_EQ(paste(kDate, "", "29/02/2024").text, "29/02/2024");
}

TEST(DateInputFormatter, PastedTextKeepsOrRefusesAsAWhole)
{
    struct Case
    {
        QString old;
        QString pasted;
        QString kept;
    };
    // Typed, day 32 turns into 02; pasted with a month behind it, it refuses the edit. A year that
    // is too late is milder: 15.08.3000 keeps its day and month and loses the year. Pasting
    // nothing empties the field.
    const QList<Case> cases{
        {"12/1", "31/13/9999", "12/1"},
        {"", "15-08-1990", "15/08/1990"},
        {"", "15.08.3000", "15/08/"},
        {"7", "3213", "7"},    // day 32
        {"7", "4501", "7"},    // day 45 with a month: no month has it
        {"7", "12/5", "12/5"}, // separators are ignored
        {"01/01/2020", "", ""},
        {"", "abc", ""},
    };
    for (const Case &c : cases) {
        const TextEditingValue kept = paste(kDate, c.old, c.pasted);
        EXPECT_EQ(kept.text, c.kept) << c.pasted.toStdString();
        // The cursor is always after the last character, also when the old text is kept.
        EXPECT_EQ(kept, TextEditingValue::withCursorAtEnd(c.kept)) << c.pasted.toStdString();
    }
}

TEST(DateInputFormatter, CurrentYearComesFromTheClockByDefault)
{
    Clock::setNowMsForTesting(QDateTime(QDate(2024, 6, 1), QTime(12, 0)).toMSecsSinceEpoch());
    // Made after the clock is set, so the test holds whether the year is read on construction or
    // at each edit.
    const DateInputFormatterDDMMYYYY formatter;
    EXPECT_EQ(paste(formatter, "", "01012024").text, "01/01/2024");
    EXPECT_EQ(paste(formatter, "", "01012025").text, "01/01/");
    Clock::setNowMsForTesting(std::nullopt);
}

namespace {
// Qt takes a plain function pointer as message handler, which cannot capture, so the messages are
// collected in a global.
QStringList g_logged;
void recordFormatterLog(QtMsgType, const QMessageLogContext &context, const QString &message)
{
    // Messages of other categories are dropped, not passed on, while this handler is installed.
    if (QByteArray(context.category) == "pos.util.inputformatter")
        g_logged.append(message);
}
} // namespace

TEST(DateInputFormatter, WritesEachEditToTheDebugLog)
{
    QLoggingCategory::setFilterRules(QStringLiteral("pos.util.inputformatter.debug=true"));
    g_logged.clear();
    const QtMessageHandler previous = qInstallMessageHandler(recordFormatterLog);
    paste(kDate, "31/12/202", "31/12/2024");
    // The previous handler goes back before the comparison, so it is in place again whatever the
    // outcome.
    qInstallMessageHandler(previous);
    EXPECT_EQ(g_logged,
              QStringList({"input Text: 31122024", "oldValue: 31/12/202", "31:day", "12:month", "2024:year"}));
}

TEST(SortCodeFormatter, HyphenAfterEverySecondCharacter)
{
    const SortCodeFormatter formatter;
    struct Case
    {
        QString text;
        QString expected;
    };
    for (const Case &c :
         QList<Case>{{"1", "1"}, {"12", "12"}, {"123", "12-3"}, {"12345", "12-34-5"}, {"123456", "12-34-56"}}) {
        const TextEditingValue kept = formatter.formatEditUpdate({}, TextEditingValue::withCursorAtEnd(c.text));
        EXPECT_EQ(kept, TextEditingValue::withCursorAtEnd(c.expected)) << c.text.toStdString();
    }
    // An edit that leaves the cursor at the start is kept as it is.
    const TextEditingValue atStart{"1234", 0, 0};
    // The text stays without hyphens here, although the same four digits with the cursor at the
    // end would become 12-34.
    EXPECT_EQ(formatter.formatEditUpdate({}, atStart), atStart);
}

TEST(SortCodeFormatter, BehindADigitsFilterAndLengthLimit)
{
    // The order matters. The filter first strips the hyphens set by the previous edit, so the
    // limit of 6 counts digits alone, and the hyphens are set last: "12-3" plus "4" passes as
    // "1234" and comes out as "12-34". With the limit at the end, the eight characters of
    // "12-34-56" would be cut.
    const TextInputFormatterList chain{std::make_shared<AllowFilterFormatter>(regx::filterOnlySingleDigits()),
                                       std::make_shared<LengthLimitingFormatter>(6),
                                       std::make_shared<SortCodeFormatter>()};
    QString text;
    QList<QString> shown;
    for (const QChar key : QString("12a34567")) {
        text = applyFormatters(chain, TextEditingValue::withCursorAtEnd(text),
                               TextEditingValue::withCursorAtEnd(text + key))
                   .text;
        shown.append(text);
    }
    EXPECT_EQ(shown, QList<QString>({"1", "12", "12", "12-3", "12-34", "12-34-5", "12-34-56", "12-34-56"}));
    // Deleting the last digit takes its hyphen along.
    EXPECT_EQ(applyFormatters(chain, TextEditingValue::withCursorAtEnd("12-34-5"),
                              TextEditingValue::withCursorAtEnd("12-34-"))
                  .text,
              "12-34");
}

TEST(MobileNumberFormatter, KeepsOnlyDigitsWithALeadingPlus)
{
    const MobileNumberFormatter formatter;
    // The hyphen, the letter and the second plus each leave the text at "+447".
    EXPECT_EQ(typeInto(formatter, "+447-a+9"),
              QList<QString>({"+", "+4", "+44", "+447", "+447", "+447", "+447", "+4479"}));
    EXPECT_EQ(typeInto(formatter, "07+"), QList<QString>({"0", "07", "07"}));
    // The old value comes back whole, selection included.
    const TextEditingValue old{"0712", 1, 3};
    // The old value is unrelated to the edit, so a result cut down from "07x" could not be
    // mistaken for it.
    EXPECT_EQ(formatter.formatEditUpdate(old, TextEditingValue::withCursorAtEnd("07x")), old);
    // Emptying the field is allowed, though there is no digit left to keep.
    EXPECT_EQ(formatter.formatEditUpdate(old, TextEditingValue{}), TextEditingValue{});
}

TEST(UpperCaseTextFormatter, UpperCasesAndKeepsTheSelection)
{
    const UpperCaseTextFormatter formatter;
    // Upper-casing these characters leaves their number alone, so positions 1 and 3 still frame
    // the same two.
    EXPECT_EQ(formatter.formatEditUpdate({}, {"ab-c9", 1, 3}), (TextEditingValue{"AB-C9", 1, 3}));
}

TEST(AllowFilterFormatter, CursorMovesWithTheKeptCharacters)
{
    const AllowFilterFormatter digits(regx::filterOnlySingleDigits());
    // Position 4 has 1, a, 2 and b before it, of which two are kept, so the cursor lands on 2.
    EXPECT_EQ(digits.formatEditUpdate({}, {"1a2b3", 4, 4}), (TextEditingValue{"123", 2, 2}));
    EXPECT_EQ(digits.formatEditUpdate({}, {"x1y2", 0, 4}), (TextEditingValue{"12", 0, 2}));

    const AllowFilterFormatter amount(regx::filterPositiveWholeAndDecimalNumbers());
    EXPECT_EQ(amount.formatEditUpdate({}, {"12.5", 4, 4}), (TextEditingValue{"12.5", 4, 4}));
    // The second point spoils the match for the whole text, and nothing is kept, not even the
    // leading 12.5.
    EXPECT_EQ(amount.formatEditUpdate({}, {"12.5.", 5, 5}), (TextEditingValue{"", 0, 0}));
}

TEST(LengthLimitingFormatter, RefusesTypingIntoAFullFieldAndCutsPastes)
{
    const LengthLimitingFormatter limit(3);
    EXPECT_EQ(
        limit.formatEditUpdate(TextEditingValue::withCursorAtEnd("abc"), TextEditingValue::withCursorAtEnd("abcd")),
        TextEditingValue::withCursorAtEnd("abc"));
    EXPECT_EQ(limit.formatEditUpdate(TextEditingValue::withCursorAtEnd("a"), TextEditingValue::withCursorAtEnd("wxyz")),
              TextEditingValue::withCursorAtEnd("wxy"));
    // The old text is full but wholly selected, so the edit replaces it and is cut to three
    // characters instead of refused.
    EXPECT_EQ(limit.formatEditUpdate({"abc", 0, 3}, {"wxyz", 4, 4}), TextEditingValue::withCursorAtEnd("wxy"));
}
