#include "bloc/cart_bloc.h"

#include "bloc/cart_bloc_checkout.h"

#include "bloc/cart_controllers/buyback_cart_bloc_controller.h"
#include "bloc/cart_controllers/customer_purchase_cart_bloc_controller.h"
#include "bloc/cart_controllers/customer_purchase_return_cart_bloc_controller.h"
#include "bloc/cart_controllers/guest_sales_cart_bloc_controller.h"
#include "bloc/cart_controllers/guest_sales_return_cart_bloc_controller.h"
#include "bloc/cart_controllers/job_cart_bloc_controller.h"
#include "bloc/cart_controllers/purchase_cart_bloc_controller.h"
#include "bloc/cart_controllers/purchase_return_cart_bloc_controller.h"
#include "bloc/cart_controllers/saleback_cart_bloc_controller.h"
#include "bloc/cart_controllers/sales_cart_bloc_controller.h"
#include "bloc/cart_controllers/sales_return_cart_bloc_controller.h"
#include "util/clock.h"
#include "util/toast.h"

#include <unordered_map>

namespace pos {

CartTypeNotIntegrated::CartTypeNotIntegrated(CartType type)
    : std::runtime_error(
          (QStringLiteral("Cart type ") + enumName(type) + QStringLiteral(" not integrated yet !")).toStdString())
    , m_type(type)
{
}

namespace {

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
    switch (type) {
    case CartType::guest_sales:
        return m_guestSalesCart;
    case CartType::guest_sales_return:
        return m_guestSalesReturnCart;
    case CartType::sales:
        return m_salesCart;
    case CartType::sales_return:
        return m_salesReturnCart;
    case CartType::customer_purchase:
        return m_customerPurchaseCart;
    case CartType::customer_purchase_return:
        return m_customerPurchaseReturnCart;
    case CartType::purchase:
        return m_purchaseCart;
    case CartType::purchase_return:
        return m_purchaseReturnCart;
    case CartType::buyback:
        return m_buybackCart;
    case CartType::saleback:
        return m_salebackCart;
    case CartType::job:
        return m_jobCart;
    }
    throw std::invalid_argument("unknown cart type");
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
    m_salesModelApiSalesReturnCart.add(std::nullopt);
    m_salesModelApiGuestSalesReturnCart.add(std::nullopt);

    const auto empty = [&](InvoiceType type) { return _getInitCartModel(type, staffId, storeId, terminalId); };
    m_guestSalesCart.add(empty(InvoiceType::Sales));
    m_guestSalesReturnCart.add(empty(InvoiceType::SalesReturn));
    m_jobCart.add(empty(InvoiceType::Service));
    m_salesCart.add(empty(InvoiceType::Sales));
    m_salesReturnCart.add(empty(InvoiceType::SalesReturn));
    m_customerPurchaseCart.add(empty(InvoiceType::PurchaseCustomer));
    m_customerPurchaseReturnCart.add(empty(InvoiceType::PurchaseCustomerReturn));
    m_purchaseCart.add(empty(InvoiceType::Purchase));
    m_purchaseReturnCart.add(empty(InvoiceType::PurchaseReturn));
    m_buybackCart.add(empty(InvoiceType::BuyBackPurchase));
    m_salebackCart.add(empty(InvoiceType::BuyBackSales));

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

void CartBloc::_changeGuestSalesCart(CartModel cart, bool skipAutoOffer)
{
    if (!skipAutoOffer)
        cart = _withAutoOffer(cart, CartType::guest_sales);
    m_guestSalesCart.add(std::move(cart));
}

void CartBloc::_changeGuestSalesReturnCart(CartModel cart)
{
    m_guestSalesReturnCart.add(std::move(cart));
}

void CartBloc::_changeSalesCart(CartModel cart, bool skipAutoOffer)
{
    if (!skipAutoOffer)
        cart = _withAutoOffer(cart, CartType::sales);
    m_salesCart.add(std::move(cart));
}

void CartBloc::_changeSalesReturnCart(CartModel cart)
{
    m_salesReturnCart.add(std::move(cart));
}

void CartBloc::_changeCustomerPurchaseCart(CartModel cart)
{
    m_customerPurchaseCart.add(std::move(cart));
}

void CartBloc::_changeCustomerPurchaseReturnCart(CartModel cart)
{
    m_customerPurchaseReturnCart.add(std::move(cart));
}

void CartBloc::_changePurchaseCart(CartModel cart)
{
    m_purchaseCart.add(std::move(cart));
}

void CartBloc::_changePurchaseReturnCart(CartModel cart)
{
    m_purchaseReturnCart.add(std::move(cart));
}

void CartBloc::_changeBuybackCart(CartModel cart)
{
    m_buybackCart.add(std::move(cart));
}

void CartBloc::_changeSalebackCart(CartModel cart)
{
    m_salebackCart.add(std::move(cart));
}

void CartBloc::_changeJobCart(CartModel cart)
{
    m_jobCart.add(std::move(cart));
}

std::function<void(CartModel)> CartBloc::commitFor(CartType type)
{
    switch (type) {
    case CartType::guest_sales:
        return [this](CartModel cart) { _changeGuestSalesCart(std::move(cart), false); };
    case CartType::guest_sales_return:
        return [this](CartModel cart) { _changeGuestSalesReturnCart(std::move(cart)); };
    case CartType::sales:
        return [this](CartModel cart) { _changeSalesCart(std::move(cart)); };
    case CartType::sales_return:
        return [this](CartModel cart) { _changeSalesReturnCart(std::move(cart)); };
    case CartType::customer_purchase:
        return [this](CartModel cart) { _changeCustomerPurchaseCart(std::move(cart)); };
    case CartType::customer_purchase_return:
        return [this](CartModel cart) { _changeCustomerPurchaseReturnCart(std::move(cart)); };
    case CartType::purchase:
        return [this](CartModel cart) { _changePurchaseCart(std::move(cart)); };
    case CartType::purchase_return:
        return [this](CartModel cart) { _changePurchaseReturnCart(std::move(cart)); };
    case CartType::buyback:
        return [this](CartModel cart) { _changeBuybackCart(std::move(cart)); };
    case CartType::saleback:
        return [this](CartModel cart) { _changeSalebackCart(std::move(cart)); };
    case CartType::job:
        return [this](CartModel cart) { _changeJobCart(std::move(cart)); };
    }
    throw std::invalid_argument("unknown cart type");
}

void CartBloc::commitCartUpdate(const CartModel &cart, CartType cartType, bool skipAutoOffer)
{
    if (skipAutoOffer && cartType == CartType::guest_sales)
        _changeGuestSalesCart(cart, true);
    else if (skipAutoOffer && cartType == CartType::sales)
        _changeSalesCart(cart, true);
    else
        commitFor(cartType)(cart);
}

void CartBloc::changeCart(const CartModel &cart, CartType cartType)
{
    switch (cartType) {
    case CartType::guest_sales_return:
        _changeGuestSalesReturnCart(cart);
        return;
    case CartType::sales_return:
        _changeSalesReturnCart(cart);
        return;
    case CartType::customer_purchase_return:
        _changeCustomerPurchaseReturnCart(cart);
        return;
    case CartType::purchase_return:
        _changePurchaseReturnCart(cart);
        return;
    default:
        throw CartTypeNotIntegrated(cartType);
    }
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
    // Held for the whole operation: the commit replaces the stream's value while the controller still reads it.
    const std::shared_ptr<const CartModel> held = cartPointer(cartType);
    const CartModel &cart = *held;
    const auto commit = commitFor(cartType);
    switch (cartType) {
    case CartType::guest_sales:
        return GuestSalesCartBlocController::addToCart(item, cart, commit, quantityOverRight);
    case CartType::guest_sales_return:
        return GuestSalesReturnCartBlocController::addToCart(item, cart, commit, quantityOverRight);
    case CartType::sales:
        return SalesCartBlocController::addToCart(item, cart, commit, quantityOverRight);
    case CartType::sales_return:
        return SalesReturnCartBlocController::addToCart(item, cart, commit, quantityOverRight);
    case CartType::customer_purchase:
        return CustomerPurchaseCartBlocController::addToCart(item, cart, commit, quantityOverRight);
    case CartType::customer_purchase_return:
        return CustomerPurchaseReturnCartBlocController::addToCart(item, cart, commit, quantityOverRight);
    case CartType::purchase:
        return PurchaseCartBlocController::addToCart(item, cart, commit, quantityOverRight);
    case CartType::purchase_return:
        return PurchaseReturnCartBlocController::addToCart(item, cart, commit, quantityOverRight);
    case CartType::buyback:
        return BuybackCartBlocController::addToCart(item, cart, commit, quantityOverRight);
    case CartType::saleback:
        return SalebackCartBlocController::addToCart(item, cart, commit, quantityOverRight);
    case CartType::job:
        return JobCartBlocController::addToCart(item, cart, commit, quantityOverRight);
    }
    return false;
}

std::optional<QString> CartBloc::addToCartRefusal(const CartItemModel &item, CartType cartType,
                                                  bool quantityOverRight) const
{
    if (!quantityOverRight && !(item.quantity.toDouble() > 0))
        return QString::fromLatin1(cart_text::kQuantityNotPositive);
    return cart_lines::addRefusal(lineRulesFor(cartType), item, *cartPointer(cartType), quantityOverRight);
}

const CartLineRules &CartBloc::lineRulesFor(CartType cartType)
{
    switch (cartType) {
    case CartType::guest_sales:
        return GuestSalesCartBlocController::rules();
    case CartType::guest_sales_return:
        return GuestSalesReturnCartBlocController::rules();
    case CartType::sales:
        return SalesCartBlocController::rules();
    case CartType::sales_return:
        return SalesReturnCartBlocController::rules();
    case CartType::customer_purchase:
        return CustomerPurchaseCartBlocController::rules();
    case CartType::customer_purchase_return:
        return CustomerPurchaseReturnCartBlocController::rules();
    case CartType::purchase:
        return PurchaseCartBlocController::rules();
    case CartType::purchase_return:
        return PurchaseReturnCartBlocController::rules();
    case CartType::buyback:
        return BuybackCartBlocController::rules();
    case CartType::saleback:
        return SalebackCartBlocController::rules();
    case CartType::job:
        return JobCartBlocController::rules();
    }
    return PurchaseCartBlocController::rules();
}

void CartBloc::addToCartV2(const CartItemModel &item, CartType cartType, bool isSerialised)
{
    switch (cartType) {
    case CartType::guest_sales:
        GuestSalesCartBlocController::addToCartV2(item, *cartPointer(cartType), commitFor(cartType), isSerialised);
        return;
    case CartType::sales:
        SalesCartBlocController::addToCartV2(item, *cartPointer(cartType), commitFor(cartType), isSerialised);
        return;
    case CartType::job:
        JobCartBlocController::addToCartV2(item, *cartPointer(cartType), commitFor(cartType), isSerialised);
        return;
    default:
        toast(QString::fromLatin1(cart_text::kUnrecognizedCartType));
        return;
    }
}

void CartBloc::removeFromCart(const CartItemModel &item, CartType cartType, bool quantityOverRight)
{
    if (!_canGoForward(item, quantityOverRight))
        return;
    // Held for the whole operation: the commit replaces the stream's value while the controller still reads it.
    const std::shared_ptr<const CartModel> held = cartPointer(cartType);
    const CartModel &cart = *held;
    const auto commit = commitFor(cartType);
    switch (cartType) {
    case CartType::guest_sales:
        GuestSalesCartBlocController::removeFromCart(item, cart, commit, quantityOverRight);
        return;
    case CartType::guest_sales_return:
        GuestSalesReturnCartBlocController::removeFromCart(item, cart, commit, quantityOverRight);
        return;
    case CartType::sales:
        SalesCartBlocController::removeFromCart(item, cart, commit, quantityOverRight);
        return;
    case CartType::sales_return:
        SalesReturnCartBlocController::removeFromCart(item, cart, commit, quantityOverRight);
        return;
    case CartType::customer_purchase:
        CustomerPurchaseCartBlocController::removeFromCart(item, cart, commit, quantityOverRight);
        return;
    case CartType::customer_purchase_return:
        CustomerPurchaseReturnCartBlocController::removeFromCart(item, cart, commit, quantityOverRight);
        return;
    case CartType::purchase:
        PurchaseCartBlocController::removeFromCart(item, cart, commit, quantityOverRight);
        return;
    case CartType::purchase_return:
        PurchaseReturnCartBlocController::removeFromCart(item, cart, commit, quantityOverRight);
        return;
    case CartType::buyback:
        BuybackCartBlocController::removeFromCart(item, cart, commit, quantityOverRight);
        return;
    case CartType::saleback:
        SalebackCartBlocController::removeFromCart(item, cart, commit, quantityOverRight);
        return;
    case CartType::job:
        JobCartBlocController::removeFromCart(item, cart, commit, quantityOverRight);
        return;
    }
}

} // namespace pos
