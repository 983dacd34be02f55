/*
 * Turns a window's width into a dialog or form width by picking a factor for the width's band. The
 * overloads taking a widget look up its window width and call those taking a number, so each
 * rule's factors stand in one place. Results are doubles that may be infinite; toPixels() makes
 * them fit for QWidget's integer sizes.
 */
#include "widget/controls/responsive_helper.h"

#include "widget/responsive_breakpoints.h"

#include <QWidget>

#include <cmath>
#include <optional>

namespace pos {

namespace {

// The factors of one rule, tried in this order: above "LAPTOP_LARGE", in "LAPTOP_LARGE", in "LAPTOP", in "TABLET",
// below "TABLET"; `otherwise` when none holds.
struct BandFactors
{
    double largerThanLaptopLarge;
    double laptopLarge;
    double laptop;
    double tablet;
    double smallerThanTablet;
    double otherwise;
};

// The first band that holds decides, and its factor is applied to the whole window width: 0.5 at
// 1000 gives 500.
double byBands(int windowWidth, const BandFactors &factors)
{
    const ResponsiveBreakpoints bands(windowWidth);
    double factor = factors.otherwise;
    if (bands.largerThan(LAPTOP_LARGE))
        factor = factors.largerThanLaptopLarge;
    else if (bands.equals(LAPTOP_LARGE))
        factor = factors.laptopLarge;
    else if (bands.equals(LAPTOP))
        factor = factors.laptop;
    else if (bands.equals(TABLET))
        factor = factors.tablet;
    else if (bands.smallerThan(TABLET))
        factor = factors.smallerThanTablet;
    return factor * windowWidth;
}

// A factor in the named desktop bands only; unbounded in every other band.
double desktopOnly(int windowWidth, std::optional<double> desktop, std::optional<double> desktopLarge)
{
    // An empty factor skips its band, which then counts as unbounded like the others.
    const ResponsiveBreakpoints bands(windowWidth);
    if (desktop && bands.equals(DESKTOP))
        return *desktop * windowWidth;
    if (desktopLarge && bands.equals(DESKTOP_LARGE))
        return *desktopLarge * windowWidth;
    return ResponsiveHelper::unbounded;
}

int windowWidthOf(const QWidget *context)
{
    return ResponsiveBreakpoints::of(context).screenWidth();
}

} // namespace

double ResponsiveHelper::tillConfigAlertDialogWidth(int windowWidth)
{
    // The factors are matched by position to the fields of BandFactors, so reordering those fields
    // changes every rule.
    return byBands(windowWidth, {0.3, 0.35, 0.5, 0.7, 0.75, 0.3});
}

double ResponsiveHelper::batchSelectorForSalesAlertDialogWidth(int windowWidth)
{
    return byBands(windowWidth, {0.55, 0.65, 0.75, 0.8, 0.9, 0.6});
}

double ResponsiveHelper::productCreateUI(int windowWidth)
{
    return desktopOnly(windowWidth, std::nullopt, 0.7);
}

double ResponsiveHelper::cartPaymentUI(int windowWidth)
{
    return desktopOnly(windowWidth, 0.8, 0.7);
}

double ResponsiveHelper::tillConfigAlertDialogWidth(const QWidget *context)
{
    return tillConfigAlertDialogWidth(windowWidthOf(context));
}

double ResponsiveHelper::batchSelectorForSalesAlertDialogWidth(const QWidget *context)
{
    return batchSelectorForSalesAlertDialogWidth(windowWidthOf(context));
}

double ResponsiveHelper::productCreateUI(const QWidget *context)
{
    return productCreateUI(windowWidthOf(context));
}

double ResponsiveHelper::cartPaymentUI(const QWidget *context)
{
    return cartPaymentUI(windowWidthOf(context));
}

int ResponsiveHelper::toPixels(double width)
{
    // Tested before rounding, since infinity and NaN have no integer value; both become
    // QWIDGETSIZE_MAX. Otherwise 349.6 gives 350, and a negative width 0.
    if (!std::isfinite(width) || width >= QWIDGETSIZE_MAX)
        return QWIDGETSIZE_MAX;
    return width <= 0 ? 0 : static_cast<int>(std::lround(width));
}

bool useMobileLayout(QSize windowSize)
{
    // Taking the shorter side makes the answer the same after a rotation: 1000 x 599 is mobile
    // either way round, 1000 x 600 is not.
    return std::min(windowSize.width(), windowSize.height()) < 600;
}

bool useMobileLayout(const QWidget *context)
{
    // Without a widget there is no window to measure, and the wide layout is taken.
    if (!context)
        return false;
    const QWidget *window = context->window();
    return useMobileLayout(window ? window->size() : context->size());
}

} // namespace pos
