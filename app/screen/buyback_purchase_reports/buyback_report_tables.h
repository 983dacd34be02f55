#pragma once

// The five buyback reports of a store: pledged lines still running, running out within 5 days, expired and
// cancelled, and the lines customers bought back. Each table fetches its first page when it is built and pages on
// in its grid; the four pledge tables differ only by the state they ask for and how their rows read (one source
// serves them by kind), the saleback table by its own request and columns.

#include "model/customer.h"
#include "model/invoice_line.h"
#include "model/staff.h"
#include "model/store.h"
#include "model/terminal.h"
#include "route/screen_context.h"
#include "widget/grid/keyed_paged_grid_source.h"
#include "widget/grid/paged_grid_view.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

namespace pos {

// The report a table shows, by the dashboard's selector values.
enum class BuybackReportKind { active = 9, expiring = 10, expired = 8, cancelled = 11, saleback = 5 };

// What a table is built with.
struct BuybackReportFilters
{
    StoreModel store;
    QDateTime from;
    QDateTime to;
    QString query;
    QString searchBy = QStringLiteral("product");
    std::optional<CustomerModel> customer;
    std::optional<StaffModel> staff;
    std::optional<TerminalModel> terminal;
};

// The days ahead the expiring report looks.
inline constexpr int kBuybackExpiringInDays = 5;

// A report row's line, kept by its id.
struct BuybackReportLine
{
    QString id;
    SaleModel line;
};

// The lines of one report, with their grid rows.
class BuybackReportSource : public KeyedPagedGridSource<BuybackReportLine>
{
    Q_OBJECT
public:
    static QList<GridColumn> columnsFor(BuybackReportKind kind, bool withAction);
    // The rows of `lines` read at `nowMs`.
    QList<GridRow> buildPaginatedDataGridRows(const QList<SaleModel> &lines) const;
    BuybackReportKind kind() const { return m_kind; }
    const BuybackReportFilters &filters() const { return m_filters; }
    // The line shown in `row`.
    const SaleModel &lineAt(int row) const { return record(row).line; }

    // The report's request for `page`.
    static QCoro::Task<ApiResponse> request(BuybackReportKind kind, BuybackReportFilters filters, int page);
    // The lines of a reply's data; throws when they cannot be read.
    static QList<SaleModel> readLines(BuybackReportKind kind, const JsonValue &data);

    QWidget *cellWidget(int row, const QString &key, QWidget *parent) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

protected:
    BuybackReportSource(BuybackReportKind kind, BuybackReportFilters filters, const ScreenContext &context,
                        QList<SaleModel> firstPage, QObject *parent);
    QCoro::Task<ApiResponse> fetchPage(int page) override;
    Page readPage(const JsonValue &data) override;

private:
    QList<GridRow> rowsOf(QList<SaleModel> lines);
    bool withAction() const;

    BuybackReportKind m_kind;
    BuybackReportFilters m_filters;
    const ScreenContext *m_context = nullptr;
};

// The source of the four pledge tables, given the table's kind.
class BuyBackTransactionLogsDataGridSource : public BuybackReportSource
{
    Q_OBJECT
public:
    BuyBackTransactionLogsDataGridSource(BuybackReportKind kind, BuybackReportFilters filters,
                                         const ScreenContext &context, QList<SaleModel> firstPage,
                                         QObject *parent = nullptr);
};

// The saleback table's source.
class SaleBackTransactionLogsDataGridSource : public BuybackReportSource
{
    Q_OBJECT
public:
    SaleBackTransactionLogsDataGridSource(BuybackReportFilters filters, const ScreenContext &context,
                                          QList<SaleModel> firstPage, QObject *parent = nullptr);
};

// A report's place: every build asks for page 0 again; only the newest request's outcome shows.
class BuybackReportTable : public PagedGridHolder
{
    Q_OBJECT
public:
    BuybackReportTable(BuybackReportKind kind, const ScreenContext &context, QWidget *parent = nullptr);

    BuybackReportKind kind() const { return m_kind; }
    void build(const BuybackReportFilters &filters);
    BuybackReportSource *dataSource() const;

private:
    BuybackReportKind m_kind;
    const ScreenContext *m_context = nullptr;
};

// The five tables by name.
class BuybackActiveReportTable : public BuybackReportTable
{
    Q_OBJECT
public:
    explicit BuybackActiveReportTable(const ScreenContext &context, QWidget *parent = nullptr);
};

class BuybackExpiringInXDaysReportTable : public BuybackReportTable
{
    Q_OBJECT
public:
    explicit BuybackExpiringInXDaysReportTable(const ScreenContext &context, QWidget *parent = nullptr);
};

class BuybackExpiredReportTable : public BuybackReportTable
{
    Q_OBJECT
public:
    explicit BuybackExpiredReportTable(const ScreenContext &context, QWidget *parent = nullptr);
};

class BuybackCancelledReportTable : public BuybackReportTable
{
    Q_OBJECT
public:
    explicit BuybackCancelledReportTable(const ScreenContext &context, QWidget *parent = nullptr);
};

class SalebackReportTable : public BuybackReportTable
{
    Q_OBJECT
public:
    explicit SalebackReportTable(const ScreenContext &context, QWidget *parent = nullptr);
};

// The table of `kind`.
BuybackReportTable *makeBuybackReportTable(BuybackReportKind kind, const ScreenContext &context, QWidget *parent);

} // namespace pos
