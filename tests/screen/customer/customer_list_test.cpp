// The customer list against the loopback backend: the search and its suggestions, sorting, the first page and the
// further pages, the cells of a row in the terminal and in the administration home, and the row's actions (Select,
// the delete confirmation, the wallet button).

#include "screen/admin_home/party_form_fixture.h"
#include "screen/customer/customer_screen.h"

#include "custom_alert_dialog/custom_alert_dialog.h"
#include "model/json.h"
#include "provider/authentication.h"
#include "route/redirect_route.h"
#include "route/route_paths.h"
#include "screen/customer/customer_routes.h"
#include "support/run_task.h"
#include "support/screenshot.h"
#include "widget/controls/suggestion_field.h"
#include "widget/grid/paged_grid_source.h"
#include "widget/grid/paged_grid_view.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

namespace pos::test {
namespace {

// Feeds the customer list scripted replies and reads back what it shows and what it asked for.
// Each test scripts the reply to GET /customers before the list is opened, waits for the grid's
// source to settle, then acts on the widgets and compares the recorded requests. The helpers build
// the reply bodies, open the page and find a row's buttons.
class CustomerListTest : public PartyFormTest
{
protected:
    // Customer i has the id "c" + i and the name "customer " + i. The changes replace whole
    // top-level keys, so a changed storeWallet takes the place of the empty one. The default
    // argument is a null Json, which is no object and leaves the row as it is.
    static Json row(int i, const Json &changes = Json())
    {
        Json customer = customerJson({{"_id", "c" + std::to_string(i)},
                                      {"name", "customer " + std::to_string(i)},
                                      {"image", nullptr},
                                      {"storeWallet", Json::object()},
                                      {"wallet", 1}});
        if (changes.is_object())
            customer.update(changes);
        return customer;
    }
    // The second argument is the page to ask for next, not the page being answered: the reply to
    // page 0 carries 1.
    static Json page(const Json &customers, int next)
    {
        return Json{{"customers", customers}, {"page", next}, {"itemsPerPage", 10}};
    }
    static Json rows(int first, int count)
    {
        // Starts as an array so that a count of 0 still gives [] and not null.
        Json list = Json::array();
        for (int i = first; i < first + count; ++i)
            list.push_back(row(i));
        return list;
    }
    // The terminal is read while the screen is built, so startTerminal() or startAdministration()
    // has to run before this.
    CustomerScreen *openList()
    {
        auto *screen = showPage(new CustomerScreen(store, terminalOrNone(), std::nullopt, context));
        window->resize(1400, 800);
        return screen;
    }
    std::optional<TerminalModel> terminalOrNone() const
    {
        return context.session ? context.session->terminal() : std::nullopt;
    }
    // Null when the settled source is of another type, so callers assert on it before use. It is
    // called again after a sort, in place of keeping the earlier pointer.
    CustomersDataGridSource *settled(CustomerScreen *screen)
    {
        return qobject_cast<CustomersDataGridSource *>(settledSource(screen->grid()));
    }
    // Counts from the start of the test. The autocomplete requests have a path of their own and
    // are not among these.
    QList<RecordedRequest> listRequests() const { return requestsTo("GET", "/customers"); }
    // The buttons are a widget laid over the row's "actions" cell, so the cell is scrolled into
    // view and its widget polled for. The source's parent has to be the grid view, as the cast
    // does not check it. The result is null when the wait runs out.
    CustomerActionButtons *actionsOf(CustomersDataGridSource *source, int row)
    {
        PagedGridTable *table = static_cast<PagedGridView *>(source->parent())->table();
        const QModelIndex index = source->index(row, source->columnOf("actions"));
        table->scrollTo(index);
        CustomerActionButtons *buttons = nullptr;
        // EXPECT and not ASSERT, because ASSERT returns without a value and this function has one
        // to return. The lambda assigns as it polls, so the last poll leaves the widget in
        // buttons.
        EXPECT_TRUE(waitUntil(
            [&] { return (buttons = qobject_cast<CustomerActionButtons *>(table->indexWidget(index))) != nullptr; }));
        return buttons;
    }
    // Matches the whole caption, so a button that changes from "Delete" to "Deleting..." is found
    // only under the caption it has now. Null when there is none.
    static QPushButton *dialogButton(QWidget *dialog, const QString &text)
    {
        for (QPushButton *button : dialog->findChildren<QPushButton *>()) {
            if (button->text() == text)
                return button;
        }
        return nullptr;
    }
};

TEST_F(CustomerListTest, TypingSearchesOnceAfterThePauseButSuggestsOnEveryChange)
{
    apiServer.on("GET", "/customers", result(page(rows(0, 3), 1)));
    apiServer.on("GET", "/customers/autocomplete",
                 result(Json::array({{{"name", "AB"}}, {{"name", "abbey"}}, {{"name", "Abbot"}}})));
    CustomerScreen *screen = openList();
    ASSERT_NE(settled(screen), nullptr);
    ASSERT_EQ(listRequests().size(), 1);
    // The first page: page 0 with the starting search and sorting, in the backend's order of keys.
    const QList<QPair<QString, QString>> first = listRequests().first().queryItems();
    // Comparing lists of pairs fixes the order and the number of the keys along with their values.
    EXPECT_EQ(first, (QList<QPair<QString, QString>>{{"query", ""},
                                                     {"page", "0"},
                                                     {"store", "s1"},
                                                     {"orderBy", "name"},
                                                     {"sortBy", "asc"},
                                                     {"disableFuzzy", "true"}}));

    screen->searchField()->setFocus();
    // Sends one key at a time, so the field's text changes twice: "a", then "ab".
    QTest::keyClicks(screen->searchField(), "ab");
    // The newest text is always asked for; the read of "a" may be let go before it is sent once "ab" supersedes it.
    ASSERT_TRUE(waitUntil([&] {
        for (const RecordedRequest &request : requestsTo("GET", "/customers/autocomplete"))
            if (queryValue(request, "query") == "ab")
                return true;
        return false;
    }));
    // The suggestions for "ab" have been asked for by now while the list has only its opening
    // request: the search is still waiting for the typing to stop.
    EXPECT_EQ(listRequests().size(), 1);
    ASSERT_TRUE(waitUntil([&] { return listRequests().size() == 2; }));
    EXPECT_EQ(queryValue(listRequests().last(), "query"), "ab");
    // At most one suggestion request a keystroke, the newest one always.
    QStringList suggested;
    for (const RecordedRequest &request : requestsTo("GET", "/customers/autocomplete"))
        suggested.append(queryValue(request, "query"));
    // Sorted so that the comparison does not hang on the order in which the two requests arrived.
    suggested.sort();
    EXPECT_TRUE(suggested == QStringList({"a", "ab"}) || suggested == QStringList({"ab"}))
        << suggested.join(',').toStdString();
    EXPECT_EQ(queryValue(requestsTo("GET", "/customers/autocomplete").last(), "store"), "s1");
    // "AB" is the typed text in other letters: listed once, as typed.
    ASSERT_TRUE(waitUntil([&] { return screen->searchField()->suggestions().size() == 3; }));
    EXPECT_EQ(screen->searchField()->suggestions(), QStringList({"ab", "abbey", "Abbot"}));
    // Leaves time for a late search to show itself. The count must stay at 2: the opening request
    // and the one for "ab".
    QTest::qWait(700);
    EXPECT_EQ(listRequests().size(), 2);
}

TEST_F(CustomerListTest, ANotFoundSearchOffersToCreateTheCustomerWithTheText)
{
    startTerminal();
    // A successful reply without rows, which is what brings up the offer to create; the failed
    // reply further down gives an error text instead.
    apiServer.on("GET", "/customers", result(page(Json::array(), 0)));
    auto *screen = showPage(new CustomerScreen(store, terminalOrNone(), std::nullopt, context));
    ASSERT_TRUE(waitUntil([&] { return !screen->grid()->isLoading(); }));
    QPushButton *create = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (create = screen->grid()->findChild<QPushButton *>("createFromSearch")); }));
    EXPECT_EQ(create->text(), "Create Customer \"\"");
    screen->searchField()->setText("q");
    // Stands for the user choosing a suggestion: the signal is emitted by hand with the text just
    // put in the field.
    emit screen->searchField()->chosen("q");
    ASSERT_TRUE(waitUntil([&] {
        // Looked up afresh on each poll, since the new search may replace the button found before.
        // The caption is part of the condition because the button for the empty search may still
        // be there.
        create = screen->grid()->findChild<QPushButton *>("createFromSearch");
        return create && create->text() == "Create Customer \"q\"";
    }));
    create->click();
    ASSERT_TRUE(waitUntil([&] { return router->location() == paths::customerCreate; }));

    // A failed first page says so, with the backend's message.
    apiServer.on("GET", "/customers", result("Store closed", 422));
    screen->grid()->refresh();
    ASSERT_TRUE(waitUntil([&] { return !screen->grid()->isLoading(); }));
    // The labels are read once, without polling, so pending events are run first.
    QApplication::processEvents();
    const QList<QLabel *> labels = screen->grid()->findChildren<QLabel *>();
    QStringList texts;
    for (QLabel *label : labels)
        texts << label->text();
    EXPECT_TRUE(texts.contains("Something went wrong !"));
}

TEST_F(CustomerListTest, SortingStartsAgainAtTheFirstPageAndFurtherPagesFollowTheReplysPage)
{
    // Answers by the page asked for: 0 names 1 as the next, 1 names 5, and the rest name 6. The
    // jump from 1 to 5 tells following the reply apart from counting up, which would ask for 2.
    apiServer.on("GET", "/customers", [&](const RecordedRequest &request) {
        const QString asked = queryValue(request, "page");
        if (asked == "0")
            return result(page(Json::array({row(0), row(1)}), 1));
        if (asked == "1")
            return result(page(Json::array({row(1), row(2), row(3)}), 5));
        // Page 5 repeats a row of page 1 and brings one new one.
        return result(page(Json::array({row(3), row(4)}), 6));
    });
    CustomerScreen *screen = openList();
    CustomersDataGridSource *source = settled(screen);
    ASSERT_NE(source, nullptr);
    // Checks the model's signals and indexes while rows are added; in Fatal mode a breach ends the
    // program at once.
    QAbstractItemModelTester tester(source, QAbstractItemModelTester::FailureReportingMode::Fatal);
    runTask(source->handleLoadMoreRows());
    // Needs the first load to be finished, as only its reply names page 5.
    runTask(source->handleLoadMoreRows());
    QStringList ids;
    for (int i = 0; i < source->rowCount(); ++i)
        ids << source->row(i).id;
    // A repeated id shows once, the first page's included.
    EXPECT_EQ(ids, QStringList({"c0", "c1", "c2", "c3", "c4"}));
    QStringList pages;
    for (const RecordedRequest &request : listRequests())
        pages << queryValue(request, "page");
    EXPECT_EQ(pages, QStringList({"0", "1", "5"}));
    EXPECT_EQ(source->nextPage(), 6);

    // A failed further page toasts and keeps the page to ask for.
    apiServer.on("GET", "/customers", result("Slow down", 422));
    runTask(source->handleLoadMoreRows());
    EXPECT_EQ(toasts.messages().last(), "Slow down");
    // With the next page still 6, another try asks for the same page, and the five rows already
    // loaded stay.
    EXPECT_EQ(source->nextPage(), 6);
    EXPECT_EQ(source->rowCount(), 5);

    apiServer.on("GET", "/customers", result(page(rows(0, 2), 1)));
    const int index = screen->directionBox()->findData("desc");
    screen->directionBox()->setCurrentIndex(index);
    // setCurrentIndex() does not emit activated(), which Qt keeps for a choice made by the user,
    // so the test emits it.
    emit screen->directionBox()->activated(index);
    // Three pages, the failed one and the reload after the sort make five.
    ASSERT_TRUE(waitUntil([&] { return listRequests().size() == 5; }));
    EXPECT_EQ(queryValue(listRequests().last(), "page"), "0");
    EXPECT_EQ(queryValue(listRequests().last(), "sortBy"), "desc");
    // The source is taken again after the sort. Two rows instead of five show that the earlier
    // ones are gone, and the next page is back at 1.
    CustomersDataGridSource *fresh = settled(screen);
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->rowCount(), 2);
    EXPECT_EQ(fresh->nextPage(), 1);
    const int field = screen->orderBox()->findData("rewardPoints");
    // findData() gives -1 for a missing entry, so this proves that rewardPoints can be sorted by.
    ASSERT_GE(field, 0);
    EXPECT_EQ(screen->orderBox()->count(), 13);
    EXPECT_EQ(screen->orderBox()->itemText(8), "Tax Registertion No.");
}

TEST_F(CustomerListTest, TheListingRouteOffersSelectWithoutDashboardAndTheHomeTheReverseWithDelete)
{
    startTerminal();
    // The route is entered before the list is opened, as openList() passes nothing that asks for
    // Select.
    router->go(paths::customerListing);
    ASSERT_EQ(router->location(), paths::customerListing);
    // Made from local time, so that the cell can be compared with 03:07 PM whatever the machine's
    // time zone.
    const qint64 march5 = QDateTime(QDate(2024, 3, 5), QTime(15, 7)).toMSecsSinceEpoch();
    apiServer.on(
        "GET", "/customers",
        result(page(
            Json::array(
                {row(0, {{"rewardPoints", 12.9}, {"createdOn", march5}, {"storeWallet", {{"s1", 5}}}, {"wallet", 20}}),
                 row(1, {{"rewardPoints", nullptr}})}),
            1)));
    CustomerScreen *terminalList = openList();
    CustomersDataGridSource *source = settled(terminalList);
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(source->columnOf("dashboard"), -1);
    // Points are cut, not rounded: 12.9 shows as 12. A null shows as 0.
    EXPECT_EQ(source->text(0, "rewardPoints"), "12");
    EXPECT_EQ(source->text(1, "rewardPoints"), "0");
    EXPECT_EQ(source->text(0, "createdOn"), "05 March 2024 ,03:07 PM");
    // The wallet in this store, not the overall one.
    EXPECT_EQ(source->text(0, "wallet"), "£ 5.00");
    EXPECT_TRUE(source->data(source->index(0, source->columnOf("wallet")), PagedGridSource::ButtonRole).toBool());
    CustomerActionButtons *buttons = actionsOf(source, 0);
    ASSERT_NE(buttons, nullptr);
    EXPECT_NE(buttons->selectButton(), nullptr);
    EXPECT_EQ(buttons->updateButton()->toolTip(), "Update");
    EXPECT_EQ(buttons->deleteButton(), nullptr);
    // The picture is taken before Select is clicked, because that click leaves the page.
    window->resize(1280, 720);
    QApplication::processEvents();
    saveScreenshot(window.get(), QStringLiteral("customer_list_terminal"));

    // Select: the session's customer and the six customer carts, the job cart left alone; the terminal's customer
    // page, which the redirect sends on to the dashboard.
    const std::optional<QString> jobCustomer = cartBloc->currentCart(CartType::job).customer;
    buttons->selectButton()->click();
    // Only the session's customer is waited for. The carts and the location are checked right
    // after, so they must be set by the time it is seen.
    ASSERT_TRUE(waitUntil([&] { return context.session->customer().has_value(); }));
    EXPECT_EQ(context.session->customer()->id, "c0");
    for (CartType type : {CartType::customer_purchase, CartType::customer_purchase_return, CartType::buyback,
                          CartType::sales, CartType::sales_return, CartType::saleback}) {
        // An unset customer becomes an empty string and fails the comparison like a wrong one; the
        // number printed tells which cart it was.
        EXPECT_EQ(cartBloc->currentCart(type).customer.value_or(QString()), "c0") << int(type);
    }
    EXPECT_EQ(cartBloc->currentCart(CartType::job).customer, jobCustomer);
    EXPECT_EQ(router->location(), paths::terminalCustomer);
    // The redirect rule is asked directly, with the session as Select left it and the terminal's
    // customer page as the matched path.
    RedirectInput input = redirectInputOf(*context.session, 1280, false);
    input.matchedPath = paths::terminalCustomer;
    EXPECT_EQ(RedirectRoute::getSettings(input), std::optional<QString>(paths::customerDashboard));
}

TEST_F(CustomerListTest, TheHomeListHasDashboardsAndDeleteConfirmsWithABusyState)
{
    startAdministration();
    apiServer.on("GET", "/customers", result(page(rows(0, 2), 1)));
    ScriptedReply refused = result("Customer has invoices", 422);
    // Holds the refusal back for 300 ms, so that the busy dialog can be looked at and pressed
    // again before the reply comes.
    refused.delay = std::chrono::milliseconds(300);
    apiServer.on("DELETE", "/customers/c1", refused);
    CustomerScreen *screen = openList();
    CustomersDataGridSource *source = settled(screen);
    ASSERT_NE(source, nullptr);
    ASSERT_GE(source->columnOf("dashboard"), 0);
    EXPECT_EQ(source->text(0, "dashboard"), "View Dashboard");
    CustomerActionButtons *buttons = actionsOf(source, 1);
    ASSERT_NE(buttons, nullptr);
    EXPECT_EQ(buttons->selectButton(), nullptr);
    ASSERT_NE(buttons->deleteButton(), nullptr);

    buttons->deleteButton()->click();
    CustomAlertDialog *dialog = buttons->dialog();
    ASSERT_NE(dialog, nullptr);
    // The title shows the name of row 1, "customer 1", in capitals.
    EXPECT_EQ(dialog->findChild<QLabel *>("title")->text(), "Delete CUSTOMER 1");
    EXPECT_EQ(dialog->findChild<QLabel *>("message")->text(), "Are you sure you want to delete this customer ?");
    dialogButton(dialog, "Delete")->click();
    // Checked without waiting: the click has to switch the dialog to its busy state before it
    // returns.
    ASSERT_NE(dialogButton(dialog, "Deleting..."), nullptr);
    EXPECT_FALSE(dialogButton(dialog, "Cancel")->isEnabled());
    // A second press sends nothing more.
    dialogButton(dialog, "Deleting...")->click();
    // A refused delete closes the dialog too; the reason is left to the toast.
    ASSERT_TRUE(waitUntil([&] { return buttons->dialog() == nullptr; }));
    EXPECT_EQ(requestsTo("DELETE", "/customers/c1").size(), 1);
    EXPECT_EQ(toasts.messages().last(), "Customer has invoices");
    // Opened again it starts over.
    buttons->deleteButton()->click();
    ASSERT_NE(buttons->dialog(), nullptr);
    EXPECT_NE(dialogButton(buttons->dialog(), "Delete"), nullptr);
    EXPECT_TRUE(dialogButton(buttons->dialog(), "Cancel")->isEnabled());

    // A delete the backend takes toasts and reloads from the first page.
    apiServer.on("DELETE", "/customers/c1", result("deleted"));
    // Counted before the click, so that the reload is the one request on top.
    const int before = listRequests().size();
    dialogButton(buttons->dialog(), "Delete")->click();
    ASSERT_TRUE(waitUntil([&] { return listRequests().size() == before + 1; }));
    EXPECT_EQ(queryValue(listRequests().last(), "page"), "0");
    EXPECT_TRUE(toasts.messages().contains("Customer Deleted Successfully"));
}

TEST_F(CustomerListTest, TheUsersMenusListIsTheRealListWithoutSelect)
{
    startTerminal();
    apiServer.on("GET", "/customers", result(page(Json::array({row(0)}), 1)));
    // The list is reached through the registered customer routes here and not built by the test,
    // so the route itself decides which actions it offers.
    routeTerminalTo(paths::usersCustomers, [&](AppRouter &terminal) { addCustomerRoutes(terminal, context); });
    ASSERT_EQ(router->location(), paths::usersCustomers);
    CustomerScreen *list = nullptr;
    // The screen is looked for inside the router's view, and polled for until it is there.
    ASSERT_TRUE(waitUntil([&] { return (list = router->view()->findChild<CustomerScreen *>()) != nullptr; }));
    CustomersDataGridSource *source = settled(list);
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(source->rowCount(), 1);
    CustomerActionButtons *buttons = actionsOf(source, 0);
    ASSERT_NE(buttons, nullptr);
    EXPECT_EQ(buttons->selectButton(), nullptr);
    EXPECT_NE(buttons->updateButton(), nullptr);
}

} // namespace
} // namespace pos::test
