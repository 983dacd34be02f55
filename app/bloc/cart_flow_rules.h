#pragma once

// The operations every flow shares, each taking the flow's row: figures, discount and fee entries, the party and
// the document a flow starts from, and the party-keeping clear. CartBloc runs them for the flow an operation names;
// the named controllers are one-line views of them for one flow.

#include "bloc/cart_flow.h"

namespace pos {

class StoreModel;

namespace cart_flow_rules {

// Figures of a cart, never rounded. Discount and fee totals are 0 for a flow without charges.
double subTotal(const CartFlow &flow, const CartModel &cart);
// The fixed discount entries, with the products' own discounts where the flow counts them.
double fixedDiscount(const CartFlow &flow, const CartModel &cart);
double percentageDiscount(const CartFlow &flow, const CartModel &cart);
double totalDiscount(const CartFlow &flow, const CartModel &cart);
double fixedFee(const CartFlow &flow, const CartModel &cart);
double percentageFee(const CartFlow &flow, const CartModel &cart);
double totalFee(const CartFlow &flow, const CartModel &cart);
// What the cart comes to before its payments (CartFlow::PaymentDue).
double paymentDue(const CartFlow &flow, const CartModel &cart);

// A new entry replaces every entry of its kind and goes last; the toast as the flow confirms entries (`showToast`
// asks for it where the flow confirms when asked). The next cart's header follows the flow's line rules.
void addEntry(const CartFlow &flow, const CartModel &cart, const CartCommit &commit, const FeeOrDiscountModel &entry,
              bool showToast);
// Every entry of the kind goes.
void removeEntries(const CartFlow &flow, const CartModel &cart, const CartCommit &commit, DiscountFeeType kind);

// The party of the cart: its id, and its record where the flow carries one; the header follows the line rules.
void changeCustomer(const CartFlow &flow, const CartModel &cart, const CartCommit &commit,
                    const CustomerModel &customer);
void changeSupplier(const CartFlow &flow, const CartModel &cart, const CartCommit &commit,
                    const SupplierModel &supplier);
// An empty cart that works on the posted document: the held cart's header with the document's reference and notes,
// and the held cart's parties (a supplier flow has no customer).
void startFrom(const CartFlow &flow, const CartModel &cart, const CartCommit &commit, const SalesModelAPI &invoice);

// The party-keeping clear's next cart, as the flow's row says (KeepingClear, clearKeeps).
CartModel emptiedKeepingParty(const CartFlow &flow, const CartModel &cart, const StaffModel &staff,
                              const StoreModel &store, const TerminalModel &terminal);

} // namespace cart_flow_rules

} // namespace pos
