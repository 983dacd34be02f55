/*
 * Maps ISO 4217 codes to currency symbols and back over one constant table. Going from code to
 * symbol is a hash lookup after the code is normalised; going from symbol to code scans the whole
 * table, because it must also find out whether the symbol is shared. An unknown code or an
 * ambiguous symbol gives an empty text, not an error.
 */
#include "model/currency_symbol.h"

#include <QHash>

namespace pos {

namespace {

const QHash<QString, QString> &symbolTable()
{
    // Built on the first call and constant afterwards. Keys must be upper case, since the lookup
    // upper-cases its argument. Giving a new currency a symbol that is already listed makes that
    // symbol ambiguous, and currencyCodeForSymbol then stops resolving it.
    static const QHash<QString, QString> table{
        {QStringLiteral("GBP"), QStringLiteral("£")},    {QStringLiteral("EUR"), QStringLiteral("€")},
        {QStringLiteral("USD"), QStringLiteral("$")},    {QStringLiteral("CAD"), QStringLiteral("CA$")},
        {QStringLiteral("AUD"), QStringLiteral("A$")},   {QStringLiteral("NZD"), QStringLiteral("NZ$")},
        {QStringLiteral("HKD"), QStringLiteral("HK$")},  {QStringLiteral("SGD"), QStringLiteral("S$")},
        {QStringLiteral("JPY"), QStringLiteral("¥")},    {QStringLiteral("CNY"), QStringLiteral("CN¥")},
        {QStringLiteral("INR"), QStringLiteral("₹")},    {QStringLiteral("PKR"), QStringLiteral("₨")},
        {QStringLiteral("LKR"), QStringLiteral("Rs")},   {QStringLiteral("BDT"), QStringLiteral("৳")},
        {QStringLiteral("NPR"), QStringLiteral("रू")},    {QStringLiteral("AED"), QStringLiteral("د.إ")},
        {QStringLiteral("SAR"), QStringLiteral("﷼")},    {QStringLiteral("QAR"), QStringLiteral("﷼")},
        {QStringLiteral("KWD"), QStringLiteral("د.ك")},  {QStringLiteral("BHD"), QStringLiteral(".د.ب")},
        {QStringLiteral("OMR"), QStringLiteral("﷼")},    {QStringLiteral("ILS"), QStringLiteral("₪")},
        {QStringLiteral("TRY"), QStringLiteral("₺")},    {QStringLiteral("CHF"), QStringLiteral("CHF")},
        {QStringLiteral("SEK"), QStringLiteral("kr")},   {QStringLiteral("NOK"), QStringLiteral("kr")},
        {QStringLiteral("DKK"), QStringLiteral("kr")},   {QStringLiteral("ISK"), QStringLiteral("kr")},
        {QStringLiteral("PLN"), QStringLiteral("zł")},   {QStringLiteral("CZK"), QStringLiteral("Kč")},
        {QStringLiteral("HUF"), QStringLiteral("Ft")},   {QStringLiteral("RON"), QStringLiteral("lei")},
        {QStringLiteral("BGN"), QStringLiteral("лв")},   {QStringLiteral("UAH"), QStringLiteral("₴")},
        {QStringLiteral("RUB"), QStringLiteral("₽")},  {QStringLiteral("ZAR"), QStringLiteral("R")},
        {QStringLiteral("NGN"), QStringLiteral("₦")},    {QStringLiteral("KES"), QStringLiteral("KSh")},
        {QStringLiteral("GHS"), QStringLiteral("₵")},    {QStringLiteral("EGP"), QStringLiteral("E£")},
        {QStringLiteral("MAD"), QStringLiteral("د.م.")}, {QStringLiteral("BRL"), QStringLiteral("R$")},
        {QStringLiteral("MXN"), QStringLiteral("MX$")},  {QStringLiteral("ARS"), QStringLiteral("$")},
        {QStringLiteral("CLP"), QStringLiteral("$")},    {QStringLiteral("COP"), QStringLiteral("$")},
        {QStringLiteral("KRW"), QStringLiteral("₩")},    {QStringLiteral("THB"), QStringLiteral("฿")},
        {QStringLiteral("MYR"), QStringLiteral("RM")},   {QStringLiteral("IDR"), QStringLiteral("Rp")},
        {QStringLiteral("PHP"), QStringLiteral("₱")},    {QStringLiteral("VND"), QStringLiteral("₫")},
        {QStringLiteral("TWD"), QStringLiteral("NT$")},
    };
    return table;
}

} // namespace

QString currencyCodeForSymbol(const QString &symbol)
{
    QString found;
    for (auto it = symbolTable().cbegin(); it != symbolTable().cend(); ++it) {
        // The symbol is compared exactly, without the trimming that codes get. "¥" gives "JPY"
        // because CNY is listed as "CN¥".
        if (it.value() != symbol)
            continue;
        // A second match proves the symbol is shared, as "﷼" is by SAR, QAR and OMR. The hash's
        // iteration order does not matter: one match is returned, two or more give the empty text.
        if (!found.isEmpty())
            return {};
        found = it.key();
    }
    return found;
}

QString currencySymbolForCode(const QString &isoCode)
{
    // " gbp " becomes "GBP" and finds "£". For an unknown code, value() returns a
    // default-constructed, empty QString.
    return symbolTable().value(isoCode.trimmed().toUpper());
}

QString currencySymbolOrCode(const QString &isoCode)
{
    const QString symbol = currencySymbolForCode(isoCode);
    // The fallback is the argument as passed in, neither trimmed nor upper-cased: " xyz " comes
    // back with its blanks.
    return symbol.isEmpty() ? isoCode : symbol;
}

} // namespace pos
