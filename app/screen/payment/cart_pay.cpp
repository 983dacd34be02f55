#include "screen/payment/cart_pay.h"

#include "bloc/cart_bloc.h"
#include "bloc/cart_bloc_checkout.h"
#include "bloc/cart_flow.h"
#include "model/json.h"
#include "model/json_read.h"
#include "model/product/offer.h"
#include "model/store.h"
#include "platform/platform_helpers.h"
#include "provider/authentication.h"
#include "screen/payment/cart_payment_bloc.h"
#include "screen/payment/payment_entry.h"
#include "util/api/api_core.h"
#include "util/api/checkout_api.h"
#include "util/api/invoice_api.h"
#include "util/api/posting.h"
#include "util/api/refusal_text.h"
#include "util/clock.h"
#include "util/money.h"
#include "util/string_extensions.h"
#include "util/toast.h"

#include <QLoggingCategory>
#include <QPointer>
#include <QSet>

#include "util/logging.h"
#include <cmath>
#include <exception>

namespace pos {

Q_LOGGING_CATEGORY(lcCartPay, "pos.payment.checkout")

namespace {

using LeftToPay = CartFlow::LeftToPay;
using CheckoutFlow = CartFlow::Checkout;

// The flow's checkout as its row gives it; none where the flow pays elsewhere (saleback).
const CheckoutFlow *checkoutFlow(CartType cartType)
{
    const CartFlow::Checkout &checkout = cartFlow(cartType).checkout;
    return checkout.post ? &checkout : nullptr;
}

bool containsBankDirect(const QString &name)
{
    return name.contains(QLatin1String("bank direct"), Qt::CaseInsensitive);
}

// The flow's balance at the store's decimals: above zero is still to pay.
double balanceToPay(const CartBloc &cartBloc, const CartModel &cart, CartType cartType, const StoreModel &store)
{
    const double balance = cartFlow(cartType).isSalesReturn()
                               ? cartBloc.calculateBalanceToPayForSalesReturn(cart, cartType)
                               : cartPaymentDue(cart, cartType);
    return roundMoney(balance, moneyDecimals(store.decimal));
}

// A refusal by the backend (a 4xx reply: stock changed, a serial already sold, a conflict) is the user's to read, not
// a fault of this system: it is shown and never filed as a crash report, whether or not it says why. A failure that
// carries the backend's own text is one too. What is left (a server fault, a status no call expects) is still filed.
bool isBackendRefusal(const ApiResponse &response)
{
    if (response.isSuccess())
        return false;
    return response.isRefusal() || (!response.message.isEmpty() && response.message != api::genericFailureMessage());
}

// The invoices this run's checkouts were answered with: each is some other cart's, never the one a lookup is for,
// however alike the two carts are (the same phone model, paid the same way, on a till whose clock is behind the
// backend's).
QSet<QString> &cartPayAnsweredInvoices()
{
    static QSet<QString> ids;
    return ids;
}

// Whether an invoice in the backend's list is this cart's, booked: made on the cart's till by its cashier for its
// party, after the cart was started, and paid as the cart is (each method by the same amount), which tells it from
// the till's sale before it when the two clocks differ.
bool isPostedFrom(const InvoiceModel &invoice, const CartModel &cart)
{
    if (invoice.terminal.value_or(QString()) != cart.terminal || invoice.createdOn < cart.createdOn ||
        cartPayAnsweredInvoices().contains(invoice.id))
        return false;
    if (!cart.staff.isEmpty() && invoice.staff.value_or(cart.staff) != cart.staff)
        return false;
    if (invoice.customer.value_or(QString()) != cart.customer.value_or(QString()) ||
        invoice.supplier.value_or(QString()) != cart.supplier.value_or(QString()))
        return false;
    const Json &paid = invoice.paymentMethods.get();
    if (!paid.is_object())
        return false;
    qsizetype methods = 0;
    for (const auto &[name, amount] : cart.paymentMethods) {
        if (amount.toDouble() == 0)
            continue;
        ++methods;
        const auto it = paid.find(name.toStdString());
        if (it == paid.end() || !it->is_number() || std::abs(it->get<double>() - amount.toDouble()) > 0.005)
            return false;
    }
    qsizetype paidMethods = 0;
    for (const auto &[name, amount] : paid.items())
        paidMethods += amount.is_number() && amount.get<double>() != 0 ? 1 : 0;
    return paidMethods == methods;
}

// Looks a cart's document up in the invoice list, for a backend that doesn't book by key: its refusal of a repeat
// (a serial "not available") may answer the first send, booked. The document is taken only when exactly one
// invoice of the window is this cart's; none, or two alike, leave the outcome open. Reads pages while the list
// goes on, a few at most: the window starts when the cart did.
QCoro::Task<std::optional<ApiResponse>> findPostedDocument(CartModel cart, CartType cartType, QString storeId)
{
    std::optional<InvoiceModel> match;
    int matches = 0;
    for (int page = 0; page < 5; ++page) {
        const ApiResponse list = co_await api::getInvoice(cart.createdOn, cartFlow(cartType).invoiceType(), page,
                                                          QString(), QString(), false, storeId, Clock::nowMs());
        if (!list.isSuccess())
            co_return std::nullopt;
        const Json &data = list.data.get();
        for (const InvoiceModel &invoice : read::recordList<InvoiceModel>(data, "invoices")) {
            if (isPostedFrom(invoice, cart)) {
                match = invoice;
                ++matches;
            }
        }
        if (read::required<int>(data, "page") == page)
            break;
    }
    if (matches != 1)
        co_return std::nullopt;
    const ApiResponse found = co_await api::getInvoiceByNumber(match->number, storeId);
    if (!found.isSuccess())
        co_return std::nullopt;
    co_return found;
}

// Posts the prepared cart and hands the answer on. The cart is emptied in the cart owner the moment the backend
// accepts it, before the answer is read or any dialog opens: whatever becomes of the screen, the dialog or the
// session afterwards, the same cart can't be posted again. `bloc` may go while the post is out.
QCoro::Task<void> postCheckout(const CartFlow &row, AuthenticationProvider *sessionObject, CartBloc *cartBloc,
                               CartModel cart, CartPaymentBloc *cartPaymentBloc)
{
    QPointer<CartPaymentBloc> bloc(cartPaymentBloc);
    QPointer<AuthenticationProvider> session(sessionObject);
    // The cart owner is no QObject: its lifetime token says whether it outlived the post.
    const std::weak_ptr<const void> cartBlocAlive = cartBlocLifetime(cartBloc);
    const CheckoutFlow &flow = row.checkout;
    const CartType cartType = row.type;
    // A disposed bloc belongs to a screen on its way out: nothing it would publish opens a dialog any more.
    auto shown = [&bloc] { return bloc && !bloc->isDisposed(); };
    if (bloc)
        bloc->updateLoading(true);
    bool accepted = false;
    try {
        // Sent once under the cart's key; a lost answer is resolved before anything else can post the cart.
        const QString identity = api::cartPostingIdentity(cart, enumName(cartType), QStringLiteral("checkout"));
        QCoro::Task<ApiResponse> posting = api::postExactlyOnce(
            identity, [&flow, &cart] { return flow.post(cart); },
            [bloc] {
                toast(api::answerLostText());
                if (bloc)
                    bloc->updateBusyNote(api::answerLostText());
            });
        ApiResponse response;
        std::optional<QString> refusedRepeat;
        try {
            response = co_await std::move(posting);
        } catch (const api::PostingOutcomeUnknown &unknown) {
            if (unknown.refusal().isEmpty())
                throw;
            refusedRepeat = unknown.refusal();
        }
        if (refusedRepeat) {
            // The invoice list holds the flows' documents, not the returns'.
            std::optional<ApiResponse> found;
            if (!cartFlow(cartType).isReturn() && session && session->store()) {
                posInfo(lcCartPay) << "A repeat of a sent cart was refused: looking its document up"
                                   << enumName(cartType);
                try {
                    QCoro::Task<std::optional<ApiResponse>> lookup =
                        findPostedDocument(cart, cartType, session->store()->id);
                    found = co_await std::move(lookup);
                } catch (const std::exception &error) {
                    // The list could not be had or read (the network still down): nothing was found, which the
                    // cashier is told as such, never as the lookup's own error.
                    posWarning(lcCartPay) << "The sent cart's document could not be looked up:" << error.what();
                }
            }
            if (!found) {
                // Told that it may have been recorded, the cashier checks the sales list; the cart is no longer held
                // as sent, or the same refusal would answer every Pay and nothing could ever be done with it.
                api::postingLetGo(identity);
                throw api::PostingOutcomeUnknown(*refusedRepeat);
            }
            api::postingFound(identity);
            response = *found;
        }
        if (cartBlocAlive.expired())
            cartBloc = nullptr;
        if (response.isSuccess()) {
            accepted = true;
            if (cartBloc) {
                emptyPostedCart(*cartBloc, cartType, session);
                if (flow.clearsOffers) {
                    cartBloc->clearAppliedOffers();
                    cartBloc->clearSuppressedOffers();
                }
            }
            toast(QString::fromUtf8(flow.success), 3, true);
            const SalesModelAPI bundle = SalesModelAPI::fromValue(response.data);
            if (!bundle.invoice.id.isEmpty())
                cartPayAnsweredInvoices().insert(bundle.invoice.id);
            if (shown()) {
                bloc->updateLoading(false);
                bloc->changeSalesModelAPI(bundle);
                bloc->updateText(QString());
            } else if (session) {
                // No dialog will drop the party: it goes now.
                posDebug(lcCartPay) << "Checkout answered after its screen had gone" << enumName(cartType);
                co_await session->clearUsers();
            }
            co_return;
        }
        if (bloc) {
            bloc->updateLoading(false);
            bloc->changeSalesModelAPI(std::nullopt);
            bloc->updateText(QString());
        }
        if (flow.sentryTag && !isBackendRefusal(response))
            reportMessageToSentry(response.message, QString::fromUtf8(flow.sentryTag));
        // A refusal without a result of its own says why in its message, or in a plain text: never "null".
        toast(api::refusalText(response, api::genericFailureMessage()));
        co_return;
    } catch (const std::exception &error) {
        if (bloc)
            bloc->updateLoading(false);
        // A posting whose outcome isn't known yet is the network's doing, and one of the same cart still out is a
        // second press: neither is a fault to report.
        if (flow.reportsExceptions && !dynamic_cast<const api::PostingOutcomeUnknown *>(&error) &&
            !dynamic_cast<const api::PostingInProgress *>(&error))
            reportErrorToSentry(error);
        toast(errorMessage(error));
        if (!accepted)
            co_return;
    }
    // The backend took the cart (emptied above) but its answer could not be read: no dialog, so the party goes here.
    if (bloc)
        bloc->updateText(QString());
    if (session)
        co_await session->clearUsers();
}

// The card confirmation's "Yes, Proceed": the checkout, unless the screen went meanwhile.
QCoro::Task<void> payIfStillShown(QPointer<AuthenticationProvider> session, CartBloc *cartBloc, CartModel cart,
                                  QPointer<CartPaymentBloc> bloc, CartType cartType, QPointer<QWidget> context)
{
    if (!session || !bloc)
        co_return;
    co_await CartPay::pay(session, cartBloc, std::move(cart), bloc, cartType, context);
}

} // namespace

double cartPaymentTotal(const CartModel &cart, CartType cartType)
{
    return getCartPaymentTotal(cart, cartType);
}

double cartPaymentDue(const CartModel &cart, CartType cartType)
{
    return CartBloc::calculateBalaceToPay(cart, cartType);
}

std::optional<QString> CartPay::bankDirectRefusal(const CartModel &cart, CartType cartType)
{
    if (!cartFlow(cartType).sells)
        return std::nullopt;
    bool paidByBankDirect = false;
    for (const auto &[name, amount] : cart.paymentMethods) {
        if (!(amount.toDouble() > 0) || !containsBankDirect(name))
            continue;
        paidByBankDirect = true;
        if (cartFlow(cartType).walkIn)
            return QStringLiteral("Please select a customer to enable direct bank payments !");
        if (cart.location == QLatin1String("inStore") && cart.channel == QLatin1String("direct"))
            return QStringLiteral("Bank direct is not available for processing in-store direct sales !");
        if (!cart.reference || cart.reference->isEmpty())
            return QStringLiteral("Reference is required for bank direct payment method !");
    }
    if (cart.location == QLatin1String("inStore") && cart.channel != QLatin1String("direct") &&
        cart.channel != QLatin1String("clearpay") && !paidByBankDirect) {
        return QStringLiteral("Bank Direct must be selected for all ") +
               convertCamelOrPascalToTitleCase(cart.location) + QLatin1Char(' ') +
               convertCamelOrPascalToTitleCase(cart.channel) + QStringLiteral(" payments !");
    }
    return std::nullopt;
}

QCoro::Task<void> CartPay::payAction(AuthenticationProvider *session, CartBloc *cartBloc, CartModel cart,
                                     CartPaymentBloc *cartPaymentBloc, CartType cartType, QWidget *context)
{
    // A press while a checkout is out asks nothing and sends nothing: the card confirmation would otherwise offer
    // the same cart again.
    if (_isPaymentInProgress(cartPaymentBloc))
        co_return;
    try {
        if (std::optional<QString> refusal = bankDirectRefusal(cart, cartType)) {
            toast(*refusal);
            co_return;
        }
        if (PaymentMethordChecker::containsCard(cart.paymentMethods)) {
            if (!session || !session->store())
                throw std::runtime_error("No store is set for this terminal");
            const StoreModel store = *session->store();
            const QString amount =
                store.currencySymbol +
                moneyText(std::abs(PaymentMethordChecker::getAllCardPaymentAmount(cart.paymentMethods)),
                          moneyDecimals(store.decimal));
            QPointer<AuthenticationProvider> guardSession(session);
            QPointer<CartPaymentBloc> guardBloc(cartPaymentBloc);
            QPointer<QWidget> guardContext(context);
            CardPaymentConfirmationAlertDailog::showOver(context, amount, [=] {
                return payIfStillShown(guardSession, cartBloc, cart, guardBloc, cartType, guardContext);
            });
            co_return;
        }
    } catch (const std::exception &error) {
        toast(errorMessage(error));
        co_return;
    }
    co_await pay(session, cartBloc, std::move(cart), cartPaymentBloc, cartType, context);
}

bool CartPay::_isPaymentInProgress(const CartPaymentBloc *cartPaymentBloc)
{
    if (cartPaymentBloc && cartPaymentBloc->isLoading()) {
        toast(QStringLiteral("A payment is already being processed. Please wait."));
        return true;
    }
    return false;
}

bool CartPay::_isCartEmpty(const CartModel &cart)
{
    // The screen stays after a checkout with the flow's new, empty cart: a document without lines is never posted.
    if (cart.items.isEmpty()) {
        toast(QStringLiteral("Please add item to the cart"));
        return true;
    }
    return false;
}

QCoro::Task<void> CartPay::pay(AuthenticationProvider *session, CartBloc *cartBloc, CartModel cart,
                               CartPaymentBloc *cartPaymentBloc, CartType cartType, QWidget *context)
{
    Q_UNUSED(context);
    if (_isPaymentInProgress(cartPaymentBloc))
        co_return;
    const CheckoutFlow *flow = checkoutFlow(cartType);
    if (!flow || !cartBloc)
        co_return;
    if (_isCartEmpty(cart))
        co_return;
    double balance = 0;
    StoreModel store;
    try {
        if (!session || !session->store())
            throw std::runtime_error("No store is set for this terminal");
        store = *session->store();
        balance = balanceToPay(*cartBloc, cart, cartType, store);
    } catch (const std::exception &error) {
        // A missing store is an exception of the checkout: the walk-in sale reports it as it does a failed post.
        if (flow->reportsExceptions)
            reportErrorToSentry(error);
        toast(errorMessage(error));
        co_return;
    }
    // A balance that is not a number cannot be settled: nothing is posted or reserved on it.
    if (!std::isfinite(balance)) {
        toast(QStringLiteral("Enter a valid amount"));
        co_return;
    }
    if (balance > 0) {
        const int decimals = moneyDecimals(store.decimal);
        switch (flow->leftToPay) {
        case LeftToPay::refuse:
            toast(QString::fromUtf8(flow->refusal));
            break;
        case LeftToPay::reserve:
            if (cartPaymentBloc)
                cartPaymentBloc->changeReserveCart(cart);
            break;
        case LeftToPay::collect:
            toast(QStringLiteral("Please collect balace amount of ") + moneyText(balance, decimals));
            break;
        case LeftToPay::settleReturn: {
            const double net = cartBloc->getSalesReturnNetAmount(cart, cartType);
            toast(QStringLiteral("Please ") + (net >= 0 ? QStringLiteral("return") : QStringLiteral("collect")) +
                  QStringLiteral(" balance amount of ") + store.currencySymbol + moneyText(balance, decimals));
            break;
        }
        }
        co_return;
    }
    if (cartType == CartType::sales) {
        co_await paySales(session, cartBloc, std::move(cart), cartPaymentBloc);
        co_return;
    }
    if (cartType == CartType::purchase) {
        co_await payPurchase(session, cartBloc, std::move(cart), cartPaymentBloc);
        co_return;
    }
    if (flow->prepareOffers)
        cart = prepareOffers(*cartBloc, cart);
    co_await postCheckout(cartFlow(cartType), session, cartBloc, std::move(cart), cartPaymentBloc);
}

QCoro::Task<void> CartPay::paySales(AuthenticationProvider *session, CartBloc *cartBloc, CartModel cart,
                                    CartPaymentBloc *cartPaymentBloc)
{
    if (_isPaymentInProgress(cartPaymentBloc) || !cartBloc || _isCartEmpty(cart))
        co_return;
    // The reserve dialog comes here with the cart as it was shown: it gets the same preparation, so a reserved
    // sale records its offers and coupons.
    cart = prepareOffers(*cartBloc, cart);
    co_await postCheckout(cartFlow(CartType::sales), session, cartBloc, std::move(cart), cartPaymentBloc);
}

QCoro::Task<void> CartPay::payPurchase(AuthenticationProvider *session, CartBloc *cartBloc, CartModel cart,
                                       CartPaymentBloc *cartPaymentBloc)
{
    if (_isPaymentInProgress(cartPaymentBloc) || !cartBloc || _isCartEmpty(cart))
        co_return;
    co_await postCheckout(cartFlow(CartType::purchase), session, cartBloc, std::move(cart), cartPaymentBloc);
}

CartModel CartPay::prepareOffers(const CartBloc &cartBloc, const CartModel &cart)
{
    CartModel prepared = _attachAppliedOfferMetaIfMissing(cartBloc, cart);
    prepared = _pruneNonAppliedOffers(prepared);
    prepared.couponCodes = _filterCouponCodesForCart(cartBloc, prepared);
    return prepared;
}

CartModel CartPay::_attachAppliedOfferMetaIfMissing(const CartBloc &cartBloc, const CartModel &cart)
{
    const QList<OfferModel> offers = cartBloc.getAppliedOffers();
    if (offers.isEmpty())
        return cart;
    try {
        QList<AppliedOfferModel> orderLevel;
        struct Spread
        {
            const OfferModel *offer;
            OfferAllocation allocation;
        };
        std::vector<Spread> spreads;
        // The session's customer, as the cart engine's own passes applied the offers with it: an offer for that
        // customer (or a points offer) must not fall out of the posted sale.
        const std::optional<CustomerModel> &customer = activeCustomer();
        for (const OfferModel &offer : offers) {
            const OfferEvaluation evaluation =
                cartBloc.offerEngine().evaluate(cart, offer, customer ? &*customer : nullptr);
            if (!evaluation.ok() || !(evaluation.amount() > 0))
                continue;
            const bool noTargets = !offer.target && (!offer.targetProducts || offer.targetProducts->isEmpty()) &&
                                   (!offer.targetCategories || offer.targetCategories->isEmpty());
            if (noTargets || (offer.target && offer.target->scope == TargetScope::order)) {
                AppliedOfferModel entry;
                entry.id = offer.id.value_or(QString());
                entry.title = offer.title;
                entry.type = enumName(offer.type);
                entry.amount = Number(evaluation.amount());
                orderLevel.append(entry);
                continue;
            }
            OfferAllocation allocation = cartBloc.offerEngine().allocatePerItem(cart, offer);
            if (!allocation.isEmpty())
                spreads.push_back({&offer, std::move(allocation)});
        }
        // Each line belongs to one offer: the last one in the applied order that spread an amount over it.
        QHash<QString, std::size_t> owner;
        for (std::size_t i = 0; i < spreads.size(); ++i) {
            for (const auto &[line, amount] : spreads[i].allocation)
                owner.insert(line, i);
        }
        QList<AppliedOfferModel> lineLevel;
        for (std::size_t i = 0; i < spreads.size(); ++i) {
            OrderedMap<QString, Number> perItem;
            double sum = 0;
            for (const auto &[line, amount] : spreads[i].allocation) {
                if (owner.value(line) != i || !(amount > 0))
                    continue;
                perItem.insert(line, Number(amount));
                sum += amount;
            }
            if (!(sum > 0))
                continue;
            AppliedOfferModel entry;
            entry.id = spreads[i].offer->id.value_or(QString());
            entry.title = spreads[i].offer->title;
            entry.type = enumName(spreads[i].offer->type);
            entry.amount = Number(sum);
            entry.perItem = perItem;
            lineLevel.append(entry);
        }
        CartModel next = cart;
        next.appliedOffers = lineLevel + orderLevel;
        next.couponCodes = cartBloc.getAppliedCouponCodes().value_or(QStringList());
        return next;
    } catch (const std::exception &error) {
        posDebug(lcCartPay) << "Offer details could not be attached:" << error.what();
        return cart;
    }
}

CartModel CartPay::_pruneNonAppliedOffers(const CartModel &cart)
{
    if (!cart.appliedOffers || cart.appliedOffers->isEmpty())
        return cart;
    QList<AppliedOfferModel> kept;
    for (const AppliedOfferModel &offer : *cart.appliedOffers) {
        if (!offer.perItem) {
            if (offer.amount.toDouble() > 0)
                kept.append(offer);
            continue;
        }
        OrderedMap<QString, Number> remaining;
        double sum = 0;
        for (const auto &[line, amount] : *offer.perItem) {
            if (!cart.items.contains(line) || !(amount.toDouble() > 0))
                continue;
            remaining.insert(line, amount);
            sum += amount.toDouble();
        }
        if (remaining.isEmpty() || !(sum > 0))
            continue;
        AppliedOfferModel entry;
        entry.id = offer.id;
        entry.title = offer.title;
        entry.type = offer.type;
        entry.couponCode = offer.couponCode;
        entry.amount = Number(sum);
        entry.perItem = remaining;
        kept.append(entry);
    }
    CartModel next = cart;
    next.appliedOffers = kept;
    return next;
}

QStringList CartPay::_filterCouponCodesForCart(const CartBloc &cartBloc, const CartModel &cart)
{
    const std::optional<QStringList> codes = cartBloc.getAppliedCouponCodes();
    const QList<OfferModel> offers = cartBloc.getAppliedOffers();
    if (!cart.appliedOffers || cart.appliedOffers->isEmpty() || !codes || codes->isEmpty() || offers.isEmpty())
        return {};
    QSet<QString> cartOfferIds;
    for (const AppliedOfferModel &offer : *cart.appliedOffers)
        cartOfferIds.insert(offer.id);
    QStringList chosen;
    for (const OfferModel &offer : offers) {
        if (!offer.id || !cartOfferIds.contains(*offer.id) || !offer.couponCodesData)
            continue;
        QSet<QString> offerCodes;
        for (const CouponCodeModel &coupon : *offer.couponCodesData)
            offerCodes.insert(coupon.code.toUpper());
        for (const QString &code : *codes) {
            if (offerCodes.contains(code.toUpper()) && !chosen.contains(code))
                chosen.append(code);
        }
    }
    return chosen;
}

} // namespace pos
