/*
 * Holds one process-wide table of condition names by id and resolves texts against it. Remembering
 * merges into the table and forgetting empties it, while the three lookups leave it unchanged. The
 * table has no lock, so its safety rests on callers keeping to one thread.
 */
#include "model/condition_names.h"

namespace pos {

namespace {

QHash<QString, QString> &conditionNamesById()
{
    // Read and written on the GUI thread only, where the condition listeners and the printing run.
    static QHash<QString, QString> names;
    return names;
}

} // namespace

void rememberConditionNames(const QHash<QString, QString> &namesById)
{
    QHash<QString, QString> &names = conditionNamesById();
    for (auto it = namesById.cbegin(); it != namesById.cend(); ++it) {
        // An empty name therefore cannot overwrite a known one.
        if (!it.key().isEmpty() && !it.value().isEmpty())
            names.insert(it.key(), it.value());
    }
}

void forgetConditionNames()
{
    conditionNamesById().clear();
}

QString conditionName(const QString &idOrName)
{
    return conditionNamesById().value(idOrName, idOrName);
}

QString conditionName(const std::optional<QString> &idOrName)
{
    return idOrName ? conditionName(*idOrName) : QString();
}

QStringList conditionNames(const QStringList &idsOrNames)
{
    QStringList names;
    names.reserve(idsOrNames.size());
    // Gives one result per input in the same order, duplicates included.
    for (const QString &text : idsOrNames)
        names << conditionName(text);
    return names;
}

} // namespace pos
