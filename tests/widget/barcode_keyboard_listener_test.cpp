// The keyboard-wedge listener driven with real key events: codes ended by Enter, the pause that starts a new code,
// the keys that never count, keys of one time stamp, one key stroke counted once however far it travels, and every
// listener hearing it.

#include "widget/barcode_keyboard_listener.h"

#include "util/clock.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
#include <QWindow>

#include <gtest/gtest.h>

#include <memory>

using namespace pos;
using namespace std::chrono_literals;

namespace {

struct Stroke
{
    int key;
    QString text;
    qint64 atMs;
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;
};

class BarcodeKeyboardListenerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        window = std::make_unique<QWidget>();
        auto *layout = new QVBoxLayout(window.get());
        field = new QLineEdit;
        listener = new BarcodeKeyboardListener(
            field, [this](const QString &code) { codes.append(code); }, 100ms);
        layout->addWidget(listener);
        window->show();
    }
    void TearDown() override { Clock::setNowMsForTesting(std::nullopt); }

    // Releases each key at its time (on the field, which passes the stroke on to its ancestors), letting the
    // listener process it before the next.
    void type(const QList<Stroke> &strokes, QWidget *target = nullptr)
    {
        for (const Stroke &stroke : strokes) {
            Clock::setNowMsForTesting(stroke.atMs);
            QKeyEvent release(QEvent::KeyRelease, stroke.key, stroke.modifiers, stroke.text);
            QApplication::sendEvent(target ? target : field, &release);
            QCoreApplication::processEvents();
        }
    }
    static Stroke key(char c, qint64 atMs)
    {
        const QChar ch = QChar::fromLatin1(c);
        const int code = ch.isLetter() ? int(ch.toUpper().unicode()) : int(ch.unicode());
        return {code, QString(ch), atMs};
    }
    static Stroke enter(qint64 atMs) { return {Qt::Key_Return, QStringLiteral("\r"), atMs}; }

    std::unique_ptr<QWidget> window;
    QLineEdit *field = nullptr;
    BarcodeKeyboardListener *listener = nullptr;
    QStringList codes;
};

TEST_F(BarcodeKeyboardListenerTest, CodesEndWithEnterAndAPauseStartsANewCode)
{
    struct Case
    {
        const char *name;
        QList<Stroke> strokes;
        QString code;
    };
    const QList<Case> cases{
        {"three letters 20 ms apart", {key('a', 0), key('b', 20), key('c', 40), enter(60)}, "abc"},
        {"a pause of 150 ms clears the first two",
         {key('1', 0), key('2', 20), key('3', 170), key('4', 200), enter(250)},
         "34"},
        {"a pause of exactly the duration keeps them", {key('1', 0), key('2', 100), enter(200)}, "12"},
        {"spaces never reach a code",
         {key('1', 0), key('2', 10), key(' ', 20), key('3', 30), key('4', 40), enter(50)},
         "1234"},
        {"Enter after the pause gives an empty code", {key('1', 0), enter(500)}, ""},
        {"a lone Enter", {enter(1000)}, ""},
    };
    for (const Case &row : cases) {
        SCOPED_TRACE(row.name);
        codes.clear();
        type(row.strokes);
        EXPECT_EQ(codes, QStringList{row.code});
        EXPECT_TRUE(listener->scannedChars().isEmpty());
    }
}

TEST_F(BarcodeKeyboardListenerTest, KeypadKeysAndPressesDoNotCount)
{
    type({{Qt::Key_1, "1", 0, Qt::KeypadModifier},
          {Qt::Key_2, "2", 10, Qt::KeypadModifier},
          key('7', 20),
          {Qt::Key_Enter, "\r", 30, Qt::KeypadModifier},
          {Qt::Key_Tab, "\t", 35},
          {Qt::Key_Left, "", 36},
          {Qt::Key_F1, "", 37},
          {Qt::Key_Shift, "", 38}});
    EXPECT_TRUE(codes.isEmpty()) << "the keypad's Enter ends no code";
    EXPECT_EQ(listener->scannedChars(), QStringList{"7"});

    // Presses add nothing; each release adds its key once.
    Clock::setNowMsForTesting(40);
    for (int i = 0; i < 3; ++i) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_8, Qt::NoModifier, QStringLiteral("8"));
        QApplication::sendEvent(field, &press);
    }
    QCoreApplication::processEvents();
    type({key('8', 50), enter(60)});
    EXPECT_EQ(codes, QStringList{"78"});
}

// A key held down, as X delivers it: the press, then after the keyboard's delay pairs of a release and a press, both
// marked as auto-repeats and of one time stamp, then the last release. It adds its character once, and the keys of a
// scan that follows all count.
TEST_F(BarcodeKeyboardListenerTest, AHeldKeyAddsItsCharacterOnceOnItsLastRelease)
{
    QWindow *handle = window->windowHandle();
    ASSERT_NE(handle, nullptr);
    const auto send = [&](QEvent::Type type, Qt::Key key, const QString &text, bool repeat, quint64 at) {
        Clock::setNowMsForTesting(qint64(at));
        QKeyEvent event(type, key, Qt::NoModifier, text, repeat);
        event.setTimestamp(at);
        QApplication::sendEvent(handle, &event);
        QCoreApplication::processEvents();
    };
    send(QEvent::KeyPress, Qt::Key_5, "5", false, 1000);
    for (quint64 at = 1500; at <= 1620; at += 40) {
        send(QEvent::KeyRelease, Qt::Key_5, "5", true, at);
        send(QEvent::KeyPress, Qt::Key_5, "5", true, at);
    }
    send(QEvent::KeyRelease, Qt::Key_5, "5", false, 1650);
    EXPECT_EQ(listener->scannedChars(), QStringList{"5"});
    send(QEvent::KeyPress, Qt::Key_Return, "\r", false, 1700);
    send(QEvent::KeyRelease, Qt::Key_Return, "\r", false, 1710);
    EXPECT_EQ(codes, QStringList{"5"});

    // The same key held again later, then a scan's "00" of one time stamp: the hold ended with its last release.
    codes.clear();
    send(QEvent::KeyPress, Qt::Key_0, "0", false, 3000);
    send(QEvent::KeyRelease, Qt::Key_0, "0", true, 3400);
    send(QEvent::KeyPress, Qt::Key_0, "0", true, 3400);
    send(QEvent::KeyRelease, Qt::Key_0, "0", false, 3430);
    send(QEvent::KeyPress, Qt::Key_Return, "\r", false, 3440);
    send(QEvent::KeyRelease, Qt::Key_Return, "\r", false, 3440);
    send(QEvent::KeyPress, Qt::Key_0, "0", false, 5000);
    send(QEvent::KeyRelease, Qt::Key_0, "0", true, 5000);
    send(QEvent::KeyPress, Qt::Key_0, "0", true, 5000);
    send(QEvent::KeyRelease, Qt::Key_0, "0", false, 5000);
    send(QEvent::KeyPress, Qt::Key_Return, "\r", false, 5000);
    send(QEvent::KeyRelease, Qt::Key_Return, "\r", false, 5000);
    EXPECT_EQ(codes, (QStringList{"0", "00"}));
}

// A scanner types with no gap between keys: X gives the release and the next press of the same key one time stamp,
// and Qt marks both as auto-repeats. Every digit must still count, as the field shows them all.
TEST_F(BarcodeKeyboardListenerTest, KeysOfOneTimeStampLoseNoRepeatedDigit)
{
    window->activateWindow();
    field->setFocus();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    const QString code = QStringLiteral("5069900005001");
    Clock::setNowMsForTesting(1000);
    QWindow *handle = window->windowHandle();
    for (qsizetype i = 0; i < code.size(); ++i) {
        const QString digit = code.mid(i, 1);
        const auto key = Qt::Key(Qt::Key_0 + digit.toInt());
        const bool afterSame = i > 0 && code.at(i - 1) == code.at(i);
        const bool beforeSame = i + 1 < code.size() && code.at(i + 1) == code.at(i);
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, digit, afterSame);
        press.setTimestamp(77);
        QApplication::sendEvent(handle, &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, digit, beforeSame);
        release.setTimestamp(77);
        QApplication::sendEvent(handle, &release);
    }
    QKeyEvent enterPress(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    enterPress.setTimestamp(77);
    QApplication::sendEvent(handle, &enterPress);
    QKeyEvent enterRelease(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    enterRelease.setTimestamp(77);
    QApplication::sendEvent(handle, &enterRelease);
    QCoreApplication::processEvents();
    EXPECT_EQ(field->text(), code) << "the field types every press";
    EXPECT_EQ(codes, QStringList{code});
}

TEST_F(BarcodeKeyboardListenerTest, AStrokeThroughTheWindowCountsOnceAndEveryListenerHearsIt)
{
    QStringList secondCodes;
    auto other = std::make_unique<BarcodeKeyboardListener>(
        new QWidget, [&](const QString &code) { secondCodes.append(code); }, 200ms);
    window->activateWindow();
    field->setFocus();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    ASSERT_EQ(QApplication::focusWidget(), field);

    // Delivered by the window system: to the window, the focused field, then up its ancestors.
    QWindow *handle = window->windowHandle();
    for (char c : {'s', 'k', 'u', '1', '2'}) {
        const QString text(QChar::fromLatin1(c));
        QTest::sendKeyEvent(QTest::Release, handle, Qt::Key(QChar::fromLatin1(c).toUpper().unicode()), text,
                            Qt::NoModifier);
    }
    QTest::sendKeyEvent(QTest::Release, handle, Qt::Key_Return, QStringLiteral("\r"), Qt::NoModifier);
    QCoreApplication::processEvents();
    EXPECT_EQ(codes, QStringList{"sku12"});
    EXPECT_EQ(secondCodes, QStringList{"sku12"}) << "a listener on no visible screen hears the same keys";
}

TEST_F(BarcodeKeyboardListenerTest, AModalDialogOverTheWindowPausesTheListenerUntilItsKeysAreUp)
{
    type({key('1', 0)});
    auto *dialog = new QDialog(window.get());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    auto *quantity = new QLineEdit(dialog);
    (new QVBoxLayout(dialog))->addWidget(quantity);
    dialog->open();
    ASSERT_EQ(QApplication::activeModalWidget(), dialog);
    EXPECT_TRUE(listener->pausedByModal());

    // "12" and Enter typed into the dialog: the press of Enter closes it, its release comes after.
    for (char c : {'1', '2'}) {
        const Stroke stroke = key(c, 10);
        QKeyEvent press(QEvent::KeyPress, stroke.key, Qt::NoModifier, stroke.text);
        QApplication::sendEvent(quantity, &press);
        type({stroke}, quantity);
    }
    QKeyEvent enterPress(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    QApplication::sendEvent(quantity, &enterPress);
    dialog->close();
    QCoreApplication::processEvents();
    ASSERT_EQ(QApplication::activeModalWidget(), nullptr);
    type({enter(20)});
    EXPECT_TRUE(codes.isEmpty()) << "nothing typed in the dialog, nor its Enter, makes a code";
    EXPECT_TRUE(listener->scannedChars().isEmpty()) << "the code under way when the dialog opened is dropped";

    // With the dialog gone the scanner is heard again.
    type({key('4', 30), key('2', 40), enter(50)});
    EXPECT_EQ(codes, QStringList{"42"});

    // A listener inside the modal dialog itself hears its keys.
    QDialog own;
    QStringList ownCodes;
    auto *inside = new BarcodeKeyboardListener(
        new QLineEdit, [&](const QString &code) { ownCodes.append(code); }, 100ms, &own);
    own.open();
    EXPECT_FALSE(inside->pausedByModal());
    type({key('7', 100), enter(110)}, inside->child());
    EXPECT_EQ(ownCodes, QStringList{"7"});
    own.close();
}

} // namespace
