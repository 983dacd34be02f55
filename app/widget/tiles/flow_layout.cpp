/*
 * Lays items out left to right and wraps them, at their hinted sizes or, with m_columnMinimum
 * above 0, in equal columns. heightForWidth() and setGeometry() both run arrange(), the first
 * without moving anything, so the reported height and the placement follow the same rules. The
 * layout owns its items until takeAt() hands them out.
 */
#include "widget/tiles/flow_layout.h"

#include <QWidget>

#include <algorithm>

namespace pos {

FlowLayout::FlowLayout(QWidget *parent, int spacing, int runSpacing)
    : QLayout(parent)
    , m_spacing(spacing)
    , m_runSpacing(runSpacing)
{
    setContentsMargins(0, 0, 0, 0);
}

FlowLayout::~FlowLayout()
{
    // takeAt() returns null once the list is empty, which ends the loop.
    while (QLayoutItem *item = takeAt(0))
        delete item;
}

void FlowLayout::addItem(QLayoutItem *item)
{
    m_items.append(item);
}

QLayoutItem *FlowLayout::itemAt(int index) const
{
    return index >= 0 && index < m_items.size() ? m_items.at(index) : nullptr;
}

QLayoutItem *FlowLayout::takeAt(int index)
{
    return index >= 0 && index < m_items.size() ? m_items.takeAt(index) : nullptr;
}

int FlowLayout::heightForWidth(int width) const
{
    return arrange(QRect(0, 0, width, 0), false);
}

QSize FlowLayout::minimumSize() const
{
    // The widest and the tallest minimum among the items suffice, since wrapping can give each
    // item a line of its own.
    QSize size;
    for (const QLayoutItem *item : m_items)
        size = size.expandedTo(item->minimumSize());
    const QMargins margins = contentsMargins();
    return size + QSize(margins.left() + margins.right(), margins.top() + margins.bottom());
}

QSize FlowLayout::sizeHint() const
{
    // One line of everything; heightForWidth gives the wrapped height.
    int width = 0;
    int height = 0;
    for (const QLayoutItem *item : m_items) {
        if (item->isEmpty())
            continue;
        if (width > 0)
            width += m_spacing;
        width += item->sizeHint().width();
        height = std::max(height, item->sizeHint().height());
    }
    const QMargins margins = contentsMargins();
    return QSize(width + margins.left() + margins.right(), height + margins.top() + margins.bottom());
}

void FlowLayout::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    arrange(rect, true);
}

int FlowLayout::columnWidth(int width) const
{
    const int minimum = std::max(1, m_columnMinimum);
    // n columns need n minimums and n - 1 gaps, hence the one spacing added to the width. Width
    // 500, minimum 150 and spacing 10 give 510 / 160 = 3 columns of (500 - 20) / 3 = 160; a width
    // of 100 still gives one column, 100 wide.
    const int columns = std::max(1, (width + m_spacing) / (minimum + m_spacing));
    return std::max(1, (width - (columns - 1) * m_spacing) / columns);
}

int FlowLayout::arrange(const QRect &rect, bool apply) const
{
    const QMargins margins = contentsMargins();
    const QRect area = rect.marginsRemoved(margins);
    if (m_columnMinimum > 0) {
        const int column = columnWidth(area.width());
        int x = area.x();
        int y = area.y();
        int lineHeight = 0;
        for (QLayoutItem *item : m_items) {
            if (item->isEmpty())
                continue;
            if (x > area.x() && x + column > area.x() + area.width()) {
                x = area.x();
                y += lineHeight + m_runSpacing;
                lineHeight = 0;
            }
            const int height = item->hasHeightForWidth() ? item->heightForWidth(column) : item->sizeHint().height();
            if (apply)
                item->setGeometry(QRect(x, y, column, height));
            x += column + m_spacing;
            lineHeight = std::max(lineHeight, height);
        }
        // y already includes the top margin through area, so only the bottom one is added.
        return y + lineHeight - rect.y() + margins.bottom();
    }
    int y = area.y();
    int lineHeight = 0;
    // The items of the line being filled, with their sizes, placed once the line is complete.
    QList<QPair<QLayoutItem *, QSize>> line;
    int lineWidth = 0;
    const auto place = [&] {
        // With 100 left over, a centred line starts 50 in and a right-aligned one 100 in; centring
        // wins when both are set.
        const int room = std::max(0, area.width() - lineWidth);
        int x = area.x() + (m_centred ? room / 2 : m_rightAligned ? room : 0);
        for (const auto &[item, size] : line) {
            if (apply)
                item->setGeometry(QRect(QPoint(x, y), size));
            x += size.width() + m_spacing;
        }
        line.clear();
        lineWidth = 0;
    };
    for (QLayoutItem *item : m_items) {
        if (item->isEmpty())
            continue;
        const QSize hint = item->sizeHint().boundedTo(QSize(std::max(1, area.width()), QWIDGETSIZE_MAX));
        if (!line.isEmpty() && lineWidth + m_spacing + hint.width() > area.width()) {
            // The finished line has to be placed before y moves on, since place() reads the
            // current y.
            place();
            y += lineHeight + m_runSpacing;
            lineHeight = 0;
        }
        lineWidth += (line.isEmpty() ? 0 : m_spacing) + hint.width();
        line.append({item, hint});
        lineHeight = std::max(lineHeight, hint.height());
    }
    // The loop places a line only when the next item overflows it, so the last one is still
    // waiting here.
    place();
    return y + lineHeight - rect.y() + margins.bottom();
}

} // namespace pos
