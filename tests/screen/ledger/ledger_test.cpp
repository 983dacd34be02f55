// The wallet ledgers against the loopback backend: the wallet line, the entries grid and its further pages, and the
// manual entry dialog with its checks, its body and its single post.

#include "screen/admin_home/party_form_fixture.h"
#include "screen/ledger/party_ledger.h"

#include "model/json.h"
#include "model/model_fixture.h"
#include "support/run_task.h"
#include "support/screenshot.h"
#include "widget/grid/paged_grid_source.h"
#include "widget/grid/paged_grid_view.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

namespace pos::test {
namespace {

// Drives the customer and supplier ledger screens against scripted HTTP replies and checks both
// what the user sees and what is sent. SetUp scripts the two parties' detail replies; a test then
// scripts the ledger reply, built with entry() and page(), before it opens a screen, because
// opening sends the requests. Scripting a path again replaces its earlier reply, which is how
// tests serve a further page or a failure. open() shows the screen and settled() gives the typed
// source behind its grid, through which cells and page loads are checked without touching the
// view.
class LedgerTest : public PartyFormTest
{
protected:
    void SetUp() override
    {
        PartyFormTest::SetUp();
        terminal.id = QStringLiteral("t1");
        terminal.name = QStringLiteral("Till 1");
        staff.id = QStringLiteral("staff-1");
        staff.name = QStringLiteral("Sam");
        // The customer has a balance for store s1 beside a general wallet of 3, and the wallet
        // line is expected to show the store's 12.50. The supplier has no balance per store, so
        // its general wallet of 7 is expected as 7.00.
        apiServer.on("GET", "/customers/detail/c1",
                     result(customerJson({{"_id", "c1"}, {"storeWallet", {{"s1", 12.5}}}, {"wallet", 3}})));
        apiServer.on("GET", "/suppliers/detail/p1",
                     result(supplierJson({{"_id", "p1"}, {"storeWallet", Json::object()}, {"wallet", 7}})));
    }
    // Layers three sources: the fixture file, the defaults below, then `changes`, so a later layer
    // wins. The merge is shallow: a nested object in `changes` replaces the earlier one whole.
    static Json entry(const std::string &id, const Json &changes = Json())
    {
        Json json = loadModelJson("ledger.json");
        // The time is in milliseconds: 1709651220000 is 15:07 UTC on 5 March 2024, which the grid
        // test expects as "05 March 2024" and "03:07 PM".
        json.update(Json{{"_id", id},
                         {"id", id},
                         {"createdOn", 1709651220000},
                         {"type", "Manual Credit"},
                         {"credit", 15.5},
                         {"debit", 0},
                         {"notes", "till float"},
                         {"paymentMethods", nullptr}});
        // The default argument is a JSON null, which update() would reject with an exception, so
        // the merge runs just for an object.
        if (changes.is_object())
            json.update(changes);
        return json;
    }
    // `next` is the page number the reply reports. The grid test relies on the source sending it
    // back: after a reply with 4, the next request asks for page 4.
    static Json page(const Json &entries, int next)
    {
        return Json{{"ledgers", entries}, {"page", next}, {"itemsPerPage", 10}};
    }
    template<typename Screen>
    Screen *open(Screen *screen)
    {
        openPage(screen);
        window->resize(1400, 800);
        return screen;
    }
    // The cast gives null when the table has no source of this type, so callers check the result
    // before they use it.
    PartyLedgersDataGridSource *settled(PartyLedgerScreen *screen)
    {
        return qobject_cast<PartyLedgersDataGridSource *>(settledSource(screen->table()));
    }

    // Their ids, "t1" and "staff-1", are what the posted body must carry as terminal and
    // staffInCharge.
    TerminalModel terminal;
    StaffModel staff;
};

TEST_F(LedgerTest, TheWalletLineAndTheEntriesGridWithItsCells)
{
    Json returned = entry("e2", {{"type", nullptr}, {"notes", nullptr}, {"credit", 0}, {"debit", 4}});
    returned["invoiceReturnData"] = loadModelJson("invoice_return.json");
    returned["invoiceReturnData"]["invoiceNumber"] = 1001;
    returned["invoiceReturnData"]["returnNumber"] = 77;
    // One amount is a number and the other a string, and both must come out as money: "Cash :
    // £10.00, Card : £5.50". The expected order is that of the object, not the alphabet.
    Json sold = entry("e1", {{"paymentMethods", {{"Cash", 10}, {"Card", "5.5"}}}});
    sold["invoiceData"] = loadModelJson("invoice.json");
    sold["invoiceData"]["number"] = 1002;
    sold["staffInChargeData"] = loadModelJson("staff.json");
    sold["staffInChargeData"]["name"] = "sam";
    apiServer.on("GET", "/customers/ledger/c1", result(page(Json::array({sold, returned}), 1)));
    auto *screen = open(new CustomerLedgerScreen("c1", store, terminal, staff));
    PartyLedgersDataGridSource *source = settled(screen);
    ASSERT_NE(source, nullptr);
    // Stays attached through the page loads below, so a row insertion the model announces wrongly
    // aborts the run at once.
    QAbstractItemModelTester tester(source, QAbstractItemModelTester::FailureReportingMode::Fatal);
    ASSERT_TRUE(waitUntil([&] { return screen->walletLabel()->text() == "Wallet : 12.50 GBP "; }));
    const QList<QPair<QString, QString>> asked = requestsTo("GET", "/customers/ledger/c1").first().queryItems();
    // The list comparison fixes the order of the parameters as well as their values. The upper
    // bound of the period has more digits than a 64-bit integer can hold, so it has to travel as
    // text.
    EXPECT_EQ(asked,
              (QList<QPair<QString, QString>>{
                  {"store", "s1"}, {"query", ""}, {"page", "0"}, {"from", "0"}, {"to", "99999999999999999999999"}}));
    EXPECT_EQ(source->text(0, "date"), "05 March 2024");
    EXPECT_EQ(source->text(0, "time"), "03:07 PM");
    EXPECT_EQ(source->text(0, "transactionId"), "e1");
    EXPECT_EQ(source->text(0, "credit"), "£15.50");
    EXPECT_EQ(source->text(0, "paymentMethods"), "Cash : £10.00, Card : £5.50");
    EXPECT_EQ(source->text(0, "invoice"), "#1002");
    EXPECT_EQ(source->text(0, "invoiceReturn"), "");
    EXPECT_EQ(source->text(0, "staffInCharge"), "SAM");
    // An entry of a return names the invoice the return belongs to and the return's own number.
    EXPECT_EQ(source->text(1, "invoice"), "#1001");
    EXPECT_EQ(source->text(1, "invoiceReturn"), "#77");
    EXPECT_EQ(source->text(1, "type"), "");
    EXPECT_EQ(source->text(1, "debit"), "£4.00");
    // The role may also carry a vertical flag, so the value is masked down to the horizontal one
    // before the comparison.
    EXPECT_EQ(source->data(source->index(0, source->columnOf("credit")), Qt::TextAlignmentRole).value<Qt::Alignment>() &
                  Qt::AlignRight,
              Qt::AlignRight);

    // Further pages: page 1, then the reply's page; an entry already shown is dropped.
    apiServer.on("GET", "/customers/ledger/c1", result(page(Json::array({entry("e1"), entry("e3")}), 4)));
    runTask(source->handleLoadMoreRows());
    EXPECT_EQ(source->rowCount(), 3);
    EXPECT_EQ(queryValue(requestsTo("GET", "/customers/ledger/c1").last(), "page"), "1");
    // The same reply is served again. Both e1 and e3 are now shown, so the count stays at 3, while
    // the request carries the 4 reported by the previous reply.
    runTask(source->handleLoadMoreRows());
    EXPECT_EQ(queryValue(requestsTo("GET", "/customers/ledger/c1").last(), "page"), "4");
    EXPECT_EQ(source->rowCount(), 3);
}

TEST_F(LedgerTest, AnEmptyOrFailedLedgerSaysSoAndAFailedPartyKeepsTheWaitingLine)
{
    apiServer.on("GET", "/suppliers/detail/p1", result("No such supplier", 404));
    apiServer.on("GET", "/suppliers/ledger/p1", result(page(Json::array(), 0)));
    auto *screen = open(new SupplierLedgerScreen("p1", store, terminal, staff));
    ASSERT_TRUE(waitUntil([&] { return !screen->table()->isLoading(); }));
    // The empty text is waited for separately, because the end of loading does not by itself mean
    // the label is already on screen.
    ASSERT_TRUE(waitUntil([&] { return shownText(screen, "gridEmptyText") != "<none>"; }));
    EXPECT_EQ(shownText(screen, "gridEmptyText"), "No data present for selected duration !");
    EXPECT_EQ(screen->walletLabel()->text(), "Wallet : £ ...");

    apiServer.on("GET", "/suppliers/ledger/p1", result("Ledger offline", 422));
    screen->refreshButton()->click();
    ASSERT_TRUE(waitUntil([&] { return !screen->table()->isLoading(); }));
    QApplication::processEvents();
    QStringList texts;
    for (QLabel *label : screen->table()->findChildren<QLabel *>())
        texts << label->text();
    EXPECT_TRUE(texts.contains("Something went wrong !"));
    EXPECT_TRUE(texts.contains("Ledger offline"));
}

// The first screen lacks both terminal and staff, yet the toast names the terminal, which pins the
// order of the checks. Neither refusal may leave a dialog behind.
TEST_F(LedgerTest, EntriesNeedATerminalThenAStaffMemberThenAnAmount)
{
    apiServer.on("GET", "/customers/ledger/c1", result(page(Json::array({entry("e1")}), 1)));
    auto *bare = open(new CustomerLedgerScreen("c1", store, std::nullopt, std::nullopt));
    bare->addButton()->click();
    EXPECT_EQ(toasts.messages().last(), "Please login to terminal");
    EXPECT_EQ(bare->dialog(), nullptr);
    auto *noStaff = open(new CustomerLedgerScreen("c1", store, terminal, std::nullopt));
    noStaff->withdrawButton()->click();
    EXPECT_EQ(toasts.messages().last(), "Please login as staff");
    EXPECT_EQ(noStaff->dialog(), nullptr);

    auto *screen = open(new CustomerLedgerScreen("c1", store, terminal, staff));
    screen->addButton()->click();
    ASSERT_NE(screen->dialog(), nullptr);
    EXPECT_EQ(screen->dialog()->windowTitle(), "Add cash to wallet");
    EXPECT_EQ(screen->dialog()->confirmButton()->text(), "Add");
    screen->dialog()->confirmButton()->click();
    EXPECT_EQ(toasts.messages().last(), "Please enter an amount");
    EXPECT_NE(screen->dialog(), nullptr);
    EXPECT_TRUE(requestsTo("POST", "/ledger/customer/c1").isEmpty());
    // The field takes only a positive amount.
    QTest::keyClicks(screen->dialog()->cashField(), "-1x2.5");
    EXPECT_EQ(screen->dialog()->cashField()->text(), "12.5");
    // Closed without Cancel the fields keep their text; Cancel empties them.
    screen->dialog()->reject();
    ASSERT_TRUE(waitUntil([&] { return screen->dialog() == nullptr; }));
    screen->withdrawButton()->click();
    ASSERT_NE(screen->dialog(), nullptr);
    EXPECT_EQ(screen->dialog()->windowTitle(), "Withdraw cash from wallet");
    // The amount was typed into the Add dialog and shows up in the Withdraw one, so both kinds of
    // entry share the same field contents.
    EXPECT_EQ(screen->dialog()->cashField()->text(), "12.5");
    screen->dialog()->cancelButton()->click();
    ASSERT_TRUE(waitUntil([&] { return screen->dialog() == nullptr; }));
    screen->addButton()->click();
    ASSERT_NE(screen->dialog(), nullptr);
    EXPECT_EQ(screen->dialog()->cashField()->text(), "");
}

TEST_F(LedgerTest, AConfirmPostsOnceWithTheBodyInOrderAndTheScreenThenClosesWithTrue)
{
    apiServer.on("GET", "/customers/ledger/c1", result(page(Json::array({entry("e1")}), 1)));
    ScriptedReply posted = result("posted");
    // The delay holds the reply back long enough for the checks below to see the screen in its
    // posting state.
    posted.delay = std::chrono::milliseconds(300);
    apiServer.on("POST", "/ledger/customer/c1", posted);
    auto *screen = open(new CustomerLedgerScreen("c1", store, terminal, staff));
    ASSERT_NE(settled(screen), nullptr);
    screen->withdrawButton()->click();
    LedgerEntryDialog *dialog = screen->dialog();
    ASSERT_NE(dialog, nullptr);
    dialog->cashField()->setText("10");
    dialog->cardField()->setText("5.5");
    dialog->noteField()->setText("refund");
    QApplication::processEvents();
    saveScreenshot(window.get(), QStringLiteral("ledger_entry_dialog"));
    saveScreenshot(dialog, QStringLiteral("ledger_entry_dialog_alone"));
    dialog->confirmButton()->click();
    // The second click uses the same pointer, so the dialog must still exist after the first one.
    dialog->confirmButton()->click();
    // While the post runs the body shows the progress indicator and the header's entry buttons rest.
    EXPECT_TRUE(screen->isPosting());
    EXPECT_FALSE(screen->addButton()->isEnabled());
    EXPECT_FALSE(screen->withdrawButton()->isEnabled());
    EXPECT_TRUE(screen->findChild<QWidget *>("postingProgress")->isVisibleTo(screen));
    // Calls confirm directly, past the buttons, while the first post is still waiting for its
    // reply. With the two clicks that makes three attempts, and one request is allowed.
    runTask(screen->confirm(false));
    ASSERT_TRUE(waitUntil([&] { return !screen->isPosting(); }));
    const QList<RecordedRequest> posts = requestsTo("POST", "/ledger/customer/c1");
    ASSERT_EQ(posts.size(), 1);
    const Json body = bodyOf(posts.first());
    std::vector<std::string> keys;
    // The keys are gathered in the order they were sent and compared as a vector, so a reordered
    // body fails even when its values are right.
    for (const auto &[key, value] : body.items())
        keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string>{"cash", "card", "type", "credit", "notes", "staffInCharge", "terminal"}));
    EXPECT_EQ(body["cash"], 10);
    EXPECT_EQ(body["card"], 5.5);
    // A withdrawal is marked by its type and by credit being false; the amounts themselves stay
    // positive.
    EXPECT_EQ(body["type"], "Manual Debit");
    EXPECT_EQ(body["credit"], false);
    EXPECT_EQ(body["notes"], "refund");
    EXPECT_EQ(body["staffInCharge"], "staff-1");
    EXPECT_EQ(body["terminal"], "t1");
    EXPECT_TRUE(toasts.messages().contains("Wallet Updated Successfully"));
    EXPECT_TRUE(screen->addButton()->isEnabled());
    ASSERT_NE(settled(screen), nullptr);
    // The fields start empty after a posted entry.
    screen->addButton()->click();
    ASSERT_NE(screen->dialog(), nullptr);
    EXPECT_EQ(screen->dialog()->cardField()->text(), "");
    screen->dialog()->reject();

    QTest::mouseClick(screen->backButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return closed(); }));
    // True tells the opener that an entry was posted. The supplier test, whose post is refused,
    // expects an invalid QVariant instead.
    EXPECT_EQ(closedWith(), QVariant(true));
}

TEST_F(LedgerTest, TheSupplierLedgerKeepsItsTableWhileAFailedPostKeepsTheFields)
{
    apiServer.on("GET", "/suppliers/ledger/p1", result(page(Json::array({entry("e1")}), 1)));
    ScriptedReply refused = result("Wallet locked", 422);
    refused.delay = std::chrono::milliseconds(200);
    apiServer.on("POST", "/ledger/supplier/p1", refused);
    auto *screen = open(new SupplierLedgerScreen("p1", store, terminal, staff));
    ASSERT_NE(settled(screen), nullptr);
    ASSERT_TRUE(waitUntil([&] { return screen->walletLabel()->text() == "Wallet : 7.00 GBP "; }));
    screen->addButton()->click();
    screen->dialog()->cardField()->setText("4");
    // The count is taken before the confirm, so the two reloads expected later, one as the post
    // starts and one as it ends, are measured from here: 1 would become 3.
    const int before = requestsTo("GET", "/suppliers/ledger/p1").size();
    screen->dialog()->confirmButton()->click();
    EXPECT_TRUE(screen->isPosting());
    // The supplier screen has the progress widget too but keeps it hidden, unlike the customer
    // screen, which shows it during a post.
    EXPECT_FALSE(screen->findChild<QWidget *>("postingProgress")->isVisibleTo(screen));
    ASSERT_TRUE(waitUntil([&] { return !screen->isPosting(); }));
    EXPECT_EQ(toasts.messages().last(), "Wallet locked");
    EXPECT_EQ(bodyOf(requestsTo("POST", "/ledger/supplier/p1").first())["type"], "Manual Credit");
    // Redrawn before and after the post.
    EXPECT_TRUE(waitUntil([&] { return requestsTo("GET", "/suppliers/ledger/p1").size() == before + 2; }));
    screen->addButton()->click();
    EXPECT_EQ(screen->dialog()->cardField()->text(), "4");
    screen->dialog()->reject();
    QTest::mouseClick(screen->backButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return closed(); }));
    EXPECT_FALSE(closedWith().isValid());
}

} // namespace
} // namespace pos::test
