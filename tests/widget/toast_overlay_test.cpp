#include "support/recording_toast_sink.h"
#include "widget/toast_overlay.h"

#include <QLabel>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using namespace pos;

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
    EXPECT_EQ(overlay->geometry(), window.rect());

    // A screen added later does not cover the notices.
    auto *screen = new QWidget(&window);
    screen->show();
    QCoreApplication::processEvents();
    EXPECT_EQ(window.children().last(), overlay);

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
    EXPECT_GE(box->geometry().left(), 50);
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
    EXPECT_LE(overlay->height(), available.height());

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
