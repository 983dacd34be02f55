#pragma once

// The one owner of every live cart. Each of the eleven flows keeps its current cart on a stream; an operation reads
// the flow's cart, runs the rule its flow's row names (bloc/cart_flow.h) to build the next one and publishes it
// through the commit, which for the flows with automatic offers first runs the offer pass. Screens show a cart by
// listening to its stream.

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

#include <array>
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

    ValueStreamView<CartModel> guestSalesCart() const { return cartStream(CartType::guest_sales); }
    ValueStreamView<CartModel> guestSalesReturnCart() const { return cartStream(CartType::guest_sales_return); }
    ValueStreamView<CartModel> salesCart() const { return cartStream(CartType::sales); }
    ValueStreamView<CartModel> salesReturnCart() const { return cartStream(CartType::sales_return); }
    ValueStreamView<CartModel> customerPurchaseCart() const { return cartStream(CartType::customer_purchase); }
    ValueStreamView<CartModel> customerPurchaseReturnCart() const
    {
        return cartStream(CartType::customer_purchase_return);
    }
    ValueStreamView<CartModel> purchaseCart() const { return cartStream(CartType::purchase); }
    ValueStreamView<CartModel> purchaseReturnCart() const { return cartStream(CartType::purchase_return); }
    ValueStreamView<CartModel> buybackCart() const { return cartStream(CartType::buyback); }
    ValueStreamView<CartModel> salebackCart() const { return cartStream(CartType::saleback); }
    ValueStreamView<CartModel> jobCart() const { return cartStream(CartType::job); }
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

    // Publishes a cart its caller has changed through the flow's commit (the sales flows with the offer pass, unless
    // `skipAutoOffer`: a resumed walk-in cart keeps what it was paused with until the store's offers arrive).
    void commitCartUpdate(const CartModel &cart, CartType cartType, bool skipAutoOffer = false);
    // Shown when a change is refused to a cart whose posting's outcome is not known yet: such a cart stays as it
    // was posted, its lines, payments, party and notes, until the posting is answered.
    static QString cartFrozenText();
    // Publishes a return cart that a return checkout rebuilt; the four return flows only, else
    // CartTypeNotIntegrated ("Cart type <name> not integrated yet !") and nothing is published.
    void changeCart(const CartModel &cart, CartType cartType);
    // Ends the cart streams; no cart can be committed afterwards.
    void dispose();

    // Lines (every refusal is a toast and publishes nothing). addToCart tells whether the line went in.
    bool addToCart(const CartItemModel &item, CartType cartType, bool quantityOverRight = false);
    // What addToCart would refuse the line with, without a toast or a change; none when it would take it (an empty
    // text: refused without a word). Callers that must make something first (a batch on the backend) ask this.
    std::optional<QString> addToCartRefusal(const CartItemModel &item, CartType cartType,
                                            bool quantityOverRight = false) const;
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

    // Payment entries: one amount per payment-method name, kept in the order the names were first added. Add and
    // remove follow the flow's line rules and commit the flow's cart; amounts are stored as given.
    void addPaymentMethord(const CartModel &cart, CartType cartType, const QString &name, double amount);
    // "Selected payment not found" when the name has no entry; a job's deposits stay.
    void removePaymentMethord(const CartModel &cart, CartType cartType, const QString &name);
    // Empties the entries of the saleback cart (nothing is committed when there are none).
    void removeAllPaymentMethods(const CartModel &cart);
    // The entries' sum, unrounded; with `absolute` the sum of their magnitudes.
    static double getTotalOfAllPaymentMethods(const CartModel &cart, bool absolute = false);

    // Figures of a cart, computed afresh from the cart value on every call and never rounded (round with
    // getPriceWithStoreDecimal before comparing).
    static double getCartSubTotal(const CartModel &cart, CartType cartType);
    // Discount and fee totals of the flows that take entries (0 for the others).
    static double getCartTotalDiscount(const CartModel &cart, CartType cartType);
    static double getCartTotalFee(const CartModel &cart, CartType cartType);
    // What is still to pay on the cart; 0 for the flows that settle through their own rules (returns, saleback).
    static double calculateBalaceToPay(const CartModel &cart, CartType cartType);
    // What the customer pays to buy a pledge back: the lines' cost plus the regular commission. Throws
    // BuybackTermsMissing for a cart without its buyback invoice or terms.
    static double getCartFinalTotal(const CartModel &cart);

    // Figures of one line.
    static double getProductSellPrice(const CartItemModel &cartItemModel);
    static double getProductTotalSellPrice(const CartItemModel &line);
    static double getProductCostPriceBeforeTax(const CartItemModel &line);
    static double getProductVatAmount(const CartItemModel &line);
    static double getProductTotalVatAmount(const CartItemModel &line);
    static double getProductTotalCostPriceBeforeTax(const CartItemModel &line);
    // The VAT held in the lines' cost prices, and the lines' cost without it.
    static double getCartTotalVat(const CartModel &cart);
    static double getCartTotalBeforeTax(const CartModel &cart);

    // The amount rounded to the store's decimals, halves away from zero.
    static double getPriceWithStoreDecimal(double amount, const class StoreModel &store);
    // "£5.00", "£-5.00": the store's symbol and the amount to its decimals, without grouping.
    static QString getPriceWithCurrencySymbolAndFloatDigit(double amount, const StoreModel &store);
    // "£1,234.50": the same with comma grouping.
    static QString getPriceWithWesternNumberingCurrencySymbolFloatingDigit(double amount, const StoreModel &store);

    // A saleback cart that lacks what a buyback figure needs: its source invoice, a term the figure uses, or a
    // line's pledged purchase.
    class BuybackTermsMissing : public std::runtime_error
    {
    public:
        using std::runtime_error::runtime_error;
    };

    // The pledge a saleback cart buys back (the functions below throw BuybackTermsMissing where a figure needs what
    // the cart lacks). The latest expiry of the invoice's pledged lines, epoch ms (0 when it has none).
    static qint64 getBuybackExpireOnInMilliSec(const CartModel &cart);
    static BuybackStatus getBuybackStatus(const CartModel &cart);
    // Expiry and creation as dd/MM/yyyy.
    static QString getBuybackExpireOn(const CartModel &cart);
    static QString getBuybackCreationDate(const CartModel &cart);
    // "(07 days ago)"; empty on the day of creation.
    static QString getDaysAfterBuybackCreationTillNow(const CartModel &cart);
    // "(3 days from now)", "(5hr ago)" ...
    static QString getBuybackExpireOnInDays(const CartModel &cart);
    // The regular commission on the lines, or with `getExtensionCommission` the charge of one extension period.
    static double getBuybackCommission(const CartModel &cart, bool getExtensionCommission = false);
    // The extension commission owed now for every started period past the buyback duration.
    static double getExtensionCommission(const CartModel &cart);
    static double getCommissionPaidTillNow(const CartModel &cart);
    static double getDiscountAppliedTillNow(const CartModel &cart);
    static double getBuybackFeeToBeCollectedForCheckout(const CartModel &cart);
    // Whether one more unit of the pledged line may go into the saleback cart; refusals are toasts.
    static bool canReturnThisBuyback(const CartModel &cart, const PurchaseModel &line);

private:
    static bool _isBuybackExpired(qint64 expireOnMs);

public:
    // ---- Party and header changes, discount and fee entries, return rules, clearing ----

    // Party. The flow's cart is rebuilt for the party; a flow the operation does not serve is left alone. The
    // customer goes on sales, sales_return, customer_purchase, customer_purchase_return, buyback, saleback and job;
    // the supplier on purchase and purchase_return.
    void changeCustomerForCart(CartType cartType, const CustomerModel &customer);
    void changeSupplierForCart(CartType cartType, const SupplierModel &supplier);

    // A flow started from a posted document: an empty cart that works on the invoice, with the invoice's reference
    // and notes. The two sales returns publish the invoice on their source-invoice stream before the cart.
    void changeBuybackListForSalebackCart(const SalesModelAPI &invoice);
    QCoro::Task<void> changeSalesListForGuestSalesReturnCart(SalesModelAPI invoice);
    QCoro::Task<void> changeSalesListForCustomerSalesReturnCart(SalesModelAPI invoice);
    void changePurchaseListForPurchaseReturnCart(const SalesModelAPI &invoice);
    void changePurchaseListForCustomerPurchaseReturnCart(const SalesModelAPI &invoice);

    // Sets the notes (isNotes) or the reference on the given cart and commits that cart on the flow (all eleven;
    // the sales flows with the offer pass).
    void changeCartReferenceOrNotes(const QString &value, CartModel &cart, CartType cartType, bool isNotes);
    // Sets the location (isLocation) or the channel on the given cart; only guest_sales, sales and job commit it.
    void changeSalesLocationOrChannel(const QString &value, bool isLocation, CartModel &cart, CartType cartType);

    // The session's terminal and logged-in staff records, or null while the session has none.
    using SessionTerminalSource = std::function<const TerminalModel *()>;
    using SessionStaffSource = std::function<const StaffModel *()>;
    void setSessionRecordsSource(SessionTerminalSource terminal, SessionStaffSource staff);

    // The session lacks a record an operation needs.
    class SessionRecordsMissing : public std::runtime_error
    {
    public:
        using std::runtime_error::runtime_error;
    };
    // A job cart that cannot be sent: it names no job.
    class JobCartWithoutJob : public std::runtime_error
    {
    public:
        using std::runtime_error::runtime_error;
    };

    // The job checkout: the job's cart as the server holds it becomes the job cart, bound to the session's terminal
    // and staff member. Throws SessionRecordsMissing (nothing published) when the session lacks either.
    void updateJobCartWithAPIcart(const CartModel &cart);
    // Sends the job cart to the server and takes the server's answer as the job cart; a refusal or an unreadable
    // answer is the toast "Failed to sync cart to server" and keeps the local cart. Throws JobCartWithoutJob before
    // sending anything, and passes request errors on. An answer overtaken by a later sync is dropped.
    QCoro::Task<void> updateLocalCartWithServerCart();

    // Discount and fee entries. A new entry replaces every entry of its kind and goes last; guest_sales, sales and
    // job always confirm with a toast, the two sales returns when showToast is set, saleback never. The purchase
    // side flows are left alone.
    void addDiscountFee(const CartModel &cart, CartType cartType, const FeeOrDiscountModel &entry,
                        bool showToast = true);
    // Take every discount (or fee) entry off the flow's current cart: guest_sales, guest_sales_return, sales,
    // sales_return and job; no toast.
    void removeAllDiscount(CartType cartType);
    void removeAllFee(CartType cartType);
    // Whether the discount fits the cart: not above what the cart comes to before it (subtotal less the products'
    // own discounts and the applied offers), so a total never goes below zero. A fee always fits.
    static bool canAddDiscount(const CartModel &cart, CartType cartType, const FeeOrDiscountModel &entry);
    // The part of the cart's discount that falls on the line, by its share of the subtotal (0 with a 0 subtotal).
    static double getDiscountBasedOnCartItemPriceWeightage(const CartItemModel &line, const CartModel &cart,
                                                           CartType cartType);
    // The products' own discounts of a sales or walk-in sales cart, as one sum.
    static double calculateProductDiscount(const CartModel &cart);

    // Return rules. The document a return flow returns, as its row says where it is held; none for other flows.
    std::optional<SalesModelAPI> sourceInvoice(CartType cartType) const;
    // The purchase returns' source invoice travels in the cart.
    std::optional<SalesModelAPI> getSalesModelApiPurchaseReturnCart() const;
    std::optional<SalesModelAPI> getSalesModelApiCustomerPurchaseReturnCart() const;
    // Whether one more unit of the sold (purchased) line may go into the return cart; refusals are error toasts.
    static bool canReturnThisSales(const CartModel &cart, const SaleModel &line);
    static bool canReturnThisPurchase(const CartModel &cart, const PurchaseModel &line);
    // Whether the return reason for the line is still to be asked for.
    static bool collectSalesReturnNote(const CartModel &cart, const SaleModel &line);
    static bool collectPurchaseReturnNote(const CartModel &cart, const PurchaseModel &line);
    // Why a sales-return cart is not ready for checkout, or none (none for other flows too).
    static std::optional<QString> validateSalesReturnCart(const CartModel &cart, CartType cartType);
    // The value of the exchange lines of a sales-return cart (0 for other flows).
    static double getCartExchangeTotal(const CartModel &cart, CartType cartType);
    static bool cartHasReturnItems(const CartModel &cart, CartType cartType);
    // The discount the returned sale carries over onto the whole return cart, and onto one line, read against the
    // flow's source invoice (0 without one, and where the sale's value before adjustments is 0).
    double getTotalSalesReturnDiscountUsingSalesModelAPI(const CartModel &cart) const;
    double getTotalGuestSalesReturnDiscountUsingSalesModelAPI(const CartModel &cart) const;
    double getSalesReturnSingleCartItemDiscountUsingSalesModelAPI(const CartItemModel &line) const;
    double getGuestSalesReturnSingleCartItemDiscountUsingSalesModelAPI(const CartItemModel &line) const;
    // What settles a sales return: positive is owed to the customer, negative collected (the subtotal for other
    // flows).
    double getSalesReturnNetAmount(const CartModel &cart, CartType cartType) const;
    // |net amount| less the magnitudes of the payment entries (0 for a flow that is no sales return).
    double calculateBalanceToPayForSalesReturn(const CartModel &cart, CartType cartType) const;
    double calculateBalanceToPayOnlyForSalesReturn(const CartModel &cart) const;
    double calculateBalanceToPayOnlyForGuestSalesReturn(const CartModel &cart) const;

    // Clearing any flow by its row: a fresh cart that drops the party, or (the flows that have one) the
    // party-keeping clear. The named clears below are these for one flow each.
    void clearCartDroppingParty(CartType cartType, const StaffModel &staff, const class StoreModel &store,
                                const TerminalModel &terminal);
    void clearCartKeepingParty(CartType cartType, const CartModel &cart, const StaffModel &staff,
                               const StoreModel &store, const TerminalModel &terminal);

    // Clearing. The party-dropping clears give the flow a fresh cart for the staff member, store and terminal; the
    // party-keeping ones keep the party and a few header fields of the given cart. The sales flows also reset their
    // offer state.
    void clearGuestSalesCart(const StaffModel &staff, const class StoreModel &store, const TerminalModel &terminal);
    void clearGuestSalesReturnCart(const StaffModel &staff, const StoreModel &store, const TerminalModel &terminal);
    void clearSalesCartWithCustomerDrop(const StaffModel &staff, const StoreModel &store,
                                        const TerminalModel &terminal);
    void clearSalesCartWithoutCustomerDrop(const CartModel &cart, const StaffModel &staff, const StoreModel &store,
                                           const TerminalModel &terminal);
    void clearSalesReturnCartWithCustomerDrop(const StaffModel &staff, const StoreModel &store,
                                              const TerminalModel &terminal);
    void clearSalesReturnCartWithoutCustomerDrop(const CartModel &cart, const StaffModel &staff,
                                                 const StoreModel &store, const TerminalModel &terminal);
    void clearPurchaseCartWithCustomerDrop(const StaffModel &staff, const StoreModel &store,
                                           const TerminalModel &terminal);
    void clearPurchaseCartWithoutCustomerDrop(const CartModel &cart, const StaffModel &staff, const StoreModel &store,
                                              const TerminalModel &terminal);
    void clearCustomerPurchaseReturnCartWithCustomerDrop(const StaffModel &staff, const StoreModel &store,
                                                         const TerminalModel &terminal);
    void clearCustomerPurchaseReturnCartWithoutCustomerDrop(const CartModel &cart, const StaffModel &staff,
                                                            const StoreModel &store, const TerminalModel &terminal);
    void clearPurchaseCartWithSupplierDrop(const StaffModel &staff, const StoreModel &store,
                                           const TerminalModel &terminal);
    void clearPurchaseCartWithoutSupplierDrop(const CartModel &cart, const StaffModel &staff, const StoreModel &store,
                                              const TerminalModel &terminal);
    void clearPurchaseReturnCartWithSupplierDrop(const StaffModel &staff, const StoreModel &store,
                                                 const TerminalModel &terminal);
    void clearPurchaseReturnCartWithoutSupplierDrop(const CartModel &cart, const StaffModel &staff,
                                                    const StoreModel &store, const TerminalModel &terminal);
    void clearBuybackCartWithCustomerDrop(const StaffModel &staff, const StoreModel &store,
                                          const TerminalModel &terminal);
    void clearBuybackCartWithoutCustomerDrop(const CartModel &cart, const StaffModel &staff, const StoreModel &store,
                                             const TerminalModel &terminal);
    // The saleback cart as the carts' set-up makes it: no pledge, no lines, no customer.
    void clearSalebackCartWithCustomerDrop(const StaffModel &staff, const StoreModel &store,
                                           const TerminalModel &terminal);
    void clearSalebackCartWithoutCustomerDrop(const CartModel &cart, const StaffModel &staff, const StoreModel &store,
                                              const TerminalModel &terminal);
    void clearJobCartWithCustomerDrop(const StaffModel &staff, const StoreModel &store, const TerminalModel &terminal);
    void clearJobCartWithoutCustomerDrop(const CartModel &cart, const StaffModel &staff, const StoreModel &store,
                                         const TerminalModel &terminal);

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

    // The flow's commit, which the line, entry, party and clear operations hand their next cart to: the flows with
    // automatic offers run the offer pass first, unless `skipAutoOffer`.
    void commit(CartType type, CartModel cart, bool skipAutoOffer = false);
    std::function<void(CartModel)> commitFor(CartType type);

    // The automatic-offer pass: the cart to publish for the flow, with the offers that now apply to it.
    CartModel _withAutoOffer(const CartModel &cart, CartType cartType);
    CartModel withManualOffers(const CartModel &cart, const QList<OfferModel> &selected);
    const CustomerModel *activeCustomer() const;

    // The live carts, by CartType.
    std::array<ValueStream<CartModel>, enumCount<CartType>()> m_carts;
    ValueStream<std::optional<ProductModel>> m_productBuyInEnquire;
    ValueStream<std::optional<SalesModelAPI>> m_salesModelApiSalesReturnCart;
    ValueStream<std::optional<SalesModelAPI>> m_salesModelApiGuestSalesReturnCart;
    ValueStream<std::optional<QList<OfferModel>>> m_activeOffersInStore;
    ValueStream<QList<OfferModel>> m_selectedOffers{QList<OfferModel>{}};
    ValueStream<std::optional<QStringList>> m_appliedCouponCodes;
    QStringList m_suppressedOfferIds;
    QSet<QString> m_suppressedLookup;

    OfferEngine m_offerEngine;
    // The cart the automatic-offer pass last read and its reading: the next pass reads again only the lines that
    // changed since.
    struct AutoOfferReading
    {
        CartType type;
        CartModel cart;
        OfferCart offerCart;
    };
    std::optional<AutoOfferReading> m_lastAutoOfferReading;
    ActiveCustomerSource m_activeCustomer;
    // Lets a fetch that outlives the bloc see that it is gone.
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);

    // Party, discounts, returns and clearing.
    SessionTerminalSource m_sessionTerminal;
    SessionStaffSource m_sessionStaff;
    // Numbers the job-cart syncs, so that an answer a later sync has overtaken is dropped.
    quint64 m_jobSyncSequence = 0;
    // The source invoice of a sales-return flow, none when it cannot be read.
    std::optional<SalesModelAPI> _getSalesModelApiFromSharedPref() const;
    std::optional<SalesModelAPI> _getGuestSalesModelApiFromSharedPref() const;
    // The returned sale's discount carried onto the whole return cart of a sales-return flow.
    double carriedReturnDiscount(const CartModel &cart, CartType cartType) const;
};

} // namespace pos
