/*
 * Resolves build settings through one table that ties each enum value to its variable name and
 * compiled text. A lookup finds the row, then value() picks the environment or the compiled text,
 * and the named accessors add trimming or number parsing where they need it. The version and build
 * number bypass the table and can't be overridden.
 */
#include "config/build_config.h"

#include "pos/build_config.h"

#include <QtGlobal>

namespace pos::config {

namespace {

struct Entry
{
    Setting setting;
    const char *name;
    const char *compiled;
};

// Lookup goes by the enum value, so the order of rows is free, but each Setting needs a row.
constexpr Entry kEntries[] = {
    {Setting::POS_API_BASE_URL, "POS_API_BASE_URL", POS_DEFAULT_API_BASE_URL},
    {Setting::POS_DEDICATED_SERVER_URL, "POS_DEDICATED_SERVER_URL", POS_DEFAULT_DEDICATED_SERVER_URL},
    {Setting::POS_FIREBASE_API_KEY, "POS_FIREBASE_API_KEY", POS_DEFAULT_FIREBASE_API_KEY},
    {Setting::POS_FIREBASE_PROJECT_ID, "POS_FIREBASE_PROJECT_ID", POS_DEFAULT_FIREBASE_PROJECT_ID},
    {Setting::POS_FIREBASE_APP_ID, "POS_FIREBASE_APP_ID", POS_DEFAULT_FIREBASE_APP_ID},
    {Setting::POS_FIREBASE_STORAGE_BUCKET, "POS_FIREBASE_STORAGE_BUCKET", POS_DEFAULT_FIREBASE_STORAGE_BUCKET},
    {Setting::POS_FIREBASE_MESSAGING_SENDER_ID, "POS_FIREBASE_MESSAGING_SENDER_ID",
     POS_DEFAULT_FIREBASE_MESSAGING_SENDER_ID},
    {Setting::POS_CRASH_REPORT_DSN, "POS_CRASH_REPORT_DSN", POS_DEFAULT_CRASH_REPORT_DSN},
    {Setting::POS_UPDATE_FEED_URL, "POS_UPDATE_FEED_URL", POS_DEFAULT_UPDATE_FEED_URL},
    {Setting::POS_TERMS_AND_CONDITIONS_URL, "POS_TERMS_AND_CONDITIONS_URL", POS_DEFAULT_TERMS_AND_CONDITIONS_URL},
    {Setting::POS_PRINTER_CLIENT_DOWNLOAD_URL, "POS_PRINTER_CLIENT_DOWNLOAD_URL",
     POS_DEFAULT_PRINTER_CLIENT_DOWNLOAD_URL},
    {Setting::POS_MAX_REPLY_BYTES, "POS_MAX_REPLY_BYTES", POS_DEFAULT_MAX_REPLY_BYTES},
    {Setting::POS_WEB_STORE_URL, "POS_WEB_STORE_URL", POS_DEFAULT_WEB_STORE_URL},
    {Setting::POS_MAKER_SITE_URL, "POS_MAKER_SITE_URL", POS_DEFAULT_MAKER_SITE_URL},
    {Setting::POS_SUPPORT_SITE_URL, "POS_SUPPORT_SITE_URL", POS_DEFAULT_SUPPORT_SITE_URL},
};

// The reference points into the static table, so it stays valid for the whole run.
const Entry &entry(Setting setting)
{
    for (const Entry &e : kEntries) {
        if (e.setting == setting)
            return e;
    }
    // Reached only for a Setting without a row; in a release build that is undefined behaviour,
    // not an error a caller can catch.
    Q_UNREACHABLE();
}

} // namespace

const char *settingName(Setting setting)
{
    return entry(setting).name;
}

QString compiledDefault(Setting setting)
{
    return QString::fromUtf8(entry(setting).compiled);
}

QString value(Setting setting)
{
    const Entry &e = entry(setting);
    if (qEnvironmentVariableIsSet(e.name))
        return qEnvironmentVariable(e.name);
    return QString::fromUtf8(e.compiled);
}

QString apiBaseUrl()
{
    return value(Setting::POS_API_BASE_URL);
}

QString dedicatedServerUrl()
{
    return value(Setting::POS_DEDICATED_SERVER_URL);
}

QString crashReportDsn()
{
    return value(Setting::POS_CRASH_REPORT_DSN);
}

QString updateFeedUrl()
{
    return value(Setting::POS_UPDATE_FEED_URL);
}

QString termsAndConditionsUrl()
{
    // Trimmed so that a value of blanks reads as empty, the sign for no page.
    return value(Setting::POS_TERMS_AND_CONDITIONS_URL).trimmed();
}

QString printerClientDownloadUrl()
{
    return value(Setting::POS_PRINTER_CLIENT_DOWNLOAD_URL).trimmed();
}

QString webStoreUrl()
{
    return value(Setting::POS_WEB_STORE_URL).trimmed();
}

QString makerSiteUrl()
{
    return value(Setting::POS_MAKER_SITE_URL).trimmed();
}

QString supportSiteUrl()
{
    return value(Setting::POS_SUPPORT_SITE_URL).trimmed();
}

QString appVersion()
{
    // QStringLiteral takes only a string literal, so the macro must expand to quoted text.
    return QStringLiteral(POS_APP_VERSION);
}

QString appBuildNumber()
{
    return QStringLiteral(POS_APP_BUILD_NUMBER);
}

qint64 maxReplyBytes()
{
    constexpr qint64 kFallback = 64 * 1024 * 1024;
    bool ok = false;
    const qint64 bytes = value(Setting::POS_MAX_REPLY_BYTES).trimmed().toLongLong(&ok);
    // The whole text must be a number: "1048576" is taken as it is, while "64MB", "0", "-1", an
    // empty text or one too large for 64 bits gives 67108864.
    return ok && bytes > 0 ? bytes : kFallback;
}

} // namespace pos::config
