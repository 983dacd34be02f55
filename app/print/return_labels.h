#pragma once

// Shelf labels of the units a sales return brings back into stock: one label per returned unit, built in ESC/POS
// and ZPL side by side, the one the label printer's language asks for sent as one document.

#include "model/sales_model_api.h"
#include "model/store.h"
#include "model/terminal.h"
#include "print/product_labels.h"

#include <QByteArray>
#include <QString>

#include <QCoroTask>

namespace pos {

// The two ESC/POS halves of one returned unit's label; `serial` is empty for a unit without one. Throws
// PrintError for a unit whose serial its batch in the bundle does not list.
QByteArray generatePurchasedProductInfo(const SaleModel &line, const StoreModel &store, const TerminalModel &terminal,
                                        const QString &serial, const SalesModelAPI &salesModelAPI);
QByteArray generatePurchasedProductLabel(const SaleModel &line, const StoreModel &store, const TerminalModel &terminal);

// Both documents of the whole return; throws PrintError when any unit's label cannot be built.
LabelDocuments generateSalesReturnProductLabel(const SalesModelAPI &bundle, const StoreModel &store,
                                               const TerminalModel &terminal);
// Builds, then sends to the label printer; nothing is sent when building fails, which is an error toast.
QCoro::Task<void> printSalesReturnProductLabel(SalesModelAPI bundle, StoreModel store, TerminalModel terminal);

// The stock code of one returned unit: the store's prefix and the line's batch id, then "SN" and the serial's place
// in its batch for a serial-numbered unit.
QString returnedUnitStockCode(const SaleModel &line, const StoreModel &store, const QString &serial,
                              const SalesModelAPI &bundle);

} // namespace pos
