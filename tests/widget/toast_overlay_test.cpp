#include "support/recording_toast_sink.h"
#include "support/screenshot.h"
#include "widget/toast_overlay.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

#include <gtest/gtest.h>

using namespace pos;
using pos::test::topmostWidgetAt;

TEST(ToastOverlay, ShowsSuccessAndErrorBoxesForTheirDurationAboveTheWindow)
{
    QWidget window;
    // A window that fits its screen: the toasts may use all of it.
    const QRect available = window.screen()->availableGeometry();
    window.resize(qMin(1280, available.width()), qMin(720, available.height()));
    window.move(available.topLeft());
    auto *overlay = new ToastOverlay(&window);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    ASSERT_EQ(toastSink(), overlay);

    toast("Saved", 3, true);
    toast("one two three four five six seven eight nine ten eleven");
    const QList<QWidget *> boxes = overlay->visibleToasts();
    ASSERT_EQ(boxes.size(), 2);
    EXPECT_EQ(boxes[0]->property("toastType").toString(), "success");
    EXPECT_EQ(boxes[0]->findChild<QLabel *>("toastMessage")->text(), "Saved");
    EXPECT_EQ(boxes[0]->findChild<QTimer *>("toastTimer")->interval(), 3000);
    EXPECT_EQ(boxes[1]->property("toastType").toString(), "error");
    EXPECT_EQ(boxes[1]->findChild<QTimer *>("toastTimer")->interval(), 5000);
    // Windows of their own above every other, centred over the window, the newest under the oldest.
    const QRect shown(window.mapToGlobal(QPoint(0, 0)), window.size());
    for (QWidget *box : boxes) {
        EXPECT_TRUE(box->isWindow() && box->isVisible());
        EXPECT_TRUE(box->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        EXPECT_TRUE(shown.contains(box->geometry())) << box->geometry().y();
        EXPECT_LE(qAbs(box->geometry().center().x() - shown.center().x()), 1);
    }
    EXPECT_GT(boxes[1]->y(), boxes[0]->y());

    showCustomToast({CustomToastType::success, "quick"}, std::chrono::milliseconds(30));
    ASSERT_EQ(overlay->visibleToasts().size(), 3);
    QTest::qWait(120);
    EXPECT_EQ(overlay->visibleToasts().size(), 2);

    delete overlay;
    EXPECT_EQ(toastSink(), nullptr);
}

TEST(ToastOverlay, ALongMessageWrapsInsideTheWindowAndIsNeverCut)
{
    QWidget window;
    window.resize(600, 400);
    auto *overlay = new ToastOverlay(&window);
    window.show();
    const QString longText =
        QString("The selected payment could not be taken because the card reader went away ").repeated(3);
    toast(longText);
    QCoreApplication::processEvents();
    QWidget *box = overlay->visibleToasts().constFirst();
    auto *label = box->findChild<QLabel *>("toastMessage");
    EXPECT_LE(box->width(), 500);
    EXPECT_GE(box->geometry().left() - window.mapToGlobal(QPoint(0, 0)).x(), 50);
    // The wrapped text gets all the height it needs.
    EXPECT_GE(label->height(), label->heightForWidth(label->width()));
    delete overlay;
}

TEST(ToastOverlay, AWindowTallerThanItsScreenShowsTheToastsOnTheScreen)
{
    QWidget window;
    const QRect available = window.screen()->availableGeometry();
    window.resize(available.width() / 2, available.height() * 3);
    window.move(available.topLeft());
    auto *overlay = new ToastOverlay(&window);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    toast("You entered wrong terminal pin");
    QCoreApplication::processEvents();
    QWidget *box = overlay->visibleToasts().constFirst();
    const QRect onScreen(box->mapToGlobal(QPoint(0, 0)), box->size());
    EXPECT_TRUE(available.contains(onScreen)) << onScreen.y() << " in " << available.height();

    // Moved so that only its lower part is on the screen: the toasts follow.
    window.move(available.left(), available.top() - available.height());
    QCoreApplication::processEvents();
    toast("again");
    QCoreApplication::processEvents();
    for (QWidget *shown : overlay->visibleToasts()) {
        const QRect at(shown->mapToGlobal(QPoint(0, 0)), shown->size());
        EXPECT_TRUE(available.contains(at)) << at.y();
    }
    delete overlay;
}

TEST(ToastOverlay, AToastRaisedUnderAModalDialogIsShownAboveItAndLeavesItsFocus)
{
    QWidget window;
    const QRect available = window.screen()->availableGeometry();
    window.resize(qMin(1280, available.width()), qMin(720, available.height()));
    window.move(available.topLeft());
    auto *overlay = new ToastOverlay(&window);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    // A PIN dialog over the window's right half, as a staff check opens it.
    auto *dialog = new QDialog(&window);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    auto *pin = new QLineEdit(dialog);
    (new QVBoxLayout(dialog))->addWidget(pin);
    dialog->resize(460, 320);
    dialog->move(window.mapToGlobal(QPoint(window.width() - 500, 100)));
    dialog->open();
    pin->setFocus();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
    ASSERT_EQ(QApplication::activeModalWidget(), dialog);
    const QPoint centre = dialog->geometry().center();
    ASSERT_NE(topmostWidgetAt(centre), nullptr);
    ASSERT_TRUE(dialog->isAncestorOf(topmostWidgetAt(centre)) || topmostWidgetAt(centre) == dialog);

    toast("You entered wrong staff pin");
    QCoreApplication::processEvents();
    ASSERT_EQ(overlay->visibleToasts().size(), 1);
    QWidget *box = overlay->visibleToasts().constFirst();
    QWidget *atCentre = topmostWidgetAt(centre);
    EXPECT_TRUE(atCentre == box || box->isAncestorOf(atCentre))
        << (atCentre ? atCentre->objectName().toStdString() : "nothing");
    // Centred over the dialog, not over the window under it, and the PIN field keeps the keys.
    EXPECT_LE((box->geometry().center() - centre).manhattanLength(), 2);
    EXPECT_EQ(QApplication::activeModalWidget(), dialog);
    EXPECT_EQ(dialog->focusWidget(), pin);
    EXPECT_FALSE(test::saveScreenComposite(&window, QStringLiteral("toast_over_dialog")).isEmpty());

    // Once the dialog is gone the next toast is over the window again.
    dialog->close();
    QCoreApplication::processEvents();
    toast("Stock moved to found", 3, true);
    QCoreApplication::processEvents();
    QWidget *next = overlay->visibleToasts().constLast();
    EXPECT_LE(qAbs(next->geometry().center().x() - window.geometry().center().x()), 1);
    delete overlay;
}

// A scanner types into the focused search field while toasts come and go: every key reaches the field, which keeps
// the focus, and its window stays the active one.
TEST(ToastOverlay, KeysTypedWhileAToastShowsAllReachTheFocusedField)
{
    QWidget window;
    window.resize(800, 600);
    auto *search = new QLineEdit(&window);
    (new QVBoxLayout(&window))->addWidget(search);
    auto *overlay = new ToastOverlay(&window);
    window.show();
    window.activateWindow();
    search->setFocus();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

    const QString code = QStringLiteral("5069900005001");
    for (qsizetype i = 0; i < code.size(); ++i) {
        if (i == 3)
            toast("No product found");
        if (i == 8)
            toast("Added to cart", 3, true);
        // Sent where the system sends keys: to the window that has the focus now.
        QWindow *focused = QGuiApplication::focusWindow();
        ASSERT_NE(focused, nullptr);
        QTest::keyClick(focused, Qt::Key(Qt::Key_0 + code.at(i).digitValue()), Qt::NoModifier);
    }
    EXPECT_EQ(overlay->visibleToasts().size(), 2);
    EXPECT_EQ(search->text(), code);
    EXPECT_EQ(QApplication::focusWidget(), search);
    EXPECT_EQ(QApplication::activeWindow(), &window);
    delete overlay;
}

// Toasts do not pile up: the same words again are one box shown anew, and more boxes than the window holds push
// the oldest out.
TEST(ToastOverlay, RepeatedWordsAreOneBoxAndTheStackNeverOutgrowsTheWindow)
{
    QWidget window;
    window.resize(800, 400);
    auto *overlay = new ToastOverlay(&window);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    for (int i = 0; i < 5; ++i)
        showCustomToast({CustomToastType::error, "No product found"}, std::chrono::milliseconds(1000 + i));
    ASSERT_EQ(overlay->visibleToasts().size(), 1);
    EXPECT_EQ(overlay->visibleToasts().constFirst()->findChild<QTimer *>("toastTimer")->interval(), 1004);
    // The same words as a success are another toast.
    showCustomToast({CustomToastType::success, "No product found"}, std::chrono::milliseconds(1000));
    EXPECT_EQ(overlay->visibleToasts().size(), 2);

    for (int i = 0; i < 12; ++i)
        toast(QStringLiteral("Line %1 could not be priced").arg(i));
    const QList<QWidget *> boxes = overlay->visibleToasts();
    ASSERT_FALSE(boxes.isEmpty());
    EXPECT_LT(boxes.size(), 14);
    EXPECT_EQ(boxes.constLast()->findChild<QLabel *>("toastMessage")->text(), "Line 11 could not be priced");
    const QRect shown(window.mapToGlobal(QPoint(0, 0)), window.size());
    for (QWidget *box : boxes)
        EXPECT_TRUE(shown.contains(box->geometry())) << box->geometry().y();
    delete overlay;
}
