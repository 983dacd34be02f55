/*
 * Grabs widgets into pixmaps and saves them as PNG files, either one widget alone or a window with
 * the others painted over it. The composite and the hit test both take their order from
 * stackedWindows, bottom to top, so the widget found at a point agrees with the picture. Both
 * savers need a QApplication and run its pending events before they grab.
 */
#include "support/screenshot.h"
#include "support/test_paths.h"

#include <QApplication>
#include <QDir>
#include <QLayout>
#include <QPainter>
#include <QPixmap>
#include <QWidget>

#include <algorithm>

namespace pos::test {

QString saveScreenshot(QWidget *widget, const QString &name)
{
    if (widget == nullptr)
        return {};
    QString folder = qEnvironmentVariable("POS_SCREENSHOT_DIR");
    if (folder.isEmpty())
        folder = defaultScreenshotDir();
    if (!QDir().mkpath(folder))
        return {};
    // Lay out and paint pending changes first, so the picture is what the user would see now.
    widget->ensurePolished();
    // Applies a pending layout now, so children have their final geometry before the grab.
    if (QLayout *layout = widget->layout())
        layout->activate();
    QApplication::processEvents();
    const QString path = QDir(folder).filePath(name + QStringLiteral(".png"));
    return widget->grab().save(path, "PNG") ? path : QString();
}

namespace {

// Plain windows first, then the open modal dialog, then windows that stay on top; otherwise in creation order.
int stackRank(const QWidget *window)
{
    // Tested first, so a modal dialog that also stays on top ranks 2, not 1.
    if (window->windowFlags().testFlag(Qt::WindowStaysOnTopHint))
        return 2;
    return window == QApplication::activeModalWidget() ? 1 : 0;
}

QList<QWidget *> stackedWindows()
{
    QList<QWidget *> windows;
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (window->isVisible())
            windows.append(window);
    }
    // The sort is stable, so windows of equal rank keep their relative order.
    std::stable_sort(windows.begin(), windows.end(),
                     [](const QWidget *a, const QWidget *b) { return stackRank(a) < stackRank(b); });
    return windows;
}

} // namespace

QString saveScreenComposite(QWidget *base, const QString &name)
{
    if (base == nullptr)
        return {};
    // The base may be a child widget; the picture covers its whole top-level window.
    QWidget *window = base->window();
    QString folder = qEnvironmentVariable("POS_SCREENSHOT_DIR");
    if (folder.isEmpty())
        folder = defaultScreenshotDir();
    if (!QDir().mkpath(folder))
        return {};
    QApplication::processEvents();
    const QRect area(window->mapToGlobal(QPoint(0, 0)), window->size());
    // The base window is the bottom layer whatever its own rank, which is why the loop skips it.
    QPixmap canvas = window->grab();
    QPainter painter(&canvas);
    for (QWidget *other : stackedWindows()) {
        if (other == window)
            continue;
        const QRect at(other->mapToGlobal(QPoint(0, 0)), other->size());
        if (!at.intersects(area))
            continue;
        // A masked window (a rounded toast) shows only inside its mask.
        painter.save();
        // The mask is in the other window's coordinates, so it is shifted to its place on the
        // canvas. The save and restore around it keep this clip from cutting the next window.
        if (!other->mask().isEmpty())
            painter.setClipRegion(other->mask().translated(at.topLeft() - area.topLeft()));
        // Global positions become canvas positions by subtraction: a window at (130, 90) over a
        // base at (100, 50) is drawn at (30, 40).
        painter.drawPixmap(at.topLeft() - area.topLeft(), other->grab());
        painter.restore();
    }
    // Painting must end before the canvas is saved.
    painter.end();
    const QString path = QDir(folder).filePath(name + QStringLiteral(".png"));
    return canvas.save(path, "PNG") ? path : QString();
}

QWidget *topmostWidgetAt(const QPoint &global)
{
    QWidget *top = nullptr;
    for (QWidget *window : stackedWindows()) {
        // No early exit: later windows lie higher, so the last match is the topmost.
        if (QRect(window->mapToGlobal(QPoint(0, 0)), window->size()).contains(global))
            top = window;
    }
    if (!top)
        return nullptr;
    // childAt returns null where no child covers the point, and the window itself is then the
    // answer.
    QWidget *child = top->childAt(top->mapFromGlobal(global));
    return child ? child : top;
}

} // namespace pos::test
