/*
 * Turns a left press and the release that follows inside the frame into one tapped() signal, with
 * m_pressed carrying the press from one handler to the other.
 */
#include "widget/controls/tap_frame.h"

#include <QMouseEvent>

namespace pos {

TapFrame::TapFrame(QWidget *parent)
    : QFrame(parent)
{
    setCursor(Qt::PointingHandCursor);
}

TapFrame::TapFrame(std::function<void()> onTap, QWidget *parent)
    : TapFrame(parent)
{
    connect(this, &TapFrame::tapped, this, std::move(onTap));
}

void TapFrame::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        m_pressed = true;
        // Accepting the press keeps it from the parent, and Qt then delivers the release here even
        // when the pointer has left the frame.
        event->accept();
        return;
    }
    QFrame::mousePressEvent(event);
}

void TapFrame::mouseReleaseEvent(QMouseEvent *event)
{
    const bool wasPressed = m_pressed;
    // Cleared before the tests, so a release outside the frame ends the press without a tap.
    m_pressed = false;
    if (event->button() == Qt::LeftButton && wasPressed && rect().contains(event->position().toPoint())) {
        event->accept();
        emit tapped();
        return;
    }
    QFrame::mouseReleaseEvent(event);
}

} // namespace pos
