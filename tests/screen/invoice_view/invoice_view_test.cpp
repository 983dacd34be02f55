// The sales invoice page and its cards against the recording API server: which lines the items card lists and how,
// the summary rows, the party cards' fetches, and the page background by the session's terminal.

#include "route/pages/staff_pages.h"
#include "screen/invoice_view/sales_report_detailed_view_screen.h"
#include "support/backend_replies.h"

#include "model/model_fixture.h"
#include "provider/authentication.h"
#include "route/navigator.h"
#include "support/run_task.h"
#include "support/screenshot.h"
#include "support/session_fixture.h"
#include "widget/invoice_detail/invoice_cards.h"
#include "widget/tiles/elided_label.h"

#include <QLabel>
#include <QPalette>
#include <QTest>

namespace pos::test {
namespace {

// The expected strings below follow from these settings: two decimals and the symbol turn 15 into
// "£15.00", and the suffix "sku" with batch 42 becomes "SKU42", in capitals. VAT receipts are on,
// so a test that wants the GST branch must switch them off in its own copy.
StoreModel testStore()
{
    StoreModel store;
    store.id = "s1";
    store.currencySymbol = "£";
    store.decimal = 2;
    store.barcodeSuffix = "sku";
    store.enableVATReceipt = true;
    return store;
}

// Builds one sale line as JSON on top of sale.json and sets the fields that the cards read, so the
// fixture's own quantities, prices or serial numbers do not leak into an expectation. The id
// serves as the name too, which lets a test recognise a line by `name`.
Json line(const char *id, double sold, double returned, double price, const Json &changes = Json::object())
{
    Json json = loadModelJson("sale.json");
    json["_id"] = id;
    json["name"] = id;
    json["quantitySold"] = sold;
    json["quantityReturned"] = returned;
    json["price"] = price;
    json["costPrice"] = price / 2;
    json["batchId"] = 42;
    // An empty metadata object means no offer, so the discount shows as "-" unless a test passes
    // one in. Likewise a null `invoiceReturn` ties the line to no return.
    json["metadata"] = Json::object();
    json["exchangeItem"] = false;
    json["invoiceReturn"] = nullptr;
    json["serialNumberSold"] = Json::array();
    json["serialNumberReturned"] = Json::array();
    json["buyBackSerialNumberSold"] = Json::array();
    // The changes come last, so they win over the defaults above. Each one replaces a whole
    // top-level value and does not merge: passing "metadata" swaps the complete object.
    for (auto it = changes.begin(); it != changes.end(); ++it)
        json[it.key()] = it.value();
    return json;
}

// Puts the given lines into the posted bundle and parses it as a backend reply would be. Both
// arrays are emptied first, so the result holds exactly the lines passed in, in their order.
SalesModelAPI document(const QList<Json> &sales, const QList<Json> &returned = {}, const char *returnId = nullptr)
{
    Json bundle = loadModelJson("posted_bundle.json");
    bundle["sales"] = Json::array();
    for (const Json &l : sales)
        bundle["sales"].push_back(l);
    bundle["salesReturn"] = Json::array();
    for (const Json &l : returned)
        bundle["salesReturn"].push_back(l);
    // With no id the bundle's `invoiceReturn` stays as the fixture has it. With one, the return
    // document gets that id, and lines are matched to it through their own `invoiceReturn` value.
    if (returnId) {
        Json invoiceReturn = loadModelJson("invoice_return.json");
        invoiceReturn["_id"] = returnId;
        bundle["invoiceReturn"] = invoiceReturn;
    }
    return SalesModelAPI::fromJson(bundle);
}

TEST(ItemCardLines, ListTheDocumentsOwnLinesWithTheirTypeQuantityOfferAndStockCode)
{
    const StoreModel store = testStore();
    // A sale: original and exchange lines; one returned in full; one without batch; one with an offer.
    const QList<ItemCardLine> sale = itemCardLines(
        document(
            {line("kept", 2, 0, 10,
                  {{"metadata",
                    {{"offer", {{"perUnitDiscount", 2.5}, {"applied", {{{"title", " Spring "}}, {{"title", ""}}}}}}}}}),
             line("returned", 0, 3, 4), line("swapped", 1, 0, 6, {{"exchangeItem", true}}),
             line("loose", 1, 0, 1, {{"batchId", "null"}})}),
        InvoiceType::Sales, false, store);
    // The size is asserted before the indexed reads, since `operator[]` on a shorter list would be
    // out of range and stop the test program instead of failing this test.
    ASSERT_EQ(sale.size(), 4);
    EXPECT_EQ(sale[0].type, "Original");
    EXPECT_EQ(sale[0].sku, "SKU42");
    // The offer is per unit: 2.5 off each of the 2 sold gives 5.00, and the amount is what
    // remains, 2 x 10 - 5 = 15.00. Of the two applied titles, " Spring " loses its spaces and the
    // empty one is dropped.
    EXPECT_EQ(sale[0].discount, "-£5.00");
    EXPECT_EQ(sale[0].offerTitles, QStringList({"Spring"}));
    EXPECT_EQ(sale[0].amount, "£15.00");
    // This line has 0 sold and 3 returned, so the quantity falls back to the returned figure where
    // a plain reading of the sold figure would show 0.
    EXPECT_EQ(sale[1].quantity, "3") << "a line returned in full shows what came back";
    EXPECT_EQ(sale[1].discount, "-");
    EXPECT_EQ(sale[2].type, "Exchange");
    // The batch id here is the text "null", not a JSON null, and it still has to count as no
    // batch.
    EXPECT_EQ(sale[3].sku, "N/A");

    // A return: its returned lines, then only its own exchange lines.
    const QList<ItemCardLine> ret =
        itemCardLines(document({line("mine", 1, 0, 5, {{"exchangeItem", true}, {"invoiceReturn", "ret-1"}}),
                                line("theirs", 1, 0, 5, {{"exchangeItem", true}, {"invoiceReturn", "ret-2"}}),
                                line("plain", 1, 0, 5)},
                               {line("back", 0, 1, 8)}, "ret-1"),
                      InvoiceType::SalesReturn, true, store);
    // Three sale lines go in and one comes out: "theirs" belongs to ret-2 while the document is
    // ret-1, and "plain" is no exchange item. The returned line comes first, although the sale
    // lines are the first argument.
    ASSERT_EQ(ret.size(), 2);
    EXPECT_EQ(ret[0].name, "back");
    EXPECT_EQ(ret[0].type, "Return");
    EXPECT_EQ(ret[1].name, "mine");
    EXPECT_EQ(ret[1].type, "Exchange");

    // Serial numbers: sold ones not taken into a buyback, then the returned ones, then the buyback's, once each.
    const QList<ItemCardLine> serials = itemCardLines(
        document({line(
            "phone", 2, 1, 10,
            {{"serialNumberSold", {"A", "B"}}, {"serialNumberReturned", {"C"}}, {"buyBackSerialNumberSold", {"B"}}})}),
        InvoiceType::Sales, false, store);
    // A and B were sold, but B also went into the buyback, so it is held back from the sold group
    // and appears at the end: A, then the returned C, then B. Joining the three lists as they are
    // would give A, B, C, B.
    EXPECT_EQ(serials[0].serialNumbers, QStringList({"A", "C", "B"}));
    EXPECT_TRUE(isPurchaseKind(InvoiceType::BuyBackPurchase));
    EXPECT_FALSE(isPurchaseKind(InvoiceType::Sales));
}

TEST(SalesInvoiceSummary, RowsFollowTheTaxRuleTheEntriesAndTheBalanceSign)
{
    StoreModel store = testStore();
    InvoiceModel invoice = InvoiceModel::fromJson(loadModelJson("invoice.json"));
    // These totals give the expected rows: the subtotal is 120 - 20 VAT = 100, and the 10 %
    // discount appears as the sum £10.00, which fits 10 % of that 100 and not of 120 (12.00). The
    // total, 110, is taken from the invoice.
    invoice.totalPriceBeforeAdjustments = 120;
    invoice.totalVat = 20;
    invoice.totalGst = 0;
    invoice.totalPrice = 110;
    invoice.totalPaid = 115;
    // The sign selects the last row's label, and the value is shown without it: -5 reads "Change
    // Given £5.00", while 7 further down reads "Balance £7.00".
    invoice.totalBalance = -5;
    FeeOrDiscountModel discount;
    discount.discountType = DiscountFeeType::discount;
    discount.amountType = DiscountFeeAmountType::percentage;
    discount.amount = 10;
    invoice.feeOrDiscount = {discount};
    invoice.paymentMethods = JsonValue(Json{{"cash", 115}});
    const QList<QPair<QString, QString>> rows = salesInvoiceSummaryRows(invoice, store);
    const QList<QPair<QString, QString>> expected = {{"Subtotal", "£100.00"},  {"Discount (percentage)", "- £10.00"},
                                                     {"Tax (VAT)", "£20.00"},  {"Total", "£110.00"},
                                                     {"Paid", "£115.00"},      {"CASH", "£115.00"},
                                                     {"Change Given", "£5.00"}};
    EXPECT_EQ(rows, expected);

    // `totalVat` is still 20 here, so the missing tax row shows that the store's setting decides
    // and not the VAT amount. With the setting off, the GST total takes over: 0 gives no row, 3
    // gives "Tax (GST)".
    store.enableVATReceipt = false;
    invoice.totalBalance = 7;
    const QList<QPair<QString, QString>> owed = salesInvoiceSummaryRows(invoice, store);
    EXPECT_EQ(owed.back(), (QPair<QString, QString>{"Balance", "£7.00"}));
    for (const auto &row : owed)
        EXPECT_FALSE(row.first.startsWith("Tax")) << "no tax row for a GST total of 0";
    invoice.totalGst = 3;
    EXPECT_TRUE(salesInvoiceSummaryRows(invoice, store).contains(QPair<QString, QString>{"Tax (GST)", "£3.00"}));
}

// Adds to the session fixture a terminal bound to the running session, and a screen context that
// points at that session. Tests that need another session or a page registry change the context,
// or a copy of it, before they build a page.
class InvoiceViewTest : public SessionFixture
{
protected:
    void SetUp() override
    {
        SessionFixture::SetUp();
        // A failed ASSERT inside the base SetUp returns from that function alone, so this check is
        // what keeps the steps below from running on a half-built session.
        if (HasFatalFailure())
            return;
        // The terminal's document is written before the session starts, so it is there for the
        // session to link to. The context then takes a plain pointer, and the session stays owned
        // by the fixture.
        writeBoundTerminal();
        startBoundSession();
        context.session = session.get();
    }
    ScreenContext context;
};

TEST_F(InvoiceViewTest, ThePageShowsItsCardsAndIsWhiteOnlyWhileTheSessionHoldsATerminal)
{
    Json bundle = loadModelJson("posted_bundle.json");
    // The backend leaves the batch number out of a line that has none: the document still shows.
    Json loose = line("Case", 2, 0, 10, {{"exchangeItem", true}});
    // `line` gives every line batch 42, so the key has to be taken out again to get a line that
    // lacks it. Parsing must accept the gap, and the card then shows "N/A".
    loose.erase("batchId");
    bundle["sales"] = Json::array({line("Handset X2", 1, 0, 250), loose});
    apiServer.on("GET", "/invoice/detail/byId/inv-1", ScriptedReply::json(200, resultReply(bundle)));
    apiServer.on("GET", "/staffs/detail/staff-1", ScriptedReply::json(200, resultReply(loadModelJson("staff.json"))));
    // The customer fetch is made to fail on purpose. The checks below expect the card to exist
    // without a record, and no toast to appear.
    apiServer.on("GET", "/customers/detail/cust-1", ScriptedReply::json(404, R"({"result":"Customer not found"})"));
    InvoiceModel invoice = InvoiceModel::fromJson(loadModelJson("invoice.json"));
    invoice.location = "inStore";
    SalesReportDetailedViewScreen page(invoice, testStore(), context);
    page.resize(1400, 900);
    page.show();
    ASSERT_TRUE(waitUntil([&] { return page.itemCard()->isLoaded(); }));
    // The card is looked up again on each pass, so the wait also covers the time before it exists.
    // The null check must come first for that reason.
    ASSERT_TRUE(waitUntil([&] {
        auto *staff = page.findChild<PartyCard *>("staffCard");
        return staff && staff->hasRecord();
    }));
    ASSERT_EQ(page.itemCard()->shownLines().size(), 2);
    EXPECT_EQ(page.itemCard()->shownLines().at(0).sku, "SKU42");
    EXPECT_EQ(page.itemCard()->shownLines().at(1).sku, "N/A");
    EXPECT_EQ(page.findChild<QLabel *>("location")->text(), "Location: In Store");
    EXPECT_EQ(page.findChild<QLabel *>("channel")->text(), "Channel: Direct");
    EXPECT_EQ(page.findChild<QLabel *>("number")->text(), "#1042");
    auto *customer = page.findChild<PartyCard *>("customerCard");
    ASSERT_NE(customer, nullptr);
    // The condition never holds, so this simply gives the 404 reply 200 ms to arrive. Without the
    // pause the next check could pass merely because no answer had come yet.
    waitUntil([] { return false; }, std::chrono::milliseconds(200));
    EXPECT_FALSE(customer->hasRecord()) << "a failed fetch leaves the card empty";
    auto *staffCard = page.findChild<PartyCard *>("staffCard");
    EXPECT_NE(staffCard->findChild<QLabel *>("mailIcon"), nullptr) << "the e-mail after its icon";
    EXPECT_NE(staffCard->findChild<QLabel *>("phoneIcon"), nullptr);
    // The name: bold, one line, cut with an ellipsis where the card is too narrow; the card's tooltip over it.
    auto *name = staffCard->findChild<ElidedLabel *>("partyName");
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->text(), "JANE DOE");
    EXPECT_EQ(name->maxLines(), 1);
    EXPECT_TRUE(name->font().bold());
    EXPECT_FALSE(name->isElided());
    EXPECT_TRUE(name->toolTip().isEmpty());
    EXPECT_EQ(staffCard->toolTip(), "View dashboard");
    const int wide = name->width();
    // The label is made just wide enough for "JANE", so "JANE DOE" cannot fit and has to be cut.
    // Both endings are accepted below, because Qt uses the single ellipsis character where the
    // font has it and three dots otherwise. The old width is put back before the screenshot.
    name->resize(name->fontMetrics().horizontalAdvance("JANE"), name->height());
    EXPECT_TRUE(name->isElided());
    EXPECT_TRUE(name->displayedText().endsWith(QChar(0x2026)) || name->displayedText().endsWith("..."))
        << name->displayedText().toStdString();
    name->resize(wide, name->height());
    QStringList tags;
    for (QLabel *tag : page.itemCard()->findChildren<QLabel *>("itemType"))
        tags.append(tag->text());
    EXPECT_EQ(tags, QStringList({"Original", "Exchange"}));
    EXPECT_TRUE(toasts.messages().isEmpty()) << "and says nothing";
    EXPECT_TRUE(page.autoFillBackground());
    EXPECT_EQ(page.palette().color(QPalette::Window), QColor(Qt::white));
    saveScreenshot(&page, "sales_invoice_detail_view");

    // The terminal is dropped (set up on another machine): the page takes no colour.
    write(QStringLiteral("Terminal/t1"), terminalDocument({{"deviceId", "machine-other"}}));
    // The change reaches the session asynchronously, hence the wait. The page is the one opened
    // above and still showing white, so it must follow the session while open and not just read it
    // when built.
    ASSERT_TRUE(waitUntil([&] { return !session->terminal().has_value(); }));
    EXPECT_FALSE(page.autoFillBackground());
    EXPECT_EQ(page.palette().color(QPalette::Window).alpha(), 0);

    // A page opened while its session has no terminal yet turns white as soon as the terminal is linked. Dropping
    // the terminal removed st1's token; linked here again with st1 logged in, the login keeps its token as a real
    // one does (a start never takes on a login whose token is gone).
    writeBoundTerminal();
    runTask(preferences->setStaffToken(QStringLiteral("staff-token")));
    // A second session on the same services has no terminal right after construction, which is the
    // state needed here. The context is copied for it, so the fixture's own context keeps the
    // first session for the walk-in page below.
    AuthenticationProvider loading(sessionServices());
    ASSERT_FALSE(loading.terminal().has_value());
    ScreenContext early = context;
    early.session = &loading;
    SalesReportDetailedViewScreen opened(invoice, testStore(), early);
    EXPECT_FALSE(opened.autoFillBackground());
    EXPECT_EQ(opened.palette().color(QPalette::Window).alpha(), 0);
    expectBound(loading, true);
    EXPECT_TRUE(opened.autoFillBackground());
    EXPECT_EQ(opened.palette().color(QPalette::Window), QColor(Qt::white));

    // A walk-in sale has no customer card.
    invoice.customer.reset();
    SalesReportDetailedViewScreen walkIn(invoice, testStore(), context);
    EXPECT_EQ(walkIn.findChild<PartyCard *>("customerCard"), nullptr);
    auto *guest = walkIn.findChild<QWidget *>("guestCustomer");
    ASSERT_NE(guest, nullptr);
    auto *person = guest->findChild<QLabel *>("personIcon");
    ASSERT_NE(person, nullptr);
    EXPECT_FALSE(person->pixmap().isNull());
    // This text is found by its content, so all labels under the guest widget are searched and one
    // match is enough.
    bool guestText = false;
    for (QLabel *label : guest->findChildren<QLabel *>())
        guestText = guestText || label->text() == "Guest customer";
    EXPECT_TRUE(guestText);
}

// Follows a click on the staff card through the page registry to the navigator. The registered
// opener records which staff member and store it receives, so the test needs no real dashboard
// page.
TEST_F(InvoiceViewTest, TheStaffCardOpensTheMembersDashboardWithTheCardsStore)
{
    apiServer.on("GET", "/staffs/detail/staff-1", ScriptedReply::json(200, resultReply(loadModelJson("staff.json"))));
    apiServer.on("GET", "/customers/detail/cust-1", ScriptedReply::json(404, R"({"result":"Customer not found"})"));
    QStringList opened;
    PageRegistry openers;
    // The opener writes "staff id@store id" for each call, and the single expected entry
    // "staff-1@s1" thus proves both arguments and that one click opened one page. The "s1" comes
    // from `testStore`.
    openers.provide(pages::staffDashboard, [&](const StaffModel &staff, const StoreModel &store) -> QWidget * {
        opened.append(staff.id + QLatin1Char('@') + store.id);
        auto *page = new QWidget;
        page->setObjectName(QStringLiteral("openedDashboard"));
        return page;
    });
    context.pages = &openers;
    Navigator navigator;
    navigator.resize(1400, 900);
    // This page is created on the heap because it is handed to the navigator by `pushPage`, unlike
    // the pages on the stack in the test above.
    auto *page =
        new SalesReportDetailedViewScreen(InvoiceModel::fromJson(loadModelJson("invoice.json")), testStore(), context);
    navigator.pushPage(page, QStringLiteral("/invoice"));
    navigator.show();
    auto *card = page->findChild<PartyCard *>("staffCard");
    ASSERT_NE(card, nullptr);
    // The opener is given a whole staff record, so the click has to wait until the card has
    // fetched it. The click lands near the card's corner and not on a label, as the card itself is
    // what reacts.
    ASSERT_TRUE(waitUntil([&] { return card->hasRecord(); }));
    QTest::mouseClick(card, Qt::LeftButton, {}, QPoint(10, 10));
    ASSERT_TRUE(waitUntil([&] { return navigator.pages().size() == 2; }));
    EXPECT_EQ(opened, QStringList{"staff-1@s1"});
    EXPECT_EQ(navigator.pages().last().widget->objectName(), "openedDashboard");
}

// Checks the text builders without any widget. Optional fields are reset and plain strings are
// cleared, as both forms of "nothing there" must leave their line out and not show an empty one.
TEST(PartyCardLines, EachPartyShowsOnlyTheLinesItHas)
{
    SupplierModel supplier = SupplierModel::fromJson(loadModelJson("supplier.json"));
    supplier.taxRegistrationNumber.reset();
    supplier.email.clear();
    const PartyCardLines lines = supplierCardLines(supplier);
    for (const QString &detail : lines.details)
        EXPECT_FALSE(detail.startsWith("TRN: "));
    EXPECT_FALSE(lines.personIcon) << "a supplier without a picture shows the placeholder";
    supplier.taxRegistrationNumber = "GB123";
    // Once present, the tax number comes first among the details, with its "TRN: " prefix.
    EXPECT_EQ(supplierCardLines(supplier).details.front(), "TRN: GB123");
    StaffModel staffRecord = StaffModel::fromJson(loadModelJson("staff.json"));
    const PartyCardLines staff = staffCardLines(staffRecord);
    EXPECT_EQ(staff.details, QStringList({"ROLE-CASHIER"})) << "the role in capitals";
    // The staff e-mail is compared with the record as it stands, while the customer's e-mail
    // further down is expected in capitals. The two builders differ here.
    EXPECT_EQ(staff.email, staffRecord.email);
    EXPECT_EQ(staff.phone, "07700900123");
    staffRecord.role.clear();
    staffRecord.phone.reset();
    const PartyCardLines bare = staffCardLines(staffRecord);
    EXPECT_TRUE(bare.details.isEmpty()) << "no empty role line";
    EXPECT_TRUE(bare.phone.isEmpty());
    const PartyCardLines customer = customerCardLines(CustomerModel::fromJson(loadModelJson("customer.json")));
    EXPECT_EQ(customer.name, "ALICE SMITH");
    EXPECT_EQ(customer.email, "ALICE@EXAMPLE.COM");
    EXPECT_EQ(customer.phone, "07700900456");
}

} // namespace
} // namespace pos::test
