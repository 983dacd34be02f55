/*
 * Holds the tables of language and country codes and combines them into the full list of locales.
 * Both tables are built once and shared by reference, while the combined list is made from them at
 * each call. The language check reads the language table alone, so an added code counts there and
 * in the combined list at once.
 */
#include "shell/supported_locales.h"

namespace pos {

// The static list is built on the first call and lives until the program ends, so callers may keep
// the reference. The order is not strictly alphabetical by code ("ab" comes before "aa"), so a
// binary search would miss entries.
const QStringList &defaultLanguagesList()
{
    // By English name ("nb" after "bi"); Chinese as its two scripts.
    static const QStringList codes{
        "ab", "aa", "af", "ak", "sq", "am", "ar", "an", "hy", "as", "av", "ae", "ay", "az", "bm",      "ba",      "eu",
        "be", "bn", "bh", "bi", "nb", "bs", "br", "bg", "my", "ca", "km", "ch", "ce", "ny", "zh_Hans", "zh_Hant", "cu",
        "cv", "kw", "co", "cr", "hr", "cs", "da", "dv", "nl", "dz", "en", "eo", "et", "ee", "fo",      "fj",      "fi",
        "fr", "ff", "gd", "gl", "lg", "ka", "de", "el", "gn", "gu", "ht", "ha", "he", "hz", "hi",      "ho",      "hu",
        "is", "io", "ig", "id", "ia", "ie", "iu", "ik", "ga", "it", "ja", "jv", "kl", "kn", "kr",      "ks",      "kk",
        "ki", "rw", "ky", "kv", "kg", "ko", "kj", "ku", "lo", "la", "lv", "li", "ln", "lt", "lu",      "lb",      "mk",
        "mg", "ms", "ml", "mt", "gv", "mi", "mr", "mh", "mn", "na", "nv", "nd", "nr", "ng", "ne",      "se",      "no",
        "nn", "oc", "oj", "or", "om", "os", "pi", "pa", "fa", "pl", "pt", "ps", "qu", "ro", "rm",      "rn",      "ru",
        "sm", "sg", "sa", "sc", "sr", "sn", "ii", "sd", "si", "sk", "sl", "so", "st", "es", "su",      "sw",      "ss",
        "sv", "tl", "ty", "tg", "ta", "tt", "te", "th", "bo", "ti", "to", "ts", "tn", "tr", "tk",      "tw",      "ug",
        "uk", "ur", "uz", "ve", "vi", "vo", "wa", "cy", "fy", "wo", "xh", "yi", "yo", "za", "zu",
    };
    return codes;
}

const QStringList &countryCodes()
{
    // By English name.
    static const QStringList codes{
        "AF", "AX", "AL", "DZ", "AS", "AD", "AO", "AI", "AQ", "AG", "AR", "AM", "AW", "AU", "AT", "AZ", "BS", "BH",
        "BD", "BB", "BY", "BE", "BZ", "BJ", "BM", "BT", "BO", "BA", "BW", "BV", "BR", "IO", "BN", "BG", "BF", "BI",
        "KH", "CM", "CA", "CV", "KY", "CF", "TD", "CL", "CN", "CX", "CC", "CO", "KM", "CG", "CD", "CK", "CR", "CI",
        "HR", "CU", "CY", "CZ", "DK", "DJ", "DM", "DO", "EC", "EG", "SV", "GQ", "ER", "EE", "ET", "FK", "FO", "FJ",
        "FI", "FR", "GF", "PF", "TF", "GA", "GM", "GE", "DE", "GH", "GI", "GR", "GL", "GD", "GP", "GU", "GT", "GG",
        "GN", "GW", "GY", "HT", "HM", "VA", "HN", "HK", "HU", "IS", "IN", "ID", "IR", "IQ", "IE", "IM", "IL", "IT",
        "JM", "JP", "JE", "JO", "KZ", "KE", "KI", "KP", "KR", "XK", "KW", "KG", "LA", "LV", "LB", "LS", "LR", "LY",
        "LI", "LT", "LU", "MO", "MK", "MG", "MW", "MY", "MV", "ML", "MT", "MH", "MQ", "MR", "MU", "YT", "MX", "FM",
        "MD", "MC", "MN", "ME", "MS", "MA", "MZ", "MM", "NA", "NR", "NP", "NL", "AN", "NC", "NZ", "NI", "NE", "NG",
        "NU", "NF", "MP", "NO", "OM", "PK", "PW", "PS", "PA", "PG", "PY", "PE", "PH", "PN", "PL", "PT", "PR", "QA",
        "RO", "RU", "RW", "RE", "BL", "SH", "KN", "LC", "MF", "PM", "VC", "WS", "SM", "ST", "SA", "SN", "RS", "SC",
        "SL", "SG", "SK", "SI", "SB", "SO", "ZA", "SS", "GS", "ES", "LK", "SD", "SR", "SJ", "SZ", "SE", "CH", "SY",
        "TW", "TJ", "TZ", "TH", "TL", "TG", "TK", "TO", "TT", "TN", "TR", "TM", "TC", "TV", "UG", "UA", "AE", "GB",
        "US", "UY", "UZ", "VU", "VE", "VN", "VG", "VI", "WF", "YE", "ZM", "ZW",
    };
    return codes;
}

// Countries form the outer loop, so the language at index l in the country at index c lands at c *
// 185 + l: index 0 is "ab" in "AF", 184 is "zu" in "AF" and 185 is "ab" in "AX".
QList<SupportedLocale> supportedLocales()
{
    const QStringList &languages = defaultLanguagesList();
    const QStringList &countries = countryCodes();
    QList<SupportedLocale> locales;
    // 185 * 246 = 45510 entries, reserved up front so that the list never regrows while it is
    // filled.
    locales.reserve(languages.size() * countries.size());
    for (const QString &country : countries) {
        for (const QString &language : languages)
            locales.append({language, country});
    }
    return locales;
}

QLocale SupportedLocale::toLocale() const
{
    // A script code already holds an underscore, so "zh_Hans" with "CN" gives "zh_Hans_CN", the
    // language_script_country form that QLocale reads.
    return QLocale(languageCode + QLatin1Char('_') + countryCode);
}

bool isSupportedLanguage(const QString &languageCode)
{
    // An exact, case-sensitive match found by walking the table: "en" is found, while "EN" and
    // "en_US" are not. Chinese is listed only with its script, so "zh_Hans" matches and a bare
    // "zh" does not.
    return defaultLanguagesList().contains(languageCode);
}

} // namespace pos
