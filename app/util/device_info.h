#pragma once

#include <QString>

#include <optional>
#include <stdexcept>

namespace pos {

// This machine's id, bound to a terminal at set-up and compared by the session: the operating system's machine id
// (the registry's on Windows, /etc/machine-id on Linux) as text; empty when the system has none.
QString getDeviceUniqueId();

// Replaces the machine id (none returns to the system's). For tests only.
void setDeviceUniqueIdForTesting(std::optional<QString> id);

// The machine has no id to bind a terminal to.
class NoDeviceIdError : public std::runtime_error
{
public:
    NoDeviceIdError()
        : std::runtime_error("This computer has no machine id, so a terminal cannot be set up on it.")
    {
    }
};

} // namespace pos
