// The create-batch page against the loopback backend and the emulator's conditions: the checks before anything is
// sent, the batch it posts and the line it files, the cart's refusals, the insights of a condition and the enquiry
// mode.

#include "route/pages/buyback_purchase_reports_pages.h"
#include "widget/create_product_batch/create_product_batch.h"

#include "screen/invoice_view/invoice_view_routes.h"
#include "screen/invoice_view/purchase_report_detailed_view_screen.h"
#include "screen/invoice_view/sales_report_detailed_view_screen.h"

#include "batch_dialog_fixture.h"
#include "custom_alert_dialog/custom_alert_dialog.h"
#include "model/sales_model_api.h"
#include "route/screen_context.h"
#include "support/screenshot.h"
#include "widget/tiles/margin_bar_widget.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QDialog>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTableWidget>
#include <QToolButton>

namespace pos::test {
namespace {

// Drives the create-batch page the way a user would, finding fields and buttons by object name,
// and judges the outcome by the recorded requests, the toasts, the carts and the screen on top. A
// test scripts the server's replies, opens the page, chooses a condition, fills in fields and
// presses a button. The replies come first because choosing a condition already asks the server
// for its insights. The helpers work on the page that open() stores, so open() has to run before
// them. Replies arrive through the event loop, so results of a request are waited for, not read at
// once.
class CreateProductBatchTest : public BatchDialogTest
{
protected:
    // Replaces the stored `page` and returns it. Passing `withStaff` as false hands the page no
    // staff member at all, not an empty one. Tests that put their own cart or page table into
    // `context` do so before calling this.
    CreateProductBatch *open(CartType cartType, const ProductModel &product = phone(), bool isEnquiry = false,
                             bool withStaff = true)
    {
        page = showPage(new CreateProductBatch(product, cartType, isEnquiry, store,
                                               withStaff ? std::optional(staff) : std::nullopt, context));
        return page;
    }
    // Searches the page's widget tree anew at each call and returns null when there is no such
    // field. Tests rely on both: serial fields are rebuilt while the page is open, and a missing
    // field is checked by testing the pointer.
    QLineEdit *field(const QString &name) const { return page->findChild<QLineEdit *>(name); }
    QPushButton *button(const QString &name) const { return page->findChild<QPushButton *>(name); }
    // Answers the insights request by its `condition` query value: the named condition gets
    // `reply`, another one gets `failing`. The handler runs after this method has returned, so it
    // holds copies of the condition and the reply.
    void scriptInsights(const QString &condition, const ScriptedReply &reply)
    {
        apiServer.on("GET", "/products/insights/quick/purchase/p1", [this, condition, reply](const RecordedRequest &r) {
            return queryValue(r, "condition") == condition ? reply : failing;
        });
    }
    // Chooses a condition and waits for its insights to be drawn.
    void chooseAndLoad(const QString &label)
    {
        // The counter is connected before the condition is chosen, so a signal raised during the
        // choice is counted as well.
        int loads = 0;
        QObject::connect(page, &CreateProductBatch::insightsChanged, page, [&loads] { ++loads; });
        chooseCondition(page, label);
        // Both parts are needed: the signal shows that this choice led to a result, and the busy
        // check that the page accepts input again. A failed load passes too, which the tests with
        // a failing reply rely on.
        ASSERT_TRUE(waitUntilDrawn([&] { return loads > 0 && !page->busy(); }));
    }
    // Types the quantity first because it decides how many serial fields exist, and changing it
    // later empties them. For {"A", "B"} it types "2", then "A" into serialField:0 and "B" into
    // serialField:1.
    void fillSerials(const QStringList &serials)
    {
        typeInto(field("quantityField"), QString::number(serials.size()));
        for (qsizetype i = 0; i < serials.size(); ++i)
            typeInto(field(QStringLiteral("serialField:%1").arg(i)), serials.at(i));
    }
    // Builds a cart line of the same product under a line id of its own, "p1#b-held". It therefore
    // differs from the line "p1#b9" that the page would file, and the two can clash only over the
    // serial number.
    CartItemModel heldLineWithSerial(const QString &serial)
    {
        CartItemModel line;
        line.id = QStringLiteral("p1#b-held");
        line.quantity = Number(1);
        line.product = phone();
        line.sn = {serial};
        return line;
    }

    // Takes the line out by passing the cart the same line with quantity 0. The serial number is
    // fixed to "A", so this undoes only a line that was added as heldLineWithSerial("A").
    void dropHeldLine()
    {
        CartItemModel line = heldLineWithSerial("A");
        line.quantity = Number(0);
        cartBloc.removeFromCart(line, CartType::purchase, true);
    }

    // The reply for conditions a test has not scripted: status 500 with a null result.
    ScriptedReply failing = result(nullptr, 500);
    CreateProductBatch *page = nullptr;
};

// Follows one batch from the form to the cart. The serial numbers and the quantity go only into
// the cart line, while the posted batch carries empty stock; the line can be filed only after the
// reply, because its id "p1#b9" joins the product's id with the batch id the server returns.
TEST_F(CreateProductBatchTest, AddToCartPostsTheBatchWithoutSerialsAndFilesTheLineWithThem)
{
    // With no price typed by hand, these averages are what the posted batch should carry: 120 as
    // costPrice and 150 as price.
    scriptInsights("c-used", result(insightsJson({{"averageBuyingPrice", 120}, {"averageSellingPrice", 150}})));
    apiServer.on("POST", "/product/batch", result(createdBatch("b9")));
    open(CartType::purchase);
    // The deleted condition is not offered; the live list is in position order.
    auto *box = page->findChild<QComboBox *>("conditionDropDown");
    // The conditions arrive after the page is shown, so the list has to be complete before an
    // entry can be read or chosen.
    ASSERT_TRUE(waitUntil([&] { return box->count() == 2; }));
    EXPECT_EQ(box->itemText(0), "New");
    EXPECT_EQ(box->itemText(1), "Used");
    chooseAndLoad("Used");
    fillSerials({"A", "B"});
    // The trailing space is deliberate: this page sends a custom field as typed, "Blue ", whereas
    // the edit sheet trims its custom fields before sending them.
    typeInto(field("customField:Colour"), "Blue ");
    typeInto(field("notesField"), "boxed");
    button("addToCartButton")->click();
    // The page closes only once the line is filed, so the home screen on top marks the end of the
    // whole run. If it stays open, the toasts in the failure text tell which check stopped it.
    ASSERT_TRUE(waitUntil([&] { return topScreen() == home; })) << toasts.messages().join("|").toStdString();

    const QList<RecordedRequest> posts = requestsTo("POST", "/product/batch");
    ASSERT_EQ(posts.size(), 1);
    const Json body = bodyOf(posts.constFirst());
    // A new batch is sent without an id under either key; the id comes with the server's reply.
    EXPECT_FALSE(body.contains("_id"));
    EXPECT_FALSE(body.contains("id"));
    EXPECT_EQ(body.at("condition"), "c-used");
    EXPECT_EQ(body.at("product"), "p1");
    EXPECT_EQ(body.at("store"), "s1");
    EXPECT_EQ(body.at("staff"), "st1");
    EXPECT_EQ(body.at("name"), "Phone X");
    EXPECT_EQ(body.at("description"), "A phone");
    EXPECT_EQ(body.at("costPrice").get<double>(), 120.0);
    EXPECT_EQ(body.at("price").get<double>(), 150.0);
    EXPECT_EQ(body.at("vat").get<double>(), 20.0);
    // The rate of 20 goes out both as vat and as gst, and gst is split in halves: 10 for cgst and
    // 10 for sgst, with igst and utgst left at 0.
    EXPECT_EQ(body.at("gst").get<double>(), 20.0);
    EXPECT_EQ(body.at("cgst").get<double>(), 10.0);
    EXPECT_EQ(body.at("sgst").get<double>(), 10.0);
    EXPECT_EQ(body.at("igst").get<double>(), 0.0);
    EXPECT_EQ(body.at("utgst").get<double>(), 0.0);
    // The stock figures stay at 0 although two units are being bought. The count of 2 travels on
    // the cart line checked below.
    EXPECT_EQ(body.at("availableStock"), 0);
    EXPECT_EQ(body.at("remainingStock").get<double>(), 0.0);
    EXPECT_EQ(body.at("serialNumberAvailable"), Json::array());
    EXPECT_EQ(body.at("createdBy"), "");
    EXPECT_EQ(body.at("batchId"), 0);
    // The creation time has to equal the fixture's `kNow` exactly, so the page must take its time
    // from the clock the fixture sets and not from the machine's.
    EXPECT_EQ(body.at("createdOn"), kNow);
    EXPECT_TRUE(body.at("expireOn").is_null());
    EXPECT_EQ(body.at("customFields"), Json({{"Colour", "Blue "}}));

    const CartItemModel *line = cartBloc.currentCart(CartType::purchase).items.find("p1#b9");
    ASSERT_TRUE(line);
    EXPECT_EQ(line->sn, (QStringList{"A", "B"}));
    EXPECT_EQ(line->quantity.toDouble(), 2.0);
    EXPECT_EQ(line->notes, "boxed");
    EXPECT_EQ(line->productBatch->id, "b9");
    // Only the last two messages are compared, so toasts raised by earlier steps do not matter.
    // The cart's own message comes before the page's closing one.
    EXPECT_EQ(toasts.messages().mid(toasts.messages().size() - 2),
              (QStringList{"Item added to cart.", "Batch created and added to cart."}));
}

// The cases share one page and build on each other: each `prepare` starts from the state the
// previous one left, usually mending the earlier fault before adding its own. Reordering or
// dropping a case changes what the later ones test.
TEST_F(CreateProductBatchTest, EveryCheckBeforePostingStopsWithItsMessageAndSendsNothing)
{
    scriptInsights("c-new", result(insightsJson()));
    open(CartType::purchase);
    // This press comes before any condition is chosen. The message is read straight after the
    // click, without a wait, so this refusal has to be immediate; value(0) yields an empty string,
    // not a crash, if no toast was raised.
    button("addToCartButton")->click();
    EXPECT_EQ(toasts.messages().value(0), "Please select product condition");
    chooseAndLoad("New");
    struct Case
    {
        const char *name;
        std::function<void()> prepare;
        QString message;
    };
    // The expected messages also fix the order of the checks. Two empty fields hold the same text,
    // so the uniqueness check speaks before the one for missing numbers. With "A", "" and "C" the
    // three texts differ, uniqueness passes and the missing number is reported.
    const Case cases[] = {
        {"a serial product has no IMEI field at first", [] {}, "Please enter the IMEI number"},
        {"two empty fields count as one text", [&] { typeInto(field("quantityField"), "2"); },
         "IMEI number must be unique!"},
        {"an empty field among filled ones",
         [&] {
             typeInto(field("quantityField"), "3");
             typeInto(field("serialField:0"), "A");
             typeInto(field("serialField:2"), "C");
         },
         "Please enter all the IMEI numbers"},
        {"an empty name",
         [&] {
             // Entering one serial number mends the previous case, so the emptied name is the only
             // fault left.
             fillSerials({"A"});
             typeInto(field("nameField"), "");
         },
         "Please provide your product name !"},
        {"an unreadable sell price is named",
         [&] {
             // Restores the name first. The comma in "12,5" makes the text unreadable as a number,
             // and the message names the field it stands in.
             typeInto(field("nameField"), "Phone X");
             typeInto(field("sellAfterTaxField"), "12,5");
         },
         "Sell (After Taxes) is not a valid number"},
        {"an unreadable purchase price is named, though the rules count it as 0",
         [&] {
             typeInto(field("sellAfterTaxField"), "150");
             typeInto(field("purchaseBeforeTaxField"), "1O0");
         },
         "Purchase (Before Taxes) is not a valid number"},
        {"an unreadable rate is named",
         [&] {
             typeInto(field("purchaseBeforeTaxField"), "100");
             typeInto(field("taxRateField"), "twenty");
         },
         "Value Added Tax (VAT) is not a valid number"},
        {"a sell price of 0",
         [&] {
             // The rate is made readable again before the price is set to 0. A readable price of 0
             // gets a different message from an unreadable one.
             typeInto(field("taxRateField"), "20");
             typeInto(field("sellAfterTaxField"), "0");
         },
         "Product price needs to be greater than zero"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        c.prepare();
        // Cleared after `prepare` and before the press, so the first message found belongs to this
        // press and not to the typing before it.
        toasts.clear();
        button("addToCartButton")->click();
        ASSERT_TRUE(waitUntil([&] { return !toasts.messages().isEmpty(); }));
        EXPECT_EQ(toasts.messages().constFirst(), c.message);
        EXPECT_EQ(topScreen(), page);
    }
    // One check covers the presses above, including the one without a condition: no refusal may
    // have reached the server.
    EXPECT_TRUE(requestsTo("POST", "/product/batch").isEmpty());
    // Typing a quantity and clearing it leaves one IMEI field, and 3 then 2 leaves two empty ones.
    typeInto(field("quantityField"), "3");
    typeInto(field("serialField:0"), "typed");
    typeInto(field("quantityField"), "2");
    // Going from 3 to 2 builds the fields anew instead of cutting off the last one, so the text
    // "typed" is lost as well.
    EXPECT_EQ(field("serialField:0")->text(), "");
    EXPECT_TRUE(field("serialField:1"));
    EXPECT_FALSE(field("serialField:2"));
    typeInto(field("quantityField"), "");
    EXPECT_TRUE(field("serialField:0"));
    EXPECT_FALSE(field("serialField:1"));
    // A serial quantity keeps to 1..99.
    typeInto(field("quantityField"), "100");
    // The first two digits of "100" are accepted, and the third is refused because it would pass
    // 99, so "10" remains.
    EXPECT_EQ(field("quantityField")->text(), "10");
}

// The cart is asked twice, before the POST and again when the batch comes back. The first refusal
// costs nothing; at the second one a batch already exists on the server, so the page has to
// remember it through madeBatch() or the next press would create a duplicate.
TEST_F(CreateProductBatchTest, WhatTheCartWouldRefuseIsRefusedBeforeABatchIsMadeAndAMadeBatchIsFiledOnce)
{
    scriptInsights("c-new", result(insightsJson()));
    open(CartType::purchase);
    chooseAndLoad("New");
    cartBloc.addToCart(heldLineWithSerial("A"), CartType::purchase);
    fillSerials({"A"});
    // Adding the held line raises a toast of its own, so the list is emptied before the press.
    toasts.clear();
    button("addToCartButton")->click();
    ASSERT_TRUE(waitUntil([&] { return !toasts.messages().isEmpty(); }));
    EXPECT_EQ(toasts.messages(), QStringList{"Item already added to cart"});
    EXPECT_TRUE(requestsTo("POST", "/product/batch").isEmpty());
    EXPECT_EQ(topScreen(), page);

    // The cart takes the serial number while the batch is being made: the page stays, keeps the batch and files it
    // at the next press without making another.
    dropHeldLine();
    // Confirms that the held line is gone. Otherwise the next press would be refused before
    // posting and never reach the second check.
    ASSERT_EQ(cartBloc.currentCart(CartType::purchase).items.size(), 0);
    ScriptedReply slow = result(createdBatch("b9"));
    // The delay opens a gap between the request and its reply in which the test can change the
    // cart.
    slow.delay = std::chrono::milliseconds(300);
    apiServer.on("POST", "/product/batch", slow);
    button("addToCartButton")->click();
    // The serial number may be taken only after the POST has left the page. Any earlier, and the
    // check before posting would catch the clash instead of the one after the reply.
    ASSERT_TRUE(apiServer.waitForRequests(int(apiServer.requests().size()) + 1));
    cartBloc.addToCart(heldLineWithSerial("A"), CartType::purchase);
    // Removes the toast of the line just added, while the delayed reply is still on its way. What
    // remains afterwards is the page's refusal alone.
    toasts.clear();
    ASSERT_TRUE(waitUntil([&] { return !page->busy() && page->madeBatch().has_value(); }));
    EXPECT_EQ(toasts.messages(), QStringList{"Item already added to cart"});
    EXPECT_EQ(topScreen(), page);

    dropHeldLine();
    toasts.clear();
    button("addToCartButton")->click();
    ASSERT_TRUE(waitUntil([&] { return topScreen() == home; }));
    // Still one POST after two presses: the second press filed the batch b9 kept from the first.
    EXPECT_EQ(requestsTo("POST", "/product/batch").size(), 1);
    EXPECT_TRUE(cartBloc.currentCart(CartType::purchase).items.find("p1#b9"));
    EXPECT_EQ(toasts.messages(), (QStringList{"Item added to cart.", "Batch created and added to cart."}));
}

// On a buyback the price paid goes out as the cost and the sale-back price as the price. The tax
// rates are sent as 0 and the rate field is locked.
TEST_F(CreateProductBatchTest, BuybackSendsTheBuybackPriceAsCostAndTheSalebackAsPriceWithoutTax)
{
    // The insights fail on purpose, so the prices shown come from the product and not from
    // averages.
    scriptInsights("c-used", failing);
    apiServer.on("POST", "/product/batch", result(createdBatch("b7")));
    // Opened where there is no staff member (the administration home).
    open(CartType::buyback, phone({{"enableSerialNumber", false}}), false, false);
    EXPECT_TRUE(shownText(page, "noConditionText") == "Please select product condition !");
    EXPECT_FALSE(page->findChild<QWidget *>("priceBlock")->isVisibleTo(page));
    chooseAndLoad("Used");
    EXPECT_FALSE(field("taxRateField")->isEnabled());
    EXPECT_EQ(field("saleBackField")->text(), "132.00");
    typeInto(field("buyBackField"), "200");
    // The sale-back price follows the buyback price with ten per cent on top: 200 gives 220.00.
    EXPECT_EQ(field("saleBackField")->text(), "220.00");
    // Only numbers are taken.
    QTest::keyClicks(field("buyBackField"), "x");
    EXPECT_EQ(field("buyBackField")->text(), "200");
    // This product has no serial numbers, so the quantity alone is enough and no serial fields
    // have to be filled.
    typeInto(field("quantityField"), "3");
    window->resize(1280, 900);
    saveScreenshot(window.get(), QStringLiteral("create_batch_buyback"));
    button("addToCartButton")->click();
    ASSERT_TRUE(waitUntil([&] { return topScreen() == home; })) << toasts.messages().join("|").toStdString();
    const Json body = bodyOf(requestsTo("POST", "/product/batch").constFirst());
    EXPECT_EQ(body.at("costPrice").get<double>(), 200.0);
    EXPECT_EQ(body.at("price").get<double>(), 220.0);
    // Without a staff member the key is still sent, as an empty string.
    EXPECT_EQ(body.at("staff"), "");
    for (const char *key : {"vat", "gst", "cgst", "sgst"})
        EXPECT_EQ(body.at(key).get<double>(), 0.0) << key;
    const CartItemModel *line = cartBloc.currentCart(CartType::buyback).items.find("p1#b7");
    ASSERT_TRUE(line);
    EXPECT_EQ(line->quantity.toDouble(), 3.0);
    EXPECT_TRUE(line->sn.isEmpty());
}

// Starts with two conditions and then empties the list under the open page, so it covers the
// switch from the drop-down to the notice and not just the first drawing.
TEST_F(CreateProductBatchTest, AStoreWithoutConditionsIsToldSoInPlaceOfTheDropDown)
{
    open(CartType::purchase);
    auto *box = page->findChild<QComboBox *>("conditionDropDown");
    ASSERT_TRUE(waitUntil([&] { return box->count() == 2; }));
    auto *notice = page->findChild<QLabel *>("noConditionsText");
    ASSERT_NE(notice, nullptr);
    EXPECT_FALSE(notice->isVisible()) << "conditions to choose from";

    // The last conditions deleted while the page is open: the live list empties.
    write(QStringLiteral("ProductCondition/c-new"), {{"name", "New"}, {"position", 0}, {"deleted", true}});
    // The documents are marked as deleted and not removed, so the page itself has to leave such
    // entries out of its list.
    write(QStringLiteral("ProductCondition/c-used"), {{"name", "Used"}, {"position", 1}, {"deleted", true}});
    ASSERT_TRUE(waitUntil([&] { return box->count() == 0; }));
    EXPECT_TRUE(waitUntil([&] {
        return shownText(page, "noConditionsText") == "No product conditions are set up for this store";
    })) << shownText(page, "noConditionsText").toStdString();
    EXPECT_FALSE(box->isVisible());
    EXPECT_EQ(shownText(page, "noConditionText"), "Please select product condition !");
}

// Three parts follow one another on the same page: the panels drawn from a full reply, the invoice
// button opening a page that depends on the invoice's type, and a second condition whose load
// fails. Each part needs the state the one before it left behind.
TEST_F(CreateProductBatchTest, InsightsOfAConditionFillThePanelsAndAFailedOneClearsThem)
{
    const qint64 day = 24LL * 60 * 60 * 1000;
    Json batchUsed = createdBatch("b-old");
    batchUsed["condition"] = "c-used";
    batchUsed["availableStock"] = 3;
    batchUsed["price"] = 110;
    Json batchOther = batchUsed;
    // A copy of the first batch with only the condition changed. It also holds a stock of 3, yet
    // its row shows "0", because its condition is not the chosen one.
    batchOther["condition"] = "c-new";
    Json invoice = loadModelJson("invoice.json");
    invoice["number"] = 1042;
    // Each entry leaves out something more. The first has a batch and an invoice, the second a
    // batch of another condition, a buying price of 0 and no invoice, and the third neither batch
    // nor invoice.
    Json purchases = Json::array({
        purchaseEntry(kNow - 1000, 80, 100, {{"productBatchData", batchUsed}, {"originalInvoice", invoice}}),
        purchaseEntry(kNow - 30 * 60 * 60 * 1000LL, 0, 50,
                      {{"productBatchData", batchOther}, {"originalInvoice", nullptr}, {"invoiceData", nullptr}}),
        purchaseEntry(kNow - 2 * day, 90, 95,
                      {{"productBatchData", nullptr}, {"originalInvoice", nullptr}, {"invoiceData", nullptr}}),
    });
    // The stock figure arrives as the text "-2" and has to be shown as it is, negative sign
    // included.
    scriptInsights("c-used", result(insightsJson({{"last100Purchases", purchases},
                                                  {"productStockInfo", {{"availableStock", "-2"}}},
                                                  {"averageBuyingPrice", 100},
                                                  {"averageSellingPrice", 160}})));
    // The buyback pages come from the table of openers; the pledge's is handed the document just fetched.
    QStringList opened;
    PageRegistry openers;
    openers.provide(pages::buyBackPurchaseView,
                    [&](const InvoiceModel &shown, const SalesModelAPI &document, const std::optional<TerminalModel> &,
                        const StoreModel &) -> QWidget * {
                        // Records the invoice number and the number inside the document handed
                        // over, so the test can tell that both come from the same fetched invoice.
                        // The plain widget returned is recognised later by its object name.
                        opened << QStringLiteral("pledge %1 with %2").arg(shown.number).arg(document.invoice.number);
                        auto *pledgePage = new QWidget;
                        pledgePage->setObjectName("pledgeView");
                        return pledgePage;
                    });
    openers.provide(pages::purchaseInvoiceView, purchaseInvoiceViewFactory(context));
    openers.provide(pages::salesInvoiceView, salesInvoiceViewFactory(context));
    // Set before the page is opened, so that the page works with this table of openers.
    context.pages = &openers;
    open(CartType::customer_purchase);
    chooseAndLoad("Used");
    const QList<RecordedRequest> loads = requestsTo("GET", "/products/insights/quick/purchase/p1");
    // One choice of a condition makes exactly one request.
    ASSERT_EQ(loads.size(), 1);
    EXPECT_EQ(queryValue(loads.constFirst(), "cartType"), "customer_purchase");
    EXPECT_EQ(queryValue(loads.constFirst(), "condition"), "c-used");

    EXPECT_EQ(shownText(page, "stockCard"), "✔ -2 IN STOCK");
    EXPECT_EQ(shownText(page, "buyingPriceCardAmount"), "£100.00");
    EXPECT_EQ(shownText(page, "sellingPriceCardAmount"), "£160.00");
    EXPECT_EQ(shownText(page, "averageDaysChip"), "7 Days");
    // The averages seed the prices: 100 after tax at 20 % is 83.33 before.
    EXPECT_EQ(field("purchaseBeforeTaxField")->text(), "83.33");
    EXPECT_EQ(field("sellAfterTaxField")->text(), "160.00");
    auto *table = page->findChild<QTableWidget *>("purchaseTable");
    ASSERT_TRUE(table);
    ASSERT_EQ(table->rowCount(), 3);
    // Returns "<widget>" where the table has no text item, so a cell that holds a button is not
    // mistaken for an empty one.
    const auto cell = [&](int row, int column) {
        return table->item(row, column) ? table->item(row, column)->text() : QStringLiteral("<widget>");
    };
    EXPECT_EQ(cell(0, 0), "05 01 2024");
    EXPECT_EQ(cell(0, 1), "£ 80.00");
    // The selling column shows the batch's price, 110, and not the 100 given in the entry. The
    // third row has no batch and falls back to 0.00.
    EXPECT_EQ(cell(0, 2), "£ 110.00");
    // The margin is taken on the buying price: (100 - 80) / 80 = 25 %. In the second row that
    // price is 0, so no division is possible and 0.00% is shown.
    EXPECT_EQ(cell(0, 3), "25.00%");
    EXPECT_EQ(cell(0, 4), "3");
    EXPECT_EQ(cell(1, 4), "0");
    EXPECT_EQ(cell(2, 4), "");
    EXPECT_EQ(cell(2, 2), "£ 0.00");
    EXPECT_EQ(cell(1, 3), "0.00%");
    EXPECT_EQ(cell(0, 5), "0 Day");
    // Only whole days count: 30 hours is 1 day and one second is 0. The plural starts at 2, so
    // zero reads "0 Day".
    EXPECT_EQ(cell(1, 5), "1 Day");
    EXPECT_EQ(cell(2, 5), "2 Days");
    // Only a row with an invoice gets a button in this column; the second row has plain empty text
    // there.
    EXPECT_TRUE(table->cellWidget(0, 6));
    EXPECT_EQ(cell(1, 6), "");
    EXPECT_EQ(cell(1, 7), "-");
    window->resize(1280, 900);
    saveScreenshot(window.get(), QStringLiteral("create_batch_purchase_insights"));

    // A purchase number opens its invoice.
    Json document = loadModelJson("posted_bundle.json");
    // The type in the fetched document decides which page opens. The same button is pressed again
    // below with the reply scripted anew, so each press has to fetch the document again.
    document["invoice"]["type"] = "PURCHASE TRANSFER";
    apiServer.on("GET", "/invoice/detail/1042", result(document));
    qobject_cast<QPushButton *>(table->cellWidget(0, 6))->click();
    ASSERT_TRUE(waitUntil([&] { return topScreen() != page; }));
    EXPECT_NE(dynamic_cast<PurchaseReportDetailedViewScreen *>(topScreen()), nullptr)
        << topScreen()->objectName().toStdString();
    EXPECT_EQ(queryValue(requestsTo("GET", "/invoice/detail/1042").constFirst(), "store"), "s1");
    // The opened page must be gone before the next press, because the waits below recognise a new
    // page by the top screen no longer being `page`.
    Navigator::closeScreen(topScreen());
    ASSERT_TRUE(waitUntil([&] { return topScreen() == page; }));
    // A pledge's number opens the pledge's page.
    document["invoice"]["type"] = "BuyBackPurchase";
    apiServer.on("GET", "/invoice/detail/1042", result(document));
    qobject_cast<QPushButton *>(table->cellWidget(0, 6))->click();
    ASSERT_TRUE(waitUntil([&] { return topScreen() != page; }));
    EXPECT_EQ(topScreen()->objectName(), "pledgeView");
    const qint64 pledgeNumber = document["invoice"]["number"].get<qint64>();
    // Both places are filled from one number, so the invoice shown and the document handed on have
    // to agree.
    EXPECT_EQ(opened, QStringList({QStringLiteral("pledge %1 with %1").arg(pledgeNumber)}));
    Navigator::closeScreen(topScreen());
    ASSERT_TRUE(waitUntil([&] { return topScreen() == page; }));
    // A purchase from a customer opens the purchase view too, a sale the sales view.
    for (const auto &[type, purchase] : {std::pair{"PurchaseCustomer", true}, std::pair{"Sales", false}}) {
        document["invoice"]["type"] = type;
        apiServer.on("GET", "/invoice/detail/1042", result(document));
        qobject_cast<QPushButton *>(table->cellWidget(0, 6))->click();
        ASSERT_TRUE(waitUntil([&] { return topScreen() != page; })) << type;
        if (purchase)
            EXPECT_NE(dynamic_cast<PurchaseReportDetailedViewScreen *>(topScreen()), nullptr) << type;
        else
            EXPECT_NE(dynamic_cast<SalesReportDetailedViewScreen *>(topScreen()), nullptr) << type;
        Navigator::closeScreen(topScreen());
        ASSERT_TRUE(waitUntil([&] { return topScreen() == page; }));
    }

    // A second condition whose load fails takes the figures away and starts the prices from the product.
    typeInto(field("sellAfterTaxField"), "999");
    toasts.clear();
    // "New" has no scripted insights here, so its load gets the failing reply. The 999 typed
    // before must not survive: the prices return to the product's own, 100.00 and 150.00.
    chooseAndLoad("New");
    EXPECT_FALSE(page->insights().has_value());
    EXPECT_EQ(shownText(page, "stockCard"), "<none>");
    EXPECT_FALSE(page->findChild<QTableWidget *>("purchaseTable"));
    EXPECT_EQ(field("purchaseBeforeTaxField")->text(), "100.00");
    EXPECT_EQ(field("sellAfterTaxField")->text(), "150.00");
    EXPECT_EQ(toasts.messages().size(), 1);
    // The failed load clears the figures but not the choice, so the condition stays selected.
    EXPECT_EQ(page->findChild<QComboBox *>("conditionDropDown")->currentText(), "New");
}

TEST_F(CreateProductBatchTest, TheExpiryPickerKeepsTheDateWhenCancelledAndTheCrossClearsIt)
{
    scriptInsights("c-new", result(insightsJson()));
    open(CartType::purchase);
    chooseAndLoad("New");
    // Opens the picker, goes through the year list to the calendar, selects the date and then
    // accepts or cancels. The ranges are checked on every opening, so they must also hold when a
    // date is already set.
    const auto pick = [&](bool accept, const QDate &date) {
        button("expiryButton")->click();
        // A QPointer turns null when the dialog is destroyed, so the wait below and the final
        // delete work whether or not the dialog deletes itself on closing.
        QPointer<QDialog> dialog;
        ASSERT_TRUE(waitUntil([&] { return (dialog = page->findChild<QDialog *>("expiryPicker")) != nullptr; }));
        auto *calendar = dialog->findChild<QCalendarWidget *>("expiryCalendar");
        EXPECT_EQ(calendar->minimumDate(), QDate(2024, 1, 5));
        EXPECT_EQ(calendar->maximumDate(), QDate(2124, 1, 1));
        // It opens on the years, today's first; a year leads to its calendar.
        auto *pages = dialog->findChild<QStackedWidget *>("expiryPages");
        auto *years = dialog->findChild<QListWidget *>("expiryYears");
        ASSERT_TRUE(pages && years);
        EXPECT_EQ(pages->currentWidget(), years);
        EXPECT_EQ(years->item(0)->text(), "2024");
        // From 2024 to 2124 with both ends included makes 101 years.
        EXPECT_EQ(years->count(), 101);
        const QList<QListWidgetItem *> year = years->findItems(QString::number(date.year()), Qt::MatchExactly);
        ASSERT_EQ(year.size(), 1);
        // A year far down the list lies outside the visible area, so it is scrolled into view
        // before its rectangle is used for the click.
        years->scrollToItem(year.first());
        QCoreApplication::processEvents();
        QTest::mouseClick(years->viewport(), Qt::LeftButton, {}, years->visualItemRect(year.first()).center());
        EXPECT_EQ(pages->currentWidget(), calendar);
        EXPECT_EQ(calendar->yearShown(), date.year());
        calendar->setSelectedDate(date);
        accept ? dialog->accept() : dialog->reject();
        ASSERT_TRUE(waitUntil([&] { return !dialog || !dialog->isVisible(); }));
        // A closed dialog left under the page would be found by name on the next opening, so it is
        // removed here.
        delete dialog;
    };
    pick(true, QDate(2025, 3, 1));
    EXPECT_EQ(page->expiryDate(), QDate(2025, 3, 1));
    EXPECT_EQ(shownText(page, "expiryText"), "2025-03-01");
    // The cancelled pick uses a different date, 2026, so a picker that stored it anyway would show
    // in the next check.
    pick(false, QDate(2026, 1, 1));
    EXPECT_EQ(page->expiryDate(), QDate(2025, 3, 1));
    page->findChild<QToolButton *>("clearExpiryButton")->click();
    EXPECT_FALSE(page->expiryDate().has_value());
    EXPECT_EQ(shownText(page, "expiryText"), "");
}

// In enquiry mode the fields and buttons for buying are not created at all, rather than hidden,
// which is why null pointers are expected here.
TEST_F(CreateProductBatchTest, EnquiryShowsOnlyConditionInsightsAndPricesAndBuyNowHandsTheProductOn)
{
    scriptInsights("c-new", result(insightsJson()));
    open(CartType::purchase, phone(), true);
    for (const char *name : {"notesField", "taxRateField", "quantityField"})
        EXPECT_FALSE(field(name)) << name;
    EXPECT_FALSE(button("addToCartButton"));
    EXPECT_FALSE(button("cancelButton"));
    EXPECT_FALSE(page->findChild<QLabel *>("subtitle"));
    chooseAndLoad("New");
    EXPECT_TRUE(field("sellAfterTaxField")->isVisibleTo(page));
    EXPECT_FALSE(page->findChild<QWidget *>("serialFields"));

    // In the administration home the page has no staff member and the session no party: Buy Now still hands the
    // product on and closes.
    button("buyNowButton")->click();
    CustomAlertDialog *dialog = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (dialog = page->findChild<CustomAlertDialog *>("buyInDialog")) != nullptr; }));
    QPushButton *customer = nullptr;
    for (QPushButton *b : dialog->findChildren<QPushButton *>()) {
        // The dialog's buttons are told apart by their text, so a changed label also has to be
        // changed here.
        if (b->text() == "Customer")
            customer = b;
    }
    ASSERT_TRUE(customer);
    customer->click();
    ASSERT_TRUE(waitUntil([&] { return topScreen() == home; }));
    // The product travels through the cart object, which holds it as an optional: it has to be set
    // first, and then be the product the page was opened with.
    ASSERT_TRUE(cartBloc.productBuyInEnquire().value().has_value());
    EXPECT_EQ(cartBloc.productBuyInEnquire().value()->id, "p1");
}

TEST_F(CreateProductBatchTest, AWindowOfTabletWidthShowsThePricesAboveTheCondition)
{
    open(CartType::purchase);
    window->resize(991, 700);
    // The resize reaches the page through the event loop, so its width is waited for, and the
    // events after it let the layout settle before positions are compared.
    ASSERT_TRUE(waitUntil([&] { return page->width() <= 991; }));
    QApplication::processEvents();
    EXPECT_LT(page->findChild<QWidget *>("secondPart")->y(), page->findChild<QWidget *>("firstPart")->y());
    window->resize(1280, 700);
    // At 1280 the parts stand side by side, so x is compared in place of y. The comparison itself
    // is polled because the layout follows the resize later.
    ASSERT_TRUE(waitUntil(
        [&] { return page->findChild<QWidget *>("firstPart")->x() < page->findChild<QWidget *>("secondPart")->x(); }));
}

} // namespace
} // namespace pos::test

namespace pos::test {
namespace {

// Closing the page must not lose a batch the server is already making. The serial number has to
// outlive the page's fields, since the line is filed after they are gone.
TEST_F(CreateProductBatchTest, ABatchMadeAfterThePageClosedIsStillFiled)
{
    scriptInsights("c-new", result(insightsJson()));
    ScriptedReply slow = result(createdBatch("b9"));
    slow.delay = std::chrono::milliseconds(300);
    apiServer.on("POST", "/product/batch", slow);
    open(CartType::customer_purchase);
    chooseAndLoad("New");
    fillSerials({"A"});
    button("addToCartButton")->click();
    // The page may be closed only after the POST has arrived; closed earlier, the test would not
    // cover a reply that comes after the page.
    ASSERT_TRUE(waitUntil([&] { return !requestsTo("POST", "/product/batch").isEmpty(); }));
    Navigator::closeScreen(page);
    ASSERT_TRUE(waitUntil([&] { return cartBloc.currentCart(CartType::customer_purchase).items.find("p1#b9"); }));
    EXPECT_EQ(cartBloc.currentCart(CartType::customer_purchase).items.find("p1#b9")->sn, QStringList{"A"});
}

} // namespace
} // namespace pos::test

namespace pos::test {
namespace {

TEST_F(CreateProductBatchTest, ABatchMadeAfterThePageAndTheCartOwnerWentIsNotFiled)
{
    // A cart object of the test's own, so that it can be destroyed while the request is under way.
    // The fixture's cart has to live on.
    auto owner = std::make_unique<CartBloc>();
    runTask(owner->initAllCarts(QStringLiteral("st1"), QStringLiteral("s1"), QStringLiteral("t1")));
    context.cartBloc = owner.get();
    scriptInsights("c-new", result(insightsJson()));
    ScriptedReply slow = result(createdBatch("b9"));
    slow.delay = std::chrono::milliseconds(300);
    apiServer.on("POST", "/product/batch", slow);
    open(CartType::purchase);
    chooseAndLoad("New");
    fillSerials({"A"});
    button("addToCartButton")->click();
    ASSERT_TRUE(waitUntil([&] { return !requestsTo("POST", "/product/batch").isEmpty(); }));
    Navigator::closeScreen(page);
    owner.reset();
    // Points the context back at the living cart. Had the reply looked up the cart again through
    // the context, it would file the line there, and the toasts would show it.
    context.cartBloc = &cartBloc;
    toasts.clear();
    // That nothing happens cannot be waited for as a condition, so the test waits twice the
    // reply's delay before it looks.
    QTest::qWait(600);
    EXPECT_EQ(toasts.messages(), QStringList());
}

// After the refusal the page holds batch b9 made with the condition "New". Choosing "Used" makes
// that batch out of date, so the next press has to update it with a PUT before filing, and must
// not post a second one.
TEST_F(CreateProductBatchTest, AReusedBatchTakesWhatWasChangedAfterTheRefusal)
{
    scriptInsights("c-new", result(insightsJson()));
    scriptInsights("c-used", result(insightsJson()));
    ScriptedReply slow = result(createdBatch("b9"));
    slow.delay = std::chrono::milliseconds(300);
    apiServer.on("POST", "/product/batch", slow);
    Json updated = createdBatch("b9");
    updated["condition"] = "c-used";
    apiServer.on("PUT", "/product/batch/b9", result(updated));
    open(CartType::purchase);
    chooseAndLoad("New");
    fillSerials({"A"});
    // The cart takes serial number "A" while the batch is made, so the line is refused and the batch kept.
    button("addToCartButton")->click();
    ASSERT_TRUE(apiServer.waitForRequests(int(apiServer.requests().size()) + 1));
    cartBloc.addToCart(heldLineWithSerial("A"), CartType::purchase);
    ASSERT_TRUE(waitUntil([&] { return !page->busy() && page->madeBatch().has_value(); }));

    chooseAndLoad("Used");
    dropHeldLine();
    toasts.clear();
    button("addToCartButton")->click();
    ASSERT_TRUE(waitUntil([&] { return topScreen() == home; })) << toasts.messages().join("|").toStdString();
    EXPECT_EQ(requestsTo("POST", "/product/batch").size(), 1);
    const QList<RecordedRequest> puts = requestsTo("PUT", "/product/batch/b9");
    ASSERT_EQ(puts.size(), 1);
    const Json body = bodyOf(puts.constFirst());
    ASSERT_TRUE(body.contains("condition"));
    EXPECT_EQ(body.at("condition"), "c-used");
    const CartItemModel *line = cartBloc.currentCart(CartType::purchase).items.find("p1#b9");
    ASSERT_TRUE(line);
    // The filed line carries the batch as the PUT returned it, not the one from the earlier POST.
    EXPECT_EQ(line->productBatch->condition, "c-used");
    EXPECT_EQ(toasts.messages(), (QStringList{"Item added to cart.", "Batch created and added to cart."}));
}

TEST_F(CreateProductBatchTest, AReplyWithoutTheBatchIdIsAnErrorAndFilesNothing)
{
    scriptInsights("c-new", result(insightsJson()));
    struct Case
    {
        const char *name;
        Json reply;
        bool closeFirst;
    };
    // A missing id and an empty one count as the same error, and each is tried with the page still
    // open and with it closed before the reply.
    const Case cases[] = {
        {"no id, page shown", Json{{"name", "x"}}, false},
        {"an empty id, page shown", Json{{"_id", ""}}, false},
        {"no id, page closed", Json{{"name", "x"}}, true},
        {"an empty id, page closed", Json{{"_id", ""}}, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedReply reply = result(c.reply);
        reply.delay = std::chrono::milliseconds(200);
        apiServer.on("POST", "/product/batch", reply);
        open(CartType::purchase);
        chooseAndLoad("New");
        fillSerials({"A"});
        toasts.clear();
        button("addToCartButton")->click();
        ASSERT_TRUE(apiServer.waitForRequests(int(apiServer.requests().size()) + 1));
        if (c.closeFirst)
            Navigator::closeScreen(page);
        ASSERT_TRUE(waitUntil([&] { return !toasts.messages().isEmpty(); }));
        // A short extra wait, so that a second message would be noticed as well.
        QTest::qWait(50);
        EXPECT_EQ(toasts.messages(), QStringList{"The batch was saved without an id, so it was not added to the cart"});
        EXPECT_EQ(cartBloc.currentCart(CartType::purchase).items.size(), 0);
        // A page that stayed open must be usable again, and is closed here so that the next case
        // starts from the home screen.
        if (!c.closeFirst) {
            EXPECT_FALSE(page->busy());
            Navigator::closeScreen(page);
        }
        QApplication::processEvents();
    }
}

} // namespace
} // namespace pos::test
