// Every page a module looks up in the registry has a provider once the whole application has made its routes: a
// key nobody provides would leave the user on a busy page at the press that asks for it.

#include "route/pages/business_pages.h"
#include "route/pages/buyback_purchase_reports_pages.h"
#include "route/pages/buyback_sales_reports_pages.h"
#include "route/pages/category_pages.h"
#include "route/pages/customer_pages.h"
#include "route/pages/dashboard_pages.h"
#include "route/pages/insights_pages.h"
#include "route/pages/invoice_reports_pages.h"
#include "route/pages/invoice_view_pages.h"
#include "route/pages/ledger_pages.h"
#include "route/pages/onboard_pages.h"
#include "route/pages/payment_pages.h"
#include "route/pages/printer_config_pages.h"
#include "route/pages/product_batch_pages.h"
#include "route/pages/product_pages.h"
#include "route/pages/product_trends_pages.h"
#include "route/pages/reconciliation_pages.h"
#include "route/pages/reconciliation_reports_pages.h"
#include "route/pages/report_pages.h"
#include "route/pages/reserves_pages.h"
#include "route/pages/sales_pages.h"
#include "route/pages/self_checkout_pages.h"
#include "route/pages/staff_pages.h"
#include "route/pages/store_pages.h"
#include "route/pages/supplier_pages.h"
#include "route/pages/terminal_pages.h"
#include "route/pages/transaction_history_pages.h"
#include "route/pages/transaction_logs_pages.h"
#include "route/screen_context.h"
#include "shell/shell_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <initializer_list>
#include <span>
#include <string>
#include <vector>

namespace pos::test {
namespace {

// Every key of every contract header (tools/check-idioms checks that each header's keys are in its list and that
// each list is here).
std::vector<std::string> everyDeclaredKey()
{
    const std::initializer_list<std::span<const PageKeyName>> lists = {
        pages::businessPageKeys,
        pages::buybackPurchaseReportsPageKeys,
        pages::buybackSalesReportsPageKeys,
        pages::categoryPageKeys,
        pages::customerPageKeys,
        pages::dashboardPageKeys,
        pages::insightsPageKeys,
        pages::invoiceReportsPageKeys,
        pages::invoiceViewPageKeys,
        pages::ledgerPageKeys,
        pages::onboardPageKeys,
        pages::paymentPageKeys,
        pages::printerConfigPageKeys,
        pages::productBatchPageKeys,
        pages::productPageKeys,
        pages::productTrendsPageKeys,
        pages::reconciliationPageKeys,
        pages::reconciliationReportsPageKeys,
        pages::reportPageKeys,
        pages::reservesPageKeys,
        pages::salesPageKeys,
        pages::selfCheckoutPageKeys,
        pages::staffPageKeys,
        pages::storePageKeys,
        pages::supplierPageKeys,
        pages::terminalPageKeys,
        pages::transactionHistoryPageKeys,
        pages::transactionLogsPageKeys,
    };
    std::vector<std::string> names;
    for (const auto &list : lists) {
        for (const PageKeyName &key : list)
            names.emplace_back(key.name);
    }
    return names;
}

using PageProviders = ShellTest;

TEST_F(PageProviders, EveryKeyAnyModuleLooksUpIsProvidedByTheWholeApplication)
{
    App *root = showRoot(window.get(), services());
    const PageRegistry *registry = root->screenContext().pages;
    ASSERT_NE(registry, nullptr);
    const std::vector<std::string> declared = everyDeclaredKey();
    ASSERT_FALSE(declared.empty());
    for (const std::string &name : declared)
        EXPECT_TRUE(registry->provides(name.c_str())) << "no module provides the page " << name;
    // Nothing but declared keys is provided, so a misspelt provider name cannot hide behind a right one.
    for (const std::string &name : registry->providedNames())
        EXPECT_NE(std::find(declared.begin(), declared.end(), name), declared.end())
            << "the page " << name << " is provided under no declared key";
}

TEST_F(PageProviders, AProvidedKeyIsFoundOnlyWithItsOwnSignature)
{
    App *root = showRoot(window.get(), services());
    const ScreenContext &context = root->screenContext();
    const CartPaymentScreenFactory *payment = findPage(context, pages::cartPaymentScreen);
    ASSERT_NE(payment, nullptr);
    EXPECT_TRUE(*payment);
    // The same name with another signature finds nothing rather than a factory of the wrong type.
    constexpr PageKey<std::function<QWidget *()>> misTyped{pages::cartPaymentScreen.name};
    EXPECT_EQ(findPage(context, misTyped), nullptr);
    const std::vector<std::string> looked = context.pages->lookedUpNames();
    EXPECT_NE(std::find(looked.begin(), looked.end(), std::string(pages::cartPaymentScreen.name)), looked.end());
}

} // namespace
} // namespace pos::test
