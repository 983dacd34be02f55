/*
 * Runs the workspace of one store from a live document. follow() subscribes to the store's
 * document; a readable snapshot replaces m_store and has m_builder rebuild the row, whose
 * callbacks make a new sidebar and body from m_store and m_selectedPage. Choosing an entry only
 * changes m_selectedPage and rebuilds, so the widgets are derived from state and not edited in
 * place. Pages made by other modules come from factories looked up in the services, and keptPage()
 * carries the current one from the old row into the new. Without a good snapshot the empty page
 * shows, and selections are remembered until one arrives.
 */
#include "screen/admin_area/home_screen.h"

#include "model/document_snapshot.h"
#include "platform/cloud_auth.h"
#include "platform/document_listener.h"
#include "platform/platform_helpers.h"
#include "route/navigator.h"
#include "route/pages/business_pages.h"
#include "route/pages/buyback_purchase_reports_pages.h"
#include "route/pages/category_pages.h"
#include "route/pages/customer_pages.h"
#include "route/pages/dashboard_pages.h"
#include "route/pages/insights_pages.h"
#include "route/pages/product_batch_pages.h"
#include "route/pages/product_pages.h"
#include "route/pages/product_trends_pages.h"
#include "route/pages/reconciliation_pages.h"
#include "route/pages/reconciliation_reports_pages.h"
#include "route/pages/report_pages.h"
#include "route/pages/staff_pages.h"
#include "route/pages/store_pages.h"
#include "route/pages/supplier_pages.h"
#include "route/pages/terminal_pages.h"
#include "route/pages/transaction_history_pages.h"
#include "route/pages/transaction_logs_pages.h"
#include "route/shell_loading_page.h"
#include "screen/admin_area/list_store_screen.h"
#include "screen/admin_area/responsive_builder.h"
#include "screen/admin_area/user_profile.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLoggingCategory>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QStyle>
#include <QVBoxLayout>

#include "model/json.h"

Q_LOGGING_CATEGORY(lcHome, "pos.home")

namespace pos {

namespace {

// The sign-out entry selects no page.
constexpr int kSignOut = -1;

// One row of the sidebar before it becomes a button. buildSidebar() collects these in display
// order, so whether an entry exists is settled in one place and the button code needs no cases
// besides sign-out.
struct Entry
{
    // Only the pointer is stored, so it has to be a string literal or something else that outlives
    // the row.
    const char *objectName;
    QString label;
    QStyle::StandardPixmap icon;
    int page; // kSignOut: selects nothing
};

// The style of one entry button. The selected one gets a dark text colour on a light wash of the
// primary colour, the others grey on transparent. Buttons are rebuilt on selection, so no style is
// ever switched on a living button.
QString entryStyle(bool selected)
{
    QColor tint = getPrimaryColor();
    tint.setAlphaF(0.1);
    const QString color = selected ? QStringLiteral("#1A237E") : QStringLiteral("#616161");
    // The "10%" at the end survives the three arg() calls because a place marker needs a digit
    // after its percent sign, and here a bracket follows.
    const QString background =
        selected ? QStringLiteral("rgba(%1, %2, %3, 10%)").arg(tint.red()).arg(tint.green()).arg(tint.blue())
                 : QStringLiteral("transparent");
    // Both values go in through one arg() call, which fills %1 and %2 in a single pass, so text
    // inside an inserted value is not searched for markers.
    return QStringLiteral("QPushButton { text-align: left; padding: 10px 14px; border: none; border-radius: 6px; "
                          "font-weight: bold; font-size: 14px; letter-spacing: 0.8px; color: %1; background: %2; }")
        .arg(color, background);
}

// A page of the home about the store that another module gives, in the sidebar's order: its entry, the title above
// it (empty: the page has its own bar), and what the page says while nobody gives it (no placeholder: no entry then).
struct StorePage
{
    // One of HomeScreen's page constants. It must be unique in the table, since storePageOf()
    // returns the first match.
    int page;
    // Finds the module's factory through providedPage(). The key is fixed, but the factory behind
    // it may be absent.
    PageKey<StorePageFactory> key;
    const char *objectName;
    QString label;
    QStyle::StandardPixmap icon;
    QString title;
    const char *placeholderName = nullptr;
    QString placeholder{}; // %1: the store's name
    // Made anew at every build of the home instead of kept across its rebuilds.
    bool remade = false;
    // A page that makes nothing shows the busy page.
    bool busyWhenNone = false;
};

// The table behind the sidebar entries, selectPage() and buildBody(). It is built once, at the
// first call, and is const, so the pointers storePageOf() hands out stay valid. Values are
// positional: a row that needs only busyWhenNone, such as kInsightsPage, must still spell out
// nullptr, QString() and false before its true. Dashboard, My Stores and My Businesses are not
// here because buildBody() gives them callbacks that a StorePageFactory does not take.
const QList<StorePage> &storePages()
{
    static const QList<StorePage> list{
        {HomeScreen::kPointOfSalesPage, pages::terminalScreen, "pointOfSalesEntry", QStringLiteral("Point of Sales"),
         QStyle::SP_ComputerIcon, QStringLiteral("Point of Sales"), "terminalScreenPlaceholder",
         QStringLiteral("The terminals of %1 are listed here."), true},
        {HomeScreen::kCategoriesPage, pages::categoryListScreen, "categoriesEntry", QStringLiteral("Categories"),
         QStyle::SP_DirIcon, QString(), "categoriesPlaceholder",
         QStringLiteral("The categories of %1 are listed here.")},
        {HomeScreen::kProductsPage, pages::productListScreen, "productsEntry", QStringLiteral("Products"),
         QStyle::SP_FileIcon, QString(), "productsPlaceholder", QStringLiteral("The products of %1 are listed here.")},
        {HomeScreen::kCustomersPage, pages::customerListScreen, "customersEntry", QStringLiteral("Customers"),
         QStyle::SP_DirHomeIcon, QString(), "partiesPlaceholder",
         QStringLiteral("The customers of %1 are listed here.")},
        {HomeScreen::kSuppliersPage, pages::supplierListScreen, "suppliersEntry", QStringLiteral("Suppliers"),
         QStyle::SP_DirLinkIcon, QString(), "partiesPlaceholder",
         QStringLiteral("The suppliers of %1 are listed here.")},
        {HomeScreen::kTerminalHistoryPage, pages::terminalHistoryScreen, "terminalHistoryEntry",
         QStringLiteral("Terminal History"), QStyle::SP_FileDialogDetailedView, QStringLiteral("Terminal History"),
         "tillReportPlaceholder", QStringLiteral("The till reports of %1 are shown here.")},
        {HomeScreen::kTerminalDiscrepancyPage, pages::terminalDiscrepancyScreen, "terminalDiscrepancyEntry",
         QStringLiteral("Till Discrepancies"), QStyle::SP_MessageBoxWarning, QStringLiteral("Till Discrepancies"),
         "tillReportPlaceholder", QStringLiteral("The till reports of %1 are shown here.")},
        {HomeScreen::kReconciliationPage, pages::reconciliationScreen, "reconciliationEntry",
         QStringLiteral("Stock Take"), QStyle::SP_FileDialogListView, QStringLiteral("Stock Take")},
        {HomeScreen::kReconciliationReportsPage, pages::reconciliationReportsScreen, "reconciliationReportsEntry",
         QStringLiteral("Stock Take Reports"), QStyle::SP_FileDialogContentsView, QStringLiteral("Stock Take Reports")},
        {HomeScreen::kStaffPage, pages::staffListScreen, "staffEntry", QStringLiteral("Staff"), QStyle::SP_DirHomeIcon,
         QString()},
        {HomeScreen::kTransactionLogsPage, pages::transactionLogsScreen, "transactionLogsEntry",
         QStringLiteral("Transaction Logs"), QStyle::SP_FileDialogInfoView, QStringLiteral("Transaction Logs")},
        {HomeScreen::kLostStockPage, pages::lostStockScreen, "lostStockEntry", QStringLiteral("Lost Stock"),
         QStyle::SP_MessageBoxQuestion, QStringLiteral("Lost Stock")},
        {HomeScreen::kReportsPage, pages::reportHomeScreen, "reportsEntry", QStringLiteral("Reports"),
         QStyle::SP_FileDialogInfoView, QString()},
        {HomeScreen::kTransactionHistoryPage, pages::transactionHistoryScreen, "transactionHistoryEntry",
         QStringLiteral("Transaction History"), QStyle::SP_FileDialogListView, QString()},
        {HomeScreen::kBuybackReportsPage, pages::buybackReportsScreen, "buybackReportsEntry",
         QStringLiteral("Buyback reports"), QStyle::SP_FileDialogInfoView, QStringLiteral("Buyback reports")},
        {HomeScreen::kStoreSettingsPage, pages::storeSettingsScreen, "storeSettingsEntry",
         QStringLiteral("Store Settings"), QStyle::SP_FileDialogDetailedView, QString()},
        {HomeScreen::kInsightsPage, pages::insightsScreen, "insightsEntry", QStringLiteral("Insights"),
         QStyle::SP_FileDialogInfoView, QStringLiteral("Insights"), nullptr, QString(), false, true},
        {HomeScreen::kProductTrendsPage, pages::productTrendsScreen, "productTrendsEntry",
         QStringLiteral("Product Trends"), QStyle::SP_FileDialogContentsView, QStringLiteral("Product Trends"), nullptr,
         QString(), false, true},
    };
    return list;
}

// Null for an unknown number, and also for kDashboardPage, kMyStoresPage and kMyBusinessesPage,
// which callers must handle themselves.
const StorePage *storePageOf(int page)
{
    for (const StorePage &entry : storePages()) {
        if (entry.page == page)
            return &entry;
    }
    return nullptr;
}

// The factory under `key`, or null when the services have no page registry, when the key is not
// found, or when the stored function is empty. A caller that gets a pointer can therefore call it
// without testing the function again.
template<class F>
const F *providedPage(const AdminServices &services, PageKey<F> key)
{
    const F *factory = services.pages ? services.pages->find(key) : nullptr;
    return factory && *factory ? factory : nullptr;
}

} // namespace

// Builds the two stacked pages, then starts following the store. The layout itself is left to
// m_builder, which calls buildLayout() with the sidebar's tenths for the width at hand.
HomeScreen::HomeScreen(StoreModel store, std::function<void(StoreModel)> changeStore, AdminServices services,
                       QWidget *parent)
    : QWidget(parent)
    , m_store(std::move(store))
    , m_changeStore(std::move(changeStore))
    , m_services(std::move(services))
{
    setObjectName(QStringLiteral("HomeScreen"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_pages = new QStackedWidget(this);
    m_emptyPage = new QWidget(m_pages);
    m_emptyPage->setObjectName(QStringLiteral("homeEmptyPage"));
    // The first function gives a 3 to 7 split, the other two 2 to 8. sidebarParts() states the
    // same numbers and has to change with them.
    m_builder =
        new ResponsiveBuilder([this](QSize) { return buildLayout(3); }, [this](QSize) { return buildLayout(2); },
                              [this](QSize) { return buildLayout(2); }, m_pages);
    m_builder->setObjectName(QStringLiteral("homeLayout"));
    // The first widget added to a stacked widget becomes the current one, so the empty page shows
    // until onSnapshot() switches to the builder.
    m_pages->addWidget(m_emptyPage);
    m_pages->addWidget(m_builder);
    layout->addWidget(m_pages);
    // Comes last because the callbacks it registers use m_pages and m_builder.
    follow(m_store.id);
}

HomeScreen::~HomeScreen() = default;

// With trn "123" the result is "GSTIN 123" for isoCode "IN" and "TRN 123" for another code or an
// empty one. An empty number leaves the label and a trailing space.
QString HomeScreen::taxLine(const StoreModel &store)
{
    const QString label = store.isoCode == QLatin1String("IN") ? QStringLiteral("GSTIN") : QStringLiteral("TRN");
    return label + QLatin1Char(' ') + store.trn;
}

// The body gets the remaining tenths: 7 beside a sidebar of 3 in the narrow band, 8 beside 2 in
// the others.
int HomeScreen::sidebarParts(int width)
{
    return ResponsiveBuilder::bandFor(width) == ResponsiveBuilder::Band::narrow ? 3 : 2;
}

// The same id keeps the subscription and redraws with the new values. Another id subscribes anew,
// and the redraw comes with that store's first snapshot.
void HomeScreen::setStore(StoreModel store)
{
    // Compared before the move, because afterwards m_store already holds the new id.
    const bool other = store.id != m_store.id;
    m_store = std::move(store);
    if (other)
        follow(m_store.id);
    else if (m_hasSnapshot)
        m_builder->rebuild();
}

// Accepts only a page that has something to show, and silently ignores other numbers.
// kProductsPage passes without a factory because its row has a placeholder; kStaffPage has none
// and passes only with a factory. The test has to agree with the conditions in buildSidebar(), or
// an entry could be listed that does nothing when pressed.
void HomeScreen::selectPage(int page)
{
    const StorePage *storePage = storePageOf(page);
    const bool shown = page == kMyStoresPage ||
                       (page == kDashboardPage && providedPage(m_services, pages::dashboardScreen)) ||
                       (page == kMyBusinessesPage && providedPage(m_services, pages::businessListScreen)) ||
                       (storePage && (storePage->placeholderName || providedPage(m_services, storePage->key)));
    if (!shown)
        return;
    m_selectedPage = page;
    // Before the first snapshot the choice is only stored; onSnapshot() builds the layout with it
    // later.
    if (m_hasSnapshot)
        m_builder->rebuild();
}

// The cards' numbers clash with the page constants, so four are translated: 3 would otherwise open
// kStoreSettingsPage, 5 kTerminalHistoryPage, 6 kTerminalDiscrepancyPage and 7 kProductsPage.
// Other numbers pass unchanged, 15 for example as kReportsPage, and selectPage() drops those it
// does not know.
int HomeScreen::pageForDashboardEntry(int entry)
{
    switch (entry) {
    case 3:
        return kProductsPage;
    case 5:
        return kCustomersPage;
    case 6:
        return kSuppliersPage;
    case 7:
        return kStaffPage;
    default:
        return entry;
    }
}

// Replaces the subscription with one on `storeId`. The old one is released first, and the
// generation decides which callbacks still count.
void HomeScreen::follow(const QString &storeId)
{
    m_subscription.reset();
    // Captured by value in both callbacks. If store A was followed as generation 1 and B as 2, a
    // late report for A compares 1 with 2 and changes nothing.
    const quint64 generation = ++m_generation;
    if (!m_services.listener)
        return;
    QPointer<HomeScreen> self(this);
    m_subscription = m_services.listener->listen(
        QStringLiteral("Store/") + storeId,
        [self, generation](const DocumentSnapshot &snapshot) {
            // `self` is tested first, since the home may already be destroyed when a report comes
            // in.
            if (self && self->m_generation == generation)
                self->onSnapshot(snapshot);
        },
        [self, generation](const std::exception &error) {
            // Logged even for a store no longer followed; only the current generation may blank
            // the page.
            qCDebug(lcHome).noquote() << "The store's document could not be read:" << error.what();
            if (self && self->m_generation == generation)
                self->onStreamError();
        });
}

// Takes over the store's new values and redraws. m_store must be set before the rebuild, because
// the sidebar and the body read it while they are made.
void HomeScreen::onSnapshot(const DocumentSnapshot &snapshot)
{
    try {
        // The assignment happens only after parsing succeeds, so a document that cannot be read
        // leaves the previous m_store whole.
        m_store = StoreModel::fromDocumentSnapshot(snapshot);
    } catch (const std::exception &error) {
        qCDebug(lcHome).noquote() << "The store's document could not be read:" << errorMessage(error);
        onStreamError();
        return;
    }
    m_hasSnapshot = true;
    m_pages->setCurrentWidget(m_builder);
    m_builder->rebuild();
}

// Hides the layout but leaves the subscription, m_store and the selected page alone. With
// m_hasSnapshot false, selectPage() and setStore() no longer rebuild a layout nobody sees; the
// next good snapshot does that and shows it again.
void HomeScreen::onStreamError()
{
    // Empty until a good snapshot arrives.
    m_hasSnapshot = false;
    m_pages->setCurrentWidget(m_emptyPage);
}

// Called by m_builder for each build. The row is returned without a parent, and the two stretch
// factors add up to 10.
QWidget *HomeScreen::buildLayout(int sidebarParts)
{
    auto *row = new QWidget();
    row->setObjectName(QStringLiteral("homeRow"));
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(buildSidebar(row), sidebarParts);
    layout->addWidget(buildBody(row), 10 - sidebarParts);
    return row;
}

// Made anew at every build, so the highlighted entry and the list of entries match the selection
// and the factories of that moment.
QWidget *HomeScreen::buildSidebar(QWidget *parent)
{
    auto *sidebar = new QFrame(parent);
    sidebar->setObjectName(QStringLiteral("sidebar"));
    sidebar->setAttribute(Qt::WA_StyledBackground);
    // The id selector keeps the border and background off the sidebar's children.
    sidebar->setStyleSheet(QStringLiteral("#sidebar { background: white; border-right: 1px solid #E0E0E0; }"));
    // With this and the Ignored policy the stretch factors alone set the width; a long label's
    // size hint cannot widen the sidebar. buildBody() does the same for its side.
    sidebar->setMinimumWidth(1);
    sidebar->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    auto *layout = new QVBoxLayout(sidebar);
    layout->setContentsMargins(10, 12, 10, 12);
    layout->setSpacing(6);

    auto *profile = new UserProfile({m_store.image, m_store.name, taxLine(m_store)}, sidebar);
    // m_openProfile is read at the press and not captured, so setProfileAction() may be called
    // after the sidebar exists. Without an action the press does nothing.
    connect(profile, &UserProfile::clicked, this, [this] {
        if (m_openProfile)
            m_openProfile();
    });
    layout->addWidget(profile);
    auto *divider = new QFrame(sidebar);
    divider->setFrameShape(QFrame::HLine);
    divider->setStyleSheet(QStringLiteral("color: #E0E0E0;"));
    layout->addWidget(divider);

    // My Stores and Sign out are present unconditionally. Dashboard and My Businesses need their
    // factory, and a store page needs a factory or a placeholder.
    QList<Entry> entries;
    if (providedPage(m_services, pages::dashboardScreen))
        entries.append({"dashboardEntry", QStringLiteral("Dashboard"), QStyle::SP_DesktopIcon, kDashboardPage});
    entries.append({"myStoresEntry", QStringLiteral("My Stores"), QStyle::SP_DirHomeIcon, kMyStoresPage});
    if (providedPage(m_services, pages::businessListScreen))
        entries.append(
            {"myBusinessesEntry", QStringLiteral("My Businesses"), QStyle::SP_DriveNetIcon, kMyBusinessesPage});
    for (const StorePage &page : storePages()) {
        if (page.placeholderName || providedPage(m_services, page.key))
            entries.append({page.objectName, page.label, page.icon, page.page});
    }
    entries.append({"signOutEntry", QStringLiteral("Sign out"), QStyle::SP_BrowserStop, kSignOut});
    // The entries scroll inside the sidebar: the menu is longer than a small screen is high, and the window must
    // not grow past the screen for it.
    auto *scroll = new QScrollArea(sidebar);
    scroll->setObjectName(QStringLiteral("sidebarEntries"));
    // Lets the list take the viewport's width, so the buttons span the sidebar and only vertical
    // scrolling remains.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: white; }"));
    auto *list = new QWidget(scroll);
    auto *column = new QVBoxLayout(list);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(layout->spacing());
    QPointer<HomeScreen> self(this);
    for (const Entry &entry : entries) {
        auto *button = new QPushButton(entry.label, list);
        button->setObjectName(QString::fromLatin1(entry.objectName));
        button->setIcon(style()->standardIcon(entry.icon));
        button->setIconSize(QSize(20, 20));
        button->setCursor(Qt::PointingHandCursor);
        const bool selected = entry.page != kSignOut && entry.page == m_selectedPage;
        button->setProperty("selected", selected);
        button->setStyleSheet(entryStyle(selected));
        // Copied for the lambda, because `entry` refers into a local list that is gone by the time
        // of a press.
        const int page = entry.page;
        connect(button, &QPushButton::clicked, this, [self, page] {
            if (!self)
                return;
            if (page == kSignOut)
                self->signOut();
            else
                self->selectPage(page);
        });
        column->addWidget(button);
    }
    // Takes the spare height, so a short menu stays at the top and its buttons are not spread out.
    column->addStretch(1);
    scroll->setWidget(list);
    layout->addWidget(scroll, 1);
    return sidebar;
}

// Holds one page at a time: going from Products to Customers and back makes Products twice. A
// reused page is not told of the new m_store; it still has the values it was made with, unless it
// follows the store itself. The page can be rescued only while the replaced layout is alive: had
// that been deleted first, m_keptPage would be null and the page would be made anew.
QWidget *HomeScreen::keptPage(int page, const std::function<QWidget *(const StoreModel &, QWidget *)> &factory,
                              QWidget *body)
{
    if (m_keptPage && m_keptPageKind == page && m_keptStoreId == m_store.id) {
        // Out of the layout being replaced, into the new one.
        m_keptPage->setParent(body);
        // setParent() hides a widget, so it has to be shown again.
        m_keptPage->show();
        return m_keptPage;
    }
    // Another page, or another store: the kept one goes with the layout it is in.
    m_keptPage = factory ? factory(m_store, body) : nullptr;
    // Recorded even when no page was made. m_keptPage is null then, so the next build tries the
    // factory again.
    m_keptPageKind = page;
    m_keptStoreId = m_store.id;
    return m_keptPage;
}

// Fills the body for m_selectedPage, title first. Three pages have their own branch because their
// widgets take callbacks into the home; the rest follow the storePages() table.
QWidget *HomeScreen::buildBody(QWidget *parent)
{
    auto *body = new QWidget(parent);
    body->setObjectName(QStringLiteral("homeBody"));
    body->setMinimumWidth(1);
    body->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    auto *layout = new QVBoxLayout(body);
    layout->setContentsMargins(16, 12, 16, 12);
    auto *title = new QLabel(body);
    title->setObjectName(QStringLiteral("pageTitle"));
    QFont font = title->font();
    font.setBold(true);
    font.setPixelSize(22);
    title->setFont(font);
    layout->addWidget(title);
    if (m_selectedPage == kMyStoresPage) {
        title->setText(QStringLiteral("My Stores"));
        QPointer<HomeScreen> self(this);
        // Does not go through keptPage(), so each build makes a new list with its own query.
        auto *list = new ListStoreScreen(
            m_changeStore,
            [self] {
                if (self)
                    self->selectPage(kPointOfSalesPage);
            },
            m_services, body);
        layout->addWidget(list, 1);
    } else if (m_selectedPage == kMyBusinessesPage) {
        title->setText(QStringLiteral("My Businesses"));
        // Kept like the other pages, so the loaded pages of businesses survive the home's rebuilds.
        QPointer<HomeScreen> self(this);
        const BusinessListFactory *businesses = providedPage(m_services, pages::businessListScreen);
        // Adapts the business list's factory to the signature keptPage() expects. The store is not
        // passed on, yet it still counts: keptPage() makes a new list when the store's id changes.
        const auto makeList = [self, businesses](const StoreModel &, QWidget *parent) -> QWidget * {
            if (!self || !businesses)
                return nullptr;
            return (*businesses)(
                self->m_changeStore,
                [self] {
                    if (self)
                        self->afterBusinessStoreSelected();
                },
                parent);
        };
        // If no page results, the title stands alone.
        if (QWidget *page = keptPage(kMyBusinessesPage, makeList, body))
            layout->addWidget(page, 1);
    } else if (m_selectedPage == kDashboardPage) {
        // Kept like the other pages across the home's rebuilds; each visit makes it anew, and it fetches then.
        title->setText(QStringLiteral("Dashboard"));
        QPointer<HomeScreen> self(this);
        const DashboardPageFactory *dashboard = providedPage(m_services, pages::dashboardScreen);
        const auto factory = [self, dashboard](const StoreModel &store, QWidget *parent) -> QWidget * {
            if (!self || !dashboard)
                return nullptr;
            // A card reports its own number, which is translated before it selects a page.
            return (*dashboard)(
                store,
                [self](int entry) {
                    if (self)
                        self->selectPage(pageForDashboardEntry(entry));
                },
                parent);
        };
        QWidget *page = keptPage(m_selectedPage, factory, body);
        // The busy page comes without a parent; the layout gives it one.
        layout->addWidget(page ? page : buildShellLoadingPage(), 1);
    } else if (const StorePage *entry = storePageOf(m_selectedPage)) {
        // A hidden label takes no room in the layout, so a page with its own bar starts at the
        // top.
        if (entry->title.isEmpty())
            title->hide();
        else
            title->setText(entry->title);
        const StorePageFactory *factory = providedPage(m_services, entry->key);
        QWidget *page = nullptr;
        // Set only for kPointOfSalesPage. It leaves the three m_kept fields as they are.
        if (entry->remade)
            page = factory ? (*factory)(m_store, body) : nullptr;
        else
            page = keptPage(m_selectedPage, factory ? *factory : StorePageFactory(), body);
        // A factory may also return null, so the fallbacks depend on the widget and not on the
        // factory: Insights then shows the busy page, Products its placeholder text, and Stock
        // Take, which has neither, just the title.
        if (page) {
            layout->addWidget(page, 1);
        } else if (entry->busyWhenNone) {
            layout->addWidget(buildShellLoadingPage(), 1);
        } else if (entry->placeholderName) {
            // Without the module's page the page says what it is for.
            auto *placeholder = new QLabel(entry->placeholder.arg(m_store.name), body);
            placeholder->setObjectName(QString::fromLatin1(entry->placeholderName));
            placeholder->setAlignment(Qt::AlignCenter);
            placeholder->setStyleSheet(QStringLiteral("color: grey;"));
            layout->addWidget(placeholder, 1);
        }
    }
    return body;
}

// Closes the topmost page if it lies over the home, then selects Point of Sales. The selection
// happens even without a navigator or with nothing to close.
void HomeScreen::afterBusinessStoreSelected()
{
    // The store was chosen on a business's page opened over the home: close it (never the page holding the home).
    if (Navigator *navigator = Navigator::nearest(this); navigator && !navigator->pages().isEmpty()) {
        QWidget *top = navigator->pages().last().widget;
        // If the list was used in the home itself, the top page is the home or contains it, and
        // closing that would take the home away.
        if (top && top != this && !top->isAncestorOf(this))
            Navigator::closeScreen(top);
    }
    selectPage(kPointOfSalesPage);
}

// Returns at once. A failure is only logged, and the home stays as it is.
void HomeScreen::signOut()
{
    m_services.signOutInBackground(
        [](const std::exception &error) { qCDebug(lcHome).noquote() << "Sign-out failed:" << error.what(); });
}

} // namespace pos
