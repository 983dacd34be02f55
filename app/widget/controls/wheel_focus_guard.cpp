/*
 * Filters the events of the whole application and acts on two kinds for combo and spin boxes:
 * Polish, where the focus policy is adjusted, and Wheel, which is redirected to the surrounding
 * scroll area while the control has no focus.
 */
#include "widget/controls/wheel_focus_guard.h"

#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QWidget>

namespace pos {

namespace {

bool isGuarded(const QObject *object)
{
    return qobject_cast<const QComboBox *>(object) || qobject_cast<const QAbstractSpinBox *>(object);
}

// The scroll area the control scrolls with, if any.
QAbstractScrollArea *scrollingAncestor(const QWidget *widget)
{
    for (QWidget *parent = widget->parentWidget(); parent != nullptr; parent = parent->parentWidget()) {
        if (auto *area = qobject_cast<QAbstractScrollArea *>(parent))
            return area;
        // The window itself is still tested as a scroll area before the walk stops, so a dialog
        // never scrolls the window that opened it.
        if (parent->isWindow())
            break;
    }
    return nullptr;
}

void guard(QWidget *widget)
{
    // A wheel over the control must not hand it the focus that would let it take the wheel.
    if (widget->focusPolicy() == Qt::WheelFocus)
        widget->setFocusPolicy(Qt::StrongFocus);
}

} // namespace

WheelFocusGuard::WheelFocusGuard(QObject *parent)
    : QObject(parent)
{
    if (qApp == nullptr)
        return;
    // Widgets that exist already may have had their Polish event, so the loop treats them here;
    // later ones are caught in eventFilter.
    qApp->installEventFilter(this);
    for (QWidget *widget : QApplication::allWidgets()) {
        if (isGuarded(widget))
            guard(widget);
    }
}

WheelFocusGuard::~WheelFocusGuard()
{
    if (qApp != nullptr)
        qApp->removeEventFilter(this);
}

bool WheelFocusGuard::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Polish && isGuarded(watched)) {
        guard(static_cast<QWidget *>(watched));
    } else if (event->type() == QEvent::Wheel && isGuarded(watched)) {
        auto *control = static_cast<QWidget *>(watched);
        if (!control->hasFocus()) {
            if (QAbstractScrollArea *area = scrollingAncestor(control)) {
                // The resent event passes this filter again, but the viewport is not a combo or
                // spin box, so it goes through. Returning true then keeps the event from the
                // control.
                QCoreApplication::sendEvent(area->viewport(), event);
                return true;
            }
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace pos
