// The sales screen against the recording backend, on real widgets offscreen: the billing figures and their remove
// icons, the three flows' tabs, suspend and clear, reward points, the offers dialog and sheet, the keyboard-wedge
// scan and the product taps, the line actions, the pages it pushes, and its pictures.

#include "screen/sales/apply_offers_dialog.h"
#include "screen/sales/batch_selector_for_sales.h"
#include "screen/sales/imei_or_sn_number_selector_alert_dialog.h"
#include "screen/sales/offer_info_sheet.h"
#include "screen/sales/reward_points.h"
#include "screen/sales/sales_billing_section.h"
#include "screen/sales/sales_cart.h"
#include "screen/sales/sales_home_screen.h"
#include "screen/sales/sales_product_listing_section.h"
#include "screen/sales/sales_user_search.h"

#include "custom_alert_dialog/custom_alert_dialog.h"
#include "model/model_fixture.h"
#include "route/navigator.h"
#include "screen/sales/sales_fixture.h"
#include "support/run_task.h"
#include "support/screenshot.h"
#include "util/clock.h"
#include "widget/customer_insights/customer_quick_insights.h"
#include "widget/discount_and_fees/discount_and_fee_home_screen.h"
#include "widget/network_image.h"
#include "widget/tiles/cart_item_tile.h"

#include <QApplication>
#include <QDateTime>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTabBar>
#include <QTest>
#include <QToolButton>
#include <QUrlQuery>

using namespace pos;
using namespace pos::test;
using namespace pos::test::sales;

namespace {

constexpr qint64 kFar = 4102444800000; // 2100

// Builds an offer on the whole order with one redemption mode and a window from 0 to kFar, so the
// offer itself is in date on the day a test runs. Tests that need another shape change the
// returned Json before parsing it: they add couponCodesData or minimums, or erase target.
Json offerJson(const QString &id, const QString &type, double value, const QString &mode, bool combinable = true)
{
    Json offer = Json::object();
    offer["_id"] = id.toStdString();
    offer["title"] = ("Offer " + id).toStdString();
    offer["status"] = "active";
    offer["type"] = type.toStdString();
    // Whole values travel as integers, as the backend sends them.
    offer["value"] = value == double(qint64(value)) ? Json(qint64(value)) : Json(value);
    offer["startsAt"] = 0;
    offer["endsAt"] = kFar;
    offer["target"] = {{"scope", "order"}};
    offer["redemption"] = {{"modes", Json::array({mode.toStdString()})}};
    offer["combinable"] = combinable;
    offer["stopsOtherDiscounts"] = false;
    return offer;
}

// Starts from a coupon that is neither blocked nor deleted and has no redemptions, then lays
// changes over it key by key, so a given key replaces the default. startsAt, endsAt and
// maxRedemptions are missing from the result unless a test passes them.
Json couponJson(const QString &code, Json changes = Json::object())
{
    Json coupon = {{"code", code.toStdString()}, {"redeemedCount", 0}, {"deleted", false}, {"blocked", false}};
    for (auto it = changes.begin(); it != changes.end(); ++it)
        coupon[it.key()] = it.value();
    return coupon;
}

using SalesScreenWidgetTest = SalesWidgetTest;

// Drives one cart through commitCartUpdate and reads the panel back after each change. An empty
// amountText stands for a row with nothing to show, which is how the test tells a removed figure
// from one of £0.00.
TEST_F(SalesScreenWidgetTest, TheTotalsPanelShowsEachFigureToTheStoresDecimalsAndItsRemoveIconsWork)
{
    store.disableCustomDiscountAndFee = false;
    SalesHomeScreen *screen = openScreen(CartType::sales);
    SalesBillingTotals *totals = screen->billing()->totals();
    EXPECT_EQ(totals->amountText("subTotal"), "£0.00");
    EXPECT_EQ(totals->amountText("total"), "£0.00");
    EXPECT_EQ(totals->amountText("manualDiscount"), "");

    // 10 units at 10, a product discount of 1 a unit, a manual discount of 10 and a 5 % fee.
    Json product = productJson("p1", false, {"b1"}, 20);
    // Product discounts are keyed by condition. The key is read from the batch fixture instead of
    // being spelled out here, so the discount and the fixture cannot drift apart. 10 units with 1
    // off each give the £10.00 expected below.
    const std::string condition = loadModelJson("product_batch.json")["condition"].get<std::string>();
    product["discountActive"] = true;
    product["discount"] = {{condition, {{"type", "fixed"}, {"value", 1}, {"expireOn", kFar}}}};
    CartModel cart = this->cart(CartType::sales);
    CartItemModel line;
    line.id = "p1#b1";
    line.quantity = Number(10);
    line.product = ProductModel::fromJson(product);
    line.productBatch = ProductBatchModel::fromJson(batchJson("b1", "p1", 20, 1000, 10));
    cart.items.insert(line.id, line);
    FeeOrDiscountModel discount;
    discount.amount = 10;
    FeeOrDiscountModel fee;
    fee.discountType = DiscountFeeType::fee;
    fee.amountType = DiscountFeeAmountType::percentage;
    fee.amount = 5;
    // The first entry keeps the model's default types, which the panel shows as a fixed manual
    // discount. The fee is 5 % of the 100.00 subtotal, so 5.00; taken on the 80.00 left after the
    // discounts it would be 4.00.
    cart.feeOrDiscount = {discount, fee};
    cartBloc->commitCartUpdate(cart, CartType::sales);
    QApplication::processEvents();
    EXPECT_EQ(totals->amountText("subTotal"), "£100.00");
    EXPECT_EQ(totals->amountText("productDiscount"), "- £10.00");
    EXPECT_EQ(totals->labelText("productDiscount"), "DISCOUNT (PRODUCT)");
    EXPECT_EQ(totals->labelText("subTotal"), "SUB TOTAL");
    EXPECT_EQ(totals->amountText("manualDiscount"), "- £10.00");
    EXPECT_EQ(totals->feeLabel(), "FEE (%)");
    EXPECT_EQ(totals->amountText("fee"), "+ £5.00");
    // 100 - (20 + 0) + 5
    EXPECT_EQ(totals->amountText("total"), "£85.00");

    // Each remove icon takes off its own entry and leaves the rest. Without the manual discount
    // the total is 100 - 10 + 5 = 95, and without the fee as well it is 100 - 10 = 90, the product
    // discount staying in both.
    QTest::mouseClick(totals->findChild<QToolButton *>("manualDiscountRemove"), Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(totals->amountText("manualDiscount"), "");
    EXPECT_EQ(totals->amountText("total"), "£95.00");
    QTest::mouseClick(totals->findChild<QToolButton *>("feeRemove"), Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(totals->amountText("fee"), "");
    EXPECT_EQ(totals->amountText("total"), "£90.00");

    // A cart saved with an old-style offer entry shows it as the offer discount and as a manual one, taken off once.
    cart = this->cart(CartType::sales);
    FeeOrDiscountModel old;
    old.reason = "OFFER_WISE_DISCOUNT";
    old.amount = 2.5;
    cart.feeOrDiscount = {old};
    cartBloc->commitCartUpdate(cart, CartType::sales);
    QApplication::processEvents();
    EXPECT_EQ(totals->amountText("offerDiscount"), "- £2.50");
    // 100 - 10 for the product discount - 2.50 for the entry. Were the entry counted under both of
    // its rows, the total would come to 85.00.
    EXPECT_EQ(totals->amountText("total"), "£87.50");

    // To no decimals a half rounds away from zero, not cut.
    StoreModel whole = store;
    // Works on copies of the store and the cart, so the open screen keeps its own figures. 1.25
    // units at 10 make 12.50, a value chosen because cutting, and rounding a half to the even
    // number, would both give £12.
    whole.decimal = 0;
    CartModel half = cart;
    half.feeOrDiscount.clear();
    half.items.find("p1#b1")->quantity = Number(1.25);
    EXPECT_EQ(CartBloc::getPriceWithCurrencySymbolAndFloatDigit(SalesBillingFigures::of(half, CartType::sales).subTotal,
                                                                whole),
              "£13");
}

TEST_F(SalesScreenWidgetTest, InATillsShortWindowTheCartShowsTwoWholeLinesTheTotalAndTheActions)
{
    // The till's body in a 1280 x 720 window (under the shell's 61-pixel title bar) and a shorter one; a cart whose
    // every figure row shows (product, manual and offer discounts and a fee) and four lines, the first with serial
    // chips.
    store.disableCustomDiscountAndFee = false;
    SalesHomeScreen *screen = openScreen(CartType::sales);
    navigator->resize(1280, 720 - 61);
    Json product = productJson("p1", true, {"b1"}, 20);
    const std::string condition = loadModelJson("product_batch.json")["condition"].get<std::string>();
    product["discountActive"] = true;
    product["discount"] = {{condition, {{"type", "fixed"}, {"value", 1}, {"expireOn", kFar}}}};
    CartModel cart = this->cart(CartType::sales);
    // The four lines share a product but differ in batch. Lines are stored under their id, so
    // p1#b1 to p1#b4 stay four lines where a repeated id would not.
    for (int i = 1; i <= 4; ++i) {
        CartItemModel line;
        line.id = QStringLiteral("p1#b%1").arg(i);
        line.quantity = Number(i == 1 ? 2 : 1);
        line.product = ProductModel::fromJson(product);
        line.productBatch = ProductBatchModel::fromJson(
            batchJson(QStringLiteral("b%1").arg(i), "p1", 20, 1000 + i, 10, {"356938035643817", "356938035643825"}));
        // The two serials match this line's quantity of 2. The other three lines hold none, so the
        // list mixes a line with chips and plain ones.
        if (i == 1)
            line.sn = QStringList{"356938035643817", "356938035643825"};
        cart.items.insert(line.id, line);
    }
    FeeOrDiscountModel manual;
    manual.amount = 3;
    FeeOrDiscountModel offer;
    offer.reason = "OFFER_WISE_DISCOUNT";
    offer.amount = 2;
    FeeOrDiscountModel fee;
    fee.discountType = DiscountFeeType::fee;
    fee.amount = 1;
    cart.feeOrDiscount = {manual, offer, fee};
    cartBloc->commitCartUpdate(cart, CartType::sales);
    SalesBillingTotals *totals = screen->billing()->totals();
    // Measuring has to wait until the committed cart is drawn. The count must be exactly four, so
    // tiles left over from an earlier redraw also keep the wait going, and the fee and product
    // discount texts show that the totals panel has caught up.
    ASSERT_TRUE(waitUntil([&] {
        return screen->findChildren<CartItemTile *>().size() == 4 && !totals->amountText("fee").isEmpty() &&
               !totals->amountText("productDiscount").isEmpty();
    }));
    // Gives a widget's rectangle in the navigator's coordinates. Widgets with different parents
    // can then be compared with each other and with the window rectangle, which starts at 0,0.
    const auto inWindow = [&](QWidget *widget) {
        return QRect(widget->mapTo(navigator.get(), QPoint(0, 0)), widget->size());
    };
    auto *lines = screen->findChild<QScrollArea *>(QStringLiteral("cartLines"));
    ASSERT_NE(lines, nullptr);
    // A window too short for two lines gives up lines, never the total or the actions; grown again, the lines get
    // their room back.
    for (const int height : {480, 720 - 61}) {
        SCOPED_TRACE(height);
        // The short height comes first and 659 last, so the loop leaves the window at the till's
        // real size. The picture and the count of whole lines below rely on that; with the order
        // turned round they would measure the 480 window.
        navigator->resize(1280, height);
        // The layouts settle, then the picture, as the checks read them.
        QTest::qWait(50);
        const QRect window(0, 0, 1280, height);
        // Qt does not shrink a widget below its minimum size, so a height other than the one asked
        // for means that the contents demand more room than the window has.
        EXPECT_EQ(navigator->height(), height) << "the till's least height is more than the window";
        for (const char *name : {"totalRow", "checkoutCartButton", "applyOffers", "discountOrFee"}) {
            // A redraw's old rows linger hidden for a moment.
            QWidget *shown = nullptr;
            // Several widgets can carry the same name while old rows wait to be deleted, so a
            // plain findChild could return a hidden one. The loop keeps the last visible match,
            // and the check below fails if there is none.
            for (QWidget *widget : screen->findChildren<QWidget *>(QString::fromLatin1(name)))
                shown = widget->isVisible() ? widget : shown;
            ASSERT_NE(shown, nullptr) << name;
            EXPECT_TRUE(window.contains(inWindow(shown))) << name;
        }
    }
    saveScreenshot(navigator.get(), QStringLiteral("till_cart_in_a_720_pixel_window"));
    // Measures the viewport, the part of the list in which lines can be seen, not the full height
    // of its contents. A tile counts as whole when its entire rectangle lies inside, so one cut
    // off at the lower edge adds nothing.
    const QRect seen = inWindow(lines->viewport());
    int whole = 0;
    for (CartItemTile *tile : screen->findChildren<CartItemTile *>())
        whole += seen.contains(inWindow(tile)) ? 1 : 0;
    EXPECT_GE(whole, 2) << "the lines' list is " << seen.height() << " high";
}

TEST_F(SalesScreenWidgetTest, RemovingTheOfferDiscountKeepsTheAutomaticOfferOff)
{
    // changeActiveOffersInStore() returns a function, which then takes the list of offers; hence
    // the two pairs of brackets. The offer is in place before the line is put in the cart, and
    // putting the line there is enough to apply it, with no tap on the offers dialog.
    cartBloc->changeActiveOffersInStore()(
        OfferModel::listFromJson(Json::array({offerJson("auto", "fixed_amount", 5, "automatic")})));
    SalesHomeScreen *screen = openScreen(CartType::sales);
    SalesBillingTotals *totals = screen->billing()->totals();
    putLine(CartType::sales, "p1", "b1", 2, 10);
    QApplication::processEvents();
    // Two units at 10 make 20.00, and the automatic offer takes 5.00 of it, which leaves the 15.00
    // below.
    ASSERT_EQ(totals->amountText("offerDiscount"), "- £5.00");
    EXPECT_EQ(totals->amountText("total"), "£15.00");

    totals->showOfferBreakdown();
    auto *breakdown = visibleTopLevel<QDialog>("offerDiscountBreakdown");
    ASSERT_NE(breakdown, nullptr);
    EXPECT_EQ(breakdown->findChild<QLabel *>("breakdownTotal")->text(), "Total Discount: £5.00");
    breakdown->close();

    QTest::mouseClick(totals->findChild<QToolButton *>("offerDiscountRemove"), Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(totals->amountText("offerDiscount"), "");
    EXPECT_EQ(totals->amountText("total"), "£20.00");
    // Adding a line is what brought the offer in at first, so a second line tests whether the
    // removal lasts. The total must be 20 + 10 = 30.00; had the offer come back it would be 25.00.
    putLine(CartType::sales, "p3", "b3", 1, 10);
    QApplication::processEvents();
    EXPECT_EQ(totals->amountText("offerDiscount"), "") << "the removed automatic offer does not come back";
    EXPECT_EQ(totals->amountText("total"), "£30.00");
}

TEST_F(SalesScreenWidgetTest, TheCustomerPanelShowsTheCustomerAndChangeUserDropsOnlyTheCustomer)
{
    chooseCustomer({{"image", nullptr}});
    SalesHomeScreen *screen = openScreen(CartType::sales);
    putLine(CartType::sales, "p1", "b1", 1, 10);
    // Index 1 is the customer tab and index 0 the cart. The walk-in flow has a single tab, so this
    // index holds for the sales and job flows.
    screen->billing()->tabs()->setCurrentIndex(1);
    SalesUserSearch *panel = screen->billing()->customerPage();
    const auto *name = panel->findChild<QLabel *>("customerName");
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->text(), "CAL REED");
    // Under the customer its counts since 1 January 2020 (local) up to now.
    ASSERT_NE(panel->findChild<CustomerQuickInsightsComponent *>(), nullptr);
    // The insights request goes out on its own after the customer is shown, so the test waits for
    // it to be recorded before reading its query.
    ASSERT_TRUE(
        waitUntil([&] { return !requestsTo("/customers/quick-insights/" + session->customer()->id).isEmpty(); }));
    const RecordedRequest insights = requestsTo("/customers/quick-insights/" + session->customer()->id).first();
    const QUrlQuery query(insights.query);
    EXPECT_EQ(query.queryItemValue("from"),
              QString::number(QDateTime(QDate(2020, 1, 1), QTime(0, 0)).toMSecsSinceEpoch()));
    // The end of the range is the clock's time when the request was made, a little before this
    // line runs. One minute of tolerance absorbs that delay.
    EXPECT_NEAR(query.queryItemValue("to").toLongLong(), Clock::nowMs(), 60000);
    QTest::mouseClick(panel->findChild<QPushButton *>("changeUser"), Qt::LeftButton);
    EXPECT_FALSE(session->customer().has_value());
    EXPECT_EQ(cart(CartType::sales).items.size(), 1) << "the cart itself is kept";
    // The session loses its customer as soon as the click returns, but the label may go a little
    // later, so its absence is waited for. This must be settled before the next customer is
    // chosen, or the old label could be taken for the new one.
    ASSERT_TRUE(waitUntil([&] { return panel->findChild<QLabel *>("customerName") == nullptr; }));

    // A customer made on these screens has first and last names only; without a picture the avatar stays empty.
    chooseCustomer({{"name", ""}, {"firstName", "Sam"}, {"lastName", "Taylor"}, {"image", nullptr}});
    ASSERT_TRUE(waitUntil([&] { return panel->findChild<QLabel *>("customerName") != nullptr; }));
    const CustomerModel &chosen = *session->customer();
    // With an empty name the panel joins first and last name with a space. The expected text is
    // built from the model, so it follows whatever form the model gives the two parts.
    EXPECT_EQ(panel->findChild<QLabel *>("customerName")->text(), chosen.firstName + " " + chosen.lastName);
    EXPECT_EQ(qobject_cast<NetworkImage *>(panel->findChild<QWidget *>("customerAvatar")), nullptr);
}

TEST_F(SalesScreenWidgetTest, EachFlowShowsItsTabsAndTheCustomerTabHidesTheTotals)
{
    // Opens the flows one after another and checks how they differ: the walk-in flow has the cart
    // tab alone, sales and job add the customer tab, and the button to redeem points exists in the
    // sales flow only.
    for (const CartType flow : {CartType::guest_sales, CartType::sales, CartType::job}) {
        SCOPED_TRACE(enumName(flow).toStdString());
        SalesHomeScreen *screen = openScreen(flow);
        SalesBillingSection *billing = screen->billing();
        EXPECT_EQ(billing->tabs()->count(), flow == CartType::guest_sales ? 1 : 2);
        EXPECT_EQ(billing->redeemPointsButton() != nullptr, flow == CartType::sales);
        EXPECT_TRUE(billing->totals()->isVisible());
        const auto *empty = billing->cart()->findChild<EmptyCart *>();
        ASSERT_NE(empty, nullptr);
        EXPECT_TRUE(empty->isVisible()) << "an empty cart shows its placeholder";
        // The walk-in flow has no second tab to switch to, so the checks on hiding and showing the
        // totals do not apply to it.
        if (flow == CartType::guest_sales)
            continue;
        billing->tabs()->setCurrentIndex(1);
        EXPECT_FALSE(billing->totals()->isVisible());
        EXPECT_TRUE(billing->customerPage()->isVisible());
        billing->tabs()->setCurrentIndex(0);
        EXPECT_TRUE(billing->totals()->isVisible());
    }
}

TEST_F(SalesScreenWidgetTest, SuspendPostsTheCartOnceThenEmptiesItAndDropsTheCustomer)
{
    chooseCustomer();
    SalesHomeScreen *screen = openScreen(CartType::sales);
    SalesBillingTotals *totals = screen->billing()->totals();
    // The cart has no lines yet. The refusal comes before any question is asked, so there must be
    // a toast and no dialog.
    totals->suspend();
    EXPECT_EQ(toasts.messages().last(), "Your cart is empty");
    EXPECT_EQ(totals->pauseDialog(), nullptr);

    // The walk-in and job carts refuse, lines or not.
    putLine(CartType::guest_sales, "p1", "b1", 1, 10);
    putLine(CartType::job, "p1", "b1", 1, 10);
    // The two other flows get screens of their own beside the sales screen, on the same cart
    // owner. Their carts were given a line first, so the toast has to come from the kind of cart
    // and not from its being empty.
    SalesHomeScreen *guest = new SalesHomeScreen(store, staff, terminal, InvoiceType::Sales, CartType::guest_sales,
                                                 context, navigator.get());
    guest->billing()->totals()->suspend();
    EXPECT_EQ(toasts.messages().last(), "Guest customer cart can't suspend");
    SalesHomeScreen *job =
        new SalesHomeScreen(store, staff, terminal, InvoiceType::Service, CartType::job, context, navigator.get());
    job->billing()->totals()->suspend();
    EXPECT_EQ(toasts.messages().last(), "Service cart can't suspend");

    // A refusal keeps cart and customer.
    putLine(CartType::sales, "p1", "b1", 2, 10);
    // The replies are used in order: the first post is refused with 422 and the second accepted. A
    // third post would break the count of two checked further down.
    apiServer.onSequence("POST", "/cart/pause",
                         {ScriptedReply::json(422, R"({"result":"Cart could not be paused"})"),
                          ScriptedReply::json(200, R"({"result":{}})")});
    totals->suspend();
    ASSERT_NE(totals->pauseDialog(), nullptr);
    // Runs the pause to its end without the button, so the refusal has been handled in full when
    // the next lines read the cart and the customer.
    runTask(totals->pauseCart());
    EXPECT_EQ(toasts.messages().last(), "Cart could not be paused");
    EXPECT_EQ(cart(CartType::sales).items.size(), 1);
    EXPECT_TRUE(session->customer().has_value());

    // Two taps while "Pausing..." shows park one copy.
    totals->suspend();
    QPushButton *pause = buttonNamed(totals->pauseDialog(), "Pause cart");
    ASSERT_NE(pause, nullptr);
    // The first click changes the button's text at once, before any reply. The second click lands
    // while the request is still running and must send nothing; isPausing() turning false marks
    // the end of the request.
    QTest::mouseClick(pause, Qt::LeftButton);
    EXPECT_EQ(pause->text(), "Pausing...");
    QTest::mouseClick(pause, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return !totals->isPausing(); }));
    EXPECT_EQ(requestsTo("/cart/pause").size(), 2) << "one refused, one accepted";
    // The posted body must still hold the line, which shows that the cart was sent before it was
    // emptied. Emptying first would park a cart with no lines.
    const Json body = Json::parse(requestsTo("/cart/pause").last().body.toStdString());
    EXPECT_TRUE(body["items"].contains("p1#b1"));
    EXPECT_EQ(toasts.messages().last(), "Cart succesfully supended");
    EXPECT_TRUE(cart(CartType::sales).items.isEmpty());
    // No customer can be written as a missing value or as an empty string, and the check accepts
    // either form.
    EXPECT_FALSE(cart(CartType::sales).customer.has_value() && !cart(CartType::sales).customer->isEmpty());
    EXPECT_FALSE(session->customer().has_value());
    EXPECT_TRUE(waitUntil([&] { return totals->pauseDialog() == nullptr; }));
}

TEST_F(SalesScreenWidgetTest, ClearingKeepsWhatEachFlowKeeps)
{
    SalesHomeScreen *screen = openScreen(CartType::sales);
    CartModel sales = cart(CartType::sales);
    sales.customer = QStringLiteral("c1");
    sales.location = QStringLiteral("online");
    sales.channel = QStringLiteral("ebay");
    // Customer, location and channel are committed before the line is added, so the cart to be
    // cleared holds both what has to go and what has to stay.
    cartBloc->commitCartUpdate(sales, CartType::sales);
    putLine(CartType::sales, "p1", "b1", 2, 10);
    screen->billing()->totals()->clearCart();
    CustomAlertDialog *dialog = screen->billing()->totals()->clearDialog();
    ASSERT_NE(dialog, nullptr);
    QStringList texts;
    for (const QLabel *label : dialog->findChildren<QLabel *>())
        texts << label->text();
    EXPECT_TRUE(texts.contains("Clear Cart"));
    EXPECT_TRUE(texts.contains("Are you sure you want to clear the cart ?"));
    // clearCart() only asks; the cart is emptied after this answer, possibly not within the click,
    // hence the wait that follows.
    QTest::mouseClick(buttonNamed(dialog, "Yes, Clear cart"), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return cart(CartType::sales).items.isEmpty(); }));
    EXPECT_EQ(cart(CartType::sales).customer, QStringLiteral("c1"));
    EXPECT_EQ(cart(CartType::sales).location, QStringLiteral("online"));
    EXPECT_EQ(cart(CartType::sales).channel, QStringLiteral("ebay"));

    // The job cart keeps its deposits and is sent to the backend.
    CartModel job = cart(CartType::job);
    job.job = QStringLiteral("j1");
    job.paymentMethods.insert(QStringLiteral("Deposit"), Number(20));
    // The job cart starts with a deposit of 20 and cash of 5. After clearing one payment method is
    // left and it is the deposit, so the cash entry must have gone.
    job.paymentMethods.insert(QStringLiteral("Cash"), Number(5));
    cartBloc->commitCartUpdate(job, CartType::job);
    putLine(CartType::job, "p1", "b1", 1, 10);
    // Answers with the cart it was sent, so a cart read back from the reply matches what the
    // screen posted. A fixed reply could hide a wrong request or put back lines that had been
    // cleared.
    apiServer.on("PUT", "/jobs/cart/j1", [](const RecordedRequest &request) {
        return ScriptedReply::json(200, resultReply(Json::parse(request.body.toStdString())["cart"]));
    });
    auto *jobScreen =
        new SalesHomeScreen(store, staff, terminal, InvoiceType::Service, CartType::job, context, navigator.get());
    jobScreen->billing()->totals()->clearCart();
    QTest::mouseClick(buttonNamed(jobScreen->billing()->totals()->clearDialog(), "Yes, Clear cart"), Qt::LeftButton);
    // Waits for the request first and for the empty cart second, since the change to the local
    // cart may come only after the backend has replied. The payment methods are read once both
    // have happened.
    ASSERT_TRUE(waitUntil([&] { return requestsTo("/jobs/cart/j1").size() == 1; }));
    ASSERT_TRUE(waitUntil([&] { return cart(CartType::job).items.isEmpty(); }));
    EXPECT_EQ(cart(CartType::job).paymentMethods.size(), 1);
    EXPECT_NE(cart(CartType::job).paymentMethods.find("Deposit"), nullptr);
}

// Tests the redemption rules without a screen. The settings make a point worth 0.01, with at least
// 100 and at most 500 points an order, so a large balance is worth no more than 5.00.
class RewardPointsTest : public SalesScreenTest
{
protected:
    void SetUp() override
    {
        SalesScreenTest::SetUp();
        RewardPointConfigurationModel config;
        config.enableRewardPoint = true;
        config.redeemPointsSettings.redeemAmountPerUnitPoint = Number(0.01);
        config.redeemPointsSettings.minimumRedeemPoint = Number(100);
        config.redeemPointsSettings.maximumRedeemPointPerOrder = Number(500);
        config.redeemPointsSettings.minimumOrderTotalToRedeemPoints = Number(0);
        store.rewardPointConfiguration = config;
        // The changed store is handed to the session too, so code that reads the store from there
        // sees the same reward rules as redeem(), which passes the fixture's own copy.
        session->updateStore(store);
        customer.rewardPoints = Number(1000);
    }
    // Reads the cart afresh on each call, so a test can change cart, customer or store and call it
    // again. The result carries a discount entry when the redemption is allowed and a refusal text
    // when it is not.
    RewardRedemption redeem() { return redeemRewardPoints(*cartBloc, cart(CartType::sales), customer, store); }

    CustomerModel customer;
};

TEST_F(RewardPointsTest, TheBalanceBecomesAFixedDiscountWithinTheRulesAndNeverAboveTheCart)
{
    putLine(CartType::sales, "p1", "b1", 2, 10);
    RewardRedemption redemption = redeem();
    ASSERT_TRUE(redemption.entry.has_value()) << redemption.refusal.toStdString();
    // The balance of 1000 points is cut to the 500 allowed for an order, and 500 x 0.01 = 5.00.
    // That is below the cart's 20.00, so the cart does not limit it.
    EXPECT_DOUBLE_EQ(redemption.entry->amount, 5.0);
    EXPECT_EQ(redemption.entry->rewardPoints, Number(1000)) << "the balance, not the points redeemed";
    EXPECT_TRUE(redemption.entry->rewardDiscount);
    EXPECT_EQ(redemption.entry->amountType, DiscountFeeAmountType::fixed);

    // A points offer saving 2.00 takes 200 of the 500 points.
    chooseCustomer({{"image", nullptr}});
    Json points = offerJson("op", "fixed_amount", 2, "points");
    cartBloc->addAppliedOffer(OfferModel::fromJson(points));
    // The cart is committed again unchanged so that its figures are worked out with the newly
    // applied offer. The 300 points left of the 500 are then worth 3.00. The same commit after
    // clearAppliedOffers() takes the offer's saving out again before the table of cases runs.
    cartBloc->commitCartUpdate(cart(CartType::sales), CartType::sales);
    ASSERT_TRUE(redeem().entry.has_value());
    EXPECT_DOUBLE_EQ(redeem().entry->amount, 3.0);
    cartBloc->clearAppliedOffers();
    cartBloc->commitCartUpdate(cart(CartType::sales), CartType::sales);

    // One row is a balance, a cart total and the rules, with the outcome expected. A row without
    // an amount expects a refusal text; a row with an amount expects an empty one.
    struct Case
    {
        const char *name;
        double balance;
        double lineTotal;
        double minimumOrder;
        std::optional<double> amount;
        const char *refusal;
        double valuePerPoint = 0.01;
    };
    // The rows sit at the edges of the rules. 99 points are one short of the minimum of 100, and a
    // cart of 0.50 at 0.01 a point has room for 50 points, again under the minimum. In the last
    // row 2.009 / 0.017 is about 118.2, so 118 points is the first candidate.
    const Case cases[] = {
        {"too few points", 99, 20, 0, std::nullopt, "Minimum of 100 required before redeeming rewards !"},
        {"below the minimum order", 1000, 20, 50, std::nullopt,
         "Minimum order of £50 points required to redeem points !"},
        // The cart comes to 3: the points used are lowered to 300 and no change is owed.
        {"capped at the cart", 1000, 3, 0, 3.0, ""},
        // Lowered below the minimum of 100 points: refused.
        {"capped below the minimum", 1000, 0.5, 0, std::nullopt, "Minimum of 100 required before redeeming rewards !"},
        // 118 points would be 2.006, which the store writes as 2.01, above the cart: 117 points make 1.99.
        {"capped at a cart that is not whole money", 1000, 2.009, 0, 1.99, "", 0.017},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Empties the cart between rows, so its total is that of the single line added next and no
        // discount from an earlier row counts.
        cartBloc->clearSalesCartWithoutCustomerDrop(cart(CartType::sales), staff, store, terminal);
        putLine(CartType::sales, "p1", "b1", 1, c.lineTotal);
        customer.rewardPoints = Number(c.balance);
        store.rewardPointConfiguration->redeemPointsSettings.redeemAmountPerUnitPoint = Number(c.valuePerPoint);
        // Value per point and minimum order are set again for every row. Otherwise the minimum of
        // 50 from the second row would refuse the later ones, whose carts are all smaller.
        store.rewardPointConfiguration->redeemPointsSettings.minimumOrderTotalToRedeemPoints =
            Number(qint64(c.minimumOrder));
        const RewardRedemption result = redeem();
        EXPECT_EQ(result.entry.has_value(), c.amount.has_value());
        if (c.amount) {
            EXPECT_DOUBLE_EQ(result.entry->amount, *c.amount);
        }
        EXPECT_EQ(result.refusal, QString::fromUtf8(c.refusal));
    }
}

TEST_F(RewardPointsTest, RedeemPointsAsksThenReplacesTheCartsDiscount)
{
    apiServer.on("GET", "/categories/trending", ScriptedReply::json(200, resultReply({{"categories", Json::array()}})));
    // Takes back the settings made in SetUp, so the section starts with a store that has no reward
    // rules.
    store.rewardPointConfiguration.reset();
    session->updateStore(store);
    SalesBillingSection billing(store, staff, terminal, InvoiceType::Sales, CartType::sales, context);
    billing.redeemPoints();
    // Both the customer and the reward settings are missing here, and the missing customer is
    // reported first. Once a customer is chosen the settings are reported, and neither refusal
    // opens the dialog.
    EXPECT_EQ(toasts.messages().last(), "Select a customer to redeem points");
    chooseCustomer({{"rewardPoints", 1000}, {"image", nullptr}});
    billing.redeemPoints();
    EXPECT_EQ(toasts.messages().last(), "Reward Point system is not enabled for your store, contact admin !");
    EXPECT_EQ(billing.redeemDialog(), nullptr);

    RewardPointConfigurationModel config;
    config.enableRewardPoint = true;
    config.redeemPointsSettings.redeemAmountPerUnitPoint = Number(0.01);
    config.redeemPointsSettings.minimumRedeemPoint = Number(100);
    config.redeemPointsSettings.maximumRedeemPointPerOrder = Number(500);
    store.rewardPointConfiguration = config;
    session->updateStore(store);
    billing.redeemPoints();
    ASSERT_NE(billing.redeemDialog(), nullptr);
    // The empty cart is noticed when the question is answered, not when it is opened. The dialog
    // therefore exists already and stays open for the loop below.
    QTest::mouseClick(buttonNamed(billing.redeemDialog(), "Yes"), Qt::LeftButton);
    EXPECT_EQ(toasts.messages().last(), "Please add an item to the cart first !");
    EXPECT_NE(billing.redeemDialog(), nullptr) << "a refusal keeps the question open";

    putLine(CartType::sales, "p1", "b1", 2, 10);
    FeeOrDiscountModel manual;
    manual.amount = 1;
    cartBloc->addDiscountFee(cart(CartType::sales), CartType::sales, manual);
    // Redeems twice. The first round uses the dialog left open by the refusal and replaces the
    // manual discount; the second opens a new one and must replace the first reward entry. Adding
    // instead of replacing would leave two or three entries.
    for (int i = 0; i < 2; ++i) {
        if (!billing.redeemDialog() || !billing.redeemDialog()->isVisible())
            billing.redeemPoints();
        QTest::mouseClick(buttonNamed(billing.redeemDialog(), "Yes"), Qt::LeftButton);
        // A closed dialog may still exist but be hidden, or may already be gone, so either state
        // ends the wait.
        ASSERT_TRUE(waitUntil([&] { return !billing.redeemDialog() || !billing.redeemDialog()->isVisible(); }));
    }
    ASSERT_EQ(cart(CartType::sales).feeOrDiscount.size(), 1) << "one reward entry, the manual one replaced";
    EXPECT_TRUE(cart(CartType::sales).feeOrDiscount.first().rewardDiscount);
    EXPECT_DOUBLE_EQ(cart(CartType::sales).feeOrDiscount.first().amount, 5.0);
}

TEST_F(SalesScreenWidgetTest, TheOffersDialogMatchesCouponsInTheirWindowAndRefusesTheRest)
{
    QWidget host;
    host.resize(1280, 720);
    // With no active offers the call shows a toast and opens no dialog, so the returned pointer is
    // of no use here and is ignored.
    showApplyOffersDialog(CartType::sales, *cartBloc, session.get(), store, &host);
    EXPECT_EQ(toasts.messages().last(), "No active offers configured for this store.");
    EXPECT_EQ(visibleTopLevel<ApplyOffersDialog>("applyOffersDialog"), nullptr);

    const QDateTime now = QDateTime::currentDateTimeUtc();
    const auto at = [](const QDateTime &time) { return time.toString(Qt::ISODateWithMs).toStdString(); };
    // The offers are alike except for their coupons, so each refusal below comes from the coupon
    // or from the minimum of three items. ABC is the code that passes, with a window from
    // yesterday to tomorrow.
    Json open = offerJson("o1", "fixed_amount", 5, "coupon");
    open["couponCodesData"] =
        Json::array({couponJson("ABC", {{"startsAt", at(now.addDays(-1))}, {"endsAt", at(now.addDays(1))}})});
    Json ended = offerJson("o2", "fixed_amount", 5, "coupon");
    ended["couponCodesData"] = Json::array({couponJson("OLD", {{"endsAt", at(now.addDays(-1))}})});
    Json later = offerJson("o3", "fixed_amount", 5, "coupon");
    later["couponCodesData"] = Json::array({couponJson("SOON", {{"startsAt", at(now.addDays(1))}})});
    Json blocked = offerJson("o4", "fixed_amount", 5, "coupon");
    blocked["couponCodesData"] =
        Json::array({couponJson("STOP", {{"blocked", true}}), couponJson("GONE", {{"deleted", true}})});
    Json usedUp = offerJson("o5", "fixed_amount", 5, "coupon");
    usedUp["couponCodesData"] = Json::array({couponJson("FULL", {{"maxRedemptions", 5}, {"redeemedCount", 5}}),
                                             couponJson("FREE", {{"maxRedemptions", 0}, {"redeemedCount", 9}})});
    Json needsThree = offerJson("o6", "fixed_amount", 5, "coupon");
    needsThree["minimums"] = {{"minItems", 3}};
    needsThree["couponCodesData"] = Json::array({couponJson("THREE")});
    // The automatic offer is the one that does not combine with others. It is put last in the
    // list, and the test later picks it with offers().last().
    Json automatic = offerJson("o7", "fixed_amount", 1, "automatic", false);
    cartBloc->changeActiveOffersInStore()(
        OfferModel::listFromJson(Json::array({open, ended, later, blocked, usedUp, needsThree, automatic})));
    putLine(CartType::sales, "p1", "b1", 1, 20);

    ApplyOffersDialog *dialog = showApplyOffersDialog(CartType::sales, *cartBloc, session.get(), store, &host);
    ASSERT_NE(dialog, nullptr);
    // All seven offers are listed, those whose coupons are ended, not yet started, blocked or used
    // up among them. The coupon is judged when it is applied, not when the list is built.
    ASSERT_EQ(dialog->pills().size(), 7);
    EXPECT_EQ(dialog->pills().first(), "Saves 5.00") << "two decimals whatever the store's";
    EXPECT_EQ(ApplyOffersDialog::subtitleOf(dialog->offers().first()), "FIXED AMOUNT Offer on order");
    for (const char *code : {"OLD", "SOON", "STOP", "GONE", "nothing"}) {
        SCOPED_TRACE(code);
        dialog->couponField()->setText(code);
        dialog->applyCoupon();
        EXPECT_EQ(toasts.messages().last(), "Invalid or expired coupon");
    }
    // Typed in small letters, the code still finds FULL, since the answer is about its limit (5 of
    // 5 used) and not that the code is unknown.
    dialog->couponField()->setText("full");
    dialog->applyCoupon();
    EXPECT_EQ(toasts.messages().last(), "Coupon redemption limit reached");
    // The coupon itself is fine, but its offer needs three items and the cart holds one. The
    // message ends with the minimum that was missed.
    dialog->couponField()->setText("THREE");
    dialog->applyCoupon();
    EXPECT_TRUE(toasts.messages().last().endsWith(" (min items: 3)")) << toasts.messages().last().toStdString();
    // Enter in the field applies nothing.
    dialog->couponField()->setText(" abc ");
    // The field holds a valid code, so if Enter did apply it, the coupon would be accepted and the
    // two checks below would fail.
    QTest::keyClick(dialog->couponField(), Qt::Key_Return);
    EXPECT_TRUE(cartBloc->getAppliedOffers().isEmpty());
    EXPECT_TRUE(dialog->isVisible());

    dialog->applyCoupon();
    EXPECT_EQ(toasts.messages().last(), "Coupon applied");
    // The spaces typed around the code are dropped and its letters raised, so " abc " is stored as
    // ABC.
    EXPECT_EQ(cartBloc->getAppliedCouponCodes().value_or(QStringList()), QStringList{"ABC"});
    ASSERT_EQ(cartBloc->getAppliedOffers().size(), 1);
    EXPECT_EQ(cartBloc->getAppliedOffers().first().id, QStringLiteral("o1"));
    EXPECT_DOUBLE_EQ(CartBloc::sumAppliedOffersAmount(cart(CartType::sales)), 5.0);

    // An exclusive offer clears what was applied; the banner's Remove takes every offer saving off.
    dialog = showApplyOffersDialog(CartType::sales, *cartBloc, session.get(), store, &host);
    EXPECT_EQ(dialog->bannerText(), "Applied: 1 offer(s)");
    // The offer cannot be combined, so o1 has to leave the applied offers together with its code
    // ABC. A code left behind would belong to an offer that no longer applies.
    dialog->applyOffer(dialog->offers().last());
    EXPECT_EQ(toasts.messages().last(), "Applied offer: Offer o7");
    ASSERT_EQ(cartBloc->getAppliedOffers().size(), 1);
    EXPECT_EQ(cartBloc->getAppliedOffers().first().id, QStringLiteral("o7"));
    EXPECT_TRUE(cartBloc->getAppliedCouponCodes().value_or(QStringList()).isEmpty());
    dialog = showApplyOffersDialog(CartType::sales, *cartBloc, session.get(), store, &host);
    dialog->removeFromBanner();
    EXPECT_TRUE(cartBloc->getAppliedOffers().isEmpty());
    EXPECT_EQ(dialog->bannerText(), "");
    EXPECT_TRUE(dialog->isVisible());
    // Tapping an offer redeemed by coupon applies nothing and asks for the code instead.
    dialog->applyOffer(dialog->offers().first());
    EXPECT_EQ(toasts.messages().last(), "Enter the coupon code above to redeem this offer !");
}

// A point is worth 0.50 and the customer has 10. The points needed are the saving divided by 0.50,
// rounded up to whole points: 6 / 0.5 = 12, and 4.8 / 0.5 = 9.6, so 10.
TEST_F(SalesScreenWidgetTest, APointsOfferIsPaidWithThePointsLeftAfterEarlierRedemptions)
{
    RewardPointConfigurationModel config;
    config.enableRewardPoint = true;
    config.redeemPointsSettings.redeemAmountPerUnitPoint = Number(0.5);
    config.redeemPointsSettings.maximumRedeemPointPerOrder = Number(100);
    store.rewardPointConfiguration = config;
    session->updateStore(store);
    chooseCustomer({{"rewardPoints", 10}, {"image", nullptr}});
    putLine(CartType::sales, "p1", "b1", 1, 20);
    QWidget host;
    struct Case
    {
        double saving;
        double rewardDiscount;
        const char *toast;
    };
    // In the second row 2.00 / 0.5 = 4 points are spent, which leaves 10 - 4 = 6 and falls 4 short
    // of the 10 needed. The third row asks for the same saving without that discount, and the
    // whole balance is just enough.
    const Case cases[] = {
        {6, 0, "Not enough points: need 12, have 10 (short 2)"},
        // A reward discount of 2.00 at 0.5 a point has used 4 points.
        {4.8, 2, "Not enough points: need 10, have 6 (short 4)"},
        {4.8, 0, "Applied with 10 point(s), saved £4.80"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.toast);
        CartModel next = cart(CartType::sales);
        // Drops the reward discount of the row before. Left in place, the second row's 2.00 would
        // still hold 4 points and the third row would be refused.
        next.feeOrDiscount.clear();
        if (c.rewardDiscount > 0) {
            FeeOrDiscountModel reward;
            reward.amount = c.rewardDiscount;
            reward.rewardDiscount = true;
            next.feeOrDiscount = {reward};
        }
        cartBloc->commitCartUpdate(next, CartType::sales);
        // Replaces the store's offers with a single one at this row's saving, so offers().first()
        // below is the offer under test.
        cartBloc->changeActiveOffersInStore()(
            OfferModel::listFromJson(Json::array({offerJson("pts", "fixed_amount", c.saving, "points")})));
        ApplyOffersDialog *dialog = showApplyOffersDialog(CartType::sales, *cartBloc, session.get(), store, &host);
        dialog->applyOffer(dialog->offers().first());
        EXPECT_EQ(toasts.messages().last(), c.toast);
        dialog->close();
    }
}

TEST(OfferInfoSheetTexts, DerivedTextsOfAnOffer)
{
    // The time is passed in as a fixed value, so the states below do not depend on the day the
    // test runs. It lies inside the offer's window of 0 to kFar.
    const qint64 now = 1710000000000;
    Json percentage = offerJson("s1", "percentage", 15, "coupon");
    // With target erased, the scope text has to come from the offer's lists. It reads "category"
    // while targetCategories is set and falls back to "order" once that is reset as well.
    percentage.erase("target");
    Json phones = loadModelJson("category.json");
    phones["_id"] = "cat1";
    phones["name"] = "phones";
    phones["image"] = "";
    percentage["targetCategories"] = Json::array({phones});
    OfferModel offer = OfferModel::fromJson(percentage);
    EXPECT_EQ(OfferInfoSheet::valueText(offer), "15% off");
    EXPECT_EQ(offerScopeText(offer), "category");
    EXPECT_EQ(OfferInfoSheet::avatarLetter(offer.targetCategories->first().name, "C"), "P");
    offer.value.reset();
    EXPECT_EQ(OfferInfoSheet::valueText(offer), "-");
    offer.targetCategories.reset();
    EXPECT_EQ(offerScopeText(offer), "order");
    // The offer was built for coupons; without its redemption data the sheet treats it as
    // automatic.
    offer.redemption.reset();
    EXPECT_EQ(OfferInfoSheet::redemptionText(offer), "Automatic");
    EXPECT_EQ(OfferInfoSheet::stateText(offer, now), "Active");

    // A coupon can be both blocked and deleted, and the row has room for one state; blocked is the
    // one shown.
    CouponCodeModel coupon = CouponCodeModel::fromJson(couponJson("X", {{"blocked", true}, {"deleted", true}}));
    EXPECT_EQ(OfferInfoSheet::couponRow(coupon, now).last(), "Blocked");
    coupon = CouponCodeModel::fromJson(
        couponJson("Y", {{"endsAt", 1700000000000}, {"redeemedCount", 3}, {"maxRedemptions", 0}}));
    // The coupon ended at 1700000000000, before now, so it is out of its window. Its limit of 0
    // means no limit, shown as the ∞ after the three redemptions.
    EXPECT_EQ(OfferInfoSheet::couponRow(coupon, now).last(), "Out of window");
    EXPECT_TRUE(OfferInfoSheet::couponRow(coupon, now).at(1).endsWith("Used: 3/∞"));

    // The fixture's bundle names products the offer does not list.
    const OfferModel bundle = OfferModel::fromJson(loadModelJson("offer.json"));
    const QStringList lines = OfferInfoSheet::bundleLines(bundle);
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines.at(0), "Buy: 2 x Unknown product [New/Used] + 1 x Category cat-1");
    EXPECT_EQ(lines.at(1),
              "Get: 1 x Unknown product at percentage 100 + 1.5 x Category cat-2 at fixed amount 2.5 [Used]");

    Json many = offerJson("s2", "fixed_amount", 3, "coupon");
    Json coupons = Json::array();
    for (int i = 0; i < 12; ++i)
        coupons.push_back(couponJson(QStringLiteral("C%1").arg(i)));
    many["couponCodesData"] = coupons;
    OfferInfoSheet sheet(OfferModel::fromJson(many));
    // Twelve coupons go in and ten rows come out: the sheet stops at ten, so an offer with a long
    // list of codes does not get a row for each.
    EXPECT_EQ(sheet.findChildren<QWidget *>("couponRow").size(), 10);
}

} // namespace
