/*
 * A menu card that can be locked: it looks like its base card, but when disabled it has a faded
 * title, a padlock in the top right corner and a refusal message in place of its action. The swap
 * happens before the base is constructed, so the base's tap handling needs no check for the lock.
 */
#include "widget/tiles/user_action_card.h"

#include "util/toast.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>

namespace pos {

namespace {

constexpr int kLockSize = 24;
constexpr int kLockInset = 15;

std::function<void()> guarded(std::function<void()> onTap, bool isEnabled)
{
    // Decided once at construction; a locked card does not keep the original action at all.
    if (isEnabled)
        return onTap;
    return [] { toast(QStringLiteral("Access denied")); };
}

} // namespace

UserActionCard::UserActionCard(QString title, std::function<void()> onTap, bool isEnabled, QWidget *parent)
    : GradientCard(std::move(title), guarded(std::move(onTap), isEnabled), parent)
    , m_isEnabled(isEnabled)
{
    setObjectName(QStringLiteral("userActionCard"));
    // The base sheet selects #gradientCard and no longer matches after the renaming, so the same
    // look is repeated under the new name.
    setStyleSheet(QStringLiteral("#userActionCard { background: palette(base); border-radius: 12px; }"));
    titleLabel()->setObjectName(QStringLiteral("userActionCardTitle"));
    // Black, or black at 26 % when locked.
    titleLabel()->setStyleSheet(isEnabled ? QStringLiteral("color: rgb(0, 0, 0);")
                                          : QStringLiteral("color: rgba(0, 0, 0, 26%);"));
}

QRect UserActionCard::lockRect() const
{
    // On a card 200 wide the left edge is 200 - 15 - 24 = 161, so the box ends at 185, 15 short of
    // the right edge.
    return QRect(width() - kLockInset - kLockSize, kLockInset, kLockSize, kLockSize);
}

void UserActionCard::paintEvent(QPaintEvent *event)
{
    GradientCard::paintEvent(event);
    if (m_isEnabled)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = lockRect();
    // The padlock is laid out on a grid of 24 units; with kLockSize at 24 a unit is one pixel, and
    // another size scales every part.
    const qreal unit = box.width() / 24.0;
    // Shackle, then body with its keyhole.
    QPen pen(QColor(0x42, 0x42, 0x42), 2 * unit, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    painter.setPen(pen);
    // Qt counts angles in sixteenths of a degree, so this is the upper half of the ellipse. Its
    // middle lies at 2 + 6 = 8 units, where the two straight legs take over down to the body at
    // 11.
    painter.drawArc(QRectF(box.left() + 7 * unit, box.top() + 2 * unit, 10 * unit, 12 * unit), 0, 180 * 16);
    painter.drawLine(QPointF(box.left() + 7 * unit, box.top() + 8 * unit),
                     QPointF(box.left() + 7 * unit, box.top() + 11 * unit));
    painter.drawLine(QPointF(box.left() + 17 * unit, box.top() + 8 * unit),
                     QPointF(box.left() + 17 * unit, box.top() + 11 * unit));
    QPainterPath body;
    body.addRoundedRect(QRectF(box.left() + 4 * unit, box.top() + 11 * unit, 16 * unit, 11 * unit), 2 * unit, 2 * unit);
    painter.fillPath(body, QColor(0x42, 0x42, 0x42));
    // Without this the thick pen would outline the keyhole and widen it.
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    painter.drawEllipse(QPointF(box.left() + 12 * unit, box.top() + 16 * unit), 1.6 * unit, 1.6 * unit);
}

} // namespace pos
