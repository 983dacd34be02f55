// A store's notifications on the document database emulator, their detail from the loopback backend, and the
// invoice views the detail opens.

#include "route/pages/buyback_purchase_reports_pages.h"
#include "route/pages/buyback_sales_reports_pages.h"
#include "route/pages/invoice_view_pages.h"
#include "screen/admin_home/admin_home_fixture.h"
#include "screen/notification/store_notification_screen.h"
#include "support/test_pages.h"

#include "model/model_fixture.h"
#include "support/refusing_database.h"
#include "support/run_task.h"
#include "support/screenshot.h"
#include "widget/openers/screen_openers.h"
#include "widget/party_cards/party_cards.h"

#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QTabWidget>

#include "model/json.h"

namespace pos::test {
namespace {

// Checks the notification screen from the stored document to the opened invoice:
// writeNotification() puts documents in the emulator, the unread and read lists page through them,
// and a selection loads its detail over HTTP. From the detail, viewInvoice() looks the invoice up
// and opens a view by its type. SetUp registers view factories that append "kind:type" to
// `opened`, so a test can tell which view was chosen without building a real one. Documents and
// replies have to be in place before the screen or the lookup that reads them.
class StoreNotificationTest : public AdminHomeTest
{
protected:
    void SetUp() override
    {
        AdminHomeTest::SetUp();
        // A fatal failure or a skip in the base set-up returns from that function alone, so
        // without this check the lines below would run on a fixture that is not ready.
        if (HasFatalFailure() || IsSkipped())
            return;
        // Records the kind of view and the invoice's type, for example "sales:Sales"; a missing
        // type leaves nothing after the colon.
        salesView = [this](const InvoiceModel &invoice, const StoreModel &) -> QWidget * {
            opened.append(QStringLiteral("sales:") + invoice.type.value_or(QString()));
            return new QLabel(QStringLiteral("sales view"));
        };
        purchaseView = [this](const InvoiceModel &invoice, const StoreModel &) -> QWidget * {
            opened.append(QStringLiteral("purchase:") + invoice.type.value_or(QString()));
            return new QLabel(QStringLiteral("purchase view"));
        };
        providePageForTest(context, pages::salesInvoiceView, salesView);
        providePageForTest(context, pages::purchaseInvoiceView, purchaseView);
    }

    // A notification document of store "s1"; `changes` replace fields.
    void writeNotification(const std::string &id, const Json &changes = Json())
    {
        Json data = loadModelJson("store_notification.json");
        data["_id"] = id;
        data["storeId"] = "s1";
        // Applied last, so a test can override even the store id set above, as the document meant
        // for store "s2" does.
        if (changes.is_object())
            data.update(changes);
        write(QStringLiteral("StoreNotification/") + QString::fromStdString(id), data);
    }
    // At this height fifteen rows overflow the list, which the scrolling test depends on. The test
    // for a list without a scroll bar sets its own size instead.
    StoreNotificationScreen *openScreen()
    {
        auto *screen = showPage(new StoreNotificationScreen(store, context));
        window->resize(1280, 720);
        return screen;
    }
    static QStringList types(const StoreNotificationList *list)
    {
        QStringList shown;
        for (const StoreNotificationModel &notification : list->notifications())
            shown.append(notification.comment);
        return shown;
    }
    static Json detail(const Json &notificationChanges = Json(), const Json &invoice = Json())
    {
        Json note = loadModelJson("store_notification.json");
        if (notificationChanges.is_object())
            note.update(notificationChanges);
        Json reply{{"storeNotification", note}};
        // The key is left out altogether when no invoice is given, and a detail without it must
        // not offer the View invoice button.
        if (!invoice.is_null())
            reply["invoice"] = invoice;
        return reply;
    }
    // Replaces just the invoice's type. The rest stays as in the fixture file, including the
    // invoice number 1042 that the pledge check expects.
    static Json bundleOf(const char *type)
    {
        Json bundle = loadModelJson("posted_bundle.json");
        bundle["invoice"]["type"] = type;
        return bundle;
    }

    InvoiceViewFactory salesView;
    InvoiceViewFactory purchaseView;
    QStringList opened;
};

TEST_F(StoreNotificationTest, SixteenUnreadShowFifteenNewestFirstAndTheLastOnScrolling)
{
    // Each note is one second newer than the one before, so newest first runs from note 16 down. A
    // first page of fifteen ends at note 2 and leaves note 1 for the next page.
    for (int i = 1; i <= 16; ++i)
        writeNotification("n" + std::to_string(i),
                          {{"createdOn", 1711000000000 + i * 1000}, {"comment", "note " + std::to_string(i)}});
    // Neither this document nor the deleted one may be listed; either would push the final count
    // past 16.
    writeNotification("other-store", {{"storeId", "s2"}});
    writeNotification("deleted", {{"deleted", true}});
    StoreNotificationScreen *screen = openScreen();
    StoreNotificationList *unread = screen->unreadList();
    // The two lists load independently, so both first pages are awaited before either list is
    // checked.
    ASSERT_TRUE(waitUntil([&] { return unread->firstPageLoaded() && screen->readList()->firstPageLoaded(); }));
    ASSERT_EQ(unread->notifications().size(), 15);
    EXPECT_EQ(unread->notifications().first().comment, "note 16");
    EXPECT_EQ(unread->notifications().last().comment, "note 2");
    EXPECT_FALSE(unread->atEnd());
    // Nothing is read yet.
    EXPECT_TRUE(screen->readList()->showsEmptyText());
    EXPECT_EQ(screen->readList()->emptyText(), "No opened notifications !");
    EXPECT_EQ(screen->findChild<QLabel *>("notificationsTitle")->text(), "High Street Notifications");
    EXPECT_EQ(screen->findChild<QLabel *>("selectNotification")->text(), "Please select a notification !");

    // The scroll range is worked out when the list is laid out, so pending events have to run
    // before the bar is read.
    QApplication::processEvents();
    QScrollBar *bar = unread->list()->verticalScrollBar();
    // With a maximum of 0 the next line would change nothing, no scroll would be signalled and the
    // wait for the sixteenth note would time out without saying why.
    ASSERT_GT(bar->maximum(), 0);
    bar->setValue(bar->maximum());
    ASSERT_TRUE(waitUntil([&] { return unread->notifications().size() == 16; }));
    EXPECT_EQ(unread->notifications().last().comment, "note 1");
    // The row can appear before the loading flag drops, so the end of the list is checked after
    // the load has finished.
    ASSERT_TRUE(waitUntil([&] { return !unread->isLoading(); }));
    EXPECT_TRUE(unread->atEnd());
}

TEST_F(StoreNotificationTest, APageThatLeavesNothingToScrollAsksForTheNextOne)
{
    for (int i = 1; i <= 16; ++i)
        writeNotification("n" + std::to_string(i),
                          {{"createdOn", 1711000000000 + i * 1000}, {"comment", "note " + std::to_string(i)}});
    // Does not use openScreen(), whose smaller window would bring the scroll bar back.
    auto *screen = showPage(new StoreNotificationScreen(store, context));
    // Tall enough for fifteen rows and more: no scroll bar to reach the end with.
    window->resize(1280, 2400);
    StoreNotificationList *unread = screen->unreadList();
    // Nothing scrolls here, so the sixteenth note can arrive only if the list itself asks for a
    // second page after finding that the first fits.
    ASSERT_TRUE(waitUntil([&] { return unread->notifications().size() == 16; }))
        << unread->notifications().size() << " shown";
    EXPECT_EQ(unread->notifications().last().comment, "note 1");
    ASSERT_TRUE(waitUntil([&] { return !unread->isLoading(); }));
    EXPECT_TRUE(unread->atEnd());
    // Shows that the case was really the intended one: even with sixteen rows there is nothing to
    // scroll.
    EXPECT_EQ(unread->list()->verticalScrollBar()->maximum(), 0);
}

TEST_F(StoreNotificationTest, APageOfUnreadableDocumentsIsNotTheEndOfTheList)
{
    // The fifteen newest cannot be read (a number for the comment); the oldest can.
    for (int i = 2; i <= 16; ++i)
        writeNotification("n" + std::to_string(i), {{"createdOn", 1711000000000 + i * 1000}, {"comment", i}});
    // The oldest of the sixteen, so it falls outside the first page of fifteen. A list that took a
    // page with no usable rows for its end would stop at zero and miss this one.
    writeNotification("n1", {{"createdOn", 1711000001000}, {"comment", "note 1"}});
    StoreNotificationScreen *screen = openScreen();
    StoreNotificationList *unread = screen->unreadList();
    ASSERT_TRUE(waitUntil([&] { return unread->atEnd() && !unread->isLoading(); }));
    ASSERT_EQ(unread->notifications().size(), 1);
    EXPECT_EQ(unread->notifications().first().comment, "note 1");
    // Documents that cannot be read are passed over: they neither turn the list into a failure nor
    // make it claim to be empty.
    EXPECT_FALSE(unread->showsEmptyText());
    EXPECT_FALSE(unread->showsFailure());
}

TEST_F(StoreNotificationTest, AFirstPageThatCannotBeReadShowsItsErrorNotTheEmptyText)
{
    RefusingDatabase refusing(projectId);
    ASSERT_NE(refusing.port, 0);
    // Has to happen before the screen is built, because the screen receives its context on
    // construction.
    context.database = refusing.database.get();
    StoreNotificationScreen *screen = openScreen();
    // Both tabs read from the refusing database, so both must report the failure. The object name
    // in the message tells which list broke.
    for (StoreNotificationList *list : {screen->unreadList(), screen->readList()}) {
        ASSERT_TRUE(waitUntil([&] { return list->firstPageLoaded(); }));
        EXPECT_FALSE(list->showsEmptyText()) << list->objectName().toStdString();
        EXPECT_TRUE(list->showsFailure());
        EXPECT_EQ(list->failureText(), "Missing or insufficient permissions.");
        auto *title = list->failurePanel()->findChild<QLabel *>(QStringLiteral("failureTitle"));
        ASSERT_NE(title, nullptr);
        EXPECT_EQ(title->text(), "Something went wrong !");
    }
    EXPECT_TRUE(toasts.messages().contains("Missing or insufficient permissions."));
    QApplication::processEvents();
    saveScreenshot(window.get(), QStringLiteral("store_notifications_unreadable"));
    // The refusing database is a local that goes away when this test body ends. The screen uses
    // it, so it is destroyed first rather than left for the fixture to clean up.
    delete screen;
}

TEST_F(StoreNotificationTest, AStoreWithoutNotificationsSaysSoInBothTabs)
{
    StoreNotificationScreen *screen = openScreen();
    // An empty result still counts as a loaded first page, which is why the wait is on that flag
    // and not on a number of rows.
    ASSERT_TRUE(
        waitUntil([&] { return screen->unreadList()->firstPageLoaded() && screen->readList()->firstPageLoaded(); }));
    EXPECT_TRUE(screen->unreadList()->showsEmptyText());
    EXPECT_FALSE(screen->unreadList()->showsFailure());
    EXPECT_EQ(screen->unreadList()->emptyText(), "No missed notifications !");
    EXPECT_EQ(screen->tabs()->tabText(0), "Unread");
    EXPECT_EQ(screen->tabs()->tabText(1), "Read");
}

TEST_F(StoreNotificationTest, AStaffOnlyNotificationShowsItsCommentAndOneCardAndNoInvoiceButton)
{
    // The null ids are set in the stored document, while the detail reply below leaves the
    // fixture's ids alone. The single staff card therefore has to come from the listed
    // notification.
    writeNotification(
        "n1", {{"customerId", nullptr}, {"terminalId", nullptr}, {"staffId", "st1"}, {"type", "Expired BuyBack"}});
    // A creation time of 1 millisecond puts this one at the bottom, so row 0 is n1 and row 1 is n2
    // in the checks that follow.
    writeNotification("n2", {{"createdOn", 1}, {"type", "Stock"}});
    apiServer.on("GET", "/store-notifications/detail/n1",
                 result(detail({{"_id", "n1"}, {"comment", "Pledge 7 has expired"}, {"type", "Expired BuyBack"}})));
    apiServer.on("GET", "/staffs/detail/st1", result(loadModelJson("staff.json")));
    StoreNotificationScreen *screen = openScreen();
    StoreNotificationList *unread = screen->unreadList();
    ASSERT_TRUE(waitUntil([&] { return unread->notifications().size() == 2; }));
    QApplication::processEvents();
    // Reads the icon's kind from a property on the row's label, which avoids comparing pixels.
    const auto iconOf = [&](int row) {
        return unread->list()
            ->itemWidget(unread->list()->item(row))
            ->findChild<QLabel *>("notificationIcon")
            ->property("iconKind");
    };
    EXPECT_EQ(iconOf(0).toString(), "lockReset");
    EXPECT_EQ(iconOf(1).toString(), "bell");

    screen->select(unread->notifications().first());
    StoreNotificationDetailScreen *shown = screen->detail();
    ASSERT_NE(shown, nullptr);
    // Checked straight after the selection, before the test waits for the reply, so the waiting
    // text is still there.
    EXPECT_EQ(shown->findChild<QLabel *>("detailWaiting")->text(), "Please wait ...");
    ASSERT_TRUE(waitUntil([&] { return shown->isLoaded(); }));
    EXPECT_EQ(shown->findChild<QLabel *>("detailComment")->text(), "Pledge 7 has expired");
    EXPECT_EQ(shown->findChild<QLabel *>("detailType")->text(), "Expired BuyBack");
    EXPECT_EQ(shown->findChild<QPushButton *>("viewInvoice"), nullptr);
    EXPECT_EQ(shown->findChildren<PartyCard *>().size(), 1);
    EXPECT_NE(shown->findChild<StaffCardComponent *>(), nullptr);
    EXPECT_EQ(shown->findChild<TerminalCardComponent *>(), nullptr);
    EXPECT_TRUE(unread->list()->itemWidget(unread->list()->item(0))->property("chosen").toBool());
    EXPECT_FALSE(unread->list()->itemWidget(unread->list()->item(1))->property("chosen").toBool());
    // The staff card fetches its record with a request of its own, so it can still be empty when
    // the detail is loaded.
    ASSERT_TRUE(waitUntil([&] { return shown->findChild<StaffCardComponent *>()->hasRecord(); }));
    QApplication::processEvents();
    saveScreenshot(window.get(), QStringLiteral("store_notification_detail"));

    // A failed detail says so; the list stays.
    apiServer.on("GET", "/store-notifications/detail/n2", ScriptedReply::json(404, R"({"result":"Not found"})"));
    screen->select(unread->notifications().at(1));
    // The detail screen is fetched again on every poll and tested for null, because the new
    // selection replaces the one held in `shown`.
    ASSERT_TRUE(waitUntil([&] { return screen->detail() && screen->detail()->isLoaded(); }));
    EXPECT_EQ(shownText(screen->detail(), "failureTitle"), "Something went wrong !");
    EXPECT_EQ(shownText(screen->detail(), "failureMessage"), "Not found");
}

TEST_F(StoreNotificationTest, ViewInvoiceOpensTheViewOfTheInvoicesKind)
{
    // The notification goes straight to the detail screen, with no list or stored document
    // involved. Clearing the three ids leaves no customer, staff or terminal to show a card for.
    StoreNotificationModel notification = StoreNotificationModel::fromJson(loadModelJson("store_notification.json"));
    notification.customerId.reset();
    notification.staffId.reset();
    notification.terminalId.reset();
    Json invoice = loadModelJson("invoice.json");
    invoice["number"] = 7;
    apiServer.on("GET", "/store-notifications/detail/note-1", result(detail({}, invoice)));
    auto *shown = showPage(new StoreNotificationDetailScreen(store, notification, context));
    ASSERT_TRUE(waitUntil([&] { return shown->isLoaded(); }));
    ASSERT_NE(shown->findChild<QPushButton *>("viewInvoice"), nullptr);

    struct Case
    {
        const char *type;
        const char *opened;
    };
    // A type the screen does not know, here "SomethingNew", falls back to the sales view; the
    // purchase view is expected for the two purchase types.
    const Case cases[] = {{"PurchaseCustomer", "purchase:PurchaseCustomer"},
                          {"Purchase", "purchase:Purchase"},
                          {"SomethingNew", "sales:SomethingNew"},
                          {"Sales", "sales:Sales"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.type);
        // The type varies in the looked-up bundle while the notification's own invoice stays the
        // same, so the view must be chosen from this reply.
        apiServer.on("GET", "/invoice/detail/7", result(bundleOf(c.type)));
        runTask(shown->viewInvoice());
        ASSERT_FALSE(opened.isEmpty());
        EXPECT_EQ(opened.last(), c.opened);
    }
    EXPECT_EQ(queryValue(requestsTo("GET", "/invoice/detail/7").last(), "store"), "s1");
    // The pledge's view through the openers, with the whole reply and the session's terminal; the saleback's too.
    writeBoundTerminal();
    startBoundSession();
    // The session is set after `shown` was built, so a second detail screen is created below to
    // receive a context that has it.
    context.session = session.get();
    std::optional<TerminalModel> pledgeTerminal;
    qint64 pledgeBundleNumber = 0;
    // The factory writes to locals of this test through references, so it may run only while the
    // test body is running.
    providePageForTest(context, pages::buyBackPurchaseView,
                       [&](const InvoiceModel &invoice, const SalesModelAPI &bundle,
                           const std::optional<TerminalModel> &terminal, const StoreModel &) -> QWidget * {
                           opened.append(QStringLiteral("pledge:") + invoice.type.value_or(QString()));
                           pledgeTerminal = terminal;
                           pledgeBundleNumber = bundle.invoice.number;
                           return new QLabel(QStringLiteral("pledge view"));
                       });
    providePageForTest(context, pages::buyBackSalesView,
                       [&](const InvoiceModel &invoice, const StoreModel &) -> QWidget * {
                           opened.append(QStringLiteral("saleback:") + invoice.type.value_or(QString()));
                           return new QLabel(QStringLiteral("saleback view"));
                       });
    auto *again = showPage(new StoreNotificationDetailScreen(store, notification, context));
    ASSERT_TRUE(waitUntil([&] { return again->isLoaded(); }));
    apiServer.on("GET", "/invoice/detail/7", result(bundleOf("BuyBackPurchase")));
    runTask(again->viewInvoice());
    EXPECT_EQ(opened.last(), "pledge:BuyBackPurchase");
    ASSERT_TRUE(pledgeTerminal.has_value()) << "the session's terminal reaches the pledge's view";
    EXPECT_EQ(pledgeTerminal->id, "t1");
    // The notification's invoice has number 7 and the bundle's has 1042, so this proves that the
    // looked-up reply is what reaches the view.
    EXPECT_EQ(pledgeBundleNumber, 1042);
    apiServer.on("GET", "/invoice/detail/7", result(bundleOf("BuyBackSales")));
    runTask(again->viewInvoice());
    EXPECT_EQ(opened.last(), "saleback:BuyBackSales");
    shown = again;
    // A refused lookup is a toast and opens nothing.
    const qsizetype before = opened.size();
    apiServer.on("GET", "/invoice/detail/7", ScriptedReply::json(422, R"({"result":"Invoice not found"})"));
    runTask(shown->viewInvoice());
    EXPECT_EQ(toasts.messages().last(), "Invoice not found");
    EXPECT_EQ(opened.size(), before);
}

} // namespace
} // namespace pos::test
