#include "screen/terminal/terminal_routes.h"

#include "provider/authentication.h"
#include "route/app_router.h"
#include "route/loading_widget.h"
#include "screen/terminal/authenticated_terminal_screen.h"
#include "screen/terminal/terminal_action_selectors.h"
#include "screen/terminal/terminal_open.h"
#include "screen/terminal/terminal_staff_auth_screen.h"
#include "screen/terminal/terminal_timeout_screen.h"
#include "widget/tiles/gradient_card.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace pos {

namespace {

using Needs = int;
constexpr Needs kNothing = 0;
constexpr Needs kStoreAndTerminal = 1;
constexpr Needs kStaff = 2;
constexpr Needs kStore = 4;
constexpr Needs kCustomer = 8;
constexpr Needs kSupplier = 16;

QWidget *busyPage(const RouteMatch &)
{
    return new LoadingWidget;
}

// The page of a route whose screen comes later, behind the checks the route makes of the session.
RouteScreenFactory guarded(const TerminalServices &services, Needs needs, RouteScreenFactory screen = busyPage)
{
    QPointer<AuthenticationProvider> session(services.session);
    return [session, needs, screen](const RouteMatch &match) -> QWidget * {
        const bool missing = !session || ((needs & kStoreAndTerminal) && (!session->store() || !session->terminal())) ||
                             ((needs & kStore) && !session->store()) || ((needs & kStaff) && !session->staff()) ||
                             ((needs & kCustomer) && !session->customer()) ||
                             ((needs & kSupplier) && !session->supplier());
        if (missing)
            return TerminalRoute::_buildLoadingPage();
        return screen(match);
    };
}

RouteNode node(QString path, RouteScreenFactory factory, QList<RouteNode> children = {})
{
    RouteNode n;
    n.path = std::move(path);
    n.factory = std::move(factory);
    n.children = std::move(children);
    return n;
}

// A menu page: tiles that each go to a full path.
RouteScreenFactory menuPage(const TerminalServices &services, QList<QPair<QString, QString>> tiles,
                            QString title = QString())
{
    QPointer<AppRouter> router(services.router);
    return [router, tiles, title](const RouteMatch &) -> QWidget * {
        QList<GradientCard *> cards;
        for (const auto &[label, path] : tiles) {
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
        column->addWidget(menu, 1);
        return page;
    };
}

// The top route of the customer or supplier branch while a party is current: a way to its dashboard.
QWidget *dashboardLinkPage(QPointer<AppRouter> router, const QString &dashboard)
{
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
RouteNode actionNode(const QString &top, QList<RouteNode> children)
{
    RouteNode action = node(
        QStringLiteral("action"), [](const RouteMatch &) { return TerminalRoute::_buildLoadingPage(); },
        std::move(children));
    action.onTop = [top](const RouteMatch &match) -> std::optional<QString> {
        if (match.fullPath == top + QStringLiteral("/action"))
            return top;
        return std::nullopt;
    };
    return action;
}

RouteNode customerBranch(const TerminalServices &services)
{
    QPointer<AuthenticationProvider> session(services.session);
    QPointer<AppRouter> router(services.router);
    const TerminalServices copy = services;
    RouteNode top =
        node(QStringLiteral("/terminal/customer"), [session, router, copy](const RouteMatch &) -> QWidget * {
            if (session && session->customer())
                return dashboardLinkPage(router, QStringLiteral("/terminal/customer/dashboard"));
            return new TerminalCustomerActionSelectorScreen(copy);
        });
    const Needs sellerNeeds = kStoreAndTerminal | kStaff;
    top.children = {
        node(QStringLiteral("cart/resume"), guarded(services, kStore)),
        node(QStringLiteral("dashboard"), guarded(services, kCustomer | kStore)),
        node(QStringLiteral("listing"), guarded(services, kStoreAndTerminal)),
        node(QStringLiteral("create-customer"), guarded(services, kStoreAndTerminal)),
        node(QStringLiteral("guest"), guarded(services, sellerNeeds)),
        node(QStringLiteral("guest-sales-list"), guarded(services, sellerNeeds)),
        node(QStringLiteral("guest-return"), guarded(services, sellerNeeds)),
        actionNode(QStringLiteral("/terminal/customer"),
                   {node(QStringLiteral("sales-list"), guarded(services, kStoreAndTerminal)),
                    node(QStringLiteral("sales-return"), guarded(services, sellerNeeds)),
                    node(QStringLiteral("create-sale"), guarded(services, sellerNeeds)),
                    node(QStringLiteral("saleback"), guarded(services, sellerNeeds)),
                    node(QStringLiteral("buyback-list"), guarded(services, kStoreAndTerminal)),
                    node(QStringLiteral("buyback"), guarded(services, sellerNeeds)),
                    node(QStringLiteral("purchase-return"), guarded(services, kStoreAndTerminal)),
                    node(QStringLiteral("purchase-list"), guarded(services, kStoreAndTerminal)),
                    node(QStringLiteral("create-purchase"), guarded(services, sellerNeeds)),
                    node(QStringLiteral("settle-due"), guarded(services, kStoreAndTerminal)),
                    node(QStringLiteral("services"), busyPage)}),
    };
    return top;
}

RouteNode supplierBranch(const TerminalServices &services)
{
    QPointer<AuthenticationProvider> session(services.session);
    QPointer<AppRouter> router(services.router);
    const TerminalServices copy = services;
    RouteNode top =
        node(QStringLiteral("/terminal/supplier"), [session, router, copy](const RouteMatch &) -> QWidget * {
            if (session && session->supplier())
                return dashboardLinkPage(router, QStringLiteral("/terminal/supplier/dashboard"));
            return new TerminalSupplierActionSelectorScreen(copy);
        });
    const Needs buyerNeeds = kStoreAndTerminal | kStaff;
    top.children = {
        node(QStringLiteral("cart/resume"), guarded(services, kStore)),
        node(QStringLiteral("dashboard"), guarded(services, kSupplier | kStore)),
        node(QStringLiteral("listing"), guarded(services, kStoreAndTerminal)),
        node(QStringLiteral("create-supplier"), guarded(services, kStoreAndTerminal)),
        actionNode(QStringLiteral("/terminal/supplier"),
                   {node(QStringLiteral("create-purchase"), guarded(services, buyerNeeds)),
                    node(QStringLiteral("purchase-return"), guarded(services, buyerNeeds)),
                    node(QStringLiteral("purchase-list"), guarded(services, kStoreAndTerminal)),
                    node(QStringLiteral("settle-due"), guarded(services, kStoreAndTerminal))}),
    };
    return top;
}

} // namespace

QWidget *TerminalRoute::_buildLoadingPage()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("loadingPage"));
    auto *column = new QVBoxLayout(page);
    auto *text = new QLabel(QStringLiteral("Loading ..."), page);
    text->setObjectName(QStringLiteral("loadingPageText"));
    text->setAlignment(Qt::AlignCenter);
    column->addWidget(text);
    return page;
}

ShellRoute TerminalRoute::getRoutes(const TerminalServices &services)
{
    ShellRoute shell;
    shell.builder = [services](ShellBranches *branches) -> QWidget * {
        return new AuthenticatedTerminalScreen(branches, services);
    };
    const Needs all = kStoreAndTerminal;
    const auto stockTransfer = [&](const QString &path) { return node(path, guarded(services, all)); };
    shell.branches = {
        node(QStringLiteral("/terminal"), guarded(services, all | kStaff)),
        customerBranch(services),
        supplierBranch(services),
        node(
            QStringLiteral("/terminal/inventory"),
            menuPage(services,
                     {{QStringLiteral("Categories"), QStringLiteral("/terminal/inventory/categories")},
                      {QStringLiteral("Products"), QStringLiteral("/terminal/inventory/products")},
                      {QStringLiteral("Product\nBatches"), QStringLiteral("/terminal/inventory/product-batches")},
                      {QStringLiteral("Stock\nTransfer"), QStringLiteral("/terminal/inventory/stock-transfer")},
                      {QStringLiteral("Stock\nTake"), QStringLiteral("/terminal/inventory/reconciliation")}}),
            {node(QStringLiteral("categories"), guarded(services, all)),
             node(QStringLiteral("products"), guarded(services, all)),
             node(QStringLiteral("product-batches"), guarded(services, all)),
             node(QStringLiteral("stock-transfer"),
                  guarded(services, all,
                          menuPage(services,
                                   {{QStringLiteral("Create\ntransfer"),
                                     QStringLiteral("/terminal/inventory/stock-transfer/list")},
                                    {QStringLiteral("Sent"), QStringLiteral("/terminal/inventory/stock-transfer/sent")},
                                    {QStringLiteral("Received"),
                                     QStringLiteral("/terminal/inventory/stock-transfer/received")}},
                                   QStringLiteral("Stock Transfer"))),
                  {stockTransfer(QStringLiteral("list")), stockTransfer(QStringLiteral("create")),
                   stockTransfer(QStringLiteral("sent")), stockTransfer(QStringLiteral("sent-item-list")),
                   stockTransfer(QStringLiteral("sent-item-list-action")), stockTransfer(QStringLiteral("received")),
                   stockTransfer(QStringLiteral("received-item-list")),
                   stockTransfer(QStringLiteral("received-item-list-action"))}),
             node(QStringLiteral("reconciliation"), guarded(services, all))}),
        node(QStringLiteral("/terminal/users"),
             menuPage(services, {{QStringLiteral("Customers"), QStringLiteral("/terminal/users/customers")},
                                 {QStringLiteral("Staff"), QStringLiteral("/terminal/users/staff")},
                                 {QStringLiteral("Suppliers"), QStringLiteral("/terminal/users/suppliers")}}),
             {node(QStringLiteral("customers"), guarded(services, all)),
              node(QStringLiteral("staff"), guarded(services, all)),
              node(QStringLiteral("suppliers"), guarded(services, all))}),
        node(QStringLiteral("/terminal/reports"),
             menuPage(services,
                      {{QStringLiteral("Activity"), QStringLiteral("/terminal/reports/activity")},
                       {QStringLiteral("Invoices"), QStringLiteral("/terminal/reports/invoices")},
                       {QStringLiteral("Reserves"), QStringLiteral("/terminal/reports/reserves")},
                       {QStringLiteral("Terminal\nHistory"), QStringLiteral("/terminal/reports/terminal-history")},
                       {QStringLiteral("BuyBack"), QStringLiteral("/terminal/reports/buyback")}}),
             {node(QStringLiteral("activity"), guarded(services, all)),
              node(QStringLiteral("invoices"), guarded(services, all),
                   {node(QStringLiteral("view"), guarded(services, all)),
                    node(QStringLiteral("buyback-extend"), guarded(services, all))}),
              node(QStringLiteral("reserves"), guarded(services, all | kStaff)),
              node(QStringLiteral("terminal-history"), guarded(services, all)),
              node(QStringLiteral("buyback"), guarded(services, all))}),
        node(QStringLiteral("/terminal/repair-reports"), guarded(services, all | kStaff)),
        node(QStringLiteral("/terminal/notifications"), guarded(services, kStore)),
        node(QStringLiteral("/terminal/settings"),
             menuPage(services, {{QStringLiteral("Printer"), QStringLiteral("/terminal/settings/printer-config")},
                                 {QStringLiteral("Store"), QStringLiteral("/terminal/settings/store-settings")}}),
             {node(QStringLiteral("printer-config"), guarded(services, all | kStaff)),
              node(QStringLiteral("store-settings"), guarded(services, all))}),
    };
    return shell;
}

namespace {

// The staff login shows only once the session holds the terminal and its store; until then a waiting text. The
// rules keep the user on this page while the session fills in, so the page follows the session itself.
void fillStaffLoginPage(QWidget *page, const TerminalServices &services)
{
    const AuthenticationProvider *session = services.session;
    const bool ready = session && session->store().has_value() && session->terminal().has_value();
    QWidget *current = page->findChild<QWidget *>(QString(), Qt::FindDirectChildrenOnly);
    if (current && current->property("ready").toBool() == ready)
        return;
    delete current;
    QWidget *content = nullptr;
    if (ready) {
        content = new TerminalStaffAuthScreen(*session->store(), *session->terminal(), services);
    } else {
        auto *text = new QLabel(QStringLiteral("Authenticating ..."));
        text->setObjectName(QStringLiteral("authenticatingText"));
        text->setAlignment(Qt::AlignCenter);
        content = text;
    }
    content->setProperty("ready", ready);
    page->layout()->addWidget(content);
}

} // namespace

QWidget *staffLoginPage(const TerminalServices &services)
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("staffLoginPage"));
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    fillStaffLoginPage(page, services);
    if (services.session) {
        QObject::connect(services.session, &AuthenticationProvider::changed, page,
                         [page, services] { fillStaffLoginPage(page, services); });
    }
    return page;
}

void addTerminalRoutes(AppRouter &router, const TerminalServices &services)
{
    QPointer<AuthenticationProvider> session(services.session);
    router.setRoute(QStringLiteral("/staff-login"),
                    [services](const RouteMatch &) -> QWidget * { return staffLoginPage(services); });
    router.setRoute(QStringLiteral("/terminal-timeout"),
                    [services](const RouteMatch &) -> QWidget * { return new TerminalTimeoutScreen(services); });
    router.setRoute(QStringLiteral("/open-terminal"), [session, services](const RouteMatch &) -> QWidget * {
        if (!session || !session->staff() || !session->terminal() || !session->store())
            return TerminalRoute::_buildLoadingPage();
        return new TerminalOpenScreen(*session->staff(), *session->terminal(), *session->store(), services);
    });
    router.setShellRoute(TerminalRoute::getRoutes(services));
}

} // namespace pos
