#include "support/recording_toast_sink.h"
#include "widget/toast_overlay.h"

#include <QLabel>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using namespace pos;

TEST(ToastOverlay, ShowsSuccessAndErrorBoxesForTheirDurationAboveTheWindow)
{
    QWidget window;
    window.resize(1280, 720);
    auto *overlay = new ToastOverlay(&window);
    window.show();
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
