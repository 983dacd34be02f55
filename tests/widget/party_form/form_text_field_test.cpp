// The text field of the party and staff forms: its typing limit.

#include "widget/party_form/party_form.h"

#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace pos {
namespace {

// Drives the field with simulated key presses on its inner line edit, because a typing limit must
// hold without disturbing the cursor, the undo history or the "length/limit" counter. One case
// types below the limit, the other edits a text that was already over it when set.
TEST(FormTextField, TypingInsideTheTextKeepsTheCursorAndTheUndoHistory)
{
    FormTextField field(QStringLiteral("firstName"), QStringLiteral("First Name"), nullptr);
    field.setLimit(30, true);
    field.show();
    field.setText(QStringLiteral("abcdef"));
    QLineEdit *edit = field.edit();
    edit->setCursorPosition(2);
    QTest::keyClicks(edit, QStringLiteral("XY"));
    EXPECT_EQ(field.text(), QStringLiteral("abXYcdef")) << "each key lands where the cursor is";
    // Two keys typed at position 2 leave the cursor at 4. Setting the whole text again would lose
    // that place, and the undo checked below as well.
    EXPECT_EQ(edit->cursorPosition(), 4);
    EXPECT_EQ(field.findChild<QLabel *>(QStringLiteral("counter"))->text(), QStringLiteral("8/30"));
    QTest::keyClick(edit, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(field.text(), QStringLiteral("abcdef")) << "undo takes the typing back";
}

TEST(FormTextField, AStoredTextPastTheLimitShrinksWhereItIsEditedAndNeverGrows)
{
    FormTextField field(QStringLiteral("firstName"), QStringLiteral("First Name"), nullptr);
    field.setLimit(30, true);
    field.show();
    // 3 x 10 + 5 = 35 characters, five over the limit, and setText must still take them whole.
    const QString stored = QStringLiteral("0123456789").repeated(3) + QStringLiteral("abcde"); // 35
    field.setText(stored);
    ASSERT_EQ(field.text(), stored);
    QLineEdit *edit = field.edit();
    edit->setCursorPosition(5);
    QTest::keyClick(edit, Qt::Key_Backspace);
    EXPECT_EQ(field.text(), QString(stored).remove(4, 1));
    EXPECT_EQ(edit->cursorPosition(), 4) << "the cursor stays where the deletion was";
    QTest::keyClick(edit, Qt::Key_Backspace);
    EXPECT_EQ(edit->cursorPosition(), 3);
    // After two deletions 33 characters remain, still over 30, so the key is refused.
    QTest::keyClicks(edit, QStringLiteral("x"));
    EXPECT_EQ(field.text().size(), 33) << "nothing more can be typed";
    EXPECT_EQ(field.text(), QString(stored).remove(3, 2));
}

} // namespace
} // namespace pos
