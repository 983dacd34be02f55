#pragma once

// Opening web addresses and telephone numbers with the platform's handlers. Neither ever throws or shows anything:
// an address that cannot be opened is written to the debug log and dropped (tryOpenUrl also says so).

#include <QString>

namespace pos {

// Opens a web address in the external browser. Only http and https addresses are opened (the scheme in any case);
// an address without a scheme is taken as https.
void openUrl(const QString &address);
// The same, saying whether a browser took the address; a caller that must tell the user tests it.
bool tryOpenUrl(const QString &address);

// Opens "tel:" and the number with the platform's handler; the number may hold only digits, "+", spaces, "-" and
// parentheses.
void openTel(const QString &number);

} // namespace pos
