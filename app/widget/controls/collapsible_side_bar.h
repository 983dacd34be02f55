#pragma once

// A side navigation bar of icon items that folds to its icons: an arrow button at its foot collapses it and expands
// it again. A tapped item is reported by its position; which item shows as selected is the owner's to say.

#include <QIcon>
#include <QList>
#include <QString>
#include <QWidget>

class QToolButton;
class QVBoxLayout;

namespace pos {

class CollapsibleSideBar : public QWidget
{
    Q_OBJECT
public:
    struct Item
    {
        QIcon icon;
        QString label;
    };

    static constexpr int kExpandedWidth = 220;
    static constexpr int kCollapsedWidth = 56;

    explicit CollapsibleSideBar(QList<Item> items, QWidget *parent = nullptr);

    int count() const { return int(m_buttons.size()); }
    QToolButton *button(int index) const { return m_buttons.value(index); }
    QToolButton *toggleButton() const { return m_toggle; }
    bool isCollapsed() const { return m_collapsed; }
    void setCollapsed(bool collapsed);
    // Shows item `index` as the selected one (-1: none).
    void setSelectedIndex(int index);
    int selectedIndex() const { return m_selected; }

signals:
    void itemTapped(int index);

private:
    void restyle();

    QList<Item> m_items;
    QList<QToolButton *> m_buttons;
    QToolButton *m_toggle = nullptr;
    bool m_collapsed = false;
    int m_selected = -1;
};

} // namespace pos
