#pragma once

// The self-checkout slip: the guest cart as an ESC/POS receipt that a staffed till rings up. Built in memory from
// the cart and the session's records; nothing is sent from here.

#include <QByteArray>
#include <QDateTime>
#include <QString>

namespace pos {

class CartModel;
class StaffModel;
class StoreModel;
class TerminalModel;

// The three sums of the slip, and the Total the footer shows: subtotal − discounts + fees. Offers are not taken
// off: the till applies them when it rings the sale up.
struct SlipTotals
{
    double subtotal = 0;
    double discounts = 0;
    double fees = 0;
    double total() const { return subtotal - discounts + fees; }
};
SlipTotals selfCheckoutTotals(const CartModel &cart);

// A quantity as the slip prints it: without decimals when whole, else with the store's decimals.
QString slipQuantity(double quantity, int decimals);

// The slip's bytes, dated `now` (local time). Throws PrintError for a capability profile or code table the
// generator does not know.
QByteArray buildSelfCheckoutSlip(const CartModel &cart, const StoreModel &store, const TerminalModel &terminal,
                                 const StaffModel &staff, const QDateTime &now);

} // namespace pos
