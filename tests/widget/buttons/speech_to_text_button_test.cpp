// The hold-to-speak button over a scripted recogniser: presses, releases, the owner's check, partial and final
// texts, statuses and errors, and closing while listening.

#include "support/run_task.h"
#include "support/scripted_speech_recognizer.h"
#include "widget/buttons/speech_to_text_button/speech_to_text_button.h"

#include <QCoroTimer>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace pos {
namespace {

using test::InstalledRecognizer;
using test::ScriptedSpeechRecognizer;

// Drives the button with simulated mouse events while a scripted recogniser plays the microphone's
// part. Texts, statuses and errors fed to the recogniser come back through the button's callbacks
// into a record that the tests read, and the recogniser counts the calls it received. Both the
// recogniser and the record are declared before the button, so they outlive it; the callbacks hold
// a reference to the record and depend on that order.
struct Heard
{
    QStringList texts;
    QList<bool> finals;
    QStringList errors;
};

// An empty canStart means no owner's check, so a press goes straight on to the recogniser. The
// caller's record must live as long as the button, since both callbacks write to it by reference.
std::unique_ptr<SpeechToTextButton> makeButton(Heard &heard, std::function<QCoro::Task<bool>()> canStart = {})
{
    SpeechToTextButton::Settings settings;
    settings.canStart = std::move(canStart);
    settings.onText = [&heard](const QString &text, bool isFinal) {
        heard.texts.append(text);
        heard.finals.append(isFinal);
    };
    settings.onError = [&heard](const QString &message) { heard.errors.append(message); };
    auto button = std::make_unique<SpeechToTextButton>(std::move(settings));
    button->resize(240, 52);
    button->show();
    return button;
}

// Events are processed after the click so that work queued by the press can run before the test
// looks at the result.
void press(SpeechToTextButton &button)
{
    QTest::mousePress(&button, Qt::LeftButton);
    QCoreApplication::processEvents();
}

void release(SpeechToTextButton &button)
{
    QTest::mouseRelease(&button, Qt::LeftButton);
    QCoreApplication::processEvents();
}

TEST(SpeechToTextButton, HoldingSpeakingAndReleasingGivesPartialTextsThenTheFinalOne)
{
    ScriptedSpeechRecognizer recognizer;
    InstalledRecognizer installed(recognizer);
    Heard heard;
    auto button = makeButton(heard);
    EXPECT_EQ(button->label(), QStringLiteral("Hold to speak"));
    press(*button);
    ASSERT_TRUE(button->isListening());
    EXPECT_EQ(button->label(), QStringLiteral("Release to stop"));
    EXPECT_EQ(recognizer.lastOptions.listenFor, std::chrono::seconds(30));
    EXPECT_EQ(recognizer.lastOptions.pauseFor, std::chrono::seconds(4));
    EXPECT_TRUE(recognizer.lastOptions.partialResults);
    EXPECT_EQ(recognizer.lastOptions.listenMode, QStringLiteral("confirmation"));
    recognizer.hear(QStringLiteral("red"));
    // Texts are trimmed before they are reported, so this arrives as "red phone case". The blank
    // one after it is dropped, and it is also what the release delivers as the final result.
    recognizer.hear(QStringLiteral("  red phone case "));
    recognizer.hear(QStringLiteral("   "));
    release(*button);
    // The final result is blank: it is not reported.
    EXPECT_EQ(heard.texts, (QStringList{QStringLiteral("red"), QStringLiteral("red phone case")}));
    EXPECT_EQ(heard.finals, (QList<bool>{false, false}));
}

TEST(SpeechToTextButton, ReportsOnlyNonBlankTextsAndTheFinalFlag)
{
    ScriptedSpeechRecognizer recognizer;
    InstalledRecognizer installed(recognizer);
    Heard heard;
    auto button = makeButton(heard);
    press(*button);
    recognizer.hear(QStringLiteral("  go forward "));
    release(*button);
    // The same words come twice: first as a partial text when heard, then as the final one on
    // release. The flags tell the two apart.
    EXPECT_EQ(heard.texts, (QStringList{QStringLiteral("go forward"), QStringLiteral("go forward")}));
    EXPECT_EQ(heard.finals, (QList<bool>{false, true}));
    EXPECT_FALSE(button->isListening());

    // A quick tap with nothing heard reports nothing.
    heard = {};
    press(*button);
    release(*button);
    EXPECT_EQ(recognizer.listenCalls, 2);
    EXPECT_TRUE(heard.texts.isEmpty());
    // Start-up ran once: the recogniser was still usable at the second press.
    EXPECT_EQ(recognizer.initializeCalls, 1);
}

// The owner's check runs before the recogniser is even initialised, so a refusal costs no
// start-up. It is not an error either, and nothing is reported.
TEST(SpeechToTextButton, DisabledOrRefusedPressesStartNothing)
{
    ScriptedSpeechRecognizer recognizer;
    InstalledRecognizer installed(recognizer);
    Heard heard;
    auto button = makeButton(heard, []() -> QCoro::Task<bool> { co_return false; });
    press(*button);
    EXPECT_EQ(recognizer.initializeCalls, 0);
    EXPECT_FALSE(button->isListening());
    EXPECT_TRUE(heard.errors.isEmpty());

    auto disabled = makeButton(heard);
    disabled->setEnabled(false);
    QTest::qWait(200);
    EXPECT_EQ(disabled->label(), QStringLiteral("Hold to speak"));
    EXPECT_EQ(disabled->colour(), QColor(0x9e, 0x9e, 0x9e));
    press(*disabled);
    // Both buttons share one recogniser, so a count of 0 covers the refused press and the disabled
    // one.
    EXPECT_EQ(recognizer.initializeCalls, 0);
}

TEST(SpeechToTextButton, StatusesAndErrorsSetTheLook)
{
    ScriptedSpeechRecognizer recognizer;
    InstalledRecognizer installed(recognizer);
    Heard heard;
    auto button = makeButton(heard);
    press(*button);
    ASSERT_TRUE(button->isListening());
    // Silence ends the session without a release.
    recognizer.hear(QStringLiteral("hello"));
    recognizer.endBySilence();
    EXPECT_FALSE(button->isListening());
    EXPECT_EQ(button->label(), QStringLiteral("Hold to speak"));
    EXPECT_EQ(heard.finals.last(), true);

    struct Row
    {
        const char *status;
        bool listening;
    };
    // The expected values alternate, starting from a button that is not listening, so each row has
    // to cause a change. The upper-case row shows that case is ignored.
    for (const Row &row :
         {Row{"listening", true}, Row{"done", false}, Row{"LISTENING", true}, Row{"notListening", false}}) {
        SCOPED_TRACE(row.status);
        recognizer.status(QString::fromLatin1(row.status));
        EXPECT_EQ(button->isListening(), row.listening);
    }

    recognizer.status(QStringLiteral("listening"));
    // An error without a message gets a general text, and the permanent flag decides which one.
    // The last error below has its own message, which is passed on as it is, even though listening
    // has already ended.
    recognizer.error(QString(), false);
    EXPECT_TRUE(button->isListening()) << "a passing error keeps listening";
    recognizer.error(QString(), true);
    EXPECT_FALSE(button->isListening());
    recognizer.error(QStringLiteral("Microphone busy"), false);
    EXPECT_EQ(heard.errors, (QStringList{QStringLiteral("Speech error"), QStringLiteral("Speech error (permanent)"),
                                         QStringLiteral("Microphone busy")}));
    EXPECT_EQ(button->label(), QStringLiteral("Hold to speak"));
}

// A failed start-up is not remembered: two presses give two attempts and two messages, and
// listening is never requested. After a successful start-up, by contrast, later presses skip it.
TEST(SpeechToTextButton, AnUnavailableRecogniserIsReportedAtEveryPressAndTriedAgain)
{
    ScriptedSpeechRecognizer recognizer;
    recognizer.available = false;
    InstalledRecognizer installed(recognizer);
    Heard heard;
    auto button = makeButton(heard);
    press(*button);
    release(*button);
    press(*button);
    release(*button);
    EXPECT_EQ(heard.errors, (QStringList{QStringLiteral("Speech recognition is unavailable."),
                                         QStringLiteral("Speech recognition is unavailable.")}));
    EXPECT_EQ(recognizer.initializeCalls, 2);
    EXPECT_EQ(recognizer.listenCalls, 0);

    heard = {};
    recognizer.available = true;
    // Start-up now succeeds but listening itself fails, so the message comes from this later step
    // and the button must not stay in its listening look.
    recognizer.listenError = QStringLiteral("No input device");
    press(*button);
    EXPECT_EQ(heard.errors, QStringList{QStringLiteral("No input device")});
    EXPECT_FALSE(button->isListening());
}

TEST(SpeechToTextButton, AReleaseDuringStartUpStopsTheSessionOnceItStarts)
{
    ScriptedSpeechRecognizer recognizer;
    InstalledRecognizer installed(recognizer);
    Heard heard;
    // The owner answers later, after the release has come.
    auto gate = std::make_shared<bool>(false);
    // The flag is shared by pointer, so the test can open the gate while the coroutine is waiting.
    // The wait sleeps through the event loop and does not block the release that follows.
    auto button = makeButton(heard, [gate]() -> QCoro::Task<bool> {
        while (!*gate)
            co_await QCoro::sleepFor(std::chrono::milliseconds(10));
        co_return true;
    });
    press(*button);
    release(*button);
    EXPECT_FALSE(button->isListening());
    *gate = true;
    // The early release does not cancel the pending start. The session does begin once the owner
    // agrees, and is then stopped at once, so both calls are expected in this order.
    ASSERT_TRUE(test::waitUntil([&] { return recognizer.listenCalls == 1; }));
    ASSERT_TRUE(test::waitUntil([&] { return recognizer.stopCalls == 1; }));
    EXPECT_FALSE(button->isListening());
    EXPECT_FALSE(recognizer.isListening());
}

// Destroying the button must cancel the session exactly once. The recogniser lives on and ends its
// session afterwards; that late final text must not reach the callbacks, so "blue" is recorded
// only as the partial text.
TEST(SpeechToTextButton, ClosingWhileListeningCancelsAndReportsNothingAfterwards)
{
    ScriptedSpeechRecognizer recognizer;
    InstalledRecognizer installed(recognizer);
    Heard heard;
    auto button = makeButton(heard);
    press(*button);
    recognizer.hear(QStringLiteral("blue"));
    button.reset();
    EXPECT_EQ(recognizer.cancelCalls, 1);
    recognizer.endBySilence();
    EXPECT_EQ(heard.texts, QStringList{QStringLiteral("blue")});
}

} // namespace
} // namespace pos
