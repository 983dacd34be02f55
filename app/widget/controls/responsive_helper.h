#pragma once

// How wide dialogs and forms are at the current window width, the narrow-layout test, and the two corner radii
// every outline shares.

#include <QSize>

#include <limits>

class QWidget;

namespace pos {

class ResponsiveHelper
{
public:
    // A width with no bound: the form takes whatever its parent allows.
    static constexpr double unbounded = std::numeric_limits<double>::infinity();

    // Each rule: a factor of the width of `context`'s window, by the window's width band.
    static double tillConfigAlertDialogWidth(const QWidget *context);
    static double batchSelectorForSalesAlertDialogWidth(const QWidget *context);
    static double productCreateUI(const QWidget *context);
    static double cartPaymentUI(const QWidget *context);

    // The same rules at a given window width.
    static double tillConfigAlertDialogWidth(int windowWidth);
    static double batchSelectorForSalesAlertDialogWidth(int windowWidth);
    static double productCreateUI(int windowWidth);
    static double cartPaymentUI(int windowWidth);

    static bool isUnbounded(double width) { return width == unbounded; }
    // A width for QWidget::setMaximumWidth/setFixedWidth: rounded, unbounded as QWIDGETSIZE_MAX.
    static int toPixels(double width);
};

// True when the shorter side of `context`'s window is under 600 logical pixels.
bool useMobileLayout(const QWidget *context);
bool useMobileLayout(QSize windowSize);

class RoundedCorner
{
public:
    // Buttons, drop-down and input outlines.
    static constexpr int elevatedButton() { return 5; }
    // Cards and dialogs.
    static constexpr int storeCard() { return 10; }
};

} // namespace pos
