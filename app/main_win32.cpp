// The application library's entry on Windows: data\app.dll, loaded by marvessa.exe (host/win32/), which owns the
// top-level window and the message loop. The entry starts Qt on the host's thread and hands back the engine's
// operations (host/win32/app_entry_win32.h): the view is the application's main window, a Qt window that the host
// makes the child content of its own; Qt's events arrive through the host's message loop, which dispatches the
// messages of Qt's windows like any other.

#include "app_entry_win32.h"
#include "core/version.h"
#include "platform/library_folder_win32.h"
#include "shell/start_up.h"
#include "widget/toast_overlay.h"

#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QImage>
#include <QMainWindow>
#include <QPointer>
#include <QTimer>
#include <QWindow>

#include <cstdio>
#include <exception>
#include <memory>
#include <string>
#include <vector>

namespace {

class Engine : public QObject
{
public:
    Engine() = default;
    ~Engine() override
    {
        delete window.data();
        application.reset();
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != window)
            return QObject::eventFilter(watched, event);
        if (event->type() == QEvent::Paint && nextFrame) {
            // After this paint has reached the screen.
            QTimer::singleShot(0, this, [this] { runNextFrame(); });
        } else if (event->type() == QEvent::Hide && !closingFromHost && !closed && hostWindow) {
            // The application closed its window itself (the close hook, once the staff member is signed out): the
            // host's window follows.
            closed = true;
            PostMessageW(hostWindow, WM_CLOSE, 0, 0);
        }
        return QObject::eventFilter(watched, event);
    }

    void runNextFrame()
    {
        auto callback = nextFrame;
        nextFrame = nullptr;
        if (callback)
            callback(nextFrameContext);
    }

    // Only in the tests' app.dll (app_test_hooks), never the shipped one: POS_TEST_GRAB_FILE names a PNG that the
    // window is drawn into POS_TEST_GRAB_AFTER_MS milliseconds after the host has shown it (a display-less driver never
    // asks it to paint), after which the window closes.
    void scheduleTestGrab()
    {
#ifdef POS_WINDOWS_TEST_HOOKS
        static bool scheduled = false;
        const QString file = qEnvironmentVariable("POS_TEST_GRAB_FILE");
        if (scheduled || file.isEmpty())
            return;
        scheduled = true;
        const int delay = qEnvironmentVariableIntValue("POS_TEST_GRAB_AFTER_MS");
        QTimer::singleShot(delay > 0 ? delay : 5000, this, [this, file] {
            if (!window)
                return;
            const bool saved = window->grab().toImage().save(file, "PNG");
            std::fprintf(stderr, "app: window grabbed to %s: %s\n", qPrintable(file), saved ? "ok" : "failed");
            if (hostWindow)
                PostMessageW(hostWindow, WM_CLOSE, 0, 0);
            else
                std::fprintf(stderr, "app: no host window to close\n");
            std::fflush(stderr);
        });
#endif
    }

    // Only in the tests' app.dll, never the shipped one: POS_TEST_DRIVER names a DLL whose `pos_test_drive` walks the
    // shown window's screens as a user does (tests/windows/), once the host has shown it; the window closes when it
    // returns.
    void scheduleTestDriver()
    {
#ifdef POS_WINDOWS_TEST_HOOKS
        static bool scheduled = false;
        const QString file = qEnvironmentVariable("POS_TEST_DRIVER");
        if (scheduled || file.isEmpty())
            return;
        scheduled = true;
        QTimer::singleShot(0, this, [this, file] {
            using Drive = int (*)(QWidget * window);
            // Its own dependencies (Qt Test) come from its own folder; the rest is loaded already.
            const QString native = QDir::toNativeSeparators(file);
            HMODULE driver =
                LoadLibraryExW(reinterpret_cast<LPCWSTR>(native.utf16()), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
            const auto drive =
                driver ? reinterpret_cast<Drive>(reinterpret_cast<void *>(GetProcAddress(driver, "pos_test_drive")))
                       : nullptr;
            const DWORD error = GetLastError();
            if (!drive)
                std::fprintf(stderr, "app: no test driver in %s (error %lu)\n", qPrintable(native), error);
            else if (window)
                std::fprintf(stderr, "app: the test driver returned %d\n", drive(window));
            std::fflush(stderr);
            if (hostWindow)
                PostMessageW(hostWindow, WM_CLOSE, 0, 0);
        });
#endif
    }

    std::vector<std::string> arguments;
    std::vector<char *> qtArgv;
    int qtArgc = 0;
    std::unique_ptr<QApplication> application;
    QPointer<QMainWindow> window;
    HWND view = nullptr;
    HWND hostWindow = nullptr;
    void (*nextFrame)(void *) = nullptr;
    void *nextFrameContext = nullptr;
    bool closingFromHost = false;
    bool closed = false;
};

Engine *engineOf(void *engine)
{
    return static_cast<Engine *>(engine);
}

HWND viewWindow(void *engine)
{
    return engineOf(engine)->view;
}

// The host's services are registered with the engine by name; the application reaches the platform through its own
// layer (app/platform/), so the registrar is the engine itself and registering records nothing.
void *registrarFor(void *engine, const char *)
{
    return engine;
}

void registerService(void *, const char *, void *) {}

void setNextFrameCallback(void *engine, void (*callback)(void *context), void *context)
{
    Engine *e = engineOf(engine);
    e->nextFrame = callback;
    e->nextFrameContext = context;
}

// Called once the host has made the view its content: the Qt window becomes a child of the host's window (Qt sets
// the child style itself), is shown and drawn.
void forceRedraw(void *engine)
{
    Engine *e = engineOf(engine);
    if (!e->window)
        return;
    // The host has set its window as the view's parent, but the view keeps its pop-up style until Qt makes it a
    // child below, and GetParent names a pop-up's owner (none) rather than its parent.
    HWND parent = GetAncestor(e->view, GA_PARENT);
    if (parent == GetDesktopWindow())
        parent = nullptr;
    if (parent && !e->hostWindow) {
        e->hostWindow = parent;
        if (QWindow *handle = e->window->windowHandle())
            handle->setParent(QWindow::fromWinId(reinterpret_cast<WId>(parent)));
        RECT area{};
        GetClientRect(parent, &area);
        e->window->setGeometry(0, 0, area.right - area.left, area.bottom - area.top);
    }
    e->window->show();
    e->window->update();
    e->scheduleTestGrab();
    e->scheduleTestDriver();
}

int offerMessage(void *engine, HWND, UINT message, WPARAM, LPARAM, LRESULT *result)
{
    Engine *e = engineOf(engine);
    if (message != WM_CLOSE || !e->window)
        return 0;
    if (!e->closed) {
        // The application's own close handling runs first: it may hold the close while it signs the staff member
        // out, and closes the window itself afterwards.
        e->closingFromHost = true;
        const bool closes = e->window->close();
        e->closingFromHost = false;
        if (!closes) {
            *result = 0;
            return 1;
        }
        e->closed = true;
    }
    // The host destroys its window and every child with it: the Qt window leaves it first.
    if (QWindow *handle = e->window->windowHandle())
        handle->setParent(nullptr);
    return 0;
}

void reloadSystemFonts(void *)
{
    // Qt follows WM_FONTCHANGE itself.
}

void destroy(void *engine)
{
    delete engineOf(engine);
}

} // namespace

extern "C" __declspec(dllexport) int pos_create_view_controller(int width, int height, const PosEngineProject *project,
                                                                PosViewController *out)
{
    if (out == nullptr || project == nullptr || out->size != sizeof(PosViewController))
        return 1;
    try {
        auto engine = std::make_unique<Engine>();
        // The arguments are handed over by the host; the application has no use for them. Qt gets only the
        // program's name and its Windows platform, which the embedding needs whatever the environment says.
        for (int i = 0; i < project->argc; ++i)
            engine->arguments.emplace_back(project->argv[i] ? project->argv[i] : "");
        static char program[] = "marvessa";
        static char platformOption[] = "-platform";
        static char platform[] = "windows";
        engine->qtArgv = {program, platformOption, platform, nullptr};
        engine->qtArgc = 3;

        // Qt's plugins (platforms\, styles\, imageformats\, multimedia\, tls\) lie beside this library.
        QCoreApplication::addLibraryPath(pos::applicationLibraryFolder());
        // The names form the per-user folder of the preference file, as the host's version block names them.
        QApplication::setOrganizationName(QStringLiteral(POS_COMPANY_NAME));
        QApplication::setApplicationName(QStringLiteral(POS_PRODUCT_NAME));
        QApplication::setApplicationVersion(QStringLiteral(POS_VERSION_TEXT));
        engine->application = std::make_unique<QApplication>(engine->qtArgc, engine->qtArgv.data());
        // The host's window decides when the program ends.
        QApplication::setQuitOnLastWindowClosed(false);

        auto *window = new QMainWindow;
        engine->window = window;
        window->setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
        window->resize(width, height);
        window->installEventFilter(engine.get());
        // Toasts can be shown from any code from here on, above every screen.
        new pos::ToastOverlay(window);
        pos::startApplication(window);
        engine->view = reinterpret_cast<HWND>(window->winId());
        if (engine->view == nullptr)
            return 1;

        out->engine = engine.release();
        out->viewWindow = &viewWindow;
        out->registrarFor = &registrarFor;
        out->registerService = &registerService;
        out->setNextFrameCallback = &setNextFrameCallback;
        out->forceRedraw = &forceRedraw;
        out->offerMessage = &offerMessage;
        out->reloadSystemFonts = &reloadSystemFonts;
        out->destroy = &destroy;
        return 0;
    } catch (const std::exception &error) {
        // Nothing may leave the library's C entry; the host then exits without showing the window.
        std::fprintf(stderr, "start-up failed: %s\n", error.what());
    } catch (...) {
        std::fprintf(stderr, "start-up failed\n");
    }
    return 1;
}
