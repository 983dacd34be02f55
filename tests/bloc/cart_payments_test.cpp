/*
 * Exercises the payment entries of a cart: how an added amount merges into an entry, which
 * removals are refused, and what else in the cart changes along with them. The helpers fetch the
 * flow's current cart for every call and hand it back to the bloc with the flow, so successive
 * calls build on each other. Effects are read in three places: the new current cart, the recorded
 * toasts and a count of stream events. That count is only meaningful after watch() has been called
 * for the same flow. The last test also puts a proxy in front of the test server to lose the
 * answer to a checkout.
 */
#include "cart_totals_fixture.h"

#include "support/fault_proxy.h"
#include "util/api/api_core.h"
#include "util/api/posting.h"

#include <QScopeGuard>

using namespace pos;
using namespace pos::test;
using namespace pos::test::figures;

namespace {

// Both texts are compared with the whole list of recorded messages, so a refusal must show exactly
// one toast with this wording.
const QString kNotFound = QStringLiteral("Selected payment not found");
const QString kDeposit = QStringLiteral("Deposit amount cannot be deleted.");

// The tests compare this list in order, so they rely on the entries keeping the order in which
// they were added. Sorted keys would put Card before Cash and fail the first test.
QStringList names(const CartModel &cart)
{
    return cart.paymentMethods.keys();
}

} // namespace

class CartPaymentsTest : public CartTest
{
protected:
    void SetUp() override
    {
        CartTest::SetUp();
        initCarts();
    }

    // Counts what the flow's stream publishes from now on.
    void watch(CartType type)
    {
        published = 0;
        subscription = bloc.cartStream(type).subscribe(&context, [this](const CartModel &) { ++published; });
        // The second reset drops whatever the subscribe call itself delivered, so a current value
        // replayed to a new subscriber would not count as a change.
        published = 0;
    }

    void add(CartType type, const QString &name, double amount)
    {
        bloc.addPaymentMethord(bloc.currentCart(type), type, name, amount);
    }

    void remove(CartType type, const QString &name) { bloc.removePaymentMethord(bloc.currentCart(type), type, name); }

    double amountOf(CartType type, const QString &name) const
    {
        return bloc.currentCart(type).paymentMethods.value(name).toDouble();
    }

    StreamSubscription subscription;
    int published = 0;
};

TEST_F(CartPaymentsTest, AddingToANameKeepsOneEntryInItsPlaceAndRemovingPutsItBackLast)
{
    // Every flow starts with no payments in its cart, and watch() starts the count again, so the
    // same figures hold on each pass.
    for (CartType flow : enumValues<CartType>()) {
        SCOPED_TRACE(enumName(flow).toStdString());
        watch(flow);
        add(flow, QStringLiteral("Cash"), 10);
        add(flow, QStringLiteral("Card"), 4);
        // The second Cash amount joins the first, 10 + 5.5 = 15.5, and the entry stays ahead of
        // Card. Three adds make three events, the merging one included.
        add(flow, QStringLiteral("Cash"), 5.5);
        EXPECT_EQ(names(bloc.currentCart(flow)), (QStringList{"Cash", "Card"}));
        EXPECT_DOUBLE_EQ(amountOf(flow, QStringLiteral("Cash")), 15.5);
        EXPECT_EQ(published, 3);

        // Removal forgets both place and amount: Cash comes back after Card with 1, not 16.5. The
        // remove and the add bring the count from 3 to 5.
        remove(flow, QStringLiteral("Cash"));
        add(flow, QStringLiteral("Cash"), 1);
        EXPECT_EQ(names(bloc.currentCart(flow)), (QStringList{"Card", "Cash"}));
        EXPECT_DOUBLE_EQ(amountOf(flow, QStringLiteral("Cash")), 1);
        EXPECT_EQ(published, 5);
    }
    // Checked once after the loop, so a refusal in any of the flows would fail here.
    EXPECT_TRUE(toasts.messages().isEmpty());
}

TEST_F(CartPaymentsTest, AmountsAreStoredAsGivenAndTotalledPlainOrByMagnitude)
{
    // Neither zero nor a negative amount is refused: a zero still makes an entry, and -20 keeps
    // its sign.
    add(CartType::sales_return, QStringLiteral("Zero"), 0);
    add(CartType::sales_return, QStringLiteral("Cash"), 50);
    add(CartType::sales_return, QStringLiteral("Card"), -20);
    const CartModel &cart = bloc.currentCart(CartType::sales_return);
    EXPECT_EQ(names(cart), (QStringList{"Zero", "Cash", "Card"}));
    EXPECT_DOUBLE_EQ(amountOf(CartType::sales_return, QStringLiteral("Card")), -20);
    // The plain sum is 0 + 50 - 20 = 30. With the flag set each amount counts by its size, 0 + 50
    // + 20 = 70.
    EXPECT_DOUBLE_EQ(CartBloc::getTotalOfAllPaymentMethods(cart), 30);
    EXPECT_DOUBLE_EQ(CartBloc::getTotalOfAllPaymentMethods(cart, true), 70);
    EXPECT_EQ(CartBloc::getTotalOfAllPaymentMethods(bloc.currentCart(CartType::sales)), 0);

    // Never rounded: a third stays a third.
    add(CartType::sales, QStringLiteral("Card"), 1.0 / 3);
    // Compared exactly and not with the usual tolerance, so even a tiny rounding on the way in
    // would fail.
    EXPECT_EQ(amountOf(CartType::sales, QStringLiteral("Card")), 1.0 / 3);
}

TEST_F(CartPaymentsTest, RemovingAnAbsentNameOrAJobDepositIsRefusedWithoutPublishing)
{
    watch(CartType::sales);
    remove(CartType::sales, QStringLiteral("Cash"));
    EXPECT_EQ(toasts.messages(), QStringList{kNotFound});
    EXPECT_EQ(toasts.shown().constFirst().toast.type, CustomToastType::error);
    EXPECT_EQ(published, 0);

    // The three spellings show that the word is found in either case and inside a longer name.
    for (const QString &deposit :
         {QStringLiteral("Deposit"), QStringLiteral("Job DEPOSIT 2"), QStringLiteral("deposit")}) {
        add(CartType::job, deposit, 25);
        // Watching starts after the add, whose own event would otherwise be counted against the
        // refused removal.
        watch(CartType::job);
        toasts.clear();
        remove(CartType::job, deposit);
        EXPECT_EQ(toasts.messages(), QStringList{kDeposit});
        EXPECT_EQ(published, 0);
        EXPECT_TRUE(bloc.currentCart(CartType::job).paymentMethods.contains(deposit));
    }
    // An absent name is reported as such in the job flow too.
    toasts.clear();
    remove(CartType::job, QStringLiteral("Cash"));
    EXPECT_EQ(toasts.messages(), QStringList{kNotFound});

    // Other flows remove a deposit entry when asked; guarding it is the payment screen's part.
    add(CartType::sales, QStringLiteral("Deposit"), 25);
    toasts.clear();
    remove(CartType::sales, QStringLiteral("Deposit"));
    EXPECT_TRUE(toasts.messages().isEmpty());
    EXPECT_TRUE(bloc.currentCart(CartType::sales).paymentMethods.isEmpty());
}

TEST_F(CartPaymentsTest, TheNextCartKeepsItsHeaderAsTheFlowDoes)
{
    CustomerModel customer;
    customer.id = QStringLiteral("c1");
    for (CartType flow : enumValues<CartType>()) {
        SCOPED_TRACE(enumName(flow).toStdString());
        // Works on a copy: the header is edited and then committed as a whole, so the payment
        // added afterwards starts from a fully filled cart.
        CartModel cart = bloc.currentCart(flow);
        cart.location = QStringLiteral("online");
        cart.channel = QStringLiteral("web");
        cart.couponCodes = {QStringLiteral("SAVE")};
        cart.customerData = customer;
        cart.reference = QStringLiteral("ref");
        cart.feeOrDiscount = {fixedFee(1)};
        bloc.commitCartUpdate(cart, flow);

        add(flow, QStringLiteral("Cash"), 5);
        // These three flows keep the location and channel that were set. In the others a payment
        // change puts them back to inStore and direct.
        const bool keepsPlace = flow == CartType::sales || flow == CartType::guest_sales || flow == CartType::job;
        // The first pass checks the cart the add produced and the second the cart the remove
        // produced, so both changes must treat the header alike. The remove that ends the second
        // pass has no Cash left to take, and its result is not checked.
        for (int step = 0; step < 2; ++step) {
            const CartModel &next = bloc.currentCart(flow);
            EXPECT_EQ(next.location, keepsPlace ? "online" : "inStore");
            EXPECT_EQ(next.channel, keepsPlace ? "web" : "direct");
            // Coupon codes go in every flow and the customer stays only in the job flow, while the
            // reference and the fee entry survive everywhere.
            EXPECT_TRUE(next.couponCodes.isEmpty());
            EXPECT_EQ(next.customerData.has_value(), flow == CartType::job);
            EXPECT_EQ(next.reference, "ref");
            EXPECT_EQ(next.feeOrDiscount.size(), 1);
            // This test never sets the store or staff, so both values come from the set-up and
            // must still be there after each change.
            EXPECT_EQ(next.store, "T");
            EXPECT_EQ(next.staff, "S");
            remove(flow, QStringLiteral("Cash"));
        }
    }
}

TEST_F(CartPaymentsTest, ASalesPaymentRunsTheAutomaticOffersAgain)
{
    const ProductModel phone = product("phone", 100);
    const ProductBatchModel phoneBatch = batch("b1", 100);
    // The offer has to be served before the phone is added, because the next check expects it to
    // be applied already.
    serveOffers({autoOffer("o1", 10, {"phone"})});
    bloc.addToCart(line(phone, phoneBatch, 1), CartType::sales);
    ASSERT_DOUBLE_EQ(CartBloc::sumAppliedOffersAmount(sales()), 10);

    add(CartType::sales, QStringLiteral("Cash"), 50);
    // Still 10: the payment neither drops the offer nor applies it a second time to give 20. The
    // balance is then 100 - 10 - 50 = 40.
    EXPECT_DOUBLE_EQ(CartBloc::sumAppliedOffersAmount(sales()), 10);
    EXPECT_DOUBLE_EQ(CartBloc::calculateBalaceToPay(sales(), CartType::sales), 40);
}

TEST_F(CartPaymentsTest, RemoveAllEmptiesTheSalebackEntriesOnly)
{
    watch(CartType::saleback);
    // With no entries to remove nothing is published.
    bloc.removeAllPaymentMethods(bloc.currentCart(CartType::saleback));
    EXPECT_EQ(published, 0);

    add(CartType::saleback, QStringLiteral("Cash"), 5);
    add(CartType::saleback, QStringLiteral("Card"), 7);
    CartModel cart = bloc.currentCart(CartType::saleback);
    cart.location = QStringLiteral("online");
    cart.channel = QStringLiteral("web");
    cart.couponCodes = {QStringLiteral("SAVE")};
    bloc.commitCartUpdate(cart, CartType::saleback);
    // The two adds and the commit published events of their own, so the count restarts before the
    // call under test.
    published = 0;

    bloc.removeAllPaymentMethods(bloc.currentCart(CartType::saleback));
    // One event for the whole call, although two entries go.
    EXPECT_EQ(published, 1);
    const CartModel &emptied = bloc.currentCart(CartType::saleback);
    EXPECT_TRUE(emptied.paymentMethods.isEmpty());
    // Location and channel survive here, whereas adding or removing a single payment resets them
    // in this same flow. The coupon codes are cleared either way.
    EXPECT_EQ(emptied.location, "online");
    EXPECT_EQ(emptied.channel, "web");
    EXPECT_TRUE(emptied.couponCodes.isEmpty());
}

// A checkout sent and never answered: the cart may be booked under its key, so it stays as it was sent (its
// payments, its lines, a clear) until the outcome is found, then changes as before.
TEST_F(CartPaymentsTest, ACartWhoseCheckoutOutcomeIsUnknownStaysAsSentUntilItIsFound)
{
    add(CartType::guest_sales, QStringLiteral("Cash"), 10);
    // A copy, so the comparison further down is with the cart as it was sent and not with whatever
    // the bloc holds by then.
    const CartModel sent = bloc.currentCart(CartType::guest_sales);
    FaultProxy proxy(apiServer.port());
    ASSERT_NE(proxy.start(), 0);
    qputenv("POS_API_BASE_URL", proxy.baseUrl().toUtf8());
    // Restores the direct address however the test ends, a failed assertion included. Declared
    // after the proxy, the guard runs before the proxy is destroyed.
    const auto direct = qScopeGuard([this] { qputenv("POS_API_BASE_URL", apiServer.baseUrl().toUtf8()); });
    proxy.addRule({QStringLiteral("POST"), QStringLiteral("sales/v3"), NetworkFault::dropAnswer, -1});
    // Built from the sent cart, the flow and the action. The same value must be passed to
    // postingFound() later, or the cart would stay held.
    const QString identity =
        api::cartPostingIdentity(sent, enumName(CartType::guest_sales), QStringLiteral("checkout"));
    const auto send = [&sent] {
        return api::_makeRequest(Request::post, QStringLiteral("sales/v3"), JsonValue(sent.toJson()));
    };
    EXPECT_THROW(runTask(api::postExactlyOnce(identity, send), std::chrono::seconds(20)), api::PostingOutcomeUnknown);

    toasts.clear();
    add(CartType::guest_sales, QStringLiteral("Card"), 5);
    remove(CartType::guest_sales, QStringLiteral("Cash"));
    bloc.removeAllFee(CartType::guest_sales);
    // Compares the whole cart, so none of the three attempts may leave a trace in it.
    EXPECT_EQ(bloc.currentCart(CartType::guest_sales), sent);
    EXPECT_TRUE(toasts.messages().contains(CartBloc::cartFrozenText()));
    // Another flow's cart is not held by it.
    add(CartType::sales, QStringLiteral("Card"), 5);
    EXPECT_EQ(amountOf(CartType::sales, QStringLiteral("Card")), 5);

    api::postingFound(identity);
    add(CartType::guest_sales, QStringLiteral("Card"), 5);
    // Exactly 5 shows that the add refused earlier was dropped and not kept for later, which would
    // have made 10.
    EXPECT_EQ(amountOf(CartType::guest_sales, QStringLiteral("Card")), 5);
}
