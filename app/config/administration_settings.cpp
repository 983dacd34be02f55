/*
 * Reads the administration area's settings and decides which stores a user may open. The text
 * settings share one helper that looks at the environment first, while the allow-list is parsed
 * from compiled text and handed by the caller to the access check.
 */
#include "config/administration_settings.h"

#include "pos/administration_settings.h"

#include <QRegularExpression>
#include <QtGlobal>

namespace pos::config {

namespace {

QString setting(const char *name, const char *compiled)
{
    // A variable set to the empty text still wins over the compiled value.
    return (qEnvironmentVariableIsSet(name) ? qEnvironmentVariable(name) : QString::fromUtf8(compiled)).trimmed();
}

} // namespace

QList<QPair<QString, QString>> parseStoreAccessAllowList(const QString &text)
{
    QList<QPair<QString, QString>> pairs;
    // Whitespace separates too: "u1: s1" splits into "u1:" and "s1", and both are dropped below.
    static const QRegularExpression separators(QStringLiteral("[,;\\s]+"));
    for (const QString &entry : text.split(separators, Qt::SkipEmptyParts)) {
        const qsizetype colon = entry.indexOf(QLatin1Char(':'));
        // Drops entries with no colon (-1), no user (0) or no store; "a:b:c" is cut at the first
        // colon into "a" and "b:c".
        if (colon <= 0 || colon == entry.size() - 1)
            continue;
        pairs.append({entry.left(colon), entry.mid(colon + 1)});
    }
    return pairs;
}

QList<QPair<QString, QString>> storeAccessAllowList()
{
    // The compiled value only: whoever can set the program's environment must not lift an access rule.
    return parseStoreAccessAllowList(QString::fromUtf8(POS_DEFAULT_STORE_ACCESS_ALLOW_LIST));
}

bool storeAccessAllowed(const QList<QPair<QString, QString>> &allowList, const QString &userId, const QString &storeId)
{
    bool listed = false;
    for (const auto &[user, store] : allowList) {
        if (user != userId)
            continue;
        if (store == storeId)
            return true;
        // The search goes on because a user may have several pairs: with u1:s1 and u1:s2, u1 may
        // open s1 and s2 but not s3.
        listed = true;
    }
    return !listed;
}

QString userProfileBaseAddress()
{
    return setting("POS_USER_PROFILE_BASE_URL", POS_DEFAULT_USER_PROFILE_BASE_URL);
}

QString mapSearchBaseAddress()
{
    return setting("POS_MAP_SEARCH_URL", POS_DEFAULT_MAP_SEARCH_URL);
}

QString newTerminalPrinterAddress()
{
    return setting("POS_NEW_TERMINAL_PRINTER_ADDRESS", POS_DEFAULT_NEW_TERMINAL_PRINTER_ADDRESS);
}

QString supportEmail()
{
    return setting("POS_SUPPORT_EMAIL", POS_DEFAULT_SUPPORT_EMAIL);
}

QString secondSupportEmail()
{
    return setting("POS_SUPPORT_EMAIL_2", POS_DEFAULT_SUPPORT_EMAIL_2);
}

QString supportTelephone()
{
    return setting("POS_SUPPORT_TELEPHONE", POS_DEFAULT_SUPPORT_TELEPHONE);
}

} // namespace pos::config
