// The reports hub, the terminal's report tiles and routes, the reserve report tabs and the report downloads, with the
// real invoice reports inside, against the loopback backend.

#include "route/pages/invoice_reports_pages.h"
#include "screen/report/download_reports.h"
#include "screen/report/report_routes.h"
#include "screen/report/report_screens.h"
#include "screen/transaction_history/buyback_extend.h"
#include "screen/transaction_history/transaction_history_routes.h"
#include "support/test_pages.h"

#include "route/route_paths.h"
#include "screen/invoice_reports/invoice_reports_routes.h"
#include "screen/invoice_reports/invoice_reports_screens.h"
#include "screen/invoice_reports/reports_fixture.h"
#include "support/log_capture.h"
#include "support/recording_url_opener.h"
#include "support/screenshot.h"
#include "widget/tiles/gradient_card.h"

#include <QDateTime>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QUrl>
#include <QUrlQuery>

namespace pos::test::reports {
namespace {

// Adds the invoice reports to the shared reports fixture, so the hub and the routes below show the
// module's own report screens. The scripted replies give store s1 one sales invoice and an empty
// list of returns.
class ReportHubTest : public ReportsTest
{
protected:
    void SetUp() override
    {
        ReportsTest::SetUp();
        // A fatal assertion inside the base SetUp ends that function only, so without this check
        // the lines below would run on a half-built fixture.
        if (HasFatalFailure())
            return;
        invoiceReport = invoiceReportScreenFactory(context);
        // Registered before a test builds the hub or the routes, which take their report pages
        // from the context.
        providePageForTest(context, pages::invoiceReportScreen, invoiceReport);
        apiServer.on(QStringLiteral("GET"), QStringLiteral("/invoice/s1"),
                     ScriptedReply::json(200, pageReply("invoices", {invoiceJson("i1", 1)}, 1)));
        apiServer.on(QStringLiteral("GET"), QStringLiteral("/invoice/return/s1"),
                     ScriptedReply::json(200, pageReply("invoiceReturns", {}, 1)));
    }

    InvoiceReportFactory invoiceReport;
};

// Reads the tab labels from left to right, so comparing the list checks the order and the count as
// well as the words.
QStringList tabTexts(const QTabWidget *tabs)
{
    QStringList texts;
    for (int i = 0; i < tabs->count(); ++i)
        texts.append(tabs->tabText(i));
    return texts;
}

TEST_F(ReportHubTest, TheHubHasATabPerReportWithoutReturnsOrBackAndMakesOnlyTheShownOne)
{
    ReportHomeScreen hub(store, context);
    hub.resize(1400, 800);
    hub.show();
    EXPECT_EQ(tabTexts(hub.tabs()->tabs()),
              QStringList({"Sales", "Sales Return", "Purchase Supplier", "Purchase Customer", "Purchase Return",
                           "Buyback", "Saleback", "Download"}));
    auto *sales = qobject_cast<InvoiceReportsScreens *>(hub.tabs()->currentPage());
    ASSERT_NE(sales, nullptr);
    EXPECT_EQ(sales->invoiceType(), InvoiceType::Sales);
    EXPECT_EQ(sales->backButton(), nullptr);
    EXPECT_FALSE(sales->filters().allowReturns);
    EXPECT_FALSE(sales->filters().terminal.has_value()) << "the hub passes no terminal";
    // Waiting for the sales request first gives the check on returns a meaning: by then the shown
    // tab has done its loading.
    ASSERT_TRUE(waitUntil([&] { return requestsTo("/invoice/s1").size() == 1; }));
    EXPECT_TRUE(requestsTo("/invoice/return/s1").isEmpty()) << "a tab not shown asks for nothing";

    // In the order of the first seven tabs. The loop starts at 1 because tab 0 was checked above,
    // and the download tab, index 7, has no invoice type and is checked by its class.
    const QList<InvoiceType> types{InvoiceType::Sales,          InvoiceType::SalesReturn,
                                   InvoiceType::Purchase,       InvoiceType::PurchaseCustomer,
                                   InvoiceType::PurchaseReturn, InvoiceType::BuyBackPurchase,
                                   InvoiceType::BuyBackSales};
    for (int i = 1; i < types.size(); ++i) {
        hub.tabs()->tabs()->setCurrentIndex(i);
        auto *report = qobject_cast<InvoiceReportsScreens *>(hub.tabs()->currentPage());
        ASSERT_NE(report, nullptr) << i;
        EXPECT_EQ(report->invoiceType(), types.at(i));
    }
    // Lets the work queued by the tab switches run before the pages are counted. The one report
    // left belongs to index 6, Saleback.
    QCoreApplication::processEvents();
    EXPECT_EQ(hub.findChildren<InvoiceReportsScreens *>().size(), 1) << "a left tab's page is dropped";
    hub.tabs()->tabs()->setCurrentIndex(7);
    EXPECT_NE(qobject_cast<DownloadReports *>(hub.tabs()->currentPage()), nullptr);
    // The first sales page went when its tab was left, so `sales` must not be used from here on.
    // The poll asks for the current page anew and waits until its grid has data.
    hub.tabs()->tabs()->setCurrentIndex(0);
    ASSERT_TRUE(waitUntil([&] {
        auto *report = qobject_cast<InvoiceReportsScreens *>(hub.tabs()->currentPage());
        return report && report->invoiceGrid()->dataSet();
    }));
    saveScreenshot(&hub, QStringLiteral("reports_hub_sales"));
}

TEST_F(ReportHubTest, TheTerminalsTilesAndRoutesLeadToTheReportOfTheirType)
{
    // The one tile without an invoice type leads to this page, so it has to be provided next to
    // the reports.
    providePageForTest(context, pages::buyBackExtendHistory, buybackExtendHistoryScreenFactory(context));
    addReportRoutes(*router, context);
    router->go(paths::reportsInvoices);
    auto *selector = qobject_cast<InvoiceReportSelectorScreen *>(router->view()->currentWidget());
    ASSERT_NE(selector, nullptr);
    QStringList titles;
    for (const GradientCard *card : selector->cards())
        titles.append(card->title());
    EXPECT_EQ(titles, QStringList({"Sales", "Sales\nReturn", "Supplier\nPurchase", "Customer\nPurchase",
                                   "Purchase\nReturn", "BuyBack\nPurchase", "BuyBack\nExtend", "SaleBack"}));

    // The same index picks the tile's description and its card, so the two lists must keep one
    // order. A click replaces the shown page, which is why every round goes back to the tiles and
    // fetches the cards again.
    for (qsizetype i = 0; i < InvoiceReportSelectorScreen::tiles().size(); ++i) {
        const InvoiceReportSelectorScreen::Tile &tile = InvoiceReportSelectorScreen::tiles().at(i);
        SCOPED_TRACE(tile.title.toStdString());
        router->go(paths::reportsInvoices);
        auto *tiles = qobject_cast<InvoiceReportSelectorScreen *>(router->view()->currentWidget());
        ASSERT_NE(tiles, nullptr);
        QTest::mouseClick(tiles->cards().at(i), Qt::LeftButton);
        EXPECT_EQ(router->location(), tile.route);
        QWidget *shown = router->view()->currentWidget();
        if (!tile.type) {
            // The history may be the routed widget itself or sit inside a wrapper, so both places
            // are searched.
            EXPECT_TRUE(qobject_cast<BuyBackExtendTransactionHistoryHomeScreen *>(shown) ||
                        shown->findChild<BuyBackExtendTransactionHistoryHomeScreen *>())
                << "the extension history, not an invoice report";
            continue;
        }
        auto *report = qobject_cast<InvoiceReportsScreens *>(shown);
        ASSERT_NE(report, nullptr);
        EXPECT_EQ(report->invoiceType(), *tile.type);
        // The reverse of the hub: a report opened from a tile can go back, allows returns and is
        // bound to the fixture's staff member and terminal.
        EXPECT_NE(report->backButton(), nullptr);
        EXPECT_TRUE(report->filters().allowReturns);
        EXPECT_EQ(report->filters().staff->id, QStringLiteral("st1"));
        EXPECT_EQ(report->filters().terminal->id, QStringLiteral("t1"));
    }
    // Without a type the tiles again.
    router->go(paths::reportsInvoicesView);
    EXPECT_NE(qobject_cast<InvoiceReportSelectorScreen *>(router->view()->currentWidget()), nullptr);

    router->go(paths::reportsReserves);
    auto *reserves = qobject_cast<ReservesReportsHomeScreen *>(router->view()->currentWidget());
    ASSERT_NE(reserves, nullptr);
    EXPECT_EQ(tabTexts(reserves->tabs()->tabs()), QStringList({"Sales Reserve", "Purchase Reserve (Supplier)"}));
    // Nothing was provided for the reserves here, so the page is known by its object name and not
    // by its class.
    EXPECT_EQ(reserves->tabs()->currentPage()->objectName(), QStringLiteral("SalesReserveReportHome"))
        << "the busy page stands in without the reserves module";
}

TEST_F(ReportHubTest, DownloadsCarryTheZoneTheCredentialAndTheWholeDaysNeverLoggingTheToken)
{
    RecordingUrlOpener browser;
    DownloadReports downloads(store, context);
    // Starts before the first download, so the line that logs the opening is among those searched
    // below.
    LogCapture log("pos.*", LogCapture::EveryLine);
    runTask(downloads.downloadToday());
    ASSERT_EQ(browser.opened.size(), 1);
    const QUrl today(browser.opened.at(0));
    EXPECT_TRUE(today.path().endsWith("/reports/detailed/s1")) << today.toString().toStdString();
    const QUrlQuery query(today);
    QStringList keys;
    for (const auto &item : query.queryItems())
        keys.append(item.first);
    // Compared as a list, so the order of the parameters counts too; the masked log line below
    // relies on it.
    EXPECT_EQ(keys, QStringList({"timezone", "authorization", "authorizationMode", "from", "to"}));
    EXPECT_EQ(query.queryItemValue("authorizationMode"), QStringLiteral("jwt")) << "a till without an administrator";
    // The fixture's today is 5 March 2024. The range runs from that day's local midnight to one
    // millisecond before the next, here 86,399,999 ms later.
    EXPECT_EQ(query.queryItemValue("from"),
              QString::number(QDateTime(QDate(2024, 3, 5), QTime(0, 0), Qt::LocalTime).toMSecsSinceEpoch()));
    EXPECT_EQ(query.queryItemValue("to"),
              QString::number(QDateTime(QDate(2024, 3, 6), QTime(0, 0), Qt::LocalTime).toMSecsSinceEpoch() - 1));
    // The fixture's zone, by its own name, percent-encoded.
    EXPECT_EQ(query.queryItemValue("timezone", QUrl::FullyDecoded), QStringLiteral("Europe/London"));
    // Checked on the raw address, because a parsed query can no longer tell an encoded slash from
    // a plain one.
    EXPECT_TRUE(browser.opened.at(0).contains("timezone=Europe%2FLondon")) << browser.opened.at(0).toStdString();
    // The log shows the opening with the credential masked (the secret-store tests hold a stored staff token; here
    // the store is out of reach, so the till's token is empty).
    EXPECT_TRUE(log.all().contains("reports/detailed/s1?timezone=Europe%2FLondon&authorization=********&"))
        << log.all().toStdString();

    // A range of one summer day covers it whole, in local time.
    runTask(downloads.downloadDays(std::make_pair(QDate(2024, 7, 1), QDate(2024, 7, 1))));
    ASSERT_EQ(browser.opened.size(), 2);
    const QUrlQuery summer{QUrl(browser.opened.at(1))};
    // London is an hour ahead of UTC in July, so the local day starts at 23:00 UTC the evening
    // before. The end is 1719788400000 + 86399999 = 1719874799999.
    EXPECT_EQ(summer.queryItemValue("from"), QStringLiteral("1719788400000")) << "30 June 23:00 UTC";
    EXPECT_EQ(summer.queryItemValue("to"), QStringLiteral("1719874799999"));
    // No range chosen: the toast is the whole effect, and the count of opened addresses stays at
    // two. The list of toasts is compared in full, so the two downloads before must have shown
    // none.
    runTask(downloads.downloadDays(std::nullopt));
    EXPECT_EQ(toasts.messages(), QStringList({QStringLiteral("Please select two dates")}));
    EXPECT_EQ(browser.opened.size(), 2);
    EXPECT_TRUE(log.all().contains("from Date ")) << log.all().toStdString();
}

// On the sign-in emulator: a signed-in administrator's download carries the cloud ID token, which no log line holds.
using ReportDownloadAuthEmulatorTest = ReportHubTest;

TEST_F(ReportDownloadAuthEmulatorTest, AnAdministratorSendsTheIdTokenAndTheLogNeverHoldsIt)
{
    RecordingUrlOpener browser;
    DownloadReports downloads(store, context);
    signInAdministrator();
    // A fatal failure in the sign-in helper would only leave the helper, so it is checked for here
    // before the download depends on it.
    ASSERT_FALSE(HasFatalFailure());
    // Capturing starts after the sign-in, so the lines searched below are those of the download.
    LogCapture log("pos.*", LogCapture::EveryLine);
    runTask(downloads.downloadToday());
    ASSERT_EQ(browser.opened.size(), 1);
    const QUrlQuery admin{QUrl(browser.opened.at(0))};
    EXPECT_EQ(admin.queryItemValue("authorizationMode"), QStringLiteral("id_token"));
    const QString idToken = admin.queryItemValue("authorization");
    // Guards the two checks below against an empty token: every string contains the empty one, so
    // the first would pass and the second fail without telling anything.
    ASSERT_GT(idToken.size(), 20);
    EXPECT_TRUE(browser.opened.at(0).contains(QUrl::toPercentEncoding(idToken))) << "the address carries it";
    EXPECT_FALSE(log.all().contains(idToken)) << "the log never does";
    EXPECT_TRUE(log.all().contains("reports/detailed/s1")) << "the opening itself is logged, masked";
}

} // namespace
} // namespace pos::test::reports
