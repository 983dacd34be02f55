#pragma once

// The stock-takes' rules, shared by their routes (sandbox_stock_takes.cpp) and their seed: a stock-take opens with
// one line per batch in stock (one per unit of a serialised batch), each holding what the records had then; scans
// count against the lines; the lost report counts what was not found as lost stock; completing sets every batch to
// the stock counted.

#include "model/json_fwd.h"

#include <QString>

namespace pos::sandbox {

class SandboxStore;

// Opens a stock-take of the store, numbered next; its id.
QString openStockTake(SandboxStore &store, const QString &storeId, const QString &notes, const QString &by,
                      qint64 nowMs);
// Counts `quantity` of the code (a batch's SKU, or a unit's) against the open stock-take; refuses as the API does.
void scanStockTake(SandboxStore &store, const QString &takeId, const QString &sku, double quantity, const QString &by,
                   qint64 nowMs);
// What the open stock-take's lines have not found becomes lost stock.
void countStockTakeLost(SandboxStore &store, const QString &takeId, const QString &by, qint64 nowMs);
// Lines for the store's units already counted lost, as this stock-take's lost report leaves them.
void adoptLostStock(SandboxStore &store, const QString &takeId, const QString &by, qint64 nowMs);

} // namespace pos::sandbox
