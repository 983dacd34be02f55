// The supplier's unpaid invoices on the reserves module's real grid and bulk settle page, against the recording
// backend: what the list asks for, "Settle Due" without and with ticks, and the list closing with the bulk page.

#include "route/pages/reserves_pages.h"
#include "screen/purchase/purchase_fixture.h"
#include "screen/purchase/purchase_routes.h"
#include "screen/purchase/unpaid_supplier_invoices_screen.h"
#include "support/test_pages.h"

#include "model/model_fixture.h"
#include "provider/authentication.h"
#include "route/app_router.h"
#include "route/route_paths.h"
#include "screen/reserves/reserve_payment_screen.h"
#include "screen/reserves/reserve_report.h"
#include "screen/reserves/reserves_routes.h"
#include "support/run_task.h"
#include "support/screenshot.h"

#include <QLabel>
#include <QPointer>
#include <QTest>
#include <QToolButton>

using namespace pos;
using namespace pos::test;
using namespace pos::test::purchase;

namespace {

// Runs the supplier's unpaid list against scripted replies, with the reserves module's own grid
// and bulk settle page put into the context. Rows travel from the scripted reply into the grid's
// data set, the ticked ones go on to the bulk page, and closing that page takes the list with it.
// Replies are scripted before the list is built, so its first request finds one. The navigator's
// page count shows at each step which screens are still open.
class UnpaidSupplierInvoicesTest : public PurchaseTest
{
protected:
    void SetUp() override
    {
        // The base fixture goes first, because the context, the supplier and the toasts used below
        // come from it.
        PurchaseTest::SetUp();
        chooseSupplier();
        grid = purchaseReserveGridFactory(context);
        bulk = bulkSettleScreenFactory(context);
        providePageForTest(context, pages::purchaseReserveGrid, grid);
        providePageForTest(context, pages::bulkSettleScreen, bulk);
        // A message left over from the set-up could otherwise satisfy a later check on the toasts.
        toasts.clear();
    }

    // Builds a purchase invoice that still owes the given balance. 10 is already paid in cash, so
    // the price is balance + 10: a balance of 40 gives a price of 50 with 10 paid. Fields not set
    // here keep what invoice.json holds.
    static Json reserved(const QString &id, int number, double balance)
    {
        Json json = loadModelJson("invoice.json");
        json["_id"] = id.toStdString();
        json["number"] = number;
        json["type"] = "Purchase";
        json["totalBalance"] = balance;
        json["totalPrice"] = balance + 10;
        json["totalPaid"] = 10;
        json["paymentMethods"] = Json{{"Cash", 10}};
        json["supplierData"] = loadModelJson("supplier.json");
        json["sales"] = Json::array();
        return json;
    }

    // Null when the screen's grid is not a ReserveReportDataGrid, so callers that wait for rows
    // test the pointer before they count.
    ReserveReportDataSet *rowsOf(UnpaidSupplierInvoicesScreen *screen) const
    {
        auto *reserveGrid = qobject_cast<ReserveReportDataGrid *>(screen->grid());
        return reserveGrid ? reserveGrid->dataSet() : nullptr;
    }

    PurchaseReserveGridFactory grid;
    BulkSettleScreenFactory bulk;
};

TEST_F(UnpaidSupplierInvoicesTest, TheListAsksForTheSuppliersOpenPurchaseReservesSinceEpochAndSettlesTheTickedOnes)
{
    Json page = {{"invoices", Json::array({reserved("i1", 11, 40), reserved("i2", 12, 60), reserved("i3", 13, 5)})},
                 {"page", 1},
                 {"itemsPerPage", 20}};
    apiServer.on("GET", "/invoice/reserve/s1", ScriptedReply::json(200, resultReply(page)));
    // The dashboard lies underneath, so the stack holds two pages while the list is open and one
    // after it has closed.
    navigator->pushPage(new QWidget, paths::supplierDashboard);
    auto *screen = new UnpaidSupplierInvoicesScreen(context);
    navigator->pushPage(screen, paths::supplierSettleDue);
    navigator->show();
    // Rows on the grid prove that the request was made, which makes taking the front of the
    // recorded requests valid.
    ASSERT_TRUE(waitUntil([&] { return rowsOf(screen) && rowsOf(screen)->rowCount() == 3; }));
    const RecordedRequest request = requestsTo("/invoice/reserve/s1").front();
    const auto items = request.queryItems();
    EXPECT_TRUE(items.contains({"type", "Purchase"}));
    EXPECT_TRUE(items.contains({"searchField", "supplier"}));
    EXPECT_TRUE(items.contains({"query", session->supplier()->id}));
    EXPECT_TRUE(items.contains({"loadAll", "true"}));
    EXPECT_TRUE(items.contains({"reserveCompleted", "false"}));
    EXPECT_TRUE(items.contains({"from", "0"})) << "reserves older than 2020 can be settled too";
    QApplication::processEvents();
    EXPECT_FALSE(saveScreenshot(screen, "unpaid_supplier_invoices").isEmpty());

    // Nothing is ticked yet: the click must end in the message, with the stack still at two pages.
    QTest::mouseClick(screen->settleDueButton(), Qt::LeftButton);
    ASSERT_TRUE(
        waitUntil([&] { return toasts.messages().contains("Select atleast one invoice before settling due !"); }));
    EXPECT_EQ(navigator->pages().size(), 2);

    // Row 2 is ticked before row 0, so the order of ticking differs from the order of the rows.
    // The data set's own listing is recorded and later compared with what the bulk page received.
    rowsOf(screen)->setTicked(2, true);
    rowsOf(screen)->setTicked(0, true);
    QStringList listed;
    for (const InvoiceModel &invoice : rowsOf(screen)->tickedInvoices())
        listed.append(invoice.id);
    ASSERT_EQ(listed.size(), 2);
    QTest::mouseClick(screen->settleDueButton(), Qt::LeftButton);
    // The click does not hand the page back, so the test looks for it among the navigator's
    // children.
    ASSERT_TRUE(waitUntil([&] { return navigator->findChild<ReservePaymentScreenInBulk *>() != nullptr; }));
    ReservePaymentScreenInBulk *page2 = navigator->findChild<ReservePaymentScreenInBulk *>();
    ASSERT_EQ(page2->pendingInvoices().size(), 2);
    const QStringList ids{page2->pendingInvoices().at(0).id, page2->pendingInvoices().at(1).id};
    EXPECT_EQ(ids, listed) << "in the order the grid lists its ticked rows";
    EXPECT_TRUE(ids.contains("i1") && ids.contains("i3"));
    // The ticked i1 and i3 owe 40 and 5, which makes 45; with the unticked i2 it would be 105.
    EXPECT_DOUBLE_EQ(page2->getTotalBalance(), 45);

    // Back without paying: the list closes as well, onto the dashboard.
    QPointer<UnpaidSupplierInvoicesScreen> guard(screen);
    // Closed with false as its result, as when the user goes back without settling.
    Navigator::closeScreen(page2, false);
    EXPECT_TRUE(waitUntil([&] { return guard.isNull() || !guard->isVisible(); })) << "the list closes too";
    // One page is left, the dashboard: both the bulk page and the list are gone.
    EXPECT_EQ(navigator->pages().size(), 1);
}

TEST_F(UnpaidSupplierInvoicesTest, TheBarsBackArrowLeavesTheList)
{
    apiServer.on(
        "GET", "/invoice/reserve/s1",
        ScriptedReply::json(200, resultReply({{"invoices", Json::array()}, {"page", 1}, {"itemsPerPage", 20}})));
    navigator->pushPage(new QWidget, paths::supplierDashboard);
    // Leaving may delete the screen. The QPointer then turns null, so the wait below can accept
    // either a deleted or a hidden screen without touching freed memory.
    QPointer<UnpaidSupplierInvoicesScreen> screen = new UnpaidSupplierInvoicesScreen(context);
    Navigator::openScreen(navigator->pages().last().widget, screen);
    navigator->show();
    QApplication::processEvents();
    EXPECT_EQ(screen->findChild<QLabel *>("topBarTitle")->text(), "Unpaid Invoices");
    auto *back = screen->findChild<QToolButton *>("backButton");
    ASSERT_NE(back, nullptr);
    QTest::mouseClick(back, Qt::LeftButton);
    EXPECT_TRUE(waitUntil([&] { return screen.isNull() || !screen->isVisible(); }));
    EXPECT_EQ(navigator->pages().size(), 1);
}

TEST_F(UnpaidSupplierInvoicesTest, TheRouteWaitsForTheSessionAndBuildsTheList)
{
    apiServer.on(
        "GET", "/invoice/reserve/s1",
        ScriptedReply::json(200, resultReply({{"invoices", Json::array()}, {"page", 1}, {"itemsPerPage", 20}})));
    // The router gets no routes of its own, and its callback answers with no value for any path;
    // the purchase routes are added next.
    AppRouter router({}, [](const QString &) { return std::optional<QString>(); });
    addPurchaseRoutes(router, context);
    std::unique_ptr<QWidget> page(router.makeScreen(paths::supplierSettleDue));
    ASSERT_NE(page, nullptr);
    // The route may return the list itself or a page that wraps it, so both forms are accepted.
    EXPECT_TRUE(page->findChild<UnpaidSupplierInvoicesScreen *>() ||
                qobject_cast<UnpaidSupplierInvoicesScreen *>(page.get()));
}

} // namespace
