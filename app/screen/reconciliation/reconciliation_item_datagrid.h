#pragma once

// The lines of one stock-take (the body of its working screen), 22 cells a line: the scan count, the recorded
// stock, the found / lost / not-found counters or the status, and the row actions (the scans of the line, the
// correction that fits its status, undoing its scan). And the page of one line's scans.

#include "model/reconciliation/reconciliation_item_model.h"
#include "model/reconciliation/reconciliation_model.h"
#include "model/reconciliation/reconciliation_scan_history_model.h"
#include "model/store.h"
#include "route/screen_context.h"
#include "widget/grid/keyed_paged_grid_source.h"
#include "widget/grid/paged_grid_view.h"

#include <QColor>
#include <QList>
#include <QPair>
#include <QString>
#include <QWidget>

#include <functional>

class QLabel;

namespace pos {

class ReconciliationItemDataGridDataGridSource : public KeyedPagedGridSource<ReconciliationItemModel>
{
    Q_OBJECT
public:
    // The status cell's parts, each in its own colour: a QVariantList of {text, colour} pairs.
    static constexpr int SegmentsRole = Qt::UserRole + 10;
    static constexpr int kRowHeight = 70;

    ReconciliationItemDataGridDataGridSource(ReconciliationModel reconciliation, StoreModel store,
                                             const ScreenContext &context, QList<ReconciliationItemModel> firstPage,
                                             std::function<void()> refresh, QObject *parent = nullptr);

    static QList<GridColumn> gridColumns();
    // "INVALID" red, "BUYBACK" pink, "RESERVE" cyan, "FOUND" green, "NOT FOUND" red, "LOST" orange, "ALREADY
    // SCANNED" blue; any other text red when it holds "LOST", else green.
    static QColor getColorForStatus(const QString &text);
    // The status cell: the counters' parts (none when every count is 0), or the status in capitals.
    static QList<QPair<QString, QColor>> statusSegments(const ReconciliationItemModel &line);
    // The troubleshoot cell's button label, empty when the line has none.
    static QString troubleshootLabel(const ReconciliationItemModel &line);
    // The rows of `lines` with every cell's text.
    QList<GridRow> buildPaginatedDataGridRows(const QList<ReconciliationItemModel> &lines) const;
    // The text of a line's cell in `column`.
    static QString cellText(const ReconciliationItemModel &line, int column);

    void activate(int row, const QString &key) override;
    // Whether the stock-take takes scans and corrections (it is in progress).
    bool inProgress() const;
    const ReconciliationItemModel &line(int row) const { return record(row); }

    // The row actions, as the cells do them.
    void printNewSku(const ReconciliationItemModel &line);
    QCoro::Task<void> undoScan(ReconciliationItemModel line);

protected:
    QCoro::Task<ApiResponse> fetchPage(int page) override;
    Page readPage(const JsonValue &data) override;
    QVariant cellData(int row, int column, int role) const override;

private:
    QWidget *view() const;

    ReconciliationModel m_reconciliation;
    StoreModel m_store;
    const ScreenContext *m_context = nullptr;
    std::function<void()> m_refresh;
};

// The grid place of the lines: each build fetches page 0 again; only the newest request's outcome shows.
class ReconciliationItemDataGridScreen : public PagedGridHolder
{
    Q_OBJECT
public:
    ReconciliationItemDataGridScreen(ReconciliationModel reconciliation, StoreModel store, const ScreenContext &context,
                                     std::function<void()> onChange, QWidget *parent = nullptr);

    void build();
    ReconciliationItemDataGridDataGridSource *source() const;
    // The lines' row height and the drawing of their status and undo cells.
    static void styleTable(PagedGridTable *table);

private:
    ReconciliationModel m_reconciliation;
    StoreModel m_store;
    const ScreenContext *m_context = nullptr;
    std::function<void()> m_onChange;
};

class ReconciliationScanHistoryDataGridDataGridSource : public KeyedPagedGridSource<ReconciliationScanHistoryModel>
{
    Q_OBJECT
public:
    ReconciliationScanHistoryDataGridDataGridSource(ReconciliationItemModel line,
                                                    QList<ReconciliationScanHistoryModel> firstPage,
                                                    QObject *parent = nullptr);

    static QList<GridColumn> gridColumns();
    static QList<GridRow> buildPaginatedDataGridRows(const QList<ReconciliationScanHistoryModel> &scans);

protected:
    QCoro::Task<ApiResponse> fetchPage(int page) override;
    Page readPage(const JsonValue &data) override;

private:
    ReconciliationItemModel m_line;
};

// The scans of one line as a page of its own: "<SKU> Scan History" with a back arrow over the grid.
class ReconciliationScanHistoryScreen : public QWidget
{
    Q_OBJECT
public:
    ReconciliationScanHistoryScreen(ReconciliationItemModel line, StoreModel store, QWidget *parent = nullptr);

    QLabel *title() const { return m_title; }
    PagedGridHolder *grid() const { return m_grid; }

private:
    void _buildScanHistoryDataGrid();

    ReconciliationItemModel m_line;
    QLabel *m_title = nullptr;
    PagedGridHolder *m_grid = nullptr;
};

} // namespace pos
