// The "Return" control against the loopback backend: each kind of document loads its flow's cart (with the
// document's party on it) and reaches the flow's route; a pledge that ran out asks first; the off-area, other-party
// and failure outcomes stay where they were with the control ready again.

#include "widget/returns/return_button.h"

#include "custom_alert_dialog/custom_alert_dialog.h"
#include "route/app_router.h"
#include "route/route_paths.h"
#include "screen/sales_return/returns_fixture.h"
#include "support/run_task.h"
#include "support/screenshot.h"

#include "util/enum/enum_traits.h"
#include "util/toast.h"

#include <QCoreApplication>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <ctime>
#include <functional>

namespace pos::test::returns {
namespace {

// Sends different kinds of invoice document through a ReturnButton and compares what the press
// leaves behind. Invoice 1001 comes from apiServer, the button sits on a page of a real AppRouter,
// and the outcome is read from the router's location, its page stack, the carts and the recorded
// toasts. A navigation can delete the page and the button with it, so the button is held in a
// QPointer, and a wait that may outlast it watches the location or ReturnsInFlight instead. Carts,
// toasts and requests outlive a single press, so looped cases reset them first.
enum class Current { none, customer, otherCustomer, supplier, otherSupplier };

// Adds a router with blank pages and a fixed time zone to the shared returns fixture. Both are
// process- or context-wide state, so TearDown undoes them in reverse before the base fixture goes.
class ReturnButtonTest : public ReturnsTest
{
protected:
    void SetUp() override
    {
        ReturnsTest::SetUp();
        // qgetenv gives an empty array both for an unset and for an empty variable, so whether TZ
        // was there at all is kept separately.
        m_hadZone = qEnvironmentVariableIsSet("TZ");
        m_zone = qgetenv("TZ");
        qputenv("TZ", "Europe/London");
        // The C library reads TZ only when told to; without this call a zone cached earlier could
        // still decide the local time in the expired-pledge text.
        tzset();
        QList<RouteEntry> routes;
        for (const QString &path : {paths::customerSalesList, paths::customerGuestSalesList,
                                    paths::customerPurchaseList, paths::supplierPurchaseList, paths::reportsInvoices,
                                    paths::supplierPurchaseReturn, paths::customerSalesReturn,
                                    paths::customerPurchaseReturn, paths::customerSaleback, paths::customerGuestReturn,
                                    paths::customerDashboard, paths::supplierDashboard, paths::customerBuybackList}) {
            // The path is captured by value: the builder runs when the router opens the page, long
            // after the loop's reference has ended.
            routes.append({path, [path](const RouteMatch &) {
                               auto *page = new QWidget;
                               page->setObjectName(path);
                               return page;
                           }});
        }
        // The callback answers every location with an empty optional, so it names no other place
        // to go and the tests can expect the very path they asked for.
        router = std::make_unique<AppRouter>(routes, [](const QString &) { return std::optional<QString>(); });
        router->view()->resize(1280, 720);
        // The context gets only the plain pointer; the fixture's unique_ptr stays the owner.
        context.router = router.get();
    }
    void TearDown() override
    {
        // Dialogs that a test left open are closed while the router and its pages still exist.
        closeDialogs();
        router.reset();
        // An empty TZ is a setting of its own and not the same as none, so a variable that was
        // missing is removed rather than set to an empty value.
        if (m_hadZone)
            qputenv("TZ", m_zone);
        else
            qunsetenv("TZ");
        tzset();
        ReturnsTest::TearDown();
    }

    // Makes a party current for the session. The case `none` does nothing and does not clear an
    // earlier party, so a caller that needs an empty session has to clear it first, as the table
    // test does. The "other" cases use c2 and sup2, which differ from the c1 and sup1 that the
    // documents carry.
    void choose(Current current)
    {
        switch (current) {
        case Current::none:
            break;
        case Current::customer:
            chooseCustomer();
            break;
        case Current::otherCustomer:
            chooseCustomer(QStringLiteral("c2"));
            break;
        case Current::supplier:
            chooseSupplier();
            break;
        case Current::otherSupplier:
            chooseSupplier(QStringLiteral("sup2"));
            break;
        }
    }

    // A "Return" control for invoice 1001 on the page at `start`.
    QPointer<ReturnButton> buttonAt(const QString &start, bool selectPartyFirst = false,
                                    ReturnsInFlight *inFlight = nullptr)
    {
        // The page must be current before the control is made, because controlOnTop takes the
        // router's current widget as the parent.
        router->go(start);
        return controlOnTop(selectPartyFirst, inFlight);
    }
    // Another control for invoice 1001 on the page shown, as a grid makes a row's control anew.
    QPointer<ReturnButton> controlOnTop(bool selectPartyFirst = false, ReturnsInFlight *inFlight = nullptr)
    {
        // Only the number is filled in, so everything else the return needs has to come from the
        // looked-up document.
        InvoiceModel row;
        row.number = 1001;
        // The page owns the control: when a navigation deletes the page, the control goes too and
        // the returned QPointer turns null.
        auto *control = new ReturnButton(row, selectPartyFirst, context, inFlight, router->view()->currentWidget());
        control->show();
        return control;
    }
    // Serves invoice 1001 after `delay`.
    void serveLate(const Json &bundle, std::chrono::milliseconds delay)
    {
        // The delay keeps the lookup open long enough for a test to navigate, delete the control
        // or press again between request and reply.
        ScriptedReply reply = ScriptedReply::json(200, resultReply(bundle));
        reply.delay = delay;
        apiServer.on(QStringLiteral("GET"), QStringLiteral("/invoice/detail/1001"), reply);
    }

    std::unique_ptr<AppRouter> router;

private:
    // The TZ setting found before SetUp changed it; m_zone counts only when m_hadZone is true.
    bool m_hadZone = false;
    QByteArray m_zone;
};

// One document, the place and party it is opened with, and the state expected after the press.
struct Row
{
    const char *name;
    BundleShape bundle;
    QString start;
    Current current;
    // The flow whose cart must hold invoice 1001 afterwards; none when no cart may change.
    std::optional<CartType> loads;
    // The location expected at the end; for a refusal it equals `start`.
    QString reaches;
    // The size of the page stack afterwards: 1 when the flow's page replaced the list or nothing
    // opened, 2 when it was opened on top of the list.
    int pages;
    // The message that must be among the toasts. Empty does not mean silence: success toasts are
    // still accepted then.
    QString toast;
};

// Runs every row on the same fixture, so each pass first puts carts, session, toasts, requests and
// the served document back to a known state.
TEST_F(ReturnButtonTest, EachDocumentLoadsItsFlowsCartAndReachesItsRoute)
{
    const Json sold = saleJson(QStringLiteral("line-1"), 2, 0, 50);
    const Json bought = purchaseJson(QStringLiteral("bought-1"));
    // The two pledge rows fix the boundary of the expiry: kNow + 60000 and kNow itself both load
    // the saleback cart directly, while the kNow - 30000 of the next test brings up the question.
    // A comparison that counted equality as expired would fail the second row.
    const QList<Row> rows = {
        {"a supplier's purchase",
         {.type = "Purchase", .supplier = true, .purchases = {bought}},
         paths::supplierPurchaseList,
         Current::supplier,
         CartType::purchase_return,
         paths::supplierPurchaseReturn,
         1,
         {}},
        {"a customer's sale opens over the list",
         {.customer = true, .sales = {sold}},
         paths::customerSalesList,
         Current::customer,
         CartType::sales_return,
         paths::customerSalesReturn,
         2,
         {}},
        {"a purchase from a customer",
         {.type = "PurchaseCustomer", .customer = true, .purchases = {bought}},
         paths::customerPurchaseList,
         Current::customer,
         CartType::customer_purchase_return,
         paths::customerPurchaseReturn,
         1,
         {}},
        {"a running pledge",
         {.type = "BuyBackPurchase", .customer = true, .purchases = {purchaseJson("p", kNow + 60000)}},
         paths::customerPurchaseList,
         Current::customer,
         CartType::saleback,
         paths::customerSaleback,
         1,
         {}},
        {"a pledge expiring now has not expired",
         {.type = "BuyBackPurchase", .customer = true, .purchases = {purchaseJson("p", kNow)}},
         paths::customerPurchaseList,
         Current::customer,
         CartType::saleback,
         paths::customerSaleback,
         1,
         {}},
        {"a walk-in sale",
         {.sales = {sold}},
         paths::customerGuestSalesList,
         Current::none,
         CartType::guest_sales_return,
         paths::customerGuestReturn,
         1,
         {}},
        {"outside a party area",
         {.customer = true, .sales = {sold}},
         paths::reportsInvoices,
         Current::customer,
         std::nullopt,
         paths::reportsInvoices,
         1,
         "Please select the customer / supplier from terminal before processing return !"},
        {"another customer's sale",
         {.customer = true, .sales = {sold}},
         paths::customerSalesList,
         Current::otherCustomer,
         std::nullopt,
         paths::customerSalesList,
         1,
         "This invoice belongs to another customer"},
        {"another supplier's purchase",
         {.type = "Purchase", .supplier = true, .purchases = {bought}},
         paths::supplierPurchaseList,
         Current::otherSupplier,
         std::nullopt,
         paths::supplierPurchaseList,
         1,
         "This invoice belongs to another supplier"},
        {"a customer's document without lines",
         {.customer = true},
         paths::customerSalesList,
         Current::customer,
         std::nullopt,
         paths::customerSalesList,
         1,
         {}},
    };
    // All five flows are checked for every row, so a document that also lands in a wrong cart is
    // noticed.
    const QList<CartType> flows = {CartType::purchase_return, CartType::sales_return,
                                   CartType::customer_purchase_return, CartType::saleback,
                                   CartType::guest_sales_return};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // The invoice loaded by the previous row would otherwise still be in its cart and count as
        // loaded by this one.
        runTask(cartBloc->initAllCarts(staff.id, store.id, terminal.id));
        runTask(session->clearUsers());
        choose(row.current);
        // Cleared after the party is chosen, so that only toasts raised from here on are judged.
        toasts.clear();
        apiServer.clearRequests();
        serveInvoice(bundleJson(row.bundle));

        const QPointer<ReturnButton> button = buttonAt(row.start);
        QTest::mouseClick(button->button(), Qt::LeftButton);
        EXPECT_TRUE(button->isBusy()) << "the progress bar stands in for the button while it works";
        // A navigation leaves the control busy behind it (the customer's return opens over the list).
        ASSERT_TRUE(waitUntil([&] { return !button || !button->isBusy() || router->location() != row.start; }))
            << "the dispatch ends";
        // Exactly one lookup, counted from clearRequests above, and asserted first because the
        // next line takes the first element.
        ASSERT_EQ(requestsTo(QStringLiteral("/invoice/detail/1001")).size(), 1);
        EXPECT_EQ(requestsTo(QStringLiteral("/invoice/detail/1001")).first().query, QStringLiteral("store=s1"));

        EXPECT_EQ(router->location(), row.reaches);
        EXPECT_EQ(router->view()->pages().size(), row.pages);
        for (const CartType flow : flows) {
            const CartModel &flowCart = cart(flow);
            const bool loaded = flowCart.invoice && flowCart.invoice->invoice.number == 1001;
            // `loads` is optional, and an empty optional equals no flow. For a refusal the right
            // side is therefore false five times and each cart must be without the invoice; for a
            // sale it is true for sales_return alone.
            EXPECT_EQ(loaded, row.loads == flow) << enumName(flow).toStdString();
        }
        if (row.loads) {
            const CartModel &loaded = cart(*row.loads);
            // A purchase return carries a supplier and the other flows a customer. The walk-in
            // return is left out because its document names no party.
            if (*row.loads == CartType::purchase_return) {
                EXPECT_EQ(loaded.supplier, QStringLiteral("sup1")) << "the document's supplier is on the cart";
            } else if (*row.loads != CartType::guest_sales_return) {
                EXPECT_EQ(loaded.customer, QStringLiteral("c1")) << "the document's customer is on the cart";
            }
            // The party of the document is the current one here, so the refusal about another
            // party must not show up even next to a successful load.
            EXPECT_TRUE(toasts.messages().filter(QStringLiteral("belongs")).isEmpty());
        }
        if (row.toast.isEmpty()) {
            for (const auto &shown : toasts.shown())
                EXPECT_EQ(shown.toast.type, CustomToastType::success) << shown.toast.message.toStdString();
        } else {
            EXPECT_TRUE(toasts.messages().contains(row.toast)) << toasts.messages().join(" | ").toStdString();
            ASSERT_TRUE(button) << "a refusal stays on the list";
            // isVisibleTo asks whether the button would show if its parent did. isVisible would be
            // false here, since this test does not show the router's window.
            EXPECT_TRUE(button->button()->isVisibleTo(button)) << "and the control can be pressed again";
        }
    }
}

TEST_F(ReturnButtonTest, APledgeThatRanOutAsksAndProceedSalebackLoadsItsCart)
{
    chooseCustomer();
    // Only p is given an explicit moment, 30000 before kNow; q takes the helper's default. A
    // single expired line is enough to bring up the question.
    serveInvoice(bundleJson({.type = "BuyBackPurchase",
                             .customer = true,
                             .purchases = {purchaseJson("p", kNow - 30000), purchaseJson("q")}}));
    const QPointer<ReturnButton> button = buttonAt(paths::customerPurchaseList);
    // The task ends once the question is on screen and does not wait for the answer, which is why
    // the dialog can be examined right after it.
    runTask(button->press());
    auto *dialog = visibleTopLevel<CustomAlertDialog>(QStringLiteral("buybackExpiredDialog"));
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(button);
    EXPECT_FALSE(button->isBusy()) << "the control is ready again once the question shows";
    QStringList texts;
    for (const QLabel *label : dialog->findChildren<QLabel *>())
        texts.append(label->text());
    EXPECT_TRUE(texts.contains(QStringLiteral("Buyback expired")));
    // The local time in this text depends on the Europe/London zone set in SetUp.
    EXPECT_TRUE(texts.contains(
        QStringLiteral("Buyback expired on 05 March 2024 03:07 PM, Would you like to proceed saleback ?")))
        << texts.join(" | ").toStdString();
    EXPECT_FALSE(cart(CartType::saleback).invoice) << "nothing is loaded before the answer";
    saveScreenshot(dialog, QStringLiteral("expired_pledge_dialog"));

    QPushButton *proceed = buttonNamed(dialog, QStringLiteral("Proceed Saleback"));
    ASSERT_NE(proceed, nullptr);
    ASSERT_NE(buttonNamed(dialog, QStringLiteral("Cancel")), nullptr);
    proceed->click();
    // The click only starts the load, so the cart is read after the route has been reached.
    ASSERT_TRUE(waitUntil([&] { return router->location() == paths::customerSaleback; }));
    ASSERT_TRUE(cart(CartType::saleback).invoice);
    EXPECT_EQ(cart(CartType::saleback).invoice->invoice.number, 1001);
    EXPECT_EQ(cart(CartType::saleback).customer, QStringLiteral("c1"));
}

TEST_F(ReturnButtonTest, CancelBuybackStandsInWithAVisibleWayToClose)
{
    // The buyback screens come later; until then a busy page stands in for the pledge's cancel dialog.
    chooseCustomer();
    serveInvoice(
        bundleJson({.type = "BuyBackPurchase", .customer = true, .purchases = {purchaseJson("p", kNow - 30000)}}));
    const QPointer<ReturnButton> button = buttonAt(paths::customerPurchaseList);
    button->window()->show();
    runTask(button->press());
    auto *dialog = visibleTopLevel<CustomAlertDialog>(QStringLiteral("buybackExpiredDialog"));
    ASSERT_NE(dialog, nullptr);
    QPushButton *cancelBuyback = buttonNamed(dialog, QStringLiteral("Cancel Buyback"));
    ASSERT_NE(cancelBuyback, nullptr);
    cancelBuyback->click();
    QCoreApplication::processEvents();
    QPointer<QDialog> standIn = visibleTopLevel<QDialog>(QStringLiteral("buyBackPurchaseCancelAlertDialog"));
    ASSERT_TRUE(standIn);
    QPushButton *close = buttonNamed(standIn, QStringLiteral("Close"));
    ASSERT_NE(close, nullptr);
    // isVisible, unlike isVisibleTo, also requires the dialog itself to be on screen.
    EXPECT_TRUE(close->isVisible());
    QTest::mouseClick(close, Qt::LeftButton);
    // Closing may hide the dialog or delete it; the QPointer lets the wait accept either.
    EXPECT_TRUE(waitUntil([&] { return !standIn || !standIn->isVisible(); })) << "the close button closes it";
    EXPECT_FALSE(cart(CartType::saleback).invoice) << "nothing was loaded";
}

TEST_F(ReturnButtonTest, WithThePartySwitchOnlyTheChosenFlowsPartyBecomesCurrent)
{
    // A document naming both parties opens its purchase return: its supplier is made current, its customer not.
    chooseCustomer(QStringLiteral("c9"));
    serveInvoice(bundleJson({.type = "Purchase",
                             .customer = true,
                             .supplier = true,
                             .purchases = {purchaseJson(QStringLiteral("bought-1"))}}));
    QStringList locations;
    // Connected before buttonAt navigates, so the first entry recorded is the starting page
    // itself.
    QObject::connect(router.get(), &AppRouter::locationChanged, router.get(),
                     [&locations](const QString &location) { locations.append(location); });
    // The same page refuses a return in the table test; passing true for selectPartyFirst is what
    // lets this one go ahead.
    const QPointer<ReturnButton> button = buttonAt(paths::reportsInvoices, true);
    runTask(button->press(), std::chrono::seconds(5));
    // Three locations are recorded: the invoice report, the supplier dashboard and the purchase
    // return. mid(1) drops the first and leaves the two that the press caused, in order.
    EXPECT_EQ(locations.mid(1), QStringList({paths::supplierDashboard, paths::supplierPurchaseReturn}));
    ASSERT_TRUE(session->supplier());
    EXPECT_EQ(session->supplier()->id, QStringLiteral("sup1"));
    // Covers c9 as well: choosing the supplier leaves no customer current, neither the earlier one
    // nor the document's.
    EXPECT_FALSE(session->customer()) << "the document's customer is not made current";
    EXPECT_EQ(cart(CartType::purchase_return).supplier, QStringLiteral("sup1"));
    // The first navigation deletes the list page with its button while the press is still running,
    // so the rest of the dispatch must not depend on the control.
    EXPECT_FALSE(button) << "the navigation took the list away; the dispatch went on without it";
}

// A late reply may act only if the list is still the page on top. One case changes the location,
// the other keeps the location and only covers the list, so comparing locations alone would miss
// the second.
TEST_F(ReturnButtonTest, AReplyAfterTheCashierLeftTheListChangesNoCartAndOpensNothing)
{
    struct Case
    {
        const char *name;
        // What the cashier does while the lookup is under way.
        std::function<void(AppRouter &)> leave;
        QString location;
        int pages;
    };
    const QList<Case> cases = {
        {"another location", [](AppRouter &router) { router.go(paths::customerDashboard); }, paths::customerDashboard,
         1},
        {"a page opened over the list", [](AppRouter &router) { router.view()->pushPage(new QWidget, QString()); },
         paths::customerSalesList, 2},
    };
    chooseCustomer();
    for (const Case &leaving : cases) {
        SCOPED_TRACE(leaving.name);
        runTask(cartBloc->initAllCarts(staff.id, store.id, terminal.id));
        apiServer.clearRequests();
        toasts.clear();
        serveLate(bundleJson({.customer = true, .sales = {saleJson(QStringLiteral("line-1"), 2, 0, 50)}}),
                  std::chrono::milliseconds(300));
        // Kept outside the control because leaving the list can delete the control before its
        // dispatch has ended.
        ReturnsInFlight inFlight;
        const QPointer<ReturnButton> button = buttonAt(paths::customerSalesList, false, &inFlight);
        QTest::mouseClick(button->button(), Qt::LeftButton);
        // The cashier leaves only after the server has the request; leaving earlier could mean
        // that no lookup was under way.
        ASSERT_TRUE(apiServer.waitForRequests(1));
        leaving.leave(*router);
        // The button may be null by now, so the end is read from the record, which drops 1001 when
        // the dispatch is done.
        ASSERT_TRUE(waitUntil([&] { return !inFlight.contains(1001); })) << "the dispatch ends";

        EXPECT_FALSE(cart(CartType::sales_return).invoice) << "the return cart is left as it was";
        EXPECT_EQ(router->location(), leaving.location);
        EXPECT_EQ(router->view()->pages().size(), leaving.pages) << "no return screen over the other page";
        EXPECT_TRUE(toasts.messages().isEmpty()) << toasts.messages().join(" | ").toStdString();
        router->go(paths::customerSalesList);
    }
}

TEST_F(ReturnButtonTest, AControlMadeAnewWhileItsInvoiceIsInFlightWaitsAndIgnoresPresses)
{
    // The grid draws a row's control anew while the row's lookup runs (a scroll, a redraw): the list's record of the
    // returns in flight, not the control, says that one is under way.
    chooseCustomer();
    serveLate(bundleJson({.customer = true, .sales = {saleJson(QStringLiteral("line-1"), 2, 0, 50)}}),
              std::chrono::milliseconds(300));
    ReturnsInFlight inFlight;
    QPointer<ReturnButton> first = buttonAt(paths::customerSalesList, false, &inFlight);
    QTest::mouseClick(first->button(), Qt::LeftButton);
    // Deletes the control in the middle of its own lookup, as a redraw would. The dispatch has to
    // finish without it.
    delete first.data();
    // Shares the same record, from which it learns at creation that 1001 is already being
    // returned.
    const QPointer<ReturnButton> again = controlOnTop(false, &inFlight);
    EXPECT_TRUE(again->isBusy()) << "the new control shows the return under way";
    runTask(again->press());
    // Brings the button back by force so that the click really reaches it. The press must still be
    // refused, which shows that the record decides and not the busy display.
    again->setBusy(false);
    QTest::mouseClick(again->button(), Qt::LeftButton);

    ASSERT_TRUE(waitUntil([&] { return router->location() == paths::customerSalesReturn; }));
    ASSERT_TRUE(waitUntil([&] { return !inFlight.contains(1001); }));
    EXPECT_EQ(requestsTo(QStringLiteral("/invoice/detail/1001")).size(), 1) << "one dispatch for the invoice";
    EXPECT_EQ(router->view()->pages().size(), 2) << "one return screen over the list";
    ASSERT_TRUE(again);
    // Nobody calls setBusy again here: the new control has to follow the record and become ready
    // when 1001 leaves it. It still exists because the return screen opened over the list instead
    // of replacing it.
    EXPECT_FALSE(again->isBusy()) << "ready again for when the cashier comes back to the list";
}

TEST_F(ReturnButtonTest, AFailedLookupToastsItsMessageAndChangesNothing)
{
    chooseCustomer();
    // The toast text expected below is the reply's `result` string, passed on unchanged.
    apiServer.on(QStringLiteral("GET"), QStringLiteral("/invoice/detail/1001"),
                 ScriptedReply::json(404, R"({"result":"Invoice not found"})"));
    const QPointer<ReturnButton> button = buttonAt(paths::customerSalesList);
    runTask(button->press());
    EXPECT_TRUE(toasts.messages().contains(QStringLiteral("Invoice not found")));
    EXPECT_EQ(router->location(), paths::customerSalesList);
    EXPECT_FALSE(cart(CartType::sales_return).invoice);
    ASSERT_TRUE(button);
    EXPECT_FALSE(button->isBusy());
    // An answer that is no document is shown as its error, too.
    apiServer.on(QStringLiteral("GET"), QStringLiteral("/invoice/detail/1001"),
                 ScriptedReply::json(200, resultReply({{"sales", Json::array()}})));
    // Removes the first failure's toast, so that the count of one belongs to the second press
    // alone.
    toasts.clear();
    // Presses the same control again, which also shows that a failed lookup leaves it usable.
    runTask(button->press());
    EXPECT_EQ(toasts.messages().size(), 1);
    EXPECT_EQ(toasts.shown().first().toast.type, CustomToastType::error);
    EXPECT_FALSE(button->isBusy());
}

} // namespace
} // namespace pos::test::returns
