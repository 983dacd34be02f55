// The side bar that folds to its icons.

#include "widget/controls/collapsible_side_bar.h"

#include "support/log_capture.h"

#include <QApplication>
#include <QKeySequence>
#include <QSignalSpy>
#include <QStyle>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace pos {
namespace {

TEST(CollapsibleSideBar, ReportsTappedItemsAndFoldsToItsIconsAndBack)
{
    const QIcon icon = QApplication::style()->standardIcon(QStyle::SP_DirIcon);
    CollapsibleSideBar bar(
        {{icon, QStringLiteral("About")}, {icon, QStringLiteral("Stores")}, {icon, QStringLiteral("Exit")}});
    bar.show();
    // The spy must be connected before the clicks. It keeps one argument list per signal, so
    // tapped[0][0] is the index sent by the first click.
    QSignalSpy tapped(&bar, &CollapsibleSideBar::itemTapped);
    QTest::mouseClick(bar.button(1), Qt::LeftButton);
    QTest::mouseClick(bar.button(2), Qt::LeftButton);
    ASSERT_EQ(tapped.count(), 2);
    EXPECT_EQ(tapped[0][0].toInt(), 1);
    EXPECT_EQ(tapped[1][0].toInt(), 2);
    EXPECT_EQ(bar.selectedIndex(), -1) << "the owner decides what is selected";
    bar.setSelectedIndex(1);
    // Selection is exposed as a dynamic property on each button, so moving it must set one and
    // leave the others false.
    EXPECT_TRUE(bar.button(1)->property("selected").toBool());
    EXPECT_FALSE(bar.button(0)->property("selected").toBool());

    EXPECT_EQ(bar.button(0)->text(), QStringLiteral("About"));
    EXPECT_EQ(bar.width(), CollapsibleSideBar::kExpandedWidth);
    // Started before the first toggle so that it sees both clicks, folding and unfolding, which
    // gives the count of 2 below.
    test::LogCapture log("default", test::LogCapture::EveryLine);
    QTest::mouseClick(bar.toggleButton(), Qt::LeftButton);
    EXPECT_TRUE(bar.isCollapsed());
    EXPECT_EQ(bar.width(), CollapsibleSideBar::kCollapsedWidth);
    // When folded, the label leaves the button and stays readable as its tooltip.
    EXPECT_TRUE(bar.button(0)->text().isEmpty());
    EXPECT_EQ(bar.button(0)->toolTip(), QStringLiteral("About"));
    QTest::mouseClick(bar.toggleButton(), Qt::LeftButton);
    EXPECT_FALSE(bar.isCollapsed());
    EXPECT_EQ(bar.button(2)->text(), QStringLiteral("Exit"));
    EXPECT_EQ(log.lines().count(QStringLiteral("Toggle Initialted !")), 2);
}

TEST(CollapsibleSideBar, ShowsAnAmpersandInALabelAndMakesNoShortcutOfIt)
{
    const QIcon icon = QApplication::style()->standardIcon(QStyle::SP_DirIcon);
    CollapsibleSideBar bar({{icon, QStringLiteral("Users & Permissions")}});
    bar.show();
    // In button text a lone & turns the next character into an Alt shortcut, while && draws one &
    // and makes none. The tooltip must keep the single & of the label as given.
    EXPECT_TRUE(QKeySequence::mnemonic(bar.button(0)->text()).isEmpty());
    EXPECT_EQ(bar.button(0)->toolTip(), QStringLiteral("Users & Permissions"));
}

} // namespace
} // namespace pos
