#pragma once

// The application's local preferences: "terminal" (the id of the terminal set up on this machine) and "setupTime"
// (that set-up's time stamp) in an INI file in the per-user application-data folder, and "token" (the staff token,
// a credential) in the operating system's secret store, never in the file.

#include "platform/secret_store.h"

#include <QString>

#include <QCoroTask>

#include <optional>
#include <stdexcept>

namespace pos {

// The preference file could not be written.
class PreferencesError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

class Preferences
{
public:
    // The file in the per-user application-data folder (on Windows %APPDATA%\Kestrune\marvessa).
    Preferences();
    // A file of the caller's choosing and the secret store's default service.
    explicit Preferences(QString fileName, SecretStore secrets = SecretStore());

    static QString defaultFileName();
    const QString &fileName() const { return m_fileName; }

    // None when never stored.
    std::optional<QString> terminal() const;
    // None when never stored, or when the stored text is not an integer.
    std::optional<qint64> setupTime() const;
    // Each write reaches the file before it returns; throws PreferencesError when it can't.
    void setTerminal(const QString &terminalId);
    void setSetupTime(qint64 setupTime);

    // The staff token kept from the last staff login; empty when none is stored. Throws SecretStoreError when the
    // secret store can't be read.
    QCoro::Task<QString> staffToken() const;
    // The same for a request: the token this process last read from the secret store or wrote to it through any
    // Preferences (held in memory only, never written elsewhere), else read from the store as staffToken() does.
    // A failed read is not remembered: the next request asks the store again.
    QCoro::Task<QString> sessionStaffToken() const;
    // Throws SecretStoreError when the secret store can't be written: the token is then kept in this process's
    // memory for the requests of this run only (never in a file), and is gone at the next start.
    QCoro::Task<void> setStaffToken(QString token) const;
    // Forgets the staff token (staff logout, session time-out, terminal unlinked). No error when none is stored.
    QCoro::Task<void> removeStaffToken() const;

private:
    void write(const QString &key, const QVariant &value);

    QString m_fileName;
    SecretStore m_secrets;
};

} // namespace pos
