// The supplier list against the loopback backend: its cells on the terminal's listing route and in the
// administration home, Select, the delete confirmation and the further pages.

#include "screen/admin_home/party_form_fixture.h"
#include "screen/supplier/supplier_screen.h"

#include "custom_alert_dialog/custom_alert_dialog.h"
#include "model/json.h"
#include "provider/authentication.h"
#include "route/route_paths.h"
#include "screen/supplier/supplier_routes.h"
#include "support/run_task.h"
#include "widget/controls/suggestion_field.h"
#include "widget/grid/paged_grid_view.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>

namespace pos::test {
namespace {

// Runs the supplier list screen against scripted replies and checks its cells, the requests it
// sends and what its row buttons do. Each test starts a terminal or administration session first,
// because the screen takes its terminal from that session, and scripts the replies before the
// screen exists so that its first request finds them. Control then passes from the screen to its
// grid's settled source, and from a row of that source to the buttons placed in its actions cell.
// The session kind and the router's location together decide whether Select is offered.
class SupplierListTest : public PartyFormTest
{
protected:
    // The index gives both id and name, so row(1) is "p1" named "supplier 1". Changes replace
    // top-level keys whole: a storeWallet of {"s1": 5} takes the place of the empty object. The
    // default argument is a null Json, which update() would reject, hence the is_object() check.
    static Json row(int i, const Json &changes = Json())
    {
        Json supplier = supplierJson({{"_id", "p" + std::to_string(i)},
                                      {"name", "supplier " + std::to_string(i)},
                                      {"image", nullptr},
                                      {"storeWallet", Json::object()}});
        if (changes.is_object())
            supplier.update(changes);
        return supplier;
    }
    // The "page" field carries the number of the page to ask for next, not the one being returned:
    // a reply with 3 here makes the source report nextPage() as 3.
    static Json page(const Json &suppliers, int next)
    {
        return Json{{"suppliers", suppliers}, {"page", next}, {"itemsPerPage", 10}};
    }
    SupplierScreen *openList()
    {
        auto *screen = showPage(new SupplierScreen(store, context.session ? context.session->terminal() : std::nullopt,
                                                   std::nullopt, context));
        window->resize(1400, 800);
        return screen;
    }
    // Null when the grid's source is of another class, so callers assert on the result before
    // using it.
    SuppliersDataGridSource *settled(SupplierScreen *screen)
    {
        return qobject_cast<SuppliersDataGridSource *>(settledSource(screen->grid()));
    }
    // The cell's widget may not exist until its row is in view, so the table is scrolled first and
    // then polled. The source must be parented to its PagedGridView, as the cast is not checked.
    // On a timeout the failure is recorded and null is returned, which leaves the caller to stop
    // the test.
    SupplierActionButtons *actionsOf(SuppliersDataGridSource *source, int row)
    {
        PagedGridTable *table = static_cast<PagedGridView *>(source->parent())->table();
        const QModelIndex index = source->index(row, source->columnOf("actions"));
        table->scrollTo(index);
        SupplierActionButtons *buttons = nullptr;
        EXPECT_TRUE(waitUntil(
            [&] { return (buttons = qobject_cast<SupplierActionButtons *>(table->indexWidget(index))) != nullptr; }));
        return buttons;
    }
    // Matches the whole caption, case included, and gives null when no button has it.
    static QPushButton *dialogButton(QWidget *dialog, const QString &text)
    {
        for (QPushButton *button : dialog->findChildren<QPushButton *>()) {
            if (button->text() == text)
                return button;
        }
        return nullptr;
    }
};

TEST_F(SupplierListTest, OnTheListingRouteRowsSelectUpdateAndDeleteWithoutADashboard)
{
    startTerminal();
    // The location is set before the screen is built, since the same terminal session offers no
    // Select on the users' supplier route.
    router->go(paths::supplierListing);
    // Built in local time, so the expected text holds in any time zone as long as the cell is also
    // formatted locally. Hour 0 must read as 12 AM.
    const qint64 quarterPastMidnight = QDateTime(QDate(2024, 3, 5), QTime(0, 15)).toMSecsSinceEpoch();
    // Row 0 carries two balances, 5 for store s1 and 20 overall. The wallet cell is expected to
    // read "£ 5.00", so the store's own figure wins.
    apiServer.on("GET", "/suppliers",
                 result(page(Json::array({row(0, {{"taxRegistrationNumber", nullptr},
                                                  {"createdOn", quarterPastMidnight},
                                                  {"storeWallet", {{"s1", 5}}},
                                                  {"wallet", 20}}),
                                          row(1, {{"taxRegistrationNumber", "GB123"}})}),
                             1)));
    SupplierScreen *screen = openList();
    SuppliersDataGridSource *source = settled(screen);
    ASSERT_NE(source, nullptr);
    // Stays attached for the rest of the test and aborts at the first breach of the item model
    // contract.
    QAbstractItemModelTester tester(source, QAbstractItemModelTester::FailureReportingMode::Fatal);
    // A column that is left out has index -1.
    EXPECT_EQ(source->columnOf("dashboard"), -1);
    EXPECT_EQ(source->text(0, "vat"), "");
    EXPECT_EQ(source->text(1, "vat"), "GB123");
    EXPECT_EQ(source->text(0, "createdOn"), "05 March 2024 ,12:15 AM");
    EXPECT_EQ(source->text(0, "wallet"), "£ 5.00");
    EXPECT_EQ(screen->orderBox()->count(), 2);
    SupplierActionButtons *buttons = actionsOf(source, 0);
    ASSERT_NE(buttons, nullptr);
    ASSERT_NE(buttons->selectButton(), nullptr);
    EXPECT_NE(buttons->deleteButton(), nullptr);

    buttons->selectButton()->click();
    // Selecting completes through the event loop, so the session is polled. The checks after it do
    // not wait, which means the carts and the route must already be updated once the session holds
    // the supplier.
    ASSERT_TRUE(waitUntil([&] { return context.session->supplier().has_value(); }));
    EXPECT_EQ(context.session->supplier()->id, "p0");
    EXPECT_FALSE(context.session->customer().has_value());
    // Both purchase carts must take the supplier. A cart without one yields an empty string here
    // and fails the comparison instead of reading an empty optional.
    EXPECT_EQ(cartBloc->currentCart(CartType::purchase).supplier.value_or(QString()), "p0");
    EXPECT_EQ(cartBloc->currentCart(CartType::purchase_return).supplier.value_or(QString()), "p0");
    EXPECT_EQ(router->location(), paths::terminalSupplier);
}

// A list whose request failed is not shown as an empty one: it says so, with the backend's message.
TEST_F(SupplierListTest, AFailedFirstPageSaysSoWithTheMessage)
{
    // A server error reads as the API client words it.
    for (const auto &[status, message, shown] :
         {std::tuple{422, "Store closed", "Store closed"},
          std::tuple{500, "Internal error", "Something went wrong. Please try again."}}) {
        SCOPED_TRACE(status);
        // Scripted again on each pass, so every new screen meets its own status: the 422 text is
        // shown as sent, while the 500 text is replaced by a general one.
        apiServer.on("GET", "/suppliers", result(message, status));
        SupplierScreen *screen = openList();
        ASSERT_TRUE(waitUntil([&] { return !screen->grid()->isLoading(); }));
        QApplication::processEvents();
        QStringList said;
        // Title first, then message, to match the expected order. Only labels that would show
        // along with the grid count, so a hidden failure label is not taken for a shown one.
        for (const char *name : {"gridFailureTitle", "gridFailureMessage"})
            for (QLabel *label : screen->grid()->findChildren<QLabel *>(QString::fromLatin1(name)))
                if (label->isVisibleTo(screen->grid()))
                    said << label->text();
        EXPECT_EQ(said, (QStringList{"Something went wrong !", QString::fromLatin1(shown)}));
        EXPECT_EQ(screen->grid()->findChild<QPushButton *>("createFromSearch"), nullptr)
            << "no create button as for an empty list";
    }
}

TEST_F(SupplierListTest, TheHomeListHasDashboardsAndADeleteThatReloadsFromTheFirstPage)
{
    startAdministration();
    // Supplier p1 is on both pages, as if the list had shifted between requests. Two rows plus two
    // rows must therefore give 3, with the repeated id kept once.
    apiServer.on("GET", "/suppliers", [&](const RecordedRequest &request) {
        return queryValue(request, "page") == "0" ? result(page(Json::array({row(0), row(1)}), 1))
                                                  : result(page(Json::array({row(1), row(2)}), 3));
    });
    // The delay keeps the deletion pending long enough to see Cancel disabled and to count the
    // list requests before the reload.
    ScriptedReply deleted = result("deleted");
    deleted.delay = std::chrono::milliseconds(200);
    apiServer.on("DELETE", "/suppliers/p1", deleted);
    SupplierScreen *screen = openList();
    SuppliersDataGridSource *source = settled(screen);
    ASSERT_NE(source, nullptr);
    EXPECT_GE(source->columnOf("dashboard"), 0);
    runTask(source->handleLoadMoreRows());
    EXPECT_EQ(source->rowCount(), 3);
    EXPECT_EQ(source->nextPage(), 3);

    SupplierActionButtons *buttons = actionsOf(source, 1);
    ASSERT_NE(buttons, nullptr);
    EXPECT_EQ(buttons->selectButton(), nullptr);
    buttons->deleteButton()->click();
    CustomAlertDialog *dialog = buttons->dialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->findChild<QLabel *>("title")->text(), "Delete SUPPLIER 1");
    EXPECT_EQ(dialog->findChild<QLabel *>("message")->text(), "Are you sure you want to delete this supplier ?");
    dialogButton(dialog, "Delete")->click();
    EXPECT_FALSE(dialogButton(dialog, "Cancel")->isEnabled());
    // Counted while the deletion is still waiting for its reply, so exactly one further GET is the
    // reload. It must ask for page 0 although the source had already moved on to page 3.
    const int before = static_cast<int>(requestsTo("GET", "/suppliers").size());
    ASSERT_TRUE(waitUntil([&] { return requestsTo("GET", "/suppliers").size() == before + 1; }));
    EXPECT_EQ(queryValue(requestsTo("GET", "/suppliers").last(), "page"), "0");
    EXPECT_TRUE(toasts.messages().contains("Supplier Deleted Successfully"));
    EXPECT_EQ(requestsTo("DELETE", "/suppliers/p1").size(), 1);
}

TEST_F(SupplierListTest, TheUsersMenusListIsTheRealListWithoutSelect)
{
    startTerminal();
    apiServer.on("GET", "/suppliers", result(page(Json::array({row(0)}), 1)));
    // Here the router builds the screen from the registered supplier routes, so the list is looked
    // up inside the router's view instead of being opened by openList().
    routeTerminalTo(paths::usersSuppliers, [&](AppRouter &terminal) { addSupplierRoutes(terminal, context); });
    ASSERT_EQ(router->location(), paths::usersSuppliers);
    SupplierScreen *list = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (list = router->view()->findChild<SupplierScreen *>()) != nullptr; }));
    SuppliersDataGridSource *source = settled(list);
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(source->rowCount(), 1);
    SupplierActionButtons *buttons = actionsOf(source, 0);
    ASSERT_NE(buttons, nullptr);
    EXPECT_EQ(buttons->selectButton(), nullptr);
    EXPECT_NE(buttons->updateButton(), nullptr);
}

} // namespace
} // namespace pos::test
