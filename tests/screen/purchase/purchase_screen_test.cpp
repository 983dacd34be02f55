// The buying screens against the recording backend and a loopback printer: the listing's search, suggestions,
// taps, scans and "Buy In"; the cart's lines, serial chips and figures; the pause dialog with its quote and test
// labels; the party card; and the route rule without a supplier.

#include "screen/product/product_routes.h"
#include "screen/purchase/purchase_fixture.h"
#include "screen/purchase/purchase_home_screen.h"
#include "screen/purchase/purchase_routes.h"
#include "screen/purchase_from_customer/purchase_from_customer_home_screen.h"
#include "support/test_pages.h"

#include "custom_alert_dialog/custom_alert_dialog.h"
#include "model/model_fixture.h"
#include "provider/authentication.h"
#include "route/app_router.h"
#include "route/route_paths.h"
#include "screen/payment/cart_pay.h"
#include "screen/payment/cart_payment_bloc.h"
#include "screen/payment/show_print_dialog.h"
#include "support/run_task.h"
#include "support/screenshot.h"
#include "widget/barcode_keyboard_listener.h"
#include "widget/controls/bottom_sheet.h"
#include "widget/controls/search_text_controller.h"
#include "widget/controls/suggestion_field.h"
#include "widget/create_product_batch/create_product_batch.h"
#include "widget/edit_product_batch/edit_product_batch.h"
#include "widget/tiles/cart_item_counter_text_field_widget.h"
#include "widget/tiles/cart_item_tile.h"
#include "widget/tiles/product_listing_item_tile.h"

#include <QAbstractButton>
#include <QDateTime>
#include <QLabel>
#include <QLayout>
#include <QPointer>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTabBar>
#include <QTest>
#include <QToolButton>

using namespace pos;
using namespace pos::test;
using namespace pos::test::purchase;

namespace {

// The loop's turn after a cart change: the views' replaced rows are gone.
void settle()
{
    // Deferred deletions are sent explicitly because processEvents() alone does not deliver them
    // here. Without this, findChildren() would still count the rows that were just replaced.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
}

// Adds a chosen supplier to the shared fixture, plus shortcuts to the parts of the supplier flow's
// screen. The tests drive the screen through real key and mouse events or through its methods, and
// check the cart, the requests, the toasts and the page stack.
class PurchaseScreenTest : public PurchaseTest
{
protected:
    void SetUp() override
    {
        PurchaseTest::SetUp();
        chooseSupplier();
        // Cleared once more after choosing the supplier, because several tests compare the
        // complete list of toasts.
        toasts.clear();
    }

    // The screen is handed to the navigator as a page, so the pointer is borrowed. The loop is
    // turned once so that work the screen puts off until after it is shown has run before the test
    // looks.
    PurchaseHomeScreen *openScreen()
    {
        auto *screen = new PurchaseHomeScreen(store, staff, terminal, context);
        navigator->pushPage(screen, paths::supplierCreatePurchase);
        navigator->show();
        QApplication::processEvents();
        return screen;
    }

    // The cast is unchecked, so it relies on the screen's billing part being a
    // PurchaseBillingView.
    PurchaseBillingView *billing(PurchaseScreenView *screen) const
    {
        return static_cast<PurchaseBillingView *>(screen->billing());
    }

    // Null stands both for an empty stack and for a top page of another type, so a test can poll
    // this until the expected page arrives.
    template<typename T>
    T *topPage() const
    {
        return navigator->pages().isEmpty() ? nullptr : qobject_cast<T *>(navigator->pages().last().widget.data());
    }

    // Registering the path again replaces the earlier reply, which is how a test changes the
    // backend's answer between two searches.
    void serveProducts(const QList<Json> &products)
    {
        Json list = Json::array();
        for (const Json &product : products)
            list.push_back(product);
        apiServer.on("GET", "/products",
                     ScriptedReply::json(200, resultReply({{"products", list}, {"page", 0}, {"itemsPerPage", 20}})));
    }
};

TEST_F(PurchaseScreenTest, TypingAsksForTheProductsOnceAfterThePauseAndTheSuggestionsLeaveOutTheTypedName)
{
    serveProducts({productJson("p1")});
    PurchaseHomeScreen *screen = openScreen();
    PurchaseListing *listing = screen->productListing();
    EXPECT_FALSE(listing->isSearchOn());
    EXPECT_TRUE(listing->findChild<QWidget *>("scanPrompt")->isVisible());
    EXPECT_EQ(listing->findChild<QLabel *>("scanYourProduct")->text(), "Scan your product");
    EXPECT_NE(listing->findChild<QPushButton *>("addToCatalogue"), nullptr);

    // One character every 100 ms: one query, 500 ms after the last.
    listing->searchField()->setFocus();
    QTest::keyClick(listing->searchField(), Qt::Key_A);
    QTest::qWait(100);
    QTest::keyClick(listing->searchField(), Qt::Key_B);
    QTest::qWait(400);
    // By now about 500 ms have passed since A but only 400 since B. A pause counted from the first
    // key would be ending here, while one restarted by each key still has 100 ms to go.
    EXPECT_TRUE(requestsTo("/products").isEmpty()) << "still within the pause";
    ASSERT_TRUE(waitUntil([&] { return listing->products().size() == 1; }));
    // Leaves time for a surplus second query to show up before the requests are counted.
    QTest::qWait(200);
    settle();
    const QList<RecordedRequest> queries = requestsTo("/products");
    ASSERT_EQ(queries.size(), 1);
    EXPECT_TRUE(queries.front().queryItems().contains({"query", "ab"}));
    EXPECT_TRUE(queries.front().queryItems().contains({"store", "s1"}));
    EXPECT_TRUE(listing->isSearchOn());
    int tiles = 0;
    // Tiles are counted with dynamic_cast over all child widgets, which goes by the C++ type and
    // does not depend on the tile having a meta-object of its own.
    for (QWidget *child : listing->findChildren<QWidget *>())
        tiles += dynamic_cast<ProductListingItemTile *>(child) != nullptr;
    EXPECT_EQ(tiles, 1);

    // Emptied and paused again: the prompt is back.
    listing->searchField()->selectAll();
    QTest::keyClick(listing->searchField(), Qt::Key_Backspace);
    ASSERT_TRUE(waitUntil([&] { return !listing->isSearchOn(); }));
    QApplication::processEvents();
    EXPECT_TRUE(listing->findChild<QWidget *>("scanPrompt")->isVisible());

    apiServer.on("GET", "/products/autocomplete",
                 ScriptedReply::json(200, resultReply(Json::array({{{"name", "AB"}}, {{"name", "ab cable"}}}))));
    // The typed text leads the list. The reply's "AB" is dropped because it equals "ab" apart from
    // case, so only "ab cable" is added.
    EXPECT_EQ(runTask(PurchaseListing::_getAutocompleteProduct("ab", "s1")), QStringList({"ab", "ab cable"}));
    apiServer.on("GET", "/products/autocomplete", ScriptedReply::json(500, R"({"message":"down"})"));
    // A failed lookup is not passed on to the caller: the typed text remains as the single
    // suggestion. Empty text, below, yields nothing, not even itself.
    EXPECT_EQ(runTask(PurchaseListing::_getAutocompleteProduct("ab", "s1")), QStringList({"ab"}));
    EXPECT_TRUE(runTask(PurchaseListing::_getAutocompleteProduct("", "s1")).isEmpty());
}

TEST_F(PurchaseScreenTest, EnterInTheFieldSearchesAtOnceAndAScannersEnterLeavesTheSearchAlone)
{
    serveProducts({productJson("p1")});
    apiServer.on("GET", "/products/autocomplete",
                 ScriptedReply::json(200, resultReply(Json::array({{{"name", "AB"}}, {{"name", "ab cable"}}}))));
    PurchaseHomeScreen *screen = openScreen();
    PurchaseListing *listing = screen->productListing();
    listing->searchField()->setFocus();
    QTest::keyClicks(listing->searchField(), "ab");
    // A person's Enter, after a pause longer than a scanner's: before the search's own pause is over.
    QTest::qWait(250);
    QTest::keyClick(listing->searchField(), Qt::Key_Return);
    // The 200 ms limit carries the test: 250 ms have passed since the last key, so the 500 ms
    // pause would end some 250 ms from now. A search that starts sooner can only come from Enter.
    ASSERT_TRUE(waitUntil([&] { return screen->searchText()->text() == "ab"; }, std::chrono::milliseconds(200)));
    ASSERT_TRUE(waitUntil([&] { return listing->products().size() == 1; }));
    // Enter takes the place of the search that was waiting for its pause; it does not add a second
    // request.
    EXPECT_EQ(requestsTo("/products").size(), 1);
    EXPECT_TRUE(listing->isSearchOn());

    // A scanner's code and Enter: the field's own text goes, the search and its products stay.
    QApplication::processEvents();
    // keyClicks() sends the characters without a delay and Enter follows at once, and this speed
    // marks the input as a scan. The request to the scan path shows that the code was not taken as
    // search text.
    QTest::keyClicks(listing->searchField(), "X9");
    QTest::keyClick(listing->searchField(), Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return !requestsTo("/products/scan/s1/X9").isEmpty(); }));
    settle();
    EXPECT_EQ(screen->searchText()->text(), "ab");
    EXPECT_EQ(listing->products().size(), 1);
    EXPECT_EQ(listing->searchField()->text(), "");
}

TEST_F(PurchaseScreenTest, OnlyTheNewestProductReplyIsShownAndAFailureIsToasted)
{
    // Registers the real add-product page, so that the "no product found" button at the end of the
    // test has something to open.
    providePageForTest(context, pages::addProductScreen, addProductScreenFactory(context));
    PurchaseHomeScreen *screen = openScreen();
    PurchaseListing *listing = screen->productListing();
    using namespace std::chrono_literals;
    Json list = Json::array({productJson("slow")});
    ScriptedReply slow = ScriptedReply::json(200, resultReply({{"products", list}, {"page", 0}, {"itemsPerPage", 20}}));
    slow.delay = 300ms;
    apiServer.on("GET", "/products", slow);
    screen->searchText()->setText("a");
    // Gives the first search time to reach the server and pick up the slow reply before the next
    // line replaces it.
    QTest::qWait(50);
    serveProducts({productJson("fast"), productJson("fast2")});
    screen->searchText()->setText("ab");
    // The second reply arrives soon after 50 ms and the delayed one at about 300 ms. Waiting until
    // about 550 ms makes sure both have come in, so the check would notice the older one
    // overwriting the newer.
    QTest::qWait(500);
    ASSERT_EQ(listing->products().size(), 2) << "the older, slower reply is dropped";
    EXPECT_EQ(listing->products().front().id, "fast");

    apiServer.on("GET", "/products", ScriptedReply::json(422, R"({"result":"Store closed"})"));
    screen->searchText()->setText("abc");
    // Nothing has turned the event loop since setText(), so the old products must be cleared in
    // that very call and not when the next reply arrives.
    EXPECT_TRUE(listing->products().isEmpty()) << "nothing of the last search stays while the new one is asked";
    // The product list is empty at once, but its tiles are removed by deferred deletion, which has
    // to be delivered before they are counted.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    int tiles = 0;
    for (QWidget *child : listing->findChildren<QWidget *>())
        tiles += dynamic_cast<ProductListingItemTile *>(child) != nullptr;
    EXPECT_EQ(tiles, 0);
    // The toast's text is the "result" of the backend's 422 reply.
    ASSERT_TRUE(waitUntil([&] { return toasts.messages().contains("Store closed"); }));
    EXPECT_TRUE(listing->products().isEmpty());

    serveProducts({});
    screen->searchText()->setText("zz");
    // A successful but empty reply brings up this button, and pressing it puts the add-product
    // page on top of the buying screen.
    ASSERT_TRUE(waitUntil([&] { return listing->findChild<QPushButton *>("noProductFound") != nullptr; }));
    QTest::mouseClick(listing->findChild<QPushButton *>("noProductFound"), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return navigator->pages().size() == 2; }));
    EXPECT_EQ(navigator->pages().last().widget->objectName(), "AddProductScreen");
}

TEST_F(PurchaseScreenTest, ATapOpensTheBatchFormOfAStockProductAndRefusesAStockDisabledOne)
{
    PurchaseHomeScreen *screen = openScreen();
    PurchaseListing *listing = screen->productListing();
    Json disabled = productJson("p0");
    disabled["enableStock"] = false;
    // Refused before a page is pushed, so the stack still holds just the buying screen.
    listing->tapProduct(ProductModel::fromJson(disabled));
    EXPECT_EQ(toasts.messages(), QStringList{"Stock disabled item can't be purchased"});
    EXPECT_EQ(navigator->pages().size(), 1);

    listing->tapProduct(ProductModel::fromJson(productJson("p1")));
    // Read without a wait, so the tap has to push the form directly. The form must know its cart
    // type, because the same listing code also serves the customer flow.
    auto *form = topPage<CreateProductBatch>();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->product().id, "p1");
    EXPECT_EQ(form->cartType(), CartType::purchase);
    EXPECT_FALSE(form->isEnquiry());
}

TEST_F(PurchaseScreenTest, ABuyInEnquiryOpensTheBatchFormOnceAndIsCleared)
{
    // The enquiry is left in the cart owner before the screen exists, and the screen picks it up
    // when it opens.
    cartBloc->changeProductBuyInEnquire()(ProductModel::fromJson(productJson("p7")));
    openScreen();
    ASSERT_TRUE(waitUntil([&] { return topPage<CreateProductBatch>() != nullptr; }));
    EXPECT_EQ(topPage<CreateProductBatch>()->product().id, "p7");
    // Clearing matters because the value outlives the screen: left in place, it would open the
    // form again on the next visit.
    EXPECT_FALSE(cartBloc->productBuyInEnquire().value().has_value()) << "the enquiry is cleared";
    navigator->pop();
    QApplication::processEvents();

    // A second enquiry during the same visit opens nothing.
    cartBloc->changeProductBuyInEnquire()(ProductModel::fromJson(productJson("p8")));
    // There is nothing to wait for when no page should open, so a fixed delay gives a wrong one
    // the chance to appear.
    QTest::qWait(50);
    EXPECT_EQ(navigator->pages().size(), 1);
}

TEST_F(PurchaseScreenTest, AScanUnderTheBatchEditorDoesNothingAndAfterItClosesOpensTheBatchForm)
{
    apiServer.on("GET", "/products/scan/s1/P1",
                 ScriptedReply::json(
                     200, resultReply({{"barcode", "P1"}, {"resultType", "PRODUCT"}, {"product", productJson("p1")}})));
    putLine(CartType::purchase, productJson("p1"), batchJson("b1", "p1", 120, 20), 1);
    PurchaseHomeScreen *screen = openScreen();
    EXPECT_TRUE(screen->isScreenVisible());
    auto *cartView = static_cast<PurchaseCartView *>(billing(screen)->cartView());
    // edit() finishes only when the editor closes. Its task is kept here and completed after the
    // sheet has been closed; running it to its end at this point would wait for a press that has
    // not been made.
    auto editing = cartView->edit(cart(CartType::purchase).items.begin()->second);
    ASSERT_TRUE(waitUntil([&] { return screen->window()->findChild<EditProductBatch *>() != nullptr; }));
    EXPECT_FALSE(screen->isScreenVisible());
    // The scan task ends normally although the screen is covered; it returns without asking the
    // backend.
    runTask(screen->productListing()->onScanned("P1"));
    EXPECT_TRUE(requestsTo("/products/scan/s1/P1").isEmpty()) << "ignored while the editor is open";

    auto *sheet = screen->window()->findChild<BottomSheet *>();
    ASSERT_NE(sheet, nullptr);
    QTest::mouseClick(sheet->findChild<QToolButton *>("closeSheetButton"), Qt::LeftButton);
    // The close button has ended the sheet, so the edit task can now run to its end without a
    // value and must leave the cart alone.
    runTask(std::move(editing));
    EXPECT_TRUE(screen->isScreenVisible());
    EXPECT_EQ(cart(CartType::purchase).items.size(), 1) << "closing without saving keeps the line";

    // The scanner's keys reach the listing: the code, then Enter.
    screen->productListing()->searchField()->setFocus();
    QTest::keyClicks(screen->productListing()->searchField(), "P1");
    QTest::keyClick(screen->productListing()->searchField(), Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return topPage<CreateProductBatch>() != nullptr; }));
    // A count of exactly one also shows that the earlier, ignored scan was dropped rather than
    // kept for later.
    EXPECT_EQ(requestsTo("/products/scan/s1/P1").size(), 1);
    EXPECT_TRUE(toasts.messages().contains("Barcode Read - P1"));
    EXPECT_EQ(screen->productListing()->searchField()->text(), "") << "the scan empties the field";
    navigator->pop();
    QApplication::processEvents();

    // Another page over the screen leaves none of it visible.
    navigator->pushPage(new QWidget, "/over");
    QApplication::processEvents();
    // isScreenVisible() turns false both for a sheet over the screen and for another page on the
    // stack, the two cases in which a scan belongs to something else.
    EXPECT_FALSE(screen->isScreenVisible());
}

TEST_F(PurchaseScreenTest, AGlobalInventoryScanOffersTheCatalogueAndABatchScanOpensNothing)
{
    providePageForTest(context, pages::addProductScreen, addProductScreenFactory(context));
    Json global = {{"id", "g1"},       {"name", "Handset G"}, {"eanOrUpc", "5000001"}, {"store", "s0"},
                   {"deleted", false}, {"blocked", false},    {"synced", true}};
    apiServer.on(
        "GET", "/products/scan/s1/G1",
        ScriptedReply::json(
            200, resultReply({{"barcode", "G1"}, {"resultType", "GLOBAL_INVENTORY"}, {"globalInventory", global}})));
    apiServer.on("GET", "/products/scan/s1/B1",
                 ScriptedReply::json(200, resultReply({{"barcode", "B1"}, {"resultType", "PRODUCT_BATCH"}})));
    apiServer.on("GET", "/products/scan/s1/X1", ScriptedReply::json(422, R"({"result":"Nothing found"})"));
    PurchaseHomeScreen *screen = openScreen();
    // The batch is recognised by the backend, but this result type leads to no page from the
    // buying screen.
    runTask(screen->productListing()->onScanned("B1"));
    EXPECT_EQ(navigator->pages().size(), 1);
    runTask(screen->productListing()->onScanned("X1"));
    EXPECT_EQ(toasts.messages().last(), "Nothing found");
    // An empty code gets its own message instead of a reason from the backend.
    runTask(screen->productListing()->onScanned(""));
    EXPECT_EQ(toasts.messages().last(), "Scanned barcode is empty !");

    // The scan task ends once the question is on screen and does not wait for the answer, so the
    // test can look for the window and press its button afterwards.
    runTask(screen->productListing()->onScanned("G1"));
    auto *offer = visibleTopLevel("scannedProductNotFound");
    ASSERT_NE(offer, nullptr);
    QTest::mouseClick(buttonNamed(offer, "Yes, Add product"), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return navigator->pages().size() == 2; }));
    EXPECT_EQ(navigator->pages().last().widget->objectName(), "AddProductScreen");
    // Going to the catalogue is not a purchase: the cart gets no line from the scan itself.
    EXPECT_TRUE(cart(CartType::purchase).items.isEmpty());
}

TEST_F(PurchaseScreenTest, TheFiguresAreAtCostBeforeVatWithTheRateLabel)
{
    PurchaseHomeScreen *screen = openScreen();
    PurchaseBillingView *view = billing(screen);
    EXPECT_EQ(view->totalText(), "£0.00") << "before any line";
    putLine(CartType::purchase, productJson("p1"), batchJson("b1", "p1", 120, 20), 2);
    // The cost of 120 includes 20% VAT, so one unit is 120 / 1.2 = 100 before VAT. Two units give
    // 200 net, 40 VAT and 240 in total, and the tile shows the net price.
    EXPECT_EQ(view->subtotalText(), "£200.00");
    EXPECT_EQ(view->vatText(), "£40.00");
    EXPECT_EQ(view->totalText(), "£240.00");
    EXPECT_EQ(view->rateLabelText(), " (20.0%)");
    auto *tile = screen->findChild<CartItemTile *>();
    ASSERT_NE(tile, nullptr);
    EXPECT_EQ(tile->priceLineText(), "£100.00 x 2 → £200.00");

    struct Case
    {
        QList<double> rates;
        QString label;
    };
    // One rate shared by the lines is shown as a number, 20 with 5 becomes "Multiple", and zero
    // rates give no label. The carts are built by hand because the label depends on nothing but
    // the lines.
    for (const Case &c : {Case{{20, 20}, " (20.0%)"}, Case{{20, 5}, " (Multiple)"}, Case{{0, 0}, ""}}) {
        CartModel lines;
        for (int i = 0; i < c.rates.size(); ++i) {
            CartItemModel line;
            line.id = QString::number(i);
            line.quantity = Number(1.0);
            line.productBatch = ProductBatchModel::fromJson(batchJson("b", "p", 10, c.rates.at(i)));
            lines.items.insert(line.id, line);
        }
        EXPECT_EQ(PurchaseBillingView::vatRateLabel(lines), c.label);
        if (c.label.isEmpty()) {
            // With no label the VAT must also be zero, so no amount is shown without its rate.
            EXPECT_EQ(CartBloc::getCartTotalVat(lines), 0);
        }
    }
}

TEST_F(PurchaseScreenTest, PlusMinusAndRemovalChangeTheLineAndSerialLinesChangeOnlyByTheirChips)
{
    putLine(CartType::purchase, productJson("p1"), batchJson("b1", "p1", 10, 0), 1);
    Json phone = productJson("p2", true);
    Json gradeA = batchJson("b2", "p2", 50, 20);
    gradeA["name"] = "Grade A";
    // The quantity of 0 is not used here, since the three serial numbers make it 3.
    putLine(CartType::purchase, phone, gradeA, 0, {"S1", "S2", "S3"});
    PurchaseHomeScreen *screen = openScreen();
    auto *cartView = static_cast<PurchaseCartView *>(billing(screen)->cartView());
    const QString plain = "p1#b1";
    const QString serial = "p2#b2";
    ASSERT_TRUE(cart(CartType::purchase).items.contains(plain));
    ASSERT_TRUE(cart(CartType::purchase).items.contains(serial));

    cartView->increment(cart(CartType::purchase).items.value(plain));
    EXPECT_EQ(cart(CartType::purchase).items.value(plain).quantity.toDouble(), 2);
    cartView->decrement(cart(CartType::purchase).items.value(plain));
    // The line goes 1, 2, 1 and then away: this second minus meets a quantity of 1 and removes the
    // line instead of storing 0. Each call is given the line as the cart holds it at that moment.
    cartView->decrement(cart(CartType::purchase).items.value(plain));
    EXPECT_FALSE(cart(CartType::purchase).items.contains(plain)) << "minus on 1 removes the line";

    toasts.clear();
    // A serial line's quantity has to equal the number of its serials, so plus and minus are both
    // refused, each with its own toast, and the 3 stays.
    cartView->increment(cart(CartType::purchase).items.value(serial));
    cartView->decrement(cart(CartType::purchase).items.value(serial));
    EXPECT_EQ(toasts.messages(), QStringList(2, "Add / Remove each IMEI / Serial Number from below !"));
    EXPECT_EQ(cart(CartType::purchase).items.value(serial).quantity.toDouble(), 3);

    // One chip of three deleted: two numbers, quantity 2, and the cart that checkout sends carries those two.
    settle();
    QList<QToolButton *> crosses = screen->findChildren<QToolButton *>("deleteSerial");
    ASSERT_EQ(crosses.size(), 3);
    toasts.clear();
    // The middle cross is pressed on purpose: S1 and S3 remaining shows that a chip removes its
    // own number and not simply the first or the last.
    QTest::mouseClick(crosses.at(1), Qt::LeftButton);
    EXPECT_EQ(toasts.messages(), QStringList{"Item removed from cart."});
    const CartItemModel reduced = cart(CartType::purchase).items.value(serial);
    EXPECT_EQ(reduced.sn, QStringList({"S1", "S3"}));
    EXPECT_EQ(reduced.quantity.toDouble(), 2);
    // Serials and quantity are two separate fields of the JSON, so both are checked to have moved
    // together.
    const Json body = cart(CartType::purchase).toJson();
    EXPECT_EQ(body["items"][serial.toStdString()]["sn"].size(), 2u);
    EXPECT_EQ(body["items"][serial.toStdString()]["quantity"], 2);
    // Paid in full, the payment screen's checkout posts those two numbers.
    apiServer.on("POST", "/purchase", ScriptedReply::json(200, resultReply(loadModelJson("posted_bundle.json"))));
    CartModel paying = cart(CartType::purchase);
    // Two phones at 50 with VAT included come to 100, so this cash amount pays the cart in full.
    paying.paymentMethods.insert(QStringLiteral("Cash"), Number(100.0));
    cartBloc->commitCartUpdate(paying, CartType::purchase);
    CartPaymentBloc paymentBloc;
    runTask(CartPay::payAction(session.get(), cartBloc.get(), cart(CartType::purchase), &paymentBloc,
                               CartType::purchase, nullptr));
    ASSERT_EQ(requestsTo("/purchase").size(), 1);
    Json posted = Json::parse(requestsTo("/purchase").front().body.toStdString());
    // The cart may be posted bare or under "data"; the checks below work with either form.
    if (posted.contains("data"))
        posted = posted["data"];
    EXPECT_EQ(posted["items"][serial.toStdString()]["sn"], Json::array({"S1", "S3"}));
    EXPECT_EQ(posted["items"][serial.toStdString()]["quantity"], 2);
    // The accepted post empties the cart at once, whatever the print dialog does afterwards.
    EXPECT_TRUE(cart(CartType::purchase).items.isEmpty());
    // A dialog left open by the checkout would stay over the screen while the rest of the test
    // clicks on it.
    if (ShowPrintDialog::openDialog())
        ShowPrintDialog::openDialog()->closeWithoutValue();
    settle();
    EXPECT_TRUE(screen->findChildren<QToolButton *>("deleteSerial").isEmpty());

    // The line again, to be removed through its question.
    paying.paymentMethods.clear();
    cartBloc->commitCartUpdate(paying, CartType::purchase);
    settle();
    EXPECT_EQ(screen->findChildren<QToolButton *>("deleteSerial").size(), 2);

    cartView->askToRemove(cart(CartType::purchase).items.value(serial));
    CustomAlertDialog *dialog = cartView->removeDialog();
    ASSERT_NE(dialog, nullptr);
    // The question may carry its title as the window title or in a label. The name is the batch's
    // "Grade A" in capitals, not the product's "Handset p2".
    EXPECT_EQ(dialog->windowTitle().isEmpty() ? dialog->findChild<QLabel *>("title")->text() : dialog->windowTitle(),
              "Remove GRADE A");
    QTest::mouseClick(buttonNamed(dialog, "Remove"), Qt::LeftButton);
    EXPECT_TRUE(cart(CartType::purchase).items.isEmpty());
    settle();
    EXPECT_TRUE(screen->findChild<EmptyCart *>()->isVisible());

    // The last chip removes the line.
    putLine(CartType::purchase, phone, gradeA, 0, {"S9"});
    settle();
    // Deleting S9 leaves no serials, and a serial line without any would have a quantity of 0, so
    // the whole line has to go.
    QTest::mouseClick(screen->findChild<QToolButton *>("deleteSerial"), Qt::LeftButton);
    EXPECT_TRUE(cart(CartType::purchase).items.isEmpty());
}

TEST_F(PurchaseScreenTest, APublishedCartRedrawsOnlyTheLinesThatChangedInTheCartsOrder)
{
    putLine(CartType::purchase, productJson("p1"), batchJson("b1", "p1", 10, 0), 1);
    putLine(CartType::purchase, productJson("p2"), batchJson("b2", "p2", 20, 0), 1);
    PurchaseHomeScreen *screen = openScreen();
    auto *cartView = static_cast<PurchaseCartView *>(billing(screen)->cartView());
    // Reads the tiles from the layout because its order is the order on screen, which
    // findChildren() does not promise. Layout items that are not tiles are skipped, and settling
    // first keeps replaced tiles out of the list.
    const auto tiles = [&] {
        settle();
        QList<CartItemTile *> shown;
        QLayout *lines = screen->findChild<QScrollArea *>("cartLines")->widget()->layout();
        for (int i = 0; i < lines->count(); ++i)
            if (auto *tile = qobject_cast<CartItemTile *>(lines->itemAt(i)->widget()))
                shown.append(tile);
        return shown;
    };
    const QList<CartItemTile *> before = tiles();
    ASSERT_EQ(before.size(), 2);
    cartView->increment(cart(CartType::purchase).items.value("p1#b1"));
    const QList<CartItemTile *> after = tiles();
    ASSERT_EQ(after.size(), 2);
    // Comparing pointers is the point of this test: the same address means the widget was updated
    // in place and not rebuilt.
    EXPECT_EQ(after.at(0), before.at(0)) << "a changed quantity redraws the line's own tile";
    EXPECT_EQ(after.at(0)->line().quantity.toDouble(), 2);
    EXPECT_EQ(after.at(0)->priceLineText(), "£10.00 x 2 → £20.00");
    EXPECT_EQ(after.at(0)->findChild<QLineEdit *>("cartItemQuantity")->text(), "2");
    EXPECT_EQ(after.at(1), before.at(1)) << "the unchanged line keeps its tile";
    // The redrawn tile's buttons act on the line it shows now, not on the one it was made for.
    QTest::mouseClick(after.at(0)->findChild<QAbstractButton *>("cartItemIncrement"), Qt::LeftButton);
    // The line now stands at 2. A button still bound to the line it was created with, quantity 1,
    // would give 2 here instead of 3.
    EXPECT_EQ(cart(CartType::purchase).items.value("p1#b1").quantity.toDouble(), 3);
    EXPECT_EQ(tiles().at(0), before.at(0));
    EXPECT_EQ(before.at(0)->priceLineText(), "£10.00 x 3 → £30.00");
    QTest::mouseClick(before.at(0)->findChild<QAbstractButton *>("cartItemDecrement"), Qt::LeftButton);
    EXPECT_EQ(cart(CartType::purchase).items.value("p1#b1").quantity.toDouble(), 2);
    // The quantity dialog opened on the redrawn field sets the quantity it is given.
    auto *field = before.at(0)->findChild<CartItemCounterTextFieldWidget *>("cartItemQuantity");
    ASSERT_NE(field, nullptr);
    // tap() opens the dialog without waiting for its answer, so the test can fill in the number
    // itself; the new quantity reaches the cart a little later, hence the wait further down.
    field->tap();
    ASSERT_NE(field->dialog(), nullptr);
    field->dialog()->findChild<QLineEdit *>("quantityInput")->setText("5");
    QTest::mouseClick(buttonNamed(field->dialog(), "Update"), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return cart(CartType::purchase).items.value("p1#b1").quantity.toDouble() == 5; }));
    EXPECT_EQ(tiles().at(0), before.at(0));
    EXPECT_EQ(field->text(), "5");
    EXPECT_EQ(before.at(0)->priceLineText(), "£10.00 x 5 → £50.00");
    EXPECT_FALSE(saveScreenshot(screen, "purchase_cart_line_redrawn_in_place").isEmpty());
    // Another name is another card: the tile is replaced.
    {
        CartModel renamed = cart(CartType::purchase);
        CartItemModel line = renamed.items.value("p1#b1");
        // The key stays "p1#b1", so a replaced tile can only be due to the name. Both names are
        // changed so that the test does not depend on which of them the card shows.
        line.productBatch->name = QStringLiteral("Renamed");
        line.product->name = QStringLiteral("Renamed");
        renamed.items.insert(line.id, line);
        cartBloc->commitCartUpdate(renamed, CartType::purchase);
    }
    // From here on only the address of the first old tile may be compared; the widget behind it
    // has been replaced and must not be used.
    EXPECT_NE(tiles().at(0), before.at(0));
    EXPECT_EQ(tiles().at(1), before.at(1));

    // A new line comes last; a line taken out leaves the others as they were.
    putLine(CartType::purchase, productJson("p3"), batchJson("b3", "p3", 30, 0), 1);
    QList<CartItemTile *> three = tiles();
    ASSERT_EQ(three.size(), 3);
    EXPECT_EQ(three.at(2)->line().id, "p3#b3");
    // p2 has a quantity of 1, so a single minus removes its line from the middle. The tiles of p1
    // and p3 must close up without being rebuilt.
    cartView->decrement(cart(CartType::purchase).items.value("p2#b2"));
    const QList<CartItemTile *> two = tiles();
    ASSERT_EQ(two.size(), 2);
    EXPECT_EQ(two.at(0), three.at(0));
    EXPECT_EQ(two.at(1), three.at(2));
}

TEST_F(PurchaseScreenTest, EmptyingKeepsTheSupplierAndCheckoutNeedsALine)
{
    PurchaseHomeScreen *screen = openScreen();
    PurchaseBillingView *view = billing(screen);
    view->checkout();
    EXPECT_EQ(toasts.messages(), QStringList{"Please add item to the cart"});
    // Pausing an empty cart has a message of its own and stops before the dialog is made.
    view->suspend();
    EXPECT_EQ(toasts.messages().last(), "Your cart is empty");
    EXPECT_EQ(view->pauseDialog(), nullptr);

    CartModel withSupplier = cart(CartType::purchase);
    // The cart keeps a supplier id of its own beside the session's supplier. It is set before
    // putLine(), which copies the current cart and so carries it along.
    withSupplier.supplier = QStringLiteral("sup1");
    cartBloc->commitCartUpdate(withSupplier, CartType::purchase);
    putLine(CartType::purchase, productJson("p1"), batchJson("b1", "p1", 10, 0), 1);
    view->clearCart();
    ASSERT_NE(view->clearDialog(), nullptr);
    QTest::mouseClick(buttonNamed(view->clearDialog(), "Yes, Clear cart"), Qt::LeftButton);
    // Clearing removes the lines and nothing else: the supplier id, the cart's type and the
    // session's supplier must survive, so that the next line belongs to the same purchase.
    EXPECT_TRUE(cart(CartType::purchase).items.isEmpty());
    EXPECT_EQ(cart(CartType::purchase).supplier, "sup1");
    EXPECT_EQ(cart(CartType::purchase).type, "Purchase");
    EXPECT_TRUE(session->supplier().has_value());

    putLine(CartType::purchase, productJson("p1"), batchJson("b1", "p1", 10, 0), 1);
    view->checkout();
    // Two pages in all also shows that the refused checkout on the empty cart pushed nothing.
    EXPECT_EQ(navigator->pages().size(), 2) << "the payment screen's place";
}

TEST_F(PurchaseScreenTest, PauseParksTheCartAndClearsThePartyAndARefusalKeepsBoth)
{
    putLine(CartType::purchase, productJson("p1"), batchJson("b1", "p1", 10, 0), 1);
    PurchaseHomeScreen *screen = openScreen();
    PurchaseBillingView *view = billing(screen);

    apiServer.on("POST", "/cart/pause", ScriptedReply::json(422, R"({"result":"Pause refused"})"));
    view->suspend();
    ASSERT_NE(view->pauseDialog(), nullptr);
    QStringList labels;
    for (QPushButton *button : view->pauseDialog()->findChildren<QPushButton *>())
        if (!button->text().isEmpty())
            labels.append(button->text());
    EXPECT_TRUE(labels.contains("Pause Cart") && labels.contains("Print Quote") && labels.contains("Test Label"));
    // Called directly instead of through the button, so that runTask() returns when the refusal
    // has been handled and the checks need no wait.
    runTask(view->pauseCart());
    EXPECT_EQ(toasts.messages().last(), "Pause refused");
    EXPECT_EQ(cart(CartType::purchase).items.size(), 1);
    EXPECT_TRUE(session->supplier().has_value());
    // The dialog closes after a refusal as well, so the retry below has to open a new one.
    EXPECT_TRUE(waitUntil([&] { return view->pauseDialog() == nullptr; })) << "the dialog closes";

    apiServer.on("POST", "/cart/pause", ScriptedReply::json(200, resultReply(Json::object())));
    view->suspend();
    QTest::mouseClick(buttonNamed(view->pauseDialog(), "Pause Cart"), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return toasts.messages().contains("Cart succesfully supended"); }));
    // One refused and one accepted request; the last of them carries the parked cart.
    ASSERT_EQ(requestsTo("/cart/pause").size(), 2);
    const Json posted = Json::parse(requestsTo("/cart/pause").last().body.toStdString());
    EXPECT_EQ(posted["items"].size(), 1u);
    EXPECT_TRUE(cart(CartType::purchase).items.isEmpty());
    // A cleared supplier may be absent or an empty string, and the check accepts both.
    EXPECT_FALSE(cart(CartType::purchase).supplier.has_value() && !cart(CartType::purchase).supplier->isEmpty());
    EXPECT_FALSE(session->supplier().has_value());
}

TEST_F(PurchaseScreenTest, PressesWhilePausingAreIgnored)
{
    using namespace std::chrono_literals;
    putLine(CartType::purchase, productJson("p1"), batchJson("b1", "p1", 10, 0), 1);
    PurchaseHomeScreen *screen = openScreen();
    PurchaseBillingView *view = billing(screen);
    ScriptedReply slow = ScriptedReply::json(200, resultReply(Json::object()));
    // The delay holds the pause open long enough for the extra presses to fall into it.
    slow.delay = 300ms;
    apiServer.on("POST", "/cart/pause", slow);
    view->suspend();
    QPushButton *pause = view->pauseDialog()->findChild<QPushButton *>("pauseCart");
    ASSERT_NE(pause, nullptr);
    QTest::mouseClick(pause, Qt::LeftButton);
    // Checked straight after the click, so the busy state has to be set before the request is
    // answered; otherwise a fast second press would slip through.
    EXPECT_TRUE(view->isBusy());
    EXPECT_EQ(pause->text(), "Pausing...");
    // One busy state covers the whole dialog: the label button changes its caption too, although
    // it was not the one pressed.
    EXPECT_EQ(view->pauseDialog()->findChild<QPushButton *>("testLabel")->text(), "Printing...");
    // The repeated pause and the label print are both dropped, not queued, as the single request
    // and the absence of printer connections show further down.
    QTest::mouseClick(pause, Qt::LeftButton);
    view->testLabel();
    ASSERT_TRUE(waitUntil([&] { return !view->isBusy(); }));
    QTest::qWait(100);
    EXPECT_EQ(requestsTo("/cart/pause").size(), 1);
    EXPECT_EQ(printer->connections().size(), 0);
    EXPECT_EQ(toasts.messages().count("Cart succesfully supended"), 1);
}

TEST_F(PurchaseScreenTest, TheScreenWithThreeLinesOneOfThemSerialNumbered)
{
    putLine(CartType::purchase, productJson("p1"), batchJson("b1", "p1", 120, 20), 2);
    putLine(CartType::purchase, productJson("p2"), batchJson("b2", "p2", 30, 5), 1);
    Json phone = productJson("p3", true);
    phone["name"] = "Phone X";
    Json gradeA = batchJson("b3", "p3", 240, 20);
    gradeA["name"] = "Phone X Grade A";
    putLine(CartType::purchase, phone, gradeA, 0, {"IMEI-350001", "IMEI-350002"});
    PurchaseHomeScreen *screen = openScreen();
    settle();
    // The rates are 20, 5 and 20. Two equal ones among them are not enough for a single figure, so
    // the label is "Multiple".
    EXPECT_EQ(billing(screen)->rateLabelText(), " (Multiple)");
    EXPECT_EQ(screen->findChildren<QToolButton *>("deleteSerial").size(), 2);
    EXPECT_FALSE(saveScreenshot(navigator.get(), "purchase_screen_three_lines").isEmpty());
}

TEST_F(PurchaseScreenTest, TestLabelSendsOneProgramPerUnitToTheLabelPrinterOrRefusesWithTheReason)
{
    putLine(CartType::purchase, productJson("p1", false, "^XA^FDONE^FS^XZ"), batchJson("b1", "p1", 10, 0), 2);
    putLine(CartType::purchase, productJson("p2", false, "^XA^FDTWO^FS^XZ"), batchJson("b2", "p2", 10, 0), 1);
    PurchaseHomeScreen *screen = openScreen();
    PurchaseBillingView *view = billing(screen);
    view->suspend();
    ASSERT_NE(view->pauseDialog(), nullptr);
    QString shot = saveScreenshot(view->pauseDialog(), "purchase_pause_dialog");
    EXPECT_FALSE(shot.isEmpty());
    QTest::mouseClick(buttonNamed(view->pauseDialog(), "Test Label"), Qt::LeftButton);
    ASSERT_TRUE(printer->waitForConnections(1));
    // Product p1 with quantity 2 gives its code twice and p2 once, in the cart's order and joined
    // in a single connection.
    EXPECT_EQ(printer->connections().front(), QByteArray("^XA^FDONE^FS^XZ^XA^FDONE^FS^XZ^XA^FDTWO^FS^XZ"));
    EXPECT_FALSE(view->isBusy());
    EXPECT_NE(view->pauseDialog(), nullptr) << "the dialog stays open";

    // A product without label code: nothing at all is sent.
    putLine(CartType::purchase, productJson("p3", false, ""), batchJson("b3", "p3", 10, 0), 1);
    // The dialog is closed and opened again after the cart has gained its third line.
    view->pauseDialog()->closeWithoutValue();
    view->suspend();
    // p1 and p2 do have a code, yet the one product without it stops the whole print. This way a
    // job is never half sent.
    view->testLabel();
    EXPECT_EQ(toasts.messages().last(), "No test label code is present for Handset p3 !");

    // A label printer that speaks ESC/POS: refused.
    terminal.labelPrinterDeviceCommand = QStringLiteral("esc");
    // The view takes the terminal from the session, so changing the fixture's copy has no effect
    // until it is passed on.
    session->updateTerminal(terminal);
    view->testLabel();
    // p3 still has no code, but the toast speaks of the print command: the printer's language is
    // checked before the products.
    EXPECT_EQ(toasts.messages().last(), "Only ZPL print command is supported for test label printing !");
    QTest::qWait(100);
    // Still the one connection from the first print, so neither refusal contacted the printer.
    EXPECT_EQ(printer->connections().size(), 1);
}

TEST_F(PurchaseScreenTest, PrintQuoteSendsTwoCopiesAndAPrinterThatRefusesIsReportedOnce)
{
    putLine(CartType::purchase, productJson("p1"), batchJson("b1", "p1", 10, 0), 1);
    PurchaseHomeScreen *screen = openScreen();
    PurchaseBillingView *view = billing(screen);
    view->suspend();
    QTest::mouseClick(buttonNamed(view->pauseDialog(), "Print Quote"), Qt::LeftButton);
    ASSERT_TRUE(printer->waitForConnections(1));
    const QByteArray sent = printer->connections().front();
    // Both copies travel in the same connection, so they are counted in its bytes and not by
    // connections.
    EXPECT_EQ(sent.count("THIS IS JUST A QUOTE"), 2);
    EXPECT_EQ(cart(CartType::purchase).items.size(), 1);
    EXPECT_NE(view->pauseDialog(), nullptr);

    // Both printer settings point to a port that refuses connections, so the quote and the label
    // fail in the same way.
    terminal.receiptThermalPrinterPort = refusedLoopbackPort();
    terminal.labelThermalPrinterPort = terminal.receiptThermalPrinterPort;
    session->updateTerminal(terminal);
    toasts.clear();
    QTest::mouseClick(buttonNamed(view->pauseDialog(), "Print Quote"), Qt::LeftButton);
    QTest::mouseClick(buttonNamed(view->pauseDialog(), "Test Label"), Qt::LeftButton);
    const QString refused = QStringLiteral("Error. Printer connection timeout");
    // The limit is long because the error may be reported only after the printer connection has
    // been given up.
    ASSERT_TRUE(waitUntil([&] { return toasts.messages().count(refused) >= 2; }, std::chrono::seconds(12)));
    // Leaves time for a repeated toast from either press, which the exact count of two would then
    // reveal.
    QTest::qWait(300);
    EXPECT_EQ(toasts.messages().count(refused), 2) << "once per press: " << toasts.messages().join(" | ").toStdString();
}

TEST_F(PurchaseScreenTest, ThePartyCardShowsTheSupplierAndChangeUserKeepsTheCart)
{
    putLine(CartType::purchase, productJson("p1"), batchJson("b1", "p1", 10, 0), 1);
    PurchaseHomeScreen *screen = openScreen();
    PurchaseBillingView *view = billing(screen);
    EXPECT_EQ(view->tabs()->tabText(1), "Supplier");
    view->tabs()->setCurrentIndex(1);
    QApplication::processEvents();
    EXPECT_FALSE(view->totals()->isVisible()) << "the party tab shows the card alone";
    auto *card = static_cast<PurchasePartyCard *>(view->partyView());
    EXPECT_EQ(card->shownName(), session->supplier()->name);
    EXPECT_NE(card->findChild<QWidget *>("supplierQuickInsights"), nullptr);
    // The figures are asked once, from 1 January 2020 local time; other changes of the session ask nothing more.
    ASSERT_TRUE(waitUntil([&] { return requestsTo("/suppliers/quick-insights/sup1").size() == 1; }));
    const RecordedRequest asked = requestsTo("/suppliers/quick-insights/sup1").front();
    EXPECT_TRUE(asked.queryItems().contains(
        {"from", QString::number(QDateTime(QDate(2020, 1, 1), QTime(0, 0)).toMSecsSinceEpoch())}));
    // A session change that has nothing to do with the supplier; the card must not take it as a
    // reason to ask for the figures again.
    session->updateTerminal(terminal);
    settle();
    EXPECT_EQ(requestsTo("/suppliers/quick-insights/sup1").size(), 1);
    QTest::mouseClick(card->findChild<QPushButton *>("changeUser"), Qt::LeftButton);
    // The supplier is cleared asynchronously, hence the wait. The cart line stays, so that another
    // supplier can be chosen for the same goods.
    ASSERT_TRUE(waitUntil([&] { return !session->supplier().has_value(); }));
    EXPECT_EQ(cart(CartType::purchase).items.size(), 1);
    QApplication::processEvents();
    EXPECT_TRUE(card->shownName().isEmpty());
}

TEST_F(PurchaseScreenTest, WithoutASupplierTheRouteGoesToTheSupplierBranch)
{
    runTask(session->clearUsers());
    RedirectInput input;
    input.windowWidth = 1280;
    input.loading = false;
    // These fields describe a till that is set up, with a store and a signed-in staff member, so
    // the missing party is the only thing left that can cause a redirect.
    input.terminal = terminal;
    input.storedSetupTime = terminal.setupTime;
    input.hasStore = true;
    input.staff = staff;
    input.signedIn = true;
    input.hasSupplier = false;
    input.matchedPath = paths::supplierCreatePurchase;
    // The lambda captures `input` by reference, so the same rule function sees each later change
    // of its fields.
    const RedirectFunction redirect = AppRouter::redirectRules([&] { return input; });
    EXPECT_EQ(redirect(paths::supplierCreatePurchase), std::optional<QString>(paths::terminalSupplier));
    input.hasSupplier = true;
    // No value means that the requested path is kept.
    EXPECT_EQ(redirect(paths::supplierCreatePurchase), std::nullopt);

    input.hasSupplier = false;
    input.hasCustomer = false;
    input.matchedPath = paths::customerCreatePurchase;
    EXPECT_EQ(redirect(paths::customerCreatePurchase), std::optional<QString>(paths::terminalCustomer));
    // The supplier is still missing here, so the customer's path is shown to depend on the
    // customer alone.
    input.hasCustomer = true;
    EXPECT_EQ(redirect(paths::customerCreatePurchase), std::nullopt);

    putLine(CartType::purchase, productJson("p1"), batchJson("b1", "p1", 10, 0), 2);
    const CartModel before = cart(CartType::purchase);
    // A router without routes and with a rule that never redirects: what follows tests just the
    // page building that addPurchaseRoutes() adds.
    AppRouter router({}, [](const QString &) { return std::optional<QString>(); });
    addPurchaseRoutes(router, context);
    // The page is made without being pushed on a navigator, so the test owns it and has to delete
    // it.
    std::unique_ptr<QWidget> page(router.makeScreen(paths::supplierCreatePurchase));
    ASSERT_NE(page, nullptr);
    EXPECT_NE(qobject_cast<PurchaseHomeScreen *>(page.get()), nullptr) << "the store and the terminal suffice";
    // Building the page must leave a started cart as it is: one line with a quantity of 2.
    EXPECT_EQ(cart(CartType::purchase).items.size(), before.items.size());
    EXPECT_EQ(cart(CartType::purchase).items.begin()->second.quantity.toDouble(), 2);
}

// The customer flow: its own cart, texts and pause button, on the same implementation.
class PurchaseFromCustomerScreenTest : public PurchaseTest
{
protected:
    void SetUp() override
    {
        PurchaseTest::SetUp();
        chooseCustomer();
        toasts.clear();
    }
};

TEST_F(PurchaseFromCustomerScreenTest, TheCustomerFlowPausesAndPrintsTwoQuotesAndShowsItsOwnTexts)
{
    auto *screen = new PurchaseFromCustomerHomeScreen(store, staff, terminal, context);
    navigator->pushPage(screen, paths::customerCreatePurchase);
    navigator->show();
    QApplication::processEvents();
    EXPECT_EQ(screen->objectName(), "customer-purchase-visible-detector-key");
    // The supplier's listing has this button; the customer flow leaves it out.
    EXPECT_EQ(screen->productListing()->findChild<QPushButton *>("addToCatalogue"), nullptr);
    PurchaseBillingView *view = screen->billingSection();
    EXPECT_EQ(view->tabs()->tabText(1), "Customer");
    EXPECT_EQ(view->findChild<QLabel *>("emptyCartText")->text(), "Your cart is empty");

    putLine(CartType::customer_purchase, productJson("p1"), batchJson("b1", "p1", 30, 0), 1);
    // The line went into the customer flow's own cart, and an open screen follows it: 30 at 0% VAT
    // gives £30.00.
    EXPECT_EQ(view->totalText(), "£30.00");
    screen->productListing()->tapProduct(ProductModel::fromJson(productJson("p1")));
    auto *form = qobject_cast<CreateProductBatch *>(navigator->pages().last().widget.data());
    ASSERT_NE(form, nullptr);
    // The form receives this flow's cart type, so that what is bought ends up in the same cart the
    // screen shows.
    EXPECT_EQ(form->cartType(), CartType::customer_purchase);
    navigator->pop();
    QApplication::processEvents();

    apiServer.on("POST", "/cart/pause", ScriptedReply::json(200, resultReply(Json::object())));
    view->suspend();
    ASSERT_NE(view->pauseDialog(), nullptr);
    // This flow has no separate quote button; a single one parks the cart and then prints.
    EXPECT_EQ(buttonNamed(view->pauseDialog(), "Print Quote"), nullptr);
    QTest::mouseClick(view->pauseDialog()->findChild<QPushButton *>("pauseAndPrintQuote"), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return toasts.messages().contains("Cart succesfully supended"); }));
    // The printing gets a wait of its own, because the toast alone does not show that the printer
    // has received anything.
    ASSERT_TRUE(printer->waitForConnections(1));
    EXPECT_EQ(printer->connections().front().count("THIS IS JUST A QUOTE"), 2);
    EXPECT_TRUE(cart(CartType::customer_purchase).items.isEmpty());
    // The emptied cart must keep the customer flow's type, which differs from the supplier flow's
    // "Purchase".
    EXPECT_EQ(cart(CartType::customer_purchase).type, "PurchaseCustomer");
    EXPECT_FALSE(session->customer().has_value());
}

TEST_F(PurchaseFromCustomerScreenTest, ARefusedPauseKeepsCartAndCustomerAndWithoutACustomerNothingIsParked)
{
    auto *screen = new PurchaseFromCustomerHomeScreen(store, staff, terminal, context);
    navigator->pushPage(screen, paths::customerCreatePurchase);
    navigator->show();
    QApplication::processEvents();
    PurchaseBillingView *view = screen->billingSection();
    putLine(CartType::customer_purchase, productJson("p1"), batchJson("b1", "p1", 30, 0), 1);

    apiServer.on("POST", "/cart/pause", ScriptedReply::json(422, R"({"result":"Pausing is off"})"));
    view->suspend();
    // Guarded because the refusal closes the dialog, which may delete it while the test still
    // holds the pointer; the wait below therefore asks for null before visibility.
    QPointer<CustomAlertDialog> dialog = view->pauseDialog();
    QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("pauseAndPrintQuote")), Qt::LeftButton);
    EXPECT_NE(buttonNamed(dialog, "Pausing..."), nullptr) << "busy while the pause is asked";
    ASSERT_TRUE(waitUntil([&] { return toasts.messages().contains("Pausing is off"); }));
    ASSERT_TRUE(waitUntil([&] { return dialog.isNull() || !dialog->isVisible(); })) << "the dialog closes";
    EXPECT_EQ(cart(CartType::customer_purchase).items.size(), 1);
    EXPECT_TRUE(session->customer().has_value());
    // The quote is printed only after an accepted pause, so a refusal sends nothing to the
    // printer.
    EXPECT_EQ(printer->connections().size(), 0);

    runTask(session->clearUsers());
    // Drops the refused request of the first half, so that the empty list below speaks for the
    // second press alone.
    apiServer.clearRequests();
    // The dialog still opens without a customer; it is the press of its button that is turned
    // down.
    view->suspend();
    QTest::mouseClick(view->pauseDialog()->findChild<QPushButton *>(QStringLiteral("pauseAndPrintQuote")),
                      Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return toasts.messages().contains("Select a customer to pause the cart"); }));
    EXPECT_TRUE(requestsTo("/cart/pause").isEmpty()) << "nothing is parked";
    EXPECT_EQ(cart(CartType::customer_purchase).items.size(), 1);
}

} // namespace
