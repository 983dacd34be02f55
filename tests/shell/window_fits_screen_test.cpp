// The main window fits a 1280 x 720 screen on every page: every path of the route table in the real shell, and every
// page of a store's administration home, asks for no more than 720 pixels of height.

#include "model/customer.h"
#include "model/model_fixture.h"
#include "model/supplier.h"
#include "provider/authentication.h"
#include "route/app_router.h"
#include "screen/admin_area/home_screen.h"
#include "screen/admin_area/store_screen.h"
#include "shell/app.h"
#include "shell/shell_fixture.h"
#include "support/run_task.h"
#include "support/test_paths.h"

#include <QApplication>
#include <QFile>
#include <QRegularExpression>
#include <QTest>

#include "model/json.h"
#include <gtest/gtest.h>

namespace pos::test {
namespace {

constexpr int kScreenHeight = 720;

// Every path that route/route_paths.h names, in its order.
QStringList routePaths()
{
    QFile header(testDataDir() + QStringLiteral("/../../app/route/route_paths.h"));
    if (!header.open(QIODevice::ReadOnly))
        return {};
    static const QRegularExpression path(QStringLiteral(R"re(QStringLiteral\("(/[^"]*)"\))re"));
    QStringList paths;
    for (const QRegularExpressionMatch &m : path.globalMatch(QString::fromUtf8(header.readAll())))
        paths.append(m.captured(1));
    return paths;
}

class WindowFitsScreen : public ShellTest
{
protected:
    // The height the window cannot be made smaller than with the page shown now.
    int neededHeight() const
    {
        QApplication::processEvents();
        return qMax(window->minimumSizeHint().height(), window->minimumSize().height());
    }

    // Lets the page's first requests answer (or fail) and the page lay itself out again.
    static void settle() { QTest::qWait(150); }
};

TEST_F(WindowFitsScreen, EveryRouteAndEveryAdministrationPageFitsA720PixelScreen)
{
    const QStringList paths = routePaths();
    ASSERT_GT(paths.size(), 60) << "route/route_paths.h was not read";

    writeBoundTerminal();
    App &root = showBoundRoot();
    ASSERT_TRUE(waitUntil([&] { return root.router()->location() == QStringLiteral("/terminal/customer"); }));
    // The party pages need their party.
    runTask(root.session().setupCustomer(CustomerModel::fromJson(loadModelJson("customer.json"))));
    runTask(root.session().setupSupplier(SupplierModel::fromJson(loadModelJson("supplier.json"))));

    QStringList tooTall;
    for (const QString &path : paths) {
        root.router()->go(path);
        settle();
        const int height = neededHeight();
        if (height > kScreenHeight)
            tooTall.append(path + QStringLiteral(" (shown at ") + root.router()->location() + QStringLiteral("): ") +
                           QString::number(height));
    }

    // The administration home of the terminal's store, each page of its side menu.
    root.router()->go(QStringLiteral("/admin-from-terminal"));
    auto *stores = qobject_cast<StoreScreen *>(root.router()->view()->currentWidget());
    ASSERT_NE(stores, nullptr) << root.router()->location().toStdString();
    stores->changeStore(*root.session().store());
    ASSERT_TRUE(waitUntil([&] { return stores->home() != nullptr; }));
    HomeScreen *home = stores->home();
    for (int page : {HomeScreen::kDashboardPage,
                     HomeScreen::kMyStoresPage,
                     HomeScreen::kPointOfSalesPage,
                     HomeScreen::kStoreSettingsPage,
                     HomeScreen::kCategoriesPage,
                     HomeScreen::kTerminalHistoryPage,
                     HomeScreen::kTerminalDiscrepancyPage,
                     HomeScreen::kProductsPage,
                     HomeScreen::kMyBusinessesPage,
                     HomeScreen::kCustomersPage,
                     HomeScreen::kSuppliersPage,
                     HomeScreen::kInsightsPage,
                     HomeScreen::kProductTrendsPage,
                     HomeScreen::kReportsPage,
                     HomeScreen::kTransactionHistoryPage,
                     HomeScreen::kReconciliationPage,
                     HomeScreen::kReconciliationReportsPage,
                     HomeScreen::kStaffPage,
                     HomeScreen::kTransactionLogsPage,
                     HomeScreen::kLostStockPage,
                     HomeScreen::kBuybackReportsPage}) {
        home->selectPage(page);
        settle();
        const int height = neededHeight();
        if (height > kScreenHeight)
            tooTall.append(QStringLiteral("administration page ") + QString::number(page) + QStringLiteral(": ") +
                           QString::number(height));
    }
    EXPECT_TRUE(tooTall.isEmpty()) << "pages taller than the screen:\n"
                                   << tooTall.join(QLatin1Char('\n')).toStdString();
}

} // namespace
} // namespace pos::test
