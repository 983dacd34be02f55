/*
 * Returns a non-empty one-field name unchanged; otherwise joins first and last, trimming the space
 * an empty one leaves.
 */
#include "util/person_name.h"

#include <QStringList>

namespace pos {

QString personName(const QString &name, const QString &firstName, const QString &lastName)
{
    if (!name.isEmpty())
        return name;
    return QStringList{firstName, lastName}.join(QLatin1Char(' ')).trimmed();
}

} // namespace pos
