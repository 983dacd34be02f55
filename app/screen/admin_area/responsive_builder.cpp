#include "screen/admin_area/responsive_builder.h"

#include <QResizeEvent>
#include <QVBoxLayout>

namespace pos {

ResponsiveBuilder::ResponsiveBuilder(Builder narrow, Builder medium, Builder wide, QWidget *parent)
    : QWidget(parent)
    , m_narrow(std::move(narrow))
    , m_medium(std::move(medium))
    , m_wide(std::move(wide))
{
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_band = bandFor(width());
}

ResponsiveBuilder::~ResponsiveBuilder()
{
    for (const QPointer<QWidget> &layout : std::as_const(m_retired))
        delete layout.data();
}

ResponsiveBuilder::Band ResponsiveBuilder::bandFor(int width)
{
    if (width >= 1100)
        return Band::wide;
    if (width >= 600)
        return Band::medium;
    return Band::narrow;
}

void ResponsiveBuilder::rebuild()
{
    m_band = bandFor(width());
    const Builder &builder = m_band == Band::wide ? m_wide : m_band == Band::medium ? m_medium : m_narrow;
    QWidget *previous = m_current;
    m_current = builder ? builder(size()) : nullptr;
    if (m_current) {
        m_layout->addWidget(m_current);
        m_current->show();
    }
    if (previous) {
        // The old layout may be inside one of its own signals (a tap that changed the page): it goes at the next
        // turn of the event loop, out of sight and out of the tree at once.
        previous->hide();
        previous->setParent(nullptr);
        m_retired.removeAll(nullptr);
        m_retired.append(previous);
        previous->deleteLater();
    }
}

void ResponsiveBuilder::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (!m_current || bandFor(event->size().width()) != m_band)
        rebuild();
}

} // namespace pos
