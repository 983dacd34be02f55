// A cashier's sale on the sales screen against the sandbox, on real widgets offscreen: scans by stock code and by
// serial number from the keyboard-wedge scanner, quantities changed on the lines, the customer, reward points, the
// store's offer, the cart suspended and resumed, then cleared; pictures of the screen on the way.
//
// The staff token lives in the secret store, so these tests run under the keyring of tools/run-tests.

#include "bloc/cart_bloc.h"
#include "model/customer.h"
#include "model/staff.h"
#include "model/store.h"
#include "provider/authentication.h"
#include "route/navigator.h"
#include "route/screen_context.h"
#include "sandbox/road/road_fixture.h"
#include "screen/resume_cart/resume_cart.h"
#include "screen/sales/apply_offers_dialog.h"
#include "screen/sales/sales_billing_section.h"
#include "screen/sales/sales_cart.h"
#include "screen/sales/sales_home_screen.h"
#include "screen/sales/sales_product_listing_section.h"
#include "support/fault_proxy.h"
#include "support/recording_toast_sink.h"
#include "support/screenshot.h"
#include "util/api/checkout_api.h"
#include "util/api/customer_api.h"
#include "widget/tiles/cart_item_tile.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTabBar>
#include <QTest>

namespace pos::test {
namespace {

using pos::Json;

// The serial number of a p-aurora-128 unit. It is scanned twice: the first scan must add the phone
// with this number on its line, and the second must be refused.
const QString kImei = QStringLiteral("356938035643817");

// Owns the objects the sales screen works on, so that they outlive the screen. The screen gets
// plain pointers to the session and the cart bloc through its ScreenContext, which fixes the order
// in which TearDown drops them. The helpers type scans into real widgets and read the result
// straight from the sales cart, not from what the screen draws.
class SandboxSalesRoadAuthEmulator : public SandboxRoadTest
{
protected:
    void TearDown() override
    {
        // Dialogs are top-level windows, so they are looked up through the application and closed
        // while the session and the cart they may use still exist.
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            if (qobject_cast<QDialog *>(widget)) {
                widget->close();
                widget->deleteLater();
            }
        }
        // The navigator goes before the session and the cart bloc, because the screen shown in it
        // holds plain pointers to both.
        navigator.reset();
        // The condition never comes true, so this waits the full 100 ms. Work still queued by the
        // closed widgets gets its turn while the session and the cart bloc are alive.
        waitUntil([] { return false; }, std::chrono::milliseconds(100));
        session.reset();
        cartBloc.reset();
        // The active customer is kept outside the fixture, so it would carry over into the next
        // test if it were not reset here.
        setActiveCustomer(std::nullopt);
        SandboxRoadTest::TearDown();
    }

    // Runs a call to its end and reads its data as a T. The check is an EXPECT because ASSERT
    // cannot be used in a function that returns a value, so a failed call is reported and the test
    // goes on with whatever the reply holds.
    template<typename T>
    T record(QCoro::Task<ApiResponse> call)
    {
        const ApiResponse reply = runTask(std::move(call));
        EXPECT_EQ(reply.status, ApiResponseStatus::success) << reply.message.toStdString();
        return T::fromJson(reply.data.get());
    }

    // Types the code as a keyboard-wedge scanner does: quick key strokes, Enter last.
    static void typeScan(QWidget *target, const QString &code)
    {
        // Each character is sent as its Latin-1 code, so the helper suits codes of plain letters
        // and digits.
        for (const QChar c : code)
            QTest::keyClick(target, c.toLatin1());
        QTest::keyClick(target, Qt::Key_Return);
    }

    // The quantity on the product's line, or 0 while it has none, so it can be polled before a
    // scan has landed. Cart keys start with the product id and a '#'; matching the '#' too keeps
    // "p-usb-c-cable" from matching a longer id such as "p-usb-c-cable-2". Only the first matching
    // line counts: a product split over two lines of 1 gives 1, not 2.
    double quantityOf(const QString &productId) const
    {
        for (const auto &[key, line] : cartBloc->currentCart(CartType::sales).items) {
            if (key.startsWith(productId + QLatin1Char('#')))
                return line.quantity.toDouble();
        }
        return 0;
    }

    // Finds the line as quantityOf does, but gives null when the product is not in the cart. The
    // callers dereference the result at once, so they first check that the product is there, and
    // they ask again for each step instead of keeping the pointer across a change to the cart.
    const CartItemModel *lineOf(const QString &productId) const
    {
        for (const auto &[key, line] : cartBloc->currentCart(CartType::sales).items) {
            if (key.startsWith(productId + QLatin1Char('#')))
                return &line;
        }
        return nullptr;
    }

    // Members are destroyed from the last to the first, so even without TearDown the navigator
    // would go before the session and the cart bloc.
    std::unique_ptr<CartBloc> cartBloc;
    std::unique_ptr<AuthenticationProvider> session;
    std::shared_ptr<MemorySessionPreferences> preferences;
    std::unique_ptr<Navigator> navigator;
};

// One continuous sale: each step starts from the cart the step before left behind, so moving or
// dropping one changes the numbers expected further down. Steps the rest cannot do without are
// ASSERTs.
TEST_F(SandboxSalesRoadAuthEmulator, ACashierScansChangesRedeemsSuspendsResumesAndClears)
{
    setUpAndLogIn(QStringLiteral("st-blair"), QStringLiteral("2222"));
    // An ASSERT that fails inside the helper leaves only the helper, so the test has to stop
    // itself here.
    ASSERT_FALSE(HasFailure());
    const StaffModel staff =
        StaffModel::fromDocumentSnapshot(runTask(database->getDocument(QStringLiteral("Staff/st-blair"))));
    StoreModel store =
        StoreModel::fromDocumentSnapshot(runTask(database->getDocument(QStringLiteral("Store/") + sandbox::kStoreId)));
    // The store redeems points: 1 point is worth 0.01, at most 500 a sale.
    RewardPointConfigurationModel points;
    points.enableRewardPoint = true;
    points.redeemPointsSettings.redeemAmountPerUnitPoint = Number(0.01);
    points.redeemPointsSettings.minimumRedeemPoint = Number(100);
    points.redeemPointsSettings.maximumRedeemPointPerOrder = Number(500);
    points.redeemPointsSettings.minimumOrderTotalToRedeemPoints = Number(0);
    // Set on this local copy, not written to the backend. The session, the screen, the offers
    // dialog and the resume all get this copy, so it has to be complete before any of them does.
    store.rewardPointConfiguration = points;
    const TerminalModel terminal = terminalDocument();
    CustomerModel customer = record<CustomerModel>(api::getCustomerByID(QStringLiteral("cu-sam")));
    // Above both the minimum of 100 and the maximum of 500, so the maximum decides the discount:
    // 5.00, where all 1000 points would give 10.00.
    customer.rewardPoints = Number(1000);

    cartBloc = std::make_unique<CartBloc>();
    runTask(cartBloc->initAllCarts(staff.id, store.id, terminal.id));
    // The offers can arrive after the carts are set up. The dialog's first offer is applied
    // further down, so the test goes no further without one.
    ASSERT_TRUE(waitUntil([&] { return !cartBloc->getActiveOffersInStore().isEmpty(); }))
        << "the store's offer arrives";
    preferences = std::make_shared<MemorySessionPreferences>(home.filePath(QStringLiteral("preferences.ini")));
    AuthenticationServices services;
    services.auth = &auth;
    services.preferences = preferences;
    services.machineId = [] { return kMachine; };
    session = std::make_unique<AuthenticationProvider>(services);
    session->updateStore(store);
    session->updateTerminal(terminal);
    // Chosen as the customer list's "Select" chooses: the session's customer and the sales cart's.
    runTask(session->setupCustomer(customer));
    cartBloc->changeCustomerForCart(CartType::sales, customer);
    // Read anew at each call, so the cart bloc follows the customer as suspending drops it and
    // resuming brings it back.
    cartBloc->setActiveCustomerSource([] { return activeCustomer() ? &*activeCustomer() : nullptr; });
    ScreenContext context;
    context.session = session.get();
    context.cartBloc = cartBloc.get();

    navigator = std::make_unique<Navigator>();
    navigator->resize(1280, 720);
    auto *screen = new SalesHomeScreen(store, staff, terminal, InvoiceType::Sales, CartType::sales, context);
    navigator->pushPage(screen, QStringLiteral("/terminal/customer/action/create-sale"));
    navigator->show();
    SalesProductListingSection *listing = screen->listing();
    // The page may not exist yet, so the pointer is tested before its loaded state.
    ASSERT_TRUE(waitUntil([&] { return listing->currentProductsPage() && listing->currentProductsPage()->loaded(); }));
    EXPECT_GE(listing->categoryTabs()->count(), 2) << "the store's trending categories after All";
    EXPECT_FALSE(listing->currentProductsPage()->products().isEmpty());
    saveScreenshot(navigator.get(), QStringLiteral("sandbox_sales_listing"));

    // By stock code twice, by serial number once; the same serial again is refused.
    listing->searchField()->setFocus();
    typeScan(listing->searchField(), QStringLiteral("SKU1009"));
    // Each scan is waited for before the next is typed. As quantityOf reads a single line,
    // reaching 2 below shows that the second scan raised the first one's line and did not start
    // another.
    ASSERT_TRUE(waitUntil([&] { return quantityOf(QStringLiteral("p-usb-c-cable")) == 1; }));
    typeScan(listing->searchField(), QStringLiteral("SKU1009"));
    ASSERT_TRUE(waitUntil([&] { return quantityOf(QStringLiteral("p-usb-c-cable")) == 2; }));
    typeScan(listing->searchField(), kImei);
    ASSERT_TRUE(waitUntil([&] { return quantityOf(QStringLiteral("p-aurora-128")) == 1; }));
    EXPECT_EQ(lineOf(QStringLiteral("p-aurora-128"))->sn, QStringList{kImei});
    // Emptied first, so the message waited for can only come from the repeated scan.
    toasts.clear();
    typeScan(listing->searchField(), kImei);
    ASSERT_TRUE(waitUntil([&] { return toasts.messages().contains("Item already added to cart"); }));
    EXPECT_EQ(quantityOf(QStringLiteral("p-aurora-128")), 1);

    // Quantities on the line: one more, one fewer.
    SalesCart *list = screen->billing()->cart();
    runTask(list->increment(*lineOf(QStringLiteral("p-usb-c-cable"))));
    EXPECT_EQ(quantityOf(QStringLiteral("p-usb-c-cable")), 3);
    // Back to 2, the quantity the offer and total below are worked out from.
    runTask(list->decrement(*lineOf(QStringLiteral("p-usb-c-cable"))));
    EXPECT_EQ(quantityOf(QStringLiteral("p-usb-c-cable")), 2);

    // The customer's tab names the customer.
    screen->billing()->tabs()->setCurrentIndex(1);
    QApplication::processEvents();
    saveScreenshot(navigator.get(), QStringLiteral("sandbox_sales_customer"));
    screen->billing()->tabs()->setCurrentIndex(0);

    // The store's accessories offer takes 10 % off the cables; 1000 points at 0.01, at most 500: 5.00 off.
    ApplyOffersDialog *offers = showApplyOffersDialog(CartType::sales, *cartBloc, session.get(), store, screen);
    ASSERT_NE(offers, nullptr);
    QApplication::processEvents();
    saveScreenshot(offers, QStringLiteral("sandbox_sales_offers"));
    offers->applyOffer(offers->offers().first());
    ASSERT_TRUE(waitUntil([&] { return CartBloc::sumAppliedOffersAmount(cartBloc->currentCart(CartType::sales)) > 0; }))
        << toasts.messages().join(" | ").toStdString();
    // 10 % of 19.98 is 1.998; the tolerance of 0.01 accepts that as well as 2.00.
    EXPECT_NEAR(CartBloc::sumAppliedOffersAmount(cartBloc->currentCart(CartType::sales)), 2 * 9.99 * 0.1, 0.01);
    screen->billing()->redeemPoints();
    ASSERT_NE(screen->billing()->redeemDialog(), nullptr);
    // The button is found by its label, so a changed label fails at the null check below, before
    // the click.
    QPushButton *yes = nullptr;
    for (QPushButton *button : screen->billing()->redeemDialog()->findChildren<QPushButton *>()) {
        if (button->text() == QLatin1String("Yes"))
            yes = button;
    }
    ASSERT_NE(yes, nullptr);
    QTest::mouseClick(yes, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return !cartBloc->currentCart(CartType::sales).feeOrDiscount.isEmpty(); }));
    EXPECT_DOUBLE_EQ(cartBloc->currentCart(CartType::sales).feeOrDiscount.first().amount, 5.0);
    QApplication::processEvents();
    // 19.98 for the cables and 699 for the phone make 718.98. Less 5.00 in points and about 2.00
    // for the offer, 711.98 is to be paid. The offer is read back from the cart, so the expected
    // text uses the very amount the cart holds.
    const double subTotal = 2 * 9.99 + 699;
    const double offer = CartBloc::sumAppliedOffersAmount(cartBloc->currentCart(CartType::sales));
    EXPECT_EQ(screen->billing()->totals()->amountText("total"),
              CartBloc::getPriceWithCurrencySymbolAndFloatDigit(subTotal - 5 - offer, store));
    saveScreenshot(navigator.get(), QStringLiteral("sandbox_sales_cart"));

    // Suspended: parked on the backend, the cart emptied and the customer dropped. The park's answer is lost on
    // the way: sent again under its key, the cart is parked once.
    const CartModel before = cartBloc->currentCart(CartType::sales);
    SalesBillingTotals *totals = screen->billing()->totals();
    totals->suspend();
    ASSERT_NE(totals->pauseDialog(), nullptr);
    {
        FaultProxy proxy(server->port());
        ASSERT_NE(proxy.start(), 0);
        qputenv("POS_API_BASE_URL", (proxy.baseUrl() + QStringLiteral("api/")).toUtf8());
        // Declared after the proxy and so run before the proxy is destroyed: requests go directly
        // to the server again by then, also when a check leaves the block early.
        const auto direct = qScopeGuard([&] { qputenv("POS_API_BASE_URL", server->apiUrl().toUtf8()); });
        proxy.addRule({QStringLiteral("POST"), QStringLiteral("cart/pause"), NetworkFault::dropAnswer});
        runTask(totals->pauseCart());
        // Two requests: the one whose answer was dropped and its repeat.
        EXPECT_EQ(proxy.count(QStringLiteral("POST"), QStringLiteral("cart/pause")), 2);
    }
    EXPECT_EQ(toasts.messages().last(), "Cart succesfully supended");
    EXPECT_TRUE(cartBloc->currentCart(CartType::sales).items.isEmpty());
    EXPECT_FALSE(session->customer().has_value());
    const ApiResponse parked = runTask(api::getPausedCartsByStore(0, QString(), QString(), store.id, QString()));
    ASSERT_EQ(parked.status, ApiResponseStatus::success) << parked.message.toStdString();
    const Json carts = parked.data.get().value("carts", Json::array());
    // Although the request was sent twice, the store lists one parked cart; a repeat taken as a
    // new cart would make it 2.
    ASSERT_EQ(carts.size(), 1u);
    const CartModel paused = CartModel::fromJson(carts[0]);
    EXPECT_EQ(paused.items.size(), before.items.size());

    // Resumed as the paused-cart list resumes it: the backend first, then its lines and customer back.
    ResumeCartServices resume;
    resume.cartBloc = cartBloc.get();
    resume.session = session.get();
    const ApiResponse resumed = runTask(api::putResumeCart(paused));
    ASSERT_EQ(resumed.status, ApiResponseStatus::success) << resumed.message.toStdString();
    runTask(resumeCart(runTask(withPartyRecord(paused)), resume, staff, store, terminal));
    // Two lines again, the cables and the phone, with the cables still at 2: the quantity came
    // back with the line.
    EXPECT_EQ(cartBloc->currentCart(CartType::sales).items.size(), 2);
    EXPECT_EQ(quantityOf(QStringLiteral("p-usb-c-cable")), 2);
    ASSERT_TRUE(session->customer().has_value());
    EXPECT_EQ(session->customer()->id, QStringLiteral("cu-sam"));
    // The backend no longer lists the cart, so it cannot be resumed a second time from the list.
    EXPECT_EQ(runTask(api::getPausedCartsByStore(0, QString(), QString(), store.id, QString()))
                  .data.get()
                  .value("carts", Json::array())
                  .size(),
              0u);
    QApplication::processEvents();
    saveScreenshot(navigator.get(), QStringLiteral("sandbox_sales_resumed"));

    // Cleared: no lines, the customer kept.
    totals->clearCart();
    ASSERT_NE(totals->clearDialog(), nullptr);
    QPushButton *clear = nullptr;
    for (QPushButton *button : totals->clearDialog()->findChildren<QPushButton *>()) {
        if (button->text() == QLatin1String("Yes, Clear cart"))
            clear = button;
    }
    ASSERT_NE(clear, nullptr);
    QTest::mouseClick(clear, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return cartBloc->currentCart(CartType::sales).items.isEmpty(); }));
    // Checked in both places that hold the customer, the cart and the session; suspending, by
    // contrast, left the session without one.
    EXPECT_EQ(cartBloc->currentCart(CartType::sales).customer, QStringLiteral("cu-sam"));
    EXPECT_TRUE(session->customer().has_value());
}

} // namespace
} // namespace pos::test
