#pragma once

// The host program's start-up: console, COM, the engine project with the command line, the main window and the
// message loop.

#include "engine_host_window.h"

#include <cstdio>
#include <string>
#include <vector>

namespace pos::host {

// The console calls, replaceable in tests.
struct ConsoleSystem
{
    BOOL (*attachToParent)() = nullptr;
    BOOL (*debuggerPresent)() = nullptr;
    BOOL (*allocate)() = nullptr;
    // Reopens `stream` on the console device; false when that fails.
    bool (*reopenOnConsole)(std::FILE *stream) = nullptr;
    // Makes descriptor `to` a copy of descriptor `from`.
    void (*duplicateDescriptor)(int from, int to) = nullptr;
    // Puts the C++ stream objects (and the engine's, once it has any) back in step with the reopened files.
    void (*resynchroniseStreams)() = nullptr;
};

ConsoleSystem realConsoleSystem();

// Started from a console, the process uses it; started otherwise, it gets a console of its own only under a debugger.
// Returns true when a console of its own was opened.
bool SetUpConsole(const ConsoleSystem &system);
// Opens a console and sends standard output and standard error to it.
bool OpenDebugConsole(const ConsoleSystem &system);

// The arguments after the program's own name, each as UTF-8 ("" for one that cannot be converted).
std::vector<std::string> CollectLaunchArguments();
std::vector<std::string> CollectLaunchArguments(const wchar_t *commandLine);

// The whole program after the console: COM, the window with `factory`'s engine, the loop. Returns the exit code: 0 once
// the window has closed, 1 when it could not be opened.
int RunHost(const ViewControllerFactory &factory);

} // namespace pos::host
