#include "widget/controls/popup_follower.h"

#include <QEvent>
#include <QScreen>
#include <QTimer>
#include <QWidget>

namespace pos {

PopupFollower::PopupFollower(QWidget *field, QWidget *popup, int height)
    : QObject(field)
    , m_field(field)
    , m_popup(popup)
    , m_height(height)
{
    popup->setFixedHeight(height);
    popup->installEventFilter(this);
    follow();
}

QRect PopupFollower::geometryFor(const QWidget *field, int height)
{
    const QPoint topLeft = field->mapToGlobal(QPoint(0, 0));
    const QRect below(QPoint(topLeft.x(), topLeft.y() + field->height()), QSize(field->width(), height));
    if (const QScreen *screen = field->screen()) {
        const QRect available = screen->availableGeometry();
        const QRect above(QPoint(topLeft.x(), topLeft.y() - height), QSize(field->width(), height));
        if (below.bottom() > available.bottom() && above.top() >= available.top())
            return above;
    }
    return below;
}

void PopupFollower::place()
{
    m_placing = false;
    if (!m_field || !m_popup || !m_popup->isVisible())
        return;
    const QRect wanted = geometryFor(m_field, m_height);
    if (m_popup->geometry() != wanted)
        m_popup->setGeometry(wanted);
}

void PopupFollower::placeLater()
{
    // Once the event is handled: a resized parent's layout moves the field after the parent's own resize.
    if (m_placing || !m_popup || !m_popup->isVisible())
        return;
    m_placing = true;
    QTimer::singleShot(0, this, &PopupFollower::place);
}

void PopupFollower::follow()
{
    QList<QPointer<QWidget>> chain;
    for (QWidget *widget = m_field; widget; widget = widget->parentWidget()) {
        chain.append(widget);
        if (widget->isWindow())
            break;
    }
    for (const QPointer<QWidget> &old : std::as_const(m_followed)) {
        if (old && !chain.contains(old))
            old->removeEventFilter(this);
    }
    for (const QPointer<QWidget> &widget : std::as_const(chain)) {
        if (!m_followed.contains(widget))
            widget->installEventFilter(this);
    }
    m_followed = chain;
}

bool PopupFollower::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_popup) {
        // The completer places it by its own rule (as high as its rows, no wider than the screen) when it opens
        // and at each new completion: put it where it belongs.
        if (event->type() == QEvent::Show)
            place();
        else if (event->type() == QEvent::Move || event->type() == QEvent::Resize)
            placeLater();
        return false;
    }
    switch (event->type()) {
    case QEvent::Move:
    case QEvent::Resize:
        placeLater();
        break;
    case QEvent::ParentChange:
        QTimer::singleShot(0, this, &PopupFollower::follow);
        break;
    case QEvent::Hide:
        // A page put away takes its list with it (a window hiding closes its popups itself).
        if (m_popup && watched->isWidgetType() && !static_cast<QWidget *>(watched)->isWindow())
            m_popup->hide();
        break;
    default:
        break;
    }
    return false;
}

} // namespace pos
