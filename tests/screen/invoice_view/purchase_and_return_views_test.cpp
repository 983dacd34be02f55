// The purchase, purchase-return and sales-return pages: their summaries (cost side, VAT or GST, percentages as
// percentages, the settlement figures of a sales return), titles and party columns, "Reprint Label" without and
// with a terminal (the labels reach the loopback printer), and a failed fetch shown as its message.

#include "screen/invoice_view/purchase_report_detailed_view_screen.h"

#include "widget/invoice_detail/invoice_cards.h"

#include "model/model_fixture.h"
#include "print/product_labels.h"
#include "provider/authentication.h"
#include "support/loopback_printer.h"
#include "support/run_task.h"
#include "support/screenshot.h"
#include "support/session_fixture.h"
#include "support/till_fixture.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>

#include <functional>
#include <memory>

namespace pos::test {
namespace {

// Pins the settings that the expected texts depend on, over whatever store.json holds. The flag
// decides whether a summary may show VAT rows, so each test can ask for both kinds of store.
StoreModel storeWithVat(bool vat)
{
    StoreModel store = StoreModel::fromJson(loadModelJson("store.json"));
    store.id = QStringLiteral("s1");
    store.currencySymbol = QStringLiteral("£");
    store.decimal = 2;
    store.enableVATReceipt = vat;
    return store;
}

// Drops the style of each row so that whole summaries can be compared as label and value. Styles
// are checked apart, on single rows, where `SummaryRow` itself is compared.
QList<std::pair<QString, QString>> pairs(const QList<SummaryRow> &rows)
{
    QList<std::pair<QString, QString>> out;
    for (const SummaryRow &row : rows)
        out.append({row.label, row.value});
    return out;
}

FeeOrDiscountModel entry(DiscountFeeType kind, DiscountFeeAmountType amountType, double amount)
{
    FeeOrDiscountModel e;
    e.discountType = kind;
    e.amountType = amountType;
    e.amount = amount;
    return e;
}

// Runs one invoice through three states: VAT receipts on, off without GST, and off with GST. The
// invoice is changed in place, so each state keeps what the earlier ones set unless it is
// overwritten.
TEST(PurchaseInvoiceSummary, CostSideRowsWithVatOrGstAndPercentagesAsPercentages)
{
    InvoiceModel invoice;
    // The cost total includes tax: with VAT receipts on, the subtotal is 120 - 20 = 100 and the
    // total stays 120.
    invoice.totalCostPrice = 120;
    invoice.totalVat = 20;
    invoice.totalGst = 0;
    invoice.totalPaid = 105;
    invoice.totalBalance = 15;
    // One amount is a number and the other a string, and both must come out as money: "5" becomes
    // £5.00. The rows keep the order written here, CASH before CARD, with the names in capitals.
    invoice.paymentMethods = JsonValue(Json{{"Cash", 100}, {"Card", "5"}});
    // A percentage entry keeps its figure, "- 10 %", where the sales summary shows the sum it
    // amounts to. A fixed entry is money, with "+" for a fee.
    invoice.feeOrDiscount = {entry(DiscountFeeType::discount, DiscountFeeAmountType::percentage, 10),
                             entry(DiscountFeeType::fee, DiscountFeeAmountType::fixed, 5)};
    using Rows = QList<std::pair<QString, QString>>;
    EXPECT_EQ(pairs(purchaseInvoiceSummaryRows(invoice, storeWithVat(true))), (Rows{{"Subtotal", "£100.00"},
                                                                                    {"Discount (percentage)", "- 10 %"},
                                                                                    {"Fee (fixed)", "+ £5.00"},
                                                                                    {"Tax (VAT)", "£20.00"},
                                                                                    {"Total", "£120.00"},
                                                                                    {"Paid", "£105.00"},
                                                                                    {"CASH", "£100.00"},
                                                                                    {"CARD", "£5.00"},
                                                                                    {"Balance", "£15.00"}}));
    invoice.feeOrDiscount.clear();
    invoice.paymentMethods = JsonValue::emptyObject();
    invoice.totalBalance = -15;
    // `totalVat` is still 20, yet the subtotal is now the full 120: with VAT receipts off, the VAT
    // is neither listed nor taken out. The negative balance becomes change, shown without its
    // sign.
    EXPECT_EQ(pairs(purchaseInvoiceSummaryRows(invoice, storeWithVat(false))),
              (Rows{{"Subtotal", "£120.00"}, {"Total", "£120.00"}, {"Paid", "£105.00"}, {"Change Given", "£15.00"}}))
        << "no VAT row without VAT receipts, and no GST row without GST";
    invoice.totalGst = 6;
    // A balance of exactly 0 falls on the change side, giving "Change Given £0.00" and not an
    // empty balance. The GST row at index 1 stands straight after the subtotal, as there are no
    // entries left.
    invoice.totalBalance = 0;
    const QList<SummaryRow> gst = purchaseInvoiceSummaryRows(invoice, storeWithVat(false));
    EXPECT_EQ(gst.at(1), (SummaryRow{"Tax (GST)", "£6.00", SummaryRow::Style::plain}));
    EXPECT_EQ(gst.last(), (SummaryRow{"Change Given", "£0.00", SummaryRow::Style::change}));
}

// A return has two layouts. Without settlement metadata it lists its own totals, and with it the
// return, exchange and net figures take their place. The same object is used for both, so the
// metadata makes the difference.
TEST(SalesReturnSummary, TheSettlementFiguresWhenTheReturnHoldsThem)
{
    InvoiceReturnModel ret;
    // Money paid out is stored as negative. The plain layout prints it as it is, "£-50.00", while
    // the settlement layout below prints "£50.00", since its "Refunded to Customer" row already
    // tells the direction.
    ret.totalPaid = -50;
    ret.totalBalance = 0;
    ret.paymentMethods = JsonValue(Json{{"Cash", -50}});
    // The plain subtotal is 60 - 10 VAT = 50.
    ret.totalPriceBeforeAdjustments = 60;
    ret.totalPrice = 50;
    ret.totalVat = 10;
    using Rows = QList<std::pair<QString, QString>>;
    EXPECT_EQ(pairs(salesReturnSummaryRows(ret, storeWithVat(true))), (Rows{{"Subtotal", "£50.00"},
                                                                            {"Tax (VAT)", "£10.00"},
                                                                            {"Total", "£50.00"},
                                                                            {"Paid", "£-50.00"},
                                                                            {"CASH", "£-50.00"},
                                                                            {"Change Given", "£0.00"}}));
    // The return VAT is not given but worked out: 120 - 100 before tax = 20. A positive net
    // settlement goes to the customer, hence "Refunded". No exchange figures are present, so no
    // exchange rows appear.
    ret.metaData = JsonValue(Json{{"totalReturns", 120}, {"totalReturnBeforeTax", 100}, {"netSettlement", 120}});
    EXPECT_EQ(pairs(salesReturnSummaryRows(ret, storeWithVat(true))), (Rows{{"Return Subtotal", "£100.00"},
                                                                            {"Return VAT", "£20.00"},
                                                                            {"Total Returns", "£120.00"},
                                                                            {"Net Settlement", "£120.00"},
                                                                            {"Refunded to Customer", ""},
                                                                            {"Paid", "£50.00"},
                                                                            {"CASH", "£50.00"},
                                                                            {"Change Given", "£0.00"}}));
    // The exchange is worth more than the return, 100 - 130 = -30, so the customer pays. The sign
    // turns into "Collected from Customer" and the amount shows as £30.00. The exchange tax of 130
    // - 110 = 20 is left out, as VAT receipts are off.
    ret.metaData = JsonValue(
        Json{{"totalReturns", 100}, {"totalExchanges", 130}, {"totalExchangeBeforeTax", 110}, {"netSettlement", -30}});
    const QList<SummaryRow> collected = salesReturnSummaryRows(ret, storeWithVat(false));
    // Just the first five rows are compared, because the payment rows after them are covered
    // above.
    EXPECT_EQ(pairs(collected).mid(0, 5), (Rows{{"Total Returns", "£100.00"},
                                                {"Exchange Subtotal", "£110.00"},
                                                {"Total Exchanges", "£130.00"},
                                                {"Net Settlement", "£30.00"},
                                                {"Collected from Customer", ""}}))
        << "no VAT rows without VAT receipts";
}

// Holds a session kept in memory and a supplier purchase to open pages on. The session begins
// without a terminal, which the label test relies on before it sets one itself.
class PurchaseViewTest : public IsolatedTest
{
protected:
    void SetUp() override
    {
        IsolatedTest::SetUp();
        session = memorySession(home, auth, preferences);
        context.session = session.get();
        invoice = InvoiceModel::fromJson(loadModelJson("invoice.json"));
        invoice.type = QStringLiteral("Purchase");
        invoice.number = 77;
        invoice.supplier = QStringLiteral("sup1");
        // A purchase from a supplier has no customer. The fixture invoice is a sale, so its
        // customer has to go when the type and supplier are set.
        invoice.customer.reset();
        invoice.totalCostPrice = 120;
        invoice.totalVat = 20;
    }
    void TearDown() override
    {
        // The session was built on the base fixture's folder and sign-in service, so it is
        // released before the base class takes those down.
        session.reset();
        IsolatedTest::TearDown();
    }
    // Collects the text of every label under the page, at any depth, so a test can look for a text
    // without knowing which widget shows it.
    static QStringList texts(QWidget *page)
    {
        QStringList shown;
        for (const QLabel *label : page->findChildren<QLabel *>())
            shown.append(label->text());
        return shown;
    }

    std::shared_ptr<MemorySessionPreferences> preferences;
    std::unique_ptr<AuthenticationProvider> session;
    ScreenContext context;
    InvoiceModel invoice;
};

TEST_F(PurchaseViewTest, TheTitleThePartyAndReprintLabelOnTheLoopbackPrinter)
{
    const StoreModel store = storeWithVat(true);
    PurchaseReportDetailedViewScreen page(invoice, store, context);
    page.resize(1280, 720);
    EXPECT_TRUE(texts(&page).contains(QStringLiteral("Purchase Invoice")));
    EXPECT_TRUE(texts(&page).contains(QStringLiteral("Supplier")));
    EXPECT_TRUE(texts(&page).contains(QStringLiteral("#77")));
    // The type alone changes the title here. With both parties unset, the party column falls back
    // to its placeholder text.
    InvoiceModel fromCustomer = invoice;
    fromCustomer.type = QStringLiteral("PurchaseCustomer");
    fromCustomer.supplier.reset();
    fromCustomer.customer.reset();
    PurchaseReportDetailedViewScreen customerPage(fromCustomer, store, context);
    EXPECT_TRUE(texts(&customerPage).contains(QStringLiteral("Customer Purchase Invoice")));
    EXPECT_TRUE(texts(&customerPage).contains(QStringLiteral("No supplier/customer")));

    // Without a terminal nothing is asked or printed.
    runTask(page.reprintLabel());
    EXPECT_EQ(toasts.messages(), QStringList({QStringLiteral("Please login to a terminal to reprint the label!")}));
    // The request list is empty for the whole test so far, so besides the label call it also shows
    // that the two pages, built but not yet shown, have sent nothing.
    EXPECT_TRUE(apiServer.requests().isEmpty());

    // The label printer is a local server, and the terminal is pointed at the port it was given. A
    // network type with this address sends the labels through the real socket path.
    LoopbackPrinter printer;
    TerminalModel terminal = TerminalModel::fromJson(loadModelJson("terminal.json"));
    terminal.labelPrinterType = QStringLiteral("network");
    terminal.labelThermalPrinterIP = QStringLiteral("127.0.0.1");
    terminal.labelThermalPrinterPort = printer.port();
    // The page was built before the session had a terminal, and the same page prints afterwards.
    // `reprintLabel` therefore has to ask the session at the time of the call.
    session->updateStore(store);
    session->updateTerminal(terminal);
    Json bundle = loadModelJson("posted_bundle.json");
    // The reprint fetches the document by its number, 77, and not by its id, so the number in the
    // reply is set to agree with the route.
    bundle["invoice"]["number"] = 77;
    apiServer.on(QStringLiteral("GET"), QStringLiteral("/invoice/detail/77"),
                 ScriptedReply::json(200, resultReply(bundle)));
    // Removes the login message of the first call, so the check after printing sees only what the
    // second one reports.
    toasts.clear();
    runTask(page.reprintLabel());
    ASSERT_TRUE(printer.waitForConnections(1));
    // The expected bytes come from the same bundle, store and terminal that the page uses, so the
    // test follows changes to the label layout. It checks that the right document reaches the
    // printer in the terminal's command language, not how the label looks.
    const LabelDocuments expected = generateProductLabel(SalesModelAPI::fromJson(bundle), store, terminal);
    EXPECT_TRUE(printer.connections().at(0).startsWith(
        terminal.labelPrinterDeviceCommand == QLatin1String("zpl") ? expected.zpl : expected.escPos))
        << "every purchased unit's label";
    EXPECT_TRUE(toasts.messages().isEmpty()) << toasts.messages().join(" | ").toStdString();
    page.show();
    saveScreenshot(&page, QStringLiteral("purchase_invoice_view"));
}

// One bundle with four different line lists answers all three pages, so each page has to pick its
// own. A page that reads the wrong list shows a wrong name and fails.
TEST_F(PurchaseViewTest, TheThreePagesDrawTheirLinesFromTheBackend)
{
    const StoreModel store = storeWithVat(true);
    Json bought = loadModelJson("purchase.json");
    bought["name"] = "Handset P";
    Json returnedPurchase = bought;
    returnedPurchase["name"] = "Handset back to supplier";
    Json returnedSale = loadModelJson("sale.json");
    returnedSale["name"] = "Phone back";
    returnedSale["exchangeItem"] = false;
    Json exchanged = loadModelJson("sale.json");
    exchanged["name"] = "Phone out";
    exchanged["exchangeItem"] = true;
    // Links the exchange line to the return with the same id as `returnDocument`. A sales return
    // lists just its own exchange lines, so without the match "Phone out" would be missing.
    exchanged["invoiceReturn"] = "ret-1";
    Json bundle = loadModelJson("posted_bundle.json");
    bundle["invoice"]["number"] = 77;
    bundle["invoice"]["location"] = "inStore";
    bundle["invoice"]["terminalData"] = loadModelJson("terminal.json");
    bundle["invoice"]["terminalData"]["name"] = "Front till";
    bundle["purchases"] = Json::array({bought});
    bundle["purchaseReturn"] = Json::array({returnedPurchase});
    bundle["salesReturn"] = Json::array({returnedSale});
    bundle["sales"] = Json::array({exchanged});
    Json returnDocument = loadModelJson("invoice_return.json");
    returnDocument["_id"] = "ret-1";
    bundle["invoiceReturn"] = returnDocument;
    invoice.id = QStringLiteral("inv-p");
    // Requests outside the routes below get this 404. Its text is distinctive, so the toast check
    // in the loop can tell whether a page reported such a failure to the user.
    apiServer.setDefaultReply(ScriptedReply::json(404, R"({"result":"Not served"})"));
    // The same bundle is served by document id, by return id and by invoice number, since the
    // pages do not all ask the same way.
    for (const char *path : {"/invoice/detail/byId/inv-p", "/invoice/return/detail/byId/ret-1", "/invoice/detail/77"})
        apiServer.on(QStringLiteral("GET"), QString::fromLatin1(path), ScriptedReply::json(200, resultReply(bundle)));

    InvoiceReturnModel ret = InvoiceReturnModel::fromJson(returnDocument);
    ret.returnNumber = 5;
    ret.invoiceNumber = 77;
    ret.supplier = QStringLiteral("sup1");
    ret.customer.reset();
    // `open` is a function, so each page is built when its turn comes in the loop and not together
    // with the table. The lambdas capture by reference, so the invoice, return, store and context
    // must outlive the loop. An empty `location` means that it is not checked.
    struct Case
    {
        const char *name;
        std::function<QWidget *()> open;
        QString number;
        QString location;
        QStringList lines;
        QStringList types;
        QString screenshot;
    };
    const QList<Case> cases = {
        {"a purchase",
         [&] { return new PurchaseReportDetailedViewScreen(invoice, store, context); },
         QStringLiteral("#77"),
         QString(),
         {"Handset P"},
         {""},
         QStringLiteral("purchase_invoice_view_lines")},
        {"a purchase return",
         [&] { return new PurchaseReturnReportDetailedViewScreen(ret, store, context); },
         QStringLiteral("#5"),
         QStringLiteral("Location: In Store"),
         {"Handset back to supplier"},
         {""},
         QStringLiteral("purchase_return_invoice_view")},
        {"a sales return",
         [&] { return new SalesReturnReportDetailedViewScreen(ret, store, context); },
         QStringLiteral("#5"),
         QStringLiteral("Location: In Store"),
         {"Phone back", "Phone out"},
         {"Return", "Exchange"},
         QStringLiteral("sales_return_invoice_view")},
    };
    for (const Case &view : cases) {
        SCOPED_TRACE(view.name);
        // The pointer owns the page, so each one is destroyed at the end of its round, before the
        // next is opened.
        std::unique_ptr<QWidget> page(view.open());
        page->resize(1280, 900);
        page->show();
        ItemCardComponent *items = nullptr;
        // `items` is set inside the condition and used after it. The assertion guarantees that it
        // is not null by then, and that the lines have arrived.
        ASSERT_TRUE(waitUntil([&] {
            items = page->findChild<ItemCardComponent *>();
            return items && items->isLoaded();
        })) << "the lines come from the backend";
        QStringList names;
        QStringList types;
        for (const ItemCardLine &line : items->shownLines()) {
            names.append(line.name);
            types.append(line.type);
        }
        EXPECT_EQ(names, view.lines);
        EXPECT_EQ(types, view.types);
        ASSERT_NE(page->findChild<QLabel *>("number"), nullptr);
        EXPECT_EQ(page->findChild<QLabel *>("number")->text(), view.number);
        if (!view.location.isEmpty()) {
            EXPECT_EQ(page->findChild<QLabel *>("location")->text(), view.location) << "the returned document's place";
        }
        EXPECT_TRUE(toasts.messages().filter(QStringLiteral("Not served")).isEmpty())
            << toasts.messages().join(" | ").toStdString();
        // Nothing is awaited here: the pause gives the other parts of the page 100 ms to finish
        // before the picture is taken.
        waitUntil([] { return false; }, std::chrono::milliseconds(100));
        saveScreenshot(page.get(), view.screenshot);
    }
}

// The two pages fetch by different routes, the purchase return by its return id and the sales
// return by the invoice number. Each route fails with its own status and text, so a message on the
// wrong page would be noticed.
TEST_F(PurchaseViewTest, AReturnPageWhoseFetchFailsSaysWhy)
{
    InvoiceReturnModel ret = InvoiceReturnModel::fromJson(loadModelJson("invoice_return.json"));
    ret.id = QStringLiteral("ret-1");
    ret.invoiceNumber = 77;
    apiServer.on(QStringLiteral("GET"), QStringLiteral("/invoice/return/detail/byId/ret-1"),
                 ScriptedReply::json(404, R"({"result":"Return not found"})"));
    apiServer.on(QStringLiteral("GET"), QStringLiteral("/invoice/detail/77"),
                 ScriptedReply::json(422, R"({"result":"Sale not found"})"));
    const StoreModel store = storeWithVat(true);
    PurchaseReturnReportDetailedViewScreen purchaseReturn(ret, store, context);
    SalesReturnReportDetailedViewScreen salesReturn(ret, store, context);
    // Checked straight after construction, before the wait lets any reply be handled. The fetch
    // thus starts with the page and does not depend on it being shown.
    EXPECT_NE(purchaseReturn.findChild<QWidget *>("viewBusy"), nullptr) << "busy while the fetch runs";
    // A page counts as settled after a failure too, otherwise this wait would run out. The titles
    // checked at the end show that the heading remains beside the failure text.
    ASSERT_TRUE(waitUntil([&] { return purchaseReturn.isSettled() && salesReturn.isSettled(); }));
    ASSERT_NE(purchaseReturn.findChild<QLabel *>("viewFailure"), nullptr);
    EXPECT_EQ(purchaseReturn.findChild<QLabel *>("viewFailure")->text(), QStringLiteral("Return not found"));
    EXPECT_EQ(salesReturn.findChild<QLabel *>("viewFailure")->text(), QStringLiteral("Sale not found"));
    EXPECT_TRUE(texts(&salesReturn).contains(QStringLiteral("Sales Return Invoice")));
    EXPECT_TRUE(texts(&purchaseReturn).contains(QStringLiteral("Purchase Return Invoice")));
}

} // namespace
} // namespace pos::test
