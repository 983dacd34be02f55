/*
 * Takes a paused cart back into a live sales, purchase or buyback flow. confirmResumeCart is the
 * full path: it checks that the type has a flow, reads the session, fetches a missing party
 * record, asks the server, and then hands over to resumeCart. That one clears the flow, sets the
 * session's party, commits the rebuilt cart and moves to the screen. The order matters, because
 * the server takes the cart off its paused list, so the local checks come first and the live cart
 * is cleared last.
 */
#include "screen/resume_cart/resume_cart.h"

#include "bloc/cart_bloc.h"
#include "model/json_read.h"
#include "platform/platform_helpers.h"
#include "provider/authentication.h"
#include "route/app_router.h"
#include "route/pages/customer_pages.h"
#include "route/route_paths.h"
#include "route/screen_context.h"
#include "util/api/checkout_api.h"
#include "util/api/customer_api.h"
#include "util/api/posting.h"
#include "util/toast.h"

#include <QDebug>

#include "model/json.h"

#include <stdexcept>

namespace pos {

namespace {

// An id that is present but empty counts as no id.
bool names(const std::optional<QString> &id)
{
    return id && !id->isEmpty();
}

} // namespace

// Types are compared whole, so "Sales Due Settle" finds no flow. A walk-in sale gets neither party
// flag, so no record is fetched for it and the session is given no party.
std::optional<ResumeTarget> resumeTargetOf(const CartModel &paused)
{
    const QString &type = paused.type;
    if (type == QLatin1String("Sales")) {
        if (names(paused.customer))
            return ResumeTarget{CartType::sales, paths::customerCreateSale, true, false};
        return ResumeTarget{CartType::guest_sales, paths::customerGuest, false, false};
    }
    if (type == QLatin1String("PurchaseCustomer"))
        return ResumeTarget{CartType::customer_purchase, paths::customerCreatePurchase, true, false};
    if (type == QLatin1String("BuyBackPurchase"))
        return ResumeTarget{CartType::buyback, paths::customerBuyback, true, false};
    if (type == QLatin1String("Purchase"))
        return ResumeTarget{CartType::purchase, paths::supplierCreatePurchase, false, true};
    return std::nullopt;
}

// Starts from an empty cart and copies field by field: a field added to CartModel is left behind
// here until it gets its own line. Store, terminal and staff come from the arguments, so a cart
// paused at one terminal and resumed at another belongs to the second.
CartModel resumedCartFrom(const CartModel &paused, const StaffModel &staff, const StoreModel &store,
                          const TerminalModel &terminal)
{
    CartModel cart;
    cart.id = paused.id;
    cart.items = paused.items;
    cart.deleted = paused.deleted;
    cart.blocked = paused.blocked;
    cart.type = paused.type;
    cart.createdOn = paused.createdOn;
    cart.supplier = paused.supplier;
    cart.customer = paused.customer;
    cart.shippingAddress = paused.shippingAddress;
    cart.paymentMethods = paused.paymentMethods;
    cart.invoice = paused.invoice;
    cart.job = paused.job;
    cart.feeOrDiscount = paused.feeOrDiscount;
    cart.invoiceData = paused.invoiceData;
    cart.customerData = paused.customerData;
    cart.jobData = paused.jobData;
    cart.supplierData = paused.supplierData;
    cart.location = paused.location;
    cart.channel = paused.channel;
    cart.reference = paused.reference;
    cart.store = store.id;
    cart.terminal = terminal.id;
    cart.terminalData = terminal;
    cart.staff = staff.id;
    cart.staffData = staff;
    cart.couponCodes.clear();
    cart.notes.reset();
    cart.appliedOffers.reset();
    return cart;
}

// Takes the cart by value so that it lives in the coroutine while a request runs. A cart without a
// flow, without a party id or with its record already present comes back unchanged and costs no
// request.
QCoro::Task<CartModel> withPartyRecord(CartModel paused)
{
    const std::optional<ResumeTarget> target = resumeTargetOf(paused);
    if (!target)
        co_return paused;
    if (target->customerParty && names(paused.customer) && !paused.customerData) {
        const ApiResponse reply = co_await api::getCustomerByID(*paused.customer);
        if (!reply.isSuccess())
            throw std::runtime_error(reply.message.toStdString());
        paused.customerData = CustomerModel::fromJson(reply.data.get());
    }
    if (target->supplierParty && names(paused.supplier) && !paused.supplierData) {
        const ApiResponse reply = co_await api::getSupplierByID(*paused.supplier);
        if (!reply.isSuccess())
            throw std::runtime_error(reply.message.toStdString());
        paused.supplierData = SupplierModel::fromJson(reply.data.get());
    }
    co_return paused;
}

// The context is kept by address, so it must outlive the services and their copies for as long as
// createCustomer is called on them.
ResumeCartServices ResumeCartServices::fromContext(const ScreenContext &context)
{
    ResumeCartServices services;
    services.cartBloc = context.cartBloc;
    services.session = context.session;
    services.router = context.router;
    services.context = &context;
    return services;
}

const NamedStorePageFactory *ResumeCartServices::createCustomer() const
{
    return context ? findPage(*context, pages::createCustomerScreen) : nullptr;
}

// The arguments are copies, since the caller's objects may be gone by the time the session has
// taken the party.
QCoro::Task<void> resumeCart(CartModel paused, ResumeCartServices services, StaffModel staff, StoreModel store,
                             TerminalModel terminal)
{
    const std::optional<ResumeTarget> target = resumeTargetOf(paused);
    if (!target || !services.cartBloc)
        co_return;
    CartBloc *bloc = services.cartBloc;
    // Built from the paused cart before the clear, so emptying the flow can't lose any of it.
    const CartModel cart = resumedCartFrom(paused, staff, store, terminal);

    // Stays a switch: a walk-in cart is resumed after the sales clear, which resets the offer state both sales flows
    // share; the other flows after their own party-dropping clear.
    switch (target->flow) {
    case CartType::guest_sales:
    case CartType::sales:
        bloc->clearSalesCartWithCustomerDrop(staff, store, terminal);
        break;
    case CartType::customer_purchase:
        bloc->clearPurchaseCartWithCustomerDrop(staff, store, terminal);
        break;
    case CartType::buyback:
        bloc->clearBuybackCartWithCustomerDrop(staff, store, terminal);
        break;
    case CartType::purchase:
        bloc->clearPurchaseCartWithSupplierDrop(staff, store, terminal);
        break;
    // Leaves before the session and the router are touched. The five flows that resumeTargetOf
    // returns are all handled above; a new one needs its own clear here.
    default:
        co_return;
    }

    // The party is awaited before the commit, so the cart arrives in its flow with its customer or
    // supplier already in the session. Without a record the session is left alone.
    if (services.session) {
        QPointer<AuthenticationProvider> session = services.session;
        if (target->customerParty && paused.customerData)
            co_await session->setupCustomer(*paused.customerData);
        else if (target->supplierParty && paused.supplierData)
            co_await session->setupSupplier(*paused.supplierData);
    }

    // A walk-in sale comes back as it was paused; the offer fetch the clear started runs the offer pass on it.
    bloc->commitCartUpdate(cart, target->flow, target->flow == CartType::guest_sales);
    // Tested after the wait, as the guarded pointer turns null if the router was destroyed
    // meanwhile.
    if (services.router)
        services.router->go(target->location);
}

// A refusal is toasted and returns false at once; a thrown error goes through the catch below and
// ends in the same false.
QCoro::Task<bool> confirmResumeCart(CartModel paused, ResumeCartServices services)
{
    try {
        if (!resumeTargetOf(paused)) {
            // Resuming would take the cart off the server with no flow to receive it.
            toast(QStringLiteral("A cart of type %1 can't be resumed").arg(paused.type));
            co_return false;
        }
        if (!services.cartBloc || !services.session)
            throw std::runtime_error("No terminal session to resume the cart into");
        // Copied before the first wait: a change of login while a request runs doesn't alter who
        // resumes the cart or where.
        const std::optional<StoreModel> store = services.session->store();
        const std::optional<StaffModel> staff = services.session->staff();
        const std::optional<TerminalModel> terminal = services.session->terminal();
        if (!store || !staff || !terminal)
            throw std::runtime_error("No staff member is logged in to this terminal");

        // Everything that can fail locally is done before the server drops the cart from its paused list.
        const CartModel cart = co_await withPartyRecord(paused);
        // Resuming takes the cart off the paused list: a repeat after a lost answer is answered under the key with
        // that first resume, not refused as a cart no longer paused.
        QCoro::Task<ApiResponse> resuming = api::postExactlyOnce(
            api::postingIdentity({QStringLiteral("resumeCart"), cart.id}), [&cart] { return api::putResumeCart(cart); },
            [] { toast(api::answerLostText()); });
        // The request lambda refers to the local cart, which stays alive because this coroutine's
        // frame holds it until the answer is in.
        const ApiResponse reply = co_await std::move(resuming);
        // No flow has been cleared yet, so a refused resume leaves the sale in progress as it was.
        if (!reply.isSuccess()) {
            toast(reply.message);
            co_return false;
        }
        co_await resumeCart(cart, services, *staff, *store, *terminal);
        co_return true;
    } catch (const std::exception &error) {
        handleError(error);
    }
    co_return false;
}

} // namespace pos
