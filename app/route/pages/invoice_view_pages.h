#pragma once

// The pages the invoice view module gives to others.

#include "route/page_registry.h"

#include <functional>

class QWidget;

namespace pos {

class InvoiceModel;
class InvoiceReturnModel;
class StoreModel;

// A posted document's detail page (the reports, timelines and notifications open them).
using InvoiceViewFactory = std::function<QWidget *(const InvoiceModel &invoice, const StoreModel &store)>;
// The read-only page of a return document.
using ReturnViewFactory = std::function<QWidget *(const InvoiceReturnModel &invoiceReturn, const StoreModel &store)>;

namespace pages {
inline constexpr PageKey<InvoiceViewFactory> salesInvoiceView{"invoice_view/salesInvoiceView"};
inline constexpr PageKey<InvoiceViewFactory> purchaseInvoiceView{"invoice_view/purchaseInvoiceView"};
inline constexpr PageKey<ReturnViewFactory> purchaseReturnView{"invoice_view/purchaseReturnView"};
inline constexpr PageKey<ReturnViewFactory> salesReturnView{"invoice_view/salesReturnView"};
inline constexpr PageKeyName invoiceViewPageKeys[] = {salesInvoiceView, purchaseInvoiceView, purchaseReturnView,
                                                      salesReturnView};
} // namespace pages

} // namespace pos
