#include "shell/custom_scroll_behavior.h"

#include "platform/widget_lookup.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QEvent>
#include <QPlainTextEdit>
#include <QScroller>
#include <QScrollerProperties>
#include <QTextEdit>
#include <QWidget>

namespace pos {

namespace {

constexpr char kApplied[] = "posDragScroll";

} // namespace

CustomScrollBehavior::CustomScrollBehavior(QObject *parent)
    : QObject(parent)
{
    if (qApp == nullptr)
        return;
    qApp->installEventFilter(this);
    for (QWidget *widget : QApplication::allWidgets()) {
        if (auto *area = qobject_cast<QAbstractScrollArea *>(widget))
            apply(area);
    }
}

CustomScrollBehavior::~CustomScrollBehavior()
{
    if (qApp != nullptr)
        qApp->removeEventFilter(this);
}

bool CustomScrollBehavior::covers(const QAbstractScrollArea *area)
{
    if (area == nullptr || qobject_cast<const QTextEdit *>(area) || qobject_cast<const QPlainTextEdit *>(area))
        return false;
    return area->window()->windowType() != Qt::Popup;
}

bool CustomScrollBehavior::apply(QAbstractScrollArea *area)
{
    if (!covers(area))
        return false;
    if (area->property(kApplied).toBool())
        return true;
    area->setProperty(kApplied, true);
    QScroller::grabGesture(area->viewport(), QScroller::LeftMouseButtonGesture);
    // Lists stop at their ends instead of springing past them.
    QScrollerProperties properties = QScroller::scroller(area->viewport())->scrollerProperties();
    const QVariant off = QVariant::fromValue(QScrollerProperties::OvershootAlwaysOff);
    properties.setScrollMetric(QScrollerProperties::HorizontalOvershootPolicy, off);
    properties.setScrollMetric(QScrollerProperties::VerticalOvershootPolicy, off);
    // The scroller holds a press back for a moment to tell a tap from a drag, then hands it to the widget it finds
    // under the point; where widgets cannot be found by their place on the screen, that press would be lost (a tap on
    // a tile or a button in the list did nothing), so there it goes to the widget at once.
    if (!widgetsFoundByScreenPosition())
        properties.setScrollMetric(QScrollerProperties::MousePressEventDelay, 0);
    QScroller::scroller(area->viewport())->setScrollerProperties(properties);
    return true;
}

bool CustomScrollBehavior::eventFilter(QObject *watched, QEvent *event)
{
    // Polish comes once per widget, before it is first shown; its window flags are final by then.
    if (event->type() == QEvent::Polish && watched->isWidgetType()) {
        if (auto *area = qobject_cast<QAbstractScrollArea *>(watched))
            apply(area);
    }
    return QObject::eventFilter(watched, event);
}

} // namespace pos
