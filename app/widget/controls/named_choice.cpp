/*
 * Refills a drop-down and restores the chosen id when it is still listed.
 */
#include "widget/controls/named_choice.h"

#include <QComboBox>
#include <QSignalBlocker>

namespace pos {

bool showNamedChoice(QComboBox *box, const QList<QPair<QString, QString>> &entries, const QString &chosen,
                     const QString &hint, const QString &emptyText)
{
    const QSignalBlocker blocker(box);
    box->clear();
    for (const auto &[name, id] : entries)
        box->addItem(name, id);
    box->setPlaceholderText(entries.isEmpty() ? emptyText : hint);
    // An empty id is not looked up, so it cannot match an entry; -1 leaves the placeholder
    // showing.
    const int index = chosen.isEmpty() ? -1 : box->findData(chosen);
    box->setCurrentIndex(index);
    return index >= 0;
}

} // namespace pos
