// The category list, its forms and the category dashboard against the loopback backend and storage: the first page
// and its parameters, search and suggestions, paging, the empty and failed pages, what the create and edit pages
// send, and the dashboard's four panels.

#include "screen/category/category_dashboard_screen.h"
#include "screen/category/category_form_screens.h"
#include "screen/category/list_category_screen.h"

#include "model/model_fixture.h"
#include "screen/admin_home/admin_home_fixture.h"
#include "support/recording_url_opener.h"
#include "support/run_task.h"
#include "support/screenshot.h"
#include "widget/controls/date_range_picker.h"
#include "widget/controls/suggestion_field.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QChartView>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPieSeries>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include "model/json.h"

namespace pos::test {
namespace {

// Runs the category screens against scripted replies and checks both what they draw and what they
// send. A test first sets the replies on the API server, then opens a screen, waits for its grid
// or panels to settle, and reads the recorded requests, widget texts and toasts. Replies have to
// be in place before the screen opens, because it asks for its data by itself. Request counts run
// on through a test until the record is cleared, so a later count includes the earlier requests.
// The dashboard tests build on the same fixture and add their own panel data.
class CategoryScreensTest : public AdminHomeTest
{
protected:
    // The "next" value is the page the list should ask for after this one, not the number of the
    // page being returned: the paging test replies to page 1 with 4 and expects page 4 to be asked
    // next.
    static Json page(const Json &categories, int next = 1)
    {
        return Json{{"categories", categories}, {"page", next}, {"itemsPerPage", 15}};
    }
    // Suggestion requests go to a path of their own and are not counted here, so the typing test
    // can tell the two apart.
    QList<RecordedRequest> pageRequests() const { return requestsTo("GET", "/categories"); }

    // The list's source once its first page is drawn; null when no grid shows.
    static CategoriesDataGridSource *settled(ListCategoryScreen &screen)
    {
        return qobject_cast<CategoriesDataGridSource *>(settledSource(screen.grid()));
    }
    template<typename T>
    T *waitForScreen()
    {
        // The cast result is stored inside the waiting condition, so the screen that ended the
        // wait is the one returned. On a timeout the failure is recorded and null comes back, so
        // callers assert before using it.
        T *found = nullptr;
        EXPECT_TRUE(waitUntil([&] { return (found = qobject_cast<T *>(topScreen())) != nullptr; }));
        return found;
    }
};

TEST_F(CategoryScreensTest, TheListAsksForPageZeroByNameAndShowsNineCellsARow)
{
    apiServer.on("GET", "/categories",
                 result(page(Json::array({categoryJson("c1", "iPhone CASES", {{"image", "http://127.0.0.1:9/x.png"}}),
                                          categoryJson("c2", "chargers")}))));
    auto *screen = showPage(new ListCategoryScreen(store, std::nullopt, std::nullopt, context));
    CategoriesDataGridSource *source = settled(*screen);
    ASSERT_NE(source, nullptr);
    // The tester stays attached to the model until the test ends, so the reload after the
    // direction change is checked as well. In fatal mode a broken model rule aborts the run.
    QAbstractItemModelTester tester(source, QAbstractItemModelTester::FailureReportingMode::Fatal);
    ASSERT_EQ(pageRequests().size(), 1);
    const RecordedRequest first = pageRequests().first();
    // The whole query is compared as one string, so an added, missing or reordered parameter fails
    // the test too.
    EXPECT_EQ(first.query, "query=&page=0&store=s1&orderBy=name&sortBy=asc&disableFuzzy=true&filterAvailability=false");

    QStringList headers;
    for (int c = 0; c < source->columnCount(); ++c)
        headers.append(source->headerData(c, Qt::Horizontal).toString());
    EXPECT_EQ(headers, QStringList({"", "Name", "Dashboard", "Update", "Created Date", "Created Time", "Updated Date",
                                    "Updated Time", "ID"}));
    // The picture column has an empty title and shows an icon in its place.
    EXPECT_FALSE(source->headerData(0, Qt::Horizontal, Qt::DecorationRole).value<QIcon>().isNull());
    ASSERT_EQ(source->rowCount(), 2);
    // Names are drawn with a capital at the start of each word and the rest in lower case: "iPhone
    // CASES" becomes "Iphone Cases". This concerns the display; the update test below checks that
    // the stored spelling is what gets sent.
    EXPECT_EQ(source->text(0, "name"), "Iphone Cases");
    EXPECT_EQ(source->text(0, "image"), "");
    EXPECT_EQ(source->text(0, "dashboard"), "View Dashboard");
    EXPECT_EQ(source->text(0, "update"), "Update");
    EXPECT_EQ(source->text(0, "createdDate"), "05 January 2024");
    EXPECT_EQ(source->text(0, "createdTime"), "03:07 PM");
    EXPECT_EQ(source->text(0, "updatedTime"), "12:30 AM");
    EXPECT_EQ(source->text(1, "id"), "c2");
    // Only a row with a picture reports a tap on it.
    EXPECT_TRUE(source->index(0, 0).data(PagedGridSource::ClickableRole).toBool());
    EXPECT_FALSE(source->index(1, 0).data(PagedGridSource::ClickableRole).toBool());
    // A picture that cannot be had shows the placeholder once its load fails.
    EXPECT_TRUE(waitUntil([&] { return !source->index(0, 0).data(Qt::DecorationRole).isNull(); }));
    // The second row has no picture to load, so it gets no placeholder either.
    EXPECT_TRUE(source->index(1, 0).data(Qt::DecorationRole).isNull());

    // The direction asks again from page 0.
    screen->directionBox()->setCurrentIndex(1);
    // QComboBox emits activated on a user's choice, not when the index is set from code, so the
    // test has to emit it by hand.
    emit screen->directionBox()->activated(1);
    settled(*screen);
    ASSERT_EQ(pageRequests().size(), 2);
    EXPECT_EQ(queryValue(pageRequests().last(), "sortBy"), "desc");
    EXPECT_EQ(queryValue(pageRequests().last(), "page"), "0");
    saveScreenshot(window.get(), QStringLiteral("category_list"));
}

TEST_F(CategoryScreensTest, TheListsStaffAndTerminalReachItsRows)
{
    apiServer.on("GET", "/categories", result(page(Json::array({categoryJson("c1", "Phones")}))));
    StaffModel staff = StaffModel::fromJson(loadModelJson("staff.json"));
    TerminalModel terminal;
    terminal.id = QStringLiteral("t1");
    auto *screen = showPage(new ListCategoryScreen(store, staff, terminal, context));
    CategoriesDataGridSource *source = settled(*screen);
    ASSERT_NE(source, nullptr);
    // The optional is asserted first, since reading through an empty one is undefined.
    ASSERT_TRUE(source->query().staff.has_value());
    EXPECT_EQ(source->query().staff->id, staff.id);
    ASSERT_TRUE(source->query().terminal.has_value());
    EXPECT_EQ(source->query().terminal->id, "t1");
}

TEST_F(CategoryScreensTest, TypingAsksSuggestionsEachKeystrokeAndTheGridOnceAfterAPause)
{
    apiServer.on("GET", "/categories", result(page(Json::array({categoryJson("c1", "Phones")}))));
    apiServer.on("GET", "/categories/autocomplete",
                 result(Json::array({Json{{"name", "pho"}}, Json{{"name", "Phone Cases"}}, Json{{"name", "Photo"}}})));
    auto *screen = showPage(new ListCategoryScreen(store, std::nullopt, std::nullopt, context));
    settled(*screen);
    // Drops the request made on opening, so the grid count below starts from zero.
    apiServer.clearRequests();
    screen->searchField()->setFocus();
    QTest::keyClicks(screen->searchField(), "Phone");
    // Each keystroke asks; a read a later keystroke has superseded is let go, at the latest before it is sent, so
    // the newest text's always arrives.
    ASSERT_TRUE(waitUntil([&] {
        const QList<RecordedRequest> asked = requestsTo("GET", "/categories/autocomplete");
        return !asked.isEmpty() && queryValue(asked.last(), "query") == "Phone";
    }));
    // Five letters allow at most five requests. The count may be lower, because a superseded read
    // can be dropped before it is sent, so an exact number would make the test depend on timing.
    EXPECT_LE(requestsTo("GET", "/categories/autocomplete").size(), 5);
    ASSERT_TRUE(waitUntil([&] { return pageRequests().size() == 1; }));
    // Waits past the debounce time again after the first grid request, so that a second, delayed
    // one would have arrived and been counted.
    QTest::qWait(ListCategoryScreen::kDebounceMs + 150);
    ASSERT_EQ(pageRequests().size(), 1);
    EXPECT_EQ(queryValue(pageRequests().first(), "query"), "Phone");
    EXPECT_EQ(queryValue(requestsTo("GET", "/categories/autocomplete").last(), "store"), "s1");

    // The typed text first; a returned name equal to it but for case is not offered again.
    EXPECT_EQ(runTask(screen->_getAutocomplete(QStringLiteral("Pho"))), QStringList({"Pho", "Phone Cases", "Photo"}));
    // A failed suggestion request offers only the typed text.
    apiServer.on("GET", "/categories/autocomplete", result("No suggestions", 422));
    EXPECT_EQ(runTask(screen->_getAutocomplete(QStringLiteral("Pho"))), QStringList({"Pho"}));

    // Choosing a suggestion searches at once.
    emit screen->searchField()->chosen(QStringLiteral("Photo"));
    ASSERT_TRUE(waitUntil([&] { return pageRequests().size() == 2; }));
    EXPECT_EQ(queryValue(pageRequests().last(), "query"), "Photo");
    // A choice must not leave a delayed search behind it. After a full debounce time the count is
    // still two: one request for the typing and one for the choice.
    QTest::qWait(ListCategoryScreen::kDebounceMs + 100);
    EXPECT_EQ(pageRequests().size(), 2);
}

TEST_F(CategoryScreensTest, AnEmptySearchOffersToCreateItAndAFailureSaysWhy)
{
    apiServer.on("GET", "/categories", result(page(Json::array())));
    auto *screen = showPage(new ListCategoryScreen(store, std::nullopt, std::nullopt, context));
    settled(*screen);
    auto *create = screen->findChild<QPushButton *>("createFromSearch");
    ASSERT_NE(create, nullptr);
    // The button quotes the search text as it stands, so with nothing typed the quotes are empty.
    EXPECT_EQ(create->text(), "Create Category \"\"");

    QTest::keyClicks(screen->searchField(), "Phones");
    // The list has already made its opening request, so there is a last request to read while this
    // waits.
    ASSERT_TRUE(waitUntil([&] { return queryValue(pageRequests().last(), "query") == "Phones"; }));
    settled(*screen);
    // Looked up again once the new search has settled, so the check does not rely on the earlier
    // button still being there.
    create = screen->findChild<QPushButton *>("createFromSearch");
    ASSERT_NE(create, nullptr);
    EXPECT_EQ(create->text(), "Create Category \"Phones\"");
    create->click();
    auto *form = waitForScreen<CreateCategoryScreen>();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->nameField()->text(), "Phones");
    Navigator::closeScreen(form);

    apiServer.on("GET", "/categories", result("Store not found", 404));
    // Changing the direction is used here just to make the list ask again, now that the reply is a
    // failure.
    screen->directionBox()->setCurrentIndex(1);
    emit screen->directionBox()->activated(1);
    settled(*screen);
    EXPECT_EQ(shownText(screen, "gridFailureTitle"), "Something went wrong !");
    EXPECT_EQ(shownText(screen, "gridFailureMessage"), "Store not found");
}

TEST_F(CategoryScreensTest, LoadMoreAsksForTheRepliesPageAndShowsNoCategoryTwice)
{
    Json first = Json::array();
    // Ids c0 to c29 fill the first page, so the c3 sent again on the next page is a duplicate and
    // c40 is new.
    for (int i = 0; i < 30; ++i)
        first.push_back(categoryJson(QStringLiteral("c%1").arg(i), QStringLiteral("Category %1").arg(i)));
    // The reply depends on the page asked for: 0 gives the thirty rows, 1 gives one repeated and
    // one new row and names 4 as the next page, and anything else is refused.
    apiServer.on("GET", "/categories", [&](const RecordedRequest &request) {
        const QString asked = queryValue(request, "page");
        if (asked == "0")
            return result(page(first));
        if (asked == "1")
            return result(page(Json::array({categoryJson("c3", "Again"), categoryJson("c40", "New One")}), 4));
        return result("Server busy", 403);
    });
    auto *screen = showPage(new ListCategoryScreen(store, std::nullopt, std::nullopt, context));
    CategoriesDataGridSource *source = settled(*screen);
    ASSERT_NE(source, nullptr);
    runTask(source->handleLoadMoreRows());
    // 30 rows plus the 2 received, less the repeated c3, makes 31.
    ASSERT_EQ(source->rowCount(), 31);
    EXPECT_EQ(source->text(30, "id"), "c40");
    // The row loaded first wins: c3 keeps its name and is not overwritten by "Again".
    EXPECT_EQ(source->text(3, "name"), "Category 3");
    // The next page is taken from the reply. Counting up by one would give 2 here.
    EXPECT_EQ(source->nextPage(), 4);
    // Page 4 is refused, so the rows and the next page stay as they were and another attempt would
    // ask for page 4 again. The reason is shown in a toast.
    runTask(source->loadMore());
    EXPECT_EQ(queryValue(pageRequests().last(), "page"), "4");
    EXPECT_EQ(queryValue(pageRequests().last(), "disableFuzzy"), "true");
    EXPECT_EQ(source->rowCount(), 31);
    EXPECT_EQ(source->nextPage(), 4);
    EXPECT_EQ(toasts.messages().last(), "Server busy");
}

TEST_F(CategoryScreensTest, TheNameRuleDecidesWhatIsSent)
{
    apiServer.on("POST", "/categories", result(Json{{"_id", "new"}}));
    struct Case
    {
        QString name;
        QString message; // empty: valid, sent
    };
    // The limits are inclusive: 2 and 30 characters pass, 1 fails. Spaces count as characters and
    // are not trimmed, so a name of two spaces is valid and is sent as typed.
    const QList<Case> cases = {
        {"", "Please enter category name"},
        {"A", "Minimum characters should be 2"},
        {"Ab", ""},
        {QString(30, QLatin1Char('x')), ""},
        {"  ", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        apiServer.clearRequests();
        CreateCategoryScreen form(store, std::nullopt, context);
        form.nameField()->setText(c.name);
        // The field keeps its label once typed into (the placeholder goes).
        EXPECT_EQ(shownText(&form, "categoryNameLabel"), "Category Name");
        runTask(form.validateCategoryAndCreate());
        EXPECT_EQ(shownText(&form, "categoryNameMessage"), c.message.isEmpty() ? "<none>" : c.message);
        const QList<RecordedRequest> posts = requestsTo("POST", "/categories");
        // A rejected name has to be stopped in the form itself: no request may go out for it.
        ASSERT_EQ(posts.size(), c.message.isEmpty() ? 1 : 0);
        if (!posts.isEmpty()) {
            EXPECT_EQ(bodyOf(posts.first())["name"], c.name.toStdString());
        }
    }
    // A first name over the limit stays as given, and the rule says so.
    CreateCategoryScreen longer(store, QString(31, QLatin1Char('y')), context);
    EXPECT_EQ(longer.nameField()->text().size(), 31);
    apiServer.clearRequests();
    runTask(longer.validateCategoryAndCreate());
    EXPECT_EQ(shownText(&longer, "categoryNameMessage"), "Maximum characters should be 30");
    EXPECT_TRUE(requestsTo("POST", "/categories").isEmpty());

    // A pasted name of 300 characters is kept whole, never cut to 30 without a word: the message and a red counter
    // say why it cannot be saved, and nothing is sent.
    CreateCategoryScreen pasted(store, std::nullopt, context);
    pasted.show();
    pasted.nameField()->setFocus();
    // The clipboard belongs to the whole application, so the test sets it right before pasting.
    QApplication::clipboard()->setText(QString(300, QLatin1Char('p')));
    pasted.nameField()->paste();
    EXPECT_EQ(pasted.nameField()->text().size(), 300);
    // The message is already there after the paste, before any attempt to save.
    EXPECT_EQ(shownText(&pasted, "categoryNameMessage"), "Maximum characters should be 30");
    auto *counter = pasted.findChild<QLabel *>("categoryNameCounter");
    ASSERT_NE(counter, nullptr);
    EXPECT_EQ(counter->text(), "300/30");
    EXPECT_TRUE(counter->styleSheet().contains("#D32F2F"));
    apiServer.clearRequests();
    runTask(pasted.validateCategoryAndCreate());
    EXPECT_TRUE(requestsTo("POST", "/categories").isEmpty());

    // So does a stored name over the limit: shown whole, never sent cut.
    apiServer.on("PUT", "/categories/c9", result(Json{{"_id", "c9"}}));
    // This name is 35 characters long. The lengths are compared, not the texts, because the form
    // may draw the name with different capitals from the stored ones.
    const QString stored = QStringLiteral("Refurbished handsets from trade ins");
    EditCategoryScreen edit(store, CategoryModel::fromJson(categoryJson("c9", stored)), context);
    EXPECT_EQ(edit.nameField()->text().size(), stored.size());
    // Switching stock changes something other than the name; the untouched name that is too long
    // still blocks the whole save.
    edit.stockSwitch()->click();
    runTask(edit.validateCategoryAndCreate());
    EXPECT_EQ(shownText(&edit, "categoryNameMessage"), "Maximum characters should be 30");
    EXPECT_TRUE(requestsTo("PUT", "/categories/c9").isEmpty());
}

TEST_F(CategoryScreensTest, CreateSendsTheStoresPictureWithoutIdAndPostsOnceOnADoublePress)
{
    apiServer.on("POST", "/categories", result(Json{{"_id", "new"}}));
    auto *form = showPage(new CreateCategoryScreen(store, std::nullopt, context));
    form->nameField()->setText(QStringLiteral("Phone Cases"));
    // Serial numbers turn stock on; stock off leaves them on.
    form->serialSwitch()->click();
    // The two switches are tied in one direction: serial numbers bring stock tracking with them,
    // but turning stock off again does not undo serial numbers.
    EXPECT_TRUE(form->stockSwitch()->isChecked());
    form->stockSwitch()->click();
    EXPECT_TRUE(form->serialSwitch()->isChecked());
    saveScreenshot(window.get(), QStringLiteral("category_create"));

    form->saveButton()->click();
    // The text changes during the click itself, before the reply can arrive, so the second click
    // lands while the first save is still running. The single recorded request shows that it was
    // ignored.
    EXPECT_EQ(form->saveButton()->text(), "Creating...");
    form->saveButton()->click();
    ASSERT_TRUE(waitUntil([&] { return topScreen() != form; }));
    const QList<RecordedRequest> posts = requestsTo("POST", "/categories");
    ASSERT_EQ(posts.size(), 1);
    const Json body = bodyOf(posts.first());
    // The "id" key must be absent, whereas "__v" further down must be null.
    EXPECT_FALSE(body.contains("id"));
    EXPECT_EQ(body["name"], "Phone Cases");
    EXPECT_EQ(body["mandatoryStock"], false);
    EXPECT_EQ(body["mandatorySerialNumber"], true);
    // With no picture picked, the category takes the store's own.
    EXPECT_EQ(body["image"], store.image.toStdString());
    EXPECT_EQ(body["store"], "s1");
    EXPECT_EQ(body["availableStores"], Json::array());
    EXPECT_EQ(body["createdOn"], kNow);
    EXPECT_EQ(body["serverTimestamp"], kNow);
    EXPECT_TRUE(body["__v"].is_null());
    EXPECT_EQ(toasts.messages().last(), "Category Created Successfully");
}

TEST_F(CategoryScreensTest, CreateUploadsAPickedPictureAndAFailureKeepsThePage)
{
    acceptUploads();
    apiServer.on("POST", "/categories", result("Category already exists", 422));
    // The fixture's picker hands out these results in order: the first opening yields a picture,
    // the second yields nothing, as when the user cancels.
    picks = {ImageFile{QStringLiteral("/tmp/p.png"), QStringLiteral("p.png"), pictureBytes()}, std::nullopt};
    auto *form = showPage(new CreateCategoryScreen(store, QStringLiteral("Cables"), context));
    EXPECT_EQ(form->pickButton()->text(), "Select");
    form->pickButton()->click();
    ASSERT_TRUE(waitUntil([&] { return form->pickedPicture().has_value(); }));
    EXPECT_EQ(form->pickButton()->text(), "Change");
    runTask(form->validateCategoryAndCreate());
    ASSERT_FALSE(storageServer.requests().isEmpty());
    EXPECT_EQ(storageServer.requests().first().method, "POST");
    // The upload's name starts with the owner's id and the date, with month and day not padded:
    // 2024/1/5.
    EXPECT_TRUE(queryValue(storageServer.requests().first(), "name").startsWith("owner-uid/2024/1/5/"));
    const QList<RecordedRequest> posts = requestsTo("POST", "/categories");
    ASSERT_EQ(posts.size(), 1);
    // The category must refer to the uploaded picture: the token from the storage reply has to
    // appear in its image.
    EXPECT_NE(bodyOf(posts.first())["image"].get<std::string>().find("dl-token"), std::string::npos);
    // Refused: the toast, the page stays with what was typed, usable again.
    EXPECT_EQ(toasts.messages().last(), "Category already exists");
    EXPECT_EQ(topScreen(), form);
    EXPECT_EQ(form->nameField()->text(), "Cables");
    EXPECT_EQ(form->saveButton()->text(), "Create Category");

    // "Change" then cancelling drops the picked picture, and so does a pick that fails.
    form->pickButton()->click();
    ASSERT_TRUE(waitUntil([&] { return pickerOpened == 2; }));
    // The picker having opened does not yet mean that the form has dealt with its result, so
    // pending events run before the picture is checked.
    QApplication::processEvents();
    EXPECT_FALSE(form->pickedPicture().has_value());
    // Puts a picture back in place, so that the failing pick below has something to drop.
    picks = {ImageFile{QStringLiteral("/tmp/p.png"), QStringLiteral("p.png"), pictureBytes()}};
    form->pickButton()->click();
    ASSERT_TRUE(waitUntil([&] { return form->pickedPicture().has_value(); }));
    picker = [](QWidget *) -> QCoro::Task<std::optional<ImageFile>> {
        throw std::runtime_error("The camera is not available");
        // This line is not reached, but its co_return makes the lambda a coroutine. Without it the
        // exception would leave the call directly and not come out of the awaited task.
        co_return std::nullopt;
    };
    form->pickButton()->click();
    ASSERT_TRUE(waitUntil([&] { return !form->pickedPicture().has_value(); }));
    EXPECT_EQ(toasts.messages().last(), "The camera is not available");
}

TEST_F(CategoryScreensTest, UpdateFromTheRowKeepsStoredKeysAndTheStoredNameAndRefreshesTheList)
{
    const Json stored =
        categoryJson("c1", "iPhone Cases", {{"mandatoryStock", true}, {"image", "http://127.0.0.1:9/c1.png"}});
    apiServer.on("GET", "/categories", result(page(Json::array({stored}))));
    apiServer.on("PUT", "/categories/c1", result(Json{{"_id", "c1"}}));
    auto *screen = showPage(new ListCategoryScreen(store, std::nullopt, std::nullopt, context));
    CategoriesDataGridSource *source = settled(*screen);
    ASSERT_NE(source, nullptr);
    clickCell(screen->grid()->grid(), 0, QStringLiteral("update"));
    auto *edit = waitForScreen<EditCategoryScreen>();
    ASSERT_NE(edit, nullptr);
    // The form shows the name with changed capitals, while the stored one is "iPhone Cases". The
    // form must therefore know an untouched field from an edited one when it saves.
    EXPECT_EQ(edit->nameField()->text(), "Iphone Cases");
    EXPECT_TRUE(edit->stockSwitch()->isChecked());
    // The button says "Change" at once because the stored category already has a picture.
    EXPECT_EQ(edit->pickButton()->text(), "Change");
    edit->serialSwitch()->click();
    runTask(edit->validateCategoryAndCreate());
    ASSERT_EQ(requestsTo("PUT", "/categories/c1").size(), 1);
    const Json body = bodyOf(requestsTo("PUT", "/categories/c1").first());
    EXPECT_EQ(body["id"], "c1");
    // The name as stored, untouched; the switches changed; every other key as stored.
    EXPECT_EQ(body["name"], "iPhone Cases");
    EXPECT_EQ(body["mandatorySerialNumber"], true);
    EXPECT_EQ(body["updatedOn"], kNow);
    EXPECT_EQ(body["serverTimestamp"], kNow);
    // Keys the form does not edit have to travel back unchanged. The key is added to the failure
    // text, so a mismatch says which one was lost.
    for (const char *key : {"availableStores", "createdOn", "createdBy", "serverId", "synced", "syncedOn", "env",
                            "createdAt", "updatedAt", "__v", "image", "store"})
        EXPECT_EQ(body[key], stored[key]) << key;
    EXPECT_EQ(toasts.messages().last(), "Category Updated Successfully");
    // Saved: the page closes and the list fetches its first page again.
    ASSERT_TRUE(waitUntil([&] { return pageRequests().size() == 2; }));
    EXPECT_EQ(topScreen(), screen);

    // A typed name goes as typed; closing without saving refreshes nothing.
    settled(*screen);
    clickCell(screen->grid()->grid(), 0, QStringLiteral("update"));
    edit = waitForScreen<EditCategoryScreen>();
    ASSERT_NE(edit, nullptr);
    // It differs from the name shown only in its capitals, yet counts as an edit and must be sent
    // exactly like this.
    edit->nameField()->setText(QStringLiteral("iphone cases"));
    runTask(edit->validateCategoryAndCreate());
    EXPECT_EQ(bodyOf(requestsTo("PUT", "/categories/c1").last())["name"], "iphone cases");
    ASSERT_TRUE(waitUntil([&] { return pageRequests().size() == 3; }));
    settled(*screen);
    clickCell(screen->grid()->grid(), 0, QStringLiteral("update"));
    edit = waitForScreen<EditCategoryScreen>();
    ASSERT_NE(edit, nullptr);
    Navigator::closeScreen(edit);
    // There is no event to wait for when nothing should happen, so a fixed time is allowed for an
    // unwanted request to show up.
    QTest::qWait(100);
    EXPECT_EQ(pageRequests().size(), 3);
}

// Adds the dashboard's data and waiting to the category fixture. A test calls scriptPanels, may
// replace single replies, opens the dashboard and then calls settle before it reads a panel.
class CategoryDashboardTest : public CategoryScreensTest
{
protected:
    CategoryModel category()
    {
        return CategoryModel::fromJson(categoryJson("c1", "Phones", {{"image", "http://127.0.0.1:9/c1.png"}}));
    }
    // Copies the sample sale and changes what the dashboard draws from it: the batch id 42 appears
    // as "HS42" in the sales table, and the keys of the payment methods become its "Cash,Card"
    // cell.
    static Json sale(const std::string &name, double price, const Json &methods)
    {
        Json line = loadModelJson("sale.json");
        line["name"] = name;
        line["price"] = price;
        line["batchId"] = 42;
        line["originalInvoice"]["paymentMethods"] = methods;
        return line;
    }
    // A lower index means more sales: product 0 sold 10 with net sales of 1000, and product 7 sold
    // 3. The quantity is sent as a string, so the screen has to read numbers in that form too.
    static Json product(int i)
    {
        Json product = loadModelJson("products_page.json")["products"][0];
        product["name"] = "Handset " + std::to_string(i);
        return Json{{"_id", "p" + std::to_string(i)},
                    {"quantitySold", std::to_string(10 - i)},
                    {"quantityReturned", 1},
                    {"netSales", 100.0 * (10 - i)},
                    {"product", product}};
    }
    // Must run before the dashboard is opened. Eight products are sent although the panel shows
    // five, and only the last sale is given, so the other sale tiles have nothing to fill in.
    void scriptPanels()
    {
        Json products = Json::array();
        for (int i = 0; i < 8; ++i)
            products.push_back(product(i));
        apiServer.on("GET", "/categories/insights/quick/c1",
                     result(Json{{"totalSales", 4},
                                 {"totalSalesReturns", 1},
                                 {"totalPurchases", 2},
                                 {"totalPurchaseReturns", 0},
                                 {"totalBuyBacks", 3},
                                 {"totalSaleBacks", 0},
                                 {"totalPendingReserves", 5},
                                 {"lastSales", sale("Handset 1", 12, Json::object())}}));
        apiServer.on("GET", "/categories/insights/net-revenue/c1",
                     result(Json{{"sales", "300"}, {"netSales", 300}, {"netPurchase", 100}, {"netRevenue", 200}}));
        apiServer.on("GET", "/categories/insights/products/c1", result(products));
        Json staffEntry{{"_id", "st1"}, {"quantitySold", 7}, {"staff", loadModelJson("staff.json")}};
        apiServer.on("GET", "/categories/insights/sales/c1",
                     result(Json{{"recentSales", Json::array({sale("Handset 1", 12, Json{{"Cash", 10}, {"Card", 2}})})},
                                 {"mostSoldStaffs", Json::array({staffEntry})}}));
    }
    // Waits for success and failure alike: a panel whose request was refused has settled too, as
    // the test with failing panels needs.
    static void settle(CategoryDashboardScreen &screen)
    {
        EXPECT_TRUE(waitUntil([&] {
            const QList<CategoryInsightPanel *> panels = screen.panels();
            // The count is checked first because all_of is true for an empty list, which would end
            // the wait before the panels exist.
            return panels.size() == 4 &&
                   std::all_of(panels.begin(), panels.end(), [](auto *panel) { return panel->hasSettled(); });
        }));
        QApplication::processEvents();
    }
    // Finds the first panel of the wanted type and returns null when there is none.
    template<typename T>
    static T *panel(CategoryDashboardScreen &screen)
    {
        for (CategoryInsightPanel *found : screen.panels()) {
            if (auto *typed = qobject_cast<T *>(found))
                return typed;
        }
        return nullptr;
    }
};

TEST_F(CategoryDashboardTest, OpensOnAllTimeAndEachPanelShowsItsOwnFigures)
{
    scriptPanels();
    auto *screen = showPage(new CategoryDashboardScreen(category(), store, {}, context));
    settle(*screen);
    EXPECT_EQ(screen->periodValue(), 9);
    EXPECT_EQ(screen->periodBox()->currentText(), "All Time");
    for (const char *path : {"/categories/insights/quick/c1", "/categories/insights/net-revenue/c1",
                             "/categories/insights/products/c1", "/categories/insights/sales/c1"}) {
        SCOPED_TRACE(path);
        const QList<RecordedRequest> asked = requestsTo("GET", path);
        ASSERT_EQ(asked.size(), 1);
        // The times are in milliseconds. The end lies 54420000 after the start of the day that
        // "Today" uses further down, which is 15:07: "All Time" runs up to the present moment and
        // not to the end of the day.
        EXPECT_EQ(asked.first().query, "store=s1&from=1577836800000&to=1704467220000");
    }
    auto *quick = panel<CategoryQuickInsightsComponent>(*screen);
    ASSERT_NE(quick, nullptr);
    // The tiles do not follow the order of the reply: the 5 pending reserves come third, after
    // sales and sales returns and before purchases.
    EXPECT_EQ(quick->counts(), QStringList({"4", "1", "5", "2", "0", "3", "0"}));
    EXPECT_EQ(quick->tileTexts().first(), "Last Sales : Handset 1\nSelling Price : £ 12.00");
    // A tile without a sale keeps its captions and leaves the values empty.
    EXPECT_EQ(quick->tileTexts().last(), "Lowest Valued Sales : \nSelling Price : ");

    auto *products = panel<CategoryProductsInsightsComponent>(*screen)->findChild<QTableWidget *>("topProductsTable");
    ASSERT_NE(products, nullptr);
    // Five of the eight products sent are shown, and the pie below has the same number of slices.
    ASSERT_EQ(products->rowCount(), 5);
    EXPECT_EQ(products->item(0, 0)->text(), "HANDSET 0");
    // The quantity came as the string "10" and is drawn with two decimals.
    EXPECT_EQ(products->item(0, 1)->text(), "10.00");
    auto *pie = screen->findChild<TopSellingProductsPieCart *>();
    ASSERT_NE(pie, nullptr);
    EXPECT_EQ(pie->series()->count(), 5);

    auto *sales = panel<CategorySalesInsightsComponent>(*screen)->findChild<QTableWidget *>("recentSalesTable");
    ASSERT_NE(sales, nullptr);
    ASSERT_EQ(sales->rowCount(), 1);
    EXPECT_EQ(sales->item(0, 1)->text(), "HS42");
    // The table writes the price as "£12.0", while the tile above writes the same 12 as "£ 12.00";
    // the two formats are checked separately.
    EXPECT_EQ(sales->item(0, 2)->text(), "£12.0");
    EXPECT_EQ(sales->item(0, 3)->text(), "Cash,Card");
    auto *staff = screen->findChild<MostSoldStaffssPieChart *>();
    ASSERT_NE(staff, nullptr);
    EXPECT_EQ(staff->slices(), QList<TopSellingCategoriesChartData>({{"JANE DOE", 7.0}}));

    auto *revenue = screen->findChild<NetRevenuePieChartComponent *>();
    ASSERT_NE(revenue, nullptr);
    ASSERT_NE(revenue->series(), nullptr);
    // The slice is the share of sales in sales plus purchases: 300 / (300 + 100) = 75%. The net
    // revenue of 200 is not part of it.
    EXPECT_EQ(revenue->series()->slices().at(0)->label(), "75.00 %");
    EXPECT_EQ(revenue->salesLegend()->text(), "Net Sales\n£ 300.00");
    QTest::qWait(1600);
    saveScreenshot(window.get(), QStringLiteral("category_dashboard"));

    // The date-range picker dismissed: "All Time" stays, and nothing is asked again.
    screen->periodBox()->setCurrentIndex(screen->periodBox()->findData(8));
    emit screen->periodBox()->activated(screen->periodBox()->currentIndex());
    DateRangePickerDialog *picker = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        // The dialog may be a window of its own or a child of the test window, so both places are
        // searched. It must also be visible before it can be dismissed.
        for (QWidget *top : QApplication::topLevelWidgets()) {
            if ((picker = qobject_cast<DateRangePickerDialog *>(top)) && picker->isVisible())
                return true;
        }
        picker = window->findChild<DateRangePickerDialog *>();
        return picker && picker->isVisible();
    }));
    picker->reject();
    // The box had already moved to the date-range entry, so dismissing the picker has to set it
    // back to the period still in use.
    EXPECT_TRUE(waitUntil([&] { return screen->periodBox()->currentText() == "All Time"; }));
    EXPECT_EQ(screen->periodValue(), 9);
    EXPECT_EQ(screen->periodBox()->currentText(), "All Time");
    EXPECT_EQ(requestsTo("GET", "/categories/insights/sales/c1").size(), 1);

    // "Today" asks every panel again, for the calendar day.
    screen->choosePeriod(0);
    settle(*screen);
    EXPECT_EQ(requestsTo("GET", "/categories/insights/sales/c1").size(), 2);
    // The range is one whole day: the end is 86399999 milliseconds after the start, the last
    // millisecond before the next midnight.
    EXPECT_EQ(requestsTo("GET", "/categories/insights/sales/c1").last().query,
              "store=s1&from=1704412800000&to=1704499199999");
}

TEST_F(CategoryDashboardTest, OneFailingPanelSparesTheOthers)
{
    scriptPanels();
    // These replies replace the ones set by scriptPanels, since the later script for a path
    // counts.
    apiServer.on("GET", "/categories/insights/quick/c1", result("Quick figures are down", 403));
    apiServer.on("GET", "/categories/insights/products/c1", result("Products are down", 422));
    // Empty lists are a successful reply. This panel must say that there is nothing to show, not
    // that it failed.
    apiServer.on("GET", "/categories/insights/sales/c1",
                 result(Json{{"recentSales", Json::array()}, {"mostSoldStaffs", Json::array()}}));
    // A reply that breaks its record's rule fails that panel only, naming the key.
    apiServer.on("GET", "/categories/insights/net-revenue/c1", result(Json::array()));
    auto *screen = showPage(new CategoryDashboardScreen(category(), store, {}, context));
    settle(*screen);
    auto *quick = panel<CategoryQuickInsightsComponent>(*screen);
    // The quick figures have no failure text of their own here: the seven counts stay at "..." and
    // the reason goes to a toast, while the products panel shows its reason in place.
    EXPECT_EQ(quick->counts(), QStringList(7, QStringLiteral("...")));
    EXPECT_TRUE(toasts.messages().contains("Quick figures are down"));
    EXPECT_EQ(shownText(panel<CategoryProductsInsightsComponent>(*screen), "panelFailure"), "Products are down");
    // This checks that some failure text is shown, without fixing its wording.
    EXPECT_NE(shownText(panel<CategoryNetRevenueComponent>(*screen), "panelFailure"), "<none>");
    auto *staff = screen->findChild<MostSoldStaffssPieChart *>();
    ASSERT_NE(staff, nullptr);
    EXPECT_EQ(staff->emptyLabel()->text(), "No items sold yet");
}

TEST_F(CategoryDashboardTest, EditCategoryTakesTheDashboardsPlaceAndDownloadOpensThePicture)
{
    scriptPanels();
    // Takes the place of the real opener for the rest of the test and records the address, so no
    // browser starts.
    RecordingUrlOpener opener;
    int refreshed = 0;
    // An empty widget stands for the list. The callback passed to the dashboard is then the one
    // sign that a refresh was asked for.
    auto *list = showPage(new QWidget);
    auto *screen = new CategoryDashboardScreen(
        category(), store, [&] { ++refreshed; }, context);
    Navigator::openScreen(list, screen);
    settle(*screen);
    screen->findChild<QPushButton *>("downloadImage")->click();
    EXPECT_EQ(opener.opened, QStringList({"http://127.0.0.1:9/c1.png"}));

    screen->editButton()->click();
    auto *edit = waitForScreen<EditCategoryScreen>();
    ASSERT_NE(edit, nullptr);
    // In the dashboard's place, over the list.
    ASSERT_EQ(navigator->pages().size(), 3);
    Navigator::closeScreen(edit);
    QTest::qWait(50);
    // Closing without saving must not refresh the list, and it leads back to the list, not to the
    // dashboard that was replaced.
    EXPECT_EQ(refreshed, 0);
    EXPECT_EQ(topScreen(), list);

    // Saved there: the list refreshes, and the dashboard is not opened again.
    apiServer.on("PUT", "/categories/c1", result(Json{{"_id", "c1"}}));
    // The first dashboard gave way to its edit page, so the second half needs a new one.
    screen = new CategoryDashboardScreen(
        category(), store, [&] { ++refreshed; }, context);
    Navigator::openScreen(list, screen);
    settle(*screen);
    screen->editButton()->click();
    edit = waitForScreen<EditCategoryScreen>();
    ASSERT_NE(edit, nullptr);
    // Nothing was edited, but the save still goes out and counts as one: the callback runs and the
    // list is refreshed.
    runTask(edit->validateCategoryAndCreate());
    ASSERT_TRUE(waitUntil([&] { return refreshed == 1; }));
    EXPECT_EQ(topScreen(), list);
}

} // namespace
} // namespace pos::test
