#pragma once

// A row of widgets that wraps onto further lines when the width runs out.

#include <QLayout>
#include <QList>

#include <algorithm>

namespace pos {

class FlowLayout : public QLayout
{
public:
    explicit FlowLayout(QWidget *parent = nullptr, int spacing = 8, int runSpacing = 8);
    ~FlowLayout() override;

    void addItem(QLayoutItem *item) override;
    int count() const override { return int(m_items.size()); }
    QLayoutItem *itemAt(int index) const override;
    QLayoutItem *takeAt(int index) override;

    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize minimumSize() const override;
    QSize sizeHint() const override;
    void setGeometry(const QRect &rect) override;

    // Each line centred in the width instead of starting at the left.
    void setCentred(bool centred) { m_centred = centred; }
    // Each line ending at the right edge instead.
    void setRightAligned(bool rightAligned) { m_rightAligned = rightAligned; }
    // Equal columns filling the width instead of each item at its own width: as many columns of at least
    // `minimumWidth` as fit (at least one), every item as wide as a column. 0 turns it off.
    void setUniformColumns(int minimumWidth) { m_columnMinimum = std::max(0, minimumWidth); }
    // The width of one column at `width` (uniform columns only).
    int columnWidth(int width) const;

private:
    int arrange(const QRect &rect, bool apply) const;

    QList<QLayoutItem *> m_items;
    int m_spacing;
    int m_runSpacing;
    bool m_centred = false;
    bool m_rightAligned = false;
    int m_columnMinimum = 0;
};

} // namespace pos
