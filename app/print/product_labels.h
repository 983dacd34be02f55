#pragma once

// Labels of stocked units: every unit of a posted purchase, every pledged unit of a buyback, or one batch or
// serial-numbered unit on a reprint. Each builds the ESC/POS and the ZPL document side by side and sends the one
// the label printer's language asks for, all units in one document.

#include "model/product_batch_model.h"
#include "model/sales_model_api.h"
#include "model/store.h"
#include "model/terminal.h"

#include <QByteArray>
#include <QString>

#include <QCoroTask>

namespace pos {

struct LabelDocuments
{
    QByteArray escPos;
    // Encoded ZPL programs, back to back.
    QByteArray zpl;
};

// Throw PrintError on a failure of the build; nothing is sent then.
LabelDocuments generateProductLabel(const SalesModelAPI &bundle, const StoreModel &store,
                                    const TerminalModel &terminal);
LabelDocuments generateBuyBackLabel(const SalesModelAPI &bundle, const StoreModel &store,
                                    const TerminalModel &terminal);
LabelDocuments generateReprintProductBatch(const ProductBatchModel &batch, int unitIndex, const StoreModel &store,
                                           const TerminalModel &terminal, const QString &imeiOrSn = QString());

// Hands the document in the label printer's language (ZPL or ESC/POS, by its device command) to the label printer.
QCoro::Task<void> sendLabel(LabelDocuments documents, TerminalModel terminal);

// Build, then send to the label printer; a failure is an error toast. Never throw.
QCoro::Task<void> printProductLabel(SalesModelAPI bundle, StoreModel store, TerminalModel terminal);
QCoro::Task<void> printBuyBackLabel(SalesModelAPI bundle, StoreModel store, TerminalModel terminal);
QCoro::Task<void> reprintProductBatch(ProductBatchModel batch, int unitIndex, StoreModel store, TerminalModel terminal,
                                      QString imeiOrSn = QString());

// The two ESC/POS halves of one unit's label. Info: name, condition, date with serial tail and price, the stock
// code's barcode (none without a stock code). Price: name, "Condition : " and the condition, the price large. A
// currency symbol that the label's code table cannot carry, or none, is left out with its space.
QByteArray infoBlock(const TerminalModel &terminal, const QString &name, const QString &condition, const QString &date,
                     const QString &tail, const QString &currencySymbol, const QString &price, const QString &sku);
QByteArray priceBlock(const TerminalModel &terminal, const QString &name, const QString &condition,
                      const QString &currencySymbol, const QString &price);

// The most labels one print holds: a unit count past it is a bad figure, not a print.
inline constexpr int kMaxLabelsPerPrint = 1000;
// How many labels a line of `quantity` units gets (a fractional quantity one more for its part unit, none for 0 or
// less), added to `total`, the print's labels so far; throws PrintError naming the item past kMaxLabelsPerPrint.
int unitLabelCount(double quantity, const QString &name, int &total);

// Local date of epoch milliseconds as DD/MM/YYYY.
QString labelDate(qint64 epochMs);

} // namespace pos
