// The menu tile and the action tile that can be shown locked.

#include "widget/tiles/gradient_card.h"
#include "widget/tiles/user_action_card.h"

#include "support/recording_toast_sink.h"

#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

namespace pos {
namespace {

TEST(UserActionCard, ALockedTileNeverActsAndSaysAccessDeniedAtEveryTap)
{
    test::RecordingToastSink toasts;
    int runs = 0;
    // The last argument is what locks the tile. The action is still handed over, so runs staying
    // at 0 shows that the tile holds it back.
    UserActionCard locked(
        QStringLiteral("PURCHASE\nRETURN"), [&] { ++runs; }, false);
    locked.show();
    // Three clicks, near two opposite corners and in the middle, plus the space key below make
    // four attempts, hence four equal toasts.
    for (QPoint at : {QPoint(5, 5), QPoint(100, 75), QPoint(195, 145)})
        QTest::mouseClick(&locked, Qt::LeftButton, {}, at);
    QTest::keyClick(&locked, Qt::Key_Space);
    EXPECT_EQ(runs, 0);
    EXPECT_EQ(toasts.messages(), QStringList(4, QStringLiteral("Access denied")));
    EXPECT_EQ(toasts.shown().first().toast.type, CustomToastType::error);
    // The lock stands 15 from the top and right edges; the title is greyed; the tile keeps its size.
    EXPECT_EQ(locked.lockRect().top(), 15);
    // QRect::right() is the last column inside the rectangle, left + width - 1, which is where the
    // extra 1 comes from.
    EXPECT_EQ(locked.lockRect().right(), locked.width() - 15 - 1);
    EXPECT_TRUE(locked.titleLabel()->styleSheet().contains(QStringLiteral("26%")));
    EXPECT_EQ(locked.size(), QSize(GradientCard::kWidth, GradientCard::kHeight));
    // Something is drawn where the lock goes.
    const QImage image = locked.grab().toImage();
    const QRect lock = locked.lockRect();
    // One pixel darker than grey 120 is enough as proof of drawing, so both loops stop at the
    // first one found.
    bool drawn = false;
    for (int x = lock.left(); x <= lock.right() && !drawn; ++x)
        for (int y = lock.top(); y <= lock.bottom() && !drawn; ++y)
            drawn = qGray(image.pixel(x, y)) < 120;
    EXPECT_TRUE(drawn);
}

TEST(UserActionCard, AnEnabledTileRunsItsActionOnTheWholeCardWithoutALock)
{
    test::RecordingToastSink toasts;
    int runs = 0;
    UserActionCard enabled(
        QStringLiteral("SALES"), [&] { ++runs; }, true);
    enabled.show();
    QTest::mouseClick(&enabled, Qt::LeftButton, {}, QPoint(3, 3));
    QTest::mouseClick(&enabled, Qt::LeftButton, {}, QPoint(100, 75));
    EXPECT_EQ(runs, 2);
    EXPECT_TRUE(toasts.messages().isEmpty());
    EXPECT_FALSE(enabled.titleLabel()->styleSheet().contains(QStringLiteral("26%")));
    const QImage image = enabled.grab().toImage();
    // The same rectangle is searched as in the locked case, and here every pixel must be lighter
    // than 120. This also shows that the card's own background is not dark enough to pass for a
    // lock. ASSERT_GT ends the test at the first dark pixel.
    const QRect lock = enabled.lockRect();
    for (int x = lock.left(); x <= lock.right(); ++x)
        for (int y = lock.top(); y <= lock.bottom(); ++y)
            ASSERT_GT(qGray(image.pixel(x, y)), 120) << "no lock on an enabled tile";
}

} // namespace
} // namespace pos
