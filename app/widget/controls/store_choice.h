#pragma once

// What the store lists share: reading a store query's result, and what a tap on a store tile does.

#include "model/document_snapshot.h"
#include "model/store.h"

#include <QList>
#include <QLoggingCategory>
#include <QPair>
#include <QString>

#include <functional>

namespace pos {

// The stores of `documents` that can be read, in their order; one that cannot loses only its own place and is
// logged with its id under `category`.
QList<StoreModel> readStores(const QList<DocumentSnapshot> &documents, const QLoggingCategory &category);

// A tap on the tile of `store`: when `allowList` pairs `userId` with another store, the access toast and nothing
// else; otherwise `onStoreSelected` with the store, then `afterStoreSelected` (held here while they run: they may
// close the tile's page). An exception on the way is an error toast of its text.
void chooseStore(StoreModel store, const QList<QPair<QString, QString>> &allowList, const QString &userId,
                 std::function<void(StoreModel)> onStoreSelected, std::function<void()> afterStoreSelected);

} // namespace pos
