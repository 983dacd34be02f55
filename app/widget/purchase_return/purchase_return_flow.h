#pragma once

// What tells the two purchase returns apart, as data: the return to the supplier of a supplier purchase and the
// return to the customer the store bought from. One set of views serves both, reading the flow's cart stream and
// calling the cart owner's operations with the flow's cart type; the differences are the fields below.

#include "model/cart.h"
#include "util/enum/enums.h"
#include "util/value_stream.h"

#include <QString>

#include <optional>

namespace pos {

class CartBloc;
class CartModel;

struct PurchaseReturnFlow
{
    CartType cartType;
    // The title of the billing column's party tab, "Supplier" or "Customer".
    QString partyTab;
    // The supplier's return books the unpaid part of its purchase as a "Credit Note" at checkout.
    bool creditNote;
    // The supplier's cart list shows the empty placeholder before its cart arrives, the customer's this text.
    QString waitingText;
    // "This return belongs to another supplier" / "... customer".
    QString otherPartyRefusal;

    static const PurchaseReturnFlow &supplier();
    static const PurchaseReturnFlow &customer();
    static const PurchaseReturnFlow &of(CartType cartType);

    // The return goes to a supplier (else to a customer), as the cart flow's row says.
    bool isSupplier() const;

    ValueStreamView<CartModel> stream(const CartBloc &cartBloc) const;
    // The party of the return's source invoice (the supplier's or the customer's id), none when the invoice names
    // none.
    std::optional<QString> sourcePartyOf(const CartModel &cart) const;
    // The party the cart credits.
    std::optional<QString> cartPartyOf(const CartModel &cart) const;
};

} // namespace pos
