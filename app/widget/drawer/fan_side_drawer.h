#pragma once

// The menu column of the terminal shell: the entries top to bottom, with a rounded highlight behind the selected
// one that slides to a newly selected entry.

#include "widget/drawer/drawer_menu_item.h"

#include <QColor>
#include <QFont>
#include <QList>
#include <QMargins>
#include <QWidget>

#include <optional>

class QPropertyAnimation;
class QScrollArea;

namespace pos {

struct FanSideDrawerStyle
{
    QColor selectedColor = Qt::black;
    QColor unselectedColor = Qt::white;
    QColor highlightColor = Qt::white;
    int itemWidth = 230;
    int itemHeight = 60;
    int animationDurationMs = 300;
    int borderRadius = 40;
    // Kept free around the whole drawer.
    QMargins padding;
    // None: the widget's font at size 14.
    std::optional<QFont> labelStyle;
};

class FanSideDrawer : public QWidget
{
public:
    FanSideDrawer(int selectedIndex, QList<DrawerMenuItem> items, FanSideDrawerStyle style = FanSideDrawerStyle(),
                  QWidget *parent = nullptr);

    int selectedIndex() const { return m_selectedIndex; }
    // Moves the highlight to the entry over the animation duration, in a straight, even movement.
    void setSelectedIndex(int index);

    const FanSideDrawerStyle &style() const { return m_style; }
    const QList<DrawerMenuItem> &items() const { return m_items; }
    // Where the highlight's top edge stands now, and where it is heading.
    int highlightTop() const;
    int highlightTargetTop() const { return m_selectedIndex * m_itemHeight; }
    // The entries' height now: the style's, or less (down to kMinItemHeight) when the drawer is too short to show
    // them all.
    int itemHeight() const { return m_itemHeight; }
    static constexpr int kMinItemHeight = 40;
    QWidget *highlight() const { return m_highlight; }
    QPropertyAnimation *highlightAnimation() const { return m_animation; }
    // The leading gap of an entry: 0.2 of the entry width, 0.127 when the entry brings its own icon element.
    double leadingGap(const DrawerMenuItem &item) const;
    QList<QWidget *> entries() const { return m_entries; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void applySelection();
    void placeEntries();

    int m_selectedIndex;
    QList<DrawerMenuItem> m_items;
    FanSideDrawerStyle m_style;
    QScrollArea *m_scroll = nullptr;
    QWidget *m_highlight = nullptr;
    QPropertyAnimation *m_animation = nullptr;
    QList<QWidget *> m_entries;
    QWidget *m_column = nullptr;
    int m_itemHeight = 0;
};

} // namespace pos
