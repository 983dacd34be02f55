#pragma once

// The receipts of the buying side: a purchase from a supplier, a purchase from a customer (signed copy and plain
// copy), the two purchase returns and the buyback pledge.

#include "model/sales_model_api.h"
#include "model/store.h"
#include "model/terminal.h"
#include "print/receipt_frame.h"

#include <QByteArray>

#include <QCoroTask>

namespace pos {

// Builders throw PrintError before anything is sent; the print operations raise the same to their caller.
QByteArray buildPurchaseInvoice(const SalesModelAPI &bundle, const StoreModel &store, const TerminalModel &terminal,
                                PrintOccasion occasion, bool settleBill = false);
QCoro::Task<void> printPurchaseInvoice(SalesModelAPI bundle, StoreModel store, TerminalModel terminal,
                                       PrintOccasion occasion, bool settleBill = false);

// One copy of the purchase-from-customer invoice; the signed copy carries the customer's declaration.
QByteArray buildPurchaseInvoiceCustomerCopy(const SalesModelAPI &bundle, bool withSignature, const StoreModel &store,
                                            const TerminalModel &terminal, PrintOccasion occasion);
// At checkout the signed copy, then the plain one, in one print job; a reprint prints the plain copy only. Shows
// every failure as an error toast itself and never throws.
QCoro::Task<void> printPurchaseInvoiceCustomer(SalesModelAPI bundle, StoreModel store, TerminalModel terminal,
                                               PrintOccasion occasion);

QByteArray buildPurchaseReturnInvoice(const SalesModelAPI &bundle, const StoreModel &store,
                                      const TerminalModel &terminal, PrintOccasion occasion);
QCoro::Task<void> printPurchaseReturnInvoice(SalesModelAPI bundle, StoreModel store, TerminalModel terminal,
                                             PrintOccasion occasion);
QByteArray buildCustomerPurchaseReturnInvoice(const SalesModelAPI &bundle, const StoreModel &store,
                                              const TerminalModel &terminal, PrintOccasion occasion);
QCoro::Task<void> printCustomerPurchaseReturnInvoice(SalesModelAPI bundle, StoreModel store, TerminalModel terminal,
                                                     PrintOccasion occasion);

// The pledge receipt; `nowMs` is when it is printed, which the expiry of a reprint depends on.
QByteArray buildBuyBackPurchaseInvoice(const SalesModelAPI &bundle, bool withSignature, const StoreModel &store,
                                       const TerminalModel &terminal, PrintOccasion occasion, qint64 nowMs);
QCoro::Task<void> printBuyBackPurchaseInvoice(SalesModelAPI bundle, bool withSignature, StoreModel store,
                                              TerminalModel terminal, PrintOccasion occasion);

} // namespace pos
