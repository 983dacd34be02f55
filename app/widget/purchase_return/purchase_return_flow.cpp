/*
 * Holds the two fixed flow descriptions and reads from a cart the party it credits and the party
 * its source invoice names, two ids that checkout compares.
 */
#include "widget/purchase_return/purchase_return_flow.h"

#include "bloc/cart_bloc.h"
#include "bloc/cart_flow.h"

#include <QSet>

namespace pos {

const PurchaseReturnFlow &PurchaseReturnFlow::supplier()
{
    // A function-local static is built on first use and lives until the program ends, so the views
    // can keep plain references to it.
    static const PurchaseReturnFlow flow{CartType::purchase_return, QStringLiteral("Supplier"), true, QString(),
                                         QStringLiteral("This return belongs to another supplier")};
    return flow;
}

const PurchaseReturnFlow &PurchaseReturnFlow::customer()
{
    static const PurchaseReturnFlow flow{CartType::customer_purchase_return, QStringLiteral("Customer"), false,
                                         QStringLiteral("carrt is empty"),
                                         QStringLiteral("This return belongs to another customer")};
    return flow;
}

// A cart type other than customer_purchase_return gives the supplier flow; it is not rejected.
const PurchaseReturnFlow &PurchaseReturnFlow::of(CartType cartType)
{
    return cartType == CartType::customer_purchase_return ? customer() : supplier();
}

bool PurchaseReturnFlow::isSupplier() const
{
    return cartFlow(cartType).party == CartFlow::Party::supplier;
}

ValueStreamView<CartModel> PurchaseReturnFlow::stream(const CartBloc &cartBloc) const
{
    return cartBloc.cartStream(cartType);
}

// The party record attached to the invoice bundle wins over the id on the invoice itself. An empty
// id counts as none, and checkout then skips its party comparison.
std::optional<QString> PurchaseReturnFlow::sourcePartyOf(const CartModel &cart) const
{
    if (!cart.invoice)
        return std::nullopt;
    const SalesModelAPI &bundle = *cart.invoice;
    std::optional<QString> id;
    if (isSupplier())
        id = bundle.supplier ? std::optional<QString>(bundle.supplier->id) : bundle.invoice.supplier;
    else
        id = bundle.customer ? std::optional<QString>(bundle.customer->id) : bundle.invoice.customer;
    if (id && id->isEmpty())
        return std::nullopt;
    return id;
}

std::optional<QString> PurchaseReturnFlow::cartPartyOf(const CartModel &cart) const
{
    return isSupplier() ? cart.supplier : cart.customer;
}

} // namespace pos
