// The staff list against the loopback backend (its requests, cells, the empty search, Update and Delete) and the
// create and edit pages (their messages, the PIN and role checks, the record sent), with the staff roles on the
// document database emulator.

#include "screen/admin_home/party_form_fixture.h"
#include "screen/staff/staff_form_screens.h"
#include "screen/staff/staff_screen.h"

#include "custom_alert_dialog/custom_alert_dialog.h"
#include "support/run_task.h"
#include "support/screenshot.h"
#include "widget/controls/form_save.h"
#include "widget/grid/paged_grid_source.h"
#include "widget/grid/paged_grid_view.h"
#include "widget/party_form/party_form.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include "model/json.h"

namespace pos::test {
namespace {

// The tests script the loopback backend's replies first, then open a page through the helpers
// here, drive it by key presses and clicks, and compare the recorded requests with what the page
// shows. Replies and roles are mostly put in place before the page that asks for them. Network
// effects are waited for with waitUntil, while a save is run to its end with runTask. The helpers
// that look things up return null when they find nothing, so a test asserts the pointer where a
// miss is possible.
class StaffScreensTest : public PartyFormTest
{
protected:
    // 5 November 2024, 15:07 in London (GMT).
    static constexpr qint64 kAfternoon = 1730819220000;

    // One member as the backend sends it. The keys in changes replace those of the base record or
    // are added to it, so {"lastSeenOn", nullptr} adds a key that the base does not have. The base
    // password is the same "1234" that the list test looks for in the cells.
    static Json staffJson(const std::string &id, const Json &changes = Json())
    {
        Json staff{{"deleted", false},
                   {"blocked", false},
                   {"synced", true},
                   {"_id", id},
                   {"firstName", "jane"},
                   {"lastName", "doe"},
                   {"email", "jane@shop.example"},
                   {"phone", "07700900123"},
                   {"role", "cashier"},
                   {"password", "1234"},
                   {"store", "s1"},
                   {"image", nullptr},
                   {"serverTimestamp", kAfternoon},
                   {"createdOn", kAfternoon},
                   {"updatedOn", kAfternoon},
                   {"createdBy", "owner"},
                   {"name", "jane doe"},
                   {"serverId", "srv"},
                   {"updatedAt", nullptr}};
        // The default argument is a null Json, and update() throws on anything that is not an
        // object.
        if (changes.is_object())
            staff.update(changes);
        return staff;
    }
    // next is the page number the backend hands back for the following request, not the number of
    // the page being sent: a first reply with 1 makes the next request ask for page=1.
    static Json page(const Json &staffs, int next)
    {
        return Json{{"staffs", staffs}, {"page", next}, {"itemsPerPage", 10}};
    }
    QList<RecordedRequest> listRequests() const { return requestsTo("GET", "/staffs"); }
    StaffScreen *openList()
    {
        auto *screen = showPage(new StaffScreen(store, context));
        window->resize(1400, 800);
        return screen;
    }
    // Waits through settledSource and casts the result. It gives null when the grid ends up
    // without a staff source, which is what an empty search leads to.
    StaffsDataGridSource *settled(StaffScreen *screen)
    {
        return qobject_cast<StaffsDataGridSource *>(settledSource(screen->grid()));
    }
    // The buttons are an index widget of the "actions" cell, so the row is scrolled to first and
    // the table is then polled until the widget is there. The source's parent must be its
    // PagedGridView, as the static_cast does not check it. A timeout is recorded as a failure but
    // does not stop the test: null is returned.
    StaffActionButtons *actionsOf(StaffsDataGridSource *source, int row)
    {
        PagedGridTable *table = static_cast<PagedGridView *>(source->parent())->table();
        const QModelIndex index = source->index(row, source->columnOf("actions"));
        table->scrollTo(index);
        StaffActionButtons *buttons = nullptr;
        // The lambda stores the widget and tests it in one step, so the pointer returned is the
        // one found by the last poll.
        EXPECT_TRUE(waitUntil(
            [&] { return (buttons = qobject_cast<StaffActionButtons *>(table->indexWidget(index))) != nullptr; }));
        return buttons;
    }
    // Compares the whole text, so "Delete" does not match a longer label that contains it. The
    // first match in the tree wins.
    static QPushButton *buttonWithText(QWidget *root, const QString &text)
    {
        for (QPushButton *button : root->findChildren<QPushButton *>()) {
            if (button->text() == text)
                return button;
        }
        return nullptr;
    }
    // Two roles in use and one marked deleted. The last part of the path is the role's id, which
    // chooseRole looks up and the staff record carries, while "name" is what the selector shows.
    void writeRoles()
    {
        write(QStringLiteral("StaffRole/cashier"), Json{{"name", "Cashier"}, {"deleted", false}});
        write(QStringLiteral("StaffRole/admin"), Json{{"name", "Admin"}, {"deleted", false}});
        write(QStringLiteral("StaffRole/gone"), Json{{"name", "Gone"}, {"deleted", true}});
    }
    // Replaces what the field holds. The text goes in as key events and not through setText, so
    // that the field's rules for typed characters apply to each one.
    static void type(FormTextField *field, const QString &text)
    {
        field->edit()->clear();
        QTest::keyClicks(field->edit(), text);
    }
    // Fills in everything but the role, so that a test can save with or without one. The mixed
    // case of the name and e-mail lets the create test see that they are sent in small letters.
    void fill(StaffFormScreen *form, const QString &pin = QStringLiteral("1234"),
              const QString &retyped = QStringLiteral("1234"))
    {
        type(form->field("firstName"), "Jane");
        type(form->field("lastName"), "Doe");
        type(form->field("phone"), "07700900123");
        type(form->field("email"), "Jane@Shop.Example");
        type(form->field("password"), pin);
        type(form->field("retypePassword"), retyped);
    }
    // Picks a role by its id. The assertions leave this helper only, not the test that called it.
    // findData gives -1 for a role that is not offered, which fails the second one.
    void chooseRole(StaffFormScreen *form, const QString &id)
    {
        ASSERT_TRUE(waitUntil([&] { return form->rolesLoaded(); }));
        const int index = form->roleBox()->findData(id);
        ASSERT_GE(index, 0);
        form->roleBox()->setCurrentIndex(index);
        // setCurrentIndex does not emit activated, which Qt keeps for a choice made by the user,
        // so the signal is sent by hand.
        emit form->roleBox()->activated(index);
    }
};

TEST_F(StaffScreensTest, TheListAsksForItsPagesAndShowsElevenCellsWithoutThePin)
{
    // Two scripted pages. The second repeats st2 and names 4 as the next page, so that both the
    // duplicate check and the origin of the page number show in the results below.
    apiServer.onSequence(
        "GET", "/staffs",
        {result(page(
             Json::array(
                 {staffJson("st1", {{"lastSeenOn", nullptr}, {"role", "technician"}}),
                  staffJson("st2", {{"createdOn", 1730765100000}, {"lastSeenOn", 1730809800000}, {"phone", nullptr}})}),
             1)),
         result(page(Json::array({staffJson("st2"), staffJson("st3")}), 4))});
    StaffScreen *screen = openList();
    StaffsDataGridSource *source = settled(screen);
    ASSERT_NE(source, nullptr);
    // Stays attached while the next page is appended, so that rows added without the proper model
    // signals abort the test.
    QAbstractItemModelTester tester(source, QAbstractItemModelTester::FailureReportingMode::Fatal);
    ASSERT_EQ(listRequests().size(), 1);
    EXPECT_EQ(listRequests().first().queryItems(),
              (QList<QPair<QString, QString>>{
                  {"query", ""}, {"page", "0"}, {"store", "s1"}, {"orderBy", "name"}, {"sortBy", "asc"}}));
    EXPECT_EQ(source->columnCount(), 11);
    EXPECT_EQ(source->text(0, "firstName"), "JANE");
    EXPECT_EQ(source->text(0, "role"), "TECHNICIAN");
    EXPECT_EQ(source->text(0, "email"), "JANE@SHOP.EXAMPLE");
    EXPECT_EQ(source->text(0, "dashboard"), "View Dashboard");
    // Without a last-seen time the creation stands in; the hours 0 and 12 read 12 on the 12-hour clock.
    EXPECT_EQ(source->text(0, "lastSeenOn"), "05 November 2024 ,03:07 PM");
    // In GMT, 1730765100000 is 00:05 and 1730809800000 is 12:30 on that day: the two hours where a
    // plain "hour modulo 12" would print 0.
    EXPECT_EQ(source->text(1, "createdOn"), "05 November 2024 ,12:05 AM");
    EXPECT_EQ(source->text(1, "lastSeenOn"), "05 November 2024 ,12:30 PM");
    // A null phone gives an empty cell.
    EXPECT_EQ(source->text(1, "phone"), "");
    for (int row = 0; row < source->rowCount(); ++row)
        EXPECT_FALSE(source->row(row).cells.contains("1234")) << "the PIN is never in a cell";
    saveScreenshot(window.get(), QStringLiteral("staff_list"));

    // The next page carries the same search and order; a member shown before is not shown again.
    runTask(source->handleLoadMoreRows());
    ASSERT_EQ(listRequests().size(), 2);
    EXPECT_EQ(queryValue(listRequests().last(), "page"), "1");
    // Two rows and two more, less the repeated st2, make three.
    EXPECT_EQ(source->rowCount(), 3);
    // Taken from the reply: counting up from page 1 would have given 2.
    EXPECT_EQ(source->nextPage(), 4);

    // Every change of the search, the order and the direction asks for page 0 again.
    apiServer.on("GET", "/staffs", result(page(Json::array({staffJson("st9")}), 1)));
    QTest::keyClicks(screen->searchField(), "ja");
    // Two requests so far and one for each of the two keystrokes make four: the typing is not
    // gathered into a single search.
    ASSERT_TRUE(waitUntil([&] { return listRequests().size() == 4; }));
    // On a loaded machine the first keystroke's request can reach the server after the second's: found by what it
    // asks, not by its place.
    const auto asked = [&](const char *query) {
        // A query that was never asked gives a null string, which differs from "0" and so fails
        // the comparison.
        for (const RecordedRequest &request : listRequests()) {
            if (queryValue(request, "query") == QLatin1String(query))
                return queryValue(request, "page");
        }
        return QString();
    };
    EXPECT_EQ(asked("j"), "0");
    EXPECT_EQ(asked("ja"), "0");
    // The order changes before the direction, so a request with "desc" must already carry the new
    // order as well as the search typed earlier.
    screen->orderBox()->setCurrentIndex(1);
    emit screen->orderBox()->activated(1);
    screen->directionBox()->setCurrentIndex(1);
    emit screen->directionBox()->activated(1);
    const auto descending = [&] {
        for (const RecordedRequest &request : listRequests()) {
            if (queryValue(request, "sortBy") == "desc")
                return request;
        }
        // An empty path stands for "not asked yet", which is what the wait below tests.
        return RecordedRequest();
    };
    ASSERT_TRUE(waitUntil([&] { return !descending().path.isEmpty(); }));
    EXPECT_EQ(queryValue(descending(), "orderBy"), "createdOn");
    EXPECT_EQ(queryValue(descending(), "query"), "ja");
    EXPECT_EQ(queryValue(descending(), "page"), "0");
}

TEST_F(StaffScreensTest, AnEmptySearchShowsItsCreateButtonWhichOpensTheCreatePage)
{
    apiServer.on("GET", "/staffs", result(page(Json::array(), 0)));
    StaffScreen *screen = openList();
    // With no rows there is no staff source, and the grid holds the create button instead.
    ASSERT_EQ(settled(screen), nullptr);
    auto *button = screen->grid()->findChild<QPushButton *>(QStringLiteral("createFromSearch"));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->text(), "Create Staff \"\"");
    QTest::keyClicks(screen->searchField(), "zz");
    // The opening request plus one for "z" and one for "zz" make three. The button is looked up
    // anew at each poll and again for the click, because the pointer from the first search may no
    // longer be the one on screen.
    ASSERT_TRUE(waitUntil([&] {
        auto *shown = screen->grid()->findChild<QPushButton *>(QStringLiteral("createFromSearch"));
        return listRequests().size() == 3 && shown && shown->text() == "Create Staff \"zz\"";
    }));
    screen->grid()->findChild<QPushButton *>(QStringLiteral("createFromSearch"))->click();
    ASSERT_TRUE(waitUntil([&] { return qobject_cast<AddStaffScreen *>(topScreen()) != nullptr; }));
}

TEST_F(StaffScreensTest, ADeleteReloadsTheFirstPageAndARefusedOneKeepsTheRow)
{
    apiServer.on("GET", "/staffs", result(page(Json::array({staffJson("st1"), staffJson("st2")}), 1)));
    // The same address refuses first and accepts second, so one list serves both outcomes. The
    // text in "result" is what the toast shows.
    apiServer.onSequence("DELETE", "/staffs/st2",
                         {ScriptedReply::json(422, R"({"result":"Staff is logged in"})"), result(Json::object())});
    StaffScreen *screen = openList();
    StaffsDataGridSource *source = settled(screen);
    ASSERT_NE(source, nullptr);
    // Row 1 is st2, the member whose DELETE is scripted.
    StaffActionButtons *actions = actionsOf(source, 1);
    ASSERT_NE(actions, nullptr);
    actions->deleteButton()->click();
    ASSERT_NE(actions->dialog(), nullptr);
    EXPECT_EQ(actions->dialog()->findChild<QLabel *>("title")->text(), "Delete staff");
    EXPECT_EQ(actions->dialog()->findChild<QLabel *>("message")->text(),
              "Are you sure you want to delete this staff ?");
    buttonWithText(actions->dialog(), "Delete")->click();
    ASSERT_TRUE(waitUntil([&] { return toasts.messages().contains("Staff is logged in"); }));
    EXPECT_EQ(listRequests().size(), 1) << "a refused delete reloads nothing";
    // The same source object is still in the grid, which is why the second attempt below can go on
    // using it.
    EXPECT_EQ(screen->grid()->source(), source);
    EXPECT_EQ(source->rowCount(), 2);

    actions = actionsOf(source, 1);
    actions->deleteButton()->click();
    buttonWithText(actions->dialog(), "Delete")->click();
    // The accepted delete brings the second list request, the first being the one made on opening.
    ASSERT_TRUE(waitUntil([&] { return listRequests().size() == 2; }));
    EXPECT_EQ(queryValue(listRequests().last(), "page"), "0");
    // Not waited for: the toast has to be up by the time the reload has reached the server.
    EXPECT_TRUE(toasts.messages().contains("Staff Deleted Successfully"));
    EXPECT_EQ(requestsTo("DELETE", "/staffs/st2").size(), 2);
}

TEST_F(StaffScreensTest, AnEmptyFormShowsEveryMessageAndDifferentPinsOrNoRoleSendNothing)
{
    writeRoles();
    auto *form = openPage(new AddStaffScreen(store, context));
    window->resize(1400, 800);
    // Nothing has been typed, and one press must fill in the messages of all six fields instead of
    // stopping at the first.
    runTask(form->_validateUserAndCreate());
    const auto message = [&](const char *name) { return form->field(name)->message()->text(); };
    EXPECT_EQ(message("firstName"), "Please enter first name");
    EXPECT_EQ(message("lastName"), "Please enter last name");
    EXPECT_EQ(message("phone"), "Please enter mobile number");
    EXPECT_EQ(message("email"), "Empty email");
    EXPECT_EQ(message("password"), "Empty password");
    EXPECT_EQ(message("retypePassword"), "Empty password");
    ASSERT_TRUE(waitUntil([&] { return form->rolesLoaded(); }));
    QApplication::processEvents();
    saveScreenshot(window.get(), QStringLiteral("staff_add_form_messages"));

    // No second press of save: the message follows the typing, from "Empty password" to the length
    // rule.
    type(form->field("password"), "123");
    EXPECT_EQ(message("password"), "Password should be 4 digit");
    // The phone takes "+" and digits only; the PIN digits only, four at most.
    type(form->field("phone"), "+44a7700");
    EXPECT_EQ(form->field("phone")->text(), "+447700");
    // The x is refused, 3 and 4 complete the PIN, and 5 is one digit too many, which leaves 1234.
    type(form->field("password"), "12x345");
    EXPECT_EQ(form->field("password")->text(), "1234");
    EXPECT_EQ(form->field("password")->edit()->echoMode(), QLineEdit::Password);

    // The role is chosen here so that the differing PINs are the one thing wrong. The fresh form
    // below is the reverse: matching PINs and no role.
    fill(form, "1234", "4321");
    chooseRole(form, "cashier");
    runTask(form->_validateUserAndCreate());
    EXPECT_EQ(toasts.messages().last(), "Passwords doesn't match !");
    // A form whose role was never picked.
    auto *fresh = showPage(new AddStaffScreen(store, context));
    fill(fresh);
    runTask(fresh->_validateUserAndCreate());
    EXPECT_EQ(toasts.messages().last(), "Please select your staff's role !");
    EXPECT_TRUE(requestsTo("POST", "/staffs").isEmpty());
    // A save that stops at a check must release the busy state, or the button could not be used
    // again.
    EXPECT_FALSE(fresh->isBusy());
}

TEST_F(StaffScreensTest, ACreateSendsTheRecordInItsKeyOrderWithoutTheStorePictureAndASecondPressSendsNothing)
{
    writeRoles();
    ScriptedReply created = result(staffJson("new-1"));
    // The delay keeps the first save in flight while the second press is made.
    created.delay = std::chrono::milliseconds(300);
    apiServer.on("POST", "/staffs", created);
    auto *form = openPage(new AddStaffScreen(store, context));
    ASSERT_TRUE(waitUntil([&] { return form->rolesLoaded(); }));
    // Only the roles not deleted, by name.
    ASSERT_EQ(form->roleBox()->count(), 2);
    // Admin comes first although it was written after Cashier, so the order is by name and not by
    // writing.
    EXPECT_EQ(form->roleBox()->itemText(0), "Admin");
    EXPECT_EQ(form->roleBox()->itemText(1), "Cashier");
    fill(form);
    chooseRole(form, "cashier");
    // The task starts running when it is called, so the form is already busy before anything waits
    // on it. It is kept in a variable because it has to be finished later by runTask.
    auto first = form->_validateUserAndCreate();
    ASSERT_TRUE(form->isBusy());
    EXPECT_EQ(form->saveButton()->text(), "Creating...");
    // Ends while the first save is still waiting for its reply, so it must return at the busy
    // check. The single POST below confirms it.
    runTask(form->_validateUserAndCreate());
    runTask(std::move(first));
    const QList<RecordedRequest> posts = requestsTo("POST", "/staffs");
    ASSERT_EQ(posts.size(), 1);
    const Json body = bodyOf(posts.first());
    std::vector<std::string> keys;
    for (auto it = body.begin(); it != body.end(); ++it)
        keys.push_back(it.key());
    // The keys of staffJson in the same order, less "_id", which a member not yet created does not
    // have.
    EXPECT_EQ(keys, (std::vector<std::string>{"deleted", "blocked", "synced", "firstName", "lastName", "email", "phone",
                                              "role", "password", "store", "image", "serverTimestamp", "createdOn",
                                              "updatedOn", "createdBy", "name", "serverId", "updatedAt"}));
    EXPECT_EQ(body["firstName"], "jane");
    EXPECT_EQ(body["lastName"], "doe");
    EXPECT_EQ(body["email"], "jane@shop.example");
    // Built from the two name fields in small letters with a space between them.
    EXPECT_EQ(body["name"], "jane doe");
    EXPECT_EQ(body["phone"], "07700900123");
    EXPECT_EQ(body["role"], "cashier");
    EXPECT_EQ(body["password"], "1234");
    EXPECT_EQ(body["store"], "s1");
    EXPECT_TRUE(body["image"].is_null()) << "never the store's picture";
    EXPECT_EQ(body["createdOn"], kNow);
    EXPECT_EQ(body["createdBy"], "");
    EXPECT_TRUE(body["updatedAt"].is_null());
    ASSERT_TRUE(waitUntil([&] { return closed(); }));
    // The page closes with true as its result once the save has succeeded.
    EXPECT_EQ(closedWith(), QVariant(true));
    EXPECT_TRUE(toasts.messages().contains("Staff Created Successfully"));
}

TEST_F(StaffScreensTest, AnEditKeepsTheStoredCreationThePictureAndARoleNoLongerOffered)
{
    writeRoles();
    acceptUploads();
    apiServer.onSequence("PUT", "/staffs/st1",
                         {ScriptedReply::json(422, R"({"result":"Email taken"})"), result(staffJson("st1"))});
    // The role "retired" is not among those of writeRoles, and the creation time differs from the
    // fixture's clock, so a value replaced on saving would show in the body sent.
    StaffModel staff = StaffModel::fromJson(staffJson("st1", {{"role", "retired"},
                                                              {"createdOn", 1600000000000},
                                                              {"image", "http://127.0.0.1:9/st1.png"},
                                                              {"firstName", "jane"},
                                                              {"email", "jane@shop.example"}}));
    auto *form = openPage(new EditStaffScreen(store, staff, context));
    ASSERT_TRUE(waitUntil([&] { return form->rolesLoaded(); }));
    EXPECT_EQ(form->field("firstName")->text(), "JANE");
    EXPECT_EQ(form->field("email")->text(), "JANE@SHOP.EXAMPLE");
    EXPECT_EQ(form->field("password")->text(), "") << "the PIN is typed anew";
    EXPECT_EQ(form->roleBox()->currentIndex(), -1) << "a role no longer offered shows the hint";
    EXPECT_EQ(form->saveButton()->text(), "Update Staff");

    // Both PIN fields have to be typed, since the stored PIN is not filled in.
    type(form->field("password"), "5678");
    type(form->field("retypePassword"), "5678");
    runTask(form->_validateUserAndCreate());
    EXPECT_EQ(toasts.messages().last(), "Email taken");
    // The refused save leaves the page open, and the second press below goes out with the same
    // input.
    EXPECT_FALSE(closed());
    EXPECT_EQ(form->field("password")->text(), "5678") << "a refused save keeps the input";

    runTask(form->_validateUserAndCreate());
    const QList<RecordedRequest> puts = requestsTo("PUT", "/staffs/st1");
    ASSERT_EQ(puts.size(), 2);
    const Json body = bodyOf(puts.last());
    EXPECT_EQ(body["_id"], "st1");
    // Nothing was picked in the selector, so the record's own role is sent. The check that stops a
    // new member without a role does not stop this save.
    EXPECT_EQ(body["role"], "retired");
    EXPECT_EQ(body["createdOn"], 1600000000000);
    EXPECT_EQ(body["createdBy"], "owner");
    // The update time comes from the fixture's clock, while the creation time and creator stay as
    // stored.
    EXPECT_EQ(body["updatedOn"], kNow);
    EXPECT_EQ(body["image"], "http://127.0.0.1:9/st1.png");
    EXPECT_EQ(body["email"], "jane@shop.example");
    EXPECT_EQ(body["password"], "5678");
    ASSERT_TRUE(waitUntil([&] { return closed(); }));
    EXPECT_EQ(closedWith(), QVariant(true));
}

TEST_F(StaffScreensTest, AnEditedRecordLongerThanTheLimitsKeepsItsTextAndSaysWhatIsWrong)
{
    writeRoles();
    // Five characters over the limit of 30, so that the text can be followed on its way down to
    // it.
    const std::string longName(35, 'k');
    const std::string longPhone = "0770090012345678901234"; // 22 characters
    StaffModel staff = StaffModel::fromJson(staffJson("st1", {{"firstName", longName}, {"phone", longPhone}}));
    auto *form = openPage(new EditStaffScreen(store, staff, context));
    ASSERT_TRUE(waitUntil([&] { return form->rolesLoaded(); }));
    FormTextField *first = form->field("firstName");
    EXPECT_EQ(first->text(), QString::fromStdString(longName).toUpper()) << "the stored name is kept whole";
    EXPECT_EQ(form->field("phone")->text(), QString::fromStdString(longPhone));
    type(form->field("password"), "5678");
    type(form->field("retypePassword"), "5678");
    runTask(form->_validateUserAndCreate());
    // The limit does not cut the stored text on loading, so it is the check on saving that reports
    // it and holds back the request.
    EXPECT_EQ(first->message()->text(), "Maximum characters should be 30");
    EXPECT_EQ(form->field("phone")->message()->text(), "Please enter a valid mobile number");
    EXPECT_TRUE(requestsTo("PUT", "/staffs/st1").isEmpty());
    window->resize(1400, 800);
    QApplication::processEvents();
    saveScreenshot(window.get(), QStringLiteral("staff_edit_long_stored_name"));

    // Typing cannot make it longer; deleting shortens it, and what was deleted cannot be typed back past 30.
    first->edit()->end(false);
    QTest::keyClicks(first->edit(), "x");
    EXPECT_EQ(first->text().size(), 35);
    QTest::keyClick(first->edit(), Qt::Key_Backspace);
    EXPECT_EQ(first->text().size(), 34);
    QTest::keyClicks(first->edit(), "xy");
    // Measured against 30 and not against the 35 characters it started with, so there is no room
    // at 34 and both letters are refused.
    EXPECT_EQ(first->text().size(), 34);
    // Four more deletions take 34 down to 30, where the text is valid again and the message goes
    // away without another save.
    for (int i = 0; i < 4; ++i)
        QTest::keyClick(first->edit(), Qt::Key_Backspace);
    EXPECT_EQ(first->text().size(), 30);
    EXPECT_FALSE(first->message()->isVisibleTo(first));
    QTest::keyClicks(first->edit(), "x");
    EXPECT_EQ(first->text().size(), 30) << "the limit holds for typing";
}

TEST_F(StaffScreensTest, APickedPictureIsUploadedAndWithoutRolesTheSelectorSaysSo)
{
    acceptUploads();
    apiServer.on("POST", "/staffs", result(staffJson("new-1")));
    // What the fixture's file picker hands back when the page opens it.
    picks = {ImageFile{QStringLiteral("/tmp/st.png"), QStringLiteral("st.png"), pictureBytes()}};
    auto *form = openPage(new AddStaffScreen(store, context));
    // Loaded means that the roles have been answered for, even when there are none.
    ASSERT_TRUE(waitUntil([&] { return form->rolesLoaded(); }));
    EXPECT_TRUE(form->noRolesText()->isVisibleTo(form));
    EXPECT_EQ(form->noRolesText()->text(), "No Staff Roles Found.");
    form->photoCard()->pickButton()->click();
    ASSERT_TRUE(waitUntil([&] { return pickerOpened == 1; }));
    // Lets the events still queued after the pick be handled before the form is filled in and
    // saved.
    QApplication::processEvents();
    fill(form);
    runTask(form->_validateUserAndCreate());
    EXPECT_EQ(toasts.messages().last(), "Please select your staff's role !");
    // The role check comes before the upload, so a save refused for its role leaves no picture
    // behind in the storage.
    EXPECT_TRUE(storageServer.requests().isEmpty()) << "nothing is uploaded for a save that cannot be sent";

    // The list is live: roles written now are offered.
    writeRoles();
    ASSERT_TRUE(waitUntil([&] { return form->roleBox()->count() == 2; }));
    EXPECT_FALSE(form->noRolesText()->isVisibleTo(form));
    chooseRole(form, "admin");
    // The input and the picked picture have survived the refused save, so choosing a role is
    // enough to send the record.
    runTask(form->_validateUserAndCreate());
    ASSERT_EQ(requestsTo("POST", "/staffs").size(), 1);
    EXPECT_EQ(storageServer.requests().size(), 1);
    const Json body = bodyOf(requestsTo("POST", "/staffs").first());
    // The picture is uploaded first and its address on the storage server goes into the record.
    // The type is asserted because get<std::string>() throws on a null.
    ASSERT_TRUE(body["image"].is_string());
    EXPECT_TRUE(QString::fromStdString(body["image"].get<std::string>()).startsWith(storageServer.baseUrl()))
        << body["image"].dump();
    EXPECT_EQ(body["role"], "admin");
}

} // namespace
} // namespace pos::test
