#pragma once

// Currency symbols by ISO 4217 code, for stores and businesses.

#include <QString>

namespace pos {

// The symbol of the currency with this ISO 4217 code ("GBP" gives "£"); the empty text for a code the table does
// not know. Codes are matched ignoring case and surrounding blanks.
QString currencySymbolForCode(const QString &isoCode);

// The symbol a store or business shows: the table's symbol, or the code itself when the table has none.
QString currencySymbolOrCode(const QString &isoCode);

// The ISO 4217 code of a currency symbol that names one currency alone ("₹" gives "INR"); the empty text for a
// symbol the table does not have or that several currencies share ("$", "kr").
QString currencyCodeForSymbol(const QString &symbol);

} // namespace pos
