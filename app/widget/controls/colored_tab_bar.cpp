/*
 * Places a tab bar, and a button if one is given, on a background that paintEvent() fills. Size
 * hints are taken from the tab bar alone, so the button does not change the height asked for.
 */
#include "widget/controls/colored_tab_bar.h"

#include "platform/platform_helpers.h"
#include "widget/controls/responsive_helper.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QTabBar>

namespace pos {

ColoredTabBar::ColoredTabBar(QColor background, QTabBar *tabBar, std::optional<TrailingButton> trailing,
                             QWidget *parent)
    : QWidget(parent)
    , m_background(background)
    , m_tabBar(tabBar)
{
    setObjectName(QStringLiteral("coloredTabBar"));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, trailing ? 8 : 0, 0);
    layout->setSpacing(8);
    // `tabBar` must not be null: it is used here and in both size hints without a check.
    m_tabBar->setParent(this);
    // Leaves out the line a tab bar draws along its base, which would cut across the coloured
    // background.
    m_tabBar->setDrawBase(false);
    m_tabBar->setAutoFillBackground(false);
    layout->addWidget(m_tabBar, 1);
    if (trailing) {
        // Moved into the member before the enabled state is worked out from it below.
        m_onPressed = std::move(trailing->onPressed);
        m_trailing = new QPushButton(trailing->icon, trailing->label, this);
        m_trailing->setObjectName(QStringLiteral("coloredTabBarButton"));
        m_trailing->setCursor(Qt::PointingHandCursor);
        m_trailing->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: none; "
                                                 "border-radius: %2px; padding: 6px 12px; font-weight: bold; }"
                                                 "QPushButton:disabled { background: #bdbdbd; }")
                                      .arg(getPrimaryColor().name())
                                      .arg(RoundedCorner::elevatedButton()));
        // A button given without a callback is still shown, but disabled.
        m_trailing->setEnabled(static_cast<bool>(m_onPressed));
        connect(m_trailing, &QPushButton::clicked, this, [this] {
            if (m_onPressed)
                m_onPressed();
        });
        layout->addWidget(m_trailing, 0, Qt::AlignVCenter);
    }
    // Fixed vertically, so layouts keep to the height from sizeHint(), while the width may vary.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

QSize ColoredTabBar::sizeHint() const
{
    return m_tabBar->sizeHint();
}

QSize ColoredTabBar::minimumSizeHint() const
{
    // A least width of 0 lets the bar become narrower than its tabs without forcing the window
    // wider; the height is still held.
    return QSize(0, m_tabBar->sizeHint().height());
}

void ColoredTabBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), m_background);
}

} // namespace pos
