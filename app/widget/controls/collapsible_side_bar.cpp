/*
 * Builds one button per item with a folding arrow below them, then leaves every change of look to
 * restyle(). The collapsed flag and the selected index are the whole state; their setters store
 * the value and restyle all buttons. A click on an item emits its index and changes nothing here,
 * so the highlight moves when the owner calls setSelectedIndex().
 */
#include "widget/controls/collapsible_side_bar.h"

#include <QDebug>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace pos {

CollapsibleSideBar::CollapsibleSideBar(QList<Item> items, QWidget *parent)
    : QWidget(parent)
    , m_items(std::move(items))
{
    setObjectName(QStringLiteral("collapsibleSideBar"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#collapsibleSideBar { background: white; border-right: 1px solid #E0E0E0; }"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 8, 6, 8);
    layout->setSpacing(4);
    // Buttons are appended in item order, so an index means the same in m_items, m_buttons and
    // itemTapped(); restyle() relies on this.
    for (int index = 0; index < m_items.size(); ++index) {
        auto *button = new QToolButton(this);
        button->setObjectName(QStringLiteral("sideBarItem%1").arg(index));
        button->setIcon(m_items[index].icon);
        button->setIconSize(QSize(22, 22));
        // Set for good, so the label can still be read by hovering once the bar is folded and the
        // button text is empty.
        button->setToolTip(m_items[index].label);
        button->setAutoRaise(true);
        button->setCursor(Qt::PointingHandCursor);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        button->setMinimumHeight(40);
        connect(button, &QToolButton::clicked, this, [this, index] { emit itemTapped(index); });
        m_buttons.append(button);
        layout->addWidget(button);
    }
    // Takes up the spare height, which keeps the items at the top and the arrow at the foot.
    layout->addStretch(1);
    m_toggle = new QToolButton(this);
    m_toggle->setObjectName(QStringLiteral("sideBarToggle"));
    m_toggle->setAutoRaise(true);
    m_toggle->setCursor(Qt::PointingHandCursor);
    connect(m_toggle, &QToolButton::clicked, this, [this] {
        qDebug() << "Toggle Initialted !";
        setCollapsed(!m_collapsed);
    });
    layout->addWidget(m_toggle, 0, Qt::AlignRight);
    // Gives the buttons their first text, style and width, none of which is set above.
    restyle();
}

void CollapsibleSideBar::setCollapsed(bool collapsed)
{
    m_collapsed = collapsed;
    restyle();
}

void CollapsibleSideBar::setSelectedIndex(int index)
{
    // The index is not checked: one that matches no button, such as -1, leaves all of them
    // unselected.
    m_selected = index;
    restyle();
}

void CollapsibleSideBar::restyle()
{
    // A fixed width stops the surrounding layout from stretching the bar, so folding goes straight
    // from 220 to 56.
    setFixedWidth(m_collapsed ? kCollapsedWidth : kExpandedWidth);
    for (int index = 0; index < m_buttons.size(); ++index) {
        QToolButton *button = m_buttons[index];
        // An ampersand in a label is shown, never taken as a shortcut mark.
        button->setText(m_collapsed ? QString() : QString(m_items[index].label).replace(u'&', QStringLiteral("&&")));
        button->setToolButtonStyle(m_collapsed ? Qt::ToolButtonIconOnly : Qt::ToolButtonTextBesideIcon);
        const bool selected = index == m_selected;
        // Records the state on the button; the look comes from the style sheet chosen below, which
        // has no selector for this property.
        button->setProperty("selected", selected);
        button->setStyleSheet(selected ? QStringLiteral("QToolButton { background: rgba(13, 71, 161, 26); "
                                                        "color: #0D47A1; font-weight: bold; border-radius: 6px; "
                                                        "text-align: left; padding-left: 8px; }")
                                       : QStringLiteral("QToolButton { color: #424242; border-radius: 6px; "
                                                        "text-align: left; padding-left: 8px; }"));
    }
    // The arrow points the way the edge will move: right to unfold, left to fold.
    m_toggle->setArrowType(m_collapsed ? Qt::RightArrow : Qt::LeftArrow);
    m_toggle->setToolTip(m_collapsed ? QStringLiteral("Expand") : QStringLiteral("Collapse"));
}

} // namespace pos
