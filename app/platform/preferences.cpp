#include "platform/preferences.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <QVariant>

namespace pos {

namespace {

const QString kTerminalKey = QStringLiteral("terminal");
const QString kSetupTimeKey = QStringLiteral("setupTime");
const QString kTokenKey = QStringLiteral("token");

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

QCoro::Task<void> Preferences::setStaffToken(QString token) const
{
    co_await m_secrets.write(kTokenKey, token);
}

QCoro::Task<void> Preferences::removeStaffToken() const
{
    co_await m_secrets.remove(kTokenKey);
}

} // namespace pos
