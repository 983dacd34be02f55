/*
 * Checks what the cart bloc's clear calls leave in the cart they act on, and that the carts of the
 * other flows stay as they were. The fixture fills the cart of every flow and then moves the clock
 * on, so kept, emptied and freshly stamped values can be told apart. Three of the tests copy carts
 * before a clear, run it with a second staff member, store and terminal, and compare the outcome
 * with the copies. The remaining one follows the offer state and the offer fetch around the clears
 * of the two sales flows.
 */
#include "cart_party_fixture.h"

#include <map>

using namespace pos;
using namespace pos::test;

namespace {

// One minute past kNow, 1'700'000'060'000. The carts are initialised and filled while the clock
// still reads kNow, so a cart stamped with this value got its createdOn from the clear.
constexpr qint64 kLater = kNow + 60'000;

// Lines, payments, entries, offers and coupons are gone; the cart belongs to the given staff member, store and
// terminal.
void expectEmptied(const CartModel &cart, const QString &type)
{
    EXPECT_EQ(cart.type, type);
    EXPECT_EQ(cart.staff, QStringLiteral("S2"));
    EXPECT_EQ(cart.store, QStringLiteral("T2"));
    EXPECT_EQ(cart.terminal, QStringLiteral("U2"));
    EXPECT_TRUE(cart.items.isEmpty());
    EXPECT_TRUE(cart.paymentMethods.isEmpty());
    EXPECT_TRUE(cart.feeOrDiscount.isEmpty());
    EXPECT_TRUE(cart.couponCodes.isEmpty());
    // An absent list and an empty one both count as no offers; a clear may leave either.
    EXPECT_TRUE(!cart.appliedOffers || cart.appliedOffers->isEmpty());
    EXPECT_FALSE(cart.job.has_value());
    EXPECT_FALSE(cart.deleted || cart.blocked);
    EXPECT_EQ(cart.shippingAddress, JsonValue::emptyObject());
}

} // namespace

class CartClearTest : public CartTest
{
protected:
    void SetUp() override
    {
        CartTest::SetUp();
        initCarts();
        // Every flow gets a filled cart, not just the one under test, so a clear that reaches into
        // another flow has something to destroy there and is noticed.
        for (CartType type : enumValues<CartType>())
            bloc.commitCartUpdate(fullCart(bloc.currentCart(type)), type);
        toasts.clear();
        // The clock moves last. Set before the filling, it would no longer separate a cart made by
        // a clear from one made by the setup.
        Clock::setNowMsForTesting(kLater);
    }

    // Hands out a reference to the bloc's own cart. A test that needs the state from before a
    // clear has to copy it first.
    const CartModel &current(CartType type) const { return bloc.currentCart(type); }

    // The carts are copied by value, so a clear that writes to the wrong flow cannot change the
    // expected cart along with the actual one.
    std::map<CartType, CartModel> othersThan(CartType flow) const
    {
        std::map<CartType, CartModel> carts;
        for (CartType type : enumValues<CartType>()) {
            if (type != flow)
                carts[type] = current(type);
        }
        return carts;
    }

    void expectOthersUntouched(const std::map<CartType, CartModel> &before) const
    {
        for (const auto &[type, cart] : before)
            EXPECT_EQ(current(type), cart) << "flow " << enumName(type).toStdString();
    }

    // Only requests for store T2 count. initCarts and serveOffers load the offers of store T, so
    // their fetches do not disturb the number.
    qsizetype offerFetches() const
    {
        qsizetype fetches = 0;
        for (const RecordedRequest &request : apiServer.requests())
            fetches += request.path == QStringLiteral("/products/offer/available/T2") ? 1 : 0;
        return fetches;
    }

    // These ids differ from the S, T and U that initCarts uses, so an id that a clear fails to
    // take from its arguments shows up in expectEmptied.
    StaffModel staff = staffRecord(QStringLiteral("S2"));
    StoreModel store = storeRecord(QStringLiteral("T2"));
    TerminalModel terminal = terminalRecord(QStringLiteral("U2"));
};

// Each row clears its flow with a copy of its own cart and states by flags which fields must equal
// that copy. A field whose flag is false must be back at its empty or default value, so keeping
// too much fails as well as keeping too little.
TEST_F(CartClearTest, AClearThatKeepsThePartyKeepsExactlyTheFieldsOfItsFlow)
{
    struct Row
    {
        CartType flow;
        std::function<void(const CartModel &)> clear;
        QString type;
        bool keepsCustomer;
        bool keepsSupplier;
        bool keepsInvoice;
        bool keepsLocationAndChannel;
        bool keepsCustomerRecord;
    };
    // The customer flows keep the customer and the two supplier flows the supplier. The invoice
    // stays in the three return flows and in the saleback. Location, channel and the customer
    // record survive in the sales row only.
    const QList<Row> rows = {
        {CartType::sales,
         [&](const CartModel &c) { bloc.clearSalesCartWithoutCustomerDrop(c, staff, store, terminal); }, "Sales", true,
         false, false, true, true},
        {CartType::sales_return,
         [&](const CartModel &c) { bloc.clearSalesReturnCartWithoutCustomerDrop(c, staff, store, terminal); },
         "SalesReturn", true, false, true, false, false},
        {CartType::customer_purchase,
         [&](const CartModel &c) { bloc.clearPurchaseCartWithoutCustomerDrop(c, staff, store, terminal); },
         "PurchaseCustomer", true, false, false, false, false},
        {CartType::customer_purchase_return,
         [&](const CartModel &c) {
             bloc.clearCustomerPurchaseReturnCartWithoutCustomerDrop(c, staff, store, terminal);
         },
         "PurchaseCustomerReturn", true, false, true, false, false},
        {CartType::purchase,
         [&](const CartModel &c) { bloc.clearPurchaseCartWithoutSupplierDrop(c, staff, store, terminal); }, "Purchase",
         false, true, false, false, false},
        {CartType::purchase_return,
         [&](const CartModel &c) { bloc.clearPurchaseReturnCartWithoutSupplierDrop(c, staff, store, terminal); },
         "PurchaseReturn", false, true, true, false, false},
        {CartType::buyback,
         [&](const CartModel &c) { bloc.clearBuybackCartWithoutCustomerDrop(c, staff, store, terminal); },
         "BuyBackPurchase", true, false, false, false, false},
        {CartType::saleback,
         [&](const CartModel &c) { bloc.clearSalebackCartWithoutCustomerDrop(c, staff, store, terminal); },
         "BuyBackSales", true, false, true, false, false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(enumName(row.flow).toStdString());
        // Has to be a copy: after the clear, the bloc's cart for this flow holds the new state,
        // and the old values would be lost for the comparison.
        const CartModel held = current(row.flow);
        const auto others = othersThan(row.flow);
        row.clear(held);
        const CartModel &next = current(row.flow);

        expectEmptied(next, row.type);
        // The cleared cart has no id and a new creation time, so it counts as a new cart even
        // though it keeps its party, reference and notes.
        EXPECT_TRUE(next.id.isEmpty());
        EXPECT_EQ(next.createdOn, kLater);
        EXPECT_EQ(next.reference, QStringLiteral("REF"));
        EXPECT_EQ(next.notes, QStringLiteral("NOTES"));
        // For purchase_return, for example, the customer must be empty while supplier and invoice
        // equal the held ones.
        EXPECT_EQ(next.customer, row.keepsCustomer ? held.customer : std::nullopt);
        EXPECT_EQ(next.supplier, row.keepsSupplier ? held.supplier : std::nullopt);
        EXPECT_EQ(next.invoice, row.keepsInvoice ? held.invoice : std::nullopt);
        // A filled cart carries online and marketplace, which differ from the defaults inStore and
        // direct, so a kept value cannot be mistaken for a reset one.
        EXPECT_EQ(next.location, row.keepsLocationAndChannel ? QStringLiteral("online") : QStringLiteral("inStore"));
        EXPECT_EQ(next.channel, row.keepsLocationAndChannel ? QStringLiteral("marketplace") : QStringLiteral("direct"));
        EXPECT_EQ(next.customerData, row.keepsCustomerRecord ? held.customerData : std::nullopt);
        EXPECT_FALSE(next.invoiceData || next.jobData || next.supplierData || next.staffData || next.terminalData);
        expectOthersUntouched(others);
    }
}

// These clears take no cart, only the staff member, store and terminal, so nothing can be carried
// over: party, invoice, reference and notes must all be gone, and location and channel are back at
// their defaults.
TEST_F(CartClearTest, AClearThatDropsThePartyGivesTheFlowAFreshCart)
{
    struct Row
    {
        CartType flow;
        std::function<void()> clear;
        QString type;
    };
    const QList<Row> rows = {
        {CartType::guest_sales, [&] { bloc.clearGuestSalesCart(staff, store, terminal); }, "Sales"},
        {CartType::guest_sales_return, [&] { bloc.clearGuestSalesReturnCart(staff, store, terminal); }, "SalesReturn"},
        {CartType::sales, [&] { bloc.clearSalesCartWithCustomerDrop(staff, store, terminal); }, "Sales"},
        {CartType::sales_return, [&] { bloc.clearSalesReturnCartWithCustomerDrop(staff, store, terminal); },
         "SalesReturn"},
        {CartType::customer_purchase, [&] { bloc.clearPurchaseCartWithCustomerDrop(staff, store, terminal); },
         "PurchaseCustomer"},
        {CartType::customer_purchase_return,
         [&] { bloc.clearCustomerPurchaseReturnCartWithCustomerDrop(staff, store, terminal); },
         "PurchaseCustomerReturn"},
        {CartType::purchase, [&] { bloc.clearPurchaseCartWithSupplierDrop(staff, store, terminal); }, "Purchase"},
        {CartType::purchase_return, [&] { bloc.clearPurchaseReturnCartWithSupplierDrop(staff, store, terminal); },
         "PurchaseReturn"},
        {CartType::buyback, [&] { bloc.clearBuybackCartWithCustomerDrop(staff, store, terminal); }, "BuyBackPurchase"},
        {CartType::job, [&] { bloc.clearJobCartWithCustomerDrop(staff, store, terminal); }, "Service"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(enumName(row.flow).toStdString());
        const auto others = othersThan(row.flow);
        const bool fetches = row.flow == CartType::sales || row.flow == CartType::guest_sales;
        // The fetch runs on after the clear returns. Counting it here makes TearDown wait for the
        // request while the bloc is still alive.
        if (fetches)
            ++expectedFetches;
        row.clear();
        const CartModel &next = current(row.flow);
        expectEmptied(next, row.type);
        EXPECT_TRUE(next.id.isEmpty());
        EXPECT_EQ(next.createdOn, kLater);
        EXPECT_FALSE(next.customer || next.supplier || next.invoice || next.reference || next.notes);
        EXPECT_FALSE(next.customerData || next.jobData || next.invoiceData);
        EXPECT_EQ(next.location, QStringLiteral("inStore"));
        EXPECT_EQ(next.channel, QStringLiteral("direct"));
        expectOthersUntouched(others);
    }
    // The two sales clears fetched the store's offers again.
    EXPECT_TRUE(waitUntil([&] { return offerFetches() == 2; }));
}

// autoOffer ends at kNow + 1000, but SetUp leaves the clock at kNow + 60'000. Without turning the
// clock back the offer would be over, and its absence would say nothing about suppression.
TEST_F(CartClearTest, AfterAnyClearOfASalesCartARemovedOfferCanApplyAgain)
{
    // While the offer runs.
    Clock::setNowMsForTesting(kNow);
    const ProductModel phone = product(QStringLiteral("phone"), 100);
    const CartItemModel item = line(phone, batch(QStringLiteral("b1"), 100), 1);
    struct Row
    {
        const char *name;
        CartType flow;
        std::function<void()> clear;
        bool fetches;
    };
    // Only the clears that start a fresh cart fetch offers again; the one that keeps the customer
    // must manage with those already loaded.
    const QList<Row> rows = {
        {"sales, customer kept", CartType::sales,
         [&] { bloc.clearSalesCartWithoutCustomerDrop(current(CartType::sales), staff, store, terminal); }, false},
        {"sales, customer dropped", CartType::sales,
         [&] { bloc.clearSalesCartWithCustomerDrop(staff, store, terminal); }, true},
        {"walk-in sales", CartType::guest_sales, [&] { bloc.clearGuestSalesCart(staff, store, terminal); }, true},
    };
    const OfferModel offer = autoOffer(QStringLiteral("o1"), 10, {QStringLiteral("phone")});
    // The clears fetch the offers of the store they are given.
    const Json body = {{"result", Json::array({offer.toJson()})}};
    // serveOffers scripts the reply for store T only. A fetch for T2 would otherwise get the
    // default reply, an empty list, and the offer could not apply after the clear.
    apiServer.on("GET", "/products/offer/available/T2",
                 ScriptedReply::json(200, QByteArray::fromStdString(body.dump())));
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        serveOffers({offer});
        bloc.addToCart(item, row.flow);
        bloc.addAppliedCouponCode(QStringLiteral("spring"));
        // The id is suppressed before the offer is removed, because the removal recalculates the
        // offers. The assertion below confirms that the recalculation does not bring o1 back,
        // which is the state the clear has to undo.
        bloc.suppressOfferId(QStringLiteral("o1"));
        bloc.removeAppliedOfferAndRecalculate(row.flow, QStringLiteral("o1"));
        ASSERT_TRUE(!current(row.flow).appliedOffers || current(row.flow).appliedOffers->isEmpty());

        // Taken anew in each round, since fetches of earlier rows stay in the server's record.
        const qsizetype fetchesBefore = offerFetches();
        if (row.fetches)
            ++expectedFetches;
        row.clear();
        EXPECT_EQ(bloc.appliedCouponCodes().value(), QStringList{});
        EXPECT_TRUE(bloc.suppressedOfferIds().isEmpty());
        EXPECT_TRUE(bloc.selectedOffers().value().isEmpty());
        if (row.fetches) {
            EXPECT_TRUE(waitUntil([&] { return offerFetches() == fetchesBefore + 1; }));
        } else {
            EXPECT_EQ(offerFetches(), fetchesBefore);
        }

        toasts.clear();
        // The same line as before is added again. With the suppression gone, the automatic offer
        // has to apply without any further step.
        bloc.addToCart(item, row.flow);
        ASSERT_TRUE(current(row.flow).appliedOffers.has_value());
        ASSERT_EQ(current(row.flow).appliedOffers->size(), 1);
        EXPECT_EQ(current(row.flow).appliedOffers->first().id, QStringLiteral("o1"));
        // Two rows share the sales cart, so the line is taken out before the next round adds it
        // again.
        bloc.removeFromCart(item, row.flow);
    }
}

// Unlike the other clears, this one keeps the id, the creation time and the attached records, and
// filters the payments instead of dropping them all.
TEST_F(CartClearTest, ClearingTheJobCartKeepsTheJobAndOnlyItsDeposits)
{
    CartModel held = current(CartType::job);
    held.paymentMethods = {};
    // Four payments, of which two stay. A key counts as a deposit when it contains the word in any
    // case and at any position: "Deposit" (50) and "cash DEPOSIT (job)" (20) remain, "Cash" (10)
    // and "Card" (5) go.
    held.paymentMethods.insert(QStringLiteral("Cash"), Number(10.0));
    held.paymentMethods.insert(QStringLiteral("Deposit"), Number(50.0));
    held.paymentMethods.insert(QStringLiteral("Card"), Number(5.0));
    held.paymentMethods.insert(QStringLiteral("cash DEPOSIT (job)"), Number(20));
    bloc.commitCartUpdate(held, CartType::job);
    // Read back after the commit, so the comparison starts from the cart as the bloc holds it and
    // not from the one handed in.
    held = current(CartType::job);
    const auto others = othersThan(CartType::job);

    bloc.clearJobCartWithoutCustomerDrop(held, staff, store, terminal);
    const CartModel &next = current(CartType::job);
    EXPECT_EQ(next.paymentMethods.keys(), (QList<QString>{"Deposit", "cash DEPOSIT (job)"}));
    EXPECT_EQ(next.paymentMethods.value(QStringLiteral("Deposit")), Number(50.0));
    EXPECT_EQ(next.paymentMethods.value(QStringLiteral("cash DEPOSIT (job)")), Number(20));
    // The job as the server knows it.
    EXPECT_EQ(next.id, held.id);
    // The clock reads kLater by now, so a createdOn stamped anew would fail here.
    EXPECT_EQ(next.createdOn, held.createdOn);
    EXPECT_EQ(next.type, held.type);
    EXPECT_EQ(next.deleted, held.deleted);
    EXPECT_EQ(next.blocked, held.blocked);
    EXPECT_EQ(next.shippingAddress, held.shippingAddress);
    EXPECT_EQ(next.job, held.job);
    EXPECT_EQ(next.invoice, held.invoice);
    EXPECT_EQ(next.customer, held.customer);
    EXPECT_EQ(next.supplier, held.supplier);
    EXPECT_EQ(next.location, held.location);
    EXPECT_EQ(next.channel, held.channel);
    EXPECT_EQ(next.reference, held.reference);
    EXPECT_EQ(next.notes, held.notes);
    EXPECT_EQ(next.customerData, held.customerData);
    EXPECT_EQ(next.jobData, held.jobData);
    EXPECT_EQ(next.invoiceData, held.invoiceData);
    EXPECT_EQ(next.supplierData, held.supplierData);
    EXPECT_EQ(next.staffData, held.staffData);
    EXPECT_EQ(next.terminalData, held.terminalData);
    // What the cashier put on it goes; the session's ids come from the arguments.
    EXPECT_TRUE(next.items.isEmpty());
    EXPECT_TRUE(next.feeOrDiscount.isEmpty());
    EXPECT_TRUE(next.couponCodes.isEmpty());
    // The ids change to those of the arguments, while the attached staff and terminal records
    // checked above stay those of the held cart.
    EXPECT_EQ(next.staff, QStringLiteral("S2"));
    EXPECT_EQ(next.store, QStringLiteral("T2"));
    EXPECT_EQ(next.terminal, QStringLiteral("U2"));
    expectOthersUntouched(others);
}
