// Every page a module looks up in the registry has a provider once the whole application has made its routes: a
// key nobody provides would leave the user on a busy page at the press that asks for it.

#include "model/customer.h"
#include "model/model_fixture.h"
#include "provider/authentication.h"
#include "route/app_router.h"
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
#include "route/route_paths.h"
#include "route/screen_context.h"
#include "shell/shell_fixture.h"
#include "support/run_task.h"

#include <QTest>
#include <QWidget>

#include <memory>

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

// What a shown screen must not be once its first replies had their time: the busy page of a route waiting for
// its session, the bare busy indicator, or an opener's stand-in.
QString deadEndOf(QWidget *screen)
{
    if (!screen)
        return QStringLiteral("no screen");
    const QString name = screen->objectName();
    if (name == QLatin1String("loadingPage") || name == QLatin1String("loadingWidget"))
        return QStringLiteral("the busy page");
    if (name == QLatin1String("standInScreen") || name == QLatin1String("pendingScreen"))
        return QStringLiteral("a stand-in for ") + screen->property("standsFor").toString();
    for (QWidget *child : screen->findChildren<QWidget *>()) {
        if (child->objectName() == QLatin1String("standInScreen") ||
            child->objectName() == QLatin1String("loadingPage"))
            return QStringLiteral("a stand-in inside: ") + child->objectName();
    }
    return QString();
}

using WholeApplication = ShellTest;

// With the session bound (store, linked terminal, staff member), every route of the table and every page of a
// store that a module gives to others opens its own screen, not a busy page or a stand-in.
TEST_F(WholeApplication, EveryPathOpensItsScreen)
{
    writeBoundTerminal();
    App &root = showBoundRoot();
    ASSERT_TRUE(root.session().store().has_value());
    const StoreModel store = *root.session().store();
    AppRouter *router = root.router();
    ASSERT_NE(router, nullptr);
    // The pages of a chosen customer, with one chosen.
    runTask(root.session().setupCustomer(CustomerModel::fromJson(loadModelJson("customer.json"))));
    ASSERT_TRUE(root.session().customer().has_value());
    // Paths that only lead elsewhere or are shown for a state this session is not in.
    const QStringList elsewhere{QStringLiteral("/"), QStringLiteral("/not-supported"), QStringLiteral("/login"),
                                QStringLiteral("/terminal-timeout"), QStringLiteral("/open-terminal"),
                                QStringLiteral("/staff-login"),
                                // The action groups, whose own location is their branch's top.
                                paths::customerAction, paths::supplierAction};
    int opened = 0;
    for (const RouteEntry &route : router->allRoutes()) {
        if (elsewhere.contains(route.pattern) || route.pattern.contains(QLatin1Char(':')))
            continue;
        if (!route.factory)
            continue;
        std::unique_ptr<QWidget> screen(
            route.factory(RouteMatch{route.pattern, route.pattern, route.pattern, {}, {}, {}}));
        if (!screen)
            continue;
        screen->resize(1280, 720);
        screen->show();
        QTest::qWait(50);
        EXPECT_EQ(deadEndOf(screen.get()).toStdString(), "") << "the path " << route.pattern.toStdString();
        ++opened;
    }
    EXPECT_GT(opened, 20);

    // The store pages of the registry.
    const PageRegistry *registry = root.screenContext().pages;
    ASSERT_NE(registry, nullptr);
    int pagesOpened = 0;
    for (const std::string &name : everyDeclaredKey()) {
        const StorePageFactory *factory = registry->find(PageKey<StorePageFactory>{name.c_str()});
        if (!factory || !*factory)
            continue;
        std::unique_ptr<QWidget> page((*factory)(store, nullptr));
        ASSERT_NE(page, nullptr) << "the page " << name;
        page->resize(1280, 720);
        page->show();
        QTest::qWait(50);
        EXPECT_EQ(deadEndOf(page.get()).toStdString(), "") << "the page " << name;
        ++pagesOpened;
    }
    EXPECT_GT(pagesOpened, 5);
}

} // namespace
} // namespace pos::test
