#pragma once

// The locales the application declares: every language of the language table in every country of the country table.

#include <QList>
#include <QLocale>
#include <QString>
#include <QStringList>

namespace pos {

struct SupportedLocale
{
    // As the table spells it ("ab", "zh_Hans").
    QString languageCode;
    // ISO 3166-1 alpha-2 ("AF"), plus "XK" and the withdrawn "AN".
    QString countryCode;

    // The closest locale the toolkit knows (a combination it does not know falls back to its own choice).
    QLocale toLocale() const;
    bool operator==(const SupportedLocale &) const = default;
};

// The 185 language codes, in the table's order.
const QStringList &defaultLanguagesList();
// The 246 country codes, in the table's order.
const QStringList &countryCodes();

// For each country in table order, each language in table order: 45510 locales, built anew at each call.
QList<SupportedLocale> supportedLocales();

bool isSupportedLanguage(const QString &languageCode);

} // namespace pos
