#include "screen/admin_area/home_screen.h"

#include "model/document_snapshot.h"
#include "platform/cloud_auth.h"
#include "platform/document_listener.h"
#include "platform/platform_helpers.h"
#include "route/navigator.h"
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

struct Entry
{
    const char *objectName;
    QString label;
    QStyle::StandardPixmap icon;
    int page; // kSignOut: selects nothing
};

QString entryStyle(bool selected)
{
    QColor tint = getPrimaryColor();
    tint.setAlphaF(0.1);
    const QString color = selected ? QStringLiteral("#1A237E") : QStringLiteral("#616161");
    const QString background =
        selected ? QStringLiteral("rgba(%1, %2, %3, 10%)").arg(tint.red()).arg(tint.green()).arg(tint.blue())
                 : QStringLiteral("transparent");
    return QStringLiteral("QPushButton { text-align: left; padding: 10px 14px; border: none; border-radius: 6px; "
                          "font-weight: bold; font-size: 14px; letter-spacing: 0.8px; color: %1; background: %2; }")
        .arg(color, background);
}

} // namespace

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
    m_builder =
        new ResponsiveBuilder([this](QSize) { return buildLayout(3); }, [this](QSize) { return buildLayout(2); },
                              [this](QSize) { return buildLayout(2); }, m_pages);
    m_builder->setObjectName(QStringLiteral("homeLayout"));
    m_pages->addWidget(m_emptyPage);
    m_pages->addWidget(m_builder);
    layout->addWidget(m_pages);
    follow(m_store.id);
}

HomeScreen::~HomeScreen() = default;

QString HomeScreen::taxLine(const StoreModel &store)
{
    const QString label = store.isoCode == QLatin1String("IN") ? QStringLiteral("GSTIN") : QStringLiteral("TRN");
    return label + QLatin1Char(' ') + store.trn;
}

int HomeScreen::sidebarParts(int width)
{
    return ResponsiveBuilder::bandFor(width) == ResponsiveBuilder::Band::narrow ? 3 : 2;
}

void HomeScreen::setStore(StoreModel store)
{
    const bool other = store.id != m_store.id;
    m_store = std::move(store);
    if (other)
        follow(m_store.id);
    else if (m_hasSnapshot)
        m_builder->rebuild();
}

void HomeScreen::selectPage(int page)
{
    if (page != kMyStoresPage && page != kPointOfSalesPage && page != kCategoriesPage && page != kProductsPage &&
        page != kTerminalHistoryPage && page != kTerminalDiscrepancyPage && page != kCustomersPage &&
        page != kSuppliersPage && !(page == kStoreSettingsPage && m_services.storeSettingsScreen) &&
        !(page == kDashboardPage && m_services.dashboardScreen) &&
        !(page == kInsightsPage && m_services.insightsScreen) &&
        !(page == kProductTrendsPage && m_services.productTrendsScreen) &&
        !(page == kMyBusinessesPage && m_services.businessListScreen) &&
        !(page == kReconciliationPage && m_services.reconciliationScreen) &&
        !(page == kReconciliationReportsPage && m_services.reconciliationReportsScreen) &&
        !(page == kStaffPage && m_services.staffListScreen) &&
        !(page == kTransactionLogsPage && m_services.transactionLogsScreen) &&
        !(page == kLostStockPage && m_services.lostStockScreen) &&
        !(page == kReportsPage && m_services.reportHomeScreen) &&
        !(page == kTransactionHistoryPage && m_services.transactionHistoryScreen) &&
        !(page == kBuybackReportsPage && m_services.buybackReportsScreen))
        return;
    m_selectedPage = page;
    if (m_hasSnapshot)
        m_builder->rebuild();
}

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

void HomeScreen::follow(const QString &storeId)
{
    m_subscription.reset();
    const quint64 generation = ++m_generation;
    if (!m_services.listener)
        return;
    QPointer<HomeScreen> self(this);
    m_subscription = m_services.listener->listen(
        QStringLiteral("Store/") + storeId,
        [self, generation](const DocumentSnapshot &snapshot) {
            if (self && self->m_generation == generation)
                self->onSnapshot(snapshot);
        },
        [self, generation](const std::exception &error) {
            qCDebug(lcHome).noquote() << "The store's document could not be read:" << error.what();
            if (self && self->m_generation == generation)
                self->onStreamError();
        });
}

void HomeScreen::onSnapshot(const DocumentSnapshot &snapshot)
{
    try {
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

void HomeScreen::onStreamError()
{
    // Empty until a good snapshot arrives.
    m_hasSnapshot = false;
    m_pages->setCurrentWidget(m_emptyPage);
}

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

QWidget *HomeScreen::buildSidebar(QWidget *parent)
{
    auto *sidebar = new QFrame(parent);
    sidebar->setObjectName(QStringLiteral("sidebar"));
    sidebar->setAttribute(Qt::WA_StyledBackground);
    sidebar->setStyleSheet(QStringLiteral("#sidebar { background: white; border-right: 1px solid #E0E0E0; }"));
    sidebar->setMinimumWidth(1);
    sidebar->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    auto *layout = new QVBoxLayout(sidebar);
    layout->setContentsMargins(10, 12, 10, 12);
    layout->setSpacing(6);

    layout->addWidget(new UserProfile({m_store.image, m_store.name, taxLine(m_store)}, sidebar));
    auto *divider = new QFrame(sidebar);
    divider->setFrameShape(QFrame::HLine);
    divider->setStyleSheet(QStringLiteral("color: #E0E0E0;"));
    layout->addWidget(divider);

    QList<Entry> entries;
    if (m_services.dashboardScreen)
        entries.append({"dashboardEntry", QStringLiteral("Dashboard"), QStyle::SP_DesktopIcon, kDashboardPage});
    entries.append({"myStoresEntry", QStringLiteral("My Stores"), QStyle::SP_DirHomeIcon, kMyStoresPage});
    if (m_services.businessListScreen)
        entries.append(
            {"myBusinessesEntry", QStringLiteral("My Businesses"), QStyle::SP_DriveNetIcon, kMyBusinessesPage});
    entries += QList<Entry>{
        {"pointOfSalesEntry", QStringLiteral("Point of Sales"), QStyle::SP_ComputerIcon, kPointOfSalesPage},
        {"categoriesEntry", QStringLiteral("Categories"), QStyle::SP_DirIcon, kCategoriesPage},
        {"productsEntry", QStringLiteral("Products"), QStyle::SP_FileIcon, kProductsPage},
        {"customersEntry", QStringLiteral("Customers"), QStyle::SP_DirHomeIcon, kCustomersPage},
        {"suppliersEntry", QStringLiteral("Suppliers"), QStyle::SP_DirLinkIcon, kSuppliersPage},
        {"terminalHistoryEntry", QStringLiteral("Terminal History"), QStyle::SP_FileDialogDetailedView,
         kTerminalHistoryPage},
        {"terminalDiscrepancyEntry", QStringLiteral("Till Discrepancies"), QStyle::SP_MessageBoxWarning,
         kTerminalDiscrepancyPage},
    };
    if (m_services.reconciliationScreen)
        entries.append(
            {"reconciliationEntry", QStringLiteral("Stock Take"), QStyle::SP_FileDialogListView, kReconciliationPage});
    if (m_services.reconciliationReportsScreen)
        entries.append({"reconciliationReportsEntry", QStringLiteral("Stock Take Reports"),
                        QStyle::SP_FileDialogContentsView, kReconciliationReportsPage});
    if (m_services.staffListScreen)
        entries.append({"staffEntry", QStringLiteral("Staff"), QStyle::SP_DirHomeIcon, kStaffPage});
    if (m_services.transactionLogsScreen)
        entries.append({"transactionLogsEntry", QStringLiteral("Transaction Logs"), QStyle::SP_FileDialogInfoView,
                        kTransactionLogsPage});
    if (m_services.lostStockScreen)
        entries.append({"lostStockEntry", QStringLiteral("Lost Stock"), QStyle::SP_MessageBoxQuestion, kLostStockPage});
    if (m_services.reportHomeScreen)
        entries.append({"reportsEntry", QStringLiteral("Reports"), QStyle::SP_FileDialogInfoView, kReportsPage});
    if (m_services.transactionHistoryScreen)
        entries.append({"transactionHistoryEntry", QStringLiteral("Transaction History"), QStyle::SP_FileDialogListView,
                        kTransactionHistoryPage});
    if (m_services.buybackReportsScreen)
        entries.append({"buybackReportsEntry", QStringLiteral("Buyback reports"), QStyle::SP_FileDialogInfoView,
                        kBuybackReportsPage});
    if (m_services.storeSettingsScreen)
        entries.append({"storeSettingsEntry", QStringLiteral("Store Settings"), QStyle::SP_FileDialogDetailedView,
                        kStoreSettingsPage});
    if (m_services.insightsScreen)
        entries.append({"insightsEntry", QStringLiteral("Insights"), QStyle::SP_FileDialogInfoView, kInsightsPage});
    if (m_services.productTrendsScreen)
        entries.append({"productTrendsEntry", QStringLiteral("Product Trends"), QStyle::SP_FileDialogContentsView,
                        kProductTrendsPage});
    entries.append({"signOutEntry", QStringLiteral("Sign out"), QStyle::SP_BrowserStop, kSignOut});
    // The entries scroll inside the sidebar: the menu is longer than a small screen is high, and the window must
    // not grow past the screen for it.
    auto *scroll = new QScrollArea(sidebar);
    scroll->setObjectName(QStringLiteral("sidebarEntries"));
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
    column->addStretch(1);
    scroll->setWidget(list);
    layout->addWidget(scroll, 1);
    return sidebar;
}

QWidget *HomeScreen::keptPage(int page, const std::function<QWidget *(const StoreModel &, QWidget *)> &factory,
                              QWidget *body)
{
    if (m_keptPage && m_keptPageKind == page && m_keptStoreId == m_store.id) {
        // Out of the layout being replaced, into the new one.
        m_keptPage->setParent(body);
        m_keptPage->show();
        return m_keptPage;
    }
    // Another page, or another store: the kept one goes with the layout it is in.
    m_keptPage = factory ? factory(m_store, body) : nullptr;
    m_keptPageKind = page;
    m_keptStoreId = m_store.id;
    return m_keptPage;
}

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
        const auto makeList = [self](const StoreModel &, QWidget *parent) -> QWidget * {
            if (!self)
                return nullptr;
            return self->m_services.businessListScreen(
                self->m_changeStore,
                [self] {
                    if (self)
                        self->afterBusinessStoreSelected();
                },
                parent);
        };
        if (QWidget *page = keptPage(kMyBusinessesPage, makeList, body))
            layout->addWidget(page, 1);
    } else if (m_selectedPage == kDashboardPage || m_selectedPage == kInsightsPage ||
               m_selectedPage == kProductTrendsPage) {
        // Kept like the other pages across the home's rebuilds; each visit makes them anew, and they fetch then.
        title->setText(m_selectedPage == kDashboardPage  ? QStringLiteral("Dashboard")
                       : m_selectedPage == kInsightsPage ? QStringLiteral("Insights")
                                                         : QStringLiteral("Product Trends"));
        QPointer<HomeScreen> self(this);
        std::function<QWidget *(const StoreModel &, QWidget *)> factory;
        if (m_selectedPage == kDashboardPage)
            factory = [self](const StoreModel &store, QWidget *parent) -> QWidget * {
                if (!self)
                    return nullptr;
                return self->m_services.dashboardScreen(
                    store,
                    [self](int entry) {
                        if (self)
                            self->selectPage(pageForDashboardEntry(entry));
                    },
                    parent);
            };
        else
            factory = m_selectedPage == kInsightsPage ? m_services.insightsScreen : m_services.productTrendsScreen;
        QWidget *page = keptPage(m_selectedPage, factory, body);
        layout->addWidget(page ? page : buildShellLoadingPage(), 1);
    } else if (m_selectedPage == kStoreSettingsPage) {
        // The settings page has its own title bar; it is kept, so what is being typed survives a rebuild.
        title->hide();
        if (QWidget *page = keptPage(kStoreSettingsPage, m_services.storeSettingsScreen, body))
            layout->addWidget(page, 1);
    } else if (m_selectedPage == kCategoriesPage) {
        // The list has its own top bar.
        title->hide();
        if (QWidget *page = keptPage(kCategoriesPage, m_services.categoryListScreen, body)) {
            layout->addWidget(page, 1);
            return body;
        }
        auto *placeholder = new QLabel(QStringLiteral("The categories of %1 are listed here.").arg(m_store.name), body);
        placeholder->setObjectName(QStringLiteral("categoriesPlaceholder"));
        placeholder->setAlignment(Qt::AlignCenter);
        placeholder->setStyleSheet(QStringLiteral("color: grey;"));
        layout->addWidget(placeholder, 1);
    } else if (m_selectedPage == kProductsPage) {
        // The list has its own title.
        title->hide();
        if (QWidget *page = keptPage(kProductsPage, m_services.productListScreen, body)) {
            layout->addWidget(page, 1);
            return body;
        }
        auto *placeholder = new QLabel(QStringLiteral("The products of %1 are listed here.").arg(m_store.name), body);
        placeholder->setObjectName(QStringLiteral("productsPlaceholder"));
        placeholder->setAlignment(Qt::AlignCenter);
        placeholder->setStyleSheet(QStringLiteral("color: grey;"));
        layout->addWidget(placeholder, 1);
    } else if (m_selectedPage == kCustomersPage || m_selectedPage == kSuppliersPage) {
        // The lists have their own top bars.
        title->hide();
        const bool customers = m_selectedPage == kCustomersPage;
        if (QWidget *page = keptPage(m_selectedPage,
                                     customers ? m_services.customerListScreen : m_services.supplierListScreen, body)) {
            layout->addWidget(page, 1);
            return body;
        }
        auto *placeholder =
            new QLabel(QStringLiteral("The %1 of %2 are listed here.")
                           .arg(customers ? QStringLiteral("customers") : QStringLiteral("suppliers"), m_store.name),
                       body);
        placeholder->setObjectName(QStringLiteral("partiesPlaceholder"));
        placeholder->setAlignment(Qt::AlignCenter);
        placeholder->setStyleSheet(QStringLiteral("color: grey;"));
        layout->addWidget(placeholder, 1);
    } else if (m_selectedPage == kStaffPage || m_selectedPage == kTransactionLogsPage) {
        // Both pages have their own title bars.
        title->hide();
        const auto &factory =
            m_selectedPage == kStaffPage ? m_services.staffListScreen : m_services.transactionLogsScreen;
        if (QWidget *page = keptPage(m_selectedPage, factory, body))
            layout->addWidget(page, 1);
    } else if (m_selectedPage == kReconciliationPage || m_selectedPage == kReconciliationReportsPage) {
        const bool list = m_selectedPage == kReconciliationPage;
        title->setText(list ? QStringLiteral("Stock Take") : QStringLiteral("Stock Take Reports"));
        const auto &factory = list ? m_services.reconciliationScreen : m_services.reconciliationReportsScreen;
        if (QWidget *page = keptPage(m_selectedPage, factory, body))
            layout->addWidget(page, 1);
    } else if (m_selectedPage == kLostStockPage) {
        title->setText(QStringLiteral("Lost Stock"));
        if (QWidget *page = keptPage(m_selectedPage, m_services.lostStockScreen, body))
            layout->addWidget(page, 1);
    } else if (m_selectedPage == kReportsPage || m_selectedPage == kTransactionHistoryPage) {
        // Both have their own bars.
        title->hide();
        const bool reports = m_selectedPage == kReportsPage;
        if (QWidget *page = keptPage(m_selectedPage,
                                     reports ? m_services.reportHomeScreen : m_services.transactionHistoryScreen, body))
            layout->addWidget(page, 1);
    } else if (m_selectedPage == kBuybackReportsPage) {
        title->setText(QStringLiteral("Buyback reports"));
        if (QWidget *page = keptPage(m_selectedPage, m_services.buybackReportsScreen, body))
            layout->addWidget(page, 1);
    } else if (m_selectedPage == kTerminalHistoryPage || m_selectedPage == kTerminalDiscrepancyPage) {
        const bool history = m_selectedPage == kTerminalHistoryPage;
        title->setText(history ? QStringLiteral("Terminal History") : QStringLiteral("Till Discrepancies"));
        const auto &report = history ? m_services.terminalHistoryScreen : m_services.terminalDiscrepancyScreen;
        if (QWidget *page = keptPage(m_selectedPage, report, body)) {
            layout->addWidget(page, 1);
            return body;
        }
        auto *placeholder =
            new QLabel(QStringLiteral("The till reports of %1 are shown here.").arg(m_store.name), body);
        placeholder->setObjectName(QStringLiteral("tillReportPlaceholder"));
        placeholder->setAlignment(Qt::AlignCenter);
        placeholder->setStyleSheet(QStringLiteral("color: grey;"));
        layout->addWidget(placeholder, 1);
    } else {
        title->setText(QStringLiteral("Point of Sales"));
        if (m_services.terminalScreen) {
            if (QWidget *terminals = m_services.terminalScreen(m_store, body)) {
                layout->addWidget(terminals, 1);
                return body;
            }
        }
        // Without the terminal screens the page says what it is for.
        auto *placeholder = new QLabel(QStringLiteral("The terminals of %1 are listed here.").arg(m_store.name), body);
        placeholder->setObjectName(QStringLiteral("terminalScreenPlaceholder"));
        placeholder->setAlignment(Qt::AlignCenter);
        placeholder->setStyleSheet(QStringLiteral("color: grey;"));
        layout->addWidget(placeholder, 1);
    }
    return body;
}

void HomeScreen::afterBusinessStoreSelected()
{
    // The store was chosen on a business's page opened over the home: close it (never the page holding the home).
    if (Navigator *navigator = Navigator::nearest(this); navigator && !navigator->pages().isEmpty()) {
        QWidget *top = navigator->pages().last().widget;
        if (top && top != this && !top->isAncestorOf(this))
            Navigator::closeScreen(top);
    }
    selectPage(kPointOfSalesPage);
}

void HomeScreen::signOut()
{
    m_services.signOutInBackground(
        [](const std::exception &error) { qCDebug(lcHome).noquote() << "Sign-out failed:" << error.what(); });
}

} // namespace pos
