// Emptying a flow's cart: a fresh cart that drops the party (after a posting, a suspend, before a resume), or an
// emptied one that keeps the party and a few header fields (the clear buttons). The sales flows also start their
// offers afresh.

#include "bloc/cart_bloc.h"
#include "bloc/cart_bloc_checkout.h"

#include "bloc/cart_flow_rules.h"
#include "model/store.h"
#include "provider/authentication.h"
#include "util/clock.h"

namespace pos {

namespace {

// The flow's empty cart, as a terminal session starts it.
CartModel emptyCart(InvoiceType type, const StaffModel &staff, const StoreModel &store, const TerminalModel &terminal)
{
    // Everything not set here stays at the model's default, so the cart starts with no party,
    // lines, payments or entries.
    CartModel cart;
    cart.store = store.id;
    cart.staff = staff.id;
    cart.terminal = terminal.id;
    cart.type = enumName(type);
    // The new cart counts as created now, not when the cart it replaces was started.
    cart.createdOn = Clock::nowMs();
    cart.location = QStringLiteral("inStore");
    cart.channel = QStringLiteral("direct");
    return cart;
}

// Starts from an empty cart and copies back the chosen fields, instead of deleting from the old
// one. Lines, payments, fees and offers go because they aren't named here, and a field newly added
// to CartModel will be dropped too until it is copied.
CartModel emptiedKeepingHeader(const CartFlow &flow, const CartModel &cart, const StaffModel &staff,
                               const StoreModel &store, const TerminalModel &terminal)
{
    CartModel next = emptyCart(flow.invoiceType(), staff, store, terminal);
    // Customer flows keep no supplier and supplier flows no customer.
    if (flow.party == CartFlow::Party::supplier)
        next.supplier = cart.supplier;
    else
        next.customer = cart.customer;
    next.reference = cart.reference;
    next.notes = cart.notes;
    // clearKeeps is a set of bits, each tested by itself, so a flow can keep the invoice without
    // the customer record or the other way round.
    if (flow.clearKeeps & CartFlow::keepsInvoice)
        next.invoice = cart.invoice;
    // Replaces the defaults that emptyCart has just filled in; flows without this bit go back to
    // them.
    if (flow.clearKeeps & CartFlow::keepsLocationAndChannel) {
        next.location = cart.location;
        next.channel = cart.channel;
    }
    if (flow.clearKeeps & CartFlow::keepsCustomerRecord)
        next.customerData = cart.customerData;
    return next;
}

// The job stays as it is on the server (id, creation, parties, records); only what the cashier put on it goes,
// except the deposits already taken for the job.
CartModel emptiedJob(const CartModel &cart, const StaffModel &staff, const StoreModel &store,
                     const TerminalModel &terminal)
{
    // Starts from a bare model and not from emptyCart, because the type, creation time, location
    // and channel must be the job's own. As in the header clear, whatever isn't copied below is
    // lost, which is how the lines, entries and offers go.
    CartModel next;
    next.id = cart.id;
    next.type = cart.type;
    next.createdOn = cart.createdOn;
    next.deleted = cart.deleted;
    next.blocked = cart.blocked;
    next.supplier = cart.supplier;
    next.customer = cart.customer;
    next.shippingAddress = cart.shippingAddress;
    next.invoice = cart.invoice;
    next.job = cart.job;
    next.invoiceData = cart.invoiceData;
    next.customerData = cart.customerData;
    next.jobData = cart.jobData;
    next.staffData = cart.staffData;
    next.supplierData = cart.supplierData;
    next.terminalData = cart.terminalData;
    next.location = cart.location;
    next.channel = cart.channel;
    next.reference = cart.reference;
    next.notes = cart.notes;
    // These three come from the caller and not from the old cart, so the emptied job belongs to
    // the till and staff member that cleared it.
    next.store = store.id;
    next.terminal = terminal.id;
    next.staff = staff.id;
    // Deposits are recognised by name, in any letter case: "Cash Deposit" stays and "Cash" goes. A
    // deposit method whose name lacks the word would lose its amount here.
    for (const auto &[name, amount] : cart.paymentMethods) {
        if (name.toLower().contains(QStringLiteral("deposit")))
            next.paymentMethods.insert(name, amount);
    }
    return next;
}

} // namespace

// Only builds the next cart and leaves committing to the caller, so a throw from here has changed
// nothing.
CartModel cart_flow_rules::emptiedKeepingParty(const CartFlow &flow, const CartModel &cart, const StaffModel &staff,
                                               const StoreModel &store, const TerminalModel &terminal)
{
    // There is no default label, so a compiler that checks enum switches can point out a new
    // KeepingClear value; until it is handled, it ends in the throw below like none does.
    switch (flow.keepingClear) {
    case CartFlow::KeepingClear::header:
        return emptiedKeepingHeader(flow, cart, staff, store, terminal);
    case CartFlow::KeepingClear::job:
        return emptiedJob(cart, staff, store, terminal);
    case CartFlow::KeepingClear::none:
        break;
    }
    throw CartTypeNotIntegrated(flow.type);
}

// ---- CartBloc ----

void CartBloc::clearCartDroppingParty(CartType cartType, const StaffModel &staff, const StoreModel &store,
                                      const TerminalModel &terminal)
{
    const CartFlow &flow = cartFlow(cartType);
    // Selected offers, coupon codes and suppressed ids live in the bloc and not in the cart.
    // Replacing the cart alone would carry them over to the next sale, so they are reset before
    // the commit below runs its offer pass.
    if (flow.takesAutoOffer) {
        clearAppliedOffers();
        m_appliedCouponCodes.add(QStringList{});
        clearSuppressedOffers();
        // Not awaited: the fetch runs the offer pass again on both sales carts when the offers arrive.
        auto fetching = fetchOfferActiveOffers(store.id);
        // Dropping the task doesn't stop the request: the coroutine has already started and runs
        // on by itself, checking after its await that the bloc still exists.
        Q_UNUSED(fetching);
    }
    // A sync still open must not bring the cleared cart back.
    if (flow.syncsWithServer)
        ++m_jobSyncSequence;
    // Only the ids are passed on, so callers may hand over models in which nothing but the id is
    // filled, as emptyPostedCart does.
    commit(cartType, _getInitCartModel(flow.invoiceType(), staff.id, store.id, terminal.id));
}

// The kept fields come from the cart passed in, not from the one in the stream, so the caller must
// pass the cart it wants to carry on with.
void CartBloc::clearCartKeepingParty(CartType cartType, const CartModel &cart, const StaffModel &staff,
                                     const StoreModel &store, const TerminalModel &terminal)
{
    const CartFlow &flow = cartFlow(cartType);
    // Built first: a flow without a party-keeping clear is refused before anything changes.
    CartModel next = cart_flow_rules::emptiedKeepingParty(flow, cart, staff, store, terminal);
    // The same reset as in the party-dropping clear, but without a new fetch: the offers already
    // loaded for the store stay in use.
    if (flow.takesAutoOffer) {
        clearAppliedOffers();
        m_appliedCouponCodes.add(QStringList{});
        clearSuppressedOffers();
    }
    // Raised before the commit, so a sync that was already open no longer holds the current number
    // when the emptied cart goes in.
    if (flow.syncsWithServer)
        ++m_jobSyncSequence;
    commit(cartType, std::move(next));
}

// This and the named clears below only fix the cart type and hand over to one of the two general
// clears, so a change of behaviour belongs there or in the flow's settings. Guest sales have only
// the party-dropping form.
void CartBloc::clearGuestSalesCart(const StaffModel &staff, const StoreModel &store, const TerminalModel &terminal)
{
    clearCartDroppingParty(CartType::guest_sales, staff, store, terminal);
}

void CartBloc::clearGuestSalesReturnCart(const StaffModel &staff, const StoreModel &store,
                                         const TerminalModel &terminal)
{
    clearCartDroppingParty(CartType::guest_sales_return, staff, store, terminal);
}

void CartBloc::clearSalesCartWithCustomerDrop(const StaffModel &staff, const StoreModel &store,
                                              const TerminalModel &terminal)
{
    clearCartDroppingParty(CartType::sales, staff, store, terminal);
}

// Keeps or drops fields by the sales flow's settings; the cart argument supplies them and is
// itself left unchanged.
void CartBloc::clearSalesCartWithoutCustomerDrop(const CartModel &cart, const StaffModel &staff,
                                                 const StoreModel &store, const TerminalModel &terminal)
{
    clearCartKeepingParty(CartType::sales, cart, staff, store, terminal);
}

void CartBloc::clearSalesReturnCartWithCustomerDrop(const StaffModel &staff, const StoreModel &store,
                                                    const TerminalModel &terminal)
{
    clearCartDroppingParty(CartType::sales_return, staff, store, terminal);
}

void CartBloc::clearSalesReturnCartWithoutCustomerDrop(const CartModel &cart, const StaffModel &staff,
                                                       const StoreModel &store, const TerminalModel &terminal)
{
    clearCartKeepingParty(CartType::sales_return, cart, staff, store, terminal);
}

// Purchases from customers and from suppliers are separate flows with similar names: the customer
// form here empties customer_purchase, while the supplier form further down empties purchase.
// Mixing them up would empty the wrong cart.
void CartBloc::clearPurchaseCartWithCustomerDrop(const StaffModel &staff, const StoreModel &store,
                                                 const TerminalModel &terminal)
{
    clearCartDroppingParty(CartType::customer_purchase, staff, store, terminal);
}

void CartBloc::clearPurchaseCartWithoutCustomerDrop(const CartModel &cart, const StaffModel &staff,
                                                    const StoreModel &store, const TerminalModel &terminal)
{
    clearCartKeepingParty(CartType::customer_purchase, cart, staff, store, terminal);
}

void CartBloc::clearCustomerPurchaseReturnCartWithCustomerDrop(const StaffModel &staff, const StoreModel &store,
                                                               const TerminalModel &terminal)
{
    clearCartDroppingParty(CartType::customer_purchase_return, staff, store, terminal);
}

void CartBloc::clearCustomerPurchaseReturnCartWithoutCustomerDrop(const CartModel &cart, const StaffModel &staff,
                                                                  const StoreModel &store,
                                                                  const TerminalModel &terminal)
{
    clearCartKeepingParty(CartType::customer_purchase_return, cart, staff, store, terminal);
}

// Acts on the supplier flow, CartType::purchase, and leaves the customer_purchase cart alone.
void CartBloc::clearPurchaseCartWithSupplierDrop(const StaffModel &staff, const StoreModel &store,
                                                 const TerminalModel &terminal)
{
    clearCartDroppingParty(CartType::purchase, staff, store, terminal);
}

void CartBloc::clearPurchaseCartWithoutSupplierDrop(const CartModel &cart, const StaffModel &staff,
                                                    const StoreModel &store, const TerminalModel &terminal)
{
    clearCartKeepingParty(CartType::purchase, cart, staff, store, terminal);
}

void CartBloc::clearPurchaseReturnCartWithSupplierDrop(const StaffModel &staff, const StoreModel &store,
                                                       const TerminalModel &terminal)
{
    clearCartDroppingParty(CartType::purchase_return, staff, store, terminal);
}

void CartBloc::clearPurchaseReturnCartWithoutSupplierDrop(const CartModel &cart, const StaffModel &staff,
                                                          const StoreModel &store, const TerminalModel &terminal)
{
    clearCartKeepingParty(CartType::purchase_return, cart, staff, store, terminal);
}

void CartBloc::clearBuybackCartWithCustomerDrop(const StaffModel &staff, const StoreModel &store,
                                                const TerminalModel &terminal)
{
    clearCartDroppingParty(CartType::buyback, staff, store, terminal);
}

void CartBloc::clearBuybackCartWithoutCustomerDrop(const CartModel &cart, const StaffModel &staff,
                                                   const StoreModel &store, const TerminalModel &terminal)
{
    clearCartKeepingParty(CartType::buyback, cart, staff, store, terminal);
}

void CartBloc::clearSalebackCartWithCustomerDrop(const StaffModel &staff, const StoreModel &store,
                                                 const TerminalModel &terminal)
{
    clearCartDroppingParty(CartType::saleback, staff, store, terminal);
}

// With the header clear, the buyback invoice stays only if the flow sets keepsInvoice. Without it,
// the saleback getters for expiry, status and creation date throw BuybackTermsMissing.
void CartBloc::clearSalebackCartWithoutCustomerDrop(const CartModel &cart, const StaffModel &staff,
                                                    const StoreModel &store, const TerminalModel &terminal)
{
    clearCartKeepingParty(CartType::saleback, cart, staff, store, terminal);
}

// Replaces the job's cart by the flow's initial one, whereas the form below it can carry on with
// the same job, its id, records and deposits.
void CartBloc::clearJobCartWithCustomerDrop(const StaffModel &staff, const StoreModel &store,
                                            const TerminalModel &terminal)
{
    clearCartDroppingParty(CartType::job, staff, store, terminal);
}

void CartBloc::clearJobCartWithoutCustomerDrop(const CartModel &cart, const StaffModel &staff, const StoreModel &store,
                                               const TerminalModel &terminal)
{
    clearCartKeepingParty(CartType::job, cart, staff, store, terminal);
}

// Each of the three ids is settled separately, from the session first and then from the posted
// cart, so a session that has lost only its terminal still supplies its staff member and store. A
// null session takes all three from the cart.
void emptyPostedCart(CartBloc &cartBloc, CartType cartType, const AuthenticationProvider *session)
{
    // Checked before anything is touched, so a flow that isn't emptied on posting keeps its coupon
    // codes as well.
    if (!cartFlow(cartType).emptiedOnPost)
        return;
    // Without its staff member, store or terminal (a log-out while the post was out) the new empty cart takes the
    // ids of the cart it replaces: the posted cart goes whoever is logged in now.
    StaffModel staff;
    StoreModel store;
    TerminalModel terminal;
    // Points at the bloc's own current cart, so it may be read only until the clear below replaces
    // that cart. It is null when the flow has never held one, and the ids then stay at their
    // defaults.
    const CartModel *posted = cartBloc.cartStream(cartType).hasValue() ? &cartBloc.currentCart(cartType) : nullptr;
    if (session && session->staff())
        staff = *session->staff();
    else if (posted)
        staff.id = posted->staff;
    if (session && session->store())
        store = *session->store();
    else if (posted)
        store.id = posted->store;
    if (session && session->terminal())
        terminal = *session->terminal();
    else if (posted)
        terminal.id = posted->terminal;
    // The clear below resets the codes only for flows that take automatic offers; this covers the
    // other flows that are emptied on posting.
    cartBloc.changeAppliedCouponCodes()(QStringList());
    cartBloc.clearCartDroppingParty(cartType, staff, store, terminal);
}

} // namespace pos
