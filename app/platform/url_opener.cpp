#include "platform/url_opener.h"

#include "util/credential_keys.h"

#include <QDesktopServices>
#include <QProcess>
#include <QStandardPaths>
#include <QUrlQuery>

namespace pos {

namespace {

UrlOpener *g_installedUrlOpener = nullptr;

// Whether a value of the address's query is a credential (a report link's "authorization").
bool carriesCredential(const QUrl &url)
{
    for (const auto &[key, value] : QUrlQuery(url).queryItems(QUrl::FullyDecoded)) {
        Q_UNUSED(value);
        if (isCredentialKey(QStringView(key)))
            return true;
    }
    return false;
}

// The browser started as the toolkit would start it, but by us: the toolkit writes the whole address to the log when
// it finds no browser, or the browser fails to start. Here a failure says nothing; the caller logs the address
// scrubbed.
bool launchBrowserQuietly(const QUrl &url)
{
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
    QStringList candidates;
    for (const char *variable : {"DEFAULT_BROWSER", "BROWSER"}) {
        const QString named = qEnvironmentVariable(variable);
        if (!named.isEmpty())
            candidates.append(named);
    }
    candidates.append(QStringLiteral("xdg-open"));
    for (const QString &candidate : candidates) {
        QStringList command = QProcess::splitCommand(candidate);
        if (command.isEmpty())
            continue;
        const QString program = QStandardPaths::findExecutable(command.takeFirst());
        if (program.isEmpty())
            continue;
        // The address is one argument of its own, never part of a command line, and the browser's own output (a
        // launcher that finds no handler prints the address it was given) goes nowhere.
        command.append(QString::fromUtf8(url.toEncoded()));
        QProcess browser;
        browser.setProgram(program);
        browser.setArguments(command);
        browser.setStandardInputFile(QProcess::nullDevice());
        browser.setStandardOutputFile(QProcess::nullDevice());
        browser.setStandardErrorFile(QProcess::nullDevice());
        return browser.startDetached();
    }
    return false;
#else
    // Elsewhere the system's own handler takes it; the application's message handler masks what the toolkit logs.
    return QDesktopServices::openUrl(url);
#endif
}

} // namespace

UrlOpener::~UrlOpener() = default;

bool DesktopUrlOpener::canOpen(const QUrl &url)
{
    return url.isValid() && !url.scheme().isEmpty();
}

bool DesktopUrlOpener::open(const QUrl &url)
{
    // An address with a credential in its query is never handed to a part that may write it to the log.
    if (carriesCredential(url))
        return launchBrowserQuietly(url);
    return QDesktopServices::openUrl(url);
}

UrlOpener &urlOpener()
{
    if (g_installedUrlOpener)
        return *g_installedUrlOpener;
    static DesktopUrlOpener desktop;
    return desktop;
}

void setUrlOpener(UrlOpener *opener)
{
    g_installedUrlOpener = opener;
}

} // namespace pos
