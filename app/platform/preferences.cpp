#include "platform/preferences.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QSettings>
#include <QStandardPaths>
#include <QVariant>

namespace pos {

namespace {

const QString kTerminalKey = QStringLiteral("terminal");
const QString kSetupTimeKey = QStringLiteral("setupTime");
const QString kTokenKey = QStringLiteral("token");

} // namespace

// Named outside the unnamed namespace: a coroutine's frame holds one (util/logging.h says why).
// The staff token as this process last read it from, or wrote it to, the secret store, by the store's service:
// every request carries it, and the store may take milliseconds to answer each read. In memory only.
struct KnownStaffTokens
{
    QHash<QString, QString> tokens;
    // Counts the writes: a read that a write overtook keeps what it read to itself.
    quint64 writes = 0;
};

namespace {

KnownStaffTokens &knownStaffTokens()
{
    static KnownStaffTokens known;
    return known;
}

} // namespace

Preferences::Preferences()
    : Preferences(defaultFileName())
{
}

Preferences::Preferences(QString fileName, SecretStore secrets)
    : m_fileName(std::move(fileName))
    , m_secrets(std::move(secrets))
{
}

QString Preferences::defaultFileName()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/preferences.ini");
}

std::optional<QString> Preferences::terminal() const
{
    const QSettings settings(m_fileName, QSettings::IniFormat);
    const QVariant value = settings.value(kTerminalKey);
    if (!value.isValid())
        return std::nullopt;
    return value.toString();
}

std::optional<qint64> Preferences::setupTime() const
{
    const QSettings settings(m_fileName, QSettings::IniFormat);
    const QVariant value = settings.value(kSetupTimeKey);
    if (!value.isValid())
        return std::nullopt;
    bool ok = false;
    const qint64 time = value.toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    return time;
}

void Preferences::setTerminal(const QString &terminalId)
{
    write(kTerminalKey, terminalId);
}

void Preferences::setSetupTime(qint64 setupTime)
{
    write(kSetupTimeKey, QString::number(setupTime));
}

void Preferences::write(const QString &key, const QVariant &value)
{
    QDir().mkpath(QFileInfo(m_fileName).absolutePath());
    QSettings settings(m_fileName, QSettings::IniFormat);
    settings.setValue(key, value);
    settings.sync();
    if (settings.status() != QSettings::NoError)
        throw PreferencesError(
            QStringLiteral("The preferences could not be saved to %1").arg(m_fileName).toStdString());
}

QCoro::Task<QString> Preferences::staffToken() const
{
    const std::optional<QString> token = co_await m_secrets.read(kTokenKey);
    co_return token.value_or(QString());
}

QCoro::Task<QString> Preferences::sessionStaffToken() const
{
    KnownStaffTokens &known = knownStaffTokens();
    const QString service = m_secrets.service();
    if (const auto it = known.tokens.constFind(service); it != known.tokens.cend())
        co_return *it;
    const quint64 writes = known.writes;
    const QString token = co_await staffToken();
    if (known.writes == writes)
        known.tokens.insert(service, token);
    co_return token;
}

QCoro::Task<void> Preferences::setStaffToken(QString token) const
{
    KnownStaffTokens &known = knownStaffTokens();
    const QString service = m_secrets.service();
    // The requests of the new login carry its token at once: the store may take long to answer (or ask the user
    // for a password first), and a request sent meanwhile with no token, or the one before, would be refused.
    ++known.writes;
    known.tokens.insert(service, token);
    try {
        co_await m_secrets.write(kTokenKey, token);
    } catch (const SecretStoreError &) {
        // The store can't keep it (none reachable, locked, refused): the login still works for this run, from
        // memory only; nothing is written anywhere else.
        ++known.writes;
        known.tokens.insert(service, token);
        throw;
    }
    ++known.writes;
    known.tokens.insert(service, token);
}

QCoro::Task<void> Preferences::removeStaffToken() const
{
    KnownStaffTokens &known = knownStaffTokens();
    const QString service = m_secrets.service();
    ++known.writes;
    known.tokens.remove(service);
    co_await m_secrets.remove(kTokenKey);
    ++known.writes;
    known.tokens.insert(service, QString());
}

} // namespace pos
