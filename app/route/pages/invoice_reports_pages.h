#pragma once

// The pages the invoice reports module gives to others.

#include "route/page_registry.h"

#include <functional>
#include <optional>

class QWidget;

namespace pos {

class StaffModel;
class StoreModel;
class TerminalModel;
enum class InvoiceType;

// The report of one invoice type: the session's staff member and terminal (none in the administration home), the
// back control and the return action.
using InvoiceReportFactory = std::function<QWidget *(
    InvoiceType type, const StoreModel &store, const std::optional<StaffModel> &staff,
    const std::optional<TerminalModel> &terminal, bool showBackButton, bool allowReturns, QWidget *parent)>;

namespace pages {
// The reports hub shows it.
inline constexpr PageKey<InvoiceReportFactory> invoiceReportScreen{"invoice_reports/invoiceReportScreen"};
inline constexpr PageKeyName invoiceReportsPageKeys[] = {invoiceReportScreen};
} // namespace pages

} // namespace pos
