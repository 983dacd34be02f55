/*
 * Checks the expanding tile and the side drawer against the real clock, sampling their animations
 * on the way as well as at the end. Tile tests work on a TileScreen, where the tiles share one
 * state store and a builder counts how often a body is made, which shows when a body is built or
 * kept. Drawer tests compare geometry, colours and the sliding highlight with fixed numbers. Lower
 * time limits sit a little under the nominal durations, and waits are capped at one second. The
 * last test puts both widgets in one window and saves a picture.
 */
#include "widget/drawer/custome_expansion_tile.h"
#include "widget/drawer/fan_side_drawer.h"
#include "widget/drawer/page_state_store.h"

#include "support/run_task.h"
#include "support/screenshot.h"
#include "widget/app_theme.h"
#include "widget/tiles/tile_icons.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>

namespace pos::test {
namespace {

using namespace std::chrono_literals;

// A screen with its state store and a list of tiles; the builder counts how often a body is built.
struct TileScreen
{
    QWidget screen;
    // Store and layout are children of the screen, which deletes them. The screen must stay
    // declared first, because members are initialised in that order and both need it.
    PageStateStore *store = new PageStateStore(&screen);
    QVBoxLayout *list = new QVBoxLayout(&screen);
    // Stays 0 as long as no tile has been opened, since a closed tile does not build its body.
    int builds = 0;

    CustomeExpansionTile *addTile(const QString &key)
    {
        // The tile's parent is the screen that also holds the store, which is how it finds its
        // remembered flag. The builder captures this object, so a tile must not outlive it.
        auto *tile = new CustomeExpansionTile(
            key, QStringLiteral("<b>SN-") + key + QStringLiteral("</b>"), QStringLiteral("Batch history"),
            [this](QWidget *parent) {
                ++builds;
                QList<QWidget *> rows;
                for (int i = 0; i < 3; ++i) {
                    auto *row = new QLabel(QStringLiteral("History entry %1").arg(i), parent);
                    // Three rows of 30 give the 90 that the tests expect for a fully open body.
                    row->setFixedHeight(30);
                    rows.append(row);
                }
                return rows;
            },
            new QPushButton(QStringLiteral("Print")), &screen);
        list->addWidget(tile);
        return tile;
    }
};

int visibleBodyHeight(const CustomeExpansionTile *tile)
{
    // Reads the height the body asks for, not the one it was last laid out with, so the result
    // does not depend on a layout pass.
    return tile->findChild<QWidget *>(QStringLiteral("expansionTileBody"))->sizeHint().height();
}

TEST(CustomeExpansionTile, OpensClosedThenExpandsOver200ms)
{
    TileScreen s;
    CustomeExpansionTile *tile = s.addTile("A0");
    s.screen.resize(600, 400);
    s.screen.show();
    EXPECT_FALSE(tile->isExpanded());
    EXPECT_EQ(tile->toggleButton()->text(), QStringLiteral("Expand"));
    EXPECT_TRUE(tile->bodyChildren().isEmpty());
    EXPECT_EQ(s.builds, 0);
    EXPECT_EQ(visibleBodyHeight(tile), 0);

    QElapsedTimer clock;
    // Started before the click, so the time measured at the end covers the whole animation.
    clock.start();
    QTest::mouseClick(tile->toggleButton(), Qt::LeftButton);
    // The label changes at once; the body grows over the animation.
    EXPECT_EQ(tile->toggleButton()->text(), QStringLiteral("Collapse"));
    EXPECT_TRUE(tile->isExpanded());
    EXPECT_EQ(tile->bodyChildren().size(), 3);
    EXPECT_LT(tile->animationValue(), 1.0);
    // Waits until the animation is well under way: near 0 the eased and the straight value are too
    // close together to compare.
    ASSERT_TRUE(waitUntil([&] { return tile->animationValue() > 0.2 && tile->animationValue() < 1.0; }, 1s));
    if (tile->animationValue() < 1.0) {
        EXPECT_LT(tile->heightFactor(), tile->animationValue()); // ease-in lags behind the straight value
        EXPECT_LT(visibleBodyHeight(tile), 90);
    }
    ASSERT_TRUE(waitUntil([&] { return tile->animationValue() >= 1.0; }, 1s));
    // 180 instead of the nominal 200 leaves room for coarse timers.
    EXPECT_GE(clock.elapsed(), 180);
    EXPECT_DOUBLE_EQ(tile->heightFactor(), 1.0);
    EXPECT_EQ(visibleBodyHeight(tile), 90);
    // The body is built once at the start and reused for every step of the animation.
    EXPECT_EQ(s.builds, 1);
    EXPECT_TRUE(s.store->read("A0").toBool());
}

TEST(CustomeExpansionTile, OnlyTheButtonToggles)
{
    TileScreen s;
    CustomeExpansionTile *tile = s.addTile("A0");
    s.screen.resize(600, 400);
    s.screen.show();
    auto *title = tile->findChild<QLabel *>(QStringLiteral("expansionTileTitle"));
    QTest::mouseClick(title, Qt::LeftButton);
    // Hits the tile itself near its top left corner, away from the button.
    QTest::mouseClick(tile, Qt::LeftButton, {}, QPoint(5, 10));
    EXPECT_FALSE(tile->isExpanded());
    EXPECT_EQ(tile->toggleButton()->text(), QStringLiteral("Expand"));
}

TEST(CustomeExpansionTile, ClosingKeepsTheBodyUntilTheAnimationEnds)
{
    TileScreen s;
    CustomeExpansionTile *tile = s.addTile("A0");
    s.screen.show();
    tile->toggle();
    ASSERT_TRUE(waitUntil([&] { return tile->animationValue() >= 1.0; }, 1s));

    QTest::mouseClick(tile->toggleButton(), Qt::LeftButton);
    EXPECT_EQ(tile->toggleButton()->text(), QStringLiteral("Expand"));
    // The label changes with the click, but the rows must stay while they slide out of sight,
    // otherwise the tile would shrink around an empty body.
    EXPECT_EQ(tile->bodyChildren().size(), 3);
    ASSERT_TRUE(waitUntil([&] { return tile->animationValue() < 1.0 && tile->animationValue() > 0.0; }, 1s));
    if (tile->animationValue() > 0.0) {
        EXPECT_EQ(tile->bodyChildren().size(), 3);
    }
    // The rows disappear only once the value has reached 0, as the next check confirms.
    ASSERT_TRUE(waitUntil([&] { return tile->bodyChildren().isEmpty(); }, 1s));
    EXPECT_DOUBLE_EQ(tile->animationValue(), 0.0);
    EXPECT_EQ(visibleBodyHeight(tile), 0);
    EXPECT_FALSE(s.store->read("A0").toBool());
}

TEST(CustomeExpansionTile, TileRemovedWhileClosingDoesNotRebuild)
{
    TileScreen s;
    CustomeExpansionTile *tile = s.addTile("A0");
    s.screen.show();
    tile->toggle();
    ASSERT_TRUE(waitUntil([&] { return tile->animationValue() >= 1.0; }, 1s));
    tile->toggle();
    // Makes sure the closing animation is really running when the tile is deleted.
    ASSERT_TRUE(waitUntil([&] { return tile->animationValue() < 0.8; }, 1s));
    QPointer<CustomeExpansionTile> guard(tile);
    delete tile;
    // Longer than the 200 ms animation, so a callback left over from the deleted tile would have
    // fired by now.
    QTest::qWait(300);
    EXPECT_TRUE(guard.isNull());
    EXPECT_EQ(s.builds, 1);
}

TEST(CustomeExpansionTile, KeysRememberTheirFlagsIndependently)
{
    TileScreen s;
    CustomeExpansionTile *first = s.addTile("SN10");
    CustomeExpansionTile *second = s.addTile("SN21");
    s.screen.show();
    first->toggle();
    EXPECT_TRUE(s.store->read("SN10").toBool());
    // A tile that was never toggled writes nothing, so the store has no entry at all for it, not
    // even a false one.
    EXPECT_FALSE(s.store->contains("SN21"));
    EXPECT_FALSE(second->isExpanded());

    // Rebuilt under the same keys (scrolled out and back): open at once, without animating, and closed as it was.
    delete first;
    delete second;
    // The store belongs to the screen, not to the tiles, so the flags outlive both deletions and
    // are picked up by the same keys.
    CustomeExpansionTile *again = s.addTile("SN10");
    CustomeExpansionTile *other = s.addTile("SN21");
    EXPECT_TRUE(again->isExpanded());
    EXPECT_EQ(again->toggleButton()->text(), QStringLiteral("Collapse"));
    // Read straight after construction with no event processing in between, so a value of 1.0
    // means the tile started open and did not animate.
    EXPECT_DOUBLE_EQ(again->animationValue(), 1.0);
    EXPECT_EQ(again->bodyChildren().size(), 3);
    EXPECT_FALSE(other->isExpanded());

    // Without a store, nothing is remembered and nothing fails.
    CustomeExpansionTile loose("SN10", "t", "s", {}, nullptr);
    // The key is the one stored as open above, yet the tile starts closed: without a parent there
    // is no store to read from.
    EXPECT_FALSE(loose.isExpanded());
    // This tile has an empty builder too, so toggling must also work with no body to build.
    loose.toggle();
    EXPECT_TRUE(loose.isExpanded());
}

TEST(CustomeExpansionTile, ColoursFollowTheAnimation)
{
    TileScreen s;
    CustomeExpansionTile *tile = s.addTile("A0");
    s.screen.show();
    const AppColorScheme &scheme = appColorScheme();
    EXPECT_EQ(tile->headerColor().rgb(), scheme.onSurface.rgb());
    EXPECT_EQ(tile->iconColor().rgb(), scheme.onSurfaceVariant.rgb());
    // The border fades through its alpha: fully transparent when closed, the divider colour when
    // open. That is why the open state is compared with rgba() and the other colours with rgb().
    EXPECT_EQ(tile->borderColor().alpha(), 0);
    tile->toggle();
    ASSERT_TRUE(waitUntil([&] { return tile->animationValue() >= 1.0; }, 1s));
    EXPECT_EQ(tile->headerColor().rgb(), scheme.primary.rgb());
    EXPECT_EQ(tile->iconColor().rgb(), scheme.primary.rgb());
    EXPECT_EQ(tile->borderColor().rgba(), scheme.divider.rgba());
    // Looks at the label's own palette, to show that the header colour reaches the widget and not
    // just the getter.
    EXPECT_EQ(
        tile->findChild<QLabel *>(QStringLiteral("expansionTileTitle"))->palette().color(QPalette::WindowText).rgb(),
        scheme.primary.rgb());
}

QList<DrawerMenuItem> menu(int count, bool ownIconAt2 = false)
{
    QList<DrawerMenuItem> items;
    for (int i = 0; i < count; ++i) {
        DrawerMenuItem item;
        item.icon = tileIcon(TileIcon::cartCheckout, Qt::black);
        item.label = QStringLiteral("Entry %1").arg(i);
        // Gives the third entry a widget of its own in place of the plain icon. With fewer than
        // three entries the flag has no effect.
        if (ownIconAt2 && i == 2) {
            item.iconWidget = [](QWidget *parent) {
                auto *badge = new QLabel(QStringLiteral("3"), parent);
                badge->setFixedSize(24, 24);
                badge->setStyleSheet(QStringLiteral("background: red; color: white;"));
                return badge;
            };
        }
        items.append(item);
    }
    return items;
}

TEST(FanSideDrawer, HighlightSitsAtIndexTimesHeightAndSlides)
{
    FanSideDrawer atZero(0, menu(5));
    EXPECT_EQ(atZero.highlightTop(), 0);
    FanSideDrawer atThree(3, menu(5));
    // Each entry is 60 high, so index 3 puts the highlight at 3 × 60 = 180. The drawer has not
    // been shown yet: the first position is set directly, without a slide.
    EXPECT_EQ(atThree.highlightTop(), 180);
    EXPECT_EQ(atThree.highlight()->size(), QSize(230, 60));

    atZero.resize(253, 600);
    atZero.show();
    QElapsedTimer clock;
    clock.start();
    atZero.setSelectedIndex(3);
    EXPECT_EQ(atZero.highlightAnimation()->duration(), 300);
    EXPECT_EQ(atZero.highlightAnimation()->easingCurve().type(), QEasingCurve::Linear);
    // On its way: between the two places for a while.
    ASSERT_TRUE(waitUntil([&] { return atZero.highlightTop() > 0 && atZero.highlightTop() < 180; }, 1s));
    ASSERT_TRUE(waitUntil([&] { return atZero.highlightTop() == 180; }, 1s));
    // 270 instead of the full 300 allows for timer steps.
    EXPECT_GE(clock.elapsed(), 270);
}

TEST(FanSideDrawer, PanelEntriesAndSelectionStyles)
{
    int tapped = -1;
    QList<DrawerMenuItem> items = menu(4, true);
    // Every handler copies its own index, so the value left in tapped names the entry that was
    // clicked; -1 means none was.
    for (int i = 0; i < items.size(); ++i)
        items[i].onTap = [&tapped, i] { tapped = i; };
    FanSideDrawerStyle style;
    style.padding = QMargins(0, 24, 0, 24);
    FanSideDrawer drawer(1, items, style);
    EXPECT_EQ(drawer.width(), 253);
    drawer.resize(253, 500);
    drawer.show();
    // Lets pending layout work run, since the positions below are read from the laid-out widgets.
    QApplication::processEvents();

    const QList<QWidget *> entries = drawer.entries();
    ASSERT_EQ(entries.size(), 4);
    for (int i = 0; i < entries.size(); ++i) {
        // Positions are relative to the entry's parent, so the padding of 24 does not show up and
        // the first entry starts at 0.
        EXPECT_EQ(entries[i]->geometry(), QRect(10, i * 60, 230, 60));
        auto *label = entries[i]->findChild<QLabel *>(QStringLiteral("drawerEntryLabel"));
        const bool selected = i == 1;
        EXPECT_EQ(label->font().weight(), selected ? QFont::Bold : QFont::Normal);
        EXPECT_EQ(label->palette().color(QPalette::WindowText), selected ? QColor(Qt::black) : QColor(Qt::white));
        EXPECT_EQ(label->font().pixelSize(), 14);
    }
    // Leading gaps: 46 without an own icon element, 29.21 with one.
    EXPECT_DOUBLE_EQ(drawer.leadingGap(items[0]), 46.0);
    EXPECT_NEAR(drawer.leadingGap(items[2]), 29.21, 1e-9);
    auto *plainIcon = entries[0]->findChild<QLabel *>(QStringLiteral("drawerEntryIcon"));
    auto *ownIcon = entries[2]->findChild<QLabel *>(QStringLiteral("drawerEntryOwnIcon"));
    ASSERT_TRUE(plainIcon && ownIcon);
    EXPECT_EQ(plainIcon->x(), 46);
    // Widget positions are whole pixels, so the gap of 29.21 ends up at 29.
    EXPECT_EQ(ownIcon->x(), 29);
    EXPECT_EQ(ownIcon->text(), QStringLiteral("3"));
    EXPECT_TRUE(ownIcon->pixmap().isNull()); // shown as given, never recoloured
    EXPECT_EQ(entries[2]->findChild<QLabel *>(QStringLiteral("drawerEntryIcon")), nullptr);
    // Selecting an entry restyles it, which must leave a widget supplied by the caller as it is.
    drawer.setSelectedIndex(2);
    EXPECT_TRUE(ownIcon->pixmap().isNull());
    EXPECT_EQ(ownIcon->text(), QStringLiteral("3"));

    // The icon is drawn in the entry's colour: white when not selected.
    const QImage icon = plainIcon->pixmap().toImage();
    // The source icon was made in black, so a single white pixel proves the recolouring. The alpha
    // limit skips the faint pixels at the edges.
    bool white = false;
    for (int y = 0; y < icon.height() && !white; ++y)
        for (int x = 0; x < icon.width() && !white; ++x)
            white = qAlpha(icon.pixel(x, y)) > 200 && QColor(icon.pixel(x, y)).rgb() == QColor(Qt::white).rgb();
    EXPECT_TRUE(white);

    // The point is relative to the entry and lies near the middle of its 230 × 60 area.
    QTest::mouseClick(entries[3], Qt::LeftButton, {}, QPoint(120, 30));
    EXPECT_EQ(tapped, 3);
}

TEST(ExpansionTileAndDrawer, Screenshot)
{
    QWidget window;
    // The rule names the object, so the background applies to this window and does not spread to
    // the widgets inside it.
    window.setStyleSheet(QStringLiteral("QWidget#shell { background: #F5F5F5; }"));
    window.setObjectName(QStringLiteral("shell"));
    auto *row = new QHBoxLayout(&window);
    row->setContentsMargins(0, 0, 0, 0);
    auto *menuPanel = new QWidget(&window);
    menuPanel->setObjectName(QStringLiteral("menuPanel"));
    menuPanel->setStyleSheet(QStringLiteral("QWidget#menuPanel { background: #0D47A1; }"));
    auto *menuLayout = new QVBoxLayout(menuPanel);
    menuLayout->setContentsMargins(0, 0, 0, 0);
    QList<DrawerMenuItem> items;
    const QStringList labels = {"Dashboard", "Customer", "Supplier",      "Inventory",
                                "Users",     "Reports",  "Notifications", "Settings"};
    for (const QString &label : labels) {
        DrawerMenuItem item;
        item.icon = tileIcon(TileIcon::cartCheckout, Qt::black);
        item.label = label;
        items.append(item);
    }
    FanSideDrawerStyle style;
    style.padding = QMargins(0, 24, 0, 24);
    menuLayout->addWidget(new FanSideDrawer(3, items, style, menuPanel));
    row->addWidget(menuPanel);

    auto *content = new QWidget(&window);
    auto *store = new PageStateStore(content);
    // Written before the tiles are made, because a tile reads its flag when it is created. SN-1001
    // therefore appears open in the picture without a click.
    store->write(QStringLiteral("SN-1001"), true);
    auto *list = new QVBoxLayout(content);
    for (const QString &key : {QStringLiteral("SN-1000"), QStringLiteral("SN-1001"), QStringLiteral("SN-1002")}) {
        list->addWidget(new CustomeExpansionTile(
            key, QStringLiteral("<b>") + key + QStringLiteral("</b>"), QStringLiteral("Refurbished handset"),
            [](QWidget *parent) {
                QList<QWidget *> rows;
                for (const char *text : {"Purchased from supplier", "Labelled", "Sold"})
                    rows.append(new QLabel(QStringLiteral("      ") + text, parent));
                return rows;
            },
            new QPushButton(QStringLiteral("Print")), content));
    }
    list->addStretch(1);
    row->addWidget(content, 1);
    window.resize(1280, 720);
    window.show();
    // Gives layout and painting a chance to finish before the picture is taken.
    QApplication::processEvents();
    // An empty result from the helper counts as a failure, so the test does more than draw the
    // window.
    EXPECT_FALSE(saveScreenshot(&window, QStringLiteral("expansion_tile_and_drawer")).isEmpty());
}

} // namespace
} // namespace pos::test
