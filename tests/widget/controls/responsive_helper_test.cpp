/*
 * Checks how ResponsiveHelper turns a window width into dialog and panel widths, and when the
 * mobile layout is chosen. One table runs four width rules in their integer form, with values on
 * both sides of several band edges. The widget forms follow: a small child must give the result of
 * the window around it, again after that window is resized.
 */
#include "widget/controls/responsive_helper.h"

#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace pos::test {
namespace {

struct WidthCase
{
    const char *rule;
    std::function<double(int)> width;
    int windowWidth;
    double expected; // ResponsiveHelper::unbounded for no bound
};

TEST(ResponsiveHelperTest, WidthRulesFollowTheWindowsBand)
{
    const auto till = [](int w) { return ResponsiveHelper::tillConfigAlertDialogWidth(w); };
    const auto batch = [](int w) { return ResponsiveHelper::batchSelectorForSalesAlertDialogWidth(w); };
    const auto product = [](int w) { return ResponsiveHelper::productCreateUI(w); };
    const auto payment = [](int w) { return ResponsiveHelper::cartPaymentUI(w); };
    const double none = ResponsiveHelper::unbounded;
    // Neighbouring widths pin the band edges: 991 still gives 0.7 of the window (693.7) while 992
    // gives half of it (496), and 1439 gives 0.35 while 1440 gives 0.3.
    const std::vector<WidthCase> cases = {
        {"till LAPTOP", till, 1000, 500},
        {"till DESKTOP", till, 1500, 450},
        {"till MOBILE_MEDIUM", till, 700, 525},
        {"till TABLET first", till, 741, 741 * 0.7},
        {"till below TABLET", till, 740, 740 * 0.75},
        {"till LAPTOP_LARGE last", till, 1439, 1439 * 0.35},
        {"till above LAPTOP_LARGE", till, 1440, 1440 * 0.3},
        {"till LAPTOP first", till, 992, 496},
        {"till TABLET last", till, 991, 991 * 0.7},
        {"batch LAPTOP_LARGE", batch, 1300, 845},
        {"batch DESKTOP_LARGE", batch, 2000, 1100},
        {"batch TABLET", batch, 800, 640},
        {"batch MOBILE_SMALL", batch, 500, 450},
        {"batch LAPTOP", batch, 1000, 750},
        {"product DESKTOP_LARGE", product, 2000, 1400},
        {"product DESKTOP", product, 1500, none},
        {"product LAPTOP", product, 1000, none},
        {"payment DESKTOP", payment, 1500, 1200},
        {"payment DESKTOP_LARGE", payment, 2000, 1400},
        {"payment LAPTOP_LARGE", payment, 1200, none},
        {"payment MOBILE_SMALL", payment, 400, none},
    };
    for (const WidthCase &row : cases) {
        SCOPED_TRACE(row.rule);
        const double width = row.width(row.windowWidth);
        // An unbounded result is recognised through the helper's own predicate, so the table
        // doesn't depend on how that value is represented.
        if (ResponsiveHelper::isUnbounded(row.expected))
            EXPECT_TRUE(ResponsiveHelper::isUnbounded(width)) << width;
        else
            EXPECT_DOUBLE_EQ(width, row.expected);
    }
}

TEST(ResponsiveHelperTest, RulesReadTheWidthOfTheContextsWindow)
{
    QWidget window;
    window.resize(1000, 700);
    // The child is only 100 wide, so the 500 expected below has to come from half of the window's
    // 1000.
    auto *inner = new QWidget(&window);
    inner->resize(100, 100);
    EXPECT_DOUBLE_EQ(ResponsiveHelper::tillConfigAlertDialogWidth(inner), 500);
    EXPECT_TRUE(ResponsiveHelper::isUnbounded(ResponsiveHelper::cartPaymentUI(inner)));
    window.resize(1500, 700);
    EXPECT_DOUBLE_EQ(ResponsiveHelper::cartPaymentUI(inner), 1200);
    EXPECT_EQ(ResponsiveHelper::toPixels(ResponsiveHelper::cartPaymentUI(inner)), 1200);
    // As a maximum width, QWIDGETSIZE_MAX is Qt's way of saying there is no limit.
    EXPECT_EQ(ResponsiveHelper::toPixels(ResponsiveHelper::unbounded), QWIDGETSIZE_MAX);
}

TEST(ResponsiveHelperTest, MobileLayoutWhenTheShorterSideIsUnder600)
{
    // The limit is exclusive and ignores orientation: 599 counts as mobile whether it is the
    // height or the width, and 600 does not.
    EXPECT_TRUE(useMobileLayout(QSize(1280, 599)));
    EXPECT_FALSE(useMobileLayout(QSize(1280, 600)));
    EXPECT_TRUE(useMobileLayout(QSize(599, 1280)));
    EXPECT_FALSE(useMobileLayout(QSize(600, 600)));

    QWidget window;
    window.resize(1280, 599);
    auto *inner = new QWidget(&window);
    EXPECT_TRUE(useMobileLayout(inner));
    window.resize(1280, 720);
    EXPECT_FALSE(useMobileLayout(inner));
}

} // namespace
} // namespace pos::test
