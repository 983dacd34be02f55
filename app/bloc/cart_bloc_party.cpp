// Who a cart is for, which posted document a return or saleback cart works on, the header texts, and the job
// cart's exchange with the server.

#include "bloc/cart_bloc.h"

#include "bloc/cart_controllers/buyback_cart_bloc_controller.h"
#include "bloc/cart_controllers/customer_purchase_cart_bloc_controller.h"
#include "bloc/cart_controllers/customer_purchase_return_cart_bloc_controller.h"
#include "bloc/cart_controllers/guest_sales_return_cart_bloc_controller.h"
#include "bloc/cart_controllers/job_cart_bloc_controller.h"
#include "bloc/cart_controllers/purchase_cart_bloc_controller.h"
#include "bloc/cart_controllers/purchase_return_cart_bloc_controller.h"
#include "bloc/cart_controllers/saleback_cart_bloc_controller.h"
#include "bloc/cart_controllers/sales_cart_bloc_controller.h"
#include "bloc/cart_controllers/sales_return_cart_bloc_controller.h"
#include "model/json_read.h"
#include "util/api/checkout_api.h"
#include "util/toast.h"

#include <QDebug>
#include <QLoggingCategory>

namespace pos {

namespace {

Q_LOGGING_CATEGORY(lcCartParty, "pos.cart.party")

constexpr char kSyncFailed[] = "Failed to sync cart to server";

void dropPopulatedRecords(CartModel &cart)
{
    cart.invoiceData.reset();
    cart.jobData.reset();
    cart.customerData.reset();
    cart.supplierData.reset();
    cart.staffData.reset();
    cart.terminalData.reset();
}

// A rebuilt cart starts from everything the held one has; it never carries coupon codes or applied offers.
CartModel rebuiltFrom(const CartModel &cart)
{
    CartModel next = cart;
    next.couponCodes.clear();
    next.appliedOffers.reset();
    return next;
}

void backInStore(CartModel &cart)
{
    cart.location = QStringLiteral("inStore");
    cart.channel = QStringLiteral("direct");
}

// The customer on a flow that keeps no populated record and starts again in store.
void commitWithCustomer(const CartModel &cart, const CartCommit &commit, const CustomerModel &customer)
{
    CartModel next = rebuiltFrom(cart);
    next.customer = customer.id;
    backInStore(next);
    dropPopulatedRecords(next);
    commit(std::move(next));
}

void commitWithSupplier(const CartModel &cart, const CartCommit &commit, const SupplierModel &supplier)
{
    CartModel next = rebuiltFrom(cart);
    next.supplier = supplier.id;
    backInStore(next);
    dropPopulatedRecords(next);
    commit(std::move(next));
}

// An empty cart that works on the posted document: the held cart's header with the document's reference and notes,
// and the held cart's parties. A supplier return has no customer.
void commitStartedFrom(const CartModel &cart, const CartCommit &commit, const SalesModelAPI &invoice,
                       bool keepsCustomer)
{
    CartModel next;
    next.id = cart.id;
    next.store = cart.store;
    next.deleted = cart.deleted;
    next.blocked = cart.blocked;
    next.type = cart.type;
    next.createdOn = cart.createdOn;
    next.terminal = cart.terminal;
    next.staff = cart.staff;
    next.shippingAddress = cart.shippingAddress;
    next.reference = invoice.invoice.reference;
    next.notes = invoice.invoice.notes;
    next.supplier = cart.supplier;
    if (keepsCustomer)
        next.customer = cart.customer;
    next.invoice = invoice;
    backInStore(next);
    commit(std::move(next));
}

} // namespace

// ---- Controllers ----

void SalesCartBlocController::changeCustomer(const CartModel &cart, const CartCommit &commit,
                                             const CustomerModel &customer)
{
    CartModel next = rebuiltFrom(cart);
    next.customer = customer.id;
    dropPopulatedRecords(next);
    next.customerData = customer;
    commit(std::move(next));
}

void JobCartBlocController::changeCustomer(const CartModel &cart, const CartCommit &commit,
                                           const CustomerModel &customer)
{
    // The job keeps its populated records, but the customer's record follows the new id: a stale record would show
    // and print the previous customer.
    CartModel next = rebuiltFrom(cart);
    next.customer = customer.id;
    next.customerData = customer;
    commit(std::move(next));
}

void SalesReturnCartBlocController::changeCustomer(const CartModel &cart, const CartCommit &commit,
                                                   const CustomerModel &customer)
{
    commitWithCustomer(cart, commit, customer);
}

void CustomerPurchaseCartBlocController::changeCustomer(const CartModel &cart, const CartCommit &commit,
                                                        const CustomerModel &customer)
{
    commitWithCustomer(cart, commit, customer);
}

void CustomerPurchaseReturnCartBlocController::changeCustomer(const CartModel &cart, const CartCommit &commit,
                                                              const CustomerModel &customer)
{
    commitWithCustomer(cart, commit, customer);
}

void BuybackCartBlocController::changeCustomer(const CartModel &cart, const CartCommit &commit,
                                               const CustomerModel &customer)
{
    commitWithCustomer(cart, commit, customer);
}

void SalebackCartBlocController::changeCustomer(const CartModel &cart, const CartCommit &commit,
                                                const CustomerModel &customer)
{
    commitWithCustomer(cart, commit, customer);
}

void PurchaseCartBlocController::changeSupplier(const CartModel &cart, const CartCommit &commit,
                                                const SupplierModel &supplier)
{
    commitWithSupplier(cart, commit, supplier);
}

void PurchaseReturnCartBlocController::changeSupplier(const CartModel &cart, const CartCommit &commit,
                                                      const SupplierModel &supplier)
{
    commitWithSupplier(cart, commit, supplier);
}

void SalebackCartBlocController::changeBuybackListForSalebackCart(const CartModel &cart, const CartCommit &commit,
                                                                  const SalesModelAPI &invoice)
{
    commitStartedFrom(cart, commit, invoice, true);
}

void GuestSalesReturnCartBlocController::changeSalesListForGuestSalesReturnCart(const CartModel &cart,
                                                                                const CartCommit &commit,
                                                                                const SalesModelAPI &invoice)
{
    commitStartedFrom(cart, commit, invoice, true);
}

void SalesReturnCartBlocController::changeSalesListForSalesReturnCart(const CartModel &cart, const CartCommit &commit,
                                                                      const SalesModelAPI &invoice)
{
    commitStartedFrom(cart, commit, invoice, true);
}

void PurchaseReturnCartBlocController::changePurchaseListForPurchaseReturnCart(const CartModel &cart,
                                                                               const CartCommit &commit,
                                                                               const SalesModelAPI &invoice)
{
    commitStartedFrom(cart, commit, invoice, false);
}

void CustomerPurchaseReturnCartBlocController::changePurchaseListForPurchaseReturnCart(const CartModel &cart,
                                                                                       const CartCommit &commit,
                                                                                       const SalesModelAPI &invoice)
{
    commitStartedFrom(cart, commit, invoice, true);
}

void JobCartBlocController::updateJobCartWithAPIcart(const CartModel &cart, const CartCommit &commit,
                                                     const TerminalModel &terminal, const StaffModel &staff)
{
    CartModel next = rebuiltFrom(cart);
    next.terminal = terminal.id;
    next.staff = staff.id;
    next.terminalData = terminal;
    next.staffData = staff;
    commit(std::move(next));
}

void JobCartBlocController::updateLocalCartWithServerCart(const CartModel &serverCart, const CartCommit &commit)
{
    commit(serverCart);
}

// ---- CartBloc ----

void CartBloc::changeCustomerForCart(CartType cartType, const CustomerModel &customer)
{
    switch (cartType) {
    case CartType::sales:
        SalesCartBlocController::changeCustomer(*cartPointer(cartType), commitFor(cartType), customer);
        return;
    case CartType::sales_return:
        SalesReturnCartBlocController::changeCustomer(*cartPointer(cartType), commitFor(cartType), customer);
        return;
    case CartType::customer_purchase:
        CustomerPurchaseCartBlocController::changeCustomer(*cartPointer(cartType), commitFor(cartType), customer);
        return;
    case CartType::customer_purchase_return:
        CustomerPurchaseReturnCartBlocController::changeCustomer(*cartPointer(cartType), commitFor(cartType), customer);
        return;
    case CartType::buyback:
        BuybackCartBlocController::changeCustomer(*cartPointer(cartType), commitFor(cartType), customer);
        return;
    case CartType::saleback:
        SalebackCartBlocController::changeCustomer(*cartPointer(cartType), commitFor(cartType), customer);
        return;
    case CartType::job:
        JobCartBlocController::changeCustomer(*cartPointer(cartType), commitFor(cartType), customer);
        return;
    case CartType::guest_sales:
    case CartType::guest_sales_return:
    case CartType::purchase:
    case CartType::purchase_return:
        return;
    }
}

void CartBloc::changeSupplierForCart(CartType cartType, const SupplierModel &supplier)
{
    switch (cartType) {
    case CartType::purchase:
        PurchaseCartBlocController::changeSupplier(*cartPointer(cartType), commitFor(cartType), supplier);
        return;
    case CartType::purchase_return:
        PurchaseReturnCartBlocController::changeSupplier(*cartPointer(cartType), commitFor(cartType), supplier);
        return;
    default:
        return;
    }
}

void CartBloc::changeBuybackListForSalebackCart(const SalesModelAPI &invoice)
{
    SalebackCartBlocController::changeBuybackListForSalebackCart(*cartPointer(CartType::saleback),
                                                                 commitFor(CartType::saleback), invoice);
}

QCoro::Task<void> CartBloc::changeSalesListForGuestSalesReturnCart(SalesModelAPI invoice)
{
    // Read first, so that a bloc without carts fails before the source invoice changes.
    const std::shared_ptr<const CartModel> held = cartPointer(CartType::guest_sales_return);
    m_salesModelApiGuestSalesReturnCart.add(invoice);
    GuestSalesReturnCartBlocController::changeSalesListForGuestSalesReturnCart(
        *held, commitFor(CartType::guest_sales_return), invoice);
    co_return;
}

QCoro::Task<void> CartBloc::changeSalesListForCustomerSalesReturnCart(SalesModelAPI invoice)
{
    const std::shared_ptr<const CartModel> held = cartPointer(CartType::sales_return);
    m_salesModelApiSalesReturnCart.add(invoice);
    SalesReturnCartBlocController::changeSalesListForSalesReturnCart(*held, commitFor(CartType::sales_return), invoice);
    co_return;
}

void CartBloc::changePurchaseListForPurchaseReturnCart(const SalesModelAPI &invoice)
{
    PurchaseReturnCartBlocController::changePurchaseListForPurchaseReturnCart(
        *cartPointer(CartType::purchase_return), commitFor(CartType::purchase_return), invoice);
}

void CartBloc::changePurchaseListForCustomerPurchaseReturnCart(const SalesModelAPI &invoice)
{
    CustomerPurchaseReturnCartBlocController::changePurchaseListForPurchaseReturnCart(
        *cartPointer(CartType::customer_purchase_return), commitFor(CartType::customer_purchase_return), invoice);
}

void CartBloc::changeCartReferenceOrNotes(const QString &value, CartModel &cart, CartType cartType, bool isNotes)
{
    if (isNotes)
        cart.notes = value;
    else
        cart.reference = value;
    commitFor(cartType)(cart);
}

void CartBloc::changeSalesLocationOrChannel(const QString &value, bool isLocation, CartModel &cart, CartType cartType)
{
    if (isLocation)
        cart.location = value;
    else
        cart.channel = value;
    switch (cartType) {
    case CartType::guest_sales:
    case CartType::sales:
    case CartType::job:
        commitFor(cartType)(cart);
        return;
    default:
        return;
    }
}

void CartBloc::setSessionRecordsSource(SessionTerminalSource terminal, SessionStaffSource staff)
{
    m_sessionTerminal = std::move(terminal);
    m_sessionStaff = std::move(staff);
}

void CartBloc::updateJobCartWithAPIcart(const CartModel &cart)
{
    const TerminalModel *terminal = m_sessionTerminal ? m_sessionTerminal() : nullptr;
    const StaffModel *staff = m_sessionStaff ? m_sessionStaff() : nullptr;
    if (terminal == nullptr || staff == nullptr)
        throw SessionRecordsMissing("The job cart needs the session's terminal and staff member");
    // A sync still open for the previous job cart must not bring that cart back.
    ++m_jobSyncSequence;
    JobCartBlocController::updateJobCartWithAPIcart(cart, commitFor(CartType::job), *terminal, *staff);
}

QCoro::Task<void> CartBloc::updateLocalCartWithServerCart()
{
    const CartModel cart = m_jobCart.value();
    if (!cart.job || cart.job->isEmpty())
        throw JobCartWithoutJob("The job cart names no job to sync with");
    const quint64 sequence = ++m_jobSyncSequence;
    const std::weak_ptr<int> alive = m_alive;
    const QString jobId = *cart.job;
    const ApiResponse response = co_await api::putJobCart(cart, jobId, cart.staff, cart.terminal);
    // The bloc went while the request was out, a later sync or a new or cleared job cart has overtaken this one, or
    // the job cart is no longer this job's (a new session started): the answer would overwrite a newer cart.
    if (alive.expired() || sequence != m_jobSyncSequence || m_jobCart.isClosed() || !m_jobCart.hasValue() ||
        m_jobCart.value().job != jobId)
        co_return;
    if (!response.isSuccess()) {
        toast(QString::fromLatin1(kSyncFailed));
        co_return;
    }
    std::optional<CartModel> serverCart;
    try {
        serverCart = CartModel::fromJson(response.data.get());
    } catch (const std::exception &error) {
        qCWarning(lcCartParty) << "unreadable job cart from the server:" << error.what();
    }
    if (!serverCart) {
        toast(QString::fromLatin1(kSyncFailed));
        co_return;
    }
    JobCartBlocController::updateLocalCartWithServerCart(*serverCart, commitFor(CartType::job));
}

} // namespace pos
