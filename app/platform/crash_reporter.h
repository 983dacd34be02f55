#pragma once

// Crash and error reports. HttpCrashReporter sends events to the crash-report service's HTTP store endpoint,
// named by a DSN "http(s)://<public key>@<host>/<project id>" (the build setting POS_CRASH_REPORT_DSN; empty turns
// reporting off). Events are sent in the background and never raise; a failed send is written to the debug log.
// Every text and extra value is scrubbed of anything that looks like a credential before it leaves the process.

#include <QMap>
#include <QString>
#include <QUrl>

#include "model/json_fwd.h"

#include <exception>
#include <memory>
#include <optional>

class QNetworkAccessManager;

namespace pos {

class JsonValue;

struct CrashReportDsn
{
    QUrl storeUrl; // <scheme>://<host>[:port][/<path>]/api/<project id>/store/
    QString publicKey;
    QString secretKey; // old DSNs only
    QString projectId;

    // Nothing when the text is not a DSN.
    static std::optional<CrashReportDsn> parse(const QString &dsn);
};

class CrashReporter
{
public:
    virtual ~CrashReporter();

    // An exception event (no stack trace) at level "error".
    virtual void captureException(const QString &type, const QString &value, const JsonValue &extra) = 0;
    // A message event: `formatted` is the text, `message` the raw message template.
    virtual void captureMessage(const QString &formatted, const QString &message, const QString &level,
                                const QMap<QString, QString> &tags) = 0;
};

struct CrashReporterOptions
{
    QString dsn;
    QString release;
    // Share of transactions traced; kept for the service's tracing, which events alone do not use.
    double tracesSampleRate = 0.1;

    // The build's DSN and version.
    static CrashReporterOptions fromBuild();
};

class HttpCrashReporter : public CrashReporter
{
public:
    explicit HttpCrashReporter(CrashReporterOptions options = CrashReporterOptions::fromBuild());
    ~HttpCrashReporter() override;

    bool isEnabled() const { return m_dsn.has_value(); }
    const CrashReporterOptions &options() const { return m_options; }

    void captureException(const QString &type, const QString &value, const JsonValue &extra) override;
    void captureMessage(const QString &formatted, const QString &message, const QString &level,
                        const QMap<QString, QString> &tags) override;

private:
    Json baseEvent(const char *level) const;
    void send(const Json &event);

    CrashReporterOptions m_options;
    std::optional<CrashReportDsn> m_dsn;
    std::unique_ptr<QNetworkAccessManager> m_network;
};

// The reporter that reportErrorToSentry and reportMessageToSentry use: the one set with setCrashReporter, else one
// made from the build settings on first use.
CrashReporter &crashReporter();
// Installs `reporter` (kept by the caller, who removes it before destroying it); nullptr goes back to the default.
void setCrashReporter(CrashReporter *reporter);

// The text with credential values replaced by "[Filtered]": the values of password, pin, staffPin, authorization
// and any ...token key (as key=value, key: value or JSON), "Bearer ..." credentials and JSON web tokens.
QString scrubCredentials(const QString &text);
// The same for JSON data: values under credential keys are replaced, texts are scrubbed.
Json scrubCredentialData(const Json &data);

// The dynamic type name of an exception, for reports ("std::runtime_error").
QString exceptionTypeName(const std::exception &error);

} // namespace pos
