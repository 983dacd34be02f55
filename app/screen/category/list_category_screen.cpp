/*
 * Builds the category list and its paged grid. The screen holds one CategoryListQuery; the search
 * field, order box and direction box change it and call rebuild(), which hands it to
 * CategoryDataGridTable::build(). That loads page 0 and, when there are rows, makes a
 * CategoriesDataGridSource, which fetches further pages with the same query. Clicks on a row
 * arrive in activate(), which opens the picture, the dashboard or the edit page. A saved edit
 * comes back through the refresh callback, which runs build() again with the table's last query.
 */
#include "screen/category/list_category_screen.h"

#include "model/json_read.h"
#include "platform/platform_helpers.h"
#include "route/navigator.h"
#include "screen/category/category_dashboard_screen.h"
#include "screen/category/category_form_screens.h"
#include "util/api/product_api.h"
#include "util/date_presets.h"
#include "util/toast.h"
#include "widget/controls/drop_down_widget.h"
#include "widget/controls/fixed_size_network_image.h"
#include "widget/controls/list_page_bar.h"
#include "widget/controls/picture_viewer.h"
#include "widget/controls/suggestion_field.h"
#include "widget/drawn_icon.h"
#include "widget/network_image.h"
#include "widget/responsive_breakpoints.h"

#include <QComboBox>
#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QLoggingCategory>
#include <QPainter>
#include <QPolygonF>
#include <QPushButton>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

#include "model/json.h"
#include "util/logging.h"

Q_LOGGING_CATEGORY(lcCategories, "pos.category.list")

namespace pos {

namespace {

constexpr int kPictureSide = 32;

const QString kDashboard = QStringLiteral("View Dashboard");
const QString kUpdate = QStringLiteral("Update");

// Positions of the first four entries of columns(). cellData() and headerData() compare against
// them, so a change of the column order must be made in both places.
enum Column { imageColumn, nameColumn, dashboardColumn, updateColumn };

} // namespace

CategoriesDataGridSource::CategoriesDataGridSource(CategoryListQuery query, QList<CategoryModel> categories,
                                                   QWidget *context, const ScreenContext &services,
                                                   std::function<void()> refresh, QObject *parent)
    : KeyedPagedGridSource(columns(), parent)
    , m_query(std::move(query))
    , m_context(context)
    , m_services(&services)
    , m_refresh(std::move(refresh))
{
    // Hands over the models along with the rows built from them, as readPage() does for later
    // pages. cellData() and activate() look the model up again by row through category(), so both
    // lists must have the same order.
    keep(categories);
    setFirstPage(buildPaginatedDataGridRows(categories));
}

QList<GridColumn> CategoriesDataGridSource::columns()
{
    const Qt::Alignment centred = Qt::AlignCenter;
    // The first text of an entry is the column's name; activate() tests for "image", "dashboard"
    // and "update", so renaming one of these here would make its clicks do nothing.
    return {
        {QStringLiteral("image"), QString(), 49, 70, centred},
        {QStringLiteral("name"), QStringLiteral("Name"), 40, 160},
        {QStringLiteral("dashboard"), QStringLiteral("Dashboard"), 40, 160, centred},
        {QStringLiteral("update"), QStringLiteral("Update"), 40, 160, centred},
        {QStringLiteral("createdDate"), QStringLiteral("Created Date"), 40, 160},
        {QStringLiteral("createdTime"), QStringLiteral("Created Time"), 40, 160},
        {QStringLiteral("updatedDate"), QStringLiteral("Updated Date"), 40, 160},
        {QStringLiteral("updatedTime"), QStringLiteral("Updated Time"), 40, 160},
        {QStringLiteral("id"), QStringLiteral("ID"), 40, 160},
    };
}

QList<GridRow> CategoriesDataGridSource::buildPaginatedDataGridRows(const QList<CategoryModel> &categories)
{
    QList<GridRow> rows;
    rows.reserve(categories.size());
    for (const CategoryModel &category : categories) {
        // The category's id is the row's key and also its last cell. The cells follow the order of
        // columns(), so a new column needs an entry in both lists.
        rows.append({category.id,
                     {category.image, category.name, kDashboard, kUpdate, longDateText(category.createdOn),
                      shortTimeText(category.createdOn), longDateText(category.updatedOn),
                      shortTimeText(category.updatedOn), category.id}});
    }
    return rows;
}

// Repeats the store, search text and order with which build() fetched page 0, so that later pages
// continue the same result. A filter setting changed here must be changed there too, or the pages
// would come from different lists.
QCoro::Task<ApiResponse> CategoriesDataGridSource::fetchPage(int page)
{
    api::CategoryFilter filter;
    filter.orderBy = m_query.orderBy;
    filter.sortBy = m_query.sortBy;
    filter.disableFuzzy = true;
    return api::getCategory(page, m_query.search, m_query.store.id, filter);
}

PagedGridSource::Page CategoriesDataGridSource::readPage(const JsonValue &data)
{
    const CategoriesModel page = CategoriesModel::fromJson(data.get());
    keep(page.categories);
    // The page number is the one named in the reply, not the one that was asked for.
    return {buildPaginatedDataGridRows(page.categories), read::required<int>(data.get(), "page")};
}

QVariant CategoriesDataGridSource::picture(int row) const
{
    return cellPicture(category(row).image, kPictureSide);
}

QVariant CategoriesDataGridSource::cellData(int row, int column, int role) const
{
    // The cell's own value is the text of category.image. Display and tooltip are blanked so that
    // this text does not appear beside or over the picture, and roles not named here get an empty
    // value without asking the base class.
    if (column == imageColumn) {
        if (role == Qt::DecorationRole)
            return picture(row);
        // A category without a picture is not clickable, which matches the test in activate().
        if (role == ClickableRole)
            return !category(row).image.isEmpty();
        if (role == Qt::DisplayRole || role == Qt::ToolTipRole)
            return QString();
        if (role == Qt::TextAlignmentRole)
            return QVariant::fromValue(Qt::Alignment(Qt::AlignCenter));
        return {};
    }
    // Only the button flag and the alignment are set here. Other roles go on to the base class,
    // including the display role for the labels "View Dashboard" and "Update" that the row
    // carries.
    if (column == dashboardColumn || column == updateColumn) {
        if (role == ButtonRole)
            return true;
        if (role == Qt::TextAlignmentRole)
            return QVariant::fromValue(Qt::Alignment(Qt::AlignCenter));
    }
    return PagedGridSource::cellData(row, column, role);
}

QVariant CategoriesDataGridSource::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && section == imageColumn && role == Qt::DecorationRole) {
        // Drawn on the first request and then shared by all grid sources, since each rebuild with
        // rows makes a new source. The shapes are a frame, a small circle and a zigzag line.
        static const QIcon picture = drawnIcon(
            [](QPainter *painter, const QColor &) {
                painter->drawRoundedRect(QRectF(3, 5, 18, 14), 2, 2);
                painter->drawEllipse(QPointF(8.5, 9.5), 1.5, 1.5);
                painter->drawPolyline(
                    QPolygonF({QPointF(4, 18), QPointF(10, 12), QPointF(14, 16), QPointF(16, 14), QPointF(20, 18)}));
            },
            Qt::white, DesignBoxFit::centredSquare);
        return picture;
    }
    return PagedGridSource::headerData(section, orientation, role);
}

void CategoriesDataGridSource::activate(int row, const QString &key)
{
    // The context is a guarded pointer and turns null when its widget is destroyed; without that
    // widget there is nowhere to open a page, so the click is dropped. A row outside the current
    // range is dropped too.
    if (row < 0 || row >= rowCount() || !m_context)
        return;
    // Taken as a copy, so the work below does not depend on the row staying in this source.
    const CategoryModel category = this->category(row);
    if (key == QLatin1String("image")) {
        if (!category.image.isEmpty())
            PictureViewer::open(category.image, m_context);
    } else if (key == QLatin1String("dashboard")) {
        // The dashboard gets the refresh callback itself because its result is not awaited here.
        // The edit page works the other way round: it returns whether it saved, and openEditPage()
        // then calls the callback.
        Navigator::openScreen(m_context, new CategoryDashboardScreen(category, m_query.store, m_refresh, *m_services));
    } else if (key == QLatin1String("update")) {
        UpdateCategoryActionButton(m_query.store, category, m_refresh).press(m_context, m_services);
    }
}

UpdateCategoryActionButton::UpdateCategoryActionButton(StoreModel store, CategoryModel category,
                                                       std::function<void()> refresh)
    : m_store(std::move(store))
    , m_category(std::move(category))
    , m_refresh(std::move(refresh))
{
}

namespace {

// A free coroutine with the store, category and callback taken by value, so its frame owns them
// while the page is open. activate() calls press() on a temporary button that is gone as soon as
// the statement ends; a member coroutine reading m_refresh after the wait would read a destroyed
// object.
QCoro::Task<void> openEditPage(QWidget *context, const ScreenContext *services, StoreModel store,
                               CategoryModel category, std::function<void()> refresh)
{
    const QVariant saved = co_await Navigator::openScreen(
        context, new EditCategoryScreen(std::move(store), std::move(category), *services));
    // Only a saved edit reloads the grid.
    if (saved.toBool() && refresh)
        refresh();
}

} // namespace

QCoro::Task<void> UpdateCategoryActionButton::press(QWidget *context, const ScreenContext *services) const
{
    // Passes the task on without awaiting it, so press() is no coroutine itself and the button's
    // members are copied before it returns.
    return openEditPage(context, services, m_store, m_category, m_refresh);
}

CategoryDataGridTable::CategoryDataGridTable(const ScreenContext &services, QWidget *parent)
    : PagedGridHolder(parent)
    , m_services(&services)
{
    setObjectName(QStringLiteral("CategoryDataGridTable"));
}

void CategoryDataGridTable::build(const CategoryListQuery &query)
{
    // Remembered so that refresh() can repeat the load without the screen's help.
    m_query = query;
    // The reply arrives after build() has returned, and the table may be destroyed by then.
    QPointer<CategoryDataGridTable> self(this);
    const ScreenContext *services = m_services;
    // The result is not awaited: the grid shows the empty result until it is rebuilt.
    setEmptyButton(QStringLiteral("categoryEmpty"), QStringLiteral("Create Category \"%1\"").arg(query.search),
                   [query, services](QWidget *holder) {
                       Navigator::openScreen(holder, new CreateCategoryScreen(query.store, query.search, *services));
                   });
    // Both functions work on their own copy of the query, so a request under way keeps the search
    // and order it was started with even if m_query changes meanwhile.
    load(
        [query] {
            api::CategoryFilter filter;
            filter.orderBy = query.orderBy;
            filter.sortBy = query.sortBy;
            filter.disableFuzzy = true;
            return api::getCategory(0, query.search, query.store.id, filter);
        },
        [self, query, services](const JsonValue &data) -> PagedGridSource * {
            const CategoriesModel page = CategoriesModel::fromJson(data.get());
            // Null means there are no rows to show, which leaves the grid to the empty button set
            // above; for a search of "Tea" it reads Create Category "Tea" and opens the form with
            // that name. A table destroyed in the meantime ends here as well.
            if (page.categories.isEmpty() || !self)
                return nullptr;
            QPointer<CategoryDataGridTable> table = self;
            // The callback has its own guard because it is passed on to the dashboard and edit
            // pages, and may be called long after this reply was handled.
            return new CategoriesDataGridSource(query, page.categories, self, *services, [table] {
                if (table)
                    table->refresh();
            });
        });
}

void CategoryDataGridTable::refresh()
{
    // The parameter of build() refers to m_query itself here, so its first assignment changes
    // nothing, and the functions it makes take their own copies.
    build(m_query);
}

ListCategoryScreen::ListCategoryScreen(StoreModel store, std::optional<StaffModel> staff,
                                       std::optional<TerminalModel> terminal, const ScreenContext &services,
                                       QWidget *parent)
    : QWidget(parent)
    , m_services(&services)
    , m_staff(std::move(staff))
    , m_terminal(std::move(terminal))
{
    setObjectName(QStringLiteral("ListCategoryScreen"));
    m_query.store = std::move(store);
    m_query.staff = m_staff;
    m_query.terminal = m_terminal;
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // Sets m_search and m_addButton, which resizeEvent() uses without a null check, so it has to
    // run before the screen is first shown. Its handlers also use m_debounce and m_grid; these are
    // created below, before any input can reach them.
    layout->addWidget(_headerSection());
    m_grid = new CategoryDataGridTable(*m_services, this);
    layout->addWidget(m_grid, 1);

    // Each keystroke starts the timer again, which discards the time already run. With letters
    // typed at 0 and 300 ms, a single search runs at 800 ms, with the text the field holds then.
    m_debounce = new QTimer(this);
    m_debounce->setSingleShot(true);
    m_debounce->setInterval(kDebounceMs);
    connect(m_debounce, &QTimer::timeout, this, [this] {
        posDebug(lcCategories).noquote() << "Searching for: " + m_search->text();
        m_query.search = m_search->text();
        rebuild();
    });
    rebuild();
}

// The debounce timer is a child: it stops with the screen.
ListCategoryScreen::~ListCategoryScreen() = default;

QWidget *ListCategoryScreen::_headerSection()
{
    // Guards the suggestion callback, which is called later from the search field. Once the screen
    // is gone it answers with the typed text alone.
    QPointer<ListCategoryScreen> self(this);
    const ListPageBar made = makeListPageBar(
        QStringLiteral("categoryBar"), QStringLiteral("Category"), QStringLiteral("categoryTitle"),
        [self](QString text) -> QCoro::Task<QStringList> {
            if (!self)
                co_return QStringList{text};
            co_return co_await self->_getAutocomplete(text);
        },
        [this] { m_debounce->start(); },
        [this](const QString &text) {
            // A chosen suggestion searches at once.
            m_debounce->stop();
            // Had the timer been left running, it would fetch the same list a second time after
            // the pause.
            m_query.search = text;
            rebuild();
        },
        this);
    QFrame *bar = made.bar;
    QHBoxLayout *row = made.row;
    row->setSpacing(0);
    m_search = made.search;
    m_search->setObjectName(QStringLiteral("categorySearch"));
    m_search->addAction(style()->standardIcon(QStyle::SP_FileDialogContentsView), QLineEdit::TrailingPosition);

    // Each entry pairs a visible label with the value sent to the backend. The handler below reads
    // the value from the item's data, so labels can be reworded without changing the request.
    m_orderBox = makeChoiceBox(
        QStringLiteral("orderBox"),
        {{QStringLiteral("Name"), QStringLiteral("name")}, {QStringLiteral("Created on"), QStringLiteral("createdOn")}},
        m_query.orderBy);
    // The activated signal comes only from the user's choice, so setting the box from code does
    // not reload the grid. Choosing the current entry again does, and fetches the first page anew.
    connect(m_orderBox, &QComboBox::activated, this, [this](int index) {
        m_query.orderBy = m_orderBox->itemData(index).toString();
        rebuild();
    });
    row->addSpacing(10);
    row->addWidget(new DropDownWidget(m_orderBox));

    m_directionBox = makeChoiceBox(
        QStringLiteral("directionBox"),
        {{QStringLiteral("Ascending"), QStringLiteral("asc")}, {QStringLiteral("Descending"), QStringLiteral("desc")}},
        m_query.sortBy);
    connect(m_directionBox, &QComboBox::activated, this, [this](int index) {
        m_query.sortBy = m_directionBox->itemData(index).toString();
        rebuild();
    });
    row->addSpacing(10);
    row->addWidget(new DropDownWidget(m_directionBox));

    m_addButton = new QPushButton(bar);
    m_addButton->setObjectName(QStringLiteral("addCategory"));
    m_addButton->setIcon(style()->standardIcon(QStyle::SP_FileDialogNewFolder));
    m_addButton->setToolTip(QStringLiteral("Add Category"));
    m_addButton->setCursor(Qt::PointingHandCursor);
    m_addButton->setFixedHeight(40);
    connect(m_addButton, &QPushButton::clicked, this, [this] { openCreate(); });
    row->addSpacing(10);
    row->addWidget(m_addButton);
    return bar;
}

void ListCategoryScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The width follows the top-level window, not this widget: thirty percent of it, but at least
    // 120. A window 1000 wide gives 300; one 300 wide would give 90 and so gets 120.
    m_search->setFixedWidth(qMax(120, int(window()->width() * 0.3)));
    // At a tablet's width or narrower the add button is its icon only.
    const bool narrow = ResponsiveBreakpoints::of(this).smallerOrEqualTo(QStringLiteral("TABLET"));
    // Text and style are set for both cases at each resize, so widening the window again brings
    // the label back.
    m_addButton->setText(narrow ? QString() : QStringLiteral("Add Category"));
    m_addButton->setStyleSheet(narrow ? QStringLiteral("QPushButton { border: none; }")
                                      : QStringLiteral("QPushButton { background: %1; color: white; border-radius: 6px;"
                                                       " padding: 0 14px; font-weight: bold; }")
                                            .arg(getPrimaryColor().name()));
}

QCoro::Task<QStringList> ListCategoryScreen::_getAutocomplete(QString text)
{
    try {
        // The store's id is read before the wait. Afterwards only the coroutine's own text and
        // reply are used, so nothing past this line touches the screen.
        const ApiResponse reply = co_await api::getCategoryAutoComplete(text, m_query.store.id);
        co_return nameSuggestions(text, reply);
    } catch (const std::exception &error) {
        posDebug(lcCategories).noquote() << "Suggestions failed:" << errorMessage(error);
    }
    // Reached only when the request or the reading of its reply threw. The error is logged and the
    // typed text stays as the one suggestion, so a failed lookup does not disturb the search
    // itself.
    co_return QStringList{text};
}

void ListCategoryScreen::rebuild()
{
    m_grid->build(m_query);
}

QCoro::Task<void> ListCategoryScreen::openCreate()
{
    QPointer<ListCategoryScreen> self(this);
    const QVariant saved =
        co_await Navigator::openScreen(this, new CreateCategoryScreen(m_query.store, std::nullopt, *m_services));
    // The screen may have been destroyed while the create page was open, so it is checked before
    // use. A page closed without saving leaves the grid alone. After a save the current search and
    // order still apply, so the new category may lie outside the rows shown.
    if (self && saved.toBool())
        rebuild();
}

} // namespace pos
