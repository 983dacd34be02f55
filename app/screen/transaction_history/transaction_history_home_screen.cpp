/*
 * Shows a store's transactions in a grid, narrowed by search text, search field, period, type,
 * customer, supplier, staff and terminal. Each control changes one piece of the screen's state and
 * ends in rebuild(), which gathers the whole state into one filter set and hands it to the grid.
 * The four party filters also pass through redrawParties(), which swaps between a button that
 * opens a search dialog and a chip that removes the choice. Boxes updated from code must not fire
 * their own handlers again, which is why signals are blocked or the user-only signal is used. The
 * report download takes only the store and the period.
 */
#include "screen/transaction_history/transaction_history_home_screen.h"

#include "platform/platform_helpers.h"
#include "route/navigator.h"
#include "util/api/invoice_api.h"
#include "util/clock.h"
#include "util/date_presets.h"
#include "util/person_name.h"
#include "util/time_zone.h"
#include "util/toast.h"
#include "widget/clear_layout.h"
#include "widget/controls/drop_down_widget.h"
#include "widget/controls/line_icons.h"
#include "widget/controls/period_choice.h"
#include "widget/network_image.h"
#include "widget/pickers/search_alert_dialogs.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace pos {

namespace {

// Made without a parent; redrawParties gives it one and connects the click.
QWidget *partyButton(const QString &text, const QString &name)
{
    auto *button = new QPushButton(text);
    button->setObjectName(name);
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(QStringLiteral("QPushButton { color: %1; font-weight: bold; padding: 4px 8px; }")
                              .arg(getPrimaryColor().name()));
    return button;
}

// A chip: the record's picture (when it has one), its name and a delete mark.
QWidget *partyChip(const QString &name, const QString &image, bool withPicture, const QString &objectName,
                   std::function<void()> onDelete)
{
    auto *chip = new QFrame;
    chip->setObjectName(objectName);
    // The rule names the chip by its object name, such as #customerChip, so that the grey
    // background and round corners stay on the frame and do not spread to the label and button
    // inside.
    chip->setStyleSheet(QStringLiteral("#%1 { background: #E0E0E0; border-radius: 16px; }").arg(objectName));
    auto *row = new QHBoxLayout(chip);
    row->setContentsMargins(4, 4, 4, 4);
    // Without an address no avatar is made at all, so the name moves to the left edge instead of
    // following a gap.
    if (withPicture && !image.isEmpty()) {
        auto *avatar = new NetworkImage(chip);
        avatar->setObjectName(QStringLiteral("chipAvatar"));
        avatar->setImageSize(QSize(24, 24));
        avatar->setCircular(true);
        avatar->setAddress(image);
        row->addWidget(avatar);
    }
    auto *label = new QLabel(name, chip);
    label->setObjectName(QStringLiteral("chipName"));
    row->addWidget(label);
    auto *remove = new QPushButton(QStringLiteral("×"), chip);
    remove->setObjectName(QStringLiteral("chipDelete"));
    remove->setFlat(true);
    remove->setFixedSize(24, 24);
    // The callback leads back to redrawParties, which clears the row this chip sits in. Nothing
    // may be done with the chip after the call.
    QObject::connect(remove, &QPushButton::clicked, chip, [onDelete] { onDelete(); });
    row->addWidget(remove);
    return chip;
}

} // namespace

// Each entry holds an index, the label shown and the type text put into the filters. The index is
// the identity used by m_typeIndex and the box's item data, not the position: "All" has index 8
// but stands in row 0. Entries can therefore be moved freely, but a changed index also changes
// what a preset index from a caller selects.
const QList<TransactionHistoryHomeScreen::TypeEntry> &TransactionHistoryHomeScreen::typeEntries()
{
    static const QList<TypeEntry> entries{
        {8, QStringLiteral("All"), QStringLiteral("all")},
        {0, QStringLiteral("Sales"), QStringLiteral("Sales")},
        {14, QStringLiteral("Sales Reserve"), QStringLiteral("SalesReserve")},
        {15, QStringLiteral("Sales Completed"), QStringLiteral("Sales Completed")},
        {1, QStringLiteral("Sales Settle Due"), QStringLiteral("Sales Due Settle")},
        {2, QStringLiteral("Sales Return"), QStringLiteral("SalesReturn")},
        {18, QStringLiteral("Service"), QStringLiteral("Service")},
        {19, QStringLiteral("Service Created"), QStringLiteral("Service Created")},
        {20, QStringLiteral("Service Cancelled"), QStringLiteral("Service Cancelled")},
        {3, QStringLiteral("Purchase"), QStringLiteral("Purchase")},
        {16, QStringLiteral("Purchase Reserve"), QStringLiteral("PurchaseReserve")},
        {17, QStringLiteral("Purchase Completed"), QStringLiteral("Purchase Completed")},
        {13, QStringLiteral("Customer Purchase"), QStringLiteral("PurchaseCustomer")},
        {4, QStringLiteral("Purchase Settle Due"), QStringLiteral("Purchase Due Settle")},
        {5, QStringLiteral("Purchase Return"), QStringLiteral("PurchaseReturn")},
        {6, QStringLiteral("Buy Back"), QStringLiteral("BuyBackPurchase")},
        {9, QStringLiteral("Buy Back Collect Advance"), QStringLiteral("BuyBackPurchase Collect Advance")},
        {10, QStringLiteral("Buy Back Extend"), QStringLiteral("BuyBackPurchase Extend")},
        {7, QStringLiteral("Sale Back"), QStringLiteral("BuyBackSales")},
        {11, QStringLiteral("Manual Credit"), QStringLiteral("Manual Credit")},
        {12, QStringLiteral("Manual Debit"), QStringLiteral("Manual Debit")},
    };
    return entries;
}

// A linear search by index, not by position: 10 gives "BuyBackPurchase Extend". An index that is
// not in the table, such as 99, falls back to "Sales".
QString TransactionHistoryHomeScreen::typeOf(int index)
{
    for (const TypeEntry &entry : typeEntries()) {
        if (entry.index == index)
            return entry.type;
    }
    return QStringLiteral("Sales");
}

// The label comes first, then the key that is stored as item data and put into the filters. The
// first pair is also the one the box falls back to when chooseSearchField gets an unknown key.
const QList<std::pair<QString, QString>> &TransactionHistoryHomeScreen::searchFields()
{
    static const QList<std::pair<QString, QString>> fields{
        {QStringLiteral("Transaction ID"), QStringLiteral("id")},
        {QStringLiteral("Invoice Number"), QStringLiteral("number")},
        {QStringLiteral("Invoice Return Number"), QStringLiteral("returnNumber")},
        {QStringLiteral("Reference / Notes"), QStringLiteral("referenceOrNotes")},
    };
    return fields;
}

// The order in which the presets are handed to the period box. They are plain integers beside
// DatePreset::allTime cast to int, so renumbering that enum means changing this list too.
const QList<int> &TransactionHistoryHomeScreen::presets()
{
    static const QList<int> presets{9, 0, 1, 2, 3, 4, 5, 6, 7, 8};
    return presets;
}

// Without a preset type the screen starts at index 8, "All". A preset customer or supplier appears
// as a chip at once and is already part of the first request. The context is kept by address and
// has to outlive the screen.
TransactionHistoryHomeScreen::TransactionHistoryHomeScreen(StoreModel store, const ScreenContext &context,
                                                           std::optional<int> presetTypeIndex,
                                                           std::optional<CustomerModel> presetCustomer,
                                                           std::optional<SupplierModel> presetSupplier,
                                                           bool showBackButton, QWidget *parent)
    : QWidget(parent)
    , m_store(std::move(store))
    , m_context(&context)
    , m_typeIndex(presetTypeIndex.value_or(8))
    , m_customer(std::move(presetCustomer))
    , m_supplier(std::move(presetSupplier))
{
    setObjectName(QStringLiteral("TransactionHistoryHomeScreen"));
    // Copied out, so that the lambda below depends on neither this screen nor the context. An
    // empty function falls back to the application clock.
    const auto nowMs = m_context->nowMs;
    // "All" from the store's creation to the moment the screen is made.
    m_period = new PeriodChoice(
        presets(), static_cast<int>(DatePreset::allTime), [nowMs] { return nowMs ? nowMs() : Clock::nowMs(); }, this);
    // Has to be set before the first rebuild() at the end of the constructor, which reads the
    // range.
    m_period->setAllTimeFrom(m_store.createdOn);
    m_period->setPresetLabel(static_cast<int>(DatePreset::allTime), QStringLiteral("All"));

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(8, 8, 8, 8);
    column->setSpacing(8);
    auto *first = new QHBoxLayout;
    first->setSpacing(12);
    if (showBackButton) {
        m_back = new QToolButton(this);
        m_back->setObjectName(QStringLiteral("backButton"));
        m_back->setText(QStringLiteral("←"));
        m_back->setAutoRaise(true);
        m_back->setStyleSheet(QStringLiteral("QToolButton { font-size: 22px; }"));
        connect(m_back, &QToolButton::clicked, this, [this] { Navigator::closeScreen(this); });
        first->addWidget(m_back);
    }
    m_searchBox = new QLineEdit(this);
    m_searchBox->setObjectName(QStringLiteral("searchText"));
    m_searchBox->setFixedHeight(40);
    m_searchBox->addAction(lineIcon(LineIcon::search, QColor(0x61, 0x61, 0x61)), QLineEdit::LeadingPosition);
    // textChanged fires for every keystroke and also for changes made from code, so each typed
    // letter rebuilds the list, and the code that sets the text itself has to block the signal.
    connect(m_searchBox, &QLineEdit::textChanged, this, &TransactionHistoryHomeScreen::setQuery);
    first->addWidget(m_searchBox);
    first->addStretch(1);

    m_searchFieldBox = new QComboBox;
    m_searchFieldBox->setObjectName(QStringLiteral("searchFieldBox"));
    for (const auto &[label, value] : searchFields())
        m_searchFieldBox->addItem(label, value);
    // activated is sent only when the user picks an entry, not by setCurrentIndex, so
    // chooseSearchField can move the box without being called again.
    connect(m_searchFieldBox, &QComboBox::activated, this,
            [this](int index) { chooseSearchField(m_searchFieldBox->itemData(index).toString()); });
    auto *fieldDropDown = new DropDownWidget(m_searchFieldBox, QString(), std::nullopt, false, 40, this);
    fieldDropDown->setMinimumWidth(200);
    first->addWidget(fieldDropDown);

    auto *calendar = new QLabel(this);
    calendar->setObjectName(QStringLiteral("dateRangeIcon"));
    calendar->setPixmap(lineIcon(LineIcon::calendar, QColor(0x42, 0x42, 0x42)).pixmap(24, 24));
    first->addWidget(calendar);
    auto *presetDropDown = new DropDownWidget(m_period->box(), QString(), std::nullopt, false, 40, this);
    presetDropDown->setMinimumWidth(180);
    first->addWidget(presetDropDown);

    m_typeBox = new QComboBox;
    m_typeBox->setObjectName(QStringLiteral("typeBox"));
    for (const TypeEntry &entry : typeEntries())
        m_typeBox->addItem(entry.label, entry.index);
    // findData gives -1 for an unknown index, which would leave the box with nothing selected;
    // qMax turns that into the first row.
    m_typeBox->setCurrentIndex(qMax(0, m_typeBox->findData(m_typeIndex)));
    connect(m_typeBox, &QComboBox::activated, this,
            [this](int index) { chooseType(m_typeBox->itemData(index).toInt()); });
    auto *typeDropDown = new DropDownWidget(m_typeBox, QString(), std::nullopt, false, 40, this);
    typeDropDown->setMinimumWidth(220);
    first->addWidget(typeDropDown);

    m_download = new QToolButton(this);
    m_download->setObjectName(QStringLiteral("downloadReport"));
    m_download->setIcon(lineIcon(LineIcon::cloudUpload, getPrimaryColor()));
    m_download->setIconSize(QSize(28, 28));
    m_download->setAutoRaise(true);
    m_download->setToolTip(QStringLiteral("Download Report"));
    connect(m_download, &QToolButton::clicked, this, [this] { download(); });
    first->addWidget(m_download);
    column->addLayout(first);

    // Stays empty until redrawParties fills it at the end of the constructor.
    m_partyRow = new QHBoxLayout;
    m_partyRow->setSpacing(8);
    column->addLayout(m_partyRow);

    m_grid = new TransactionHistoryLogsScreen(*m_context, this);
    column->addWidget(m_grid, 1);

    // Connected only now because rebuild() needs the grid, which has just been made. The first
    // rebuild is then called by hand, once all the state and controls are in place.
    connect(m_period, &PeriodChoice::changed, this, &TransactionHistoryHomeScreen::rebuild);
    redrawParties();
    rebuild();
}

// The width follows the top-level window, not this widget, and never drops below 160: a window
// 1000 wide gives 200, while one 700 wide would give 140 and gets 160.
void TransactionHistoryHomeScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // A fifth of the window wide.
    m_searchBox->setFixedWidth(qMax(160, window()->width() / 5));
}

// Finds the control by position, so this list must name the parties in the order in which
// redrawParties adds them. An unknown name gives null. The pointer is good only until the next
// redraw, which replaces all four controls.
QWidget *TransactionHistoryHomeScreen::partyControl(const QString &party) const
{
    static const QStringList parties{QStringLiteral("customer"), QStringLiteral("supplier"), QStringLiteral("staff"),
                                     QStringLiteral("terminal")};
    const qsizetype at = parties.indexOf(party);
    return at >= 0 && at < m_partyControls.size() ? m_partyControls.at(at) : nullptr;
}

// Builds the whole row anew from the four optional records: a chip where one is set, a filter
// button where it is not. It only draws; callers follow it with rebuild() to refresh the list.
void TransactionHistoryHomeScreen::redrawParties()
{
    clearLayoutLater(m_partyRow);
    // Forgotten together with the layout's contents, so that partyControl cannot hand out a
    // control of the previous row.
    m_partyControls.clear();
    // The stretch comes first and pushes the controls to the right edge.
    m_partyRow->addStretch(1);
    QPointer<TransactionHistoryHomeScreen> self(this);
    const auto control = [this, self](const QString &party, const QString &filterText,
                                      const std::optional<QString> &name, const QString &image, bool withPicture) {
        QWidget *widget = nullptr;
        if (name) {
            // Deleting a chip calls the matching filter method with no record, which clears the
            // choice, draws the button again and rebuilds the list.
            widget = partyChip(*name, image, withPicture, party + QStringLiteral("Chip"), [self, party] {
                if (!self)
                    return;
                if (party == QLatin1String("customer"))
                    self->filterCustomer(std::nullopt);
                else if (party == QLatin1String("supplier"))
                    self->filterSupplier(std::nullopt);
                else if (party == QLatin1String("staff"))
                    self->filterStaff(std::nullopt);
                else
                    self->filterTerminal(std::nullopt);
            });
        } else {
            widget = partyButton(filterText, party + QStringLiteral("Filter"));
            connect(static_cast<QPushButton *>(widget), &QPushButton::clicked, this, [self, party] {
                if (self)
                    self->pick(party);
            });
        }
        widget->setParent(this);
        m_partyControls.append(widget);
        m_partyRow->addWidget(widget);
    };
    // The order of these four calls fixes the positions that partyControl looks up.
    control(QStringLiteral("customer"), QStringLiteral("Filter Customer"),
            m_customer
                ? std::optional<QString>(personName(m_customer->name, m_customer->firstName, m_customer->lastName))
                : std::nullopt,
            m_customer ? m_customer->image.value_or(QString()) : QString(), true);
    control(QStringLiteral("supplier"), QStringLiteral("Filter Supplier"),
            m_supplier ? std::optional<QString>(m_supplier->name) : std::nullopt,
            m_supplier ? m_supplier->image.value_or(QString()) : QString(), true);
    control(QStringLiteral("staff"), QStringLiteral("Filter Staff"),
            m_staff ? std::optional<QString>(m_staff->name) : std::nullopt,
            m_staff ? m_staff->image.value_or(QString()) : QString(), true);
    // A terminal is shown without a picture, hence the empty address and the false.
    control(QStringLiteral("terminal"), QStringLiteral("Filter Terminal"),
            m_terminal ? std::optional<QString>(m_terminal->name) : std::nullopt, QString(), false);
}

// The party name is taken by value: the coroutine waits on a dialog, and the button whose handler
// passed the name may be gone by the time it goes on.
QCoro::Task<void> TransactionHistoryHomeScreen::pick(QString party)
{
    QPointer<TransactionHistoryHomeScreen> self(this);
    const StoreModel store = m_store;
    try {
        if (party == QLatin1String("customer")) {
            std::optional<CustomerModel> picked = co_await CustomerSearchAlertDialog::pick(this, store);
            // The screen may have been closed while the dialog was open, so the guard is tested
            // before any member is touched. An empty result leaves the present filter as it was;
            // removing one is the work of the chip's delete mark.
            if (self && picked)
                filterCustomer(std::move(picked));
        } else if (party == QLatin1String("supplier")) {
            std::optional<SupplierModel> picked = co_await SupplierSearchAlertDialog::pick(this, store);
            if (self && picked)
                filterSupplier(std::move(picked));
        } else if (party == QLatin1String("staff")) {
            std::optional<StaffModel> picked = co_await StaffSearchAlertDialog::pick(this, store);
            if (self && picked)
                filterStaff(std::move(picked));
        } else {
            std::optional<TerminalModel> picked = co_await TerminalSearchAlertDialog::pick(this, store);
            if (self && picked)
                filterTerminal(std::move(picked));
        }
    } catch (const std::exception &error) {
        // A failure that arrives after the screen is gone is dropped without a message.
        if (self)
            toast(errorMessage(error));
    }
}

// Serves the box and callers in code alike. The box is set here too, which changes nothing after a
// user's pick and keeps it in step after a call from code.
void TransactionHistoryHomeScreen::chooseType(int index)
{
    m_typeIndex = index;
    m_typeBox->setCurrentIndex(qMax(0, m_typeBox->findData(index)));
    rebuild();
}

// A new search field starts the search afresh: the text and all four party filters are dropped,
// while type and period stay.
void TransactionHistoryHomeScreen::chooseSearchField(const QString &field)
{
    m_searchField = field;
    m_searchFieldBox->setCurrentIndex(qMax(0, m_searchFieldBox->findData(field)));
    m_query.clear();
    {
        // Unblocked, clear() would run setQuery and so rebuild the list once with the old party
        // filters, before the resets below and the final rebuild.
        const QSignalBlocker blocker(m_searchBox);
        m_searchBox->clear();
    }
    m_customer.reset();
    m_supplier.reset();
    m_staff.reset();
    m_terminal.reset();
    redrawParties();
    rebuild();
}

void TransactionHistoryHomeScreen::setQuery(const QString &query)
{
    m_query = query;
    // When the user types, the box already holds this text and is left alone, so the cursor does
    // not jump. A call from code fills the box with its signal blocked, which keeps it to a single
    // rebuild.
    if (m_searchBox->text() != query) {
        const QSignalBlocker blocker(m_searchBox);
        m_searchBox->setText(query);
    }
    rebuild();
}

// Passing no record removes the filter. The other three parties are untouched, so a customer and a
// supplier can be set at the same time.
void TransactionHistoryHomeScreen::filterCustomer(std::optional<CustomerModel> customer)
{
    m_customer = std::move(customer);
    redrawParties();
    rebuild();
}

void TransactionHistoryHomeScreen::filterSupplier(std::optional<SupplierModel> supplier)
{
    m_supplier = std::move(supplier);
    redrawParties();
    rebuild();
}

void TransactionHistoryHomeScreen::filterStaff(std::optional<StaffModel> staff)
{
    m_staff = std::move(staff);
    redrawParties();
    rebuild();
}

void TransactionHistoryHomeScreen::filterTerminal(std::optional<TerminalModel> terminal)
{
    m_terminal = std::move(terminal);
    redrawParties();
    rebuild();
}

// The one place where the state becomes a request. It always starts from fresh filters, so nothing
// of an earlier choice lingers, and a party that is not set goes in as an empty id.
void TransactionHistoryHomeScreen::rebuild()
{
    TransactionHistoryFilters filters;
    filters.store = m_store;
    filters.from = m_period->range().from;
    filters.to = m_period->range().to;
    filters.query = m_query;
    filters.searchField = m_searchField;
    filters.type = typeOf(m_typeIndex);
    filters.customerId = m_customer ? m_customer->id : QString();
    filters.supplierId = m_supplier ? m_supplier->id : QString();
    filters.staffId = m_staff ? m_staff->id : QString();
    filters.terminalId = m_terminal ? m_terminal->id : QString();
    m_grid->build(filters);
}

// The search text, the type and the party filters do not narrow the report. Store and range are
// copied before the wait and no member is used after it, so the screen may close while the
// download runs.
QCoro::Task<void> TransactionHistoryHomeScreen::download()
{
    const StoreModel store = m_store;
    const DateRange range = m_period->range();
    co_await api::downloadTransactionHistory(store, timeZoneNameForBackend(), range.from, range.to);
}

} // namespace pos
