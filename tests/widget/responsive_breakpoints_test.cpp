/*
 * Checks how a window width is placed in one of seven named bands and how comparisons with a band
 * use its first and last width. The widths tried lie on both sides of the band edges, so an edge
 * moved by one pixel fails. The last test takes the width from a widget's window instead of a
 * number.
 */
#include "widget/responsive_breakpoints.h"

#include <QWidget>

#include <gtest/gtest.h>

#include <stdexcept>

namespace pos {
namespace {

struct BandCase
{
    int width;
    QString band;
};

TEST(ResponsiveBreakpoints, EachWidthFallsInTheBandHoldingIt)
{
    const BandCase cases[] = {
        {0, MOBILE_SMALL}, {575, MOBILE_SMALL}, {576, MOBILE_MEDIUM},  {740, MOBILE_MEDIUM},    {741, TABLET},
        {991, TABLET},     {992, LAPTOP},       {1199, LAPTOP},        {1200, LAPTOP_LARGE},    {1439, LAPTOP_LARGE},
        {1440, DESKTOP},   {1919, DESKTOP},     {1920, DESKTOP_LARGE}, {100000, DESKTOP_LARGE},
    };
    for (const BandCase &c : cases) {
        const ResponsiveBreakpoints bands(c.width);
        EXPECT_EQ(bands.breakpoint().name, c.band) << c.width;
        EXPECT_TRUE(bands.equals(c.band)) << c.width;
    }
}

TEST(ResponsiveBreakpoints, SevenbandsCoverEveryWidthWithoutGaps)
{
    const QList<Breakpoint> &bands = responsiveBreakpoints();
    ASSERT_EQ(bands.size(), 7);
    EXPECT_EQ(bands.first().start, 0);
    // A band has to begin one past the end of the band before it: 740 is followed by 741. A gap or
    // an overlap both break this equality.
    for (qsizetype i = 1; i < bands.size(); ++i)
        EXPECT_EQ(bands[i].start, bands[i - 1].end + 1) << bands[i].name.toStdString();
}

TEST(ResponsiveBreakpoints, SmallerLargerAndBetweenUseTheBandEnds)
{
    // 740 is the last narrow width: the redirect sends it to the unsupported page.
    EXPECT_TRUE(ResponsiveBreakpoints(740).smallerThan(TABLET));
    EXPECT_FALSE(ResponsiveBreakpoints(741).smallerThan(TABLET));
    EXPECT_FALSE(ResponsiveBreakpoints(991).largerThan(TABLET));
    // Larger counts from the band's last width, so 991 is still inside TABLET and 992 is the first
    // width beyond it.
    EXPECT_TRUE(ResponsiveBreakpoints(992).largerThan(TABLET));
    EXPECT_FALSE(ResponsiveBreakpoints(1000000).largerThan(DESKTOP_LARGE));

    EXPECT_FALSE(ResponsiveBreakpoints(740).between(TABLET, LAPTOP));
    // Both bands belong to the range: it runs from TABLET's start at 741 to LAPTOP's end at 1199.
    EXPECT_TRUE(ResponsiveBreakpoints(741).between(TABLET, LAPTOP));
    EXPECT_TRUE(ResponsiveBreakpoints(1199).between(TABLET, LAPTOP));
    EXPECT_FALSE(ResponsiveBreakpoints(1200).between(TABLET, LAPTOP));
    // A reversed pair holds no width.
    EXPECT_FALSE(ResponsiveBreakpoints(1000).between(LAPTOP, TABLET));

    EXPECT_TRUE(ResponsiveBreakpoints(740).isMobile());
    EXPECT_TRUE(ResponsiveBreakpoints(741).isTablet());
    EXPECT_TRUE(ResponsiveBreakpoints(992).isDesktop());
}

TEST(ResponsiveBreakpoints, AnUnknownBandNameThrows)
{
    EXPECT_THROW(ResponsiveBreakpoints(800).smallerThan(QStringLiteral("PHABLET")), std::invalid_argument);
}

TEST(ResponsiveBreakpoints, OfAWidgetReadsItsWindowWidth)
{
    QWidget window;
    window.resize(741, 500);
    auto *child = new QWidget(&window);
    // At 100 wide the child alone would be MOBILE_SMALL, so TABLET can only come from the window's
    // 741.
    child->resize(100, 100);
    EXPECT_EQ(ResponsiveBreakpoints::of(child).breakpoint().name, TABLET);
    window.resize(740, 500);
    EXPECT_TRUE(ResponsiveBreakpoints::of(child).smallerThan(TABLET));
}

} // namespace
} // namespace pos
