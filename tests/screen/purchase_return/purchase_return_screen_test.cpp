// Both purchase return screens on a real cart owner: the listing's title and cards, the reason asked first (and
// again after an empty one), units added up to what is left, the serial-numbered line through its selector, the
// customer's twin on its own cart, and both routes.

#include "screen/customer_purchase_return/customer_purchase_return_home_screen.h"
#include "screen/customer_purchase_return/customer_purchase_return_routes.h"
#include "screen/purchase_return/purchase_return_fixture.h"
#include "screen/purchase_return/purchase_return_home_screen.h"
#include "screen/purchase_return/purchase_return_routes.h"

#include "model/model_fixture.h"
#include "platform/platform_helpers.h"
#include "route/app_router.h"
#include "route/navigator.h"
#include "route/redirect_route.h"
#include "route/route_paths.h"
#include "support/run_task.h"
#include "support/screenshot.h"
#include "widget/controls/audio_feedback.h"
#include "widget/purchase_return/purchase_return_billing.h"
#include "widget/purchase_return/purchase_return_listing.h"
#include "widget/purchase_return/purchase_return_reason_dialog.h"
#include "widget/returns/return_button.h"
#include "widget/returns/return_serial_selector.h"
#include "widget/session/session_guard.h"
#include "widget/tiles/elided_label.h"
#include "widget/tiles/return_product_listing_item_tile.h"

#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTest>
#include <QToolButton>

namespace pos::test::returns {
namespace {

// A tap on card `index` of the listing, as a user makes it.
void tapTile(PurchaseReturnListing *listing, int index)
{
    // `at` needs a valid index, so the invoice with its lines must be loaded and listed before the
    // tap.
    ReturnProductListingItemTile *tile = listing->lineTiles().at(index);
    // The point is in the ink well's own coordinates, near its top left corner.
    QTest::mouseClick(tile->inkWell(), Qt::LeftButton, {}, QPoint(20, 20));
    // Queued events run here, so the caller can look for a dialog or a toast straight away.
    QCoreApplication::processEvents();
}

// Drives the whole screen the way a user does, through taps on cards and clicks in dialogs, and
// checks the outcome in the cart owner and the toasts.
class PurchaseReturnScreenTest : public PurchaseReturnsTest
{
protected:
    void SetUp() override
    {
        PurchaseReturnsTest::SetUp();
        // The supplier is the party for the flow most tests use; the tests of the customer's
        // screen choose their customer themselves.
        chooseSupplier(QStringLiteral("sup1"));
    }
    // The invoice may be loaded before or after this call, as the listing follows the cart. The
    // fixture keeps the screen; the returned pointer is only borrowed.
    PurchaseReturnHomeScreen *open()
    {
        screen = std::make_unique<PurchaseReturnHomeScreen>(store, staff, terminal, context);
        screen->resize(1280, 720);
        screen->show();
        QCoreApplication::processEvents();
        return screen.get();
    }
    // Both flows use the same dialog class and differ in the object name, so the customer's tests
    // pass theirs. The tests take null to mean that no such dialog is showing.
    PurchaseReturnReasonDialog *reasonDialog(const char *name = "purchaseReturnReasonAlertDialog")
    {
        return visibleTopLevel<PurchaseReturnReasonDialog>(QString::fromLatin1(name));
    }
    // Taps line `index` of the listing and, when the reason is asked, saves `reason`.
    void tapAndSave(int index, const QString &reason)
    {
        tapTile(screen->listing(), index);
        PurchaseReturnReasonDialog *dialog = reasonDialog();
        // Only for taps that do ask for a reason; a line that already has one needs `tapTile`. A
        // failure here leaves this helper but not the calling test.
        ASSERT_NE(dialog, nullptr);
        dialog->reasonField()->setPlainText(reason);
        // For a line with serials the reason dialog stays open after this click until the selector
        // is finished, so callers wait for it to close.
        QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
    }

    // A member of the derived fixture, so it is destroyed before the base's members that it was
    // built from.
    std::unique_ptr<PurchaseReturnHomeScreen> screen;
};

// The screen is opened first and the invoice loaded afterwards, which also proves that an open
// listing picks up a new invoice.
TEST_F(PurchaseReturnScreenTest, WithoutAnInvoiceTheListingAsksForOne)
{
    open();
    EXPECT_TRUE(screen->listing()->asksForInvoice());
    EXPECT_TRUE(screen->listing()->title()->text().isEmpty());
    startPurchaseReturn(CartType::purchase_return, {});
    EXPECT_FALSE(screen->listing()->asksForInvoice()) << "an invoice without lines shows its title and no cards";
    // 2001 is the number the fixture gives each invoice it starts.
    EXPECT_EQ(screen->listing()->title()->text(), QStringLiteral("Invoice No 2001"));
    EXPECT_TRUE(screen->listing()->lineTiles().isEmpty());
}

// The three lines have 0, 2 and 5 units left: 3 less 3, 4 less 2 and 5 less 0. They stand for a
// line that is used up, one filled to its limit, and one saved with an empty reason.
TEST_F(PurchaseReturnScreenTest, TheReasonComesFirstAndLaterTapsAddUpToWhatIsLeft)
{
    startPurchaseReturn(CartType::purchase_return,
                        {boughtJson("done", 3, 3, 10), boughtJson("two", 4, 2, 10), boughtJson("empty", 5, 0, 10)});
    open();
    ASSERT_EQ(screen->listing()->lineTiles().size(), 3);
    QStringList shown;
    for (const char *name : {"quantityPurchased", "quantityReturned"}) {
        // A label that is missing is left out, so the comparison below fails with a short list
        // instead of a crash on null.
        if (const auto *label = screen->listing()->lineTiles().at(1)->findChild<ElidedLabel *>(name))
            shown.append(label->text());
    }
    EXPECT_EQ(shown, QStringList({"Quantity Purchased : 4", "Quantity Returned : 2"}));

    // Nothing left of the first line: listed, and refused.
    tapTile(screen->listing(), 0);
    EXPECT_EQ(toasts.messages().last(), QStringLiteral("No quantity left to return"));
    // The refusal comes before the reason is asked, so nobody types a reason for nothing.
    EXPECT_EQ(reasonDialog(), nullptr);

    // Two left: the reason first, with the line's facts.
    tapTile(screen->listing(), 1);
    PurchaseReturnReasonDialog *dialog = reasonDialog();
    ASSERT_NE(dialog, nullptr);
    // The sell price is the fixture's one and a half times the cost, so 10 gives £15.00.
    EXPECT_EQ(dialog->factTexts(), QStringList({"Product : Handset two", "Sell Price : £15.00",
                                                "Quantity Purchased : 4", "Quantity Returned : 2"}));
    dialog->reasonField()->setPlainText(QStringLiteral("Faulty"));
    QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
    // "Save" itself adds the first unit; no second tap on the card is needed.
    EXPECT_EQ(quantityOf(CartType::purchase_return, "two"), 1);
    const CartItemModel *line = cart(CartType::purchase_return).items.find(QStringLiteral("two"));
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->returnNote, QStringLiteral("Faulty"));
    // The cart line has the type `sale` even though it sits in a return's cart.
    EXPECT_EQ(line->lineType, CartItemType::sale);
    ASSERT_TRUE(line->purchase);
    EXPECT_EQ(line->purchase->id, QStringLiteral("two"));
    // Closing may take a few turns of the event loop. Without the wait, the check after the next
    // tap could find this old dialog.
    ASSERT_TRUE(waitUntil([&] { return reasonDialog() == nullptr; })) << "Save closes the dialog";
    // Then without asking, up to the two left.
    tapTile(screen->listing(), 1);
    EXPECT_EQ(reasonDialog(), nullptr);
    // Two in the cart and two given back before make up the 4 bought, so the next tap has to be
    // refused.
    EXPECT_EQ(quantityOf(CartType::purchase_return, "two"), 2);
    tapTile(screen->listing(), 1);
    EXPECT_EQ(toasts.messages().last(), QStringLiteral("You added maximum no.of product into your cart"));
    EXPECT_EQ(quantityOf(CartType::purchase_return, "two"), 2);

    // An empty reason adds a unit but counts as none: the next tap asks again, the field empty once more.
    tapAndSave(2, QString());
    EXPECT_EQ(quantityOf(CartType::purchase_return, "empty"), 1);
    // The old dialog must be gone before the next tap, or the lookup could return it in place of
    // the new one.
    ASSERT_TRUE(waitUntil([&] { return reasonDialog() == nullptr; }));
    tapTile(screen->listing(), 2);
    dialog = reasonDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->reasonField()->toPlainText().isEmpty());
    // The close icon closes it and changes nothing, whatever was typed.
    dialog->reasonField()->setPlainText(QStringLiteral("Typed, then closed"));
    auto *close = dialog->findChild<QToolButton *>(QStringLiteral("closeButton"));
    ASSERT_NE(close, nullptr);
    QTest::mouseClick(close, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return reasonDialog() == nullptr; }));
    EXPECT_EQ(quantityOf(CartType::purchase_return, "empty"), 1);
    // `value_or` treats a missing note and an empty one alike; either means that no reason was
    // kept.
    EXPECT_EQ(cart(CartType::purchase_return).items.find(QStringLiteral("empty"))->returnNote.value_or(QString()),
              QString());
    // The lines "two" and "empty"; the used-up line never got in.
    EXPECT_EQ(cart(CartType::purchase_return).items.size(), 2);
    // Reopened after that: empty again, and "Save" adds the second unit with the reason.
    tapTile(screen->listing(), 2);
    dialog = reasonDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->reasonField()->toPlainText().isEmpty());
    dialog->reasonField()->setPlainText(QStringLiteral("Damaged"));
    QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
    // One unit from the save with the empty reason and one from this save.
    EXPECT_EQ(quantityOf(CartType::purchase_return, "empty"), 2);
    EXPECT_EQ(cart(CartType::purchase_return).items.find(QStringLiteral("empty"))->returnNote,
              QStringLiteral("Damaged"));
    ASSERT_TRUE(waitUntil([&] { return reasonDialog() == nullptr; }));
    // With a reason stored, the cart owner no longer wants one for this line, so the next tap
    // would add a unit directly.
    EXPECT_FALSE(
        CartBloc::collectPurchaseReturnNote(cart(CartType::purchase_return), purchased(CartType::purchase_return, 2)));
    EXPECT_TRUE(cart(CartType::customer_purchase_return).items.isEmpty()) << "the customer's cart is untouched";
}

// The refusal is checked on both ways into the cart: directly from the reason dialog, and through
// the serial selector.
TEST_F(PurchaseReturnScreenTest, ALineOfAnotherUnitTypeIsRefusedByTheCart)
{
    Json weighed = boughtJson("cable", 3, 0, 10);
    // The fixture always makes lines of the type "unit", so the type is changed afterwards.
    weighed["productUnitType"] = "kilogram";
    Json weighedSerials = boughtJson("reel", 2, 0, 10, 0, {"R-1", "R-2"});
    weighedSerials["productUnitType"] = "kilogram";
    startPurchaseReturn(CartType::purchase_return, {weighed, weighedSerials});
    open();
    // "Save": refused by the cart owner; the dialog closes all the same and the reason goes with it.
    tapAndSave(0, QStringLiteral("Too short"));
    EXPECT_EQ(toasts.messages().last(), QStringLiteral("Unrecognized product Unit Type"));
    // Needed before the second save, whose lookup by name could otherwise find this dialog.
    ASSERT_TRUE(waitUntil([&] { return reasonDialog() == nullptr; }));
    EXPECT_TRUE(cart(CartType::purchase_return).items.isEmpty());
    // The selector's "Add to Cart": the same refusal, nothing in the cart.
    tapAndSave(1, QStringLiteral("Wrong reel"));
    auto *selector = visibleTopLevel<ReturnSerialSelectorDialog>(
        QStringLiteral("imeiOrSnNumberSelectorAlertDialogForPurchaseReturn"));
    ASSERT_NE(selector, nullptr);
    // With one serial ticked there is something to add, so the empty cart below is the result of
    // the unit type and not of an empty choice.
    selector->list()->item(0)->setCheckState(Qt::Checked);
    // The first line gave the same text; emptied, the list can only hold what this click brings.
    toasts.clear();
    QTest::mouseClick(selector->addButton(), Qt::LeftButton);
    // Searched in the whole list, so the check does not depend on the order of the toasts.
    EXPECT_TRUE(toasts.messages().contains(QStringLiteral("Unrecognized product Unit Type")))
        << toasts.messages().join('|').toStdString();
    EXPECT_TRUE(cart(CartType::purchase_return).items.isEmpty());
}

TEST_F(PurchaseReturnScreenTest, TheReasonDialogCountsWholeUnitsInWholeNumbers)
{
    EXPECT_EQ(PurchaseReturnReasonDialog::quantityText(3, ProductUnitType::unit), QStringLiteral("3"));
    // Halves go down here, 0.5 to 0 and 2.5 to 2, whereas the cart's maximum takes 4.5 up to 5.
    // The text and the bound can therefore differ for a line with a fraction left.
    EXPECT_EQ(PurchaseReturnReasonDialog::quantityText(0.5, ProductUnitType::unit), QStringLiteral("0"));
    EXPECT_EQ(PurchaseReturnReasonDialog::quantityText(2.5, ProductUnitType::unit), QStringLiteral("2"));
}

// Looks the parts up by class, so a screen built from the other flow's twin would fail, and saves
// a picture of each flow's party tab.
TEST_F(PurchaseReturnScreenTest, TheScreensAreMadeOfTheirFlowsNamedParts)
{
    startPurchaseReturn(CartType::purchase_return, {boughtJson("a", 2, 0, 10)});
    open();
    EXPECT_NE(screen->findChild<PurchaseReturnProductListingSction *>(), nullptr);
    EXPECT_NE(screen->findChild<PurchaseReturnBillingSection *>(), nullptr);
    EXPECT_NE(screen->findChild<PurchaseReturnCart *>(), nullptr);
    EXPECT_NE(screen->findChild<PurchaseReturnUserSearch *>(), nullptr);
    // The customer's cart list must not turn up on the supplier's screen.
    EXPECT_EQ(screen->findChild<CustomerPurchaseReturnCart *>(), nullptr);
    // Tab 1 holds the party; the events are processed so that it is laid out before the picture is
    // taken.
    screen->billing()->tabs()->setCurrentIndex(1);
    QCoreApplication::processEvents();
    saveScreenshot(screen.get(), QStringLiteral("purchase_return_party"));

    chooseCustomer(QStringLiteral("c1"));
    CustomerPurchaseReturnHomeScreen customerScreen(context);
    EXPECT_NE(customerScreen.findChild<CustomerPurchaseReturnProductListing *>(), nullptr);
    EXPECT_NE(customerScreen.findChild<CustomerPurchaseReturnBillingSection *>(), nullptr);
    EXPECT_NE(customerScreen.findChild<CustomerPurchaseReturnCart *>(), nullptr);
    auto *party = customerScreen.findChild<CustomerPurchaseReturnUserSection *>();
    ASSERT_NE(party, nullptr);
    // The party's box in the primary colour, as the supplier's, and again after the session changes.
    const auto boxStyle = [&] {
        QString style;
        for (QFrame *box : party->findChildren<QFrame *>(QStringLiteral("customerBox"))) {
            // Several boxes may have this name. `isHidden` tells only whether a box itself was
            // hidden, which works before the screen is shown; `isVisible` would be false for all
            // of them at this point.
            if (!box->isHidden())
                style = box->styleSheet();
        }
        return style;
    };
    EXPECT_TRUE(boxStyle().contains(getPrimaryColor().name())) << boxStyle().toStdString();
    // Choosing the same customer again is enough to change the session, and the box must not lose
    // its colour over it.
    chooseCustomer(QStringLiteral("c1"));
    QCoreApplication::processEvents();
    EXPECT_TRUE(boxStyle().contains(getPrimaryColor().name())) << boxStyle().toStdString();
    customerScreen.resize(1280, 720);
    customerScreen.show();
    customerScreen.billing()->tabs()->setCurrentIndex(1);
    QCoreApplication::processEvents();
    saveScreenshot(&customerScreen, QStringLiteral("customer_purchase_return_party"));
}

// Follows one phone through its whole course: added with a reason, opened again, emptied, and
// opened once more without a choice.
TEST_F(PurchaseReturnScreenTest, ASerialNumberedLineGoesThroughTheSelectorWithItsReason)
{
    startPurchaseReturn(CartType::purchase_return,
                        {boughtJson("phone", 3, 0, 100, 20, {"IMEI-A", "IMEI-B", "IMEI-C"})});
    open();
    tapAndSave(0, QStringLiteral("Cracked"));
    auto *selector = visibleTopLevel<ReturnSerialSelectorDialog>(
        QStringLiteral("imeiOrSnNumberSelectorAlertDialogForPurchaseReturn"));
    ASSERT_NE(selector, nullptr) << "Save opens the selector";
    EXPECT_NE(reasonDialog(), nullptr) << "the reason dialog waits for it";
    EXPECT_FALSE(selector->addButton()->isVisible()) << "nothing collected yet";
    // Ticked from the bottom up on purpose: the cart must keep the order of the ticks, and ticking
    // from the top would not tell that from the order of the list.
    selector->list()->item(2)->setCheckState(Qt::Checked);
    selector->list()->item(0)->setCheckState(Qt::Checked);
    QTest::mouseClick(selector->addButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return reasonDialog() == nullptr; })) << "closes after the selector";
    const CartItemModel *line = cart(CartType::purchase_return).items.find(QStringLiteral("phone"));
    ASSERT_NE(line, nullptr);
    // The quantity is the number of ticks, 2 of the 3 serials.
    EXPECT_EQ(line->quantity.toDouble(), 2);
    EXPECT_EQ(line->sn, QStringList({"IMEI-C", "IMEI-A"})) << "in the order ticked";
    // These are rows of the selector and pair up with the serials above: 2 is IMEI-C and 0 is
    // IMEI-A.
    EXPECT_EQ(line->selectedIndexes, QList<int>({2, 0}));
    EXPECT_EQ(line->returnNote, QStringLiteral("Cracked"));
    EXPECT_EQ(line->lineType, CartItemType::sale);
    EXPECT_TRUE(cart(CartType::customer_purchase_return).items.isEmpty());
    saveScreenshot(screen.get(), QStringLiteral("purchase_return_serials"));

    // Later taps open the selector directly, with the chosen serials ticked.
    tapTile(screen->listing(), 0);
    EXPECT_EQ(reasonDialog(), nullptr);
    selector = visibleTopLevel<ReturnSerialSelectorDialog>(
        QStringLiteral("imeiOrSnNumberSelectorAlertDialogForPurchaseReturn"));
    ASSERT_NE(selector, nullptr);
    // The ticks come back from the cart line's indexes 2 and 0, so row 1 stays clear.
    EXPECT_EQ(selector->list()->item(0)->checkState(), Qt::Checked);
    EXPECT_EQ(selector->list()->item(1)->checkState(), Qt::Unchecked);
    EXPECT_EQ(selector->list()->item(2)->checkState(), Qt::Checked);
    // Nothing ticked: the line leaves the cart rather than stay with no unit.
    selector->list()->item(0)->setCheckState(Qt::Unchecked);
    selector->list()->item(2)->setCheckState(Qt::Unchecked);
    // Unlike for a new line, the button is there with nothing ticked; that is how a line already
    // in the cart can be emptied.
    ASSERT_TRUE(selector->addButton()->isVisible());
    QTest::mouseClick(selector->addButton(), Qt::LeftButton);
    EXPECT_EQ(cart(CartType::purchase_return).items.find(QStringLiteral("phone")), nullptr);

    // Closing the selector of a new line without choosing leaves the cart as it was; the reason dialog closes too.
    tapAndSave(0, QStringLiteral("Cracked"));
    // The reason left the cart with the line, so this tap asked for it again before the selector
    // opened.
    selector = visibleTopLevel<ReturnSerialSelectorDialog>(
        QStringLiteral("imeiOrSnNumberSelectorAlertDialogForPurchaseReturn"));
    ASSERT_NE(selector, nullptr);
    // Closes the dialog without accepting it, as the Escape key would.
    selector->reject();
    ASSERT_TRUE(waitUntil([&] { return reasonDialog() == nullptr; }));
    EXPECT_TRUE(cart(CartType::purchase_return).items.isEmpty());
}

// Repeats the main steps on the customer's screen and checks after each that the supplier's cart
// has stayed empty, since both flows share one cart owner.
TEST_F(PurchaseReturnScreenTest, TheCustomersTwinWorksOnItsOwnCartAndParty)
{
    chooseCustomer(QStringLiteral("c1"));
    startPurchaseReturn(CartType::customer_purchase_return,
                        {boughtJson("watch", 2, 0, 30), boughtJson("ring", 2, 0, 30, 0, {"R-1", "R-2"})});
    CustomerPurchaseReturnHomeScreen customerScreen(context);
    customerScreen.resize(1280, 720);
    customerScreen.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(customerScreen.cartType(), CartType::customer_purchase_return);
    EXPECT_EQ(customerScreen.listing()->title()->text(), QStringLiteral("Invoice No 2001"));
    EXPECT_EQ(customerScreen.billing()->tabs()->tabText(1), QStringLiteral("Customer"));
    tapTile(customerScreen.listing(), 0);
    // Looked up under the customer's own name; the default would search for the supplier's dialog.
    auto *dialog = reasonDialog("customerPurchaseReturnReasonAlertDialog");
    ASSERT_NE(dialog, nullptr);
    dialog->reasonField()->setPlainText(QStringLiteral("Changed mind"));
    QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
    EXPECT_EQ(quantityOf(CartType::customer_purchase_return, "watch"), 1);
    EXPECT_TRUE(cart(CartType::purchase_return).items.isEmpty());

    tapTile(customerScreen.listing(), 1);
    dialog = reasonDialog("customerPurchaseReturnReasonAlertDialog");
    ASSERT_NE(dialog, nullptr);
    // Saved with the reason left empty: the selector opens all the same.
    QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
    auto *selector = visibleTopLevel<ReturnSerialSelectorDialog>(
        QStringLiteral("imeiOrSnNumberSelectorAlertDialogForCustomerPurchaseReturn"));
    ASSERT_NE(selector, nullptr);
    // The selector has to know its flow, because its button writes into the cart of that type.
    EXPECT_EQ(selector->cartType(), CartType::customer_purchase_return);
    selector->list()->item(1)->setCheckState(Qt::Checked);
    QTest::mouseClick(selector->addButton(), Qt::LeftButton);
    // Row 1 is the second serial, R-2.
    EXPECT_EQ(cart(CartType::customer_purchase_return).items.find(QStringLiteral("ring"))->sn, QStringList({"R-2"}));
    EXPECT_TRUE(cart(CartType::purchase_return).items.isEmpty());
}

// Built on the session's fixture and not on the returns' one, because these tests need a session
// that is still loading and one whose party comes and goes.
class PurchaseReturnRoutesTest : public SessionFixture
{
};

// Takes the routes in two steps: first the screens as a router makes them while the session loads
// and after, then the way in from an invoice row of each party's list.
TEST_F(PurchaseReturnRoutesTest, BothRoutesWaitForTheSessionThenOpenTheirFlow)
{
    apiServer.on("GET", "/products/offer/available/s1", ScriptedReply::json(200, R"({"result":[]})"));
    CartBloc cartBloc;
    runTask(cartBloc.initAllCarts(QStringLiteral("st1"), QStringLiteral("s1"), QStringLiteral("t1")));
    ScreenContext context;
    // The context holds plain pointers, so the cart owner and the session have to outlive the
    // screens. Here the cart owner is declared first and so destroyed last.
    context.cartBloc = &cartBloc;
    writeBoundTerminal();
    session = std::make_unique<AuthenticationProvider>(sessionServices());
    context.session = session.get();
    // The redirect rule gives no target, so each location stays as asked and only the routes' own
    // waiting is tested.
    AppRouter router({}, [](const QString &) { return std::optional<QString>(); });
    addPurchaseReturnRoutes(router, context);
    addCustomerPurchaseReturnRoutes(router, context);
    // The screen made here belongs to the caller, hence the owning pointer.
    std::unique_ptr<QWidget> early(router.makeScreen(paths::supplierPurchaseReturn));
    auto *waiting = dynamic_cast<SessionWaitPage *>(early.get());
    ASSERT_NE(waiting, nullptr) << "the busy page while the session loads";
    expectBound(*session, true);
    // The page asked for earlier is filled in place; the route is not opened a second time.
    ASSERT_TRUE(waitUntil([&] { return waiting->screen() != nullptr; }));
    EXPECT_NE(dynamic_cast<PurchaseReturnHomeScreen *>(waiting->screen()), nullptr);
    std::unique_ptr<QWidget> customer(router.makeScreen(paths::customerPurchaseReturn));
    // With the session ready the route gives the screen itself, with no busy page around it.
    auto *customerScreen = dynamic_cast<CustomerPurchaseReturnHomeScreen *>(customer.get());
    ASSERT_NE(customerScreen, nullptr);
    EXPECT_EQ(customerScreen->cartType(), CartType::customer_purchase_return);

    // The "Return" control of an invoice row on the party's list opens each flow's screen with the invoice.
    AppRouter lists({{paths::supplierPurchaseList, [](const RouteMatch &) { return new QWidget; }},
                     {paths::customerPurchaseList, [](const RouteMatch &) { return new QWidget; }}},
                    [](const QString &) { return std::optional<QString>(); });
    addPurchaseReturnRoutes(lists, context);
    addCustomerPurchaseReturnRoutes(lists, context);
    // Must be set before `press` builds a button, as the button gets its router from this context.
    context.router = &lists;
    // Opens the list at `from`, puts a "Return" button for invoice 1001 on its page, presses it
    // and returns the page then on top. Each cast below shows whether that is the right flow's
    // screen.
    const auto press = [&](const QString &from) {
        lists.go(from);
        InvoiceModel row;
        row.number = 1001;
        // The page owns the button and may be deleted as the router moves on, so the pointer is a
        // guarded one.
        QPointer<ReturnButton> button(new ReturnButton(row, false, context, lists.view()->pages().last().widget));
        runTask(button->press());
        QCoreApplication::processEvents();
        return lists.view()->pages().last().widget.data();
    };
    // Scripts the reply for invoice 1001, the number `press` puts on its row. It has to be called
    // before each press, as the supplier's and the customer's invoice come from the same path.
    const auto serve = [&](const char *type, bool supplier) {
        Json bundle = bundleJson(
            {.type = type, .customer = !supplier, .supplier = supplier, .purchases = {boughtJson("a", 2, 0, 10)}});
        apiServer.on("GET", "/invoice/detail/1001", ScriptedReply::json(200, resultReply(bundle)));
        return bundle;
    };
    Json supplier = loadModelJson("supplier.json");
    supplier["_id"] = "sup1";
    // The party is put into the session before the press, as the return starts from that party's
    // list.
    runTask(session->setupSupplier(SupplierModel::fromJson(supplier)));
    serve("Purchase", true);
    auto *supplierScreen = dynamic_cast<PurchaseReturnHomeScreen *>(press(paths::supplierPurchaseList));
    ASSERT_NE(supplierScreen, nullptr) << lists.location().toStdString();
    EXPECT_EQ(supplierScreen->listing()->title()->text(), QStringLiteral("Invoice No 1001"));
    EXPECT_EQ(supplierScreen->listing()->lineTiles().size(), 1);

    Json customerJson = loadModelJson("customer.json");
    customerJson["_id"] = "c1";
    runTask(session->setupCustomer(CustomerModel::fromJson(customerJson)));
    serve("PurchaseCustomer", false);
    auto *customerReturn = dynamic_cast<CustomerPurchaseReturnHomeScreen *>(press(paths::customerPurchaseList));
    ASSERT_NE(customerReturn, nullptr) << lists.location().toStdString();
    EXPECT_EQ(customerReturn->listing()->lineTiles().size(), 1);
    // The condition never holds, so this just runs the event loop for 50 ms and lets late work
    // finish while the router, the carts and the session still exist.
    waitUntil([] { return false; }, std::chrono::milliseconds(50));
}

// Uses the terminal's real redirect rules, in contrast to the test above: asking for a return
// without its party must end at the list where that party is chosen.
TEST_F(PurchaseReturnRoutesTest, WithoutTheFlowsPartyTheTerminalGoesToThePartyList)
{
    apiServer.on("GET", "/products/offer/available/s1", ScriptedReply::json(200, R"({"result":[]})"));
    CartBloc cartBloc;
    runTask(cartBloc.initAllCarts(QStringLiteral("st1"), QStringLiteral("s1"), QStringLiteral("t1")));
    writeBoundTerminal();
    session = std::make_unique<AuthenticationProvider>(sessionServices());
    // The session has to be bound before the first `go`, so that the redirects seen below are due
    // to the missing party alone.
    expectBound(*session, true);
    ScreenContext context;
    context.cartBloc = &cartBloc;
    context.session = session.get();
    // The terminal's own rules, read from the session as the application reads them.
    std::unique_ptr<AppRouter> router(
        AppRouter::getRoutes(session.get(), [this] { return redirectInputOf(*session, 1280, false); }));
    addPurchaseReturnRoutes(*router, context);
    addCustomerPurchaseReturnRoutes(*router, context);
    // The argument serves only to name the type and is never read, which is why the calls pass a
    // typed null.
    const auto shown = [&]<typename T>(T *) {
        T *screen = router->view()->findChild<T *>();
        // The router's view is never shown as a window here, so `isVisible` would be false for its
        // children; `isVisibleTo` asks whether a child would show along with the view.
        return screen && screen->isVisibleTo(router->view()) ? screen : nullptr;
    };

    router->go(paths::supplierPurchaseReturn);
    QCoreApplication::processEvents();
    // The location is the one the redirect ended at, not the one asked for.
    EXPECT_EQ(router->location(), paths::terminalSupplier);
    EXPECT_EQ(shown((PurchaseReturnHomeScreen *)nullptr), nullptr);
    router->go(paths::customerPurchaseReturn);
    QCoreApplication::processEvents();
    EXPECT_EQ(router->location(), paths::terminalCustomer);
    EXPECT_EQ(shown((CustomerPurchaseReturnHomeScreen *)nullptr), nullptr);

    // With a supplier the route stays; "Change User" (the party cleared) takes the terminal back to the list.
    Json supplier = loadModelJson("supplier.json");
    supplier["_id"] = "sup1";
    // Only a supplier is set, which is enough for the supplier's route.
    runTask(session->setupSupplier(SupplierModel::fromJson(supplier)));
    router->go(paths::supplierPurchaseReturn);
    ASSERT_TRUE(waitUntil([&] { return shown((PurchaseReturnHomeScreen *)nullptr) != nullptr; }))
        << router->location().toStdString();
    EXPECT_EQ(router->location(), paths::supplierPurchaseReturn);
    // No `go` follows: the router has to react to the change of the session by itself.
    runTask(session->clearUsers());
    ASSERT_TRUE(waitUntil([&] { return router->location() == paths::terminalSupplier; }))
        << router->location().toStdString();
    // The router and its screens go before the carts are disposed of, because the screens were
    // given a pointer to that cart owner.
    router.reset();
    cartBloc.dispose();
}

} // namespace
} // namespace pos::test::returns
