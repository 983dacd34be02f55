#pragma once

// The one owner of every live cart. Each of the eleven flows keeps its current cart on a stream; an operation reads
// the flow's cart, lets the flow's controller build the next one and publishes it through the flow's commit, which
// for the two sales flows first runs the automatic-offer pass. Screens show a cart by listening to its stream.

#include "model/cart.h"
#include "model/product/offer.h"
#include "model/product/product_model.h"
#include "model/sales_model_api.h"
#include "util/enum/enums.h"
#include "util/offers/offer_engine.h"
#include "util/value_stream.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <QCoroTask>

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

namespace pos {

class CustomerModel;

// A cart handed to an operation that does not serve its flow.
class CartTypeNotIntegrated : public std::runtime_error
{
public:
    explicit CartTypeNotIntegrated(CartType type);
    CartType cartType() const { return m_type; }

private:
    CartType m_type;
};

// The customer selected in the terminal session, or null; offers are checked against it before a cart's own
// customer.
using ActiveCustomerSource = std::function<const CustomerModel *()>;

class CartBloc
{
public:
    CartBloc();
    ~CartBloc();
    CartBloc(const CartBloc &) = delete;
    CartBloc &operator=(const CartBloc &) = delete;

    // A terminal session starts: every flow gets an empty cart for the staff member, store and terminal. Nothing of
    // the previous session stays: applied and suppressed offers, coupon codes, the buy-in product and the return
    // flows' source invoices are reset. The store's offers are fetched afterwards, without waiting.
    QCoro::Task<void> initAllCarts(QString staffId, QString storeId, QString terminalId);

    ValueStreamView<CartModel> guestSalesCart() const { return m_guestSalesCart.view(); }
    ValueStreamView<CartModel> guestSalesReturnCart() const { return m_guestSalesReturnCart.view(); }
    ValueStreamView<CartModel> salesCart() const { return m_salesCart.view(); }
    ValueStreamView<CartModel> salesReturnCart() const { return m_salesReturnCart.view(); }
    ValueStreamView<CartModel> customerPurchaseCart() const { return m_customerPurchaseCart.view(); }
    ValueStreamView<CartModel> customerPurchaseReturnCart() const { return m_customerPurchaseReturnCart.view(); }
    ValueStreamView<CartModel> purchaseCart() const { return m_purchaseCart.view(); }
    ValueStreamView<CartModel> purchaseReturnCart() const { return m_purchaseReturnCart.view(); }
    ValueStreamView<CartModel> buybackCart() const { return m_buybackCart.view(); }
    ValueStreamView<CartModel> salebackCart() const { return m_salebackCart.view(); }
    ValueStreamView<CartModel> jobCart() const { return m_jobCart.view(); }
    // The stream of a flow, by its CartType.
    ValueStreamView<CartModel> cartStream(CartType type) const { return stream(type).view(); }
    // The flow's current cart; throws StreamHasNoValue before the first initAllCarts.
    const CartModel &currentCart(CartType type) const { return stream(type).value(); }

    ValueStreamView<std::optional<ProductModel>> productBuyInEnquire() const { return m_productBuyInEnquire.view(); }
    ValueStreamView<std::optional<SalesModelAPI>> salesModelApiSalesReturnCart() const
    {
        return m_salesModelApiSalesReturnCart.view();
    }
    ValueStreamView<std::optional<SalesModelAPI>> salesModelApiGuestSalesReturnCart() const
    {
        return m_salesModelApiGuestSalesReturnCart.view();
    }
    std::optional<SalesModelAPI> getSalesModelApiSalesReturnCart() const;
    std::optional<SalesModelAPI> getSalesModelApiGuestSalesReturnCart() const;

    std::function<void(std::optional<ProductModel>)> changeProductBuyInEnquire();
    std::function<void(std::optional<SalesModelAPI>)> changeSalesModelApiSalesReturnCart();
    std::function<void(std::optional<SalesModelAPI>)> changeSalesModelApiGuestSalesReturnCart();
    std::function<void(QList<OfferModel>)> changeActiveOffersInStore();
    std::function<void(QStringList)> changeAppliedCouponCodes();

    // Publishes a cart its caller has changed through the flow's commit (the sales flows with the offer pass).
    void commitCartUpdate(const CartModel &cart, CartType cartType);
    // Publishes a return cart that a return checkout rebuilt; the four return flows only, else
    // CartTypeNotIntegrated ("Cart type <name> not integrated yet !") and nothing is published.
    void changeCart(const CartModel &cart, CartType cartType);
    // Ends the cart streams; no cart can be committed afterwards.
    void dispose();

    // Lines (every refusal is a toast and publishes nothing).
    void addToCart(const CartItemModel &item, CartType cartType, bool quantityOverRight = false);
    void addToCartV2(const CartItemModel &item, CartType cartType, bool isSerialised);
    void removeFromCart(const CartItemModel &item, CartType cartType, bool quantityOverRight = false);

    // Offers of the sales flows.
    ValueStreamView<std::optional<QList<OfferModel>>> activeOffersInStore() const
    {
        return m_activeOffersInStore.view();
    }
    ValueStreamView<QList<OfferModel>> selectedOffers() const { return m_selectedOffers.view(); }
    ValueStreamView<std::optional<QStringList>> appliedCouponCodes() const { return m_appliedCouponCodes.view(); }
    // In the order they were suppressed.
    const QStringList &suppressedOfferIds() const { return m_suppressedOfferIds; }

    // Loads the store's offers and runs the offer pass again on the sales carts. A failure is a toast and keeps the
    // previous offers.
    QCoro::Task<void> fetchOfferActiveOffers(QString storeId);
    QList<OfferModel> getActiveOffersInStore() const;
    QList<OfferModel> getAppliedOffers() const;
    void addAppliedOffer(const OfferModel &offer);
    void removeAppliedOfferById(const QString &offerId);
    void clearAppliedOffers();
    void removeAppliedOfferAndRecalculate(CartType cartType, const QString &offerId);
    void removeOfferDiscount(CartType cartType);
    void suppressOfferId(const QString &offerId);
    void suppressOfferIds(const QStringList &offerIds);
    void clearSuppressedOffers();
    // Absent until a code was accepted.
    std::optional<QStringList> getAppliedCouponCodes() const;
    // Accepts a coupon code for the current sale: upper-cased, once.
    void addAppliedCouponCode(const QString &code);
    static double sumAppliedOffersAmount(const CartModel &cart);
    // True when an offer is applied automatically: its one redemption mode is automatic.
    static bool isAuto(const OfferModel &offer);

    // ---- Payment entries, totals and balance, buyback and saleback rules ----

    // ---- Party and header changes, discount and fee entries, return rules, clearing ----

    OfferEngine &offerEngine() { return m_offerEngine; }
    const OfferEngine &offerEngine() const { return m_offerEngine; }
    // Where the session's selected customer is read from (none: only the cart's own customer counts).
    void setActiveCustomerSource(ActiveCustomerSource source) { m_activeCustomer = std::move(source); }

private:
    ValueStream<CartModel> &stream(CartType type);
    const ValueStream<CartModel> &stream(CartType type) const;

    // The flow's current cart, kept alive by the caller; throws StreamHasNoValue when there is none.
    std::shared_ptr<const CartModel> cartPointer(CartType type) const;

    static CartModel _getInitCartModel(InvoiceType type, const QString &staffId, const QString &storeId,
                                       const QString &terminalId);
    static bool _canGoForward(const CartItemModel &item, bool quantityOverRight);

    // The commit functions the controllers are handed.
    void _changeGuestSalesCart(CartModel cart, bool skipAutoOffer);
    void _changeGuestSalesReturnCart(CartModel cart);
    void _changeSalesCart(CartModel cart, bool skipAutoOffer = false);
    void _changeSalesReturnCart(CartModel cart);
    void _changeCustomerPurchaseCart(CartModel cart);
    void _changeCustomerPurchaseReturnCart(CartModel cart);
    void _changePurchaseCart(CartModel cart);
    void _changePurchaseReturnCart(CartModel cart);
    void _changeBuybackCart(CartModel cart);
    void _changeSalebackCart(CartModel cart);
    void _changeJobCart(CartModel cart);
    std::function<void(CartModel)> commitFor(CartType type);

    // The automatic-offer pass: the cart to publish for the flow, with the offers that now apply to it.
    CartModel _withAutoOffer(const CartModel &cart, CartType cartType);
    CartModel withManualOffers(const CartModel &cart, const QList<OfferModel> &selected);
    const CustomerModel *activeCustomer() const;

    ValueStream<CartModel> m_guestSalesCart;
    ValueStream<CartModel> m_guestSalesReturnCart;
    ValueStream<CartModel> m_salesCart;
    ValueStream<CartModel> m_jobCart;
    ValueStream<CartModel> m_purchaseCart;
    ValueStream<CartModel> m_salesReturnCart;
    ValueStream<CartModel> m_purchaseReturnCart;
    ValueStream<CartModel> m_customerPurchaseCart;
    ValueStream<CartModel> m_customerPurchaseReturnCart;
    ValueStream<CartModel> m_buybackCart;
    ValueStream<CartModel> m_salebackCart;
    ValueStream<std::optional<ProductModel>> m_productBuyInEnquire;
    ValueStream<std::optional<SalesModelAPI>> m_salesModelApiSalesReturnCart;
    ValueStream<std::optional<SalesModelAPI>> m_salesModelApiGuestSalesReturnCart;
    ValueStream<std::optional<QList<OfferModel>>> m_activeOffersInStore;
    ValueStream<QList<OfferModel>> m_selectedOffers{QList<OfferModel>{}};
    ValueStream<std::optional<QStringList>> m_appliedCouponCodes;
    QStringList m_suppressedOfferIds;
    QSet<QString> m_suppressedLookup;

    OfferEngine m_offerEngine;
    ActiveCustomerSource m_activeCustomer;
    // Lets a fetch that outlives the bloc see that it is gone.
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
};

} // namespace pos
