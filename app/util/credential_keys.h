#pragma once

// Which keys hold credentials: one rule for everything that leaves the process or reaches a log (the request log,
// crash reports). A key is split into its words (camelCase, snake_case, kebab-case, spaces, digits apart) and
// matched case-insensitively by the words it contains: password (pwd, passwd), pin, token, secret, API key,
// authorization, cookie, and the bank and card keys (account number, sort code, name on card, card number).

#include <QString>
#include <QStringList>
#include <QStringView>

#include <string_view>

namespace pos {

bool isCredentialKey(QStringView key);
bool isCredentialKey(std::string_view key);

// The key's words, lower-cased: "newPassword" gives new, password; "staff_pin2" gives staff, pin, 2.
QStringList keyWords(QStringView key);

// Whether the words end in one of the credential phrases of more than one word ("account number", "name on card"),
// for a key written with spaces in free text.
bool endsInCredentialPhrase(const QStringList &words);

} // namespace pos
