/*
 * Holds the absolute paths that navigation and the redirect rules share. The rules compare some of
 * them whole, some as prefixes and some by their pieces, so where a path sits in the tree decides
 * which checks apply to it. The first piece tells whether it belongs to the shell, and the third
 * whether a customer or supplier must be chosen. The rules spell those pieces as literals of their
 * own, so renaming one here means changing it there too.
 */
#pragma once

// Every path of the route table, named once: the table, the redirect rules, the registrations and every navigation
// use these, so a path is spelt in one place. No path has parameters yet; one that gets them gets a builder here.

#include <QString>

namespace pos::paths {

// Returned while the session loads. It has no pieces, so once a staff member is on an unlocked,
// valid terminal the rules send it to admin.
inline const QString landing = QStringLiteral("/");
// Besides being a redirect target, this route's screen is built by the administrator's area as its
// signed-out page.
inline const QString login = QStringLiteral("/login");
// Matched as a prefix, so a path added below this one follows the kiosk's order of checks as well.
inline const QString kioskSelfCheckout = QStringLiteral("/kiosk/self-checkout");
// The answer whenever the terminal is not valid. With a valid terminal and a staff member present
// it is no shell section, so the rules lead from here to the customer branch.
inline const QString admin = QStringLiteral("/admin");
// Tested before anything else, even loading: a window 740 pixels wide ends here, one of 741 goes
// on.
inline const QString notSupported = QStringLiteral("/not-supported");
// Its first piece is listed among the shell sections, which lets a staff member stay here; without
// that entry the rules would send them to the customer branch.
inline const QString adminFromTerminal = QStringLiteral("/admin-from-terminal");
// The lock is tested before the timeout, so a till with both flags set comes here.
inline const QString openTerminal = QStringLiteral("/open-terminal");
inline const QString terminalTimeout = QStringLiteral("/terminal-timeout");
// Reached only with a valid terminal and no staff member. Outside the kiosk this test precedes the
// lock, so a locked till without staff also comes here.
inline const QString staffLogin = QStringLiteral("/staff-login");

// The terminal shell's branches.
inline const QString terminal = QStringLiteral("/terminal");
// The shell's default place, and the prefix of the customer guard. With a customer chosen, this
// exact path is replaced by the customer dashboard.
inline const QString terminalCustomer = QStringLiteral("/terminal/customer");
// Works as the customer path does: a chosen supplier turns this exact path into the supplier
// dashboard.
inline const QString terminalSupplier = QStringLiteral("/terminal/supplier");
inline const QString terminalInventory = QStringLiteral("/terminal/inventory");
// The customer and supplier lists below this path lie outside both guarded prefixes, so they open
// with no party chosen.
inline const QString terminalUsers = QStringLiteral("/terminal/users");
inline const QString terminalReports = QStringLiteral("/terminal/reports");
inline const QString terminalRepairReports = QStringLiteral("/terminal/repair-reports");
inline const QString terminalNotifications = QStringLiteral("/terminal/notifications");
inline const QString terminalSettings = QStringLiteral("/terminal/settings");
// The terminal's printer settings.
inline const QString terminalPrinterConfig = QStringLiteral("/terminal/settings/printer-config");

// The customer branch's pages.
inline const QString customerCartResume = QStringLiteral("/terminal/customer/cart/resume");
// The piece "dashboard" puts this page under the guard: without a customer the rules return to the
// customer branch's top.
inline const QString customerDashboard = QStringLiteral("/terminal/customer/dashboard");
// Must stay reachable with no customer chosen, so its third piece is neither "action" nor
// "dashboard".
inline const QString customerListing = QStringLiteral("/terminal/customer/listing");
inline const QString customerCreate = QStringLiteral("/terminal/customer/create-customer");
inline const QString customerGuest = QStringLiteral("/terminal/customer/guest");
inline const QString customerGuestSalesList = QStringLiteral("/terminal/customer/guest-sales-list");
// Kept outside "action", since a guest return has no chosen customer; the return for a chosen one
// is customerSalesReturn.
inline const QString customerGuestReturn = QStringLiteral("/terminal/customer/guest-return");
// Each path below this one needs a chosen customer. A new page that reads the customer belongs
// here to get that check.
inline const QString customerAction = QStringLiteral("/terminal/customer/action");
inline const QString customerSalesList = QStringLiteral("/terminal/customer/action/sales-list");
inline const QString customerSalesReturn = QStringLiteral("/terminal/customer/action/sales-return");
inline const QString customerCreateSale = QStringLiteral("/terminal/customer/action/create-sale");
inline const QString customerSaleback = QStringLiteral("/terminal/customer/action/saleback");
inline const QString customerBuybackList = QStringLiteral("/terminal/customer/action/buyback-list");
inline const QString customerBuyback = QStringLiteral("/terminal/customer/action/buyback");
inline const QString customerPurchaseReturn = QStringLiteral("/terminal/customer/action/purchase-return");
inline const QString customerPurchaseList = QStringLiteral("/terminal/customer/action/purchase-list");
inline const QString customerCreatePurchase = QStringLiteral("/terminal/customer/action/create-purchase");
inline const QString customerSettleDue = QStringLiteral("/terminal/customer/action/settle-due");
inline const QString customerServices = QStringLiteral("/terminal/customer/action/services");
// The repair-job screens other modules open over their own (each reads its values from the navigation's extra).
inline const QString customerServicesCreateJob = QStringLiteral("/terminal/customer/action/services/create-job");
// Being under repair-reports, this path and the two after it skip the customer guard that applies
// to customerServicesCreateJob.
inline const QString repairJobsGrid = QStringLiteral("/terminal/repair-reports/jobs-grid");
inline const QString repairJobManage = QStringLiteral("/terminal/repair-reports/manage-job");
// The sales screen selling against the job cart (the job checkout).
inline const QString repairJobCheckout = QStringLiteral("/terminal/repair-reports/checkout");

// The supplier branch's pages.
inline const QString supplierCartResume = QStringLiteral("/terminal/supplier/cart/resume");
inline const QString supplierDashboard = QStringLiteral("/terminal/supplier/dashboard");
// Open without a supplier, like the customer listing.
inline const QString supplierListing = QStringLiteral("/terminal/supplier/listing");
inline const QString supplierCreate = QStringLiteral("/terminal/supplier/create-supplier");
// Each path below this one needs a chosen supplier, and falls back to the supplier branch's top
// without one.
inline const QString supplierAction = QStringLiteral("/terminal/supplier/action");
inline const QString supplierCreatePurchase = QStringLiteral("/terminal/supplier/action/create-purchase");
inline const QString supplierPurchaseReturn = QStringLiteral("/terminal/supplier/action/purchase-return");
inline const QString supplierPurchaseList = QStringLiteral("/terminal/supplier/action/purchase-list");
inline const QString supplierSettleDue = QStringLiteral("/terminal/supplier/action/settle-due");

// The inventory branch's pages.
inline const QString inventoryCategories = QStringLiteral("/terminal/inventory/categories");
inline const QString inventoryProducts = QStringLiteral("/terminal/inventory/products");
inline const QString inventoryProductBatches = QStringLiteral("/terminal/inventory/product-batches");
inline const QString stockTransfer = QStringLiteral("/terminal/inventory/stock-transfer");
inline const QString stockTransferList = QStringLiteral("/terminal/inventory/stock-transfer/list");
inline const QString stockTransferCreate = QStringLiteral("/terminal/inventory/stock-transfer/create");
inline const QString stockTransferSent = QStringLiteral("/terminal/inventory/stock-transfer/sent");
// A sibling of stockTransferSent, not a child, though its text begins with the same characters. A
// plain prefix test for the sent page would match this path too, so compare whole pieces.
inline const QString stockTransferSentItemList = QStringLiteral("/terminal/inventory/stock-transfer/sent-item-list");
inline const QString stockTransferSentItemListAction =
    QStringLiteral("/terminal/inventory/stock-transfer/sent-item-list-action");
inline const QString stockTransferReceived = QStringLiteral("/terminal/inventory/stock-transfer/received");
// The same holds here: the text begins with stockTransferReceived, yet the last piece is a
// different one.
inline const QString stockTransferReceivedItemList =
    QStringLiteral("/terminal/inventory/stock-transfer/received-item-list");
inline const QString stockTransferReceivedItemListAction =
    QStringLiteral("/terminal/inventory/stock-transfer/received-item-list-action");
inline const QString inventoryReconciliation = QStringLiteral("/terminal/inventory/reconciliation");

// The users branch's pages.
inline const QString usersCustomers = QStringLiteral("/terminal/users/customers");
inline const QString usersStaff = QStringLiteral("/terminal/users/staff");
inline const QString usersSuppliers = QStringLiteral("/terminal/users/suppliers");

// The reports branch's pages.
inline const QString reportsActivity = QStringLiteral("/terminal/reports/activity");
inline const QString reportsInvoices = QStringLiteral("/terminal/reports/invoices");
// This and the next two paths extend reportsInvoices by one piece, so changing that path means
// changing all three literals.
inline const QString reportsInvoicesView = QStringLiteral("/terminal/reports/invoices/view");
inline const QString reportsInvoicesBuybackExtend = QStringLiteral("/terminal/reports/invoices/buyback-extend");
inline const QString reportsInvoicesTransactions = QStringLiteral("/terminal/reports/invoices/transactions");
inline const QString reportsReserves = QStringLiteral("/terminal/reports/reserves");
inline const QString reportsTerminalHistory = QStringLiteral("/terminal/reports/terminal-history");
inline const QString reportsBuyback = QStringLiteral("/terminal/reports/buyback");

// The settings branch's pages (besides the printer configuration above).
inline const QString terminalStoreSettings = QStringLiteral("/terminal/settings/store-settings");

} // namespace pos::paths
