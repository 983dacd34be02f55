/*
 * Builds the rows of seven item-level logs from sale and purchase lines and feeds them to a paged
 * grid. One kind value steers the whole path: it picks the request in fetch, the list taken from
 * the reply in readLines, the columns in columnsOf and the text of a cell in cellOf. The screen
 * requests page 0 and creates a grid source when lines came back; that source then loads later
 * pages with the same kind and filters. Headers and cells both follow columnsOf, which keeps them
 * aligned. Invoice numbers are stored as text first, and a button is laid over them when the grid
 * asks for a cell widget.
 */
#include "screen/transaction_logs/transaction_logs.h"

#include "model/json_read.h"
#include "util/date_presets.h"
#include "util/helper.h"
#include "util/money.h"
#include "util/person_name.h"
#include "widget/invoice_buttons/invoice_open_button.h"

#include <QAtomicInteger>
#include <QHBoxLayout>

#include "model/json.h"

namespace pos {

namespace cells = transaction_log_cells;

namespace {

// Besides filling cells without a value, this is a marker: cellWidget compares an invoice cell
// with it and makes no button on a match. Any other text for a missing invoice would get a button
// that opens nothing.
const QString kDash = QStringLiteral("-");

// The log's column names, in the order of the cells a row holds.
enum class Col {
    // The order on screen is set by the lists in columnsOf, which pick from these names. A new
    // name needs a case in both gridColumnOf and cellOf, or it falls through to their empty
    // results.
    date,
    time,
    action,
    invoice,
    invoiceReturn,
    job,
    product,
    categories,
    imei,
    barcode,
    sku,
    expireDate,
    expireTime,
    quantity,
    quantityBought,
    quantityBuyBack,
    quantityCancelled,
    price,
    totalCostPrice,
    totalPrice,
    totalDiscount,
    totalSoldValue,
    margin,
    supplier,
    customer,
    staff,
    terminal,
};

// Keys are how the grid names a column later: cellWidget is called with a key, not with a Col. The
// keys "invoice" and "invoiceReturn" are spelled out again there, so they have to change together.
GridColumn gridColumnOf(Col col)
{
    // Most columns take the default widths. Categories sets a maximum of 360 because its cell
    // joins several names, and Quantity Cancelled raises the minimum to 180.
    const auto at = [](const char *key, const char *title, int minimum = 160, int maximum = 0) {
        return GridColumn{QString::fromLatin1(key), QString::fromLatin1(title), minimum, maximum};
    };
    switch (col) {
    case Col::date:
        return at("date", "Date");
    case Col::time:
        return at("time", "Time");
    case Col::action:
        return at("action", "Action");
    case Col::invoice: {
        GridColumn column = at("invoice", "Invoice");
        // Marks the column as holding widgets. The flags method reads this mark to make its cells
        // unselectable, while cellWidget goes by the key, so a further widget column needs both.
        column.widgetCells = true;
        return column;
    }
    case Col::invoiceReturn: {
        GridColumn column = at("invoiceReturn", "Invoice Return");
        column.widgetCells = true;
        return column;
    }
    case Col::job:
        return at("job", "Job ID");
    case Col::product:
        return at("product", "Product");
    case Col::categories:
        return at("categories", "Categories", 160, 360);
    case Col::imei:
        return at("imei/sn", "IMEI / SN");
    case Col::barcode:
        return at("barcode", "Barcode");
    case Col::sku:
        return at("sku", "SKU");
    case Col::expireDate:
        return at("buyBackExpireDate", "Expire Date");
    case Col::expireTime:
        return at("buyBackExpireTime", "Expire Time");
    case Col::quantity:
        return at("quantity", "Quantity");
    case Col::quantityBought:
        return at("quantityBought", "Quantity Bought");
    case Col::quantityBuyBack:
        return at("quantityBuyBack", "Quantity BuyBack");
    case Col::quantityCancelled:
        return at("quantityCancelled", "Quantity Cancelled", 180);
    case Col::price:
        return at("price", "Unit Rate");
    case Col::totalCostPrice:
        return at("totalCostPrice", "Total Cost Price");
    case Col::totalPrice:
        return at("totalPrice", "Total Price");
    case Col::totalDiscount:
        return at("totalDiscount", "Total Discount");
    case Col::totalSoldValue:
        return at("totalSoldValue", "Total Sold Value");
    case Col::margin:
        return at("profitMargin", "Margin");
    case Col::supplier:
        return at("supplier", "Supplier");
    case Col::customer:
        return at("customer", "Customer");
    case Col::staff:
        return at("staff", "Staff");
    case Col::terminal:
        return at("terminal", "Terminal");
    }
    // Reached only by a value outside the enum. With no default in the switch, a compiler can warn
    // about a name that lacks a case.
    return {};
}

// The lists are static, built on the first call and kept until the program ends, so callers may
// hold the returned reference. Both the headers and the cells are made from it.
const QList<Col> &columnsOf(TransactionLogKind kind)
{
    using enum Col;
    // Sales has the fullest money columns. Service below is the same list without Total Discount
    // and Total Sold Value.
    static const QList<Col> sales{date,           time,   invoice,  job,   product,        categories, imei,
                                  barcode,        sku,    quantity, price, totalCostPrice, totalPrice, totalDiscount,
                                  totalSoldValue, margin, customer, staff, terminal};
    static const QList<Col> service{date,       time,    invoice,  job,      product, categories,
                                    imei,       barcode, sku,      quantity, price,   totalCostPrice,
                                    totalPrice, margin,  customer, staff,    terminal};
    // Return logs add the return number beside the original invoice and leave out job, cost and
    // margin.
    static const QList<Col> salesReturn{date, time,     invoice, invoiceReturn, product,  categories, imei,    barcode,
                                        sku,  quantity, price,   totalPrice,    customer, staff,      terminal};
    static const QList<Col> saleBack{date, time,     invoice, product,    categories, imei,  barcode,
                                     sku,  quantity, price,   totalPrice, customer,   staff, terminal};
    // The one list with the Action column, which tells a reconciliation line from a real purchase.
    static const QList<Col> purchase{date, time,     action, invoice,    product,  categories, imei,  barcode,
                                     sku,  quantity, price,  totalPrice, supplier, customer,   staff, terminal};
    static const QList<Col> purchaseReturn{date,     time,     invoice, invoiceReturn, product, categories,
                                           imei,     barcode,  sku,     quantity,      price,   totalPrice,
                                           supplier, customer, staff,   terminal};
    // Three quantity columns stand in for the single one here, and the expiry date and time are
    // added. There is no supplier column, although the lines come from the purchases list.
    static const QList<Col> buyBack{
        date,       time,       invoice,        product,         categories,        imei,  barcode,    sku,
        expireDate, expireTime, quantityBought, quantityBuyBack, quantityCancelled, price, totalPrice, customer,
        staff,      terminal};
    switch (kind) {
    case TransactionLogKind::sales:
        return sales;
    case TransactionLogKind::service:
        return service;
    case TransactionLogKind::salesReturn:
        return salesReturn;
    case TransactionLogKind::saleBack:
        return saleBack;
    case TransactionLogKind::purchase:
        return purchase;
    case TransactionLogKind::purchaseReturn:
        return purchaseReturn;
    case TransactionLogKind::buyBack:
        return buyBack;
    }
    // An unknown kind is treated as sales, the same fallback as in listKeyOf and at the end of
    // fetch, so request, reply and columns still match.
    return sales;
}

// Names the list inside the reply, so it has to agree with the request that fetch makes for the
// same kind. Service and sale back share the sales request and its "sales" list; buyback shares
// the purchase request and its "purchases" list.
const char *listKeyOf(TransactionLogKind kind)
{
    switch (kind) {
    case TransactionLogKind::salesReturn:
        return "salesReturns";
    case TransactionLogKind::purchase:
    case TransactionLogKind::buyBack:
        return "purchases";
    case TransactionLogKind::purchaseReturn:
        return "purchaseReturns";
    case TransactionLogKind::sales:
    case TransactionLogKind::service:
    case TransactionLogKind::saleBack:
        break;
    }
    return "sales";
}

// Decides whether the unit rate is the cost price or the selling price. Sale back is not on this
// side, since its lines are fetched and read as sales.
bool isPurchaseSide(TransactionLogKind kind)
{
    return kind == TransactionLogKind::purchase || kind == TransactionLogKind::purchaseReturn ||
           kind == TransactionLogKind::buyBack;
}

// Missing data gives "-" in the invoice, job and people columns but an empty string for barcode
// and expiry. Filters are needed for the store's money format and for the buyback flags.
QString cellOf(Col col, TransactionLogKind kind, const TransactionLogFilters &filters, const SaleModel &line)
{
    const StoreModel &store = filters.store;
    const std::optional<InvoiceModel> &invoice = line.invoiceData;
    // A line carries both a sold and a returned quantity, and the return logs count the returned
    // one. With 5 sold, 2 returned and a price of 10, the sales log shows 5 and 50, the sales
    // return log 2 and 20.
    const bool returned = kind == TransactionLogKind::salesReturn || kind == TransactionLogKind::purchaseReturn;
    const double quantity = returned ? line.quantityReturned : line.quantitySold;
    switch (col) {
    case Col::date:
        return cells::date(invoice);
    case Col::time:
        return cells::time(invoice);
    case Col::action:
        return line.isReconciliationItem ? QStringLiteral("Reconciliation") : QStringLiteral("Purchase");
    case Col::invoice:
        return invoice ? QString::number(invoice->number) : kDash;
    case Col::invoiceReturn:
        return line.invoiceReturnData ? QString::number(line.invoiceReturnData->returnNumber) : kDash;
    case Col::job:
        // Each link is tested before the next is read, since the invoice, its job and the job's id
        // can each be absent.
        return invoice && invoice->jobData && invoice->jobData->jobId ? QString::number(*invoice->jobData->jobId)
                                                                      : kDash;
    case Col::product:
        return line.name;
    case Col::categories: {
        QStringList names;
        names.reserve(line.categoriesData.size());
        for (const CategoryModel &category : line.categoriesData)
            names.append(category.name);
        return cells::list(names);
    }
    case Col::imei: {
        if (kind != TransactionLogKind::buyBack)
            return cells::list(line.serialNumberSold);
        // The expiring and expired pledges list only the units still pledged.
        const bool stillPledged = filters.buyBack.buyBackExpired || filters.buyBack.buyBackExpiring;
        return cells::list(stillPledged ? line.buyBackSerialNumberRemaining : line.buyBackSerialNumberSold);
    }
    case Col::barcode:
        return line.barcode.value_or(QString());
    case Col::sku:
        // Purchase returns take the batch number from the line's batch record, not from the line's
        // own batch id. Without that record the cell stays empty instead of showing the store's
        // suffix alone.
        if (kind == TransactionLogKind::purchaseReturn)
            return line.productBatchData ? store.barcodeSuffix + QString::number(line.productBatchData->batchId)
                                         : QString();
        // The old barcode is added for sales, service and purchase; sales returns, sale backs and
        // buybacks show the plain SKU.
        return cells::sku(store, line,
                          kind == TransactionLogKind::sales || kind == TransactionLogKind::service ||
                              kind == TransactionLogKind::purchase);
    case Col::expireDate:
        return line.buyBackExpireOn ? longDateText(*line.buyBackExpireOn) : QString();
    case Col::expireTime:
        return line.buyBackExpireOn ? shortTimeText(*line.buyBackExpireOn) : QString();
    case Col::quantity:
        return cells::quantity(quantity);
    case Col::quantityBought:
        return cells::quantity(line.buyBackQuantitySold);
    case Col::quantityBuyBack:
        // Serial numbers, not units.
        return QString::number(line.buyBackSerialNumberRemaining.size());
    case Col::quantityCancelled:
        return QString::number(line.buyBackSerialNumberCancelled.size());
    case Col::price:
        // What the store paid on the purchase side, what the customer pays elsewhere.
        return cells::money(store, isPurchaseSide(kind) ? line.costPrice : line.price);
    case Col::totalCostPrice:
        return cells::money(store, line.totalCostPrice);
    case Col::totalPrice:
        switch (kind) {
        // A purchase uses the total stored on the line. The return and buyback totals are
        // multiplied out instead, because they cover a different quantity: at a cost of 4 with 3
        // returned, the return shows 12.
        case TransactionLogKind::purchase:
            return cells::money(store, line.totalCostPrice);
        case TransactionLogKind::purchaseReturn:
            return cells::money(store, line.costPrice * line.quantityReturned);
        case TransactionLogKind::buyBack:
            return cells::money(store, line.costPrice * line.buyBackQuantitySold);
        default:
            return cells::money(store, line.price * quantity);
        }
    case Col::totalDiscount:
        return cells::money(store, line.totalDiscount);
    case Col::totalSoldValue:
        return cells::money(store, line.totalSoldValue);
    case Col::margin:
        // Uses the sold quantity directly. Margin appears in the sales and service logs alone,
        // where that is also the quantity shown.
        return cells::margin(line.price, line.quantitySold, line.totalCostPrice);
    case Col::supplier:
        return invoice && invoice->supplierData ? invoice->supplierData->name : kDash;
    case Col::customer:
        // In the purchase and purchase return logs an invoice without a customer gives "-". The
        // other logs, buyback included, go to cells::customer, which calls such a customer a
        // guest.
        if (isPurchaseSide(kind) && kind != TransactionLogKind::buyBack)
            return invoice && invoice->customerData
                       ? personName(invoice->customerData->name, invoice->customerData->firstName,
                                    invoice->customerData->lastName)
                       : kDash;
        return cells::customer(invoice);
    case Col::staff:
        return cells::staff(invoice);
    case Col::terminal:
        return cells::terminal(invoice);
    }
    return {};
}

// A line without an id still shows, once: it gets one that no other line has.
QString rowIdOf(const SaleModel &line)
{
    // The counter is shared by all logs and pages for the life of the program, giving "#line-0",
    // "#line-1" and so on. Relaxed ordering is enough because only uniqueness matters. The id is
    // not stable: building the same line again gives it a new one.
    static QAtomicInteger<quint64> unnamed;
    // An empty id counts as missing, otherwise several such lines would share one row id.
    if (line.id && !line.id->isEmpty())
        return *line.id;
    return QStringLiteral("#line-") + QString::number(unnamed.fetchAndAddRelaxed(1));
}

} // namespace

namespace transaction_log_cells {

QString date(const std::optional<InvoiceModel> &invoice)
{
    return invoice ? longDateText(invoice->createdOn) : kDash;
}

QString time(const std::optional<InvoiceModel> &invoice)
{
    return invoice ? shortTimeText(invoice->createdOn) : kDash;
}

QString money(const StoreModel &store, double amount)
{
    return store.currencySymbol + moneyText(amount, store.decimal);
}

QString quantity(double value)
{
    return formatNum(value);
}

QString list(const QStringList &items)
{
    // An empty list gives an empty string, not "-".
    return items.join(QStringLiteral(", "));
}

QString sku(const StoreModel &store, const SaleModel &line, bool withOldBarcode)
{
    // The suffix goes in front of the batch id, despite its name. Suffix "S-", batch "12" and old
    // barcode "99" give "S-12 (99)".
    QString text = store.barcodeSuffix + line.batchId;
    if (withOldBarcode && line.oldBarcode && !line.oldBarcode->isEmpty())
        text += QStringLiteral(" (") + *line.oldBarcode + QLatin1Char(')');
    return text;
}

QString customer(const std::optional<InvoiceModel> &invoice)
{
    // Two different gaps: without an invoice nothing is known about the buyer, whereas an invoice
    // without a customer is a sale to a guest.
    if (!invoice)
        return kDash;
    if (!invoice->customerData)
        return QStringLiteral("Guest Customer");
    const CustomerModel &c = *invoice->customerData;
    return personName(c.name, c.firstName, c.lastName);
}

QString staff(const std::optional<InvoiceModel> &invoice)
{
    return invoice && invoice->staffData ? invoice->staffData->name : kDash;
}

QString terminal(const std::optional<InvoiceModel> &invoice)
{
    return invoice && invoice->terminalData ? invoice->terminalData->name : kDash;
}

QString margin(double price, double quantity, double totalCostPrice)
{
    const double sold = price * quantity;
    // A free line, or one of no quantity, has no margin to speak of.
    if (sold == 0)
        return kDash;
    // For a price of 10, a quantity of 3 and a cost of 18, sold is 30 and the result is 12 / 30,
    // shown as "40.00%". A cost of 36 gives "-20.00%", so a loss shows as a negative margin.
    return QString::number((sold - totalCostPrice) / sold * 100, 'f', 2) + QLatin1Char('%');
}

} // namespace transaction_log_cells

// The columns come from a static method because the base class needs them before this object's
// members exist. The context is kept as a pointer, so it has to outlive the source.
TransactionLogsDataGridSource::TransactionLogsDataGridSource(TransactionLogKind kind, TransactionLogFilters filters,
                                                             QList<SaleModel> firstPage, const ScreenContext &context,
                                                             QObject *parent)
    : PagedGridSource(gridColumns(kind), parent)
    , m_kind(kind)
    , m_filters(std::move(filters))
    , m_context(&context)
{
    // Reads m_filters, since the parameter of the same content has already been moved from.
    setFirstPage(buildPaginatedDataGridRows(m_kind, m_filters, firstPage));
}

QList<GridColumn> TransactionLogsDataGridSource::gridColumns(TransactionLogKind kind)
{
    QList<GridColumn> columns;
    for (Col col : columnsOf(kind))
        columns.append(gridColumnOf(col));
    return columns;
}

// Used for the first page and for later ones alike, so rows look the same however they arrived. It
// touches no grid state, and appends cells in the order in which gridColumns lists the headers.
QList<GridRow> TransactionLogsDataGridSource::buildPaginatedDataGridRows(TransactionLogKind kind,
                                                                         const TransactionLogFilters &filters,
                                                                         const QList<SaleModel> &lines)
{
    const QList<Col> &columns = columnsOf(kind);
    QList<GridRow> rows;
    rows.reserve(lines.size());
    for (const SaleModel &line : lines) {
        GridRow row;
        row.id = rowIdOf(line);
        row.cells.reserve(columns.size());
        for (Col col : columns)
            row.cells.append(cellOf(col, kind, filters, line));
        rows.append(std::move(row));
    }
    return rows;
}

// This is not a coroutine itself: it calls the request function and passes its task on, so `f` is
// destroyed when this returns.
QCoro::Task<ApiResponse> TransactionLogsDataGridSource::fetch(TransactionLogKind kind, TransactionLogFilters f,
                                                              int page)
{
    // Each request builds its address at once, so the filters need not outlive this call.
    switch (kind) {
    case TransactionLogKind::sales:
        return api::getSalesTransactionLogs(f.channel, f.location, f.parties, f.from, f.to, page, f.query,
                                            f.searchField, f.store);
    case TransactionLogKind::service:
        // Service is the sales request narrowed by the job flag; sale back below uses the buyback
        // flag of the same request.
        return api::getSalesTransactionLogs(f.channel, f.location, f.parties, f.from, f.to, page, f.query,
                                            f.searchField, f.store, {.buyBack = false, .job = true});
    case TransactionLogKind::saleBack:
        // Buybacks are collected at the counter: no location or channel.
        return api::getSalesTransactionLogs(QString(), QString(), f.parties, f.from, f.to, page, f.query, f.searchField,
                                            f.store, {.buyBack = true, .job = false});
    case TransactionLogKind::salesReturn:
        return api::getSalesReturnTransactionLogs(f.channel, f.location, f.parties, f.from, f.to, page, f.query,
                                                  f.searchField, f.store);
    case TransactionLogKind::purchase:
        // The leading argument separates purchases from buybacks, which share this request.
        // Purchase requests take no location or channel, so those filters have no effect on them.
        return api::getPurchaseTransactionLogs(false, f.parties, f.from, f.to, page, f.query, f.searchField, f.store);
    case TransactionLogKind::purchaseReturn:
        return api::getPurchaseReturnTransactionLogs(f.parties, f.from, f.to, page, f.query, f.searchField, f.store);
    case TransactionLogKind::buyBack:
        return api::getPurchaseTransactionLogs(true, f.parties, f.from, f.to, page, f.query, f.searchField, f.store,
                                               f.buyBack);
    }
    return api::getSalesTransactionLogs(f.channel, f.location, f.parties, f.from, f.to, page, f.query, f.searchField,
                                        f.store);
}

// Shared by the screen, which tests the first reply for emptiness, and by readPage for the pages
// after it.
QList<SaleModel> TransactionLogsDataGridSource::readLines(TransactionLogKind kind, const JsonValue &data)
{
    return read::recordList<SaleModel>(data.get(), listKeyOf(kind));
}

QWidget *TransactionLogsDataGridSource::cellWidget(int row, const QString &key, QWidget *parent)
{
    const bool invoice = key == QLatin1String("invoice");
    // The row is checked before its text is read, and other columns are turned away first. A null
    // result means that the cell has no widget.
    if ((!invoice && key != QLatin1String("invoiceReturn")) || row < 0 || row >= rowCount())
        return nullptr;
    // The number is taken back from the row's text, so the button opens exactly what the cell
    // says.
    const QString number = text(row, key);
    if (number == kDash)
        return nullptr;
    auto *cell = new QWidget(parent);
    // Over the cell's own text.
    cell->setAutoFillBackground(true);
    auto *layout = new QHBoxLayout(cell);
    layout->setContentsMargins(4, 2, 4, 2);
    // A row of a return log can hold both kinds of button, one for the original invoice and one
    // for the return.
    if (invoice)
        layout->addWidget(new InvoiceOpenButton(number, m_filters.store, std::nullopt, *m_context, cell));
    else
        layout->addWidget(new InvoiceReturnOpenButton(number, m_filters.store, *m_context, cell));
    return cell;
}

Qt::ItemFlags TransactionLogsDataGridSource::flags(const QModelIndex &index) const
{
    // Enabled but neither selectable nor editable, so a selection does not act on the text beneath
    // a button. The validity test comes first because an invalid index has column -1, which is no
    // position in the list.
    if (index.isValid() && columns().at(index.column()).widgetCells)
        return Qt::ItemIsEnabled;
    return PagedGridSource::flags(index);
}

QCoro::Task<ApiResponse> TransactionLogsDataGridSource::fetchPage(int page)
{
    // Passes a copy of the filters set at construction, so later pages continue the same result
    // set as the first.
    return fetch(m_kind, m_filters, page);
}

PagedGridSource::Page TransactionLogsDataGridSource::readPage(const JsonValue &data)
{
    Page page;
    page.rows = buildPaginatedDataGridRows(m_kind, m_filters, readLines(m_kind, data));
    // The reply itself says which page to ask for next; nothing is counted here.
    page.nextPage = read::required<int>(data.get(), "page");
    return page;
}

TransactionLogsScreen::TransactionLogsScreen(TransactionLogKind kind, TransactionLogFilters filters,
                                             const ScreenContext &context, QWidget *parent)
    : PagedGridHolder(parent)
    , m_kind(kind)
    , m_filters(std::move(filters))
{
    setObjectName(QStringLiteral("transactionLogsGrid"));
    // The two functions below capture this copy instead of the screen's members, so they do not
    // depend on the screen. The context is captured by address and has to stay alive until the
    // reply has been handled.
    const TransactionLogFilters shown = m_filters;
    load([kind, shown] { return TransactionLogsDataGridSource::fetch(kind, shown, 0); },
         [kind, shown, context = &context](const JsonValue &data) -> PagedGridSource * {
             QList<SaleModel> lines = TransactionLogsDataGridSource::readLines(kind, data);
             // With no lines no source is made, and the holder shows its empty text in place of a
             // grid with headers alone.
             if (lines.isEmpty())
                 return nullptr;
             return new TransactionLogsDataGridSource(kind, shown, std::move(lines), *context);
         });
}

TransactionLogsDataGridSource *TransactionLogsScreen::source() const
{
    // Null while there is no grid, for example before the first reply has arrived, so callers have
    // to check.
    return grid() ? qobject_cast<TransactionLogsDataGridSource *>(grid()->source()) : nullptr;
}

} // namespace pos
