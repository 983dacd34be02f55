/*
 * Turns text into a web address or phone link and hands it to the platform's URL opener. Both
 * public paths normalize and check their input first, then end in one shared launch step that asks
 * the opener whether it can handle the link. Refused input and failed launches are logged, and
 * standard or unknown exceptions are caught here. Only tryOpenUrl tells its caller the outcome.
 */
#include "platform/intent.h"

#include "platform/crash_reporter.h"
#include "platform/url_opener.h"

#include <QDebug>
#include <QRegularExpression>
#include <QUrl>

#include <exception>

namespace pos {

namespace {

// Addresses may carry credentials in their query (report links do), so the log gets a scrubbed form.
void couldNotLaunch(const QString &address)
{
    qDebug().noquote() << QStringLiteral("Could not launch ") + scrubCredentials(address);
}

// "host:8080/path" names a host and a port; "mailto:x" or "javascript:x" a scheme.
bool hasScheme(const QString &address)
{
    static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]*:(.*)$"),
                                           QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression port(QStringLiteral("^[0-9]+(?:[/?#]|$)"));
    const QRegularExpressionMatch match = scheme.match(address);
    if (!match.hasMatch())
        return false;
    const QString rest = match.captured(1);
    return rest.startsWith(QLatin1String("//")) || !port.match(rest).hasMatch();
}

bool launch(const QUrl &url, const QString &address)
{
    UrlOpener &opener = urlOpener();
    if (!opener.canOpen(url) || !opener.open(url)) {
        couldNotLaunch(address);
        return false;
    }
    return true;
}

} // namespace

void openUrl(const QString &text)
{
    tryOpenUrl(text);
}

bool tryOpenUrl(const QString &text)
{
    try {
        QString address = text.trimmed();
        if (address.startsWith(QLatin1String("//")))
            address.prepend(QLatin1String("https:"));
        else if (!hasScheme(address))
            address.prepend(QLatin1String("https://"));
        const QUrl url(address);
        const QString scheme = url.scheme().toLower();
        if (!url.isValid() || url.host().isEmpty() ||
            (scheme != QLatin1String("http") && scheme != QLatin1String("https"))) {
            couldNotLaunch(address);
            return false;
        }
        return launch(url, address);
    } catch (const std::exception &error) {
        qDebug() << "openUrl failed:" << scrubCredentials(QString::fromUtf8(error.what()));
    } catch (...) {
        qDebug() << "openUrl failed";
    }
    return false;
}

void openTel(const QString &number)
{
    try {
        // Needs at least one digit; letters, "*" and "#" are refused.
        static const QRegularExpression phone(QStringLiteral(R"(^[0-9+\-() ]*[0-9][0-9+\-() ]*$)"));
        const QString address = QStringLiteral("tel:") + number.trimmed();
        if (!phone.match(number.trimmed()).hasMatch()) {
            couldNotLaunch(address);
            return;
        }
        const QUrl url(address);
        if (!url.isValid()) {
            couldNotLaunch(address);
            return;
        }
        launch(url, address);
    } catch (const std::exception &error) {
        qDebug() << "openTel failed:" << error.what();
    } catch (...) {
        qDebug() << "openTel failed";
    }
}

} // namespace pos
