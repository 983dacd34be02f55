#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include <optional>

namespace pos {

// The store's condition names by condition id ("ProductCondition" documents). A batch holds its condition's id
// while a sold or bought line holds the name, and some replies carry the id where the name belongs: every text a
// person reads, on a screen or on paper, passes the condition through `conditionName`.

// Adds (or renames) the given conditions; a condition deleted since keeps its last name for the batches that hold it.
void rememberConditionNames(const QHash<QString, QString> &namesById);
// Forgets every name (a new business or a test's own set).
void forgetConditionNames();
// The name of the condition `idOrName`; a text that is no known id is returned as it stands (a line's own name, or
// an id whose document has not arrived yet).
QString conditionName(const QString &idOrName);
QString conditionName(const std::optional<QString> &idOrName);
QStringList conditionNames(const QStringList &idsOrNames);

} // namespace pos
