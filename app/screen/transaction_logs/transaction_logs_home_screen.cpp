/*
 * Shows a search bar, a row of filters and one transaction log, and replaces the log whenever a
 * choice changes. A control's signal or a direct call to a choose or set method first stores the
 * choice in a member; redraw then creates a new log screen from currentKind and currentFilters. A
 * log is never altered in place. The party controls are rebuilt by _buildFilters, because a chosen
 * party turns a button into a chip, while the location and channel boxes live as long as the
 * screen and are moved in and out of the row. Eleven log types map to seven kinds, and five of
 * them are buybacks told apart by flags.
 */
#include "screen/transaction_logs/transaction_logs_home_screen.h"

#include "platform/platform_helpers.h"
#include "util/clock.h"
#include "util/date_presets.h"
#include "util/person_name.h"
#include "util/string_extensions.h"
#include "util/toast.h"
#include "widget/cart_action_buttons/cart_switch_button_holders.h"
#include "widget/clear_layout.h"
#include "widget/controls/drop_down_widget.h"
#include "widget/controls/line_icons.h"
#include "widget/controls/period_choice.h"
#include "widget/controls/terminal_background.h"
#include "widget/network_image.h"
#include "widget/pickers/search_alert_dialogs.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace pos {

namespace {

// Common height of the controls in both rows; the height of the scrolling rows is derived from it.
constexpr int kRowHeight = 40;

QDateTime local(qint64 ms)
{
    // Gives the instant in the machine's own time zone, so the day limits of a period are those
    // the user sees.
    return QDateTime::fromMSecsSinceEpoch(ms, Qt::LocalTime);
}

// A row of controls against the right edge that scrolls sideways when the window is too narrow.
QScrollArea *sidewaysRow(const QString &objectName, QHBoxLayout *&row, QWidget *parent)
{
    // Returns the scroll area and hands the inner layout back through `row`, to which the caller
    // adds its controls.
    auto *scroll = new QScrollArea(parent);
    scroll->setObjectName(objectName);
    scroll->setFrameShape(QFrame::NoFrame);
    // Lets the content grow to the width of the viewport. Without it the content would stay at its
    // smallest width and the stretch below would have no space to push the controls right.
    scroll->setWidgetResizable(true);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // That is 56 in all: a control of 40 with margins of 4 above and below takes 48, and 8 remain
    // for the horizontal scroll bar when it appears.
    scroll->setFixedHeight(kRowHeight + 16);
    // The page's own background shows through.
    scroll->viewport()->setAutoFillBackground(false);
    auto *content = new QWidget(scroll);
    content->setObjectName(objectName + QStringLiteral("Content"));
    content->setAutoFillBackground(false);
    row = new QHBoxLayout(content);
    row->setContentsMargins(12, 4, 12, 4);
    row->setSpacing(8);
    // Added before any control, so it takes up the free width on the left.
    row->addStretch(1);
    scroll->setWidget(content);
    return scroll;
}

QComboBox *choiceBox(const QString &objectName, const QList<QPair<QString, QVariant>> &items)
{
    // The box has no parent yet; it gets one when it is placed in a DropDownWidget. Handlers read
    // the value stored with an item, not its label, so labels can be reworded freely.
    auto *box = new QComboBox;
    box->setObjectName(objectName);
    for (const auto &[label, value] : items)
        box->addItem(label, value);
    return box;
}

QString titleCased(const QString &value)
{
    // For display only: the boxes keep the raw value as item data, and that is what goes into the
    // filters. "All" is passed through unchanged.
    return value == QLatin1String("All") ? value : convertCamelOrPascalToTitleCase(value);
}

} // namespace

TransactionLogsHomeScreen::TransactionLogsHomeScreen(StoreModel store, const ScreenContext &context, QWidget *parent)
    : QWidget(parent)
    , m_store(std::move(store))
    , m_context(&context)
{
    setObjectName(QStringLiteral("TransactionLogsHomeScreen"));
    setAttribute(Qt::WA_StyledBackground);
    followTerminalBackground(this, m_context->session);
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(0);

    // Prefers the clock supplied by the context and falls back to the system one. It is asked on
    // each call, so a period worked out later uses the time of that moment.
    const auto nowMs = [context = m_context] { return context->nowMs ? context->nowMs() : Clock::nowMs(); };

    QHBoxLayout *bar = nullptr;
    m_column->addWidget(sidewaysRow(QStringLiteral("logsBar"), bar, this));
    m_search = new QLineEdit;
    m_search->setObjectName(QStringLiteral("logsSearch"));
    m_search->setFixedSize(250, kRowHeight);
    m_search->setStyleSheet(
        QStringLiteral("QLineEdit { border: 1px solid #BDBDBD; border-radius: 0; padding: 0 6px; }"));
    m_search->addAction(lineIcon(LineIcon::search, QColor(0x75, 0x75, 0x75)), QLineEdit::TrailingPosition);
    // Runs for each edit, including changes made by code, and every run starts a new log with its
    // own request. That is why chooseSearchField blocks this signal while it clears the text.
    connect(m_search, &QLineEdit::textChanged, this, [this](const QString &text) {
        m_query = text;
        redraw();
    });
    bar->addWidget(m_search);

    m_searchFieldBox = choiceBox(QStringLiteral("searchFieldBox"),
                                 {{QStringLiteral("Product"), QStringLiteral("product")},
                                  {QStringLiteral("Invoice Number"), QStringLiteral("invoice")},
                                  {QStringLiteral("Invoice Return Number"), QStringLiteral("invoiceReturn")}});
    // The activated signal comes from a user's choice and not from setCurrentIndex, so
    // chooseSearchField can set the box without calling itself again. The other boxes rely on the
    // same rule.
    connect(m_searchFieldBox, &QComboBox::activated, this,
            [this](int index) { chooseSearchField(m_searchFieldBox->itemData(index).toString()); });
    bar->addWidget(new DropDownWidget(m_searchFieldBox, {}, std::nullopt, true, kRowHeight));

    m_periodControls = new QWidget;
    m_periodControls->setObjectName(QStringLiteral("periodControls"));
    auto *periodRow = new QHBoxLayout(m_periodControls);
    periodRow->setContentsMargins(0, 0, 0, 0);
    periodRow->setSpacing(6);
    auto *calendar = new QLabel(m_periodControls);
    calendar->setPixmap(lineIcon(LineIcon::calendar, QColor(0x42, 0x42, 0x42)).pixmap(20, 20));
    periodRow->addWidget(calendar);
    // The presets are listed in display order. The rename below works by position and relabels the
    // item at index 0, so reordering this list would rename a different one.
    m_period = new PeriodChoice({9, 0, 1, 2, 3, 4, 5, 6, 7, 8}, static_cast<int>(DatePreset::allTime), nowMs, this);
    // The logs' own word for the whole history.
    presetBox()->setItemText(0, QStringLiteral("All"));
    // Copied by hand the first time, because the handler for later changes is connected only after
    // this.
    m_from = local(m_period->range().from);
    m_to = local(m_period->range().to);
    connect(m_period, &PeriodChoice::changed, this, [this] {
        m_from = local(m_period->range().from);
        m_to = local(m_period->range().to);
        redraw();
    });
    periodRow->addWidget(new DropDownWidget(m_period->box(), {}, std::nullopt, true, kRowHeight, m_periodControls));
    bar->addWidget(m_periodControls);

    // The item data is the number of a log type, and handlers go by that number, so the entries
    // can be reordered without touching other code.
    m_logBox = choiceBox(QStringLiteral("logBox"), {{QStringLiteral("Sales"), sales},
                                                    {QStringLiteral("Service"), service},
                                                    {QStringLiteral("Sales Return"), salesReturn},
                                                    {QStringLiteral("Purchase"), purchase},
                                                    {QStringLiteral("Purchase Return"), purchaseReturn},
                                                    {QStringLiteral("All Buy Back"), allBuyBack},
                                                    {QStringLiteral("Active BuyBack"), activeBuyBack},
                                                    {QStringLiteral("Buy Back Expiring in 5 Days"), buyBackExpiring},
                                                    {QStringLiteral("Buy Back Expired"), buyBackExpired},
                                                    {QStringLiteral("Buy Back Cancelled"), buyBackCancelled},
                                                    {QStringLiteral("Sale Back (BuyBack Collected)"), saleBack}});
    connect(m_logBox, &QComboBox::activated, this,
            [this](int index) { chooseLogType(m_logBox->itemData(index).toInt()); });
    bar->addWidget(new DropDownWidget(m_logBox, {}, std::nullopt, true, kRowHeight));

    QHBoxLayout *filters = nullptr;
    QScrollArea *filterScroll = sidewaysRow(QStringLiteral("logsFilters"), filters, this);
    // The content widget and its layout are both kept: the scroll area stays, and _buildFilters
    // empties and refills the layout.
    m_filters = filterScroll->widget();
    m_filterRow = filters;
    m_column->addWidget(filterScroll);
    m_column->addSpacing(8);

    // Owned by the screen while no row shows them (the purchase and buyback logs).
    m_locationBox = new QComboBox(this);
    // A child widget without a layout would otherwise be drawn at the screen's top left corner.
    m_locationBox->hide();
    m_locationBox->setObjectName(QStringLiteral("locationBox"));
    m_locationBox->addItem(QStringLiteral("All"), QStringLiteral("All"));
    for (const QString &location : CartLocationSwitchButtonHolder::locations())
        m_locationBox->addItem(titleCased(location), location);
    connect(m_locationBox, &QComboBox::activated, this,
            [this](int index) { chooseLocation(m_locationBox->itemData(index).toString()); });
    m_channelBox = new QComboBox(this);
    m_channelBox->hide();
    m_channelBox->setObjectName(QStringLiteral("channelBox"));
    connect(m_channelBox, &QComboBox::activated, this,
            [this](int index) { chooseChannel(m_channelBox->itemData(index).toString()); });
    // Fills the box for the starting location; after this, chooseLocation refills it.
    fillChannels();

    // Both need the boxes, the rows and the period from above, so they come last. The first log
    // starts loading here.
    _buildFilters();
    _buildTransactionData();
}

QComboBox *TransactionLogsHomeScreen::presetBox() const
{
    return m_period->box();
}

int TransactionLogsHomeScreen::datePreset() const
{
    return m_period->preset();
}

bool TransactionLogsHomeScreen::hasSalesFilters(int logType)
{
    // One test for three things that have to agree: showing the location and channel boxes, hiding
    // the supplier control, and passing location and channel to the request. Sale back is not
    // included, although its lines are sales.
    return logType == sales || logType == service || logType == salesReturn;
}

bool TransactionLogsHomeScreen::showsDateControls() const
{
    // These three logs depend on the state of a buyback as of now, so a period makes no sense for
    // them. The same test makes currentFilters ignore the chosen period.
    return m_logType != activeBuyBack && m_logType != buyBackExpiring && m_logType != buyBackExpired;
}

QStringList TransactionLogsHomeScreen::channelsFor(const QString &location)
{
    // "All" comes first in either case, so index 0 can serve as the fallback. With channels x, y
    // at one location and y, z at another, choosing all locations gives All, x, y, z: each once,
    // in the order first met.
    QStringList channels{QStringLiteral("All")};
    if (location == QLatin1String("All")) {
        for (const QString &place : CartLocationSwitchButtonHolder::locations()) {
            for (const QString &channel : CartChannelSwitchButtonHolder::channelsFor(place)) {
                if (!channels.contains(channel))
                    channels.append(channel);
            }
        }
        return channels;
    }
    return channels + CartChannelSwitchButtonHolder::channelsFor(location);
}

void TransactionLogsHomeScreen::fillChannels()
{
    // Clearing and filling move the current index several times; signals are held back until the
    // right item is selected.
    const QSignalBlocker blocker(m_channelBox);
    m_channelBox->clear();
    for (const QString &channel : channelsFor(m_location))
        m_channelBox->addItem(titleCased(channel), channel);
    // A channel absent from the list gives -1, which becomes 0 and selects "All". Only the box
    // falls back that way; m_channel is not changed here, so a caller that changes the location
    // resets it first.
    m_channelBox->setCurrentIndex(qMax(0, m_channelBox->findData(m_channel)));
}

void TransactionLogsHomeScreen::chooseSearchField(const QString &field)
{
    // An empty field means the product search, the first entry of the box.
    m_searchField = field.isEmpty() ? QStringLiteral("product") : field;
    m_searchFieldBox->setCurrentIndex(qMax(0, m_searchFieldBox->findData(m_searchField)));
    // Another field starts a new search: no text and no party.
    m_customer.reset();
    m_supplier.reset();
    m_staff.reset();
    m_terminal.reset();
    m_query.clear();
    {
        // With the signal blocked the text handler does not run, so the query is cleared by hand
        // above. Otherwise the log would be built twice, with two requests.
        const QSignalBlocker blocker(m_search);
        m_search->clear();
    }
    // Needed as well as the redraw, since the chips of the parties just dropped have to turn back
    // into buttons.
    _buildFilters();
    redraw();
}

void TransactionLogsHomeScreen::chooseLogType(int type)
{
    // The query, customer, staff, terminal and period carry over to the new log. Location and
    // channel also stay in their members, so they apply again when the user returns to a sales
    // log.
    m_logType = type;
    m_logBox->setCurrentIndex(qMax(0, m_logBox->findData(type)));
    // The sales logs hide the supplier: a supplier they cannot show does not narrow them either.
    if (hasSalesFilters(type))
        m_supplier.reset();
    // The row differs by log type: a supplier control for some, location and channel for the
    // others.
    _buildFilters();
    redraw();
}

void TransactionLogsHomeScreen::choosePreset(int preset)
{
    // There is no redraw here: the changed signal of m_period updates the dates and redraws, just
    // as for a choice in the box.
    m_period->choose(preset);
}

void TransactionLogsHomeScreen::chooseLocation(const QString &location)
{
    m_location = location.isEmpty() ? QStringLiteral("All") : location;
    m_locationBox->setCurrentIndex(qMax(0, m_locationBox->findData(m_location)));
    // Each location has its own channels.
    m_channel = QStringLiteral("All");
    // Comes after the channel is reset, because fillChannels selects whatever m_channel holds. The
    // filter row needs no rebuild, as its boxes are kept.
    fillChannels();
    redraw();
}

void TransactionLogsHomeScreen::chooseChannel(const QString &channel)
{
    m_channel = channel.isEmpty() ? QStringLiteral("All") : channel;
    m_channelBox->setCurrentIndex(qMax(0, m_channelBox->findData(m_channel)));
    redraw();
}

void TransactionLogsHomeScreen::setCustomer(std::optional<CustomerModel> customer)
{
    // An empty value removes the filter, which is how a chip's delete button works. The row is
    // rebuilt so that the control changes between button and chip, and the log is then fetched
    // again. The other three party setters follow the same steps.
    m_customer = std::move(customer);
    _buildFilters();
    redraw();
}

void TransactionLogsHomeScreen::setSupplier(std::optional<SupplierModel> supplier)
{
    m_supplier = std::move(supplier);
    _buildFilters();
    redraw();
}

void TransactionLogsHomeScreen::setStaff(std::optional<StaffModel> staff)
{
    m_staff = std::move(staff);
    _buildFilters();
    redraw();
}

void TransactionLogsHomeScreen::setTerminal(std::optional<TerminalModel> terminal)
{
    m_terminal = std::move(terminal);
    _buildFilters();
    redraw();
}

// Opens a search dialog and passes the chosen record to the given setter. One template serves all
// four parties: the dialog type decides what is searched, and the member pointer decides where the
// result goes.
template<typename Dialog, typename Record>
QCoro::Task<void> TransactionLogsHomeScreen::pickInto(void (TransactionLogsHomeScreen::*set)(std::optional<Record>))
{
    // The screen can be destroyed while the dialog is open, and `this` must not be used after
    // that. The pointer turns null in that case and is tested after the wait.
    QPointer<TransactionLogsHomeScreen> self(this);
    try {
        std::optional<Record> chosen = co_await Dialog::pick(this, m_store);
        // A dialog closed without a choice leaves the present party as it was; it does not clear
        // it.
        if (!self || !chosen)
            co_return;
        (this->*set)(std::move(chosen));
    } catch (const std::exception &error) {
        // The click handlers do not wait for this task, so an error has to be dealt with here. It
        // is reported only while the screen still exists.
        if (self)
            handleError(error);
    }
}

QWidget *TransactionLogsHomeScreen::pickerControl(const QString &objectName, const QString &label,
                                                  const QString &chosen, const QString &image, bool withAvatar,
                                                  std::function<void()> pick, std::function<void()> clear)
{
    // Null, not merely empty, means that nothing is chosen. A party whose name is an empty string
    // still gets a chip, and so can still be removed.
    if (chosen.isNull()) {
        auto *button = new QPushButton(label);
        button->setObjectName(objectName);
        button->setFlat(true);
        button->setCursor(Qt::PointingHandCursor);
        button->setStyleSheet(QStringLiteral("QPushButton { color: %1; font-weight: 600; padding: 0 8px; }")
                                  .arg(getPrimaryColor().name()));
        connect(button, &QPushButton::clicked, this, std::move(pick));
        return button;
    }
    auto *chip = new QFrame;
    chip->setObjectName(objectName + QStringLiteral("Chip"));
    // The style is tied to the chip's object name, so the label and the button inside it do not
    // take on the grey background.
    chip->setStyleSheet(QStringLiteral("#%1 { background: #EEEEEE; border-radius: 14px; }").arg(chip->objectName()));
    auto *row = new QHBoxLayout(chip);
    row->setContentsMargins(6, 2, 4, 2);
    row->setSpacing(6);
    // The avatar is left out when the party has no picture, and for terminals, which pass false
    // here.
    if (withAvatar && !image.isEmpty()) {
        auto *avatar = new NetworkImage(chip);
        avatar->setImageSize(QSize(24, 24));
        avatar->setCircular(true);
        avatar->setAddress(image);
        row->addWidget(avatar);
    }
    auto *name = new QLabel(chosen, chip);
    name->setObjectName(QStringLiteral("chipName"));
    row->addWidget(name);
    auto *remove = new QToolButton(chip);
    remove->setObjectName(QStringLiteral("chipDelete"));
    remove->setText(QStringLiteral("✕"));
    remove->setAutoRaise(true);
    remove->setCursor(Qt::PointingHandCursor);
    connect(remove, &QToolButton::clicked, this, std::move(clear));
    row->addWidget(remove);
    return chip;
}

void TransactionLogsHomeScreen::_buildFilters()
{
    // The location and channel boxes stay; the party controls are made anew.
    m_locationBox->setParent(this);
    // Both boxes move back to the screen before the row is cleared. A widget deletes its children,
    // so a box left inside an old DropDownWidget would be destroyed along with it.
    m_channelBox->setParent(this);
    m_locationBox->hide();
    m_channelBox->hide();
    // This can run inside the click of a chip that sits in this very row. Deleting that chip at
    // once would destroy the sender while its signal is still being handled.
    clearLayoutLater(m_filterRow);
    // The layout starts over, so the stretch goes in again ahead of the controls to hold them at
    // the right edge.
    m_filterRow->addStretch(1);
    const auto imageOf = [](const std::optional<QString> &image) { return image.value_or(QString()); };
    // The handlers below hold this pointer instead of `this` and do nothing once the screen is
    // gone.
    QPointer<TransactionLogsHomeScreen> self(this);
    m_filterRow->addWidget(pickerControl(
        QStringLiteral("selectTerminal"), QStringLiteral("Select Terminal"), m_terminal ? m_terminal->name : QString(),
        QString(), false,
        [self] {
            if (self)
                self->pickInto<TerminalSearchAlertDialog, TerminalModel>(&TransactionLogsHomeScreen::setTerminal);
        },
        [self] {
            if (self)
                self->setTerminal(std::nullopt);
        }));
    m_filterRow->addWidget(pickerControl(
        QStringLiteral("selectStaff"), QStringLiteral("Select Staff"), m_staff ? m_staff->name : QString(),
        m_staff ? imageOf(m_staff->image) : QString(), true,
        [self] {
            if (self)
                self->pickInto<StaffSearchAlertDialog, StaffModel>(&TransactionLogsHomeScreen::setStaff);
        },
        [self] {
            if (self)
                self->setStaff(std::nullopt);
        }));
    m_filterRow->addWidget(pickerControl(
        QStringLiteral("selectCustomer"), QStringLiteral("Select Customer"),
        m_customer ? personName(m_customer->name, m_customer->firstName, m_customer->lastName) : QString(),
        m_customer ? imageOf(m_customer->image) : QString(), true,
        [self] {
            if (self)
                self->pickInto<CustomerSearchAlertDialog, CustomerModel>(&TransactionLogsHomeScreen::setCustomer);
        },
        [self] {
            if (self)
                self->setCustomer(std::nullopt);
        }));
    // The remaining logs offer a supplier and end here, which leaves the location and channel
    // boxes hidden under the screen.
    if (!hasSalesFilters(m_logType)) {
        m_filterRow->addWidget(pickerControl(
            QStringLiteral("selectSupplier"), QStringLiteral("Select Supplier"),
            m_supplier ? m_supplier->name : QString(), m_supplier ? imageOf(m_supplier->image) : QString(), true,
            [self] {
                if (self)
                    self->pickInto<SupplierSearchAlertDialog, SupplierModel>(&TransactionLogsHomeScreen::setSupplier);
            },
            [self] {
                if (self)
                    self->setSupplier(std::nullopt);
            }));
        return;
    }
    const auto caption = [](const QString &text) {
        auto *label = new QLabel(text);
        QFont font = label->font();
        font.setPixelSize(15);
        label->setFont(font);
        return label;
    };
    m_filterRow->addWidget(caption(QStringLiteral("Location")));
    // The wrapper is new each time, while the box inside keeps its items, its selection and its
    // connection.
    m_filterRow->addWidget(new DropDownWidget(m_locationBox, {}, std::nullopt, true, kRowHeight));
    m_filterRow->addWidget(caption(QStringLiteral("Channel")));
    m_filterRow->addWidget(new DropDownWidget(m_channelBox, {}, std::nullopt, true, kRowHeight));
    // Taken out of the row they were in, which hid them.
    m_locationBox->show();
    m_channelBox->show();
}

TransactionLogKind TransactionLogsHomeScreen::currentKind() const
{
    // The five buyback types share one kind, with the same columns and list; currentFilters adds
    // the flag that tells them apart. The default covers sales itself and any unknown number.
    switch (m_logType) {
    case service:
        return TransactionLogKind::service;
    case salesReturn:
        return TransactionLogKind::salesReturn;
    case saleBack:
        return TransactionLogKind::saleBack;
    case purchase:
        return TransactionLogKind::purchase;
    case purchaseReturn:
        return TransactionLogKind::purchaseReturn;
    case allBuyBack:
    case activeBuyBack:
    case buyBackExpiring:
    case buyBackExpired:
    case buyBackCancelled:
        return TransactionLogKind::buyBack;
    default:
        return TransactionLogKind::sales;
    }
}

TransactionLogFilters TransactionLogsHomeScreen::currentFilters() const
{
    // Returns a snapshot. The log keeps its own copy, so later choices reach the user only through
    // a new log.
    TransactionLogFilters filters;
    filters.store = m_store;
    filters.from = m_from;
    filters.to = m_to;
    if (!showsDateControls()) {
        // A period the user cannot see does not narrow the log: these logs cover the whole history.
        const qint64 now = m_context->nowMs ? m_context->nowMs() : Clock::nowMs();
        const DateRange all = *datePresetRange(static_cast<int>(DatePreset::allTime), now);
        // Only the filters are widened; m_from and m_to keep the user's period, which applies
        // again when a log with date controls is chosen.
        filters.from = local(all.from);
        filters.to = local(all.to);
    }
    filters.query = m_query;
    filters.searchField = m_searchField;
    // The values are matched by position, so this order has to follow the order of the fields in
    // api::LogParties.
    filters.parties = {m_customer, m_supplier, m_staff, m_terminal};
    // For the other logs both fields keep their default of "All".
    if (hasSalesFilters(m_logType)) {
        filters.location = m_location;
        filters.channel = m_channel;
    }
    // At most one flag is set, and none for all buybacks. The expiring and expired flags also
    // change the serial numbers shown, since those logs list the units still pledged.
    switch (m_logType) {
    case activeBuyBack:
        filters.buyBack.buyBackActive = true;
        break;
    case buyBackExpiring:
        filters.buyBack.buyBackExpiring = true;
        // The label in the log box names the same 5 days, so the two have to change together.
        filters.buyBack.buyBackExpiringIn = 5;
        break;
    case buyBackExpired:
        filters.buyBack.buyBackExpired = true;
        break;
    case buyBackCancelled:
        filters.buyBack.buyBackCancelled = true;
        break;
    default:
        break;
    }
    return filters;
}

void TransactionLogsHomeScreen::_buildTransactionData()
{
    if (m_log) {
        // The old log is hidden at once because deleteLater waits for the event loop, and until
        // then it would still be visible beside the new one. Deferred deletion also covers a
        // redraw started from within the old log.
        m_column->removeWidget(m_log);
        m_log->hide();
        m_log->deleteLater();
    }
    // The constructor starts fetching page 0. Earlier logs are not kept, so going back to one
    // loads it again.
    m_log = new TransactionLogsScreen(currentKind(), currentFilters(), *m_context, this);
    // The stretch of 1 gives the log all the height that the two rows leave over.
    m_column->addWidget(m_log, 1);
}

void TransactionLogsHomeScreen::redraw()
{
    // Updates the visibility of the period and the log, but not the filter row. Methods that
    // change a party or the log type call _buildFilters before this.
    m_periodControls->setVisible(showsDateControls());
    _buildTransactionData();
}

} // namespace pos
