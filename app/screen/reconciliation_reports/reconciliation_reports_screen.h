#pragma once

// The stock-take task report of one store: a filter row (period, search by stock-take number or product, action)
// over the paged grid of tasks, fourteen cells a task, the action and product statuses coloured.

#include "model/reconciliation/reconciliation_task_model.h"
#include "model/store.h"
#include "widget/grid/keyed_paged_grid_source.h"
#include "widget/grid/paged_grid_view.h"

#include <QColor>
#include <QDate>
#include <QString>
#include <QWidget>

class QComboBox;
class QLabel;
class QLineEdit;

namespace pos {

class PeriodChoice;

struct ReconciliationReportFilters
{
    StoreModel store;
    qint64 from = 0;
    qint64 to = 0;
    QString query;
    QString searchField = QStringLiteral("reconciliationId");
    QString type = QStringLiteral("all");
};

class ReconciliationReportsDataGridSource : public KeyedPagedGridSource<ReconciliationTaskModel>
{
    Q_OBJECT
public:
    ReconciliationReportsDataGridSource(ReconciliationReportFilters filters, QList<ReconciliationTaskModel> firstPage,
                                        QObject *parent = nullptr);

    static QList<GridColumn> gridColumns();
    // "MOVED TO FOUND" green, "MARK AS LOST" red, "BUYBACK" pink, "RESERVE" cyan, "FOUND" green, "NOT FOUND" red,
    // "LOST" orange, "ALREADY SCANNED" blue, anything else green.
    static QColor getColorForStatus(const QString &text);
    static QList<GridRow> buildPaginatedDataGridRows(const QList<ReconciliationTaskModel> &tasks);

protected:
    QCoro::Task<ApiResponse> fetchPage(int page) override;
    Page readPage(const JsonValue &data) override;
    QVariant cellData(int row, int column, int role) const override;

private:
    ReconciliationReportFilters m_filters;
};

class ReconciliationReportsDataGridScreen : public PagedGridHolder
{
    Q_OBJECT
public:
    explicit ReconciliationReportsDataGridScreen(QWidget *parent = nullptr);

    void build(const ReconciliationReportFilters &filters);
    ReconciliationReportsDataGridSource *source() const;
};

class ReconciliationReportsScreen : public QWidget
{
    Q_OBJECT
public:
    explicit ReconciliationReportsScreen(StoreModel store, QWidget *parent = nullptr);

    QString _displayDate() const;
    void choosePreset(int preset);
    void chooseCustomRange(QDate first, QDate last);
    void chooseAction(int action);
    void chooseSearchField(const QString &field);

    const ReconciliationReportFilters &filters() const { return m_filters; }
    int preset() const { return m_preset; }
    QLineEdit *searchBox() const { return m_search; }
    QComboBox *searchFieldBox() const { return m_fieldBox; }
    QComboBox *actionBox() const { return m_actionBox; }
    QComboBox *presetBox() const;
    QLabel *headerLabel() const { return m_header; }
    ReconciliationReportsDataGridScreen *grid() const { return m_grid; }

    // 0 "all", 1 "moved to found", 2 "mark as lost", else "all".
    static QString _getReconciliationStatus(int action);

private:
    void takePeriod();
    void rebuild();

    ReconciliationReportFilters m_filters;
    int m_preset = 9;
    int m_action = 0;
    PeriodChoice *m_period = nullptr;
    QLabel *m_header = nullptr;
    QLineEdit *m_search = nullptr;
    QComboBox *m_fieldBox = nullptr;
    QComboBox *m_actionBox = nullptr;
    ReconciliationReportsDataGridScreen *m_grid = nullptr;
};

} // namespace pos
