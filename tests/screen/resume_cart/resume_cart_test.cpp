/*
 * Resumes and discards paused carts against a scripted HTTP server and checks what reaches the
 * live carts, the session, the router and the toasts. The first three tests call confirmResumeCart
 * directly with a parsed cart; the last three build the list screen, click a row's button and
 * answer its dialog. Replies have to be scripted before the step that triggers the request.
 * Refusal checks copy the live carts beforehand and compare them afterwards, and the recorded
 * requests show whether, and in what order, the server was told.
 */
#include "screen/resume_cart/pause_cart_fixture.h"
#include "screen/resume_cart/resume_cart.h"
#include "screen/resume_cart/resume_cart_buttons.h"

#include "bloc/cart_bloc.h"
#include "custom_alert_dialog/custom_alert_dialog.h"
#include "screen/resume_cart/cart_pause_list_datagrid_screen.h"
#include "screen/resume_cart/pause_cart_listing_screen.h"
#include "support/log_capture.h"
#include "support/run_task.h"
#include "support/screenshot.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

namespace pos::test::pausecart {
namespace {

using namespace std::chrono_literals;

// GoogleTest builds a new fixture object for each TEST_F, but the rows of a table inside one test
// share it, so the loops below reset what an earlier row may have left behind.
class ResumeCartTest : public PauseCartTest
{
protected:
    // The cart goes through CartModel::fromJson, so the tests resume a parsed model. The same
    // pausedCart JSON also fills the scripted list replies, which keeps both routes on the same
    // kind of data.
    static CartModel cart(const QString &id, const QString &type, const Json &changes = Json::object())
    {
        return CartModel::fromJson(pausedCart(id, type, changes));
    }

    // Call this before the resume starts. It can also follow a scripted refusal for the same cart:
    // the button test first has W answered with 422, then calls this and expects the next attempt
    // to succeed.
    void acceptResume(const QString &id)
    {
        apiServer.on("PUT", "/cart/resume/" + id, ScriptedReply::json(200, R"({"result":{"ok":true}})"));
    }

    // Gives a reference, not a snapshot. The tests read it once the resume has finished; for a
    // before-and-after comparison use allCarts, which copies.
    const CartModel &live(CartType type) const { return cartBloc->currentCart(type); }

    // Every flow's cart, to see that a refused resume changed none of them.
    QList<CartModel> allCarts() const
    {
        QList<CartModel> carts;
        // Casts 0 to 10 to CartType, so a flow whose value is 11 or higher stays outside the
        // comparison until this bound is raised.
        for (int i = 0; i < 11; ++i)
            carts.append(cartBloc->currentCart(static_cast<CartType>(i)));
        return carts;
    }

    // Finds a button by object name, so index 1 looks up "dialogButton1". In both dialogs tested
    // here 0 is "No" and 1 is the confirming button. The result is null when no child has that
    // name.
    static QPushButton *dialogButton(CustomAlertDialog *dialog, int index)
    {
        return dialog->findChild<QPushButton *>(QStringLiteral("dialogButton%1").arg(index));
    }
};

// The cart's type picks the flow, except that "Sales" splits in two: with a customer id it becomes
// a customer sale, without one a walk-in sale.
TEST_F(ResumeCartTest, ResumeRoutesEachTypeIntoItsFlow)
{
    // Holds both the id and the full record, unlike the next test, where the id comes alone and
    // the record has to be fetched.
    Json withCustomer = Json::object();
    withCustomer["customer"] = "c1";
    withCustomer["customerData"] = customerJson("c1", "Ann Smith");
    Json withSupplier = Json::object();
    withSupplier["supplier"] = "sup1";
    withSupplier["supplierData"] = supplierJson("sup1", "Parts Ltd");
    struct Row
    {
        const char *name;
        CartModel paused;
        CartType flow;
        QString location;
        QString customer;
        QString supplier;
    };
    // A record without the id does not make a customer sale.
    Json recordOnly = Json::object();
    recordOnly["customerData"] = customerJson("c2", "Dee Park");
    // Empty customer or supplier columns mean that the session must hold none after the resume.
    // Row Q expects this although its record names c2.
    const QList<Row> rows = {
        {"walk-in sale", cart("W", "Sales"), CartType::guest_sales, "/terminal/customer/guest", "", ""},
        {"walk-in sale with a stray record", cart("Q", "Sales", recordOnly), CartType::guest_sales,
         "/terminal/customer/guest", "", ""},
        {"customer sale", cart("S", "Sales", withCustomer), CartType::sales, "/terminal/customer/action/create-sale",
         "c1", ""},
        {"customer purchase", cart("P", "PurchaseCustomer", withCustomer), CartType::customer_purchase,
         "/terminal/customer/action/create-purchase", "c1", ""},
        {"buyback", cart("B", "BuyBackPurchase", withCustomer), CartType::buyback, "/terminal/customer/action/buyback",
         "c1", ""},
        {"supplier purchase", cart("U", "Purchase", withSupplier), CartType::purchase,
         "/terminal/supplier/action/create-purchase", "", "sup1"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // Without this, the supplier purchase, which expects no customer, would start with c1
        // still in the session from the buyback row.
        runTask(session->clearUsers());
        apiServer.clearRequests();
        acceptResume(row.paused.id);
        // An ASSERT, because the checks below would otherwise read a live cart that was never
        // filled. A failure here ends the test, so later rows don't run.
        ASSERT_TRUE(runTask(confirmResumeCart(row.paused, services())));
        EXPECT_EQ(requestsTo("PUT", "/cart/resume/" + row.paused.id).size(), 1);
        EXPECT_EQ(router->location(), row.location);

        const CartModel &resumed = live(row.flow);
        EXPECT_EQ(resumed.id, row.paused.id);
        EXPECT_EQ(resumed.items.size(), row.paused.items.size());
        EXPECT_EQ(resumed.items.keys(), row.paused.items.keys());
        EXPECT_EQ(resumed.paymentMethods, row.paused.paymentMethods);
        EXPECT_EQ(resumed.feeOrDiscount, row.paused.feeOrDiscount);
        EXPECT_EQ(resumed.reference, row.paused.reference);
        EXPECT_EQ(resumed.location, row.paused.location);
        EXPECT_EQ(resumed.channel, row.paused.channel);
        EXPECT_EQ(resumed.createdOn, row.paused.createdOn);
        // Carried by this terminal and staff member, without the paused cart's notes, coupons and offers.
        EXPECT_EQ(resumed.terminal, QStringLiteral("t1"));
        EXPECT_EQ(resumed.staff, QStringLiteral("st1"));
        EXPECT_EQ(resumed.store, QStringLiteral("s1"));
        ASSERT_TRUE(resumed.staffData.has_value());
        EXPECT_EQ(resumed.staffData->id, QStringLiteral("st1"));
        ASSERT_TRUE(resumed.terminalData.has_value());
        EXPECT_EQ(resumed.terminalData->id, QStringLiteral("t1"));
        EXPECT_FALSE(resumed.notes.has_value());
        EXPECT_TRUE(resumed.couponCodes.isEmpty());
        // Offers are checked for customer_purchase, buyback and purchase alone; for the two sales
        // flows this test asserts nothing about them.
        if (row.flow != CartType::sales && row.flow != CartType::guest_sales) {
            EXPECT_FALSE(resumed.appliedOffers.has_value());
        }

        // An absent user turns into a null QString, which Qt compares as equal to the empty string
        // in the table.
        EXPECT_EQ(session->customer() ? session->customer()->id : QString(), row.customer);
        EXPECT_EQ(session->supplier() ? session->supplier()->id : QString(), row.supplier);
        if (row.flow == CartType::guest_sales) {
            // The sales cart is emptied, the walk-in cart receives the lines.
            EXPECT_TRUE(live(CartType::sales).items.isEmpty());
            EXPECT_TRUE(live(CartType::sales).id.isEmpty());
        }
    }
}

TEST_F(ResumeCartTest, CustomerSaleDecidedByTheCustomerIdFetchesTheRecord)
{
    Json onlyId = Json::object();
    onlyId["customer"] = "c7";
    const CartModel paused = cart("S7", "Sales", onlyId);
    // Guards the premise: if the parsed cart already carried a record, the fetch below would prove
    // nothing.
    ASSERT_FALSE(paused.customerData.has_value());
    Json reply = Json::object();
    reply["result"] = customerJson("c7", "Cal Reed");
    apiServer.on("GET", "/customers/detail/c7", ScriptedReply::json(200, QByteArray::fromStdString(reply.dump())));
    acceptResume("S7");

    ASSERT_TRUE(runTask(confirmResumeCart(paused, services())));
    EXPECT_EQ(router->location(), QStringLiteral("/terminal/customer/action/create-sale"));
    ASSERT_TRUE(session->customer().has_value());
    // The reply says "Cal Reed" while the session holds "CAL REED", so the expected name has to be
    // in capitals.
    EXPECT_EQ(session->customer()->name, QStringLiteral("CAL REED"));
    EXPECT_EQ(live(CartType::sales).id, QStringLiteral("S7"));
    EXPECT_TRUE(live(CartType::guest_sales).items.isEmpty());
    // The record was fetched before the server was told.
    const QList<RecordedRequest> &requests = apiServer.requests();
    // Positions in the request log, with -1 for not seen. Customer first and resume second gives 0
    // and 1, which passes.
    qsizetype fetched = -1, resumed = -1;
    for (qsizetype i = 0; i < requests.size(); ++i) {
        if (requests[i].path == "/customers/detail/c7")
            fetched = i;
        if (requests[i].path == "/cart/resume/S7")
            resumed = i;
    }
    // Needed before the comparison: if the customer was never fetched, -1 would still be smaller
    // than the resume's position and the order check would pass.
    ASSERT_GE(fetched, 0);
    EXPECT_GT(resumed, fetched);

    // A supplier purchase that names its supplier only: the supplier is fetched the same way.
    Json supplierId = Json::object();
    supplierId["supplier"] = "sup2";
    Json supplierReply = Json::object();
    supplierReply["result"] = supplierJson("sup2", "Spares Co");
    apiServer.on("GET", "/suppliers/detail/sup2",
                 ScriptedReply::json(200, QByteArray::fromStdString(supplierReply.dump())));
    acceptResume("U2");
    ASSERT_TRUE(runTask(confirmResumeCart(cart("U2", "Purchase", supplierId), services())));
    EXPECT_EQ(router->location(), QStringLiteral("/terminal/supplier/action/create-purchase"));
    ASSERT_TRUE(session->supplier().has_value());
    EXPECT_EQ(session->supplier()->id, QStringLiteral("sup2"));
    // The session isn't cleared between the two halves, so c7 from the customer sale was still
    // there. Resuming the supplier purchase has to drop it.
    EXPECT_FALSE(session->customer().has_value());
    EXPECT_EQ(live(CartType::purchase).id, QStringLiteral("U2"));
}

// The three rows fail at different stages: the server's answer to the resume, the customer lookup,
// and the choice of a flow. Each must return false and show exactly one toast.
TEST_F(ResumeCartTest, RefusalsLeaveTheLiveCartsAndTheServerAlone)
{
    Json onlyId = Json::object();
    onlyId["customer"] = "c8";
    apiServer.on("GET", "/customers/detail/c8", ScriptedReply::json(404, R"({"result":"Customer not found"})"));
    apiServer.on("PUT", "/cart/resume/R", ScriptedReply::json(422, R"({"result":"Cart already resumed"})"));
    struct Row
    {
        const char *name;
        CartModel paused;
        QString toast;
        // 1 only where the server itself refuses. The other two rows must stop before the PUT, or
        // the server would count a cart as resumed that no flow received.
        int resumeCalls;
    };
    const QList<Row> rows = {
        {"refused by the server", cart("R", "Sales"), "Cart already resumed", 1},
        {"customer record missing", cart("M", "Sales", onlyId), "Customer not found", 0},
        {"a type without a flow", cart("X", "SalesReturn"), "A cart of type SalesReturn can't be resumed", 0},
    };
    // Taken once, ahead of the loop, so a change that slips through in one row also shows up in
    // the rows after it.
    const QList<CartModel> before = allCarts();
    const QString location = router->location();
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        toasts.clear();
        apiServer.clearRequests();
        EXPECT_FALSE(runTask(confirmResumeCart(row.paused, services())));
        EXPECT_EQ(toasts.messages(), QStringList({row.toast}));
        EXPECT_EQ(requestsTo("PUT", "/cart/resume/" + row.paused.id).size(), row.resumeCalls);
        EXPECT_TRUE(allCarts() == before);
        EXPECT_EQ(router->location(), location);
        EXPECT_FALSE(session->customer().has_value());
    }
}

TEST_F(ResumeCartTest, ResumeButtonAsksThenResumes)
{
    apiServer.on("GET", "/cart/s1", ScriptedReply::json(200, cartsReply(Json::array({pausedCart("W", "Sales")}), 1)));
    QWidget window;
    // The window is the parent and deletes the screen when the test ends, so the raw pointer needs
    // no delete.
    auto *screen = new PauseCartListingScreen(true, store, services(), &window);
    window.resize(1280, 720);
    screen->resize(1280, 720);
    window.show();
    // The list arrives asynchronously, so the row's button is looked up only once the grid is
    // showing.
    ASSERT_TRUE(waitUntil([&] { return screen->body()->state() == CartPauseListDatagridScreen::State::grid; }));
    auto *button = screen->findChild<ResumeCartDataGridButton *>(QStringLiteral("resumeCartButton"));
    ASSERT_NE(button, nullptr);

    // "No" closes without a call.
    QTest::mouseClick(button, Qt::LeftButton);
    CustomAlertDialog *dialog = button->dialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->findChild<QLabel *>(QStringLiteral("title"))->text(), QStringLiteral("Resume cart"));
    EXPECT_EQ(dialog->findChild<QLabel *>(QStringLiteral("message"))->text(),
              QStringLiteral("Are you sure you want to resume this cart ?"));
    EXPECT_EQ(dialog->findChild<QPushButton *>(QStringLiteral("closeButton")), nullptr);
    EXPECT_EQ(dialogButton(dialog, 0)->text(), QStringLiteral("No"));
    EXPECT_EQ(dialogButton(dialog, 1)->text(), QStringLiteral("Yes, Resume"));
    EXPECT_FALSE(saveScreenshot(dialog, QStringLiteral("paused_carts_resume_dialog")).isEmpty());
    // Only its buttons close it.
    QTest::keyClick(dialog, Qt::Key_Escape);
    // A plain QDialog closes on Escape, so this fails if the dialog falls back to the default
    // handling.
    EXPECT_TRUE(dialog->isVisible());
    {
        // The log names the cart, and holds nothing of what is in it.
        LogCapture log("default", LogCapture::EveryLine);
        // The capture starts after the dialog is open and ends with this block, so the exact
        // comparison covers just the lines this click logs.
        QTest::mouseClick(dialogButton(dialog, 0), Qt::LeftButton);
        EXPECT_EQ(log.lines(), QStringList({QStringLiteral("Cart not resumed: W")}));
    }
    // The next click reads button->dialog() at once, so the old dialog has to be gone first or the
    // test could pick it up again.
    ASSERT_TRUE(waitUntil([&] { return button->dialog() == nullptr; }));
    EXPECT_TRUE(requestsTo("PUT", "/cart/resume/W").isEmpty());

    // Refused by the server: a toast, the cart still listed, the live carts and the screen as they were.
    apiServer.on("PUT", "/cart/resume/W", ScriptedReply::json(422, R"({"result":"Cart belongs to another store"})"));
    const QList<CartModel> before = allCarts();
    const QString location = router->location();
    QTest::mouseClick(button, Qt::LeftButton);
    dialog = button->dialog();
    ASSERT_NE(dialog, nullptr);
    QTest::mouseClick(dialogButton(dialog, 1), Qt::LeftButton);
    // The toast marks the arrival of the refusal. Checking for unchanged carts any earlier would
    // pass before the server had answered.
    ASSERT_TRUE(waitUntil([&] { return !toasts.messages().isEmpty(); }));
    EXPECT_EQ(toasts.messages(), QStringList({"Cart belongs to another store"}));
    EXPECT_TRUE(allCarts() == before);
    EXPECT_EQ(router->location(), location);
    EXPECT_EQ(screen->body()->source()->shownIds(), QStringList({"W"}));
    // Still the one request from opening the screen: a refused resume doesn't reload the list.
    EXPECT_EQ(listRequests().size(), 1);

    acceptResume("W");
    QTest::mouseClick(button, Qt::LeftButton);
    dialog = button->dialog();
    ASSERT_NE(dialog, nullptr);
    QTest::mouseClick(dialogButton(dialog, 1), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return router->location() == QStringLiteral("/terminal/customer/guest"); }));
    // The request log isn't cleared in this test, so the count is the refused attempt plus the
    // accepted one.
    EXPECT_EQ(requestsTo("PUT", "/cart/resume/W").size(), 2);
    EXPECT_EQ(live(CartType::guest_sales).id, QStringLiteral("W"));
}

// Discarding uses the same PUT as resuming. The difference is on the terminal, where no live cart
// may change.
TEST_F(ResumeCartTest, CancelAsksThenDiscardsAndReloads)
{
    int listed = 0;
    apiServer.on("GET", "/cart/s1", [&](const RecordedRequest &) {
        ++listed;
        Json carts = Json::array({pausedCart("K", "Sales")});
        // The second listing returns L in place of K, so seeing L on screen proves that the reload
        // happened and that its reply was shown.
        if (listed > 1)
            carts = Json::array({pausedCart("L", "Sales")});
        return ScriptedReply::json(200, cartsReply(carts, 1));
    });
    ScriptedReply slowCancel = ScriptedReply::json(200, R"({"result":{"ok":true}})");
    // Keeps the reply outstanding long enough for the busy caption and the disabled "No" to be
    // checked right after the click.
    slowCancel.delay = 300ms;
    apiServer.on("PUT", "/cart/resume/K", slowCancel);
    const QList<CartModel> before = allCarts();

    QWidget window;
    auto *screen = new PauseCartListingScreen(true, store, services(), &window);
    window.resize(1280, 720);
    screen->resize(1280, 720);
    window.show();
    ASSERT_TRUE(waitUntil([&] { return screen->body()->state() == CartPauseListDatagridScreen::State::grid; }));
    auto *button = screen->findChild<CancelResumeCartButton *>(QStringLiteral("cancelResumeCartButton"));
    ASSERT_NE(button, nullptr);
    QTest::mouseClick(button, Qt::LeftButton);
    // A QPointer becomes null when the dialog is deleted, which lets the wait further down detect
    // its end; a raw pointer would dangle.
    QPointer<CustomAlertDialog> dialog = button->dialog();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->findChild<QLabel *>(QStringLiteral("title"))->text(), QStringLiteral("Cancel cart"));
    EXPECT_EQ(dialog->findChild<QLabel *>(QStringLiteral("message"))->text(),
              QStringLiteral("Are you sure you want to cancel this cart ?"));
    EXPECT_EQ(dialogButton(dialog, 0)->text(), QStringLiteral("No"));
    EXPECT_EQ(dialogButton(dialog, 1)->text(), QStringLiteral("Yes, Cancel"));

    QTest::mouseClick(dialogButton(dialog, 1), Qt::LeftButton);
    // Busy while the server answers.
    EXPECT_EQ(dialogButton(dialog, 1)->text(), QStringLiteral("Cancelling..."));
    EXPECT_FALSE(dialogButton(dialog, 0)->isEnabled());
    ASSERT_TRUE(waitUntil([&] { return dialog.isNull(); }));
    // The grid state alone could still be that of the first load, so the wait also requires the
    // second listing. The null test on body() covers polls made while the screen reloads.
    ASSERT_TRUE(waitUntil([&] {
        return listed == 2 && screen->body() && screen->body()->state() == CartPauseListDatagridScreen::State::grid;
    }));
    EXPECT_EQ(requestsTo("PUT", "/cart/resume/K").size(), 1);
    EXPECT_EQ(screen->body()->source()->shownIds(), QStringList({"L"}));
    EXPECT_TRUE(allCarts() == before);
    EXPECT_TRUE(toasts.messages().isEmpty());
}

TEST_F(ResumeCartTest, FailedCancelIsToastedAndKeepsTheQuestionOpen)
{
    apiServer.on("GET", "/cart/s1", ScriptedReply::json(200, cartsReply(Json::array({pausedCart("K", "Sales")}), 1)));
    apiServer.on("PUT", "/cart/resume/K", ScriptedReply::json(422, R"({"result":"Cart is locked"})"));
    QWidget window;
    auto *screen = new PauseCartListingScreen(true, store, services(), &window);
    window.resize(1280, 720);
    screen->resize(1280, 720);
    window.show();
    ASSERT_TRUE(waitUntil([&] { return screen->body()->state() == CartPauseListDatagridScreen::State::grid; }));
    auto *button = screen->findChild<CancelResumeCartButton *>(QStringLiteral("cancelResumeCartButton"));
    ASSERT_NE(button, nullptr);
    QTest::mouseClick(button, Qt::LeftButton);
    CustomAlertDialog *dialog = button->dialog();
    ASSERT_NE(dialog, nullptr);
    QTest::mouseClick(dialogButton(dialog, 1), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return !toasts.messages().isEmpty(); }));
    EXPECT_EQ(toasts.messages(), QStringList({"Cart is locked"}));
    // Unlike a successful cancel, a failed one leaves the dialog up with its caption and "No"
    // button usable again, so the user can retry or back out.
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialogButton(dialog, 1)->text(), QStringLiteral("Yes, Cancel"));
    EXPECT_TRUE(dialogButton(dialog, 0)->isEnabled());
    // One listing only: the reload belongs to a successful cancel.
    EXPECT_EQ(listRequests().size(), 1);
    // Shows that the dialog still responds after the failure and can be closed normally.
    QTest::mouseClick(dialogButton(dialog, 0), Qt::LeftButton);
    EXPECT_TRUE(waitUntil([&] { return button->dialog() == nullptr; }));
}

} // namespace
} // namespace pos::test::pausecart
