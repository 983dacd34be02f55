/*
 * Tests the paused-cart list from its type table up to the whole screen: a reply is scripted, the
 * screen is built, its body is awaited, and then the requests sent and the rows shown are
 * compared. The server's reply may hold carts of both modes, and the tests pin down that the
 * client sorts them out, drops repeated ids and takes the next page number from the reply. Later
 * tests cover filters, the party picker, loading more by button-free scrolling, and failures that
 * must leave the shown rows alone.
 */
#include "screen/resume_cart/cart_pause_list_datagrid_screen.h"
#include "screen/resume_cart/cart_pause_list_logs_data_grid_source.h"
#include "screen/resume_cart/pause_cart_fixture.h"
#include "screen/resume_cart/pause_cart_listing_screen.h"
#include "screen/resume_cart/pause_cart_types.h"
#include "screen/resume_cart/resume_cart_buttons.h"

#include "support/log_capture.h"
#include "support/run_task.h"
#include "support/screenshot.h"
#include "widget/pickers/search_alert_dialog.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QScroller>
#include <QTableView>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace pos::test::pausecart {
namespace {

using namespace std::chrono_literals;

// Failure messages are streamed as std::string, which the test library prints as readable text.
std::string text(const QString &value)
{
    return value.toStdString();
}

TEST(PauseCartTypes, TypeTableDisplayNamesAndModes)
{
    const QStringList expected = {"Sales",
                                  "Sales Due Settle",
                                  "SalesReturn",
                                  "Purchase",
                                  "Purchase Due Settle",
                                  "PurchaseReturn",
                                  "BuyBackPurchase",
                                  "BuyBackSales",
                                  "",
                                  "BuyBackPurchase Collect Advance",
                                  "BuyBackPurchase Extend",
                                  "Manual Credit",
                                  "Manual Debit",
                                  "PurchaseCustomer",
                                  "SalesReserve",
                                  "Sales Completed",
                                  "PurchaseReserve",
                                  "Purchase Completed",
                                  "Service"};
    // The position in the table is the type index used across the screen. Index 8 is the empty
    // text, which asks the server for every type.
    for (int i = 0; i < expected.size(); ++i)
        EXPECT_EQ(pauseCartTypeText(i), expected[i]) << i;
    // The table has 19 entries, 0 to 18, so -1 and 19 are the nearest indexes outside it; both
    // must fall back to "Sales" instead of reading past the ends.
    EXPECT_EQ(pauseCartTypeText(-1), QStringLiteral("Sales"));
    EXPECT_EQ(pauseCartTypeText(19), QStringLiteral("Sales"));

    // A name is split at one place at most: "BuyBack" stays whole, and "PurchaseCustomerReturn"
    // becomes "Purchase CustomerReturn" with its last two words still joined.
    const QList<std::pair<QString, QString>> names = {
        {"PurchaseCustomer", "Purchase Customer"},
        {"BuyBackPurchase", "BuyBack Purchase"},
        {"BuyBackSales", "BuyBack Sales"},
        {"Sales", "Sales"},
        {"PurchaseCustomerReturn", "Purchase CustomerReturn"},
    };
    for (const auto &[type, shown] : names)
        EXPECT_EQ(pauseCartTypeDisplayName(type), shown) << text(type);

    CartModel purchase;
    purchase.type = QStringLiteral("Purchase");
    CartModel buyback;
    buyback.type = QStringLiteral("BuyBackPurchase");
    // The two modes exclude each other: a plain "Purchase" belongs to the supplier mode, while a
    // buyback purchase stays with the customers although its type contains the same word.
    EXPECT_FALSE(belongsToPauseCartMode(purchase, true));
    EXPECT_TRUE(belongsToPauseCartMode(purchase, false));
    EXPECT_TRUE(belongsToPauseCartMode(buyback, true));
    EXPECT_FALSE(belongsToPauseCartMode(buyback, false));

    // The customer mode starts at 8, the empty type, and so asks for everything; the supplier mode
    // starts at 3, which is "Purchase".
    EXPECT_EQ(initialPauseCartTypeIndex(true), 8);
    EXPECT_EQ(initialPauseCartTypeIndex(false), 3);
    QStringList customerTypes;
    // Label and type index are joined into one string so that a single comparison checks the order
    // of the choices as well as their mapping. The position in the drop-down differs from the type
    // index: "Buy Back" is fourth but stands for 6.
    for (const PauseCartChoice &choice : pauseCartTypeChoices(true))
        customerTypes.append(choice.label + "=" + QString::number(choice.typeIndex));
    EXPECT_EQ(customerTypes, QStringList({"All=8", "Sales=0", "Customer Purchase=13", "Buy Back=6"}));
    ASSERT_EQ(pauseCartTypeChoices(false).size(), 1);
    EXPECT_EQ(pauseCartTypeChoices(false).first().label, QStringLiteral("Purchase"));
}

// The grid's rows by column key.
QStringList column(CartPauseListDatagridScreen *body, const QString &key)
{
    QStringList values;
    CartPauseListLogsDataGridSource *source = body->source();
    // There may be no source when the body shows a message or is still loading. An empty list then
    // makes the caller's comparison fail without a crash.
    if (!source)
        return values;
    const int c = source->columnOf(key);
    for (int r = 0; r < source->rowCount(); ++r)
        values.append(source->index(r, c).data().toString());
    return values;
}

class PauseCartListTest : public PauseCartTest
{
protected:
    CartPauseListDatagridScreen *settled(PauseCartListingScreen &screen)
    {
        // The body is fetched anew on every poll, so one that is missing at first or replaced by a
        // reload is picked up. A timeout is recorded as a failure but does not stop the test, and
        // the body is returned in whatever state it is.
        EXPECT_TRUE(waitUntil(
            [&] { return screen.body() && screen.body()->state() != CartPauseListDatagridScreen::State::loading; }));
        return screen.body();
    }
};

TEST_F(PauseCartListTest, CustomerModeListsEveryTypeButSupplierPurchases)
{
    Json carts = Json::array();
    Json withCustomer = Json::object();
    withCustomer["customer"] = "c1";
    withCustomer["customerData"] = customerJson("c1", "Ann Smith");
    carts.push_back(pausedCart("A", "Sales", withCustomer));
    // The reply deliberately contains this supplier purchase although the customer mode asked; it
    // has to be dropped on the client, which leaves A and C.
    carts.push_back(pausedCart("B", "Purchase"));
    carts.push_back(pausedCart("C", "PurchaseCustomer"));
    serveCarts(cartsReply(carts, 1));

    PauseCartListingScreen screen(true, store, services());
    CartPauseListDatagridScreen *body = settled(screen);
    ASSERT_EQ(body->state(), CartPauseListDatagridScreen::State::grid) << text(body->messageText()->text());
    EXPECT_EQ(screen.searchField(), QStringLiteral("customer"));
    EXPECT_EQ(screen.query(), QString());
    EXPECT_EQ(screen.chosenPartyName(), QString());
    EXPECT_EQ(screen.partyButton()->text(), QStringLiteral("Select Customer"));
    EXPECT_EQ(screen.cartTypeControl()->currentText(), QStringLiteral("All"));

    // Building the screen must cause exactly one request. The first page is asked for as "0", and
    // the empty type stands for "All".
    ASSERT_EQ(listRequests().size(), 1);
    const QList<QPair<QString, QString>> query = {
        {"page", "0"}, {"type", ""}, {"searchField", "customer"}, {"query", ""}};
    EXPECT_EQ(listRequests().first().queryItems(), query);

    // In fatal mode the tester aborts the run as soon as the model breaks a rule of Qt's item
    // models, now or during any later change while it is in scope.
    QAbstractItemModelTester tester(body->source(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    EXPECT_EQ(column(body, "id"), QStringList({"A", "C"}));
    EXPECT_EQ(column(body, "type"), QStringList({"Sales", "Purchase Customer"}));
    EXPECT_EQ(column(body, "date"), QStringList({"14 November 2023", "14 November 2023"}));
    EXPECT_EQ(column(body, "time"), QStringList({"10:13 PM", "10:13 PM"}));
    EXPECT_EQ(column(body, "staff"), QStringList({"JANE DOE", "JANE DOE"}));
    EXPECT_EQ(column(body, "terminal"), QStringList({"Back Till", "Back Till"}));
    // Cart C has no customer, so its party cells show a dash; names and e-mail addresses that are
    // present come out in capitals.
    EXPECT_EQ(column(body, "customer"), QStringList({"ANN SMITH", "-"}));
    EXPECT_EQ(column(body, "customerEmail"), QStringList({"C1@EXAMPLE.COM", "-"}));

    QStringList headers;
    for (int c = 0; c < body->source()->columnCount(); ++c)
        headers.append(body->source()->headerData(c, Qt::Horizontal).toString());
    EXPECT_EQ(headers, QStringList({"Date", "Time", "Resume", "Cancel", "Type", "Paused By", "Paused From", "Customer",
                                    "Customer Email", "ID"}));
    // Each row has its two action buttons; rows cannot be selected; columns keep their minimum widths.
    QTableView *table = body->table();
    EXPECT_EQ(table->selectionMode(), QAbstractItemView::NoSelection);
    for (int r = 0; r < 2; ++r) {
        // Columns 2 and 3 are "Resume" and "Cancel" in the header order checked above. A cell
        // without a widget gives null, hence the assertion before the children are looked up.
        QWidget *resumeCell = table->indexWidget(body->source()->index(r, 2));
        QWidget *cancelCell = table->indexWidget(body->source()->index(r, 3));
        ASSERT_TRUE(resumeCell && cancelCell);
        auto *resume = resumeCell->findChild<QPushButton *>(QStringLiteral("resumeCartButton"));
        auto *cancel = cancelCell->findChild<QPushButton *>(QStringLiteral("cancelResumeCartButton"));
        ASSERT_TRUE(resume && cancel);
        EXPECT_EQ(resume->text(), QStringLiteral("Resume"));
        EXPECT_EQ(cancel->text(), QStringLiteral("Cancel"));
    }
    // Column 0 is the date and column 9 the id, the two ends of the table.
    EXPECT_GE(table->columnWidth(0), 100);
    EXPECT_GE(table->columnWidth(9), 120);
    EXPECT_EQ(body->source()->flags(body->source()->index(0, 0)) & Qt::ItemIsSelectable, Qt::ItemFlags());

    // A text cell opens as one read-only line whose text can be selected; the model is never written.
    screen.resize(1280, 720);
    // The cell can be clicked by position only once the table has been laid out, so the screen is
    // sized, shown and given a turn of the event loop first.
    screen.show();
    QApplication::processEvents();
    const QModelIndex idCell = body->source()->index(0, 9);
    // The id is the last column and may lie outside the viewport, where a click at its rectangle
    // would miss it.
    table->scrollTo(idCell);
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, table->visualRect(idCell).center());
    QLineEdit *cell = nullptr;
    // The editor may appear after the click has returned, so the condition looks it up on each
    // poll and keeps what it finds in the variable.
    ASSERT_TRUE(waitUntil([&] { return (cell = table->findChild<QLineEdit *>(QStringLiteral("gridCellText"))); }));
    EXPECT_TRUE(cell->isReadOnly());
    EXPECT_EQ(cell->text(), QStringLiteral("A"));
    // The whole text is selected on opening, ready to be copied.
    EXPECT_EQ(cell->selectedText(), QStringLiteral("A"));
    EXPECT_FALSE(body->source()->setData(idCell, QStringLiteral("Z")));
}

TEST_F(PauseCartListTest, SupplierModeListsOnlySupplierPurchases)
{
    Json carts = Json::array();
    Json withSupplier = Json::object();
    withSupplier["supplier"] = "sup1";
    withSupplier["supplierData"] = supplierJson("sup1", "Parts Ltd");
    // The sales cart checks the filter from the other side: here it is the one to disappear, and
    // just B remains.
    carts.push_back(pausedCart("A", "Sales"));
    carts.push_back(pausedCart("B", "Purchase", withSupplier));
    serveCarts(cartsReply(carts, 1));

    PauseCartListingScreen screen(false, store, services());
    CartPauseListDatagridScreen *body = settled(screen);
    EXPECT_EQ(screen.searchField(), QStringLiteral("supplier"));
    EXPECT_EQ(screen.typeIndex(), 3);
    EXPECT_EQ(screen.partyButton()->text(), QStringLiteral("Select Supplier"));
    QStringList fields;
    for (int i = 0; i < screen.searchFieldControl()->count(); ++i)
        fields.append(screen.searchFieldControl()->itemText(i));
    EXPECT_EQ(fields, QStringList({"Supplier", "Terminal", "Staff"}));
    // Unlike the customer mode, this one already narrows the request by type, because its starting
    // index 3 is sent as "Purchase".
    const QList<QPair<QString, QString>> query = {
        {"page", "0"}, {"type", "Purchase"}, {"searchField", "supplier"}, {"query", ""}};
    ASSERT_EQ(listRequests().size(), 1);
    EXPECT_EQ(listRequests().first().queryItems(), query);
    EXPECT_EQ(column(body, "id"), QStringList({"B"}));
    EXPECT_EQ(column(body, "supplier"), QStringList({"PARTS LTD"}));
    EXPECT_EQ(column(body, "supplierEmail"), QStringList({"SUP1@EXAMPLE.COM"}));
    // The party column keeps position 7 in both modes; what changes is its heading and the data
    // behind it.
    EXPECT_EQ(body->source()->headerData(7, Qt::Horizontal).toString(), QStringLiteral("Supplier"));
}

TEST_F(PauseCartListTest, FirstPageFailuresEmptyPagesAndOtherModePages)
{
    struct Row
    {
        const char *name;
        ScriptedReply reply;
        CartPauseListDatagridScreen::State state;
        QString title;
        QString message;
    };
    Json purchases = Json::array({pausedCart("B", "Purchase")});
    // A number as the id and an array as the type are valid JSON but cannot be read as a cart, so
    // this reaches the failure path after the reply itself was parsed.
    Json unreadable = Json::array({Json::object({{"_id", 5}, {"type", Json::array()}})});
    // Emptiness is judged on the reply before the mode filter: no carts at all gives the "empty"
    // message, while a reply with only supplier purchases gives a grid with no rows.
    const QList<Row> rows = {
        {"refused", ScriptedReply::json(422, R"({"result":"Store not found"})"),
         CartPauseListDatagridScreen::State::failed, "Something went wrong !", "Store not found"},
        {"no carts", ScriptedReply::json(200, cartsReply(Json::array(), 1)), CartPauseListDatagridScreen::State::empty,
         "No data present for selected duration !", ""},
        {"only the other mode's carts", ScriptedReply::json(200, cartsReply(purchases, 1)),
         CartPauseListDatagridScreen::State::grid, "", ""},
        {"a cart that can't be read", ScriptedReply::json(200, cartsReply(unreadable, 1)),
         CartPauseListDatagridScreen::State::failed, "Something went wrong !", ""},
        {"not JSON", ScriptedReply::json(200, "<html>"), CartPauseListDatagridScreen::State::failed,
         "Something went wrong !", ""},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // The reply has to be in place before the screen is built, since the construction starts
        // the first load.
        apiServer.on("GET", "/cart/s1", row.reply);
        PauseCartListingScreen screen(true, store, services());
        CartPauseListDatagridScreen *body = settled(screen);
        ASSERT_EQ(body->state(), row.state);
        // A grid shows no message, so its row count is all there is to check before moving to the
        // next case.
        if (row.state == CartPauseListDatagridScreen::State::grid) {
            EXPECT_EQ(body->source()->rowCount(), 0);
            continue;
        }
        EXPECT_EQ(body->messageTitle()->text(), row.title);
        // An empty expected message on a failure means that the wording is not fixed; the test
        // then just requires that some text is shown.
        if (!row.message.isEmpty()) {
            EXPECT_EQ(body->messageText()->text(), row.message);
        } else if (row.state == CartPauseListDatagridScreen::State::failed) {
            EXPECT_FALSE(body->messageText()->text().isEmpty());
        }
        // The filters stay usable.
        EXPECT_TRUE(screen.searchFieldControl()->isEnabled());
    }
}

TEST_F(PauseCartListTest, FilterChangesReloadWithTheirValues)
{
    serveCarts(cartsReply(Json::array({pausedCart("A", "Sales")}), 1));
    PauseCartListingScreen screen(true, store, services());
    settled(screen);
    CustomerModel customer = CustomerModel::fromJson(customerJson("c1", "Ann Smith"));
    screen.chooseCustomer(customer);
    // The old body has already settled, so this wait is of use only if the choice has put the
    // screen back into loading before it returned. The checks below depend on that.
    settled(screen);
    EXPECT_EQ(screen.query(), QStringLiteral("c1"));
    EXPECT_FALSE(screen.partyButton()->isVisible() && screen.isVisible());
    auto *chip = screen.findChild<QLabel *>(QStringLiteral("partyChipName"));
    ASSERT_NE(chip, nullptr);
    // The records read names in capitals.
    EXPECT_EQ(chip->text(), QStringLiteral("ANN SMITH"));
    ASSERT_EQ(listRequests().size(), 2);
    EXPECT_EQ(listRequests().last().queryItems().last(), (QPair<QString, QString>("query", "c1")));

    // Customer to Staff: the chosen customer is dropped, the query emptied.
    QComboBox *fields = screen.searchFieldControl();
    fields->setCurrentIndex(2);
    // Setting the index from code does not emit activated, which Qt keeps for choices by the user,
    // so the test emits it to act as one.
    emit fields->activated(2);
    settled(screen);
    EXPECT_EQ(screen.searchField(), QStringLiteral("staff"));
    EXPECT_EQ(screen.query(), QString());
    EXPECT_EQ(screen.chosenPartyName(), QString());
    EXPECT_EQ(screen.partyButton()->text(), QStringLiteral("Select Staff"));
    const QList<QPair<QString, QString>> staffQuery = {
        {"page", "0"}, {"type", ""}, {"searchField", "staff"}, {"query", ""}};
    EXPECT_EQ(listRequests().last().queryItems(), staffQuery);

    // The cart type "Buy Back" asks for BuyBackPurchase.
    QComboBox *types = screen.cartTypeControl();
    // Position 3 in the drop-down is "Buy Back", whose type index is 6; the request then carries
    // the text at that index.
    types->setCurrentIndex(3);
    emit types->activated(3);
    settled(screen);
    EXPECT_EQ(screen.typeIndex(), 6);
    EXPECT_EQ(listRequests().last().queryItems().at(1), (QPair<QString, QString>("type", "BuyBackPurchase")));

    // A chosen staff member, then its chip deleted.
    StaffModel staff;
    // The id is what goes out as the query, while the name serves for display.
    staff.id = QStringLiteral("st7");
    staff.name = QStringLiteral("Sam Till");
    screen.chooseStaff(staff);
    settled(screen);
    EXPECT_EQ(listRequests().last().queryItems().last(), (QPair<QString, QString>("query", "st7")));
    auto *remove = screen.findChild<QToolButton *>(QStringLiteral("partyChipDelete"));
    ASSERT_NE(remove, nullptr);
    QTest::mouseClick(remove, Qt::LeftButton);
    settled(screen);
    EXPECT_EQ(screen.query(), QString());
    EXPECT_EQ(listRequests().last().queryItems().last(), (QPair<QString, QString>("query", "")));
    // One request for each step: the first load, the customer, the switch to staff, the cart type,
    // the staff member and the removal of the chip. A higher count would mean that a change had
    // loaded twice.
    EXPECT_EQ(listRequests().size(), 6);
}

TEST_F(PauseCartListTest, PartyChosenThroughThePicker)
{
    serveCarts(cartsReply(Json::array({pausedCart("A", "Sales")}), 1));
    Json customers = Json::object();
    customers["customers"] = Json::array({customerJson("c5", "Bea Jones")});
    customers["page"] = 1;
    customers["itemsPerPage"] = 10;
    Json reply = Json::object();
    reply["result"] = customers;
    // The picker searches on its own route, so the customer reply is scripted apart from the cart
    // list.
    apiServer.on("GET", "/customers", ScriptedReply::json(200, QByteArray::fromStdString(reply.dump())));

    QWidget window;
    window.resize(1280, 720);
    // The window owns the screen and deletes it, which is why there is no delete here even though
    // it comes from new.
    auto *screen = new PauseCartListingScreen(true, store, services(), &window);
    screen->resize(1280, 720);
    window.show();
    settled(*screen);
    QTest::mouseClick(screen->partyButton(), Qt::LeftButton);
    SearchAlertDialog *picker = nullptr;
    // The modal dialog is polled for after the click has returned, so opening it must not block
    // the caller.
    ASSERT_TRUE(waitUntil([&] {
        picker = qobject_cast<SearchAlertDialog *>(QApplication::activeModalWidget());
        return picker != nullptr;
    }));
    EXPECT_EQ(picker->options().title, QStringLiteral("Search Customer Profile"));
    auto *field = picker->findChild<QLineEdit *>();
    ASSERT_NE(field, nullptr);
    QTest::keyClicks(field, "bea");
    // Typing starts a search whose reply arrives later; the row can be clicked only after it has
    // been listed.
    ASSERT_TRUE(waitUntil([&] { return picker->rowCount() == 1; }));
    auto *row = picker->findChild<PickerRow *>();
    ASSERT_NE(row, nullptr);
    QTest::mouseClick(row, Qt::LeftButton);
    // Choosing a row reaches the screen through the event loop, so the query is awaited before the
    // name and the new request are checked.
    ASSERT_TRUE(waitUntil([&] { return screen->query() == QStringLiteral("c5"); }));
    EXPECT_EQ(screen->chosenPartyName(), QStringLiteral("BEA JONES"));
    settled(*screen);
    EXPECT_EQ(listRequests().last().queryItems().last(), (QPair<QString, QString>("query", "c5")));
}

TEST_F(PauseCartListTest, LoadMoreDropsEveryIdAlreadyShownAndKeepsRowsOnFailure)
{
    apiServer.on("GET", "/cart/s1", [&](const RecordedRequest &request) {
        // The page is the first query item, and the handler answers by it. The number in each
        // reply is the page to ask for next: 0 leads to 1, 1 to 4 and 4 to 5. The jump to 4 shows
        // that the client uses the reply's number and does not count up itself.
        const QString page = request.queryItems().first().second;
        Json carts = Json::array();
        if (page == "0") {
            carts = Json::array({pausedCart("A", "Sales"), pausedCart("B", "Sales")});
            return ScriptedReply::json(200, cartsReply(carts, 1));
        }
        if (page == "1") {
            // B was on the first page; D comes twice; P belongs to the supplier mode.
            carts = Json::array({pausedCart("B", "Sales"), pausedCart("C", "BuyBackPurchase"), pausedCart("D", "Sales"),
                                 pausedCart("D", "Sales"), pausedCart("P", "Purchase")});
            return ScriptedReply::json(200, cartsReply(carts, 4));
        }
        if (page == "4") {
            // C comes back with a different type and is still dropped: the id alone decides
            // whether a cart is already shown. Only E is new.
            carts = Json::array({pausedCart("C", "Sales"), pausedCart("E", "PurchaseCustomer")});
            return ScriptedReply::json(200, cartsReply(carts, 5));
        }
        return ScriptedReply::json(422, R"({"result":"No more pages"})");
    });
    PauseCartListingScreen screen(true, store, services());
    // The window is kept low so that a handful of rows overflows it; the scroll step further down
    // needs a range to move in.
    screen.resize(1280, 200);
    screen.show();
    CartPauseListDatagridScreen *body = settled(screen);
    CartPauseListLogsDataGridSource *source = body->source();
    ASSERT_NE(source, nullptr);
    QAbstractItemModelTester tester(source, QAbstractItemModelTester::FailureReportingMode::Fatal);
    EXPECT_EQ(source->nextPage(), 1);

    // The capture starts just before the load that brings repeats, so the lines looked for below
    // come from that load.
    auto log = std::make_unique<LogCapture>("default", LogCapture::EveryLine);
    body->loadMoreRows();
    EXPECT_TRUE(body->loadMoreBar()->isVisible());
    EXPECT_EQ(body->loadMoreBar()->height(), 60);
    ASSERT_TRUE(waitUntil([&] { return !source->isLoadingMore(); }));
    EXPECT_FALSE(body->loadMoreBar()->isVisible());
    // From B, C, D, D and P, only C and the first D are added: B was shown already, the second D
    // repeats a cart of the same reply, and P is a supplier purchase.
    EXPECT_EQ(source->shownIds(), QStringList({"A", "B", "C", "D"}));
    EXPECT_EQ(source->nextPage(), 4);
    EXPECT_TRUE(log->lines().contains(QStringLiteral("Repeating Id : B")));
    EXPECT_TRUE(log->lines().contains(QStringLiteral("Repeating Id : D")));
    log.reset();
    QPair<QString, QString> page("page", "1");
    EXPECT_EQ(listRequests().at(1).queryItems().first(), page);
    // Every filter has to go out again with the later page, otherwise the added rows would belong
    // to a different list.
    const QList<QPair<QString, QString>> sameFilters = {{"type", ""}, {"searchField", "customer"}, {"query", ""}};
    EXPECT_EQ(listRequests().at(1).queryItems().mid(1), sameFilters);

    // Scrolling to the end asks for the next page.
    QScrollBar *bar = body->table()->verticalScrollBar();
    // With no range to scroll, the action below would move nothing and the wait for the third
    // request would run out.
    ASSERT_GT(bar->maximum(), 0);
    bar->triggerAction(QAbstractSlider::SliderToMaximum);
    ASSERT_TRUE(waitUntil([&] { return listRequests().size() == 3 && !source->isLoadingMore(); }));
    // New rows get their buttons too, as they come into view.
    EXPECT_NE(body->table()->indexWidget(source->index(3, 2)), nullptr);
    EXPECT_EQ(source->shownIds(), QStringList({"A", "B", "C", "D", "E"}));
    EXPECT_EQ(source->nextPage(), 5);

    // A failure: a toast, the rows and the next page as they were.
    body->loadMoreRows();
    ASSERT_TRUE(waitUntil([&] { return listRequests().size() == 4 && !source->isLoadingMore(); }));
    EXPECT_EQ(toasts.messages(), QStringList({"No more pages"}));
    EXPECT_EQ(source->shownIds().size(), 5);
    // The page number must not advance on a failure; a retry then asks for 5 again and no carts
    // are skipped.
    EXPECT_EQ(source->nextPage(), 5);
}

// The loading bar hiding after a load shrinks the scroll range under a position at the end; that asked for the page
// after next by itself (page=5 right after page=4). Only the user reaching the end asks, one request at a time.
TEST_F(PauseCartListTest, OnlyTheUserReachingTheEndAsksForMore)
{
    apiServer.on("GET", "/cart/s1", [&](const RecordedRequest &request) {
        if (request.queryItems().first().second == "0") {
            Json carts = Json::array();
            // Eight rows are more than fit into the 300 pixels set below, which gives the scroll
            // bar its range.
            for (const char *id : {"A", "B", "C", "D", "E", "F", "G", "H"})
                carts.push_back(pausedCart(QString::fromLatin1(id), "Sales"));
            return ScriptedReply::json(200, cartsReply(carts, 1));
        }
        // Only a cart already shown: no rows come, so the range goes back to what it was.
        return ScriptedReply::json(200, cartsReply(Json::array({pausedCart("A", "Sales")}), 2));
    });
    PauseCartListingScreen screen(true, store, services());
    screen.resize(1280, 300);
    screen.show();
    CartPauseListDatagridScreen *body = settled(screen);
    CartPauseListLogsDataGridSource *source = body->source();
    ASSERT_NE(source, nullptr);
    QScrollBar *bar = body->table()->verticalScrollBar();
    ASSERT_TRUE(waitUntil([&] { return bar->maximum() > 0; }));
    // Taken while the loading bar is hidden. The later waits compare with this value to tell that
    // the bar has gone and the range is back to normal.
    const int end = bar->maximum();

    // The user goes to the end: one request; the bar shows and the range grows by its height. Going to the new end
    // while it loads asks for nothing more.
    bar->triggerAction(QAbstractSlider::SliderToMaximum);
    EXPECT_TRUE(source->isLoadingMore());
    // The range grows only after the loading bar has been laid out, so the larger maximum is
    // awaited before the position is moved to it.
    ASSERT_TRUE(waitUntil([&] { return bar->maximum() > end; }));
    bar->triggerAction(QAbstractSlider::SliderToMaximum);
    ASSERT_TRUE(waitUntil([&] { return !source->isLoadingMore(); }));

    // The bar hides and the range shrinks back under the position: nothing is asked for.
    ASSERT_TRUE(waitUntil([&] { return bar->maximum() == end; }));
    // A request that must not come cannot be waited for, so the test allows 300 ms for one to turn
    // up. The count stays at 2: the first page and the one asked for above.
    QTest::qWait(300);
    EXPECT_EQ(listRequests().size(), 2);

    // The user reaching the end again asks for the next page.
    bar->triggerAction(QAbstractSlider::SliderToMaximum);
    ASSERT_TRUE(waitUntil([&] { return listRequests().size() == 3 && !source->isLoadingMore(); }));
    // The reply to page 1 named 2 as the next page, and it counts although that reply brought no
    // new rows.
    EXPECT_EQ(listRequests().at(2).queryItems().first(), (QPair<QString, QString>("page", "2")));
    ASSERT_TRUE(waitUntil([&] { return bar->maximum() == end; }));

    // Dragging the list and the keyboard move the position without a scroll-bar action: reaching the end that way
    // asks too, and so does nothing else.
    QTest::keyClick(body->table(), Qt::Key_Home, Qt::ControlModifier);
    ASSERT_TRUE(waitUntil([&] { return bar->value() == 0; }));
    QTest::keyClick(body->table(), Qt::Key_End, Qt::ControlModifier);
    ASSERT_TRUE(waitUntil([&] { return listRequests().size() == 4 && !source->isLoadingMore(); }));
    ASSERT_TRUE(waitUntil([&] { return bar->maximum() == end; }));
    bar->setValue(0);
    // A scroll time of 0 jumps straight to the end through the scroller that handles dragging,
    // with no scroll-bar action involved.
    QScroller::scroller(body->table()->viewport())->scrollTo(QPointF(0, end), 0);
    ASSERT_TRUE(waitUntil([&] { return listRequests().size() == 5 && !source->isLoadingMore(); }));
    ASSERT_TRUE(waitUntil([&] { return bar->maximum() == end; }));
    QTest::qWait(300);
    // The count of five is the first page plus one request for each of the four arrivals at the
    // end: two by scroll bar, one by keyboard and one by scroller.
    EXPECT_EQ(listRequests().size(), 5);
}

TEST_F(PauseCartListTest, Screenshot)
{
    Json carts = Json::array();
    Json withCustomer = Json::object();
    withCustomer["customer"] = "c1";
    withCustomer["customerData"] = customerJson("c1", "Ann Smith");
    // Ids of 24 characters and a mix of types, with one cart lacking a customer, fill the columns
    // with longer values than the one-letter ids used elsewhere.
    carts.push_back(pausedCart("6571f0a2c3d4e5f601234567", "Sales", withCustomer));
    carts.push_back(pausedCart("6571f0a2c3d4e5f601234568", "Sales"));
    carts.push_back(pausedCart("6571f0a2c3d4e5f601234569", "PurchaseCustomer", withCustomer));
    carts.push_back(pausedCart("6571f0a2c3d4e5f60123456a", "BuyBackPurchase", withCustomer));
    serveCarts(cartsReply(carts, 1));
    PauseCartListingScreen screen(true, store, services());
    screen.resize(1280, 720);
    screen.show();
    settled(screen);
    // Lets pending layout and painting happen before the picture is taken.
    QApplication::processEvents();
    // The test requires that a picture was saved and does not compare how it looks.
    EXPECT_FALSE(saveScreenshot(&screen, QStringLiteral("paused_carts")).isEmpty());
}

} // namespace
} // namespace pos::test::pausecart
