#pragma once

// The auto-updater: it reads the update feed (an appcast, see appcast.h), offers the newest release that is newer
// than the running one, downloads it, checks its DSA signature against the build's update-signing key
// (update_signature.h) and only then hands the installer to the launcher, which starts it and quits. A check in the
// foreground tells the user when there is no update or the check failed; a background check (the scheduled one)
// stays silent until it has something to offer. Once the user has accepted an update, every failure is shown.

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QUrl>

#include <QCoroTask>

#include <functional>
#include <memory>

#include "platform/appcast.h"

namespace pos {

// Asking the user and telling them the outcome. The dialogs come from the shell; MessageBoxUpdatePrompt is the
// stand-in until then.
class UpdatePrompt
{
public:
    virtual ~UpdatePrompt();
    // True when the user wants `item` downloaded and installed now.
    virtual QCoro::Task<bool> askToInstall(const AppcastItem &item, const QString &currentVersion) = 0;
    virtual void showUpToDate(const QString &currentVersion) = 0;
    virtual void showError(const QString &message) = 0;
};

class MessageBoxUpdatePrompt : public UpdatePrompt
{
public:
    QCoro::Task<bool> askToInstall(const AppcastItem &item, const QString &currentVersion) override;
    void showUpToDate(const QString &currentVersion) override;
    void showError(const QString &message) override;
};

// Runs a downloaded, verified installer.
class InstallerLauncher
{
public:
    virtual ~InstallerLauncher();
    // True when the installer was started.
    virtual bool launch(const QString &installerPath) = 0;
};

// Starts the installer as a program of its own (no shell, no arguments) and then quits the application, so the
// installer can replace its files.
class DetachedInstallerLauncher : public InstallerLauncher
{
public:
    // `quit` runs after a successful start; by default it quits the application from the event loop.
    explicit DetachedInstallerLauncher(std::function<void()> quit = {});
    bool launch(const QString &installerPath) override;

private:
    std::function<void()> m_quit;
};

enum class UpdateCheckMode { Foreground, Background };

enum class UpdateCheckStatus {
    Disabled,        // no feed address
    AlreadyChecking, // another check is under way; this one did nothing
    UpToDate,
    Declined, // the user did not want the update
    Launched, // the verified installer was started
    Failed,
};

struct UpdateCheckResult
{
    UpdateCheckStatus status = UpdateCheckStatus::Disabled;
    // What the user is (or in a background check would be) told, for Failed.
    QString message;
    // The update offered, from Declined on.
    std::optional<AppcastItem> item;
};

class AutoUpdater : public QObject
{
    Q_OBJECT
public:
    // Starts with the build's feed address, the running version, the build's key and the desktop prompt and
    // launcher.
    explicit AutoUpdater(QObject *parent = nullptr);
    ~AutoUpdater() override;

    // An empty address turns checks off.
    void setFeedURL(const QString &url);
    QUrl feedURL() const { return m_feedUrl; }

    // The application's version ("1.8.0+80") when it has one, else the build's.
    void setCurrentVersion(const QString &version) { m_currentVersion = version; }
    QString currentVersion() const { return m_currentVersion; }
    // The operating system's version, held against an item's minimum system version; empty ignores it.
    void setSystemVersion(const QString &version) { m_systemVersion = version; }
    QString systemVersion() const { return m_systemVersion; }

    // The PEM public key that downloads are checked against; empty refuses every update.
    void setPublicKeyPem(const QByteArray &pem) { m_publicKeyPem = pem; }
    // Where downloads go (the system's temporary folder unless set).
    void setDownloadDirectory(const QString &path) { m_downloadDirectory = path; }

    void setPrompt(std::unique_ptr<UpdatePrompt> prompt);
    void setLauncher(std::unique_ptr<InstallerLauncher> launcher);

    // Checks the feed now. A check started while another is under way returns AlreadyChecking at once. The task may
    // be dropped: the check runs on by itself.
    QCoro::Task<UpdateCheckResult> checkForUpdates(UpdateCheckMode mode = UpdateCheckMode::Foreground);
    bool isChecking() const { return m_checking; }
    const UpdateCheckResult &lastResult() const { return m_lastResult; }

    // A background check every `seconds` from now on; 0 or less stops the schedule.
    void setScheduledCheckInterval(int seconds);
    // The interval in seconds (one day until set).
    int scheduledCheckInterval() const { return m_intervalSeconds; }
    bool isScheduledCheckActive() const { return m_timer.isActive(); }

signals:
    void checkFinished();

private:
    QCoro::Task<UpdateCheckResult> runCheck(UpdateCheckMode mode);
    void finish(const UpdateCheckResult &result);

    QUrl m_feedUrl;
    QString m_currentVersion;
    QString m_systemVersion;
    QByteArray m_publicKeyPem;
    QString m_downloadDirectory;
    std::unique_ptr<UpdatePrompt> m_prompt;
    std::unique_ptr<InstallerLauncher> m_launcher;
    QTimer m_timer;
    int m_intervalSeconds = 86400;
    bool m_checking = false;
    UpdateCheckResult m_lastResult;
};

// The updater's part of start-up: the build's feed address, a foreground check now, and a check every day.
void configureAutoUpdaterAtStartUp(AutoUpdater &updater);

} // namespace pos
