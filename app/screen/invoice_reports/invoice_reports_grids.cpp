/*
 * Turns invoices and invoice returns into table rows and cell controls for two report screens,
 * with one grid source and one screen per kind. A screen's build requests page 0 and makes a
 * source from a reply that holds documents; the source then fetches and reads further pages with
 * the same filters. Cells are matched to columns by position, so the function listing the columns
 * and the one filling a row must make the same choices from the same filters. rowsOf makes the
 * text of a page and hands its records to the base class, and cellWidget later looks a record up
 * by row number to build its button or status pill.
 */
#include "screen/invoice_reports/invoice_reports_grids.h"

#include "bloc/cart_bloc.h"
#include "model/json.h"
#include "model/json_read.h"
#include "platform/platform_helpers.h"
#include "screen/invoice_reports/reprint_invoice.h"
#include "util/api/invoice_api.h"
#include "util/enum/enum_traits.h"
#include "util/toast.h"
#include "widget/invoice_buttons/invoice_open_button.h"
#include "widget/openers/screen_openers.h"
#include "widget/returns/return_button.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPalette>
#include <QPushButton>

namespace pos {

namespace invoice_reports {

namespace {

const Qt::Alignment kLeft = Qt::AlignLeft | Qt::AlignVCenter;

QString amount(const StoreModel &store, double value)
{
    return CartBloc::getPriceWithCurrencySymbolAndFloatDigit(value, store);
}

// A missing name and an empty one both become "-", so a party without a name looks the same as no
// party.
QString dash(const std::optional<QString> &name)
{
    return name && !name->isEmpty() ? *name : QStringLiteral("-");
}

// A populated party: an optional record or a held one.
template<typename Populated>
std::optional<QString> nameOf(const Populated &record)
{
    // Works for an optional and for a pointer-like holder alike, since it needs only a test for
    // empty and the arrow operator.
    if (!record)
        return std::nullopt;
    return record->name;
}

// Decides both the Supplier column and the Supplier cell, so the two cannot disagree. A type not
// named here, such as Purchase or SalesReturn, has the column.
bool hasSupplierColumn(InvoiceType type)
{
    return type != InvoiceType::Sales && type != InvoiceType::PurchaseCustomer &&
           type != InvoiceType::BuyBackPurchase && type != InvoiceType::BuyBackSales;
}

// The money cells of a document: sub total, fee or discount and total only for the selling side.
void appendMoney(QStringList &cells, const QString &type, const StoreModel &store, double totalCostPrice,
                 double beforeAdjustments, double totalPrice)
{
    // The test is on the document's own type text, not on the report's filter, and it is
    // case-sensitive: "Sales", "SalesReturn" and "BuyBackSales" count as selling, while "Purchase"
    // or an empty type does not. Four cells are added either way, to keep later cells under their
    // columns. With 100 before adjustments and a total of 90 the third cell is the amount -10, a
    // discount; a total of 105 gives 5, a fee. A purchase shows its cost price and three dashes.
    const bool selling = type.contains(QLatin1String("Sales"));
    cells << amount(store, totalCostPrice) << (selling ? amount(store, beforeAdjustments) : QStringLiteral("-"))
          << (selling ? amount(store, totalPrice - beforeAdjustments) : QStringLiteral("-"))
          << (selling ? amount(store, totalPrice) : QStringLiteral("-"));
}

} // namespace

// The day is taken in the machine's local time zone: 23:30 UTC on 4 March 2024 shows as "05 03
// 2024" at UTC+1. The month is a number, so the text doesn't depend on a language.
QString reportDate(qint64 epochMs)
{
    return QDateTime::fromMSecsSinceEpoch(epochMs, Qt::LocalTime).date().toString(QStringLiteral("dd MM yyyy"));
}

// Local time on a twelve-hour clock, so 14:05 shows as "02:05 PM".
QString reportTime(qint64 epochMs)
{
    // A fixed English locale keeps the morning and afternoon marks the same whatever the system
    // language is; it is built once and reused.
    static const QLocale english(QLocale::English, QLocale::UnitedKingdom);
    return english.toString(QDateTime::fromMSecsSinceEpoch(epochMs, Qt::LocalTime).time(), QStringLiteral("hh:mm AP"));
}

// The order here is the order in which invoiceRowFor appends its cells, and a column added, moved
// or made conditional must be changed there too. A Sales report has 13 columns: ten up to Total
// Price, then customer, staff and terminal. BuyBackPurchase has 14, because of Cancel. The closing
// true marks a column whose cells hold a control, and its key is what cellWidget compares against.
QList<GridColumn> invoiceColumnsFor(InvoiceType type, bool allowReturns)
{
    QList<GridColumn> columns{
        {QStringLiteral("date"), QStringLiteral("Date"), 100},
        {QStringLiteral("time"), QStringLiteral("Time"), 100},
        {QStringLiteral("invoice"), QStringLiteral("Invoice"), 120, 0, kLeft, true},
        {QStringLiteral("print"), QStringLiteral("Print"), 100, 0, kLeft, true},
    };
    if (type == InvoiceType::BuyBackPurchase)
        columns.append({QStringLiteral("cancel"), QStringLiteral("Cancel"), 160, 0, kLeft, true});
    // The Action cell holds a control only where it can be the return button.
    columns.append(
        {QStringLiteral("action"), QStringLiteral("Action"), 120, 0, kLeft, showsReturnButton(type, allowReturns)});
    columns.append({QStringLiteral("status"), QStringLiteral("Status"), 40, 160, kLeft, true});
    columns.append({QStringLiteral("totalCostPrice"), QStringLiteral("Total Cost Price")});
    columns.append({QStringLiteral("subTotal"), QStringLiteral("Sub Total")});
    columns.append({QStringLiteral("feeOrDiscount"), QStringLiteral("Fee / Discount")});
    columns.append({QStringLiteral("totalPrice"), QStringLiteral("Total Price")});
    // Supplier and customer are decided separately: Sales shows only the customer, Purchase only
    // the supplier, and a type such as PurchaseReserve shows both.
    if (hasSupplierColumn(type))
        columns.append({QStringLiteral("supplier"), QStringLiteral("Supplier")});
    if (type != InvoiceType::Purchase)
        columns.append({QStringLiteral("customer"), QStringLiteral("Customer")});
    columns.append({QStringLiteral("staff"), QStringLiteral("Staff")});
    columns.append({QStringLiteral("terminal"), QStringLiteral("Terminal")});
    return columns;
}

// The counterpart of returnRowFor, cell for cell: 13 columns for SalesReturn, 14 for other types,
// which add the supplier. Action is plain text here, so it isn't marked as holding a control and
// cellWidget has no case for it.
QList<GridColumn> returnColumnsFor(InvoiceType type)
{
    QList<GridColumn> columns{
        {QStringLiteral("date"), QStringLiteral("Date")},
        {QStringLiteral("time"), QStringLiteral("Time")},
        {QStringLiteral("invoiceReturn"), QStringLiteral("Return Invoice"), 160, 0, kLeft, true},
        {QStringLiteral("invoice"), QStringLiteral("Original Invoice"), 160, 0, kLeft, true},
        {QStringLiteral("print"), QStringLiteral("Print"), 160, 0, kLeft, true},
        {QStringLiteral("action"), QStringLiteral("Action")},
        {QStringLiteral("totalCostPrice"), QStringLiteral("Total Cost Price")},
        {QStringLiteral("subTotal"), QStringLiteral("Sub Total")},
        {QStringLiteral("feeOrDiscount"), QStringLiteral("Fee / Discount")},
        {QStringLiteral("totalPrice"), QStringLiteral("Total Price")},
    };
    if (type != InvoiceType::SalesReturn)
        columns.append({QStringLiteral("supplier"), QStringLiteral("Supplier")});
    columns.append({QStringLiteral("customer"), QStringLiteral("Customer")});
    columns.append({QStringLiteral("staff"), QStringLiteral("Staff")});
    columns.append({QStringLiteral("terminal"), QStringLiteral("Terminal")});
    return columns;
}

// The one rule behind the Action column: invoiceColumnsFor uses it to mark the column,
// invoiceRowFor to choose the text and cellWidget to build the button. Types not listed, such as
// BuyBackPurchase, get no button even when returns are allowed.
bool showsReturnButton(InvoiceType type, bool allowReturns)
{
    if (!allowReturns)
        return false;
    switch (type) {
    case InvoiceType::Sales:
    case InvoiceType::Service:
    case InvoiceType::SalesReturn:
    case InvoiceType::Purchase:
    case InvoiceType::PurchaseCustomer:
    case InvoiceType::PurchaseReserve:
        return true;
    default:
        return false;
    }
}

// Puts a space before the word, so "SalesReturn" becomes "Sales Return". Text without it, or empty
// text, comes back unchanged.
QString returnActionText(const QString &type)
{
    QString text = type;
    text.replace(QStringLiteral("Return"), QStringLiteral(" Return"));
    return text;
}

// Appends the cells in the order of invoiceColumnsFor. The report's type decides which cells
// exist, while the document's own type decides what some of them say, so rows of mixed documents
// still line up under the same columns.
GridRow invoiceRowFor(const InvoiceModel &invoice, const InvoiceReportFilters &filters)
{
    const InvoiceType type = filters.invoiceType;
    const QString kind = invoice.type.value_or(QString());
    GridRow row;
    row.id = invoice.id;
    row.cells << reportDate(invoice.createdOn) << reportTime(invoice.createdOn) << QString::number(invoice.number)
              << QStringLiteral("Reprint Invoice");
    // The cell must be there whenever the Cancel column is. A document of another kind gets an
    // empty text instead of no cell, which would shift the rest of its row to the left.
    if (type == InvoiceType::BuyBackPurchase)
        row.cells << (kind == QLatin1String("BuyBackPurchase") ? QStringLiteral("Cancel Item") : QString());
    // Where the column can hold the return button the text is the same for each row; elsewhere it
    // is derived from the document's type.
    row.cells << (showsReturnButton(type, filters.allowReturns) ? QStringLiteral("Return") : invoiceActionText(kind));
    row.cells << statusOf(invoice).text;
    appendMoney(row.cells, kind, filters.store, invoice.totalCostPrice, invoice.totalPriceBeforeAdjustments,
                invoice.totalPrice);
    if (hasSupplierColumn(type))
        row.cells << dash(nameOf(invoice.supplierData));
    if (type != InvoiceType::Purchase)
        row.cells << dash(nameOf(invoice.customerData));
    // A document read without its staff member or terminal shows a dash.
    row.cells << dash(nameOf(invoice.staffData)) << dash(nameOf(invoice.terminalData));
    return row;
}

// Follows returnColumnsFor in order. The return's own number comes before the number of the
// invoice it belongs to, which is a dash when the return names none.
GridRow returnRowFor(const InvoiceReturnModel &invoiceReturn, const InvoiceReportFilters &filters)
{
    const QString kind = invoiceReturn.type.value_or(QString());
    GridRow row;
    row.id = invoiceReturn.id;
    row.cells << reportDate(invoiceReturn.createdOn) << reportTime(invoiceReturn.createdOn)
              << QString::number(invoiceReturn.returnNumber)
              << (invoiceReturn.invoiceNumber ? QString::number(*invoiceReturn.invoiceNumber) : QStringLiteral("-"))
              << QStringLiteral("Reprint Invoice") << returnActionText(kind);
    appendMoney(row.cells, kind, filters.store, invoiceReturn.totalCostPrice, invoiceReturn.totalPriceBeforeAdjustments,
                invoiceReturn.totalPrice);
    if (filters.invoiceType != InvoiceType::SalesReturn)
        row.cells << dash(nameOf(invoiceReturn.supplierData));
    row.cells << dash(nameOf(invoiceReturn.customerData)) << dash(nameOf(invoiceReturn.staffData))
              << dash(nameOf(invoiceReturn.terminalData));
    return row;
}

// The base class is initialised first, so it reads the type and allowReturns before filters is
// moved into the member. The first page is set in the body because rowsOf needs m_filters. The
// context is held by address and must outlive the source.
InvoiceReportsLogsDataGridSource::InvoiceReportsLogsDataGridSource(InvoiceReportFilters filters,
                                                                   QList<InvoiceModel> firstPage,
                                                                   const ScreenContext &context,
                                                                   ReturnsInFlight *inFlight, QObject *parent)
    : KeyedPagedGridSource<InvoiceModel>(invoiceColumnsFor(filters.invoiceType, filters.allowReturns), parent)
    , m_filters(std::move(filters))
    , m_context(&context)
    , m_inFlight(inFlight)
{
    // The first page's ids count as shown too, so a later page repeating one adds nothing.
    setFirstPage(rowsOf(std::move(firstPage)));
}

// Makes the display rows and keeps the records behind them; used for the first page and for later
// ones.
QList<GridRow> InvoiceReportsLogsDataGridSource::rowsOf(QList<InvoiceModel> invoices)
{
    QList<GridRow> rows;
    rows.reserve(invoices.size());
    for (const InvoiceModel &invoice : invoices)
        rows.append(invoiceRowFor(invoice, m_filters));
    // The records are moved away only after the loop has read them. They go in the same order as
    // the rows, because cellWidget finds a record by its row number.
    keep(std::move(invoices));
    return rows;
}

QCoro::Task<ApiResponse> InvoiceReportsLogsDataGridSource::fetchPage(int page)
{
    // A copy in the coroutine's own frame stays valid while the request is waiting, even if the
    // source is gone by then.
    const InvoiceReportFilters filters = m_filters;
    co_return co_await api::getInvoice(filters.from, filters.invoiceType, page, filters.query, filters.searchField,
                                       false, filters.store.id, filters.to);
}

PagedGridSource::Page InvoiceReportsLogsDataGridSource::readPage(const JsonValue &data)
{
    const Json &json = data.get();
    QList<InvoiceModel> invoices = read::recordList<InvoiceModel>(json, "invoices");
    Page page;
    // The page number is read before rowsOf hands over the records, so if this read throws, none
    // of the page's records have been kept.
    page.nextPage = read::required<int>(json, "page");
    page.rows = rowsOf(std::move(invoices));
    return page;
}

// Builds the control for one cell, chosen by column key. A null result means the cell has no
// control, as for plain text columns and keys it doesn't know.
QWidget *InvoiceReportsLogsDataGridSource::cellWidget(int row, const QString &key, QWidget *parent)
{
    // The record lookup below needs a row that exists, so a stale or negative row number ends
    // here.
    if (row < 0 || row >= rowCount())
        return nullptr;
    const InvoiceModel &invoice = record(row);
    const InvoiceReportFilters &filters = m_filters;
    if (key == QLatin1String("invoice"))
        return controlInCell(
            new InvoiceOpenButton(QString::number(invoice.number), filters.store, filters.terminal, *m_context),
            parent);
    if (key == QLatin1String("print"))
        return controlInCell(
            new ReprintInvoice(invoice.number, invoice.id, filters.store, filters.invoiceType, *m_context), parent);
    if (key == QLatin1String("status"))
        return controlInCell(paymentStatusPill(statusOf(invoice), QStringLiteral("statusBadge")), parent);
    if (key == QLatin1String("action")) {
        if (!showsReturnButton(filters.invoiceType, filters.allowReturns))
            return nullptr;
        return controlInCell(new ReturnButton(invoice, true, *m_context, m_inFlight), parent);
    }
    if (key == QLatin1String("cancel")) {
        // The same test as in invoiceRowFor, so the button appears just where the cell text reads
        // "Cancel Item".
        if (invoice.type.value_or(QString()) != QLatin1String("BuyBackPurchase"))
            return nullptr;
        auto *cancel = new QPushButton(QStringLiteral("Cancel Item"));
        cancel->setObjectName(QStringLiteral("cancelItem"));
        cancel->setFlat(true);
        cancel->setCursor(Qt::PointingHandCursor);
        cancel->setStyleSheet(QStringLiteral("QPushButton { color: #D32F2F; font-weight: 600; }"));
        const ScreenContext *context = m_context;
        // The button is also the connection's context object, so the handler goes away with it.
        // Filters and invoice are captured as copies and the source isn't captured at all: a click
        // acts on the document the button was made for, whatever rows the source holds by then.
        QObject::connect(cancel, &QPushButton::clicked, cancel, [cancel, filters, invoice, context] {
            // Both are optional and are dereferenced in the dialog call below, so this check has
            // to come first. They are the values held by the filters when the button was made; a
            // later login doesn't reach an existing button.
            if (!filters.staff || !filters.terminal) {
                toast(QStringLiteral("Please login to terminal to cancel BuyBack Purchase !"));
                return;
            }
            showBuyBackPurchaseCancelDialog(*context, filters.store, *filters.terminal, invoice, *filters.staff,
                                            cancel);
        });
        return controlInCell(cancel, parent);
    }
    return nullptr;
}

// Cells of control columns are enabled but not selectable or editable; the rest keep the base
// class's flags.
Qt::ItemFlags InvoiceReportsLogsDataGridSource::flags(const QModelIndex &index) const
{
    // A click beside a control lands on its cell.
    if (index.isValid() && columns().at(index.column()).widgetCells)
        return Qt::ItemIsEnabled;
    return KeyedPagedGridSource<InvoiceModel>::flags(index);
}

// As with invoices, the base class takes the type before filters is moved, and the first page
// waits for the body, where m_filters is ready. No in-flight tracker is needed, as these rows have
// no return button.
InvoiceReturnReportsLogsDataGridSource::InvoiceReturnReportsLogsDataGridSource(InvoiceReportFilters filters,
                                                                               QList<InvoiceReturnModel> firstPage,
                                                                               const ScreenContext &context,
                                                                               QObject *parent)
    : KeyedPagedGridSource<InvoiceReturnModel>(returnColumnsFor(filters.invoiceType), parent)
    , m_filters(std::move(filters))
    , m_context(&context)
{
    setFirstPage(rowsOf(std::move(firstPage)));
}

QList<GridRow> InvoiceReturnReportsLogsDataGridSource::rowsOf(QList<InvoiceReturnModel> returns)
{
    QList<GridRow> rows;
    rows.reserve(returns.size());
    for (const InvoiceReturnModel &invoiceReturn : returns)
        rows.append(returnRowFor(invoiceReturn, m_filters));
    // Comes after the loop for the same reason as for invoices: the rows are built from these
    // records, and their order must match.
    keep(std::move(returns));
    return rows;
}

// Asks for a further page with the filters the first page was read with, copied so that they last
// through the wait.
QCoro::Task<ApiResponse> InvoiceReturnReportsLogsDataGridSource::fetchPage(int page)
{
    const InvoiceReportFilters filters = m_filters;
    co_return co_await api::getInvoiceReturn(filters.from, filters.invoiceType, page, filters.query,
                                             filters.searchField, filters.store.id, filters.to);
}

PagedGridSource::Page InvoiceReturnReportsLogsDataGridSource::readPage(const JsonValue &data)
{
    const Json &json = data.get();
    QList<InvoiceReturnModel> returns = read::recordList<InvoiceReturnModel>(json, "invoiceReturns");
    Page page;
    page.nextPage = read::required<int>(json, "page");
    page.rows = rowsOf(std::move(returns));
    return page;
}

// Offers three controls: open the return, open its original invoice, and print. Action stays text.
QWidget *InvoiceReturnReportsLogsDataGridSource::cellWidget(int row, const QString &key, QWidget *parent)
{
    if (row < 0 || row >= rowCount())
        return nullptr;
    const InvoiceReturnModel &invoiceReturn = record(row);
    const InvoiceReportFilters &filters = m_filters;
    if (key == QLatin1String("invoiceReturn"))
        return controlInCell(
            new InvoiceReturnOpenButton(QString::number(invoiceReturn.returnNumber), filters.store, *m_context),
            parent);
    if (key == QLatin1String("invoice")) {
        // A return that names no invoice has nothing to open.
        if (!invoiceReturn.invoiceNumber)
            return nullptr;
        return controlInCell(new InvoiceOpenButton(QString::number(*invoiceReturn.invoiceNumber), filters.store,
                                                   std::nullopt, *m_context),
                             parent);
    }
    if (key == QLatin1String("print")) {
        // A return is printed as the side it reverses: SalesReturn contains "Sales" and prints as
        // Sales, and a type without that word prints as Purchase. The report's filter decides
        // this, not the single document.
        const InvoiceType printedAs =
            enumName(filters.invoiceType).contains(QLatin1String("Sales")) ? InvoiceType::Sales : InvoiceType::Purchase;
        // A return that names no invoice still gets this control, with 0 as the invoice number.
        // The return's own id and number follow, which the invoice report leaves out.
        return controlInCell(new ReprintInvoice(invoiceReturn.invoiceNumber.value_or(0), invoiceReturn.invoice,
                                                filters.store, printedAs, *m_context, invoiceReturn.id,
                                                invoiceReturn.returnNumber),
                             parent);
    }
    return nullptr;
}

Qt::ItemFlags InvoiceReturnReportsLogsDataGridSource::flags(const QModelIndex &index) const
{
    if (index.isValid() && columns().at(index.column()).widgetCells)
        return Qt::ItemIsEnabled;
    return KeyedPagedGridSource<InvoiceReturnModel>::flags(index);
}

} // namespace invoice_reports

// The in-flight tracker is created once and owned by the screen, so it outlasts each source that
// build makes and is shared by the return buttons of successive reports.
InvoiceReportsDatagridScreen::InvoiceReportsDatagridScreen(const ScreenContext &context, QWidget *parent)
    : PagedGridHolder(parent)
    , m_context(&context)
    , m_returnsInFlight(new ReturnsInFlight(this))
{
    setObjectName(QStringLiteral("InvoiceReportsDatagridScreen"));
    // Rows parted by horizontal lines only.
    connect(this, &PagedGridHolder::settled, this, [this] {
        // The grid is looked up when loading settles and not in the constructor; it can be null
        // then, for which there is nothing to style.
        if (PagedGridView *view = grid())
            view->table()->setRowLinesOnly(true);
    });
}

// Starts a new report. The first function requests page 0, the second turns the reply into a
// source or returns null when there are no invoices. Both capture the filters by value, so a later
// build that overwrites m_filters doesn't alter a request already under way.
void InvoiceReportsDatagridScreen::build(const InvoiceReportFilters &filters)
{
    m_filters = filters;
    const ScreenContext *context = m_context;
    // The guarded pointer turns null if the screen destroys the tracker before the reply is read,
    // so no dangling address is passed to the source.
    const QPointer<ReturnsInFlight> inFlight = m_returnsInFlight;
    load(
        [filters]() -> QCoro::Task<ApiResponse> {
            co_return co_await api::getInvoice(filters.from, filters.invoiceType, 0, filters.query, filters.searchField,
                                               false, filters.store.id, filters.to);
        },
        [filters, context, inFlight](const JsonValue &data) -> PagedGridSource * {
            QList<InvoiceModel> invoices = InvoicesModel::fromJson(data.get()).invoices;
            if (invoices.isEmpty())
                return nullptr;
            return new invoice_reports::InvoiceReportsLogsDataGridSource(filters, std::move(invoices), *context,
                                                                         inFlight);
        });
}

// Null while there is no grid, and also when the grid's source is of another class, so callers
// must check the result.
invoice_reports::InvoiceReportsLogsDataGridSource *InvoiceReportsDatagridScreen::dataSet() const
{
    PagedGridView *view = grid();
    return view ? qobject_cast<invoice_reports::InvoiceReportsLogsDataGridSource *>(view->source()) : nullptr;
}

InvoiceReturnReportsDatagridScreen::InvoiceReturnReportsDatagridScreen(const ScreenContext &context, QWidget *parent)
    : PagedGridHolder(parent)
    , m_context(&context)
{
    setObjectName(QStringLiteral("InvoiceReturnReportsDatagridScreen"));
    connect(this, &PagedGridHolder::settled, this, [this] {
        if (PagedGridView *view = grid())
            view->table()->setRowLinesOnly(true);
    });
}

// Works like the invoice screen's build, with the returns request and record type: page 0 first,
// null for an empty reply, filters captured by value.
void InvoiceReturnReportsDatagridScreen::build(const InvoiceReportFilters &filters)
{
    m_filters = filters;
    const ScreenContext *context = m_context;
    load(
        [filters]() -> QCoro::Task<ApiResponse> {
            co_return co_await api::getInvoiceReturn(filters.from, filters.invoiceType, 0, filters.query,
                                                     filters.searchField, filters.store.id, filters.to);
        },
        [filters, context](const JsonValue &data) -> PagedGridSource * {
            QList<InvoiceReturnModel> returns = InvoiceReturnsModel::fromJson(data.get()).invoiceReturns;
            if (returns.isEmpty())
                return nullptr;
            return new invoice_reports::InvoiceReturnReportsLogsDataGridSource(filters, std::move(returns), *context);
        });
}

// Null under the same conditions as the invoice screen's dataSet: no grid, or a source of another
// class.
invoice_reports::InvoiceReturnReportsLogsDataGridSource *InvoiceReturnReportsDatagridScreen::dataSet() const
{
    PagedGridView *view = grid();
    return view ? qobject_cast<invoice_reports::InvoiceReturnReportsLogsDataGridSource *>(view->source()) : nullptr;
}

} // namespace pos
