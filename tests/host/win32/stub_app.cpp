// Stand-in for the application library data\app.dll: a view window and an engine that writes each call it gets to the
// file named by POS_STUB_LOG, draws its "first frame" from the message loop, and then closes the window.
//
// POS_STUB_MODE: "" starts normally; "no-engine" refuses to start; "no-view" starts without a view; "hold-close"
// holds the first close request (as the window-close hook does while it signs the staff member out) and lets the
// second one through.

#include "app_entry_win32.h"

#include <cstdio>
#include <string>

namespace {

// Posted by forceRedraw and answered in viewProc; values from WM_APP up are left to applications,
// so no system message shares it.
constexpr UINT kFrameMessage = WM_APP + 1;
constexpr UINT_PTR kCloseAgainTimer = 7;

struct StubEngine
{
    HWND view = nullptr;
    std::string mode;
    void (*nextFrame)(void *) = nullptr;
    void *nextFrameContext = nullptr;
    int closesHeld = 0;
};

std::string env(const char *name)
{
    // When the value does not fit, Windows returns the size it needs, which is more than 1023
    // here, so the length test turns an overlong value into an empty string. 1023 characters still
    // fit.
    char buffer[1024];
    const DWORD length = GetEnvironmentVariableA(name, buffer, sizeof(buffer));
    return length > 0 && length < sizeof(buffer) ? std::string(buffer, length) : std::string();
}

void log(const std::string &line)
{
    const std::string path = env("POS_STUB_LOG");
    if (path.empty())
        return;
    // Opened and closed for each line, so what was logged has left the process even if it ends
    // abruptly. Binary append keeps the earlier lines and writes a single newline character.
    if (std::FILE *f = std::fopen(path.c_str(), "ab")) {
        std::fprintf(f, "%s\n", line.c_str());
        std::fclose(f);
    }
}

std::string hex(const char *text)
{
    static const char digits[] = "0123456789abcdef";
    std::string out;
    // Read as unsigned bytes, since a negative char would index outside digits. "A" is 0x41 and
    // gives "41"; line breaks or non-ASCII bytes in an argument cannot break up the log.
    for (const unsigned char *p = reinterpret_cast<const unsigned char *>(text); *p; ++p) {
        out += digits[*p >> 4];
        out += digits[*p & 15];
    }
    return out;
}

HWND topWindow(const StubEngine *engine)
{
    return GetAncestor(engine->view, GA_ROOT);
}

LRESULT CALLBACK viewProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    // Null until pos_create_view_controller stores the pointer, so messages sent while the window
    // is being created go to DefWindowProcW.
    auto *engine = reinterpret_cast<StubEngine *>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (message == kFrameMessage && engine) {
        log("frame visible:" + std::to_string(IsWindowVisible(topWindow(engine)) ? 1 : 0));
        if (auto callback = engine->nextFrame) {
            // Cleared before the call, so a callback that registers another one does not have it
            // wiped afterwards.
            engine->nextFrame = nullptr;
            callback(engine->nextFrameContext);
        }
        log("after-frame visible:" + std::to_string(IsWindowVisible(topWindow(engine)) ? 1 : 0));
        PostMessageW(topWindow(engine), WM_CLOSE, 0, 0);
        return 0;
    }
    if (message == WM_TIMER && wparam == kCloseAgainTimer && engine) {
        // A Win32 timer repeats until killed; without this a close would be posted again every 100
        // ms.
        KillTimer(window, kCloseAgainTimer);
        PostMessageW(topWindow(engine), WM_CLOSE, 0, 0);
        return 0;
    }
    return DefWindowProcW(window, message, wparam, lparam);
}

HWND viewWindow(void *engine)
{
    auto *stub = static_cast<StubEngine *>(engine);
    return stub->mode == "no-view" ? nullptr : stub->view;
}

void *registrarFor(void *engine, const char *name)
{
    log(std::string("registrar:") + name);
    return engine;
}

void registerService(void *, const char *name, void *)
{
    log(std::string("register:") + name);
}

void setNextFrameCallback(void *engine, void (*callback)(void *), void *context)
{
    log("next-frame-callback");
    auto *stub = static_cast<StubEngine *>(engine);
    stub->nextFrame = callback;
    stub->nextFrameContext = context;
}

void forceRedraw(void *engine)
{
    log("redraw");
    // Posted, not sent: this returns at once, and the frame is handled later, when the message
    // loop reaches it.
    PostMessageW(static_cast<StubEngine *>(engine)->view, kFrameMessage, 0, 0);
}

int offerMessage(void *engine, HWND, UINT message, WPARAM, LPARAM, LRESULT *result)
{
    auto *stub = static_cast<StubEngine *>(engine);
    // Holds the first WM_CLOSE only: closesHeld goes from 0 to 1, so the close posted after the
    // timer falls through and returns 0, leaving it to the caller.
    if (message == WM_CLOSE && stub->mode == "hold-close" && stub->closesHeld == 0) {
        ++stub->closesHeld;
        log("close held");
        SetTimer(stub->view, kCloseAgainTimer, 100, nullptr);
        *result = 0;
        return 1;
    }
    if (message == WM_CLOSE)
        log("close");
    return 0;
}

void reloadSystemFonts(void *)
{
    log("fonts");
}

void destroy(void *engine)
{
    auto *stub = static_cast<StubEngine *>(engine);
    log("destroy");
    // Destroyed before the delete, because DestroyWindow sends messages to viewProc, which reads
    // the engine pointer from the window.
    DestroyWindow(stub->view);
    delete stub;
}

} // namespace

extern "C" __declspec(dllexport) int pos_create_view_controller(int width, int height, const PosEngineProject *project,
                                                                PosViewController *out)
{
    log("size:" + std::to_string(width) + "x" + std::to_string(height));
    log(std::string("project:") + project->assetFolder + "|" + project->icuDataFile + "|" +
        project->applicationLibrary);
    log("argc:" + std::to_string(project->argc));
    for (int i = 0; i < project->argc; ++i)
        log("arg:" + hex(project->argv[i]));
    const std::string mode = env("POS_STUB_MODE");
    // Checked before out is filled, so a struct of another size is not written to. The log lines
    // above come first and so record a refused start too.
    if (mode == "no-engine" || out->size != sizeof(PosViewController))
        return 1;

    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = viewProc;
    windowClass.hInstance = GetModuleHandleW(L"app.dll");
    windowClass.lpszClassName = L"STUB_VIEW";
    RegisterClassW(&windowClass);
    auto *engine = new StubEngine;
    engine->mode = mode;
    engine->view = CreateWindowExW(0, L"STUB_VIEW", L"", WS_CHILD, 0, 0, width, height, HWND_MESSAGE, nullptr,
                                   windowClass.hInstance, nullptr);
    SetWindowLongPtrW(engine->view, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(engine));

    out->engine = engine;
    out->viewWindow = viewWindow;
    out->registrarFor = registrarFor;
    out->registerService = registerService;
    out->setNextFrameCallback = setNextFrameCallback;
    out->forceRedraw = forceRedraw;
    out->offerMessage = offerMessage;
    out->reloadSystemFonts = reloadSystemFonts;
    out->destroy = destroy;
    return 0;
}
