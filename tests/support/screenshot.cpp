#include "support/screenshot.h"
#include "support/test_paths.h"

#include <QApplication>
#include <QDir>
#include <QLayout>
#include <QPixmap>
#include <QWidget>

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
    if (QLayout *layout = widget->layout())
        layout->activate();
    QApplication::processEvents();
    const QString path = QDir(folder).filePath(name + QStringLiteral(".png"));
    return widget->grab().save(path, "PNG") ? path : QString();
}

} // namespace pos::test
