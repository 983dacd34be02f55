#pragma once

// Every path of the route table, named once: the table, the redirect rules, the registrations and every navigation
// use these, so a path is spelt in one place. No path has parameters yet; one that gets them gets a builder here.

#include <QString>

namespace pos::paths {

inline const QString landing = QStringLiteral("/");
inline const QString login = QStringLiteral("/login");
inline const QString kioskSelfCheckout = QStringLiteral("/kiosk/self-checkout");
inline const QString admin = QStringLiteral("/admin");
inline const QString notSupported = QStringLiteral("/not-supported");
inline const QString adminFromTerminal = QStringLiteral("/admin-from-terminal");
inline const QString openTerminal = QStringLiteral("/open-terminal");
inline const QString terminalTimeout = QStringLiteral("/terminal-timeout");
inline const QString staffLogin = QStringLiteral("/staff-login");

// The terminal shell's branches.
inline const QString terminal = QStringLiteral("/terminal");
inline const QString terminalCustomer = QStringLiteral("/terminal/customer");
inline const QString terminalSupplier = QStringLiteral("/terminal/supplier");
inline const QString terminalInventory = QStringLiteral("/terminal/inventory");
inline const QString terminalUsers = QStringLiteral("/terminal/users");
inline const QString terminalReports = QStringLiteral("/terminal/reports");
inline const QString terminalRepairReports = QStringLiteral("/terminal/repair-reports");
inline const QString terminalNotifications = QStringLiteral("/terminal/notifications");
inline const QString terminalSettings = QStringLiteral("/terminal/settings");
// The terminal's printer settings.
inline const QString terminalPrinterConfig = QStringLiteral("/terminal/settings/printer-config");

// The pages of the customer and supplier branches.
inline const QString customerDashboard = QStringLiteral("/terminal/customer/dashboard");
inline const QString supplierDashboard = QStringLiteral("/terminal/supplier/dashboard");
inline const QString customerGuest = QStringLiteral("/terminal/customer/guest");
inline const QString customerCartResume = QStringLiteral("/terminal/customer/cart/resume");
inline const QString supplierCartResume = QStringLiteral("/terminal/supplier/cart/resume");
inline const QString customerCreateSale = QStringLiteral("/terminal/customer/action/create-sale");
inline const QString customerCreatePurchase = QStringLiteral("/terminal/customer/action/create-purchase");
inline const QString customerBuyback = QStringLiteral("/terminal/customer/action/buyback");
inline const QString supplierCreatePurchase = QStringLiteral("/terminal/supplier/action/create-purchase");

} // namespace pos::paths
