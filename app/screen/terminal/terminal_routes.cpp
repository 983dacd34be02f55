/*
 * Ties the terminal's paths to the pages that answer them. addTerminalRoutes registers the
 * standalone pages (staff login, timeout, closed till) and then the shell, whose branches
 * getRoutes builds as a tree of nodes. Page factories run later, when a route is shown, and test
 * the session at that moment. Two pages, the staff login and the top page of a party branch, also
 * listen to the session and swap their content in place. The factories keep the address of the
 * ScreenContext, so it must outlive the routes and their pages.
 */
#include "screen/terminal/terminal_routes.h"

#include "provider/authentication.h"
#include "route/app_router.h"
#include "route/loading_widget.h"
#include "route/route_paths.h"
#include "route/shell_loading_page.h"
#include "screen/terminal/authenticated_terminal_screen.h"
#include "screen/terminal/list_terminal_screen.h"
#include "screen/terminal/terminal_action_selectors.h"
#include "screen/terminal/terminal_open.h"
#include "screen/terminal/terminal_staff_auth_screen.h"
#include "screen/terminal/terminal_timeout_screen.h"
#include "widget/session/session_guard.h"
#include "widget/tiles/gradient_card.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace pos {

namespace {

using Needs = unsigned;
// These are bit flags: a route that needs several parts of the session joins them with |, as in
// kStoreAndTerminal | kStaff.
constexpr Needs kNothing = sessionNeeds::nothing;
constexpr Needs kStoreAndTerminal = sessionNeeds::storeAndTerminal;
constexpr Needs kStaff = sessionNeeds::staff;
constexpr Needs kStore = sessionNeeds::store;
constexpr Needs kCustomer = sessionNeeds::customer;
constexpr Needs kSupplier = sessionNeeds::supplier;

// The default screen of guarded: a route that names no factory of its own shows this once its
// checks have passed.
QWidget *busyPage(const RouteMatch &)
{
    return new LoadingWidget;
}

// The page of a route whose screen comes later, behind the checks the route makes of the session.
RouteScreenFactory guarded(const ScreenContext &services, Needs needs, RouteScreenFactory screen = busyPage)
{
    // The session is held by a QPointer because the factory outlives this call; should the session
    // object be destroyed, the pointer turns null instead of dangling.
    QPointer<AuthenticationProvider> session(services.session);
    return [session, needs, screen](const RouteMatch &match) -> QWidget * {
        // Tested on each build of the page, not when the route is registered, so the same route
        // can give the loading page before login and its screen afterwards. The screen factory
        // runs after the test, and can therefore count on the parts listed in needs.
        if (sessionLacks(session, needs))
            return TerminalRoute::_buildLoadingPage();
        return screen(match);
    };
}

// Fills in path, factory and children and leaves the other fields at their defaults; actionNode
// sets onTop on the result itself.
RouteNode node(QString path, RouteScreenFactory factory, QList<RouteNode> children = {})
{
    RouteNode n;
    n.path = std::move(path);
    n.factory = std::move(factory);
    n.children = std::move(children);
    return n;
}

// A menu page: tiles that each go to a full path.
RouteScreenFactory menuPage(const ScreenContext &services, QList<QPair<QString, QString>> tiles,
                            QString title = QString())
{
    // Router, tiles and title are copied into the factory, which builds a fresh set of cards on
    // each call. The result can be used as a node's factory directly or wrapped in guarded, as the
    // stock transfer menu is.
    QPointer<AppRouter> router(services.router);
    return [router, tiles, title](const RouteMatch &) -> QWidget * {
        QList<GradientCard *> cards;
        for (const auto &[label, path] : tiles) {
            // The path is copied into the tile's handler because the loop variable is gone by the
            // time the tile is tapped. The router is checked at the tap, since it may have been
            // destroyed by then.
            cards.append(new GradientCard(label, [router, path = path] {
                if (router)
                    router->go(path);
            }));
        }
        QWidget *menu = makeTileMenuPage(cards);
        if (title.isEmpty())
            return menu;
        auto *page = new QWidget;
        page->setObjectName(QStringLiteral("titledMenuPage"));
        auto *column = new QVBoxLayout(page);
        auto *bar = new QLabel(title, page);
        bar->setObjectName(QStringLiteral("menuTitle"));
        column->addWidget(bar);
        menu->setParent(page);
        // The stretch of 1 gives the menu the height that the title leaves over.
        column->addWidget(menu, 1);
        return page;
    };
}

// The top route of the customer or supplier branch while a party is current: a way to its dashboard.
QWidget *dashboardLinkPage(QPointer<AppRouter> router, const QString &dashboard)
{
    // The dashboard path arrives by reference but is captured by value, so the button can use it
    // after this function returns. With the page as context object, the connection ends when the
    // page is destroyed.
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("dashboardLinkPage"));
    auto *column = new QVBoxLayout(page);
    auto *link = new QPushButton(QStringLiteral("View Dashboard"), page);
    link->setObjectName(QStringLiteral("viewDashboard"));
    link->setFlat(true);
    QObject::connect(link, &QPushButton::clicked, page, [router, dashboard] {
        if (router)
            router->go(dashboard);
    });
    column->addWidget(link, 0, Qt::AlignCenter);
    return page;
}

// "action" only parents the action pages: reached by itself it leads on to the branch's top route.
RouteNode actionNode(const QString &top, const QString &path, QList<RouteNode> children)
{
    RouteNode action = node(
        path, [](const RouteMatch &) { return TerminalRoute::_buildLoadingPage(); }, std::move(children));
    action.onTop = [top, path](const RouteMatch &match) -> std::optional<QString> {
        // Compares the whole path, so just the bare action path is led on: customerAction gives
        // terminalCustomer, while the full path of a page below it, such as customerSalesList,
        // gives nullopt and stays where it is.
        if (match.fullPath == path)
            return top;
        return std::nullopt;
    };
    return action;
}

// The top page of the customer or supplier branch: the selector of how to start while no such party is current,
// else the way to its dashboard. The branch keeps this page under the ones opened from it, so it follows the
// session itself: closing the dashboard of a party made current meanwhile shows the way back to it.
QWidget *partyTopPage(const ScreenContext &services, bool customerSide)
{
    auto *page = new QWidget;
    page->setObjectName(customerSide ? QStringLiteral("customerTopPage") : QStringLiteral("supplierTopPage"));
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    QPointer<AuthenticationProvider> session(services.session);
    QPointer<AppRouter> router(services.router);
    // Run once now and again on each session change. It captures plain values and pointers, no
    // references to locals, because the connection below keeps a copy of it after this function
    // has returned.
    const auto fill = [page, session, router, services = &services, customerSide] {
        // Without a session object no party counts as current, so the page shows the selector.
        const bool current =
            session && (customerSide ? session->customer().has_value() : session->supplier().has_value());
        // The page holds at most one direct child widget, its present content; the first run finds
        // none and goes on to build it.
        QWidget *shown = page->findChild<QWidget *>(QString(), Qt::FindDirectChildrenOnly);
        // Session changes that leave the presence of a party as it was keep the content. Replacing
        // one customer by another is such a case: the dashboard link fits both, as it carries just
        // a path.
        if (shown && shown->property("partyCurrent").toBool() == current)
            return;
        if (shown) {
            // Later: the change may come from a tap inside it.
            shown->hide();
            // Detached at once because deleteLater leaves the widget alive until the event loop
            // gets to it. Still a child, it could be found by the next run in place of the new
            // content.
            shown->setParent(nullptr);
            shown->deleteLater();
        }
        QWidget *content = nullptr;
        if (current)
            content = dashboardLinkPage(router, customerSide ? paths::customerDashboard : paths::supplierDashboard);
        else if (customerSide)
            content = new TerminalCustomerActionSelectorScreen(*services);
        else
            content = new TerminalSupplierActionSelectorScreen(*services);
        // Records the state this content was built for; the next run compares against it to decide
        // whether to rebuild.
        content->setProperty("partyCurrent", current);
        page->layout()->addWidget(content);
    };
    fill();
    // The page is the context object, so the handler is disconnected when the page goes and cannot
    // run on a destroyed one.
    if (session)
        QObject::connect(session, &AuthenticationProvider::changed, page, fill);
    return page;
}

RouteNode customerBranch(const ScreenContext &services)
{
    // The factories below run after this function has returned, so they hold the context's address
    // rather than a copy.
    const ScreenContext *shared = &services;
    // The top route has no guard because partyTopPage copes with a missing party or session
    // itself.
    RouteNode top = node(paths::terminalCustomer,
                         [shared](const RouteMatch &) -> QWidget * { return partyTopPage(*shared, true); });
    // Pages that start a sale, purchase, return or guest listing mostly ask for a staff member as
    // well, whereas lists and settling a due make do with store and terminal.
    const Needs sellerNeeds = kStoreAndTerminal | kStaff;
    top.children = {
        node(paths::customerCartResume, guarded(services, kStore)),
        node(paths::customerDashboard, guarded(services, kCustomer | kStore)),
        node(paths::customerListing, guarded(services, kStoreAndTerminal)),
        node(paths::customerCreate, guarded(services, kStoreAndTerminal)),
        node(paths::customerGuest, guarded(services, sellerNeeds)),
        node(paths::customerGuestSalesList, guarded(services, sellerNeeds)),
        node(paths::customerGuestReturn, guarded(services, sellerNeeds)),
        actionNode(paths::terminalCustomer, paths::customerAction,
                   {node(paths::customerSalesList, guarded(services, kStoreAndTerminal)),
                    node(paths::customerSalesReturn, guarded(services, sellerNeeds)),
                    node(paths::customerCreateSale, guarded(services, sellerNeeds)),
                    node(paths::customerSaleback, guarded(services, sellerNeeds)),
                    node(paths::customerBuybackList, guarded(services, kStoreAndTerminal)),
                    node(paths::customerBuyback, guarded(services, sellerNeeds)),
                    node(paths::customerPurchaseReturn, guarded(services, kStoreAndTerminal)),
                    node(paths::customerPurchaseList, guarded(services, kStoreAndTerminal)),
                    node(paths::customerCreatePurchase, guarded(services, sellerNeeds)),
                    node(paths::customerSettleDue, guarded(services, kStoreAndTerminal)),
                    node(paths::customerServices, guarded(services, kStoreAndTerminal | kStaff | kCustomer,
                                                          [shared](const RouteMatch &) -> QWidget * {
                                                              // Reached after the guard has found store, terminal,
                                                              // staff and a current customer in the session, so
                                                              // the screen is not built without them.
                                                              return new CustomerServiceTerminalActionScreen(*shared);
                                                          }))}),
    };
    return top;
}

// Built like the customer branch, with its own top page, dashboard and action node. The bare
// action path leads back to terminalSupplier, and the dashboard asks for a current supplier and a
// store.
RouteNode supplierBranch(const ScreenContext &services)
{
    const ScreenContext *shared = &services;
    RouteNode top = node(paths::terminalSupplier,
                         [shared](const RouteMatch &) -> QWidget * { return partyTopPage(*shared, false); });
    // Creating a purchase and returning one need a staff member too; the purchase list and
    // settling a due do not.
    const Needs buyerNeeds = kStoreAndTerminal | kStaff;
    top.children = {
        node(paths::supplierCartResume, guarded(services, kStore)),
        node(paths::supplierDashboard, guarded(services, kSupplier | kStore)),
        node(paths::supplierListing, guarded(services, kStoreAndTerminal)),
        node(paths::supplierCreate, guarded(services, kStoreAndTerminal)),
        actionNode(paths::terminalSupplier, paths::supplierAction,
                   {node(paths::supplierCreatePurchase, guarded(services, buyerNeeds)),
                    node(paths::supplierPurchaseReturn, guarded(services, buyerNeeds)),
                    node(paths::supplierPurchaseList, guarded(services, kStoreAndTerminal)),
                    node(paths::supplierSettleDue, guarded(services, kStoreAndTerminal))}),
    };
    return top;
}

} // namespace

// The common stand-by page: guarded shows it when the session lacks something, action nodes have
// it as their own page, and the closed-till route falls back to it.
QWidget *TerminalRoute::_buildLoadingPage()
{
    return buildShellLoadingPage();
}

ShellRoute TerminalRoute::getRoutes(const ScreenContext &services)
{
    ShellRoute shell;
    // The shell's frame is built around the branches it is handed, and gets the context by address
    // like the other factories.
    shell.builder = [services = &services](ShellBranches *branches) -> QWidget * {
        return new AuthenticatedTerminalScreen(branches, *services);
    };
    // Despite its name this covers store and terminal but no staff member; routes that need one
    // add kStaff, as the terminal's first page and the reserves report do.
    const Needs all = kStoreAndTerminal;
    // Capturing by reference is enough here, as the helper is called just while the tree below is
    // being built.
    const auto stockTransfer = [&](const QString &path) { return node(path, guarded(services, all)); };
    // The tile menus of inventory, users, reports and settings carry no guard, but the pages they
    // lead to do. The stock transfer menu is guarded as well, and its sent and received item lists
    // are its direct children, side by side with the lists they belong to, while the invoice pages
    // nest under the invoice report.
    shell.branches = {
        node(paths::terminal, guarded(services, all | kStaff)),
        customerBranch(services),
        supplierBranch(services),
        node(paths::terminalInventory,
             menuPage(services, {{QStringLiteral("Categories"), paths::inventoryCategories},
                                 {QStringLiteral("Products"), paths::inventoryProducts},
                                 {QStringLiteral("Product\nBatches"), paths::inventoryProductBatches},
                                 {QStringLiteral("Stock\nTransfer"), paths::stockTransfer},
                                 {QStringLiteral("Stock\nTake"), paths::inventoryReconciliation}}),
             {node(paths::inventoryCategories, guarded(services, all)),
              node(paths::inventoryProducts, guarded(services, all)),
              node(paths::inventoryProductBatches, guarded(services, all)),
              node(paths::stockTransfer,
                   guarded(services, all,
                           menuPage(services,
                                    {{QStringLiteral("Create\ntransfer"), paths::stockTransferList},
                                     {QStringLiteral("Sent"), paths::stockTransferSent},
                                     {QStringLiteral("Received"), paths::stockTransferReceived}},
                                    QStringLiteral("Stock Transfer"))),
                   {stockTransfer(paths::stockTransferList), stockTransfer(paths::stockTransferCreate),
                    stockTransfer(paths::stockTransferSent), stockTransfer(paths::stockTransferSentItemList),
                    stockTransfer(paths::stockTransferSentItemListAction), stockTransfer(paths::stockTransferReceived),
                    stockTransfer(paths::stockTransferReceivedItemList),
                    stockTransfer(paths::stockTransferReceivedItemListAction)}),
              node(paths::inventoryReconciliation, guarded(services, all))}),
        node(paths::terminalUsers,
             menuPage(services, {{QStringLiteral("Customers"), paths::usersCustomers},
                                 {QStringLiteral("Staff"), paths::usersStaff},
                                 {QStringLiteral("Suppliers"), paths::usersSuppliers}}),
             {node(paths::usersCustomers, guarded(services, all)), node(paths::usersStaff, guarded(services, all)),
              node(paths::usersSuppliers, guarded(services, all))}),
        node(paths::terminalReports,
             menuPage(services, {{QStringLiteral("Activity"), paths::reportsActivity},
                                 {QStringLiteral("Invoices"), paths::reportsInvoices},
                                 {QStringLiteral("Reserves"), paths::reportsReserves},
                                 {QStringLiteral("Terminal\nHistory"), paths::reportsTerminalHistory},
                                 {QStringLiteral("BuyBack"), paths::reportsBuyback}}),
             {node(paths::reportsActivity, guarded(services, all)),
              node(paths::reportsInvoices, guarded(services, all),
                   {node(paths::reportsInvoicesView, guarded(services, all)),
                    node(paths::reportsInvoicesBuybackExtend, guarded(services, all)),
                    node(paths::reportsInvoicesTransactions, guarded(services, all))}),
              node(paths::reportsReserves, guarded(services, all | kStaff)),
              node(paths::reportsTerminalHistory, guarded(services, all)),
              node(paths::reportsBuyback, guarded(services, all))}),
        node(paths::terminalRepairReports, guarded(services, all | kStaff)),
        node(paths::terminalNotifications, guarded(services, kStore)),
        node(paths::terminalSettings,
             menuPage(services, {{QStringLiteral("Printer"), paths::terminalPrinterConfig},
                                 {QStringLiteral("Store"), paths::terminalStoreSettings}}),
             {node(paths::terminalPrinterConfig, guarded(services, all | kStaff)),
              node(paths::terminalStoreSettings, guarded(services, all))}),
    };
    return shell;
}

namespace {

// The staff login shows only once the session holds the terminal and its store; until then a waiting text. The
// rules keep the user on this page while the session fills in, so the page follows the session itself.
void fillStaffLoginPage(QWidget *page, const ScreenContext &services)
{
    const AuthenticationProvider *session = services.session;
    // Both parts are required, since the login screen below is built from the store and the
    // terminal together; with one of them missing the waiting text stays.
    const bool ready = session && session->store().has_value() && session->terminal().has_value();
    QWidget *current = page->findChild<QWidget *>(QString(), Qt::FindDirectChildrenOnly);
    // Nothing is rebuilt while readiness stays the same, so other session changes do not throw
    // away what has been typed into the login screen.
    if (current && current->property("ready").toBool() == ready)
        return;
    // Deletion also takes the old content out of the page's layout, making room for the new. On
    // the first call there is none, and deleting null does nothing.
    delete current;
    QWidget *content = nullptr;
    if (ready) {
        // Dereferencing the optionals is allowed because ready has just confirmed that both hold a
        // value.
        content = new TerminalStaffAuthScreen(*session->store(), *session->terminal(), services);
    } else {
        auto *text = new QLabel(QStringLiteral("Authenticating ..."));
        text->setObjectName(QStringLiteral("authenticatingText"));
        text->setAlignment(Qt::AlignCenter);
        content = text;
    }
    // The mark that the next call reads to tell whether this content still fits the session.
    content->setProperty("ready", ready);
    page->layout()->addWidget(content);
}

} // namespace

QWidget *staffLoginPage(const ScreenContext &services)
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("staffLoginPage"));
    // The layout has to exist before the first fill, which adds its content through
    // page->layout().
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    fillStaffLoginPage(page, services);
    if (services.session) {
        // The connection is bound to the page and ends with it. Without it the page would stay on
        // the waiting text when store and terminal arrive after it was built.
        QObject::connect(services.session, &AuthenticationProvider::changed, page,
                         [page, services = &services] { fillStaffLoginPage(page, *services); });
    }
    return page;
}

void addTerminalRoutes(AppRouter &router, const ScreenContext &services)
{
    // Makes the terminal list available under a page key, separately from the routes set on the
    // router below.
    providePage(services, pages::terminalScreen, terminalScreenFactory(services));
    QPointer<AuthenticationProvider> session(services.session);
    router.setRoute(paths::staffLogin,
                    [services = &services](const RouteMatch &) -> QWidget * { return staffLoginPage(*services); });
    router.setRoute(paths::terminalTimeout, [services = &services](const RouteMatch &) -> QWidget * {
        return new TerminalTimeoutScreen(*services);
    });
    router.setRoute(paths::openTerminal, [session, services = &services](const RouteMatch &) -> QWidget * {
        // Staff member, terminal and store are checked when the page is built, because the next
        // statement dereferences all three to hand them to the screen.
        if (!session || !session->staff() || !session->terminal() || !session->store())
            return TerminalRoute::_buildLoadingPage();
        return new TerminalOpenScreen(*session->staff(), *session->terminal(), *session->store(), *services);
    });
    router.setShellRoute(TerminalRoute::getRoutes(services));
}

TerminalListFactory terminalScreenFactory(const ScreenContext &context)
{
    // The factory keeps the context's address and takes store and parent at each call, so one
    // factory serves any number of stores.
    const ScreenContext *shared = &context;
    return [shared](const StoreModel &store, QWidget *parent) -> QWidget * {
        return new TerminalScreen(store, *shared, parent);
    };
}

} // namespace pos
