#pragma once

// The receipts of the selling side: a sale (ordinary, walk-in, repair-job checkout, reserve, settled reserve,
// saleback), a return or exchange, and the buyback fee payments. Each builds the whole document from the posted
// bundle without a backend call and hands it to the receipt printer once.

#include "model/sales_model_api.h"
#include "model/staff.h"
#include "model/store.h"
#include "model/terminal.h"
#include "print/receipt_frame.h"

#include <QByteArray>

#include <optional>

#include <QCoroTask>

namespace pos {

struct SalesInvoiceFlags
{
    // A customer buying back pledged items.
    bool buyBack = false;
    // Printed as a reserve's balance has just been settled.
    bool settleBill = false;
};

// The builders throw PrintError (or a record's missing value) before anything is sent; the print operations raise
// the same to their caller, and never a transport failure (the transport shows those).
QByteArray buildSalesInvoice(const SalesModelAPI &bundle, const StoreModel &store, const TerminalModel &terminal,
                             PrintOccasion occasion, SalesInvoiceFlags flags = {});
QCoro::Task<void> printSalesInvoice(SalesModelAPI bundle, StoreModel store, TerminalModel terminal,
                                    PrintOccasion occasion, SalesInvoiceFlags flags = {});

QByteArray buildSalesReturnInvoice(const SalesModelAPI &bundle, const StoreModel &store, const TerminalModel &terminal,
                                   PrintOccasion occasion);
QCoro::Task<void> printSalesReturnInvoice(SalesModelAPI bundle, StoreModel store, TerminalModel terminal,
                                          PrintOccasion occasion);

// The "BuyBack Fee" receipts: an extension or commission payment (its figures are the bundle's own totalPaid,
// totalBalance and paymentMethods), and an advance towards the buy-back. `singleItem` moves the expiry date from
// the item rows to the label rows.
QByteArray buildSaleBackExtensionCommissionInvoice(const SalesModelAPI &bundle, bool singleItem,
                                                   const StaffModel &staff, const StoreModel &store,
                                                   const TerminalModel &terminal, PrintOccasion occasion);
QCoro::Task<void> printSaleBackExtensionCommissionInvoice(SalesModelAPI bundle, bool singleItem, StaffModel staff,
                                                          StoreModel store, TerminalModel terminal,
                                                          PrintOccasion occasion);
QByteArray buildBuyBackAdvanceCollectInvoice(const SalesModelAPI &bundle, bool singleItem, const StaffModel &staff,
                                             const StoreModel &store, const TerminalModel &terminal,
                                             PrintOccasion occasion);
QCoro::Task<void> printBuyBackAdvanceCollectInvoice(SalesModelAPI bundle, bool singleItem, StaffModel staff,
                                                    StoreModel store, TerminalModel terminal, PrintOccasion occasion);

// When a pledge must be collected by: creation plus the buyback days, plus every extension period the time since
// creation has run into. A pledge without extension periods (0 or less) ends after its buyback days. None when
// the figures give no date that can be written (not a number, or further than any calendar reaches).
std::optional<qint64> buyBackCollectDate(qint64 createdOn, double buyBackDuration, double extensionDuration,
                                         qint64 nowMs);

} // namespace pos
