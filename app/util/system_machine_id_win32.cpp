#include "util/system_machine_id.h"

#include <windows.h>

#include <vector>

namespace pos {

// "MachineId" under HKEY_LOCAL_MACHINE\SOFTWARE\Microsoft\SQMClient, a text value, read from the 64-bit view of the
// registry whatever the program's own width.
QString systemMachineId()
{
    const wchar_t *key = L"SOFTWARE\\Microsoft\\SQMClient";
    const wchar_t *value = L"MachineId";
    const DWORD flags = RRF_RT_REG_SZ | RRF_SUBKEY_WOW6464KEY;
    DWORD bytes = 0;
    if (RegGetValueW(HKEY_LOCAL_MACHINE, key, value, flags, nullptr, nullptr, &bytes) != ERROR_SUCCESS || bytes == 0)
        return {};
    // The value may grow between the two calls: ask again with the size the second call reports.
    for (int attempt = 0; attempt < 3; ++attempt) {
        std::vector<wchar_t> text(bytes / sizeof(wchar_t) + 1, L'\0');
        DWORD size = DWORD(text.size() * sizeof(wchar_t));
        const LSTATUS status = RegGetValueW(HKEY_LOCAL_MACHINE, key, value, flags, nullptr, text.data(), &size);
        if (status == ERROR_MORE_DATA) {
            bytes = size;
            continue;
        }
        if (status != ERROR_SUCCESS)
            return {};
        return QString::fromWCharArray(text.data()).trimmed();
    }
    return {};
}

} // namespace pos
