/*
 * Decides whether a key names a credential by cutting it into lower-case words and testing those.
 * keyWords does the cutting; isCredentialKey then tries each word alone and each multi-word phrase
 * from every position. endsInCredentialPhrase takes words already cut and looks just at their end.
 * Both share the phrase list, so a phrase added there reaches either check.
 */
#include "util/credential_keys.h"

namespace pos {

namespace {

// Phrases of more than one word; a key written as one word ("accountnumber") holds them without spaces.
const QList<QStringList> &phrases()
{
    static const QList<QStringList> list = {
        {QStringLiteral("api"), QStringLiteral("key")},
        {QStringLiteral("account"), QStringLiteral("number")},
        {QStringLiteral("sort"), QStringLiteral("code")},
        {QStringLiteral("card"), QStringLiteral("number")},
        {QStringLiteral("name"), QStringLiteral("on"), QStringLiteral("card")},
    };
    return list;
}

bool isCredentialWord(const QString &word)
{
    if (word.contains(QLatin1String("password")) || word.contains(QLatin1String("passwd")) ||
        word.contains(QLatin1String("secret")))
        return true;
    // These short words must match whole: a substring test for "pin" would also hit "shipping".
    if (word == QLatin1String("pin") || word == QLatin1String("pins") || word == QLatin1String("pincode") ||
        word == QLatin1String("staffpin") || word == QLatin1String("pwd"))
        return true;
    // A session cookie is as good as the password it stands for ("Cookie", "Set-Cookie").
    if (word == QLatin1String("cookie") || word == QLatin1String("cookies"))
        return true;
    // A suffix test, so "accesstoken" matches but "tokenizer" does not.
    if (word.endsWith(QLatin1String("token")) || word.endsWith(QLatin1String("tokens")))
        return true;
    for (const QStringList &phrase : phrases()) {
        if (word.contains(phrase.join(QString())))
            return true;
    }
    return false;
}

bool hasPhraseAt(const QStringList &words, qsizetype at, const QStringList &phrase)
{
    // The start is negative when the text has fewer words than the phrase: two words against "name
    // on card" give -1.
    if (at < 0 || at + phrase.size() > words.size())
        return false;
    for (qsizetype i = 0; i < phrase.size(); ++i) {
        if (words.at(at + i) != phrase.at(i))
            return false;
    }
    return true;
}

} // namespace

QStringList keyWords(QStringView key)
{
    QStringList words;
    QString word;
    // Lower-casing waits until a word is complete, because the border tests below need the
    // original case of its last character.
    auto finish = [&] {
        if (!word.isEmpty())
            words.append(word.toLower());
        word.clear();
    };
    for (qsizetype i = 0; i < key.size(); ++i) {
        const QChar c = key.at(i);
        if (!c.isLetterOrNumber()) {
            finish();
            continue;
        }
        if (!word.isEmpty()) {
            const QChar previous = word.back();
            const bool lowerToUpper = previous.isLower() && c.isUpper();
            // Splitting at digits lets "pin2" yield "pin", which the whole-word test can match.
            const bool digitBorder = previous.isDigit() != c.isDigit();
            // "APIKey": the last capital of a run starts the next word.
            const bool acronymEnd = previous.isUpper() && c.isUpper() && i + 1 < key.size() && key.at(i + 1).isLower();
            if (lowerToUpper || digitBorder || acronymEnd)
                finish();
        }
        word.append(c);
    }
    // The last word has no separator after it, so it is stored here.
    finish();
    return words;
}

bool endsInCredentialPhrase(const QStringList &words)
{
    // Words must be separate here: "my account number" passes, while "accountnumber" and "account
    // number field" do not.
    for (const QStringList &phrase : phrases()) {
        if (hasPhraseAt(words, words.size() - phrase.size(), phrase))
            return true;
    }
    return false;
}

bool isCredentialKey(QStringView key)
{
    const QStringList words = keyWords(key);
    // A key such as "--" has no words, and back() below needs at least one.
    if (words.isEmpty())
        return false;
    // "authorization" names the credential itself; "authorizationMode" only says what kind it is.
    if (words.back() == QLatin1String("authorization"))
        return true;
    for (qsizetype i = 0; i < words.size(); ++i) {
        if (isCredentialWord(words.at(i)))
            return true;
        for (const QStringList &phrase : phrases()) {
            if (hasPhraseAt(words, i, phrase))
                return true;
        }
    }
    return false;
}

bool isCredentialKey(std::string_view key)
{
    // The length is passed because a string_view need not end in a null character.
    return isCredentialKey(QString::fromUtf8(key.data(), qsizetype(key.size())));
}

} // namespace pos
