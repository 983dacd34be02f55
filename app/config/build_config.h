#pragma once

#include <QString>

namespace pos::config {

// The settings of a build. Each has a compiled-in default (a CMake cache variable of the same name) and can be
// overridden at run time by an environment variable of the same name, which is how tests and local runs point the
// application at loopback servers.
enum class Setting {
    POS_API_BASE_URL,
    POS_DEDICATED_SERVER_URL,
    POS_FIREBASE_API_KEY,
    POS_FIREBASE_PROJECT_ID,
    POS_FIREBASE_APP_ID,
    POS_FIREBASE_STORAGE_BUCKET,
    POS_FIREBASE_MESSAGING_SENDER_ID,
    POS_CRASH_REPORT_DSN,
    POS_UPDATE_FEED_URL,
    POS_TERMS_AND_CONDITIONS_URL,
    POS_PRINTER_CLIENT_DOWNLOAD_URL,
    POS_MAX_REPLY_BYTES,
    POS_WEB_STORE_URL,
    POS_MAKER_SITE_URL,
    POS_SUPPORT_SITE_URL,
};

// The variable's name, as used for both the cache variable and the environment override.
const char *settingName(Setting setting);

// The compiled-in value, ignoring the environment.
QString compiledDefault(Setting setting);

// The value in force: the environment variable when it is set (even to the empty text), else the compiled default.
QString value(Setting setting);

QString apiBaseUrl();
QString dedicatedServerUrl();
QString crashReportDsn();
QString updateFeedUrl();
// The web page the sign-in form's "terms and conditions" link opens; empty when the build has none.
QString termsAndConditionsUrl();
// The download page of the browser printing client that the printer configuration links to; empty when none.
QString printerClientDownloadUrl();
// The web store, the maker's web site and its support site, which the terminal's menu opens; each empty when the
// build has none.
QString webStoreUrl();
QString makerSiteUrl();
QString supportSiteUrl();
QString appVersion();
// The build number of the version block ("80").
QString appBuildNumber();
// The largest backend reply body the request core reads (64 MB unless the build says otherwise); a text that is
// not a positive number gives the 64 MB.
qint64 maxReplyBytes();

} // namespace pos::config
