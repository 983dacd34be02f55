#pragma once

// Each feature module's routes, one line a module; routes no module registers keep the shared loading page.

#include "route/screen_context.h"

namespace pos {

class AppRouter;

void addAppRoutes(AppRouter &router, const ScreenContext &context);

// The screens one module makes for another, which the root puts in the context: the terminal list of a store for
// the administration home, and a store's settings. `context` must outlive them.
void fillModuleScreens(ScreenContext &context, TerminalListFactory &terminalScreen,
                       StorePageFactory &storeSettingsScreen);

// The till reports of a store for the administration home; `factories` keeps them for the context.
struct TillReportFactories
{
    StorePageFactory history;
    StorePageFactory discrepancies;
};
void fillTillReportScreens(ScreenContext &context, TillReportFactories &factories);

// The payment screen the billing sections open; `factory` keeps it for the context.
void fillPaymentScreen(ScreenContext &context, CartPaymentScreenFactory &factory);
// The category list of a store for the administration home and a category's create page for the product forms;
// `factories` keeps them for the context.
struct CategoryFactories
{
    StorePageFactory list;
    StorePageFactory create;
    NamedStorePageFactory createNamed;
};
void fillCategoryScreens(ScreenContext &context, CategoryFactories &factories);
// The product list of a store for the administration home, a product's dashboard for the create-batch page and
// the create page of a product for the buying screens;
// `factories` keeps them for the context.
struct ProductFactories
{
    StorePageFactory list;
    ProductPageFactory dashboard;
    AddProductScreenFactory addProduct;
};
void fillProductScreens(ScreenContext &context, ProductFactories &factories);
// The customer and supplier lists of a store for the administration home and the ledgers the lists open;
// `factories` keeps them for the context.
struct PartyFactories
{
    StorePageFactory customerList;
    StorePageFactory supplierList;
    PartyLedgerFactory customerLedger;
    PartyLedgerFactory supplierLedger;
};
void fillPartyScreens(ScreenContext &context, PartyFactories &factories);
// The customer create page the customer pickers open; `createCustomer` keeps it for the context.
void fillCustomerScreens(ScreenContext &context, NamedStorePageFactory &createCustomer);
// The sales invoice page the reserve reports open; `factory` keeps it for the context.
void fillInvoiceViewScreens(ScreenContext &context, InvoiceViewFactory &salesInvoiceView);
// The purchase invoice page the invoice lists and reports open; `factory` keeps it for the context.
void fillPurchaseInvoiceView(ScreenContext &context, InvoiceViewFactory &purchaseInvoiceView);
// The sales product listing that the sales return's Exchange tab shows; `productListing` keeps it for the context.
void fillSalesScreens(ScreenContext &context, SalesProductListingFactory &productListing);
// The supplier's unpaid invoices' grid and bulk settle page; `factories` keeps them for the context.
struct ReserveFactories
{
    PurchaseReserveGridFactory purchaseGrid;
    BulkSettleScreenFactory bulkSettle;
};
void fillReserveScreens(ScreenContext &context, ReserveFactories &factories);
// The stock-takes and their task report of a store for the administration home; `factories` keeps them for the
// context.
struct ReconciliationFactories
{
    StorePageFactory list;
    StorePageFactory reports;
    // The lost stock of a store.
    StorePageFactory lostStock;
};
void fillReconciliationScreens(ScreenContext &context, ReconciliationFactories &factories);
// The buyback reports of a store for the administration home (the buyback pages and the pledge's cancel dialog are
// in the table of openers); `factories` keeps them for the context.
struct BuybackFactories
{
    StorePageFactory reports;
};
void fillBuybackScreens(ScreenContext &context, BuybackFactories &factories);
// The administrator's businesses for the home's "My Businesses" page; `businessList` keeps it for the context.
void fillBusinessScreens(ScreenContext &context, BusinessListFactory &businessList);
// The store set-up wizard for a business's store list; `onboardScreen` keeps it for the context.
void fillOnboardScreens(ScreenContext &context, OnboardScreenFactory &onboardScreen);
// The self-checkout kiosk's sales pieces and the printer settings it opens; the arguments keep them for the context.
void fillKioskScreens(ScreenContext &context, KioskSalesParts &kioskSales, TerminalPageFactory &printerConfig);

// The staff list and the item-level transaction logs of a store for the administration home; `factories` keeps
// them for the context.
struct StaffAndLogFactories
{
    StorePageFactory staffList;
    StorePageFactory transactionLogs;
};
void fillStaffAndLogScreens(ScreenContext &context, StaffAndLogFactories &factories);
// The dashboard, store insights and product trends of a store for the administration home; `factories` keeps them
// for the context.
struct InsightFactories
{
    DashboardPageFactory dashboard;
    StorePageFactory insights;
    StorePageFactory productTrends;
};
void fillInsightScreens(ScreenContext &context, InsightFactories &factories);

// The table of openers of other modules' views, dialogs and screens (the return pages now; the buyback pages, the
// pledge-cancel dialog, the extension history and the staff dashboard once their modules make them) and the report
// screens: the report of an invoice type and the reserve reports for the hub, the hub and the transaction history
// for the administration home. `factories` keeps them for the context.
struct ReportFactories
{
    ScreenOpeners openers;
    InvoiceReportFactory invoiceReport;
    ReserveReportFactory reserveReport;
    StorePageFactory reportHome;
    StorePageFactory transactionHistory;
};
void fillReportScreens(ScreenContext &context, ReportFactories &factories);

} // namespace pos
