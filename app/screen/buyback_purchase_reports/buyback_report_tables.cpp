/*
 * Loads and shows the buyback reports, one table per kind of report. A table's build requests page
 * 0, reads the lines and, if there are some, makes a grid source that starts with them; later
 * pages come through the source's fetchPage and readPage. Both paths share request, readLines and
 * rowsOf, so first and later pages are treated alike. Sold-back lines come from the sales log and
 * the other kinds from the purchase log, which also changes some columns and amounts. Each row's
 * cells are filled by position and must keep the order of columnsFor.
 */
#include "screen/buyback_purchase_reports/buyback_report_tables.h"

#include "bloc/cart_bloc.h"
#include "model/json.h"
#include "model/json_read.h"
#include "model/whole_number.h"
#include "provider/authentication.h"
#include "screen/buyback_purchase_reports/buyback_user_redirect_button.h"
#include "util/api/invoice_api.h"
#include "util/clock.h"
#include "util/day_texts.h"
#include "util/person_name.h"
#include "widget/grid/grid_cell_widgets.h"
#include "widget/invoice_buttons/invoice_open_button.h"

#include <cmath>

namespace pos {

namespace {

const QColor kGreen400(0x66, 0xBB, 0x6A);
const QColor kRed400(0xEF, 0x53, 0x50);
// Shown where a value is missing, so that the later cells of the row keep their columns.
const QString kNone = QStringLiteral("-");

QString money(double amount, const StoreModel &store)
{
    return CartBloc::getPriceWithCurrencySymbolAndFloatDigit(amount, store);
}

// Prefers the context's own clock when one is set, so the day texts can be worked out against a
// chosen time.
qint64 nowOf(const ScreenContext &context)
{
    return context.nowMs ? context.nowMs() : Clock::nowMs();
}

// Splits lines still recorded as purchases from those sold back; columns, quantities, amounts and
// dates all turn on it.
bool isPledgeKind(BuybackReportKind kind)
{
    return kind != BuybackReportKind::saleback;
}

// The status chip of a kind, as shown (upper-cased) and its colour.
std::pair<QString, QColor> statusOf(BuybackReportKind kind)
{
    switch (kind) {
    case BuybackReportKind::active:
    // Lines about to expire are still active, so both kinds share one chip.
    case BuybackReportKind::expiring:
        return {QStringLiteral("ACTIVE"), kGreen400};
    case BuybackReportKind::expired:
        return {QStringLiteral("EXPIRED"), kRed400};
    case BuybackReportKind::cancelled:
        return {QStringLiteral("CANCELLED"), kRed400};
    case BuybackReportKind::saleback:
        return {QStringLiteral("COLLECTED"), kGreen400};
    }
    // Reached only by a value outside the enum, as each kind returns above.
    return {QString(), kGreen400};
}

api::LogParties partiesOf(const BuybackReportFilters &filters)
{
    api::LogParties parties;
    parties.customer = filters.customer;
    parties.staff = filters.staff;
    parties.terminal = filters.terminal;
    return parties;
}

// Sets the one flag that picks a pledge kind in the purchase log. Saleback sets none; request
// sends that kind to the sales log before getting here.
api::PurchaseLogFlags flagsOf(BuybackReportKind kind)
{
    api::PurchaseLogFlags flags;
    switch (kind) {
    case BuybackReportKind::active:
        flags.buyBackActive = true;
        break;
    case BuybackReportKind::expiring:
        flags.buyBackExpiring = true;
        // This kind also needs the number of days that counts as soon.
        flags.buyBackExpiringIn = kBuybackExpiringInDays;
        break;
    case BuybackReportKind::expired:
        flags.buyBackExpired = true;
        break;
    case BuybackReportKind::cancelled:
        flags.buyBackCancelled = true;
        break;
    case BuybackReportKind::saleback:
        break;
    }
    return flags;
}

} // namespace

// The order here is a contract with buildPaginatedDataGridRows, which appends cells without naming
// their column. A column added, moved or dropped here needs the same change there. There are 11
// columns, or 12 with the action.
QList<GridColumn> BuybackReportSource::columnsFor(BuybackReportKind kind, bool withAction)
{
    const Qt::Alignment left = Qt::AlignLeft | Qt::AlignVCenter;
    const bool pledge = isPledgeKind(kind);
    // The columns ending in `true`, here and for the action below, are the three whose keys
    // cellWidget answers.
    QList<GridColumn> columns{
        {QStringLiteral("invoice"), QStringLiteral("Invoice"), 100, 0, left, true},
        {QStringLiteral("product"), QStringLiteral("Product"), 160, 320},
        {QStringLiteral("bought-for"), QStringLiteral("Buyback"), 110},
        {QStringLiteral("renew-for"), QStringLiteral("Fee"), 100},
        {QStringLiteral("buyback-for"), QStringLiteral("Saleback"), 110},
        {QStringLiteral("start-day"), QStringLiteral("Started"), 110},
        pledge ? GridColumn{QStringLiteral("expiry-day"), QStringLiteral("Expires"), 130}
               : GridColumn{QStringLiteral("collected-day"), QStringLiteral("Collected"), 130},
        {QStringLiteral("status"), QStringLiteral("Status"), 120, 0, left, true},
    };
    // Sits between the status and the quantity; the row builder adds its cell at the same place.
    if (withAction)
        columns.append({QStringLiteral("user-redirect"), QStringLiteral("Action"), 110, 0, left, true});
    columns.append(
        {QStringLiteral("buyBackQuickInfo"), pledge ? QStringLiteral("Qty") : QStringLiteral("Sold qty"), 90});
    columns.append({QStringLiteral("customer"), QStringLiteral("Customer"), 130});
    columns.append({QStringLiteral("terminal"), QStringLiteral("Terminal"), 120});
    return columns;
}

// The columns are settled here, from whether the session has a terminal at this moment. A terminal
// that logs in or out later does not add or remove the action column of this source.
BuybackReportSource::BuybackReportSource(BuybackReportKind kind, BuybackReportFilters filters,
                                         const ScreenContext &context, QList<SaleModel> firstPage, QObject *parent)
    : KeyedPagedGridSource<BuybackReportLine>(
          columnsFor(kind, context.session && context.session->terminal().has_value()), parent)
    , m_kind(kind)
    , m_filters(std::move(filters))
    , m_context(&context)
{
    // Must come after the members are set, because rowsOf reads the kind, the filters and the
    // context.
    setFirstPage(rowsOf(std::move(firstPage)));
}

// Asks the columns rather than the session, so the cells still match the header if the terminal
// has changed since.
bool BuybackReportSource::withAction() const
{
    return columnOf(QStringLiteral("user-redirect")) >= 0;
}

// Turns report lines into display texts, one row per line in the same order. Missing invoices,
// rates, customers and terminals become a dash instead of dropping the line.
QList<GridRow> BuybackReportSource::buildPaginatedDataGridRows(const QList<SaleModel> &lines) const
{
    // Read once, so all rows of a page measure their days from the same instant.
    const qint64 now = nowOf(*m_context);
    const bool pledge = isPledgeKind(m_kind);
    QList<GridRow> rows;
    rows.reserve(lines.size());
    for (const SaleModel &line : lines) {
        const std::optional<InvoiceModel> &invoice = line.invoiceData;
        // A flag and a plain value, not a copied optional: GCC 12's optimiser warned the copy's value might be unset.
        const bool rated = invoice && invoice->buyBackCommissionRate;
        // The 0 for a missing rate is never shown: both cells that use the rate print a dash in
        // that case.
        const double rate = rated ? *invoice->buyBackCommissionRate : 0;
        // A cancelled report counts the units that were cancelled; the other pledge kinds count
        // those still remaining.
        const double quantity =
            m_kind == BuybackReportKind::cancelled ? line.buyBackQuantityCancelled : line.buyBackQuantityRemaining;
        // The amount the fee is worked out on. For a pledge it is units times unit cost, so it
        // follows the quantity above; a sold-back line brings its total ready-made.
        const double base = pledge ? quantity * line.costPrice : line.totalCostPrice;
        QString started = kNone;
        if (pledge) {
            // A pledge started when its own invoice was created; a sold-back line has to look into
            // the pledge it settled, below.
            if (invoice)
                started = startDayText(invoice->createdOn, now);
        } else if (invoice && invoice->buyBackPurchaseInvoiceData) {
            // Only the settled pledge's creation is read; a pledge record without it reads as missing.
            const Json &pledge = invoice->buyBackPurchaseInvoiceData->get();
            // The type is tested before reading, so a null or text date leaves the dash instead of
            // throwing and losing the whole page.
            if (pledge.is_object() && pledge.contains("createdOn") && pledge["createdOn"].is_number())
                started = startDayText(wholeOf(pledge["createdOn"].get<double>()), now);
        }
        QString distance;
        switch (m_kind) {
        case BuybackReportKind::active:
        case BuybackReportKind::expiring:
            distance = dayDistanceText(line.buyBackExpireOn.value_or(0), now, DayTextTie::fromNow);
            break;
        case BuybackReportKind::expired:
        case BuybackReportKind::cancelled:
            distance = dayDistanceText(line.buyBackExpireOn.value_or(0), now, DayTextTie::ago);
            break;
        case BuybackReportKind::saleback:
            // Measured from the line's own creation, not from an expiry, as this cell stands under
            // "Collected".
            distance = dayDistanceText(line.createdOn.value_or(0), now, DayTextTie::ago);
            break;
        }
        GridRow row;
        // The same fallback as in rowsOf, so the row and its kept line carry equal ids.
        row.id = line.id.value_or(QString());
        // Eight cells in the order of columnsFor. The rate is a percentage: 3 units left at a cost
        // of 50 with a rate of 10 give a base of 150, a fee of 150 * 10 / 100 = 15 and a saleback
        // of 150 + 15 = 165.
        row.cells << (invoice ? QString::number(invoice->number) : kNone) << line.name << money(base, m_filters.store)
                  << (rated ? money(base * rate / 100, m_filters.store) : kNone)
                  << (rated ? money(base + rate / 100 * base, m_filters.store) : kNone) << started << distance
                  << statusOf(m_kind).first;
        // The text keeps the cell count in step with the columns; the button for this cell comes
        // from cellWidget.
        if (withAction())
            row.cells << QStringLiteral("Update");
        // For pledges this is the quantity the amounts were worked out on, so the row agrees with
        // itself; for a saleback it is the quantity sold.
        row.cells << QString::number(wholeOf(pledge ? quantity : line.quantitySold))
                  << (invoice && invoice->customerData
                          ? personName(invoice->customerData->name, invoice->customerData->firstName,
                                       invoice->customerData->lastName)
                          : kNone)
                  << (invoice && invoice->terminalData ? invoice->terminalData->name : kNone);
        rows.append(std::move(row));
    }
    return rows;
}

// Produces the rows and hands the lines themselves to the keyed base, so that cellWidget can later
// get the full model behind a row. The first page and later pages both come through here.
QList<GridRow> BuybackReportSource::rowsOf(QList<SaleModel> lines)
{
    // Must run before the loop below, which moves the lines out.
    QList<GridRow> rows = buildPaginatedDataGridRows(lines);
    QList<BuybackReportLine> kept;
    kept.reserve(lines.size());
    for (SaleModel &line : lines) {
        // Taken as a copy first, since the line is moved in the next statement.
        const QString id = line.id.value_or(QString());
        kept.append({id, std::move(line)});
    }
    keep(std::move(kept));
    return rows;
}

// Needs no source object, so a table can ask for its first page before one exists. The filters
// come by value because the coroutine may still need them after the caller's copy is gone.
QCoro::Task<ApiResponse> BuybackReportSource::request(BuybackReportKind kind, BuybackReportFilters filters, int page)
{
    // Sold-back units are sales, so this kind asks the sales log, narrowed by its buyback flag;
    // the log also answers under another key, which readLines allows for.
    if (kind == BuybackReportKind::saleback) {
        api::SalesLogFlags flags;
        flags.buyBack = true;
        co_return co_await api::getSalesTransactionLogs(QString(), QString(), partiesOf(filters), filters.from,
                                                        filters.to, page, filters.query, filters.searchBy,
                                                        filters.store, flags);
    }
    co_return co_await api::getPurchaseTransactionLogs(true, partiesOf(filters), filters.from, filters.to, page,
                                                       filters.query, filters.searchBy, filters.store, flagsOf(kind));
}

// Reads the list that matches the log request asked: "sales" for saleback, "purchases" otherwise.
// An empty list is a valid answer and comes back empty.
QList<SaleModel> BuybackReportSource::readLines(BuybackReportKind kind, const JsonValue &data)
{
    const Json &json = data.get();
    const char *key = kind == BuybackReportKind::saleback ? "sales" : "purchases";
    // A missing or mistyped list throws, so a malformed answer is not mistaken for a report
    // without lines.
    if (!json.is_object() || !json.contains(key) || !json[key].is_array())
        throw std::runtime_error(std::string("The report has no list of ") + key);
    QList<SaleModel> lines;
    for (const Json &entry : json[key])
        lines.append(SaleModel::fromJson(entry));
    return lines;
}

QCoro::Task<ApiResponse> BuybackReportSource::fetchPage(int page)
{
    co_return co_await request(m_kind, m_filters, page);
}

PagedGridSource::Page BuybackReportSource::readPage(const JsonValue &data)
{
    Page page;
    // The number of the page to ask for next comes from the answer itself; it is not counted here.
    page.nextPage = read::required<int>(data.get(), "page");
    // The grid drops the lines already shown (and says so on the debug console) as it appends the rows.
    page.rows = rowsOf(readLines(m_kind, data));
    return page;
}

// Makes the widget for the invoice, status and action columns; a null result means the cell has no
// widget of its own.
QWidget *BuybackReportSource::cellWidget(int row, const QString &key, QWidget *parent)
{
    // Checked before lineAt, which needs a row that exists.
    if (row < 0 || row >= rowCount())
        return nullptr;
    const SaleModel &line = lineAt(row);
    if (key == QLatin1String("invoice")) {
        // With no invoice there is nothing to open, so no button is made; the row's text for this
        // cell is a dash.
        if (!line.invoiceData)
            return nullptr;
        // Looked up when the cell is made, so the button gets the terminal logged in at that time,
        // or none.
        std::optional<TerminalModel> terminal;
        if (m_context->session && m_context->session->terminal())
            terminal = *m_context->session->terminal();
        return inGridCell(
            new InvoiceOpenButton(QString::number(line.invoiceData->number), m_filters.store, terminal, *m_context),
            parent);
    }
    if (key == QLatin1String("status")) {
        const auto [text, colour] = statusOf(m_kind);
        return statusChipCell(text, colour, parent);
    }
    if (key == QLatin1String("user-redirect"))
        return inGridCell(new BuybackReportUserReDirectButton(line, *m_context), parent);
    return nullptr;
}

// Cells of widget columns are enabled but neither selectable nor editable as items, leaving
// interaction to the widget inside. The other cells keep the flags of the base.
Qt::ItemFlags BuybackReportSource::flags(const QModelIndex &index) const
{
    if (index.isValid() && columns().at(index.column()).widgetCells)
        return Qt::ItemIsEnabled;
    return KeyedPagedGridSource<BuybackReportLine>::flags(index);
}

BuyBackTransactionLogsDataGridSource::BuyBackTransactionLogsDataGridSource(BuybackReportKind kind,
                                                                           BuybackReportFilters filters,
                                                                           const ScreenContext &context,
                                                                           QList<SaleModel> firstPage, QObject *parent)
    : BuybackReportSource(kind, std::move(filters), context, std::move(firstPage), parent)
{
}

// Fixes the kind, so the sales log, the "sales" key and the collected columns all follow from the
// type.
SaleBackTransactionLogsDataGridSource::SaleBackTransactionLogsDataGridSource(BuybackReportFilters filters,
                                                                             const ScreenContext &context,
                                                                             QList<SaleModel> firstPage,
                                                                             QObject *parent)
    : BuybackReportSource(BuybackReportKind::saleback, std::move(filters), context, std::move(firstPage), parent)
{
}

BuybackReportTable::BuybackReportTable(BuybackReportKind kind, const ScreenContext &context, QWidget *parent)
    : PagedGridHolder(parent)
    , m_kind(kind)
    , m_context(&context)
{
    setObjectName(QStringLiteral("buybackReportTable"));
}

// Starts a fresh load for the given filters. The first callback fetches page 0, and the second
// turns the answer into a source, or into null when there are no lines.
void BuybackReportTable::build(const BuybackReportFilters &filters)
{
    // Copied to locals so that the callbacks hold their own values and do not reach back through
    // `this`.
    const BuybackReportKind kind = m_kind;
    const ScreenContext *context = m_context;
    load([kind,
          filters]() -> QCoro::Task<ApiResponse> { co_return co_await BuybackReportSource::request(kind, filters, 0); },
         [kind, filters, context](const JsonValue &data) -> PagedGridSource * {
             // Read here, outside the source, so that an empty report can be told apart before a
             // source is made. The lines then move into the source as its first page and are not
             // fetched twice.
             QList<SaleModel> lines = BuybackReportSource::readLines(kind, data);
             if (lines.isEmpty())
                 return nullptr;
             if (kind == BuybackReportKind::saleback)
                 return new SaleBackTransactionLogsDataGridSource(filters, *context, std::move(lines));
             return new BuyBackTransactionLogsDataGridSource(kind, filters, *context, std::move(lines));
         });
}

// Null while there is no grid, and also if the grid's source is of another type; callers must test
// it.
BuybackReportSource *BuybackReportTable::dataSource() const
{
    return grid() ? qobject_cast<BuybackReportSource *>(grid()->source()) : nullptr;
}

// This and the four classes below differ from the base only in the kind they pass; loading and
// display stay in BuybackReportTable.
BuybackActiveReportTable::BuybackActiveReportTable(const ScreenContext &context, QWidget *parent)
    : BuybackReportTable(BuybackReportKind::active, context, parent)
{
}

BuybackExpiringInXDaysReportTable::BuybackExpiringInXDaysReportTable(const ScreenContext &context, QWidget *parent)
    : BuybackReportTable(BuybackReportKind::expiring, context, parent)
{
}

BuybackExpiredReportTable::BuybackExpiredReportTable(const ScreenContext &context, QWidget *parent)
    : BuybackReportTable(BuybackReportKind::expired, context, parent)
{
}

BuybackCancelledReportTable::BuybackCancelledReportTable(const ScreenContext &context, QWidget *parent)
    : BuybackReportTable(BuybackReportKind::cancelled, context, parent)
{
}

SalebackReportTable::SalebackReportTable(const ScreenContext &context, QWidget *parent)
    : BuybackReportTable(BuybackReportKind::saleback, context, parent)
{
}

// The one place that maps a kind to its table class; a new kind needs a case here as well as in
// statusOf, flagsOf and the date switch of the row builder.
BuybackReportTable *makeBuybackReportTable(BuybackReportKind kind, const ScreenContext &context, QWidget *parent)
{
    switch (kind) {
    case BuybackReportKind::active:
        return new BuybackActiveReportTable(context, parent);
    case BuybackReportKind::expiring:
        return new BuybackExpiringInXDaysReportTable(context, parent);
    case BuybackReportKind::expired:
        return new BuybackExpiredReportTable(context, parent);
    case BuybackReportKind::cancelled:
        return new BuybackCancelledReportTable(context, parent);
    case BuybackReportKind::saleback:
        return new SalebackReportTable(context, parent);
    }
    // Only a value outside the enum gets here.
    return nullptr;
}

} // namespace pos
