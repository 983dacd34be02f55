/*
 * Works out what a saleback payment owes and posts its four kinds: checkout, commission, extension
 * and advance. The balance, the change and the discount check all start from salebackCharge. The
 * postings are coroutines that share one path: check the input and session, switch loading on,
 * post, then put the live cart in order before telling the screen's bloc. Each works on its own
 * copy of the cart, so what is posted and published stays the same while the live cart moves on.
 */
#include "screen/buyback_sales/payments/pay.h"

#include "bloc/cart_bloc.h"
#include "bloc/cart_bloc_checkout.h"
#include "model/json.h"
#include "provider/authentication.h"
#include "screen/buyback_sales/payments/payment_bloc.h"
#include "util/api/api_core.h"
#include "util/api/checkout_api.h"
#include "util/api/posting.h"
#include "util/api/refusal_text.h"
#include "util/helper.h"
#include "util/money.h"
#include "util/toast.h"

#include <QLoggingCategory>

#include <algorithm>
#include <cmath>

Q_LOGGING_CATEGORY(lcSalebackPay, "pos.saleback.pay")

namespace pos {

std::optional<double> salebackCharge(const CartModel &cart, SaleBackPaymentType mode, const StoreModel &store)
{
    try {
        double charge = 0;
        switch (mode) {
        case SaleBackPaymentType::advance:
            // Returns before the cart's terms are read, so an advance has a charge of 0 even for a
            // cart without a pledge.
            return 0.0;
        case SaleBackPaymentType::extend:
            charge = CartBloc::getBuybackCommission(cart, true);
            break;
        case SaleBackPaymentType::settleCommition:
            charge = CartBloc::getBuybackFeeToBeCollectedForCheckout(cart);
            break;
        case SaleBackPaymentType::checkout:
            charge = CartBloc::getCartFinalTotal(cart);
            break;
        }
        // Comparisons with NaN are false, so such a charge would slip through a test like "due >
        // 0"; it counts as no charge instead.
        if (!std::isfinite(charge))
            return std::nullopt;
        return CartBloc::getPriceWithStoreDecimal(charge, store);
    } catch (const CartBloc::BuybackTermsMissing &) {
        // A cart without its pledge (just emptied after a checkout): nothing to charge yet.
        return std::nullopt;
    }
}

double salebackTypedAmount(const QString &text, const StoreModel &store)
{
    const double value = convertToNum(text).toDouble();
    return std::isfinite(value) ? CartBloc::getPriceWithStoreDecimal(value, store) : 0.0;
}

std::optional<double> salebackBalance(const CartModel &cart, SaleBackPaymentType mode, const QString &discountText,
                                      const QString &feeText, const StoreModel &store)
{
    const std::optional<double> charge = salebackCharge(cart, mode, store);
    if (!charge)
        return std::nullopt;
    // A charge of 100 with 60 paid, a discount of 10 and a fee of 5 leaves 35. With 120 paid the
    // result is -25: an overpayment shows as a negative balance here, while salebackChange gives
    // it as a positive amount.
    const double balance = *charge - CartBloc::getTotalOfAllPaymentMethods(cart) -
                           salebackTypedAmount(discountText, store) + salebackTypedAmount(feeText, store);
    return CartBloc::getPriceWithStoreDecimal(balance, store);
}

std::optional<double> salebackChange(const CartModel &cart, SaleBackPaymentType mode, const QString &discountText,
                                     const QString &feeText, const StoreModel &store)
{
    const std::optional<double> charge = salebackCharge(cart, mode, store);
    if (!charge)
        return std::nullopt;
    // The floor of 0 keeps an oversized discount out of the change. With a charge of 50, a fee of
    // 5 and a discount of 60 the sum is -5, so due is 0 and a payment of 20 gives 20 back, not 25.
    const double due =
        std::max(0.0, *charge + salebackTypedAmount(feeText, store) - salebackTypedAmount(discountText, store));
    return CartBloc::getPriceWithStoreDecimal(std::max(0.0, CartBloc::getTotalOfAllPaymentMethods(cart) - due), store);
}

std::optional<QString> salebackDiscountRefusal(const CartModel &cart, SaleBackPaymentType mode,
                                               const QString &discountText, const QString &feeText,
                                               const StoreModel &store)
{
    // An advance has a charge of 0, so without this exit a discount above the fee would be
    // refused.
    if (mode == SaleBackPaymentType::advance)
        return std::nullopt;
    const std::optional<double> charge = salebackCharge(cart, mode, store);
    const double discount = salebackTypedAmount(discountText, store);
    // A charge below 0 (more commission paid so far than accrued) leaves no room for a discount, yet no discount
    // at all is never above it.
    const double ceiling = std::max(0.0, charge.value_or(0) + salebackTypedAmount(feeText, store));
    // A charge of 100 and a fee of 5 accept a discount up to and including 105. A charge of -3
    // without a fee gives a ceiling of 0, and an absent charge is treated as 0.
    if (discount > CartBloc::getPriceWithStoreDecimal(ceiling, store))
        return QStringLiteral("Discount cannot be more than ") +
               CartBloc::getPriceWithCurrencySymbolAndFloatDigit(ceiling, store);
    return std::nullopt;
}

QString plainAmountText(double amount, int decimals)
{
    // At least one decimal is asked for, so the text has a decimal point and the loop below can't
    // eat the zeros of a whole number. 12.50 is cut to 12.5, 12.00 to 12.0, and 100 stays 100.0.
    QString text = moneyText(amount, std::max(1, moneyDecimals(decimals)));
    while (text.endsWith(QLatin1Char('0')) && !text.endsWith(QLatin1String(".0")))
        text.chop(1);
    return text;
}

// Named outside the unnamed namespace: a coroutine's frame holds one (util/logging.h says why).
struct SalebackPaySession
{
    // Held as copies, so a posting goes on with the store, staff member and terminal it started
    // with even if the session changes during the wait.
    StoreModel store;
    StaffModel staff;
    TerminalModel terminal;
};

namespace {

// The store, staff member and terminal a posting names; none (with the toast) when the session lacks one.
std::optional<SalebackPaySession> sessionParts(const AuthenticationProvider *session)
{
    if (!session || !session->store() || !session->staff() || !session->terminal()) {
        toast(QStringLiteral("No store, terminal or staff member is set for this terminal"));
        return std::nullopt;
    }
    return SalebackPaySession{*session->store(), *session->staff(), *session->terminal()};
}

// Shows its own toast when there is no invoice, as sessionParts does for the session, so a caller
// that gets none only has to return.
std::optional<int> pledgeNumber(const CartModel &cart)
{
    if (!cart.invoice) {
        toast(QStringLiteral("The saleback cart holds no buyback invoice"));
        return std::nullopt;
    }
    return cart.invoice->invoice.number;
}

// Without `all` only the amount being paid is cleared. payAdvance asks for that, because it posts
// neither discount nor fee; the other postings also clear those two and move the input back to the
// amount field.
void resetTexts(SaleBackPaymentBloc *bloc, bool all)
{
    bloc->updateAmountPaying(QString());
    if (!all)
        return;
    bloc->updateDiscount(QString());
    bloc->updateFee(QString());
    bloc->changeInputTextType(InputTextType::amountPaying);
}

// The cart goes out before the saved document, so whoever reacts to the document already finds the
// cart that belongs to it.
void publishSuccess(SaleBackPaymentBloc *bloc, const CartModel &cart, const SalesModelAPI &saved)
{
    bloc->updateLoading(false);
    bloc->changeCartModel(cart);
    bloc->changeSalesModelAPI(saved);
}

// Publishing empty values wipes the outcome of an earlier posting. The toast stands outside the
// bloc test, so the failure is shown even when the screen has gone.
void publishFailure(SaleBackPaymentBloc *bloc, bool allTexts, const QString &message)
{
    if (bloc) {
        bloc->updateLoading(false);
        bloc->changeCartModel(std::nullopt);
        bloc->changeSalesModelAPI(std::nullopt);
        resetTexts(bloc, allTexts);
    }
    toast(message);
}

// The backend's reason for a refusal, or a plain text where its reply gave none: never "null".
QString refusal(const ApiResponse &response)
{
    return api::refusalText(response, api::genericFailureMessage());
}

QString errorText(const std::exception &error)
{
    return QString::fromStdString(error.what());
}

} // namespace

QCoro::Task<void> SalebackPay::checkout(AuthenticationProvider *sessionObject, CartBloc *cartBloc, CartModel cart,
                                        QPointer<SaleBackPaymentBloc> bloc)
{
    // The session object may be destroyed during the wait; this pointer then turns null, which the
    // raw one can't show.
    QPointer<AuthenticationProvider> session(sessionObject);
    // The cart a checkout emptied stays on the screen: a saleback without lines is never posted.
    if (cart.items.isEmpty()) {
        toast(QStringLiteral("Please add item to the cart"));
        co_return;
    }
    const std::optional<SalebackPaySession> parts = sessionParts(session);
    if (!parts)
        co_return;
    if (bloc)
        bloc->updateLoading(true);
    // Taken before the wait, because the raw cartBloc can't tell afterwards whether its object
    // still exists. Each later use of cartBloc has to test this first.
    const std::weak_ptr<const void> cartBlocAlive = cartBlocLifetime(cartBloc);
    try {
        // The identity is made from the cart, the cart type and a word for the kind of posting;
        // that word differs in each of the four methods, which keeps a checkout apart from, say,
        // an advance on the same cart. The lambda refers to the cart in this coroutine's frame,
        // which lasts until the posting has been awaited.
        QCoro::Task<ApiResponse> posting = api::postExactlyOnce(
            api::cartPostingIdentity(cart, enumName(CartType::saleback), QStringLiteral("saleback")),
            [&cart] { return api::postBuyBackSaleV2(cart); }, [] { toast(api::answerLostText()); });
        const ApiResponse response = co_await std::move(posting);
        if (!response.isSuccess()) {
            // A refusal leaves the cart's lines and payments alone; only the bloc's outcome and
            // texts are reset, so the cashier can try again.
            publishFailure(bloc, true, refusal(response));
            co_return;
        }
        // Bought back: the cart goes now, with the session the post was made for, whatever comes next (a log-out
        // before the dialog, the screen gone), so the pledge can't be bought back a second time.
        if (!cartBlocAlive.expired())
            cartBloc->clearSalebackCartWithCustomerDrop(parts->staff, parts->store, parts->terminal);
        // Read only after the cart has been cleared: if this throws, the failure path runs but the
        // accepted saleback is already out of the cart.
        const SalesModelAPI saved = SalesModelAPI::fromValue(response.data);
        toast(QStringLiteral("Saleback completed successfully"), 3, true);
        // A bloc can still exist after dispose has closed its streams. Publishing would then reach
        // nobody, so that case is handled like a bloc that has gone.
        if (bloc && !bloc->isDisposed()) {
            publishSuccess(bloc, cart, saved);
            resetTexts(bloc, true);
            co_return;
        }
        // No dialog will end the saleback: the customer goes here.
        if (session)
            co_await session->clearUsers();
    } catch (const std::exception &error) {
        publishFailure(bloc, true, errorText(error));
    }
}

namespace {

// A payment the backend took is taken off the cart at once, so that the same payment can't be posted again.
void takePaymentsOff(CartBloc *cartBloc, const std::weak_ptr<const void> &cartBlocAlive)
{
    // Starts from the cart as it is now, not from the posted copy, so an older state of the cart
    // isn't handed back. Does nothing when the owner has gone or holds no saleback cart.
    if (cartBloc && !cartBlocAlive.expired() && cartBloc->salebackCart().hasValue())
        cartBloc->removeAllPaymentMethods(cartBloc->currentCart(CartType::saleback));
}

} // namespace

QCoro::Task<void> SalebackPay::settleCommition(AuthenticationProvider *sessionObject, CartBloc *cartBloc,
                                               CartModel cart, double discount, double fee,
                                               QPointer<SaleBackPaymentBloc> bloc)
{
    QPointer<AuthenticationProvider> session(sessionObject);
    const std::optional<SalebackPaySession> parts = sessionParts(session);
    if (!parts)
        co_return;
    const std::optional<double> charge = salebackCharge(cart, SaleBackPaymentType::settleCommition, parts->store);
    // Looked up before the charge is tested, so a cart without an invoice still gets its toast
    // instead of a silent return.
    const std::optional<int> number = pledgeNumber(cart);
    if (!charge || !number)
        co_return;
    // A charge of 80 with 50 paid, a discount of 10 and a fee of 5 leaves 25, and the posting is
    // refused with that amount. With 75 paid it is 0 and goes through, as does an overpayment.
    // Rounding comes before the test, so a tiny floating-point remainder doesn't count as money
    // owed.
    const double due = CartBloc::getPriceWithStoreDecimal(
        *charge - CartBloc::getTotalOfAllPaymentMethods(cart) - discount + fee, parts->store);
    if (due > 0) {
        toast(QStringLiteral("Please collect balance amount of ") + plainAmountText(due, parts->store.decimal));
        co_return;
    }
    if (bloc)
        bloc->updateLoading(true);
    const std::weak_ptr<const void> cartBlocAlive = cartBlocLifetime(cartBloc);
    try {
        QCoro::Task<ApiResponse> posting = api::postExactlyOnce(
            api::cartPostingIdentity(cart, enumName(CartType::saleback), QStringLiteral("buybackCommission")),
            [&] {
                return api::postBuyBackCommision(cart, *number, cart.paymentMethods, parts->staff.id, parts->store.id,
                                                 parts->terminal.id, discount, fee);
            },
            [] { toast(api::answerLostText()); });
        const ApiResponse response = co_await std::move(posting);
        if (!response.isSuccess()) {
            publishFailure(bloc, true, refusal(response));
            co_return;
        }
        // Comes before the reply is read, so the payments are off the cart even if reading it
        // throws.
        takePaymentsOff(cartBloc, cartBlocAlive);
        const SalesModelAPI saved = SalesModelAPI::fromValue(response.data);
        toast(QStringLiteral("Buyback commission settled successfully"), 3, true);
        // Needs no isDisposed test, as checkout does: a closed stream just ignores the values, and
        // nothing else here depends on a dialog.
        if (bloc)
            publishSuccess(bloc, cart, saved);
        // The pledge's terms have changed: the cart works on the returned bundle from here on, without the payments
        // just posted.
        if (!cartBlocAlive.expired())
            cartBloc->changeBuybackListForSalebackCart(saved);
        // The first pass ran on the cart before it took over the returned bundle; this one covers
        // the cart as that change left it.
        takePaymentsOff(cartBloc, cartBlocAlive);
        if (bloc)
            resetTexts(bloc, true);
    } catch (const std::exception &error) {
        publishFailure(bloc, true, errorText(error));
    }
}

QCoro::Task<void> SalebackPay::extend(AuthenticationProvider *sessionObject, CartBloc *cartBloc, CartModel cart,
                                      double discount, double fee, QPointer<SaleBackPaymentBloc> bloc)
{
    QPointer<AuthenticationProvider> session(sessionObject);
    // Written as a negated "greater than", so a NaN total is refused along with zero and negative
    // ones.
    if (!(CartBloc::getTotalOfAllPaymentMethods(cart) > 0)) {
        toast(QStringLiteral("Please add an amount"));
        co_return;
    }
    const std::optional<SalebackPaySession> parts = sessionParts(session);
    // The pledge number is asked for only when the session is complete, so the user sees one toast
    // at most.
    const std::optional<int> number = parts ? pledgeNumber(cart) : std::nullopt;
    if (!parts || !number)
        co_return;
    if (bloc)
        bloc->updateLoading(true);
    const std::weak_ptr<const void> cartBlocAlive = cartBlocLifetime(cartBloc);
    try {
        // The lambdas refer to parts and number, which the check above has shown to be present and
        // which stay in this frame until the reply is in.
        QCoro::Task<ApiResponse> posting = api::postExactlyOnce(
            api::cartPostingIdentity(cart, enumName(CartType::saleback), QStringLiteral("buybackExtension")),
            [&] {
                return api::postExtendBuyBackV2(cart, *number, cart.paymentMethods, parts->staff.id, parts->store.id,
                                                parts->terminal.id, discount, fee);
            },
            [] { toast(api::answerLostText()); });
        const ApiResponse response = co_await std::move(posting);
        if (!response.isSuccess()) {
            publishFailure(bloc, true, refusal(response));
            co_return;
        }
        takePaymentsOff(cartBloc, cartBlocAlive);
        const SalesModelAPI saved = SalesModelAPI::fromValue(response.data);
        toast(QStringLiteral("Buyback extended successfully"), 3, true);
        if (bloc) {
            // The published cart is the posted copy, which still carries the payments just taken
            // off the live cart, so the outcome shows what was paid.
            publishSuccess(bloc, cart, saved);
            resetTexts(bloc, true);
        }
    } catch (const std::exception &error) {
        publishFailure(bloc, true, errorText(error));
    }
}

// Follows the same steps as extend, but posts no discount or fee and passes on only the store's
// id, although a staff member and a terminal must be set as well.
QCoro::Task<void> SalebackPay::payAdvance(AuthenticationProvider *sessionObject, CartBloc *cartBloc, CartModel cart,
                                          QPointer<SaleBackPaymentBloc> bloc)
{
    QPointer<AuthenticationProvider> session(sessionObject);
    if (!(CartBloc::getTotalOfAllPaymentMethods(cart) > 0)) {
        toast(QStringLiteral("Please add an amount"));
        co_return;
    }
    const std::optional<SalebackPaySession> parts = sessionParts(session);
    const std::optional<int> number = parts ? pledgeNumber(cart) : std::nullopt;
    if (!parts || !number)
        co_return;
    if (bloc)
        bloc->updateLoading(true);
    const std::weak_ptr<const void> cartBlocAlive = cartBlocLifetime(cartBloc);
    try {
        QCoro::Task<ApiResponse> posting = api::postExactlyOnce(
            api::cartPostingIdentity(cart, enumName(CartType::saleback), QStringLiteral("buybackAdvance")),
            [&] { return api::postBuyBackCollectAdvance(cart, *number, parts->store.id); },
            [] { toast(api::answerLostText()); });
        const ApiResponse response = co_await std::move(posting);
        if (!response.isSuccess()) {
            // False keeps the typed discount and fee, which played no part in this posting; the
            // success path below does the same.
            publishFailure(bloc, false, refusal(response));
            co_return;
        }
        takePaymentsOff(cartBloc, cartBlocAlive);
        const SalesModelAPI saved = SalesModelAPI::fromValue(response.data);
        toast(QStringLiteral("Advance payment collected successfully"), 3, true);
        if (bloc) {
            publishSuccess(bloc, cart, saved);
            resetTexts(bloc, false);
        }
    } catch (const std::exception &error) {
        publishFailure(bloc, false, errorText(error));
    }
}

} // namespace pos
