#pragma once

#include <QString>

namespace pos {

// The operating system's own machine id, as device_info.h describes it; empty when the system has none. One form a
// platform: system_machine_id_linux.cpp, system_machine_id_win32.cpp.
QString systemMachineId();

} // namespace pos
