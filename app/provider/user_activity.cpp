/*
 * Holds the idle countdown and signals its changes; after dispose() the value can still be set,
 * but silently.
 */
#include "provider/user_activity.h"

namespace pos {

UserActivityProvider::UserActivityProvider(QObject *parent)
    : QObject(parent)
{
}

void UserActivityProvider::changeRemainingSeconds(int seconds, bool notifyListener)
{
    m_remainingSeconds = seconds;
    if (notifyListener && !m_disposed)
        emit changed();
}

void UserActivityProvider::dispose()
{
    m_disposed = true;
}

} // namespace pos
