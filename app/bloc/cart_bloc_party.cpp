// Who a cart is for, which posted document a return or saleback cart works on, the header texts, and the job
// cart's exchange with the server.

#include "bloc/cart_bloc.h"

#include "bloc/cart_flow_rules.h"
#include "model/json_read.h"
#include "util/api/checkout_api.h"
#include "util/toast.h"

#include "util/logging.h"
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

// The header of a cart whose party changed, as the flow's line rules keep it after an addition.
void settlePartyHeader(const CartFlow &flow, CartModel &next)
{
    if (!flow.lines.keepsLocationAndChannel)
        backInStore(next);
    if (!flow.lines.additionKeepsPopulatedRecords)
        dropPopulatedRecords(next);
}

} // namespace

void cart_flow_rules::changeCustomer(const CartFlow &flow, const CartModel &cart, const CartCommit &commit,
                                     const CustomerModel &customer)
{
    CartModel next = rebuiltFrom(cart);
    next.customer = customer.id;
    settlePartyHeader(flow, next);
    // A flow that keeps the customer's record takes the new one: a stale record would show and print the previous
    // customer.
    if (flow.partyRecord)
        next.customerData = customer;
    commit(std::move(next));
}

void cart_flow_rules::changeSupplier(const CartFlow &flow, const CartModel &cart, const CartCommit &commit,
                                     const SupplierModel &supplier)
{
    CartModel next = rebuiltFrom(cart);
    next.supplier = supplier.id;
    settlePartyHeader(flow, next);
    commit(std::move(next));
}

void cart_flow_rules::startFrom(const CartFlow &flow, const CartModel &cart, const CartCommit &commit,
                                const SalesModelAPI &invoice)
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
    // A supplier return has no customer.
    if (flow.party != CartFlow::Party::supplier)
        next.customer = cart.customer;
    next.invoice = invoice;
    backInStore(next);
    commit(std::move(next));
}

// ---- CartBloc ----

void CartBloc::changeCustomerForCart(CartType cartType, const CustomerModel &customer)
{
    const CartFlow &flow = cartFlow(cartType);
    if (flow.party == CartFlow::Party::customer)
        cart_flow_rules::changeCustomer(flow, *cartPointer(cartType), commitFor(cartType), customer);
}

void CartBloc::changeSupplierForCart(CartType cartType, const SupplierModel &supplier)
{
    const CartFlow &flow = cartFlow(cartType);
    if (flow.party == CartFlow::Party::supplier)
        cart_flow_rules::changeSupplier(flow, *cartPointer(cartType), commitFor(cartType), supplier);
}

void CartBloc::changeBuybackListForSalebackCart(const SalesModelAPI &invoice)
{
    cart_flow_rules::startFrom(cartFlow(CartType::saleback), *cartPointer(CartType::saleback),
                               commitFor(CartType::saleback), invoice);
}

QCoro::Task<void> CartBloc::changeSalesListForGuestSalesReturnCart(SalesModelAPI invoice)
{
    // Read first, so that a bloc without carts fails before the source invoice changes.
    const std::shared_ptr<const CartModel> held = cartPointer(CartType::guest_sales_return);
    m_salesModelApiGuestSalesReturnCart.add(invoice);
    cart_flow_rules::startFrom(cartFlow(CartType::guest_sales_return), *held, commitFor(CartType::guest_sales_return),
                               invoice);
    co_return;
}

QCoro::Task<void> CartBloc::changeSalesListForCustomerSalesReturnCart(SalesModelAPI invoice)
{
    const std::shared_ptr<const CartModel> held = cartPointer(CartType::sales_return);
    m_salesModelApiSalesReturnCart.add(invoice);
    cart_flow_rules::startFrom(cartFlow(CartType::sales_return), *held, commitFor(CartType::sales_return), invoice);
    co_return;
}

void CartBloc::changePurchaseListForPurchaseReturnCart(const SalesModelAPI &invoice)
{
    cart_flow_rules::startFrom(cartFlow(CartType::purchase_return), *cartPointer(CartType::purchase_return),
                               commitFor(CartType::purchase_return), invoice);
}

void CartBloc::changePurchaseListForCustomerPurchaseReturnCart(const SalesModelAPI &invoice)
{
    cart_flow_rules::startFrom(cartFlow(CartType::customer_purchase_return),
                               *cartPointer(CartType::customer_purchase_return),
                               commitFor(CartType::customer_purchase_return), invoice);
}

void CartBloc::changeCartReferenceOrNotes(const QString &value, CartModel &cart, CartType cartType, bool isNotes)
{
    if (isNotes)
        cart.notes = value;
    else
        cart.reference = value;
    commit(cartType, cart);
}

void CartBloc::changeSalesLocationOrChannel(const QString &value, bool isLocation, CartModel &cart, CartType cartType)
{
    if (isLocation)
        cart.location = value;
    else
        cart.channel = value;
    // Only a sale at the counter goes out through a location and a channel.
    if (cartFlow(cartType).sells)
        commit(cartType, cart);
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
    CartModel next = rebuiltFrom(cart);
    next.terminal = terminal->id;
    next.staff = staff->id;
    next.terminalData = *terminal;
    next.staffData = *staff;
    commit(CartType::job, std::move(next));
}

QCoro::Task<void> CartBloc::updateLocalCartWithServerCart()
{
    const CartModel cart = stream(CartType::job).value();
    if (!cart.job || cart.job->isEmpty())
        throw JobCartWithoutJob("The job cart names no job to sync with");
    const quint64 sequence = ++m_jobSyncSequence;
    const std::weak_ptr<int> alive = m_alive;
    const QString jobId = *cart.job;
    const ApiResponse response = co_await api::putJobCart(cart, jobId, cart.staff, cart.terminal);
    // The bloc went while the request was out, a later sync or a new or cleared job cart has overtaken this one, or
    // the job cart is no longer this job's (a new session started): the answer would overwrite a newer cart.
    if (alive.expired() || sequence != m_jobSyncSequence || stream(CartType::job).isClosed() ||
        !stream(CartType::job).hasValue() || stream(CartType::job).value().job != jobId)
        co_return;
    if (!response.isSuccess()) {
        toast(QString::fromLatin1(kSyncFailed));
        co_return;
    }
    std::optional<CartModel> serverCart;
    try {
        serverCart = CartModel::fromJson(response.data.get());
    } catch (const std::exception &error) {
        posWarning(lcCartParty) << "unreadable job cart from the server:" << error.what();
    }
    if (!serverCart) {
        toast(QString::fromLatin1(kSyncFailed));
        co_return;
    }
    commit(CartType::job, std::move(*serverCart));
}

} // namespace pos
