/*
 * Shows the invoices of one kind as a paged grid from which a return can start.
 * InvoiceReturnTable::build() asks for page 0 and makes a data source from the answer; the source
 * then asks for later pages itself, with its own copy of the filters. Both ways lead through
 * rowsOf(), which makes the cell texts and keeps the invoices, so that cellWidget() can find the
 * invoice behind a row. The table owns the record of returns under way and lends it to each
 * source.
 */
#include "screen/invoice_return_table/invoice_return_table.h"

#include "bloc/cart_bloc.h"
#include "model/json.h"
#include "model/json_read.h"
#include "util/api/invoice_api.h"
#include "util/date_presets.h"
#include "util/enum/enum_traits.h"
#include "util/person_name.h"
#include "widget/invoice_buttons/invoice_open_button.h"
#include "widget/invoice_buttons/report_grid_cells.h"
#include "widget/returns/return_button.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QStackedLayout>

namespace pos {

namespace invoice_return_table {

namespace {

QString amount(const StoreModel &store, double value)
{
    return CartBloc::getPriceWithCurrencySymbolAndFloatDigit(value, store);
}

// Margins of their own; no background, the row's shows.
QWidget *inCell(QWidget *control, QWidget *parent)
{
    return controlInCell(control, parent, QMargins(8, 4, 8, 4), false);
}

} // namespace

// The order is a contract with rowFor(), which fills cells by position and not by key: a column
// added or moved here needs the same change there. Ten columns are common, then come the party,
// the staff and the terminal, so a sales table has 13.
QList<GridColumn> columnsFor(InvoiceType type)
{
    QList<GridColumn> columns{
        {QStringLiteral("date"), QStringLiteral("Date")},
        {QStringLiteral("time"), QStringLiteral("Time"), 100},
        {QStringLiteral("invoice"), QStringLiteral("Invoice"), 120, 0, Qt::AlignLeft | Qt::AlignVCenter, true},
        {QStringLiteral("return_invoice"), QStringLiteral("Return Invoice"), 140, 0, Qt::AlignLeft | Qt::AlignVCenter,
         true},
        {QStringLiteral("action"), QStringLiteral("Action")},
        {QStringLiteral("status"), QStringLiteral("Status"), 140, 0, Qt::AlignLeft | Qt::AlignVCenter, true},
        {QStringLiteral("totalCostPrice"), QStringLiteral("Total Cost Price")},
        {QStringLiteral("subTotal"), QStringLiteral("Sub Total")},
        {QStringLiteral("feeOrDiscount"), QStringLiteral("Fee / Discount")},
        {QStringLiteral("totalPrice"), QStringLiteral("Total Price")},
    };
    if (type == InvoiceType::Purchase)
        columns.append({QStringLiteral("supplier"), QStringLiteral("Supplier")});
    if (type == InvoiceType::Sales || type == InvoiceType::PurchaseCustomer)
        columns.append({QStringLiteral("customer"), QStringLiteral("Customer")});
    columns.append({QStringLiteral("staff"), QStringLiteral("Staff")});
    columns.append({QStringLiteral("terminal"), QStringLiteral("Terminal")});
    return columns;
}

GridRow rowFor(const InvoiceModel &invoice, const StoreModel &store, InvoiceType type)
{
    // Whether the sale amounts show depends on the invoice's own type text, not on the table's
    // kind. An invoice without a type counts as no sale and gets three dashes, though its cost
    // price still shows.
    const QString kind = invoice.type.value_or(QString());
    const bool sale = kind.contains(QLatin1String("Sales"));
    GridRow row;
    row.id = invoice.id;
    // The empty fourth cell belongs to the return button's column; without it the later texts
    // would move one column to the left. The fee or discount is what the adjustments changed: 100
    // before and 90 after gives -10, a discount, and 105 after gives 5, a fee.
    row.cells << longDateText(invoice.createdOn) + QLatin1Char(' ') << shortTimeText(invoice.createdOn)
              << QString::number(invoice.number) << QString() << actionText(kind) << statusOf(invoice).text
              << amount(store, invoice.totalCostPrice)
              << (sale ? amount(store, invoice.totalPriceBeforeAdjustments) : QStringLiteral("-"))
              << (sale ? amount(store, invoice.totalPrice - invoice.totalPriceBeforeAdjustments) : QStringLiteral("-"))
              << (sale ? amount(store, invoice.totalPrice) : QStringLiteral("-"));
    // This test and the next must match those in columnsFor(), or the staff and terminal names
    // land under the wrong headings.
    if (type == InvoiceType::Purchase)
        row.cells << (invoice.supplierData ? invoice.supplierData->name : QStringLiteral("-"));
    if (type == InvoiceType::Sales || type == InvoiceType::PurchaseCustomer)
        row.cells << (invoice.customerData ? personName(invoice.customerData->name, invoice.customerData->firstName,
                                                        invoice.customerData->lastName)
                                           : QStringLiteral("Guest"));
    // A document read without its staff member or terminal shows a dash.
    row.cells << (invoice.staffData ? invoice.staffData->name : QStringLiteral("-"))
              << (invoice.terminalData ? invoice.terminalData->name : QStringLiteral("-"));
    return row;
}

// The base class is built first, so columnsFor() reads the filters before they are moved away. The
// first page is set in the body because rowsOf() needs m_filters. The context is a plain pointer
// and must outlive the source.
InvoiceReportsLogsDataGridSource::InvoiceReportsLogsDataGridSource(InvoiceReturnTableFilters filters,
                                                                   QList<InvoiceModel> firstPage,
                                                                   const ScreenContext &context,
                                                                   ReturnsInFlight *inFlight, QObject *parent)
    : KeyedPagedGridSource<InvoiceModel>(columnsFor(filters.invoiceType), parent)
    , m_filters(std::move(filters))
    , m_context(&context)
    , m_inFlight(inFlight)
{
    // The first page's ids count as shown too, so a later page repeating one adds nothing.
    setFirstPage(rowsOf(std::move(firstPage)));
}

QList<GridRow> InvoiceReportsLogsDataGridSource::rowsOf(QList<InvoiceModel> invoices)
{
    QList<GridRow> rows;
    rows.reserve(invoices.size());
    for (const InvoiceModel &invoice : invoices)
        rows.append(rowFor(invoice, m_filters.store, m_filters.invoiceType));
    // Comes after the loop, since the move gives away the list the rows are read from.
    keep(std::move(invoices));
    return rows;
}

QCoro::Task<ApiResponse> InvoiceReportsLogsDataGridSource::fetchPage(int page)
{
    // The copy lives in the coroutine's frame, so the arguments stay valid if the source is
    // deleted while the request waits.
    const InvoiceReturnTableFilters filters = m_filters;
    co_return co_await api::getInvoice(filters.from, filters.invoiceType, page, filters.query, filters.searchField,
                                       filters.showOnlyGuest, filters.store.id, filters.to, filters.customerId,
                                       filters.supplierId);
}

PagedGridSource::Page InvoiceReportsLogsDataGridSource::readPage(const JsonValue &data)
{
    const Json &json = data.get();
    QList<InvoiceModel> invoices = InvoicesModel::fromJson(json).invoices;
    Page page;
    // The answer itself names the page to ask for next; it is not counted up here.
    page.nextPage = read::required<int>(json, "page");
    // The source drops the repeats (and says so on the debug console) as it appends the rows.
    page.rows = rowsOf(std::move(invoices));
    return page;
}

QWidget *InvoiceReportsLogsDataGridSource::cellWidget(int row, const QString &key, QWidget *parent)
{
    if (row < 0 || row >= rowCount())
        return nullptr;
    const InvoiceModel &invoice = record(row);
    if (key == QLatin1String("invoice"))
        return inCell(
            new InvoiceOpenButton(QString::number(invoice.number), m_filters.store, m_filters.terminal, *m_context),
            parent);
    if (key == QLatin1String("return_invoice"))
        return inCell(new ReturnButton(invoice, false, *m_context, m_inFlight), parent);
    if (key == QLatin1String("status")) {
        return inCell(paymentStatusPill(statusOf(invoice), QStringLiteral("statusPill")), parent);
    }
    return nullptr;
}

// The validity test has to come first: an invalid index has column -1, which at() does not accept.
// Cells with a control are enabled and nothing more.
Qt::ItemFlags InvoiceReportsLogsDataGridSource::flags(const QModelIndex &index) const
{
    // Rows cannot be selected; a click beside a control lands on its cell.
    if (index.isValid() && columns().at(index.column()).widgetCells)
        return Qt::ItemIsEnabled;
    return KeyedPagedGridSource<InvoiceModel>::flags(index) & ~Qt::ItemIsSelectable;
}

} // namespace invoice_return_table

InvoiceReturnTable::InvoiceReturnTable(const ScreenContext &context, QWidget *parent)
    : QWidget(parent)
    , m_context(&context)
{
    setObjectName(QStringLiteral("invoiceReturnTable"));
    // A child of the table and not of a data source, because each redraw makes a new source and
    // its buttons must still know the returns under way.
    m_returnsInFlight = new ReturnsInFlight(this);
    m_stack = new QStackedLayout(this);
    m_holder = new PagedGridHolder(this);
    // A stacked layout shows the first widget it is given, so the holder is in front, and
    // unsupportedText() is null, until build() decides otherwise.
    m_stack->addWidget(m_holder);
    m_unsupported = new QLabel(this);
    m_unsupported->setObjectName(QStringLiteral("unsupportedInvoiceType"));
    m_unsupported->setAlignment(Qt::AlignCenter);
    m_stack->addWidget(m_unsupported);
}

bool InvoiceReturnTable::supports(InvoiceType type)
{
    return type == InvoiceType::Sales || type == InvoiceType::PurchaseCustomer || type == InvoiceType::Purchase;
}

QLabel *InvoiceReturnTable::unsupportedText() const
{
    return m_stack->currentWidget() == m_unsupported ? m_unsupported : nullptr;
}

void InvoiceReturnTable::build(const InvoiceReturnTableFilters &filters)
{
    m_filters = filters;
    // A kind that is not listed ends here without a request. The filters were stored before, so
    // filters() returns the refused ones too.
    if (!supports(filters.invoiceType)) {
        m_unsupported->setText(QStringLiteral("InvoiceType.") + enumName(filters.invoiceType) +
                               QStringLiteral(" Not supported"));
        m_stack->setCurrentWidget(m_unsupported);
        return;
    }
    m_stack->setCurrentWidget(m_holder);
    // Both callbacks hold copies and not `this`, so they do not depend on the table while a
    // request runs. The guarded pointer turns null when the table's record goes; the context must
    // outlive the load.
    const ScreenContext *context = m_context;
    const QPointer<ReturnsInFlight> inFlight = m_returnsInFlight;
    // The first callback is a coroutine whose captures live in the lambda object, so the holder
    // has to keep that object until the request ends.
    m_holder->load(
        [filters]() -> QCoro::Task<ApiResponse> {
            co_return co_await api::getInvoice(filters.from, filters.invoiceType, 0, filters.query, filters.searchField,
                                               filters.showOnlyGuest, filters.store.id, filters.to, filters.customerId,
                                               filters.supplierId);
        },
        [filters, context, inFlight](const JsonValue &data) -> PagedGridSource * {
            QList<InvoiceModel> invoices = InvoicesModel::fromJson(data.get()).invoices;
            // No invoices means no source: null tells the holder that there is no grid to show.
            if (invoices.isEmpty())
                return nullptr;
            return new invoice_return_table::InvoiceReportsLogsDataGridSource(filters, std::move(invoices), *context,
                                                                              inFlight);
        });
}

invoice_return_table::InvoiceReportsLogsDataGridSource *InvoiceReturnTable::dataSet() const
{
    PagedGridView *grid = m_holder->grid();
    return grid ? qobject_cast<invoice_return_table::InvoiceReportsLogsDataGridSource *>(grid->source()) : nullptr;
}

} // namespace pos
