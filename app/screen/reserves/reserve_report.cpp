#include "screen/reserves/reserve_report.h"

#include "bloc/cart_bloc.h"
#include "model/json.h"
#include "model/json_read.h"
#include "platform/platform_helpers.h"
#include "provider/authentication.h"
#include "route/navigator.h"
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

const QString kSelect = QStringLiteral("select");

QList<GridColumn> reserveColumns(ReserveType kind, bool loadAll)
{
    QList<GridColumn> columns;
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
    QStyleOptionButton option;
    option.rect = QRect(0, 0, 18, 18);
    option.state = QStyle::State_Enabled | (state == Qt::Checked            ? QStyle::State_On
                                            : state == Qt::PartiallyChecked ? QStyle::State_NoChange
                                                                            : QStyle::State_Off);
    QPixmap pixmap(option.rect.size());
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    QApplication::style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &option, &painter);
    painter.end();
    return QIcon(pixmap);
}

InvoiceType invoiceTypeOf(ReserveType kind)
{
    return kind == ReserveType::sales ? InvoiceType::Sales : InvoiceType::Purchase;
}

bool opensWith(const InvoiceViewFactory *factory)
{
    return factory && *factory;
}

void openWith(const InvoiceViewFactory *factory, QWidget *view, const InvoiceModel &invoice, const StoreModel &store)
{
    if (opensWith(factory))
        Navigator::openScreen(view, (*factory)(invoice, store));
}

QCoro::Task<void> settleAndRefresh(ReserveType kind, QWidget *view, InvoiceModel invoice, ScreenContext context,
                                   std::function<void()> refresh)
{
    const QVariant result = co_await Navigator::openScreen(view, new ReservePaymentScreen(kind, invoice, context));
    // The list is read again from its first page; the source goes with it.
    if (result.toBool() && refresh)
        refresh();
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

// ---- the cells that open something ----

bool reserve_report::InvoiceOpenButton::opens(const ScreenContext &context)
{
    return opensWith(context.salesInvoiceView);
}

void reserve_report::InvoiceOpenButton::press(QWidget *view, const InvoiceModel &invoice, const StoreModel &store,
                                              const ScreenContext &context)
{
    openWith(context.salesInvoiceView, view, invoice, store);
}

bool reserve_report::PurchaseInvoiceOpenButton::opens(const ScreenContext &context)
{
    return opensWith(context.purchaseInvoiceView);
}

void reserve_report::PurchaseInvoiceOpenButton::press(QWidget *view, const InvoiceModel &invoice,
                                                      const StoreModel &store, const ScreenContext &context)
{
    openWith(context.purchaseInvoiceView, view, invoice, store);
}

QCoro::Task<void> BalanceSettleButton::press(QWidget *view, InvoiceModel invoice, ScreenContext context,
                                             std::function<void()> refresh)
{
    return settleAndRefresh(ReserveType::sales, view, std::move(invoice), std::move(context), std::move(refresh));
}

QCoro::Task<void> PurchaseBalaceSettleButton::press(QWidget *view, InvoiceModel invoice, ScreenContext context,
                                                    std::function<void()> refresh)
{
    return settleAndRefresh(ReserveType::purchase, view, std::move(invoice), std::move(context), std::move(refresh));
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
    setFirstPage(buildPaginatedDataGridRows(firstPage));
}

QList<GridRow> ReserveReportDataSet::buildPaginatedDataGridRows(const QList<InvoiceModel> &invoices)
{
    const StoreModel &store = m_filters.store;
    QList<GridRow> rows;
    rows.reserve(invoices.size());
    for (const InvoiceModel &invoice : invoices) {
        QString party;
        if (m_filters.kind == ReserveType::sales)
            party = invoice.customerData ? personName(invoice.customerData->name, invoice.customerData->firstName,
                                                      invoice.customerData->lastName)
                                         : QString();
        else
            party = invoice.supplierData ? invoice.supplierData->name : QString();
        GridRow row;
        row.id = invoice.id;
        if (m_filters.loadAll)
            row.cells.append(QString());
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

QVariant ReserveReportDataSet::headerData(int section, Qt::Orientation orientation, int role) const
{
    // The tick column's header is a tick box of its own: all, some or none of the rows ticked.
    if (orientation == Qt::Horizontal && section >= 0 && section < columnCount() &&
        columns().at(section).key == kSelect && role == Qt::DecorationRole) {
        return tickBoxIcon(allTicked());
    }
    return PagedGridSource::headerData(section, orientation, role);
}

Qt::CheckState ReserveReportDataSet::allTicked() const
{
    return m_ticked.isEmpty() ? Qt::Unchecked : m_ticked.size() == rowCount() ? Qt::Checked : Qt::PartiallyChecked;
}

QVariant ReserveReportDataSet::cellData(int row, int column, int role) const
{
    const QString &key = columns().at(column).key;
    if (key == kSelect) {
        if (role == Qt::CheckStateRole)
            return m_ticked.contains(this->row(row).id) ? Qt::Checked : Qt::Unchecked;
        return {};
    }
    // An invoice number whose page the application lacks is text, not a button that does nothing.
    if (role == ButtonRole)
        return key == QLatin1String("balance") || (key == QLatin1String("number") && opensInvoice());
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
    if (!index.isValid())
        return Qt::NoItemFlags;
    // The tick box shows the row's selection: a click anywhere on the row ticks or unticks it, and no text field
    // opens over the box.
    if (columns().at(index.column()).key == kSelect)
        return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    return PagedGridSource::flags(index) | Qt::ItemIsSelectable;
}

bool ReserveReportDataSet::opensInvoice() const
{
    return m_filters.kind == ReserveType::sales ? reserve_report::InvoiceOpenButton::opens(m_context)
                                                : reserve_report::PurchaseInvoiceOpenButton::opens(m_context);
}

void ReserveReportDataSet::activate(int row, const QString &key)
{
    const std::optional<InvoiceModel> invoice = invoiceAt(row);
    if (!invoice)
        return;
    auto *view = qobject_cast<QWidget *>(parent());
    const bool sales = m_filters.kind == ReserveType::sales;
    if (key == QLatin1String("number")) {
        if (sales)
            reserve_report::InvoiceOpenButton::press(view, *invoice, m_filters.store, m_context);
        else
            reserve_report::PurchaseInvoiceOpenButton::press(view, *invoice, m_filters.store, m_context);
    } else if (key == QLatin1String("balance")) {
        if (sales)
            BalanceSettleButton::press(view, *invoice, m_context, m_refresh);
        else
            PurchaseBalaceSettleButton::press(view, *invoice, m_context, m_refresh);
    }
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
    page.nextPage = read::required<int>(data.get(), "page");
    page.rows = buildPaginatedDataGridRows(invoices);
    return page;
}

// ---- grid place ----

ReserveReportDataGrid::ReserveReportDataGrid(ScreenContext context, QWidget *parent)
    : PagedGridHolder(parent)
    , m_context(std::move(context))
{
    setObjectName(QStringLiteral("reserveReportGrid"));
    connect(this, &PagedGridHolder::settled, this, [this] {
        if (!grid() || !dataSet())
            return;
        PagedGridTable *table = grid()->table();
        // Rows can be selected, several at once, and walked row by row from the keys.
        table->setSelectionBehavior(QAbstractItemView::SelectRows);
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
    auto syncing = std::make_shared<bool>(false);
    QPointer<ReserveReportDataSet> guarded(source);
    connect(selection, &QItemSelectionModel::selectionChanged, source, [guarded, selection, syncing] {
        if (*syncing || !guarded)
            return;
        *syncing = true;
        for (int r = 0; r < guarded->rowCount(); ++r)
            guarded->setTicked(r, selection->isRowSelected(r));
        *syncing = false;
    });
    connect(source, &QAbstractItemModel::dataChanged, table,
            [guarded, selection, syncing](const QModelIndex &topLeft, const QModelIndex &bottomRight,
                                          const QList<int> &roles) {
                if (*syncing || !guarded || !roles.contains(Qt::CheckStateRole))
                    return;
                *syncing = true;
                for (int r = topLeft.row(); r <= bottomRight.row(); ++r) {
                    const bool on =
                        guarded->data(guarded->index(r, topLeft.column()), Qt::CheckStateRole).toInt() == Qt::Checked;
                    selection->select(guarded->index(r, 0),
                                      (on ? QItemSelectionModel::Select : QItemSelectionModel::Deselect) |
                                          QItemSelectionModel::Rows);
                }
                *syncing = false;
            });
    connect(table->horizontalHeader(), &QHeaderView::sectionClicked, source, [guarded](int section) {
        if (guarded && section == guarded->columnOf(kSelect))
            guarded->toggleAll();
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
    m_numberField->addAction(lineIcon(LineIcon::search, QColor(0x61, 0x61, 0x61)), QLineEdit::TrailingPosition);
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
    chipRow->setContentsMargins(4, 4, 4, 4);
    m_chipAvatar = new NetworkImage(m_chip);
    m_chipAvatar->setObjectName(QStringLiteral("pickedAvatar"));
    m_chipAvatar->setImageSize(QSize(24, 24));
    m_chipAvatar->setCircular(true);
    m_chipAvatar->hide();
    chipRow->addWidget(m_chipAvatar);
    m_chipLabel = new QLabel(m_chip);
    m_chipLabel->setObjectName(QStringLiteral("pickedName"));
    chipRow->addWidget(m_chipLabel);
    m_chipDelete = new QPushButton(QStringLiteral("×"), m_chip);
    m_chipDelete->setObjectName(QStringLiteral("deletePicked"));
    m_chipDelete->setFlat(true);
    m_chipDelete->setFixedSize(24, 24);
    chipRow->addWidget(m_chipDelete);
    m_searchStack->addWidget(m_chip);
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
    calendar->setObjectName(QStringLiteral("calendarIcon"));
    calendar->setPixmap(lineIcon(LineIcon::calendar, QColor(0x42, 0x42, 0x42)).pixmap(20, 20));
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

void ReserveReportHome::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The number box is a fifth of the window wide; a chip or a pick button takes the room it needs.
    if (m_numberField)
        m_numberField->setFixedWidth(qMax(120, window()->width() / 5));
}

void ReserveReportHome::choosePreset(int preset)
{
    if (preset == static_cast<int>(DatePreset::customRange)) {
        pickCustomRange();
        return;
    }
    const qint64 now = Clock::nowMs();
    const std::optional<DateRange> range = datePresetRange(preset, now);
    if (!range)
        return;
    m_preset = preset;
    m_filters.from = range->from;
    // Every "so far" period of the reserve reports runs to the moment of choosing; the till reports' year stops a
    // millisecond short.
    m_filters.to = preset == static_cast<int>(DatePreset::thisYear) ? now : range->to;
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
        m_chipAvatar->setVisible(!m_pickedImage.isEmpty());
        if (!m_pickedImage.isEmpty())
            m_chipAvatar->setAddress(m_pickedImage);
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

void ReserveReportHome::picked(const QString &id, const QString &name, const QString &image)
{
    m_filters.query = id;
    m_pickedName = name;
    m_pickedImage = image;
    showSearchControl();
    rebuild();
}

void ReserveReportHome::pickCustomer(const CustomerModel &customer)
{
    picked(customer.id, personName(customer.name, customer.firstName, customer.lastName),
           customer.image.value_or(QString()));
}

void ReserveReportHome::pickSupplier(const SupplierModel &supplier)
{
    picked(supplier.id, supplier.name, supplier.image.value_or(QString()));
}

void ReserveReportHome::pickStaff(const StaffModel &staff)
{
    picked(staff.id, personName(staff.name, staff.firstName, staff.lastName), staff.image.value_or(QString()));
}

void ReserveReportHome::pickTerminal(const TerminalModel &terminal)
{
    // A terminal chip has its name only.
    picked(terminal.id, terminal.name, QString());
}

void ReserveReportHome::clearPick()
{
    m_pickedName.clear();
    m_pickedImage.clear();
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
