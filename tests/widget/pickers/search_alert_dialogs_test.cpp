// The record pickers against the loopback backend: what opening and typing send, that only the newest reply is
// shown, failures and empty replies, the rows' lines, and what comes back to the caller.

#include "widget/pickers/search_alert_dialogs.h"

#include "model/store.h"
#include "support/recording_toast_sink.h"
#include "support/run_task.h"
#include "support/screenshot.h"
#include "widget/network_image.h"
#include "widget/pickers/job_search_alert_dialogs.h"
#include "widget/pickers/picker_fixture.h"

#include <QBuffer>
#include <QImage>

#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>

#include "model/json.h"

#include <functional>
#include <memory>
#include <tuple>
#include <vector>

namespace pos::test {
namespace {

using namespace std::chrono_literals;

using QueryItems = QList<QPair<QString, QString>>;

// Runs the record pickers against replies scripted on the loopback server and checks both sides:
// the requests they send and the rows, empty text or result they show. The small builders here
// turn records into the page shape a picker reads, and PickerTest::page wraps that as a reply. A
// handler is registered before a dialog opens, since opening may already send a request. Replies
// arrive through the event loop, so checks that depend on one wait with waitUntil first. Some
// tests walk all pickers through one table, others follow a single picker through typing, choosing
// or closing.
Json customersPage(const std::vector<Json> &customers)
{
    Json page;
    page["customers"] = Json::array();
    for (const Json &customer : customers)
        page["customers"].push_back(customer);
    page["page"] = 0;
    page["itemsPerPage"] = 20;
    return page;
}

// Same shape as customersPage with the list key left to the caller. The key is set to an array
// before the loop, so an empty vector gives [] and not null, which the pickers treat differently:
// [] brings up the empty text, null data does not.
Json namedPage(const char *listKey, const std::vector<Json> &records)
{
    Json page;
    page[listKey] = Json::array();
    for (const Json &record : records)
        page[listKey].push_back(record);
    page["page"] = 0;
    page["itemsPerPage"] = 20;
    return page;
}

Json supplierJson(const QString &id, const QString &name)
{
    SupplierModel supplier;
    supplier.id = id;
    supplier.name = name;
    supplier.phone = QStringLiteral("0800 1");
    supplier.email = QStringLiteral("SALES@PARTS.EXAMPLE");
    return supplier.toJson();
}

Json staffJson(const QString &id, const QString &name, std::optional<QString> phone)
{
    StaffModel staff;
    staff.id = id;
    staff.name = name;
    staff.email = id.toUpper() + QStringLiteral("@SHOP.EXAMPLE");
    staff.phone = std::move(phone);
    staff.role = QStringLiteral("manager");
    return staff.toJson();
}

Json terminalJson(const QString &id, const QString &name)
{
    TerminalModel terminal;
    terminal.id = id;
    terminal.name = name;
    terminal.store = QStringLiteral("store-1");
    terminal.receiptThermalPrinterIP = QStringLiteral("127.0.0.1");
    terminal.labelThermalPrinterIP = QStringLiteral("127.0.0.1");
    return terminal.toJson();
}

Json categoryJson(const QString &id, const QString &name)
{
    CategoryModel category;
    category.id = id;
    category.name = name;
    Json json = category.toJson();
    // The API sends the id as "_id".
    json["_id"] = json["id"];
    return json;
}

// No picture is set on the product, and the row picture test relies on that to reach the failed
// state.
Json productJson(const QString &id, const QString &name)
{
    ProductModel product;
    product.id = id;
    product.name = name;
    product.type = QStringLiteral("Product");
    return product.toJson();
}

// One picker of the table: how to make it, its route and list key, and what it must send on opening.
struct PickerCase
{
    const char *name;
    // Returns a new dialog parented to the window. The tests put it in a unique_ptr, which deletes
    // it before the window goes and so takes it off the parent's list of children.
    std::function<SearchAlertDialog *(QWidget *)> make;
    QString path;
    const char *listKey;
    // A function, so that a fresh record is built for each reply that needs one.
    std::function<Json()> record;
    // Compared as a list, so the order of the parameters counts as well as their values.
    QueryItems openingQuery;
    QString title;
    QString emptyText;
    double widthFactor; // of the 1280 px window: tillConfig is 0.35 there
};

// The pickers differ in small ways that the table pins down. Category, customer and supplier send
// disableFuzzy, staff and terminal do not, and category alone adds filterAvailability. The product
// picker passes its constructor argument on as productStatus, here "lostStock", and sends its
// other filters as "all" or empty.
std::vector<PickerCase> pickerCases()
{
    const QString s = QStringLiteral("store-1");
    return {
        {"category", [](QWidget *w) { return new CategorySearchAlertDialog(PickerTest::store(), w); },
         QStringLiteral("/categories"), "categories", [] { return categoryJson("c1", "Phones"); },
         QueryItems{{"query", ""},
                    {"page", "0"},
                    {"store", s},
                    {"orderBy", "name"},
                    {"sortBy", "asc"},
                    {"disableFuzzy", "false"},
                    {"filterAvailability", "true"}},
         QStringLiteral("Search Category"), QStringLiteral("No Category found"), 0.35},
        {"customer", [](QWidget *w) { return new CustomerSearchAlertDialog(PickerTest::store(), w); },
         QStringLiteral("/customers"), "customers", [] { return PickerTest::customer("k1", "ADA"); },
         QueryItems{{"query", ""},
                    {"page", "0"},
                    {"store", s},
                    {"orderBy", "name"},
                    {"sortBy", "asc"},
                    {"disableFuzzy", "false"}},
         QStringLiteral("Search Customer Profile"), QStringLiteral("No customer found"), 0.3},
        {"supplier", [](QWidget *w) { return new SupplierSearchAlertDialog(PickerTest::store(), w); },
         QStringLiteral("/suppliers"), "suppliers", [] { return supplierJson("s1", "PARTS LTD"); },
         QueryItems{{"query", ""},
                    {"page", "0"},
                    {"store", s},
                    {"orderBy", "name"},
                    {"sortBy", "asc"},
                    {"disableFuzzy", "false"}},
         QStringLiteral("Search Supplier Profile"), QStringLiteral("No Supplier found"), 0.35},
        {"staff", [](QWidget *w) { return new StaffSearchAlertDialog(PickerTest::store(), w); },
         QStringLiteral("/staffs"), "staffs", [] { return staffJson("m1", "MIA", QStringLiteral("0711")); },
         QueryItems{{"query", ""}, {"page", "0"}, {"store", s}, {"orderBy", "name"}, {"sortBy", "asc"}},
         QStringLiteral("Search Staff Profile"), QStringLiteral("No Staff found"), 0.3},
        {"terminal", [](QWidget *w) { return new TerminalSearchAlertDialog(PickerTest::store(), w); },
         QStringLiteral("/terminals"), "terminals", [] { return terminalJson("t1", "Till 1"); },
         QueryItems{{"query", ""}, {"page", "0"}, {"store", s}, {"orderBy", "name"}, {"sortBy", "asc"}},
         QStringLiteral("Search Terminal"), QStringLiteral("No Terminal found"), 0.35},
        {"product",
         [](QWidget *w) { return new ProductSearchAlertDialog(PickerTest::store(), QStringLiteral("lostStock"), w); },
         QStringLiteral("/products"), "products", [] { return productJson("p1", "Phone X"); },
         QueryItems{{"query", ""},
                    {"page", "0"},
                    {"discountActive", "all"},
                    {"category", ""},
                    {"productStatus", "lostStock"},
                    {"type", "all"},
                    {"store", s},
                    {"orderBy", "name"},
                    {"sortBy", "asc"},
                    {"remainingStockCondition", "all"},
                    {"outOfStockCondition", "all"}},
         QStringLiteral("Search Product"), QStringLiteral("No Product found"), 0.3},
    };
}

TEST_F(PickerTest, OpeningEachPickerSendsPageZeroWithAnEmptyQueryAndListsTheReply)
{
    for (const PickerCase &row : pickerCases()) {
        SCOPED_TRACE(row.name);
        // The server lives for the whole test, so without this the requests of the previous picker
        // would satisfy the wait below and spoil the count of one.
        apiServer.clearRequests();
        apiServer.on(QStringLiteral("GET"), row.path, page(namedPage(row.listKey, {row.record()})));
        std::unique_ptr<SearchAlertDialog> dialog(row.make(window.get()));
        open(dialog.get());
        ASSERT_TRUE(waitForRequests(1));
        ASSERT_TRUE(waitUntil([&] { return dialog->rowCount() == 1; }));
        const RecordedRequest &request = apiServer.requests().constFirst();
        EXPECT_EQ(request.path, row.path);
        EXPECT_EQ(request.queryItems(), row.openingQuery) << request.query.toStdString();
        EXPECT_EQ(dialog->findChild<QLabel *>(QStringLiteral("pickerTitle"))->text(), row.title);
        EXPECT_EQ(dialog->findChild<QLineEdit *>(QStringLiteral("pickerSearchField"))->placeholderText(),
                  QStringLiteral("Search here..."));
        // At 1280 x 720 a factor of 0.35 gives 448 and 0.3 gives 384, while the height is three
        // quarters of the window, 540.
        EXPECT_EQ(dialog->panelSize(), QSize(qRound(1280 * row.widthFactor), 540));
        // Still one request after the reply was listed, so showing the rows must not start another
        // search.
        EXPECT_EQ(apiServer.requests().size(), 1);
        // The panel follows a resized window (1000 wide is "LAPTOP": the till-dialog rule gives half of it).
        window->resize(1000, 800);
        const QWidget *panel = dialog->findChild<QWidget *>(QStringLiteral("pickerPanel"));
        // Three quarters of 800 is 600. The resize reaches the panel through events, so the height
        // is waited for before the width is read.
        ASSERT_TRUE(waitUntil([&] { return panel->height() == 600; }));
        // The 0.3 pickers keep their share, 300 of 1000, while the 0.35 ones move to half, 500.
        // Comparing doubles with == works here because both sides come from the same literal.
        EXPECT_EQ(panel->width(), row.widthFactor == 0.3 ? 300 : 500);
        EXPECT_EQ(dialog->size(), QSize(1000, 800));
        // Back to the size that the expected panel size of the next picker is worked out from.
        window->resize(1280, 720);
    }
}

TEST_F(PickerTest, AnEmptyReplyShowsThePickersEmptyTextAndAFailureAnEmptyArea)
{
    for (const PickerCase &row : pickerCases()) {
        SCOPED_TRACE(row.name);
        apiServer.clearRequests();
        // The five replies are used up in order, one per request: the opening gets an empty list,
        // "w" null data, "x" one record, "y" a 500 and "z" one record again. Each key is followed
        // by a wait for its effect, which keeps requests and replies in step.
        apiServer.onSequence(
            QStringLiteral("GET"), row.path,
            {page(namedPage(row.listKey, {})), page(nullptr), page(namedPage(row.listKey, {row.record()})),
             ScriptedReply::json(500, R"({"message":"down"})"), page(namedPage(row.listKey, {row.record()}))});
        std::unique_ptr<SearchAlertDialog> dialog(row.make(window.get()));
        open(dialog.get());
        // The empty text is waited for and the row count read afterwards, because a count of 0 is
        // also true before the reply has arrived.
        ASSERT_TRUE(waitUntil([&] { return dialog->showsEmptyText(); }));
        EXPECT_EQ(dialog->findChild<QLabel *>(QStringLiteral("pickerEmptyText"))->text(), row.emptyText);
        EXPECT_EQ(dialog->rowCount(), 0);

        auto *field = dialog->findChild<QLineEdit *>(QStringLiteral("pickerSearchField"));
        // A success whose data cannot be read: nothing at all, not even the empty text.
        QTest::keyClicks(field, QStringLiteral("w"));
        ASSERT_TRUE(waitUntil([&] { return !dialog->showsEmptyText(); }));
        EXPECT_TRUE(dialog->findChildren<PickerRow *>().isEmpty());
        QTest::keyClicks(field, QStringLiteral("x"));
        // A row has to be on show before the failure, otherwise the drop to 0 below would prove
        // nothing.
        ASSERT_TRUE(waitUntil([&] { return dialog->rowCount() == 1; }));
        // A server failure: the list goes, no empty text, no message.
        QTest::keyClicks(field, QStringLiteral("y"));
        ASSERT_TRUE(waitUntil([&] { return dialog->rowCount() == 0; }));
        EXPECT_FALSE(dialog->showsEmptyText());
        EXPECT_TRUE(dialog->findChildren<PickerRow *>().isEmpty());
        // Typing again retries with the new text.
        EXPECT_TRUE(field->isEnabled());
        QTest::keyClicks(field, QStringLiteral("z"));
        ASSERT_TRUE(waitUntil([&] { return dialog->rowCount() == 1; }));
        // The failed search does not lose typed text: the request carries the whole field, with
        // the keys of all four steps.
        EXPECT_EQ(queryValue(apiServer.requests().constLast(), QStringLiteral("query")), QStringLiteral("wxyz"));
    }
}

TEST_F(PickerTest, NoConnectionAtAllLeavesTheAreaEmptyAndTheFieldUsable)
{
    apiServer.on(QStringLiteral("GET"), QStringLiteral("/products"),
                 page(namedPage("products", {productJson("p1", "Phone X")})));
    ProductSearchAlertDialog dialog(store(), QStringLiteral("lostStock"), window.get());
    open(&dialog);
    // Loads a list successfully first, so that the later count of 0 shows the failure clearing it.
    ASSERT_TRUE(waitUntil([&] { return dialog.rowCount() == 1; }));
    // The backend goes away: nothing listens on port 1 of the loopback address.
    qputenv("POS_API_BASE_URL", "http://127.0.0.1:1/");
    auto *field = dialog.findChild<QLineEdit *>(QStringLiteral("pickerSearchField"));
    QTest::keyClicks(field, QStringLiteral("ph"));
    ASSERT_TRUE(waitUntil([&] { return dialog.rowCount() == 0; }));
    EXPECT_FALSE(dialog.showsEmptyText());
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(field->text(), QStringLiteral("ph"));
}

TEST_F(PickerTest, ThreeKeystrokesSendThreeRequestsAndTheNewestReplyWinsEvenWhenTheFirstArrivesLast)
{
    // The delays run against the typing order: "a" waits 900 ms, "ab" 450 ms and "abc" nothing, so
    // the replies come back newest first. Each query returns a different name, which tells whose
    // reply is on show.
    apiServer.on(QStringLiteral("GET"), QStringLiteral("/customers"), [](const RecordedRequest &request) {
        const QString query = queryValue(request, QStringLiteral("query"));
        if (query == QStringLiteral("a"))
            return page(customersPage({customer("1", "ANNE")}), 900ms);
        if (query == QStringLiteral("ab"))
            return page(customersPage({customer("2", "ABBY")}), 450ms);
        if (query == QStringLiteral("abc"))
            return page(customersPage({customer("3", "ABC STORES")}));
        return page(customersPage({customer("0", "ZED")}));
    });
    CustomerSearchAlertDialog dialog(store(), window.get());
    open(&dialog);
    // Lets the opening reply land before typing, so that only the three typed searches compete.
    ASSERT_TRUE(waitUntil([&] { return rowNames(&dialog) == QStringList{QStringLiteral("ZED")}; }));

    QTest::keyClicks(dialog.findChild<QLineEdit *>(QStringLiteral("pickerSearchField")), QStringLiteral("abc"));
    // One request for the opening and one per key.
    ASSERT_TRUE(waitForRequests(4));
    // Sent one after the other, they may reach the server in any order.
    QStringList queries;
    for (const RecordedRequest &request : apiServer.requests())
        queries.append(queryValue(request, QStringLiteral("query")));
    // Sorting makes the comparison independent of arrival order, with the empty opening query
    // first.
    queries.sort();
    EXPECT_EQ(queries, (QStringList{QString(), QStringLiteral("a"), QStringLiteral("ab"), QStringLiteral("abc")}));
    ASSERT_TRUE(waitUntil([&] { return rowNames(&dialog) == QStringList{QStringLiteral("ABC STORES")}; }));
    // The two slower replies arrive later and change nothing.
    QTest::qWait(1100);
    // The wait of 1100 ms is longer than the longest delay of 900 ms, so both older replies have
    // had time to arrive and be ignored.
    EXPECT_EQ(rowNames(&dialog), QStringList{QStringLiteral("ABC STORES")});
    EXPECT_EQ(dialog.searchText(), QStringLiteral("abc"));
}

TEST_F(PickerTest, WhileTheNewestRequestIsOutstandingThePreviousListStaysAndClearingShowsTheFirstPageAgain)
{
    // The empty query answers at once with two rows. Any other is held for 400 ms, which leaves
    // time to look at the dialog while its request is still open.
    apiServer.on(QStringLiteral("GET"), QStringLiteral("/customers"), [](const RecordedRequest &request) {
        const QString query = queryValue(request, QStringLiteral("query"));
        if (query.isEmpty())
            return page(customersPage({customer("1", "ANNE"), customer("2", "BEN")}));
        return page(customersPage({customer("2", "BEN")}), 400ms);
    });
    CustomerSearchAlertDialog dialog(store(), window.get());
    open(&dialog);
    ASSERT_TRUE(waitUntil([&] { return dialog.rowCount() == 2; }));
    auto *field = dialog.findChild<QLineEdit *>(QStringLiteral("pickerSearchField"));
    QTest::keyClicks(field, QStringLiteral("b"));
    ASSERT_TRUE(waitForRequests(2));
    // The server has the request for "b" but is holding the reply, so these must still be the rows
    // of the opening search.
    EXPECT_EQ(rowNames(&dialog), (QStringList{QStringLiteral("ANNE"), QStringLiteral("BEN")}));
    ASSERT_TRUE(waitUntil([&] { return dialog.rowCount() == 1; }));
    // The typed text and the caret survive the refresh.
    EXPECT_EQ(field->text(), QStringLiteral("b"));
    EXPECT_EQ(field->cursorPosition(), 1);
    EXPECT_TRUE(field->hasFocus());

    QTest::keyClick(field, Qt::Key_Backspace);
    ASSERT_TRUE(waitForRequests(3));
    EXPECT_EQ(queryValue(apiServer.requests().constLast(), QStringLiteral("query")), QString());
    // Back from one row to two, which only the reply to the empty query can bring.
    ASSERT_TRUE(waitUntil([&] { return dialog.rowCount() == 2; }));
}

TEST_F(PickerTest, PartyRowsShowPhoneAndEmailThenAddressAndPostCodeOnlyWhenGiven)
{
    apiServer.on(QStringLiteral("GET"), QStringLiteral("/customers"),
                 page(customersPage({customer("1", "ANNE"),
                                     customer("2", "BEN", QStringLiteral("1 Long Road"), QStringLiteral("AB1 2CD"))})));
    CustomerSearchAlertDialog dialog(store(), window.get());
    open(&dialog);
    ASSERT_TRUE(waitUntil([&] { return dialog.rowCount() == 2; }));
    const QList<PickerRow *> rows = dialog.findChildren<PickerRow *>();
    // Fatal, because the checks below index both rows.
    ASSERT_EQ(rows.size(), 2);
    const auto lines = [](const PickerRow *row) {
        QStringList texts;
        for (const QLabel *label : row->findChildren<QLabel *>(QStringLiteral("rowLine")))
            texts.append(label->text());
        return texts;
    };
    EXPECT_EQ(lines(rows[0]), (QStringList{QStringLiteral("0700 900 1"), QStringLiteral("1@EXAMPLE.ORG")}));
    // The address was given as "1 Long Road" and is shown in capitals. The first customer has
    // neither address nor post code and gets two lines, with no blank ones in their place.
    EXPECT_EQ(lines(rows[1]), (QStringList{QStringLiteral("0700 900 2"), QStringLiteral("2@EXAMPLE.ORG"),
                                           QStringLiteral("1 LONG ROAD"), QStringLiteral("AB1 2CD")}));
    // No picture on the record: no picture on the row.
    EXPECT_EQ(rows[0]->findChild<QWidget *>(QStringLiteral("rowImage")), nullptr);

    // Calls the line builder directly, without a dialog. A missing phone leaves the e-mail as the
    // only line, not an empty line before it.
    EXPECT_EQ(staffContactLines(StaffModel::fromJson(staffJson("m1", "MIA", std::nullopt))),
              QStringList{QStringLiteral("M1@SHOP.EXAMPLE")});
    EXPECT_EQ(staffContactLines(StaffModel::fromJson(staffJson("m2", "MO", QStringLiteral("0711")))),
              (QStringList{QStringLiteral("0711"), QStringLiteral("M2@SHOP.EXAMPLE")}));
}

TEST_F(PickerTest, CategoryAndProductRowsAlwaysLoadTheirPictureAndTerminalRowsShowTheNameAlone)
{
    apiServer.on(QStringLiteral("GET"), QStringLiteral("/categories"),
                 page(namedPage("categories", {categoryJson("c1", "Phones")})));
    apiServer.on(QStringLiteral("GET"), QStringLiteral("/products"),
                 page(namedPage("products", {productJson("p1", "Phone X")})));
    apiServer.on(QStringLiteral("GET"), QStringLiteral("/terminals"),
                 page(namedPage("terminals", {terminalJson("t1", "Till 1")})));
    // The flag says whether the row must have a picture widget. The dialogs share only their base
    // type here, so each is made through a function.
    const std::vector<std::pair<std::function<SearchAlertDialog *(QWidget *)>, bool>> cases = {
        {[](QWidget *w) { return new CategorySearchAlertDialog(PickerTest::store(), w); }, true},
        {[](QWidget *w) { return new ProductSearchAlertDialog(PickerTest::store(), QString(), w); }, true},
        {[](QWidget *w) { return new TerminalSearchAlertDialog(PickerTest::store(), w); }, false},
    };
    for (const auto &[make, withPicture] : cases) {
        std::unique_ptr<SearchAlertDialog> dialog(make(window.get()));
        SCOPED_TRACE(dialog->objectName().toStdString());
        open(dialog.get());
        ASSERT_TRUE(waitUntil([&] { return dialog->rowCount() == 1; }));
        PickerRow *row = dialog->findChild<PickerRow *>();
        auto *picture = row->findChild<NetworkImage *>(QStringLiteral("rowImage"));
        // Holds for all three pickers: the name is the only text on their rows.
        EXPECT_TRUE(row->findChildren<QLabel *>(QStringLiteral("rowLine")).isEmpty());
        if (!withPicture) {
            EXPECT_EQ(picture, nullptr);
            continue;
        }
        // The records carry no address: the row still tries, and shows the error sign.
        ASSERT_NE(picture, nullptr);
        // Read without a further wait, so a record with no picture must already have reached the
        // failed state when its row is listed.
        EXPECT_EQ(picture->state(), NetworkImage::State::failed);
    }
}

TEST_F(PickerTest, TappingARowReturnsItsRecordAndClosingReturnsNothing)
{
    apiServer.on(QStringLiteral("GET"), QStringLiteral("/suppliers"),
                 page(namedPage("suppliers", {supplierJson("s1", "ACME"), supplierJson("s2", "PARTS LTD")})));

    // A tap on the second row.
    auto chosen = std::make_shared<std::optional<SupplierModel>>();
    // Kept apart from the result, because an empty optional is both the starting value and what a
    // cancelled pick returns.
    auto finished = std::make_shared<bool>(false);
    // The coroutine reaches its captures through this lambda object, so the lambda has to stay
    // alive until the coroutine ends. Calling a temporary lambda instead would leave them dangling
    // after the first suspension.
    auto run = [&]() -> QCoro::Task<void> {
        *chosen = co_await SupplierSearchAlertDialog::pick(window.get(), store());
        *finished = true;
    };
    // Runs up to the first suspension inside pick and returns, leaving the test free to work the
    // dialog. The end is seen through the flag, not through the returned task.
    run();
    // Looks for a visible dialog with both rows loaded. The visibility check passes over one from
    // an earlier round that is closed but may not be deleted yet, and the row count makes sure
    // there is something to tap.
    const auto openDialog = [&]() -> SearchAlertDialog * {
        for (SearchAlertDialog *candidate : window->findChildren<SearchAlertDialog *>()) {
            if (candidate->isVisible() && candidate->rowCount() == 2)
                return candidate;
        }
        return nullptr;
    };
    SearchAlertDialog *dialog = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (dialog = openDialog()) != nullptr; }));
    pos::test::saveScreenshot(dialog, QStringLiteral("supplier_picker"));
    // Index 1 is the second row, s2, so a picker that simply returned its first record would fail.
    QTest::mouseClick(dialog->findChildren<PickerRow *>().at(1), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return *finished; }));
    ASSERT_TRUE(chosen->has_value());
    EXPECT_EQ((*chosen)->id, QStringLiteral("s2"));
    EXPECT_EQ((*chosen)->name, QStringLiteral("PARTS LTD"));

    // The close button, and a tap outside the panel, give nothing back.
    const std::vector<std::function<void(SearchAlertDialog *)>> closers = {
        [](SearchAlertDialog *d) {
            QTest::mouseClick(d->findChild<QToolButton *>(QStringLiteral("pickerCloseButton")), Qt::LeftButton);
        },
        [](SearchAlertDialog *d) { QTest::mouseClick(d, Qt::LeftButton, {}, QPoint(5, 5)); },
        [](SearchAlertDialog *d) { QTest::keyClick(d, Qt::Key_Escape); },
    };
    // Each round starts with a record in the result, so an empty optional at the end can only have
    // been written by the pick itself. The flag is reset too, or the wait would end at once on the
    // value of the round before.
    for (const auto &close : closers) {
        *finished = false;
        *chosen = SupplierModel();
        run();
        ASSERT_TRUE(waitUntil([&] { return (dialog = openDialog()) != nullptr; }));
        close(dialog);
        ASSERT_TRUE(waitUntil([&] { return *finished; }));
        EXPECT_FALSE(chosen->has_value());
    }
    // Each opening starts afresh: every one sent an empty query.
    for (const RecordedRequest &request : apiServer.requests())
        EXPECT_EQ(queryValue(request, QStringLiteral("query")), QString());
}

TEST_F(PickerTest, APickerWhoseScreenGoesAwayCompletesWithNothing)
{
    apiServer.on(QStringLiteral("GET"), QStringLiteral("/terminals"),
                 page(namedPage("terminals", {terminalJson("t1", "Till 1")})));
    auto finished = std::make_shared<bool>(false);
    // Starts out holding a record, so that finding it empty later proves the task completed and
    // assigned nothing.
    auto chosen = std::make_shared<std::optional<TerminalModel>>(TerminalModel());
    auto run = [&]() -> QCoro::Task<void> {
        *chosen = co_await TerminalSearchAlertDialog::pick(window.get(), store());
        *finished = true;
    };
    run();
    // The request shows that the dialog has opened and the pick is suspended, which is the state
    // the window must disappear in.
    ASSERT_TRUE(waitForRequests(1));
    window.reset();
    // Deleting the window deletes the dialog without a choice or a close. The waiting coroutine
    // must still be resumed, or the caller would hang for good.
    ASSERT_TRUE(waitUntil([&] { return *finished; }));
    EXPECT_FALSE(chosen->has_value());
}

TEST_F(PickerTest, TheCallerMayCloseItsScreenAsSoonAsTheChoiceArrives)
{
    apiServer.on(QStringLiteral("GET"), QStringLiteral("/staffs"),
                 page(namedPage("staffs", {staffJson("m1", "MIA", QStringLiteral("0711"))})));
    auto chosen = std::make_shared<QString>();
    auto run = [&]() -> QCoro::Task<void> {
        // Nothing below this await may use the dialog, since the next statement deletes it
        // together with the window. The result is held by value and outlives both.
        const std::optional<StaffModel> staff = co_await StaffSearchAlertDialog::pick(window.get(), store());
        // The screen goes at once, the dialog with it.
        window.reset();
        *chosen = staff ? staff->id : QStringLiteral("none");
    };
    run();
    PickerRow *row = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (row = window->findChild<PickerRow *>()) != nullptr; }));
    // Return on a row chooses it just as a click does.
    QTest::keyClick(row, Qt::Key_Return);
    // Both outcomes write a non-empty text, the id or "none", so the wait ends either way and the
    // next check tells them apart.
    ASSERT_TRUE(waitUntil([&] { return !chosen->isEmpty(); }));
    EXPECT_EQ(*chosen, QStringLiteral("m1"));
    // The window is already gone when TearDown runs, where resetting an empty pointer does
    // nothing.
    EXPECT_EQ(window, nullptr);
}

TEST_F(PickerTest, RowsShowTheRecordsPictureInACircle)
{
    // One flat colour, so that any pixel inside the circle can be compared exactly after scaling.
    QImage picture(16, 16, QImage::Format_ARGB32);
    picture.fill(QColor(0x0d, 0x47, 0xa1));
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    ScriptedReply image;
    image.body = png;
    image.contentType = "image/png";
    apiServer.on(QStringLiteral("GET"), QStringLiteral("/ada.png"), image);
    Json withPicture = customer("1", "ANNE");
    // The file name is appended directly because the base address ends in a slash, and the request
    // then arrives as "/ada.png", the route set above.
    withPicture["image"] = (apiServer.baseUrl() + QStringLiteral("ada.png")).toStdString();
    apiServer.on(
        QStringLiteral("GET"), QStringLiteral("/customers"),
        page(customersPage({withPicture, customer("2", "BEN", QStringLiteral("1 Long Road"), QStringLiteral("AB1 2CD")),
                            customer("3", "CARA")})));
    CustomerSearchAlertDialog dialog(store(), window.get());
    open(&dialog);
    ASSERT_TRUE(waitUntil([&] { return dialog.rowCount() == 3; }));
    auto *avatar = dialog.findChildren<PickerRow *>().at(0)->findChild<NetworkImage *>(QStringLiteral("rowImage"));
    ASSERT_NE(avatar, nullptr);
    // The picture comes in a request of its own after the list, so a listed row does not mean a
    // loaded picture.
    ASSERT_TRUE(waitUntil([&] { return avatar->state() == NetworkImage::State::loaded; }));
    EXPECT_TRUE(avatar->isCircular());
    const QImage shown = avatar->grab().toImage();
    // (20, 20) lies inside the circle and must show the picture's colour, while (1, 1) is in the
    // corner that the circle cuts off.
    EXPECT_EQ(shown.pixelColor(20, 20), QColor(0x0d, 0x47, 0xa1));
    // Outside the circle the row shows through.
    EXPECT_NE(shown.pixelColor(1, 1), QColor(0x0d, 0x47, 0xa1));
    EXPECT_FALSE(pos::test::saveScreenshot(&dialog, QStringLiteral("customer_picker")).isEmpty());
}

TEST_F(PickerTest, TheRepairJobCopiesSearchFromTheFirstCharacterAndKeepTheirListOnARefusal)
{
    // Collects the toasts raised during the test, so the refusal message can be read without a
    // toast on screen.
    RecordingToastSink toasts;
    apiServer.on(QStringLiteral("GET"), QStringLiteral("/customers"), page(customersPage({customer("1", "ANNE")})));
    apiServer.on(QStringLiteral("GET"), QStringLiteral("/staffs"),
                 page(namedPage("staffs", {staffJson("m1", "MIA", QStringLiteral("0711"))})));
    // These classes share their names with the pickers above but live in namespace job. They send
    // nothing on opening, and a refused search leaves their rows in place.
    const std::vector<std::tuple<std::function<SearchAlertDialog *(QWidget *)>, QString, QString>> cases = {
        {[](QWidget *w) { return new job::CustomerSearchAlertDialog(PickerTest::store(), nullptr, w); },
         QStringLiteral("Search Customer Profile"), QStringLiteral("/customers")},
        {[](QWidget *w) { return new job::StaffSearchAlertDialog(PickerTest::store(), w); },
         QStringLiteral("Search Staff Profile"), QStringLiteral("/staffs")},
    };
    for (const auto &[make, title, path] : cases) {
        SCOPED_TRACE(title.toStdString());
        apiServer.clearRequests();
        std::unique_ptr<SearchAlertDialog> dialog(make(window.get()));
        open(dialog.get());
        EXPECT_EQ(dialog->findChild<QLabel *>(QStringLiteral("pickerTitle"))->text(), title);
        auto *field = dialog->findChild<QLineEdit *>(QStringLiteral("pickerSearchField"));
        EXPECT_EQ(field->placeholderText(), QStringLiteral("Please enter 3 or more characters"));
        // Nothing before the first change of the field.
        QTest::qWait(100);
        // The 100 ms pause gives a request sent on opening time to show up before its absence is
        // checked.
        EXPECT_TRUE(apiServer.requests().isEmpty());
        QTest::keyClicks(field, QStringLiteral("a"));
        ASSERT_TRUE(waitForRequests(1));
        // A single character is enough to search, whatever number the placeholder mentions.
        EXPECT_EQ(queryValue(apiServer.requests().constFirst(), QStringLiteral("query")), QStringLiteral("a"));
        ASSERT_TRUE(waitUntil([&] { return dialog->rowCount() == 1; }));
        // A refusal is toasted and the list stays.
        apiServer.on(QStringLiteral("GET"), path, ScriptedReply::json(422, R"({"result":"Search refused"})"));
        QTest::keyClicks(field, QStringLiteral("n"));
        ASSERT_TRUE(waitForRequests(2));
        // The toast text is the "result" string of the 422 reply. Waiting for it shows that the
        // refusal was handled before the row count is read.
        ASSERT_TRUE(waitUntil([&] { return toasts.messages().contains(QStringLiteral("Search refused")); }));
        EXPECT_EQ(dialog->rowCount(), 1);
        // Clearing the field searches the empty text.
        field->clear();
        // The refusing reply is still in place, so only the query that was sent is checked here,
        // not the rows.
        ASSERT_TRUE(waitForRequests(3));
        EXPECT_EQ(queryValue(apiServer.requests().constLast(), QStringLiteral("query")), QString());
        // Both rounds expect the same message, so one left over from the first would let the
        // second pass without a toast of its own.
        toasts.clear();
    }
    // Replaces the refusal that the loop left on this route, since the empty text needs a
    // successful reply with no records.
    apiServer.on(QStringLiteral("GET"), QStringLiteral("/staffs"), page(namedPage("staffs", {})));
    job::StaffSearchAlertDialog staff(PickerTest::store(), window.get());
    open(&staff);
    QTest::keyClicks(staff.findChild<QLineEdit *>(QStringLiteral("pickerSearchField")), QStringLiteral("z"));
    ASSERT_TRUE(waitUntil([&] { return staff.showsEmptyText(); }));
    // Written with a small "s", unlike the "No Staff found" of the other staff picker, so the two
    // texts cannot share one constant.
    EXPECT_EQ(staff.findChild<QLabel *>(QStringLiteral("pickerEmptyText"))->text(), QStringLiteral("No staff found"));
}

} // namespace
} // namespace pos::test
