#include "bloc/cart_bloc.h"

#include "bloc/cart_bloc_checkout.h"

#include "bloc/cart_flow.h"
#include "util/api/posting.h"
#include "util/clock.h"
#include "util/toast.h"

#include <QLoggingCategory>

#include "util/logging.h"
#include <unordered_map>

namespace pos {

CartTypeNotIntegrated::CartTypeNotIntegrated(CartType type)
    : std::runtime_error(
          (QStringLiteral("Cart type ") + enumName(type) + QStringLiteral(" not integrated yet !")).toStdString())
    , m_type(type)
{
}

namespace {

Q_LOGGING_CATEGORY(lcCartBlocInit, "pos.cart.init")

// The lifetime token of every live cart owner; all on the UI thread.
std::unordered_map<const CartBloc *, std::shared_ptr<const int>> &lifetimes()
{
    static std::unordered_map<const CartBloc *, std::shared_ptr<const int>> tokens;
    return tokens;
}

} // namespace

CartBloc::CartBloc()
{
    lifetimes()[this] = std::make_shared<const int>(0);
}

CartBloc::~CartBloc()
{
    lifetimes().erase(this);
}

std::weak_ptr<const void> cartBlocLifetime(const CartBloc *cartBloc)
{
    if (!cartBloc)
        return {};
    const auto found = lifetimes().find(cartBloc);
    return found == lifetimes().end() ? std::weak_ptr<const void>() : std::weak_ptr<const void>(found->second);
}

ValueStream<CartModel> &CartBloc::stream(CartType type)
{
    return const_cast<ValueStream<CartModel> &>(std::as_const(*this).stream(type));
}

const ValueStream<CartModel> &CartBloc::stream(CartType type) const
{
    return m_carts.at(static_cast<std::size_t>(enumIndex(type)));
}

CartModel CartBloc::_getInitCartModel(InvoiceType type, const QString &staffId, const QString &storeId,
                                      const QString &terminalId)
{
    CartModel cart;
    cart.id = QString();
    cart.store = storeId;
    cart.staff = staffId;
    cart.terminal = terminalId;
    cart.type = enumName(type);
    cart.createdOn = Clock::nowMs();
    cart.location = QStringLiteral("inStore");
    cart.channel = QStringLiteral("direct");
    return cart;
}

QCoro::Task<void> CartBloc::initAllCarts(QString staffId, QString storeId, QString terminalId)
{
    clearAppliedOffers();
    m_productBuyInEnquire.add(std::nullopt);
    // A new staff session starts clean: nothing the previous cashier accepted, removed or was returning carries
    // over to the next one.
    m_appliedCouponCodes.add(std::nullopt);
    clearSuppressedOffers();
    // A cart whose posting is out, or whose outcome could not be found, stays: it may be booked, and only Pay on
    // that same cart can find out without booking it again.
    const std::function<bool(CartType)> keeps = [this](CartType type) {
        return stream(type).hasValue() && api::cartPostingOpen(stream(type).value(), enumName(type));
    };
    if (!keeps(CartType::sales_return))
        m_salesModelApiSalesReturnCart.add(std::nullopt);
    if (!keeps(CartType::guest_sales_return))
        m_salesModelApiGuestSalesReturnCart.add(std::nullopt);

    // Published directly, without the commit: no offer pass runs before the store's offers are known.
    for (const CartType type : {CartType::guest_sales, CartType::guest_sales_return, CartType::job, CartType::sales,
                                CartType::sales_return, CartType::customer_purchase, CartType::customer_purchase_return,
                                CartType::purchase, CartType::purchase_return, CartType::buyback, CartType::saleback}) {
        if (keeps(type)) {
            posInfo(lcCartBlocInit) << "Kept the" << enumName(type) << "cart: its posting's outcome is not known yet";
            continue;
        }
        stream(type).add(_getInitCartModel(cartFlow(type).invoiceType(), staffId, storeId, terminalId));
    }

    // Not awaited: the carts are usable at once, and the fetch re-runs the offer pass when the offers arrive.
    auto fetching = fetchOfferActiveOffers(storeId);
    Q_UNUSED(fetching);
    co_return;
}

std::optional<SalesModelAPI> CartBloc::getSalesModelApiSalesReturnCart() const
{
    return m_salesModelApiSalesReturnCart.value();
}

std::optional<SalesModelAPI> CartBloc::getSalesModelApiGuestSalesReturnCart() const
{
    return m_salesModelApiGuestSalesReturnCart.value();
}

std::function<void(std::optional<ProductModel>)> CartBloc::changeProductBuyInEnquire()
{
    return [this](std::optional<ProductModel> product) { m_productBuyInEnquire.add(std::move(product)); };
}

std::function<void(std::optional<SalesModelAPI>)> CartBloc::changeSalesModelApiSalesReturnCart()
{
    return [this](std::optional<SalesModelAPI> invoice) { m_salesModelApiSalesReturnCart.add(std::move(invoice)); };
}

std::function<void(std::optional<SalesModelAPI>)> CartBloc::changeSalesModelApiGuestSalesReturnCart()
{
    return
        [this](std::optional<SalesModelAPI> invoice) { m_salesModelApiGuestSalesReturnCart.add(std::move(invoice)); };
}

std::function<void(QList<OfferModel>)> CartBloc::changeActiveOffersInStore()
{
    return [this](QList<OfferModel> offers) { m_activeOffersInStore.add(std::move(offers)); };
}

std::function<void(QStringList)> CartBloc::changeAppliedCouponCodes()
{
    return [this](QStringList codes) { m_appliedCouponCodes.add(std::move(codes)); };
}

void CartBloc::commit(CartType type, CartModel cart, bool skipAutoOffer)
{
    if (cartFlow(type).takesAutoOffer && !skipAutoOffer)
        cart = _withAutoOffer(cart, type);
    // A cart whose posting is out, or whose outcome could not be found, is frozen as it was posted: the backend may
    // hold it under its key, and only the same contents sent again find out without booking other ones beside it.
    if (const std::shared_ptr<const CartModel> posted = stream(type).valuePointer();
        posted && api::cartPostingOpen(*posted, enumName(type)) && cart != *posted) {
        posInfo(lcCartBlocInit) << "Kept the" << enumName(type) << "cart as posted: its outcome is not known yet";
        toast(cartFrozenText());
        return;
    }
    stream(type).add(std::move(cart));
}

QString CartBloc::cartFrozenText()
{
    return QStringLiteral("This cart was sent and its outcome is not known yet: it can't be changed until Pay finds "
                          "out whether it was recorded.");
}

std::function<void(CartModel)> CartBloc::commitFor(CartType type)
{
    return [this, type](CartModel cart) { commit(type, std::move(cart)); };
}

void CartBloc::commitCartUpdate(const CartModel &cart, CartType cartType, bool skipAutoOffer)
{
    commit(cartType, cart, skipAutoOffer);
}

void CartBloc::changeCart(const CartModel &cart, CartType cartType)
{
    // Only a return checkout rebuilds its cart.
    if (!cartFlow(cartType).isReturn())
        throw CartTypeNotIntegrated(cartType);
    commit(cartType, cart);
}

void CartBloc::dispose()
{
    for (CartType type : enumValues<CartType>())
        stream(type).close();
}

std::shared_ptr<const CartModel> CartBloc::cartPointer(CartType type) const
{
    std::shared_ptr<const CartModel> cart = stream(type).valuePointer();
    if (!cart)
        throw StreamHasNoValue();
    return cart;
}

bool CartBloc::_canGoForward(const CartItemModel &item, bool quantityOverRight)
{
    if (!quantityOverRight && !(item.quantity.toDouble() > 0)) {
        toast(QString::fromLatin1(cart_text::kQuantityNotPositive));
        return false;
    }
    return true;
}

bool CartBloc::addToCart(const CartItemModel &item, CartType cartType, bool quantityOverRight)
{
    if (!_canGoForward(item, quantityOverRight))
        return false;
    // Held for the whole operation: the commit replaces the stream's value while the line rules still read it.
    const std::shared_ptr<const CartModel> held = cartPointer(cartType);
    const CartModel &cart = *held;
    return cart_lines::addToCart(cartFlow(cartType).lines, item, cart, commitFor(cartType), quantityOverRight);
}

std::optional<QString> CartBloc::addToCartRefusal(const CartItemModel &item, CartType cartType,
                                                  bool quantityOverRight) const
{
    if (!quantityOverRight && !(item.quantity.toDouble() > 0))
        return QString::fromLatin1(cart_text::kQuantityNotPositive);
    return cart_lines::addRefusal(cartFlow(cartType).lines, item, *cartPointer(cartType), quantityOverRight);
}

void CartBloc::addToCartV2(const CartItemModel &item, CartType cartType, bool isSerialised)
{
    // Scans go to the flows that sell at the counter.
    if (!cartFlow(cartType).sells) {
        toast(QString::fromLatin1(cart_text::kUnrecognizedCartType));
        return;
    }
    cart_lines::addToCartV2(cartFlow(cartType).lines, item, *cartPointer(cartType), commitFor(cartType), isSerialised);
}

void CartBloc::removeFromCart(const CartItemModel &item, CartType cartType, bool quantityOverRight)
{
    if (!_canGoForward(item, quantityOverRight))
        return;
    // Held for the whole operation: the commit replaces the stream's value while the line rules still read it.
    const std::shared_ptr<const CartModel> held = cartPointer(cartType);
    const CartModel &cart = *held;
    cart_lines::removeFromCart(cartFlow(cartType).lines, item, cart, commitFor(cartType), quantityOverRight);
}

} // namespace pos
