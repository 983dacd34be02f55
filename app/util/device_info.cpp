/*
 * Returns the system's machine id unless a process-wide test value, even an empty one, replaces
 * it.
 */
#include "util/device_info.h"

#include "util/system_machine_id.h"

namespace pos {

namespace {
std::optional<QString> g_testId;
}

QString getDeviceUniqueId()
{
    if (g_testId)
        return *g_testId;
    return systemMachineId();
}

void setDeviceUniqueIdForTesting(std::optional<QString> id)
{
    g_testId = std::move(id);
}

} // namespace pos
