/*
 * Checks the form of an e-mail address and, separately, reduces an address to one stored spelling.
 * normalizeEmailAddress does not validate: a text without "@" just comes back in lower case.
 */
#include "util/email_address.h"

#include <QRegularExpression>
#include <QStringList>

namespace pos {

bool isEmailAddress(const QString &text)
{
    if (text.size() > 254 || text.count(QLatin1Char('@')) != 1)
        return false;
    const qsizetype at = text.indexOf(QLatin1Char('@'));
    const QString local = text.left(at);
    const QString domain = text.mid(at + 1);
    // The \z matters: "$" would also match before a final line break.
    static const QRegularExpression localRule(QStringLiteral(R"(^[^\s@]{1,64}\z)"));
    static const QRegularExpression labelRule(QStringLiteral(R"(^[A-Za-z0-9]([A-Za-z0-9-]{0,61}[A-Za-z0-9])?\z)"));
    if (!localRule.match(local).hasMatch() || local.startsWith(QLatin1Char('.')) || local.endsWith(QLatin1Char('.')) ||
        local.contains(QStringLiteral("..")))
        return false;
    // Empty parts are kept by the split, so "a@b..com" fails the label rule on its empty label.
    const QStringList labels = domain.split(QLatin1Char('.'));
    if (labels.size() < 2)
        return false;
    for (const QString &label : labels) {
        if (!labelRule.match(label).hasMatch())
            return false;
    }
    return true;
}

QString normalizeEmailAddress(const QString &text)
{
    const QString lower = text.toLower();
    const qsizetype at = lower.lastIndexOf(QLatin1Char('@'));
    if (at < 0)
        return lower;
    QString local = lower.left(at);
    const QString domain = lower.mid(at + 1);
    if (domain != QLatin1String("gmail.com") && domain != QLatin1String("googlemail.com"))
        return lower;
    const qsizetype plus = local.indexOf(QLatin1Char('+'));
    if (plus >= 0)
        local.truncate(plus);
    local.remove(QLatin1Char('.'));
    return local + QStringLiteral("@gmail.com");
}

} // namespace pos
