// The kiosk's on-screen keyboard: both texts edited together, caps lock across the views, the search-or-clear key,
// and a keyboard without a visible field.

#include "widget/controls/search_text_controller.h"
#include "widget/kiosk_virtual_keyboard/kiosk_virtual_keyboard.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace pos {
namespace {

// A window holding the text field and the keyboard that edits it together with `search`. The
// window is the parent of both widgets and deletes them, so there is no TearDown.
class KeyboardTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        window.resize(800, 300);
        field = new QLineEdit(&window);
        // The search callback only counts its calls, so a test can tell a search from a clear.
        keyboard = new KioskVirtualKeyboard(
            &search, field, [this] { ++searches; }, &window);
        keyboard->setGeometry(0, 40, 800, 250);
        // Shown after its children are made, so that they become visible with it; tap refuses keys
        // that are not.
        window.show();
    }

    // Presses a key by object name. The visibility check matters because click() also works on a
    // hidden button, which would let a test use a key of the other view. A failed ASSERT leaves
    // only this helper, not the calling test.
    void tap(const char *name)
    {
        auto *key = keyboard->findChild<QPushButton *>(QString::fromLatin1(name));
        ASSERT_NE(key, nullptr) << name;
        ASSERT_TRUE(key->isVisible()) << name << " is not on the view shown";
        key->click();
    }

    // A missing key gives an empty string, so the caller's comparison fails instead of crashing.
    QString label(const char *name) const
    {
        auto *key = keyboard->findChild<QPushButton *>(QString::fromLatin1(name));
        return key ? key->text() : QString();
    }

    QWidget window;
    SearchTextController search;
    QLineEdit *field = nullptr;
    KioskVirtualKeyboard *keyboard = nullptr;
    int searches = 0;
};

TEST_F(KeyboardTest, CapsLockStaysAcrossTheNumbersViewAndTypesCapitals)
{
    // Typed before caps lock, so it stays a small "a" in the result while the later tap of the
    // same key gives "A".
    tap("key_a");
    tap("key_caps");
    tap("key_123");
    EXPECT_TRUE(keyboard->showNumbers());
    tap("key_1");
    tap("key_abc");
    EXPECT_EQ(label("key_q"), QStringLiteral("Q"));
    tap("key_a");
    tap("key_space");
    tap("key_period");
    EXPECT_EQ(search.text(), QStringLiteral("a1A ."));
    EXPECT_EQ(field->text(), QStringLiteral("a1A ."));
    EXPECT_TRUE(keyboard->upperCase()) << "a letter does not reset caps lock";
}

TEST_F(KeyboardTest, TheLastKeySearchesWhileTheSearchIsEmptyAndClearsOtherwise)
{
    auto *last = keyboard->findChild<QPushButton *>(QStringLiteral("key_searchOrClear"));
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->toolTip(), QStringLiteral("Search"));
    tap("key_searchOrClear");
    EXPECT_EQ(searches, 1);
    tap("key_z");
    EXPECT_EQ(last->toolTip(), QStringLiteral("Clear"));
    // The same button now clears: `searches` stays at 1 and both texts end up empty.
    tap("key_searchOrClear");
    EXPECT_EQ(searches, 1);
    EXPECT_TRUE(search.text().isEmpty());
    EXPECT_TRUE(field->text().isEmpty());
    EXPECT_EQ(last->toolTip(), QStringLiteral("Search"));
    // The listing changing the search text on its own turns the key too.
    search.setText(QStringLiteral("x"));
    EXPECT_EQ(last->toolTip(), QStringLiteral("Clear"));
}

TEST_F(KeyboardTest, TypingGoesToTheEndAndBackspaceShortensEachTextOnItsOwn)
{
    // The two texts start out different, and the cursor at 0 would show up any key inserted there
    // instead of appended.
    field->setText(QStringLiteral("case"));
    search.setText(QStringLiteral("phone case"));
    field->setCursorPosition(0);
    tap("key_s");
    EXPECT_EQ(field->text(), QStringLiteral("cases"));
    EXPECT_EQ(field->cursorPosition(), 5);
    EXPECT_EQ(search.text(), QStringLiteral("phone cases"));
    // Six presses against five letters: "cases" is empty after the fifth and the sixth leaves it
    // so, while "phone cases" also loses its space and ends as "phone".
    for (int i = 0; i < 6; ++i)
        tap("key_backspace");
    EXPECT_TRUE(field->text().isEmpty());
    EXPECT_EQ(search.text(), QStringLiteral("phone"));
    EXPECT_TRUE(field->hasFocus() || !window.isActiveWindow()) << "typing asks for the field's focus";
}

TEST(KioskVirtualKeyboard, WithoutAFieldTheKeysEditTheSearchTextOnly)
{
    SearchTextController search;
    KioskVirtualKeyboard keyboard(&search, nullptr, {});
    keyboard.show();
    keyboard.findChild<QPushButton *>(QStringLiteral("key_m"))->click();
    keyboard.findChild<QPushButton *>(QStringLiteral("key_backspace"))->click();
    // The text is already empty here, so this press must change nothing.
    keyboard.findChild<QPushButton *>(QStringLiteral("key_backspace"))->click();
    keyboard.findChild<QPushButton *>(QStringLiteral("key_k"))->click();
    EXPECT_EQ(search.text(), QStringLiteral("k"));
    // A search key without a callback does nothing, and a new holder takes over.
    SearchTextController other;
    keyboard.setControllers(&other, nullptr);
    keyboard.findChild<QPushButton *>(QStringLiteral("key_n"))->click();
    EXPECT_EQ(other.text(), QStringLiteral("n"));
    EXPECT_EQ(search.text(), QStringLiteral("k"));
}

} // namespace
} // namespace pos
