/*
 * Runs an update check as a chain of coroutines on the Qt event loop. checkForUpdates admits one
 * check at a time and publishes its result. runCheck fetches the feed, asks the prompt, has
 * download stream the installer into a temporary file, and passes it to the launcher once its
 * signature is valid. The updater may be destroyed while a check is suspended, so each wait in
 * these two methods is followed by a QPointer test before members are touched. The file belongs to
 * a DownloadedFile throughout, which deletes it unless keep() was called.
 */
#include "platform/auto_updater.h"

#include "config/build_config.h"
#include "platform/dialog_wait.h"
#include "platform/update_signature.h"
#include "util/reply_size_limit.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QMessageBox>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QOperatingSystemVersion>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryFile>

#include <QCoroNetworkReply>

#include "util/logging.h"
#include <climits>
#include <utility>

namespace pos {

namespace {

Q_LOGGING_CATEGORY(lcUpdater, "pos.update")

constexpr int kFeedTimeoutMs = 30 * 1000;
// The download may take long; it fails when no data arrives for this long.
constexpr int kDownloadStallTimeoutMs = 60 * 1000;
constexpr qint64 kMaxFeedSize = 4 * 1024 * 1024;
// An installer larger than this is not one of ours, whatever the feed says.
constexpr qint64 kMaxDownloadSize = qint64(2) * 1024 * 1024 * 1024;
// QTimer takes its interval as an int of milliseconds, so this is the largest number of seconds
// that can be multiplied by 1000 without overflow: 2147483 s gives 2147483000 ms, just below
// INT_MAX.
constexpr int kMaxIntervalSeconds = INT_MAX / 1000;

const QString kDialogTitle = QStringLiteral("Software Update");
const QString kNotVerified = QStringLiteral("The update could not be verified and was not installed. The download "
                                            "may be damaged or may not come from the publisher.");

QString runningVersion()
{
    const QString version = QCoreApplication::applicationVersion();
    return version.isEmpty() ? config::appVersion() : version;
}

// Unknown minor or micro parts are negative and count as 0, so 14, 5, -1 becomes "14.5.0". An
// unknown major version gives an empty string, which switches the minimum-system test off.
QString operatingSystemVersion()
{
    const QOperatingSystemVersion os = QOperatingSystemVersion::current();
    if (os.majorVersion() < 0)
        return {};
    return QStringLiteral("%1.%2.%3")
        .arg(os.majorVersion())
        .arg(std::max(os.minorVersion(), 0))
        .arg(std::max(os.microVersion(), 0));
}

// The installer keeps the suffix of the file it was published as (".exe", ".msi"), which the system may need to
// run it; nothing else of the feed's address reaches the file name.
QString downloadSuffix(const QUrl &url)
{
    // A path ending in "Setup-1.2.exe" yields ".exe". A suffix with other characters or more than
    // ten of them is dropped whole, and the file then simply has no suffix.
    static const QRegularExpression plainSuffix(QStringLiteral("^[A-Za-z0-9]{1,10}$"));
    const QString suffix = QFileInfo(url.path()).suffix();
    return plainSuffix.match(suffix).hasMatch() ? u'.' + suffix : QString();
}

// Without `item` the result says that the check failed before an update was offered.
UpdateCheckResult failed(const QString &message, std::optional<AppcastItem> item = std::nullopt)
{
    return {UpdateCheckStatus::Failed, message, std::move(item)};
}

} // namespace

// Named outside the unnamed namespace: a coroutine's frame holds one (util/logging.h says why).
// A downloaded file, removed when this goes unless it is kept.
class DownloadedFile
{
public:
    DownloadedFile() = default;
    explicit DownloadedFile(QString path)
        : m_path(std::move(path))
    {
    }
    // The exchange leaves the source empty; otherwise its destructor would delete the file that
    // now belongs to this object.
    DownloadedFile(DownloadedFile &&other) noexcept
        : m_path(std::exchange(other.m_path, QString()))
    {
    }
    DownloadedFile &operator=(DownloadedFile &&other) noexcept
    {
        // Without this test a self-assignment would delete the very file it is meant to go on
        // holding.
        if (this != &other) {
            remove();
            m_path = std::exchange(other.m_path, QString());
        }
        return *this;
    }
    ~DownloadedFile() { remove(); }

    bool isEmpty() const { return m_path.isEmpty(); }
    const QString &path() const { return m_path; }
    void remove()
    {
        if (!m_path.isEmpty())
            QFile::remove(m_path);
        m_path.clear();
    }
    // Forgets the name without touching the file, so the destructor finds nothing to remove.
    void keep() { m_path.clear(); }

private:
    QString m_path;
};

// Named outside the unnamed namespace: a coroutine's frame holds one (util/logging.h says why).
struct UpdateDownload
{
    DownloadedFile file;
    QString error;
};

namespace {

// Downloads the item's enclosure into a new file of `directory`; the file is removed again on failure.
QCoro::Task<UpdateDownload> download(const AppcastItem &item, const QString &directory)
{
    UpdateDownload result;
    // QTemporaryFile replaces the XXXXXX with random characters and leaves the suffix behind them
    // in place. `directory` is used before the first suspension only, while `item` must outlive
    // the whole download; the caller's frame holds it.
    auto file = std::make_unique<QTemporaryFile>(
        QDir(directory).filePath(QStringLiteral("update-XXXXXX") + downloadSuffix(item.url)));
    if (!file->open()) {
        result.error = QStringLiteral("The update could not be downloaded: %1").arg(file->errorString());
        co_return result;
    }

    // The announced length, where there is one, is both the ceiling while reading and the exact
    // size demanded at the end.
    const qint64 limit = item.length.value_or(kMaxDownloadSize);
    QNetworkAccessManager network;
    QNetworkRequest request(item.url);
    prepareForReplyLimit(request);
    request.setTransferTimeout(kDownloadStallTimeoutMs);
    std::unique_ptr<QNetworkReply> reply(network.get(request));
    qint64 received = 0;
    QString failure;
    QNetworkReply *raw = reply.get();
    // Taken piece by piece into the file; Qt holds no more than this unread meanwhile.
    raw->setReadBufferSize(kReplyReadBufferBytes);
    // A compressed download inflates as it is read: never all that is there at once.
    const auto take = [&, raw] {
        // Setting `failure` ends the loop for good. It is set before abort() because abort() emits
        // finished, which enters this lambda again; that inner call then finds the failure and
        // reads nothing more.
        while (failure.isEmpty()) {
            const QByteArray chunk = raw->read(kReplyPieceBytes);
            if (chunk.isEmpty())
                return;
            received += chunk.size();
            // Tested before the piece is written. With an announced length of 1000, a total of
            // 1001 aborts here, while a download that stops at 999 gets through and is caught by
            // the exact comparison after the wait.
            if (received > limit) {
                failure = item.length ? QStringLiteral("it is larger than the feed announced")
                                      : QStringLiteral("it is too large");
                raw->abort();
            } else if (file->write(chunk) != chunk.size()) {
                failure = file->errorString();
                raw->abort();
            }
        }
    };
    QObject::connect(raw, &QNetworkReply::readyRead, raw, take);
    // Data may still be unread when the reply finishes, so one last pass empties it. This
    // connection is made before the wait below, so the pass comes before the coroutine resumes.
    QObject::connect(raw, &QNetworkReply::finished, raw, take);
    co_await qCoro(raw).waitForFinished();

    // The first failure wins: after an abort the reply reports a cancelled operation, which would
    // hide the real reason.
    if (failure.isEmpty() && reply->error() != QNetworkReply::NoError)
        failure = reply->errorString();
    if (failure.isEmpty() && item.length && received != *item.length)
        failure = QStringLiteral("it is not the size the feed announced");
    if (failure.isEmpty() && !file->flush())
        failure = file->errorString();
    // QTemporaryFile keeps its handle open until it is destroyed, and the system refuses to start a file that is
    // open for writing: from here on the file is held by its name only.
    file->setAutoRemove(false);
    // Takes over the name before the failure test, so that the early return below deletes a
    // partial file too. The name has to be read while the QTemporaryFile still exists.
    DownloadedFile downloaded(file->fileName());
    // Closes the handle. With auto-removal off, the file itself stays on disk.
    file.reset();
    if (!failure.isEmpty()) {
        result.error = QStringLiteral("The update could not be downloaded: %1").arg(failure);
        co_return result;
    }
    result.file = std::move(downloaded);
    co_return result;
}

} // namespace

UpdatePrompt::~UpdatePrompt() = default;

QCoro::Task<bool> MessageBoxUpdatePrompt::askToInstall(const AppcastItem &item, const QString &currentVersion)
{
    // Owned here, never by a window that could take it away while the answer is awaited.
    auto box = std::make_unique<QMessageBox>();
    box->setObjectName(QStringLiteral("updateAvailableDialog"));
    box->setIcon(QMessageBox::Question);
    box->setWindowTitle(kDialogTitle);
    box->setText(QStringLiteral("A new version is available."));
    // The details are shown as rich text, so both versions are escaped; a "<" in the feed's
    // version string appears as a character instead of starting a tag.
    QString details = QStringLiteral("Version %1 is available; you have version %2. Would you like to download and "
                                     "install it now?")
                          .arg(item.displayVersion().toHtmlEscaped(), currentVersion.toHtmlEscaped());
    // A release notes address with another scheme is left out, and the question is asked without a
    // link.
    const QString scheme = item.releaseNotesLink.scheme();
    if (item.releaseNotesLink.isValid() && (scheme == QLatin1String("https") || scheme == QLatin1String("http"))) {
        details += QStringLiteral("<br><a href=\"%1\">Release notes</a>")
                       .arg(item.releaseNotesLink.toString(QUrl::FullyEncoded).toHtmlEscaped());
    }
    box->setTextFormat(Qt::RichText);
    box->setInformativeText(details);
    QPushButton *install = box->addButton(QStringLiteral("Install Update"), QMessageBox::AcceptRole);
    install->setObjectName(QStringLiteral("installUpdateButton"));
    QPushButton *later = box->addButton(QStringLiteral("Not Now"), QMessageBox::RejectRole);
    later->setObjectName(QStringLiteral("notNowButton"));
    box->setDefaultButton(install);
    box->setEscapeButton(later);
    co_await openDialogAndWait(box.get());
    // Escape counts as "Not Now". A dialog that ends with no button clicked also compares unequal
    // and so means no.
    co_return box->clickedButton() == install;
}

void MessageBoxUpdatePrompt::showUpToDate(const QString &currentVersion)
{
    // Has no parent and deletes itself on closing. open() returns at once, so the check does not
    // wait for the user to dismiss it.
    auto *box = new QMessageBox(QMessageBox::Information, kDialogTitle, QStringLiteral("You're up to date."));
    box->setObjectName(QStringLiteral("upToDateDialog"));
    box->setInformativeText(QStringLiteral("Version %1 is the newest version available.").arg(currentVersion));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}

void MessageBoxUpdatePrompt::showError(const QString &message)
{
    auto *box = new QMessageBox(QMessageBox::Warning, kDialogTitle, message);
    box->setObjectName(QStringLiteral("updateErrorDialog"));
    // Messages can carry text from the network or the feed; as plain text, markup in them is shown
    // literally.
    box->setTextFormat(Qt::PlainText);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}

InstallerLauncher::~InstallerLauncher() = default;

DetachedInstallerLauncher::DetachedInstallerLauncher(std::function<void()> quit)
    : m_quit(std::move(quit))
{
}

bool DetachedInstallerLauncher::launch(const QString &installerPath)
{
    // Where files need the executable bit, a freshly downloaded one lacks it.
    QFile::setPermissions(installerPath, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    if (!QProcess::startDetached(installerPath, {}, QFileInfo(installerPath).absolutePath()))
        return false;
    // A supplied function runs before launch() returns. The default quit is queued instead, so the
    // caller can still mark the file as kept and finish its result before the application goes
    // down.
    if (m_quit)
        m_quit();
    else if (QCoreApplication *app = QCoreApplication::instance())
        QMetaObject::invokeMethod(app, &QCoreApplication::quit, Qt::QueuedConnection);
    return true;
}

// Sets the timer up but does not start it: no scheduled check runs until setScheduledCheckInterval
// is called.
AutoUpdater::AutoUpdater(QObject *parent)
    : QObject(parent)
    , m_currentVersion(runningVersion())
    , m_systemVersion(operatingSystemVersion())
    , m_publicKeyPem(updatePublicKeyPem())
    , m_downloadDirectory(QDir::tempPath())
    , m_prompt(std::make_unique<MessageBoxUpdatePrompt>())
    , m_launcher(std::make_unique<DetachedInstallerLauncher>())
{
    setFeedURL(config::updateFeedUrl());
    m_timer.setTimerType(Qt::VeryCoarseTimer);
    // The returned task is dropped; the coroutine keeps running without it. A tick that falls into
    // a running check comes back as AlreadyChecking.
    connect(&m_timer, &QTimer::timeout, this, [this] { checkForUpdates(UpdateCheckMode::Background); });
}

AutoUpdater::~AutoUpdater() = default;

void AutoUpdater::setFeedURL(const QString &url)
{
    const QString trimmed = url.trimmed();
    // An address of blanks alone counts as empty, and checks then end as Disabled.
    m_feedUrl = trimmed.isEmpty() ? QUrl() : QUrl(trimmed);
}

void AutoUpdater::setPrompt(std::unique_ptr<UpdatePrompt> prompt)
{
    // Null brings the default back, so m_prompt is never null and is used without a test.
    m_prompt = prompt ? std::move(prompt) : std::make_unique<MessageBoxUpdatePrompt>();
}

void AutoUpdater::setLauncher(std::unique_ptr<InstallerLauncher> launcher)
{
    m_launcher = launcher ? std::move(launcher) : std::make_unique<DetachedInstallerLauncher>();
}

void AutoUpdater::setScheduledCheckInterval(int seconds)
{
    if (seconds <= 0) {
        m_intervalSeconds = 0;
        m_timer.stop();
        return;
    }
    // An interval of 3000000 s is cut to 2147483 s, and scheduledCheckInterval() reports the cut
    // value. Starting a running timer begins its countdown anew, so the next check is a full
    // interval away.
    m_intervalSeconds = std::min(seconds, kMaxIntervalSeconds);
    m_timer.start(m_intervalSeconds * 1000);
}

QCoro::Task<UpdateCheckResult> AutoUpdater::checkForUpdates(UpdateCheckMode mode)
{
    // Returns without finish(): the last result stays as it is and no signal is emitted, since the
    // check under way will report for itself.
    if (m_checking)
        co_return UpdateCheckResult{UpdateCheckStatus::AlreadyChecking, {}, std::nullopt};
    if (m_feedUrl.isEmpty()) {
        // The default-constructed result has the status Disabled.
        finish({});
        co_return m_lastResult;
    }
    // Set before the first suspension, so a call made while this one waits for the network, the
    // user or the download is turned away.
    m_checking = true;
    QPointer<AutoUpdater> self(this);
    UpdateCheckResult result;
    try {
        result = co_await runCheck(mode);
    } catch (const std::exception &error) {
        // An exception becomes an ordinary Failed result; if it escaped, m_checking would stay set
        // and block every later check.
        result = failed(QStringLiteral("The update check failed: %1").arg(QString::fromUtf8(error.what())));
    }
    if (self) {
        // Cleared before the signal goes out, so a slot of checkFinished can start the next check.
        m_checking = false;
        finish(result);
    }
    co_return result;
}

void AutoUpdater::finish(const UpdateCheckResult &result)
{
    // Stored before the signal, so that slots can read it through lastResult().
    m_lastResult = result;
    emit checkFinished();
}

QCoro::Task<UpdateCheckResult> AutoUpdater::runCheck(UpdateCheckMode mode)
{
    QPointer<AutoUpdater> self(this);
    const bool foreground = mode == UpdateCheckMode::Foreground;
    const QString closed = QStringLiteral("The update check was stopped.");
    // Before the user has accepted an update, only a foreground check speaks.
    const std::function<UpdateCheckResult(const QString &)> reportCheckFailure = [&](const QString &message) {
        posInfo(lcUpdater) << "update check failed:" << message;
        if (foreground)
            m_prompt->showError(message);
        return failed(message);
    };

    // A copy, so the whole check compares and reports one version even if setCurrentVersion is
    // called or the updater goes away during a wait.
    const QString currentVersion = m_currentVersion;
    // Tested before any request is made, because without a comparable version no feed entry could
    // be judged newer.
    if (!UpdateVersion::parse(currentVersion))
        co_return reportCheckFailure(
            QStringLiteral("The running version \"%1\" cannot be compared with the feed's versions.")
                .arg(currentVersion));

    QNetworkAccessManager network;
    QNetworkRequest request(m_feedUrl);
    prepareForReplyLimit(request);
    request.setTransferTimeout(kFeedTimeoutMs);
    // A cached feed could hide a new release, so the answer must come from the network.
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    std::unique_ptr<QNetworkReply> reply(network.get(request));
    QNetworkReply *raw = reply.get();
    const std::shared_ptr<ReplyBody> feed = readBodyWithinLimit(raw, kMaxFeedSize);
    co_await qCoro(raw).waitForFinished();
    if (!self)
        co_return failed(closed);
    // Comes before the general error test, so an oversized feed gets this message whatever error
    // the reply carries.
    if (feed->tooLarge)
        co_return reportCheckFailure(QStringLiteral("The update feed could not be read: it is too large."));
    if (reply->error() != QNetworkReply::NoError)
        co_return reportCheckFailure(
            QStringLiteral("The update feed could not be fetched: %1").arg(reply->errorString()));

    std::optional<AppcastItem> item;
    try {
        // Parsed against the address the reply ended at, which differs from m_feedUrl after a
        // redirect.
        const Appcast appcast = Appcast::parse(feed->bytes, reply->url());
        item = appcast.newestUpdate(currentVersion, m_systemVersion);
    } catch (const AppcastError &error) {
        co_return reportCheckFailure(QStringLiteral("The update feed could not be read: %1").arg(error.message()));
    }
    if (!item) {
        if (foreground)
            m_prompt->showUpToDate(currentVersion);
        co_return UpdateCheckResult{UpdateCheckStatus::UpToDate, {}, std::nullopt};
    }

    posInfo(lcUpdater) << "version" << item->version << "is available; running" << currentVersion;
    const bool accepted = co_await m_prompt->askToInstall(*item, currentVersion);
    if (!self)
        co_return failed(closed, item);
    // The refusal is not recorded here, so a later check may offer the same version again.
    if (!accepted)
        co_return UpdateCheckResult{UpdateCheckStatus::Declined, {}, item};

    // From here on the user is waiting for the update, so every failure is shown.
    const std::function<UpdateCheckResult(const QString &)> reportInstallFailure = [&](const QString &message) {
        posWarning(lcUpdater) << "update" << item->version << "not installed:" << message;
        m_prompt->showError(message);
        return failed(message, item);
    };

    // The file is removed on every way out but a successful start.
    UpdateDownload downloaded = co_await download(*item, m_downloadDirectory);
    // When the updater is gone, the destructor of `downloaded` removes the finished file on this
    // return.
    if (!self)
        co_return failed(closed, item);
    if (downloaded.file.isEmpty())
        co_return reportInstallFailure(downloaded.error);

    // A copy, because remove() and keep() clear the name held in `downloaded`.
    const QString path = downloaded.file.path();
    const SignatureCheck check = verifyUpdateSignature(path, item->dsaSignature, m_publicKeyPem);
    // Any outcome but Valid ends here, before the launcher has seen the path. The exact reason
    // goes to the log, while the user gets the general message.
    if (check != SignatureCheck::Valid) {
        downloaded.file.remove();
        posWarning(lcUpdater) << "update" << item->version << "refused:" << signatureCheckText(check);
        co_return reportInstallFailure(kNotVerified);
    }

    if (!m_launcher->launch(path)) {
        downloaded.file.remove();
        co_return reportInstallFailure(QStringLiteral("The update could not be started."));
    }
    // The installer runs from the file now; it is left for the installer's own clean-up.
    downloaded.file.keep();
    co_return UpdateCheckResult{UpdateCheckStatus::Launched, {}, item};
}

void configureAutoUpdaterAtStartUp(AutoUpdater &updater)
{
    // The address must be set first: checkForUpdates reads it at once and would end as Disabled
    // without it.
    updater.setFeedURL(config::updateFeedUrl());
    // Runs on by itself; start-up does not wait for the answer.
    updater.checkForUpdates(UpdateCheckMode::Foreground);
    // One day, 24 * 60 * 60 seconds. This call is what starts the timer; the member's equal
    // default does not.
    updater.setScheduledCheckInterval(86400);
}

} // namespace pos
