/*
 * Fetches a store's transactions page by page and turns each into a row of text cells, plus
 * buttons for the invoice and return columns. The screen's build asks for page 0 and creates a
 * data source from the records; the source then requests further pages through the same static
 * fetch. Both paths pass through rowsOf, which makes the text and keeps the records that
 * cellWidget later reads by row number. One filters value decides the request, the columns and the
 * cells, so all three must be given the same one.
 */
#include "screen/transaction_history/transaction_history_logs_screen.h"

#include "model/json.h"
#include "model/json_read.h"
#include "model/whole_number.h"
#include "provider/authentication.h"
#include "util/api/invoice_api.h"
#include "util/money.h"
#include "widget/invoice_buttons/invoice_open_button.h"
#include "widget/invoice_buttons/invoice_return_button.h"
#include "widget/invoice_buttons/report_grid_cells.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QLocale>
#include <QPalette>

#include <cmath>

namespace pos {

namespace transaction_history {

namespace {

const Qt::Alignment kLeft = Qt::AlignLeft | Qt::AlignVCenter;

// Looks at the filter's type, not at a transaction's, so the whole grid either has the column or
// lacks it. The match is case sensitive, and "all" does not show it.
bool showsBuyBackInfo(const TransactionHistoryFilters &filters)
{
    return filters.type.contains(QLatin1String("BuyBack"));
}

// A record that is present but has an empty name also gets the fallback.
template<typename Record>
QString nameOr(const std::optional<Record> &record, const QString &fallback)
{
    return record && !record->name.isEmpty() ? record->name : fallback;
}

QString historyDate(qint64 epochMs)
{
    return QDateTime::fromMSecsSinceEpoch(epochMs, Qt::LocalTime).date().toString(QStringLiteral("dd/MM/yyyy"));
}

// The fixed English locale keeps the AM/PM marker independent of the user's language. With AP in
// the format hh counts twelve hours, so 13:05 reads "01:05 PM".
QString historyTime(qint64 epochMs)
{
    static const QLocale english(QLocale::English, QLocale::UnitedKingdom);
    return english.toString(QDateTime::fromMSecsSinceEpoch(epochMs, Qt::LocalTime).time(), QStringLiteral("hh:mm AP"));
}

} // namespace

// The order here is a contract with rowFor, which appends its cells by position under the same two
// conditions. A column added, moved or made conditional here needs the same change there, or later
// cells slide under the wrong heading.
QList<GridColumn> columnsFor(const TransactionHistoryFilters &filters)
{
    QList<GridColumn> columns{
        {QStringLiteral("date"), QStringLiteral("Date"), 120},
        {QStringLiteral("time"), QStringLiteral("Time"), 120},
        {QStringLiteral("action"), QStringLiteral("Action"), 120},
        {QStringLiteral("totalPaid"), QStringLiteral("Total Paid"), 120},
        {QStringLiteral("totalBalance"), QStringLiteral("Total Balance"), 130},
        {QStringLiteral("invoice"), QStringLiteral("Invoice"), 120, 0, kLeft, true},
    };
    if (showsBuyBackInfo(filters))
        columns.append({QStringLiteral("buyBackQuickInfo"), QStringLiteral("BuyBack Info"), 260});
    columns.append({QStringLiteral("invoiceReturn"), QStringLiteral("Invoice Return"), 140, 0, kLeft, true});
    columns.append({QStringLiteral("job"), QStringLiteral("Job"), 120});
    if (!filters.compact) {
        columns.append({QStringLiteral("customer"), QStringLiteral("Customer"), 120});
        columns.append({QStringLiteral("supplier"), QStringLiteral("Supplier"), 120});
        columns.append({QStringLiteral("staff"), QStringLiteral("Staff"), 120});
        columns.append({QStringLiteral("initialStaff"), QStringLiteral("Initial Staff"), 120});
        columns.append({QStringLiteral("terminal"), QStringLiteral("Terminal"), 120});
        columns.append({QStringLiteral("transaction"), QStringLiteral("Transaction ID"), 120});
    }
    return columns;
}

// Plain case-sensitive substring replacements; a type with none of these words, such as "Sales",
// comes back unchanged.
QString actionText(const QString &type)
{
    QString text = type;
    text.replace(QStringLiteral("BuyBack"), QStringLiteral("Buy Back "));
    text.replace(QStringLiteral("Return"), QStringLiteral(" Return"));
    text.replace(QStringLiteral("PurchaseCustomer"), QStringLiteral("Purchase Customer"));
    return text;
}

QString buyBackQuickInfo(const InvoiceModel &invoice)
{
    qint64 remaining = 0;
    qint64 returned = 0;
    qint64 cancelled = 0;
    // A quantity that is not a number counts as none.
    const auto whole = [](double quantity) -> qint64 { return std::isfinite(quantity) ? wholeOf(quantity) : 0; };
    // Each line is cut before it is added, so two lines of 1.6 remaining give 1 + 1 = 2, not 3.
    for (const PurchaseModel &line : invoice.purchases) {
        remaining += whole(line.buyBackQuantityRemaining);
        returned += whole(line.buyBackQuantityReturned);
        cancelled += whole(line.buyBackQuantityCancelled);
    }
    return QString::number(remaining) + QStringLiteral(" BuyBack, ") + QString::number(returned) +
           QStringLiteral(" SoldBack, ") + QString::number(cancelled) + QStringLiteral(" Cancelled");
}

QString historyMoney(const StoreModel &store, double amount)
{
    // Money as every other screen writes it, the store's symbol first.
    return moneyWithSymbol(store.currencySymbol, amount, store.decimal);
}

// The order of the checks decides the result. An existing return wins over everything, so it can
// still be opened for a blacklisted party or without a terminal. Both rowFor and cellWidget ask
// this function, which keeps a cell's text and its button in agreement.
ReturnCell returnCellOf(const TransactionModel &transaction, const TransactionHistoryFilters &filters, bool inTerminal)
{
    if (transaction.invoiceReturnData)
        return ReturnCell::openReturn;
    if (!transaction.invoiceData)
        return ReturnCell::none;
    if ((filters.supplier && filters.supplier->blacklisted) || (filters.customer && filters.customer->blacklisted))
        return ReturnCell::hidden;
    // A return starts a till's flow: outside a terminal session there is none to start.
    if (!inTerminal)
        return ReturnCell::hidden;
    return ReturnCell::returnButton;
}

// Builds the text of one row, in the column order of columnsFor. Cells that hold a button get text
// as well, matching the button's number or label.
GridRow rowFor(const TransactionModel &transaction, const TransactionHistoryFilters &filters, bool inTerminal)
{
    const StoreModel &store = filters.store;
    GridRow row;
    row.id = transaction.id;
    row.cells << historyDate(transaction.createdOn) << historyTime(transaction.createdOn)
              << actionText(transaction.type.value_or(QString())) << historyMoney(store, transaction.totalPaid)
              << historyMoney(store, transaction.totalBalance)
              << (transaction.invoiceData ? QString::number(transaction.invoiceData->number) : QStringLiteral("-"));
    if (showsBuyBackInfo(filters))
        row.cells << (transaction.invoiceData ? buyBackQuickInfo(*transaction.invoiceData) : QStringLiteral("-"));
    // Each case appends exactly one cell, even when it is blank, because a skipped one would shift
    // the cells after it. The dereferences rely on returnCellOf: openReturn implies
    // invoiceReturnData, and returnButton implies invoiceData.
    switch (returnCellOf(transaction, filters, inTerminal)) {
    case ReturnCell::openReturn:
        row.cells << QString::number(transaction.invoiceReturnData->returnNumber);
        break;
    case ReturnCell::none:
        row.cells << QStringLiteral("-");
        break;
    case ReturnCell::hidden:
        row.cells << QString();
        break;
    case ReturnCell::returnButton:
        row.cells << InvoiceReturnButton::labelFor(transaction.invoiceData->type.value_or(QString()));
        break;
    }
    // Needs both the job and its id; a job without an id shows the dash too.
    row.cells << (transaction.jobData && transaction.jobData->jobId ? QString::number(*transaction.jobData->jobId)
                                                                    : QStringLiteral("-"));
    // Six cells for the last six columns. A missing initial staff name is left blank, while the
    // other names fall back to a dash.
    if (!filters.compact) {
        row.cells << nameOr(transaction.customerData, QStringLiteral("-"))
                  << nameOr(transaction.supplierData, QStringLiteral("-"))
                  << nameOr(transaction.staffData, QStringLiteral("-"))
                  << nameOr(transaction.initialStaffData, QString())
                  << nameOr(transaction.terminalData, QStringLiteral("-")) << transaction.id;
    }
    return row;
}

// The base class is initialised before the members, so columnsFor still sees the filters before
// they are moved into m_filters. The first page is set in the body because rowsOf reads m_filters
// and m_context.
TransactionHistoryLogsDataGridSource::TransactionHistoryLogsDataGridSource(TransactionHistoryFilters filters,
                                                                           QList<TransactionModel> firstPage,
                                                                           const ScreenContext &context,
                                                                           QObject *parent)
    : KeyedPagedGridSource<TransactionModel>(columnsFor(filters), parent)
    , m_filters(std::move(filters))
    , m_context(&context)
{
    setFirstPage(rowsOf(std::move(firstPage)));
}

// False as well when there is no session at all. It is worked out at each call, so it follows the
// session's present state.
bool TransactionHistoryLogsDataGridSource::inTerminal() const
{
    return m_context->session && m_context->session->terminal().has_value();
}

QList<GridRow> TransactionHistoryLogsDataGridSource::rowsOf(QList<TransactionModel> transactions)
{
    const bool terminal = inTerminal();
    QList<GridRow> rows;
    rows.reserve(transactions.size());
    for (const TransactionModel &transaction : transactions)
        rows.append(rowFor(transaction, m_filters, terminal));
    // Must come after the loop, since the move gives the list away. The records have to be kept in
    // the order of the rows, as cellWidget finds its transaction by row number.
    keep(std::move(transactions));
    return rows;
}

QCoro::Task<ApiResponse> TransactionHistoryLogsDataGridSource::fetchPage(int page)
{
    return TransactionHistoryLogsScreen::fetch(m_filters, page);
}

// Reads a later page: the answer's "page" becomes the next page number, and its "transactions"
// become rows and kept records through rowsOf, as for the first page.
PagedGridSource::Page TransactionHistoryLogsDataGridSource::readPage(const JsonValue &data)
{
    const Json &json = data.get();
    QList<TransactionModel> transactions = read::recordList<TransactionModel>(json, "transactions");
    Page page;
    page.nextPage = read::required<int>(json, "page");
    page.rows = rowsOf(std::move(transactions));
    return page;
}

// Returns a control for the invoice and return columns only, and null wherever there is nothing to
// open or start.
QWidget *TransactionHistoryLogsDataGridSource::cellWidget(int row, const QString &key, QWidget *parent)
{
    // Guards the record lookup below against a row outside the present rows.
    if (row < 0 || row >= rowCount())
        return nullptr;
    const TransactionModel &transaction = record(row);
    if (key == QLatin1String("invoice")) {
        if (!transaction.invoiceData)
            return nullptr;
        return controlInCell(new InvoiceOpenButton(QString::number(transaction.invoiceData->number), m_filters.store,
                                                   std::nullopt, *m_context),
                             parent);
    }
    if (key == QLatin1String("invoiceReturn")) {
        switch (returnCellOf(transaction, m_filters, inTerminal())) {
        case ReturnCell::openReturn:
            return controlInCell(
                new InvoiceReturnOpenButton(QString::number(transaction.invoiceReturnData->returnNumber),
                                            m_filters.store, *m_context),
                parent);
        case ReturnCell::returnButton:
            return controlInCell(new InvoiceReturnButton(*transaction.invoiceData, m_filters.store, *m_context),
                                 parent);
        case ReturnCell::none:
        case ReturnCell::hidden:
            break;
        }
    }
    return nullptr;
}

// Cells of a widget column are enabled but neither selectable nor editable as items; the others
// keep the base class's flags.
Qt::ItemFlags TransactionHistoryLogsDataGridSource::flags(const QModelIndex &index) const
{
    if (index.isValid() && columns().at(index.column()).widgetCells)
        return Qt::ItemIsEnabled;
    return KeyedPagedGridSource<TransactionModel>::flags(index);
}

} // namespace transaction_history

// Leaves the grid unbuilt: nothing is requested until build is called.
TransactionHistoryLogsScreen::TransactionHistoryLogsScreen(const ScreenContext &context, QWidget *parent)
    : PagedGridHolder(parent)
    , m_context(&context)
{
    setObjectName(QStringLiteral("TransactionHistoryLogsScreen"));
}

// Delegates first so that m_context is set before build reads it.
TransactionHistoryLogsScreen::TransactionHistoryLogsScreen(TransactionHistoryFilters filters,
                                                           const ScreenContext &context, QWidget *parent)
    : TransactionHistoryLogsScreen(context, parent)
{
    build(filters);
}

// A coroutine that may suspend, so the filters come by value: the copy lives in its frame, where a
// reference could outlast the caller's object.
QCoro::Task<ApiResponse> TransactionHistoryLogsScreen::fetch(TransactionHistoryFilters filters, int page)
{
    // The ids go in the order customer, staff, terminal, supplier, which differs from the
    // struct's. All are strings, so a swapped pair would still compile.
    co_return co_await api::getTransactionLogs(
        filters.store, page, filters.type, filters.searchField, QDateTime::fromMSecsSinceEpoch(filters.from),
        QDateTime::fromMSecsSinceEpoch(filters.to), filters.query, filters.customerId, filters.staffId,
        filters.terminalId, filters.supplierId);
}

void TransactionHistoryLogsScreen::build(const TransactionHistoryFilters &filters)
{
    m_filters = filters;
    const ScreenContext *context = m_context;
    // Both callables hold their own copy of the filters, because the reference passed in may be
    // gone when the answer arrives. They capture the context pointer instead of the screen, so the
    // context must still exist then.
    load([filters]() { return fetch(filters, 0); },
         [filters, context](const JsonValue &data) -> PagedGridSource * {
             QList<TransactionModel> transactions = TransactionsModel::fromJson(data.get()).transactions;
             // An empty first page gives no source rather than a grid without rows.
             if (transactions.isEmpty())
                 return nullptr;
             return new transaction_history::TransactionHistoryLogsDataGridSource(filters, std::move(transactions),
                                                                                  *context);
         });
}

// Null while there is no grid, or when its source is of another type.
transaction_history::TransactionHistoryLogsDataGridSource *TransactionHistoryLogsScreen::dataSet() const
{
    PagedGridView *view = grid();
    return view ? qobject_cast<transaction_history::TransactionHistoryLogsDataGridSource *>(view->source()) : nullptr;
}

} // namespace pos
