// The reserve reports and the customer's unpaid invoices against the recording API server: the first page's
// query, the cells, load-more paging without repeats, the reload after a settle, the failure panel, the party
// search, and the lost-stock check before a bulk settle.

#include "screen/reserves/reserve_report.h"
#include "support/test_pages.h"

#include "model/model_fixture.h"
#include "route/app_router.h"
#include "route/pages/invoice_view_pages.h"
#include "route/route_paths.h"
#include "screen/reserves/customer_unpaid_invoices_screen.h"
#include "screen/reserves/reserve_payment_screen.h"
#include "screen/reserves/reserves_fixture.h"
#include "screen/reserves/reserves_routes.h"
#include "support/log_capture.h"
#include "support/run_task.h"
#include "support/screenshot.h"
#include "util/clock.h"
#include "util/person_name.h"
#include "widget/controls/date_range_picker.h"
#include "widget/session/session_guard.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QComboBox>
#include <QDateTime>
#include <QDialog>
#include <QHeaderView>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>

#include <ctime>

namespace pos::test::reserves {
namespace {

// Tuesday 5 March 2024, 15:07 GMT.
constexpr qint64 kNow = 1709651220000;

// The text carries no zone, so Qt reads it as local time. The result is London time only after
// SetUp has set TZ, so call this from test bodies and not from static initialisers.
// "2024-03-05T00:00:00.000" gives 1709596800000.
qint64 londonMs(const char *iso)
{
    return QDateTime::fromString(QString::fromLatin1(iso), Qt::ISODateWithMs).toMSecsSinceEpoch();
}

// Runs each case at one fixed moment in one fixed zone, because the expected day bounds, labels
// and cell texts depend on both. The zone is state of the whole process, so it is saved here and
// put back afterwards.
class ReserveReportTest : public ReservesTest
{
protected:
    void SetUp() override
    {
        ReservesTest::SetUp();
        // A fatal assertion in the base SetUp only returns from that function, so it has to be
        // asked about here before going on.
        if (HasFatalFailure())
            return;
        // Whether TZ was set is kept apart from its value, since an unset variable and an empty
        // one mean different things to the C library. Both must be read before the next lines
        // overwrite them.
        m_hadZone = qEnvironmentVariableIsSet("TZ");
        m_zone = qgetenv("TZ");
        qputenv("TZ", "Europe/London");
        // The C library keeps the zone it has already worked out; tzset makes it read the changed
        // TZ again.
        tzset();
        Clock::setNowMsForTesting(kNow);
    }
    void TearDown() override
    {
        // An empty optional takes the pinned time away, so a later test does not inherit 5 March
        // 2024.
        Clock::setNowMsForTesting(std::nullopt);
        if (m_hadZone)
            qputenv("TZ", m_zone);
        else
            qunsetenv("TZ");
        // Needed again after the restore, or the process would keep converting with London rules.
        tzset();
        ReservesTest::TearDown();
    }

    // Answers the reserve list by the asked page.
    void servePages(QHash<int, QByteArray> pages)
    {
        // The lambda keeps its own copy of the pages, since it answers requests long after this
        // function's argument is gone. A page that was not scripted gets an empty list naming the
        // following page: asked for 9, it answers no invoices and next page 10.
        apiServer.on("GET", "/invoice/reserve/s1", [pages](const RecordedRequest &request) {
            int page = -1;
            for (const auto &[key, value] : request.queryItems()) {
                // The page stays -1 when the request has no such parameter, so a request that
                // forgot it does not receive page 0's rows by accident.
                if (key == "page")
                    page = value.toInt();
            }
            return ScriptedReply::json(200, pages.value(page, reservePage({}, page + 1)));
        });
    }
    QList<RecordedRequest> reserveRequests() const { return requestsTo("/invoice/reserve/s1"); }
    // Returns the first value sent under the key. The marker for a missing key matters because an
    // empty value is a legal one here: a cleared search sends "query" as "", and a test must be
    // able to tell that from not sending it.
    static QString item(const RecordedRequest &request, const QString &key)
    {
        for (const auto &[name, value] : request.queryItems()) {
            if (name == key)
                return value;
        }
        return QStringLiteral("<absent>");
    }
    // The grid may have no data set yet, so that is checked before the count. The count must match
    // exactly. Callers assert the result, because they go on to use the data set without a null
    // check.
    bool waitForRows(ReserveReportDataGrid *grid, int rows)
    {
        return waitUntil([grid, rows] { return grid->dataSet() && grid->dataSet()->rowCount() == rows; });
    }
    // Lists the ids in row order, so a test can check both which invoices are shown and where. The
    // data set must exist, so wait for rows first.
    QStringList ids(ReserveReportDataGrid *grid) const
    {
        QStringList found;
        for (int r = 0; r < grid->dataSet()->rowCount(); ++r)
            found.append(grid->dataSet()->row(r).id);
        return found;
    }

private:
    // These two hold TZ as it was before the test: the value in the second counts only when this
    // flag is true.
    bool m_hadZone = false;
    QByteArray m_zone;
};

TEST_F(ReserveReportTest, OpeningAsksForPageZeroOfTodayAndShowsTheCells)
{
    // The last argument is the amount still due. In the expected cells it is the third sum: £35.50
    // less £10.00 leaves £25.50.
    Json invoice = reservedInvoiceJson("inv-1", 1001, 25.5);
    invoice["createdOn"] = londonMs("2024-03-05T09:05:00.000");
    // One amount is a number and the other is text, and both must come out as money. The expected
    // cell lists Cash before Card, which is the order written here and not the alphabetical one.
    invoice["paymentMethods"] = Json{{"Cash", 10}, {"Card", "5.5"}};
    // A sold line that came without its batch number does not cost the invoice its row.
    Json line = loadModelJson("sale.json");
    line.erase("batchId");
    invoice["sales"] = Json::array({line});
    // The script has to be in place before the report is built, because opening it sends the first
    // request.
    servePages({{0, reservePage({invoice}, 1)}});
    // As the application opens it: with the invoice page behind the number.
    const InvoiceViewFactory view = [](const InvoiceModel &, const StoreModel &) { return new QWidget; };
    // The context points at this factory instead of copying it, so the factory is a named variable
    // declared before the report, and the report is destroyed first.
    providePageForTest(context, pages::salesInvoiceView, view);
    SalesReserveReportHome report(*session->store(), context);
    report.resize(1400, 700);
    report.show();
    ASSERT_TRUE(waitForRows(report.grid(), 1));
    ASSERT_EQ(reserveRequests().size(), 1);
    const RecordedRequest request = reserveRequests().front();
    // Comparing whole lists checks the order of the parameters too, and fails on an extra one.
    // Today runs to the last millisecond of the day, 1709683199999, which is later than the pinned
    // time of 15:07.
    EXPECT_EQ(request.queryItems(),
              (QList<QPair<QString, QString>>{{"page", "0"},
                                              {"from", QString::number(londonMs("2024-03-05T00:00:00.000"))},
                                              {"to", QString::number(londonMs("2024-03-05T23:59:59.999"))},
                                              {"query", ""},
                                              {"reserveCompleted", "false"},
                                              {"type", "Sales"},
                                              {"searchField", "number"},
                                              {"loadAll", "false"}}));
    EXPECT_EQ(report.rangeLabel()->text(), "Today");
    ReserveReportDataSet *source = report.grid()->dataSet();
    // The tester stays attached to the model while the filter changes below reload it, and stops
    // the run if a signal or an index breaks Qt's model rules. It is declared after the report, so
    // it goes away before the model does.
    QAbstractItemModelTester tester(source, QAbstractItemModelTester::FailureReportingMode::Fatal);
    const QStringList cells = source->row(0).cells;
    // The fixture's customer has first and last names only.
    const QString customer = "ALICE SMITH";
    // The space after the year belongs to the expected date text. The invoice id closes the list
    // as a cell of its own.
    EXPECT_EQ(cells, QStringList({"05 March 2024 ", "09:05 AM", "1001", customer, "£35.50", "£10.00", "£25.50",
                                  "Cash: £10.00, Card: £5.50", "inv-1"}))
        << cells.join("|").toStdString();
    saveScreenshot(&report, "sales_reserve_report");

    // Each header change is a new first page.
    report.numberField()->setText("10");
    // Waiting for each request before making the next change is what lets back() stand for the
    // change just made.
    ASSERT_TRUE(waitUntil([&] { return reserveRequests().size() == 2; }));
    EXPECT_EQ(item(reserveRequests().back(), "query"), "10");
    // Preset 7 is counted from the pinned clock: with a now in March 2024, last year is the whole
    // of 2023.
    report.choosePreset(7);
    ASSERT_TRUE(waitUntil([&] { return reserveRequests().size() == 3; }));
    EXPECT_EQ(item(reserveRequests().back(), "from"), QString::number(londonMs("2023-01-01T00:00:00.000")));
    EXPECT_EQ(item(reserveRequests().back(), "to"), QString::number(londonMs("2023-12-31T23:59:59.999")));
    EXPECT_EQ(report.rangeLabel()->text(), "Last Year");
    report.choosePreset(6);
    // Preset 6 starts at 1 January of the pinned year, but unlike Today it ends at the current
    // moment and not at the end of a day.
    ASSERT_TRUE(waitUntil([&] { return reserveRequests().size() == 4; }));
    EXPECT_EQ(item(reserveRequests().back(), "from"), QString::number(londonMs("2024-01-01T00:00:00.000")));
    EXPECT_EQ(item(reserveRequests().back(), "to"), QString::number(kNow)) << "so far: up to the moment of choosing";

    // Each keystroke is a first page of its own, with the text typed so far.
    report.numberField()->clear();
    // Clearing the field sends a request too. It is waited for here so that the three keystrokes
    // own the places 5, 6 and 7 in the list.
    ASSERT_TRUE(waitUntil([&] { return reserveRequests().size() == 5; }));
    QTest::keyClicks(report.numberField(), "abc");
    ASSERT_TRUE(waitUntil([&] { return reserveRequests().size() == 8; }));
    QStringList typed;
    for (qsizetype i = 5; i < 8; ++i)
        typed.append(item(reserveRequests().at(i), "query"));
    // Sorted because the three requests may reach the server in a different order from the typing.
    typed.sort();
    EXPECT_EQ(typed, QStringList({"a", "ab", "abc"}));
    for (qsizetype i = 5; i < 8; ++i)
        EXPECT_EQ(item(reserveRequests().at(i), "page"), "0");
}

TEST_F(ReserveReportTest, LoadMoreFollowsThePageTheReplyNamesAndDropsEveryIdAlreadyShown)
{
    QList<Json> first;
    for (int i = 0; i < 30; ++i)
        first.append(reservedInvoiceJson(QStringLiteral("f%1").arg(i), 100 + i, 5));
    // Page 0 names 1, page 1 names 4 and page 4 names 9. The gaps show whether the grid follows
    // the reply or merely counts up. The repeats cover three cases: f3 from the first page, n1
    // from the page before, and n2 twice within one page.
    servePages({{0, reservePage(first, 1)},
                {1, reservePage({reservedInvoiceJson("f3", 103, 5), reservedInvoiceJson("n1", 201, 5)}, 4)},
                {4, reservePage({reservedInvoiceJson("n1", 201, 5), reservedInvoiceJson("n2", 202, 5),
                                 reservedInvoiceJson("n2", 202, 5)},
                                9)}});
    SalesReserveReportHome report(*session->store(), context);
    report.resize(1400, 500);
    report.show();
    ASSERT_TRUE(waitForRows(report.grid(), 30));
    ReserveReportDataSet *source = report.grid()->dataSet();
    QAbstractItemModelTester tester(source, QAbstractItemModelTester::FailureReportingMode::Fatal);
    // The capture has to exist before the first extra page is asked for, or the message about f3
    // would be missed.
    LogCapture log("pos.grid");
    source->requestMore();
    // The next page number is part of the condition because it changes only once the reply has
    // been taken in: 4 means that page 1 has been handled.
    ASSERT_TRUE(waitUntil([&] { return !source->isLoadingMore() && source->nextPage() == 4; }));
    // Index 29 is the last row of the first page. Page 1 brought two invoices, but f3 is already
    // shown, so only n1 is added and the grid has 31 rows.
    EXPECT_EQ(ids(report.grid()).mid(29), QStringList({"f29", "n1"})) << "a first-page id is not shown again";
    EXPECT_EQ(item(reserveRequests().back(), "page"), "1");
    source->requestMore();
    ASSERT_TRUE(waitUntil([&] { return !source->isLoadingMore() && source->nextPage() == 9; }));
    EXPECT_EQ(item(reserveRequests().back(), "page"), "4");
    // The replies carried 30, 2 and 3 invoices, 35 in all. Three were repeats, so 32 rows remain
    // and the last two are n1 and n2.
    EXPECT_EQ(ids(report.grid()).mid(30), QStringList({"n1", "n2"}));
    EXPECT_TRUE(log.all().contains("Repeating Id : f3"));
    EXPECT_TRUE(log.all().contains("Repeating Id : n1"));
    EXPECT_TRUE(log.all().contains("Repeating Id : n2"));
}

TEST_F(ReserveReportTest, ASettleReturningTrueReloadsFromPageZeroAndLeavingLeavesTheRows)
{
    servePages({{0, reservePage({reservedInvoiceJson("inv-1", 1001, 25)}, 1)}});
    auto *report = new SalesReserveReportHome(*session->store(), context);
    navigator->pushPage(report, QStringLiteral("/terminal/reports/reserves/sales"));
    ASSERT_TRUE(waitForRows(report->grid(), 1));
    // The column is looked up by its key, so the test does not depend on where the column stands.
    const int balance = report->grid()->dataSet()->columnOf("balance");
    EXPECT_EQ(
        report->grid()->dataSet()->data(report->grid()->dataSet()->index(0, balance), PagedGridSource::ButtonRole),
        true);

    // Calling activate on the model takes the place of a click on the balance cell. The payment
    // screen it opens is then found among the navigator's children.
    report->grid()->dataSet()->activate(0, "balance");
    ASSERT_TRUE(waitUntil([&] { return navigator->findChild<ReservePaymentScreen *>() != nullptr; }));
    ReservePaymentScreen *settle = navigator->findChild<ReservePaymentScreen *>();
    EXPECT_EQ(settle->invoice().id, "inv-1");
    EXPECT_EQ(settle->reserveType(), ReserveType::sales);
    // The second argument is the result handed back to the report: false stands for leaving
    // without a settle, true for a settle that went through.
    Navigator::closeScreen(settle, false);
    // The condition can never become true, so this simply runs the event loop for the full 200 ms.
    // A wrongly sent reload gets time to arrive and be counted, and the return value is of no
    // interest.
    waitUntil([] { return false; }, std::chrono::milliseconds(200));
    EXPECT_EQ(reserveRequests().size(), 1) << "leaving without a settle keeps the grid";

    report->grid()->dataSet()->activate(0, "balance");
    ASSERT_TRUE(waitUntil([&] { return navigator->findChild<ReservePaymentScreen *>() != nullptr; }));
    Navigator::closeScreen(navigator->findChild<ReservePaymentScreen *>(), true);
    // The second request is the reload. It starts again at page 0, since a settled invoice may
    // have left the list and moved the others between pages.
    ASSERT_TRUE(waitUntil([&] { return reserveRequests().size() == 2; }));
    EXPECT_EQ(item(reserveRequests().back(), "page"), "0");
}

TEST_F(ReserveReportTest, TheInvoiceNumberOpensTheSalesInvoicePage)
{
    servePages({{0, reservePage({reservedInvoiceJson("inv-1", 1001, 25)}, 1)}});
    QString opened;
    // The factory records both arguments in one text, so a single comparison checks the invoice
    // and the store passed with it. The variable it writes to is captured by reference and must
    // outlive the pages.
    const InvoiceViewFactory view = [&opened](const InvoiceModel &invoice, const StoreModel &store) -> QWidget * {
        opened = invoice.id + "@" + store.id;
        auto *page = new QWidget;
        // The object name is how the test finds this plain widget among the navigator's children.
        page->setObjectName("invoicePage");
        return page;
    };
    providePageForTest(context, pages::salesInvoiceView, view);
    auto *report = new SalesReserveReportHome(*session->store(), context);
    navigator->pushPage(report, QStringLiteral("/terminal/reports/reserves/sales"));
    ASSERT_TRUE(waitForRows(report->grid(), 1));
    report->grid()->dataSet()->activate(0, "number");
    ASSERT_TRUE(waitUntil([&] { return navigator->findChild<QWidget *>("invoicePage") != nullptr; }));
    EXPECT_EQ(opened, "inv-1@s1");
}

TEST_F(ReserveReportTest, ThePurchaseReportsCellsOpenThePurchasePageAndSettleAPurchase)
{
    servePages({{0, reservePage({reservedInvoiceJson("p-1", 3001, 25, "Purchase")}, 1)}});
    // Both factories write to the same list, so one comparison shows that the purchase page was
    // opened and that the sales page was not.
    QStringList opened;
    const InvoiceViewFactory salesPage = [&opened](const InvoiceModel &invoice, const StoreModel &) -> QWidget * {
        opened.append("sales " + invoice.id);
        return new QWidget;
    };
    const InvoiceViewFactory purchasePage = [&opened](const InvoiceModel &invoice,
                                                      const StoreModel &store) -> QWidget * {
        opened.append("purchase " + invoice.id + "@" + store.id);
        auto *page = new QWidget;
        page->setObjectName("purchaseInvoicePage");
        return page;
    };
    // The screens hold the context, which points at the page makers above: they go before the makers do.
    const auto closeScreensFirst = qScopeGuard([this] { navigator.reset(); });
    // The sales page is provided as well, so that a purchase report which picked the wrong factory
    // would show up in the list and not just fail to open.
    providePageForTest(context, pages::salesInvoiceView, salesPage);
    providePageForTest(context, pages::purchaseInvoiceView, purchasePage);
    auto *report = new PurchaseReserveReportHome(*session->store(), context);
    navigator->pushPage(report, QStringLiteral("/terminal/reports/reserves/purchase"));
    ASSERT_TRUE(waitForRows(report->grid(), 1));
    ReserveReportDataSet *source = report->grid()->dataSet();
    EXPECT_TRUE(source->data(source->index(0, source->columnOf("number")), PagedGridSource::ButtonRole).toBool())
        << "with a purchase invoice page the number is a button";

    source->activate(0, "number");
    ASSERT_TRUE(waitUntil([&] { return navigator->findChild<QWidget *>("purchaseInvoicePage") != nullptr; }));
    EXPECT_EQ(opened, QStringList({"purchase p-1@s1"}));
    // The invoice page has no result to report, so it is closed with an invalid QVariant. It must
    // be out of the way before the balance cell opens the next screen.
    Navigator::closeScreen(navigator->findChild<QWidget *>("purchaseInvoicePage"), QVariant());

    source->activate(0, "balance");
    ASSERT_TRUE(waitUntil([&] { return navigator->findChild<ReservePaymentScreen *>() != nullptr; }));
    ReservePaymentScreen *settle = navigator->findChild<ReservePaymentScreen *>();
    EXPECT_EQ(settle->invoice().id, "p-1");
    EXPECT_EQ(settle->reserveType(), ReserveType::purchase);
    Navigator::closeScreen(settle, true);
    ASSERT_TRUE(waitUntil([&] { return reserveRequests().size() == 2; }));
    EXPECT_EQ(item(reserveRequests().back(), "page"), "0");
    // The reload must keep the report's own type as well as going back to page 0.
    EXPECT_EQ(item(reserveRequests().back(), "type"), "Purchase");
}

TEST_F(ReserveReportTest, ACustomRangeSendsItsWholeDaysAndAPickerClosedWithoutOneKeepsThePreset)
{
    servePages({{0, reservePage({reservedInvoiceJson("inv-1", 1001, 25)}, 1)}});
    QWidget window;
    window.resize(1400, 700);
    auto *report = new SalesReserveReportHome(*session->store(), context, &window);
    report->resize(1400, 700);
    window.show();
    ASSERT_TRUE(waitForRows(report->grid(), 1));
    // Choosing an entry in code does not emit activated, which Qt keeps for choices made by the
    // user, so the lambda emits it itself. The value 8 is the entry for a custom range. The result
    // is null if no picker shows up in time.
    auto openPicker = [&]() -> DateRangePickerDialog * {
        report->presetBox()->setCurrentIndex(report->presetBox()->findData(8));
        emit report->presetBox()->activated(report->presetBox()->currentIndex());
        DateRangePickerDialog *picker = nullptr;
        waitUntil([&] {
            // Reset on each pass, so the pointer comes from the latest look at the widgets and not
            // from an earlier one.
            picker = nullptr;
            for (QWidget *top : QApplication::topLevelWidgets()) {
                // Visibility is checked because a picker closed earlier in the test may still
                // exist. This loop covers a picker that is a window of its own; the search below
                // covers one placed inside the test window.
                if (auto *found = qobject_cast<DateRangePickerDialog *>(top); found && found->isVisible())
                    picker = found;
            }
            if (!picker) {
                for (DateRangePickerDialog *found : window.findChildren<DateRangePickerDialog *>())
                    if (found->isVisible())
                        picker = found;
            }
            return picker != nullptr;
        });
        return picker;
    };

    // A day picked as first and last: the whole day, the spring clock change's 23 hours.
    DateRangePickerDialog *picker = openPicker();
    ASSERT_NE(picker, nullptr);
    // The same day is picked twice, as first and as last. It runs from 1711843200000 to
    // 1711925999999, one millisecond short of 23 hours. Adding a flat 24 hours to the start would
    // run into 1 April.
    picker->pickDay(QDate(2024, 3, 31));
    picker->pickDay(QDate(2024, 3, 31));
    QTest::mouseClick(picker->findChild<QPushButton *>("dateRangeSave"), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return reserveRequests().size() == 2; }));
    EXPECT_EQ(item(reserveRequests().back(), "from"), QString::number(londonMs("2024-03-31T00:00:00.000")));
    EXPECT_EQ(item(reserveRequests().back(), "to"), QString::number(londonMs("2024-03-31T23:59:59.999")));
    EXPECT_EQ(item(reserveRequests().back(), "page"), "0");
    EXPECT_EQ(report->selectedPreset(), 8);
    // Each date text ends in a space of its own, which is why two spaces stand before TO.
    EXPECT_EQ(report->rangeLabel()->text(), "Custom Range 31 March 2024  TO 31 March 2024 ");

    // Days picked the other way round still run from the earlier one.
    report->chooseCustomRange(QDate(2024, 3, 12), QDate(2024, 3, 5));
    ASSERT_TRUE(waitUntil([&] { return reserveRequests().size() == 3; }));
    EXPECT_EQ(item(reserveRequests().back(), "from"), QString::number(londonMs("2024-03-05T00:00:00.000")));
    EXPECT_EQ(item(reserveRequests().back(), "to"), QString::number(londonMs("2024-03-12T23:59:59.999")));
    EXPECT_EQ(report->rangeLabel()->text(), "Custom Range 05 March 2024  TO 12 March 2024 ");

    // Closed without a range: the preset, its range and the grid stay as they were.
    report->choosePreset(3);
    ASSERT_TRUE(waitUntil([&] { return reserveRequests().size() == 4; }));
    // Kept to compare with the filter later: after the cancelled picker the range must still start
    // at this very moment.
    const QString from = item(reserveRequests().back(), "from");
    picker = openPicker();
    ASSERT_NE(picker, nullptr);
    // One day is picked before the dialog is rejected, so the test also covers a half-made choice
    // being dropped.
    picker->pickDay(QDate(2024, 3, 1));
    picker->reject();
    // Opening the picker had moved the box to the custom entry, so the box has to go back by
    // itself to the preset still in force.
    EXPECT_TRUE(waitUntil([&] { return report->presetBox()->currentText() == "Last Week"; }));
    // A full wait again, this time to show that cancelling sends no request.
    waitUntil([] { return false; }, std::chrono::milliseconds(200));
    EXPECT_EQ(report->selectedPreset(), 3);
    EXPECT_EQ(report->rangeLabel()->text(), "Last Week");
    EXPECT_EQ(report->filters().from, from.toLongLong());
    EXPECT_EQ(reserveRequests().size(), 4);
}

TEST_F(ReserveReportTest, AFailedFirstPageShowsTheFailureAndAnEmptyOneTheEmptyText)
{
    apiServer.on("GET", "/invoice/reserve/s1", refusal("Store not found"));
    SalesReserveReportHome report(*session->store(), context);
    report.show();
    // The label does not exist until the failure panel is built, so finding it is the sign that
    // the refusal has been handled. The panel shows the server's own message under a fixed title.
    ASSERT_TRUE(waitUntil([&] { return report.findChild<QLabel *>("gridFailureTitle") != nullptr; }));
    EXPECT_EQ(report.findChild<QLabel *>("gridFailureTitle")->text(), "Something went wrong !");
    EXPECT_EQ(report.findChild<QLabel *>("gridFailureMessage")->text(), "Store not found");

    // The new script takes the place of the refusal for the same path. Choosing a preset then asks
    // for a first page again, which is how the report gets out of the failed state.
    servePages({{0, reservePage({}, 1)}});
    report.choosePreset(1);
    ASSERT_TRUE(waitUntil([&] { return report.findChild<QLabel *>("gridEmptyText") != nullptr; }));
    EXPECT_EQ(report.findChild<QLabel *>("gridEmptyText")->text(), "No data present for selected duration !");
}

TEST_F(ReserveReportTest, ThePurchaseReportSearchesBySupplierAndSwitchingFieldsClearsThePick)
{
    servePages({{0, reservePage({reservedInvoiceJson("p-1", 3001, 25, "Purchase")}, 1)}});
    PurchaseReserveReportHome report(*session->store(), context);
    report.show();
    ASSERT_TRUE(waitForRows(report.grid(), 1));
    EXPECT_EQ(item(reserveRequests().back(), "type"), "Purchase");
    // Column 3 is the party column, the place where the sales report shows the customer.
    EXPECT_EQ(report.grid()->dataSet()->columns().at(3).title, "Supplier");
    ReserveReportDataSet *source = report.grid()->dataSet();
    // No factory was provided to the context in this test, unlike in the test that opens the
    // purchase page. The balance cell does not depend on that factory and stays a button.
    EXPECT_FALSE(source->data(source->index(0, source->columnOf("number")), PagedGridSource::ButtonRole).toBool())
        << "no purchase invoice page yet: the number is text, not a button that does nothing";
    EXPECT_TRUE(source->data(source->index(0, source->columnOf("balance")), PagedGridSource::ButtonRole).toBool());
    QStringList fields;
    for (int i = 0; i < report.searchFieldBox()->count(); ++i)
        fields.append(report.searchFieldBox()->itemText(i));
    EXPECT_EQ(fields, QStringList({"Invoice Number", "Supplier", "Staff", "Terminal"}));

    report.chooseSearchField("supplier");
    EXPECT_EQ(report.pickButton()->text(), "Select Supplier");
    // Changing the search field alone already sends a first page, before a supplier has been
    // picked.
    ASSERT_TRUE(waitUntil([&] { return reserveRequests().size() == 2; }));
    SupplierModel supplier = SupplierModel::fromJson(loadModelJson("supplier.json"));
    report.pickSupplier(supplier);
    // Requests go out on connections of their own, so they may arrive in either order.
    auto sentWith = [&](const QString &field, const QString &query) {
        // Looks through the whole list of requests and not just the last one, and needs the field
        // and the query to match in the same request.
        return waitUntil([&] {
            for (const RecordedRequest &request : reserveRequests()) {
                if (item(request, "searchField") == field && item(request, "query") == query)
                    return true;
            }
            return false;
        });
    };
    EXPECT_TRUE(sentWith("supplier", supplier.id));
    EXPECT_EQ(report.chipLabel()->text(), supplier.name);
    // Counted after the pick's request has been seen, so that the next one to arrive is the one
    // caused by removing the chip.
    const int before = int(reserveRequests().size());
    QTest::mouseClick(report.chipDelete(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return reserveRequests().size() == before + 1; }));
    EXPECT_EQ(item(reserveRequests().back(), "query"), "");

    report.pickSupplier(supplier);
    report.chooseSearchField("staff");
    // An empty query together with the new field shows that the supplier's id was not carried over
    // into the staff search.
    EXPECT_TRUE(sentWith("staff", ""));
    EXPECT_EQ(report.pickButton()->text(), "Select Staff");
}

TEST_F(ReserveReportTest, TheSalesReportsPicksShowTheNameAndPictureAndSendTheRecordsId)
{
    servePages({{0, reservePage({reservedInvoiceJson("inv-1", 1001, 25)}, 1)}});
    SalesReserveReportHome report(*session->store(), context);
    report.show();
    ASSERT_TRUE(waitForRows(report.grid(), 1));
    // Requests go out on connections of their own, so they may arrive in either order.
    auto sentWith = [&](const QString &field, const QString &query) {
        return waitUntil([&] {
            for (const RecordedRequest &request : reserveRequests()) {
                if (item(request, "searchField") == field && item(request, "query") == query)
                    return true;
            }
            return false;
        });
    };
    // isVisibleTo asks whether the avatar would show inside the report, so the answer does not
    // depend on the state of the window itself.
    auto avatarShown = [&] { return report.findChild<QWidget *>("pickedAvatar")->isVisibleTo(&report); };

    // A customer made at the till has first and last names only.
    const CustomerModel customer = CustomerModel::fromJson(loadModelJson("customer.json"));
    // Makes sure the fixture still has no full name. With one, the chip text below would not
    // exercise building the name from its first and last parts.
    ASSERT_TRUE(customer.name.isEmpty());
    report.chooseSearchField("customer");
    EXPECT_EQ(report.pickButton()->text(), "Select Customer");
    report.pickCustomer(customer);
    EXPECT_TRUE(sentWith("customer", customer.id));
    EXPECT_EQ(report.chipLabel()->text(), "ALICE SMITH");
    EXPECT_TRUE(avatarShown());

    StaffModel staff = StaffModel::fromJson(loadModelJson("staff.json"));
    // Emptied for the same reason: the chip must fall back to the first and last names.
    staff.name.clear();
    report.chooseSearchField("staff");
    EXPECT_TRUE(sentWith("staff", ""));
    report.pickStaff(staff);
    EXPECT_TRUE(sentWith("staff", staff.id));
    EXPECT_EQ(report.chipLabel()->text(), personName(QString(), staff.firstName, staff.lastName));
    // The expected text above comes from the same helper that builds names, so two empty strings
    // would agree. This line rules that out.
    EXPECT_FALSE(report.chipLabel()->text().isEmpty());

    const TerminalModel terminal = *session->terminal();
    report.chooseSearchField("terminal");
    ASSERT_TRUE(sentWith("terminal", ""));
    report.pickTerminal(terminal);
    // Asserted and not merely expected, because the count taken below is useful only once this
    // request has arrived. A late one would pass for the request sent by the chip's removal.
    ASSERT_TRUE(sentWith("terminal", terminal.id));
    EXPECT_EQ(report.chipLabel()->text(), terminal.name);
    EXPECT_FALSE(avatarShown()) << "a terminal chip has its name only";
    const qsizetype before = reserveRequests().size();
    QTest::mouseClick(report.chipDelete(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return reserveRequests().size() == before + 1; }));
    EXPECT_EQ(item(reserveRequests().back(), "query"), "");
    // Removing the chip clears the pick but leaves the chosen search field as it was.
    EXPECT_EQ(item(reserveRequests().back(), "searchField"), "terminal");
}

TEST_F(ReserveReportTest, ThePaymentSummaryWritesEachMethodWithTheStoresCurrency)
{
    StoreModel store = *session->store();
    InvoiceModel paid = reservedInvoice("a", 1, 5);
    // Three kinds of value: a number, a number written as text, and text that is no number. The
    // last is still listed, with an amount of £0.00.
    paid.paymentMethods = JsonValue(Json{{"Cash", 10}, {"Card", "5.5"}, {"Voucher", "n/a"}});
    EXPECT_EQ(reservePaymentSummary(paid, store), "Cash: £10.00, Card: £5.50, Voucher: £0.00");
    // With no methods the summary is an empty text, with no stray separator.
    paid.paymentMethods = JsonValue::emptyObject();
    EXPECT_EQ(reservePaymentSummary(paid, store), "");
}

// ---- the customer's unpaid invoices ----

Json soldLine(const Json &batchChanges)
{
    // Builds a sold line whose batch has four serials and nothing lost, then lays the caller's
    // changes over it. An empty object therefore gives a line without lost stock.
    Json line = loadModelJson("sale.json");
    Json batch = loadModelJson("product_batch.json");
    // This id is the 42 in the expected code SKU42.
    batch["batchId"] = 42;
    // The position in this list forms the end of a code: S3 stands at index 3 and gives SN3.
    batch["serialNumberIndexes"] = Json::array({"S0", "S1", "S2", "S3"});
    batch["serialNumberLostReserve"] = Json::array();
    batch["lostReserve"] = 0;
    // A change replaces the whole value under its key. Lists are not merged, so a test gives the
    // complete list it wants.
    for (auto it = batchChanges.begin(); it != batchChanges.end(); ++it)
        batch[it.key()] = it.value();
    line["productBatchData"] = batch;
    return line;
}

TEST_F(ReserveReportTest, LostReserveCodesNameEachLostSerialOrTheBatch)
{
    struct Case
    {
        const char *name;
        Json batch;
        QStringList codes;
    };
    // The prefix "sku" comes out in capitals. A lost serial gives the batch code and its index,
    // and a serial missing from the list gets index -1. Without lost serials a positive count
    // gives the batch code once, so two lost units still make one SKU42. In the first case the
    // count of 1 adds no second code beside the serial's.
    const Case cases[] = {
        {"a lost serial", {{"serialNumberLostReserve", {"S3"}}, {"lostReserve", 1}}, {"SKU42SN3"}},
        {"a serial the batch never listed", {{"serialNumberLostReserve", {"S9"}}}, {"SKU42SN-1"}},
        {"two lost units without serials", {{"lostReserve", 2}}, {"SKU42"}},
        {"nothing lost", Json::object(), {}},
    };
    for (const Case &c : cases) {
        // Adds the case's name to a failure message, since the cases share one assertion.
        SCOPED_TRACE(c.name);
        Json invoice = reservedInvoiceJson("a", 1, 5);
        invoice["sales"] = Json::array({soldLine(c.batch)});
        EXPECT_EQ(lostReserveCodes({InvoiceModel::fromJson(invoice)}, "sku"), c.codes);
    }
    Json withoutBatch = reservedInvoiceJson("a", 1, 5);
    withoutBatch["sales"] = Json::array({loadModelJson("sale.json")});
    withoutBatch["sales"][0].erase("productBatchData");
    // A line without its batch data ends in an exception. An empty list would read as nothing lost
    // and let the settle go on.
    EXPECT_THROW(lostReserveCodes({InvoiceModel::fromJson(withoutBatch)}, "sku"), std::exception);
}

TEST_F(ReserveReportTest, TheUnpaidInvoicesRouteWaitsForTheCustomerThenBecomesTheScreen)
{
    servePages({{0, reservePage({reservedInvoiceJson("inv-1", 1, 5)}, 1)}});
    // The test is about the wait, so it must start with no customer in the session.
    ASSERT_FALSE(session->customer());
    // The callback returns no value for any path it is given, so the router has nowhere else to
    // send the request.
    AppRouter router({}, [](const QString &) { return std::optional<QString>(); });
    addReservesRoutes(router, context);
    std::unique_ptr<QWidget> page(router.makeScreen(paths::customerSettleDue));
    auto *waiting = qobject_cast<SessionWaitPage *>(page.get());
    ASSERT_NE(waiting, nullptr) << "the busy page while the session has no customer";
    EXPECT_EQ(waiting->screen(), nullptr);
    // The request's query is the customer's id, so nothing can be asked for until there is a
    // customer.
    EXPECT_TRUE(reserveRequests().isEmpty());

    runTask(session->setupCustomer(CustomerModel::fromJson(loadModelJson("customer.json"))));
    // The waiting page stays the outer widget and takes the real screen in once the customer is
    // set, so the pointer obtained earlier remains the one to ask.
    ASSERT_TRUE(waitUntil([&] { return qobject_cast<CustomerUnpaidInvoicesScreen *>(waiting->screen()) != nullptr; }));
    ASSERT_TRUE(waitUntil([&] { return reserveRequests().size() == 1; }));
    EXPECT_EQ(item(reserveRequests().front(), "query"), session->customer()->id);
}

TEST_F(ReserveReportTest, TheUnpaidInvoicesScreenBlocksOnLostStockAndOtherwiseSettlesTheTickedInvoices)
{
    // The customer is set before the screen is built, because this test creates the screen
    // directly and not through the waiting route.
    runTask(session->setupCustomer(CustomerModel::fromJson(loadModelJson("customer.json"))));
    ASSERT_TRUE(session->customer());
    Json lost = reservedInvoiceJson("lost", 1, 5);
    // Serial S3 is marked as lost, so this invoice is the one that must hold up a settle.
    lost["sales"] = Json::array({soldLine({{"serialNumberLostReserve", {"S3"}}})});
    Json clean = reservedInvoiceJson("clean", 2, 7);
    clean["sales"] = Json::array({soldLine(Json::object())});
    Json other = reservedInvoiceJson("other", 3, 8);
    servePages({{0, reservePage({lost, clean, other}, 1)}});
    auto *screen = new CustomerUnpaidInvoicesScreen(context);
    navigator->pushPage(screen, QStringLiteral("/terminal/customer/action/settle-due"));
    ASSERT_TRUE(waitForRows(screen->grid(), 3));
    const RecordedRequest request = reserveRequests().front();
    // This screen asks for the whole list in one reply, so paging plays no part in it.
    EXPECT_EQ(item(request, "loadAll"), "true");
    EXPECT_EQ(item(request, "searchField"), "customer");
    EXPECT_EQ(item(request, "query"), session->customer()->id);
    EXPECT_EQ(item(request, "from"), QString::number(londonMs("2020-01-01T00:00:00.000")));
    // The range has a fixed start in 2020 and ends at the pinned moment, so older debts are found
    // as well.
    EXPECT_EQ(item(request, "to"), QString::number(kNow));
    ReserveReportDataSet *source = screen->grid()->dataSet();
    QAbstractItemModelTester tester(source, QAbstractItemModelTester::FailureReportingMode::Fatal);
    EXPECT_EQ(source->columns().front().key, "select");

    // The whole list came: reaching the end asks for nothing more.
    source->requestMore();
    // The reply named page 1 as the next one, so it is loadAll that must stop the grid from
    // asking. The full wait gives a wrong request time to show.
    waitUntil([] { return false; }, std::chrono::milliseconds(150));
    EXPECT_EQ(reserveRequests().size(), 1);

    // Older messages are removed, so the one found below can only come from this click.
    toasts.clear();
    QTest::mouseClick(screen->settleDueButton(), Qt::LeftButton);
    ASSERT_TRUE(
        waitUntil([&] { return toasts.messages().contains("Select atleast one invoice before settling due !"); }));

    // A click on a row's tick box ticks it and the box stays in sight; a second click unticks it. The header's box
    // ticks every row, then none.
    PagedGridTable *table = screen->grid()->grid()->table();
    // visualRect gives viewport coordinates and the viewport is the widget that receives the
    // mouse, so the click goes there. Column 0 is the tick column.
    auto clickTick = [&](int row) {
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, table->visualRect(source->index(row, 0)).center());
    };
    clickTick(1);
    EXPECT_EQ(source->tickedInvoices().size(), 1);
    EXPECT_EQ(source->data(source->index(1, 0), Qt::CheckStateRole).toInt(), Qt::Checked);
    EXPECT_TRUE(table->selectionModel()->isRowSelected(1));
    EXPECT_EQ(table->indexWidget(source->index(1, 0)), nullptr);
    EXPECT_EQ(table->findChild<QLineEdit *>("gridCellText"), nullptr) << "no text field over the tick box";
    // One row of three is ticked, so the header is neither empty nor full.
    EXPECT_EQ(source->allTicked(), Qt::PartiallyChecked);
    clickTick(1);
    EXPECT_TRUE(source->tickedInvoices().isEmpty());
    // A point five pixels inside the left edge of the first header section, so the click lands on
    // the tick column even if its width changes.
    const int header = table->horizontalHeader()->sectionViewportPosition(0) + 5;
    QTest::mouseClick(table->horizontalHeader()->viewport(), Qt::LeftButton, {}, QPoint(header, 10));
    EXPECT_EQ(source->tickedInvoices().size(), 3);
    EXPECT_EQ(source->allTicked(), Qt::Checked);
    EXPECT_TRUE(table->selectionModel()->isRowSelected(2));
    EXPECT_FALSE(source->headerData(0, Qt::Horizontal, Qt::DecorationRole).value<QIcon>().isNull());
    QTest::mouseClick(table->horizontalHeader()->viewport(), Qt::LeftButton, {}, QPoint(header, 10));
    EXPECT_TRUE(source->tickedInvoices().isEmpty());
    // Ticks and the table's selection must move together, in both directions.
    EXPECT_FALSE(table->selectionModel()->hasSelection());

    // Ticked through the tick box, as the user does: lost stock blocks.
    clickTick(0);
    QTest::mouseClick(screen->settleDueButton(), Qt::LeftButton);
    // The check runs when the button is pressed and opens this dialog in place of the bulk screen,
    // which must not exist at this point.
    ASSERT_TRUE(waitUntil([&] { return screen->lostStockDialog() != nullptr; }));
    QDialog *dialog = screen->lostStockDialog();
    EXPECT_EQ(dialog->findChild<QLabel *>("title")->text(), "Move below items to found before settling due");
    QStringList chips;
    for (QLabel *chip : dialog->findChildren<QLabel *>("lostCode"))
        chips.append(chip->text());
    // Made from batch 42 and serial S3 at index 3 of the fixture's list.
    EXPECT_EQ(chips, QStringList({"SKU42SN3"}));
    EXPECT_EQ(navigator->findChild<ReservePaymentScreenInBulk *>(), nullptr);
    // The dialog is closed before the next clicks, which have to reach the table behind it.
    QTest::mouseClick(dialog->findChild<QPushButton *>("closeButton"), Qt::LeftButton);

    // Without the lost invoice: the bulk screen with the ticked ones, in the order ticked.
    clickTick(0);
    // Row 2 is ticked before row 1, so the expected order, other and then clean, differs from the
    // order of the rows.
    clickTick(2);
    clickTick(1);
    QTest::mouseClick(screen->settleDueButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return navigator->findChild<ReservePaymentScreenInBulk *>() != nullptr; }));
    ReservePaymentScreenInBulk *bulk = navigator->findChild<ReservePaymentScreenInBulk *>();
    // Asserted, because the two lines below read positions 0 and 1 and must not run on a shorter
    // list.
    ASSERT_EQ(bulk->pendingInvoices().size(), 2);
    EXPECT_EQ(bulk->pendingInvoices().at(0).id, "other");
    EXPECT_EQ(bulk->pendingInvoices().at(1).id, "clean");
    // Closing may delete the screen, and a plain pointer would then dangle. QPointer turns null
    // instead, so the check below accepts a screen that is either gone or hidden.
    QPointer<CustomerUnpaidInvoicesScreen> guard(screen);
    // The result is false, and the unpaid list must still close: here leaving the bulk screen is
    // enough, whereas the reserve report stays open and only reloads on true.
    Navigator::closeScreen(bulk, false);
    EXPECT_TRUE(waitUntil([&] { return guard.isNull() || !guard->isVisible(); })) << "this screen closes too";
}

} // namespace
} // namespace pos::test::reserves
