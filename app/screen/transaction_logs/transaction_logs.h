#pragma once

// The item-level transaction logs: one row per document line (a sold, returned, bought or pledged line), seven logs
// on one paged grid source that differ only in their fetch, the list their reply holds and their columns. The cell
// formats they share are written once here.

#include "model/invoice.h"
#include "model/invoice_line.h"
#include "model/store.h"
#include "route/screen_context.h"
#include "util/api/invoice_api.h"
#include "widget/grid/paged_grid_source.h"
#include "widget/grid/paged_grid_view.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <QCoroTask>

#include <optional>

namespace pos {

// What a log is fetched with; fixed for the life of the log's display.
struct TransactionLogFilters
{
    StoreModel store;
    QDateTime from;
    QDateTime to;
    QString query;
    // "product", "invoice" or "invoiceReturn".
    QString searchField = QStringLiteral("product");
    api::LogParties parties;
    // "All" means no filter (the Sales, Service and Sales Return logs only).
    QString location = QStringLiteral("All");
    QString channel = QStringLiteral("All");
    // The BuyBack log's flags and day count.
    api::PurchaseLogFlags buyBack;
};

enum class TransactionLogKind { sales, service, salesReturn, saleBack, purchase, purchaseReturn, buyBack };

// The cell formats of every item log.
namespace transaction_log_cells {
// "05 March 2026" and "09:05 PM" of the line's invoice; "-" without one.
QString date(const std::optional<InvoiceModel> &invoice);
QString time(const std::optional<InvoiceModel> &invoice);
// The store's symbol directly followed by the amount to the store's decimals, no grouping.
QString money(const StoreModel &store, double amount);
// Two decimals, a trailing ".00" removed.
QString quantity(double value);
QString list(const QStringList &items);
// The store's barcode suffix and the line's batch id; with `withOldBarcode` and an old barcode, " (old)" after.
QString sku(const StoreModel &store, const SaleModel &line, bool withOldBarcode);
// The invoice's customer, "Guest Customer" without one; "-" without an invoice.
QString customer(const std::optional<InvoiceModel> &invoice);
QString staff(const std::optional<InvoiceModel> &invoice);
QString terminal(const std::optional<InvoiceModel> &invoice);
// (price × quantity − cost) ÷ (price × quantity) × 100 with two decimals and "%"; "-" when price × quantity is 0.
QString margin(double price, double quantity, double totalCostPrice);
} // namespace transaction_log_cells

class TransactionLogsDataGridSource : public PagedGridSource
{
    Q_OBJECT
public:
    TransactionLogsDataGridSource(TransactionLogKind kind, TransactionLogFilters filters, QList<SaleModel> firstPage,
                                  const ScreenContext &context, QObject *parent = nullptr);

    static QList<GridColumn> gridColumns(TransactionLogKind kind);
    static QList<GridRow> buildPaginatedDataGridRows(TransactionLogKind kind, const TransactionLogFilters &filters,
                                                     const QList<SaleModel> &lines);
    // The log's request for `page`.
    static QCoro::Task<ApiResponse> fetch(TransactionLogKind kind, TransactionLogFilters filters, int page);
    // The lines of a reply's data, and the page it names next.
    static QList<SaleModel> readLines(TransactionLogKind kind, const JsonValue &data);

    TransactionLogKind kind() const { return m_kind; }
    const TransactionLogFilters &filters() const { return m_filters; }
    QCoro::Task<void> handleLoadMoreRows() { return loadMore(); }

    QWidget *cellWidget(int row, const QString &key, QWidget *parent) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

protected:
    QCoro::Task<ApiResponse> fetchPage(int page) override;
    Page readPage(const JsonValue &data) override;

private:
    TransactionLogKind m_kind;
    TransactionLogFilters m_filters;
    const ScreenContext *m_context = nullptr;
};

// The sources under the names each log's own.
#define POS_TRANSACTION_LOG_SOURCE(Name, Kind)                                                                         \
    class Name : public TransactionLogsDataGridSource /* NOLINT(bugprone-macro-parentheses): a class name */           \
    {                                                                                                                  \
    public:                                                                                                            \
        Name(TransactionLogFilters filters, QList<SaleModel> firstPage, const ScreenContext &context,                  \
             QObject *parent = nullptr)                                                                                \
            : TransactionLogsDataGridSource(Kind, std::move(filters), std::move(firstPage), std::move(context),        \
                                            parent)                                                                    \
        {                                                                                                              \
        }                                                                                                              \
    };
POS_TRANSACTION_LOG_SOURCE(SalesTransactionLogsDataGridSource, TransactionLogKind::sales)
POS_TRANSACTION_LOG_SOURCE(ServiceTransactionLogsDataGridSource, TransactionLogKind::service)
POS_TRANSACTION_LOG_SOURCE(SalesReturnTransactionLogsDataGridSource, TransactionLogKind::salesReturn)
POS_TRANSACTION_LOG_SOURCE(SaleBackTransactionLogsDataGridSource, TransactionLogKind::saleBack)
POS_TRANSACTION_LOG_SOURCE(PurchaseTransactionLogsDataGridSource, TransactionLogKind::purchase)
POS_TRANSACTION_LOG_SOURCE(PurchaseReturnTransactionLogsDataGridSource, TransactionLogKind::purchaseReturn)
POS_TRANSACTION_LOG_SOURCE(BuyBackTransactionLogsDataGridSource, TransactionLogKind::buyBack)
#undef POS_TRANSACTION_LOG_SOURCE

// One log as the logs home shows it: each display fetches page 0 with its filters and shows the busy page, the
// failure, the empty text or the grid.
class TransactionLogsScreen : public PagedGridHolder
{
    Q_OBJECT
public:
    TransactionLogsScreen(TransactionLogKind kind, TransactionLogFilters filters, const ScreenContext &context,
                          QWidget *parent = nullptr);

    TransactionLogKind kind() const { return m_kind; }
    const TransactionLogFilters &filters() const { return m_filters; }
    TransactionLogsDataGridSource *source() const;

private:
    TransactionLogKind m_kind;
    TransactionLogFilters m_filters;
};

#define POS_TRANSACTION_LOG_SCREEN(Name, Kind)                                                                         \
    class Name : public TransactionLogsScreen /* NOLINT(bugprone-macro-parentheses): a class name */                   \
    {                                                                                                                  \
    public:                                                                                                            \
        Name(TransactionLogFilters filters, const ScreenContext &context, QWidget *parent = nullptr)                   \
            : TransactionLogsScreen(Kind, std::move(filters), std::move(context), parent)                              \
        {                                                                                                              \
        }                                                                                                              \
    };
POS_TRANSACTION_LOG_SCREEN(SalesTransactionLogsScreen, TransactionLogKind::sales)
POS_TRANSACTION_LOG_SCREEN(ServiceTransactionLogsScreen, TransactionLogKind::service)
POS_TRANSACTION_LOG_SCREEN(SalesReturnTransactionLogsScreen, TransactionLogKind::salesReturn)
POS_TRANSACTION_LOG_SCREEN(SaleBackTransactionLogsScreen, TransactionLogKind::saleBack)
POS_TRANSACTION_LOG_SCREEN(PurchaseTransactionLogsScreen, TransactionLogKind::purchase)
POS_TRANSACTION_LOG_SCREEN(PurchaseReturnTransactionLogsScreen, TransactionLogKind::purchaseReturn)
POS_TRANSACTION_LOG_SCREEN(BuyBackTransactionLogsScreen, TransactionLogKind::buyBack)
#undef POS_TRANSACTION_LOG_SCREEN

} // namespace pos
