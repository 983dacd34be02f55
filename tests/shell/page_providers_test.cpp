// Every page a module looks up in the registry has a provider once the whole application has made its routes: a
// key nobody provides would leave the user on a busy page at the press that asks for it.

#include "model/cart_item_model.h"
#include "model/customer.h"
#include "model/invoice.h"
#include "model/invoice_return.h"
#include "model/job_model.h"
#include "model/model_fixture.h"
#include "model/product/product_model.h"
#include "model/product_batch_model.h"
#include "model/sales_model_api.h"
#include "model/staff.h"
#include "model/supplier.h"
#include "model/terminal.h"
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
#include "screen/resume_cart/pause_cart_listing_screen.h"
#include "shell/shell_fixture.h"
#include "support/app_route_table.h"
#include "support/run_task.h"
#include "util/enum/enums.h"
#include "widget/job/job_screen_values.h"
#include "widget/pickers/search_alert_dialog.h"

#include <QApplication>
#include <QCoroTask>
#include <QDateTime>
#include <QDialog>
#include <QPushButton>
#include <QTest>
#include <QVariant>
#include <QWidget>

#include <memory>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <initializer_list>
#include <map>
#include <span>
#include <string>
#include <type_traits>
#include <utility>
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
    // A page looked up while the routes were made, before its module provided it, would stay missing for
    // whoever kept what the lookup gave: every lookup so far found its page.
    for (const std::string &name : registry->missedNames())
        ADD_FAILURE() << "the page " << name << " was looked up before any module provided it";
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

// The table of the routes made for a test has a registry of its own: the live one keeps its one provider of each key,
// and a factory found before stays the one provided.
TEST_F(PageProviders, AnotherTableOfTheRoutesLeavesTheLiveRegistryAsItWas)
{
    App *root = showRoot(window.get(), services());
    const ScreenContext &context = root->screenContext();
    const CartPaymentScreenFactory *payment = findPage(context, pages::cartPaymentScreen);
    ASSERT_NE(payment, nullptr);
    const std::vector<std::string> provided = context.pages->providedNames();
    const test::AppRouteTable table(*root);
    EXPECT_FALSE(table.routes().isEmpty());
    EXPECT_EQ(findPage(context, pages::cartPaymentScreen), payment);
    EXPECT_EQ(context.pages->providedNames(), provided);
    // A second table is the same table, and still leaves the live registry alone.
    const test::AppRouteTable again(*root);
    EXPECT_EQ(again.routes().size(), table.routes().size());
    EXPECT_EQ(findPage(context, pages::cartPaymentScreen), payment);
    EXPECT_EQ(context.pages->providedNames(), provided);
}

// What a shown screen must not be once its first replies had their time: the busy page of a route waiting for
// its session, the bare busy indicator, or an opener's stand-in.
QString deadEndOf(QWidget *screen)
{
    if (!screen)
        return QStringLiteral("no screen");
    const QString name = screen->objectName();
    // The page a route shows while the session lacks what the screen needs is a busy page too.
    if (name == QLatin1String("loadingPage") || name == QLatin1String("loadingWidget") ||
        name == QLatin1String("sessionWaitPage"))
        return QStringLiteral("the busy page");
    if (name == QLatin1String("standInScreen") || name == QLatin1String("pendingScreen"))
        return QStringLiteral("a stand-in for ") + screen->property("standsFor").toString();
    for (QWidget *child : screen->findChildren<QWidget *>()) {
        if (child->objectName() == QLatin1String("standInScreen") ||
            child->objectName() == QLatin1String("loadingPage") ||
            child->objectName() == QLatin1String("sessionWaitPage"))
            return QStringLiteral("a stand-in inside: ") + child->objectName();
    }
    return QString();
}

using WholeApplication = ShellTest;

// The records the pages of other signatures open with: the records the backend answers with.
struct PageRecords
{
    StoreModel store;
    StaffModel staff = StaffModel::fromJson(loadModelJson("staff.json"));
    TerminalModel terminal = TerminalModel::fromJson(loadModelJson("terminal.json"));
    CustomerModel customer = CustomerModel::fromJson(loadModelJson("customer.json"));
    SupplierModel supplier = SupplierModel::fromJson(loadModelJson("supplier.json"));
    InvoiceModel invoice = InvoiceModel::fromJson(loadModelJson("invoice.json"));
    InvoiceReturnModel invoiceReturn = InvoiceReturnModel::fromJson(loadModelJson("invoice_return.json"));
    SalesModelAPI bundle = SalesModelAPI::fromJson(loadModelJson("posted_bundle.json"));
    ProductModel product = ProductsModel::fromJson(loadModelJson("products_page.json")).products.value(0);
    ProductBatchModel batch = ProductBatchModel::fromJson(loadModelJson("product_batch.json"));
};

// How each key whose factory takes more than a store opens its page, into `parent` where the factory takes one.
using PageOpener = std::function<QWidget *(const PageRegistry &, const PageRecords &, QWidget *parent)>;

template<class F, class Call>
std::pair<std::string, PageOpener> opener(PageKey<F> key, Call call)
{
    return {key.name, [key, call](const PageRegistry &registry, const PageRecords &records, QWidget *parent) {
                const F *factory = registry.find(key);
                if constexpr (std::is_constructible_v<bool, const F &>) {
                    if (factory && !*factory)
                        return static_cast<QWidget *>(nullptr);
                }
                return factory ? static_cast<QWidget *>(call(*factory, records, parent)) : nullptr;
            }};
}

std::map<std::string, PageOpener> pageOpeners()
{
    using R = const PageRecords &;
    const qint64 day = 24LL * 60 * 60 * 1000;
    const qint64 to = QDateTime::currentMSecsSinceEpoch();
    return {
        opener(pages::businessListScreen,
               [](auto &make, R, QWidget *parent) { return make([](StoreModel) {}, [] {}, parent); }),
        opener(pages::buyBackPurchaseView,
               [](auto &make, R r, QWidget *) { return make(r.invoice, r.bundle, r.terminal, r.store); }),
        opener(pages::buyBackPurchaseCancelDialog,
               [](auto &make, R r, QWidget *parent) { return make(r.store, r.terminal, r.invoice, r.staff, parent); }),
        opener(pages::buyBackSalesView, [](auto &make, R r, QWidget *) { return make(r.invoice, r.store); }),
        opener(pages::createNamedCategoryScreen,
               [](auto &make, R r, QWidget *parent) { return make(r.store, QStringLiteral("Phones"), parent); }),
        opener(pages::createCustomerScreen,
               [](auto &make, R r, QWidget *parent) { return make(r.store, QStringLiteral("alice"), parent); }),
        opener(pages::dashboardScreen,
               [](auto &make, R r, QWidget *parent) {
                   return make(
                       r.store, [](int) {}, parent);
               }),
        opener(pages::invoiceReportScreen,
               [](auto &make, R r, QWidget *parent) {
                   return make(InvoiceType::Sales, r.store, r.staff, r.terminal, true, true, parent);
               }),
        opener(pages::salesInvoiceView, [](auto &make, R r, QWidget *) { return make(r.invoice, r.store); }),
        opener(pages::purchaseInvoiceView, [](auto &make, R r, QWidget *) { return make(r.invoice, r.store); }),
        opener(pages::purchaseReturnView, [](auto &make, R r, QWidget *) { return make(r.invoiceReturn, r.store); }),
        opener(pages::salesReturnView, [](auto &make, R r, QWidget *) { return make(r.invoiceReturn, r.store); }),
        opener(pages::customerLedgerScreen,
               [](auto &make, R r, QWidget *) { return make(r.customer.id, r.store, r.terminal, r.staff); }),
        opener(pages::supplierLedgerScreen,
               [](auto &make, R r, QWidget *) { return make(r.supplier.id, r.store, r.terminal, r.staff); }),
        opener(pages::onboardScreen, [](auto &make, R, QWidget *) { return make(); }),
        opener(pages::cartPaymentScreen, [](auto &make, R, QWidget *) { return make(CartType::sales); }),
        opener(pages::printerConfigScreen, [](auto &make, R, QWidget *) { return make(); }),
        opener(pages::markAsFoundQuantityDialog,
               [](auto &make, R r, QWidget *parent) -> QWidget * { return make(r.batch, parent); }),
        opener(pages::markAsFoundSerialsDialog,
               [](auto &make, R r, QWidget *parent) -> QWidget * { return make(r.batch, parent); }),
        opener(pages::productDashboardScreen, [](auto &make, R r, QWidget *) { return make(r.product, r.store); }),
        opener(pages::addProductScreen,
               [](auto &make, R r, QWidget *) { return make(r.store, QStringLiteral("5012345678900"), nullptr); }),
        opener(pages::purchaseReserveGrid,
               [day, to](auto &make, R r, QWidget *parent) {
                   return make(r.store, to - 30 * day, to, QString(), QString(), parent).view;
               }),
        opener(pages::bulkSettleScreen,
               [](auto &make, R r, QWidget *) { return make(ReserveType::sales, QList<InvoiceModel>{r.invoice}); }),
        opener(pages::reserveReportScreen,
               [](auto &make, R r, QWidget *parent) { return make(false, r.store, parent); }),
        opener(pages::salesProductListing,
               [](auto &make, R r, QWidget *parent) {
                   return make(
                       r.store, CartType::sales_return, [] { return false; },
                       [](CartItemModel line, std::optional<ProductBatchModel>)
                           -> QCoro::Task<std::optional<CartItemModel>> { co_return line; },
                       parent);
               }),
        opener(pages::kioskSales,
               [](auto &parts, R r, QWidget *parent) -> QWidget * {
                   // The cart lines and the listing, side by side as the kiosk shows them.
                   if (!parts.cartLines || !parts.productListing)
                       return nullptr;
                   auto *both = new QWidget(parent);
                   both->setObjectName(QStringLiteral("kioskSalesParts"));
                   parts.cartLines(r.store, r.staff, r.terminal, both);
                   parts.productListing(r.store, both);
                   return both;
               }),
        opener(pages::assistantButton, [](auto &make, R, QWidget *parent) { return make(parent); }),
        opener(pages::staffDashboard, [](auto &make, R r, QWidget *) { return make(r.staff, r.store); }),
        opener(pages::partyTransactionHistory,
               [](auto &make, R r, QWidget *) { return make(r.store, 0, &r.customer, nullptr); }),
        opener(pages::partyTransactionLogs,
               [day, to](auto &make, R r, QWidget *parent) {
                   return make(r.store, to - 30 * day, to, nullptr, &r.supplier, parent);
               }),
    };
}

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
    // The pages of a chosen customer with one chosen, then those of a chosen supplier with one chosen (choosing
    // a supplier puts the customer aside).
    runTask(root.session().setupCustomer(CustomerModel::fromJson(loadModelJson("customer.json"))));
    ASSERT_TRUE(root.session().customer().has_value());
    const auto supplierPage = [](const QString &pattern) {
        return pattern.startsWith(QLatin1String("/terminal/supplier"));
    };
    QList<RouteEntry> routes = router->allRoutes();
    std::stable_partition(routes.begin(), routes.end(),
                          [&](const RouteEntry &route) { return !supplierPage(route.pattern); });
    // The job's page opens with the job its opener hands over.
    const QVariant job = QVariant::fromValue(JobScreenRequest{JobModel::fromJson(loadModelJson("job.json")), false});
    // Paths that only lead elsewhere or are shown for a state this session is not in.
    const QStringList elsewhere{QStringLiteral("/"), QStringLiteral("/not-supported"), QStringLiteral("/login"),
                                QStringLiteral("/terminal-timeout"), QStringLiteral("/open-terminal"),
                                QStringLiteral("/staff-login"),
                                // The action groups, whose own location is their branch's top.
                                paths::customerAction, paths::supplierAction};
    int opened = 0;
    for (const RouteEntry &route : routes) {
        if (elsewhere.contains(route.pattern) || route.pattern.contains(QLatin1Char(':')))
            continue;
        if (!route.factory)
            continue;
        if (supplierPage(route.pattern) && !root.session().supplier()) {
            runTask(root.session().setupSupplier(SupplierModel::fromJson(loadModelJson("supplier.json"))));
            ASSERT_TRUE(root.session().supplier().has_value());
        }
        const QVariant extra = route.pattern == paths::repairJobManage ? job : QVariant();
        std::unique_ptr<QWidget> screen(
            route.factory(RouteMatch{route.pattern, route.pattern, route.pattern, {}, {}, extra}));
        if (!screen) {
            ADD_FAILURE() << "the path " << route.pattern.toStdString() << " opened nothing";
            continue;
        }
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
        if (!factory)
            continue;
        // Provided, but with nothing to call: the page would open nothing at the press that asks for it.
        if (!*factory) {
            ADD_FAILURE() << "the page " << name << " is provided without a factory";
            continue;
        }
        std::unique_ptr<QWidget> page((*factory)(store, nullptr));
        ASSERT_NE(page, nullptr) << "the page " << name;
        page->resize(1280, 720);
        page->show();
        QTest::qWait(50);
        EXPECT_EQ(deadEndOf(page.get()).toStdString(), "") << "the page " << name;
        ++pagesOpened;
    }
    EXPECT_GT(pagesOpened, 5);

    // Every other key, opened with records, in a host of its own; a key that is neither a store page nor in the
    // table fails by name, so a new signature cannot slip past.
    PageRecords records;
    records.store = store;
    const std::map<std::string, PageOpener> openers = pageOpeners();
    std::size_t othersOpened = 0;
    for (const std::string &name : everyDeclaredKey()) {
        if (registry->find(PageKey<StorePageFactory>{name.c_str()}))
            continue;
        const auto found = openers.find(name);
        if (found == openers.end()) {
            ADD_FAILURE() << "the page " << name << " has no way to be opened here";
            continue;
        }
        auto host = std::make_unique<QWidget>();
        host->resize(1280, 720);
        QWidget *page = found->second(*registry, records, host.get());
        std::unique_ptr<QWidget> owned(page && !page->parent() ? page : nullptr);
        if (!page) {
            ADD_FAILURE() << "the page " << name << " opened nothing";
            continue;
        }
        if (page->parentWidget() == host.get() && !qobject_cast<QDialog *>(page))
            page->resize(host->size());
        (qobject_cast<QDialog *>(page) ? page : (owned ? page : host.get()))->show();
        if (owned)
            page->resize(1280, 720);
        QTest::qWait(50);
        EXPECT_EQ(deadEndOf(page).toStdString(), "") << "the page " << name;
        owned.reset();
        ++othersOpened;
    }
    // Every way of the table was taken: none names a key that no header declares.
    EXPECT_EQ(othersOpened, openers.size());
}

// The paused carts' customer picker offers the create page of the customer module, which the application's
// routes provide after the paused carts' own.
TEST_F(WholeApplication, ThePausedCartsCustomerPickerOffersToAddACustomer)
{
    writeBoundTerminal();
    App &root = showBoundRoot();
    // The logged-in staff member is taken into the terminal shell first; the list is opened from there.
    ASSERT_TRUE(waitUntil([&] { return root.router()->location() == QStringLiteral("/terminal/customer"); }))
        << root.router()->location().toStdString();
    root.router()->go(paths::customerCartResume);
    PauseCartListingScreen *list = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        list = window->findChild<PauseCartListingScreen *>();
        return list && list->isVisible() && list->partyButton() && list->partyButton()->isVisible();
    })) << root.router()->location().toStdString();
    QTest::mouseClick(list->partyButton(), Qt::LeftButton);
    SearchAlertDialog *picker = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        picker = qobject_cast<SearchAlertDialog *>(QApplication::activeModalWidget());
        return picker != nullptr;
    }));
    EXPECT_EQ(picker->options().title, QStringLiteral("Search Customer Profile"));
    auto *add = picker->findChild<QPushButton *>(QStringLiteral("pickerAddButton"));
    ASSERT_NE(add, nullptr) << "the picker offers no \"Add Customer\"";
    EXPECT_TRUE(add->isVisible());
    EXPECT_TRUE(add->text().endsWith(QStringLiteral("Add Customer"))) << add->text().toStdString();
    EXPECT_EQ(picker->options().emptySubtitle, QStringLiteral("Tap to add customer"));
    picker->reject();
}

} // namespace
} // namespace pos::test
