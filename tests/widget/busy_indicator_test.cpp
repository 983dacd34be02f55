// The busy animation and the loading content: size, colour, the waiting text 20 below, turning only while shown.

#include "widget/busy_indicator.h"

#include "support/run_task.h"
#include "widget/app_theme.h"

#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

namespace pos::test {
namespace {

// Shows the loading content at a fixed size, then checks its layout, its colour and that the
// animation follows visibility.
TEST(BusyIndicatorTest, FourDotsTurnInThePrimaryColourOverTheWaitingText)
{
    LoadingContent content;
    content.resize(600, 400);
    content.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&content));
    auto *indicator = content.findChild<BusyIndicator *>();
    auto *text = content.findChild<QLabel *>(QStringLiteral("loadingText"));
    ASSERT_NE(indicator, nullptr);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text(), QStringLiteral("Please be patient, We're on it!"));
    EXPECT_EQ(indicator->size(), QSize(40, 40));
    EXPECT_EQ(indicator->color(), QColor::fromRgba(kAppSeedColor));
    // QRect's bottom() is top + height - 1, so the extra 1 is taken off to get the real gap of 20.
    EXPECT_EQ(text->geometry().top() - indicator->geometry().bottom() - 1, 20);
    EXPECT_NEAR(indicator->geometry().center().x(), content.width() / 2.0, 1);
    const int before = indicator->angle();
    // The angle changes only while events run, so the test waits for a change instead of a fixed
    // time.
    ASSERT_TRUE(waitUntil([&] { return indicator->angle() != before; }));
    content.hide();
    EXPECT_FALSE(indicator->isSpinning());
}

} // namespace
} // namespace pos::test
