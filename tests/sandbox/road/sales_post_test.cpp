// The sandbox's sale post as a backend checks it: an automatic offer, a manual discount and a fee land in the
// invoice as the receipt reads them (each line's offer in its metadata, each saving in its own entry, totals that
// reconcile with the lines) and print a receipt that adds up; a crafted cart (a serial named twice, an inflated or
// unknown offer, discounts beyond the sale) is refused and stores nothing, not even an invoice number; and the same
// serial posted by two clients at the same moment is sold once. A return puts the units back and records the
// refund; a reserve's dues are settled and the customer's ledger follows both. A purchase from a supplier books
// its units in, shows in the supplier's ledger and is settled; a purchase return takes them out again. A repair
// job is taken in, moved on, costed, assigned, given its cart and completed by its checkout. A buyback pledge is
// taken, extended and sold back; a pledge left to the store goes on sale. Lost stock is listed and, marked found,
// goes back on sale. A transfer sent from one store is received in the other, and what is cancelled goes back.

#include "model/buyback_pledge.h"
#include "model/cart.h"
#include "model/document_snapshot.h"
#include "model/insight/customer_insights.h"
#include "model/invoice.h"
#include "model/invoice_line.h"
#include "model/invoice_return.h"
#include "model/job_model.h"
#include "model/ledger_model.h"
#include "model/product/offer.h"
#include "model/product/product_model.h"
#include "model/product/product_scan_model.h"
#include "model/product_batch_model.h"
#include "model/sales_model_api.h"
#include "model/staff.h"
#include "model/stock_transfer/stock_transfer_item_model.h"
#include "model/stock_transfer/stock_transfer_model.h"
#include "model/store.h"
#include "model/supplier.h"
#include "print/sales_receipts.h"
#include "sandbox/road/road_fixture.h"
#include "sandbox_store.h"
#include "support/escpos_decoder.h"
#include "support/fault_proxy.h"
#include "support/recording_url_opener.h"
#include "util/api/checkout_api.h"
#include "util/api/insight_api.h"
#include "util/api/invoice_api.h"
#include "util/api/job_api.h"
#include "util/api/posting.h"
#include "util/api/product_api.h"
#include "util/api/stock_api.h"
#include "util/offers/offer_engine.h"

#include <QDateTime>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimeZone>
#include <QUrlQuery>

#include "model/json.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>

namespace pos::test {
namespace {

using pos::Json;
using namespace pos::api;

const QString kStaff = QStringLiteral("st-blair");
const QString kPin = QStringLiteral("2222");
// Serial of the used phone that several tests sell for 449. It stands for one unit: once sold, the
// same serial is refused until a return puts it back.
const QString kUsedAurora = QStringLiteral("356938035643825");

// Carts are built in memory with salesCart, line and add, posted through the API functions, and
// the outcome is read back both through the API and directly from the sandbox server's store.
// Invoice counts and numbers are relative to the seed, which SetUp measures before a test posts
// anything.
class SandboxSalesPostAuthEmulator : public SandboxRoadTest
{
protected:
    // Looks the code up through the API in the demo store. A refused lookup records a failure but
    // doesn't stop the test, so check productBatch before relying on it.
    ProductScanModel scan(const QString &code)
    {
        const ApiResponse reply = runTask(getScannedProduct(code, sandbox::kStoreId));
        EXPECT_EQ(reply.status, ApiResponseStatus::success)
            << code.toStdString() << ": " << reply.message.toStdString();
        return ProductScanModel::fromJson(reply.data.get());
    }

    // The stored batch of the product in the condition in the demo store, as a scan hands it to the cart.
    ProductScanModel stocked(const QString &productId, const QString &condition = QStringLiteral("new"))
    {
        // The loop runs through the whole batch table without stopping, so with several matches
        // the last one listed is returned. With no match both optionals stay empty; the
        // expectation below records that, and the empty model is still returned.
        ProductScanModel found;
        for (const Json &batch : server->store().all(QStringLiteral("ProductBatch"))) {
            if (batch.value("product", std::string()) == productId.toStdString() &&
                batch.value("condition", std::string()) == condition.toStdString() &&
                batch.value("store", std::string()) == sandbox::kStoreId.toStdString()) {
                found.productBatch = ProductBatchModel::fromJson(batch);
                found.product = ProductModel::fromJson(*server->store().get(QStringLiteral("Product"), productId));
            }
        }
        EXPECT_TRUE(found.productBatch.has_value()) << productId.toStdString();
        return found;
    }

    // Needs a scan result with both product and batch, as both are dereferenced for the id. A
    // service, which has no batch, has to be put together by hand, as the repair tests do.
    static CartItemModel line(const ProductScanModel &scanned, double quantity, QStringList serials = {})
    {
        CartItemModel item;
        item.product = scanned.product;
        item.productBatch = scanned.productBatch;
        // Joining product and batch id gives two lines of the same batch one key, while two
        // batches of one product stay separate lines.
        item.id = scanned.product->id + QLatin1Char('#') + scanned.productBatch->id;
        item.quantity = Number(quantity);
        item.sn = std::move(serials);
        item.createdOn = 1;
        return item;
    }

    // An empty sale at the demo store's till, without customer or payment. The purchase, service
    // and buyback carts start from it too and overwrite the type. Its creation time is fixed at 1,
    // so tests that need two distinguishable carts set createdOn themselves.
    static CartModel salesCart()
    {
        CartModel cart;
        cart.store = sandbox::kStoreId;
        cart.terminal = sandbox::kTerminalId;
        cart.staff = kStaff;
        cart.type = QStringLiteral("Sales");
        cart.createdOn = 1;
        return cart;
    }

    // The map is keyed by line id, so adding the same product and batch again replaces the earlier
    // line. The test of repeated postings uses this to turn one cable into two.
    static void add(CartModel &cart, const CartItemModel &item) { cart.items.insert(item.id, item); }

    // Two cables and the used phone sold for cash, as the till posts them.
    SalesModelAPI sellTwoCablesAndThePhone(const ProductScanModel &cable, const ProductScanModel &phone)
    {
        CartModel cart = salesCart();
        add(cart, line(cable, 2));
        add(cart, line(phone, 1, {kUsedAurora}));
        // Paid to the cent: 449 for the phone plus 19.98 for two cables is 468.98, so nothing is
        // owed and no change is due.
        cart.paymentMethods.insert(QStringLiteral("Cash"), Number(449 + 2 * 9.99));
        const ApiResponse sold = runTask(postSales(cart));
        EXPECT_EQ(sold.status, ApiResponseStatus::success) << sold.message.toStdString();
        // A refusal has been recorded by now and gives an empty bundle, so callers assert on the
        // number of sold lines before they go on.
        return sold.status == ApiResponseStatus::success ? SalesModelAPI::fromJson(sold.data.get()) : SalesModelAPI();
    }

    // The page behind the link that `opening` hands the browser, fetched as the browser would.
    QString pageOfLink(const std::function<QCoro::Task<void>()> &opening)
    {
        QUrl link;
        {
            // The recorder exists just for this inner block: it catches the link while the
            // coroutine runs and is destroyed before the page is fetched.
            RecordingUrlOpener opener;
            runTask(opening());
            EXPECT_EQ(opener.opened.size(), 1);
            // If nothing was opened, value(0) gives an empty string instead of reading past the
            // end. StrictMode makes QUrl reject a badly encoded link where the tolerant mode would
            // mend it, so such a link fails the test.
            link = QUrl(opener.opened.value(0), QUrl::StrictMode);
        }
        QNetworkAccessManager browser;
        std::unique_ptr<QNetworkReply> reply(browser.get(QNetworkRequest(link)));
        // The wait's own result isn't looked at. A request that got no answer in time has no HTTP
        // status, which reads as 0 and fails the comparison with 200.
        waitUntil([&] { return reply->isFinished(); });
        EXPECT_EQ(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200)
            << link.toString().toStdString();
        return QString::fromUtf8(reply->readAll());
    }

    // The store's automatic offers applied as the till applies them, with the engine's amounts and shares.
    QList<AppliedOfferModel> automaticOffers(const CartModel &cart)
    {
        // The offers are evaluated against the cart as it stands, so the lines have to be added
        // before this is called; lines added later get no share.
        const ApiResponse reply = runTask(fetchActiveOffers(sandbox::kStoreId));
        EXPECT_EQ(reply.status, ApiResponseStatus::success) << reply.message.toStdString();
        QList<AppliedOfferModel> applied;
        OfferEngine engine;
        for (const OfferModel &offer : OfferModel::listFromJson(reply.data.get())) {
            // An offer that doesn't apply to this cart is left out without a failure. A test that
            // counts on one has to check the size of the returned list.
            const OfferEvaluation evaluation = engine.evaluate(cart, offer);
            if (!evaluation.ok())
                continue;
            AppliedOfferModel entry;
            entry.id = offer.id.value_or(QString());
            entry.title = offer.title;
            entry.type = enumName(offer.type);
            entry.amount = Number(evaluation.amount());
            // The shares are keyed by cart line id, the same id that line() makes, which is how a
            // saving finds its way back to the line it belongs to.
            OrderedMap<QString, Number> perItem;
            for (const auto &[lineId, share] : engine.allocatePerItem(cart, offer))
                perItem.insert(lineId, Number(share));
            entry.perItem = perItem;
            applied.append(entry);
        }
        return applied;
    }

    // Rounds to whole cents, halves away from zero, as std::round does. For example, 438.076
    // becomes 43807.6, then 43808, then 438.08.
    static double round2(double value) { return std::round(value * 100) / 100; }

    // Read afresh on each call and dereferenced without a check, so the seed has to contain the
    // demo store.
    StoreModel storeRecord()
    {
        return StoreModel::fromJson(*server->store().get(QStringLiteral("Store"), sandbox::kStoreId));
    }
    // The invoices the test's posts stored, beside the seed's.
    int invoicesStored() { return int(server->store().all(QStringLiteral("Invoice")).size()) - m_seededInvoices; }
    // The number the first post takes: the one after the seed's invoices.
    int firstNumber() const { return m_firstNumber; }

    void SetUp() override
    {
        SandboxRoadTest::SetUp();
        if (HasFatalFailure())
            return;
        // Measured after the base SetUp has succeeded, since the server's store is read here, and
        // before the test body runs, so nothing the test posts is mistaken for seed data.
        const QList<Json> seeded = server->store().all(QStringLiteral("Invoice"));
        m_seededInvoices = int(seeded.size());
        for (const Json &invoice : seeded)
            m_firstNumber = std::max(m_firstNumber, invoice.value("number", 0) + 1);
    }

private:
    // Subtracted in invoicesStored, so a test can expect 0 or 1 invoices whatever number the seed
    // brings along.
    int m_seededInvoices = 0;
    // Holds as long as no seeded invoice is numbered above 1000; otherwise SetUp raises it to the
    // highest number plus one. Seeded numbers 1001 and 1002, for instance, take it to 1002 and
    // then 1003.
    int m_firstNumber = 1001;
};

// Posts one cart with three kinds of adjustment and follows the same amounts through the reply's
// invoice, its sale lines, the stored invoice and the decoded receipt. The expected figures are
// worked out here from the prices, not copied from the reply.
TEST_F(SandboxSalesPostAuthEmulator, AnOfferADiscountAndAFeeLandInTheInvoiceAsTheReceiptReadsThemAndItAddsUp)
{
    setUpAndLogIn(kStaff, kPin);
    // setUpAndLogIn reports its problems with EXPECT, which doesn't end a test. This check does,
    // before requests are made without a proper login.
    ASSERT_FALSE(HasFailure());
    const ProductScanModel cable = stocked(QStringLiteral("p-usb-c-cable"));
    const ProductScanModel charger = stocked(QStringLiteral("p-charger-20w"));
    const ProductScanModel phone = scan(kUsedAurora);
    ASSERT_TRUE(cable.productBatch && charger.productBatch && phone.productBatch);

    CartModel cart = salesCart();
    add(cart, line(cable, 2));
    add(cart, line(charger, 1));
    add(cart, line(phone, 1, {kUsedAurora}));
    cart.appliedOffers = automaticOffers(cart);
    ASSERT_EQ(cart.appliedOffers->size(), 1);
    const double offer = cart.appliedOffers->first().amount.toDouble();
    // Ten percent of the accessories alone: 0.1 × (19.98 + 19.99) = 3.997. The phone's 449 isn't
    // part of the base.
    EXPECT_NEAR(offer, (2 * 9.99 + 19.99) * 0.1, 1e-9);
    FeeOrDiscountModel discount;
    discount.discountType = DiscountFeeType::discount;
    discount.amountType = DiscountFeeAmountType::percentage;
    discount.amount = 10;
    discount.reason = QStringLiteral("Loyal customer");
    FeeOrDiscountModel fee;
    fee.discountType = DiscountFeeType::fee;
    fee.amountType = DiscountFeeAmountType::fixed;
    fee.amount = 2;
    fee.reason = QStringLiteral("Delivery");
    cart.feeOrDiscount = {discount, fee};
    // The sub total is 19.98 + 19.99 + 449 = 488.97. The 10 % discount is taken on all of that
    // (48.897), not on what the offer leaves, so 488.97 − 48.897 − 3.997 + 2 = 438.076 and due is
    // 438.08.
    const double subtotal = 2 * 9.99 + 19.99 + 449;
    // What the till asks for: the sub total less the savings, plus the fee, at the store's decimals.
    const double due = round2(subtotal - (subtotal * 0.1 + offer) + 2);
    // Split over two methods, 400 by card and the other 38.08 in cash, so that the balance of 0
    // checked below depends on both being counted.
    cart.paymentMethods.insert(QStringLiteral("Card"), Number(400.0));
    cart.paymentMethods.insert(QStringLiteral("Cash"), Number(due - 400));

    const ApiResponse sold = runTask(postSales(cart));
    ASSERT_EQ(sold.status, ApiResponseStatus::success) << sold.message.toStdString();
    const SalesModelAPI bundle = SalesModelAPI::fromJson(sold.data.get());
    const InvoiceModel &invoice = bundle.invoice;
    EXPECT_DOUBLE_EQ(invoice.totalPrice, due);
    EXPECT_DOUBLE_EQ(invoice.totalBalance, 0);

    // The lines' values are the sub total; the savings and fees, as the receipt reckons each row, take it to the
    // total.
    double lines = 0;
    for (const SaleModel &sale : bundle.sales)
        lines += sale.price * sale.quantitySold;
    EXPECT_NEAR(invoice.totalPriceBeforeAdjustments, lines, 1e-9);
    // Rounding row by row can miss the rounded total by a cent. Here 488.97 − 48.90 + 2.00 reaches
    // 438.08 only with an offer row of 3.99, although 3.997 by itself would round to 4.00.
    double adjusted = round2(invoice.totalPriceBeforeAdjustments);
    QStringList reasons;
    for (const FeeOrDiscountModel &entry : invoice.feeOrDiscount) {
        // Percentages are taken on the value before adjustments for each entry, so the rows don't
        // compound and their order has no effect on the sum.
        const double amount = entry.amountType == DiscountFeeAmountType::fixed
                                  ? entry.amount
                                  : invoice.totalPriceBeforeAdjustments * entry.amount / 100;
        adjusted += (entry.discountType == DiscountFeeType::fee ? 1 : -1) * round2(amount);
        reasons.append(entry.reason.value_or(QString()));
    }
    EXPECT_NEAR(adjusted, invoice.totalPrice, 1e-9) << reasons.join(QLatin1String(", ")).toStdString();
    // The offer's entry comes ahead of the cart's own two, which keep their order. The receipt
    // check further down reads the offer from that first position.
    EXPECT_EQ(reasons, (QStringList{QStringLiteral("OFFER_WISE_DISCOUNT"), QStringLiteral("Loyal customer"),
                                    QStringLiteral("Delivery")}));

    // Each accessory line carries its share of the offer and the offer's title; the phone none.
    double shares = 0;
    ASSERT_EQ(bundle.sales.size(), 3);
    for (const SaleModel &sale : bundle.sales) {
        // The phone is told apart by its batch. The assertion works in both directions: an
        // accessory without metadata fails, and so does a phone that has some.
        const bool accessory = sale.productBatch != phone.productBatch->id;
        ASSERT_EQ(sale.metadata.has_value(), accessory) << sale.name.toStdString();
        if (!accessory)
            continue;
        const Json &entry = sale.metadata->get().at("offer");
        // The stored discount is for one unit, so it is multiplied by the quantity: 2 × 0.999 for
        // the cables and 1.999 for the charger come to 3.997.
        shares += entry.at("perUnitDiscount").get<double>() * sale.quantitySold;
        ASSERT_EQ(entry.at("applied").size(), 1u);
        EXPECT_EQ(entry.at("applied")[0].at("title"), "10% off accessories");
    }
    EXPECT_NEAR(shares, offer, 1e-6);

    // What the invoice reports read back later is the same invoice.
    const InvoiceModel stored = InvoiceModel::fromJson(*server->store().get(QStringLiteral("Invoice"), invoice.id));
    EXPECT_EQ(stored.feeOrDiscount, invoice.feeOrDiscount);
    EXPECT_DOUBLE_EQ(stored.totalPrice, invoice.totalPrice);

    // The receipt the till prints from the reply: the item values, the offer rows, one row per saving and fee, and
    // the total they come to.
    const QStringList receipt =
        decodeEscPos(buildSalesInvoice(bundle, storeRecord(), terminalDocument(), PrintOccasion::checkout));
    const QString printed = receipt.join(QLatin1Char('\n'));
    // Label and value have to stand in the same decoded line, in either order. An empty value is
    // contained in any text, so the offer's title can be looked for on its own.
    const auto row = [&receipt](const QString &label, const QString &value) {
        for (const QString &text : receipt) {
            if (text.contains(label) && text.contains(value))
                return true;
        }
        return false;
    };
    const auto money = [](double value) { return QString::number(value, 'f', 2); };
    EXPECT_TRUE(row(QStringLiteral("19.98"), QStringLiteral("9.99"))) << printed.toStdString();
    // The cables' share, 2 × 9.99 × 0.1 = 1.998, appears on the line as 2.00.
    EXPECT_TRUE(row(QStringLiteral("Offer"), money(2 * 9.99 * 0.1))) << printed.toStdString();
    EXPECT_TRUE(row(QStringLiteral("10% off accessories"), QString())) << printed.toStdString();
    EXPECT_TRUE(row(QStringLiteral("SUB TOTAL"), money(subtotal))) << printed.toStdString();
    // The offer's row is the offer's saving to the cent the rows need to add up to the total.
    const double offerRow = invoice.feeOrDiscount.value(0).amount;
    // The row may be off the exact saving by up to a cent, the amount that reconciles the rounded
    // rows: here 3.99 against 3.997. The small excess in the tolerance takes up floating point
    // error.
    EXPECT_NEAR(offerRow, offer, 0.0100001);
    EXPECT_TRUE(row(QStringLiteral("DISCOUNT (OFFER)"), QStringLiteral("-") + money(offerRow)))
        << printed.toStdString();
    EXPECT_TRUE(row(QStringLiteral("DISCOUNT (10.00 %)"), QStringLiteral("-") + money(subtotal * 0.1)))
        << printed.toStdString();
    EXPECT_TRUE(row(QStringLiteral("FEE (FIXED)"), QStringLiteral("+2.00"))) << printed.toStdString();
    // With the brace in the label this can't be satisfied by the SUB TOTAL row, where a space
    // stands before the word.
    EXPECT_TRUE(row(QStringLiteral("}TOTAL"), money(due))) << printed.toStdString();
}

// A table of carts, each posted and each refused with its own message. Stock and cash are noted
// before the loop and compared after it, and a good sale closes the test to show which invoice
// number comes next.
TEST_F(SandboxSalesPostAuthEmulator, ACraftedCartIsRefusedAndStoresNothingNotEvenAnInvoiceNumber)
{
    setUpAndLogIn(kStaff, kPin);
    ASSERT_FALSE(HasFailure());
    const ProductScanModel cable = stocked(QStringLiteral("p-usb-c-cable"));
    const QString firstNew = QStringLiteral("356938035643809");
    const QString secondNew = QStringLiteral("356938035643817");
    const ProductScanModel phones = scan(firstNew);
    ASSERT_TRUE(cable.productBatch && phones.productBatch);
    // Starting values for the comparison after the refusals. The phone stock also serves as the
    // base for the sale of two phones at the end.
    const double phoneStock = phones.productBatch->remainingStock;
    const double cableStock = cable.productBatch->remainingStock;
    const double cashBefore = terminalDocument().cashInTill;

    // Two cables with the genuine offer on them, 10 % of 19.98 or 1.998. A case changes one thing
    // in this valid cart, so the refusal can be put down to that change. No payment is set; the
    // loop adds one.
    const auto cableCart = [&] {
        CartModel cart = salesCart();
        add(cart, line(cable, 2));
        cart.appliedOffers = automaticOffers(cart);
        return cart;
    };
    struct Case
    {
        const char *name;
        // A function rather than a finished cart, so that the offers are fetched and the cart is
        // built when the loop reaches the case.
        std::function<CartModel()> cart;
        QString refusal;
    };
    const QList<Case> cases = {
        {"one serial twice for two units",
         [&] {
             // Two units and two serials, so the counts agree, and 1398 pays for both exactly. The
             // repeated serial is the one thing left to refuse.
             CartModel cart = salesCart();
             add(cart, line(phones, 2, {firstNew, firstNew}));
             cart.paymentMethods.insert(QStringLiteral("Cash"), Number(2 * 699.0));
             return cart;
         },
         QStringLiteral("A serial number of Aurora X 128GB is on the line twice")},
        {"an offer's saving inflated to the whole sale",
         [&] {
             // The saving goes from 1.998 to 19.98, the full price of the cables. Id and title
             // remain those of the running offer, so the server has to check the amount itself.
             CartModel cart = cableCart();
             (*cart.appliedOffers)[0].amount = Number(2 * 9.99);
             return cart;
         },
         QStringLiteral("The offer 10% off accessories takes off more than it gives")},
        {"an offer the store does not run",
         [&] {
             // Id and title are replaced while the amount stays plausible. The refusal quotes the
             // title sent with the cart.
             CartModel cart = cableCart();
             (*cart.appliedOffers)[0].id = QStringLiteral("of-made-up");
             (*cart.appliedOffers)[0].title = QStringLiteral("Everything free");
             return cart;
         },
         QStringLiteral("The store runs no offer Everything free")},
        {"an offer whose saving is negative",
         [&] {
             CartModel cart = cableCart();
             (*cart.appliedOffers)[0].amount = Number(-50.0);
             // An entry of 0 makes the payments non-empty, which keeps the loop from adding its 50
             // in cash.
             cart.paymentMethods.insert(QStringLiteral("Cash"), Number(0.0));
             return cart;
         },
         QStringLiteral("The offer's saving is not a valid amount")},
        {"a fixed discount of the whole sale",
         [&] {
             // The discount of 19.98 and the offer's 1.998 together come to 21.978 on a sale of
             // 19.98. The types aren't set here, so the model's defaults apply.
             CartModel cart = cableCart();
             FeeOrDiscountModel discount;
             discount.amount = 2 * 9.99;
             cart.feeOrDiscount = {discount};
             return cart;
         },
         QStringLiteral("The discounts and offers come to more than the sale")},
        {"a discount of 150 %",
         [&] {
             CartModel cart = cableCart();
             FeeOrDiscountModel discount;
             discount.amountType = DiscountFeeAmountType::percentage;
             // 150 % would also exceed the sale, yet the message has to name the percentage, so
             // that check must come before the one on the sum.
             discount.amount = 150;
             cart.feeOrDiscount = {discount};
             return cart;
         },
         QStringLiteral("A percentage fee or discount is above 100 %")},
        {"a negative fee",
         [&] {
             CartModel cart = cableCart();
             FeeOrDiscountModel fee;
             fee.discountType = DiscountFeeType::fee;
             // A negative fee would work as a discount of 30 under another name, so it is the sign
             // that has to be refused.
             fee.amount = -30;
             cart.feeOrDiscount = {fee};
             return cart;
         },
         QStringLiteral("A fee or discount is not a valid amount")},
        {"a discount that takes the sale to nothing",
         [&] {
             // Built without the offer: 100 % and the offer together would exceed the sale and
             // give the message of the fixed discount case. On its own the discount reaches 0
             // exactly, which is the limit tested here.
             CartModel cart = salesCart();
             add(cart, line(cable, 2));
             FeeOrDiscountModel discount;
             discount.amountType = DiscountFeeAmountType::percentage;
             discount.amount = 100;
             cart.feeOrDiscount = {discount};
             cart.paymentMethods.insert(QStringLiteral("Cash"), Number(0.0));
             return cart;
         },
         QStringLiteral("Discounts and offers can't take the sale to 0 or below")},
        {"change paid out on a card",
         [&] {
             CartModel cart = salesCart();
             add(cart, line(cable, 2));
             // 100 by card against 19.98 is 80.02 too much. The amount would be change if it were
             // cash, but a card can't pay it out.
             cart.paymentMethods.insert(QStringLiteral("Card"), Number(100.0));
             return cart;
         },
         QStringLiteral("Only cash can be paid over the total")},
    };
    for (const Case &c : cases) {
        CartModel cart = c.cart();
        // Cases without a payment get 50 in cash, more than the 19.98 the cables cost, so that
        // they aren't refused for being unpaid. Cases that set their own entry, even one of 0,
        // keep it.
        if (cart.paymentMethods.isEmpty())
            cart.paymentMethods.insert(QStringLiteral("Cash"), Number(50.0));
        const ApiResponse refused = runTask(postSales(cart));
        EXPECT_EQ(refused.status, ApiResponseStatus::failure) << c.name;
        // Comparing the exact text shows that the cart failed for the reason its case names and
        // not through some other flaw in it.
        EXPECT_EQ(refused.message, c.refusal) << c.name;
    }

    // Nothing of them was kept: the stock, the serials, the till and the invoices are as they were.
    EXPECT_EQ(invoicesStored(), 0);
    // Scanned again instead of using the earlier result, which is a copy from before the posts and
    // would show the old stock in any event.
    const ProductBatchModel phonesAfter = *scan(firstNew).productBatch;
    EXPECT_DOUBLE_EQ(phonesAfter.remainingStock, phoneStock);
    EXPECT_TRUE(phonesAfter.isSerialNumberSellable(firstNew) && phonesAfter.isSerialNumberSellable(secondNew));
    EXPECT_DOUBLE_EQ(stocked(QStringLiteral("p-usb-c-cable")).productBatch->remainingStock, cableStock);
    EXPECT_DOUBLE_EQ(terminalDocument().cashInTill, cashBefore);

    // The next sound sale takes the first number: the refusals skipped none.
    CartModel sound = salesCart();
    add(sound, line(phones, 2, {firstNew, secondNew}));
    sound.paymentMethods.insert(QStringLiteral("Cash"), Number(2 * 699.0));
    const ApiResponse sold = runTask(postSales(sound));
    ASSERT_EQ(sold.status, ApiResponseStatus::success) << sold.message.toStdString();
    EXPECT_EQ(SalesModelAPI::fromJson(sold.data.get()).invoice.number, firstNumber());
    // A sold serial still leads to its batch, so the scan can be used to read what is left after
    // the sale.
    const ProductBatchModel soldOut = *scan(firstNew).productBatch;
    EXPECT_DOUBLE_EQ(soldOut.remainingStock, phoneStock - 2);
    EXPECT_FALSE(soldOut.isSerialNumberSellable(firstNew) || soldOut.isSerialNumberSellable(secondNew));
}

// Sends raw requests instead of calling postSales, because two separate clients have to be under
// way at once. They carry no idempotency key, so the server sees two distinct sales and has to let
// one of them fail.
TEST_F(SandboxSalesPostAuthEmulator, TheSameSerialPostedByTwoClientsAtOnceIsSoldOnce)
{
    const QString token = setUpAndLogIn(kStaff, kPin);
    ASSERT_FALSE(HasFailure());
    const ProductScanModel phone = scan(kUsedAurora);
    ASSERT_TRUE(phone.productBatch);
    const double stockBefore = phone.productBatch->remainingStock;
    CartModel cart = salesCart();
    add(cart, line(phone, 1, {kUsedAurora}));
    cart.paymentMethods.insert(QStringLiteral("Cash"), Number(449.0));
    // The body the endpoint takes: a null path, and the cart under data. It is built once, so both
    // clients send identical bytes.
    const QByteArray body = QByteArray::fromStdString(Json{{"path", nullptr}, {"data", cart.toJson()}}.dump());

    // Two clients, each its own connection, both requests sent before either answer is read.
    QNetworkAccessManager first;
    QNetworkAccessManager second;
    // Returns without waiting for an answer, which lets the second request start before the first
    // is done. The replies are declared after the managers and so are destroyed before them; a
    // manager is the parent of its replies and would otherwise delete them itself.
    const auto post = [&](QNetworkAccessManager &network) {
        QNetworkRequest request(QUrl(server->apiUrl() + QStringLiteral("sales/v3")));
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
        // The token goes into the header bare, without a scheme in front; the mode header beside
        // it tells the server how to read it.
        request.setRawHeader("Authorization", token.toUtf8());
        request.setRawHeader("AuthorizationMode", "jwt");
        return std::unique_ptr<QNetworkReply>(network.post(request, body));
    };
    std::unique_ptr<QNetworkReply> a = post(first);
    std::unique_ptr<QNetworkReply> b = post(second);
    // One wait for both replies, since handling one after the other would let the requests run in
    // sequence and the race would be lost.
    ASSERT_TRUE(waitUntil([&] { return a->isFinished() && b->isFinished(); }));
    const int statusA = a->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const int statusB = b->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QByteArray answerA = a->readAll();
    const QByteArray answerB = b->readAll();
    // Either client may win, so the check counts the successes instead of expecting a certain one.
    // The refused answer is then found by elimination.
    EXPECT_EQ(int(statusA == 200) + int(statusB == 200), 1) << answerA.toStdString() << "\n" << answerB.toStdString();
    const QByteArray &refusal = statusA == 200 ? answerB : answerA;
    EXPECT_EQ(statusA == 200 ? statusB : statusA, 422);
    EXPECT_EQ(Json::parse(refusal.toStdString(), nullptr, false).value("result", std::string()),
              "Serial number " + kUsedAurora.toStdString() + " is not available");

    // One invoice, the stock moved once.
    EXPECT_EQ(invoicesStored(), 1);
    const ProductBatchModel after = *scan(kUsedAurora).productBatch;
    EXPECT_DOUBLE_EQ(after.remainingStock, stockBefore - 1);
    EXPECT_FALSE(after.isSerialNumberSellable(kUsedAurora));
}

// A posting under an Idempotency-Key is booked once: its repeats, sent together or one after the other, are
// answered with the first one's invoice (a sold serial included, which a second booking would refuse), and the
// key reused for other contents is refused without booking anything.
TEST_F(SandboxSalesPostAuthEmulator, APostingsRepeatsUnderItsKeyAreAnsweredWithTheFirstInvoice)
{
    const QString token = setUpAndLogIn(kStaff, kPin);
    ASSERT_FALSE(HasFailure());
    const ProductScanModel cable = stocked(QStringLiteral("p-usb-c-cable"));
    const ProductScanModel phone = scan(kUsedAurora);
    ASSERT_TRUE(cable.productBatch && phone.productBatch);
    const double cableStock = cable.productBatch->remainingStock;

    const auto bodyOf = [](const CartModel &cart) {
        return QByteArray::fromStdString(Json{{"path", nullptr}, {"data", cart.toJson()}}.dump());
    };
    QNetworkAccessManager first;
    QNetworkAccessManager second;
    const auto post = [&](QNetworkAccessManager &network, const QByteArray &key, const QByteArray &body) {
        QNetworkRequest request(QUrl(server->apiUrl() + QStringLiteral("sales/v3")));
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
        request.setRawHeader("Authorization", token.toUtf8());
        request.setRawHeader("AuthorizationMode", "jwt");
        // The key travels in a header, apart from the body, so the test can combine one key with
        // different contents and different connections.
        request.setRawHeader("Idempotency-Key", key);
        return std::unique_ptr<QNetworkReply>(network.post(request, body));
    };
    // Status and body are taken out of the reply together and kept, because readAll empties a
    // reply and a second read would give nothing.
    struct Answer
    {
        int status = 0;
        Json body;
    };
    const auto answerOf = [](QNetworkReply &reply) {
        return Answer{reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(),
                      Json::parse(reply.readAll().toStdString(), nullptr, false)};
    };
    // A refused answer gives −1, which can't be equal to firstNumber(), as that is at least 1001.
    const auto invoiceNumber = [](const Answer &answer) {
        return answer.status == 200 ? SalesModelAPI::fromJson(answer.body.at("result")).invoice.number : -1;
    };

    // One cable, paid exactly with 9.99. The repeats are serialised from this same cart, so their
    // contents agree with the first post.
    CartModel cables = salesCart();
    add(cables, line(cable, 1));
    cables.paymentMethods.insert(QStringLiteral("Cash"), Number(9.99));
    // Two at once, as a network that delivers a request twice.
    std::unique_ptr<QNetworkReply> a = post(first, "t1/1/Sales/checkout/attempt-1", bodyOf(cables));
    std::unique_ptr<QNetworkReply> b = post(second, "t1/1/Sales/checkout/attempt-1", bodyOf(cables));
    ASSERT_TRUE(waitUntil([&] { return a->isFinished() && b->isFinished(); }));
    const Answer answerA = answerOf(*a);
    const Answer answerB = answerOf(*b);
    // Both have to succeed, unlike in the race without a key: the later one is given the earlier
    // one's result and isn't treated as a second sale.
    ASSERT_EQ(answerA.status, 200) << answerA.body.dump();
    ASSERT_EQ(answerB.status, 200) << answerB.body.dump();
    EXPECT_EQ(invoiceNumber(answerA), firstNumber());
    EXPECT_EQ(invoiceNumber(answerB), firstNumber());
    // Once more, later: the same invoice.
    std::unique_ptr<QNetworkReply> c = post(first, "t1/1/Sales/checkout/attempt-1", bodyOf(cables));
    ASSERT_TRUE(waitUntil([&] { return c->isFinished(); }));
    EXPECT_EQ(invoiceNumber(answerOf(*c)), firstNumber());
    EXPECT_EQ(invoicesStored(), 1);
    // Three posts of one cable under the same key have taken one unit out of stock, not three.
    EXPECT_DOUBLE_EQ(stocked(QStringLiteral("p-usb-c-cable")).productBatch->remainingStock, cableStock - 1);

    // The key for other contents: refused, nothing booked.
    CartModel twoCables = cables;
    // The new line has the same id and takes the place of the old one, so the quantity goes from 1
    // to 2 while the payment stays at 9.99. The refusal has to mention the key, which tells it
    // from a refusal over the missing money.
    add(twoCables, line(cable, 2));
    std::unique_ptr<QNetworkReply> d = post(first, "t1/1/Sales/checkout/attempt-1", bodyOf(twoCables));
    ASSERT_TRUE(waitUntil([&] { return d->isFinished(); }));
    const Answer refused = answerOf(*d);
    EXPECT_EQ(refused.status, 422);
    EXPECT_NE(refused.body.value("result", std::string()).find("Idempotency-Key"), std::string::npos)
        << refused.body.dump();
    EXPECT_EQ(invoicesStored(), 1);

    // A sold serial's repeat is that sale, not "not available".
    CartModel phoneCart = salesCart();
    // Another creation time makes this a different cart from the cables, and the key posted with
    // it differs from the first one in the same number.
    phoneCart.createdOn = 2;
    add(phoneCart, line(phone, 1, {kUsedAurora}));
    phoneCart.paymentMethods.insert(QStringLiteral("Cash"), Number(449.0));
    std::unique_ptr<QNetworkReply> e = post(first, "t1/2/Sales/checkout/attempt-1", bodyOf(phoneCart));
    ASSERT_TRUE(waitUntil([&] { return e->isFinished(); }));
    const Answer sold = answerOf(*e);
    ASSERT_EQ(sold.status, 200) << sold.body.dump();
    // Sent through the other client, so the repeat has to be recognised by its key and not by the
    // connection it arrives on.
    std::unique_ptr<QNetworkReply> f = post(second, "t1/2/Sales/checkout/attempt-1", bodyOf(phoneCart));
    ASSERT_TRUE(waitUntil([&] { return f->isFinished(); }));
    const Answer repeat = answerOf(*f);
    EXPECT_EQ(repeat.status, 200) << repeat.body.dump();
    EXPECT_EQ(invoiceNumber(repeat), invoiceNumber(sold));
    // Two bookings, the cable and the phone. Of the six posts in this test the other four were
    // three repeats and one refusal, none of which adds an invoice.
    EXPECT_EQ(invoicesStored(), 2);
}

// Two tills post the same phone at once and lose both answers: each finds out under its own key, one is the sale
// and the other is told plainly that the serial is gone. One invoice, the serial sold once.
TEST_F(SandboxSalesPostAuthEmulator, TheSameSerialPostedFromTwoTillsWithTheAnswersDroppedIsSoldOnce)
{
    setUpAndLogIn(kStaff, kPin);
    ASSERT_FALSE(HasFailure());
    const ProductScanModel phone = scan(kUsedAurora);
    ASSERT_TRUE(phone.productBatch);
    // Stands between the API client and the sandbox server. It has to be running before its
    // address is put into the environment below.
    FaultProxy proxy(server->port());
    ASSERT_NE(proxy.start(), 0);
    // Covers two posts, the first attempt from each till. The server handles the request, but its
    // answer is lost, so the client can't know whether the sale was booked and has to ask again.
    proxy.addRule({QStringLiteral("POST"), QStringLiteral("sales/v3"), NetworkFault::dropAnswer, 2});
    // Sends the API calls made from here on through the proxy. Setup, login and the scan above
    // went straight to the server and aren't affected by the rule.
    qputenv("POS_API_BASE_URL", (proxy.baseUrl() + QStringLiteral("api/")).toUtf8());

    CartModel first = salesCart();
    first.createdOn = 11;
    add(first, line(phone, 1, {kUsedAurora}));
    first.paymentMethods.insert(QStringLiteral("Cash"), Number(449.0));
    // A copy with the same serial and payment but another creation time, which gives it an
    // identity of its own. Under a shared identity the second post would count as a repeat and be
    // answered with the first sale.
    CartModel second = first;
    second.createdOn = 12; // the other till's cart
    // A QCoro task starts running when it is created, so both postings are under way before either
    // is waited for. The lambdas hold the carts by reference, so the carts have to stay alive
    // until both tasks are done.
    QCoro::Task<ApiResponse> a =
        postExactlyOnce(cartPostingIdentity(first, QStringLiteral("sales"), QStringLiteral("checkout")),
                        [&first] { return postSales(first); });
    QCoro::Task<ApiResponse> b =
        postExactlyOnce(cartPostingIdentity(second, QStringLiteral("sales"), QStringLiteral("checkout")),
                        [&second] { return postSales(second); });
    const ApiResponse answerA = runTask(std::move(a));
    const ApiResponse answerB = runTask(std::move(b));
    EXPECT_EQ(int(answerA.isSuccess()) + int(answerB.isSuccess()), 1)
        << answerA.message.toStdString() << " / " << answerB.message.toStdString();
    // Which till wins is left open; the one that lost must get the plain refusal, not a network
    // error from its dropped first answer.
    const ApiResponse &refused = answerA.isSuccess() ? answerB : answerA;
    EXPECT_EQ(refused.message, QStringLiteral("Serial number %1 is not available").arg(kUsedAurora));
    // Two attempts from each till: the one whose answer was dropped and the repeat that got
    // through. A larger number would mean that a till went on posting after a definite answer.
    EXPECT_EQ(proxy.count(QStringLiteral("POST"), QStringLiteral("sales/v3")), 4);
    EXPECT_EQ(invoicesStored(), 1);
    EXPECT_FALSE(scan(kUsedAurora).productBatch->isSerialNumberSellable(kUsedAurora));
}

// A network that delivers the till's sale twice at once books it once: both copies carry its key.
TEST_F(SandboxSalesPostAuthEmulator, ASaleTheNetworkDeliversTwiceIsBookedOnce)
{
    setUpAndLogIn(kStaff, kPin);
    ASSERT_FALSE(HasFailure());
    const ProductScanModel cable = stocked(QStringLiteral("p-usb-c-cable"));
    ASSERT_TRUE(cable.productBatch);
    FaultProxy proxy(server->port());
    ASSERT_NE(proxy.start(), 0);
    proxy.addRule({QStringLiteral("POST"), QStringLiteral("sales/v3"), NetworkFault::deliverTwice});
    qputenv("POS_API_BASE_URL", (proxy.baseUrl() + QStringLiteral("api/")).toUtf8());
    CartModel cart = salesCart();
    cart.createdOn = 21;
    add(cart, line(cable, 1));
    cart.paymentMethods.insert(QStringLiteral("Cash"), Number(9.99));
    // The client makes a single posting and the proxy doubles it on the way. The second copy is
    // therefore identical, key included, and the server alone can keep it from being booked.
    QCoro::Task<ApiResponse> posting =
        postExactlyOnce(cartPostingIdentity(cart, QStringLiteral("sales"), QStringLiteral("checkout")),
                        [&cart] { return postSales(cart); });
    const ApiResponse sold = runTask(std::move(posting));
    EXPECT_TRUE(sold.isSuccess()) << sold.message.toStdString();
    EXPECT_EQ(invoicesStored(), 1);
    // The stock read before the sale is the base: one cable less, not two, shows that the second
    // delivery didn't move stock either.
    EXPECT_DOUBLE_EQ(stocked(QStringLiteral("p-usb-c-cable")).productBatch->remainingStock,
                     cable.productBatch->remainingStock - 1);
}

// Takes one sale through refused refunds, a return of the phone and one cable, attempts to return
// the same again, and an exchange of the cable that is left. The steps can't be reordered, since
// each counts on what the earlier ones left to return.
TEST_F(SandboxSalesPostAuthEmulator, AReturnPutsTheUnitsBackAndRecordsTheRefund)
{
    setUpAndLogIn(kStaff, kPin);
    ASSERT_FALSE(HasFailure());
    const ProductScanModel cable = stocked(QStringLiteral("p-usb-c-cable"));
    const ProductScanModel phone = scan(kUsedAurora);
    ASSERT_TRUE(cable.productBatch && phone.productBatch);
    const double cablesBefore = cable.productBatch->remainingStock;
    const SalesModelAPI sale = sellTwoCablesAndThePhone(cable, phone);
    ASSERT_EQ(sale.sales.size(), 2);
    // Read after the sale, so that the refund can be checked against the till as the sale left it.
    const double cashAfterSale = terminalDocument().cashInTill;
    // The phone's line holds its own serial as the one left to return, whatever else its batch still holds.
    for (const SaleModel &line : sale.sales) {
        // Cables have no serials, so a non-empty list marks the phone's line. The rest of the test
        // tells the two lines apart in the same way.
        if (!line.serialNumberSold.isEmpty()) {
            EXPECT_EQ(line.serialNumberRemaining, QStringList{kUsedAurora});
        }
    }

    // The return cart as the return screen builds it: the sold lines, with what comes back of each.
    const auto returnCart = [&](double cables, QStringList serials, double refund) {
        // Zero cables or an empty serial list leaves that line out of the cart. So returnCart(1,
        // {}, 0) has one cable and no phone, and returnCart(0, {kUsedAurora}, 449) the reverse.
        CartModel back;
        back.store = sandbox::kStoreId;
        back.terminal = sandbox::kTerminalId;
        back.staff = kStaff;
        back.type = QStringLiteral("SalesReturn");
        back.createdOn = 1;
        back.invoice = sale;
        for (const SaleModel &sold : sale.sales) {
            const bool isPhone = !sold.serialNumberSold.isEmpty();
            if ((isPhone && serials.isEmpty()) || (!isPhone && cables == 0))
                continue;
            CartItemModel item;
            // A return line goes by the id of the sold line, not by product and batch as in a
            // sale, because it takes units back from that particular line.
            item.id = sold.id.value_or(QString());
            item.lineType = CartItemType::returnItem;
            item.sales = sold;
            // The phone's quantity is counted from its serials, so the two can't disagree. The
            // cables parameter applies to the other line.
            item.quantity = Number(isPhone ? double(serials.size()) : cables);
            item.sn = isPhone ? serials : QStringList();
            item.returnNote = QStringLiteral("Changed their mind");
            back.items.insert(item.id, item);
        }
        back.paymentMethods.insert(QStringLiteral("Cash"), Number(refund));
        return back;
    };
    // More than the return is worth is refused, and stores nothing.
    const ApiResponse greedy = runTask(postSalesReturn(returnCart(1, {kUsedAurora}, 500)));
    // The phone and one cable are worth 449 + 9.99 = 458.99, so 500 is too much.
    EXPECT_EQ(greedy.message, QStringLiteral("The refund is more than the return is worth"));
    // A refund is sent as a positive amount, so −5 would mean a payment by the customer. With no
    // goods taken in exchange there is nothing to pay for, and it is refused.
    EXPECT_EQ(runTask(postSalesReturn(returnCart(1, {kUsedAurora}, -5))).message,
              QStringLiteral("The return is refunded: the payment by Cash can't be below 0"));
    EXPECT_FALSE(scan(kUsedAurora).productBatch->isSerialNumberSellable(kUsedAurora));
    EXPECT_TRUE(server->store().all(QStringLiteral("InvoiceReturn")).isEmpty());

    const double refund = 449 + 9.99;
    const ApiResponse back = runTask(postSalesReturn(returnCart(1, {kUsedAurora}, refund)));
    ASSERT_EQ(back.status, ApiResponseStatus::success) << back.message.toStdString();
    const SalesModelAPI returned = SalesModelAPI::fromJson(back.data.get());
    ASSERT_TRUE(returned.invoiceReturn.has_value());
    EXPECT_EQ(returned.invoice.id, sale.invoice.id);
    EXPECT_DOUBLE_EQ(returned.invoiceReturn->totalPrice, refund);
    EXPECT_DOUBLE_EQ(returned.invoiceReturn->paymentMethods.get().value("Cash", 0.0), refund);
    EXPECT_EQ(returned.salesReturn.size(), 2);
    // The returns report names the invoice returned and what the units cost.
    double returnedCost = 0;
    // One unit of each line comes back, one phone and one of the two cables, so the cost price of
    // each line is added once and not multiplied by the quantity sold.
    for (const SaleModel &line : sale.sales)
        returnedCost += line.costPrice;
    const ApiResponse report = runTask(getInvoiceReturn(0, InvoiceType::SalesReturn, 0, QString(), QString(),
                                                        sandbox::kStoreId, QDateTime::currentMSecsSinceEpoch()));
    ASSERT_EQ(report.status, ApiResponseStatus::success) << report.message.toStdString();
    const QList<InvoiceReturnModel> listed = InvoiceReturnsModel::fromJson(report.data.get()).invoiceReturns;
    ASSERT_EQ(listed.size(), 1);
    EXPECT_EQ(listed[0].invoiceNumber, sale.invoice.number);
    // Without this the comparison below would also pass if both costs were 0, and would say
    // nothing about the report.
    EXPECT_GT(returnedCost, 0);
    EXPECT_NEAR(listed[0].totalCostPrice, returnedCost, 0.005);
    // Its printed document carries its own number and its invoice's.
    const QString printed = pageOfLink([&] { return openInvoiceReturnPDFLink(returned.invoiceReturn->id); });
    EXPECT_TRUE(printed.contains(QStringLiteral("<title>Return %1</title>").arg(returned.invoiceReturn->returnNumber)))
        << printed.toStdString();
    EXPECT_TRUE(printed.contains(QStringLiteral("<td>Invoice %1</td>").arg(sale.invoice.number)))
        << printed.toStdString();

    // The units are back: the serial sells again, one cable is in stock again, the refund left the till.
    EXPECT_TRUE(scan(kUsedAurora).productBatch->isSerialNumberSellable(kUsedAurora));
    // Two cables were sold and one has come back, so the stock is one below its starting value.
    EXPECT_DOUBLE_EQ(stocked(QStringLiteral("p-usb-c-cable")).productBatch->remainingStock, cablesBefore - 1);
    // Rounded to cents because the difference of two such amounts can carry a binary remainder
    // that the till's stored figure doesn't have.
    EXPECT_DOUBLE_EQ(terminalDocument().cashInTill, round2(cashAfterSale - refund));
    for (const SaleModel &line : sale.sales) {
        if (!line.serialNumberSold.isEmpty()) {
            EXPECT_TRUE(SaleModel::fromJson(*server->store().get(QStringLiteral("Sale"), *line.id))
                            .serialNumberRemaining.isEmpty())
                << "the returned serial is no longer left to return";
        }
    }

    // What was returned can't be returned again.
    EXPECT_EQ(runTask(postSalesReturn(returnCart(0, {kUsedAurora}, 449))).message,
              QStringLiteral("Aurora X 128GB has all been returned"));
    // One of the two cables is back already. The refund of 19.98 would be right for two, so the
    // refusal has to come from the count.
    EXPECT_EQ(runTask(postSalesReturn(returnCart(2, {}, 19.98))).message,
              QStringLiteral("Only 1 of USB-C Cable 1m is left to return"));
    EXPECT_EQ(server->store().all(QStringLiteral("InvoiceReturn")).size(), 1);

    // The other cable exchanged for a charger: the customer pays the difference, which the till sends as an amount
    // below 0; it comes into the till.
    const ProductScanModel charger = stocked(QStringLiteral("p-charger-20w"));
    ASSERT_TRUE(charger.productBatch);
    const double chargersBefore = charger.productBatch->remainingStock;
    const double cashBeforeExchange = terminalDocument().cashInTill;
    // What the customer adds for the exchange: 19.99 for the charger less 9.99 for the cable is
    // 10.00.
    const double difference = round2(charger.productBatch->price - 9.99);
    // One cable back and one charger out in the same cart, the charger marked as exchange. The
    // entry of 0 that returnCart sets is cleared first, so that the difference is the one payment.
    const auto exchangeCart = [&](double cash) {
        CartModel exchange = returnCart(1, {}, 0);
        exchange.paymentMethods.clear();
        exchange.paymentMethods.insert(QStringLiteral("Cash"), Number(cash));
        CartItemModel swap = line(charger, 1);
        swap.lineType = CartItemType::exchange;
        add(exchange, swap);
        return exchange;
    };
    // The sign gives the direction: a positive amount leaves the till as a refund, a negative one
    // comes in. Posting −10.00 therefore raises the cash by 10.00.
    const ApiResponse exchanged = runTask(postSalesReturn(exchangeCart(-difference)));
    ASSERT_EQ(exchanged.status, ApiResponseStatus::success) << exchanged.message.toStdString();
    EXPECT_DOUBLE_EQ(SalesModelAPI::fromJson(exchanged.data.get()).invoiceReturn->totalPrice, -difference);
    EXPECT_DOUBLE_EQ(terminalDocument().cashInTill, round2(cashBeforeExchange + difference));
    EXPECT_DOUBLE_EQ(stocked(QStringLiteral("p-charger-20w")).productBatch->remainingStock, chargersBefore - 1);
}

// Pays off one sale in steps: 449 less 100 leaves 349, 200 more leaves 149, and 149 closes it. The
// ledger is added up after that and once more after a full return, and has to come to 0 both
// times.
TEST_F(SandboxSalesPostAuthEmulator, AReserveIsSettledAndTheCustomersDuesDropInTheLedger)
{
    setUpAndLogIn(kStaff, kPin);
    ASSERT_FALSE(HasFailure());
    const QString customer = QStringLiteral("cu-sam");
    const ProductScanModel phone = scan(kUsedAurora);
    CartModel cart = salesCart();
    add(cart, line(phone, 1, {kUsedAurora}));
    cart.paymentMethods.insert(QStringLiteral("Cash"), Number(100.0));
    // Part paid without a customer is refused; with one it is a reserve.
    EXPECT_EQ(runTask(postSales(cart)).message, QStringLiteral("The sale is not paid in full"));
    // The cart is posted again with nothing but the customer added, so that alone turns the
    // refusal into a reserve.
    cart.customer = customer;
    const ApiResponse reserved = runTask(postSales(cart));
    ASSERT_EQ(reserved.status, ApiResponseStatus::success) << reserved.message.toStdString();
    const InvoiceModel invoice = SalesModelAPI::fromJson(reserved.data.get()).invoice;
    EXPECT_DOUBLE_EQ(invoice.totalBalance, 349);
    // The unpaid invoices list it with its customer's record, which names the customer in the list.
    const ApiResponse open = runTask(getReserve(0, InvoiceType::Sales, true, 0, QString(), QString(), sandbox::kStoreId,
                                                QDateTime::currentMSecsSinceEpoch() + 60000));
    ASSERT_EQ(open.status, ApiResponseStatus::success) << open.message.toStdString();
    // The list may hold other open invoices, so the loop skips them. The flag makes the test fail
    // if this invoice isn't there, when the checks inside the loop would not run.
    bool listed = false;
    for (const InvoiceModel &shown : InvoicesModel::fromJson(open.data.get()).invoices) {
        if (shown.id != invoice.id)
            continue;
        listed = true;
        ASSERT_TRUE(shown.customerData.has_value());
        EXPECT_EQ(shown.customerData->id, customer);
    }
    EXPECT_TRUE(listed);

    // Makes one cash payment towards the invoice and hands back the reply unchecked, since some of
    // the calls below are meant to be refused.
    const auto settle = [&](double cash) {
        PaidAmounts paid;
        paid.insert(QStringLiteral("Cash"), cash);
        return runTask(postSalesSettleDue(invoice.id, QStringLiteral("second payment"), paid, QString(), kStaff,
                                          sandbox::kTerminalId));
    };
    // 400 is above the 349 owed. The refusal must leave the balance alone, or the payment of 200
    // after it wouldn't bring it to 149.
    EXPECT_EQ(settle(400).message, QStringLiteral("That is more than is owed on invoice %1").arg(invoice.number));
    ASSERT_EQ(settle(200).status, ApiResponseStatus::success);
    const InvoiceModel after = InvoiceModel::fromJson(*server->store().get(QStringLiteral("Invoice"), invoice.id));
    EXPECT_DOUBLE_EQ(after.totalBalance, 149);
    // 100 at the sale and 200 now. The cash entry of the invoice grows in the same way and isn't
    // replaced by the latest payment.
    EXPECT_DOUBLE_EQ(after.totalPaid, 300);
    EXPECT_DOUBLE_EQ(after.paymentMethods.get().value("Cash", 0.0), 300);
    ASSERT_EQ(settle(149).status, ApiResponseStatus::success);
    EXPECT_EQ(settle(1).message, QStringLiteral("Nothing is owed on invoice %1").arg(invoice.number));

    // The customer's ledger: the sale owed 449 and paid 100, then two payments; what is owed comes to 0.
    const auto ledgerOf = [&](int &entries) {
        // For a customer, debit is what they owe and credit what they have paid: 449 − 100 − 200 −
        // 149 = 0. The number of rows goes out through the reference and is reset at the start, so
        // the function can be called again later.
        double owed = 0;
        entries = 0;
        for (const Json &entry : server->store().all(QStringLiteral("Ledger"))) {
            const LedgerModel ledger = LedgerModel::fromJson(entry);
            if (ledger.customer != customer)
                continue;
            ++entries;
            owed += ledger.debit - ledger.credit;
        }
        return owed;
    };
    int entries = 0;
    EXPECT_NEAR(ledgerOf(entries), 0, 1e-9);
    // The sale and its first 100 share one row, and the two accepted payments have one each. The
    // refused ones, 400 and 1, left none.
    EXPECT_EQ(entries, 3);

    // Returned in full and the 449 paid back: the return's row holds both, so nothing is owed either way.
    const SalesModelAPI sold = SalesModelAPI::fromJson(reserved.data.get());
    ASSERT_EQ(sold.sales.size(), 1);
    CartModel back;
    back.store = sandbox::kStoreId;
    back.terminal = sandbox::kTerminalId;
    back.staff = kStaff;
    back.type = QStringLiteral("SalesReturn");
    back.createdOn = 1;
    back.invoice = sold;
    CartItemModel item;
    item.id = sold.sales.front().id.value_or(QString());
    item.lineType = CartItemType::returnItem;
    item.sales = sold.sales.front();
    item.quantity = Number(1.0);
    item.sn = {kUsedAurora};
    item.returnNote = QStringLiteral("Changed their mind");
    back.items.insert(item.id, item);
    // The whole price goes back at once, although it was paid in three parts; the return is
    // measured by what the line is worth.
    back.paymentMethods.insert(QStringLiteral("Cash"), Number(449.0));
    const ApiResponse returned = runTask(postSalesReturn(back));
    ASSERT_EQ(returned.status, ApiResponseStatus::success) << returned.message.toStdString();
    EXPECT_NEAR(ledgerOf(entries), 0, 1e-9) << "a refund in full leaves the customer neither owing nor in credit";
    EXPECT_EQ(entries, 4);
    EXPECT_TRUE(
        InvoiceModel::fromJson(*server->store().get(QStringLiteral("Invoice"), invoice.id)).returned.value_or(false));
}

// Buys ten cables and a tablet on part payment, pays off some of the debt and sends the tablet
// back. The refused carts come first, so the invoice count of 0 covers them alone.
TEST_F(SandboxSalesPostAuthEmulator, APurchaseBooksTheUnitsInTheSupplierIsOwedTheRestAndAReturnTakesThemOut)
{
    setUpAndLogIn(kStaff, kPin);
    ASSERT_FALSE(HasFailure());
    const ProductScanModel cable = stocked(QStringLiteral("p-usb-c-cable"));
    const ProductScanModel slate = stocked(QStringLiteral("p-slate-10"));
    ASSERT_TRUE(cable.productBatch && slate.productBatch);
    const double cablesBefore = cable.productBatch->remainingStock;
    const double slatesBefore = slate.productBatch->remainingStock;
    const QString newSerial = QStringLiteral("SLT10A0003");
    // The tablet's quantity comes from the number of serials. Card and cash are separate
    // parameters because the last refusal depends on cash in particular.
    const auto purchaseCart = [&](QStringList serials, double card, double cash) {
        CartModel cart = salesCart();
        cart.type = QStringLiteral("Purchase");
        cart.supplier = sandbox::kSupplierId;
        add(cart, line(cable, 10));
        add(cart, line(slate, double(serials.size()), serials));
        cart.paymentMethods.insert(QStringLiteral("Card"), Number(card));
        cart.paymentMethods.insert(QStringLiteral("Cash"), Number(cash));
        return cart;
    };
    // Purchases are reckoned at cost: ten cables at 2.50 and one tablet at 280 make 305. With 200
    // paid at once, 105 is still owed.
    const double total = 10 * 2.5 + 280;
    // A serial the store holds already, more than the purchase, more cash than the till holds: refused, nothing
    // stored.
    EXPECT_EQ(runTask(postPurchase(purchaseCart({QStringLiteral("SLT10A0001")}, 200, 0))).message,
              QStringLiteral("Serial number SLT10A0001 is already in stock"));
    // 306 against a purchase of 305: a single unit over is enough for the refusal.
    EXPECT_EQ(runTask(postPurchase(purchaseCart({newSerial}, total + 1, 0))).message,
              QStringLiteral("That is more than the purchase comes to"));
    // 150 is well within the 305 of the purchase, so the refusal has to come from the till, which
    // was set up with five twenties.
    EXPECT_EQ(runTask(postPurchase(purchaseCart({newSerial}, 0, 150))).message,
              QStringLiteral("There is not that much cash in the till"));
    EXPECT_EQ(invoicesStored(), 0);

    const ApiResponse bought = runTask(postPurchase(purchaseCart({newSerial}, 200, 0)));
    ASSERT_EQ(bought.status, ApiResponseStatus::success) << bought.message.toStdString();
    const SalesModelAPI purchase = SalesModelAPI::fromJson(bought.data.get());
    EXPECT_EQ(purchase.invoice.type, QStringLiteral("Purchase"));
    EXPECT_DOUBLE_EQ(purchase.invoice.totalPrice, total);
    EXPECT_DOUBLE_EQ(purchase.invoice.totalBalance, total - 200);
    ASSERT_EQ(purchase.purchases.size(), 2);
    ASSERT_TRUE(purchase.supplier.has_value());
    EXPECT_EQ(purchase.supplier->id, sandbox::kSupplierId);
    EXPECT_DOUBLE_EQ(stocked(QStringLiteral("p-usb-c-cable")).productBatch->remainingStock, cablesBefore + 10);
    const ProductScanModel slateIn = scan(newSerial);
    ASSERT_TRUE(slateIn.productBatch.has_value());
    EXPECT_TRUE(slateIn.productBatch->isSerialNumberSellable(newSerial));
    EXPECT_DOUBLE_EQ(slateIn.productBatch->remainingStock, slatesBefore + 1);

    // What is still owed to the supplier is settled in part; the supplier's ledger adds up to the rest.
    PaidAmounts paid;
    // 50 of the 105 owed leaves 55, written below as the total less the 250 paid so far.
    paid.insert(QStringLiteral("Card"), 50.0);
    ASSERT_EQ(
        runTask(postPurchaseSettleDue(purchase.invoice.id, QString(), paid, QString(), kStaff, sandbox::kTerminalId))
            .status,
        ApiResponseStatus::success);
    EXPECT_DOUBLE_EQ(
        InvoiceModel::fromJson(*server->store().get(QStringLiteral("Invoice"), purchase.invoice.id)).totalBalance,
        total - 250);
    double owed = 0;
    int entries = 0;
    for (const Json &entry : server->store().all(QStringLiteral("Ledger"))) {
        if (entry.value("supplier", std::string()) != sandbox::kSupplierId.toStdString())
            continue;
        const LedgerModel ledger = LedgerModel::fromJson(entry);
        ++entries;
        // The other way round from a customer: here credit is what the store owes and debit what
        // it has paid, so 305 − 200 − 50 = 55.
        owed += ledger.credit - ledger.debit;
    }
    // One row for the purchase with its first payment and one for the settlement; the three
    // refused purchases have none.
    EXPECT_EQ(entries, 2);
    EXPECT_DOUBLE_EQ(owed, total - 250);

    // The tablet goes back to the supplier, who pays for it in cash: out of stock, the cash in the till.
    const double cashBefore = terminalDocument().cashInTill;
    const auto returnCart = [&](double cash) {
        CartModel back = salesCart();
        back.type = QStringLiteral("PurchaseReturn");
        back.supplier = sandbox::kSupplierId;
        for (const PurchaseModel &bought : purchase.purchases) {
            // The cables have no serials, so they are skipped and the return holds the tablet's
            // line alone.
            if (bought.serialNumberSold.isEmpty())
                continue;
            CartItemModel item;
            item.id = bought.id.value_or(QString());
            item.lineType = CartItemType::returnItem;
            item.purchase = bought;
            item.quantity = Number(1);
            item.sn = {newSerial};
            back.items.insert(item.id, item);
        }
        back.paymentMethods.insert(QStringLiteral("Cash"), Number(cash));
        return back;
    };
    // The tablet was bought for 280, so asking 281 back from the supplier is one too many.
    EXPECT_EQ(runTask(postPurchaseReturn(returnCart(281))).message,
              QStringLiteral("That is more than the returned items are worth"));
    const ApiResponse sentBack = runTask(postPurchaseReturn(returnCart(280)));
    ASSERT_EQ(sentBack.status, ApiResponseStatus::success) << sentBack.message.toStdString();
    const SalesModelAPI returned = SalesModelAPI::fromJson(sentBack.data.get());
    ASSERT_TRUE(returned.invoiceReturn.has_value());
    EXPECT_EQ(returned.invoiceReturn->type, QStringLiteral("PurchaseReturn"));
    EXPECT_EQ(returned.purchaseReturn.size(), 1);
    const ProductBatchModel slateOut = *scan(newSerial).productBatch;
    EXPECT_FALSE(slateOut.isSerialNumberSellable(newSerial));
    // One tablet came in and went out again, so the batch is back at the count it had before the
    // purchase.
    EXPECT_DOUBLE_EQ(slateOut.remainingStock, slatesBefore);
    EXPECT_DOUBLE_EQ(terminalDocument().cashInTill, cashBefore + 280);
    EXPECT_EQ(runTask(postPurchaseReturn(returnCart(280))).message,
              QStringLiteral("Slate 10 Tablet has all been returned"));
}

// Takes one job from intake to payment. The steps build on each other: the filtered list finds the
// job after its status has moved, the timeline shows the earlier calls, and the checkout completes
// the job, after which it can't be paid or moved again.
TEST_F(SandboxSalesPostAuthEmulator, ARepairJobIsTakenInMovedOnAssignedAndCompletedByItsCheckout)
{
    setUpAndLogIn(kStaff, kPin);
    ASSERT_FALSE(HasFailure());
    JobModel intake;
    intake.job = QStringLiteral("Cracked screen, replace glass");
    intake.customer = QStringLiteral("cu-robin");
    intake.estimatedDateOfCompletion = 1;
    intake.estimatedCostForService = 60;
    intake.store = sandbox::kStoreId;
    // Lists the store's jobs in one status, or in whichever they are with "all", and optionally
    // narrows them by a text query.
    const auto listed = [&](const QString &status, const QString &query = QString()) {
        const ApiResponse reply = runTask(getJob(0, query, false, QString(), status, sandbox::kStoreId));
        EXPECT_EQ(reply.status, ApiResponseStatus::success) << reply.message.toStdString();
        return JobsModel::fromJson(reply.data.get()).jobs;
    };
    // The seed's job in progress is there already.
    const QList<JobModel> seeded = listed(QStringLiteral("all"));
    ASSERT_EQ(seeded.size(), 1);
    EXPECT_EQ(seeded[0].status, QStringLiteral("inProgress"));
    // An empty job is refused for its missing description. It mustn't use up a number either,
    // since the next job has to follow directly on the seed's.
    EXPECT_EQ(runTask(postJob(JobModel())).message, QStringLiteral("Say what is to be done"));
    const ApiResponse created = runTask(postJob(intake));
    ASSERT_EQ(created.status, ApiResponseStatus::success) << created.message.toStdString();
    const JobModel job = JobModel::fromJson(created.data.get());
    // value_or(0) covers a seeded job without a number; the new job would then have to be number
    // 1.
    EXPECT_EQ(job.jobId, seeded[0].jobId.value_or(0) + 1);
    EXPECT_EQ(job.status, QStringLiteral("onHold"));
    // Listed with its customer's name and phone, as the seed's job is.
    EXPECT_EQ(seeded[0].customerData.value_or(CustomerModel()).id, QStringLiteral("cu-sam"));
    for (const JobModel &listedJob : listed(QStringLiteral("all"))) {
        if (listedJob.id != job.id)
            continue;
        ASSERT_TRUE(listedJob.customerData.has_value());
        EXPECT_EQ(listedJob.customerData->id, QStringLiteral("cu-robin"));
        EXPECT_FALSE(listedJob.customerData->phone.isEmpty());
    }
    EXPECT_EQ(listed(QStringLiteral("all")).size(), 2);
    // Both words occur in "Cracked screen, replace glass" but not side by side and in different
    // case, so the search has to match word by word. A word that occurs nowhere, as in the next
    // check, finds nothing.
    EXPECT_EQ(listed(QStringLiteral("all"), QStringLiteral("cracked glass")).size(), 1);
    EXPECT_TRUE(listed(QStringLiteral("all"), QStringLiteral("battery")).isEmpty());

    ASSERT_EQ(runTask(putUpdateJobStatus(job.id, kStaff, QStringLiteral("inProgress"), sandbox::kTerminalId)).status,
              ApiResponseStatus::success);
    // The refused status must leave the job where it was; the list of jobs in progress further
    // down still has to contain it.
    EXPECT_EQ(runTask(putUpdateJobStatus(job.id, kStaff, QStringLiteral("fixed"), sandbox::kTerminalId)).message,
              QStringLiteral("\"fixed\" is not a status a job can be moved to"));
    ASSERT_EQ(runTask(putEstimatedJobCost(job.id, kStaff, sandbox::kTerminalId, 75)).status,
              ApiResponseStatus::success);
    const StaffModel blair = StaffModel::fromJson(*server->store().get(QStringLiteral("Staff"), kStaff));
    const StaffModel casey =
        StaffModel::fromJson(*server->store().get(QStringLiteral("Staff"), QStringLiteral("st-casey")));
    // The staff member who assigns comes first and the one who gets the job second. The check of
    // jobAssignedTo below would fail if they were swapped.
    ASSERT_EQ(runTask(putJobStaffAssign(job, blair, casey, terminalDocument())).status, ApiResponseStatus::success);
    ASSERT_EQ(
        runTask(postJobsTimeLine(QStringLiteral("Glass ordered"), std::nullopt, job.id, kStaff, sandbox::kTerminalId))
            .status,
        ApiResponseStatus::success);
    const QList<JobModel> inProgress = listed(QStringLiteral("inProgress"));
    // The new job and the seed's, which was in progress from the start.
    ASSERT_EQ(inProgress.size(), 2);
    // Newest first.
    EXPECT_EQ(inProgress[0].id, job.id);
    EXPECT_DOUBLE_EQ(inProgress[0].estimatedCostForService, 75);
    EXPECT_EQ(inProgress[0].jobAssignedTo, QStringList{QStringLiteral("st-casey")});
    // The job's document follows, as the job screens read it.
    EXPECT_EQ(JobModel::fromJson(*server->store().get(QStringLiteral("Job"), job.id)).status,
              QStringLiteral("inProgress"));
    ASSERT_EQ(runTask(postRecordOpenJob(job.id, kStaff)).status, ApiResponseStatus::success);
    // So does its timeline, which the job screen asks for live: the entries not deleted or blocked of the job,
    // each with a comment staff can read.
    QStringList timeline;
    // The ids are taken from the server's store, but the documents are read through the database
    // client, which is the way the job screen gets them.
    for (const Json &entry : server->store().all(QStringLiteral("JobTimeline"))) {
        if (entry.value("job", std::string()) != job.id.toStdString())
            continue;
        const DocumentSnapshot document = runTask(database->getDocument(
            QStringLiteral("JobTimeline/") + QString::fromStdString(entry.value("_id", std::string()))));
        ASSERT_TRUE(document.exists());
        // The default is true, so an entry that lacks the field fails the check just as a deleted
        // one does. The line for blocked works alike.
        EXPECT_EQ(document.data().value("deleted", true), false);
        EXPECT_EQ(document.data().value("blocked", true), false);
        timeline.append(QString::fromStdString(document.data().value("comment", std::string())));
    }
    EXPECT_TRUE(timeline.contains(QStringLiteral("Glass ordered"))) << timeline.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(timeline.contains(QStringLiteral("Status changed to In Progress")))
        << timeline.join(QLatin1Char('|')).toStdString();
    // An empty text in the list would stand for an entry without a comment, which staff couldn't
    // read.
    EXPECT_FALSE(timeline.contains(QString())) << timeline.join(QLatin1Char('|')).toStdString();

    // The job's cart is kept on the server, then paid: the job is completed and can't be paid or moved again.
    // Before anything is saved, the cart is an empty one of the job's.
    const ApiResponse fresh = runTask(getJobCart(job.id));
    ASSERT_EQ(fresh.status, ApiResponseStatus::success) << fresh.message.toStdString();
    const CartModel empty = CartModel::fromJson(fresh.data.get());
    EXPECT_TRUE(empty.items.isEmpty());
    EXPECT_EQ(empty.job, job.id);
    CartModel cart = salesCart();
    cart.type = QStringLiteral("Service");
    // The job's id on the cart ties the checkout to the job: it is what lets the payment complete
    // it and puts the job on the invoice.
    cart.job = job.id;
    cart.customer = job.customer;
    // The repair itself (a service, kept without stock) and the part it took.
    CartItemModel repair;
    // The repair has a product but no batch, so line() can't build it. Its id is the product's
    // alone.
    repair.product =
        ProductModel::fromJson(*server->store().get(QStringLiteral("Product"), QStringLiteral("p-screen-repair")));
    repair.id = QStringLiteral("p-screen-repair");
    repair.quantity = Number(1);
    repair.createdOn = 1;
    add(cart, repair);
    add(cart, line(stocked(QStringLiteral("p-protector")), 1));
    // Saved before the payment is added, so what the server keeps is the two lines of work and no
    // money.
    ASSERT_EQ(runTask(putJobCart(cart, job.id, kStaff, sandbox::kTerminalId)).status, ApiResponseStatus::success);
    const ApiResponse kept = runTask(getJobCart(job.id));
    ASSERT_EQ(kept.status, ApiResponseStatus::success);
    EXPECT_EQ(CartModel::fromJson(kept.data.get()).items.size(), 2);
    // The repair at 59 and the protector at 7.99 come to 66.99, paid in full by card.
    cart.paymentMethods.insert(QStringLiteral("Card"), Number(59 + 7.99));
    const ApiResponse paid = runTask(postSales(cart));
    ASSERT_EQ(paid.status, ApiResponseStatus::success) << paid.message.toStdString();
    const SalesModelAPI paidBundle = SalesModelAPI::fromJson(paid.data.get());
    const InvoiceModel invoice = paidBundle.invoice;
    EXPECT_EQ(invoice.type, QStringLiteral("Service"));
    EXPECT_DOUBLE_EQ(invoice.totalPrice, 59 + 7.99);
    // The invoice is the job's: its receipt (now and reprinted) carries the job, so it prints the service terms,
    // and the Service log shows the job's number.
    ASSERT_TRUE(paidBundle.job.has_value());
    EXPECT_EQ(paidBundle.job->id, job.id);
    const ApiResponse reprint = runTask(getInvoiceByNumber(invoice.number, sandbox::kStoreId));
    ASSERT_EQ(reprint.status, ApiResponseStatus::success) << reprint.message.toStdString();
    const SalesModelAPI reprinted = SalesModelAPI::fromJson(reprint.data.get());
    ASSERT_TRUE(reprinted.job.has_value());
    EXPECT_EQ(reprinted.job->jobId, job.jobId);
    api::SalesLogFlags services;
    services.job = true;
    const ApiResponse serviceLog = runTask(getSalesTransactionLogs(
        QString(), QString(), {}, QDateTime::currentDateTime().addDays(-1), QDateTime::currentDateTime().addDays(1), 0,
        QString(), QString(), storeRecord(), services));
    ASSERT_EQ(serviceLog.status, ApiResponseStatus::success) << serviceLog.message.toStdString();
    int jobLines = 0;
    for (const Json &entry : serviceLog.data.get().value("sales", Json::array())) {
        const SaleModel sale = SaleModel::fromJson(entry);
        // The log covers a day on either side of now and may hold other sales, so just this
        // invoice's lines are looked at. Both of them, the repair and the protector, have to name
        // the job.
        if (sale.invoice == invoice.id) {
            ++jobLines;
            ASSERT_TRUE(sale.invoiceData && sale.invoiceData->jobData) << entry.dump();
            EXPECT_EQ(sale.invoiceData->jobData->jobId, job.jobId);
        }
    }
    EXPECT_EQ(jobLines, 2);
    const JobModel done = JobModel::fromJson(*server->store().get(QStringLiteral("Job"), job.id));
    EXPECT_EQ(done.status, QStringLiteral("completed"));
    EXPECT_EQ(done.invoice, invoice.id);
    // The very cart that was accepted before is now refused, because the job's state has changed
    // and not the cart.
    EXPECT_EQ(runTask(postSales(cart)).message, QStringLiteral("The job is already completed"));
    EXPECT_EQ(runTask(putUpdateJobStatus(job.id, kStaff, QStringLiteral("onHold"), sandbox::kTerminalId)).message,
              QStringLiteral("Job %1 is completed").arg(job.jobId.value_or(0)));
}

// A deposit taken at the booking in goes into the till then, rides on the job's cart (whatever a saved cart sends)
// and counts once at the checkout: the till does not take it a second time, and no cart can claim a larger one.
TEST_F(SandboxSalesPostAuthEmulator, AJobsDepositIsTakenAtTheBookingInAndCountsOnceAtItsCheckout)
{
    setUpAndLogIn(kStaff, kPin);
    ASSERT_FALSE(HasFailure());
    // The base for three checks of the till: 20 more after the booking in, another 39 after the
    // checkout, and 7.99 more for the second job.
    const double cashBefore = terminalDocument().cashInTill;
    JobModel intake;
    intake.job = QStringLiteral("Water damage, clean and test");
    intake.customer = QStringLiteral("cu-robin");
    intake.estimatedDateOfCompletion = 1;
    intake.estimatedCostForService = 59;
    intake.advance = 20;
    intake.advancePaymentMethod = QStringLiteral("Cash");
    intake.store = sandbox::kStoreId;
    const ApiResponse created = runTask(postJob(intake));
    ASSERT_EQ(created.status, ApiResponseStatus::success) << created.message.toStdString();
    const JobModel job = JobModel::fromJson(created.data.get());
    EXPECT_DOUBLE_EQ(terminalDocument().cashInTill, cashBefore + 20);
    // A deposit travels as a payment method with the way it was paid in its name. A cart without
    // one reads as 0.
    const auto deposit = [](const CartModel &cart) {
        return cart.paymentMethods.value(QStringLiteral("Deposit (Cash)"), Number(0.0)).toDouble();
    };
    const ApiResponse kept = runTask(getJobCart(job.id));
    ASSERT_EQ(kept.status, ApiResponseStatus::success) << kept.message.toStdString();
    EXPECT_DOUBLE_EQ(deposit(CartModel::fromJson(kept.data.get())), 20);

    // The repair, saved with a deposit the till never took: the server keeps its own.
    CartModel cart = salesCart();
    cart.type = QStringLiteral("Service");
    cart.job = job.id;
    cart.customer = job.customer;
    CartItemModel repair;
    repair.product =
        ProductModel::fromJson(*server->store().get(QStringLiteral("Product"), QStringLiteral("p-screen-repair")));
    repair.id = QStringLiteral("p-screen-repair");
    repair.quantity = Number(1);
    repair.createdOn = 1;
    add(cart, repair);
    cart.paymentMethods.insert(QStringLiteral("Deposit (Cash)"), Number(500.0));
    const ApiResponse saved = runTask(putJobCart(cart, job.id, kStaff, sandbox::kTerminalId));
    ASSERT_EQ(saved.status, ApiResponseStatus::success) << saved.message.toStdString();
    // The reply is the cart as the server keeps it, with 500 put back to the 20 really taken. The
    // local cart still claims 500, which is why posting it in the next step is refused.
    EXPECT_DOUBLE_EQ(deposit(CartModel::fromJson(saved.data.get())), 20);
    EXPECT_EQ(runTask(postSales(cart)).message,
              QStringLiteral("The deposit on the cart is more than was taken for the job"));

    // Paid: the deposit and the rest in cash; only the rest comes into the till now.
    cart.paymentMethods.clear();
    cart.paymentMethods.insert(QStringLiteral("Deposit (Cash)"), Number(20.0));
    // 20 from the deposit and 39 now make up the 59 of the repair. The till gained the 20 at the
    // booking in, so it may grow by 39 here.
    cart.paymentMethods.insert(QStringLiteral("Cash"), Number(39.0));
    // The posted invoice; an empty one (and a failure) when the post is refused.
    const auto paidInvoice = [&](const CartModel &paying) {
        const ApiResponse paid = runTask(postSales(paying));
        EXPECT_EQ(paid.status, ApiResponseStatus::success) << paid.message.toStdString();
        return paid.status == ApiResponseStatus::success ? SalesModelAPI::fromJson(paid.data.get()).invoice
                                                         : InvoiceModel();
    };
    const InvoiceModel invoice = paidInvoice(cart);
    EXPECT_DOUBLE_EQ(invoice.totalPrice, 59);
    EXPECT_DOUBLE_EQ(invoice.totalBalance, 0);
    EXPECT_DOUBLE_EQ(terminalDocument().cashInTill, cashBefore + 20 + 39);

    // A cash deposit above what the job comes to: the job is paid, and the change comes out of the till.
    intake.job = QStringLiteral("Fit a screen protector");
    // The intake is reused with its advance of 20, so this booking in puts another 20 into the
    // till before anything is sold.
    const ApiResponse small = runTask(postJob(intake));
    ASSERT_EQ(small.status, ApiResponseStatus::success) << small.message.toStdString();
    // A copy keeps the service type, the customer and the till. Job, lines and payments belong to
    // the first repair and are replaced one after the other.
    CartModel protectorCart = cart;
    protectorCart.job = JobModel::fromJson(small.data.get()).id;
    protectorCart.items.clear();
    add(protectorCart, line(stocked(QStringLiteral("p-protector")), 1));
    protectorCart.paymentMethods.clear();
    protectorCart.paymentMethods.insert(QStringLiteral("Deposit (Cash)"), Number(20.0));
    const InvoiceModel protectorInvoice = paidInvoice(protectorCart);
    EXPECT_DOUBLE_EQ(protectorInvoice.totalPrice, 7.99);
    // What counts as paid is the price of 7.99, not the deposit of 20. The customer gets 12.01
    // back, so the till keeps 7.99 of the second deposit.
    EXPECT_DOUBLE_EQ(protectorInvoice.totalPaid, 7.99);
    EXPECT_NEAR(terminalDocument().cashInTill, cashBefore + 20 + 39 + 7.99, 0.001);
}

// Follows one pledge through taking, extension, advance and saleback, then gives up half of a
// second one. The same cart serves for the extension, the advance and the saleback, so its
// payments have to be cleared between the steps.
TEST_F(SandboxSalesPostAuthEmulator, ABuybackPledgeIsTakenExtendedAndSoldBackAndACancelledOneGoesOnSale)
{
    setUpAndLogIn(kStaff, kPin);
    ASSERT_FALSE(HasFailure());
    const QString customer = QStringLiteral("cu-sam");
    const QString serial = QStringLiteral("SLT10A0004");
    const ProductScanModel slate = stocked(QStringLiteral("p-slate-10"));
    const ProductScanModel earbuds = stocked(QStringLiteral("p-earbuds"));
    ASSERT_TRUE(slate.productBatch && earbuds.productBatch);
    // Counts what can be sold, not what is in the batch. Pledged units add to the stock but may
    // not be sold, so this is the figure that shows when a unit is let go.
    const double earbudsForSale = earbuds.productBatch->getAvailableToSale().toDouble();
    const auto pledgeCart = [&](const ProductScanModel &of, double quantity, QStringList serials, double card) {
        CartModel cart = salesCart();
        cart.type = QStringLiteral("BuyBackPurchase");
        cart.customer = customer;
        add(cart, line(of, quantity, serials));
        cart.paymentMethods.insert(QStringLiteral("Card"), Number(card));
        return cart;
    };
    // 100 against the tablet's 280: other than a sale to a customer, a pledge can't leave a
    // balance open.
    EXPECT_EQ(runTask(postBuyBackPurchase(pledgeCart(slate, 1, {serial}, 100))).message,
              QStringLiteral("Balance needs to be settled before buying from customer"));
    const ApiResponse pledged = runTask(postBuyBackPurchase(pledgeCart(slate, 1, {serial}, 280)));
    ASSERT_EQ(pledged.status, ApiResponseStatus::success) << pledged.message.toStdString();
    const SalesModelAPI pledge = SalesModelAPI::fromJson(pledged.data.get());
    EXPECT_EQ(pledge.invoice.type, QStringLiteral("BuyBackPurchase"));
    EXPECT_TRUE(pledge.invoice.hasBuyBackTerms());
    ASSERT_EQ(pledge.purchases.size(), 1);
    // 0 stands for a line without an expiry and fails the next check. The extension is measured
    // from this value later on.
    const qint64 expiry = pledge.purchases[0].buyBackExpireOn.value_or(0);
    EXPECT_GT(expiry, 0);
    // Held for the customer: in the batch, not on sale.
    EXPECT_FALSE(scan(serial).productBatch->isSerialNumberSellable(serial));
    // The line keeps the units still pledged: the saleback screen lets only those be bought back.
    const std::optional<Json> storedLine =
        server->store().get(QStringLiteral("Purchase"), pledge.purchases[0].id.value_or(QString()));
    ASSERT_TRUE(storedLine.has_value());
    EXPECT_DOUBLE_EQ(PurchaseModel::fromJson(*storedLine).buyBackQuantityRemaining, 1);
    // The customer's active pledges list it with its line and who took it: the list shows its items, price and
    // expiry from them, and a pledge without its lines reads as expired on the first of January 1970.
    const ApiResponse active = runTask(getActiveBuybackByCustomerId(customer, storeRecord()));
    ASSERT_EQ(active.status, ApiResponseStatus::success) << active.message.toStdString();
    ASSERT_TRUE(active.data.get().is_array());
    std::optional<InvoiceModel> listed;
    for (const Json &entry : active.data.get()) {
        if (InvoiceModel invoice = InvoiceModel::fromJson(entry); invoice.id == pledge.invoice.id)
            listed = invoice;
    }
    ASSERT_TRUE(listed.has_value());
    ASSERT_EQ(listed->purchases.size(), 1);
    EXPECT_EQ(listed->purchases[0].buyBackSerialNumberRemaining, QStringList{serial});
    EXPECT_EQ(listed->purchases[0].buyBackExpireOn, expiry);
    EXPECT_EQ(pledgeStatus(*listed, QDateTime::currentMSecsSinceEpoch()), BuybackStatus::Active);
    ASSERT_TRUE(listed->staffData.has_value());
    EXPECT_EQ(listed->staffData->id, kStaff);
    ASSERT_TRUE(listed->terminalData.has_value());
    EXPECT_EQ(listed->terminalData->id, sandbox::kTerminalId);
    // What is still pledged, as the saleback screen and the customer's buybacks read it again.
    const auto stillPledged = [&] {
        // Reads the quantity in two ways, from the invoice's detail and from the customer's active
        // list, and returns both. −1 means not found, so it can't be taken for a pledge of which 0
        // is left.
        const ApiResponse detail = runTask(getInvoiceByNumber(pledge.invoice.number, sandbox::kStoreId));
        EXPECT_EQ(detail.status, ApiResponseStatus::success) << detail.message.toStdString();
        const ApiResponse active = runTask(getActiveBuybackByCustomerId(customer, storeRecord()));
        EXPECT_EQ(active.status, ApiResponseStatus::success) << active.message.toStdString();
        double listed = -1;
        for (const Json &invoice : active.data.get()) {
            const InvoiceModel read = InvoiceModel::fromJson(invoice);
            // Listed with its pledged line and who took it, as the customer's buyback list shows them.
            if (read.id == pledge.invoice.id && !read.purchases.isEmpty() && read.staffData && read.terminalData)
                listed = read.purchases[0].buyBackQuantityRemaining;
        }
        const QList<PurchaseModel> lines = SalesModelAPI::fromJson(detail.data.get()).purchases;
        return std::pair(lines.isEmpty() ? -1.0 : lines[0].buyBackQuantityRemaining, listed);
    };
    EXPECT_EQ(stillPledged(), std::pair(1.0, 1.0));

    // One extension period more for a payment; then the customer buys it back at cost plus the commission.
    CartModel back = salesCart();
    back.type = QStringLiteral("BuyBackSales");
    back.customer = customer;
    back.invoice = pledge;
    CartItemModel item;
    // The line goes by the id of the pledge's purchase line, and its serial names the unit to be
    // bought back.
    item.id = pledge.purchases[0].id.value_or(QString());
    item.purchase = pledge.purchases[0];
    item.quantity = Number(1);
    item.sn = {serial};
    back.items.insert(item.id, item);
    OrderedMap<QString, Number> extension;
    extension.insert(QStringLiteral("Card"), Number(14.0));
    // With an empty payment map the extension is refused. It mustn't move the expiry, or the paid
    // extension after it would end up more than seven days past the first date.
    EXPECT_EQ(runTask(postExtendBuyBackV2(back, pledge.invoice.number, {}, kStaff, sandbox::kStoreId,
                                          sandbox::kTerminalId, 0, 0))
                  .message,
              QStringLiteral("Please add an amount"));
    const ApiResponse extended = runTask(postExtendBuyBackV2(back, pledge.invoice.number, extension, kStaff,
                                                             sandbox::kStoreId, sandbox::kTerminalId, 0, 0));
    ASSERT_EQ(extended.status, ApiResponseStatus::success) << extended.message.toStdString();
    const SalesModelAPI afterExtension = SalesModelAPI::fromJson(extended.data.get());
    ASSERT_EQ(afterExtension.purchases.size(), 1);
    // Seven days are 7 × 86,400,000 = 604,800,000 ms. They are added to the old expiry and not to
    // the time of payment, so extending early costs the customer no days.
    EXPECT_EQ(afterExtension.purchases[0].buyBackExpireOn.value_or(0), expiry + 7 * 86400000LL);
    EXPECT_DOUBLE_EQ(afterExtension.invoice.buyBackCommissionPaidTillNow.value_or(0), 14);
    // Each fee payment is named on the invoice: its receipt prints it and the extension document opens by it.
    const auto feePayment = [&](const SalesModelAPI &bundle) {
        // The invoice's transaction names the ledger row of the fee paid in that step, so the
        // bundle from the step in question has to be passed in. Without a row an empty object
        // comes back, and the checks on type and credit fail.
        const std::optional<Json> entry =
            server->store().get(QStringLiteral("Ledger"), bundle.invoice.transaction.value_or(QString()));
        return entry ? *entry : Json::object();
    };
    EXPECT_EQ(feePayment(afterExtension).value("type", std::string()), "BuyBackExtension");
    EXPECT_DOUBLE_EQ(feePayment(afterExtension).value("credit", 0.0), 14);
    // The customer's dashboard counts the extension.
    const ApiResponse counts = runTask(getCustomerQuickInsights(
        CustomerModel::fromJson(*server->store().get(QStringLiteral("Customer"), customer)),
        QDateTime::fromMSecsSinceEpoch(0), storeRecord(), QDateTime::currentDateTime().addSecs(3600)));
    ASSERT_EQ(counts.status, ApiResponseStatus::success) << counts.message.toStdString();
    // The period asked for runs from 1970 to an hour from now and so takes in the extension just
    // made. One is expected, as the refused attempt doesn't count.
    EXPECT_EQ(CustomerQuickInsightsModel::fromJson(counts.data.get()).totalBuyBackExtensions, 1);
    // An advance counts in what has been paid on the pledge so far, as the advance receipt shows it.
    back.paymentMethods.insert(QStringLiteral("Card"), Number(6.0));
    const ApiResponse advanced = runTask(postBuyBackCollectAdvance(back, pledge.invoice.number, sandbox::kStoreId));
    ASSERT_EQ(advanced.status, ApiResponseStatus::success) << advanced.message.toStdString();
    const SalesModelAPI afterAdvance = SalesModelAPI::fromJson(advanced.data.get());
    // 14 for the extension and the 6 of the advance add up to 20.
    EXPECT_DOUBLE_EQ(afterAdvance.invoice.buyBackCommissionPaidTillNow.value_or(0), 20);
    EXPECT_EQ(feePayment(afterAdvance).value("type", std::string()), "BuyBackAdvance");
    // Takes the advance's 6 out of the cart, so that the saleback's payment stands alone.
    back.paymentMethods.clear();

    // The price is the pledged 280 plus ten percent, 308, so 300 is 8 short. The 20 paid in fees
    // isn't set against it; with them the payment would have been enough.
    back.paymentMethods.insert(QStringLiteral("Card"), Number(300.0));
    EXPECT_EQ(runTask(postBuyBackSaleV2(back)).message, QStringLiteral("The saleback is not paid in full"));
    back.paymentMethods.clear();
    back.paymentMethods.insert(QStringLiteral("Card"), Number(280 * 1.1));
    const ApiResponse soldBack = runTask(postBuyBackSaleV2(back));
    ASSERT_EQ(soldBack.status, ApiResponseStatus::success) << soldBack.message.toStdString();
    const SalesModelAPI saleback = SalesModelAPI::fromJson(soldBack.data.get());
    EXPECT_EQ(saleback.invoice.type, QStringLiteral("BuyBackSales"));
    EXPECT_EQ(saleback.invoice.buyBackPurchaseInvoice, pledge.invoice.id);
    EXPECT_DOUBLE_EQ(saleback.invoice.totalPrice, 308);
    const ProductBatchModel slateAfter = *stocked(QStringLiteral("p-slate-10")).productBatch;
    // The serial has to be gone from the batch altogether, not just barred from sale as it was
    // during the pledge.
    EXPECT_FALSE(slateAfter.serialNumberRemaining.contains(serial));
    EXPECT_DOUBLE_EQ(PurchaseModel::fromJson(
                         *server->store().get(QStringLiteral("Purchase"), pledge.purchases[0].id.value_or(QString())))
                         .buyBackQuantityRemaining,
                     0);
    // One tablet came in with the pledge and left with the saleback, so the stock equals the count
    // read at the start of the test.
    EXPECT_DOUBLE_EQ(slateAfter.remainingStock, slate.productBatch->remainingStock);
    EXPECT_EQ(runTask(postBuyBackSaleV2(back)).message, QStringLiteral("Only 0 of Slate 10 Tablet is still pledged"));
    // Bought back whole, the pledge leaves the customer's active ones.
    const ApiResponse activeAfter = runTask(getActiveBuybackByCustomerId(customer, storeRecord()));
    ASSERT_EQ(activeAfter.status, ApiResponseStatus::success) << activeAfter.message.toStdString();
    for (const Json &entry : activeAfter.data.get())
        EXPECT_NE(InvoiceModel::fromJson(entry).id, pledge.invoice.id);
    // Just the detail is compared, since the active list no longer holds the pledge and gives −1
    // here.
    EXPECT_EQ(stillPledged().first, 0.0);
    // The salebacks' log names each line's invoice with the customer and the pledge it settled, as the buyback
    // reports show them.
    api::SalesLogFlags salebacks;
    salebacks.buyBack = true;
    const ApiResponse log = runTask(getSalesTransactionLogs(
        QString(), QString(), {}, QDateTime::currentDateTime().addDays(-1), QDateTime::currentDateTime().addDays(1), 0,
        QString(), QString(), storeRecord(), salebacks));
    ASSERT_EQ(log.status, ApiResponseStatus::success) << log.message.toStdString();
    bool named = false;
    for (const Json &line : log.data.get().value("sales", Json::array())) {
        const SaleModel sale = SaleModel::fromJson(line);
        // Once a line has matched, the flag stays true. invoiceData is tested before its number is
        // read, and customer and pledge have to be present on the same line.
        named = named || (sale.invoiceData && sale.invoiceData->number == saleback.invoice.number &&
                          sale.invoiceData->customerData && sale.invoiceData->buyBackPurchaseInvoiceData);
    }
    EXPECT_TRUE(named);

    // Two earbuds pledged, one left to the store: that one goes on sale.
    const ApiResponse second = runTask(postBuyBackPurchase(pledgeCart(earbuds, 2, {}, 2 * 22)));
    ASSERT_EQ(second.status, ApiResponseStatus::success) << second.message.toStdString();
    const PurchaseModel held = SalesModelAPI::fromJson(second.data.get()).purchases.value(0);
    // Two earbuds have come into the batch, yet the number for sale is unchanged because both are
    // held for the customer.
    EXPECT_DOUBLE_EQ(stocked(QStringLiteral("p-earbuds")).productBatch->getAvailableToSale().toDouble(),
                     earbudsForSale);
    BuyBackCancelEntry cancel;
    cancel.purchase = held.id.value_or(QString());
    // Giving up one of the two frees that one for sale while the other stays pledged.
    cancel.quantity = 1;
    ASSERT_EQ(runTask(putBuyBackPurchaseCancel({cancel}, kStaff, sandbox::kTerminalId)).status,
              ApiResponseStatus::success);
    EXPECT_DOUBLE_EQ(stocked(QStringLiteral("p-earbuds")).productBatch->getAvailableToSale().toDouble(),
                     earbudsForSale + 1);
    // The same entry is sent again with 2. One unit was let go before, so a single one is left
    // that could be cancelled.
    cancel.quantity = 2;
    EXPECT_EQ(runTask(putBuyBackPurchaseCancel({cancel}, kStaff, sandbox::kTerminalId)).message,
              QStringLiteral("Only 1 of Wireless Earbuds is still pledged"));
}

// Starts from the two batches that the seed has lost units in, the clear cases and one phone, and
// marks a unit of each as found. The cases are counted by quantity, the phone goes by its serial,
// and the two refusals cover both ways.
TEST_F(SandboxSalesPostAuthEmulator, LostStockIsListedAndUnitsMarkedFoundGoBackOnSale)
{
    setUpAndLogIn(kStaff, kPin);
    ASSERT_FALSE(HasFailure());
    const QString serial = QStringLiteral("490154203237534");
    // With query and field empty the store's lost stock is listed unfiltered. Naming a field ties
    // the query to it, as with the product id below; without one the query is a text search.
    const auto lost = [&](const QString &query, const QString &field) {
        const ApiResponse reply = runTask(getProductBatchLostStock(0, query, field, sandbox::kStoreId));
        EXPECT_EQ(reply.status, ApiResponseStatus::success) << reply.message.toStdString();
        return ProductBatchModel::listFromPage(reply.data.get());
    };
    ASSERT_EQ(lost(QString(), QString()).size(), 2);
    // The report of the search lists what the search lists: the lost phone and its serial, no other batch.
    const QString report = pageOfLink([&] {
        return downloadLostStockByStore(QStringLiteral("Nimbus"), QString(), storeRecord(), QStringLiteral("UTC"));
    });
    EXPECT_TRUE(report.contains(serial)) << report.toStdString();
    // Rows are counted by their opening tags. Two batches are lost, so a count of 1 shows that the
    // search was applied to the report as well.
    EXPECT_EQ(report.count(QStringLiteral("<tr><td>")), 1) << report.toStdString();
    EXPECT_FALSE(report.contains(QStringLiteral("Clear Case Aurora X"))) << report.toStdString();
    const QList<ProductBatchModel> cases = lost(QStringLiteral("p-case-aurora"), QStringLiteral("product"));
    ASSERT_EQ(cases.size(), 1);
    EXPECT_DOUBLE_EQ(cases[0].lostStock.value_or(0), 2);
    const QList<ProductBatchModel> phones = lost(QStringLiteral("Nimbus"), QString());
    ASSERT_EQ(phones.size(), 1);
    EXPECT_EQ(phones[0].serialNumberLost, QStringList{serial});
    EXPECT_FALSE(phones[0].isSerialNumberSellable(serial));

    EXPECT_EQ(runTask(markAsFoundOnProductBatchLostItems(cases[0].id, 3, {})).message,
              QStringLiteral("Only 2 of Clear Case Aurora X is lost"));
    // The quantity of 1 would fit, but the serial isn't among those lost in the batch, so the
    // serials have to be checked besides the count.
    EXPECT_EQ(runTask(markAsFoundOnProductBatchLostItems(phones[0].id, 1, {QStringLiteral("490154203237518")})).message,
              QStringLiteral("Serial number 490154203237518 is not lost"));
    // An empty serial list is right for units without serials; the phone in the next call has to
    // name the one that was found.
    ASSERT_EQ(runTask(markAsFoundOnProductBatchLostItems(cases[0].id, 1, {})).status, ApiResponseStatus::success);
    ASSERT_EQ(runTask(markAsFoundOnProductBatchLostItems(phones[0].id, 1, {serial})).status,
              ApiResponseStatus::success);

    // One of the two lost cases is back: lost goes from 2 to 1, and both the stock and the number
    // for sale are one higher than in the listing taken before.
    const ProductBatchModel caseAfter = *stocked(QStringLiteral("p-case-aurora")).productBatch;
    EXPECT_DOUBLE_EQ(caseAfter.lostStock.value_or(0), 1);
    EXPECT_DOUBLE_EQ(caseAfter.remainingStock, cases[0].remainingStock + 1);
    EXPECT_DOUBLE_EQ(caseAfter.getAvailableToSale().toDouble(), cases[0].getAvailableToSale().toDouble() + 1);
    EXPECT_TRUE(scan(serial).productBatch->isSerialNumberSellable(serial));
    // The phone's batch has nothing lost any more and drops out of the list. The cases stay in it
    // with the one still missing.
    EXPECT_EQ(lost(QString(), QString()).size(), 1);
}

// The report link the reports hub opens, fetched as the browser would: the store's sold lines of the period, both
// ends included, each dated in the zone the link names, with its invoice's number, serials and batch.
TEST_F(SandboxSalesPostAuthEmulator, TheDetailedReportListsTheSoldLinesOfThePeriodDatedInTheLinksZone)
{
    setUpAndLogIn(kStaff, kPin);
    ASSERT_FALSE(HasFailure());
    const ProductScanModel cable = stocked(QStringLiteral("p-usb-c-cable"));
    const ProductScanModel phone = scan(kUsedAurora);
    ASSERT_TRUE(cable.productBatch && phone.productBatch);
    const SalesModelAPI sale = sellTwoCablesAndThePhone(cable, phone);
    ASSERT_EQ(sale.sales.size(), 2);
    // The invoice's own creation time, in milliseconds, so the period can be set to begin and end
    // exactly on the sale.
    const qint64 at = sale.invoice.createdOn;

    QNetworkAccessManager browser;
    // Opens the report link for a period, fetches it and returns status and page together. Each
    // call has a recorder of its own, so the one link it holds is the link of that call.
    const auto download = [&](qint64 from, qint64 to, bool withCredential) {
        QUrl link;
        {
            RecordingUrlOpener opener;
            runTask(downloadDetailedReports(storeRecord(), QStringLiteral("Asia/Kolkata"), from, to));
            EXPECT_EQ(opener.opened.size(), 1);
            link = QUrl(opener.opened.value(0), QUrl::StrictMode);
        }
        // Takes the credential out of the query and leaves the rest of the link as it was, so a
        // refusal can have no other cause.
        if (!withCredential) {
            QUrlQuery query(link);
            query.removeAllQueryItems(QStringLiteral("authorization"));
            link.setQuery(query);
        }
        std::unique_ptr<QNetworkReply> reply(browser.get(QNetworkRequest(link)));
        waitUntil([&] { return reply->isFinished(); });
        return std::pair{reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(),
                         QString::fromUtf8(reply->readAll())};
    };

    // The period is exactly the sale's moment: its two lines and nothing else.
    const auto [status, page] = download(at, at, true);
    ASSERT_EQ(status, 200) << page.toStdString();
    // The sale's moment written in the link's zone. Kolkata is five and a half hours ahead of UTC,
    // so a report dated in UTC would show another time and not match.
    const QString day =
        QDateTime::fromMSecsSinceEpoch(at, QTimeZone("Asia/Kolkata")).toString(QStringLiteral("yyyy-MM-dd HH:mm"));
    for (const SaleModel &line : sale.sales) {
        // The name is escaped because the page is HTML, and the cell for serials is empty for the
        // cables. The text stops after the seventh cell, so further columns may follow it.
        const QString row = QStringLiteral("<tr><td>%1</td><td>%2</td><td>%3</td><td>%4</td><td>%5</td><td>%6</td>"
                                           "<td>%7</td>")
                                .arg(day)
                                .arg(sale.invoice.number)
                                .arg(line.name.toHtmlEscaped(), line.serialNumberSold.join(QLatin1Char(' ')),
                                     line.condition.value_or(QString()), line.batchId)
                                .arg(line.quantitySold);
        EXPECT_TRUE(page.contains(row)) << row.toStdString() << "\n" << page.toStdString();
    }
    EXPECT_EQ(page.count(QStringLiteral("<tr>")), 1 + 2) << "a heading and a row a line: " << page.toStdString();

    // A period that ends a millisecond before it holds no line of it; a link without its credential opens nothing.
    const auto [earlierStatus, earlier] = download(at - 86400000, at - 1, true);
    // A period without this sale is still a valid request: the report comes with 200 and simply
    // lacks the invoice. The period ends one millisecond early, which shows that the end isn't
    // rounded up.
    EXPECT_EQ(earlierStatus, 200);
    EXPECT_FALSE(earlier.contains(QStringLiteral("<td>%1</td>").arg(sale.invoice.number))) << earlier.toStdString();
    EXPECT_EQ(download(at, at, false).first, 403);
}

// Follows one transfer through both stores. The first part runs as the demo store's staff member;
// after that the other store's manager is logged in, and accepting and cancelling are done in that
// name. Stock is compared in the batch and in the product, which keep separate figures.
TEST_F(SandboxSalesPostAuthEmulator, ATransferSentFromOneStoreIsReceivedInTheOtherAndWhatIsCancelledGoesBack)
{
    setUpAndLogIn(kStaff, kPin);
    ASSERT_FALSE(HasFailure());
    const StoreModel demo = storeRecord();
    const StoreModel north =
        StoreModel::fromJson(*server->store().get(QStringLiteral("Store"), sandbox::kSecondStoreId));
    const StaffModel blair = StaffModel::fromJson(*server->store().get(QStringLiteral("Staff"), kStaff));
    const ProductScanModel cable = stocked(QStringLiteral("p-usb-c-cable"));
    const QString imei = QStringLiteral("356938035643809");
    const ProductScanModel phone = scan(imei);
    ASSERT_TRUE(cable.productBatch && phone.productBatch);
    const double cablesBefore = cable.productBatch->remainingStock;
    // The product has a stock figure of its own beside the batch's, so it is checked separately.
    // −1 marks a missing product, which 0 would hide.
    const auto productStock = [&](const QString &id) {
        const std::optional<Json> product = server->store().get(QStringLiteral("Product"), id);
        return product ? ProductModel::fromJson(*product).remainingStock : -1.0;
    };
    const double cableProductBefore = productStock(QStringLiteral("p-usb-c-cable"));
    // Each entry names batch, quantity and serial; the cables have null for the serial. The cables
    // come first, and the copy with too large a quantity relies on that position.
    const Json items =
        Json::array({Json{{"sku", cable.productBatch->barcode.toStdString()},
                          {"productBatchId", cable.productBatch->id.toStdString()},
                          {"quantityToTransfer", 3},
                          {"serialNumber", nullptr}},
                     Json{{"sku", phone.productBatch->unitSkuCode(QStringLiteral("SKU"), 0).toStdString()},
                          {"productBatchId", phone.productBatch->id.toStdString()},
                          {"quantityToTransfer", 1},
                          {"serialNumber", imei.toStdString()}}});
    Json tooMany = items;
    // Far more than the batch holds. The refusal has to cover the whole transfer, since the same
    // phone is sent successfully right after it.
    tooMany[0]["quantityToTransfer"] = 1000;
    EXPECT_EQ(runTask(postStockTransfer(north, tooMany, demo, blair)).message,
              QStringLiteral("Not enough stock of USB-C Cable 1m"));
    ASSERT_EQ(runTask(postStockTransfer(north, items, demo, blair)).status, ApiResponseStatus::success);
    // On its way: out of the stock for sale here.
    EXPECT_DOUBLE_EQ(stocked(QStringLiteral("p-usb-c-cable")).productBatch->remainingStock, cablesBefore - 3);
    EXPECT_FALSE(scan(imei).productBatch->isSerialNumberSellable(imei));
    const ApiResponse sent = runTask(getSendStockTransferSearch(demo, 0, QString()));
    ASSERT_EQ(sent.status, ApiResponseStatus::success) << sent.message.toStdString();
    QList<StockTransferModel> transfers = StockTransfersModel::fromJson(sent.data.get()).stockTransfers;
    // The seed's own transfer is on its way too: this one is the newest.
    std::sort(transfers.begin(), transfers.end(),
              [](const StockTransferModel &a, const StockTransferModel &b) { return a.transferId > b.transferId; });
    // This transfer and the seed's. Sorted by falling transferId, the new one is at index 0, and
    // the rest of the test refers to it by that index.
    ASSERT_EQ(transfers.size(), 2);
    EXPECT_EQ(transfers[0].status, QStringLiteral("pending"));
    // Each names the staff member who sent it ("Created").
    for (const StockTransferModel &listedTransfer : std::as_const(transfers)) {
        ASSERT_TRUE(listedTransfer.createdStaff.has_value()) << listedTransfer.id.toStdString();
        EXPECT_EQ(listedTransfer.createdStaff->id, listedTransfer.createdStaffId);
        EXPECT_FALSE(listedTransfer.createdStaff->name.isEmpty());
    }
    EXPECT_EQ(transfers[0].createdStaff->name, blair.name);

    // The other store's manager logs in at its till and receives two cables and the phone, then cancels the third
    // cable.
    signInAdministrator();
    // The order is that of setUpAndLogIn, for the second till: set up as administrator, sign out,
    // log in with the PIN, keep the token. Once the token is stored, the calls below run as the
    // other store's manager.
    StartingBalanceInfoModel count;
    count.twenty = 2;
    ASSERT_EQ(runTask(api::putSetupTerminal(count, sandbox::kSecondTerminalId)).status, ApiResponseStatus::success);
    runTask(auth.signOut());
    const ApiResponse login = runTask(api::putLoginTerminal(
        sandbox::kSecondStoreManager.pin, sandbox::kSecondStoreManager.id, sandbox::kSecondTerminalId));
    ASSERT_EQ(login.status, ApiResponseStatus::success) << login.message.toStdString();
    runTask(Preferences().setStaffToken(QString::fromStdString(login.data.get().value("token", std::string()))));
    const ApiResponse received = runTask(getReceivedStockTransferItemSearch(
        north, QStringLiteral("created"), 0, QString(), QStringLiteral("desc"), transfers[0].transferId));
    ASSERT_EQ(received.status, ApiResponseStatus::success) << received.message.toStdString();
    const QList<StockTransferItemModel> lines =
        StockTransferItemsModel::fromJson(received.data.get()).stockTransferItems;
    ASSERT_EQ(lines.size(), 2);
    // The order in which the lines come back isn't relied on: the one with a serial is the phone,
    // the other the cables.
    const StockTransferItemModel &cables = lines[0].serialNumber ? lines[1] : lines[0];
    const StockTransferItemModel &handset = lines[0].serialNumber ? lines[0] : lines[1];
    const StaffModel dana =
        StaffModel::fromJson(*server->store().get(QStringLiteral("Staff"), sandbox::kSecondStoreManager.id));
    const TerminalModel northTill =
        TerminalModel::fromJson(*server->store().get(QStringLiteral("Terminal"), sandbox::kSecondTerminalId));
    // Acceptance goes by transfer item, not by batch. Two of the three cables are taken, which
    // leaves one on its way to be cancelled later.
    const Json accept = Json::array({Json{{"stockTransferItemId", cables.id.toStdString()}, {"quantityToAccept", 2}},
                                     Json{{"stockTransferItemId", handset.id.toStdString()}, {"quantityToAccept", 1}}});
    const ApiResponse accepted = runTask(putAcceptStockTransfer(accept, dana, northTill));
    ASSERT_EQ(accepted.status, ApiResponseStatus::success) << accepted.message.toStdString();
    const SalesModelAPI document = SalesModelAPI::fromJson(accepted.data.get());
    ASSERT_EQ(document.productBatches.size(), 2);
    // The acceptance is a document that prints: the till and staff member that took the units in, the transfer's
    // number, a line per batch received with its units and serial, and totals that add up with nothing owed.
    ASSERT_TRUE(document.terminal && document.staff);
    EXPECT_EQ(document.terminal->id, sandbox::kSecondTerminalId);
    EXPECT_EQ(document.staff->id, dana.id);
    EXPECT_EQ(document.invoice.number, transfers[0].transferId);
    EXPECT_EQ(document.invoice.store, sandbox::kSecondStoreId);
    ASSERT_EQ(document.purchases.size(), 2);
    double receivedCost = 0;
    for (const PurchaseModel &purchase : document.purchases) {
        receivedCost += purchase.totalCostPrice;
        // One comparison covers both lines: the line without serials has to be the one with 2
        // units, and the line with a serial must have another quantity.
        EXPECT_EQ(purchase.serialNumberSold.isEmpty(), purchase.quantitySold == 2) << purchase.name.toStdString();
    }
    EXPECT_DOUBLE_EQ(document.purchases[0].quantitySold + document.purchases[1].quantitySold, 3);
    // The document is priced at cost, so its total is the sum of its lines' cost, with no balance
    // left between the stores.
    EXPECT_DOUBLE_EQ(document.invoice.totalPrice, receivedCost);
    EXPECT_DOUBLE_EQ(document.invoice.totalBalance, 0);
    // Each received batch is stock of a product of the receiving store, which counts it; the line names that
    // product.
    for (const ProductBatchModel &batch : document.productBatches) {
        EXPECT_EQ(batch.store, sandbox::kSecondStoreId);
        const std::optional<Json> product =
            server->store().get(QStringLiteral("Product"), batch.product.value_or(QString()));
        ASSERT_TRUE(product.has_value()) << batch.name.toStdString();
        EXPECT_EQ(ProductModel::fromJson(*product).store, sandbox::kSecondStoreId) << batch.name.toStdString();
        EXPECT_DOUBLE_EQ(ProductModel::fromJson(*product).remainingStock, batch.remainingStock)
            << batch.name.toStdString();
    }
    const StockTransferItemModel cablesReceived =
        StockTransferItemModel::fromJson(*server->store().get(QStringLiteral("StockTransferItem"), cables.id));
    ASSERT_TRUE(cablesReceived.toProduct.has_value());
    EXPECT_EQ(cablesReceived.toProduct->store, sandbox::kSecondStoreId);
    // In this call stockTransferId carries the id of a transfer item, here the cables' line. Of
    // three sent two were accepted, so cancelling 2 is one too many.
    const Json cancel = Json::array({Json{{"stockTransferId", cables.id.toStdString()}, {"quantityToCancel", 2}}});
    EXPECT_EQ(runTask(putcancelStockTransfer(QStringLiteral("Short delivery"), cancel, dana)).message,
              QStringLiteral("Only 1 of USB-C Cable 1m is still on its way"));
    const Json cancelOne = Json::array({Json{{"stockTransferId", cables.id.toStdString()}, {"quantityToCancel", 1}}});
    ASSERT_EQ(runTask(putcancelStockTransfer(QStringLiteral("Short delivery"), cancelOne, dana)).status,
              ApiResponseStatus::success);

    // The phone sells in the other store now; the cancelled cable is back here; the transfer is done.
    const ApiResponse northScan = runTask(getScannedProduct(imei, sandbox::kSecondStoreId));
    // Asked of the API directly, because the scan helper is tied to the demo store and the phone
    // now belongs to the other one.
    ASSERT_EQ(northScan.status, ApiResponseStatus::success) << northScan.message.toStdString();
    EXPECT_TRUE(ProductScanModel::fromJson(northScan.data.get()).productBatch->isSerialNumberSellable(imei));
    // Three cables went out and the cancelled one came back, so the demo store is down by the two
    // that were accepted. The product's own figure has to agree with the batch's.
    EXPECT_DOUBLE_EQ(stocked(QStringLiteral("p-usb-c-cable")).productBatch->remainingStock, cablesBefore - 2);
    EXPECT_DOUBLE_EQ(productStock(QStringLiteral("p-usb-c-cable")), cableProductBefore - 2);
    // Accepted and cancelled units together make up what was sent, so nothing is on its way and
    // the transfer closes even though not all of it arrived.
    EXPECT_EQ(
        StockTransferModel::fromJson(*server->store().get(QStringLiteral("StockTransfer"), transfers[0].id)).status,
        QStringLiteral("transferred"));

    // A count the sandbox keeps as a real (the receiving batch's stock) goes out whole, as the backend writes it.
    const Json &northBatch = northScan.data.get().at("productBatch");
    // Makes sure first that the stored value really is a float. If it were an integer, the check
    // on the reply below would pass without a conversion having taken place.
    ASSERT_TRUE(server->store()
                    .get(QStringLiteral("ProductBatch"), QString::fromStdString(northBatch.value("_id", std::string())))
                    ->at("availableStock")
                    .is_number_float());
    EXPECT_TRUE(northBatch.at("availableStock").is_number_integer()) << northBatch.at("availableStock").dump();

    // Both lists name the two stores and the cost of what was sent.
    const ApiResponse inbound = runTask(getReceivedStockTransferSearch(north, 0, QString()));
    ASSERT_EQ(inbound.status, ApiResponseStatus::success) << inbound.message.toStdString();
    // The sent list was fetched before the acceptance and the inbound one after it. Both have to
    // give the same cost.
    for (const ApiResponse *reply : {&sent, &inbound}) {
        bool listed = false;
        for (const StockTransferModel &listedTransfer :
             StockTransfersModel::fromJson(reply->data.get()).stockTransfers) {
            if (listedTransfer.id != transfers[0].id)
                continue;
            listed = true;
            ASSERT_TRUE(listedTransfer.fromStore && listedTransfer.toStore);
            EXPECT_EQ(listedTransfer.fromStore->name, demo.name);
            EXPECT_EQ(listedTransfer.toStore->name, north.name);
            // The cost of what was sent, three cables and the phone. The cable cancelled later
            // isn't taken off again.
            EXPECT_DOUBLE_EQ(listedTransfer.totalCostPrice.toDouble(),
                             3 * cable.productBatch->costPrice + phone.productBatch->costPrice);
        }
        EXPECT_TRUE(listed);
    }
}

} // namespace
} // namespace pos::test
