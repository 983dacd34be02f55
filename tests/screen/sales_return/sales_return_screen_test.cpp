// The sales return screen with the sales module's own product listing in its Exchange tab: the invoice title, taps
// on sold lines (reason first, then units up to what is left, serial lines through the selector), the Exchange
// tab's gate, exchange lines from picked products, and the two routes.

#include "route/pages/sales_pages.h"
#include "screen/sales_return/sales_return_home_screen.h"
#include "support/test_pages.h"

#include "model/model_fixture.h"
#include "route/app_router.h"
#include "route/loading_widget.h"
#include "route/navigator.h"
#include "route/route_paths.h"
#include "screen/sales/sales_routes.h"
#include "screen/sales_return/returns_fixture.h"
#include "screen/sales_return/sales_return_billing_section.h"
#include "screen/sales_return/sales_return_lines.h"
#include "screen/sales_return/sales_return_product_listing_sction.h"
#include "screen/sales_return/sales_return_reason_alert_dialog.h"
#include "screen/sales_return/sales_return_routes.h"
#include "support/run_task.h"
#include "support/screenshot.h"
#include "widget/returns/imei_or_sn_number_selector_alert_dialog_for_sales_return.h"
#include "widget/session/session_guard.h"
#include "widget/tiles/return_product_listing_item_tile.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTest>

namespace pos::test::returns {
namespace {

// Drives a real return screen over a cart started from a built invoice, with the API answered by
// scripted replies. Taps and tab changes go in through the screen's listing, and their results are
// read back from the shared cart, the toasts and the dialogs on show. The screen tests call
// `start` before `open`, because the cart's invoice comes from it; running it again swaps the sale
// under an open screen. The routes test at the end builds its own cart, session and router and
// checks which screen each path gives.
class SalesReturnScreenTest : public ReturnsPageTest
{
protected:
    // The base set-up runs first because the factory and the page registration both work on its
    // `context`. Both scripted replies are empty pages, so tests that need a product build it
    // themselves.
    void SetUp() override
    {
        ReturnsPageTest::SetUp();
        listing = salesProductListingFactory(context);
        providePageForTest(context, pages::salesProductListing, listing);
        apiServer.on(
            "GET", "/categories/trending",
            ScriptedReply::json(200, resultReply({{"categories", Json::array()}, {"page", 0}, {"itemsPerPage", 20}})));
        apiServer.on(
            "GET", "/products",
            ScriptedReply::json(200, resultReply({{"products", Json::array()}, {"page", 0}, {"itemsPerPage", 20}})));
    }
    SalesReturnHomeScreen *open(CartType cartType)
    {
        auto *screen = new SalesReturnHomeScreen(store, staff, terminal, cartType, context);
        return push(screen);
    }
    // The case line has 3 sold and 1 already returned, so 2 can still come back. The phone line
    // has 2 sold, none returned, and one serial per unit. Any balance passed in makes the sale an
    // owing one.
    void start(double balance = 0)
    {
        startReturn(CartType::sales_return, bundleJson({.customer = true,
                                                        .sales = {saleJson("case", 3, 1, 15),
                                                                  saleJson("phone", 2, 0, 200, {"IMEI-0", "IMEI-1"})},
                                                        .totalPriceBeforeAdjustments = 230,
                                                        .totalBalance = balance}));
    }
    // Gives 0 both for a missing line and for a line with zero quantity, so it cannot tell them
    // apart.
    double quantityOf(const QString &key) const
    {
        const CartItemModel *line = cart(CartType::sales_return).items.find(key);
        return line ? line->quantity.toDouble() : 0;
    }
    // Saves `reason` in the open reason dialog.
    void giveReason(const QString &reason)
    {
        auto *dialog = visibleTopLevel<SalesReturnReasonDialog>(QStringLiteral("salesReturnReasonAlertDialog"));
        // ASSERT leaves only this helper; without a dialog the calling test still runs on to its
        // own checks.
        ASSERT_NE(dialog, nullptr) << "the reason is asked";
        dialog->reasonField()->setPlainText(reason);
        QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
    }

    SalesProductListingFactory listing;
};

TEST_F(SalesReturnScreenTest, TheFirstTapAsksTheReasonAndLaterTapsAddUpToWhatIsLeft)
{
    start();
    SalesReturnHomeScreen *screen = open(CartType::sales_return);
    SalesReturnProductListingSction *left = screen->listing();
    EXPECT_EQ(left->title()->text(), QStringLiteral("Invoice No 1001"));
    ASSERT_EQ(left->soldLineTiles().size(), 2);

    left->tapSoldLine(cart(CartType::sales_return).invoice->sales.at(0));
    EXPECT_FALSE(left->scanEnabled()) << "no scans while the screen's own dialog is open";
    giveReason(QStringLiteral("too small"));
    // Saving the reason also adds the first unit, without a second tap.
    EXPECT_EQ(quantityOf("case"), 1);
    left->tapSoldLine(cart(CartType::sales_return).invoice->sales.at(0));
    EXPECT_EQ(visibleTopLevel<SalesReturnReasonDialog>(QStringLiteral("salesReturnReasonAlertDialog")), nullptr)
        << "the reason is asked once";
    EXPECT_EQ(quantityOf("case"), 2);
    EXPECT_EQ(cart(CartType::sales_return).items.find("case")->returnNote, QStringLiteral("too small"));
    // Emptied so that the limit message looked for below can only come from the third tap.
    toasts.clear();
    left->tapSoldLine(cart(CartType::sales_return).invoice->sales.at(0));
    EXPECT_EQ(quantityOf("case"), 2) << "3 sold, 1 back before: 2 left";
    EXPECT_TRUE(toasts.messages().contains(QStringLiteral("You added maximum no.of product into your cart")));

    // A serial-numbered line: the reason, then the selector; a later tap opens the selector with the line's ticks.
    left->tapSoldLine(cart(CartType::sales_return).invoice->sales.at(1));
    giveReason(QStringLiteral("dead pixel"));
    auto *selector = visibleTopLevel<ImeiOrSnNumberSelectorAlertDialogForSalesReturn>(
        QStringLiteral("imeiOrSnNumberSelectorAlertDialogForSalesReturn"));
    ASSERT_NE(selector, nullptr);
    // Index 1 is the second serial, IMEI-1. One tick makes a quantity of 1, and the same index and
    // serial must come back ticked when the selector is reopened.
    selector->toggle(1);
    selector->addToCart();
    EXPECT_EQ(quantityOf("phone"), 1);
    // A selector still open from the first round could satisfy the next lookup and hide that the
    // tap opened none.
    closeDialogs();
    left->tapSoldLine(cart(CartType::sales_return).invoice->sales.at(1));
    selector = visibleTopLevel<ImeiOrSnNumberSelectorAlertDialogForSalesReturn>(
        QStringLiteral("imeiOrSnNumberSelectorAlertDialogForSalesReturn"));
    ASSERT_NE(selector, nullptr) << "a plain tap never adds a unit of a serial line";
    EXPECT_EQ(selector->collected(), (QList<QPair<int, QString>>{{1, "IMEI-1"}}));
    EXPECT_EQ(quantityOf("phone"), 1);
}

// Each refusal is tied to one condition. First a return line is present and only the balance
// blocks; then the balance is zero and only the missing line blocks. With both conditions met the
// tab stays on 1.
TEST_F(SalesReturnScreenTest, TheExchangeTabOpensOnlyForAPaidSaleWithAReturnLine)
{
    start(0.01);
    SalesReturnHomeScreen *screen = open(CartType::sales_return);
    QTabBar *tabs = screen->listing()->tabs();
    // Added again after the second `start`. It still fits that sale, because the two starts differ
    // only in their balance.
    CartItemModel line = returnLineFor(cart(CartType::sales_return).invoice->sales.at(0), "r", kNow);
    cartBloc->addToCart(line, CartType::sales_return);
    toasts.clear();
    tabs->setCurrentIndex(1);
    EXPECT_EQ(tabs->currentIndex(), 0);
    EXPECT_EQ(toasts.messages(),
              QStringList({QStringLiteral("Cannot add exchange items when there is a balance on the invoice.")}));

    // Starting again drops the return line added above, which is why the next refusal asks for a
    // return item.
    start(0);
    toasts.clear();
    tabs->setCurrentIndex(1);
    EXPECT_EQ(tabs->currentIndex(), 0);
    EXPECT_EQ(toasts.messages(), QStringList({QStringLiteral("Add a return item before selecting exchange.")}));
    cartBloc->addToCart(line, CartType::sales_return);
    tabs->setCurrentIndex(1);
    EXPECT_EQ(tabs->currentIndex(), 1);
    EXPECT_TRUE(screen->listing()->scanEnabled());
    EXPECT_EQ(dynamic_cast<LoadingWidget *>(screen->listing()->exchangeListing()), nullptr)
        << "the sales module's listing is there";

    // A product picked without a batch is refused; with one it becomes an exchange line on that batch.
    CartItemModel picked;
    picked.id = "p1";
    picked.quantity = Number(1);
    // A default product is enough, so that the missing batch is the reason for the refusal.
    picked.product.emplace();
    toasts.clear();
    std::optional<CartItemModel> refused = runTask(screen->listing()->_onPrepareExchangeCartItem(picked, std::nullopt));
    EXPECT_FALSE(refused);
    EXPECT_EQ(toasts.messages(),
              QStringList({QStringLiteral("Select an inventory batch before adding exchange items.")}));
    ProductBatchModel batch = ProductBatchModel::fromJson(loadModelJson("product_batch.json"));
    std::optional<CartItemModel> prepared = runTask(screen->listing()->_onPrepareExchangeCartItem(picked, batch));
    ASSERT_TRUE(prepared);
    // `picked` was given no line type here, so the handler has to mark the line itself.
    EXPECT_EQ(prepared->lineType, CartItemType::exchange);
    EXPECT_EQ(prepared->productBatch, batch);
}

// One returned unit at 15 against one exchange unit at 12 leaves 15 - 12 = 3 to refund. Both lines
// go straight into the cart, so the billing section has to follow changes made outside the
// listing.
TEST_F(SalesReturnScreenTest, AReturnAndAnExchangeLineOnTheScreen)
{
    start();
    SalesReturnHomeScreen *screen = open(CartType::sales_return);
    cartBloc->addToCart(returnLineFor(cart(CartType::sales_return).invoice->sales.at(0), "too small", kNow),
                        CartType::sales_return);
    Json product = loadModelJson("products_page.json")["products"][0];
    product["_id"] = "p9";
    product["name"] = "Handset cover";
    product["enableStock"] = false;
    Json batchJson = loadModelJson("product_batch.json");
    batchJson["price"] = 12;
    CartItemModel exchange;
    exchange.product = ProductModel::fromJson(product);
    exchange.productBatch = ProductBatchModel::fromJson(batchJson);
    // Differs from the return line's key, `case`, so the two stay separate lines in the cart.
    exchange.id = "p9#b";
    exchange.quantity = Number(1);
    exchange.lineType = CartItemType::exchange;
    cartBloc->addToCart(exchange, CartType::sales_return);
    // The gate lets this through because the return line is already in and `start()` leaves the
    // balance at 0.
    screen->listing()->tabs()->setCurrentIndex(1);
    EXPECT_EQ(screen->billing()->amountText("returns"), QStringLiteral("£15.00"));
    EXPECT_EQ(screen->billing()->amountText("exchange"), QStringLiteral("£12.00"));
    EXPECT_EQ(screen->billing()->labelText("net"), QStringLiteral("Refund to customer"));
    EXPECT_EQ(screen->billing()->amountText("net"), QStringLiteral("£3.00"));
    screen->listing()->tabs()->setCurrentIndex(0);
    saveScreenshot(navigator.get(), QStringLiteral("sales_return_return_and_exchange"));
}

class SalesReturnRoutesTest : public SessionFixture
{
};

TEST_F(SalesReturnRoutesTest, BothRoutesWaitForTheSessionThenOpenTheirFlow)
{
    apiServer.on("GET", "/products/offer/available/s1", ScriptedReply::json(200, R"({"result":[]})"));
    // Declared before the context, router and screens that use it, so it is destroyed after them.
    CartBloc cartBloc;
    runTask(cartBloc.initAllCarts(QStringLiteral("st1"), QStringLiteral("s1"), QStringLiteral("t1")));
    ScreenContext context;
    context.cartBloc = &cartBloc;
    writeBoundTerminal();
    session = std::make_unique<AuthenticationProvider>(sessionServices());
    context.session = session.get();
    AppRouter router({}, [](const QString &) { return std::optional<QString>(); });
    addSalesReturnRoutes(router, context);
    // The session object exists but has not loaded, so the route gives a wait page first.
    std::unique_ptr<QWidget> early(router.makeScreen(paths::customerSalesReturn));
    auto *waiting = dynamic_cast<SessionWaitPage *>(early.get());
    ASSERT_NE(waiting, nullptr) << "the busy page while the session loads";
    expectBound(*session, true);
    ASSERT_TRUE(waitUntil([&] { return waiting->screen() != nullptr; }));
    EXPECT_EQ(dynamic_cast<SalesReturnHomeScreen *>(waiting->screen())->cartType(), CartType::sales_return);
    // With the session loaded, the route gives the return screen itself, with no wait page around
    // it.
    std::unique_ptr<QWidget> guest(router.makeScreen(paths::customerGuestReturn));
    auto *guestScreen = dynamic_cast<SalesReturnHomeScreen *>(guest.get());
    ASSERT_NE(guestScreen, nullptr);
    EXPECT_EQ(guestScreen->cartType(), CartType::guest_sales_return);
    // The condition is never true, so the full 50 ms pass while both screens are still alive; the
    // result is not checked.
    waitUntil([] { return false; }, std::chrono::milliseconds(50));
}

} // namespace
} // namespace pos::test::returns
