#pragma once

// The operating system's secret store (the Windows credential store, the Secret Service on Linux, the Keychain on
// macOS) through QtKeychain. Credentials kept on this machine live here and nowhere else: there is no fallback to
// a plain file when the store is unavailable.

#include <QString>

#include <QCoroTask>

#include <optional>
#include <stdexcept>

namespace pos {

class SecretStoreError : public std::runtime_error
{
public:
    // `code` is the QKeychain::Error of the failed job.
    SecretStoreError(int code, const QString &message);
    int code() const { return m_code; }

private:
    int m_code;
};

class SecretStore
{
public:
    // Entries are grouped under a service name; the application's name by default ("marvessa").
    SecretStore();
    explicit SecretStore(QString service);

    static QString defaultServiceName();
    const QString &service() const { return m_service; }

    // The stored text; none when nothing is stored under the key. Throws SecretStoreError when the store can't be
    // read (no secret service, locked and not unlocked, access refused).
    QCoro::Task<std::optional<QString>> read(QString key) const;
    // Throws SecretStoreError when the store can't be written.
    QCoro::Task<void> write(QString key, QString value) const;
    // Removing an entry that is not there is not an error.
    QCoro::Task<void> remove(QString key) const;

private:
    QString m_service;
};

} // namespace pos
