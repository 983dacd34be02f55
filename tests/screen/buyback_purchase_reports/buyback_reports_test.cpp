// The buyback reports against the recording backend: what each report asks for (its endpoint, state flags and the
// dashboard's search and filters, on the first page and on load-more), how rows read (figures, day texts, states,
// the Action column only with a linked terminal), "Update"; the pledge's cancel dialog and the pledge's page.

#include "route/pages/buyback_purchase_reports_pages.h"
#include "screen/buyback_purchase_reports/buyback_purchase_cancel_alert_dialog.h"
#include "screen/buyback_purchase_reports/buyback_purchase_detailed_view.h"
#include "screen/buyback_purchase_reports/buyback_purchase_reports_routes.h"
#include "screen/buyback_purchase_reports/buyback_report_tables.h"
#include "screen/buyback_purchase_reports/buyback_reports_admin_dashboard.h"
#include "screen/buyback_purchase_reports/buyback_user_redirect_button.h"
#include "screen/buyback_sales/buyback_fixture.h"

#include "bloc/cart_bloc.h"
#include "custom_alert_dialog/custom_alert_dialog.h"
#include "model/model_fixture.h"
#include "provider/authentication.h"
#include "route/navigator.h"
#include "route/route_paths.h"
#include "support/run_task.h"
#include "support/screenshot.h"
#include "support/till_fixture.h"
#include "widget/grid/paged_grid_view.h"
#include "widget/invoice_detail/invoice_cards.h"
#include "widget/openers/screen_openers.h"
#include "widget/pickers/party_filter_button.h"
#include "widget/returns/return_button.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

namespace pos::test::buyback {
namespace {

// Goes through the same formatter as the app, so an expected amount follows the store's currency
// symbol and digits instead of a text fixed in the test.
QString money(double amount, const StoreModel &store)
{
    return CartBloc::getPriceWithCurrencySymbolAndFloatDigit(amount, store);
}

// The first item with the key wins. A missing key gives "<absent>", so comparing with an empty
// string also proves that the parameter was sent, just without a value.
QString queryValue(const RecordedRequest &request, const QString &key)
{
    for (const auto &[name, value] : request.queryItems()) {
        if (name == key)
            return value;
    }
    return QStringLiteral("<absent>");
}

// A report line: `remaining` (cancelled: `cancelled`) units at `cost`, expiring at `expireOn`, of pledge `number`
// made at `pledgedOn` at 10 %.
Json reportLineJson(const QString &id, int number, double cost, double remaining, qint64 expireOn, qint64 pledgedOn,
                    double cancelled = 0)
{
    Json line = loadModelJson("sale.json");
    line["_id"] = id.toStdString();
    line["name"] = ("Pledged " + id).toStdString();
    // The unit cost and the line's total are set apart on purpose: for a cost of 10 the total is
    // 20, whatever `remaining` says. A check can then tell a figure worked out as cost times
    // quantity from one read from the total.
    line["costPrice"] = cost;
    line["totalCostPrice"] = cost * 2;
    // A broken quantity, so that a count shown as a whole number can be seen to lose its fraction:
    // the collected report reads 2.
    line["quantitySold"] = 2.7;
    line["buyBackQuantityRemaining"] = remaining;
    line["buyBackQuantityCancelled"] = cancelled;
    line["buyBackExpireOn"] = expireOn;
    // The line's own date, two hours back, differs from the pledge's date. The saleback report's
    // collected day reads "2hr ago" from it.
    line["createdOn"] = kNow - 2 * kHour;
    // Thirty days at 10 %, with no lines inside. The empty "purchases" list is dropped next, since
    // here the invoice hangs under the line and not the other way round.
    Json invoice = pledgeInvoiceJson(number, pledgedOn, 30, 10, {});
    invoice.erase("purchases");
    invoice["customerData"] = loadModelJson("customer.json");
    invoice["customerData"]["_id"] = "c9";
    invoice["customerData"]["name"] = "Dee Row";
    // pledgeInvoiceJson erases this reference, so it is put back here for the saleback rows. It is
    // three days old for each line, while `pledgedOn` varies: a row of the expiring report that
    // reads "Today" has therefore used the invoice's own date.
    invoice["buyBackPurchaseInvoiceData"] = {{"_id", "pledge-1"}, {"createdOn", kNow - 3 * kDay}};
    line.erase("invoiceData");
    line["originalInvoice"] = invoice;
    return line;
}

// `key` is the list's name in the reply, "purchases" or "sales" to suit the endpoint. `next` is
// the page number that the source will ask for on its next load-more.
QByteArray reportPage(const char *key, const QList<Json> &lines, int next)
{
    Json list = Json::array();
    for (const Json &line : lines)
        list.push_back(line);
    return resultReply({{key, list}, {"page", next}});
}

class BuybackReportsTest : public BuybackTest
{
protected:
    // Needs a settled table with at least one row whose invoice and customer are present, because
    // nothing is checked before the dereference. The customer is returned by value, so the caller
    // may change a filter with it, which reloads the rows it came from.
    static CustomerModel lineAtInvoiceCustomer(BuyBackAdminDashboardScreen *dashboard)
    {
        return *dashboard->table()->dataSource()->lineAt(0).invoiceData->customerData;
    }
    QList<RecordedRequest> requests(const QString &path) const { return requestsTo(path); }
    // Opening the dashboard already runs the active report, so a reply for the purchase endpoint
    // must be scripted before this call, and that first request counts in the tests' totals.
    BuyBackAdminDashboardScreen *openDashboard()
    {
        auto *dashboard = push(new BuyBackAdminDashboardScreen(*session->store(), context));
        settle(dashboard);
        return dashboard;
    }
    // Call it after each step that runs a report. The table is asked for anew at each poll, since
    // it may not exist yet, and the events left over are then handled so that widgets are up to
    // date. A timeout is recorded as a failure but does not stop the test.
    void settle(BuyBackAdminDashboardScreen *dashboard)
    {
        EXPECT_TRUE(waitUntil([dashboard] { return dashboard->table() && !dashboard->table()->isLoading(); }));
        QCoreApplication::processEvents();
    }

    // The administration home's context (no session): the pushed pages keep a pointer to it until the navigator
    // goes, so the fixture owns it.
    ScreenContext adminHome;
};

TEST_F(BuybackReportsTest, EachReportAsksForItsStateWithTheDashboardsSearchAndFilters)
{
    apiServer.on("GET", "/purchase/v2/s1", ScriptedReply::json(200, reportPage("purchases", {}, 1)));
    apiServer.on("GET", "/sales/v2/s1", ScriptedReply::json(200, reportPage("sales", {}, 1)));
    BuyBackAdminDashboardScreen *dashboard = openDashboard();
    EXPECT_EQ(dashboard->selectedReport(), BuybackReportKind::active);
    EXPECT_EQ(dashboard->searchByBox()->currentText(), "Product");
    QList<RecordedRequest> sent = requests("/purchase/v2/s1");
    ASSERT_EQ(sent.size(), 1);
    // Local midnight, which is a fixed instant here because the fixture sets the time zone. The
    // end of the range is likewise the fixture's frozen clock.
    const QDateTime from(QDate(2020, 1, 1), QTime(0, 0));
    // Lists of pairs compare in order, so the sequence of the parameters is checked along with
    // their values. Filters that are not set are expected as empty values, not left out.
    const QList<QPair<QString, QString>> first{{"page", "0"},
                                               {"buyBackCancelled", "false"},
                                               {"buyBackExpiringIn", ""},
                                               {"buyBackActive", "true"},
                                               {"buyBackExpired", "false"},
                                               {"buyBackExpiring", "false"},
                                               {"searchField", "product"},
                                               {"from", QString::number(from.toMSecsSinceEpoch())},
                                               {"to", QString::number(kNow)},
                                               {"query", ""},
                                               {"buyBack", "true"},
                                               {"customer", ""},
                                               {"supplier", ""},
                                               {"staff", ""},
                                               {"terminal", ""}};
    EXPECT_EQ(sent.first().queryItems(), first);

    // The expiring report: its flag and the fixed 5 days; the typed query goes whole.
    dashboard->chooseReport(BuybackReportKind::expiring);
    settle(dashboard);
    QTest::keyClicks(dashboard->searchField(), "ip");
    settle(dashboard);
    // The newest reply settles the table; the request before it may reach the server after it.
    ASSERT_TRUE(waitUntil([&] { return requests("/purchase/v2/s1").size() >= 4; }));
    sent = requests("/purchase/v2/s1");
    // One request from opening, one from the switch to the expiring report and one for each of the
    // two keys typed.
    ASSERT_EQ(sent.size(), 4);
    EXPECT_EQ(queryValue(sent.at(1), "buyBackExpiring"), "true");
    EXPECT_EQ(queryValue(sent.at(1), "buyBackActive"), "false");
    EXPECT_EQ(queryValue(sent.at(1), "buyBackExpiringIn"), "5");
    // One request a keystroke, each with the whole text (the two may arrive in either order).
    QStringList queries{queryValue(sent.at(2), "query"), queryValue(sent.at(3), "query")};
    queries.sort();
    // Sorting makes the order of arrival irrelevant: "i" sorts before "ip" whichever request came
    // first.
    EXPECT_EQ(queries, QStringList({"i", "ip"}));
    EXPECT_EQ(dashboard->filters().query, "ip");

    // Another search-by sends an empty query; the field keeps its text.
    dashboard->chooseSearchBy("invoice");
    settle(dashboard);
    sent = requests("/purchase/v2/s1");
    EXPECT_EQ(queryValue(sent.last(), "searchField"), "invoice");
    EXPECT_EQ(queryValue(sent.last(), "query"), "");
    EXPECT_EQ(dashboard->searchField()->text(), "ip");

    // Filters go as ids; a deleted chip runs the report without it; switching report keeps them.
    Json staff = loadModelJson("staff.json");
    staff["_id"] = "st7";
    // Setting the chip's person is enough to run the report again; no separate search step
    // follows.
    dashboard->staffFilter()->setStaff(StaffModel::fromJson(staff));
    settle(dashboard);
    EXPECT_EQ(queryValue(requests("/purchase/v2/s1").last(), "staff"), "st7");
    for (const auto &[kind, flag] : {std::pair{BuybackReportKind::expired, "buyBackExpired"},
                                     std::pair{BuybackReportKind::cancelled, "buyBackCancelled"}}) {
        dashboard->chooseReport(kind);
        settle(dashboard);
        const RecordedRequest last = requests("/purchase/v2/s1").last();
        EXPECT_EQ(queryValue(last, flag), "true");
        // The five days belong to the expiring report alone, so they must be gone again once
        // another report is chosen, while the staff filter from before stays.
        EXPECT_EQ(queryValue(last, "buyBackExpiringIn"), "");
        EXPECT_EQ(queryValue(last, "staff"), "st7");
    }
    dashboard->chooseReport(BuybackReportKind::saleback);
    settle(dashboard);
    // Saleback is the one report here that goes to the sales endpoint. A count of one shows that
    // the switch ran it once and that the earlier reports never went there.
    ASSERT_EQ(requests("/sales/v2/s1").size(), 1);
    const RecordedRequest sales = requests("/sales/v2/s1").last();
    EXPECT_EQ(queryValue(sales, "buyBack"), "true");
    EXPECT_EQ(queryValue(sales, "job"), "false");
    EXPECT_EQ(queryValue(sales, "staff"), "st7");
    EXPECT_EQ(queryValue(sales, "location"), "");
    // Deleting the chip has to run the report at once, now with an empty staff value.
    QTest::mouseClick(dashboard->staffFilter()->chipDelete(), Qt::LeftButton);
    settle(dashboard);
    EXPECT_EQ(queryValue(requests("/sales/v2/s1").last(), "staff"), "");
    // No rows: the report says so.
    QStringList texts;
    for (QLabel *label : dashboard->table()->findChildren<QLabel *>())
        texts << label->text();
    EXPECT_TRUE(texts.contains("No data present for selected duration !"));
}

TEST_F(BuybackReportsTest, TheSearchFieldIsAFifthOfTheWindowAsItIsResized)
{
    apiServer.on("GET", "/purchase/v2/s1", ScriptedReply::json(200, reportPage("purchases", {}, 1)));
    BuyBackAdminDashboardScreen *dashboard = openDashboard();
    QWidget *window = navigator->window();
    // Counted once the first report has settled, so that any request made by resizing would show
    // as a difference at the end.
    const qsizetype asked = requests("/purchase/v2/s1").size();
    // A fifth of 1500 is 300 and a fifth of 1100 is 220. A fifth of 600 would be 120, but 160 is
    // expected, so the field has a least width that takes over in narrow windows.
    for (const auto &[width, field] : {std::pair{1500, 300}, std::pair{1100, 220}, std::pair{600, 160}}) {
        window->resize(width, 900);
        QCoreApplication::processEvents();
        EXPECT_EQ(dashboard->searchField()->width(), field) << width;
    }
    EXPECT_EQ(requests("/purchase/v2/s1").size(), asked) << "a new size brings no new rows";
}

TEST_F(BuybackReportsTest, RowsReadTheirFiguresDayTextsAndStateAndLoadMoreDropsWhatWasShown)
{
    // The hours are chosen around the edge of a day. Pledged 23 hours ago is less than one full
    // day and reads "Today"; 25 hours reads "01 day ago". An expiry in 30 hours counts as one day,
    // and one in 5 hours is told in hours.
    const Json a = reportLineJson("a", 11, 50, 2, kNow + 30 * kHour, kNow - 23 * kHour);
    const Json b = reportLineJson("b", 12, 10, 1.5, kNow + 5 * kHour, kNow - 25 * kHour);
    const Json c = reportLineJson("c", 13, 10, 1, kNow + 9 * kDay, kNow - 5 * kDay);
    // The replies are used in order: the active report on opening, the expiring report, a
    // load-more that repeats lines, a load-more that fails, then one run for the staff filter and
    // one for the customer filter. Another request anywhere in the test would shift those after
    // it.
    apiServer.onSequence("GET", "/purchase/v2/s1",
                         {ScriptedReply::json(200, reportPage("purchases", {}, 1)),
                          ScriptedReply::json(200, reportPage("purchases", {a, b}, 1)),
                          ScriptedReply::json(200, reportPage("purchases", {b, c, c}, 2)),
                          ScriptedReply::json(422, R"({"result":"Page gone"})"),
                          ScriptedReply::json(200, reportPage("purchases", {a, b, c}, 1)),
                          ScriptedReply::json(200, reportPage("purchases", {a, b, c}, 1))});
    BuyBackAdminDashboardScreen *dashboard = openDashboard();
    dashboard->chooseReport(BuybackReportKind::expiring);
    settle(dashboard);
    BuybackReportSource *source = dashboard->table()->dataSource();
    ASSERT_NE(source, nullptr);
    // Watches the model while load-more adds rows and aborts the test if its signals or indexes
    // contradict each other, so it must be attached before the first load-more.
    QAbstractItemModelTester tester(source, QAbstractItemModelTester::FailureReportingMode::Fatal);
    const StoreModel store = *session->store();
    ASSERT_EQ(source->rowCount(), 2);
    EXPECT_EQ(source->text(0, "invoice"), "11");
    // Two units remain at 50 each, which makes 100. The pledge's 10 % of that is 10, and buying
    // back costs both together, 110.
    EXPECT_EQ(source->text(0, "bought-for"), money(100, store));
    EXPECT_EQ(source->text(0, "renew-for"), money(10, store));
    EXPECT_EQ(source->text(0, "buyback-for"), money(110, store));
    EXPECT_EQ(source->text(0, "start-day"), "Today");
    EXPECT_EQ(source->text(0, "expiry-day"), "01 day from now");
    EXPECT_EQ(source->text(0, "status"), "ACTIVE");
    EXPECT_EQ(source->text(0, "user-redirect"), "Update");
    EXPECT_EQ(source->text(0, "customer"), "DEE ROW");
    EXPECT_EQ(source->text(1, "start-day"), "01 day ago");
    EXPECT_EQ(source->text(1, "expiry-day"), "5hr from now");
    // One and a half units remain; the count drops the fraction.
    EXPECT_EQ(source->text(1, "buyBackQuickInfo"), "1");

    // Load-more asks for the expiring report again with its 5 days; shown lines are never shown twice.
    runTask(source->loadMore());
    // The page brought b, c and c. Line b was already shown and the second c repeats a line of the
    // same reply, so just one row is added to the two.
    ASSERT_EQ(source->rowCount(), 3);
    EXPECT_EQ(source->text(2, "invoice"), "13");
    // Taken from the reply's "page" value.
    EXPECT_EQ(source->nextPage(), 2);
    const RecordedRequest more = requests("/purchase/v2/s1").last();
    EXPECT_EQ(queryValue(more, "page"), "1");
    EXPECT_EQ(queryValue(more, "buyBackExpiringIn"), "5");
    toasts.clear();
    runTask(source->loadMore());
    // The server's own message reaches the user, and the rows loaded so far stay in place.
    EXPECT_EQ(toasts.messages(), QStringList({"Page gone"}));
    EXPECT_EQ(source->rowCount(), 3);

    // With two filters set the report shows their chips.
    Json staff = loadModelJson("staff.json");
    staff["_id"] = "st7";
    staff["name"] = "Ann Till";
    dashboard->staffFilter()->setStaff(StaffModel::fromJson(staff));
    settle(dashboard);
    // Reads row 0 of the report just filtered by staff, which is why that reply must carry lines
    // as well.
    dashboard->customerFilter()->setCustomer(lineAtInvoiceCustomer(dashboard));
    settle(dashboard);
    EXPECT_EQ(dashboard->staffFilter()->chipName()->text(), "ANN TILL");
    EXPECT_EQ(dashboard->customerFilter()->chipName()->text(), "DEE ROW");
    EXPECT_FALSE(dashboard->terminalFilter()->isSet());
    saveScreenshot(navigator.get(), QStringLiteral("buyback_reports"));
}

TEST_F(BuybackReportsTest, PastAndCancelledAndCollectedReadBackwards)
{
    // The three lines cover an expiry two hours past, a pledge cancelled before its expiry with 3
    // units cancelled and none left, and a collected one. The expired report is served the
    // cancelled line too, so that an expiry still ahead is read in a report about past ones.
    const Json expired = reportLineJson("e", 21, 10, 1, kNow - 2 * kHour, kNow - 40 * kDay);
    const Json cancelled = reportLineJson("x", 22, 10, 0, kNow + 12 * kDay, kNow - 3 * kDay, 3);
    const Json collected = reportLineJson("s", 23, 10, 0, kNow, kNow - 3 * kDay);
    apiServer.on("GET", "/purchase/v2/s1", ScriptedReply::json(200, reportPage("purchases", {expired, cancelled}, 1)));
    apiServer.on("GET", "/sales/v2/s1", ScriptedReply::json(200, reportPage("sales", {collected}, 1)));
    BuyBackAdminDashboardScreen *dashboard = openDashboard();
    dashboard->chooseReport(BuybackReportKind::expired);
    settle(dashboard);
    BuybackReportSource *source = dashboard->table()->dataSource();
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(source->text(0, "expiry-day"), "2hr ago");
    EXPECT_EQ(source->text(0, "status"), "EXPIRED");
    EXPECT_EQ(source->text(1, "expiry-day"), "12 days from now") << "never \"-12 days ago\"";

    dashboard->chooseReport(BuybackReportKind::cancelled);
    settle(dashboard);
    // The source is fetched again after each switch of report; the pointer from the report before
    // is not to be used any more.
    source = dashboard->table()->dataSource();
    const StoreModel store = *session->store();
    EXPECT_EQ(source->text(1, "buyBackQuickInfo"), "3");
    // Nothing remains on this line, so cost times remaining would give 0. Three cancelled units at
    // 10 give 30.
    EXPECT_EQ(source->text(1, "bought-for"), money(30, store)) << "the cancelled quantity";
    EXPECT_EQ(source->text(1, "status"), "CANCELLED");

    dashboard->chooseReport(BuybackReportKind::saleback);
    settle(dashboard);
    source = dashboard->table()->dataSource();
    ASSERT_NE(source, nullptr);
    // columnOf gives a negative number for a column that the report does not have, so these two
    // lines show that the collected day stands in for the expiry day.
    EXPECT_GE(source->columnOf("collected-day"), 0);
    EXPECT_LT(source->columnOf("expiry-day"), 0);
    // The line's total is 20, twice its unit cost of 10. Neither the remaining 0 nor the 2.7 sold
    // enters into it. With the 10 % on top, buying back reads 22.
    EXPECT_EQ(source->text(0, "bought-for"), money(20, store)) << "the line's total cost";
    EXPECT_EQ(source->text(0, "buyback-for"), money(22, store));
    EXPECT_EQ(source->text(0, "start-day"), "03 days ago") << "the settled pledge's age";
    EXPECT_EQ(source->text(0, "collected-day"), "2hr ago");
    EXPECT_EQ(source->text(0, "buyBackQuickInfo"), "2");
    EXPECT_EQ(source->text(0, "status"), "COLLECTED");
}

TEST_F(BuybackReportsTest, WithoutATerminalThereIsNoActionAndUpdateMakesTheRowsCustomerCurrent)
{
    const Json line = reportLineJson("a", 31, 10, 1, kNow + kDay, kNow - kDay);
    apiServer.on("GET", "/sales/v2/s1", ScriptedReply::json(200, reportPage("sales", {line}, 1)));
    apiServer.on("GET", "/purchase/v2/s1", ScriptedReply::json(200, reportPage("purchases", {line}, 1)));
    adminHome = context;
    // A copy of the till's context with the session taken away, which is how a page knows that no
    // terminal is linked. The till's own context stays whole for the second half of the test.
    adminHome.session = nullptr;
    // One report from each endpoint, built without the dashboard so that the context without a
    // session can be passed straight to the table. Both use the same line, which the two scripted
    // replies share.
    for (BuybackReportKind kind : {BuybackReportKind::active, BuybackReportKind::saleback}) {
        BuybackReportFilters filters;
        filters.store = *session->store();
        auto *table = push(makeBuybackReportTable(kind, adminHome, nullptr));
        table->build(filters);
        // The data source appears only once the first reply has been handled, so its columns can't
        // be asked for earlier.
        ASSERT_TRUE(waitUntil([table] { return table->dataSource() != nullptr; }));
        EXPECT_LT(table->dataSource()->columnOf("user-redirect"), 0);
    }

    BuyBackAdminDashboardScreen *dashboard = openDashboard();
    ASSERT_NE(dashboard->table()->dataSource(), nullptr);
    ASSERT_GE(dashboard->table()->dataSource()->columnOf("user-redirect"), 0);
    // The button is made directly from the row's line instead of being looked up in the grid, so
    // its task can be run to the end and timed.
    auto *update = new BuybackReportUserReDirectButton(dashboard->table()->dataSource()->lineAt(0), context, dashboard);
    QElapsedTimer clock;
    clock.start();
    runTask(update->press());
    // The press takes its time before it is done; the check pins a least duration and no upper
    // one, so a slow machine does not fail it.
    EXPECT_GE(clock.elapsed(), 450);
    EXPECT_EQ(router->location(), paths::terminalCustomer);
    ASSERT_TRUE(session->customer().has_value());
    EXPECT_EQ(session->customer()->id, "c9");
    // The new customer must reach the six carts listed, buying and selling alike. A cart left out
    // would still belong to the customer who was current before.
    for (CartType type : {CartType::customer_purchase, CartType::customer_purchase_return, CartType::buyback,
                          CartType::sales, CartType::sales_return, CartType::saleback}) {
        ASSERT_TRUE(cart(type).customer.has_value()) << enumName(type).toStdString();
        EXPECT_EQ(*cart(type).customer, "c9");
    }

    // A row without a customer is refused and nothing moves.
    SaleModel orphan = dashboard->table()->dataSource()->lineAt(0);
    orphan.invoiceData->customerData.reset();
    // Starts from a page other than the one a successful press leads to. Otherwise an unwanted
    // move could not be told from staying.
    router->go(paths::customerBuybackList);
    toasts.clear();
    BuybackReportUserReDirectButton lone(orphan, context);
    runTask(lone.press());
    EXPECT_EQ(toasts.messages().size(), 1);
    EXPECT_EQ(router->location(), paths::customerBuybackList);
    // Still the customer of the press before: a refused row neither clears nor replaces the
    // current one.
    EXPECT_EQ(session->customer()->id, "c9");
}

// Opens the cancel dialog on its own and answers its lookup from the recording backend, so that
// the tests can compare what is chosen with the body that is sent.
class CancelDialogTest : public BuybackTest
{
protected:
    // The dialog is handed an invoice with just its number and looks the rest up, so the reply
    // must be scripted first. With a status other than 200, `bundle` is not used and the lookup
    // fails. Returns once there are items or a placeholder text, so it suits a failed or empty
    // lookup as well.
    BuyBackPurchaseCancelAlertDialog *openDialog(const Json &bundle, int number, int status = 200)
    {
        if (status == 200)
            serveInvoice(bundle, number);
        else
            apiServer.on("GET", QStringLiteral("/invoice/detail/%1").arg(number),
                         ScriptedReply::json(status, R"({"result":"Not found"})"));
        InvoiceModel invoice;
        invoice.number = number;
        auto *dialog = new BuyBackPurchaseCancelAlertDialog(
            {*session->store(), *session->terminal(), invoice, *session->staff()}, navigator.get());
        dialog->show();
        EXPECT_TRUE(waitUntil([dialog] { return dialog->itemsBuilt() || !dialog->placeholderText().isEmpty(); }));
        return dialog;
    }
    // The body of the latest cancellation, or a null value when none was sent.
    Json cancelBody() const
    {
        const QList<RecordedRequest> sent = requestsTo("/buy-back/purchase/cancel");
        return sent.isEmpty() ? Json() : Json::parse(sent.last().body.toStdString());
    }
};

TEST_F(CancelDialogTest, TickedSerialsAndCountsGoAsOneEntryALineAndSuccessClosesBoth)
{
    // One line of each kind: "sn" is cancelled by serial number, "cnt" by quantity because it has
    // no serials, and "gone" has nothing left.
    const Json bundle = pledgeBundleJson(
        pledgeInvoiceJson(800, kNow - kDay, 30, 10,
                          {pledgedLineJson("sn", 80, 3, kNow + kDay, {"S-1", "S-2", "S-3"}),
                           pledgedLineJson("cnt", 20, 4, kNow + kDay), pledgedLineJson("gone", 20, 0, kNow + kDay)}));
    apiServer.on("PUT", "/buy-back/purchase/cancel", ScriptedReply::json(200, R"({"result":"ok"})"));
    // A guarded pointer, because the dialog deletes itself after a successful cancellation and the
    // test waits for exactly that.
    QPointer<BuyBackPurchaseCancelAlertDialog> dialog = openDialog(bundle, 800);
    ASSERT_EQ(dialog->items().size(), 4) << "three serials and one count line; nothing for a line with none left";
    EXPECT_EQ(dialog->findChildren<QCheckBox *>().size(), 3);
    QStringList subtitles;
    for (QLabel *label : dialog->findChildren<QLabel *>("cancelItemSubtitle"))
        subtitles << label->text();
    EXPECT_EQ(subtitles, QStringList({"SN: S-1", "SN: S-2", "SN: S-3", "Quantity: 4"}));

    // The stepper stays between 0 and what remains.
    auto *plus = dialog->findChild<QToolButton *>("increaseCount");
    auto *minus = dialog->findChild<QToolButton *>("decreaseCount");
    ASSERT_TRUE(plus && minus);
    // At 0 already, so this click must change nothing.
    QTest::mouseClick(minus, Qt::LeftButton);
    EXPECT_EQ(dialog->countToCancel("cnt"), 0);
    // Six clicks against the four that remain: the last two must have no effect.
    for (int i = 0; i < 6; ++i)
        QTest::mouseClick(plus, Qt::LeftButton);
    EXPECT_EQ(dialog->countToCancel("cnt"), 4);
    EXPECT_EQ(dialog->findChild<QLabel *>("countToCancel")->text(), "4");
    QTest::mouseClick(minus, Qt::LeftButton);
    QTest::mouseClick(minus, Qt::LeftButton);
    EXPECT_EQ(dialog->countToCancel("cnt"), 2);

    // Serial line unticked, count 2: only the count entry.
    QList<api::BuyBackCancelEntry> entries = dialog->chosenEntries();
    ASSERT_EQ(entries.size(), 1);
    // The serial list of a counted line is empty and its quantity is set. For a line with serials
    // it is the reverse.
    EXPECT_EQ(entries.first(), (api::BuyBackCancelEntry{"cnt", {}, 2}));

    // Two of three serials: one entry with both and no quantity.
    const QList<QCheckBox *> ticks = dialog->findChildren<QCheckBox *>();
    // The boxes stand in the order of the serials, so these two are S-1 and S-3.
    ticks.at(0)->setChecked(true);
    ticks.at(2)->setChecked(true);
    // Brought back to 0 so that the counted line drops out and the request holds the serial line
    // alone.
    while (dialog->countToCancel("cnt") > 0)
        dialog->decrease("cnt");
    QTest::mouseClick(dialog->cancelPurchaseButton(), Qt::LeftButton);
    QPointer<QDialog> confirmation = dialog->confirmation();
    ASSERT_NE(confirmation, nullptr);
    // The cancellation runs on after the click returns, hence the wait for the dialog to vanish.
    // The confirmation has to be gone by then too.
    QTest::mouseClick(buttonNamed(confirmation, "Yes"), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return dialog.isNull(); }));
    EXPECT_TRUE(confirmation.isNull());
    const Json body = cancelBody();
    // The quantity is sent as an explicit null, not left out, and the unticked S-2 is not named.
    EXPECT_EQ(body["serialNumbers"],
              Json::parse(R"([{"purchase":"sn","serialNumbers":["S-1","S-3"],"quantity":null}])"));
    EXPECT_EQ(body["staff"], "st1");
    EXPECT_EQ(body["terminal"], "t1");
    EXPECT_TRUE(toasts.messages().contains("Buyback Purchase Cancelled Successfully"));
}

TEST_F(CancelDialogTest, NothingChosenAFailedLookupAndAFailedCancellationSendOnlyWhatTheyShould)
{
    const Json bundle =
        pledgeBundleJson(pledgeInvoiceJson(801, kNow - kDay, 30, 10, {pledgedLineJson("cnt", 20, 4, kNow + kDay)}));
    apiServer.on("PUT", "/buy-back/purchase/cancel", ScriptedReply::json(422, R"({"result":"Already sold back"})"));
    BuyBackPurchaseCancelAlertDialog *dialog = openDialog(bundle, 801);
    // Runs what the confirmation's "Yes" stands for without opening it, so the test can wait for
    // the task itself.
    runTask(dialog->confirm());
    EXPECT_EQ(toasts.messages().size(), 1) << "nothing chosen is said, not sent";
    EXPECT_TRUE(requestsTo("/buy-back/purchase/cancel").isEmpty());
    // The busy mark must be lifted on the ways out that end early as well, or the dialog could not
    // be used again.
    EXPECT_FALSE(dialog->isBusy());
    dialog->increase("cnt");
    toasts.clear();
    runTask(dialog->confirm());
    EXPECT_EQ(toasts.messages(), QStringList({"Already sold back"}));
    EXPECT_FALSE(dialog->isBusy());
    EXPECT_EQ(dialog->countToCancel("cnt"), 1) << "the choice stays";
    // The counterpart of a serial line's entry: an empty list of serials and a quantity of 1.
    EXPECT_EQ(cancelBody()["serialNumbers"], Json::parse(R"([{"purchase":"cnt","serialNumbers":[],"quantity":1}])"));
    dialog->close();

    // The lookup for 802 is answered with a 404, so there is no invoice to cancel from. Confirming
    // then gives a message of its own.
    BuyBackPurchaseCancelAlertDialog *failed = openDialog(bundle, 802, 404);
    EXPECT_EQ(failed->placeholderText(), "No product found");
    toasts.clear();
    runTask(failed->confirm());
    EXPECT_EQ(toasts.messages(), QStringList({"Please go back and try again!"}));
    EXPECT_FALSE(failed->isBusy()) << "the confirmation can be answered again";
    failed->close();

    const Json nothingLeft =
        pledgeBundleJson(pledgeInvoiceJson(803, kNow - kDay, 30, 10, {pledgedLineJson("gone", 20, 0, kNow + kDay)}));
    // This lookup succeeds but its only line has none left, which has to read differently from a
    // failed one.
    BuyBackPurchaseCancelAlertDialog *empty = openDialog(nothingLeft, 803);
    EXPECT_EQ(empty->placeholderText(), "No item left to cancel.");
    saveScreenshot(empty, QStringLiteral("cancel_dialog_empty"));
}

TEST_F(CancelDialogTest, TheExpiredQuestionsCancelBuybackOpensTheDialogThroughTheContext)
{
    const Json bundle = pledgeBundleJson(pledgeInvoiceJson(
        804, kNow - 40 * kDay, 30, 10,
        {pledgedLineJson("sn", 80, 2, kNow - kDay, {"S-1", "S-2"}), pledgedLineJson("cnt", 20, 3, kNow - kDay)}));
    serveInvoice(bundle, 804);
    PageRegistry openers;
    // The question finds the cancel dialog by this key through the context's table of openers, so
    // the table must be filled and set in the context before the button is pressed.
    openers.provide(pages::buyBackPurchaseCancelDialog, buybackPurchaseCancelDialogFactory(context));
    context.pages = &openers;
    CustomAlertDialog *question =
        ReturnButton::showExpiredPledgeDialog(SalesModelAPI::fromJson(bundle), kNow - kDay, context, navigator.get());
    QTest::mouseClick(buttonNamed(question, "Cancel Buyback"), Qt::LeftButton);
    QCoreApplication::processEvents();
    // The opener does not hand the dialog to the test, so it is looked for among the visible
    // windows by its object name.
    auto *dialog = visibleTopLevel<BuyBackPurchaseCancelAlertDialog>("buyBackPurchaseCancelAlertDialog");
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(waitUntil([dialog] { return dialog->itemsBuilt(); }));
    dialog->findChildren<QCheckBox *>().at(1)->setChecked(true);
    dialog->increase("cnt");
    QCoreApplication::processEvents();
    dialog->resize(1000, 560);
    saveScreenshot(dialog, QStringLiteral("cancel_dialog"));
}

class PledgeViewTest : public BuybackTest
{
protected:
    // Pairs labels and values by their position and stops at the shorter list, so a row without
    // its value is missing from the result instead of being read past the end. The rows keep the
    // order of the page, which lets a test check that too.
    QStringList summary(QWidget *page) const
    {
        QStringList rows;
        const QList<QLabel *> labels = page->findChildren<QLabel *>("summaryLabel");
        const QList<QLabel *> values = page->findChildren<QLabel *>("summaryValue");
        for (qsizetype i = 0; i < labels.size() && i < values.size(); ++i)
            rows << labels.at(i)->text() + "=" + values.at(i)->text();
        return rows;
    }
    // The administration home's context (no session): the pushed pages keep a pointer to it until the navigator
    // goes, so the fixture owns it.
    ScreenContext adminHome;
};

TEST_F(PledgeViewTest, TheSummaryReadsTheCostSideAndAPercentageAsAPercentage)
{
    StoreModel store = *session->store();
    store.enableVATReceipt = true;
    // The figures below are set on the model handed to the page and not in the bundle that the
    // server gives, so the summary has to read the invoice it was handed.
    InvoiceModel invoice = InvoiceModel::fromJson(pledgeInvoiceJson(900, kNow - kDay, 30, 10, {}));
    invoice.totalCostPrice = 120;
    invoice.totalVat = 20;
    invoice.totalPaid = 135;
    // Below zero means that more was paid than owed: 135 paid for 120 leaves 15, shown without its
    // sign as change.
    invoice.totalBalance = -15;
    invoice.paymentMethods = JsonValue(Json::parse(R"({"cash": 135})"));
    FeeOrDiscountModel percentage;
    percentage.discountType = DiscountFeeType::discount;
    percentage.amountType = DiscountFeeAmountType::percentage;
    percentage.amount = 10;
    invoice.feeOrDiscount = {percentage};
    apiServer.on("GET", "/invoice/detail/byId/inv-900",
                 ScriptedReply::json(200, resultReply(pledgeBundleJson(pledgeInvoiceJson(900, kNow, 30, 10, {})))));
    auto *view = push(new BuyBackPurchaseReportDetailedViewScreen(invoice, std::nullopt, std::nullopt, store, context));
    // The subtotal is the cost total less the tax, 120 - 20 = 100. The discount keeps its 10 as a
    // percentage and is not turned into an amount of money.
    EXPECT_EQ(summary(view),
              QStringList({"Subtotal=" + money(100, store), "Discount (percentage)=- 10.00%",
                           "Tax (VAT)=" + money(20, store), "Total=" + money(120, store), "Paid=" + money(135, store),
                           "CASH=" + money(135, store), "Change Given=" + money(15, store)}));
    EXPECT_EQ(view->findChild<QLabel *>("terminalName"), nullptr) << "no terminal handed over";
    saveScreenshot(view, QStringLiteral("pledge_view"));

    // The same figure above zero is still owed, so the last row changes from change to balance.
    // With VAT switched off and no GST, no tax row may appear.
    invoice.totalBalance = 15;
    store.enableVATReceipt = false;
    invoice.totalGst = 0;
    auto *owing =
        push(new BuyBackPurchaseReportDetailedViewScreen(invoice, std::nullopt, *session->terminal(), store, context));
    const QStringList rows = summary(owing);
    EXPECT_EQ(rows.last(), "Balance=" + money(15, store));
    EXPECT_FALSE(rows.join('|').contains("Tax")) << rows.join('|').toStdString();
    ASSERT_NE(owing->findChild<QLabel *>("terminalName"), nullptr);
    EXPECT_EQ(owing->findChild<QLabel *>("terminalName")->text(), session->terminal()->name);
}

TEST_F(PledgeViewTest, ReprintLabelFetchesAMissingBundleAndPrints)
{
    const Json line = pledgedLineJson("sn", 80, 1, kNow + kDay, {"S-1"});
    const Json bundle = pledgeBundleJson(pledgeInvoiceJson(901, kNow - kDay, 30, 10, {line}));
    apiServer.on("GET", "/invoice/detail/byId/inv-901", ScriptedReply::json(200, resultReply(bundle)));
    const InvoiceModel invoice = InvoiceModel::fromJson(pledgeInvoiceJson(901, kNow - kDay, 30, 10, {}));
    // The label printer on the loopback printer's network port.
    TerminalModel terminal = *session->terminal();
    terminal.labelPrinterType = QStringLiteral("network");
    session->updateTerminal(terminal);
    auto *view = push(
        new BuyBackPurchaseReportDetailedViewScreen(invoice, std::nullopt, std::nullopt, *session->store(), context));
    ASSERT_TRUE(waitUntil([view] { return view->itemCard()->isLoaded(); }));
    // Counted after the item card has loaded, since the card fetches the same document. The one
    // request more is then the reprint's own.
    const qsizetype before = requestsTo("/invoice/detail/byId/inv-901").size();
    runTask(view->reprintLabel());
    EXPECT_EQ(requestsTo("/invoice/detail/byId/inv-901").size(), before + 1) << "the bundle it was not handed";
    ASSERT_TRUE(printer.waitForConnections(1)) << toasts.messages().join('|').toStdString();
    EXPECT_FALSE(printer.connections().first().isEmpty());

    // Outside a terminal session nothing is fetched or printed.
    adminHome = context;
    adminHome.session = nullptr;
    auto *admin = push(
        new BuyBackPurchaseReportDetailedViewScreen(invoice, std::nullopt, std::nullopt, *session->store(), adminHome));
    toasts.clear();
    ASSERT_TRUE(waitUntil([admin] { return admin->itemCard()->isLoaded(); }));
    // Again counted after this page's card has made its fetch, so that any further request would
    // come from the refused reprint.
    const qsizetype shown = requestsTo("/invoice/detail/byId/inv-901").size();
    runTask(admin->reprintLabel());
    EXPECT_EQ(toasts.messages(), QStringList({"Please login to a terminal to reprint the label!"}));
    EXPECT_EQ(requestsTo("/invoice/detail/byId/inv-901").size(), shown);
    EXPECT_EQ(printer.connections().size(), 1);

    // Opened through the table of openers without the document (as a batch's timeline does), the page fetches it
    // too; a second press while the first is on its way fetches and prints nothing more.
    PageRegistry openers;
    openers.provide(pages::buyBackPurchaseView, buybackPurchaseInvoiceViewFactory(context));
    context.pages = &openers;
    // The opener gives a page of a more general type; the cast also proves that the table led to
    // this screen.
    auto *fromTimeline = dynamic_cast<BuyBackPurchaseReportDetailedViewScreen *>(
        push(buyBackPurchaseViewPage(context, invoice, std::nullopt, *session->store())));
    ASSERT_NE(fromTimeline, nullptr);
    ASSERT_TRUE(waitUntil([fromTimeline] { return fromTimeline->itemCard()->isLoaded(); }));
    const qsizetype fetched = requestsTo("/invoice/detail/byId/inv-901").size();
    // A QCoro task starts running when it is called, up to its first wait. The reprint is
    // therefore already under way before anything waits for it.
    QCoro::Task<void> first = fromTimeline->reprintLabel();
    EXPECT_TRUE(fromTimeline->isReprinting());
    // This second press must finish by itself while the first is still pending, without taking
    // over or ending the first one's busy mark.
    runTask(fromTimeline->reprintLabel());
    runTask(std::move(first));
    EXPECT_FALSE(fromTimeline->isReprinting());
    EXPECT_EQ(requestsTo("/invoice/detail/byId/inv-901").size(), fetched + 1);
    ASSERT_TRUE(printer.waitForConnections(2)) << toasts.messages().join('|').toStdString();
    // Leaves time for a job too many to reach the printer. Without it the count of two, one from
    // the first page and one from this, could be read too early.
    QTest::qWait(100);
    EXPECT_EQ(printer.connections().size(), 2);
}

} // namespace
} // namespace pos::test::buyback
