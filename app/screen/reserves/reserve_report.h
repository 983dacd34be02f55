#pragma once

// The sales and purchase reserve reports: the reserved invoices of a store not yet settled, narrowed by a period of
// their creation and one search criterion, page by page. A row's number opens the invoice, its balance the settle
// screen; a settle reloads the list from its first page. The unpaid-invoices screens show the same grid with the
// whole list at once and a tick box per row.

#include "model/customer.h"
#include "model/invoice.h"
#include "model/staff.h"
#include "model/store.h"
#include "model/supplier.h"
#include "model/terminal.h"
#include "route/screen_context.h"
#include "util/enum/enums.h"
#include "widget/grid/paged_grid_source.h"
#include "widget/grid/paged_grid_view.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <QCoroTask>

#include <functional>
#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QResizeEvent;
class QStackedLayout;

namespace pos {

class InvoiceSearchControl;

// What one list was fetched with.
struct ReserveReportFilters
{
    ReserveType kind = ReserveType::sales;
    StoreModel store;
    qint64 from = 0;
    qint64 to = 0;
    QString query;
    QString searchField = QStringLiteral("number");
    bool loadAll = false;
};

// The invoices of a reply's data ("invoices"); throws when they cannot be read.
QList<InvoiceModel> readReserveInvoices(const JsonValue &data);
// "Cash: £10.00, Card: £5.50": each payment with the store's currency and decimals, amounts held as text included.
QString reservePaymentSummary(const InvoiceModel &invoice, const StoreModel &store);

// What a press on a row's invoice-number or balance cell does, by the cells' names in the two reports. The number
// opens the invoice's page when the application has one for the kind (the cell is plain text otherwise); the
// balance opens the settle screen of the kind, and a settle runs `refresh`. The two number cells keep to their own
// namespace: the shared invoice-number control that looks the invoice up again has the same name.
namespace reserve_report {

struct InvoiceOpenButton
{
    static bool opens(const ScreenContext &context);
    static void press(QWidget *view, const InvoiceModel &invoice, const StoreModel &store,
                      const ScreenContext &context);
};

struct PurchaseInvoiceOpenButton
{
    static bool opens(const ScreenContext &context);
    static void press(QWidget *view, const InvoiceModel &invoice, const StoreModel &store,
                      const ScreenContext &context);
};

} // namespace reserve_report

struct BalanceSettleButton
{
    static QCoro::Task<void> press(QWidget *view, InvoiceModel invoice, const ScreenContext *context,
                                   std::function<void()> refresh);
};

struct PurchaseBalaceSettleButton
{
    static QCoro::Task<void> press(QWidget *view, InvoiceModel invoice, const ScreenContext *context,
                                   std::function<void()> refresh);
};

// The grid's row source (one per first page): the rows, the invoices behind them by id, the ticks of the load-all
// form and the further pages.
class ReserveReportDataSet : public PagedGridSource
{
    Q_OBJECT
public:
    ReserveReportDataSet(ReserveReportFilters filters, const ScreenContext &context, QList<InvoiceModel> firstPage,
                         std::function<void()> refresh, QObject *parent = nullptr);

    const ReserveReportFilters &filters() const { return m_filters; }
    // The invoice of a row's "balance" (and "number") cell.
    std::optional<InvoiceModel> invoiceAt(int row) const;
    // The ticked rows' invoices, in the order they were ticked.
    QList<InvoiceModel> tickedInvoices() const;
    void setTicked(int row, bool ticked);
    // Ticks every row, or none when all are ticked.
    void toggleAll();

    // All, some or none of the rows ticked.
    Qt::CheckState allTicked() const;

    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    void activate(int row, const QString &key) override;

protected:
    QCoro::Task<ApiResponse> fetchPage(int page) override;
    Page readPage(const JsonValue &data) override;
    QVariant cellData(int row, int column, int role) const override;

private:
    // Whether the invoice-number cell has a page to open.
    bool opensInvoice() const;
    QList<GridRow> buildPaginatedDataGridRows(const QList<InvoiceModel> &invoices);

    ReserveReportFilters m_filters;
    const ScreenContext *m_context = nullptr;
    std::function<void()> m_refresh;
    QHash<QString, InvoiceModel> m_invoices;
    QStringList m_ticked;
};

// The grid place: each build fetches page 0 of its filters.
class ReserveReportDataGrid : public PagedGridHolder
{
    Q_OBJECT
public:
    ReserveReportDataGrid(const ScreenContext &context, QWidget *parent = nullptr);

    void build(const ReserveReportFilters &filters);
    // The grid is built again with the same filters (after a settle).
    void _refreshScreen();
    const ReserveReportFilters &filters() const { return m_filters; }
    // The shown rows' source; null while none is shown.
    ReserveReportDataSet *dataSet() const;

private:
    void followTicks(PagedGridTable *table, ReserveReportDataSet *source);

    const ScreenContext *m_context = nullptr;
    ReserveReportFilters m_filters;
};

// The grids of the two kinds, as the supplier's and the customer's unpaid-invoice screens embed them: the kind is
// theirs, the other filters the embedder's.
class SalesReserveReportDataGrid : public ReserveReportDataGrid
{
    Q_OBJECT
public:
    using ReserveReportDataGrid::ReserveReportDataGrid;
    void build(ReserveReportFilters filters)
    {
        filters.kind = ReserveType::sales;
        ReserveReportDataGrid::build(filters);
    }
};

class PurchaseReserveReportDataGrid : public ReserveReportDataGrid
{
    Q_OBJECT
public:
    using ReserveReportDataGrid::ReserveReportDataGrid;
    void build(ReserveReportFilters filters)
    {
        filters.kind = ReserveType::purchase;
        ReserveReportDataGrid::build(filters);
    }
};

// The report: period, search and grid. SalesReserveReportHome and PurchaseReserveReportHome name its two kinds.
class ReserveReportHome : public QWidget
{
    Q_OBJECT
public:
    int selectedPreset() const { return m_preset; }
    const ReserveReportFilters &filters() const { return m_filters; }
    ReserveReportDataGrid *grid() const { return m_grid; }
    QLabel *rangeLabel() const { return m_rangeLabel; }
    QComboBox *presetBox() const { return m_presetBox; }
    // The shared search control's parts.
    QComboBox *searchFieldBox() const;
    QLineEdit *numberField() const;
    QPushButton *pickButton() const;
    QLabel *chipLabel() const;
    QPushButton *chipDelete() const;

    // As the header's controls do them.
    void choosePreset(int preset);
    void chooseCustomRange(QDate first, QDate last);
    void chooseSearchField(const QString &field);
    void pickCustomer(const CustomerModel &customer);
    void pickSupplier(const SupplierModel &supplier);
    void pickStaff(const StaffModel &staff);
    void pickTerminal(const TerminalModel &terminal);
    void clearPick();

protected:
    ReserveReportHome(ReserveType kind, StoreModel store, const ScreenContext &context, QWidget *parent);

private:
    void rebuild();
    QCoro::Task<void> pickCustomRange();

    const ScreenContext *m_context = nullptr;
    ReserveReportFilters m_filters;
    int m_preset = 0;

    QLabel *m_rangeLabel = nullptr;
    InvoiceSearchControl *m_search = nullptr;
    QComboBox *m_presetBox = nullptr;
    ReserveReportDataGrid *m_grid = nullptr;
};

class SalesReserveReportHome : public ReserveReportHome
{
    Q_OBJECT
public:
    SalesReserveReportHome(StoreModel store, const ScreenContext &context, QWidget *parent = nullptr);
};

class PurchaseReserveReportHome : public ReserveReportHome
{
    Q_OBJECT
public:
    PurchaseReserveReportHome(StoreModel store, const ScreenContext &context, QWidget *parent = nullptr);
};

} // namespace pos
