#pragma once

// The administration area's build settings. Like the others (config/build_config.h), each is a CMake cache variable
// of the same name compiled in, overridable at run time by the environment variable of that name, except the store
// access allow-list: an access rule, so only the build sets it.

#include <QList>
#include <QPair>
#include <QString>

namespace pos::config {

// POS_STORE_ACCESS_ALLOW_LIST: pairs of an administrator's user id and the one store that user may open, written
// "user:store" and separated by commas or semicolons; empty unless configured. A pair without both ids is ignored.
// The environment does not change it.
QList<QPair<QString, QString>> storeAccessAllowList();
// Reads the setting's text form.
QList<QPair<QString, QString>> parseStoreAccessAllowList(const QString &text);
// Whether `userId` may open store `storeId`: a user listed may open only the store paired with it, a user not
// listed every store.
bool storeAccessAllowed(const QList<QPair<QString, QString>> &allowList, const QString &userId, const QString &storeId);

// POS_USER_PROFILE_BASE_URL: the public profile site; a user's page is this followed by the username.
QString userProfileBaseAddress();
// POS_NEW_TERMINAL_PRINTER_ADDRESS: the receipt and label printer address a new terminal starts with.
QString newTerminalPrinterAddress();
// POS_SUPPORT_EMAIL, POS_SUPPORT_EMAIL_2, POS_SUPPORT_TELEPHONE: the contacts the onboarding notices name.
QString supportEmail();
QString secondSupportEmail();
QString supportTelephone();

// POS_MAP_SEARCH_URL: the map search the main dashboard opens for a store's address, followed by the address.
QString mapSearchBaseAddress();

} // namespace pos::config
