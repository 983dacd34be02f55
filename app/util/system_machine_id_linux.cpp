/*
 * Hands on the machine id Qt finds, its bytes read as Latin-1.
 */
#include "util/system_machine_id.h"

#include <QSysInfo>

namespace pos {

QString systemMachineId()
{
    return QString::fromLatin1(QSysInfo::machineUniqueId());
}

} // namespace pos
