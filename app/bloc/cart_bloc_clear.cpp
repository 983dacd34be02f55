// Emptying a flow's cart: a fresh cart that drops the party (after a posting, a suspend, before a resume), or an
// emptied one that keeps the party and a few header fields (the clear buttons). The sales flows also start their
// offers afresh.

#include "bloc/cart_bloc.h"
#include "bloc/cart_bloc_checkout.h"

#include "bloc/cart_controllers/buyback_cart_bloc_controller.h"
#include "bloc/cart_controllers/customer_purchase_cart_bloc_controller.h"
#include "bloc/cart_controllers/customer_purchase_return_cart_bloc_controller.h"
#include "bloc/cart_controllers/job_cart_bloc_controller.h"
#include "bloc/cart_controllers/purchase_cart_bloc_controller.h"
#include "bloc/cart_controllers/purchase_return_cart_bloc_controller.h"
#include "bloc/cart_controllers/saleback_cart_bloc_controller.h"
#include "bloc/cart_controllers/sales_cart_bloc_controller.h"
#include "bloc/cart_controllers/sales_return_cart_bloc_controller.h"
#include "model/store.h"
#include "provider/authentication.h"
#include "util/clock.h"

namespace pos {

namespace {

// The flow's empty cart, as a terminal session starts it.
CartModel emptyCart(InvoiceType type, const StaffModel &staff, const StoreModel &store, const TerminalModel &terminal)
{
    CartModel cart;
    cart.store = store.id;
    cart.staff = staff.id;
    cart.terminal = terminal.id;
    cart.type = enumName(type);
    cart.createdOn = Clock::nowMs();
    cart.location = QStringLiteral("inStore");
    cart.channel = QStringLiteral("direct");
    return cart;
}

// What a party-keeping clear takes over from the held cart besides the party.
enum Kept { party = 0, invoice = 1, locationAndChannel = 2, customerRecord = 4 };

CartModel emptiedKeeping(const CartModel &cart, InvoiceType type, int kept, const StaffModel &staff,
                         const StoreModel &store, const TerminalModel &terminal)
{
    CartModel next = emptyCart(type, staff, store, terminal);
    next.customer = cart.customer;
    next.supplier = cart.supplier;
    next.reference = cart.reference;
    next.notes = cart.notes;
    if (kept & invoice)
        next.invoice = cart.invoice;
    if (kept & locationAndChannel) {
        next.location = cart.location;
        next.channel = cart.channel;
    }
    if (kept & customerRecord)
        next.customerData = cart.customerData;
    return next;
}

// Customer flows keep no supplier and supplier flows no customer.
CartModel emptiedForCustomer(const CartModel &cart, InvoiceType type, int kept, const StaffModel &staff,
                             const StoreModel &store, const TerminalModel &terminal)
{
    CartModel next = emptiedKeeping(cart, type, kept, staff, store, terminal);
    next.supplier.reset();
    return next;
}

CartModel emptiedForSupplier(const CartModel &cart, InvoiceType type, int kept, const StaffModel &staff,
                             const StoreModel &store, const TerminalModel &terminal)
{
    CartModel next = emptiedKeeping(cart, type, kept, staff, store, terminal);
    next.customer.reset();
    return next;
}

} // namespace

// ---- Controllers ----

void SalesCartBlocController::clearSalesCartWithoutCustomerDrop(const CartModel &cart, const CartCommit &commit,
                                                                const StaffModel &staff, const StoreModel &store,
                                                                const TerminalModel &terminal)
{
    commit(emptiedForCustomer(cart, InvoiceType::Sales, locationAndChannel | customerRecord, staff, store, terminal));
}

void SalesReturnCartBlocController::clearSalesReturnCartWithoutCustomerDrop(const CartModel &cart,
                                                                            const CartCommit &commit,
                                                                            const StaffModel &staff,
                                                                            const StoreModel &store,
                                                                            const TerminalModel &terminal)
{
    commit(emptiedForCustomer(cart, InvoiceType::SalesReturn, invoice, staff, store, terminal));
}

void CustomerPurchaseCartBlocController::clearPurchaseCartWithoutCustomerDrop(const CartModel &cart,
                                                                              const CartCommit &commit,
                                                                              const StaffModel &staff,
                                                                              const StoreModel &store,
                                                                              const TerminalModel &terminal)
{
    commit(emptiedForCustomer(cart, InvoiceType::PurchaseCustomer, party, staff, store, terminal));
}

void CustomerPurchaseReturnCartBlocController::clearPurchaseReturnCartWithoutCustomerDrop(const CartModel &cart,
                                                                                          const CartCommit &commit,
                                                                                          const StaffModel &staff,
                                                                                          const StoreModel &store,
                                                                                          const TerminalModel &terminal)
{
    commit(emptiedForCustomer(cart, InvoiceType::PurchaseCustomerReturn, invoice, staff, store, terminal));
}

void PurchaseCartBlocController::clearPurchaseCartWithoutSupplierDrop(const CartModel &cart, const CartCommit &commit,
                                                                      const StaffModel &staff, const StoreModel &store,
                                                                      const TerminalModel &terminal)
{
    commit(emptiedForSupplier(cart, InvoiceType::Purchase, party, staff, store, terminal));
}

void PurchaseReturnCartBlocController::clearPurchaseReturnCartWithoutSupplierDrop(const CartModel &cart,
                                                                                  const CartCommit &commit,
                                                                                  const StaffModel &staff,
                                                                                  const StoreModel &store,
                                                                                  const TerminalModel &terminal)
{
    commit(emptiedForSupplier(cart, InvoiceType::PurchaseReturn, invoice, staff, store, terminal));
}

void BuybackCartBlocController::clearBuybackCartWithoutCustomerDrop(const CartModel &cart, const CartCommit &commit,
                                                                    const StaffModel &staff, const StoreModel &store,
                                                                    const TerminalModel &terminal)
{
    commit(emptiedForCustomer(cart, InvoiceType::BuyBackPurchase, party, staff, store, terminal));
}

void SalebackCartBlocController::clearSalebackCartWithoutCustomerDrop(const CartModel &cart, const CartCommit &commit,
                                                                      const StaffModel &staff, const StoreModel &store,
                                                                      const TerminalModel &terminal)
{
    commit(emptiedForCustomer(cart, InvoiceType::BuyBackSales, invoice, staff, store, terminal));
}

void JobCartBlocController::clearJobCartWithoutCustomerDrop(const CartModel &cart, const CartCommit &commit,
                                                            const StaffModel &staff, const StoreModel &store,
                                                            const TerminalModel &terminal)
{
    // The job stays as it is on the server (id, creation, parties, records); only what the cashier put on it goes,
    // except the deposits already taken for the job.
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
    next.store = store.id;
    next.terminal = terminal.id;
    next.staff = staff.id;
    for (const auto &[name, amount] : cart.paymentMethods) {
        if (name.toLower().contains(QStringLiteral("deposit")))
            next.paymentMethods.insert(name, amount);
    }
    commit(std::move(next));
}

// ---- CartBloc ----

void CartBloc::clearGuestSalesCart(const StaffModel &staff, const StoreModel &store, const TerminalModel &terminal)
{
    clearAppliedOffers();
    m_appliedCouponCodes.add(QStringList{});
    clearSuppressedOffers();
    // Not awaited: the fetch runs the offer pass again on both sales carts when the offers arrive.
    auto fetching = fetchOfferActiveOffers(store.id);
    Q_UNUSED(fetching);
    _changeGuestSalesCart(_getInitCartModel(InvoiceType::Sales, staff.id, store.id, terminal.id), false);
}

void CartBloc::clearGuestSalesReturnCart(const StaffModel &staff, const StoreModel &store,
                                         const TerminalModel &terminal)
{
    _changeGuestSalesReturnCart(_getInitCartModel(InvoiceType::SalesReturn, staff.id, store.id, terminal.id));
}

void CartBloc::clearSalesCartWithCustomerDrop(const StaffModel &staff, const StoreModel &store,
                                              const TerminalModel &terminal)
{
    clearAppliedOffers();
    m_appliedCouponCodes.add(QStringList{});
    clearSuppressedOffers();
    auto fetching = fetchOfferActiveOffers(store.id);
    Q_UNUSED(fetching);
    _changeSalesCart(_getInitCartModel(InvoiceType::Sales, staff.id, store.id, terminal.id));
}

void CartBloc::clearSalesCartWithoutCustomerDrop(const CartModel &cart, const StaffModel &staff,
                                                 const StoreModel &store, const TerminalModel &terminal)
{
    clearAppliedOffers();
    m_appliedCouponCodes.add(QStringList{});
    clearSuppressedOffers();
    SalesCartBlocController::clearSalesCartWithoutCustomerDrop(cart, commitFor(CartType::sales), staff, store,
                                                               terminal);
}

void CartBloc::clearSalesReturnCartWithCustomerDrop(const StaffModel &staff, const StoreModel &store,
                                                    const TerminalModel &terminal)
{
    _changeSalesReturnCart(_getInitCartModel(InvoiceType::SalesReturn, staff.id, store.id, terminal.id));
}

void CartBloc::clearSalesReturnCartWithoutCustomerDrop(const CartModel &cart, const StaffModel &staff,
                                                       const StoreModel &store, const TerminalModel &terminal)
{
    SalesReturnCartBlocController::clearSalesReturnCartWithoutCustomerDrop(cart, commitFor(CartType::sales_return),
                                                                           staff, store, terminal);
}

void CartBloc::clearPurchaseCartWithCustomerDrop(const StaffModel &staff, const StoreModel &store,
                                                 const TerminalModel &terminal)
{
    _changeCustomerPurchaseCart(_getInitCartModel(InvoiceType::PurchaseCustomer, staff.id, store.id, terminal.id));
}

void CartBloc::clearPurchaseCartWithoutCustomerDrop(const CartModel &cart, const StaffModel &staff,
                                                    const StoreModel &store, const TerminalModel &terminal)
{
    CustomerPurchaseCartBlocController::clearPurchaseCartWithoutCustomerDrop(
        cart, commitFor(CartType::customer_purchase), staff, store, terminal);
}

void CartBloc::clearCustomerPurchaseReturnCartWithCustomerDrop(const StaffModel &staff, const StoreModel &store,
                                                               const TerminalModel &terminal)
{
    _changeCustomerPurchaseReturnCart(
        _getInitCartModel(InvoiceType::PurchaseCustomerReturn, staff.id, store.id, terminal.id));
}

void CartBloc::clearCustomerPurchaseReturnCartWithoutCustomerDrop(const CartModel &cart, const StaffModel &staff,
                                                                  const StoreModel &store,
                                                                  const TerminalModel &terminal)
{
    CustomerPurchaseReturnCartBlocController::clearPurchaseReturnCartWithoutCustomerDrop(
        cart, commitFor(CartType::customer_purchase_return), staff, store, terminal);
}

void CartBloc::clearPurchaseCartWithSupplierDrop(const StaffModel &staff, const StoreModel &store,
                                                 const TerminalModel &terminal)
{
    _changePurchaseCart(_getInitCartModel(InvoiceType::Purchase, staff.id, store.id, terminal.id));
}

void CartBloc::clearPurchaseCartWithoutSupplierDrop(const CartModel &cart, const StaffModel &staff,
                                                    const StoreModel &store, const TerminalModel &terminal)
{
    PurchaseCartBlocController::clearPurchaseCartWithoutSupplierDrop(cart, commitFor(CartType::purchase), staff, store,
                                                                     terminal);
}

void CartBloc::clearPurchaseReturnCartWithSupplierDrop(const StaffModel &staff, const StoreModel &store,
                                                       const TerminalModel &terminal)
{
    _changePurchaseReturnCart(_getInitCartModel(InvoiceType::PurchaseReturn, staff.id, store.id, terminal.id));
}

void CartBloc::clearPurchaseReturnCartWithoutSupplierDrop(const CartModel &cart, const StaffModel &staff,
                                                          const StoreModel &store, const TerminalModel &terminal)
{
    PurchaseReturnCartBlocController::clearPurchaseReturnCartWithoutSupplierDrop(
        cart, commitFor(CartType::purchase_return), staff, store, terminal);
}

void CartBloc::clearBuybackCartWithCustomerDrop(const StaffModel &staff, const StoreModel &store,
                                                const TerminalModel &terminal)
{
    _changeBuybackCart(_getInitCartModel(InvoiceType::BuyBackPurchase, staff.id, store.id, terminal.id));
}

void CartBloc::clearBuybackCartWithoutCustomerDrop(const CartModel &cart, const StaffModel &staff,
                                                   const StoreModel &store, const TerminalModel &terminal)
{
    BuybackCartBlocController::clearBuybackCartWithoutCustomerDrop(cart, commitFor(CartType::buyback), staff, store,
                                                                   terminal);
}

void CartBloc::clearSalebackCartWithCustomerDrop(const StaffModel &staff, const StoreModel &store,
                                                 const TerminalModel &terminal)
{
    _changeSalebackCart(_getInitCartModel(InvoiceType::BuyBackSales, staff.id, store.id, terminal.id));
}

void CartBloc::clearSalebackCartWithoutCustomerDrop(const CartModel &cart, const StaffModel &staff,
                                                    const StoreModel &store, const TerminalModel &terminal)
{
    SalebackCartBlocController::clearSalebackCartWithoutCustomerDrop(cart, commitFor(CartType::saleback), staff, store,
                                                                     terminal);
}

void CartBloc::clearJobCartWithCustomerDrop(const StaffModel &staff, const StoreModel &store,
                                            const TerminalModel &terminal)
{
    // A sync still open must not bring the cleared job back.
    ++m_jobSyncSequence;
    _changeJobCart(_getInitCartModel(InvoiceType::Service, staff.id, store.id, terminal.id));
}

void CartBloc::clearJobCartWithoutCustomerDrop(const CartModel &cart, const StaffModel &staff, const StoreModel &store,
                                               const TerminalModel &terminal)
{
    ++m_jobSyncSequence;
    JobCartBlocController::clearJobCartWithoutCustomerDrop(cart, commitFor(CartType::job), staff, store, terminal);
}

void emptyPostedCart(CartBloc &cartBloc, CartType cartType, const AuthenticationProvider *session)
{
    if (cartType == CartType::saleback)
        return;
    // Without its staff member, store or terminal (a log-out while the post was out) the new empty cart takes the
    // ids of the cart it replaces: the posted cart goes whoever is logged in now.
    StaffModel staff;
    StoreModel store;
    TerminalModel terminal;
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
    cartBloc.changeAppliedCouponCodes()(QStringList());
    switch (cartType) {
    case CartType::guest_sales:
        cartBloc.clearGuestSalesCart(staff, store, terminal);
        break;
    case CartType::guest_sales_return:
        cartBloc.clearGuestSalesReturnCart(staff, store, terminal);
        break;
    case CartType::sales:
        cartBloc.clearSalesCartWithCustomerDrop(staff, store, terminal);
        break;
    case CartType::sales_return:
        cartBloc.clearSalesReturnCartWithCustomerDrop(staff, store, terminal);
        break;
    case CartType::customer_purchase:
        cartBloc.clearPurchaseCartWithCustomerDrop(staff, store, terminal);
        break;
    case CartType::customer_purchase_return:
        cartBloc.clearCustomerPurchaseReturnCartWithCustomerDrop(staff, store, terminal);
        break;
    case CartType::purchase:
        cartBloc.clearPurchaseCartWithSupplierDrop(staff, store, terminal);
        break;
    case CartType::purchase_return:
        cartBloc.clearPurchaseReturnCartWithSupplierDrop(staff, store, terminal);
        break;
    case CartType::buyback:
        cartBloc.clearBuybackCartWithCustomerDrop(staff, store, terminal);
        break;
    case CartType::saleback:
        break;
    case CartType::job:
        cartBloc.clearJobCartWithCustomerDrop(staff, store, terminal);
        break;
    }
}

} // namespace pos
