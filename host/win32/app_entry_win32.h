#pragma once

// The contract between marvessa.exe and the application library data\app.dll beside it: one C entry that starts the
// engine for a view of the given size and hands back its operations. The host calls them on its own thread only.

#include <windows.h>

extern "C" {

// What the host hands to the engine: paths relative to the executable's folder, and the entry arguments as UTF-8
// texts in command-line order (an argument that could not be converted is the empty text).
struct PosEngineProject
{
    const char *assetFolder;
    const char *icuDataFile;
    const char *applicationLibrary;
    int argc;
    const char *const *argv;
};

// Filled by the entry. `engine` is null when the engine could not start; then no other field is used.
struct PosViewController
{
    // sizeof(PosViewController) as the host knows it; an entry built against another layout refuses to start.
    unsigned size;
    void *engine;
    // The view's native window, which the host makes its child content.
    HWND (*viewWindow)(void *engine);
    // The registrar for a service by name; null when the engine has none.
    void *(*registrarFor)(void *engine, const char *name);
    void (*registerService)(void *engine, const char *name, void *registrar);
    // Run once, after the engine has drawn its next frame.
    void (*setNextFrameCallback)(void *engine, void (*callback)(void *context), void *context);
    void (*forceRedraw)(void *engine);
    // Offers a top-level window message; returns nonzero and sets *result when the engine answered it.
    int (*offerMessage)(void *engine, HWND window, UINT message, WPARAM wparam, LPARAM lparam, LRESULT *result);
    void (*reloadSystemFonts)(void *engine);
    // Stops the engine and the application logic and frees everything of it.
    void (*destroy)(void *engine);
};

// Returns 0 and fills `out` when the engine has started; anything else leaves `out` unused.
typedef int (*PosCreateViewController)(int width, int height, const PosEngineProject *project, PosViewController *out);
}

#define POS_WIN32_ENTRY_SYMBOL "pos_create_view_controller"
// Beside the executable.
#define POS_WIN32_DATA_FOLDER L"data"
#define POS_WIN32_APP_LIBRARY L"data\\app.dll"
