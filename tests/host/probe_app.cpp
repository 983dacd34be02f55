// Stand-in for libapp.so: writes what its entry received to the file named by POS_PROBE_OUT (one argument per
// line, hex-encoded so empty and non-ASCII arguments survive), then closes the window once it is shown.

#include "app_entry.h"

#include <QFile>
#include <QIcon>
#include <QMainWindow>
#include <QTimer>

extern "C" Q_DECL_EXPORT int pos_app_entry(QMainWindow *window, int argc, const char *const *argv)
{
    QFile out(qEnvironmentVariable("POS_PROBE_OUT"));
    if (!out.open(QIODevice::WriteOnly))
        return 1;
    out.write("title:" + window->windowTitle().toUtf8().toHex() + "\n");
    out.write("visible:" + QByteArray(window->isVisible() ? "1" : "0") + "\n");
    out.write("size:" + QByteArray::number(window->width()) + "x" + QByteArray::number(window->height()) + "\n");
    QByteArray sizes;
    for (const QSize &size : window->windowIcon().availableSizes())
        sizes += QByteArray::number(size.width()) + "x" + QByteArray::number(size.height()) + ",";
    out.write("icon:" + sizes + "\n");
    out.write("argc:" + QByteArray::number(argc) + "\n");
    for (int i = 0; i < argc; ++i)
        out.write("arg:" + QByteArray(argv[i]).toHex() + "\n");
    out.close();
    if (qEnvironmentVariableIntValue("POS_PROBE_FAIL") == 1)
        return 2;
    QTimer::singleShot(50, window, [window] { window->close(); });
    return 0;
}
