#include "screen/reserves/reserve_report.h"

#include "bloc/cart_bloc.h"
#include "model/json.h"
#include "platform/platform_helpers.h"
#include "provider/authentication.h"
#include "route/navigator.h"
#include "screen/reserves/reserve_payment_screen.h"
#include "util/api/invoice_api.h"
#include "util/clock.h"
#include "util/date_presets.h"
#include "util/helper.h"
#include "util/money.h"
#include "util/toast.h"
#include "widget/controls/date_range_picker.h"
#include "widget/controls/drop_down_widget.h"
#include "widget/pickers/search_alert_dialogs.h"

#include <QComboBox>
#include <QDateTime>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QLoggingCategory>
#include <QPointer>
#include <QPushButton>
#include <QStackedLayout>
#include <QStyle>
#include <QVBoxLayout>

Q_LOGGING_CATEGORY(lcReserveReport, "pos.reserves.report")

namespace pos {

namespace {

const QString kSelect = QStringLiteral("select");

QList<GridColumn> reserveColumns(ReserveType kind, bool loadAll)
{
    QList<GridColumn> columns;
    if (loadAll)
        columns.append(GridColumn{kSelect, QStringLiteral("All"), 60, 60});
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
    return store.currencySymbol + moneyText(amount, moneyDecimals(store.decimal));
}

// Customers made at the till leave the one-field name empty and give first and last names.
QString partyName(const QString &name, const QString &firstName, const QString &lastName)
{
    if (!name.isEmpty())
        return name;
    return QStringList{firstName, lastName}.join(QLatin1Char(' ')).trimmed();
}

InvoiceType invoiceTypeOf(ReserveType kind)
{
    return kind == ReserveType::sales ? InvoiceType::Sales : InvoiceType::Purchase;
}

} // namespace

QList<InvoiceModel> readReserveInvoices(const JsonValue &data)
{
    return InvoicesModel::fromJson(data.get()).invoices;
}

QString reservePaymentSummary(const InvoiceModel &invoice, const StoreModel &store)
{
    QStringList parts;
    const Json &methods = invoice.paymentMethods.get();
    if (!methods.is_object())
        return {};
    for (auto it = methods.begin(); it != methods.end(); ++it) {
        double amount = 0;
        if (it.value().is_number())
            amount = it.value().get<double>();
        else if (it.value().is_string())
            amount = convertToDouble(QString::fromStdString(it.value().get<std::string>()));
        parts.append(QString::fromStdString(it.key()) + QStringLiteral(": ") + amountText(store, amount));
    }
    return parts.join(QStringLiteral(", "));
}

// ---- row source ----

ReserveReportDataSet::ReserveReportDataSet(ReserveReportFilters filters, ScreenContext context,
                                           QList<InvoiceModel> firstPage, std::function<void()> refresh,
                                           QObject *parent)
    : PagedGridSource(reserveColumns(filters.kind, filters.loadAll), parent)
    , m_filters(std::move(filters))
    , m_context(std::move(context))
    , m_refresh(std::move(refresh))
{
    // The whole list came at once: no further page to ask for.
    setLoadMoreEnabled(!m_filters.loadAll);
    // The first page's ids count as shown, so a later page repeating one adds nothing.
    setFirstPage(rowsOf(firstPage));
}

QList<GridRow> ReserveReportDataSet::rowsOf(const QList<InvoiceModel> &invoices)
{
    const QLocale english(QLocale::English);
    const StoreModel &store = m_filters.store;
    QList<GridRow> rows;
    rows.reserve(invoices.size());
    for (const InvoiceModel &invoice : invoices) {
        const QDateTime created = QDateTime::fromMSecsSinceEpoch(invoice.createdOn);
        QString party;
        if (m_filters.kind == ReserveType::sales)
            party = invoice.customerData ? partyName(invoice.customerData->name, invoice.customerData->firstName,
                                                     invoice.customerData->lastName)
                                         : QString();
        else
            party = invoice.supplierData ? invoice.supplierData->name : QString();
        GridRow row;
        row.id = invoice.id;
        if (m_filters.loadAll)
            row.cells.append(QString());
        row.cells << english.toString(created, QStringLiteral("dd MMMM yyyy ")) //
                  << english.toString(created, QStringLiteral("hh:mm AP"))      //
                  << QString::number(invoice.number)                            //
                  << party                                                      //
                  << amountText(store, invoice.totalPrice)                      //
                  << amountText(store, invoice.totalPaid)                       //
                  << amountText(store, invoice.totalBalance)                    //
                  << reservePaymentSummary(invoice, store)                      //
                  << invoice.id;
        // A later page's copy of an invoice already shown is dropped with its row.
        if (!m_invoices.contains(invoice.id))
            m_invoices.insert(invoice.id, invoice);
        rows.append(std::move(row));
    }
    return rows;
}

std::optional<InvoiceModel> ReserveReportDataSet::invoiceAt(int row) const
{
    if (row < 0 || row >= rowCount())
        return std::nullopt;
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

void ReserveReportDataSet::setTicked(int row, bool ticked)
{
    if (row < 0 || row >= rowCount())
        return;
    const QString id = this->row(row).id;
    if (ticked == m_ticked.contains(id))
        return;
    if (ticked)
        m_ticked.append(id);
    else
        m_ticked.removeAll(id);
    const int column = columnOf(kSelect);
    if (column >= 0)
        emit dataChanged(index(row, column), index(row, column), {Qt::CheckStateRole});
    emit headerDataChanged(Qt::Horizontal, 0, 0);
}

void ReserveReportDataSet::toggleAll()
{
    const bool all = m_ticked.size() == rowCount();
    for (int r = 0; r < rowCount(); ++r)
        setTicked(r, !all);
}

QVariant ReserveReportDataSet::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    return cellData(index.row(), index.column(), role);
}

QVariant ReserveReportDataSet::cellData(int row, int column, int role) const
{
    const QString &key = columns().at(column).key;
    if (key == kSelect) {
        if (role == Qt::CheckStateRole)
            return m_ticked.contains(this->row(row).id) ? Qt::Checked : Qt::Unchecked;
        return {};
    }
    if (role == ButtonRole)
        return key == QLatin1String("number") || key == QLatin1String("balance");
    return PagedGridSource::cellData(row, column, role);
}

bool ReserveReportDataSet::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != Qt::CheckStateRole || !index.isValid() || columns().at(index.column()).key != kSelect)
        return false;
    setTicked(index.row(), value.toInt() == Qt::Checked);
    return true;
}

Qt::ItemFlags ReserveReportDataSet::flags(const QModelIndex &index) const
{
    Qt::ItemFlags flags = PagedGridSource::flags(index);
    if (index.isValid() && columns().at(index.column()).key == kSelect)
        flags |= Qt::ItemIsUserCheckable;
    return flags;
}

void ReserveReportDataSet::activate(int row, const QString &key)
{
    const std::optional<InvoiceModel> invoice = invoiceAt(row);
    if (!invoice)
        return;
    auto *view = qobject_cast<QWidget *>(parent());
    if (key == QLatin1String("number")) {
        if (m_filters.kind == ReserveType::sales && m_context.salesInvoiceView && *m_context.salesInvoiceView) {
            Navigator::openScreen(view, (*m_context.salesInvoiceView)(*invoice, m_filters.store));
        } else {
            qCDebug(lcReserveReport) << "No detail page for the invoice" << invoice->number;
        }
    } else if (key == QLatin1String("balance")) {
        openSettle(*invoice);
    }
}

QCoro::Task<void> ReserveReportDataSet::openSettle(InvoiceModel invoice)
{
    auto *view = qobject_cast<QWidget *>(parent());
    const std::function<void()> refresh = m_refresh;
    const QVariant result =
        co_await Navigator::openScreen(view, new ReservePaymentScreen(m_filters.kind, invoice, m_context));
    // The list is read again from its first page; the source goes with it.
    if (result.toBool() && refresh)
        refresh();
}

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
    page.nextPage = int(data.get().at("page").get<qint64>());
    page.rows = rowsOf(invoices);
    return page;
}

// ---- grid place ----

ReserveReportDataGrid::ReserveReportDataGrid(ScreenContext context, QWidget *parent)
    : PagedGridHolder(parent)
    , m_context(std::move(context))
{
    setObjectName(QStringLiteral("reserveReportGrid"));
    // The tick column's header ticks every row, or none.
    connect(this, &PagedGridHolder::settled, this, [this] {
        if (!grid() || !m_filters.loadAll)
            return;
        QPointer<ReserveReportDataSet> source = dataSet();
        connect(grid()->table()->horizontalHeader(), &QHeaderView::sectionClicked, grid(), [source](int section) {
            if (source && section == source->columnOf(kSelect))
                source->toggleAll();
        });
    });
}

void ReserveReportDataGrid::build(const ReserveReportFilters &filters)
{
    m_filters = filters;
    QPointer<ReserveReportDataGrid> self(this);
    const ScreenContext context = m_context;
    load(
        [filters] {
            return api::getReserve(filters.from, invoiceTypeOf(filters.kind), filters.loadAll, 0, filters.query,
                                   filters.searchField, filters.store.id, filters.to);
        },
        [self, filters, context](const JsonValue &data) -> PagedGridSource * {
            QList<InvoiceModel> invoices = readReserveInvoices(data);
            if (invoices.isEmpty() || !self)
                return nullptr;
            return new ReserveReportDataSet(filters, context, std::move(invoices), [self] {
                if (self)
                    self->_refreshScreen();
            });
        });
}

void ReserveReportDataGrid::_refreshScreen()
{
    build(m_filters);
}

ReserveReportDataSet *ReserveReportDataGrid::dataSet() const
{
    return grid() ? qobject_cast<ReserveReportDataSet *>(grid()->source()) : nullptr;
}

// ---- report ----

ReserveReportHome::ReserveReportHome(ReserveType kind, StoreModel store, ScreenContext context, QWidget *parent)
    : QWidget(parent)
    , m_context(std::move(context))
{
    m_filters.kind = kind;
    m_filters.store = std::move(store);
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

    auto *search = new QWidget(header);
    m_searchStack = new QStackedLayout(search);
    m_numberField = new QLineEdit(search);
    m_numberField->setObjectName(QStringLiteral("searchText"));
    m_numberField->setFixedHeight(40);
    m_numberField->addAction(style()->standardIcon(QStyle::SP_FileDialogContentsView), QLineEdit::TrailingPosition);
    m_numberField->setStyleSheet(QStringLiteral("QLineEdit { border: 1px solid #9e9e9e; border-radius: 0; }"));
    m_searchStack->addWidget(m_numberField);
    m_pickButton = new QPushButton(search);
    m_pickButton->setObjectName(QStringLiteral("pickParty"));
    m_pickButton->setFlat(true);
    m_pickButton->setStyleSheet(QStringLiteral("QPushButton { border-radius: 0; color: %1; font-weight: bold; }")
                                    .arg(getPrimaryColor().name()));
    m_searchStack->addWidget(m_pickButton);
    m_chip = new QFrame(search);
    m_chip->setObjectName(QStringLiteral("pickedChip"));
    m_chip->setStyleSheet(QStringLiteral("#pickedChip { background: #e0e0e0; border-radius: 16px; }"));
    auto *chipRow = new QHBoxLayout(m_chip);
    chipRow->setContentsMargins(12, 4, 4, 4);
    m_chipLabel = new QLabel(m_chip);
    m_chipLabel->setObjectName(QStringLiteral("pickedName"));
    chipRow->addWidget(m_chipLabel);
    m_chipDelete = new QPushButton(QStringLiteral("×"), m_chip);
    m_chipDelete->setObjectName(QStringLiteral("deletePicked"));
    m_chipDelete->setFlat(true);
    m_chipDelete->setFixedSize(24, 24);
    chipRow->addWidget(m_chipDelete);
    m_searchStack->addWidget(m_chip);
    search->setMinimumWidth(200);
    row->addWidget(search);
    connect(m_numberField, &QLineEdit::textChanged, this, [this](const QString &text) {
        if (m_filters.searchField != QLatin1String("number"))
            return;
        m_filters.query = text;
        rebuild();
    });
    connect(m_pickButton, &QPushButton::clicked, this, [this] { openPicker(); });
    connect(m_chipDelete, &QPushButton::clicked, this, [this] { clearPick(); });

    m_fieldBox = new QComboBox;
    m_fieldBox->setObjectName(QStringLiteral("searchFieldBox"));
    m_fieldBox->addItem(QStringLiteral("Invoice Number"), QStringLiteral("number"));
    if (kind == ReserveType::sales)
        m_fieldBox->addItem(QStringLiteral("Customer"), QStringLiteral("customer"));
    else
        m_fieldBox->addItem(QStringLiteral("Supplier"), QStringLiteral("supplier"));
    m_fieldBox->addItem(QStringLiteral("Staff"), QStringLiteral("staff"));
    m_fieldBox->addItem(QStringLiteral("Terminal"), QStringLiteral("terminal"));
    connect(m_fieldBox, &QComboBox::activated, this,
            [this](int index) { chooseSearchField(m_fieldBox->itemData(index).toString()); });
    row->addWidget(new DropDownWidget(m_fieldBox));

    auto *calendar = new QLabel(header);
    calendar->setPixmap(style()->standardIcon(QStyle::SP_FileDialogDetailedView).pixmap(20, 20));
    row->addWidget(calendar);
    m_presetBox = new QComboBox;
    m_presetBox->setObjectName(QStringLiteral("datePresetBox"));
    for (int preset : reportDatePresets())
        m_presetBox->addItem(datePresetLabel(preset), preset);
    connect(m_presetBox, &QComboBox::activated, this,
            [this](int index) { choosePreset(m_presetBox->itemData(index).toInt()); });
    row->addWidget(new DropDownWidget(m_presetBox));
    column->addWidget(header);

    m_grid = new ReserveReportDataGrid(m_context, this);
    column->addWidget(m_grid, 1);
    showSearchControl();
    rebuild();
}

void ReserveReportHome::rebuild()
{
    m_rangeLabel->setText(datePeriodLabel(m_preset, {m_filters.from, m_filters.to}));
    const int index = m_presetBox->findData(m_preset);
    if (m_presetBox->currentIndex() != index)
        m_presetBox->setCurrentIndex(index);
    m_grid->build(m_filters);
}

void ReserveReportHome::choosePreset(int preset)
{
    if (preset == static_cast<int>(DatePreset::customRange)) {
        pickCustomRange();
        return;
    }
    const std::optional<DateRange> range = datePresetRange(preset, Clock::nowMs());
    if (!range)
        return;
    m_preset = preset;
    m_filters.from = range->from;
    m_filters.to = range->to;
    rebuild();
}

QCoro::Task<void> ReserveReportHome::pickCustomRange()
{
    QPointer<ReserveReportHome> self(this);
    const std::optional<PickedDays> days = co_await pickCustomDays(this, Clock::nowMs());
    if (!self)
        co_return;
    if (!days) {
        // Closed without a range: the preset shown is the one still in force.
        m_presetBox->setCurrentIndex(m_presetBox->findData(m_preset));
        co_return;
    }
    chooseCustomRange(days->first, days->second);
}

void ReserveReportHome::chooseCustomRange(QDate first, QDate last)
{
    const DateRange range = customDateRange(first, last);
    m_preset = static_cast<int>(DatePreset::customRange);
    m_filters.from = range.from;
    m_filters.to = range.to;
    rebuild();
}

void ReserveReportHome::chooseSearchField(const QString &field)
{
    m_filters.searchField = field;
    m_filters.query.clear();
    m_pickedName.clear();
    {
        // The text box empties without a request of its own.
        const QSignalBlocker blocker(m_numberField);
        m_numberField->clear();
    }
    m_fieldBox->setCurrentIndex(m_fieldBox->findData(field));
    showSearchControl();
    rebuild();
}

void ReserveReportHome::showSearchControl()
{
    const QString &field = m_filters.searchField;
    if (field == QLatin1String("number")) {
        m_searchStack->setCurrentWidget(m_numberField);
        return;
    }
    if (!m_filters.query.isEmpty()) {
        m_chipLabel->setText(m_pickedName);
        m_searchStack->setCurrentWidget(m_chip);
        return;
    }
    const QString label = field == QLatin1String("customer")   ? QStringLiteral("Select Customer")
                          : field == QLatin1String("supplier") ? QStringLiteral("Select Supplier")
                          : field == QLatin1String("staff")    ? QStringLiteral("Select Staff")
                                                               : QStringLiteral("Select Terminal");
    m_pickButton->setText(label);
    m_searchStack->setCurrentWidget(m_pickButton);
}

void ReserveReportHome::picked(const QString &id, const QString &name)
{
    m_filters.query = id;
    m_pickedName = name;
    showSearchControl();
    rebuild();
}

void ReserveReportHome::pickCustomer(const CustomerModel &customer)
{
    picked(customer.id, customer.name);
}

void ReserveReportHome::pickSupplier(const SupplierModel &supplier)
{
    picked(supplier.id, supplier.name);
}

void ReserveReportHome::pickStaff(const StaffModel &staff)
{
    picked(staff.id, staff.name);
}

void ReserveReportHome::pickTerminal(const TerminalModel &terminal)
{
    picked(terminal.id, terminal.name);
}

void ReserveReportHome::clearPick()
{
    m_pickedName.clear();
    m_filters.query.clear();
    showSearchControl();
    rebuild();
}

QCoro::Task<void> ReserveReportHome::openPicker()
{
    QPointer<ReserveReportHome> self(this);
    const QString field = m_filters.searchField;
    const StoreModel store = m_filters.store;
    try {
        if (field == QLatin1String("customer")) {
            const std::optional<CustomerModel> customer = co_await CustomerSearchAlertDialog::pick(this, store);
            if (self && customer && m_filters.searchField == field)
                pickCustomer(*customer);
        } else if (field == QLatin1String("supplier")) {
            const std::optional<SupplierModel> supplier = co_await SupplierSearchAlertDialog::pick(this, store);
            if (self && supplier && m_filters.searchField == field)
                pickSupplier(*supplier);
        } else if (field == QLatin1String("staff")) {
            const std::optional<StaffModel> staff = co_await StaffSearchAlertDialog::pick(this, store);
            if (self && staff && m_filters.searchField == field)
                pickStaff(*staff);
        } else if (field == QLatin1String("terminal")) {
            const std::optional<TerminalModel> terminal = co_await TerminalSearchAlertDialog::pick(this, store);
            if (self && terminal && m_filters.searchField == field)
                pickTerminal(*terminal);
        }
    } catch (const std::exception &error) {
        if (self)
            toast(errorMessage(error));
    }
}

SalesReserveReportHome::SalesReserveReportHome(StoreModel store, ScreenContext context, QWidget *parent)
    : ReserveReportHome(ReserveType::sales, std::move(store), std::move(context), parent)
{
    setObjectName(QStringLiteral("salesReserveReportHome"));
}

PurchaseReserveReportHome::PurchaseReserveReportHome(StoreModel store, ScreenContext context, QWidget *parent)
    : ReserveReportHome(ReserveType::purchase, std::move(store), std::move(context), parent)
{
    setObjectName(QStringLiteral("purchaseReserveReportHome"));
    // A page of its own.
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Qt::white);
    setPalette(palette);
    setAutoFillBackground(true);
}

} // namespace pos
