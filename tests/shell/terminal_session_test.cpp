// The terminal's session from the real root against the document-database emulator and a loopback backend: the
// pages the terminal's document leads to, and the shell's branches with the pages other modules register in them.
// The terminal module's own screens are tested with the module (tests/screen/terminal/).

#include "model/model_fixture.h"
#include "provider/authentication.h"
#include "route/app_router.h"
#include "route/navigator.h"
#include "route/pages/category_pages.h"
#include "route/pages/sales_pages.h"
#include "route/route_paths.h"
#include "route/shell_route.h"
#include "screen/admin_area/admin_services.h"
#include "screen/admin_area/home_screen.h"
#include "screen/category/category_form_screens.h"
#include "screen/category/list_category_screen.h"
#include "screen/customer/customer_screen.h"
#include "screen/invoice_view/sales_report_detailed_view_screen.h"
#include "screen/reserves/customer_unpaid_invoices_screen.h"
#include "screen/reserves/reserve_payment_screen.h"
#include "screen/reserves/reserve_report.h"
#include "screen/resume_cart/pause_cart_listing_screen.h"
#include "screen/sales/batch_selector_for_sales.h"
#include "screen/sales/sales_home_screen.h"
#include "screen/supplier/supplier_screen.h"
#include "screen/terminal/password_num_pad.h"
#include "screen/terminal/terminal_timeout_screen.h"
#include "screen/terminal/till_report_screens.h"
#include "shell/app.h"
#include "shell/shell_fixture.h"
#include "support/run_task.h"
#include "widget/grid/paged_grid_view.h"
#include "widget/tiles/cart_item_tile.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTabBar>
#include <QTest>
#include <QToolButton>

#include "model/json.h"
#include <gtest/gtest.h>

#include <algorithm>

namespace pos::test {
namespace {

// The tests steer the root from two sides, through the terminal's document with change() and
// through replies scripted on apiServer, and read the outcome from the router's location and the
// page on show.
class TerminalSessionTest : public ShellTest
{
protected:
    // Returns when the write is done, not when the session has heard of it. The effect on the
    // screen comes later through the listener, so callers follow it with settlesAt() or another
    // wait.
    void change(const QString &path, const Json &fields) { runTask(database->updateDocument(path, fields)); }

    // Matches on the path alone, whatever the method, and keeps the order of arrival. The result
    // is a copy, so a caller that waits for a request has to ask again on each turn.
    QList<RecordedRequest> requestsTo(const QString &path) const
    {
        QList<RecordedRequest> found;
        for (const RecordedRequest &r : apiServer.requests()) {
            if (r.path == path)
                found.append(r);
        }
        return found;
    }

    // The top page of the current branch of the shell, or the router's own top page.
    QWidget *shownPage(App &root) const
    {
        // shellBranches() may be null, and then the router's own view is asked. Within the shell
        // each branch has its own navigator, so the current branch has to be found before its top
        // page.
        AppRouter *router = root.router();
        if (ShellBranches *branches = router->shellBranches())
            return branches->navigator(branches->currentBranch())->currentWidget();
        return router->view()->currentWidget();
    }

    // For moves that come through the event loop, such as a changed document. It returns at the
    // first match and gives false when the wait runs out, so it does not show that the location
    // stays. After router->go() the tests compare the location directly.
    bool settlesAt(App &root, const QString &location)
    {
        return waitUntil([&] { return root.router()->location() == location; });
    }
};

TEST_F(TerminalSessionTest, TheTerminalsDocumentMovesTheScreenByItself)
{
    // Written before the root is shown: showBoundRoot() waits for the terminal, store and staff
    // this document leads to, and reports a failure if they don't come.
    writeBoundTerminal();
    App &root = showBoundRoot();
    ASSERT_TRUE(settlesAt(root, QStringLiteral("/terminal/customer")));

    // Nothing in this test calls the router. Each move follows from a field written to the
    // document: timeout, then lock, then an empty inUseBy.
    change(QStringLiteral("Terminal/t1"), {{"timeout", true}});
    ASSERT_TRUE(settlesAt(root, QStringLiteral("/terminal-timeout")));
    auto *timeout = window->findChild<TerminalTimeoutScreen *>();
    ASSERT_NE(timeout, nullptr);
    auto *pad = timeout->findChild<PasswordNumPad *>();
    ASSERT_NE(pad, nullptr);
    EXPECT_EQ(pad->findChild<QWidget *>(QStringLiteral("changeStaffKey")), nullptr) << "no Change Staff to unlock";
    // Scripted before the keys are clicked, because the fourth digit sends the request by itself;
    // no confirming key is pressed. Keys 1, 2, 3 and 4 give the body {"password":"1234"}.
    apiServer.on(QStringLiteral("PUT"), QStringLiteral("/terminals/unlock/t1"),
                 ScriptedReply::json(200, R"({"result":"ok"})"));
    for (const char *key : {"numPadKey1", "numPadKey2", "numPadKey3", "numPadKey4"})
        QTest::mouseClick(pad->findChild<QWidget *>(QString::fromLatin1(key)), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return !requestsTo(QStringLiteral("/terminals/unlock/t1")).isEmpty(); }));
    EXPECT_EQ(requestsTo(QStringLiteral("/terminals/unlock/t1"))[0].body, QByteArray(R"({"password":"1234"})"));
    ASSERT_TRUE(
        waitUntil([&] { return toasts.messages().contains(QStringLiteral("Terminal successfully unlocked")); }));

    // The scripted reply leaves the document as it was, so the test ends the timeout itself. The
    // lock is set in the same write, and the terminal goes to the open-terminal page instead of
    // back into the shell.
    change(QStringLiteral("Terminal/t1"), {{"timeout", false}, {"lock", true}});
    ASSERT_TRUE(settlesAt(root, QStringLiteral("/open-terminal")));
    EXPECT_TRUE(waitUntil([&] { return window->findChild<QWidget *>(QStringLiteral("terminalOpenScreen")); }));

    // An empty inUseBy means that nobody is logged in: the session lets go of its staff member and
    // the login page follows.
    change(QStringLiteral("Terminal/t1"), {{"lock", false}, {"inUseBy", ""}});
    ASSERT_TRUE(settlesAt(root, QStringLiteral("/staff-login")));
    EXPECT_FALSE(root.session().staff());
}

// A start after a run whose staff token was kept in memory only: the terminal's document still names st1, but no
// request of st1's could be made here. The shell shows the staff login, never a staff member who can neither work
// nor log out; the next login is taken on.
TEST_F(TerminalSessionTest, AStartWithoutTheStaffTokenOfTheLoginTheTerminalNamesShowsTheStaffLogin)
{
    writeBoundTerminal({{"shiftStartTime", 1000}});
    // Emptied after the document is written and before the root is shown, so the session meets a
    // login by st1 for which it holds no token.
    preferences->token.clear();
    // Passing false leaves the staff member out of the wait. None is taken on here, so the default
    // would run out of time and report a failure.
    App &root = showBoundRoot(false);
    const QString notKept = QStringLiteral("Your login was not kept on this machine: please log in again");
    ASSERT_TRUE(waitUntil([&] { return toasts.messages().contains(notKept); }))
        << toasts.messages().join(" | ").toStdString();
    ASSERT_TRUE(settlesAt(root, QStringLiteral("/staff-login")));
    // settlesAt() is content with the first match. The event loop runs for another 200 ms here so
    // that a late move away from the login page would show in the check below.
    QTest::qWait(200);
    EXPECT_EQ(root.router()->location(), QStringLiteral("/staff-login"));
    EXPECT_FALSE(root.session().staff());
    // Refusing the login leaves the document alone: it goes on naming st1, and just the session is
    // without a staff member.
    EXPECT_EQ(root.session().terminal()->inUseBy, QStringLiteral("st1"));

    // The token is stored first, so it is there when the changed document arrives. inUseBy is st1
    // before and after; the shift start going from 1000 to 2000 is what marks a new login.
    runTask(root.session().storeStaffToken(QStringLiteral("token-again")));
    change(QStringLiteral("Terminal/t1"), {{"shiftStartTime", 2000}});
    EXPECT_TRUE(settlesAt(root, QStringLiteral("/terminal/customer")));
    EXPECT_TRUE(root.session().staff());
}

TEST_F(TerminalSessionTest, ThePrinterConfigurationTakesItsPlaceInTheSettingsBranch)
{
    writeBoundTerminal();
    App &root = showBoundRoot();
    ASSERT_TRUE(settlesAt(root, QStringLiteral("/terminal/customer")));
    AppRouter *router = root.router();
    // Registered by its own module, after the shell.
    router->go(QStringLiteral("/terminal/settings/printer-config"));
    EXPECT_EQ(router->location(), QStringLiteral("/terminal/settings/printer-config"));
    // Branches are addressed by their position, so adding or moving one ahead of this one changes
    // the number expected here.
    EXPECT_EQ(router->shellBranches()->currentBranch(), 8);
    // metaObject() gives the class name with its namespace, so the page can be recognised without
    // including its header. The match is exact: a subclass with its own Q_OBJECT would not pass.
    EXPECT_EQ(QString::fromLatin1(shownPage(root)->metaObject()->className()),
              QStringLiteral("pos::TerminalPrinterConfigurationScreen"));
}

TEST_F(TerminalSessionTest, EachPartysBranchListsItsOwnPausedCarts)
{
    writeBoundTerminal();
    App &root = showBoundRoot();
    ASSERT_TRUE(settlesAt(root, QStringLiteral("/terminal/customer")));
    AppRouter *router = root.router();
    // The paused-cart routes of the resume module take their places in the customer and supplier branches.
    for (const auto &[path, branch, customerSide] :
         {std::tuple{QStringLiteral("/terminal/customer/cart/resume"), 1, true},
          std::tuple{QStringLiteral("/terminal/supplier/cart/resume"), 2, false}}) {
        // Puts the path into the failure message, since both turns of the loop fail on the same
        // lines.
        SCOPED_TRACE(path.toStdString());
        router->go(path);
        EXPECT_EQ(router->location(), path);
        EXPECT_EQ(router->shellBranches()->currentBranch(), branch);
        // One screen class serves both parties, so finding the class is not enough; isCustomer()
        // tells whether the route built it for the right side.
        auto *list = dynamic_cast<PauseCartListingScreen *>(shownPage(root));
        ASSERT_NE(list, nullptr) << shownPage(root)->metaObject()->className();
        EXPECT_EQ(list->isCustomer(), customerSide);
    }
}

TEST_F(TerminalSessionTest, TheApplicationsOwnWiringReachesTheTillReportsAndTheCategories)
{
    writeBoundTerminal();
    App &root = showBoundRoot();
    ASSERT_TRUE(settlesAt(root, QStringLiteral("/terminal/customer")));
    AppRouter *router = root.router();

    // The shell's routes, as the modules registered them over the shell's own.
    router->go(QStringLiteral("/terminal/reports/terminal-history"));
    EXPECT_EQ(router->location(), QStringLiteral("/terminal/reports/terminal-history"));
    auto *history = dynamic_cast<TerminalHistoryDetailedScreen *>(shownPage(root));
    ASSERT_NE(history, nullptr) << shownPage(root)->metaObject()->className();
    // The same class is used in the shell and in the administration home. This flag tells them
    // apart: true here, false for the home's page below.
    EXPECT_TRUE(history->fromTerminal());
    EXPECT_EQ(history->store().id, QStringLiteral("s1"));

    router->go(QStringLiteral("/terminal/inventory/categories"));
    EXPECT_EQ(router->location(), QStringLiteral("/terminal/inventory/categories"));
    auto *categories = dynamic_cast<ListCategoryScreen *>(shownPage(root));
    ASSERT_NE(categories, nullptr) << shownPage(root)->metaObject()->className();
    EXPECT_EQ(categories->grid()->query().store.id, QStringLiteral("s1"));

    // The administration home built from the root's own context: its pages are the modules' screens.
    const ScreenContext &context = root.screenContext();
    // The home has no parent and lives on the stack, apart from the window under test. It uses the
    // root's context, so it must go first, and it does: it ends with the test body, while the root
    // lives until TearDown.
    HomeScreen home(*root.session().store(), {}, AdminServices::fromContext(context));
    home.resize(1280, 720);
    home.show();
    // The pages are selected after the home's first data has come in.
    ASSERT_TRUE(waitUntil([&] { return home.hasSnapshot(); }));
    home.selectPage(HomeScreen::kTerminalHistoryPage);
    auto *adminHistory = home.findChild<TerminalHistoryDetailedScreen *>();
    ASSERT_NE(adminHistory, nullptr);
    EXPECT_FALSE(adminHistory->fromTerminal());
    // findChild also finds hidden pages. isVisibleTo() asks whether the page would show if the
    // home did, so it confirms that selectPage() brought this page to the front.
    EXPECT_TRUE(adminHistory->isVisibleTo(&home));
    home.selectPage(HomeScreen::kTerminalDiscrepancyPage);
    auto *discrepancies = home.findChild<TerminalDiscrepancyScreen *>();
    ASSERT_NE(discrepancies, nullptr);
    EXPECT_TRUE(discrepancies->isVisibleTo(&home));
    home.selectPage(HomeScreen::kCategoriesPage);
    auto *homeCategories = home.findChild<ListCategoryScreen *>();
    ASSERT_NE(homeCategories, nullptr);
    EXPECT_TRUE(homeCategories->isVisibleTo(&home));
    EXPECT_EQ(homeCategories->grid()->query().store.id, QStringLiteral("s1"));

    // The product page's "+" opens what the context makes.
    ASSERT_NE(findPage(context, pages::createCategoryScreen), nullptr);
    ASSERT_TRUE(*findPage(context, pages::createCategoryScreen));
    // Made with a null parent, so no other widget deletes it and the unique_ptr can own it.
    std::unique_ptr<QWidget> create(
        (*findPage(context, pages::createCategoryScreen))(*root.session().store(), nullptr));
    EXPECT_NE(qobject_cast<CreateCategoryScreen *>(create.get()), nullptr);
}

TEST_F(TerminalSessionTest, TheApplicationsOwnWiringReachesTheUnpaidInvoicesAndTheSalesInvoicePage)
{
    Json invoice = loadModelJson("invoice.json");
    // The model file supplies a complete invoice; what the test relies on is set here. Number 1009
    // is looked for later as "#1009", and the balance of 25 leaves it unpaid.
    invoice["_id"] = "inv-9";
    invoice["number"] = 1009;
    invoice["totalBalance"] = 25;
    invoice["customerData"] = loadModelJson("customer.json");
    invoice["sales"] = Json::array();
    Json page = Json::object();
    page["invoices"] = Json::array({invoice});
    page["page"] = 1;
    page["itemsPerPage"] = 20;
    Json reply = Json::object();
    // The backend's replies carry their data under "result", so the page of invoices is wrapped
    // once more.
    reply["result"] = page;
    apiServer.on("GET", "/invoice/reserve/s1", ScriptedReply::json(200, QByteArray::fromStdString(reply.dump())));
    writeBoundTerminal();
    App &root = showBoundRoot();
    ASSERT_TRUE(settlesAt(root, QStringLiteral("/terminal/customer")));
    const CustomerModel customer = CustomerModel::fromJson(loadModelJson("customer.json"));
    // The session needs its customer before the route is opened: the page asks for the invoices of
    // that customer, and the request checked below carries the customer's id.
    runTask(root.session().setupCustomer(customer));

    // The customer's unpaid invoices at their route, as the root registered it: the whole list of the customer.
    root.router()->go(paths::customerSettleDue);
    CustomerUnpaidInvoicesScreen *unpaid = nullptr;
    // The condition both looks and stores: unpaid is set on the turn that finds the page. The cast
    // gives null for another page, so the wait goes on until the right one is on top.
    ASSERT_TRUE(waitUntil([&] { return (unpaid = dynamic_cast<CustomerUnpaidInvoicesScreen *>(shownPage(root))); }))
        << shownPage(root)->metaObject()->className();
    // dataSet() can still be null while the page loads, so it is tested before its rows are
    // counted.
    ASSERT_TRUE(waitUntil([&] { return unpaid->grid()->dataSet() && unpaid->grid()->dataSet()->rowCount() == 1; }));
    const QList<RecordedRequest> asked = requestsTo(QStringLiteral("/invoice/reserve/s1"));
    // Exactly one request is expected for the list, so a page that loaded twice would fail here.
    ASSERT_EQ(asked.size(), 1);
    const QList<QPair<QString, QString>> items = asked.front().queryItems();
    EXPECT_TRUE(items.contains(QPair<QString, QString>("query", customer.id)));
    EXPECT_TRUE(items.contains(QPair<QString, QString>("searchField", "customer")));
    EXPECT_TRUE(items.contains(QPair<QString, QString>("loadAll", "true")));

    // Its invoice number opens the sales invoice page the root's context makes, over it in the same branch.
    ReserveReportDataSet *rows = unpaid->grid()->dataSet();
    // ButtonRole says that the cell acts as a button. activate() then takes the row and the
    // column's name, so the test needs no click at a screen position and does not depend on the
    // order of columns.
    EXPECT_TRUE(rows->data(rows->index(0, rows->columnOf("number")), PagedGridSource::ButtonRole).toBool());
    rows->activate(0, QStringLiteral("number"));
    SalesReportDetailedViewScreen *invoicePage = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        return (invoicePage = dynamic_cast<SalesReportDetailedViewScreen *>(shownPage(root)));
    })) << shownPage(root)->metaObject()->className();
    // The label shows the number with a "#" before it: 1009 from the reply becomes "#1009". That
    // proves the page was opened for the row that was activated.
    EXPECT_EQ(invoicePage->findChild<QLabel *>(QStringLiteral("number"))->text(), QStringLiteral("#1009"));
}

TEST_F(TerminalSessionTest, LeavingTheUnpaidInvoicesByItsBackOrAfterTheBulkSettleLandsOnTheCustomersDashboard)
{
    Json invoice = loadModelJson("invoice.json");
    invoice["_id"] = "inv-9";
    invoice["number"] = 1009;
    invoice["totalBalance"] = 25;
    invoice["customerData"] = loadModelJson("customer.json");
    invoice["sales"] = Json::array();
    Json page = Json::object();
    page["invoices"] = Json::array({invoice});
    page["page"] = 1;
    page["itemsPerPage"] = 20;
    Json reply = Json::object();
    reply["result"] = page;
    apiServer.on("GET", "/invoice/reserve/s1", ScriptedReply::json(200, QByteArray::fromStdString(reply.dump())));
    writeBoundTerminal();
    App &root = showBoundRoot();
    ASSERT_TRUE(settlesAt(root, QStringLiteral("/terminal/customer")));
    runTask(root.session().setupCustomer(CustomerModel::fromJson(loadModelJson("customer.json"))));

    // The page's own back button closes it without the router: the page below only leads on.
    QStringList announced;
    // Connected before the first move. The location of the page below is passed through quickly,
    // and a look at the router afterwards would miss it; the list keeps it.
    QObject::connect(root.router(), &AppRouter::locationChanged, root.router(),
                     [&](const QString &at) { announced.append(at); });
    root.router()->go(paths::customerSettleDue);
    CustomerUnpaidInvoicesScreen *unpaid = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (unpaid = dynamic_cast<CustomerUnpaidInvoicesScreen *>(shownPage(root))); }));
    QTest::mouseClick(unpaid->findChild<QToolButton *>(QStringLiteral("backButton")), Qt::LeftButton);
    // Two steps lie behind this wait: closing the page uncovers the customer's action page, and
    // that page leads on to the dashboard.
    ASSERT_TRUE(settlesAt(root, paths::customerDashboard)) << root.router()->location().toStdString();
    EXPECT_TRUE(announced.contains(paths::customerAction)) << "the closed page's location is announced";
    // The right location alone would not do: the page on show must also have moved on from the
    // loading page.
    EXPECT_NE(shownPage(root)->objectName(), QStringLiteral("loadingPage"));

    // The bulk settle screen closing takes the list with it, to the same place.
    root.router()->go(paths::customerSettleDue);
    // The first page was closed, so the pointer has to be set again from the page that is now on
    // top.
    ASSERT_TRUE(waitUntil([&] { return (unpaid = dynamic_cast<CustomerUnpaidInvoicesScreen *>(shownPage(root))); }));
    ASSERT_TRUE(waitUntil([&] { return unpaid->grid()->dataSet() && unpaid->grid()->dataSet()->rowCount() == 1; }));
    // Ticks the first row through the model, as its check box would. The role takes a number,
    // hence the cast of Qt::Checked to int.
    unpaid->grid()->dataSet()->setData(unpaid->grid()->dataSet()->index(0, 0), int(Qt::Checked), Qt::CheckStateRole);
    // The settle button works on the ticked invoices, so the tick is confirmed before the click.
    ASSERT_EQ(unpaid->grid()->dataSet()->tickedInvoices().size(), 1);
    QTest::mouseClick(unpaid->settleDueButton(), Qt::LeftButton);
    ReservePaymentScreenInBulk *bulk = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (bulk = dynamic_cast<ReservePaymentScreenInBulk *>(shownPage(root))); }));
    // Closes the screen with the result true, as a finished settlement would, without making a
    // payment. What is tested is how the list below reacts to that result.
    Navigator::closeScreen(bulk, true);
    ASSERT_TRUE(settlesAt(root, paths::customerDashboard)) << root.router()->location().toStdString();
}

} // namespace
} // namespace pos::test

namespace pos::test {
namespace {

// The customer list as the router shows it: its rows offer "Select", whose customer then opens every customer-bound
// page; the supplier list the same for suppliers.
TEST_F(TerminalSessionTest, TheListingsOpenedThroughTheRouterSelectAPartyForItsActionPages)
{
    Json customer = loadModelJson("customer.json");
    // An id of its own, so that the check after the click proves that the session took the
    // customer from this list.
    customer["_id"] = "c-list";
    customer["image"] = nullptr;
    Json customers = Json::object();
    customers["customers"] = Json::array({customer});
    customers["page"] = 1;
    customers["itemsPerPage"] = 10;
    Json supplier = loadModelJson("supplier.json");
    supplier["_id"] = "sup-list";
    supplier["image"] = nullptr;
    Json suppliers = Json::object();
    suppliers["suppliers"] = Json::array({supplier});
    suppliers["page"] = 1;
    suppliers["itemsPerPage"] = 10;
    // Wraps either list in the "result" object the backend's replies have, with status 200.
    const auto result = [](const Json &data) {
        return ScriptedReply::json(200, QByteArray::fromStdString(Json{{"result", data}}.dump()));
    };
    apiServer.on("GET", "/customers", result(customers));
    apiServer.on("GET", "/suppliers", result(suppliers));
    writeBoundTerminal();
    App &root = showBoundRoot();
    ASSERT_TRUE(settlesAt(root, QStringLiteral("/terminal/customer")));
    AppRouter *router = root.router();

    // The first action button of the row's actions cell, once the grid has its rows.
    const auto rowActions = [&](PagedGridHolder *holder) -> QWidget * {
        // Waits until the holder has its grid and has stopped loading. On a timeout the result is
        // null; the caller's qobject_cast keeps it null and the assertion there reports it.
        if (!waitUntil([&] { return holder && !holder->isLoading() && holder->grid(); }))
            return nullptr;
        PagedGridView *grid = holder->grid();
        // The column is looked up by name, so the test holds when columns are added or moved.
        // columnOf() gives -1 for an unknown name, which the check on "dashboard" below makes use
        // of.
        const QModelIndex index = grid->source()->index(0, grid->source()->columnOf(QStringLiteral("actions")));
        // The actions cell may lie outside the visible part of the table, so it is scrolled to
        // before its widget is waited for.
        grid->table()->scrollTo(index);
        QWidget *actions = nullptr;
        waitUntil([&] { return (actions = grid->table()->indexWidget(index)) != nullptr; });
        return actions;
    };
    const auto shows = [&](const char *className) {
        // Accepts the page itself or a widget inside it, since a route may put its screen into a
        // frame. Names are compared instead of types, which lets the loop below cover many screens
        // from a table of strings.
        QWidget *page = shownPage(root);
        if (!page)
            return false;
        if (QLatin1String(page->metaObject()->className()) == QLatin1String(className))
            return true;
        const QList<QWidget *> inside = page->findChildren<QWidget *>();
        return std::any_of(inside.begin(), inside.end(), [&](QWidget *w) {
            return QLatin1String(w->metaObject()->className()) == QLatin1String(className);
        });
    };

    router->go(paths::customerListing);
    ASSERT_EQ(router->location(), paths::customerListing);
    CustomerScreen *list = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        // The screen may be the page itself or sit inside it, so both are tried on each turn.
        return (list = shownPage(root)->findChild<CustomerScreen *>()) ||
               (list = qobject_cast<CustomerScreen *>(shownPage(root)));
    }));
    auto *customerActions = qobject_cast<CustomerActionButtons *>(rowActions(list->grid()));
    ASSERT_NE(customerActions, nullptr);
    // -1 means that the column is not there: opened to select a customer, the list has no
    // dashboard column.
    EXPECT_EQ(list->grid()->grid()->source()->columnOf(QStringLiteral("dashboard")), -1);
    ASSERT_NE(customerActions->selectButton(), nullptr) << "the listing's rows offer Select";
    customerActions->selectButton()->click();
    // The click is followed by work on the event loop, so the customer appears in the session a
    // little later.
    ASSERT_TRUE(waitUntil([&] { return root.session().customer().has_value(); }));
    EXPECT_EQ(root.session().customer()->id, QStringLiteral("c-list"));
    EXPECT_TRUE(settlesAt(root, paths::customerDashboard)) << router->location().toStdString();

    // The customer selected above stays in the session for the whole loop. Each pair holds a route
    // and the class expected at it, with the namespace, because that is how metaObject() names it.
    for (const auto &[path, screen] :
         {std::pair{paths::customerSalesList, "pos::SalesInvoiceListForReturn"},
          std::pair{paths::customerSalesReturn, "pos::SalesReturnHomeScreen"},
          std::pair{paths::customerCreateSale, "pos::SalesHomeScreen"},
          std::pair{paths::customerSaleback, "pos::BuyBackSalesScreen"},
          std::pair{paths::customerBuybackList, "pos::BuybackListForSaleBack"},
          std::pair{paths::customerBuyback, "pos::BuyBackPurchaseHomeScreen"},
          std::pair{paths::customerPurchaseReturn, "pos::CustomerPurchaseReturnHomeScreen"},
          std::pair{paths::customerPurchaseList, "pos::CustomerPurchaseInvoiceListForReturn"},
          std::pair{paths::customerCreatePurchase, "pos::PurchaseFromCustomerHomeScreen"},
          std::pair{paths::customerSettleDue, "pos::CustomerUnpaidInvoicesScreen"},
          std::pair{paths::customerServices, "pos::CustomerServiceTerminalActionScreen"}}) {
        SCOPED_TRACE(path.toStdString());
        router->go(path);
        // An unchanged location shows that the router did not send the request elsewhere. The
        // screen may appear later, so it is waited for.
        EXPECT_EQ(router->location(), path);
        EXPECT_TRUE(waitUntil([&] { return shows(screen); })) << shownPage(root)->metaObject()->className();
    }

    // The supplier list likewise (selecting a supplier puts the customer aside).
    router->go(paths::supplierListing);
    ASSERT_EQ(router->location(), paths::supplierListing);
    SupplierScreen *suppliersList = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        return (suppliersList = shownPage(root)->findChild<SupplierScreen *>()) ||
               (suppliersList = qobject_cast<SupplierScreen *>(shownPage(root)));
    }));
    auto *supplierActions = qobject_cast<SupplierActionButtons *>(rowActions(suppliersList->grid()));
    ASSERT_NE(supplierActions, nullptr);
    ASSERT_NE(supplierActions->selectButton(), nullptr) << "the listing's rows offer Select";
    supplierActions->selectButton()->click();
    // The supplier's page is opened after the session has the supplier, since the page is bound to
    // it.
    ASSERT_TRUE(waitUntil([&] { return root.session().supplier().has_value(); }));
    router->go(paths::supplierCreatePurchase);
    EXPECT_EQ(router->location(), paths::supplierCreatePurchase);
    EXPECT_TRUE(waitUntil([&] { return shows("pos::PurchaseHomeScreen"); }))
        << shownPage(root)->metaObject()->className();
}

} // namespace
} // namespace pos::test

namespace pos::test {
namespace {

// The batch selector names each batch's condition as the store's conditions name it, as the routes give it the
// listener.
TEST_F(TerminalSessionTest, TheBatchSelectorNamesTheConditionsOfItsBatches)
{
    // The id "used-a" and the name "Used - Grade A" differ, so a label shows which of the two the
    // screen used. The test checks that the name appears and the id does not.
    write(QStringLiteral("ProductCondition/used-a"),
          Json{{"name", "Used - Grade A"}, {"deleted", false}, {"position", 2}});
    Json batch = loadModelJson("product_batch.json");
    batch["_id"] = "b-used";
    batch["product"] = "p1";
    batch["condition"] = "used-a";
    // Given as a decimal on purpose: 1.0 has to be shown as "1" in the stock line checked below.
    batch["availableStock"] = 1.0;
    batch["vat"] = 20;
    // The path ends in the product's id, p1, so the product built further down must carry the same
    // id for its batch to be found.
    apiServer.on("GET", "/product/batch/in-stock/p1",
                 ScriptedReply::json(200, QByteArray::fromStdString(Json{{"result", Json::array({batch})}}.dump())));
    writeBoundTerminal();
    App &root = showBoundRoot();
    ASSERT_TRUE(settlesAt(root, QStringLiteral("/terminal/customer")));
    Json productJson = loadModelJson("products_page.json")["products"][0];
    productJson["_id"] = "p1";
    productJson["enableSerialNumber"] = false;
    const ProductModel product = ProductModel::fromJson(productJson);

    // The selector is held by a QPointer, which turns null if the dialog is deleted, so the waits
    // below test it first. The listener passed last is how the selector gets the names of the
    // conditions.
    QPointer<BatchSelectorForSales> selector = BatchSelectorForSales::open(
        product, *root.session().store(), CartType::guest_sales, *root.screenContext().cartBloc,
        QStringLiteral("cashier"), {}, window.get(), root.screenContext().queryListener);
    ASSERT_TRUE(waitUntil([&] { return selector && selector->loaded(); }));
    const auto shows = [&](const QString &text) {
        const QList<QLabel *> labels = selector->findChildren<QLabel *>();
        // Labels that are hidden within the selector don't count, so a text passes only if a user
        // would see it.
        return std::any_of(labels.begin(), labels.end(),
                           [&](QLabel *label) { return label->isVisibleTo(selector) && label->text() == text; });
    };
    // The names come through the listener and may arrive after the batches, so loaded() is not
    // enough and the name is waited for. The id is checked after that, when it must have been
    // replaced.
    EXPECT_TRUE(waitUntil([&] { return shows(QStringLiteral("Used - Grade A")); }));
    EXPECT_FALSE(shows(QStringLiteral("used-a")));
    EXPECT_TRUE(shows(QStringLiteral("Available for Sale: 1"))) << "1.0 from the backend is written as 1";
    selector->close();
}

// The kiosk's scan and cart lines name conditions as the store's conditions do; a condition the store doesn't know
// shows its id.
TEST_F(TerminalSessionTest, TheKiosksScanAndCartLinesNameTheConditions)
{
    // Just this one condition is written. "mystery", used by the second batch below, is therefore
    // unknown to the store.
    write(QStringLiteral("ProductCondition/used-a"),
          Json{{"name", "Used - Grade A"}, {"deleted", false}, {"position", 2}});
    writeBoundTerminal();
    App &root = showBoundRoot();
    ASSERT_TRUE(settlesAt(root, QStringLiteral("/terminal/customer")));
    const KioskSalesParts *kiosk = findPage(root.screenContext(), pages::kioskSales);
    // The entry holds functions that make or do things for the kiosk. The pointer and the two
    // functions used here are checked before they are called.
    ASSERT_TRUE(kiosk && kiosk->scanBarcode && kiosk->cartLines);
    const auto product = [](const char *id, bool serials) {
        Json json = loadModelJson("products_page.json")["products"][0];
        json["_id"] = id;
        json["enableSerialNumber"] = serials;
        json["remainingStock"] = 1;
        json["remainingBatches"] = Json::array({"b-1"});
        return json;
    };
    const auto batch = [](const char *id, const char *productId, const char *condition) {
        Json json = loadModelJson("product_batch.json");
        json["_id"] = id;
        json["product"] = productId;
        json["condition"] = condition;
        json["availableStock"] = 1;
        json["serialNumberAvailable"] = Json::array({"SN1"});
        return json;
    };
    // Registers what the backend answers for one scanned code in store s1. The code is the last
    // part of the path, so SKU-A is served at /products/scan/s1/SKU-A.
    const auto serve = [&](const QString &code, const Json &result) {
        apiServer.on("GET", QStringLiteral("/products/scan/s1/") + code, ScriptedReply::json(200, resultReply(result)));
    };
    // An SKU result brings its batch along, so the scan can add a cart line directly. Here the
    // batch's condition is one the store knows.
    serve("SKU-A", {{"barcode", "SKU-A"},
                    {"resultType", "SKU"},
                    {"product", product("pa", false)},
                    {"productBatch", batch("b-a", "pa", "used-a")}});
    serve("SKU-B", {{"barcode", "SKU-B"},
                    {"resultType", "SKU"},
                    {"product", product("pb", false)},
                    {"productBatch", batch("b-b", "pb", "mystery")}});
    // This result names a product without a batch, so a batch has to be chosen: the scan opens the
    // selector, which asks for the stock of pc at the path scripted next.
    serve("PHONE", {{"barcode", "PHONE"}, {"resultType", "PRODUCT"}, {"product", product("pc", true)}});
    apiServer.on("GET", "/product/batch/in-stock/pc",
                 ScriptedReply::json(200, resultReply(Json::array({batch("b-c", "pc", "used-a")}))));

    QWidget *cart =
        kiosk->cartLines(*root.session().store(), *root.session().staff(), *root.session().terminal(), window.get());
    cart->show();
    const StoreModel store = *root.session().store();
    // The scans run one after the other, each to its end, so both lines are in the cart before the
    // tiles are read.
    runTask(kiosk->scanBarcode(QStringLiteral("SKU-A"), store, window.get()));
    runTask(kiosk->scanBarcode(QStringLiteral("SKU-B"), store, window.get()));
    const auto conditionsShown = [&] {
        QStringList shown;
        for (CartItemTile *tile : cart->findChildren<CartItemTile *>())
            shown << tile->findChild<QLabel *>(QStringLiteral("cartItemCondition"))->text();
        // Sorted so that the order of the tiles doesn't matter. Comparison goes by character code:
        // "U" is 85 and "m" is 109, so "Used - Grade A" comes before "mystery" in the expected
        // list.
        shown.sort();
        return shown;
    };
    EXPECT_TRUE(waitUntil([&] {
        return conditionsShown() == QStringList({"Used - Grade A", "mystery"});
    })) << conditionsShown().join(" | ").toStdString();

    runTask(kiosk->scanBarcode(QStringLiteral("PHONE"), store, window.get()));
    // The selector is already a child of the window when the scan's task ends, so it is looked up
    // without a wait. Its batches still have to load.
    QPointer<BatchSelectorForSales> selector = window->findChild<BatchSelectorForSales *>();
    ASSERT_TRUE(selector);
    ASSERT_TRUE(waitUntil([&] { return selector && selector->loaded(); }));
    const auto shows = [&](const QString &text) {
        const QList<QLabel *> labels = selector->findChildren<QLabel *>();
        return std::any_of(labels.begin(), labels.end(),
                           [&](QLabel *label) { return label->isVisibleTo(selector) && label->text() == text; });
    };
    EXPECT_TRUE(waitUntil([&] { return shows(QStringLiteral("Used - Grade A")); }));
    EXPECT_FALSE(shows(QStringLiteral("used-a")));
    selector->close();
    // The cart lines are a child of the window. Deleting them here also takes them off the
    // window's list of children, so TearDown does not delete them a second time.
    delete cart;
}

} // namespace
} // namespace pos::test

namespace pos::test {
namespace {

// The sales screen as its route makes it, not as a test constructs it: the empty states' buttons open the
// catalogue's own pages from the context the screen was handed, and Back returns to the sales screen, whose lists
// then show what was added. The screen must keep the root's context, not one that died with the factory that made
// it.
TEST_F(TerminalSessionTest, TheSalesScreenOpenedThroughItsRouteOpensTheCataloguePagesOfItsEmptyStates)
{
    // Builds one page of a listing. The name of the list differs by path, "categories" or
    // "products", and the rest of the reply is the same.
    const auto page = [](const char *field, Json items) {
        return ScriptedReply::json(
            200, QByteArray::fromStdString(
                     Json{{"result", Json{{field, std::move(items)}, {"page", 0}, {"itemsPerPage", 20}}}}.dump()));
    };
    // Both lists start empty, which is what brings up the first empty state. The products stay
    // empty to the end, so the second one appears once there is a category.
    apiServer.on("GET", "/categories/trending", page("categories", Json::array()));
    apiServer.on("GET", "/products", page("products", Json::array()));
    writeBoundTerminal();
    App &root = showBoundRoot();
    ASSERT_TRUE(settlesAt(root, QStringLiteral("/terminal/customer")));
    AppRouter *router = root.router();

    router->go(paths::customerGuest);
    ASSERT_EQ(router->location(), paths::customerGuest);
    // A QPointer, because other pages are opened over this screen. If the screen were deleted
    // meanwhile the pointer would turn null and the waits below would fail instead of reading a
    // dead object.
    QPointer<SalesHomeScreen> sales;
    ASSERT_TRUE(waitUntil([&] {
        QWidget *shown = shownPage(root);
        return shown &&
               ((sales = qobject_cast<SalesHomeScreen *>(shown)) || (sales = shown->findChild<SalesHomeScreen *>()));
    })) << shownPage(root)->metaObject()->className();
    // Asks for the very same screen object, on top again or inside the page on top. A new sales
    // screen built on the way back would not pass.
    const auto backOnTheSalesScreen = [&] {
        return waitUntil([&] { return sales && (shownPage(root) == sales || shownPage(root)->isAncestorOf(sales)); });
    };

    // No category yet: the button opens the create-category page.
    QPushButton *create = nullptr;
    ASSERT_TRUE(waitUntil([&] { return sales && (create = sales->findChild<QPushButton *>("createFirstCategory")); }));
    EXPECT_EQ(create->text(), QStringLiteral("TAP HERE TO CREATE YOUR FIRST CATEGORY"));
    create->click();
    // The page is recognised by its object name, which is the same whether it is framed by the
    // route or not made by this test.
    ASSERT_TRUE(waitUntil([&] { return shownPage(root)->objectName() == QLatin1String("CreateCategoryScreen"); }))
        << shownPage(root)->metaObject()->className();

    // Back with a category made: its tab shows, and its empty product list offers to add a product.
    Json phones = loadModelJson("category.json");
    phones["_id"] = "cat1";
    phones["name"] = "Phones";
    phones["image"] = "";
    // Scripted again for the same path before going back, so that the sales screen finds one
    // category when it loads the list anew. Done after pop(), the screen could still get the empty
    // list.
    apiServer.on("GET", "/categories/trending", page("categories", Json::array({phones})));
    router->pop();
    ASSERT_TRUE(backOnTheSalesScreen()) << "Back returns to the sales screen";
    QPushButton *add = nullptr;
    // The new category has no products, as /products still answers with an empty list, so its tab
    // shows the second empty state.
    ASSERT_TRUE(waitUntil([&] { return sales && (add = sales->findChild<QPushButton *>("noProductFound")); }));
    ASSERT_NE(sales->findChild<QTabBar *>("categoryTabs"), nullptr);
    EXPECT_EQ(add->text(), QStringLiteral("No product found!\nClick to add product here."));
    add->click();
    ASSERT_TRUE(waitUntil([&] { return shownPage(root)->objectName() == QLatin1String("AddProductScreen"); }))
        << shownPage(root)->metaObject()->className();
    // Looks inside the page for the form, because a page of the right name could still be without
    // its content.
    EXPECT_NE(shownPage(root)->findChild<QWidget *>("addProductForm"), nullptr) << "the catalogue's own form";
    router->pop();
    EXPECT_TRUE(backOnTheSalesScreen()) << "Back returns to the sales screen";
}

} // namespace
} // namespace pos::test
