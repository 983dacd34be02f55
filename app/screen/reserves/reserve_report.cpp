/*
 * Turns a choice of store, period and search into a fetched grid of invoices, and a press on a row
 * into an opened screen. ReserveReportHome keeps one filters object; a change of period or search
 * writes to it and calls rebuild, which hands it to ReserveReportDataGrid::build. That fetches
 * page 0 and, unless the reply is empty, creates a ReserveReportDataSet with its own copy of the
 * filters, so further pages are asked for with the same criteria. After a successful settle a
 * callback runs build again. The ScreenContext is held by address throughout and must outlive the
 * widgets and row sources.
 */
#include "screen/reserves/reserve_report.h"

#include "bloc/cart_bloc.h"
#include "model/json.h"
#include "model/json_read.h"
#include "platform/platform_helpers.h"
#include "provider/authentication.h"
#include "route/navigator.h"
#include "route/pages/invoice_view_pages.h"
#include "screen/reserves/reserve_payment_screen.h"
#include "util/api/invoice_api.h"
#include "util/clock.h"
#include "util/date_presets.h"
#include "util/helper.h"
#include "util/money.h"
#include "util/person_name.h"
#include "util/toast.h"
#include "widget/controls/date_range_picker.h"
#include "widget/controls/drop_down_widget.h"
#include "widget/controls/invoice_search_control.h"
#include "widget/controls/line_icons.h"
#include "widget/network_image.h"
#include "widget/pickers/search_alert_dialogs.h"

#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QStackedLayout>
#include <QStyle>
#include <QStyleOption>
#include <QVBoxLayout>

#include <memory>

Q_LOGGING_CATEGORY(lcReserveReport, "pos.reserves.report")

namespace pos {

namespace {

// Key of the tick column. Column lookup, header painting, item flags and header clicks all
// recognise the column by this key.
const QString kSelect = QStringLiteral("select");

// The order here must match the order in which buildPaginatedDataGridRows appends its cells, since
// cells carry no key of their own. The keys "number" and "balance" are compared again in cellData
// and activate, so renaming one means changing it there too.
QList<GridColumn> reserveColumns(ReserveType kind, bool loadAll)
{
    QList<GridColumn> columns;
    // The tick column has to stay first: setTicked announces a change of header section 0, and
    // followTicks selects rows through column 0.
    if (loadAll)
        columns.append(GridColumn{kSelect, QString(), 60, 60});
    columns.append(GridColumn{QStringLiteral("date"), QStringLiteral("Date")});
    columns.append(GridColumn{QStringLiteral("time"), QStringLiteral("Time")});
    columns.append(GridColumn{QStringLiteral("number"), QStringLiteral("Invoice No.")});
    if (kind == ReserveType::sales)
        columns.append(GridColumn{QStringLiteral("customer"), QStringLiteral("Customer")});
    else
        columns.append(GridColumn{QStringLiteral("supplier"), QStringLiteral("Supplier")});
    columns.append(GridColumn{QStringLiteral("billAmount"), QStringLiteral("Bill Amount")});
    columns.append(GridColumn{QStringLiteral("paid"), QStringLiteral("Paid")});
    columns.append(GridColumn{QStringLiteral("balance"), QStringLiteral("Settle Balance")});
    columns.append(GridColumn{QStringLiteral("payment"), QStringLiteral("Payment Method")});
    columns.append(GridColumn{QStringLiteral("reference"), QStringLiteral("Reference")});
    return columns;
}

QString amountText(const StoreModel &store, double amount)
{
    return CartBloc::getPriceWithCurrencySymbolAndFloatDigit(amount, store);
}

// A tick box as the style draws one, for the header of the tick column.
QIcon tickBoxIcon(Qt::CheckState state)
{
    // No widget backs this option, so size and state are filled in by hand. State_NoChange is what
    // a style draws as the partly ticked box.
    QStyleOptionButton option;
    option.rect = QRect(0, 0, 18, 18);
    option.state = QStyle::State_Enabled | (state == Qt::Checked            ? QStyle::State_On
                                            : state == Qt::PartiallyChecked ? QStyle::State_NoChange
                                                                            : QStyle::State_Off);
    QPixmap pixmap(option.rect.size());
    // A new pixmap has undefined contents; without the fill, the area around the box would show
    // garbage.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    QApplication::style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &option, &painter);
    // Painting has to end before the pixmap is handed to the icon, as the painter is still active
    // on it until then.
    painter.end();
    return QIcon(pixmap);
}

InvoiceType invoiceTypeOf(ReserveType kind)
{
    return kind == ReserveType::sales ? InvoiceType::Sales : InvoiceType::Purchase;
}

// Two things can be absent: the factory pointer may be null, or it may point to an empty function.
// Both count as having no page, and calling an empty std::function would throw.
bool opensWith(const InvoiceViewFactory *factory)
{
    return factory && *factory;
}

// Does nothing when there is no page, so callers need not ask opensWith first.
void openWith(const InvoiceViewFactory *factory, QWidget *view, const InvoiceModel &invoice, const StoreModel &store)
{
    if (opensWith(factory))
        Navigator::openScreen(view, (*factory)(invoice, store));
}

// The invoice and the callback are taken by value because they must live in the coroutine while
// the settle screen is open. The context is only a pointer, so what it points to has to last until
// the screen has been built.
QCoro::Task<void> settleAndRefresh(ReserveType kind, QWidget *view, InvoiceModel invoice, const ScreenContext *context,
                                   std::function<void()> refresh)
{
    // Execution stops here until the opened screen reports a result. A result that does not
    // convert to true, such as an invalid QVariant, leaves the list as it is.
    const QVariant result = co_await Navigator::openScreen(view, new ReservePaymentScreen(kind, invoice, *context));
    // The list is read again from its first page; the source goes with it.
    if (result.toBool() && refresh)
        refresh();
}

} // namespace

QList<InvoiceModel> readReserveInvoices(const JsonValue &data)
{
    return InvoicesModel::fromJson(data.get()).invoices;
}

// Walks the payment methods as key and amount pairs, in the order the JSON object yields them.
// Anything but an object, null included, gives an empty text.
QString reservePaymentSummary(const InvoiceModel &invoice, const StoreModel &store)
{
    QStringList parts;
    const Json &methods = invoice.paymentMethods.get();
    if (!methods.is_object())
        return {};
    for (auto it = methods.begin(); it != methods.end(); ++it) {
        // An amount that is neither a number nor text stays 0, so its method is still listed with
        // a zero amount.
        double amount = 0;
        if (it.value().is_number())
            amount = it.value().get<double>();
        else if (it.value().is_string())
            amount = convertToDouble(QString::fromStdString(it.value().get<std::string>()));
        parts.append(QString::fromStdString(it.key()) + QStringLiteral(": ") + amountText(store, amount));
    }
    return parts.join(QStringLiteral(", "));
}

// ---- the cells that open something ----

bool reserve_report::InvoiceOpenButton::opens(const ScreenContext &context)
{
    return opensWith(findPage(context, pages::salesInvoiceView));
}

void reserve_report::InvoiceOpenButton::press(QWidget *view, const InvoiceModel &invoice, const StoreModel &store,
                                              const ScreenContext &context)
{
    openWith(findPage(context, pages::salesInvoiceView), view, invoice, store);
}

bool reserve_report::PurchaseInvoiceOpenButton::opens(const ScreenContext &context)
{
    return opensWith(findPage(context, pages::purchaseInvoiceView));
}

void reserve_report::PurchaseInvoiceOpenButton::press(QWidget *view, const InvoiceModel &invoice,
                                                      const StoreModel &store, const ScreenContext &context)
{
    openWith(findPage(context, pages::purchaseInvoiceView), view, invoice, store);
}

// Not a coroutine itself: it moves its arguments into settleAndRefresh and returns that task, so
// nothing here has to stay alive while the screen is open.
QCoro::Task<void> BalanceSettleButton::press(QWidget *view, InvoiceModel invoice, const ScreenContext *context,
                                             std::function<void()> refresh)
{
    return settleAndRefresh(ReserveType::sales, view, std::move(invoice), context, std::move(refresh));
}

QCoro::Task<void> PurchaseBalaceSettleButton::press(QWidget *view, InvoiceModel invoice, const ScreenContext *context,
                                                    std::function<void()> refresh)
{
    return settleAndRefresh(ReserveType::purchase, view, std::move(invoice), context, std::move(refresh));
}

// ---- row source ----

ReserveReportDataSet::ReserveReportDataSet(ReserveReportFilters filters, const ScreenContext &context,
                                           QList<InvoiceModel> firstPage, std::function<void()> refresh,
                                           QObject *parent)
    : PagedGridSource(reserveColumns(filters.kind, filters.loadAll), parent)
    , m_filters(std::move(filters))
    , m_context(&context)
    , m_refresh(std::move(refresh))
{
    // The whole list came at once: no further page to ask for.
    setLoadMoreEnabled(!m_filters.loadAll);
    // The first page's ids count as shown, so a later page repeating one adds nothing.
    setFirstPage(buildPaginatedDataGridRows(firstPage));
}

// Makes one row per invoice and, as a side effect, records the invoices in m_invoices, where
// invoiceAt and tickedInvoices find them later. It serves the first page as well as the further
// ones.
QList<GridRow> ReserveReportDataSet::buildPaginatedDataGridRows(const QList<InvoiceModel> &invoices)
{
    const StoreModel &store = m_filters.store;
    QList<GridRow> rows;
    rows.reserve(invoices.size());
    for (const InvoiceModel &invoice : invoices) {
        QString party;
        // The party is the customer in a sales report and the supplier in a purchase report. An
        // invoice without that data gets an empty cell rather than losing the cell, which would
        // shift all the later ones one column to the left.
        if (m_filters.kind == ReserveType::sales)
            party = invoice.customerData ? personName(invoice.customerData->name, invoice.customerData->firstName,
                                                      invoice.customerData->lastName)
                                         : QString();
        else
            party = invoice.supplierData ? invoice.supplierData->name : QString();
        GridRow row;
        row.id = invoice.id;
        // The empty cell keeps the others aligned with the tick column; the tick itself is not
        // stored in the row but answered by cellData from m_ticked.
        if (m_filters.loadAll)
            row.cells.append(QString());
        // With the tick cell left out these are nine cells for nine columns, date first; the last
        // one, the invoice's id, fills the "reference" column.
        row.cells << longDateText(invoice.createdOn) + QLatin1Char(' ') //
                  << shortTimeText(invoice.createdOn)                   //
                  << QString::number(invoice.number)                    //
                  << party                                              //
                  << amountText(store, invoice.totalPrice)              //
                  << amountText(store, invoice.totalPaid)               //
                  << amountText(store, invoice.totalBalance)            //
                  << reservePaymentSummary(invoice, store)              //
                  << invoice.id;
        // A later page's copy of an invoice already shown is dropped with its row.
        if (!m_invoices.contains(invoice.id))
            m_invoices.insert(invoice.id, invoice);
        rows.append(std::move(row));
    }
    return rows;
}

// Goes from the row to its id and from there to the invoice, so it does not depend on rows and
// invoices having the same positions. Gives nothing for a row out of range or an id that was not
// recorded.
std::optional<InvoiceModel> ReserveReportDataSet::invoiceAt(int row) const
{
    if (row < 0 || row >= rowCount())
        return std::nullopt;
    // The parameter hides the base's row() method, hence the explicit this.
    const auto found = m_invoices.constFind(this->row(row).id);
    if (found == m_invoices.constEnd())
        return std::nullopt;
    return *found;
}

QList<InvoiceModel> ReserveReportDataSet::tickedInvoices() const
{
    QList<InvoiceModel> invoices;
    for (const QString &id : m_ticked) {
        const auto found = m_invoices.constFind(id);
        if (found != m_invoices.constEnd())
            invoices.append(*found);
    }
    return invoices;
}

// The one place where m_ticked changes. Clicks, header toggles and setData all end here, so the
// views are told of each change in the same way.
void ReserveReportDataSet::setTicked(int row, bool ticked)
{
    if (row < 0 || row >= rowCount())
        return;
    const QString id = this->row(row).id;
    // Returning when nothing changes keeps each id in m_ticked at most once, which the comparisons
    // of its size with rowCount() rely on. It also spares the views needless signals.
    if (ticked == m_ticked.contains(id))
        return;
    if (ticked)
        m_ticked.append(id);
    else
        m_ticked.removeAll(id);
    // Without a tick column the lookup is negative and there is no cell to repaint.
    const int column = columnOf(kSelect);
    if (column >= 0)
        emit dataChanged(index(row, column), index(row, column), {Qt::CheckStateRole});
    // The header box shows the state of all rows together, so a single tick can change it: with 3
    // rows, the third tick turns it from partly ticked to ticked.
    emit headerDataChanged(Qt::Horizontal, 0, 0);
}

// A partly ticked list is completed first: with 2 of 3 rows ticked the first call ticks the third,
// and the next call unticks all three.
void ReserveReportDataSet::toggleAll()
{
    // Taken once before the loop, because setTicked changes the size of m_ticked as the loop runs.
    const bool all = m_ticked.size() == rowCount();
    for (int r = 0; r < rowCount(); ++r)
        setTicked(r, !all);
}

QVariant ReserveReportDataSet::headerData(int section, Qt::Orientation orientation, int role) const
{
    // The tick column's header is a tick box of its own: all, some or none of the rows ticked.
    if (orientation == Qt::Horizontal && section >= 0 && section < columnCount() &&
        columns().at(section).key == kSelect && role == Qt::DecorationRole) {
        return tickBoxIcon(allTicked());
    }
    return PagedGridSource::headerData(section, orientation, role);
}

// The empty case is tested first, so a list without rows reads as unticked although 0 ticks equal
// 0 rows.
Qt::CheckState ReserveReportDataSet::allTicked() const
{
    return m_ticked.isEmpty() ? Qt::Unchecked : m_ticked.size() == rowCount() ? Qt::Checked : Qt::PartiallyChecked;
}

QVariant ReserveReportDataSet::cellData(int row, int column, int role) const
{
    const QString &key = columns().at(column).key;
    if (key == kSelect) {
        // Other roles get an empty value for this column, so no text or button appears beside the
        // box.
        if (role == Qt::CheckStateRole)
            return m_ticked.contains(this->row(row).id) ? Qt::Checked : Qt::Unchecked;
        return {};
    }
    // An invoice number whose page the application lacks is text, not a button that does nothing.
    if (role == ButtonRole)
        return key == QLatin1String("balance") || (key == QLatin1String("number") && opensInvoice());
    return PagedGridSource::cellData(row, column, role);
}

// Accepts only a check state for the tick column and refuses everything else, so no other cell can
// be edited through it. A partly checked value counts as unticked, since only Qt::Checked compares
// equal.
bool ReserveReportDataSet::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != Qt::CheckStateRole || !index.isValid() || columns().at(index.column()).key != kSelect)
        return false;
    setTicked(index.row(), value.toInt() == Qt::Checked);
    return true;
}

Qt::ItemFlags ReserveReportDataSet::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    // The tick box shows the row's selection: a click anywhere on the row ticks or unticks it, and no text field
    // opens over the box.
    if (columns().at(index.column()).key == kSelect)
        return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // Selectable is added for the other columns as well, because the grid selects whole rows and
    // the tick follows that selection.
    return PagedGridSource::flags(index) | Qt::ItemIsSelectable;
}

bool ReserveReportDataSet::opensInvoice() const
{
    return m_filters.kind == ReserveType::sales ? reserve_report::InvoiceOpenButton::opens(*m_context)
                                                : reserve_report::PurchaseInvoiceOpenButton::opens(*m_context);
}

// Presses arrive with the column's key; a key other than "number" or "balance" does nothing, and
// neither does a row without a recorded invoice.
void ReserveReportDataSet::activate(int row, const QString &key)
{
    const std::optional<InvoiceModel> invoice = invoiceAt(row);
    if (!invoice)
        return;
    // New screens are opened from the source's parent widget. The cast gives null when the parent
    // is not a widget.
    auto *view = qobject_cast<QWidget *>(parent());
    const bool sales = m_filters.kind == ReserveType::sales;
    if (key == QLatin1String("number")) {
        if (sales)
            reserve_report::InvoiceOpenButton::press(view, *invoice, m_filters.store, *m_context);
        else
            reserve_report::PurchaseInvoiceOpenButton::press(view, *invoice, m_filters.store, *m_context);
    } else if (key == QLatin1String("balance")) {
        // The returned task is not awaited: a QCoro task starts at once and runs on after its
        // handle is dropped. The invoice and the callback are therefore passed as copies, so the
        // settle does not need this source, which the refresh replaces.
        if (sales)
            BalanceSettleButton::press(view, *invoice, m_context, m_refresh);
        else
            PurchaseBalaceSettleButton::press(view, *invoice, m_context, m_refresh);
    }
}

// Uses the same arguments as the first fetch in ReserveReportDataGrid::build, apart from the page.
// The two calls must stay in step, or later pages would belong to a different list.
QCoro::Task<ApiResponse> ReserveReportDataSet::fetchPage(int page)
{
    const ReserveReportFilters &filters = m_filters;
    return api::getReserve(filters.from, invoiceTypeOf(filters.kind), filters.loadAll, page, filters.query,
                           filters.searchField, filters.store.id, filters.to);
}

PagedGridSource::Page ReserveReportDataSet::readPage(const JsonValue &data)
{
    const QList<InvoiceModel> invoices = readReserveInvoices(data);
    Page page;
    // The number of the page to ask for next comes from the reply rather than from counting here.
    page.nextPage = read::required<int>(data.get(), "page");
    page.rows = buildPaginatedDataGridRows(invoices);
    return page;
}

// ---- grid place ----

ReserveReportDataGrid::ReserveReportDataGrid(const ScreenContext &context, QWidget *parent)
    : PagedGridHolder(parent)
    , m_context(&context)
{
    setObjectName(QStringLiteral("reserveReportGrid"));
    connect(this, &PagedGridHolder::settled, this, [this] {
        // Loading can also settle without a grid, for example when build's factory returned no
        // source, so there may be no table to set up.
        if (!grid() || !dataSet())
            return;
        PagedGridTable *table = grid()->table();
        // Rows can be selected, several at once, and walked row by row from the keys.
        table->setSelectionBehavior(QAbstractItemView::SelectRows);
        // MultiSelection lets a plain click toggle one row and leave the others alone, as a tick
        // box does. ExtendedSelection replaces the selection on a plain click and extends it with
        // Shift or Ctrl.
        table->setSelectionMode(m_filters.loadAll ? QAbstractItemView::MultiSelection
                                                  : QAbstractItemView::ExtendedSelection);
        table->setFocusPolicy(Qt::StrongFocus);
        if (m_filters.loadAll)
            followTicks(table, dataSet());
    });
}

void ReserveReportDataGrid::followTicks(PagedGridTable *table, ReserveReportDataSet *source)
{
    // In the load-all form the ticks are the selection: selecting a row ticks it, ticking selects it, and the
    // header's box ticks every row or none.
    QItemSelectionModel *selection = table->selectionModel();
    // Each direction of the mirroring triggers the other's signal, so this flag makes the echo
    // return at once. It is shared by both lambdas and lives on the heap because they outlast this
    // call.
    auto syncing = std::make_shared<bool>(false);
    QPointer<ReserveReportDataSet> guarded(source);
    connect(selection, &QItemSelectionModel::selectionChanged, source, [guarded, selection, syncing] {
        if (*syncing || !guarded)
            return;
        *syncing = true;
        // Compares every row instead of the changed ranges; setTicked ignores the rows whose tick
        // already agrees, so only real differences send signals.
        for (int r = 0; r < guarded->rowCount(); ++r)
            guarded->setTicked(r, selection->isRowSelected(r));
        *syncing = false;
    });
    connect(source, &QAbstractItemModel::dataChanged, table,
            [guarded, selection, syncing](const QModelIndex &topLeft, const QModelIndex &bottomRight,
                                          const QList<int> &roles) {
                // Changes that do not name the check state role leave the selection alone.
                if (*syncing || !guarded || !roles.contains(Qt::CheckStateRole))
                    return;
                *syncing = true;
                for (int r = topLeft.row(); r <= bottomRight.row(); ++r) {
                    const bool on =
                        guarded->data(guarded->index(r, topLeft.column()), Qt::CheckStateRole).toInt() == Qt::Checked;
                    // The Rows flag widens the cell in column 0 to its whole row. That matters for
                    // the other direction, where isRowSelected is true only if the entire row is
                    // selected.
                    selection->select(guarded->index(r, 0),
                                      (on ? QItemSelectionModel::Select : QItemSelectionModel::Deselect) |
                                          QItemSelectionModel::Rows);
                }
                *syncing = false;
            });
    // No flag is set here: toggleAll emits dataChanged for each row it changes, and the handler
    // above carries that into the selection.
    connect(table->horizontalHeader(), &QHeaderView::sectionClicked, source, [guarded](int section) {
        if (guarded && section == guarded->columnOf(kSelect))
            guarded->toggleAll();
    });
}

// Stores the filters for a later refresh, then loads with copies held by the two lambdas, so a
// change to m_filters during the fetch does not affect the reply being read.
void ReserveReportDataGrid::build(const ReserveReportFilters &filters)
{
    m_filters = filters;
    // The reply may arrive after this widget is gone. The guarded pointer turns null then, both
    // for the reply and for the refresh callback that the source keeps.
    QPointer<ReserveReportDataGrid> self(this);
    const ScreenContext *context = m_context;
    load(
        [filters] {
            return api::getReserve(filters.from, invoiceTypeOf(filters.kind), filters.loadAll, 0, filters.query,
                                   filters.searchField, filters.store.id, filters.to);
        },
        [self, filters, context](const JsonValue &data) -> PagedGridSource * {
            QList<InvoiceModel> invoices = readReserveInvoices(data);
            // An empty list gets no source at all, and dataSet() is null in that case.
            if (invoices.isEmpty() || !self)
                return nullptr;
            return new ReserveReportDataSet(filters, *context, std::move(invoices), [self] {
                if (self)
                    self->_refreshScreen();
            });
        });
}

// build is not virtual, so this runs the base version even for the sales and purchase grids. The
// kind they set is already in m_filters and is kept.
void ReserveReportDataGrid::_refreshScreen()
{
    build(m_filters);
}

// Null when there is no grid or when its source is of another type, so callers have to check the
// result.
ReserveReportDataSet *ReserveReportDataGrid::dataSet() const
{
    return grid() ? qobject_cast<ReserveReportDataSet *>(grid()->source()) : nullptr;
}

// ---- report ----

ReserveReportHome::ReserveReportHome(ReserveType kind, StoreModel store, const ScreenContext &context, QWidget *parent)
    : QWidget(parent)
    , m_context(&context)
{
    m_filters.kind = kind;
    m_filters.store = std::move(store);
    // The result is dereferenced without a check, which relies on the "today" preset yielding a
    // range.
    const DateRange today = *datePresetRange(static_cast<int>(DatePreset::today), Clock::nowMs());
    m_filters.from = today.from;
    m_filters.to = today.to;

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    auto *header = new QWidget(this);
    header->setObjectName(QStringLiteral("reserveReportHeader"));
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(12, 8, 12, 8);
    row->setSpacing(10);

    m_rangeLabel = new QLabel(header);
    m_rangeLabel->setObjectName(QStringLiteral("rangeLabel"));
    QFont font = m_rangeLabel->font();
    font.setBold(true);
    font.setPixelSize(18);
    m_rangeLabel->setFont(font);
    m_rangeLabel->setAlignment(Qt::AlignCenter);
    row->addWidget(m_rangeLabel, 1);

    // The shared search of the invoice lists, without a label on its drop-down or a placeholder in its box.
    QList<QPair<QString, QString>> fields{{QStringLiteral("Invoice Number"), QStringLiteral("number")}};
    if (kind == ReserveType::sales)
        fields.append({QStringLiteral("Customer"), QStringLiteral("customer")});
    else
        fields.append({QStringLiteral("Supplier"), QStringLiteral("supplier")});
    fields.append({QStringLiteral("Staff"), QStringLiteral("staff")});
    fields.append({QStringLiteral("Terminal"), QStringLiteral("terminal")});
    m_search = new InvoiceSearchControl(fields, m_filters.store, InvoiceSearchTexts{QString(), QString()}, header);
    // rebuild uses m_presetBox and m_grid, which are created further down, so the search must not
    // report a change before the constructor has made them.
    m_search->setOnChanged([this] {
        m_filters.searchField = m_search->searchField();
        m_filters.query = m_search->query();
        rebuild();
    });
    row->addWidget(m_search);
    row->addWidget(m_search->fieldDropDown());

    auto *calendar = new QLabel(header);
    calendar->setObjectName(QStringLiteral("calendarIcon"));
    calendar->setPixmap(lineIcon(LineIcon::calendar, QColor(0x42, 0x42, 0x42)).pixmap(20, 20));
    row->addWidget(calendar);
    m_presetBox = new QComboBox;
    m_presetBox->setObjectName(QStringLiteral("datePresetBox"));
    // The preset's number travels as item data, so choosing and finding entries does not depend on
    // their position in the box.
    for (int preset : reportDatePresets())
        m_presetBox->addItem(datePresetLabel(preset), preset);
    // The activated signal comes only from the user's choice, not from setCurrentIndex, so rebuild
    // can correct the box without starting another fetch. It also fires when the current entry is
    // chosen again, which reloads the list up to the present moment for a running period.
    connect(m_presetBox, &QComboBox::activated, this,
            [this](int index) { choosePreset(m_presetBox->itemData(index).toInt()); });
    row->addWidget(new DropDownWidget(m_presetBox));
    column->addWidget(header);

    m_grid = new ReserveReportDataGrid(*m_context, this);
    column->addWidget(m_grid, 1);
    // The first fetch needs the field the control starts with; afterwards the callback above keeps
    // it up to date.
    m_filters.searchField = m_search->searchField();
    rebuild();
}

// The single path from changed filters to the screen: label, preset box and grid are all brought
// in line with m_filters and m_preset. Callers set both before calling it.
void ReserveReportHome::rebuild()
{
    m_rangeLabel->setText(datePeriodLabel(m_preset, {m_filters.from, m_filters.to}));
    // A preset missing from the box gives -1, which leaves the box without a current entry.
    const int index = m_presetBox->findData(m_preset);
    if (m_presetBox->currentIndex() != index)
        m_presetBox->setCurrentIndex(index);
    m_grid->build(m_filters);
}

// Preset and range are replaced together, and only once a range is known; a preset without one
// leaves the report unchanged.
void ReserveReportHome::choosePreset(int preset)
{
    if (preset == static_cast<int>(DatePreset::customRange)) {
        pickCustomRange();
        return;
    }
    // Every "so far" period of the reserve reports runs to the moment of choosing.
    const std::optional<DateRange> range = datePresetRange(preset, Clock::nowMs(), YearSoFarEnd::now);
    if (!range)
        return;
    m_preset = preset;
    m_filters.from = range->from;
    m_filters.to = range->to;
    rebuild();
}

// Runs on its own after choosePreset returns. Until days are picked neither m_preset nor the
// filters change, so the grid keeps showing the earlier period.
QCoro::Task<void> ReserveReportHome::pickCustomRange()
{
    QPointer<ReserveReportHome> self(this);
    const std::optional<PickedDays> days = co_await pickCustomDays(this, Clock::nowMs());
    // The report may have been destroyed while the picker was open, so no member may be touched
    // before this check.
    if (!self)
        co_return;
    if (!days) {
        // Closed without a range: the preset shown is the one still in force.
        m_presetBox->setCurrentIndex(m_presetBox->findData(m_preset));
        co_return;
    }
    chooseCustomRange(days->first, days->second);
}

// Sets the preset itself, so that a direct call also moves the box to the custom entry through
// rebuild.
void ReserveReportHome::chooseCustomRange(QDate first, QDate last)
{
    const DateRange range = customDateRange(first, last);
    m_preset = static_cast<int>(DatePreset::customRange);
    m_filters.from = range.from;
    m_filters.to = range.to;
    rebuild();
}

// Only forwards to the search control. The filters change when the control calls the callback set
// in the constructor, not here; the same goes for the pick methods and clearPick below.
void ReserveReportHome::chooseSearchField(const QString &field)
{
    m_search->chooseSearchField(field);
}

void ReserveReportHome::pickCustomer(const CustomerModel &customer)
{
    m_search->pickCustomer(customer);
}

void ReserveReportHome::pickSupplier(const SupplierModel &supplier)
{
    m_search->pickSupplier(supplier);
}

void ReserveReportHome::pickStaff(const StaffModel &staff)
{
    m_search->pickStaff(staff);
}

void ReserveReportHome::pickTerminal(const TerminalModel &terminal)
{
    m_search->pickTerminal(terminal);
}

void ReserveReportHome::clearPick()
{
    m_search->clearPick();
}

QComboBox *ReserveReportHome::searchFieldBox() const
{
    return m_search->fieldBox();
}

QLineEdit *ReserveReportHome::numberField() const
{
    return m_search->numberField();
}

QPushButton *ReserveReportHome::pickButton() const
{
    return m_search->pickButton();
}

QLabel *ReserveReportHome::chipLabel() const
{
    return m_search->chipLabel();
}

QPushButton *ReserveReportHome::chipDelete() const
{
    return m_search->chipDelete();
}

SalesReserveReportHome::SalesReserveReportHome(StoreModel store, const ScreenContext &context, QWidget *parent)
    : ReserveReportHome(ReserveType::sales, std::move(store), context, parent)
{
    setObjectName(QStringLiteral("salesReserveReportHome"));
}

PurchaseReserveReportHome::PurchaseReserveReportHome(StoreModel store, const ScreenContext &context, QWidget *parent)
    : ReserveReportHome(ReserveType::purchase, std::move(store), context, parent)
{
    setObjectName(QStringLiteral("purchaseReserveReportHome"));
    // A page of its own.
    QPalette palette = this->palette();
    // The Window colour is painted only because autoFillBackground is switched on below; a plain
    // child widget otherwise lets its parent's background show through.
    palette.setColor(QPalette::Window, Qt::white);
    setPalette(palette);
    setAutoFillBackground(true);
}

} // namespace pos
