#pragma once

// The stock-takes of one store: a filter bar (period, notes search, status) over the paged grid of stock-takes.
// A row's "Manage" opens the stock-take's working screen; when that closes the list starts again from "All time".

#include "model/reconciliation/reconciliation_model.h"
#include "model/store.h"
#include "route/screen_context.h"
#include "widget/grid/keyed_paged_grid_source.h"
#include "widget/grid/paged_grid_view.h"

#include <QDate>
#include <QString>
#include <QWidget>

#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;

namespace pos {

class PeriodChoice;

// What one list was fetched with.
struct ReconciliationListFilters
{
    StoreModel store;
    qint64 from = 0;
    qint64 to = 0;
    QString query;
    QString searchField = QStringLiteral("notes");
    QString type = QStringLiteral("all");
};

// The stock-take list's rows: eight cells a stock-take, the notes and manage cells as buttons.
class ReconciliationDataGridDataGridSource : public KeyedPagedGridSource<ReconciliationModel>
{
    Q_OBJECT
public:
    ReconciliationDataGridDataGridSource(ReconciliationListFilters filters, const ScreenContext &context,
                                         QList<ReconciliationModel> firstPage, std::function<void()> refresh,
                                         QObject *parent = nullptr);

    static QList<GridColumn> gridColumns();
    QList<GridRow> buildPaginatedDataGridRows(const QList<ReconciliationModel> &records) const;
    void activate(int row, const QString &key) override;
    const ReconciliationListFilters &filters() const { return m_filters; }

protected:
    QCoro::Task<ApiResponse> fetchPage(int page) override;
    Page readPage(const JsonValue &data) override;
    QVariant cellData(int row, int column, int role) const override;

private:
    QCoro::Task<void> manage(ReconciliationModel reconciliation);

    ReconciliationListFilters m_filters;
    const ScreenContext *m_context = nullptr;
    std::function<void()> m_refresh;
};

// The grid place of the list: each build fetches page 0 of its filters; only the newest request's outcome shows.
class ReconciliationDataGridScreen : public PagedGridHolder
{
    Q_OBJECT
public:
    explicit ReconciliationDataGridScreen(const ScreenContext &context, QWidget *parent = nullptr);

    void build(const ReconciliationListFilters &filters, std::function<void()> refresh);
    ReconciliationDataGridDataGridSource *source() const;

private:
    const ScreenContext *m_context = nullptr;
};

class ReconciliationHomeScreen : public QWidget
{
    Q_OBJECT
public:
    ReconciliationHomeScreen(StoreModel store, const ScreenContext &context, QWidget *parent = nullptr);

    // Back to "All time", every status, 1 January 2022 to now and no query; the search field and the text in the
    // search box stay.
    void refresh();
    // The header text of the period in force.
    QString _displayDate() const;

    // As the bar's controls do them.
    void choosePreset(int preset);
    void chooseCustomRange(QDate first, QDate last);
    void chooseStatus(int status);

    int preset() const { return m_preset; }
    int status() const { return m_status; }
    const ReconciliationListFilters &filters() const { return m_filters; }
    QLineEdit *searchBox() const { return m_search; }
    QComboBox *presetBox() const;
    QComboBox *statusBox() const { return m_statusBox; }
    QLabel *headerLabel() const { return m_header; }
    ReconciliationDataGridScreen *grid() const { return m_grid; }

    // The status filter's request text: 0 "all", 1 "IN PROGRESS", 2 "CANCELLED", 3 "COMPLETED", else "all".
    static QString _getReconciliationStatus(int status);

private:
    void takePeriod();
    void rebuild();

    const ScreenContext *m_context = nullptr;
    ReconciliationListFilters m_filters;
    int m_preset = 9;
    int m_status = 0;
    PeriodChoice *m_period = nullptr;
    QLabel *m_header = nullptr;
    QLineEdit *m_search = nullptr;
    QComboBox *m_statusBox = nullptr;
    ReconciliationDataGridScreen *m_grid = nullptr;
};

} // namespace pos
