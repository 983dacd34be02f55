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
#include "screen/invoice_reports/invoice_reports_routes.h"
#include "screen/invoice_return_table/invoice_return_table_routes.h"
#include "screen/insights/insights_routes.h"
#include "screen/invoice_view/invoice_view_routes.h"
#include "screen/landing/landing_routes.h"
#include "screen/ledger/ledger_routes.h"
#include "screen/onboard/onboard_routes.h"
#include "screen/payment/payment_routes.h"
#include "screen/printer_config/printer_config_routes.h"
#include "screen/product/product_routes.h"
#include "screen/product_batch/product_batch_routes.h"
#include "screen/product_trends/product_trends_routes.h"
#include "screen/purchase_return/purchase_return_routes.h"
#include "screen/purchase/purchase_routes.h"
#include "screen/purchase_from_customer/purchase_from_customer_routes.h"
#include "screen/reconciliation/reconciliation_routes.h"
#include "screen/reconciliation_reports/reconciliation_reports_routes.h"
#include "screen/report/report_routes.h"
#include "screen/reserves/reserves_routes.h"
#include "screen/resume_cart/resume_cart_routes.h"
#include "screen/sales/sales_routes.h"
#include "screen/sales_return/sales_return_routes.h"
#include "screen/services/services_routes.h"
#include "screen/sign_in/sign_in_routes.h"
#include "screen/staff/staff_routes.h"
#include "screen/store/store_routes.h"
#include "screen/supplier/supplier_routes.h"
#include "screen/terminal/terminal_routes.h"
#include "screen/terminal/till_report_routes.h"
#include "screen/notification/notification_routes.h"
#include "screen/transaction_logs/transaction_logs_routes.h"
#include "screen/transfer_stock/transfer_stock_routes.h"
#include "screen/transaction_history/transaction_history_routes.h"
#include "screen/self_checkout/self_checkout_routes.h"

namespace pos {

void addAppRoutes(AppRouter &router, const ScreenContext &context)
{
    // The terminal's shell first: the pages below inside it take their places in its branches.
    addTerminalRoutes(router, context);
    addLandingRoutes(router, context);
    addSignInRoutes(router, context);
    addAdminAreaRoutes(router, context);
    addResumeCartRoutes(router, context);
    addPrinterConfigRoutes(router, context);
    addSalesRoutes(router, context);
    addSalesReturnRoutes(router, context);
    addInvoiceReturnTableRoutes(router, context);
    addStoreRoutes(router, context);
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
    addTransferStockRoutes(router, context);
    addReportRoutes(router, context);
    addBuybackSalesRoutes(router, context);
    addBuybackPurchaseReportsRoutes(router, context);
    addTransactionHistoryRoutes(router, context);
    addSelfCheckoutRoutes(router, context);
}

void fillModuleScreens(ScreenContext &context, TerminalListFactory &terminalScreen,
                       StorePageFactory &storeSettingsScreen)
{
    terminalScreen = terminalScreenFactory(context);
    context.terminalScreen = &terminalScreen;
    storeSettingsScreen = storeSettingsScreenFactory(context);
    context.storeSettingsScreen = &storeSettingsScreen;
}

void fillTillReportScreens(ScreenContext &context, TillReportFactories &factories)
{
    factories.history = terminalHistoryScreenFactory(context);
    factories.discrepancies = terminalDiscrepancyScreenFactory(context);
    context.terminalHistoryScreen = &factories.history;
    context.terminalDiscrepancyScreen = &factories.discrepancies;
}

void fillPaymentScreen(ScreenContext &context, CartPaymentScreenFactory &factory)
{
    factory = cartPaymentScreenFactory(context);
    context.cartPaymentScreen = &factory;
}

void fillCategoryScreens(ScreenContext &context, CategoryFactories &factories)
{
    factories.list = categoryListScreenFactory(context);
    context.categoryListScreen = &factories.list;
    factories.create = createCategoryScreenFactory(context);
    context.createCategoryScreen = &factories.create;
    factories.createNamed = createNamedCategoryScreenFactory(context);
    context.createNamedCategoryScreen = &factories.createNamed;
}

void fillProductScreens(ScreenContext &context, ProductFactories &factories)
{
    factories.list = productListScreenFactory(context);
    context.productListScreen = &factories.list;
    factories.dashboard = productDashboardScreenFactory(context);
    context.productDashboardScreen = &factories.dashboard;
    factories.addProduct = addProductScreenFactory(context);
    context.addProductScreen = &factories.addProduct;
}

void fillPartyScreens(ScreenContext &context, PartyFactories &factories)
{
    factories.customerList = customerListScreenFactory(context);
    context.customerListScreen = &factories.customerList;
    factories.supplierList = supplierListScreenFactory(context);
    context.supplierListScreen = &factories.supplierList;
    factories.customerLedger = customerLedgerScreenFactory();
    context.customerLedgerScreen = &factories.customerLedger;
    factories.supplierLedger = supplierLedgerScreenFactory();
    context.supplierLedgerScreen = &factories.supplierLedger;
}

void fillCustomerScreens(ScreenContext &context, NamedStorePageFactory &createCustomer)
{
    createCustomer = createCustomerScreenFactory(context);
    context.createCustomerScreen = &createCustomer;
}

void fillInvoiceViewScreens(ScreenContext &context, InvoiceViewFactory &salesInvoiceView)
{
    salesInvoiceView = salesInvoiceViewFactory(context);
    context.salesInvoiceView = &salesInvoiceView;
}

void fillPurchaseInvoiceView(ScreenContext &context, InvoiceViewFactory &purchaseInvoiceView)
{
    purchaseInvoiceView = purchaseInvoiceViewFactory(context);
    context.purchaseInvoiceView = &purchaseInvoiceView;
}

void fillSalesScreens(ScreenContext &context, SalesProductListingFactory &productListing)
{
    productListing = salesProductListingFactory(context);
    context.salesProductListing = &productListing;
}

void fillReserveScreens(ScreenContext &context, ReserveFactories &factories)
{
    factories.purchaseGrid = purchaseReserveGridFactory(context);
    context.purchaseReserveGrid = &factories.purchaseGrid;
    factories.bulkSettle = bulkSettleScreenFactory(context);
    context.bulkSettleScreen = &factories.bulkSettle;
}

void fillReconciliationScreens(ScreenContext &context, ReconciliationFactories &factories)
{
    factories.list = reconciliationHomeScreenFactory(context);
    context.reconciliationScreen = &factories.list;
    factories.reports = reconciliationReportsScreenFactory(context);
    context.reconciliationReportsScreen = &factories.reports;
    factories.lostStock = lostStockScreenFactory(context);
    context.lostStockScreen = &factories.lostStock;
}

void fillBuybackScreens(ScreenContext &context, BuybackFactories &factories)
{
    factories.reports = buybackReportsScreenFactory(context);
    context.buybackReportsScreen = &factories.reports;
}

void fillBusinessScreens(ScreenContext &context, BusinessListFactory &businessList)
{
    businessList = businessListScreenFactory(context);
    context.businessListScreen = &businessList;
}

void fillOnboardScreens(ScreenContext &context, OnboardScreenFactory &onboardScreen)
{
    onboardScreen = onboardScreenFactory(context);
    context.onboardScreen = &onboardScreen;
}

void fillStaffAndLogScreens(ScreenContext &context, StaffAndLogFactories &factories)
{
    factories.staffList = staffListScreenFactory(context);
    context.staffListScreen = &factories.staffList;
    factories.transactionLogs = transactionLogsScreenFactory(context);
    context.transactionLogsScreen = &factories.transactionLogs;
}

void fillKioskScreens(ScreenContext &context, KioskSalesParts &kioskSales, TerminalPageFactory &printerConfig)
{
    kioskSales = kioskSalesParts(context);
    context.kioskSales = &kioskSales;
    printerConfig = printerConfigScreenFactory(context);
    context.printerConfigScreen = &printerConfig;
}

void fillInsightScreens(ScreenContext &context, InsightFactories &factories)
{
    factories.dashboard = dashboardScreenFactory(context);
    context.dashboardScreen = &factories.dashboard;
    factories.insights = insightsScreenFactory(context);
    context.insightsScreen = &factories.insights;
    factories.productTrends = productTrendsScreenFactory(context);
    context.productTrendsScreen = &factories.productTrends;
}

void fillReportScreens(ScreenContext &context, ReportFactories &factories)
{
    factories.openers.purchaseReturnView = purchaseReturnViewFactory(context);
    factories.openers.salesReturnView = salesReturnViewFactory(context);
    factories.openers.staffDashboard = staffDashboardScreenFactory(context);
    factories.openers.buyBackPurchaseView = buybackPurchaseInvoiceViewFactory(context);
    factories.openers.buyBackSalesView = buybackSalesInvoiceViewFactory(context);
    factories.openers.buyBackPurchaseCancelDialog = buybackPurchaseCancelDialogFactory(context);
    factories.openers.buyBackExtendHistory = buybackExtendHistoryScreenFactory(context);
    factories.openers.assistantButton = assistantButtonFactory(context);
    context.openers = &factories.openers;
    factories.invoiceReport = invoiceReportScreenFactory(context);
    context.invoiceReportScreen = &factories.invoiceReport;
    factories.reserveReport = reserveReportScreenFactory(context);
    context.reserveReportScreen = &factories.reserveReport;
    factories.reportHome = reportHomeScreenFactory(context);
    context.reportHomeScreen = &factories.reportHome;
    factories.transactionHistory = transactionHistoryScreenFactory(context);
    context.transactionHistoryScreen = &factories.transactionHistory;
}

} // namespace pos
