/*
 * Loads a customer's active buybacks in one request and shows them as a grid, one row per invoice.
 * ActiveBuyback checks, parses and sorts the reply, then builds the source, which turns the
 * invoices into text rows and keeps them as records for the cell widgets. Rows and records share
 * one order, so a row number finds its invoice. Day texts and statuses are worked out against a
 * single moment, m_nowMs, so cells of one grid cannot disagree.
 */
#include "screen/buyback_sales/active_buyback_grid.h"

#include "bloc/cart_bloc.h"
#include "model/buyback_pledge.h"
#include "model/json.h"
#include "provider/authentication.h"
#include "screen/buyback_sales/saleback_table_button.h"
#include "util/api/invoice_api.h"
#include "util/clock.h"
#include "util/day_texts.h"
#include "util/enum/enum_traits.h"
#include "widget/grid/grid_cell_widgets.h"
#include "widget/invoice_buttons/invoice_open_button.h"

#include <QFont>

#include <algorithm>

namespace pos {

namespace {

const QColor kGreen400(0x66, 0xBB, 0x6A);
const QColor kRed400(0xEF, 0x53, 0x50);
const QString kNone = QStringLiteral("-");

QString money(double amount, const StoreModel &store)
{
    return CartBloc::getPriceWithCurrencySymbolAndFloatDigit(amount, store);
}

qint64 nowOf(const ScreenContext &context)
{
    return context.nowMs ? context.nowMs() : Clock::nowMs();
}

} // namespace

ActiveBuybackDataGridSource::ActiveBuybackDataGridSource(StoreModel store, QList<InvoiceModel> invoices,
                                                         const ScreenContext &context, qint64 nowMs, QObject *parent)
    : KeyedPagedGridSource<InvoiceModel>(columns(), parent)
    , m_store(std::move(store))
    , m_context(&context)
    , m_nowMs(nowMs)
    , m_inFlight(new ReturnsInFlight(this))
{
    // Every row comes with the one reply: reaching the end asks for nothing.
    setLoadMoreEnabled(false);
    // The rows are built before the invoices are moved into keep(), which leaves the list
    // unusable. The records are in place before the first page is set, as cellWidget looks them up
    // by row.
    QList<GridRow> rows = buildPaginatedDataGridRows(invoices);
    keep(std::move(invoices));
    setFirstPage(std::move(rows));
}

QList<GridColumn> ActiveBuybackDataGridSource::columns()
{
    const Qt::Alignment left = Qt::AlignLeft | Qt::AlignVCenter;
    // The order must match the cells streamed in buildPaginatedDataGridRows, twelve of each. A
    // trailing true marks a column whose cells cellWidget supplies.
    return {
        {QStringLiteral("invoice"), QStringLiteral("Invoice"), 100, 0, left, true},
        {QStringLiteral("items"), QStringLiteral("Items"), 160, 320},
        {QStringLiteral("bought-for"), QStringLiteral("Buyback Price"), 120},
        {QStringLiteral("renew-for"), QStringLiteral("Fee"), 100},
        {QStringLiteral("buyback-for"), QStringLiteral("Saleback"), 110},
        {QStringLiteral("start-day"), QStringLiteral("Started"), 110},
        {QStringLiteral("expiry-day"), QStringLiteral("Expires"), 130},
        {QStringLiteral("status"), QStringLiteral("Status"), 110, 0, left, true},
        {QStringLiteral("invoiceReturn"), QStringLiteral("Action"), 110, 0, left, true},
        {QStringLiteral("buyBackQuickInfo"), QStringLiteral("BuyBack Info"), 220},
        {QStringLiteral("staff"), QStringLiteral("Staff"), 120},
        {QStringLiteral("terminal"), QStringLiteral("Terminal"), 120},
    };
}

qint64 ActiveBuybackDataGridSource::_getBuybackExpireOnInMilliSec(const InvoiceModel &invoice)
{
    return latestBuybackExpiry(invoice.purchases);
}

QString ActiveBuybackDataGridSource::_getExpiryDay(const InvoiceModel &invoice, qint64 nowMs)
{
    return dayDistanceText(_getBuybackExpireOnInMilliSec(invoice), nowMs);
}

double ActiveBuybackDataGridSource::_getTotalPurchase(const InvoiceModel &invoice)
{
    // Counts only what is still pledged: a line at cost 100 with 2 remaining and one at cost 50
    // with 0 remaining give 200.
    double sum = 0;
    for (const PurchaseModel &line : invoice.purchases) {
        if (line.buyBackQuantityRemaining > 0)
            sum += line.costPrice * line.buyBackQuantityRemaining;
    }
    return sum;
}

std::optional<double> ActiveBuybackDataGridSource::_getTotalCommision(const InvoiceModel &invoice)
{
    // No rate means no fee is known, which differs from a fee of 0: a rate with nothing remaining
    // still returns 0.
    if (!invoice.buyBackCommissionRate)
        return std::nullopt;
    const double rate = *invoice.buyBackCommissionRate;
    double sum = 0;
    for (const PurchaseModel &line : invoice.purchases) {
        if (line.buyBackQuantityRemaining > 0)
            sum += line.costPrice * rate / 100 * line.buyBackQuantityRemaining;
    }
    return sum;
}

BuybackStatus ActiveBuybackDataGridSource::_getBuybackStatus(const InvoiceModel &invoice, qint64 nowMs)
{
    return pledgeStatus(invoice, nowMs);
}

QString ActiveBuybackDataGridSource::buyBackQuickInfo(const QList<PurchaseModel> &lines)
{
    return buybackQuickInfo(lines);
}

QList<GridRow> ActiveBuybackDataGridSource::buildPaginatedDataGridRows(const QList<InvoiceModel> &invoices) const
{
    QList<GridRow> rows;
    rows.reserve(invoices.size());
    for (const InvoiceModel &invoice : invoices) {
        QStringList names;
        for (const PurchaseModel &line : invoice.purchases)
            names << line.name;
        const double remaining = _getTotalPurchase(invoice);
        const std::optional<double> fee = _getTotalCommision(invoice);
        GridRow row;
        row.id = invoice.id;
        // The fee is blank for an invoice without lines and "-" without a rate. Saleback is
        // remaining cost plus fee, so 400 and 40 show 440, and it is "-" when the fee is unknown.
        row.cells << QString::number(invoice.number) << names.join(QStringLiteral(", ")) << money(remaining, m_store)
                  << (invoice.purchases.isEmpty() ? QString()
                      : fee                       ? money(*fee, m_store)
                                                  : kNone)
                  << (fee ? money(remaining + *fee, m_store) : kNone) << startDayText(invoice.createdOn, m_nowMs)
                  << _getExpiryDay(invoice, m_nowMs) << enumName(_getBuybackStatus(invoice, m_nowMs)).toUpper()
                  << QStringLiteral("Update") << buyBackQuickInfo(invoice.purchases)
                  << (invoice.staffData ? invoice.staffData->name : kNone)
                  << (invoice.terminalData ? invoice.terminalData->name : kNone);
        rows.append(std::move(row));
    }
    return rows;
}

QVariant ActiveBuybackDataGridSource::cellData(int row, int column, int role) const
{
    // The column is found by key, so the bold saleback amount survives a reordering of columns().
    if (role == Qt::FontRole && columns().at(column).key == QLatin1String("buyback-for")) {
        QFont font;
        font.setBold(true);
        return font;
    }
    return KeyedPagedGridSource<InvoiceModel>::cellData(row, column, role);
}

QWidget *ActiveBuybackDataGridSource::cellWidget(int row, const QString &key, QWidget *parent)
{
    // record(row) is read below, so a row outside the grid has to stop here.
    if (row < 0 || row >= rowCount())
        return nullptr;
    const InvoiceModel &invoice = record(row);
    if (key == QLatin1String("invoice")) {
        // Stays empty when there is no session or it has no terminal; the button is built either
        // way.
        std::optional<TerminalModel> terminal;
        if (m_context->session && m_context->session->terminal())
            terminal = *m_context->session->terminal();
        return inGridCell(new InvoiceOpenButton(QString::number(invoice.number), m_store, terminal, *m_context),
                          parent);
    }
    if (key == QLatin1String("status")) {
        const QString name = enumName(_getBuybackStatus(invoice, m_nowMs));
        // The match ignores case, so a name such as "expired" turns the chip red; names without
        // "expire" are green.
        return statusChipCell(
            name.toUpper(), name.contains(QLatin1String("expire"), Qt::CaseInsensitive) ? kRed400 : kGreen400, parent);
    }
    // All rows' buttons get the same m_inFlight, so they share one record of running returns.
    if (key == QLatin1String("invoiceReturn"))
        return inGridCell(new SalebackTableButton(invoice, *m_context, m_inFlight), parent);
    return nullptr;
}

Qt::ItemFlags ActiveBuybackDataGridSource::flags(const QModelIndex &index) const
{
    // Widget columns are enabled but not selectable, so the cell itself does not take part in
    // selection.
    if (index.isValid() && columns().at(index.column()).widgetCells)
        return Qt::ItemIsEnabled;
    return KeyedPagedGridSource<InvoiceModel>::flags(index);
}

QCoro::Task<ApiResponse> ActiveBuybackDataGridSource::fetchPage(int)
{
    // The list came whole; there is no further page to ask for.
    ApiResponse none;
    none.message = QStringLiteral("No further page");
    co_return none;
}

PagedGridSource::Page ActiveBuybackDataGridSource::readPage(const JsonValue &)
{
    return {};
}

ActiveBuyback::ActiveBuyback(StoreModel store, QString customerId, const ScreenContext &context, QWidget *parent)
    : PagedGridHolder(parent)
{
    setObjectName(QStringLiteral("activeBuyback"));
    // The first callback sends the request, the second turns its data into a source. Both run
    // apart from this constructor's arguments, so store and customer id are captured by value,
    // while the context is only pointed to and must live on.
    load(
        [store, customerId]() -> QCoro::Task<ApiResponse> {
            co_return co_await api::getActiveBuybackByCustomerId(customerId, store);
        },
        [store, context = &context](const JsonValue &data) -> PagedGridSource * {
            const Json &json = data.get();
            // Raises an error, so that a malformed reply is not mistaken for a customer without
            // buybacks.
            if (!json.is_array())
                throw std::runtime_error("The active buybacks are not a list");
            QList<InvoiceModel> invoices;
            for (const Json &entry : json)
                invoices.append(InvoiceModel::fromJson(entry));
            // An empty list yields no source at all instead of one without rows.
            if (invoices.isEmpty())
                return nullptr;
            // Highest invoice number first: 7, 12, 9 becomes 12, 9, 7, and equal numbers keep the
            // reply's order. Sorting comes before the source is built because rows and records
            // both take this order.
            std::stable_sort(invoices.begin(), invoices.end(),
                             [](const InvoiceModel &a, const InvoiceModel &b) { return a.number > b.number; });
            // The clock is read once the reply has been parsed, so waiting for the network does
            // not age the day texts.
            return new ActiveBuybackDataGridSource(store, std::move(invoices), *context, nowOf(*context));
        });
}

ActiveBuybackDataGridSource *ActiveBuyback::dataSource() const
{
    // Null while there is no grid, so callers must check before using it.
    return grid() ? qobject_cast<ActiveBuybackDataGridSource *>(grid()->source()) : nullptr;
}

} // namespace pos
