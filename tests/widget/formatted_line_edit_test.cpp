/*
 * Types keys into real QLineEdit widgets with formatters installed and checks the text and cursor
 * position that each edit leaves behind. Every test installs its formatters first, then drives the
 * field through QTest key events, so the formatters see edits as a user makes them. typeKeys
 * records the text after each key, which catches a wrong intermediate state that a final
 * comparison would miss.
 */
#include "widget/formatted_line_edit.h"

#include "util/regx.h"

#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

using namespace pos;

namespace {

// What the field shows after each key of `keys`, typed one by one.
QList<QString> typeKeys(QLineEdit &edit, const QString &keys)
{
    QList<QString> shown;
    // A refused key adds an entry too, repeating the text before it, so the result is always as
    // long as `keys`.
    for (const QChar key : keys) {
        QTest::keyClicks(&edit, QString(key));
        shown.append(edit.text());
    }
    return shown;
}

} // namespace

TEST(FormattedLineEdit, DateFieldFormatsWhileTyping)
{
    QLineEdit edit;
    // The fixed 2025 keeps the year handed to the formatter the same on every run.
    installFormatter(&edit, std::make_shared<DateInputFormatterDDMMYYYY>([] { return 2025; }));
    edit.show();
    // A slash comes with the first digit of the next group, not after the group before it is full:
    // "31" stays bare until the third key makes it "31/1".
    EXPECT_EQ(typeKeys(edit, "31122024"),
              QList<QString>({"3", "31", "31/1", "31/12", "31/12/2", "31/12/20", "31/12/202", "31/12/2024"}));
    EXPECT_EQ(edit.cursorPosition(), 10);

    // Backspace over the year's first digit takes the slash before it along.
    edit.clear();
    QTest::keyClicks(&edit, "31122");
    EXPECT_EQ(edit.text(), "31/12/2");
    QTest::keyClick(&edit, Qt::Key_Backspace);
    EXPECT_EQ(edit.text(), "31/12");
    QTest::keyClick(&edit, Qt::Key_Backspace);
    EXPECT_EQ(edit.text(), "31/1");

    // An impossible date is refused keystroke by keystroke.
    edit.clear();
    EXPECT_EQ(typeKeys(edit, "2902202"),
              QList<QString>({"2", "29", "29/0", "29/02", "29/02/2", "29/02/20", "29/02/202"}));
    // 2023 has no 29 February, so the last digit is refused; 2024 is a leap year, so the 4 below
    // completes the date.
    QTest::keyClicks(&edit, "3");
    EXPECT_EQ(edit.text(), "29/02/202");
    EXPECT_EQ(edit.cursorPosition(), 9);
    QTest::keyClicks(&edit, "4");
    EXPECT_EQ(edit.text(), "29/02/2024");
}

TEST(FormattedLineEdit, SortCodeFieldChainsFilterLimitAndHyphens)
{
    QLineEdit edit;
    // The limit of 6 counts digits alone because the hyphens are added after it: the full text is
    // 8 characters long.
    installFormatters(&edit, {std::make_shared<AllowFilterFormatter>(regx::filterOnlySingleDigits()),
                              std::make_shared<LengthLimitingFormatter>(6), std::make_shared<SortCodeFormatter>()});
    edit.show();
    EXPECT_EQ(typeKeys(edit, "12x3456789"), QList<QString>({"1", "12", "12", "12-3", "12-34", "12-34-5", "12-34-56",
                                                            "12-34-56", "12-34-56", "12-34-56"}));
    EXPECT_EQ(edit.cursorPosition(), 8);
    QTest::keyClick(&edit, Qt::Key_Backspace);
    QTest::keyClick(&edit, Qt::Key_Backspace);
    EXPECT_EQ(edit.text(), "12-34");
}

TEST(FormattedLineEdit, TextSetByCodeIsTheOldValueOfTheNextEdit)
{
    QLineEdit edit;
    installFormatter(&edit, std::make_shared<MobileNumberFormatter>());
    edit.show();
    // Were this text not noted as the old value, refusing the "a" would bring back the empty
    // field.
    edit.setText("+4471");
    QTest::keyClicks(&edit, "a");
    EXPECT_EQ(edit.text(), "+4471");
    QTest::keyClicks(&edit, "2");
    EXPECT_EQ(edit.text(), "+44712");
    // A refused key in the middle keeps the text and puts the cursor back where it was.
    edit.setCursorPosition(3);
    QTest::keyClicks(&edit, "+");
    EXPECT_EQ(edit.text(), "+44712");
    EXPECT_EQ(edit.cursorPosition(), 3);
}

TEST(FormattedLineEdit, UpperCaseKeepsTheCursorAndReinstallingReplaces)
{
    QLineEdit edit;
    installFormatter(&edit, std::make_shared<MobileNumberFormatter>());
    installFormatter(&edit, std::make_shared<UpperCaseTextFormatter>());
    edit.show();
    QTest::keyClicks(&edit, "abd");
    edit.setCursorPosition(2);
    // Typed between B and D, so the cursor belongs at 3, right after the C, and not at the end.
    QTest::keyClicks(&edit, "c");
    EXPECT_EQ(edit.text(), "ABCD");
    EXPECT_EQ(edit.cursorPosition(), 3);
    // The mobile formatter, installed first, would have refused the letters.
    EXPECT_EQ(edit.findChildren<QObject *>("pos_text_input_formatters", Qt::FindDirectChildrenOnly).size(), 1);
}
