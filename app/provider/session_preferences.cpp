#include "provider/session_preferences.h"

#include "util/api/posting.h"

#include <exception>

namespace pos {

SessionPreferences::~SessionPreferences() = default;

QCoro::Task<bool> SessionPreferences::hasStaffToken()
{
    co_return true;
}

LocalSessionPreferences::LocalSessionPreferences(Preferences preferences)
    : m_preferences(std::move(preferences))
{
    // The keys of postings whose outcome is still open live beside the terminal they were posted from.
    api::keepPendingPostingsIn(m_preferences.fileName());
}

std::optional<QString> LocalSessionPreferences::terminal() const
{
    return m_preferences.terminal();
}

std::optional<qint64> LocalSessionPreferences::setupTime() const
{
    return m_preferences.setupTime();
}

void LocalSessionPreferences::setTerminal(const QString &terminalId)
{
    m_preferences.setTerminal(terminalId);
}

void LocalSessionPreferences::setSetupTime(qint64 setupTime)
{
    m_preferences.setSetupTime(setupTime);
}

void LocalSessionPreferences::forgetTerminal()
{
    m_preferences.setTerminal(QString());
}

QCoro::Task<void> LocalSessionPreferences::setStaffToken(QString token)
{
    const Preferences preferences = m_preferences;
    co_await preferences.setStaffToken(std::move(token));
}

QCoro::Task<void> LocalSessionPreferences::removeStaffToken()
{
    // A copy: the coroutine may outlive this object.
    const Preferences preferences = m_preferences;
    co_await preferences.removeStaffToken();
}

QCoro::Task<bool> LocalSessionPreferences::hasStaffToken()
{
    const Preferences preferences = m_preferences;
    try {
        const QString token = co_await preferences.sessionStaffToken();
        co_return !token.isEmpty();
    } catch (const std::exception &) {
        // Unreadable (none reachable, locked): no token serves this run.
        co_return false;
    }
}

} // namespace pos
