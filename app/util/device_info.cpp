#include "util/device_info.h"

#include <QSysInfo>

namespace pos {

namespace {
std::optional<QString> g_testId;
}

QString getDeviceUniqueId()
{
    if (g_testId)
        return *g_testId;
    return QString::fromLatin1(QSysInfo::machineUniqueId());
}

void setDeviceUniqueIdForTesting(std::optional<QString> id)
{
    g_testId = std::move(id);
}

} // namespace pos
