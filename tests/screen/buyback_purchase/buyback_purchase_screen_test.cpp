// The pledge screen against the recording backend and a loopback printer: the search and its suggestions, the
// pending buy-in product, the cart's lines with the pledge's quantity counter and serial chips, the total, the pause
// with its quotes and test labels, emptying, checkout and the route.

#include "screen/buyback_purchase/buyback_cart_item_counter.h"
#include "screen/buyback_purchase/buyback_purchase_home_screen.h"
#include "screen/buyback_purchase/buyback_purchase_routes.h"
#include "screen/purchase/purchase_fixture.h"

#include "custom_alert_dialog/custom_alert_dialog.h"
#include "platform/cloud_service.h"
#include "provider/authentication.h"
#include "route/app_router.h"
#include "route/route_paths.h"
#include "support/run_task.h"
#include "support/screenshot.h"
#include "widget/controls/search_text_controller.h"
#include "widget/controls/suggestion_field.h"
#include "widget/create_product_batch/create_product_batch.h"
#include "widget/session/session_guard.h"
#include "widget/tiles/cart_item_tile.h"
#include "widget/tiles/product_listing_item_tile.h"

#include <QLabel>
#include <QLineEdit>
#include <QTabBar>
#include <QTest>
#include <QToolButton>

using namespace pos;
using namespace pos::test;
using namespace pos::test::purchase;

namespace {

// Widgets dropped with deleteLater() stay in findChild() and findChildren() results until their
// deferred delete is delivered, and a plain processEvents() does not promise that. So the deletes
// are sent first, then the remaining events run to lay out and paint what replaced them. Call it
// after a cart change and before looking widgets up.
void settle()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
}

class BuybackPurchaseScreenTest : public PurchaseTest
{
protected:
    void SetUp() override
    {
        // The base fixture has to come first, since the customer is chosen on what it prepares.
        // The toasts are cleared last so that tests reading messages().last() or counting messages
        // see just their own.
        PurchaseTest::SetUp();
        chooseCustomer();
        toasts.clear();
    }

    // Pushes a new screen on the navigator and shows it, because isVisible() is false for any
    // widget whose window is not shown. The returned pointer is for use while the page stays on
    // the navigator; the tests never delete it. Cart lines or replies that the screen should find
    // on opening must be prepared before this call.
    BuyBackPurchaseHomeScreen *openScreen()
    {
        auto *screen = new BuyBackPurchaseHomeScreen(store, staff, terminal, context);
        navigator->pushPage(screen, paths::customerBuyback);
        navigator->show();
        QApplication::processEvents();
        return screen;
    }

    // Gives null both for an empty navigator and for a top page of another type, so it can be
    // polled in waitUntil() as well as asserted on.
    template<typename T>
    T *topPage() const
    {
        return navigator->pages().isEmpty() ? nullptr : qobject_cast<T *>(navigator->pages().last().widget.data());
    }

    // Scripts one page of results for the product search. A test may call it again to give the
    // next search another answer; the delay, zero by default, holds a reply back so that a later
    // one can overtake it.
    void serveProducts(const QList<Json> &products, std::chrono::milliseconds delay = {})
    {
        Json list = Json::array();
        for (const Json &product : products)
            list.push_back(product);
        ScriptedReply reply =
            ScriptedReply::json(200, resultReply({{"products", list}, {"page", 0}, {"itemsPerPage", 20}}));
        reply.delay = delay;
        apiServer.on("GET", "/products", reply);
    }

    // Reads the cart afresh on each call, so checks after a change see the new state. A test that
    // wants to alter the cart copies it first and commits the copy.
    const CartModel &pledge() const { return cart(CartType::buyback); }
};

TEST_F(BuybackPurchaseScreenTest, EachKeystrokeAsksForSuggestionsAndThePauseForOneProductSearch)
{
    serveProducts({productJson("p1")});
    // "AB" equals the typed "ab" but for its case, while "ab cable" is a suggestion in its own
    // right; the check on the merged list below depends on this pair.
    apiServer.on("GET", "/products/autocomplete",
                 ScriptedReply::json(200, resultReply(Json::array({{{"name", "AB"}}, {{"name", "ab cable"}}}))));
    BuyBackPurchaseHomeScreen *screen = openScreen();
    BuyBackPurchaseProductListingSection *listing = screen->productListing();
    EXPECT_EQ(listing->scannerListener(), nullptr) << "no scanner of its own";
    EXPECT_EQ(listing->findChild<QPushButton *>("addToCatalogue"), nullptr);
    EXPECT_TRUE(listing->findChild<QWidget *>("scanPrompt")->isVisible());

    listing->searchField()->setFocus();
    QTest::keyClick(listing->searchField(), Qt::Key_A);
    QTest::qWait(100);
    QTest::keyClick(listing->searchField(), Qt::Key_B);
    // By now 400 ms have gone since the first key and 300 ms since the second, and no product
    // search may have left yet. A shorter pause in the listing would make the next check fail.
    QTest::qWait(300);
    EXPECT_TRUE(requestsTo("/products").isEmpty()) << "still within the pause";
    ASSERT_TRUE(waitUntil([&] { return listing->products().size() == 1; }));
    // The list is filled already; the extra 200 ms give a second, unwanted search time to show up
    // before the requests are counted.
    QTest::qWait(200);
    ASSERT_EQ(requestsTo("/products").size(), 1);
    EXPECT_TRUE(requestsTo("/products").front().queryItems().contains({"query", "ab"}));
    EXPECT_EQ(requestsTo("/products/autocomplete").size(), 2) << "one a keystroke, without the pause";
    // Runs the suggestion task directly, without the field. "ab" goes in front of the served "AB"
    // and "ab cable", and "AB" falls out as its twin, which leaves two entries. It stands after
    // the count of two autocomplete requests because it asks the server once more.
    EXPECT_EQ(runTask(PurchaseListing::_getAutocompleteProduct("ab", "s1")), QStringList({"ab", "ab cable"}))
        << "the typed text first, its case-only twin dropped";

    // A tile opens the batch form of the pledge.
    int tiles = 0;
    // The dynamic_cast picks the tiles by their C++ type among all nested child widgets; each
    // match adds 1, so a single served product must give exactly 1.
    for (QWidget *child : listing->findChildren<QWidget *>())
        tiles += dynamic_cast<ProductListingItemTile *>(child) != nullptr;
    EXPECT_EQ(tiles, 1);
    listing->tapProduct(listing->products().front());
    auto *form = topPage<CreateProductBatch>();
    ASSERT_NE(form, nullptr);
    // The form has to carry the buyback cart type, or the batch would be meant for another cart,
    // and it must be a purchase rather than an enquiry.
    EXPECT_EQ(form->cartType(), CartType::buyback);
    EXPECT_FALSE(form->isEnquiry());
}

// Without a scanner of its own, Enter in the field is always the person's: it searches at once.
TEST_F(BuybackPurchaseScreenTest, EnterInTheFieldOfAListingWithoutAScannerSearchesAtOnce)
{
    serveProducts({productJson("p1")});
    apiServer.on("GET", "/products/autocomplete", ScriptedReply::json(200, resultReply(Json::array())));
    BuyBackPurchaseHomeScreen *screen = openScreen();
    BuyBackPurchaseProductListingSection *listing = screen->productListing();
    ASSERT_EQ(listing->scannerListener(), nullptr);
    listing->searchField()->setFocus();
    // Return follows the text with no wait between them, so the one request must carry the whole
    // "ab" and not a part of it.
    QTest::keyClicks(listing->searchField(), "ab");
    QTest::keyClick(listing->searchField(), Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return listing->products().size() == 1; }));
    EXPECT_EQ(requestsTo("/products").size(), 1);
    EXPECT_TRUE(requestsTo("/products").front().queryItems().contains({"query", "ab"}));
}

TEST_F(BuybackPurchaseScreenTest, ALateOlderReplyChangesNothingAndAStockDisabledProductOpensNothing)
{
    using namespace std::chrono_literals;
    BuyBackPurchaseHomeScreen *screen = openScreen();
    BuyBackPurchaseProductListingSection *listing = screen->productListing();
    serveProducts({productJson("slow")}, 300ms);
    screen->searchText()->setText("a");
    // The 50 ms let the search for "a" reach the server while it still answers with "slow", held
    // back for 300 ms. The search for "ab" then gets "fast" without delay and would normally be
    // answered first. Both requests are expected although the texts are only 50 ms apart, so a
    // text set through the controller must not be merged with the next one.
    QTest::qWait(50);
    serveProducts({productJson("fast")});
    screen->searchText()->setText("ab");
    // Both replies have been handled once both searches were asked and every call's client has gone (each goes once
    // its reply is read), whichever came first.
    ASSERT_TRUE(waitUntil([&] { return requestsTo("/products").size() == 2 && cloud::openCallManagers() == 0; }));
    ASSERT_EQ(listing->products().size(), 1);
    // The older reply has been read by now, so "fast" still being listed shows that it was dropped
    // and not merely late.
    EXPECT_EQ(listing->products().front().id, "fast");

    Json disabled = productJson("p0");
    disabled["enableStock"] = false;
    listing->tapProduct(ProductModel::fromJson(disabled));
    EXPECT_EQ(toasts.messages().last(), "Stock disabled item can't be purchased");
    // The one page is the pledge screen itself: the refused tap pushed no batch form over it.
    EXPECT_EQ(navigator->pages().size(), 1);
}

TEST_F(BuybackPurchaseScreenTest, APendingBuyInProductOpensThePledgeBatchFormOnce)
{
    // The product is left pending before the screen exists, so it is the opening of the screen
    // that must pick it up.
    cartBloc->changeProductBuyInEnquire()(ProductModel::fromJson(productJson("p7")));
    openScreen();
    ASSERT_TRUE(waitUntil([&] { return topPage<CreateProductBatch>() != nullptr; }));
    EXPECT_EQ(topPage<CreateProductBatch>()->product().id, "p7");
    EXPECT_EQ(topPage<CreateProductBatch>()->cartType(), CartType::buyback);
    // The pending value is used up when the form opens; if it stayed, the same product could open
    // a form again.
    EXPECT_FALSE(cartBloc->productBuyInEnquire().value().has_value());
    navigator->pop();
    QApplication::processEvents();
    // A product that becomes pending after the first one was handled must not open another form on
    // the same screen. The 50 ms give a wrong form time to appear; the page count of 1 is the
    // pledge screen alone.
    cartBloc->changeProductBuyInEnquire()(ProductModel::fromJson(productJson("p8")));
    QTest::qWait(50);
    EXPECT_EQ(navigator->pages().size(), 1);
}

TEST_F(BuybackPurchaseScreenTest, LinesChangeByPlusMinusChipsAndTheEditQuantityDialog)
{
    putLine(CartType::buyback, productJson("p1"), batchJson("b1", "p1", 50, 0), 2);
    Json phone = productJson("p2", true);
    Json gradeA = batchJson("b2", "p2", 120, 0);
    gradeA["name"] = "Grade A";
    // The serial line is put with quantity 0 and three serials. Its quantity has to follow the
    // serials, which shows below as 2 once one of the three is deleted.
    putLine(CartType::buyback, phone, gradeA, 0, {"S1", "S2", "S3"});
    BuyBackPurchaseHomeScreen *screen = openScreen();
    BuyBackPurchaseBillingSection *billing = screen->billingSection();
    // The section hands out a more general type, and static_cast does not check it: this holds
    // only while the pledge's billing section builds a PurchaseCartView.
    auto *cartView = static_cast<PurchaseCartView *>(billing->cartView());
    // Lines are keyed by product id, "#" and batch id. The same keys index the cart's items, mark
    // the tiles and appear in the posted cart.
    const QString plain = "p1#b1";
    const QString serial = "p2#b2";
    settle();

    // The counter: "Edit Quantity" sets the quantity (5 on 2 is 5); 0 and an empty entry are refused.
    BuybackCartItemCounter *counter = screen->findChild<BuybackCartItemCounter *>();
    ASSERT_NE(counter, nullptr);
    EXPECT_EQ(counter->text(), "2");
    EXPECT_TRUE(counter->isReadOnly());
    // A copy taken while the quantity is 2. Each case below passes this same copy, so the later
    // ones hand in an old quantity while the cart already holds 5.
    const CartItemModel line = pledge().items.value(plain);
    // One entry with its outcome: "closes" is the value update() must return, "quantity" what the
    // cart must hold afterwards. An empty "toast" means only that no success message may appear.
    struct Case
    {
        QString entry;
        bool closes;
        double quantity;
        QString toast;
    };
    // The order matters: "5" changes the cart and the other three expect that 5 untouched. "0" and
    // the empty entry are refused with a message yet return true, while "1.5" returns false and
    // changes nothing.
    for (const Case &c : {Case{"5", true, 5, "Item added to cart."},
                          Case{"0", true, 5, "Please provide the quantity greater than zero"},
                          Case{"", true, 5, "Please provide input"}, Case{"1.5", false, 5, ""}}) {
        toasts.clear();
        EXPECT_EQ(BuybackCartItemCounter::update(line, *cartBloc, c.entry), c.closes) << c.entry.toStdString();
        EXPECT_EQ(pledge().items.value(plain).quantity.toDouble(), c.quantity) << c.entry.toStdString();
        if (c.toast.isEmpty())
            EXPECT_FALSE(toasts.messages().contains("Item added to cart.")) << c.entry.toStdString();
        else
            EXPECT_TRUE(toasts.messages().contains(c.toast)) << c.entry.toStdString();
    }
    settle();
    // The quantity change may have replaced the line widgets, so the earlier pointer must not be
    // used again. The counter is found by its text "5", because the serial line has a counter too.
    counter = nullptr;
    for (BuybackCartItemCounter *shown : screen->findChildren<BuybackCartItemCounter *>())
        if (shown->text() == "5")
            counter = shown;
    ASSERT_NE(counter, nullptr);
    counter->tap();
    ASSERT_NE(counter->dialog(), nullptr);
    QLineEdit *input = counter->dialog()->findChild<QLineEdit *>("quantityInput");
    ASSERT_NE(input, nullptr);
    EXPECT_EQ(input->text(), "5");
    // The field opens filled with 5; without selecting it first, typing 3 would add to the old
    // number instead of replacing it.
    input->selectAll();
    QTest::keyClicks(input, "3");
    QTest::mouseClick(buttonNamed(counter->dialog(), "Update"), Qt::LeftButton);
    EXPECT_EQ(pledge().items.value(plain).quantity.toDouble(), 3);

    // Serial lines refuse plus, minus and the counter; a chip deleted of three leaves two, in order.
    toasts.clear();
    // Plus, minus and the tap on the counter further down are each refused with the same message,
    // which makes the three counted below. The toasts are cleared just before so that nothing else
    // adds to that count.
    cartView->increment(pledge().items.value(serial));
    cartView->decrement(pledge().items.value(serial));
    settle();
    BuybackCartItemCounter *serialCounter = nullptr;
    // Both lines have a counter, so the serial one is reached through the tile whose "lineKey"
    // property matches.
    for (CartItemTile *tile : screen->findChildren<CartItemTile *>())
        if (tile->property("lineKey").toString() == serial)
            serialCounter = tile->findChild<BuybackCartItemCounter *>();
    ASSERT_NE(serialCounter, nullptr);
    serialCounter->tap();
    EXPECT_EQ(serialCounter->dialog(), nullptr);
    EXPECT_EQ(toasts.messages().count("Add / Remove each IMEI / Serial Number from below !"), 3);
    QList<QToolButton *> crosses = screen->findChildren<QToolButton *>("deleteSerial");
    ASSERT_EQ(crosses.size(), 3);
    // Index 1 of the three crosses belongs to S2, so S1 and S3 remain in their old order and the
    // quantity drops from 3 to 2.
    QTest::mouseClick(crosses.at(1), Qt::LeftButton);
    EXPECT_EQ(pledge().items.value(serial).sn, QStringList({"S1", "S3"}));
    EXPECT_EQ(pledge().items.value(serial).quantity.toDouble(), 2);

    // 3 × 50 + 2 × 120 at the pledge's buyback prices.
    EXPECT_EQ(billing->totalText(), "£390.00");
    cartView->askToRemove(pledge().items.value(serial));
    ASSERT_NE(cartView->removeDialog(), nullptr);
    EXPECT_NE(cartView->removeDialog()->findChild<QLabel *>("title"), nullptr);
    // The dialog names the line by its batch name in capitals: "Grade A" becomes "GRADE A".
    EXPECT_EQ(cartView->removeDialog()->findChild<QLabel *>("title")->text(), "Remove GRADE A");
    QTest::mouseClick(buttonNamed(cartView->removeDialog(), "Remove"), Qt::LeftButton);
    EXPECT_FALSE(pledge().items.contains(serial));

    // Minus on 1 removes the line; the empty cart shows its placeholder.
    EXPECT_TRUE(BuybackCartItemCounter::update(pledge().items.value(plain), *cartBloc, "1"));
    // The quantity was 3 and has just been set to 1, so one minus reaches zero. The line is read
    // from the cart again because a copy made earlier would still carry the old quantity.
    cartView->decrement(pledge().items.value(plain));
    EXPECT_TRUE(pledge().items.isEmpty());
    settle();
    EXPECT_TRUE(screen->findChild<EmptyCart *>()->isVisible());
}

TEST_F(BuybackPurchaseScreenTest, TheTotalAloneShowsThePledgeAtItsBuybackPrices)
{
    // The total comes from the third batch argument alone: 2 × 50 + 1 × 120 = 220. The last
    // argument, 20, must leave no trace in it.
    putLine(CartType::buyback, productJson("p1"), batchJson("b1", "p1", 50, 20), 2);
    putLine(CartType::buyback, productJson("p2"), batchJson("b2", "p2", 120, 20), 1);
    BuyBackPurchaseHomeScreen *screen = openScreen();
    BuyBackPurchaseBillingSection *billing = screen->billingSection();
    QApplication::processEvents();
    EXPECT_EQ(billing->totalText(), "£220.00");
    EXPECT_EQ(billing->findChild<QLabel *>("totalLabel")->text(), "TOTAL");
    // The subtotal and VAT labels still exist in the section and are only hidden; were they
    // removed, findChild() would give null and these lines would crash instead of failing.
    EXPECT_FALSE(billing->findChild<QLabel *>("subtotalLabel")->isVisible());
    EXPECT_FALSE(billing->findChild<QLabel *>("vatAmount")->isVisible());
    EXPECT_TRUE(billing->findChild<QLabel *>("totalAmount")->isVisible());

    // The customer tab hides the total and the actions; the cart tab shows them again.
    EXPECT_EQ(billing->tabs()->tabText(0), "Cart");
    EXPECT_EQ(billing->tabs()->tabText(1), "Customer");
    billing->tabs()->setCurrentIndex(1);
    QApplication::processEvents();
    EXPECT_FALSE(billing->totals()->isVisible());
    auto *card = static_cast<PurchasePartyCard *>(billing->partyView());
    EXPECT_EQ(card->shownName(), session->customer()->name);
    EXPECT_NE(card->findChild<QWidget *>("customerQuickInsights"), nullptr);
    billing->tabs()->setCurrentIndex(0);
    QApplication::processEvents();
    EXPECT_TRUE(billing->totals()->isVisible());
}

TEST_F(BuybackPurchaseScreenTest, EmptyingKeepsTheCustomerAndCheckoutNeedsALine)
{
    BuyBackPurchaseHomeScreen *screen = openScreen();
    BuyBackPurchaseBillingSection *billing = screen->billingSection();
    // Both actions check for lines before anything else happens: checkout gives its message, and
    // pausing gives another and opens no dialog.
    billing->checkout();
    EXPECT_TRUE(toasts.messages().contains("Please add item to the cart"));
    billing->suspend();
    EXPECT_EQ(toasts.messages().last(), "Your cart is empty");
    EXPECT_EQ(billing->pauseDialog(), nullptr);

    CartModel withCustomer = pledge();
    withCustomer.customer = QStringLiteral("c1");
    withCustomer.reference = QStringLiteral("R-7");
    // The customer and reference are committed before the line is added, so the cart to be emptied
    // holds all three and the checks can tell what goes from what stays.
    cartBloc->commitCartUpdate(withCustomer, CartType::buyback);
    putLine(CartType::buyback, productJson("p1"), batchJson("b1", "p1", 10, 0), 1);
    billing->clearCart();
    ASSERT_NE(billing->clearDialog(), nullptr);
    QTest::mouseClick(buttonNamed(billing->clearDialog(), "Yes, Clear cart"), Qt::LeftButton);
    // Only the lines go. The customer, the reference and the cart's type survive, and the session
    // keeps its customer, so the pledge can go on for the same person.
    EXPECT_TRUE(pledge().items.isEmpty());
    EXPECT_EQ(pledge().customer, "c1");
    EXPECT_EQ(pledge().reference, "R-7");
    EXPECT_EQ(pledge().type, "BuyBackPurchase");
    EXPECT_TRUE(session->customer().has_value());

    putLine(CartType::buyback, productJson("p1"), batchJson("b1", "p1", 10, 0), 1);
    billing->checkout();
    // Two pages are the pledge screen and the payment screen pushed over it; with the cart empty,
    // checkout gave only a message.
    ASSERT_EQ(navigator->pages().size(), 2);
    EXPECT_EQ(navigator->pages().last().widget->objectName(), "cartPaymentScreen");
}

TEST_F(BuybackPurchaseScreenTest, PauseParksTheCartPrintsTwoQuotesAndClearsTheCustomerAndARefusalKeepsBoth)
{
    Json phone = productJson("p2", true);
    Json gradeA = batchJson("b2", "p2", 240, 0);
    gradeA["name"] = "Phone X Grade A";
    putLine(CartType::buyback, phone, gradeA, 0, {"IMEI-350001", "IMEI-350002"});
    BuyBackPurchaseHomeScreen *screen = openScreen();
    BuyBackPurchaseBillingSection *billing = screen->billingSection();
    settle();
    EXPECT_FALSE(saveScreenshot(navigator.get(), "buyback_pledge_screen_serial_line").isEmpty());

    // The refusal comes first, with the cart filled: lines and customer must survive it, so that
    // the second pause can send the same cart again.
    apiServer.on("POST", "/cart/pause", ScriptedReply::json(422, R"({"result":"Pause refused"})"));
    billing->suspend();
    ASSERT_NE(billing->pauseDialog(), nullptr);
    ASSERT_NE(billing->pauseDialog()->findChild<QPushButton *>("pauseAndPrintQuote"), nullptr);
    EXPECT_EQ(billing->pauseDialog()->findChild<QPushButton *>("pauseAndPrintQuote")->text(), "Pause && Print quote")
        << "the & shown, not taken for a shortcut mark";
    EXPECT_NE(buttonNamed(billing->pauseDialog(), "Test Label"), nullptr);
    EXPECT_FALSE(saveScreenshot(billing->pauseDialog(), "buyback_pause_dialog").isEmpty());
    QTest::mouseClick(billing->pauseDialog()->findChild<QPushButton *>("pauseAndPrintQuote"), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return toasts.messages().contains("Pause refused"); }));
    EXPECT_EQ(pledge().items.size(), 1);
    EXPECT_TRUE(session->customer().has_value());
    // Polled, because the dialog may close a little after the message appears. It closes on a
    // refusal too, and no quote may have gone to the printer.
    EXPECT_TRUE(waitUntil([&] { return billing->pauseDialog() == nullptr; }));
    EXPECT_TRUE(printer->connections().isEmpty());

    apiServer.on("POST", "/cart/pause", ScriptedReply::json(200, resultReply(Json::object())));
    billing->suspend();
    QTest::mouseClick(billing->pauseDialog()->findChild<QPushButton *>("pauseAndPrintQuote"), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return toasts.messages().contains("Cart succesfully supended"); }));
    // One request was refused and one accepted, so last() is the accepted cart.
    ASSERT_EQ(requestsTo("/cart/pause").size(), 2);
    const Json posted = Json::parse(requestsTo("/cart/pause").last().body.toStdString());
    EXPECT_EQ(posted["type"], "BuyBackPurchase");
    EXPECT_EQ(posted["items"]["p2#b2"]["sn"], Json::array({"IMEI-350001", "IMEI-350002"}));
    // Both quotes travel in a single printer connection, which is why the text is counted twice
    // within the first job rather than once in two jobs.
    ASSERT_TRUE(printer->waitForConnections(1));
    EXPECT_EQ(printer->connections().front().count("THIS IS JUST A QUOTE"), 2);
    EXPECT_TRUE(printer->connections().front().contains("IMEI-350001"));
    EXPECT_TRUE(pledge().items.isEmpty());
    EXPECT_EQ(pledge().type, "BuyBackPurchase");
    // Passes for a customer that is unset as well as for one that is an empty string; only a
    // customer id left behind fails.
    EXPECT_FALSE(pledge().customer.has_value() && !pledge().customer->isEmpty());
    EXPECT_FALSE(session->customer().has_value());
}

TEST_F(BuybackPurchaseScreenTest, TestLabelSendsOneJobPerUnitOrNothingWithTheReason)
{
    putLine(CartType::buyback, productJson("p1", false, "^XA^FDONE^FS^XZ"), batchJson("b1", "p1", 10, 0), 3);
    BuyBackPurchaseHomeScreen *screen = openScreen();
    BuyBackPurchaseBillingSection *billing = screen->billingSection();

    // Not a ZPL printer: nothing.
    terminal.labelPrinterDeviceCommand = QStringLiteral("esc");
    // The screen is already open, so the changed printer command has to reach it through the
    // session, from which the label action must take the current terminal.
    session->updateTerminal(terminal);
    billing->suspend();
    ASSERT_NE(billing->pauseDialog(), nullptr);
    QTest::mouseClick(buttonNamed(billing->pauseDialog(), "Test Label"), Qt::LeftButton);
    EXPECT_EQ(toasts.messages().last(), "Only ZPL print command is supported for test label printing !");

    terminal.labelPrinterDeviceCommand = QStringLiteral("zpl");
    session->updateTerminal(terminal);
    // The refusal left the dialog open, so the same dialog is used again without a new pause. A
    // quantity of 3 must now give three connections.
    QTest::mouseClick(buttonNamed(billing->pauseDialog(), "Test Label"), Qt::LeftButton);
    ASSERT_TRUE(printer->waitForConnections(3));
    // Time for a fourth job to arrive, which the exact comparison with three equal jobs would then
    // catch.
    QTest::qWait(100);
    EXPECT_EQ(printer->connections(), QList<QByteArray>(3, "^XA^FDONE^FS^XZ")) << "three jobs of one label each";
    EXPECT_NE(billing->pauseDialog(), nullptr) << "the dialog stays open";

    // A line without label code: nothing at all, not even for the other line.
    putLine(CartType::buyback, productJson("p3", false, ""), batchJson("b3", "p3", 10, 0), 1);
    // The dialog from the earlier pause is still open and is closed without an answer, so that
    // pausing again starts with a new one for the cart of two lines.
    billing->pauseDialog()->closeWithoutValue();
    billing->suspend();
    billing->testLabel();
    EXPECT_EQ(toasts.messages().last(), "No test label code is present for Handset p3 !");
    QTest::qWait(100);
    // Still the three jobs from before: the first line could be printed, but the label codes of
    // all lines must be checked before any job is sent.
    EXPECT_EQ(printer->connections().size(), 3);
}

TEST_F(BuybackPurchaseScreenTest, TheRouteOpensThePledgeScreenForTheSessionsStaffMember)
{
    // The fixture's session holds a store, a terminal and a logged-in staff member: the pledge screen is made.
    ASSERT_TRUE(session->staff().has_value());
    AppRouter router({}, [](const QString &) { return std::optional<QString>(); });
    addBuybackPurchaseRoutes(router, context);
    // The page goes to no navigator here, so the test owns it and the unique_ptr deletes it at the
    // end.
    std::unique_ptr<QWidget> page(router.makeScreen(paths::customerBuyback));
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(qobject_cast<SessionWaitPage *>(page.get()), nullptr) << "nothing to wait for";
    EXPECT_NE(qobject_cast<BuyBackPurchaseHomeScreen *>(page.get()), nullptr);
}

TEST_F(BuybackPurchaseScreenTest, TheRouteWaitsOnTheBusyPageWhileNoStaffMemberIsLoggedIn)
{
    // The staff member logs out on the terminal: the pledge screen cannot be made for anyone.
    write(QStringLiteral("Terminal/t1"), terminalDocument({{"inUseBy", ""}}));
    ASSERT_TRUE(waitUntil([&] { return !session->staff().has_value(); }));
    // Store and terminal must still be there, so that the missing staff member is the one reason
    // left for the busy page.
    ASSERT_TRUE(session->store().has_value());
    ASSERT_TRUE(session->terminal().has_value());
    AppRouter router({}, [](const QString &) { return std::optional<QString>(); });
    addBuybackPurchaseRoutes(router, context);
    std::unique_ptr<QWidget> page(router.makeScreen(paths::customerBuyback));
    auto *waiting = qobject_cast<SessionWaitPage *>(page.get());
    ASSERT_NE(waiting, nullptr) << "the busy page while no staff member is logged in";
    QApplication::processEvents();
    EXPECT_EQ(waiting->screen(), nullptr);
    // Looks through the whole page, so a pledge screen built early and kept hidden would be found
    // as well.
    EXPECT_EQ(page->findChild<BuyBackPurchaseHomeScreen *>(), nullptr);

    // A login on the terminal replaces the busy page by the pledge screen.
    write(QStringLiteral("Terminal/t1"), terminalDocument());
    ASSERT_TRUE(waitUntil([&] { return waiting->screen() != nullptr; }));
    EXPECT_NE(qobject_cast<BuyBackPurchaseHomeScreen *>(waiting->screen()), nullptr);
}

} // namespace
