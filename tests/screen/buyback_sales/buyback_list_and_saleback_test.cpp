// The customer's active buybacks and the saleback screen against the recording backend (the emulator-backed
// session for the staff member): the list's order, figures, day texts and states; the "Update" dispatch of each kind
// of document; the pledged lines going into the saleback cart (whole units, serial numbers), the billing figures,
// the dates and the three actions.

#include "route/pages/buyback_purchase_reports_pages.h"
#include "screen/buyback_sales/active_buyback_grid.h"
#include "screen/buyback_sales/buyback_fixture.h"
#include "screen/buyback_sales/buyback_list.h"
#include "screen/buyback_sales/buyback_sales.h"
#include "screen/buyback_sales/buyback_sales_billing_section.h"
#include "screen/buyback_sales/buyback_sales_cart.h"
#include "screen/buyback_sales/buyback_sales_product_listing_section.h"
#include "screen/buyback_sales/cart_counter_button.h"
#include "screen/buyback_sales/imei_or_sn_number_selector_alert_dialog_for_buyback_sales.h"
#include "screen/buyback_sales/payments/saleback_payment_screen.h"
#include "screen/buyback_sales/saleback_table_button.h"

#include "bloc/cart_bloc.h"
#include "custom_alert_dialog/custom_alert_dialog.h"
#include "model/model_fixture.h"
#include "provider/authentication.h"
#include "route/navigator.h"
#include "route/route_paths.h"
#include "support/run_task.h"
#include "support/screenshot.h"
#include "support/till_fixture.h"
#include "widget/cart_action_buttons/billing_figures.h"
#include "widget/cart_action_buttons/cart_action_buttons.h"
#include "widget/grid/paged_grid_view.h"
#include "widget/tiles/cart_item_tile.h"
#include "widget/tiles/return_product_listing_item_tile.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTabBar>
#include <QTest>

namespace pos::test::buyback {
namespace {

// Drives the customer's buyback list, its row button and the saleback screen against scripted
// backend replies, and checks grid texts, routes, toasts and the saleback cart. The list tests
// serve the active pledges first and then open the list, because the request goes out when the
// list opens. The saleback tests put a fetched pledge into the saleback cart before building the
// screen, which reads its pledged lines and dates from that cart. Listing cards and the serial
// selector then change the cart, and the billing section is read back after the events have run.
QString money(double amount, const StoreModel &store)
{
    return CartBloc::getPriceWithCurrencySymbolAndFloatDigit(amount, store);
}

// Pairs the scripted reply for the active pledges with opening the list. A test calls serveActive
// before openList, since the reply has to be in place when the list asks for it.
class ActiveBuybackTest : public BuybackTest
{
protected:
    // The invoices count only with status 200. With another status the reply is a refusal with the
    // reason "Customer blocked", and the list passed in is ignored. A later call takes the place
    // of the reply for lists opened after it.
    void serveActive(const QList<Json> &invoices, int status = 200)
    {
        Json list = Json::array();
        for (const Json &invoice : invoices)
            list.push_back(invoice);
        apiServer.on(QStringLiteral("GET"), QStringLiteral("/invoice/buyback/active/store/s1/customer/c1"),
                     status == 200 ? ScriptedReply::json(200, resultReply(list))
                                   : ScriptedReply::json(status, R"({"result":"Customer blocked"})"));
    }
    // Returns once the grid has stopped loading, so callers can read rows and labels straight
    // away. The wait is an EXPECT because gtest's ASSERT macros cannot be used in a function that
    // returns a value.
    BuybackListForSaleBack *openList()
    {
        auto *list = push(new BuybackListForSaleBack(context));
        EXPECT_TRUE(waitUntil([list] { return !list->list()->isLoading(); }));
        QCoreApplication::processEvents();
        return list;
    }
};

// The three pledges are served out of order (98, 77, 105) and cover Active, Expired and Extended,
// so that order, money, day texts and states can be checked on one loaded grid.
TEST_F(ActiveBuybackTest, RowsComeNewestFirstWithTheirFiguresDayTextsAndStates)
{
    const qint64 created = kNow - 12 * kDay;
    // 98: two lines of 1.5 and 2.5 remaining at 10 and 20, 10 %, expiring in 30 minutes; created exactly 12 days
    // and half an hour before its expiry... which is past its 30-day duration? No: 12 days, so Active.
    const Json older = pledgeInvoiceJson(
        98, created, 30, 10,
        {pledgedLineJson("a", 10, 1.5, kNow + 30 * 60'000), pledgedLineJson("b", 20, 2.5, kNow - 30 * kDay)});
    // 105: made today, expiring exactly its duration after creation, then a line a few minutes longer: Extended.
    Json extended = pledgeInvoiceJson(105, kNow - kHour, 2, 5,
                                      {pledgedLineJson("c", 100, 1, kNow - kHour + 2 * kDay + 5 * 60'000)});
    // Without the staff record the row has no name to show, and the staff column falls back to
    // "-", as checked on row 0 below.
    extended.erase("staffData");
    // 77: lines without expiries: Expired; no commission rate: "-".
    Json expired =
        pledgeInvoiceJson(77, kNow - 3 * kDay, 30, std::nullopt, {pledgedLineJson("d", 10, 1, std::nullopt)});
    serveActive({older, expired, extended});
    BuybackListForSaleBack *list = openList();
    ActiveBuybackDataGridSource *source = list->list()->dataSource();
    ASSERT_NE(source, nullptr);
    // The tester checks the model's contract when it is made and again on the model's later
    // signals, and Fatal ends the run at the first breach. It lives to the end of the test, so it
    // also watches the requestMore call.
    QAbstractItemModelTester tester(source, QAbstractItemModelTester::FailureReportingMode::Fatal);
    ASSERT_EQ(source->rowCount(), 3);
    // The expected order follows the invoice numbers and not the creation dates: 98 was made 12
    // days ago and 77 only 3 days ago, yet 98 stands above 77.
    EXPECT_EQ(source->text(0, "invoice"), "105");
    EXPECT_EQ(source->text(1, "invoice"), "98");
    EXPECT_EQ(source->text(2, "invoice"), "77");
    const StoreModel store = *session->store();

    EXPECT_EQ(source->text(1, "items"), "Pledged a, Pledged b");
    // 1.5 x 10 + 2.5 x 20 = 65. Had the quantities been cut to whole units first, it would read 1
    // x 10 + 2 x 20 = 50.
    EXPECT_EQ(source->text(1, "bought-for"), money(1.5 * 10 + 2.5 * 20, store)) << "unrounded quantities";
    // The renewal price is the commission alone, 10 % of 65 = 6.50, and the buyback price is the
    // amount lent plus that commission, 65 + 6.50 = 71.50.
    EXPECT_EQ(source->text(1, "renew-for"), money(6.5, store));
    EXPECT_EQ(source->text(1, "buyback-for"), money(71.5, store));
    EXPECT_EQ(source->text(1, "start-day"), "12 days ago");
    // The row goes by the later of the two line expiries. Line "b" ran out 30 days ago, but "a"
    // still has 30 minutes, which is cut to 0 whole hours and keeps the pledge active.
    EXPECT_EQ(source->text(1, "expiry-day"), "0hr from now");
    EXPECT_EQ(source->text(1, "status"), "ACTIVE");
    EXPECT_EQ(source->text(1, "buyBackQuickInfo"), "3 BuyBack, 0 SoldBack, 0 Cancelled") << "1 + 2 after cutting";
    EXPECT_EQ(source->text(1, "staff"), "ANN TILL");
    EXPECT_EQ(source->text(1, "terminal"), "Front till");

    EXPECT_EQ(source->text(0, "start-day"), "Today");
    // Made an hour ago and expiring 2 days and 5 minutes after that, the pledge has 47 hours and 5
    // minutes left, which is cut to one whole day.
    EXPECT_EQ(source->text(0, "expiry-day"), "01 day from now");
    // The expiry lies 5 minutes beyond the agreed 2 days after creation, and that excess is what
    // turns Active into Extended.
    EXPECT_EQ(source->text(0, "status"), "EXTENDED");
    EXPECT_EQ(source->text(0, "staff"), "-");

    EXPECT_EQ(source->text(2, "status"), "EXPIRED");
    // Without a commission rate neither price can be worked out, so both show "-" instead of a
    // zero that would read as a free renewal.
    EXPECT_EQ(source->text(2, "renew-for"), "-");
    EXPECT_EQ(source->text(2, "buyback-for"), "-");
    EXPECT_EQ(source->text(2, "start-day"), "03 days ago");

    // The list came whole: the end of the grid asks for nothing more.
    apiServer.clearRequests();
    // A request would leave asynchronously, so the short wait gives a wrong one time to reach the
    // server before the empty record is checked.
    source->requestMore();
    QTest::qWait(50);
    EXPECT_TRUE(apiServer.requests().isEmpty());
    saveScreenshot(navigator.get(), QStringLiteral("active_buybacks"));
}

// Both outcomes leave the grid without rows, so the text inside it is what tells staff whether
// there is nothing to show or the request was refused.
TEST_F(ActiveBuybackTest, AnEmptyListAndAFailureSayWhy)
{
    serveActive({});
    BuybackListForSaleBack *empty = openList();
    EXPECT_NE(empty->findChild<QLabel *>(), nullptr);
    QStringList texts;
    for (QLabel *label : empty->list()->findChildren<QLabel *>())
        texts << label->text();
    EXPECT_TRUE(texts.contains("No data present for selected duration !")) << texts.join('|').toStdString();

    // Replaces the empty list served above. The list is opened anew because the first one has
    // already loaded its answer.
    serveActive({}, 422);
    BuybackListForSaleBack *failed = openList();
    texts.clear();
    for (QLabel *label : failed->list()->findChildren<QLabel *>())
        texts << label->text();
    // A refusal shows a general heading together with the backend's own reason inside the grid. It
    // raises no toast, so the reason is not given twice.
    EXPECT_TRUE(texts.contains("Something went wrong !")) << texts.join('|').toStdString();
    EXPECT_TRUE(texts.contains("Customer blocked"));
    EXPECT_TRUE(toasts.messages().isEmpty());
}

TEST_F(ActiveBuybackTest, CreateBuybackOpensThePledgeScreenOfTheSameCustomer)
{
    serveActive({});
    BuybackListForSaleBack *list = openList();
    QTest::mouseClick(list->createBuybackButton(), Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_EQ(router->location(), paths::customerBuyback);
}

// The row button dispatches the fetched bundle by its kind; only a running pledge starts the saleback at once.
TEST_F(BuybackTest, SalebackTableButtonSendsEachDocumentToItsFlow)
{
    // The bundles below are copies of one running pledge, changed in the one or two places that
    // decide the route. A case that lands wrongly therefore points at that difference.
    Json supplier = loadModelJson("supplier.json");
    supplier["_id"] = "sup1";
    const Json runningPledge =
        pledgeBundleJson(pledgeInvoiceJson(501, kNow - kDay, 30, 10, {pledgedLineJson("p1", 10, 2, kNow + kDay)}));
    // The type alone is changed here. Customer, lines and expiry stay those of the running pledge,
    // so the invoice type is what leads to the purchase return.
    Json customerPurchase = runningPledge;
    customerPurchase["invoice"]["type"] = "PurchaseCustomer";
    Json customerSale = runningPledge;
    customerSale["sales"] = Json::array({loadModelJson("sale.json")});
    // A pledge without purchase lines has nothing to sell back, so the press is expected to leave
    // the location on the buyback list.
    Json noLines = runningPledge;
    noLines["purchases"] = Json::array();
    Json supplierBundle = runningPledge;
    supplierBundle["supplier"] = supplier;
    supplierBundle.erase("customer");
    Json guest = customerSale;
    guest.erase("customer");
    const struct
    {
        const char *name;
        Json bundle;
        QString route;
    } cases[] = {
        {"supplier", supplierBundle, paths::supplierPurchaseReturn},
        {"customer sale", customerSale, paths::customerSalesReturn},
        {"customer purchase", customerPurchase, paths::customerPurchaseReturn},
        {"running pledge", runningPledge, paths::customerSaleback},
        {"no lines", noLines, paths::customerBuybackList},
        {"guest sale", guest, paths::customerGuestReturn},
    };
    // Counts up before use, so the cases run as invoices 601 to 606. With a number of its own, no
    // case can be answered by the reply scripted for an earlier one.
    int number = 600;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Each round starts from the buyback list again, because the previous press may have moved
        // the router and the button looks at the current location.
        router->go(paths::customerBuybackList);
        // The supplier is made current before the press, matching the bundle. The null check is
        // needed because a bundle may carry the key with no supplier in it.
        if (c.bundle.contains("supplier") && !c.bundle["supplier"].is_null())
            runTask(session->setupSupplier(SupplierModel::fromJson(supplier)));
        Json bundle = c.bundle;
        bundle["invoice"]["number"] = ++number;
        serveInvoice(bundle, number);
        // The button is given nothing but the number. The kind of document can therefore come only
        // from the fetched bundle, not from the row's own record.
        InvoiceModel invoice;
        invoice.number = number;
        auto *button = new SalebackTableButton(invoice, context);
        push(button);
        runTask(button->press());
        QCoreApplication::processEvents();
        EXPECT_EQ(router->location(), c.route) << toasts.messages().join('|').toStdString();
        // For the running pledge the cart is looked at as well, since the saleback screen takes
        // its invoice from there and the route alone would not show that it was filled.
        if (c.route == paths::customerSaleback) {
            ASSERT_TRUE(cart(CartType::saleback).invoice.has_value());
            EXPECT_EQ(cart(CartType::saleback).invoice->invoice.number, number) << "the fetched bundle";
        }
        // Takes the button's page off the navigator and makes "c1" current again, so that the
        // supplier round does not leak into the cases after it.
        navigator->truncate(navigator->pages().size() - 1);
        Json customer = loadModelJson("customer.json");
        customer["_id"] = "c1";
        runTask(session->setupCustomer(CustomerModel::fromJson(customer)));
    }
}

TEST_F(BuybackTest, AnExpiredPledgeAsksAndOutsideTheCustomerAreaNothingIsFetched)
{
    const Json expired = pledgeBundleJson(
        pledgeInvoiceJson(700, kNow - 40 * kDay, 30, 10, {pledgedLineJson("p1", 10, 2, kNow - kHour)}));
    serveInvoice(expired, 700);
    InvoiceModel invoice;
    invoice.number = 700;
    // The pledge's cancel dialog comes from the reports module through the context.
    QList<QString> cancelOpened;
    // Declared in the test body because context keeps a plain pointer to it, so it has to live as
    // long as the button can still open the dialog.
    PageRegistry openers;
    openers.provide(pages::buyBackPurchaseCancelDialog,
                    [&cancelOpened](const StoreModel &store, const TerminalModel &terminal, const InvoiceModel &pledge,
                                    const StaffModel &staff, QWidget *parent) -> QWidget * {
                        // Joins the four ids into one string, so a single comparison below shows
                        // that store, terminal, pledge and staff arrived, and in the right places:
                        // "s1/t1/700/st1".
                        cancelOpened << store.id + "/" + terminal.id + "/" + QString::number(pledge.number) + "/" +
                                            staff.id;
                        auto *dialog = new QDialog(parent);
                        dialog->setObjectName("cancelDialogFromContext");
                        dialog->setAttribute(Qt::WA_DeleteOnClose);
                        return dialog;
                    });
    context.pages = &openers;
    auto *button = push(new SalebackTableButton(invoice, context));
    runTask(button->press());
    auto *question = visibleTopLevel<CustomAlertDialog>("buybackExpiredDialog");
    ASSERT_NE(question, nullptr);
    // The press has finished although the question is still unanswered. Were the button still
    // busy, the second press further down could not start.
    EXPECT_FALSE(button->isBusy()) << "the question clears busy as it opens";
    EXPECT_EQ(router->location(), paths::customerBuybackList);
    QTest::mouseClick(buttonNamed(question, "Cancel Buyback"), Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_EQ(cancelOpened, QList<QString>({"s1/t1/700/st1"}));
    EXPECT_NE(visibleTopLevel<QDialog>("cancelDialogFromContext"), nullptr);
    closeDialogs();

    runTask(button->press());
    question = visibleTopLevel<CustomAlertDialog>("buybackExpiredDialog");
    ASSERT_NE(question, nullptr);
    QTest::mouseClick(buttonNamed(question, "Proceed Saleback"), Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_EQ(router->location(), paths::customerSaleback);
    ASSERT_TRUE(cart(CartType::saleback).invoice.has_value());
    EXPECT_EQ(cart(CartType::saleback).invoice->invoice.number, 700);

    // The reports area shows the same button without a customer or supplier chosen at the
    // terminal. The location is checked before the lookup, so the press ends in a toast and no
    // request is sent.
    router->go(paths::reportsBuyback);
    apiServer.clearRequests();
    toasts.clear();
    auto *outside = push(new SalebackTableButton(invoice, context));
    runTask(outside->press());
    EXPECT_EQ(toasts.messages(),
              QStringList({"Please select the customer / supplier from terminal before processing return !"}));
    EXPECT_TRUE(apiServer.requests().isEmpty());
}

class SalebackScreenTest : public BuybackTest
{
protected:
    // The screen is built from the session's current store, staff and terminal and reads the
    // saleback cart as it comes up, so startSaleback has to come first where a pledge is wanted.
    BuyBackSalesScreen *openScreen()
    {
        auto *screen =
            push(new BuyBackSalesScreen(*session->store(), *session->staff(), *session->terminal(), context));
        QCoreApplication::processEvents();
        return screen;
    }
    // Gives each cart tile as id, "x" and quantity, in tile order: two units of line "two" read
    // "twox2".
    QStringList tileNames(BuyBackSalesScreen *screen) const
    {
        QStringList names;
        for (CartItemTile *tile : screen->billing()->cart()->tiles())
            names << tile->line().id + "x" + CartItemTile::quantityText(tile->line().quantity.toDouble());
        return names;
    }
};

TEST_F(SalebackScreenTest, WithoutAnInvoiceTheListingSaysSo)
{
    BuyBackSalesScreen *screen = openScreen();
    EXPECT_TRUE(screen->listing()->title()->text().isEmpty());
    auto *notice = screen->listing()->findChild<QLabel *>("noInvoice");
    ASSERT_NE(notice, nullptr);
    EXPECT_TRUE(notice->isVisible());
    EXPECT_EQ(notice->text(), "Please go back and select an invoice");
    EXPECT_FALSE(screen->billing()->dates()->isVisible());
}

// Covers the limits on counted units: a line with nothing remaining, a line filled up to its 2
// units, and a typed quantity above them.
TEST_F(SalebackScreenTest, UnitsMoveIntoTheCartWithinWhatRemains)
{
    const Json invoice = pledgeInvoiceJson(
        321, kNow - 12 * kDay, 30, 10,
        {pledgedLineJson("none", 10, 0, kNow + kDay), pledgedLineJson("two", 50, 2, kNow + 18 * kDay)});
    startSaleback(pledgeBundleJson(invoice));
    BuyBackSalesScreen *screen = openScreen();
    EXPECT_EQ(screen->listing()->title()->text(), "Invoice No 321");
    ASSERT_EQ(screen->listing()->pledgedLineTiles().size(), 2);
    // Copies of both lines are taken now, because the cart that holds them changes with every unit
    // added below.
    const PurchaseModel none = cart(CartType::saleback).invoice->purchases.at(0);
    const PurchaseModel two = cart(CartType::saleback).invoice->purchases.at(1);

    screen->listing()->_buildCard(none);
    EXPECT_EQ(toasts.messages(), QStringList({"No quantity left to return !"}));
    EXPECT_TRUE(cart(CartType::saleback).items.isEmpty());

    // A card press adds one unit, so two presses use up the 2 remaining. The third, below, is
    // refused with a toast and leaves the quantity at 2.
    screen->listing()->_buildCard(two);
    screen->listing()->_buildCard(two);
    QCoreApplication::processEvents();
    EXPECT_EQ(tileNames(screen), QStringList({"twox2"}));
    toasts.clear();
    screen->listing()->_buildCard(two);
    EXPECT_EQ(toasts.messages(), QStringList({"You added maximum no.of product into your cart"}));
    EXPECT_EQ(cart(CartType::saleback).items.find("two")->quantity.toDouble(), 2);

    // Sub total 2 x 50, commission 10 % of it, total both.
    const StoreModel store = *session->store();
    BillingFigures *figures = screen->billing()->figures();
    EXPECT_EQ(figures->amountText("subTotal"), money(100, store));
    EXPECT_EQ(figures->amountText("buybackCommission"), money(10, store));
    EXPECT_EQ(figures->amountText("total"), money(110, store));
    // The pledge was made 12 days before 5 March 2024. February has 29 days that year, which gives
    // the 22nd.
    EXPECT_EQ(screen->billing()->startDay()->text(), "Start day : 22/02/2024 (12 days ago)");
    EXPECT_EQ(screen->billing()->expires()->text(), "Expires : 23/03/2024 (18 days from now)");
    // Line "two" expires 18 days from now, exactly 30 days after creation. An expiry equal to the
    // duration is still Active, and only a later one would make it Extended.
    EXPECT_EQ(screen->billing()->status()->text(), "Active");

    // Minus takes one unit off; the field refuses more than sold less returned.
    screen->billing()->cart()->minus("two");
    QCoreApplication::processEvents();
    EXPECT_EQ(tileNames(screen), QStringList({"twox1"}));
    auto *counter = screen->billing()->cart()->findChild<SalebackCartCounterButton *>();
    ASSERT_NE(counter, nullptr);
    toasts.clear();
    // The limit for typed quantities is the 2 units of the pledge, not the single unit left in the
    // cart after the minus.
    counter->update("3");
    EXPECT_EQ(toasts.messages(), QStringList({"You can only return maximum 2 product"}));
    saveScreenshot(navigator.get(), QStringLiteral("saleback_screen"));
}

TEST_F(SalebackScreenTest, TheSelectorPreselectsTheLinesSerialsAndCollectsInItsOrder)
{
    const Json invoice = pledgeInvoiceJson(
        322, kNow - kHour, 30, 10, {pledgedLineJson("sn", 80, 3, kNow + 5 * kDay, {"IMEI-A", "IMEI-B", "IMEI-C"})});
    startSaleback(pledgeBundleJson(invoice));
    BuyBackSalesScreen *screen = openScreen();
    const PurchaseModel pledged = cart(CartType::saleback).invoice->purchases.at(0);
    // A line with serial numbers opens the selector instead of adding a unit, because the cart has
    // to know which pieces go back.
    screen->listing()->_buildCard(pledged);
    auto *selector = visibleTopLevel<ImeiOrSnNumberSelectorAlertDialogForBuyBackSale>(
        "imeiOrSnNumberSelectorAlertDialogForBuyBackSale");
    ASSERT_NE(selector, nullptr);
    // The item by its name, not its record id, and a way out that changes nothing.
    const QString subtitle = selector->findChild<QLabel *>("selectorSubtitle")->text();
    EXPECT_TRUE(subtitle.startsWith(pledged.name + " [IMEI-A")) << subtitle.toStdString();
    ASSERT_NE(selector->findChild<QPushButton *>("cancel"), nullptr);
    selector->toggle(2);
    saveScreenComposite(navigator.get(), QStringLiteral("saleback_serial_picker"));
    selector->toggle(0);
    selector->addToCart();
    QCoreApplication::processEvents();
    const CartItemModel *line = cart(CartType::saleback).items.find("sn");
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->sn, QStringList({"IMEI-C", "IMEI-A"})) << "in the order ticked";
    EXPECT_EQ(line->selectedIndexes, QList<int>({2, 0}));
    EXPECT_EQ(line->quantity.toDouble(), 2);
    EXPECT_EQ(screen->billing()->startDay()->text(), "Start day : 05/03/2024 ") << "made today: nothing after it";

    // Reopened from the chips: the line's serials ticked, the new one after them; unticking all takes it out.
    toasts.clear();
    // Plus cannot tell which serial number is meant, so it answers with a hint and leaves the
    // choice to the selector.
    screen->billing()->cart()->plus("sn");
    EXPECT_EQ(toasts.messages(), QStringList({"Add / Remove each IMEI / Serial Number from below !"}));
    screen->billing()->cart()->openSerialSelector("sn");
    selector = visibleTopLevel<ImeiOrSnNumberSelectorAlertDialogForBuyBackSale>(
        "imeiOrSnNumberSelectorAlertDialogForBuyBackSale");
    ASSERT_NE(selector, nullptr);
    EXPECT_EQ(selector->list()->item(0)->checkState(), Qt::Checked);
    EXPECT_EQ(selector->list()->item(1)->checkState(), Qt::Unchecked);
    EXPECT_EQ(selector->list()->item(2)->checkState(), Qt::Checked);
    selector->toggle(1);
    QList<int> order;
    for (const auto &[position, serial] : selector->collected())
        order << position;
    EXPECT_EQ(order, QList<int>({2, 0, 1}));
    // Positions 2, 0 and 1 are ticked at this point, so these three toggles untick them all and
    // addToCart is called with an empty choice.
    selector->toggle(0);
    selector->toggle(1);
    selector->toggle(2);
    selector->addToCart();
    QCoreApplication::processEvents();
    EXPECT_EQ(cart(CartType::saleback).items.find("sn"), nullptr) << "no line is kept without a unit";
}

// The pledge expired 5 days and 1 hour ago. Checking out has to be confirmed then, whereas
// extending an expired pledge goes straight to the payment screen.
TEST_F(SalebackScreenTest, CheckoutAsksForAnExpiredPledgeAndExtendNeverAsks)
{
    const Json invoice =
        pledgeInvoiceJson(323, kNow - 40 * kDay, 30, 10, {pledgedLineJson("late", 10, 1, kNow - 5 * kDay - kHour)});
    startSaleback(pledgeBundleJson(invoice));
    BuyBackSalesScreen *screen = openScreen();
    BuyBackSalesBillingSection *billing = screen->billing();

    toasts.clear();
    billing->_checkoutButton();
    billing->_extendBuybackButton();
    EXPECT_EQ(toasts.messages(), QStringList({"Please add item to the cart", "Please add item to the cart"}));
    EXPECT_TRUE(billing->dates()->isVisible()) << "a pledge without lines in the cart still shows its dates";
    EXPECT_EQ(billing->status()->text(), "Expired");

    screen->listing()->_buildCard(cart(CartType::saleback).invoice->purchases.at(0));
    billing->_checkoutButton();
    auto *question = visibleTopLevel<CustomAlertDialog>("buybackExpiredCheckoutDialog");
    ASSERT_NE(question, nullptr);
    ASSERT_NE(question->findChild<QLabel *>("title"), nullptr);
    // 5 days and 1 hour is cut to "05 days". The same distance back from 5 March 15:07 gives the
    // 29 February 02:07 PM in the question's text.
    EXPECT_EQ(question->findChild<QLabel *>("title")->text(), "Buyback expired 05 days ago");
    QStringList texts;
    for (QLabel *label : question->findChildren<QLabel *>())
        texts << label->text();
    EXPECT_TRUE(texts.contains("Buyback expired on 29 February 2024 02:07 PM, Would you like to checkout?"))
        << texts.join('|').toStdString();
    QTest::mouseClick(buttonNamed(question, "Yes, Checkout"), Qt::LeftButton);
    QCoreApplication::processEvents();
    auto *payment = qobject_cast<SaleBackPaymentHomeScreen *>(navigator->pages().last().widget.data());
    ASSERT_NE(payment, nullptr);
    EXPECT_EQ(payment->mode(), SaleBackPaymentType::checkout);
    // Drops the payment page, so that the extend button below is pressed on the saleback screen
    // and the last page is again the one that press opened.
    navigator->truncate(navigator->pages().size() - 1);
    QCoreApplication::processEvents();

    billing->_extendBuybackButton();
    QCoreApplication::processEvents();
    EXPECT_EQ(visibleTopLevel<CustomAlertDialog>("buybackExpiredCheckoutDialog"), nullptr);
    payment = qobject_cast<SaleBackPaymentHomeScreen *>(navigator->pages().last().widget.data());
    ASSERT_NE(payment, nullptr);
    EXPECT_EQ(payment->mode(), SaleBackPaymentType::extend);
    navigator->truncate(navigator->pages().size() - 1);
    QCoreApplication::processEvents();

    // Emptying keeps the pledge and its listing.
    billing->_clearCartButton();
    auto *clear = visibleTopLevel<CustomAlertDialog>("clearCartDialog");
    ASSERT_NE(clear, nullptr);
    QTest::mouseClick(buttonNamed(clear, "Yes, Clear cart"), Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_TRUE(cart(CartType::saleback).items.isEmpty());
    // Clearing the cart removes the lines and leaves the invoice. Without the invoice the listing
    // would have no pledged lines to add again.
    ASSERT_TRUE(cart(CartType::saleback).invoice.has_value());
    EXPECT_EQ(screen->listing()->pledgedLineTiles().size(), 1);
    EXPECT_EQ(visibleTopLevel<CustomAlertDialog>("clearCartDialog"), nullptr);

    // The Customer tab hides the dates, figures and actions.
    billing->tabs()->setCurrentIndex(1);
    EXPECT_FALSE(billing->panel()->isVisible());
    billing->tabs()->setCurrentIndex(0);
    EXPECT_TRUE(billing->panel()->isVisible());
}

TEST_F(SalebackScreenTest, AnEmptiedCartReadsAsZerosWithNoWordWhileAPledgeWithoutItsRateSaysSo)
{
    // A pledge whose invoice lost its commission rate cannot be priced once a unit is in the cart.
    const Json invoice =
        pledgeInvoiceJson(324, kNow - kDay, 30, std::nullopt, {pledgedLineJson("one", 40, 1, kNow + 9 * kDay)});
    startSaleback(pledgeBundleJson(invoice));
    BuyBackSalesScreen *screen = openScreen();
    toasts.clear();
    // Adding the unit makes the figures need the commission rate. The failure to price is reported
    // in a toast that names the absent field, and the unit stays in the cart.
    screen->listing()->_buildCard(cart(CartType::saleback).invoice->purchases.at(0));
    QCoreApplication::processEvents();
    ASSERT_FALSE(cart(CartType::saleback).items.isEmpty());
    EXPECT_TRUE(toasts.messages().join('|').contains("buyBackCommissionRate"))
        << toasts.messages().join('|').toStdString();

    // Emptied as a finished saleback leaves it: zeros and no toast.
    toasts.clear();
    // This clears the pledge along with the lines, unlike the clear button. The figures then have
    // nothing to price, so they must fall to zero without repeating the toast about the rate.
    cartBloc->clearSalebackCartWithCustomerDrop(*session->staff(), *session->store(), *session->terminal());
    QCoreApplication::processEvents();
    EXPECT_TRUE(toasts.messages().isEmpty()) << toasts.messages().join('|').toStdString();
    const StoreModel store = *session->store();
    EXPECT_EQ(screen->billing()->figures()->amountText("subTotal"), money(0, store));
    EXPECT_EQ(screen->billing()->figures()->amountText("total"), money(0, store));
    EXPECT_FALSE(screen->billing()->dates()->isVisible());
}

} // namespace
} // namespace pos::test::buyback
