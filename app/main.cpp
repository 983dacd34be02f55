// The application library's entry, called once by the host program before its main window is shown.

#include "app_entry.h"
#include "platform/crash_reporter.h"
#include "shell/start_up.h"
#include "widget/toast_overlay.h"

#include <QMainWindow>

#include <cstdio>
#include <exception>

extern "C" Q_DECL_EXPORT int pos_app_entry(QMainWindow *window, int argc, const char *const *argv)
{
    // The arguments are handed over by the host; the application has no use for them.
    Q_UNUSED(argc);
    Q_UNUSED(argv);
    if (window == nullptr)
        return 1;
    // Toasts can be shown from any code from here on, above every screen.
    new pos::ToastOverlay(window);
    try {
        pos::startApplication(window);
    } catch (const std::exception &error) {
        // Nothing may leave the library's C entry; the host then exits without showing the window.
        // Masked like every other message: what a failed step says may carry an address with a credential.
        std::fprintf(stderr, "start-up failed: %s\n",
                     qPrintable(pos::scrubCredentials(QString::fromUtf8(error.what()))));
        return 1;
    } catch (...) {
        std::fprintf(stderr, "start-up failed\n");
        return 1;
    }
    return 0;
}
