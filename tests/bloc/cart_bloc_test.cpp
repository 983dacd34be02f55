/*
 * Takes a CartBloc through its life cycle: no cart can be read before initialisation, initCarts()
 * gives the flows in kFlows an empty cart, a second initCarts() wipes the session, and dispose()
 * closes the cart streams. Order therefore matters, and tests that need a cart call initCarts()
 * first. Between those points a cart is read by copy, edited and handed back through
 * commitCartUpdate or changeCart, which publish it on the stream of its flow. The last test stands
 * apart and looks up a bloc through the QObject tree.
 */
#include "bloc/cart_bloc.h"
#include "bloc_provider/cart_bloc_provider.h"
#include "cart_fixture.h"

#include <QObject>

using namespace pos;
using namespace pos::test;

namespace {

struct FlowCase
{
    CartType type;
    const char *invoiceType;
};

// Several flows share one invoice type, for example guest_sales and sales are both "Sales", so
// that text cannot identify a flow. The loops below trace the enum name instead.
const FlowCase kFlows[] = {
    {CartType::guest_sales, "Sales"},
    {CartType::guest_sales_return, "SalesReturn"},
    {CartType::sales, "Sales"},
    {CartType::sales_return, "SalesReturn"},
    {CartType::customer_purchase, "PurchaseCustomer"},
    {CartType::customer_purchase_return, "PurchaseCustomerReturn"},
    {CartType::purchase, "Purchase"},
    {CartType::purchase_return, "PurchaseReturn"},
    {CartType::buyback, "BuyBackPurchase"},
    {CartType::saleback, "BuyBackSales"},
    {CartType::job, "Service"},
};

} // namespace

TEST_F(CartTest, BeforeInitialisationNoCartExistsAndReadingOneFails)
{
    QObject context;
    int received = 0;
    auto subscription = bloc.salesCart().subscribe(&context, [&](const CartModel &) { ++received; });
    for (const FlowCase &flow : kFlows) {
        SCOPED_TRACE(enumName(flow.type).toStdString());
        EXPECT_THROW(bloc.currentCart(flow.type), StreamHasNoValue);
        // Adding and removing need a current cart to start from, so they fail like a plain read
        // and do not create one on demand.
        EXPECT_THROW(bloc.addToCart(line(product("p"), batch("b"), 1), flow.type), StreamHasNoValue);
        EXPECT_THROW(bloc.removeFromCart(line(product("p"), batch("b"), 1), flow.type), StreamHasNoValue);
    }
    // Zero shows two things: subscribing to a stream without a value delivers nothing, and the
    // refused additions published nothing.
    EXPECT_EQ(received, 0);
    EXPECT_FALSE(bloc.cartStream(CartType::job).hasValue());
}

TEST_F(CartTest, InitAllCartsGivesEveryFlowAnEmptyCartOfItsTypeAndFetchesTheStoreOffers)
{
    initCarts();
    for (const FlowCase &flow : kFlows) {
        SCOPED_TRACE(enumName(flow.type).toStdString());
        const CartModel &cart = bloc.currentCart(flow.type);
        EXPECT_EQ(cart.type, QString::fromLatin1(flow.invoiceType));
        EXPECT_TRUE(cart.id.isEmpty());
        EXPECT_EQ(cart.staff, "S");
        EXPECT_EQ(cart.store, "T");
        EXPECT_EQ(cart.terminal, "U");
        EXPECT_EQ(cart.createdOn, kNow);
        EXPECT_EQ(cart.location, "inStore");
        EXPECT_EQ(cart.channel, "direct");
        EXPECT_TRUE(cart.items.isEmpty());
        EXPECT_TRUE(cart.paymentMethods.isEmpty());
        EXPECT_TRUE(cart.feeOrDiscount.isEmpty());
        EXPECT_TRUE(cart.couponCodes.isEmpty());
        // These members are optional, so the test is for presence. A single one that is set makes
        // the whole expression true.
        EXPECT_FALSE(cart.customer || cart.supplier || cart.invoice || cart.job || cart.appliedOffers ||
                     cart.reference || cart.notes || cart.customerData);
    }
    // The offers are fetched once per initialisation, not once per flow. The assertion also guards
    // constFirst() below, which must not be called on an empty list.
    ASSERT_EQ(apiServer.requests().size(), 1);
    EXPECT_EQ(apiServer.requests().constFirst().method, "GET");
    // The last path segment is the store, the same "T" the carts carry.
    EXPECT_EQ(apiServer.requests().constFirst().path, "/products/offer/available/T");
}

TEST_F(CartTest, EveryStaffSessionStartsWithoutAnythingOfThePreviousOne)
{
    initCarts();
    bloc.addToCart(line(product("p"), batch("b"), 1), CartType::purchase);
    bloc.addAppliedOffer(autoOffer("o1", 10, {"p"}));
    bloc.addAppliedCouponCode("save10");
    bloc.suppressOfferId("o2");
    bloc.offerEngine().setPointsCurrencyCap("o1", 5);
    bloc.changeProductBuyInEnquire()(product("p"));
    bloc.changeSalesModelApiSalesReturnCart()(SalesModelAPI{});
    bloc.changeSalesModelApiGuestSalesReturnCart()(SalesModelAPI{});
    // Confirms that there is a code to clear, and that "save10" was stored in upper case.
    ASSERT_EQ(bloc.getAppliedCouponCodes(), QStringList{"SAVE10"});

    initCarts();
    EXPECT_TRUE(bloc.purchaseCart().value().items.isEmpty());
    EXPECT_TRUE(bloc.getAppliedOffers().isEmpty());
    EXPECT_FALSE(bloc.offerEngine().pointsCurrencyCap("o1"));
    EXPECT_FALSE(bloc.productBuyInEnquire().value());
    // The list itself must be absent again, which differs from being present and empty.
    EXPECT_FALSE(bloc.getAppliedCouponCodes());
    EXPECT_TRUE(bloc.suppressedOfferIds().isEmpty());
    EXPECT_FALSE(bloc.getSalesModelApiSalesReturnCart());
    EXPECT_FALSE(bloc.getSalesModelApiGuestSalesReturnCart());
}

TEST_F(CartTest, ChangeCartAcceptsOnlyTheReturnFlows)
{
    initCarts();
    for (const FlowCase &flow : kFlows) {
        SCOPED_TRACE(enumName(flow.type).toStdString());
        // This has to be a copy: editing it must leave the bloc's own cart alone, or the final
        // check for an unset reference would mean nothing.
        CartModel rebuilt = bloc.currentCart(flow.type);
        rebuilt.reference = QStringLiteral("rebuilt");
        const bool isReturn = flow.type == CartType::guest_sales_return || flow.type == CartType::sales_return ||
                              flow.type == CartType::customer_purchase_return || flow.type == CartType::purchase_return;
        if (isReturn) {
            bloc.changeCart(rebuilt, flow.type);
            EXPECT_EQ(bloc.currentCart(flow.type).reference, "rebuilt");
            continue;
        }
        // A plain EXPECT_THROW could not look at the message, which has to name the refused flow.
        try {
            bloc.changeCart(rebuilt, flow.type);
            ADD_FAILURE() << "accepted";
        } catch (const CartTypeNotIntegrated &error) {
            EXPECT_EQ(QString::fromUtf8(error.what()),
                      QStringLiteral("Cart type ") + enumName(flow.type) + QStringLiteral(" not integrated yet !"));
        }
        EXPECT_FALSE(bloc.currentCart(flow.type).reference);
    }
}

TEST_F(CartTest, CommitCartUpdatePublishesOnTheFlowsOwnStreamToEveryListenerAlike)
{
    initCarts();
    QObject context;
    // Addresses are kept instead of copies, so the comparisons below can show that both listeners
    // were handed the very object the stream stores.
    const CartModel *first = nullptr;
    const CartModel *second = nullptr;
    auto a = bloc.buybackCart().subscribe(&context, [&](const CartModel &cart) { first = &cart; });
    auto b = bloc.buybackCart().subscribe(&context, [&](const CartModel &cart) { second = &cart; });
    CartModel cart = bloc.buybackCart().value();
    cart.notes = QStringLiteral("pledge");
    bloc.commitCartUpdate(cart, CartType::buyback);
    EXPECT_EQ(bloc.buybackCart().value().notes, "pledge");
    EXPECT_EQ(first, second);
    EXPECT_EQ(first, &bloc.buybackCart().value());
    EXPECT_FALSE(bloc.salebackCart().value().notes);
}

TEST_F(CartTest, AfterDisposeNoCartCanBeCommitted)
{
    initCarts();
    bool closed = false;
    QObject context;
    auto subscription = bloc.salesCart().subscribe(
        &context, [](const CartModel &) {}, [&] { closed = true; });
    bloc.dispose();
    EXPECT_TRUE(closed);
    EXPECT_THROW(bloc.addToCart(line(product("p"), batch("b"), 1), CartType::sales), StreamClosed);
    // The refused line must not have slipped into the cart, whose last value can still be read
    // after closing.
    EXPECT_TRUE(sales().items.isEmpty());
    // The offer streams stay open.
    EXPECT_NO_THROW(bloc.addAppliedOffer(autoOffer("o", 5, {"p"})));
}

TEST(CartBlocProvider, ScreensFindTheBlocAboveThemAndHearOnlyOfADifferentOne)
{
    CartBloc first;
    CartBloc second;
    // Declaration order matters here. Children on the stack must be destroyed before their parent,
    // or the parent would delete them too, and both blocs must outlive the provider that points to
    // them.
    QObject root;
    auto *provider = new CartBlocProvider(&first, &root);
    QObject screen(&root);
    QObject tile(&screen);
    int replaced = 0;
    ASSERT_EQ(CartBlocProvider::nearest(&tile), provider);
    EXPECT_EQ(provider->cartBloc(), &first);
    QObject::connect(provider, &CartBlocProvider::cartBlocChanged, &tile, [&] { ++replaced; });
    // Setting the bloc that is already held emits no signal, so listeners do not rebuild for
    // nothing.
    provider->setCartBloc(&first);
    EXPECT_EQ(replaced, 0);
    provider->setCartBloc(&second);
    EXPECT_EQ(replaced, 1);
    EXPECT_EQ(CartBlocProvider::nearest(&screen)->cartBloc(), &second);

    // An object with no parent has nowhere to search, and the answer is null, so callers must
    // check it.
    QObject elsewhere;
    EXPECT_EQ(CartBlocProvider::nearest(&elsewhere), nullptr);
}
