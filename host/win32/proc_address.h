#pragma once

#include <windows.h>

namespace pos::host {

// A function of a loaded library as its real type; null when the library lacks it.
template<typename Function>
Function procAddress(HMODULE module, const char *name)
{
    // Through a plain pointer: FARPROC's own type matches no real function.
    return reinterpret_cast<Function>(reinterpret_cast<void *>(GetProcAddress(module, name)));
}

} // namespace pos::host
