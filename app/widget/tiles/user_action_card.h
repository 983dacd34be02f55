#pragma once

// The action tile of the customer and supplier dashboards: a menu tile that can be shown locked. A locked tile
// draws a lock in its top-right corner, greys its title and answers every tap with "Access denied" instead of its
// action.

#include "widget/tiles/gradient_card.h"

namespace pos {

class UserActionCard : public GradientCard
{
    Q_OBJECT
public:
    UserActionCard(QString title, std::function<void()> onTap, bool isEnabled, QWidget *parent = nullptr);

    // Named apart from QWidget::isEnabled: a locked tile still takes taps (to refuse them).
    bool actionEnabled() const { return m_isEnabled; }
    // The lock's place: its top-right corner 15 pixels from the card's top and right edges.
    QRect lockRect() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_isEnabled = true;
};

} // namespace pos
