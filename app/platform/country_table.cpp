/*
 * Joins three bundled resources and Qt's locale data into one sorted country list, and answers
 * lookups on it. The constructor first reads currency names and calling codes into hashes, then
 * attaches them to each country, sorts, and only then derives the search keys, so an index into
 * the keys is also an index into the list. After that the table is only read. A resource that is
 * missing, or JSON that does not parse, is logged and leaves its part empty or incomplete instead
 * of stopping the application.
 */
#include "platform/country_table.h"

#include <QCollator>
#include <QFile>
#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHash>
#include <QLocale>
#include <QLoggingCategory>
#include <QPainter>
#include <QPainterPath>

#include "model/json.h"

#include <algorithm>

Q_LOGGING_CATEGORY(lcCountries, "pos.countries")

// Resources must be registered from the global namespace.
static void registerCountryResources()
{
    // Resources linked in from a static library do not register themselves; this makes sure the
    // ":/countries/" paths resolve.
    Q_INIT_RESOURCE(countries);
}

namespace pos {

namespace {

QByteArray readResource(const QString &name)
{
    QFile file(QStringLiteral(":/countries/") + name);
    if (!file.open(QIODevice::ReadOnly)) {
        qCWarning(lcCountries) << "The country resource" << name << "is missing";
        // For the JSON tables the empty result then fails to parse, so the caller logs a second
        // warning; for the calling codes it simply yields no lines.
        return {};
    }
    return file.readAll();
}

QString countryField(const Json &object, const char *key)
{
    const auto found = object.find(key);
    // The type check matters because get<std::string>() throws on a value of another type; an
    // absent or non-string field reads as empty instead.
    return found != object.end() && found->is_string() ? QString::fromStdString(found->get<std::string>()) : QString();
}

// ISO 4217 names by code.
QHash<QString, QString> currencyNames()
{
    QHash<QString, QString> names;
    try {
        // Both a parse error and a missing "4217" key throw, and end in the catch below with the
        // names gathered so far.
        const Json table = Json::parse(readResource(QStringLiteral("iso_4217.json")).toStdString());
        for (const Json &entry : table.at("4217"))
            names.insert(countryField(entry, "alpha_3"), countryField(entry, "name"));
    } catch (const std::exception &error) {
        qCWarning(lcCountries) << "The currency names could not be read:" << error.what();
    }
    return names;
}

// Calling codes by ISO code, from "GB 44" lines; "1-268" is written "+1268".
QHash<QString, QString> phoneCodes()
{
    QHash<QString, QString> codes;
    const QString table = QString::fromUtf8(readResource(QStringLiteral("phone_codes.txt")));
    for (QStringView line : QStringView(table).split(QLatin1Char('\n'))) {
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        const auto parts = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        // Lines with more or fewer than two space-separated fields are skipped without a warning.
        if (parts.size() == 2)
            codes.insert(parts[0].toString(), QLatin1Char('+') + parts[1].toString().remove(QLatin1Char('-')));
    }
    return codes;
}

// The currency the locale data names for a territory; empty when it has no locale.
QString currencyOf(const QString &isoCode)
{
    const QLocale::Territory territory = QLocale::codeToTerritory(isoCode);
    // An unknown code must stop here: AnyTerritory would match locales of every territory and
    // return an unrelated currency.
    if (territory == QLocale::AnyTerritory)
        return {};
    const QList<QLocale> locales = QLocale::matchingLocales(QLocale::AnyLanguage, QLocale::AnyScript, territory);
    for (const QLocale &locale : locales) {
        const QString code = locale.currencySymbol(QLocale::CurrencyIsoCode);
        if (!code.isEmpty())
            return code;
    }
    return {};
}

} // namespace

const CountryTable &CountryTable::instance()
{
    static const CountryTable table;
    return table;
}

CountryTable::CountryTable()
{
    // Has to come before the first readResource call.
    registerCountryResources();
    const QHash<QString, QString> names = currencyNames();
    const QHash<QString, QString> calling = phoneCodes();
    try {
        const Json table = Json::parse(readResource(QStringLiteral("iso_3166-1.json")).toStdString());
        for (const Json &entry : table.at("3166-1")) {
            CountryModel country;
            // Common names read better in a picker than official ones ("Bolivia", not "Bolivia, Plurinational
            // State of"), where the table has one.
            country.name = countryField(entry, "common_name");
            if (country.name.isEmpty())
                country.name = countryField(entry, "name");
            country.isoCode = countryField(entry, "alpha_2");
            country.iso3Code = countryField(entry, "alpha_3");
            country.flag = countryField(entry, "flag");
            // The hash lookup is case-sensitive, so the codes in phone_codes.txt must be written
            // as alpha_2 is; a country without a line gets an empty calling code.
            country.phoneCode = calling.value(country.isoCode);
            country.currencyCode = currencyOf(country.isoCode);
            country.currencyName = names.value(country.currencyCode);
            if (!country.isoCode.isEmpty() && !country.name.isEmpty())
                m_countries.append(std::move(country));
        }
    } catch (const std::exception &error) {
        // Countries appended before the failure stay, and are sorted and keyed below.
        qCWarning(lcCountries) << "The country table could not be read:" << error.what();
    }
    // English order whatever the machine's locale ("Åland Islands" after "Albania").
    QCollator collator{QLocale(QLocale::English)};
    std::sort(m_countries.begin(), m_countries.end(),
              [&](const CountryModel &a, const CountryModel &b) { return collator.compare(a.name, b.name) < 0; });
    m_keys.reserve(m_countries.size());
    for (const CountryModel &country : std::as_const(m_countries)) {
        // Lower case here pairs with the lower-cased needle in search(), whose startsWith is
        // case-sensitive.
        QStringList keys{country.name.toLower(), country.isoCode.toLower(), country.iso3Code.toLower()};
        if (!country.currencyCode.isEmpty())
            keys.append(country.currencyCode.toLower());
        // "+44" gives the keys "+44" and "44", so typing either form finds the country.
        if (!country.phoneCode.isEmpty()) {
            keys.append(country.phoneCode);
            keys.append(country.phoneCode.mid(1));
        }
        m_keys.append(keys);
    }
}

std::optional<CountryModel> CountryTable::byIsoCode(QStringView isoCode) const
{
    for (const CountryModel &country : m_countries) {
        if (country.isoCode.compare(isoCode, Qt::CaseInsensitive) == 0)
            return country;
    }
    return std::nullopt;
}

QList<int> CountryTable::search(QStringView text) const
{
    const QString needle = text.trimmed().toString().toLower();
    QList<int> found;
    found.reserve(m_countries.size());
    for (int i = 0; i < m_keys.size(); ++i) {
        // Only the start of a whole key counts: "united" finds "United Kingdom", "kingdom" does
        // not. Indexes are added in ascending order, so results stay sorted by name.
        if (needle.isEmpty() || std::any_of(m_keys[i].cbegin(), m_keys[i].cend(),
                                            [&](const QString &key) { return key.startsWith(needle); }))
            found.append(i);
    }
    return found;
}

int decimalsForCurrency(const QString &currencyName)
{
    // Goes by the currency's name, not its code: "Kuwaiti Dinar" gives 3, while an empty name
    // gives 2.
    return currencyName.contains(QLatin1String("dinar"), Qt::CaseInsensitive) ? 3 : 2;
}

QPixmap countryFlag(const CountryModel &country, int height)
{
    const int width = height * 4 / 3;
    const qreal ratio = qGuiApp ? qGuiApp->devicePixelRatio() : 1.0;
    // The pixmap is sized in device pixels but painted in logical ones: height 24 at ratio 2 makes
    // 64 by 48 pixels, drawn on as 32 by 24.
    QPixmap pixmap(QSize(width, height) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    // A new pixmap's content is undefined until it is filled.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    QFont font;
    font.setPixelSize(height);
    const QFontMetrics metrics(font);
    // Each regional indicator takes two UTF-16 units, so the text is counted and checked against
    // the font as whole code points.
    const QList<uint> points = country.flag.toUcs4();
    const bool drawable = points.size() == 2 && metrics.inFontUcs4(points[0]) && metrics.inFontUcs4(points[1]);
    if (drawable) {
        painter.setFont(font);
        painter.drawText(QRect(0, 0, width, height), Qt::AlignCenter, country.flag);
        return pixmap;
    }
    // No emoji font on this machine: the code on a badge, so the row still has its mark.
    QPainterPath badge;
    // The half-pixel inset keeps the one-pixel outline, which is centred on the path, inside the
    // pixmap.
    badge.addRoundedRect(QRectF(0.5, 0.5, width - 1, height - 1), height / 6.0, height / 6.0);
    painter.fillPath(badge, QColor(0xE3, 0xF2, 0xFD));
    painter.setPen(QColor(0x90, 0xCA, 0xF9));
    painter.drawPath(badge);
    QFont code;
    // Height 24 gives 13 pixels; below height 11 the minimum of 6 takes over.
    code.setPixelSize(std::max(6, height * 11 / 20));
    code.setBold(true);
    painter.setFont(code);
    painter.setPen(QColor(0x0D, 0x47, 0xA1));
    painter.drawText(QRect(0, 0, width, height), Qt::AlignCenter, country.isoCode);
    return pixmap;
}

} // namespace pos
