// The sales screen's listing and line list on real widgets offscreen: a keyboard-wedge scan reaching the cart (and
// dropped while the screen is hidden), taps on products with one or several batches, the lines' own actions, the
// pages the billing column pushes, and pictures of the screen and its dialogs.

#include "screen/sales/apply_offers_dialog.h"
#include "screen/sales/batch_selector_for_sales.h"
#include "screen/sales/imei_or_sn_number_selector_alert_dialog.h"
#include "screen/sales/sales_billing_section.h"
#include "screen/sales/sales_cart.h"
#include "screen/sales/sales_home_screen.h"
#include "screen/sales/sales_product_listing_section.h"

#include "route/pages/category_pages.h"
#include "route/pages/payment_pages.h"
#include "route/pages/product_pages.h"
#include "screen/category/category_routes.h"
#include "screen/payment/cart_payment_screen.h"
#include "screen/payment/payment_routes.h"
#include "screen/product/product_routes.h"
#include "support/test_pages.h"

#include "model/model_fixture.h"
#include "route/navigator.h"
#include "screen/sales/sales_fixture.h"
#include "support/log_capture.h"
#include "support/run_task.h"
#include "support/screenshot.h"
#include "widget/barcode_keyboard_listener.h"
#include "widget/discount_and_fees/discount_and_fee_home_screen.h"
#include "widget/tiles/cart_item_counter_text_field_widget.h"
#include "widget/tiles/cart_item_tile.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QCompleter>
#include <QLineEdit>
#include <QListWidget>
#include <QMap>
#include <QPushButton>
#include <QTabBar>
#include <QTest>
#include <QToolButton>

#include <optional>

using namespace pos;
using namespace pos::test;
using namespace pos::test::sales;

namespace {

// Adds the two inputs these tests share: key strokes in place of a scanner, and a serial-numbered
// line whose quantity, numbers and indexes agree with each other.
class SalesListingTest : public SalesWidgetTest
{
protected:
    // Types the code as a keyboard-wedge scanner does: quick key strokes, Enter last.
    static void typeScan(QWidget *target, const QString &code)
    {
        // The key clicks follow one another without a pause, as a scanner's do. The conversion
        // limits the codes to Latin-1 characters.
        for (const QChar c : code)
            QTest::keyClick(target, c.toLatin1());
        QTest::keyClick(target, Qt::Key_Return);
    }

    // A line of product "p2" (batch "b2" of IMEI-1 and IMEI-2 at `price`) holding the first `count` numbers.
    static CartItemModel serialLine(double price, int count)
    {
        // For a serial-numbered line the quantity, `sn` and `selectedIndexes` must stay in step: a
        // count of 1 gives quantity 1, IMEI-1 and index 0. The batch names two numbers, so `count`
        // may be 0, 1 or 2.
        CartItemModel serial;
        serial.id = "p2#b2";
        serial.quantity = Number(count);
        serial.product = ProductModel::fromJson(productJson("p2", true, {"b2"}));
        serial.productBatch = ProductBatchModel::fromJson(batchJson("b2", "p2", 3, 1000, price, {"IMEI-1", "IMEI-2"}));
        for (int i = 0; i < count; ++i) {
            serial.sn.append(serial.productBatch->serialNumberAvailable.at(i));
            serial.selectedIndexes.append(i);
        }
        return serial;
    }
};

TEST_F(SalesListingTest, AWedgeScanReachesTheCartOnlyWhileTheScreenShows)
{
    Json scan = {{"barcode", "SKU9"},
                 {"resultType", "SKU"},
                 {"product", productJson("p1", false, {"b1"})},
                 {"productBatch", batchJson("b1", "p1", 3, 1000)}};
    // The result brings its batch with it, so the scan needs no second request for the batches in
    // stock.
    apiServer.on("GET", "/products/scan/s1/SKU9", ScriptedReply::json(200, resultReply(scan)));
    // The scanner's keys in the focused field ask for suggestions too; their replies come after the scan.
    ScriptedReply late = ScriptedReply::json(200, resultReply(Json::array({{{"name", "SKU9 case"}}})));
    // At 150 ms a reply would arrive after the scan has cleared the field. That is the moment at
    // which suggestions for the old text would wrongly appear.
    late.delay = std::chrono::milliseconds(150);
    apiServer.on("GET", "/products/autocomplete", late);
    SalesHomeScreen *screen = openScreen(CartType::sales);
    screen->listing()->searchField()->setFocus();
    typeScan(screen->listing()->searchField(), "SKU9");
    ASSERT_TRUE(waitForLines(CartType::sales, 1));
    EXPECT_EQ(cart(CartType::sales).items.find("p1#b1")->quantity.toDouble(), 1);
    EXPECT_TRUE(screen->listing()->searchField()->text().isEmpty()) << "a scan clears the field";
    // Longer than the 150 ms delay, so a suggestion request that had gone out would have been
    // answered by now and would show in the checks below.
    QTest::qWait(400);
    EXPECT_TRUE(requestsTo("/products/autocomplete").isEmpty()) << "the scanner's keys ask for no suggestions";
    EXPECT_TRUE(screen->listing()->suggestions().isEmpty()) << "no suggestions for a code the field no longer holds";

    // Covered by a page pushed over it, the screen drops codes without a call.
    navigator->pushPage(new QWidget, QStringLiteral("/over"));
    QApplication::processEvents();
    EXPECT_FALSE(screen->isScreenVisible());
    // The first scan used the same path, so its request must be forgotten before the second can be
    // shown to send none.
    apiServer.clearRequests();
    // Typed without the Enter at first: this leaves the characters in the listener, where they can
    // be seen, and proves that the code is dropped on purpose and not merely lost on its way.
    for (const char c : QByteArray("SKU9"))
        QTest::keyClick(navigator->currentWidget(), c);
    QApplication::processEvents();
    EXPECT_EQ(screen->listing()->scannerListener()->scannedChars(), (QStringList{"S", "K", "U", "9"}))
        << "the keys reached the listener";
    QTest::keyClick(navigator->currentWidget(), Qt::Key_Return);
    // There is nothing to wait for when no request is expected, so a fixed pause gives an unwanted
    // one the time to show up.
    QTest::qWait(100);
    // The listener empties itself even when the code is dropped; otherwise the characters would
    // end up in front of the next scan.
    EXPECT_TRUE(screen->listing()->scannerListener()->scannedChars().isEmpty());
    EXPECT_TRUE(requestsTo("/products/scan/s1/SKU9").isEmpty());
    EXPECT_EQ(cart(CartType::sales).items.find("p1#b1")->quantity.toDouble(), 1);
}

TEST_F(SalesListingTest, WhatIsTypedIntoADialogOverTheScreenIsNoCode)
{
    // "12" would be a batch code.
    Json scan = {{"barcode", "12"},
                 {"resultType", "SKU"},
                 {"product", productJson("p1", false, {"b1"})},
                 {"productBatch", batchJson("b1", "p1", 30, 1000)}};
    // Served so that, if the dialog's keys did leak to the scanner, a real lookup would go out and
    // the check on the requests would catch it.
    apiServer.on("GET", "/products/scan/s1/12", ScriptedReply::json(200, resultReply(scan)));
    SalesHomeScreen *screen = openScreen(CartType::sales);
    putLine(CartType::sales, "p1", "b1", 1, 10);
    // Lets the line list draw the new line, as the counter looked up next is part of its tile.
    QApplication::processEvents();
    auto *counter = screen->billing()->cart()->findChild<CartItemCounterTextFieldWidget *>();
    ASSERT_NE(counter, nullptr);
    counter->tap();
    ASSERT_NE(counter->dialog(), nullptr);
    auto *input = counter->dialog()->findChild<QLineEdit *>("quantityInput");
    ASSERT_NE(input, nullptr);
    input->clear();
    QTest::keyClicks(input, "12");
    QTest::keyClick(input, Qt::Key_Return);
    QTest::qWait(100);
    EXPECT_TRUE(requestsTo("/products/scan/s1/12").isEmpty());
    // The keys were not even collected. Had they been, "12" would be put in front of the next code
    // scanned.
    EXPECT_TRUE(screen->listing()->scannerListener()->scannedChars().isEmpty());

    // Once the dialog has gone the scanner reaches the cart again.
    if (counter->dialog())
        counter->dialog()->closeWithoutValue();
    QApplication::processEvents();
    typeScan(screen->listing()->searchField(), "12");
    ASSERT_TRUE(waitUntil([&] { return requestsTo("/products/scan/s1/12").size() == 1; }));
}

TEST_F(SalesListingTest, QuickScansWaitForTheLookupBeforeThemAndNeverOverfillABatch)
{
    // The acceptance case with a slow backend: five codes arrive within one lookup's time.
    ScriptedReply slow =
        ScriptedReply::json(200, resultReply({{"barcode", "5012345"},
                                              {"resultType", "PRODUCT"},
                                              {"product", productJson("p1", false, {"bOld", "bNew"})}}));
    // Each lookup takes 100 ms while the five scans come back to back. If they were handled side
    // by side, each would see the cart without the others' units and bOld could receive more than
    // the 2 it holds.
    slow.delay = std::chrono::milliseconds(100);
    apiServer.on("GET", "/products/scan/s1/5012345", slow);
    serveBatches("p1", Json::array({batchJson("bNew", "p1", 2, 2000), batchJson("bOld", "p1", 2, 1000)}));
    SalesHomeScreen *screen = openScreen(CartType::sales);
    // `onScanned` returns at once and leaves the code in a queue. `scansInHand` counts the codes
    // not yet finished, the one being looked up included, so it reads 5 before the event loop has
    // run.
    for (int i = 0; i < 5; ++i)
        screen->listing()->onScanned("5012345");
    EXPECT_EQ(screen->listing()->scansInHand(), 5);
    // The count falls to 0 only after the last scan has been dealt with, so the cart and the
    // toasts are final from here on.
    ASSERT_TRUE(waitUntil([&] { return screen->listing()->scansInHand() == 0; }));
    const auto quantity = [&](const char *key) {
        const CartItemModel *line = cart(CartType::sales).items.find(key);
        return line ? line->quantity.toDouble() : 0;
    };
    // Four of the five units fit, 2 in each batch, and the fifth gives the single refusal toast.
    EXPECT_EQ(quantity("p1#bOld"), 2);
    EXPECT_EQ(quantity("p1#bNew"), 2);
    EXPECT_EQ(toasts.messages().count("Maximum number of stock added to cart"), 1);
    // Equal codes are not merged: each scan has its own lookup, even when the answer is the same.
    EXPECT_EQ(requestsTo("/products/scan/s1/5012345").size(), 5);
}

TEST_F(SalesListingTest, TheSearchsSuggestionsStayUnderTheFieldWhenTheWindowMoves)
{
    apiServer.on(
        "GET", "/products/autocomplete",
        ScriptedReply::json(200, resultReply(Json::array({{{"name", "Handset Pro"}}, {{"name", "Handset Mini"}}}))));
    SalesHomeScreen *screen = openScreen(CartType::sales);
    SalesProductListingSection *listing = screen->listing();
    // The page must have loaded first, so that a late change of the layout does not move the field
    // while its position is measured.
    ASSERT_TRUE(waitUntil([&] { return listing->currentProductsPage() && listing->currentProductsPage()->loaded(); }));
    QLineEdit *field = listing->searchField();
    ASSERT_NE(field->completer(), nullptr);
    QAbstractItemView *popup = field->completer()->popup();
    // Worked out anew at each call from the field's bottom left corner in screen coordinates. The
    // popup is expected to be as wide as the field and 200 high, whatever the number of
    // suggestions.
    const auto underField = [&] {
        return QRect(field->mapToGlobal(QPoint(0, field->height())), QSize(field->width(), 200));
    };
    field->setFocus();
    QTest::keyClicks(field, "Hand");
    ASSERT_TRUE(waitUntil([&] { return popup->isVisible(); }));
    EXPECT_TRUE(waitUntil([&] { return popup->geometry() == underField(); }))
        << "at " << popup->x() << ", " << popup->y() << " " << popup->width() << " wide";
    const QRect before = underField();
    navigator->move(navigator->x() + 120, navigator->y() + 40);
    // A window move may take effect later than the call. Without waiting for the field to have
    // moved, the next check could pass with both still at the old place.
    ASSERT_TRUE(waitUntil([&] { return underField() != before; }));
    EXPECT_TRUE(waitUntil([&] { return popup->geometry() == underField(); }))
        << "at " << popup->x() << ", " << popup->y() << ", the field's bottom at " << underField().x() << ", "
        << underField().y();
    EXPECT_TRUE(popup->isVisible());
    saveScreenComposite(navigator.get(), QStringLiteral("till_search_suggestions_after_a_move"));
}

TEST_F(SalesListingTest, TheSearchSuggestsAsTypedListsEveryStockStateAndTheListsFollowTheCart)
{
    // The first name differs from the text typed below in its case alone, so it shows that the
    // comparison which drops the duplicate ignores case.
    apiServer.on(
        "GET", "/products/autocomplete",
        ScriptedReply::json(200, resultReply(Json::array({{{"name", "handset p1"}}, {{"name", "Handset Pro"}}}))));
    SalesHomeScreen *screen = openScreen(CartType::sales);
    SalesProductListingSection *listing = screen->listing();
    ASSERT_TRUE(waitUntil([&] { return listing->currentProductsPage() && listing->currentProductsPage()->loaded(); }));
    // Reads the query of the latest products request. With no request, or with a parameter that
    // was not sent, the value read from the map is an empty string, so the checks for "" accept a
    // parameter that is left out.
    const auto lastProductsQuery = [&] {
        const QList<RecordedRequest> sent = requestsTo("/products");
        QMap<QString, QString> items;
        if (!sent.isEmpty()) {
            for (const auto &[key, value] : sent.last().queryItems())
                items.insert(key, value);
        }
        return items;
    };
    // The "All" tab: in-stock products of any category, best sellers first.
    QMap<QString, QString> query = lastProductsQuery();
    EXPECT_EQ(query.value("query"), "");
    EXPECT_EQ(query.value("category"), "");
    EXPECT_EQ(query.value("productStatus"), "inStock");
    EXPECT_EQ(query.value("orderBy"), "itemsSold");
    EXPECT_EQ(query.value("sortBy"), "desc");

    // Each change of the cart asks for the categories and the tab's products again; the tabs stay as they are.
    apiServer.clearRequests();
    putLine(CartType::sales, "p1", "b1", 1, 10);
    // Both requests are waited for together, since their order is not fixed. The counts start from
    // the cleared list, so 1 means exactly one refresh for one commit.
    ASSERT_TRUE(waitUntil(
        [&] { return requestsTo("/products").size() == 1 && requestsTo("/categories/trending").size() == 1; }));
    // The two tabs are "All" and the served category "Phones".
    EXPECT_EQ(listing->categoryTabs()->count(), 2);
    EXPECT_EQ(listing->currentProductsPage()->products().size(), 3);

    // Typing: the suggestions begin with the text itself and do not name it twice; the search waits for a pause.
    apiServer.clearRequests();
    listing->searchField()->setFocus();
    QTest::keyClicks(listing->searchField(), "Handset P1");
    // Still off right after the last key: the search begins after a pause in typing, whereas the
    // suggestions are on their way already.
    EXPECT_FALSE(listing->isSearchOn());
    ASSERT_TRUE(waitUntil([&] { return !listing->suggestions().isEmpty(); }));
    EXPECT_EQ(listing->suggestions(), (QStringList{"Handset P1", "Handset Pro"}));
    // Suggestions go to a path of their own, so they do not count here. At this point the pause
    // has not yet run out and no search has been sent.
    EXPECT_TRUE(requestsTo("/products").isEmpty());
    ASSERT_TRUE(waitUntil([&] { return listing->isSearchOn() && listing->currentProductsPage()->loaded(); }));
    query = lastProductsQuery();
    EXPECT_EQ(query.value("query"), "Handset P1");
    EXPECT_EQ(query.value("productStatus"), "all") << "the search also lists what is out of stock";
    // Ten key strokes led to one request, so the pause starts again with each key.
    EXPECT_EQ(requestsTo("/products").size(), 1) << "one search for the whole word";

    // The search results follow the cart too.
    putLine(CartType::sales, "p1", "b1", 2, 10);
    // The second request is the first one repeated for the changed cart. It must keep the search
    // text and not fall back to the query of the category tab.
    ASSERT_TRUE(waitUntil([&] { return requestsTo("/products").size() == 2; }));
    EXPECT_EQ(lastProductsQuery().value("query"), "Handset P1");

    // Emptying the field brings the category tabs back.
    listing->searchField()->selectAll();
    // With everything selected, one Backspace empties the field in a single change, with no
    // shorter search texts in between.
    QTest::keyClick(listing->searchField(), Qt::Key_Backspace);
    ASSERT_TRUE(waitUntil([&] { return !listing->isSearchOn(); }));
    EXPECT_EQ(listing->currentProductsPage()->products().size(), 3);
    EXPECT_EQ(listing->categoryTabs()->tabText(1), "Phones");
}

TEST_F(SalesListingTest, InKioskModeTheKeyboardFillsTheFieldAndClearBringsTheTabsBack)
{
    // Declared before the listing, which holds its address: locals are destroyed in reverse order,
    // so the controller outlives the section that uses it.
    SearchTextController searchText;
    SalesProductListingSection::Options options;
    options.store = store;
    options.cartType = CartType::guest_sales;
    options.scanner = false;
    options.kiosk = true;
    // The section is built alone, without the home screen, so the test supplies what that screen
    // would: the cart owner, the shared search text and a callback that reports the screen as
    // visible.
    SalesProductListingSection listing(options, *cartBloc, &searchText, [] { return true; });
    listing.resize(640, 720);
    listing.show();
    // Follows from `scanner` being false. Code that uses the listener has to allow for null in
    // this mode.
    EXPECT_EQ(listing.scannerListener(), nullptr);
    EXPECT_EQ(listing.findChild<QToolButton *>("back"), nullptr);
    EXPECT_TRUE(listing.searchField()->isReadOnly());
    EXPECT_NE(listing.findChild<QWidget *>("kioskVirtualKeyboard"), nullptr);
    ASSERT_NE(listing.clearAction(), nullptr);
    EXPECT_FALSE(listing.clearAction()->isVisible());

    // The keyboard writes both texts; its search key searches at once.
    listing.searchField()->setText("Handset");
    searchText.setText("Handset");
    // No waiting is needed here: the search key skips the typing pause, so the search is on as
    // soon as the call returns.
    listing.triggerSearch();
    EXPECT_TRUE(listing.isSearchOn());
    EXPECT_TRUE(listing.clearAction()->isVisible());
    listing.clearAction()->trigger();
    // Clearing has to empty the field and the shared text together; if one kept "Handset", the
    // keyboard would go on from a text the field no longer shows.
    EXPECT_TRUE(listing.searchField()->text().isEmpty());
    EXPECT_TRUE(searchText.text().isEmpty());
    EXPECT_FALSE(listing.isSearchOn());
    EXPECT_FALSE(listing.clearAction()->isVisible());
}

TEST_F(SalesListingTest, TappingAProductAddsItOrOpensTheSelectorItNeeds)
{
    SalesHomeScreen *screen = openScreen(CartType::sales);
    SalesProductListingSection *listing = screen->listing();
    ASSERT_TRUE(waitUntil([&] { return listing->currentProductsPage() && listing->currentProductsPage()->loaded(); }));
    ASSERT_EQ(listing->categoryTabs()->count(), 2);
    EXPECT_EQ(listing->categoryTabs()->tabText(0), "All");
    EXPECT_EQ(listing->currentProductsPage()->products().size(), 3);

    // Out of stock: refused without a request.
    ProductModel empty = ProductModel::fromJson(productJson("p0", false, {"b0"}, 0));
    // The remaining stock of 0 in the product record decides this, although the product still
    // names a batch, b0.
    runTask(listing->tapProduct(empty));
    EXPECT_EQ(toasts.messages().last(), "Product is out of stock");

    // One remaining batch: added at once.
    serveBatches("p1", Json::array({batchJson("b1", "p1", 2, 1000)}));
    // One batch and no serial numbers leave nothing to choose, so the tap goes through to the cart
    // without a dialog.
    runTask(listing->tapProduct(ProductModel::fromJson(productJson("p1", false, {"b1"}))));
    EXPECT_EQ(cart(CartType::sales).items.find("p1#b1")->quantity.toDouble(), 1);

    // Several batches: the batch selector.
    serveBatches("p3", Json::array({batchJson("b3", "p3", 2, 1000), batchJson("b4", "p3", 2, 2000)}));
    // The task ends with the selector open and nothing added; the choice of a batch is left to the
    // dialog.
    runTask(listing->tapProduct(ProductModel::fromJson(productJson("p3", false, {"b3", "b4"}))));
    auto *selector = visibleTopLevel<BatchSelectorForSales>("batchSelectorForSales");
    ASSERT_NE(selector, nullptr);
    // The selector loads its batches after it has opened, so the picture has to wait for them.
    ASSERT_TRUE(waitUntil([&] { return selector->loaded(); }));
    saveScreenshot(selector, QStringLiteral("sales_batch_selector"));
    selector->close();

    // A serial-numbered single batch with several numbers: the serial selector, nothing ticked; the line takes the
    // ticked count.
    serveBatches("p2", Json::array({batchJson("b2", "p2", 3, 1000, 300, {"IMEI-1", "IMEI-2", "IMEI-3"})}));
    runTask(listing->tapProduct(ProductModel::fromJson(productJson("p2", true, {"b2"}))));
    auto *serials = visibleTopLevel<ImeiOrSnNumberSelectorAlertDialog>("imeiOrSnNumberSelectorAlertDialog");
    ASSERT_NE(serials, nullptr);
    EXPECT_TRUE(serials->selection().isEmpty());
    // Ticks the first and the third number and skips the second. The line must then hold IMEI-1
    // and IMEI-3, which shows that the ticked places are used and not simply the first two
    // numbers.
    serials->setTicked(0, true);
    serials->setTicked(2, true);
    runTask(serials->addToCart());
    const CartItemModel *line = cart(CartType::sales).items.find("p2#b2");
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->quantity.toDouble(), 2);
    EXPECT_EQ(line->sn, (QStringList{"IMEI-1", "IMEI-3"}));
}

TEST_F(SalesListingTest, InTheJobFlowEachChangeIsFollowedByTheJobCartSync)
{
    CartModel job = cart(CartType::job);
    // The cart's `job` id supplies the last part of the sync path. It is committed before the
    // screen opens so that the first tap already has somewhere to send the cart.
    job.job = QStringLiteral("j1");
    cartBloc->commitCartUpdate(job, CartType::job);
    // Answers with the cart it was sent, so a client that takes over the reply ends up with the
    // cart it already had.
    apiServer.on("PUT", "/jobs/cart/j1", [](const RecordedRequest &request) {
        return ScriptedReply::json(200, resultReply(Json::parse(request.body.toStdString())["cart"]));
    });
    serveBatches("p1", Json::array({batchJson("b1", "p1", 1, 1000)}));
    SalesHomeScreen *screen = openScreen(CartType::job);
    const ProductModel product = ProductModel::fromJson(productJson("p1", false, {"b1"}));
    runTask(screen->listing()->tapProduct(product));
    // The sync count runs on through the whole test and is not cleared: tap 1, scan 2, plus 3,
    // minus 4, remove 5, typed quantity 6, serial selector 7.
    EXPECT_EQ(requestsTo("/jobs/cart/j1").size(), 1);
    EXPECT_EQ(cart(CartType::job).items.find("p1#b1")->quantity.toDouble(), 1);
    // The batch has one unit: the room test refuses a second, with no sync.
    runTask(screen->listing()->tapProduct(product));
    EXPECT_EQ(toasts.messages().last(), "Maximum stock added to cart");
    EXPECT_EQ(requestsTo("/jobs/cart/j1").size(), 1);

    // A scanned batch code, then the line's plus, minus and remove: one sync after each.
    Json scan = {{"barcode", "SKU5"},
                 {"resultType", "SKU"},
                 {"product", productJson("p5", false, {"b5"})},
                 {"productBatch", batchJson("b5", "p5", 5, 1000)}};
    apiServer.on("GET", "/products/scan/s1/SKU5", ScriptedReply::json(200, resultReply(scan)));
    screen->listing()->onScanned("SKU5");
    // `onScanned` gives nothing to wait on, so the test waits for the second sync and then for the
    // second line.
    ASSERT_TRUE(waitUntil([&] { return requestsTo("/jobs/cart/j1").size() == 2; }));
    ASSERT_TRUE(waitForLines(CartType::job, 2));
    SalesCart *list = screen->billing()->cart();
    // The line is taken fresh from the cart for each action, because plus and minus work from the
    // quantity of the line they are given. An old copy would count from an old number.
    runTask(list->increment(*cart(CartType::job).items.find("p5#b5")));
    EXPECT_EQ(requestsTo("/jobs/cart/j1").size(), 3);
    EXPECT_EQ(cart(CartType::job).items.find("p5#b5")->quantity.toDouble(), 2);
    runTask(list->decrement(*cart(CartType::job).items.find("p5#b5")));
    EXPECT_EQ(requestsTo("/jobs/cart/j1").size(), 4);
    EXPECT_EQ(cart(CartType::job).items.find("p5#b5")->quantity.toDouble(), 1);
    // Asking alone changes nothing. The fifth sync follows the click on the dialog's Remove
    // button.
    list->askToRemove(*cart(CartType::job).items.find("p5#b5"));
    ASSERT_NE(list->removeDialog(), nullptr);
    QTest::mouseClick(buttonNamed(list->removeDialog(), "Remove"), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return requestsTo("/jobs/cart/j1").size() == 5; }));
    EXPECT_EQ(cart(CartType::job).items.find("p5#b5"), nullptr);
    // The body is read to make sure the sync was sent after the line had gone: a sync sent too
    // early would raise the count just the same but still contain the line.
    const Json sent = Json::parse(requestsTo("/jobs/cart/j1").last().body.toStdString());
    EXPECT_FALSE(sent["cart"]["items"].contains("p5#b5")) << "the sync carries the cart after the change";

    // A typed quantity.
    QApplication::processEvents();
    auto *counter = list->findChild<CartItemCounterTextFieldWidget *>();
    ASSERT_NE(counter, nullptr);
    counter->tap();
    ASSERT_NE(counter->dialog(), nullptr);
    // 1 is the quantity the line has already and the most its batch can give. Update sends a sync
    // all the same.
    counter->dialog()->findChild<QLineEdit *>("quantityInput")->setText("1");
    QTest::mouseClick(buttonNamed(counter->dialog(), "Update"), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return requestsTo("/jobs/cart/j1").size() == 6; }));

    // The serial selector sends the job cart before it closes.
    apiServer.on("PUT", "/jobs/cart/j1", [](const RecordedRequest &request) {
        ScriptedReply reply = ScriptedReply::json(200, resultReply(Json::parse(request.body.toStdString())["cart"]));
        // The slow reply opens a gap between request and answer in which the dialog can be seen
        // still waiting.
        reply.delay = std::chrono::milliseconds(200);
        return reply;
    });
    // Used for its product and batch; with a count of 0 it holds no numbers itself.
    const CartItemModel serial = serialLine(300, 0);
    auto *serials = new ImeiOrSnNumberSelectorAlertDialog(*serial.product, *serial.productBatch, {}, CartType::job,
                                                          *cartBloc, {}, true, screen->window());
    // Becomes null if the dialog is deleted on closing, so it can be tested afterwards where the
    // plain pointer would dangle.
    QPointer<ImeiOrSnNumberSelectorAlertDialog> open(serials);
    serials->show();
    serials->setTicked(1, true);
    // Started without waiting for its end, so that the state halfway through can be checked before
    // `runTask` finishes it.
    auto adding = serials->addToCart();
    ASSERT_TRUE(waitUntil([&] { return requestsTo("/jobs/cart/j1").size() == 7; }));
    EXPECT_TRUE(open && open->isVisible()) << "still open while the job cart is on its way";
    runTask(std::move(adding));
    EXPECT_TRUE(!open || !open->isVisible());
    // Place 1 was ticked, which is the second number of the batch.
    EXPECT_EQ(cart(CartType::job).items.find("p2#b2")->sn, QStringList{"IMEI-2"});
}

TEST_F(SalesListingTest, TheLineActionsOfTheCart)
{
    SalesHomeScreen *screen = openScreen(CartType::sales);
    SalesCart *list = screen->billing()->cart();
    putLine(CartType::sales, "p1", "b1", 3, 10);
    CartModel withSerial = cart(CartType::sales);
    const CartItemModel serial = serialLine(70, 1);
    withSerial.items.insert(serial.id, serial);
    FeeOrDiscountModel discount;
    discount.amount = 10;
    // The serial line adds 1 × 70 to the 3 × 10 of "p1", which makes the sub-total of 100. The
    // share of "p1" in the discount is then 10 × 30 / 100 = 3.
    withSerial.feeOrDiscount = {discount};
    cartBloc->commitCartUpdate(withSerial, CartType::sales);
    QApplication::processEvents();

    // Sub-total 100: the cart discount of 10 puts 3.00 on the line of 3 at 10.
    const CartItemModel threeUnits = *cart(CartType::sales).items.find("p1#b1");
    const QList<SalesLineDiscountNote> notes =
        SalesCart::discountNotes(threeUnits, cart(CartType::sales), CartType::sales, store, true, 0);
    ASSERT_EQ(notes.size(), 1);
    EXPECT_EQ(notes.first().kind, SalesLineDiscountNote::Kind::cart);
    EXPECT_EQ(notes.first().text, "Discount (Cart): £3.00");

    // A bare plus or minus cannot tell which unit comes or goes, so lines with serial numbers
    // refuse both and point to the numbers listed below the line.
    runTask(list->increment(serial));
    EXPECT_EQ(toasts.messages().last(), "Add / Remove each IMEI / Serial Number from below !");
    runTask(list->decrement(serial));
    EXPECT_EQ(toasts.messages().last(), "Add / Remove each IMEI / Serial Number from below !");

    // The batch fixture holds 10: plus adds one while there is room.
    runTask(list->increment(threeUnits));
    EXPECT_EQ(cart(CartType::sales).items.find("p1#b1")->quantity.toDouble(), 4);
    CartItemModel full = *cart(CartType::sales).items.find("p1#b1");
    // The copy says 10 while the cart still says 4. The refusal therefore shows that the room test
    // compares the quantity of the line passed in with the batch's stock of 10.
    full.quantity = Number(10);
    runTask(list->increment(full));
    EXPECT_EQ(toasts.messages().last(), "Maximum stock added to cart");

    saveScreenshot(screen->window(), QStringLiteral("sales_screen_lines"));

    // Remove asks first; removing the last line takes the cart's discount with it.
    list->askToRemove(serial);
    ASSERT_NE(list->removeDialog(), nullptr);
    QPushButton *remove = buttonNamed(list->removeDialog(), "Remove");
    ASSERT_NE(remove, nullptr);
    QTest::mouseClick(remove, Qt::LeftButton);
    // The removal finishes after the click, so the test waits for the cart; "p1#b1" is the line
    // left.
    ASSERT_TRUE(waitUntil([&] { return cart(CartType::sales).items.size() == 1; }));
    CartItemModel one = *cart(CartType::sales).items.find("p1#b1");
    // The passed copy and the committed cart are both set to 1, so that minus meets the same
    // quantity in either place and takes the line down to nothing.
    one.quantity = Number(1);
    CartModel last = cart(CartType::sales);
    last.items.find("p1#b1")->quantity = Number(1);
    cartBloc->commitCartUpdate(last, CartType::sales);
    runTask(list->decrement(one));
    EXPECT_TRUE(cart(CartType::sales).items.isEmpty());
    // A cart discount without lines would otherwise wait in the empty cart and come off the next
    // sale.
    EXPECT_TRUE(cart(CartType::sales).feeOrDiscount.isEmpty());
}

TEST_F(SalesListingTest, EachOfferChipTakesOffItsOwnOfferWhateverItsTitle)
{
    SalesHomeScreen *screen = openScreen(CartType::sales);
    putLine(CartType::sales, "p1", "b1", 2, 10);
    putLine(CartType::sales, "p3", "b3", 1, 40);
    // Titles that look like other notes or like the start of another chip.
    const QList<std::tuple<QString, QString, double>> offers{
        {"o1", "Discount (Bundle)", 2}, {"o3", "Summer - Phones", 1.5}, {"o2", "Summer", 1}};
    CartModel next = cart(CartType::sales);
    QList<AppliedOfferModel> applied;
    for (const auto &[id, title, amount] : offers) {
        // The offers live in two places: the cart owner's list, which a click on a chip shortens,
        // and the cart's `appliedOffers`, from which the chips are drawn. The test has to fill
        // both.
        cartBloc->addAppliedOffer(OfferModel::fromJson({{"_id", id.toStdString()},
                                                        {"title", title.toStdString()},
                                                        {"status", "active"},
                                                        {"type", "fixed_amount"},
                                                        {"value", 1},
                                                        {"startsAt", 0},
                                                        {"endsAt", 4102444800000},
                                                        {"target", {{"scope", "product"}}},
                                                        {"redemption", {{"modes", Json::array({"coupon"})}}},
                                                        {"combinable", true}}));
        AppliedOfferModel offer;
        offer.id = id;
        offer.title = title;
        offer.amount = Number(amount);
        OrderedMap<QString, Number> perItem;
        // The whole amount is put on "p1#b1". The line "p3#b3" is not named and so must show no
        // chip.
        perItem.insert("p1#b1", Number(amount));
        offer.perItem = perItem;
        applied.append(offer);
    }
    next.appliedOffers = applied;
    cartBloc->commitCartUpdate(next, CartType::sales, true);
    QApplication::processEvents();

    // Collects the chips of one line by their text. Tiles replaced in a redraw can linger until
    // they are deleted, so those not visible are passed over; their chips would otherwise take the
    // place of the current ones under the same text.
    const auto chipsOf = [&](const QString &lineKey) {
        QMap<QString, QToolButton *> chips;
        for (CartItemTile *tile : screen->billing()->cart()->findChildren<CartItemTile *>()) {
            if (tile->isVisibleTo(screen) && tile->property("lineKey").toString() == lineKey) {
                for (QToolButton *chip : tile->findChildren<QToolButton *>("offerChip"))
                    chips.insert(chip->text(), chip);
            }
        }
        return chips;
    };
    // Read from the cart owner's list and not from the chips, as this is what tells which offer
    // was really taken off.
    const auto appliedIds = [&] {
        QStringList ids;
        for (const OfferModel &offer : cartBloc->getAppliedOffers())
            ids.append(offer.id.value_or(QString()));
        return ids;
    };
    // A QMap returns its keys sorted, so the order here is that of the texts and not of the
    // offers: "Summer - Phones" comes before "Summer - £1.00" because "P" sorts before "£".
    EXPECT_EQ(chipsOf("p1#b1").keys(),
              (QStringList{"Discount (Bundle) - £2.00", "Summer - Phones - £1.50", "Summer - £1.00"}));
    EXPECT_TRUE(chipsOf("p3#b3").isEmpty()) << "no offer names that line";

    QTest::mouseClick(chipsOf("p1#b1").value("Summer - Phones - £1.50"), Qt::LeftButton);
    // The middle offer is removed first. "Summer", whose title is the start of the one clicked,
    // has to survive it.
    ASSERT_TRUE(waitUntil([&] { return !appliedIds().contains("o3"); }));
    EXPECT_EQ(appliedIds(), (QStringList{"o1", "o2"}));

    // The chips follow the cart as the engine left it; put them back to click the next.
    cartBloc->commitCartUpdate(next, CartType::sales, true);
    QApplication::processEvents();
    QTest::mouseClick(chipsOf("p1#b1").value("Discount (Bundle) - £2.00"), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return !appliedIds().contains("o1"); }));
    EXPECT_EQ(appliedIds(), QStringList{"o2"});

    // The kiosk sees the notes but no offer chips.
    cartBloc->commitCartUpdate(next, CartType::sales, true);
    StaffModel kiosk = staff;
    kiosk.role = QStringLiteral("Kiosk");
    // A second list on the same cart, differing in the staff member's role alone, so missing chips
    // can only be due to that role.
    SalesCart kioskList(store, kiosk, terminal, InvoiceType::Sales, CartType::sales, *cartBloc);
    QApplication::processEvents();
    EXPECT_TRUE(kioskList.findChildren<QToolButton *>("offerChip").isEmpty());
    // Both lines are drawn, so the empty result above does not come from an empty list.
    EXPECT_EQ(kioskList.findChildren<CartItemTile *>().size(), 2);
}

TEST_F(SalesListingTest, CheckoutAndDiscountOrFeePushTheirPages)
{
    // Set before the screen is built, so that checkout finds a factory for the payment page in the
    // context.
    providePageForTest(context, pages::cartPaymentScreen, cartPaymentScreenFactory(context));
    SalesHomeScreen *screen = openScreen(CartType::sales);
    SalesBillingTotals *totals = screen->billing()->totals();
    totals->checkout();
    // The two refusals differ by the full stop at the end, and both texts are compared exactly.
    EXPECT_EQ(toasts.messages().last(), "Please add item to the cart");
    totals->discountOrFee();
    EXPECT_EQ(toasts.messages().last(), "Please add item to the cart.");
    EXPECT_EQ(navigator->pages().size(), 1);

    putLine(CartType::sales, "p1", "b1", 1, 10);
    totals->discountOrFee();
    ASSERT_EQ(navigator->pages().size(), 2);
    auto *page = qobject_cast<DiscountAndFeeHomeScreen *>(navigator->pages().last().widget.data());
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->cartType(), CartType::sales);
    page->closePage();
    // The page leaves the navigator some time after it is closed, so its going is waited for
    // before the sales screen is checked.
    ASSERT_TRUE(waitUntil([&] { return navigator->pages().size() == 1; }));
    EXPECT_TRUE(screen->isScreenVisible());

    // Checkout pushes the payment screen of the flow.
    totals->checkout();
    // Again two pages and not three, because the discount page was closed before.
    ASSERT_EQ(navigator->pages().size(), 2);
    auto *payment = qobject_cast<CartPaymentScreen *>(navigator->pages().last().widget.data());
    ASSERT_NE(payment, nullptr) << "the payment screen, not a busy page";
    EXPECT_EQ(payment->cartType(), CartType::sales);
}

TEST_F(SalesListingTest, TheEmptyStatesOpenTheCataloguesPagesAndTheListsFollowWhatWasAdded)
{
    providePageForTest(context, pages::addProductScreen, addProductScreenFactory(context));
    providePageForTest(context, pages::createCategoryScreen, createCategoryScreenFactory(context));
    const QByteArray none = resultReply({{"products", Json::array()}, {"page", 0}, {"itemsPerPage", 20}});
    apiServer.on("GET", "/products", ScriptedReply::json(200, none));
    SalesHomeScreen *screen = openScreen(CartType::sales);
    QPushButton *add = nullptr;
    // The condition also stores the button it finds. `add` is null until the empty reply has been
    // drawn, and the assertion stops the test before a null pointer is used.
    ASSERT_TRUE(waitUntil([&] { return (add = screen->findChild<QPushButton *>("noProductFound")) != nullptr; }));
    EXPECT_EQ(add->text(), "No product found!\nClick to add product here.");
    add->click();
    ASSERT_EQ(navigator->pages().size(), 2);
    QWidget *page = navigator->pages().last().widget.data();
    EXPECT_EQ(page->objectName(), "AddProductScreen");
    ASSERT_NE(page->findChild<QWidget *>("addProductForm"), nullptr) << "the catalogue's own form, not a busy page";
    saveScreenshot(navigator.get(), QStringLiteral("sales_empty_state_add_product"));

    // Back from the page with a product added: the listing shows it.
    apiServer.on("GET", "/products",
                 ScriptedReply::json(200, resultReply({{"products", Json::array({productJson("p1", false, {"b1"})})},
                                                       {"page", 0},
                                                       {"itemsPerPage", 20}})));
    // The new reply is served before going back, because the return to the screen is what makes
    // the listing ask again.
    navigator->pop();
    ASSERT_TRUE(waitUntil([&] { return navigator->pages().size() == 1; }));
    // The empty state is deleted later, on the turn after the listing took the product.
    ASSERT_TRUE(waitUntilDrawn([&] {
        SalesProductsPage *products = screen->listing()->currentProductsPage();
        return products && products->products().size() == 1;
    }));
    // The empty state has to go when products arrive, otherwise its button would remain beside
    // them.
    EXPECT_EQ(screen->findChild<QPushButton *>("noProductFound"), nullptr);
}

TEST_F(SalesListingTest, NoCategoryOpensTheCreatePageOfACategoryForTheStore)
{
    providePageForTest(context, pages::createCategoryScreen, createCategoryScreenFactory(context));
    // An empty category list puts the create button in the place of the tabs, so `categoryTabs()`
    // is null until a category exists.
    apiServer.on(
        "GET", "/categories/trending",
        ScriptedReply::json(200, resultReply({{"categories", Json::array()}, {"page", 0}, {"itemsPerPage", 20}})));
    SalesHomeScreen *screen = openScreen(CartType::sales);
    QPushButton *create = nullptr;
    ASSERT_TRUE(
        waitUntil([&] { return (create = screen->findChild<QPushButton *>("createFirstCategory")) != nullptr; }));
    EXPECT_EQ(create->text(), "TAP HERE TO CREATE YOUR FIRST CATEGORY");
    create->click();
    ASSERT_EQ(navigator->pages().size(), 2);
    EXPECT_EQ(navigator->pages().last().widget->objectName(), "CreateCategoryScreen");

    Json phones = loadModelJson("category.json");
    phones["_id"] = "cat1";
    phones["name"] = "Phones";
    phones["image"] = "";
    apiServer.on("GET", "/categories/trending",
                 ScriptedReply::json(
                     200, resultReply({{"categories", Json::array({phones})}, {"page", 0}, {"itemsPerPage", 20}})));
    navigator->pop();
    // The tabs appear after the return has fetched the categories again. Tab 0 is "All", so the
    // new category is at 1.
    ASSERT_TRUE(waitUntil([&] { return screen->listing()->categoryTabs() != nullptr; }));
    EXPECT_EQ(screen->listing()->categoryTabs()->tabText(1), "Phones");
}

TEST_F(SalesListingTest, PicturesOfTheScreenWithThreeLinesAndTheOffersDialog)
{
    chooseCustomer({{"image", nullptr}});
    // Held in an optional so that the capture can be ended by `reset()` partway through the test;
    // it covers the opening and first drawing of the screen.
    std::optional<LogCapture> log(std::in_place, "pos.sales", LogCapture::EveryLine);
    SalesHomeScreen *screen = openScreen(CartType::sales);
    ASSERT_TRUE(waitUntil([&] {
        return screen->listing()->currentProductsPage() && screen->listing()->currentProductsPage()->loaded();
    }));
    QApplication::processEvents();
    // No font is scaled to a size below zero on the way.
    EXPECT_FALSE(log->all().contains(QStringLiteral("Point size <= 0"))) << log->all().toStdString();
    log.reset();
    // The category grid's tiles are all one width.
    QList<int> widths;
    // Gathers the different widths and not one per tile. A size of 1 fails both when the widths
    // vary and when no tile is found, as the list would then be empty.
    for (const QWidget *tile :
         screen->listing()->currentProductsPage()->findChildren<QWidget *>("productListingItemTile"))
        if (!widths.contains(tile->width()))
            widths.append(tile->width());
    EXPECT_EQ(widths.size(), 1) << widths.size() << " tile widths";
    putLine(CartType::sales, "p1", "b1", 2, 12.5);
    putLine(CartType::sales, "p3", "b3", 1, 40);
    CartModel next = cart(CartType::sales);
    const CartItemModel serial = serialLine(300, 2);
    next.items.insert(serial.id, serial);
    cartBloc->commitCartUpdate(next, CartType::sales);
    QApplication::processEvents();
    // The Cart tab counts the units: 2 + 1 + 2.
    auto *bubble = screen->billing()->tabs()->findChild<CartItemCountBubble *>();
    ASSERT_NE(bubble, nullptr);
    ASSERT_TRUE(waitUntil([&] { return bubble->isVisible() && bubble->shownText() == "5"; }));
    // The bubble floats over the tab bar, so its centre is compared with the area of tab 0, the
    // Cart tab.
    EXPECT_TRUE(screen->billing()->tabs()->tabRect(0).contains(bubble->geometry().center()));
    // The search also returns tiles that are hidden, so just the visible ones are counted against
    // the three lines.
    const QList<CartItemTile *> tiles = screen->billing()->findChildren<CartItemTile *>();
    EXPECT_EQ(std::count_if(tiles.cbegin(), tiles.cend(), [](const CartItemTile *tile) { return tile->isVisible(); }),
              3);
    // 2 × 12.50 + 1 × 40 + 2 × 300 = 25 + 40 + 600 = 665.
    EXPECT_EQ(screen->billing()->totals()->amountText("total"), "£665.00");
    EXPECT_FALSE(saveScreenshot(navigator.get(), QStringLiteral("sales_screen_three_lines")).isEmpty());

    Json offer = {{"_id", "o1"},
                  {"title", "Five off the order"},
                  {"status", "active"},
                  {"type", "fixed_amount"},
                  {"value", 5},
                  {"startsAt", 0},
                  {"endsAt", 4102444800000},
                  {"target", {{"scope", "order"}}},
                  {"redemption", {{"modes", {"automatic"}}}},
                  {"combinable", true}};
    // The first call returns the setter and the second hands it the offers. The store's offers
    // must be there before the dialog is opened to list them.
    cartBloc->changeActiveOffersInStore()(OfferModel::listFromJson(Json::array({offer})));
    ApplyOffersDialog *dialog = showApplyOffersDialog(CartType::sales, *cartBloc, session.get(), store, screen);
    ASSERT_NE(dialog, nullptr);
    QApplication::processEvents();
    EXPECT_FALSE(saveScreenshot(dialog, QStringLiteral("sales_apply_offers_dialog")).isEmpty());
    dialog->close();

    // An empty cart: the Cart tab shows no count.
    cartBloc->clearSalesCartWithoutCustomerDrop(cart(CartType::sales), staff, store, terminal);
    // The bubble catches up with the cart after the commit. With no units it must show an empty
    // text and not "0".
    EXPECT_TRUE(waitUntil([&] { return bubble->shownText().isEmpty(); }));
}

} // namespace
