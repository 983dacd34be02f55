/*
 * Sorts a window width into one of a fixed table of named bands and answers comparisons against
 * them. Each comparison looks its band up by name and tests the stored width against that band's
 * ends, so the table is the single place where the limits are set.
 */
#include "widget/responsive_breakpoints.h"

#include <QWidget>

#include <stdexcept>

namespace pos {

const QList<Breakpoint> &responsiveBreakpoints()
{
    // Each band starts one pixel after the last one ends; a gap would make breakpoint() fall back
    // to the first band.
    static const QList<Breakpoint> bands{
        {0, 575, MOBILE_SMALL},
        {576, 740, MOBILE_MEDIUM},
        {741, 991, TABLET},
        {992, 1199, LAPTOP},
        {1200, 1439, LAPTOP_LARGE},
        {1440, 1919, DESKTOP},
        {1920, std::numeric_limits<int>::max(), DESKTOP_LARGE},
    };
    return bands;
}

const Breakpoint &breakpointNamed(const QString &name)
{
    for (const Breakpoint &band : responsiveBreakpoints()) {
        if (band.name == name)
            return band;
    }
    throw std::invalid_argument("no width band named " + name.toStdString());
}

ResponsiveBreakpoints::ResponsiveBreakpoints(int width)
    : m_width(width)
{
}

ResponsiveBreakpoints ResponsiveBreakpoints::of(const QWidget *widget)
{
    // No widget counts as width 0, which lands in MOBILE_SMALL.
    if (!widget)
        return ResponsiveBreakpoints(0);
    const QWidget *window = widget->window();
    return ResponsiveBreakpoints(window ? window->width() : widget->width());
}

const Breakpoint &ResponsiveBreakpoints::breakpoint() const
{
    const QList<Breakpoint> &bands = responsiveBreakpoints();
    for (const Breakpoint &band : bands) {
        if (m_width >= band.start && m_width <= band.end)
            return band;
    }
    return bands.first();
}

bool ResponsiveBreakpoints::equals(const QString &name) const
{
    // Going through breakpointNamed() makes a misspelt name throw instead of comparing as false.
    return breakpoint().name == breakpointNamed(name).name;
}

bool ResponsiveBreakpoints::smallerThan(const QString &name) const
{
    // At width 800 this is true for LAPTOP (800 < 992) but false for TABLET, which starts at 741.
    return m_width < breakpointNamed(name).start;
}

bool ResponsiveBreakpoints::largerThan(const QString &name) const
{
    return m_width > breakpointNamed(name).end;
}

bool ResponsiveBreakpoints::between(const QString &first, const QString &last) const
{
    return m_width >= breakpointNamed(first).start && m_width <= breakpointNamed(last).end;
}

} // namespace pos
