#pragma once

// The grid of the store's payment transactions: one row per money movement of the filters' type, period, parties
// and search, page by page, with the invoice's and return's open buttons and, for an invoice without a return yet,
// the return action. The compact form (the customer and supplier dashboards) leaves the party, staff, terminal and
// id columns out.

#include "model/customer.h"
#include "model/store.h"
#include "model/supplier.h"
#include "model/transaction_model.h"
#include "route/screen_context.h"
#include "widget/grid/keyed_paged_grid_source.h"
#include "widget/grid/paged_grid_view.h"

#include <QList>
#include <QString>

#include <optional>

namespace pos {

struct TransactionHistoryFilters
{
    StoreModel store;
    qint64 from = 0;
    qint64 to = 0;
    QString query;
    QString searchField = QStringLiteral("id");
    // The text sent as `type` ("all", "Sales", "BuyBackPurchase Extend", ...).
    QString type = QStringLiteral("all");
    // Ids; empty: no such filter.
    QString customerId;
    QString staffId;
    QString supplierId;
    QString terminalId;
    // Only read to leave out the return action of a blacklisted party.
    std::optional<SupplierModel> supplier;
    std::optional<CustomerModel> customer;
    bool compact = false;
};

// The sales return table and the item logs have sources of their own: this one is the history's.
namespace transaction_history {

// The grid's columns: the BuyBack Info column only for a buyback type; the compact form without the last six.
QList<GridColumn> columnsFor(const TransactionHistoryFilters &filters);
// "SalesReturn" reads "Sales Return", "BuyBackPurchase Extend" "Buy Back Purchase Extend", "PurchaseCustomer"
// "Purchase Customer".
QString actionText(const QString &type);
// "3 BuyBack, 1 SoldBack, 0 Cancelled" over the invoice's purchased lines, each quantity cut to a whole number.
QString buyBackQuickInfo(const InvoiceModel &invoice);
// An amount as the history writes it: the store's decimals, a blank, the currency symbol and a blank.
QString historyMoney(const StoreModel &store, double amount);
// What the Invoice Return cell holds.
enum class ReturnCell { openReturn, none, hidden, returnButton };
// `inTerminal`: whether the session has a terminal (the return action starts a till's return flow).
ReturnCell returnCellOf(const TransactionModel &transaction, const TransactionHistoryFilters &filters, bool inTerminal);
GridRow rowFor(const TransactionModel &transaction, const TransactionHistoryFilters &filters, bool inTerminal);

class TransactionHistoryLogsDataGridSource : public KeyedPagedGridSource<TransactionModel>
{
    Q_OBJECT
public:
    TransactionHistoryLogsDataGridSource(TransactionHistoryFilters filters, QList<TransactionModel> firstPage,
                                         const ScreenContext &context, QObject *parent = nullptr);

    const TransactionHistoryFilters &filters() const { return m_filters; }
    QWidget *cellWidget(int row, const QString &key, QWidget *parent) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

protected:
    QCoro::Task<ApiResponse> fetchPage(int page) override;
    Page readPage(const JsonValue &data) override;

private:
    QList<GridRow> rowsOf(QList<TransactionModel> transactions);
    bool inTerminal() const;

    TransactionHistoryFilters m_filters;
    const ScreenContext *m_context = nullptr;
};

} // namespace transaction_history

// The first page's place and then the grid; `build` starts again from page 0.
class TransactionHistoryLogsScreen : public PagedGridHolder
{
    Q_OBJECT
public:
    explicit TransactionHistoryLogsScreen(const ScreenContext &context, QWidget *parent = nullptr);
    TransactionHistoryLogsScreen(TransactionHistoryFilters filters, const ScreenContext &context,
                                 QWidget *parent = nullptr);

    void build(const TransactionHistoryFilters &filters);
    const TransactionHistoryFilters &filters() const { return m_filters; }
    transaction_history::TransactionHistoryLogsDataGridSource *dataSet() const;

    // The first page's request.
    static QCoro::Task<ApiResponse> fetch(TransactionHistoryFilters filters, int page);

private:
    const ScreenContext *m_context = nullptr;
    TransactionHistoryFilters m_filters;
};

} // namespace pos
