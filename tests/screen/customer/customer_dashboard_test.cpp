// The customer dashboard against the loopback backend and the document database emulator: the period chooser on a
// fixed clock, the action tiles and "Change User" for the session's customer only, the comment box, the refresh after
// an edit, the two layouts and the live timeline under the comment box.

#include "screen/admin_home/party_form_fixture.h"
#include "screen/customer/customer_dashboard_screen.h"
#include "screen/customer/customer_form_screens.h"
#include "screen/customer/customer_routes.h"
#include "screen/transaction_history/transaction_history_logs_screen.h"
#include "screen/transaction_history/transaction_history_routes.h"

#include "custom_alert_dialog/custom_alert_dialog.h"
#include "model/json.h"
#include "model/model_fixture.h"
#include "platform/live_query.h"
#include "provider/authentication.h"
#include "route/route_paths.h"
#include "support/counting_query_listener.h"
#include "support/run_task.h"
#include "support/screenshot.h"
#include "support/storage_uploads.h"
#include "support/test_pages.h"
#include "util/clock.h"
#include "widget/business_user_timeline_card/business_user_timeline_card.h"
#include "widget/controls/date_range_picker.h"
#include "widget/tiles/elided_label.h"
#include "widget/tiles/user_action_card.h"

#include <QApplication>
#include <QComboBox>
#include <QDateTime>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabBar>
#include <QTest>
#include <QTimeZone>
#include <QToolButton>
#include <QUrlQuery>

namespace pos::test {
namespace {

// Drives the customer dashboard through its widgets and checks the periods, tiles, comment box,
// edit, layouts and timeline. What the screen offers depends on the session, so most tests first
// put a customer in it with holdCustomer() and then build the screen with open(), which reads
// staff and terminal from the session at that moment. Replies and emulator documents are generally
// set before the action that asks for them. The checks then wait for a visible change, or pause
// briefly where nothing may happen. The clock is shared state that the period test moves by hand.
class CustomerDashboardTest : public PartyFormTest
{
protected:
    // Without changes this is customer cust-1, the id that the scripted paths and the timeline
    // entries use.
    static CustomerModel customer(const Json &changes = Json())
    {
        return CustomerModel::fromJson(customerJson(changes));
    }

    // Staff and terminal are copied from the session here, so a test that wants them must start
    // the session first; without one both are empty. The default width of 1600 gives the
    // three-column layout, and a width below 1440 gives the tabs.
    CustomerDashboardScreen *open(const CustomerModel &shown, bool viewOnly = false,
                                  std::function<void()> onChange = {}, int width = 1600)
    {
        // The window gets its size before the screen is built, so the screen starts in the layout
        // under test and does not switch to it afterwards.
        window->resize(width, 900);
        std::optional<StaffModel> staff = context.session ? context.session->staff() : std::nullopt;
        std::optional<TerminalModel> terminal = context.session ? context.session->terminal() : std::nullopt;
        auto *screen = showPage(
            new CustomerDashboardScreen(shown, store, staff, terminal, std::move(onChange), viewOnly, context));
        QApplication::processEvents();
        return screen;
    }

    // A terminal session whose current customer is `current`.
    void holdCustomer(const CustomerModel &current)
    {
        // This comes first because the next line dereferences context.session, which may be null
        // without a session, as open() allows for.
        startTerminal();
        runTask(context.session->setupCustomer(current));
        // A failed ASSERT in a helper returns from the helper only; the test that called it still
        // runs on.
        ASSERT_TRUE(context.session->customer().has_value());
    }

    // The order of the tiles is kept, so a comparison checks their sequence as well as their
    // names.
    static QStringList titles(const QList<UserActionCard *> &cards)
    {
        QStringList shown;
        for (UserActionCard *card : cards)
            shown.append(card->title());
        return shown;
    }

    // Milliseconds since the epoch for a wall-clock time in the process's own time zone, not UTC.
    // Two midnights in a row can therefore be 23 or 25 hours apart.
    static qint64 local(int y, int m, int d, int h = 0, int min = 0, int s = 0, int ms = 0)
    {
        return QDateTime(QDate(y, m, d), QTime(h, min, s, ms)).toMSecsSinceEpoch();
    }

    // The comment is set to the document's id, so a test can tell from shownComments() which
    // entries are listed and in what order.
    void writeEntry(const QString &id, const Json &changes)
    {
        // As the backend writes them.
        Json entry = loadModelJson("business_user_timeline.json");
        // Null for the invoice number leaves the card without a link, and the empty staff names no
        // record to look up.
        entry.update(Json{{"customer", "cust-1"},
                          {"staff", ""},
                          {"comment", id.toStdString()},
                          {"invoiceNumber", nullptr},
                          {"createdOn", 1700000000000}});
        // Merged last so that the caller's values win over the defaults above, the comment
        // included.
        entry.update(changes);
        write(QStringLiteral("BusinessUserTimeline/") + id, entry);
    }
};

// The numbers used for presets are the item data of the box, not positions in it: "All Time"
// stands first but is 9, "Today" is 0 and "Custom Range" is 8.
TEST_F(CustomerDashboardTest, OpensOnAllTimeAndComputesEachPresetAtTheMomentItIsChosen)
{
    auto *screen = open(customer());
    QStringList entries;
    for (int i = 0; i < screen->periodBox()->count(); ++i)
        entries.append(screen->periodBox()->itemText(i));
    EXPECT_EQ(entries,
              (QStringList{"All Time", "Today", "Yesterday", "This Week (so far)", "Last Week", "This Month (so far)",
                           "Last Month", "This Year (so far)", "Last Year", "Custom Range"}));
    EXPECT_EQ(screen->periodValue(), 9);
    // "All Time" has a fixed start, 1 January 2020, and ends at the clock's present time.
    EXPECT_EQ(screen->period(), (DateRange{local(2020, 1, 1), kNow}));

    struct Case
    {
        qint64 now;
        int preset;
        DateRange expected;
    };
    const qint64 march15 = local(2024, 3, 15, 10, 30);
    const qint64 march31 = local(2024, 3, 31, 18, 0); // London moves to summer time this day: 23 hours long
    // Presets that run "so far", and All Time, end at the moment of choosing; the others end on
    // the last millisecond of their last day, Today included. Last Month from 31 March must give 1
    // to 29 February, although February has no 31st. Weeks start on Monday, so Last Week runs from
    // 25 to 31 December 2023.
    const QList<Case> cases{
        {march15, 5, {local(2024, 2, 1), local(2024, 2, 29, 23, 59, 59, 999)}},
        {march31, 5, {local(2024, 2, 1), local(2024, 2, 29, 23, 59, 59, 999)}},
        {march31, 0, {local(2024, 3, 31), local(2024, 3, 31, 23, 59, 59, 999)}},
        {local(2024, 4, 1, 9, 0), 1, {local(2024, 3, 31), local(2024, 3, 31, 23, 59, 59, 999)}},
        {kNow, 2, {local(2024, 1, 1), kNow}},
        {kNow, 3, {local(2023, 12, 25), local(2023, 12, 31, 23, 59, 59, 999)}},
        {march15, 4, {local(2024, 3, 1), march15}},
        {march15, 6, {local(2024, 1, 1), march15}},
        {local(2025, 6, 10, 12, 0), 7, {local(2024, 1, 1), local(2024, 12, 31, 23, 59, 59, 999)}},
        {march15, 9, {local(2020, 1, 1), march15}},
    };
    for (const Case &c : cases) {
        // The clock is moved before the choice because the range is worked out when a preset is
        // chosen; the order matters.
        Clock::setNowMsForTesting(c.now);
        screen->choosePeriod(c.preset);
        EXPECT_EQ(screen->periodValue(), c.preset);
        EXPECT_EQ(screen->period(), c.expected)
            << "preset " << c.preset << " at " << QDateTime::fromMSecsSinceEpoch(c.now).toString().toStdString();
        // A choice made in code must move the box as well, so that it names the period in use.
        EXPECT_EQ(screen->periodBox()->currentData().toInt(), c.preset);
    }
    // The day is 82,800,000 ms long, so its last millisecond is 82,799,999 after midnight. Adding
    // 24 hours to midnight would instead reach 01:00 on 1 April.
    EXPECT_EQ(local(2024, 3, 31, 23, 59, 59, 999) - local(2024, 3, 31), 23 * 3600 * 1000 - 1) << "a calendar day";
}

TEST_F(CustomerDashboardTest, ACancelledCustomRangeChangesNothingAndAPickedOneTakesWholeDays)
{
    auto *screen = open(customer());
    // A preset other than the opening one is chosen first, so that falling back to the default
    // would be noticed as a change.
    screen->choosePeriod(4);
    const DateRange before = screen->period();
    QComboBox *box = screen->periodBox();
    box->setCurrentIndex(box->findData(8));
    // Qt emits activated only for a choice by the user, not for setCurrentIndex(), so the test
    // emits it to act as one.
    emit box->activated(box->currentIndex());
    DateRangePickerDialog *picker = nullptr;
    // The picker may be a window of its own or a child of the test window, so both places are
    // searched until one is visible.
    ASSERT_TRUE(waitUntil([&] {
        for (QWidget *top : QApplication::topLevelWidgets()) {
            if ((picker = qobject_cast<DateRangePickerDialog *>(top)) && picker->isVisible())
                return true;
        }
        picker = window->findChild<DateRangePickerDialog *>();
        return picker && picker->isVisible();
    }));
    picker->reject();
    // The box already stood on "Custom Range" while the picker was open; a cancel has to put it
    // back to the preset still in force.
    ASSERT_TRUE(waitUntil([&] { return box->currentText() == "This Month (so far)"; }));
    EXPECT_EQ(screen->periodValue(), 4);
    EXPECT_EQ(screen->period(), before);

    // Sets the range without the dialog. Both days count in full: from midnight on 30 December to
    // 23:59:59.999 on 2 January, across the turn of the year.
    screen->chooseCustomRange(QDate(2023, 12, 30), QDate(2024, 1, 2));
    EXPECT_EQ(screen->periodValue(), 8);
    EXPECT_EQ(screen->period(), (DateRange{local(2023, 12, 30), local(2024, 1, 2, 23, 59, 59, 999)}));
}

TEST_F(CustomerDashboardTest, WithoutTheSessionsCustomerThereAreNoTilesAndNoChangeUser)
{
    // Another customer with the same (empty) server id: the test is by id.
    holdCustomer(customer({{"_id", "cust-2"}, {"serverId", ""}}));
    // The session holds cust-2 and this is cust-1, both with an empty server id. Comparing server
    // ids would take them for the same customer and show the tiles.
    auto *screen = open(customer({{"serverId", ""}}));
    EXPECT_TRUE(screen->actionCards().isEmpty());
    EXPECT_TRUE(screen->changeUserButton()->isHidden());
    EXPECT_FALSE(screen->backButton()->isHidden()) << "pushed over the home: the way back";
    EXPECT_EQ(screen->titleLabel()->text(), "ALICE SMITH");
}

TEST_F(CustomerDashboardTest, TheSessionsCustomerGetsSevenTilesThatReplaceTheLocation)
{
    holdCustomer(customer());
    auto *screen = open(customer());
    const QList<UserActionCard *> cards = screen->actionCards();
    // The line break is part of the last tile's title, so it has to be matched as well.
    EXPECT_EQ(titles(cards),
              (QStringList{"SALES", "PURCHASE", "BUYBACK", "REPAIRS", "RESERVES", "RETURN", "PURCHASE\nRETURN"}));
    EXPECT_EQ(screen->titleLabel()->textColor(), QColor("#212121"));
    EXPECT_FALSE(screen->changeUserButton()->isHidden());
    EXPECT_TRUE(screen->backButton()->isHidden());
    // Paired with the tiles by index, so the order must follow the titles above. RETURN leads to
    // the sales list and PURCHASE RETURN to the purchase list, which the names alone do not
    // suggest.
    const QStringList routes{paths::customerCreateSale,  paths::customerCreatePurchase, paths::customerBuybackList,
                             paths::customerServices,    paths::customerSettleDue,      paths::customerSalesList,
                             paths::customerPurchaseList};
    for (int i = 0; i < cards.size(); ++i) {
        EXPECT_TRUE(cards[i]->actionEnabled());
        QTest::mouseClick(cards[i], Qt::LeftButton, {}, QPoint(20, 20));
        // Read right after the click with no wait, so a tile has to change the location at once.
        EXPECT_EQ(router->location(), routes[i]) << cards[i]->title().toStdString();
    }

    // View-only, the tiles stay (they follow the session) but "Change User" goes.
    auto *viewOnly = open(customer(), true);
    EXPECT_EQ(viewOnly->actionCards().size(), 7);
    EXPECT_TRUE(viewOnly->changeUserButton()->isHidden());
}

TEST_F(CustomerDashboardTest, ABlacklistedCustomerIsNamedInRedAndItsTilesAreLocked)
{
    // The same record goes into the session and onto the screen: the tiles need the session's
    // customer, and the lock needs the flag.
    const CustomerModel blocked = customer({{"blacklisted", true}});
    holdCustomer(blocked);
    // Puts the router at a known place, so that the last check can tell whether a locked tile
    // navigated after all.
    router->go(paths::customerDashboard);
    auto *screen = open(blocked);
    // The name is upper-cased, but the suffix keeps its own case.
    EXPECT_EQ(screen->titleLabel()->text(), "ALICE SMITH (Black listed)");
    EXPECT_EQ(screen->titleLabel()->textColor(), QColor("#D32F2F"));
    const QList<UserActionCard *> cards = screen->actionCards();
    ASSERT_EQ(cards.size(), 7);
    for (UserActionCard *card : cards) {
        EXPECT_FALSE(card->actionEnabled());
        // Cleared for each tile, so the count of one below belongs to this click alone.
        toasts.clear();
        QTest::mouseClick(card, Qt::LeftButton, {}, QPoint(20, 20));
        EXPECT_EQ(toasts.messages().count("Access denied"), 1);
    }
    EXPECT_EQ(router->location(), paths::customerDashboard);
}

TEST_F(CustomerDashboardTest, ChangeUserAsksFirstThenTheSessionForgetsItsParties)
{
    holdCustomer(customer());
    auto *screen = open(customer());
    screen->changeUserButton()->click();
    // The dialog is there right after the click, so no wait is needed before it is read.
    CustomAlertDialog *dialog = screen->changeUserDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->findChild<QLabel *>("title")->text(), "Change User");
    EXPECT_EQ(dialog->findChild<QLabel *>("message")->text(), "Are you sure you want to change this user ?");
    QPushButton *cancel = nullptr;
    QPushButton *change = nullptr;
    // The two buttons are told apart by their text, so a change of wording in the dialog has to be
    // made here too.
    for (QPushButton *button : dialog->findChildren<QPushButton *>()) {
        if (button->text() == "Cancel")
            cancel = button;
        if (button->text() == "Change")
            change = button;
    }
    ASSERT_NE(cancel, nullptr);
    ASSERT_NE(change, nullptr);
    // The dialog may be hidden or deleted when it closes. The guarded pointer turns null on
    // deletion, so the wait accepts both.
    const QPointer<CustomAlertDialog> asked(dialog);
    cancel->click();
    ASSERT_TRUE(waitUntil([&] { return !asked || !asked->isVisible(); }));
    EXPECT_TRUE(context.session->customer().has_value());

    screen->changeUserButton()->click();
    // If the first dialog is gone, this compares with null and proves that a dialog is open; if it
    // still exists, this proves that the second press made a new one.
    ASSERT_NE(screen->changeUserDialog(), asked.data());
    for (QPushButton *button : screen->changeUserDialog()->findChildren<QPushButton *>()) {
        if (button->text() == "Change")
            button->click();
    }
    ASSERT_TRUE(waitUntil([&] { return !context.session->customer().has_value(); }));

    // Pushed over the home (not the route, which the redirect leaves), the screen follows the session.
    QApplication::processEvents();
    EXPECT_TRUE(screen->actionCards().isEmpty());
    EXPECT_TRUE(screen->changeUserButton()->isHidden());
    EXPECT_FALSE(screen->backButton()->isHidden());
    // Setting a customer again brings the tiles back on the same screen, so it follows the session
    // in both directions.
    runTask(context.session->setupCustomer(customer()));
    QApplication::processEvents();
    EXPECT_EQ(screen->actionCards().size(), 7);
    EXPECT_FALSE(screen->changeUserButton()->isHidden());
    EXPECT_TRUE(screen->backButton()->isHidden());
}

TEST_F(CustomerDashboardTest, ALongNameStaysOnOneLineCutWithAnEllipsis)
{
    // Thirty repeats less the trailing space come to 359 characters, far too long for a window
    // 1100 wide.
    const QString longName = QString("Bartholomew ").repeated(30).trimmed();
    auto *screen = open(customer({{"name", longName.toStdString()}}), false, {}, 1100);
    ElidedLabel *title = screen->titleLabel();
    // text() keeps the whole name; only displayedText() is cut.
    EXPECT_EQ(title->text(), longName.toUpper());
    EXPECT_TRUE(title->isElided());
    EXPECT_FALSE(title->displayedText().contains('\n'));
    EXPECT_TRUE(title->displayedText().endsWith(QChar(0x2026)));
    // The long name must not stretch the label beyond the screen.
    EXPECT_LE(title->width(), screen->width());
    EXPECT_EQ(title->font().pixelSize(), 21);
    EXPECT_FALSE(saveScreenshot(window.get(), "customer_dashboard_long_title").isEmpty());
}

TEST_F(CustomerDashboardTest, PostSendsTheCommentAsTypedOnceAndEmptiesTheBoxOnSuccess)
{
    holdCustomer(customer());
    ScriptedReply accepted = result(Json{{"ok", true}});
    // The delay keeps the post in flight long enough for the second press below to fall within it.
    accepted.delay = std::chrono::milliseconds(300);
    apiServer.on("POST", "/customers/timeline/cust-1", accepted);
    auto *screen = open(customer());
    PartyTimelineCommentBox *box = screen->commentBox();
    EXPECT_EQ(box->commentLabel()->text(), "Add a comment");
    EXPECT_EQ(box->imageButton()->toolTip(), "Select Image");

    // The box is still empty, so this press only asks for a comment. That it sent nothing is shown
    // by the single request counted further down.
    box->postButton()->click();
    EXPECT_TRUE(toasts.messages().contains("Please add a comment."));

    // Blanks are a comment.
    QTest::keyClicks(box->commentField(), "   ");
    EXPECT_TRUE(box->commentLabel()->isVisible()) << "the label stays over a field that holds text";
    box->postButton()->click();
    // The text changes within the click itself, before any reply, so the user sees at once that
    // the post is under way.
    EXPECT_EQ(box->postButton()->text(), "Posting...");
    box->postButton()->click();
    ASSERT_TRUE(waitUntil([&] { return !box->isPosting(); }));
    const QList<RecordedRequest> posts = requestsTo("POST", "/customers/timeline/cust-1");
    ASSERT_EQ(posts.size(), 1) << "a press while posting sends nothing";
    const Json body = bodyOf(posts[0]);
    QStringList keys;
    for (auto it = body.begin(); it != body.end(); ++it)
        keys.append(QString::fromStdString(it.key()));
    // The whole list of keys is compared, so an extra field fails the test just as a missing one
    // does.
    EXPECT_EQ(keys, (QStringList{"comment", "image", "staff", "terminal"}));
    // The three spaces arrive as typed: the text is neither trimmed nor treated as empty.
    EXPECT_EQ(body["comment"], "   ");
    EXPECT_TRUE(body["image"].is_null());
    // Staff and terminal are those of the session that holdCustomer() started.
    EXPECT_EQ(body["staff"], "st1");
    EXPECT_EQ(body["terminal"], "t1");
    EXPECT_EQ(box->postButton()->text(), "Post");
    EXPECT_TRUE(toasts.messages().contains("Comment Posted Successfully"));
    // The prompt for a comment was recorded earlier as well, so the success toast is picked out by
    // its message before its type is checked.
    for (const RecordingToastSink::Shown &shown : toasts.shown()) {
        if (shown.toast.message == "Comment Posted Successfully") {
            EXPECT_EQ(shown.toast.type, CustomToastType::success);
        }
    }
    EXPECT_TRUE(box->commentField()->text().isEmpty());
}

TEST_F(CustomerDashboardTest, APictureIsUploadedFirstAndAFailureOfEitherStepKeepsTheBox)
{
    // No terminal session: staff and terminal go as empty texts.
    auto *screen = open(customer());
    PartyTimelineCommentBox *box = screen->commentBox();
    // The pick is laid out before the button is pressed; the press then takes this file as the
    // chosen image.
    picks = {ImageFile{QStringLiteral("/tmp/shelf.png"), QStringLiteral("shelf.png"), pictureBytes()}};
    box->imageButton()->click();
    ASSERT_TRUE(waitUntil([&] { return box->chosenImage().has_value(); }));
    EXPECT_EQ(box->imageButton()->toolTip(), "Remove Image");
    QApplication::processEvents();
    // The thumbnail takes its place in the layout only after events have run, so its visibility
    // and size are read after that.
    EXPECT_TRUE(box->thumbnail()->isVisible());
    EXPECT_EQ(box->thumbnail()->size(), QSize(70, 70));
    QTest::keyClicks(box->commentField(), "Dented box");

    // The upload refused: nothing is posted, the box is ready again.
    storageServer.on(QStringLiteral("POST"), storageObjects(),
                     ScriptedReply::json(403, R"({"error": {"code": 403, "message": "Permission denied."}})"));
    // post() is run to its end here, so the results can be read without waiting.
    runTask(box->post());
    // The message inside the storage server's error object is what the user gets to see.
    EXPECT_TRUE(toasts.messages().contains("Permission denied."));
    EXPECT_TRUE(requestsTo("POST", "/customers/timeline/cust-1").isEmpty());
    EXPECT_EQ(box->postButton()->text(), "Post");
    EXPECT_TRUE(box->chosenImage().has_value());

    // The backend refuses: its message; text and picture stay.
    acceptUploads();
    apiServer.on("POST", "/customers/timeline/cust-1", result("Customer not found", 404));
    runTask(box->post());
    // Exactly one request in total: this attempt's. The attempt with the refused upload never
    // reached the backend.
    ASSERT_EQ(requestsTo("POST", "/customers/timeline/cust-1").size(), 1);
    Json body = bodyOf(requestsTo("POST", "/customers/timeline/cust-1")[0]);
    ASSERT_TRUE(body["image"].is_string());
    // The body carries the address of the uploaded picture, not its bytes, which is why the upload
    // has to finish before the post.
    EXPECT_TRUE(QString::fromStdString(body["image"].get<std::string>()).startsWith("http://127.0.0.1:"));
    // A missing staff or terminal goes out as an empty text, whereas a missing picture goes out as
    // null.
    EXPECT_EQ(body["staff"], "");
    EXPECT_EQ(body["terminal"], "");
    EXPECT_TRUE(toasts.messages().contains("Customer not found"));
    EXPECT_EQ(box->commentField()->text(), "Dented box");
    EXPECT_TRUE(box->chosenImage().has_value());

    // Accepted: the box empties and shows the camera again.
    apiServer.on("POST", "/customers/timeline/cust-1", result(Json{{"ok", true}}));
    // The text and picture kept from the refused post are sent again without being entered anew.
    runTask(box->post());
    EXPECT_TRUE(toasts.messages().contains("Comment Posted Successfully"));
    EXPECT_FALSE(box->chosenImage().has_value());
    EXPECT_EQ(box->imageButton()->toolTip(), "Select Image");
    EXPECT_FALSE(box->thumbnail()->isVisible());
}

TEST_F(CustomerDashboardTest, OnlyASavedEditAsksForTheCustomerAgainAndReplacesTheSessionsCopy)
{
    holdCustomer(customer());
    apiServer.on("GET", "/customers/detail/cust-1", result(customerJson({{"firstName", "alicia"}})));
    int changes = 0;
    auto *screen = open(customer(), false, [&] { ++changes; });

    screen->editButton()->click();
    // The edit screen opens over the dashboard, and the dashboard stays alive beneath it to
    // receive the result.
    ASSERT_TRUE(waitUntil([&] { return topScreen() && topScreen() != screen; }));
    EXPECT_EQ(QString(topScreen()->metaObject()->className()), "pos::EditCustomerScreen");
    // Closing without a result stands for an abandoned edit; closing with true, further down,
    // stands for a saved one.
    Navigator::closeScreen(topScreen());
    ASSERT_TRUE(waitUntil([&] { return topScreen() == screen; }));
    // Something that must not happen cannot be waited for, so a short pause gives an unwanted
    // reload time to appear.
    QTest::qWait(100);
    EXPECT_EQ(changes, 0);
    EXPECT_TRUE(requestsTo("GET", "/customers/detail/cust-1").isEmpty());

    screen->editButton()->click();
    ASSERT_TRUE(waitUntil([&] { return topScreen() != screen; }));
    Navigator::closeScreen(topScreen(), true);
    // The new name comes from the scripted reply, not from the form, so this change proves that
    // the record was fetched again.
    ASSERT_TRUE(waitUntil([&] { return screen->titleLabel()->text() == "ALICIA SMITH"; }));
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(requestsTo("GET", "/customers/detail/cust-1").size(), 1);
    // The session's copy is replaced too, so other screens that read the customer from the session
    // see the edit.
    EXPECT_EQ(context.session->customer()->firstName, "ALICIA");

    // A failed reload keeps the record shown.
    apiServer.on("GET", "/customers/detail/cust-1", result("Customer not found", 404));
    screen->editButton()->click();
    ASSERT_TRUE(waitUntil([&] { return topScreen() != screen; }));
    // The edit counts as saved, but the reload after it is refused; the screen keeps the name from
    // the last good reload.
    Navigator::closeScreen(topScreen(), true);
    ASSERT_TRUE(waitUntil([&] { return toasts.messages().contains("Customer not found"); }));
    EXPECT_EQ(screen->titleLabel()->text(), "ALICIA SMITH");
}

TEST_F(CustomerDashboardTest, TabsUpToWidth1439AndThreeColumnsFrom1440)
{
    // 1439 and 1440 are the two sides of the switch between layouts, so a shift of a single pixel
    // would be caught.
    auto *screen = open(customer(), false, {}, 1439);
    EXPECT_TRUE(screen->isTabbed());
    ASSERT_FALSE(screen->tabBar()->isHidden());
    EXPECT_EQ(screen->tabBar()->tabText(0), "Actions");
    EXPECT_EQ(screen->tabBar()->tabText(1), "Overview");
    EXPECT_EQ(screen->tabBar()->currentIndex(), 0);
    QApplication::processEvents();
    EXPECT_TRUE(screen->commentBox()->isVisible());
    EXPECT_NE(screen->findChild<QWidget *>("overviewTab"), nullptr);

    // The screen already open is resized, not made again, so it has to change layout while in use.
    window->resize(1440, 900);
    QApplication::processEvents();
    EXPECT_FALSE(screen->isTabbed());
    EXPECT_TRUE(screen->tabBar()->isHidden());
    EXPECT_NE(screen->findChild<QWidget *>("widePage"), nullptr);
    QApplication::processEvents();
    EXPECT_TRUE(screen->commentBox()->isVisible()) << "the box moves to the right column";
}

TEST_F(CustomerDashboardTest, TheTimelineListsTheCustomersLiveEntriesNewestFirstFifteenAtATime)
{
    // Seventeen entries fill one page of fifteen and leave two for the next. They lie a minute
    // apart, which makes their order certain, and the ids run from e00 to e16.
    for (int i = 0; i < 17; ++i)
        writeEntry(QStringLiteral("e%1").arg(i, 2, 10, QLatin1Char('0')), {{"createdOn", 1700000000000 + i * 60000}});
    // These three get a later time than the rest, so if the filter let one through it would stand
    // at the top of the first page.
    writeEntry("deleted", {{"deleted", true}, {"createdOn", 1800000000000}});
    writeEntry("blocked", {{"blocked", true}, {"createdOn", 1800000000000}});
    writeEntry("other", {{"customer", "cust-2"}, {"createdOn", 1800000000000}});
    holdCustomer(customer());
    // The counter wraps the present listener and is put in place before the screen opens, so it
    // sees the timeline's subscriptions from the first one on.
    CountingQueryListener counting(*context.queryListener);
    context.queryListener = &counting;
    // Short: the end of the list is out of view until scrolled to.
    auto *screen = open(customer(), false, {}, 1600);
    window->resize(1600, 700);
    BusinessUserTimelineList *timeline = screen->timeline();
    // Checked before anything is awaited, as the loader is there only until the first page has
    // answered.
    EXPECT_TRUE(timeline->showsFirstLoader());
    ASSERT_TRUE(waitUntil([&] { return timeline->cards().size() == 15; }))
        << timeline->model()->error().toStdString() << " rows " << timeline->model()->rowCount() << " visible "
        << timeline->isVisible();
    // Newest first, fifteen entries: e16 down to e02.
    EXPECT_EQ(timeline->shownComments().first(), "e16");
    EXPECT_EQ(timeline->shownComments().last(), "e02");
    // The wait is expected to run out: with the end of the list out of view, no further page may
    // load by itself.
    EXPECT_FALSE(waitUntil([&] { return timeline->cards().size() > 15; }, std::chrono::milliseconds(300)));

    auto *scroll = screen->findChild<QScrollArea *>("wideScroll");
    ASSERT_NE(scroll, nullptr);
    // Reaching the bottom is what asks for the next page, here the remaining two entries.
    scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
    ASSERT_TRUE(waitUntil([&] { return timeline->cards().size() == 17; }));
    EXPECT_EQ(timeline->shownComments().last(), "e00");
    EXPECT_FALSE(timeline->shownComments().contains("deleted"));
    EXPECT_FALSE(timeline->shownComments().contains("blocked"));
    EXPECT_FALSE(timeline->shownComments().contains("other"));

    // A period change and a switch of layout rebuild the panels, not the timeline: its pages and their
    // subscriptions stay.
    const QPointer<BusinessUserTimelineCard> first = timeline->cards().first();
    // Taken once both pages are subscribed, so that any later rise comes from the period change or
    // the resizes.
    const int listens = counting.listens;
    screen->choosePeriod(0);
    QApplication::processEvents();
    // Down to the tabs and back to the columns, so the timeline is moved between layouts in both
    // directions.
    window->resize(1439, 700);
    QApplication::processEvents();
    ASSERT_TRUE(screen->isTabbed());
    window->resize(1600, 700);
    QApplication::processEvents();
    ASSERT_FALSE(screen->isTabbed());
    QTest::qWait(50);
    EXPECT_EQ(screen->timeline(), timeline);
    EXPECT_EQ(timeline->cards().first(), first.data());
    EXPECT_EQ(counting.listens, listens) << "no page subscribed again";
    // A subscription that was merely dropped would not raise the count, so each one is also asked
    // whether it still listens.
    for (LiveQuery *live : timeline->model()->findChildren<LiveQuery *>())
        EXPECT_TRUE(live->isListening());

    // A new entry shows at the top without a reload.
    writeEntry("new", {{"createdOn", 1750000000000}});
    ASSERT_TRUE(waitUntil([&] { return timeline->shownComments().value(0) == "new"; }));
    // 17 + 1: the new entry pushes none of the loaded ones out of the list.
    EXPECT_EQ(timeline->cards().size(), 18);
}

TEST_F(CustomerDashboardTest, AnEmptyTimelineShowsNoText)
{
    holdCustomer(customer());
    auto *screen = open(customer());
    BusinessUserTimelineList *timeline = screen->timeline();
    // The list is empty before the answer too, so the test waits for the first page and for the
    // loader to go.
    ASSERT_TRUE(waitUntil([&] { return timeline->model()->firstPageLoaded() && !timeline->showsFirstLoader(); }));
    QApplication::processEvents();
    EXPECT_TRUE(timeline->cards().isEmpty());
    // The comment box above has no sentence below it when there are no entries; the space just
    // stays blank.
    EXPECT_FALSE(timeline->showsEmptyText());
}

TEST_F(CustomerDashboardTest, TheTerminalRouteShowsTheSessionsCustomerOnceThereIsOne)
{
    startTerminal();
    addCustomerRoutes(*router, context);
    // The caller owns the screen that makeScreen() returns, so it is held here until the test
    // ends.
    std::unique_ptr<QWidget> waiting(router->makeScreen(paths::customerDashboard));
    ASSERT_NE(waiting, nullptr);
    EXPECT_EQ(waiting->findChild<CustomerDashboardScreen *>(), nullptr) << "the busy page until a customer is set";
    runTask(context.session->setupCustomer(customer()));
    CustomerDashboardScreen *screen = nullptr;
    // The dashboard appears inside the widget already made, so the route is not opened a second
    // time once the customer arrives.
    ASSERT_TRUE(waitUntil([&] { return (screen = waiting->findChild<CustomerDashboardScreen *>()) != nullptr; }));
    EXPECT_EQ(screen->customerModel().id, "cust-1");
    EXPECT_EQ(screen->periodValue(), 9);
    EXPECT_FALSE(screen->changeUserButton()->isHidden());
}

TEST_F(CustomerDashboardTest, ASavedEditOnTheTerminalRouteKeepsTheDashboardAndWhatWasTyped)
{
    holdCustomer(customer());
    apiServer.on("GET", "/customers/detail/cust-1", result(customerJson({{"firstName", "alicia"}})));
    routeTerminalTo(paths::customerDashboard, [&](AppRouter &terminal) { addCustomerRoutes(terminal, context); });
    ASSERT_EQ(router->location(), paths::customerDashboard);
    // A guarded pointer, so a dashboard that was torn down and built again shows up as null
    // further down and is never read after deletion.
    QPointer<CustomerDashboardScreen> screen;
    ASSERT_TRUE(waitUntil([&] { return (screen = router->view()->findChild<CustomerDashboardScreen *>()); }));
    // The typed text and a period other than the default 9 are what a newly built dashboard would
    // lose.
    QTest::keyClicks(screen->commentBox()->commentField(), "Wants a call back");
    screen->choosePeriod(0);
    int notices = 0;
    bool seenWithout = false;
    // Each notice checks whether the session lacks its customer at that moment. A clear followed
    // by a set would be seen here even though the end state looks right. The screen is the
    // connection's context, so the connection ends with it.
    QObject::connect(context.session, &AuthenticationProvider::changed, screen, [&] {
        ++notices;
        seenWithout = seenWithout || !context.session->customer();
    });

    screen->editButton()->click();
    QWidget *edit = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (edit = router->view()->findChild<EditCustomerScreen *>()) != nullptr; }));
    Navigator::closeScreen(edit, true);
    ASSERT_TRUE(waitUntil([&] { return context.session->customer()->firstName == "ALICIA"; }));
    QApplication::processEvents();
    EXPECT_FALSE(seenWithout) << "the session never lacked its customer";
    // One notice means that the record was replaced in a single step.
    EXPECT_EQ(notices, 1);
    ASSERT_TRUE(screen) << "the redirect made the dashboard again";
    EXPECT_EQ(router->location(), paths::customerDashboard);
    EXPECT_EQ(screen->titleLabel()->text(), "ALICIA SMITH");
    EXPECT_EQ(screen->commentBox()->commentField()->text(), "Wants a call back");
    EXPECT_EQ(screen->periodValue(), 0);
}

TEST_F(CustomerDashboardTest, ScreenshotWideWithTilesAndTimeline)
{
    // The record for the staff id that entry "a" names; it must exist before the card looks it up.
    write("Staff/st9", staffDocument({{"name", "Priya"}, {"role", "manager"}, {"image", nullptr}}));
    // Entry "a" has the latest time and so becomes the first card, the one whose staff line is
    // awaited below.
    writeEntry(
        "a",
        {{"comment", "Asked for a call back about the screen repair"}, {"staff", "st9"}, {"createdOn", 1704460000000}});
    writeEntry(
        "b", {{"type", "sales"}, {"comment", "Sale completed"}, {"invoiceNumber", 1042}, {"createdOn", 1704450000000}});
    // With both numbers set, this card shows the link to return 77, while the sale above links to
    // invoice 1042.
    writeEntry("c", {{"type", "salesReturn"},
                     {"comment", "Returned a case"},
                     {"invoiceNumber", 1042},
                     {"invoiceReturnNumber", 77},
                     {"createdOn", 1704440000000}});
    // Figures for the panels, as the backend sends them.
    apiServer.on("GET", "/customers/quick-insights/cust-1",
                 result(Json{{"totalSales", 4},
                             {"totalSalesReturns", 1},
                             {"totalPurchases", 2},
                             {"totalBuyBacks", 3},
                             {"totalSaleBacks", 6},
                             {"totalPendingReserves", 5},
                             {"totalServices", 7},
                             {"totalBuyBackExtensions", 8}}));
    // The figures agree with each other: 412.5 - 20 = 392.5 net sales, and 392.5 - 120 = 272.5 net
    // revenue.
    apiServer.on("GET", "/customers/insights/net-revenue/cust-1",
                 result(Json{{"sales", 412.5},
                             {"salesReturn", 20},
                             {"netSales", 392.5},
                             {"purchase", 120},
                             {"netPurchase", 120},
                             {"netRevenue", 272.5}}));
    Json categories = Json::array();
    // Three categories with rising values: 3, 4 and 5 sold, for 40, 80 and 120.
    for (int i = 0; i < 3; ++i) {
        categories.push_back(Json{
            {"_id", "e" + std::to_string(i)},
            {"quantitySold", 3 + i},
            {"quantityReturned", 0},
            {"netSales", 40 * (i + 1)},
            {"category", categoryJson(QStringLiteral("c%1").arg(i), QStringList{"Phones", "Cases", "Chargers"}[i])}});
    }
    apiServer.on("GET", "/customers/insights/categories/cust-1", result(categories));
    apiServer.on("GET", "/customers/insights/sales/cust-1",
                 result(Json{{"recentSales", Json::array()}, {"mostSoldProducts", Json::array()}}));
    holdCustomer(customer());
    auto *screen = open(customer(), false, {}, 1600);
    ASSERT_TRUE(waitUntil([&] { return screen->timeline()->cards().size() == 3; }));
    ASSERT_TRUE(waitUntil([&] { return screen->timeline()->cards().first()->staffLine()->isFilled(); }));
    // The panels load on their own and nothing here waits for them by name, so this pause lets
    // them fill before the picture is taken.
    QTest::qWait(300);
    EXPECT_FALSE(saveScreenshot(window.get(), "customer_dashboard_wide").isEmpty());
}

TEST_F(CustomerDashboardTest, TheTransactionsCardPagesTheCustomersTransactionsOverThePeriodWithoutThePartyColumns)
{
    // Registered before the dashboard is opened, since the card asks for this page when it is
    // built.
    providePageForTest(context, pages::partyTransactionLogs, partyTransactionLogsFactory(context));
    // Staff and invoice are embedded in the transaction, so the row has its details without
    // further lookups being scripted.
    Json sold = loadModelJson("transaction.json");
    sold["_id"] = "tx1";
    sold["type"] = "Sales";
    sold["createdOn"] = 1704450000000;
    sold["totalPaid"] = 412.5;
    sold["staffData"] = loadModelJson("staff.json");
    sold["invoiceData"] = loadModelJson("invoice.json");
    sold["invoiceData"]["number"] = 1042;
    apiServer.on("GET", "/transactions/s1",
                 result(Json{{"transactions", Json::array({sold})}, {"page", 1}, {"itemsPerPage", 100}}));
    auto *screen = open(customer(), false, {}, 1600);
    auto *card = screen->findChild<QWidget *>("transactionsCard");
    ASSERT_NE(card, nullptr);
    auto *grid = card->findChild<TransactionHistoryLogsScreen *>();
    ASSERT_NE(grid, nullptr) << "the card holds the history's grid, not a busy page";
    // The grid has no data set until the first reply has been read, so its rows can be counted
    // only after this.
    ASSERT_TRUE(waitUntil([&] { return grid->dataSet() != nullptr; }));
    EXPECT_EQ(grid->dataSet()->rowCount(), 1);
    EXPECT_TRUE(grid->filters().compact);
    // The first request is examined, the one sent when the dashboard opened, so the dates must
    // match the opening period.
    const QUrlQuery query(requestsTo("GET", "/transactions/s1").first().query);
    EXPECT_EQ(query.queryItemValue("customer"), "cust-1");
    EXPECT_EQ(query.queryItemValue("type"), "all");
    EXPECT_EQ(query.queryItemValue("from"), QString::number(screen->period().from));
    EXPECT_EQ(query.queryItemValue("to"), QString::number(screen->period().to));
    // An absent item and an empty one both read as an empty text here, so either form passes.
    EXPECT_TRUE(query.queryItemValue("supplier").isEmpty());
    QStringList keys;
    // The columns are worked out from the grid's own filters. With every row belonging to the same
    // customer, a customer column would only repeat the name.
    for (const GridColumn &column : transaction_history::columnsFor(grid->filters()))
        keys.append(column.key);
    EXPECT_FALSE(keys.contains("customer"));
    QTest::qWait(300);
    EXPECT_FALSE(saveScreenshot(window.get(), "customer_dashboard_transactions_card").isEmpty());
}

} // namespace
} // namespace pos::test
