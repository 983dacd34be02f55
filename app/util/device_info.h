#pragma once

#include <QString>

namespace pos {

// This machine's id, bound to a terminal at set-up and compared by the session: the operating system's machine id
// (the registry's on Windows, /etc/machine-id on Linux) as text; empty when the system has none.
QString getDeviceUniqueId();

} // namespace pos
