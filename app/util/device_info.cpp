#include "util/device_info.h"

#include <QSysInfo>

namespace pos {

QString getDeviceUniqueId()
{
    return QString::fromLatin1(QSysInfo::machineUniqueId());
}

} // namespace pos
