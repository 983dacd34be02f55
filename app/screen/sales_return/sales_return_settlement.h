#pragma once

// What a sales return comes to, recomputed from each published cart: the value of the goods taken back, of those
// handed out in exchange, the discount and the fee, and the net that is refunded or collected. The returned sale's
// discount share is always worked out afresh from the sale and the lines in the cart, so clearing, emptying,
// the payment screen's "Back" and a second checkout never lose it; only a discount put on the return on the
// discount screen replaces it.

#include "model/cart.h"
#include "model/invoice.h"
#include "util/enum/enums.h"

#include <QString>

#include <optional>

namespace pos {

class CartBloc;

struct SalesReturnFigures
{
    double returns = 0;
    double exchange = 0;
    double discount = 0;
    double fee = 0;
    // (returns - discount) - exchange + fee: positive is refunded, negative collected.
    double net = 0;
    // A discount made on the discount screen for this return is in force (in place of the sale's share).
    bool staffDiscount = false;
    // The labels' kinds: "%" or "Flat".
    bool discountPercentage = false;
    bool feePercentage = false;
};

// Whether the cart holds a discount that staff put on the return: the discount screen marks its entries not
// `original` and always gives them a reason; the entry checkout writes and the payment screen's zero entries have
// none.
bool hasStaffDiscount(const CartModel &cart);
// The returned sale's discount share of the cart's return lines, from the flow's source invoice (0 without one).
double carriedReturnDiscount(const CartBloc &cartBloc, const CartModel &cart, CartType cartType);
// The share shown under one line: the sale's share for a return line (0 for an exchange line), or the line's part
// of a staff discount by its price.
double lineDiscountShare(const CartBloc &cartBloc, const CartItemModel &line, const CartModel &cart, CartType cartType);
SalesReturnFigures salesReturnFigures(const CartBloc &cartBloc, const CartModel &cart, CartType cartType);

enum class NetKind { noBalance, collect, refund };
struct NetSettlementText
{
    NetKind kind = NetKind::noBalance;
    QString text;
    // The magnitude of the rounded net.
    double amount = 0;
};
// Chosen on the net rounded to the store's decimals: "No balance due", "Collect from customer" or "Refund to
// customer".
NetSettlementText netSettlementText(double net, int decimals);

// The "Reservation Cancel" entry a checkout books while the returned sale still owes: the smaller of its balance
// and the returns; none when it owes nothing.
std::optional<double> reservationCancelAmount(const InvoiceModel &source, double returns);

// Why the Exchange tab may not open: the sale still owes, or the cart holds no return line yet; none when it may.
std::optional<QString> exchangeGateRefusal(const CartModel &cart, CartType cartType);

// Whether an exchange line may take one more unit: its quantity plus one is within its batch's stock (lines without
// a batch or of products without stock tracking have no limit).
bool exchangeLineHasRoom(const CartItemModel &line);

} // namespace pos
