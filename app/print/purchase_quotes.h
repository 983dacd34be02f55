#pragma once

// The quotes a buyer hands the seller before stock is bought: one per buying cart flow, differing only in the
// party they name. Printed on the receipt printer; they never open the cash drawer.

#include "model/cart.h"
#include "model/customer.h"
#include "model/staff.h"
#include "model/store.h"
#include "model/supplier.h"
#include "model/terminal.h"

#include <QByteArray>
#include <QString>

#include <QCoroTask>

namespace pos {

// The quote with two party rows ("Supplier", "Supplier Phone" or "Customer", "Customer Phone"). Throws
// PrintError for a profile or code page the generator lacks.
QByteArray buildPurchaseQuote(const CartModel &cart, const StaffModel &staff, const StoreModel &store,
                              const TerminalModel &terminal, const QString &partyLabel, const QString &partyName,
                              const QString &partyPhone);

// Build, then wait for the transport. A build failure reaches the caller.
QCoro::Task<void> printPurchaseQuote(CartModel cart, StaffModel staff, StoreModel store, SupplierModel supplier,
                                     TerminalModel terminal);
QCoro::Task<void> printCustomerPurchaseQuote(CartModel cart, CustomerModel customer, StaffModel staff, StoreModel store,
                                             TerminalModel terminal);
QCoro::Task<void> printBuybackPurchaseQuote(CartModel cart, CustomerModel customer, StaffModel staff, StoreModel store,
                                            TerminalModel terminal);

// A quantity with the store's decimals, a fraction of exactly two or three zeros left out: 2.00 is "2".
QString quoteQuantityText(double quantity, int decimals);

} // namespace pos
