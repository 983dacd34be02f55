/*
 * Fills the route table by handing the same router and context to one registration function per
 * feature module. The terminal module runs first because it creates the shell whose branches later
 * pages join. The calls pass nothing to one another directly; what they share is the router's
 * table and the page registry reached through the context. A new module needs its header here and
 * a call below the terminal's.
 */
#include "shell/app_routes.h"

#include "screen/admin_area/admin_area_routes.h"
#include "screen/business/business_routes.h"
#include "screen/buyback_purchase/buyback_purchase_routes.h"
#include "screen/buyback_purchase_reports/buyback_purchase_reports_routes.h"
#include "screen/buyback_sales/buyback_sales_routes.h"
#include "screen/buyback_sales_reports/buyback_sales_reports_routes.h"
#include "screen/category/category_routes.h"
#include "screen/customer/customer_routes.h"
#include "screen/customer_purchase_return/customer_purchase_return_routes.h"
#include "screen/dashboard/dashboard_routes.h"
#include "screen/insights/insights_routes.h"
#include "screen/invoice_reports/invoice_reports_routes.h"
#include "screen/invoice_return_table/invoice_return_table_routes.h"
#include "screen/invoice_view/invoice_view_routes.h"
#include "screen/landing/landing_routes.h"
#include "screen/ledger/ledger_routes.h"
#include "screen/notification/notification_routes.h"
#include "screen/onboard/onboard_routes.h"
#include "screen/payment/payment_routes.h"
#include "screen/printer_config/printer_config_routes.h"
#include "screen/product/product_routes.h"
#include "screen/product_batch/product_batch_routes.h"
#include "screen/product_trends/product_trends_routes.h"
#include "screen/purchase/purchase_routes.h"
#include "screen/purchase_from_customer/purchase_from_customer_routes.h"
#include "screen/purchase_return/purchase_return_routes.h"
#include "screen/reconciliation/reconciliation_routes.h"
#include "screen/reconciliation_reports/reconciliation_reports_routes.h"
#include "screen/report/report_routes.h"
#include "screen/reserves/reserves_routes.h"
#include "screen/resume_cart/resume_cart_routes.h"
#include "screen/sales/sales_routes.h"
#include "screen/sales_return/sales_return_routes.h"
#include "screen/self_checkout/self_checkout_routes.h"
#include "screen/services/services_routes.h"
#include "screen/sign_in/sign_in_routes.h"
#include "screen/staff/staff_routes.h"
#include "screen/store/store_routes.h"
#include "screen/supplier/supplier_routes.h"
#include "screen/terminal/terminal_routes.h"
#include "screen/terminal/till_report_routes.h"
#include "screen/transaction_history/transaction_history_routes.h"
#include "screen/transaction_logs/transaction_logs_routes.h"
#include "screen/transfer_stock/transfer_stock_routes.h"

namespace pos {

// The router must already exist and the context should be filled as far as the modules need it;
// `App::build()` sets the context's router just before this call. Modules may keep the context's
// address instead of a copy, as the stock-transfer routes do, so it has to live as long as the
// routes; a temporary would leave their closures dangling. The context is const here, yet the page
// registry it points to can still be filled.
void addAppRoutes(AppRouter &router, const ScreenContext &context)
{
    // The terminal's shell first: the pages below inside it take their places in its branches. Each module also
    // gives the pages it shows inside others to the context's registry.
    addTerminalRoutes(router, context);
    // From here on the shell's branches exist. A module moved above the terminal's call would find
    // no branch for pages that belong inside the shell.
    addLandingRoutes(router, context);
    addSignInRoutes(router, context);
    addAdminAreaRoutes(router, context);
    addResumeCartRoutes(router, context);
    addPrinterConfigRoutes(router, context);
    addSalesRoutes(router, context);
    addSalesReturnRoutes(router, context);
    addInvoiceReturnTableRoutes(router, context);
    addStoreRoutes(router, context);
    // Registered apart from the terminal's own routes although its header sits in the same folder,
    // so a change to one call does not cover the other.
    addTillReportRoutes(router, context);
    addCategoryRoutes(router, context);
    addReservesRoutes(router, context);
    addProductRoutes(router, context);
    addCustomerRoutes(router, context);
    addSupplierRoutes(router, context);
    addProductBatchRoutes(router, context);
    addPurchaseReturnRoutes(router, context);
    addCustomerPurchaseReturnRoutes(router, context);
    addPurchaseRoutes(router, context);
    addPurchaseFromCustomerRoutes(router, context);
    addServicesRoutes(router, context);
    addStaffRoutes(router, context);
    addBuybackPurchaseRoutes(router, context);
    addReconciliationRoutes(router, context);
    addReconciliationReportsRoutes(router, context);
    addNotificationRoutes(router, context);
    addTransactionLogsRoutes(router, context);
    addDashboardRoutes(router, context);
    addInsightsRoutes(router, context);
    addProductTrendsRoutes(router, context);
    // This call also creates the module's three blocs, which its route closures then own. Running
    // the registration again would make a second, separate set and set the same paths anew, so
    // state held in the first set would not carry over.
    addTransferStockRoutes(router, context);
    addReportRoutes(router, context);
    addBuybackSalesRoutes(router, context);
    addBuybackPurchaseReportsRoutes(router, context);
    addTransactionHistoryRoutes(router, context);
    addSelfCheckoutRoutes(router, context);
    addBusinessRoutes(router, context);
    addBuybackSalesReportsRoutes(router, context);
    addInvoiceReportsRoutes(router, context);
    addInvoiceViewRoutes(router, context);
    addLedgerRoutes(router, context);
    addOnboardRoutes(router, context);
    // Once this last call returns, `App::build()` navigates to the landing path, so the screens
    // have to be registered by then rather than at some later point.
    addPaymentRoutes(router, context);
}

} // namespace pos
