#pragma once

// A store's terminals as the terminal list and the till history's drop-down follow them: the store's documents of
// `Terminal` that are not deleted, ordered by name, read as records.

#include "model/terminal.h"

#include <QList>
#include <QString>

#include <functional>
#include <memory>

class QObject;

namespace pos {

class DocumentSubscription;
class QueryListener;

// Follows the store's terminals while the subscription lives and `owner` exists. `onTerminals` gets every result
// whose documents all read; `onText` gets what to show in their place: a document that cannot be read, or a failed
// read before the first result (later failures keep the last result shown). Null when there is no listener.
std::unique_ptr<DocumentSubscription>
followStoreTerminals(QueryListener *listener, const QString &storeId, QObject *owner,
                     std::function<void(const QList<TerminalModel> &)> onTerminals,
                     std::function<void(const QString &)> onText);

} // namespace pos
