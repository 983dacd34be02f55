// The country table compiled from iso-codes, our calling codes and the locale data's currencies.

#include "platform/country_table.h"

#include <QPixmap>

#include <gtest/gtest.h>

namespace pos {
namespace {

TEST(CountryTable, HoldsEveryCountryWithItsCodesCurrencyAndCallingCode)
{
    const CountryTable &table = CountryTable::instance();
    ASSERT_GE(table.countries().size(), 240) << "the iso-codes resource is missing";
    for (const CountryModel &country : table.countries()) {
        EXPECT_EQ(country.isoCode.size(), 2) << country.name.toStdString();
        EXPECT_EQ(country.iso3Code.size(), 3) << country.name.toStdString();
        EXPECT_FALSE(country.flag.isEmpty()) << country.name.toStdString();
    }
    struct Case
    {
        const char *iso;
        const char *name, *iso3, *phone, *currency, *currencyName;
    };
    const Case cases[] = {
        {"US", "United States", "USA", "+1", "USD", "US Dollar"},
        {"GB", "United Kingdom", "GBR", "+44", "GBP", "Pound Sterling"},
        {"DE", "Germany", "DEU", "+49", "EUR", "Euro"},
        {"JO", "Jordan", "JOR", "+962", "JOD", "Jordanian Dinar"},
        {"AG", "Antigua and Barbuda", "ATG", "+1268", "XCD", "East Caribbean Dollar"},
    };
    for (const Case &c : cases) {
        const auto country = table.byIsoCode(QString::fromLatin1(c.iso).toLower());
        ASSERT_TRUE(country.has_value()) << c.iso;
        EXPECT_EQ(country->name, QString::fromUtf8(c.name)) << c.iso;
        EXPECT_EQ(country->isoCode, QString::fromLatin1(c.iso));
        EXPECT_EQ(country->iso3Code, QString::fromLatin1(c.iso3));
        EXPECT_EQ(country->phoneCode, QString::fromLatin1(c.phone)) << c.iso;
        EXPECT_EQ(country->currencyCode, QString::fromLatin1(c.currency)) << c.iso;
        EXPECT_EQ(country->currencyName, QString::fromUtf8(c.currencyName)) << c.iso;
    }
    EXPECT_FALSE(table.byIsoCode(u"XX").has_value());
    EXPECT_FALSE(table.byIsoCode(u"").has_value());
}

TEST(CountryTable, SearchMatchesTheStartOfNamesAndCodesIgnoringCase)
{
    const CountryTable &table = CountryTable::instance();
    auto names = [&](const QString &text) {
        QStringList found;
        for (int index : table.search(text))
            found.append(table.countries().at(index).isoCode);
        return found;
    };
    EXPECT_EQ(names(QStringLiteral("GERM")), QStringList{"DE"});
    EXPECT_TRUE(names(QStringLiteral("deu")).contains(QStringLiteral("DE")));
    EXPECT_TRUE(names(QStringLiteral("+44")).contains(QStringLiteral("GB")));
    EXPECT_TRUE(names(QStringLiteral("44")).contains(QStringLiteral("GB")));
    EXPECT_TRUE(names(QStringLiteral("jod")).contains(QStringLiteral("JO")));
    // The start only: "many" is inside "Germany".
    EXPECT_FALSE(names(QStringLiteral("many")).contains(QStringLiteral("DE")));
    EXPECT_TRUE(names(QStringLiteral("zzzz")).isEmpty());
    EXPECT_EQ(table.search(QStringLiteral("  ")).size(), table.countries().size());
}

TEST(CountryTable, DinarCurrenciesHaveThreeDecimalsInAnyCase)
{
    EXPECT_EQ(decimalsForCurrency(QStringLiteral("Jordanian Dinar")), 3);
    EXPECT_EQ(decimalsForCurrency(QStringLiteral("KUWAITI DINAR")), 3);
    EXPECT_EQ(decimalsForCurrency(QStringLiteral("dinar")), 3);
    EXPECT_EQ(decimalsForCurrency(QStringLiteral("Euro")), 2);
    EXPECT_EQ(decimalsForCurrency(QString()), 2);
}

TEST(CountryTable, DrawsAFlagOfTheAskedHeight)
{
    const QPixmap flag = countryFlag(*CountryTable::instance().byIsoCode(u"DE"), 24);
    EXPECT_FALSE(flag.isNull());
    EXPECT_EQ(flag.deviceIndependentSize().height(), 24);
    EXPECT_FALSE(flag.toImage().allGray() && flag.toImage().pixelColor(16, 12).alpha() == 0);
}

} // namespace
} // namespace pos
