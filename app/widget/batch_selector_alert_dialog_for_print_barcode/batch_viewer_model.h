#pragma once

// The batch viewer without widgets: its selection and how each event changes it, the tabs of each mode, the groups
// of the condition tabs, the row texts, and the label rows of a batch or a buyback line with their serial states.

#include "model/invoice_line.h"
#include "model/product/product_condition_stock.h"
#include "model/product_batch_model.h"
#include "model/store.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

namespace pos {

// What the viewer has chosen and what it shows beside it.
class BatchViewerSelection
{
public:
    QString searchText;
    bool autoSelected = false;
    // The highlighted row of the search results and the Lost tab; -1 after a sold line.
    int selectedRowIndex = 0;
    std::optional<ProductBatchModel> selectedBatch;
    // When set, the details pane shows the line rather than the batch.
    std::optional<PurchaseModel> selectedBuyBackLine;
    bool showConditionInsights = true;
    // Set by the events that drop the pending note (a Lost row, a saved note); the viewer clears its note then.
    bool noteCleared = false;

    void searchChanged(const QString &text);
    // A result of the current search arrived: the first batch is chosen once per search text. Whether it was.
    bool searchResultArrived(const QList<ProductBatchModel> &batches);
    void searchRowTapped(const ProductBatchModel &batch, int row);
    void lostRowTapped(const ProductBatchModel &batch, int row);
    void conditionRowTapped(const ProductBatchByConditionModel &entry);
    void soldLineFetched(const ProductBatchModel &batch);
    void noteSaved();

    // The batch number "Edit Variant" fetches: the line's when a line is chosen, else the batch's; none without
    // either.
    std::optional<QString> editBatchId() const;
    bool hasSelection() const { return selectedBatch || selectedBuyBackLine; }
};

// The tabs: keys "inStock", "reserve", "buyback", and in administration also "sold" and "lost".
struct BatchViewerTab
{
    QString key;
    QString label;
};
QList<BatchViewerTab> batchViewerTabs(bool terminalMode);

// The availability entries in the order the tabs show them: by condition name, by character codes.
QList<ProductAvailabilityByConditionModel> sortedAvailability(QList<ProductAvailabilityByConditionModel> list);

// One row of a list: title and subtitle.
struct BatchViewerRow
{
    QString title;
    QString subtitle;
    bool operator==(const BatchViewerRow &) const = default;
};
// One expandable group of a condition tab.
struct ConditionGroup
{
    // "Used (3)".
    QString title;
    // "No batches found for the given condition !" when the condition has no batches; else empty.
    QString message;
    QList<ProductBatchByConditionModel> entries;
    QList<BatchViewerRow> rows;
};
// The groups of the tab `tabKey` ("inStock", "reserve", "buyback"); a condition whose count is below 1 has none.
QList<ConditionGroup> conditionGroups(const QList<ProductAvailabilityByConditionModel> &availability,
                                      const QMap<QString, QList<ProductBatchByConditionModel>> &batchesByCondition,
                                      const QString &tabKey, const StoreModel &store);

// "SKU12" / "Used (2 Available)": a row of the search results and the Lost tab.
BatchViewerRow batchRow(const ProductBatchModel &batch, const StoreModel &store);
// "SKU12" / "1 Sold, 0 Returned".
BatchViewerRow soldRow(const SaleModel &line, const StoreModel &store);

// The colour of a serial state.
enum class SerialTone { purple, blue, red };
// A label row: a batch label, or one serial number's.
struct LabelRow
{
    int position = 0;
    std::optional<QString> serialNumber;
    // "*SKU12*", or "*SKU12SN2* " before the state.
    QString sku;
    // "(In Stock)"; empty on a batch row.
    QString status;
    SerialTone tone = SerialTone::blue;
    // " (Lost BuyBack)", " (Lost Reserve)".
    QStringList markers;
    // "Mark as Found" in place of "Print".
    bool markAsFound = false;
    bool operator==(const LabelRow &) const = default;
};
struct LabelRows
{
    // Said in place of rows (a serial product whose batch holds no serial numbers).
    QString hint;
    QList<LabelRow> rows;
};
// The rows of a batch; lost serial numbers are left out on a terminal.
LabelRows batchLabelRows(const ProductBatchModel &batch, const StoreModel &store, bool productHasSerials,
                         bool terminalMode);
// The rows of a buyback line over its batch.
LabelRows buyBackLabelRows(const PurchaseModel &line, const ProductBatchModel &batch, const StoreModel &store,
                           bool terminalMode);

// The state of one serial number of a batch: "Lost Stock", "In Stock Transferring", "Stock Transferred", "In
// Stock" or "Out of Stock".
QString serialStatusText(const ProductBatchModel &batch, const QString &serialNumber);
SerialTone serialStatusTone(const ProductBatchModel &batch, const QString &serialNumber);

// "12 Days", "No Sales So Far".
QString averageDaysText(std::optional<double> days);
// Whole days from `createdOn` to `nowMs`, the fraction dropped; 0 without a time or for a time still to come.
int stockAgeDays(std::optional<qint64> createdOn, qint64 nowMs);
// A stock age is shown red above 30 days.
bool isOldStock(int days);

} // namespace pos
