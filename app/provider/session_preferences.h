#pragma once

// What the session keeps on this machine: the binding to a terminal ("terminal" and "setupTime") and the staff
// token, which the session forgets when the staff member or the terminal goes.

#include "platform/preferences.h"

#include <QString>

#include <QCoroTask>

#include <optional>

namespace pos {

class SessionPreferences
{
public:
    virtual ~SessionPreferences();

    virtual std::optional<QString> terminal() const = 0;
    virtual std::optional<qint64> setupTime() const = 0;
    // Each throws PreferencesError when the value can't be saved.
    virtual void setTerminal(const QString &terminalId) = 0;
    virtual void setSetupTime(qint64 setupTime) = 0;
    // Forgets the binding: the terminal id is kept empty, which reads as "no terminal set up here".
    virtual void forgetTerminal() = 0;
    // Keeps the token of a staff login; throws when the secret store can't be written.
    virtual QCoro::Task<void> setStaffToken(QString token) = 0;
    // Throws when the secret store can't be written.
    virtual QCoro::Task<void> removeStaffToken() = 0;
    // Whether a staff token is at hand for the requests of a login made before this run: false when none is kept,
    // or when the secret store can't be read. A keeper without a secret store of its own always has one.
    virtual QCoro::Task<bool> hasStaffToken();
};

// The application's preferences file and the operating system's secret store.
class LocalSessionPreferences : public SessionPreferences
{
public:
    explicit LocalSessionPreferences(Preferences preferences = Preferences());

    const Preferences &preferences() const { return m_preferences; }

    std::optional<QString> terminal() const override;
    std::optional<qint64> setupTime() const override;
    void setTerminal(const QString &terminalId) override;
    void setSetupTime(qint64 setupTime) override;
    void forgetTerminal() override;
    QCoro::Task<void> setStaffToken(QString token) override;
    QCoro::Task<void> removeStaffToken() override;
    QCoro::Task<bool> hasStaffToken() override;

private:
    Preferences m_preferences;
};

} // namespace pos
