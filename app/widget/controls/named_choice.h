#pragma once

// The drop-downs over a live list of named documents (store types, staff roles): each document shown by its `name`
// with its id kept. With no document the placeholder is the list's empty text, else its hint; the chosen id shows
// only while it is among the documents.

#include "model/document_snapshot.h"

#include <QList>
#include <QLoggingCategory>
#include <QPair>
#include <QString>

#include <exception>

class QComboBox;

namespace pos {

// (name, id) of each document that `Record` (built from a snapshot, with `id` and `name`) can read; one that
// cannot is skipped and logged under `category` with `what`.
template<typename Record>
QList<QPair<QString, QString>> namedEntries(const QList<DocumentSnapshot> &documents, const QLoggingCategory &category,
                                            const char *what)
{
    QList<QPair<QString, QString>> entries;
    for (const DocumentSnapshot &document : documents) {
        try {
            const Record record(document);
            entries.append({record.name, record.id});
        } catch (const std::exception &error) {
            qCDebug(category).noquote() << what << document.id() << "could not be read:" << error.what();
        }
    }
    return entries;
}

// Puts `entries` in `box` (without signals) and shows `chosen` if it is among them; returns whether it is.
bool showNamedChoice(QComboBox *box, const QList<QPair<QString, QString>> &entries, const QString &chosen,
                     const QString &hint, const QString &emptyText);

} // namespace pos
