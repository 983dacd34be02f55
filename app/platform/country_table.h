#pragma once

// The table of countries the business and store forms choose from: name, ISO codes, calling code, currency and
// flag. Names, codes and flags come from Debian's iso-codes, compiled into the application as a resource; the
// currency of each country is the one its locale data names, with its ISO 4217 name; calling codes are our own
// table. Loaded once, on first use.

#include <QList>
#include <QPixmap>
#include <QString>
#include <QStringView>

#include <optional>

namespace pos {

struct CountryModel
{
    QString name;         // "United Kingdom"
    QString isoCode;      // "GB"
    QString iso3Code;     // "GBR"
    QString phoneCode;    // "+44"; empty for a territory without one
    QString currencyCode; // "GBP"; empty when the locale data names none
    QString currencyName; // "Pound Sterling"
    QString flag;         // the flag as its emoji (two regional indicator letters)

    bool operator==(const CountryModel &) const = default;
};

class CountryTable
{
public:
    // The application's table.
    static const CountryTable &instance();

    // Every country, ordered by name.
    const QList<CountryModel> &countries() const { return m_countries; }
    // The country of a two-letter ISO code, in any letter case; none when the table has no such country.
    std::optional<CountryModel> byIsoCode(QStringView isoCode) const;
    // The positions in countries() of those whose name or one of whose codes (ISO, ISO3, currency, calling code
    // with or without its "+") begins with `text`, ignoring case; every country for an empty or blank text.
    QList<int> search(QStringView text) const;

private:
    CountryTable();

    QList<CountryModel> m_countries;
    // Lower-cased keys of each country, in the order of m_countries.
    QList<QStringList> m_keys;
};

// Amounts of a currency whose name holds "dinar" (in any case) have 3 decimals, others 2.
int decimalsForCurrency(const QString &currencyName);

// The country's flag at `height` pixels: its emoji where a font can draw it, else its ISO code on a plain badge.
QPixmap countryFlag(const CountryModel &country, int height);

} // namespace pos
