/*
 * Drives CustomAlertDialog with Qt events sent to a shown window and checks its layout, the ways
 * it closes, the value it leaves behind and its effect on the inactivity count. The fixture builds
 * a screen with a session provider and an activity provider on it, and makeDialog opens the dialog
 * as a child of that screen. Button callbacks close the dialog through closeWithValue or
 * closeWithoutValue, and the tests then read value() and result(). makeDialog turns off deletion
 * on close, so a closed dialog can still be read and each test deletes its own.
 */
#include "custom_alert_dialog/custom_alert_dialog.h"

#include "platform/cloud_auth_rest.h"
#include "platform/document_database.h"
#include "platform/document_listener.h"
#include "platform/platform_helpers.h"
#include "platform/preferences.h"
#include "provider/authentication.h"
#include "provider/session_preferences.h"
#include "provider/user_activity.h"
#include "support/isolated/isolated_test.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QStyle>
#include <QTemporaryDir>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace pos::test {
namespace {

// A screen with the session objects above it, as the application root places them: signed out, an empty
// preferences file (so nothing is read from the database) and a store given directly.
class DialogTest : public IsolatedTest
{
protected:
    void SetUp() override
    {
        IsolatedTest::SetUp();
        // A fatal failure inside the base SetUp only returns from that function, so it has to be
        // checked here before the set-up goes on.
        if (HasFatalFailure())
            return;
        AuthenticationServices services;
        services.auth = &auth;
        DocumentDatabaseOptions options;
        options.projectId = QStringLiteral("demo-dialog");
        // A loopback address, so the database object is not pointed at a remote host.
        options.emulatorHost = QStringLiteral("127.0.0.1:1");
        services.database = std::make_shared<RestDocumentDatabase>(options);
        // The listener is given a reference to the database object, so the database has to be made
        // first. Moving services below moves the shared pointers, not the object, and the
        // reference stays good.
        services.listener = std::make_shared<PollingDocumentListener>(*services.database);
        services.preferences =
            std::make_shared<LocalSessionPreferences>(Preferences(home.filePath(QStringLiteral("prefs.ini"))));
        services.machineId = [] { return QStringLiteral("machine-1"); };
        screen = std::make_unique<QWidget>();
        // Both providers are given the screen as parent; the fixture keeps plain pointers and
        // never deletes them itself.
        session = new AuthenticationProvider(std::move(services), screen.get());
        activity = new UserActivityProvider(screen.get());
        screen->resize(800, 600);
        screen->show();
    }

    void TearDown() override
    {
        // The screen goes before the base is torn down, because the session was given the bare
        // address of auth, which this fixture does not own.
        screen.reset();
        IsolatedTest::TearDown();
    }

    // Gives the session a store whose time-out is in seconds. Tests that skip this call run with
    // no store in the session.
    void giveStore(int timeoutSeconds)
    {
        StoreModel store;
        store.id = QStringLiteral("store-1");
        store.terminalSessionTimeoutDuration = Number(timeoutSeconds);
        session->updateStore(store);
    }

    // Opens a dialog with fixed texts, colour and icon and returns it once it is exposed. The
    // caller owns the result and has to delete it.
    CustomAlertDialog *makeDialog(CustomAlertDialogButtons buttons, QWidget *extra = nullptr,
                                  std::function<void()> onClose = {}, bool hideClose = false)
    {
        auto *dialog = new CustomAlertDialog(std::move(buttons), QStringLiteral("Clear Cart"),
                                             QStringLiteral("Are you sure you want to clear the cart ?"), extra,
                                             QColor(0xf4, 0x43, 0x36),
                                             QApplication::style()->standardIcon(QStyle::SP_MessageBoxWarning),
                                             std::move(onClose), hideClose, screen.get());
        // Without this a close could delete the dialog, and reading its value afterwards would
        // touch freed memory.
        dialog->setAttribute(Qt::WA_DeleteOnClose, false);
        dialog->show();
        // An EXPECT, since the ASSERT macros return without a value and can't be used in a
        // function that returns a pointer.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(dialog));
        return dialog;
    }

    // Finds a button by its place in the list, counted from 0, and gives null past the last one.
    // Tests use that null to prove how many buttons there are.
    static QPushButton *button(QDialog *dialog, int index)
    {
        return dialog->findChild<QPushButton *>(QStringLiteral("dialogButton%1").arg(index));
    }

    std::unique_ptr<QWidget> screen;
    AuthenticationProvider *session = nullptr;
    UserActivityProvider *activity = nullptr;
};

TEST_F(DialogTest, ShowsTitleMessageAndButtonsInOrder)
{
    // Declared before the buttons are made because their callbacks capture the variable by
    // reference. They run only after makeDialog has assigned it; a capture by value would keep the
    // null.
    CustomAlertDialog *dialog = nullptr;
    dialog =
        makeDialog({std::make_shared<CancelAlertDialogButton>([&] { dialog->closeWithoutValue(); }),
                    std::make_shared<AlertDialogCustomButton>(
                        QStringLiteral("Clear"), [&] { dialog->closeWithValue(true); }, QIcon(), Qt::red),
                    std::make_shared<AlertDialogCustomButton>(QStringLiteral("Later"), nullptr, QIcon(), QColor())});
    EXPECT_EQ(dialog->findChild<QLabel *>(QStringLiteral("title"))->text(), QStringLiteral("Clear Cart"));
    EXPECT_EQ(dialog->findChild<QLabel *>(QStringLiteral("message"))->text(),
              QStringLiteral("Are you sure you want to clear the cart ?"));
    ASSERT_NE(button(dialog, 0), nullptr);
    ASSERT_NE(button(dialog, 1), nullptr);
    ASSERT_NE(button(dialog, 2), nullptr);
    // Indexes 0 to 2 exist and 3 does not, so the three entries gave exactly three buttons.
    EXPECT_EQ(button(dialog, 3), nullptr);
    EXPECT_EQ(button(dialog, 0)->text(), QStringLiteral("Cancel"));
    EXPECT_EQ(button(dialog, 1)->text(), QStringLiteral("Clear"));
    EXPECT_EQ(button(dialog, 2)->text(), QStringLiteral("Later"));
    // Left to right.
    EXPECT_LT(button(dialog, 0)->x(), button(dialog, 1)->x());
    EXPECT_LT(button(dialog, 1)->x(), button(dialog, 2)->x());
    // No colour given: the primary colour.
    EXPECT_TRUE(button(dialog, 2)->styleSheet().contains(getPrimaryColor().name(QColor::HexArgb)));
    // No callback: disabled.
    EXPECT_TRUE(button(dialog, 0)->isEnabled());
    EXPECT_FALSE(button(dialog, 2)->isEnabled());
    EXPECT_NE(dialog->findChild<QPushButton *>(QStringLiteral("closeButton")), nullptr);
    // Without extra content nothing follows the message.
    EXPECT_EQ(dialog->findChild<QWidget *>(QStringLiteral("extraContentGap")), nullptr);

    const QString png =
        QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("custom_alert_dialog.png"));
    // Leaves a picture of the dialog beside the test program. save() returns false when the file
    // can't be written, which fails the test.
    EXPECT_TRUE(dialog->grab().save(png));
    delete dialog;
}

// Callers give their dialogs names of their own (the inactivity prompt, the discrepancy question): the white card
// stays whatever the name.
TEST_F(DialogTest, ARenamedDialogKeepsItsWhiteCard)
{
    CustomAlertDialog *dialog = nullptr;
    dialog = makeDialog({std::make_shared<CancelAlertDialogButton>([&] { dialog->closeWithoutValue(); })});
    // The name changes after construction, when a style sheet rule that selects by the old object
    // name would no longer match.
    dialog->setObjectName(QStringLiteral("inactivityDialog"));
    dialog->show();
    // Lets pending style and layout events run before the picture is taken.
    QCoreApplication::processEvents();
    const QImage card = dialog->grab().toImage();
    // In the margin beside the message: the card's white, not the window's grey.
    EXPECT_EQ(QColor(card.pixel(4, card.height() / 2)), QColor(Qt::white));
    delete dialog;
}

TEST_F(DialogTest, ButtonsRunTheirCallbacksAndCloseOnlyWhenTheCallerDoes)
{
    CustomAlertDialog *dialog = nullptr;
    int taps = 0;
    dialog = makeDialog(
        {std::make_shared<CancelAlertDialogButton>([&] { dialog->closeWithoutValue(); }),
         std::make_shared<AlertDialogCustomButton>(
             QStringLiteral("Count"), [&] { ++taps; }, QIcon(), Qt::blue),
         std::make_shared<AlertDialogCustomButton>(
             QStringLiteral("Clear"), [&] { dialog->closeWithValue(QStringLiteral("cleared")); }, QIcon(), Qt::red)});
    // Return picks no button for the user.
    QTest::keyClick(dialog, Qt::Key_Return);
    // Return and the keypad's Enter are separate keys in Qt, and QDialog by itself clicks a
    // default button on either, so both are tried.
    QTest::keyClick(dialog, Qt::Key_Enter);
    EXPECT_EQ(taps, 0);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_FALSE(dialog->value().has_value());

    // A callback that doesn't close leaves the dialog open.
    QTest::mouseClick(button(dialog, 1), Qt::LeftButton);
    EXPECT_EQ(taps, 1);
    EXPECT_TRUE(dialog->isVisible());

    QTest::mouseClick(button(dialog, 2), Qt::LeftButton);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    // The value is dereferenced on the next line, so the test has to stop here if there is none.
    ASSERT_TRUE(dialog->value().has_value());
    EXPECT_EQ(dialog->value()->toString(), QStringLiteral("cleared"));

    // Cancel closes with no value.
    dialog->show();
    // The dialog is shown again while it still holds "cleared" from the last round, so the empty
    // value below also proves that closing without a value drops the old one.
    QTest::mouseClick(button(dialog, 0), Qt::LeftButton);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_FALSE(dialog->value().has_value());
    delete dialog;
}

TEST_F(DialogTest, CloseButtonClosesWithoutValueThenRunsOnClose)
{
    CustomAlertDialog *dialog = nullptr;
    // Starts as true so that the check below fails both when the callback never runs and when it
    // runs while the dialog is still on screen.
    bool visibleAtOnClose = true;
    int closes = 0;
    dialog = makeDialog({}, nullptr, [&] {
        ++closes;
        visibleAtOnClose = dialog->isVisible();
    });
    // An empty list still shows the bar.
    EXPECT_NE(dialog->findChild<QWidget *>(QStringLiteral("buttonBar")), nullptr);
    EXPECT_EQ(button(dialog, 0), nullptr);
    QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("closeButton")), Qt::LeftButton);
    EXPECT_EQ(closes, 1);
    EXPECT_FALSE(visibleAtOnClose);
    EXPECT_FALSE(dialog->value().has_value());
    EXPECT_EQ(dialog->result(), QDialog::Rejected);
    delete dialog;
}

// Leaving without a button: Escape and the window's close stand for the close button, refused without one.
TEST_F(DialogTest, LeavingWithoutAButtonFollowsTheCloseButtonFlag)
{
    // With the close button, Escape closes once and close() once more after the dialog is shown
    // again, so closes ends at 2. Without it both are refused, the dialog stays visible and closes
    // stays 0.
    for (const bool hideClose : {false, true}) {
        SCOPED_TRACE(hideClose);
        int closes = 0;
        CustomAlertDialog *dialog = makeDialog(
            {}, nullptr, [&] { ++closes; }, hideClose);
        // Compares two booleans: the button has to be missing exactly when hideClose is true.
        EXPECT_EQ(dialog->findChild<QPushButton *>(QStringLiteral("closeButton")) == nullptr, hideClose);
        QTest::keyClick(dialog, Qt::Key_Escape);
        EXPECT_EQ(dialog->isVisible(), hideClose);
        dialog->show();
        dialog->close();
        EXPECT_EQ(dialog->isVisible(), hideClose);
        EXPECT_EQ(closes, hideClose ? 0 : 2);
        delete dialog;
    }
}

// Opened as the screens open it (deleted on close), the dialog goes at once however it is left, never with its
// screen only.
TEST_F(DialogTest, ADialogDeletedOnCloseGoesHoweverItIsLeft)
{
    // Each entry pairs a label for the failure trace with one way to leave. The reject entry goes
    // through the QDialog base, where reject() is a public virtual function, so the dialog's own
    // override, if it has one, still runs.
    const std::pair<const char *, std::function<void(CustomAlertDialog *)>> ways[] = {
        {"Escape", [](CustomAlertDialog *dialog) { QTest::keyClick(dialog, Qt::Key_Escape); }},
        {"the window's close", [](CustomAlertDialog *dialog) { dialog->close(); }},
        {"its own reject", [](CustomAlertDialog *dialog) { static_cast<QDialog *>(dialog)->reject(); }},
        {"the close button",
         [](CustomAlertDialog *dialog) {
             QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("closeButton")), Qt::LeftButton);
         }},
        {"an answer", [](CustomAlertDialog *dialog) { dialog->closeWithValue(1); }},
        {"no answer", [](CustomAlertDialog *dialog) { dialog->closeWithoutValue(); }},
    };
    for (const auto &[way, leave] : ways) {
        SCOPED_TRACE(way);
        // A QPointer turns null when the object is destroyed, which is how the deletion is seen.
        // Every way gets a fresh dialog.
        QPointer<CustomAlertDialog> dialog = makeDialog({});
        // Turns back on what makeDialog switched off.
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        leave(dialog);
        // Deletion on close is deferred to a posted event, so that event is delivered here instead
        // of waiting for an event loop.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(dialog.isNull());
        // Does nothing when the dialog has gone as expected; otherwise it keeps a failed round
        // from leaving its dialog to the next.
        delete dialog;
    }
}

// A dialog that goes with its screen closes unanswered when the screen goes, even one without a close button, and
// an answer already given stays the answer.
TEST_F(DialogTest, ClosesUnansweredWhenItsOwnerGoes)
{
    for (const bool hideClose : {false, true}) {
        SCOPED_TRACE(hideClose);
        int closes = 0;
        CustomAlertDialog *dialog = makeDialog(
            {}, nullptr, [&] { ++closes; }, hideClose);
        // The spy has to be connected before the owner is deleted, as the signal is expected
        // during that deletion.
        QSignalSpy finished(dialog, &QDialog::finished);
        auto *owner = new QWidget;
        dialog->closeWith(owner);
        // No events are processed after this, so the dialog must have closed by the time the
        // delete returns.
        delete owner;
        EXPECT_FALSE(dialog->isVisible());
        EXPECT_EQ(finished.size(), 1);
        EXPECT_FALSE(dialog->value().has_value());
        EXPECT_EQ(closes, 0) << "the close button's callback is the user's, not the owner's";
        delete dialog;
    }
    CustomAlertDialog *answered = makeDialog({});
    QSignalSpy finished(answered, &QDialog::finished);
    auto *owner = new QWidget;
    answered->closeWith(owner);
    answered->closeWithValue(7);
    // The dialog is already closed with 7 when the owner goes. The finished count staying at 1
    // shows that it is not closed a second time, and the value is still 7.
    delete owner;
    EXPECT_EQ(finished.size(), 1);
    ASSERT_TRUE(answered->value().has_value());
    EXPECT_EQ(answered->value()->toInt(), 7);
    delete answered;
}

TEST_F(DialogTest, ExtraContentIsShownUnderTheMessageWithAGap)
{
    // Made without a parent. The dialog takes it in, as the window() check shows, so deleting the
    // dialog deletes the field too.
    auto *field = new QLineEdit;
    CustomAlertDialog *dialog = makeDialog({}, field);
    EXPECT_EQ(field->window(), dialog);
    EXPECT_EQ(field->objectName(), QStringLiteral("extraContent"));
    auto *message = dialog->findChild<QLabel *>(QStringLiteral("message"));
    auto *gap = dialog->findChild<QWidget *>(QStringLiteral("extraContentGap"));
    ASSERT_NE(gap, nullptr);
    // The widgets may have different parents, so their positions are compared in the dialog's
    // coordinates. From top to bottom the order is message, field, gap.
    EXPECT_GT(field->mapTo(dialog, QPoint()).y(), message->mapTo(dialog, QPoint()).y());
    EXPECT_GT(gap->mapTo(dialog, QPoint()).y(), field->mapTo(dialog, QPoint()).y());
    delete dialog;
}

// Each step sets the count to 5, sends one kind of input and expects 420, the store's time-out.
// Setting 5 again each time keeps one step's restart from passing for the next one's.
TEST_F(DialogTest, InputOverTheDialogRestartsTheCountAtTheStoreTimeOut)
{
    giveStore(420);
    CustomAlertDialog *dialog = nullptr;
    int taps = 0;
    auto *field = new QLineEdit;
    field->setObjectName(QStringLiteral("note"));
    dialog = makeDialog({std::make_shared<AlertDialogCustomButton>(
                            QStringLiteral("OK"), [&] { ++taps; }, QIcon(), Qt::blue)},
                        field);
    QSignalSpy notified(activity, &UserActivityProvider::changed);

    // A pointer that merely moves.
    activity->changeRemainingSeconds(5, false);
    auto *title = dialog->findChild<QLabel *>(QStringLiteral("title"));
    // Through the window, as the platform delivers a move with no button held.
    QTest::mouseMove(dialog->windowHandle(), title->mapTo(dialog, QPoint(2, 2)));
    // A second, different point makes sure that the position changes wherever the pointer was
    // before.
    QTest::mouseMove(dialog->windowHandle(), title->mapTo(dialog, QPoint(6, 4)));
    EXPECT_EQ(activity->remainingSeconds(), 420);
    EXPECT_GE(notified.count(), 1);

    // A scroll over the message.
    activity->changeRemainingSeconds(5, false);
    auto *message = dialog->findChild<QLabel *>(QStringLiteral("message"));
    // One wheel notch, 120 units upwards. The local and global positions name the same point of
    // the message.
    QWheelEvent wheel(QPointF(3, 3), message->mapToGlobal(QPointF(3, 3)), QPoint(), QPoint(0, 120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    // sendEvent delivers at once, so the event can live on the stack and the count can be read
    // straight after.
    QApplication::sendEvent(message, &wheel);
    EXPECT_EQ(activity->remainingSeconds(), 420);

    // A click still reaches the button.
    activity->changeRemainingSeconds(5, false);
    QTest::mouseClick(button(dialog, 0), Qt::LeftButton);
    EXPECT_EQ(taps, 1);
    EXPECT_EQ(activity->remainingSeconds(), 420);

    // A key in the field still types.
    activity->changeRemainingSeconds(5, false);
    QTest::keyClick(field, Qt::Key_A);
    EXPECT_EQ(field->text(), QStringLiteral("a"));
    EXPECT_EQ(activity->remainingSeconds(), 420);

    // Content added after opening is watched as well.
    auto *late = new QPushButton(QStringLiteral("late"), field->parentWidget());
    // A widget added to a parent that is already visible stays hidden until it is shown.
    late->show();
    // Lets the posted events for the new child arrive before it is clicked.
    QCoreApplication::processEvents();
    activity->changeRemainingSeconds(5, false);
    QTest::mouseClick(late, Qt::LeftButton);
    EXPECT_EQ(activity->remainingSeconds(), 420);
    delete dialog;
}

TEST_F(DialogTest, WithoutAStoreInputLeavesTheCountAndTheDialogWorks)
{
    // The fixture's session starts without a store, and this test relies on that.
    ASSERT_FALSE(session->store().has_value());
    CustomAlertDialog *dialog = nullptr;
    dialog = makeDialog({std::make_shared<AlertDialogCustomButton>(
        QStringLiteral("OK"), [&] { dialog->closeWithValue(1); }, QIcon(), Qt::blue)});
    // Connected before the count is set, so the zero below covers that call as well as all the
    // input after it.
    QSignalSpy notified(activity, &UserActivityProvider::changed);
    activity->changeRemainingSeconds(5, false);
    auto *title = dialog->findChild<QLabel *>(QStringLiteral("title"));
    // Through the window, as the platform delivers a move with no button held.
    QTest::mouseMove(dialog->windowHandle(), title->mapTo(dialog, QPoint(2, 2)));
    QTest::mouseMove(dialog->windowHandle(), title->mapTo(dialog, QPoint(6, 4)));
    QTest::keyClick(dialog, Qt::Key_A);
    QTest::mouseClick(button(dialog, 0), Qt::LeftButton);
    // With no time-out to restart from, the move, the key and the click leave the count at 5, yet
    // the click still closes the dialog with its value 1.
    EXPECT_EQ(activity->remainingSeconds(), 5);
    EXPECT_EQ(notified.count(), 0);
    EXPECT_FALSE(dialog->isVisible());
    ASSERT_TRUE(dialog->value().has_value());
    EXPECT_EQ(dialog->value()->toInt(), 1);
    delete dialog;
}

} // namespace
} // namespace pos::test
