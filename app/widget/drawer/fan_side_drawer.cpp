/*
 * Builds a vertical menu whose entries are placed by arithmetic rather than by a layout: entry i
 * stands at i times the current item height, and the highlight's target uses the same product. The
 * constructor creates the scrolled column, the highlight and the entries, then resizeEvent may
 * lower the item height and has placeEntries move everything to match. A new selection slides the
 * highlight from wherever it stands, while applySelection recolours icons and labels, which it
 * finds by object name. Taps go straight from an entry to its callback; the selection itself
 * changes through setSelectedIndex.
 */
#include "widget/drawer/fan_side_drawer.h"

#include "widget/tiles/app_section_card.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPropertyAnimation>
#include <QResizeEvent>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <exception>

namespace pos {

namespace {

// The rounded shape behind the selected entry. It is moved from outside and paints its whole
// rectangle, so its geometry alone decides what is seen.
class Highlight : public QWidget
{
public:
    Highlight(QColor color, int radius, QWidget *parent)
        : QWidget(parent)
        , m_color(color)
        , m_radius(radius)
    {
        // The shape is decoration: mouse events pass it by, so it cannot take a tap meant for an
        // entry.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_color);
        painter.drawRoundedRect(QRectF(rect()), m_radius, m_radius);
    }

private:
    QColor m_color;
    int m_radius;
};

// One entry's tap area: runs the entry's callback on a left-button tap; a faint rounded wash while pressed.
class DrawerEntry : public QWidget
{
public:
    DrawerEntry(std::function<void()> onTap, int radius, QWidget *parent)
        : QWidget(parent)
        , m_onTap(std::move(onTap))
        , m_radius(radius)
    {
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void mousePressEvent(QMouseEvent *event) override
    {
        if (event->button() != Qt::LeftButton)
            return QWidget::mousePressEvent(event);
        m_pressed = true;
        update();
    }

    void mouseReleaseEvent(QMouseEvent *event) override
    {
        // A release counts when the press began on this entry; any other goes to the base class,
        // which leaves the event to the parent.
        if (event->button() != Qt::LeftButton || !m_pressed)
            return QWidget::mouseReleaseEvent(event);
        m_pressed = false;
        update();
        // Letting go outside the entry cancels the tap. The pressed look has already been cleared
        // by then.
        if (!rect().contains(event->position().toPoint()) || !m_onTap)
            return;
        // The callback runs inside Qt's event delivery, which exceptions must not cross, so they
        // end here as a log line.
        try {
            m_onTap();
        } catch (const std::exception &error) {
            qDebug() << "Drawer entry:" << error.what();
        }
    }

    void paintEvent(QPaintEvent *) override
    {
        if (!m_pressed)
            return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(128, 128, 128, 40));
        painter.drawRoundedRect(QRectF(rect()), m_radius, m_radius);
    }

private:
    std::function<void()> m_onTap;
    int m_radius;
    bool m_pressed = false;
};

} // namespace

FanSideDrawer::FanSideDrawer(int selectedIndex, QList<DrawerMenuItem> items, FanSideDrawerStyle style, QWidget *parent)
    : QWidget(parent)
    , m_selectedIndex(selectedIndex)
    , m_items(std::move(items))
    , m_style(std::move(style))
    , m_itemHeight(m_style.itemHeight)
{
    setObjectName(QStringLiteral("fanSideDrawer"));
    // Settled once here, so applySelection can dereference labelStyle without a check.
    if (!m_style.labelStyle) {
        QFont label = font();
        label.setPixelSize(14);
        m_style.labelStyle = label;
    }
    // The panel is a tenth wider than an entry: at 230 it is 253, which holds the column's 10 +
    // 230 = 240.
    const int panelWidth = int(std::lround(1.1 * m_style.itemWidth));
    setFixedWidth(panelWidth + m_style.padding.left() + m_style.padding.right());
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(m_style.padding);
    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("fanSideDrawerScroll"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setWidgetResizable(false);
    m_scroll->setStyleSheet(
        QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    outer->addWidget(m_scroll);

    // The column starts 10 from the panel's left edge; entries sit at fixed places above the highlight.
    auto *column = new QWidget;
    column->setObjectName(QStringLiteral("fanSideDrawerColumn"));
    column->setAttribute(Qt::WA_TranslucentBackground);
    const int count = int(m_items.size());
    // The fixed height gives the scroll area its range: five entries of 60 make 300.
    column->setFixedSize(10 + m_style.itemWidth, count * m_itemHeight);
    m_column = column;

    // Created before the entries because later siblings stack on top; made after them it would
    // cover their icons and labels.
    m_highlight = new Highlight(m_style.highlightColor, m_style.borderRadius, column);
    m_highlight->setObjectName(QStringLiteral("fanSideDrawerHighlight"));
    // An index of -1 puts the shape at -60 for entries of 60, above the column and out of sight.
    m_highlight->setGeometry(10, highlightTargetTop(), m_style.itemWidth, m_itemHeight);

    for (int i = 0; i < count; ++i) {
        const DrawerMenuItem &item = m_items[i];
        auto *entry = new DrawerEntry(item.onTap, m_style.borderRadius, column);
        entry->setObjectName(QStringLiteral("drawerEntry%1").arg(i));
        entry->setGeometry(10, i * m_itemHeight, m_style.itemWidth, m_itemHeight);
        auto *row = new QHBoxLayout(entry);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(0);
        // With entries 230 wide the gap is 46 for a drawn icon and 29 (29.21 rounded) for an entry
        // with its own icon element.
        row->addSpacing(int(std::lround(leadingGap(item))));
        QWidget *icon = nullptr;
        if (item.iconWidget) {
            icon = item.iconWidget(entry);
        }
        // Reached with no builder or with one that returned null; the empty label gets its picture
        // from applySelection.
        if (!icon) {
            auto *drawn = new QLabel(entry);
            drawn->setObjectName(QStringLiteral("drawerEntryIcon"));
            drawn->setFixedSize(item.iconSize, item.iconSize);
            icon = drawn;
        } else {
            // The different name keeps applySelection from finding this element, so its colours
            // stay its own.
            icon->setObjectName(QStringLiteral("drawerEntryOwnIcon"));
        }
        row->addWidget(icon, 0, Qt::AlignVCenter);
        row->addSpacing(16);
        auto *label = new QLabel(item.label, entry);
        label->setObjectName(QStringLiteral("drawerEntryLabel"));
        row->addWidget(label, 1, Qt::AlignVCenter);
        m_entries.append(entry);
    }
    m_scroll->setWidget(column);

    // Animates the position alone; the size is set through setGeometry here and in placeEntries.
    m_animation = new QPropertyAnimation(m_highlight, "pos", this);
    m_animation->setEasingCurve(QEasingCurve::Linear);
    m_animation->setDuration(m_style.animationDurationMs);
    applySelection();
}

void FanSideDrawer::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Every entry in sight where the drawer allows it: a short window gets lower entries rather than a scroll.
    const int count = int(m_entries.size());
    // Without entries there is nothing to place, and the division below would be by zero.
    if (count == 0)
        return;
    const int room = height() - m_style.padding.top() - m_style.padding.bottom();
    // For ten entries of 60, a room of 500 gives 50 each; a room of 300 would give 30, is held at
    // 40, and the column of 400 scrolls. The inner min keeps the lower bound from passing the
    // upper one when the style asks for less than 40.
    const int fitted = std::clamp(room / count, std::min(kMinItemHeight, m_style.itemHeight), m_style.itemHeight);
    if (fitted == m_itemHeight)
        return;
    m_itemHeight = fitted;
    placeEntries();
}

void FanSideDrawer::placeEntries()
{
    m_column->setFixedSize(10 + m_style.itemWidth, int(m_entries.size()) * m_itemHeight);
    for (int i = 0; i < m_entries.size(); ++i)
        m_entries[i]->setGeometry(10, i * m_itemHeight, m_style.itemWidth, m_itemHeight);
    // A running slide would carry on to an end point worked out with the old height, so it is
    // stopped and the highlight jumps to its new place.
    m_animation->stop();
    m_highlight->setGeometry(10, highlightTargetTop(), m_style.itemWidth, m_itemHeight);
}

double FanSideDrawer::leadingGap(const DrawerMenuItem &item) const
{
    return (item.iconWidget ? 0.127 : 0.2) * m_style.itemWidth;
}

int FanSideDrawer::highlightTop() const
{
    return m_highlight->y();
}

void FanSideDrawer::setSelectedIndex(int index)
{
    if (index == m_selectedIndex)
        return;
    m_selectedIndex = index;
    m_animation->stop();
    // Starting from the present position keeps a change in mid-slide smooth: stopped at 45 on the
    // way to 120, the highlight goes from 45 to 60 when entry 1 is chosen.
    m_animation->setStartValue(m_highlight->pos());
    m_animation->setEndValue(QPoint(10, highlightTargetTop()));
    m_animation->start();
    applySelection();
}

// Relies on m_entries and m_items sharing their indexes. A selected index outside the list leaves
// all entries in the unselected look.
void FanSideDrawer::applySelection()
{
    for (int i = 0; i < m_entries.size(); ++i) {
        const bool selected = i == m_selectedIndex;
        const DrawerMenuItem &item = m_items[i];
        const QColor color = selected ? m_style.selectedColor : m_style.unselectedColor;
        if (auto *icon = m_entries[i]->findChild<QLabel *>(QStringLiteral("drawerEntryIcon"))) {
            icon->setPixmap(tintedIconPixmap(item.icon, color, item.iconSize, devicePixelRatioF()));
        }
        if (auto *label = m_entries[i]->findChild<QLabel *>(QStringLiteral("drawerEntryLabel"))) {
            QFont font = *m_style.labelStyle;
            font.setWeight(selected ? QFont::Bold : QFont::Normal);
            label->setFont(font);
            QPalette palette = label->palette();
            palette.setColor(QPalette::WindowText, color);
            label->setPalette(palette);
        }
    }
}

} // namespace pos
