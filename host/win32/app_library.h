#pragma once

// The engine as the application library data\app.dll provides it: the library is loaded from the folder "data" beside
// the executable and its one C entry starts the engine.

#include "engine_host_window.h"

#include <string>

namespace pos::host {

// The folder of the running executable, without a trailing separator.
std::wstring executableFolder();

// A view controller from the library at `libraryPath`; null (with the reason on standard error) when the library or
// its entry is missing. A controller whose engine did not start reports hasEngine() false.
std::unique_ptr<ViewController> createLibraryViewController(const std::wstring &libraryPath, int width, int height,
                                                            const EngineProject &project);

// The factory the program uses: data\app.dll beside the executable.
ViewControllerFactory applicationLibraryFactory();

} // namespace pos::host
