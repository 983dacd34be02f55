/*
 * Shows a store's staff as a searchable, sortable, paged grid with buttons to add, edit and delete
 * members. StaffScreen holds the query; each change to it goes through rebuild() to
 * StaffDataGridTable::build(), which loads page 0 and creates a StaffsDataGridSource from the
 * reply. The source turns records into rows, fetches further pages and makes the action buttons.
 * After a change, the grid is loaded again instead of being patched. The forms and requests finish
 * later, so the callbacks that can outlive a widget hold it through QPointer.
 */
#include "screen/staff/staff_screen.h"

#include "platform/platform_helpers.h"
#include "route/navigator.h"
#include "screen/staff/staff_form_screens.h"
#include "util/api/business_api.h"
#include "widget/controls/drop_down_widget.h"
#include "widget/controls/line_icons.h"
#include "widget/controls/page_top_bar.h"
#include "widget/controls/terminal_background.h"
#include "widget/openers/screen_openers.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "model/json.h"

namespace pos {

namespace {

const QColor kRed(0xF4, 0x43, 0x36);
// Window widths up to the tablet band's end show the add button as its icon.
constexpr int kTabletMax = 991;
constexpr int kRowHeight = 70;

// Shared by the first load and by the later pages, so all pages are asked for with the same store,
// search and order.
QCoro::Task<ApiResponse> fetchStaff(int page, const PartyListQuery &query)
{
    return api::getStaff(page, query.store.id, query.query, query.orderBy, query.sortBy);
}

// Falls back when the index is negative or the entry has no data. In the order box, index 1 gives
// createdOn, while index -1 gives the fallback name.
QString choiceOr(const QComboBox *box, int index, const QString &fallback)
{
    const QString value = index >= 0 ? box->itemData(index).toString() : QString();
    return value.isEmpty() ? fallback : value;
}

} // namespace

// Callable without a button object: the grid source uses it when a plain dashboard cell is to open
// the page.
void StaffViewDashboardButton::press(QWidget *view, const StaffModel &staff, const StoreModel &store,
                                     const ScreenContext &services)
{
    Navigator::openScreen(view, staffDashboardPage(services, staff, store));
}

StaffActionButtons::StaffActionButtons(StaffModel staff, StoreModel store, std::function<void()> refresh,
                                       const ScreenContext &services, QWidget *parent)
    : QWidget(parent)
    , m_staff(std::move(staff))
    , m_store(std::move(store))
    , m_refresh(std::move(refresh))
    , m_services(&services)
{
    setObjectName(QStringLiteral("StaffActionButtons"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(6, 0, 6, 0);
    row->setSpacing(6);
    m_update = partyIconButton(QStringLiteral("updateStaff"), partyEditIcon(getPrimaryColor()),
                               QStringLiteral("Update"), this);
    connect(m_update, &QToolButton::clicked, this, [this] { edit(); });
    row->addWidget(m_update);
    // Every member may be deleted; only the backend's answer decides.
    m_delete = partyIconButton(QStringLiteral("deleteStaff"), partyDeleteIcon(kRed), QStringLiteral("Delete"), this);
    // The id is copied into the delete request, so the request does not depend on this widget,
    // whose row may be gone by then.
    const QString id = m_staff.id;
    // The action receives the same refresh callback as the edit page, so both changes reload the
    // grid in the same way.
    m_deleteAction = new PartyDeleteAction(
        this, QStringLiteral("staff"), QStringLiteral("Are you sure you want to delete this staff ?"),
        QStringLiteral("Staff Deleted Successfully"), [id] { return api::deleteStaff(id); }, m_refresh);
    connect(m_delete, &QToolButton::clicked, m_deleteAction, &PartyDeleteAction::open);
    row->addWidget(m_delete);
}

CustomAlertDialog *StaffActionButtons::dialog() const
{
    return m_deleteAction->dialog();
}

bool StaffActionButtons::isDeleting() const
{
    return m_deleteAction->isDeleting();
}

QCoro::Task<void> StaffActionButtons::edit()
{
    // The page gets its own copy of the record, so typing in the form leaves the row untouched;
    // new values appear through the refresh callback.
    return openPartyEdit(this, new EditStaffScreen(m_store, m_staff, *m_services), m_refresh);
}

StaffsDataGridSource::StaffsDataGridSource(QList<StaffModel> staffs, PartyListQuery query, QWidget *context,
                                           const ScreenContext &services, std::function<void()> refresh,
                                           QObject *parent)
    : PartyGridSource<StaffModel>(gridColumns(), std::move(query), QString(), context, services, std::move(refresh))
{
    setParent(parent);
    // The rows must be built before keep(), which takes the list by move and leaves nothing
    // dependable to read. The kept records are what staff(row) later returns for a row.
    QList<GridRow> rows = buildPaginatedDataGridRows(staffs);
    keep(std::move(staffs));
    setFirstPage(std::move(rows));
}

QList<GridColumn> StaffsDataGridSource::gridColumns()
{
    const Qt::Alignment centred = Qt::AlignCenter;
    // The order must match the cells in buildPaginatedDataGridRows(), which are matched by
    // position. A column added here needs a cell at the same place there, eleven of each at
    // present.
    return {
        {QStringLiteral("image"), QString(), 49, 70, centred},
        {QStringLiteral("firstName"), QStringLiteral("First Name")},
        {QStringLiteral("lastName"), QStringLiteral("Last Name")},
        {QStringLiteral("role"), QStringLiteral("Role")},
        {QStringLiteral("phone"), QStringLiteral("Phone")},
        {QStringLiteral("email"), QStringLiteral("Email")},
        {QStringLiteral("dashboard"), QStringLiteral("Dashboard")},
        {QStringLiteral("actions"), QStringLiteral("Actions"), 160, 0, centred, true},
        {QStringLiteral("lastSeenOn"), QStringLiteral("Last Seen On")},
        {QStringLiteral("createdOn"), QStringLiteral("Created On")},
        {QStringLiteral("updatedOn"), QStringLiteral("Updated On")},
    };
}

QList<GridRow> StaffsDataGridSource::buildPaginatedDataGridRows(const QList<StaffModel> &staffs) const
{
    QList<GridRow> rows;
    rows.reserve(staffs.size());
    // Optional fields become empty text, except the last visit: a member without one shows the
    // creation date in that column.
    for (const StaffModel &staff : staffs) {
        // The PIN-password never goes into a cell.
        QStringList cells{staff.image.value_or(QString()),
                          staff.firstName,
                          staff.lastName,
                          staff.role.toUpper(),
                          staff.phone.value_or(QString()),
                          staff.email,
                          QStringLiteral("View Dashboard"),
                          QString(),
                          partyListDateText(staff.lastSeenOn.value_or(staff.createdOn)),
                          partyListDateText(staff.createdOn),
                          partyListDateText(staff.updatedOn)};
        // The row carries the member's id beside its cells. The actions cell stays empty because
        // cellWidget() supplies its buttons.
        rows.append({staff.id, std::move(cells)});
    }
    return rows;
}

QWidget *StaffsDataGridSource::cellWidget(int row, const QString &key, QWidget *parent)
{
    // Only the actions column gets a widget; null leaves the other cells as text. The range is
    // tested before staff(row) is read.
    if (key != QLatin1String("actions") || row < 0 || row >= rowCount())
        return nullptr;
    return new StaffActionButtons(staff(row), m_query.store, m_refresh, *m_services, parent);
}

QCoro::Task<ApiResponse> StaffsDataGridSource::fetchPage(int page)
{
    return fetchStaff(page, m_query);
}

PagedGridSource::Page StaffsDataGridSource::readPage(const JsonValue &data)
{
    StaffsModel page = StaffsModel::fromJson(data.get());
    // As in the constructor, the rows are made before the records are moved into keep().
    QList<GridRow> rows = buildPaginatedDataGridRows(page.staffs);
    keep(std::move(page.staffs));
    return {std::move(rows), page.page};
}

void StaffsDataGridSource::openDashboard(const StaffModel &staff)
{
    // The context is the widget the page is opened from; without it there is nothing to open from,
    // so the call does nothing.
    if (m_context)
        StaffViewDashboardButton::press(m_context, staff, m_query.store, *m_services);
}

StaffDataGridTable::StaffDataGridTable(const ScreenContext &services, QWidget *parent)
    : PagedGridHolder(parent)
    , m_services(&services)
{
    setObjectName(QStringLiteral("StaffDataGridTable"));
    // The rows of each new grid: 70 high, parted by lines only.
    connect(this, &PagedGridHolder::settled, this, [this] {
        // Loading can settle without a grid, for example when the list is empty, and then there is
        // no table to style.
        if (!grid())
            return;
        PagedGridTable *table = grid()->table();
        table->setRowLinesOnly(true);
        table->verticalHeader()->setDefaultSectionSize(kRowHeight);
        // The minimum equals the default height, so a row cannot be made lower than 70 pixels.
        table->verticalHeader()->setMinimumSectionSize(kRowHeight);
    });
}

StaffsDataGridSource *StaffDataGridTable::source() const
{
    // Null while there is no grid, and also when the grid's source is of another type.
    return grid() ? qobject_cast<StaffsDataGridSource *>(grid()->source()) : nullptr;
}

void StaffDataGridTable::build(const PartyListQuery &query)
{
    // The query is stored before loading so that refresh() can repeat it. When refresh() is the
    // caller, the argument is m_query itself and this is a harmless self-assignment.
    m_query = query;
    QPointer<StaffDataGridTable> self(this);
    // The button repeats the search text: after a search for abc it reads Create Staff "abc".
    setEmptyButton(QStringLiteral("staffEmpty"), QStringLiteral("Create Staff \"%1\"").arg(query.query),
                   [self](QWidget *holder) {
                       if (self)
                           self->createFromEmpty(holder);
                   });
    const ScreenContext *services = m_services;
    load([query] { return fetchStaff(0, query); },
         [self, query, services](const JsonValue &data) -> PagedGridSource * {
             StaffsModel page = StaffsModel::fromJson(data.get());
             // A null result means no grid is made. It covers an empty list and also a reply that
             // arrives after the table has been destroyed.
             if (page.staffs.isEmpty() || !self)
                 return nullptr;
             QPointer<StaffDataGridTable> table = self;
             // The records are moved into the source, and its refresh callback holds only a
             // guarded pointer, so a late call after the table is gone does nothing.
             return new StaffsDataGridSource(std::move(page.staffs), query, self, *services, [table] {
                 if (table)
                     table->refresh();
             });
         });
}

void StaffDataGridTable::refresh()
{
    // Starts again at page 0, with the search and order of the last build.
    build(m_query);
}

QCoro::Task<void> StaffDataGridTable::createFromEmpty(QWidget *holder)
{
    QPointer<StaffDataGridTable> self(this);
    const QVariant created = co_await Navigator::openScreen(holder, new AddStaffScreen(m_query.store, *m_services));
    // The table may be destroyed while the form is open, so self is tested before any member is
    // used. Only a form that closed with true causes a reload.
    if (self && created.toBool())
        refresh();
}

StaffScreen::StaffScreen(StoreModel store, const ScreenContext &services, QWidget *parent)
    : QWidget(parent)
    , m_services(&services)
{
    // The store must be in the query before the first rebuild(), as its id is sent with each
    // request.
    m_query.store = std::move(store);
    setObjectName(QStringLiteral("StaffScreen"));
    // A QWidget subclass paints a style sheet background only with this attribute set.
    setAttribute(Qt::WA_StyledBackground);
    followTerminalBackground(this, m_services->session);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto *bar = new QFrame(this);
    bar->setObjectName(QStringLiteral("staffListBar"));
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(16, 10, 16, 10);
    row->setSpacing(10);
    auto *title = new QLabel(QStringLiteral("Staff"), bar);
    title->setObjectName(QStringLiteral("staffListTitle"));
    QFont font = title->font();
    font.setBold(true);
    font.setPixelSize(20);
    title->setFont(font);
    row->addWidget(title, 1);

    m_search = new QLineEdit(bar);
    m_search->setObjectName(QStringLiteral("staffSearch"));
    m_search->setPlaceholderText(QStringLiteral("Search Staff"));
    m_search->setFixedHeight(40);
    m_search->addAction(lineIcon(LineIcon::search, QColor(0x75, 0x75, 0x75)), QLineEdit::TrailingPosition);
    // Each change searches at once.
    connect(m_search, &QLineEdit::textChanged, this, [this](const QString &text) {
        // Runs for each typed character and also when the field is cleared, which sends an empty
        // search.
        m_query.query = text;
        rebuild();
    });
    row->addWidget(m_search);

    // The boxes start on the values already in the query, so the first load matches what they
    // show.
    m_orderBox = makeChoiceBox(
        QStringLiteral("orderBox"),
        {{QStringLiteral("Name"), QStringLiteral("name")}, {QStringLiteral("Created on"), QStringLiteral("createdOn")}},
        m_query.orderBy);
    // The activated signal comes only from a user's choice, so selecting an entry from code does
    // not reload the list.
    connect(m_orderBox, &QComboBox::activated, this, [this](int index) {
        m_query.orderBy = choiceOr(m_orderBox, index, QStringLiteral("name"));
        rebuild();
    });
    row->addWidget(new DropDownWidget(m_orderBox, {}, std::nullopt, true, 40, bar));
    m_directionBox = makeChoiceBox(
        QStringLiteral("directionBox"),
        {{QStringLiteral("Ascending"), QStringLiteral("asc")}, {QStringLiteral("Descending"), QStringLiteral("desc")}},
        m_query.sortBy);
    connect(m_directionBox, &QComboBox::activated, this, [this](int index) {
        m_query.sortBy = choiceOr(m_directionBox, index, QStringLiteral("asc"));
        rebuild();
    });
    row->addWidget(new DropDownWidget(m_directionBox, {}, std::nullopt, true, 40, bar));

    m_addButton = new QPushButton(bar);
    m_addButton->setObjectName(QStringLiteral("addStaff"));
    m_addButton->setToolTip(QStringLiteral("Add Staff"));
    m_addButton->setCursor(Qt::PointingHandCursor);
    m_addButton->setFixedHeight(40);
    connect(m_addButton, &QPushButton::clicked, this, [this] { create(); });
    row->addWidget(m_addButton);
    layout->addWidget(bar);

    m_grid = new StaffDataGridTable(*m_services, this);
    layout->addWidget(m_grid, 1);
    // Must come after the grid is created, since rebuild() uses it unchecked. For the same reason
    // nothing earlier in the constructor may change the search text.
    rebuild();
}

void StaffScreen::rebuild()
{
    m_grid->build(m_query);
}

QCoro::Task<void> StaffScreen::create()
{
    QPointer<StaffScreen> self(this);
    const QVariant created = co_await Navigator::openScreen(this, new AddStaffScreen(m_query.store, *m_services));
    // The screen can be closed while the form is open; the guarded pointer then stops the reload.
    // The search and order stay as they were.
    if (self && created.toBool())
        rebuild();
}

// Also gives the add button its first text, icon and style, which the constructor leaves out. Qt
// sends a resize event before a widget is first shown, so the button is complete by then.
void StaffScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const int width = window()->width();
    // Three tenths of the window, but at least 120 pixels: a window of 1000 gives 300, while one
    // of 300 would give 90 and is raised to 120.
    m_search->setFixedWidth(qMax(120, width * 3 / 10));
    // The width of the whole window decides, not that of this screen: 991 is still narrow, 992
    // shows the text.
    const bool narrow = width <= kTabletMax;
    m_addButton->setText(narrow ? QString() : QStringLiteral("Add Staff"));
    m_addButton->setIcon(lineIcon(LineIcon::runner, narrow ? getPrimaryColor() : QColor(Qt::white)));
    m_addButton->setStyleSheet(narrow ? QStringLiteral("QPushButton { border: none; }")
                                      : QStringLiteral("QPushButton { background: %1; color: white; border-radius: 6px;"
                                                       " padding: 0 14px; font-weight: bold; }")
                                            .arg(getPrimaryColor().name()));
}

} // namespace pos
