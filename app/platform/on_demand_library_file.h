#pragma once

// How a platform names and finds a library loaded on first use (platform/on_demand_library.h): one form a platform,
// on_demand_library_linux.cpp and on_demand_library_win32.cpp.

#include <QString>

#include <memory>

class QLibrary;

namespace pos {

// The file asked for, as errors name it: "libcrypto.so.3" on Linux, "libcrypto-3.dll" on Windows.
QString onDemandLibraryFileName(const char *name, int majorVersion);
// The library object for `name` (as the linker names it) at that major version, not loaded yet.
std::unique_ptr<QLibrary> newOnDemandLibrary(const char *name, int majorVersion);
// Loads it: true when one of the platform's files for it was loaded.
bool loadOnDemandLibrary(QLibrary &library);
// The address of `symbol` in the loaded library or, as the dynamic linker's lookup does on Linux, in a library it
// links; null when none has it.
void *onDemandSymbol(QLibrary &library, const char *symbol);

} // namespace pos
