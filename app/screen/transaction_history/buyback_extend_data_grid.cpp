/*
 * Turns a store's extension payments into grid rows and fetches further pages with the same
 * filters. The constructor's first page and the later pages read by readPage both go through
 * rowsOf, which builds the cell texts and then hands the records to keep, so that cellWidget can
 * look up the record behind a row. Two columns show buttons made by cellWidget instead of plain
 * text. Cells are filled by position, so columns() and buildPaginatedDataGridRows have to change
 * together.
 */
#include "screen/transaction_history/buyback_extend_data_grid.h"

#include "model/buyback_pledge.h"
#include "model/json.h"
#include "model/json_read.h"
#include "provider/authentication.h"
#include "screen/transaction_history/buyback_extend_reprint_invoice_button.h"
#include "util/api/invoice_api.h"
#include "util/date_presets.h"
#include "util/money.h"
#include "util/person_name.h"
#include "widget/grid/grid_cell_widgets.h"
#include "widget/invoice_buttons/invoice_open_button.h"

namespace pos {

namespace {

const QString kNone = QStringLiteral("-");

// "£ 12.50": the store's symbol, a blank and the amount with the store's decimals.
QString amountText(double amount, const StoreModel &store)
{
    // Money as every other screen writes it, the store's symbol first.
    return moneyWithSymbol(store.currencySymbol, amount, store.decimal);
}

// The summary is made from the purchases of the invoice, so a transaction without an invoice shows
// the dash.
QString quickInfo(const TransactionModel &transaction)
{
    return transaction.invoiceData ? buybackQuickInfo(transaction.invoiceData->purchases) : kNone;
}

} // namespace

// The context is kept by address and has to outlive this source. The filters are kept by value and
// serve every later page.
BuyBackExtendTransactionHistoryLogsDataGridSource::BuyBackExtendTransactionHistoryLogsDataGridSource(
    BuyBackExtendFilters filters, const ScreenContext &context, QList<TransactionModel> firstPage, QObject *parent)
    : KeyedPagedGridSource<TransactionModel>(columns(), parent)
    , m_filters(std::move(filters))
    , m_context(&context)
{
    // Belongs in the body: rowsOf reads m_filters.store for the money cells, so the members must
    // be set first.
    setFirstPage(rowsOf(std::move(firstPage)));
}

QList<GridColumn> BuyBackExtendTransactionHistoryLogsDataGridSource::columns()
{
    const Qt::Alignment left = Qt::AlignLeft | Qt::AlignVCenter;
    // The order here is the order of the cells in a row. The two entries with the extra true,
    // action and invoice, are the keys for which cellWidget makes a button.
    return {
        {QStringLiteral("date"), QStringLiteral("Date"), 120},
        {QStringLiteral("time"), QStringLiteral("Time"), 120},
        {QStringLiteral("action"), QStringLiteral("Action"), 140, 0, left, true},
        {QStringLiteral("totalPaid"), QStringLiteral("Total Paid"), 120},
        {QStringLiteral("totalBalance"), QStringLiteral("Total Balance"), 130},
        {QStringLiteral("invoice"), QStringLiteral("Invoice"), 120, 0, left, true},
        {QStringLiteral("buyBackQuickInfo"), QStringLiteral("BuyBack Info"), 260},
        {QStringLiteral("customer"), QStringLiteral("Customer"), 120},
        {QStringLiteral("staff"), QStringLiteral("Staff"), 120},
        {QStringLiteral("initialStaff"), QStringLiteral("Initial Staff"), 120},
        {QStringLiteral("terminal"), QStringLiteral("Terminal"), 120},
        {QStringLiteral("transaction"), QStringLiteral("Transaction ID"), 120},
    };
}

QList<GridRow> BuyBackExtendTransactionHistoryLogsDataGridSource::buildPaginatedDataGridRows(
    const QList<TransactionModel> &transactions) const
{
    QList<GridRow> rows;
    rows.reserve(transactions.size());
    for (const TransactionModel &transaction : transactions) {
        GridRow row;
        row.id = transaction.id;
        // Twelve cells in the order of columns(). The date is in the machine's local time:
        // 1700000000000 gives 14/11/2023 under UTC. A missing initial staff leaves its cell blank,
        // while the other missing records show a dash.
        row.cells << QDateTime::fromMSecsSinceEpoch(transaction.createdOn).toString(QStringLiteral("dd/MM/yyyy"))
                  << shortTimeText(transaction.createdOn) << QStringLiteral("Reprint Invoice")
                  << amountText(transaction.totalPaid, m_filters.store)
                  << amountText(transaction.totalBalance, m_filters.store)
                  << (transaction.invoiceData ? QString::number(transaction.invoiceData->number) : kNone)
                  << quickInfo(transaction)
                  << (transaction.customerData
                          ? personName(transaction.customerData->name, transaction.customerData->firstName,
                                       transaction.customerData->lastName)
                          : kNone)
                  << (transaction.staffData ? transaction.staffData->name : kNone)
                  << (transaction.initialStaffData ? transaction.initialStaffData->name : QString())
                  << (transaction.terminalData ? transaction.terminalData->name : kNone) << transaction.id;
        rows.append(std::move(row));
    }
    return rows;
}

QList<GridRow> BuyBackExtendTransactionHistoryLogsDataGridSource::rowsOf(QList<TransactionModel> transactions)
{
    // The rows are built before the list is moved into keep; the other way round they would be
    // built from a moved-from list.
    QList<GridRow> rows = buildPaginatedDataGridRows(transactions);
    keep(std::move(transactions));
    return rows;
}

// Static, so a page can be fetched before a source exists. The filters come by value because the
// coroutine must own them while it waits for the reply.
QCoro::Task<ApiResponse> BuyBackExtendTransactionHistoryLogsDataGridSource::request(BuyBackExtendFilters filters,
                                                                                    int page)
{
    co_return co_await api::getTransactionLogs(filters.store, page, kBuyBackExtendType, filters.searchField,
                                               filters.from, filters.to, filters.query, filters.customerId,
                                               filters.staffId, filters.terminalId);
}

QList<TransactionModel> BuyBackExtendTransactionHistoryLogsDataGridSource::readTransactions(const JsonValue &data)
{
    return TransactionsModel::fromJson(data.get()).transactions;
}

QCoro::Task<ApiResponse> BuyBackExtendTransactionHistoryLogsDataGridSource::fetchPage(int page)
{
    co_return co_await request(m_filters, page);
}

PagedGridSource::Page BuyBackExtendTransactionHistoryLogsDataGridSource::readPage(const JsonValue &data)
{
    Page page;
    // The next page number is taken from the reply, not counted up here. It is read before rowsOf
    // keeps the records, so an exception at this point leaves the kept list untouched.
    page.nextPage = read::required<int>(data.get(), "page");
    page.rows = rowsOf(readTransactions(data));
    return page;
}

QWidget *BuyBackExtendTransactionHistoryLogsDataGridSource::cellWidget(int row, const QString &key, QWidget *parent)
{
    if (row < 0 || row >= rowCount())
        return nullptr;
    const TransactionModel &transaction = record(row);
    if (key == QLatin1String("action"))
        return inGridCell(new BuybackExtendReprintInvoiceButton(transaction, *m_context), parent);
    if (key == QLatin1String("invoice") && transaction.invoiceData) {
        // Stays empty without a session or a signed-in terminal; the invoice button is made all
        // the same.
        std::optional<TerminalModel> terminal;
        if (m_context->session && m_context->session->terminal())
            terminal = *m_context->session->terminal();
        return inGridCell(new InvoiceOpenButton(QString::number(transaction.invoiceData->number), m_filters.store,
                                                terminal, *m_context),
                          parent);
    }
    return nullptr;
}

Qt::ItemFlags BuyBackExtendTransactionHistoryLogsDataGridSource::flags(const QModelIndex &index) const
{
    // Button cells are enabled but neither selectable nor editable. The index is checked first,
    // since an invalid one has column -1, which at() does not accept.
    if (index.isValid() && columns().at(index.column()).widgetCells)
        return Qt::ItemIsEnabled;
    return KeyedPagedGridSource<TransactionModel>::flags(index);
}

} // namespace pos
