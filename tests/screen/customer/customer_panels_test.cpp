// The customer panels against the loopback backend: what each asks for, the texts it draws, its failures, and the
// two pie charts beside the tables.

#include "screen/admin_home/party_form_fixture.h"
#include "screen/customer/component/customer_insight_panels.h"
#include "screen/transaction_history/transaction_history_home_screen.h"
#include "screen/transaction_history/transaction_history_routes.h"

#include "model/json.h"
#include "model/model_fixture.h"
#include "support/recording_url_opener.h"
#include "support/run_task.h"
#include "support/screenshot.h"
#include "support/test_pages.h"
#include "util/clock.h"
#include "widget/dashboard/dashboard_cards.h"
#include "widget/insights/insight_charts.h"
#include "widget/insights/insight_panel.h"

#include <QApplication>
#include <QChart>
#include <QChartView>
#include <QDate>
#include <QLabel>
#include <QMouseEvent>
#include <QPieSeries>
#include <QPieSlice>
#include <QPushButton>
#include <QScrollArea>
#include <QTableWidget>
#include <QTest>
#include <QVBoxLayout>

namespace pos::test {
namespace {

// Supplies the replies and the host page for the panel tests, on top of PartyFormTest. A test
// scripts the backend before it constructs a panel and passes the panel to settled() before it
// reads any texts, since the figures arrive asynchronously.
class CustomerPanelsTest : public PartyFormTest
{
protected:
    // Milliseconds since the epoch: the start is midnight UTC on 1 January 2020, the end is the
    // fixture's own kNow. The quick insights test expects both unrounded in the query, so a change
    // here has to be followed there.
    static constexpr DateRange kPeriod{1577836800000, kNow};

    // Lays the changes over the stored customer and reads the result with the same fromJson the
    // app uses. Passing nullptr for a key is how a test takes a value away, as the bare customer
    // does with its bank account and birth date.
    CustomerModel customer(const Json &changes = Json()) const
    {
        return CustomerModel::fromJson(customerJson(changes));
    }
    // Here methods is an object keyed by the method's name with the amount as value, such as Cash
    // 10 and Card 2.5. The sales table is expected to show the names and leave the amounts out.
    static Json sale(const std::string &name, double price, const Json &methods)
    {
        Json line = loadModelJson("sale.json");
        line["name"] = name;
        line["price"] = price;
        line["batchId"] = 42;
        line["originalInvoice"]["paymentMethods"] = methods;
        return line;
    }
    // The index runs through the id, the titles and the net sales, so category 0 is "e0" with
    // sales of 10 and category 7 is "e7" with 80. The sold quantity is raw Json so that a test can
    // send a fraction where a whole count is drawn.
    static Json category(int i, const Json &sold = 3)
    {
        return Json{
            {"_id", "e" + std::to_string(i)},
            {"quantitySold", sold},
            {"quantityReturned", 1},
            {"netSales", 10 * (i + 1)},
            {"category", AdminHomeTest::categoryJson(QStringLiteral("c%1").arg(i), QStringLiteral("cases %1").arg(i))}};
    }
    // The eight counts are the numbers 1 to 8 in mixed order, no two alike, so a tile that reads
    // its neighbour's key shows a wrong number. There is no last transaction unless the changes
    // bring one.
    static Json quickReply(const Json &changes = Json())
    {
        Json reply{{"totalSales", 4},    {"totalSalesReturns", 1},     {"totalPurchases", 2},
                   {"totalBuyBacks", 3}, {"totalSaleBacks", 6},        {"totalPendingReserves", 5},
                   {"totalServices", 7}, {"totalBuyBackExtensions", 8}};
        // The default argument is a null Json, not an object, so the merge is skipped when no
        // changes are given.
        if (changes.is_object())
            reply.update(changes);
        return reply;
    }
    // The creation time is pinned to 5 January 2024, 15:07 UTC, because the dashboard panel is
    // compared with the exact text it makes of it.
    static Json lastTransaction()
    {
        Json transaction = loadModelJson("transaction.json");
        transaction["createdOn"] = 1704467220000;
        return transaction;
    }
    // Waits for the panel's reply to be dealt with, good or bad, then runs the event loop once
    // more so that queued layout work is done before the caller looks. It returns the panel it was
    // given, which lets a test construct and wait in one expression.
    template<typename T>
    T *settled(T *panel)
    {
        // An EXPECT, because a fatal assertion cannot be used in a function that returns a value.
        // After a timeout the test goes on with an unsettled panel and its later checks are likely
        // to fail too.
        EXPECT_TRUE(waitUntilDrawn([&] { return panel->hasSettled(); }));
        QApplication::processEvents();
        return panel;
    }
    // Opens an empty page with a vertical layout. Panels take the page as their parent and so are
    // deleted with it, even those a test never adds to the layout.
    QWidget *host()
    {
        auto *page = new QWidget;
        page->setLayout(new QVBoxLayout);
        openPage(page);
        return page;
    }
};

// One customer with every detail and one with hardly any go through the narrow layout and then,
// after a resize of the same window, through the wide one. The same two panels are kept
// throughout, so the switch between layouts is tested as well.
TEST_F(CustomerPanelsTest, TheInformationPanelAtBothWidths)
{
    // The clock stands at noon on the day before the 35th birthday: born on 10 June 1990, read on
    // 9 June 2025, the customer is still 34. Subtracting the years alone would give 35. Both
    // moments are built from local days, so the time zone of the machine does not shift them.
    const qint64 born = QDate(1990, 6, 10).startOfDay().toMSecsSinceEpoch();
    Clock::setNowMsForTesting(QDate(2025, 6, 9).startOfDay().addSecs(12 * 3600).toMSecsSinceEpoch());
    QWidget *page = host();
    auto *info = new CustomerInfoComponent(customer({{"dateOfBirth", born},
                                                     {"storeWallet", {{"s1", 12.5}}},
                                                     {"name", "ALICE SMITH"},
                                                     {"firstName", "A"},
                                                     {"lastName", "B"}}),
                                           store, page);
    page->layout()->addWidget(info);
    // The panel learns its width when the layout is applied, so the events have to run before
    // isNarrow() or the texts are read.
    QApplication::processEvents();
    EXPECT_TRUE(info->isNarrow());
    const QStringList texts = info->shownTexts();
    // The store wallet is keyed by store id. The amount comes from the entry of "s1", the store
    // these panels are opened for, and is drawn with the currency symbol, a space and two
    // decimals.
    EXPECT_TRUE(texts.contains("£ 12.50"));
    // The name the backend lists, not the first and last names.
    EXPECT_EQ(texts.first(), "ALICE SMITH");
    // In the narrow layout the value comes first and its caption follows it, hence index 1 for the
    // caption of the name at index 0.
    EXPECT_EQ(texts.at(1), "Name");
    EXPECT_TRUE(texts.contains("34 Year Old"));
    EXPECT_TRUE(texts.contains("10 June 1990"));
    EXPECT_TRUE(texts.contains("Bank Details"));
    EXPECT_TRUE(texts.contains("Sort code"));
    EXPECT_TRUE(texts.contains("12-34-56"));
    // The same birth date, asked for the birthday itself: the year counts from that day on, not
    // from the day after. Passing the date in makes this independent of the clock set above.
    EXPECT_EQ(CustomerInfoComponent::ageText(born, QDate(2025, 6, 10)), "35 Year Old");
    saveScreenshot(window.get(), QStringLiteral("customer_panel_info"));

    // Without bank details, birth date, picture or second line.
    auto *bare = new CustomerInfoComponent(
        customer({{"bankAccount", nullptr}, {"dateOfBirth", nullptr}, {"image", nullptr}, {"addressLineTwo", ""}}),
        store, page);
    page->layout()->addWidget(bare);
    QApplication::processEvents();
    const QStringList bareTexts = bare->shownTexts();
    EXPECT_FALSE(bareTexts.contains("Bank Details"));
    EXPECT_FALSE(bareTexts.contains("Age"));
    // The address still has to run through to the post code when its second line is empty. Only
    // the end is compared, so the check does not depend on how the lines before it are joined.
    EXPECT_TRUE(
        std::any_of(bareTexts.begin(), bareTexts.end(), [](const QString &t) { return t.endsWith("AB1 2CD"); }));
    // Narrow and without a picture there is no button at all, so callers have to expect a null
    // pointer here. The wide layout below differs in exactly this.
    EXPECT_EQ(bare->downloadButton(), nullptr);
    // Wide, the button is always there, and without a picture it says so.
    window->resize(1500, 900);
    // The resize reaches both panels through the event loop. Texts and buttons are asked for again
    // afterwards, because those read earlier belong to the narrow layout.
    QApplication::processEvents();
    ASSERT_FALSE(bare->isNarrow());
    ASSERT_NE(bare->downloadButton(), nullptr);
    // Name, wallet, the day the customer joined: values without captions.
    const QStringList wideTexts = info->shownTexts();
    ASSERT_FALSE(info->isNarrow());
    EXPECT_EQ(wideTexts.mid(0, 3), QStringList({"ALICE SMITH", "£ 12.50", "22 July 2023"}));
    EXPECT_FALSE(wideTexts.contains("Created On"));
    EXPECT_FALSE(wideTexts.contains("Name"));
    EXPECT_TRUE(wideTexts.contains("Date of birth"));
    saveScreenshot(window.get(), QStringLiteral("customer_panel_info_wide"));
    // The click is handled without a file being fetched: the customer has no image, and the toast
    // is the whole answer.
    bare->downloadButton()->click();
    EXPECT_EQ(toasts.messages().last(), "No ID Proof found !");
}

// Compares the compact panel with the dashboard panel, which read the same endpoint but draw
// different selections in a different order, then follows a tile into the transaction history and
// ends with a refused request.
TEST_F(CustomerPanelsTest, CountsPanelsAndTheirTiles)
{
    // The replies are handed out in order, so the order in which the panels are created decides
    // who gets which: the compact one has no last transaction, the dashboard one has it, and the
    // third is refused with 422. Creating another panel in between would shift them.
    apiServer.onSequence("GET", "/customers/quick-insights/cust-1",
                         {result(quickReply()), result(quickReply({{"lastTransaction", lastTransaction()}})),
                          result("No figures", 422)});
    QWidget *page = host();
    auto *compact = settled(new CustomerQuickInsightsComponent(customer(), kPeriod, store, page));
    EXPECT_EQ(requestsTo("GET", "/customers/quick-insights/cust-1").first().query,
              "store=s1&from=1577836800000&to=1704467220000");
    // Read against quickReply(): sales 4, purchases 2, salebacks 6, sales returns 1, buybacks 3,
    // reserves 5. Services (7) and buyback extensions (8) are left out of the compact panel.
    EXPECT_EQ(compact->counts(), QStringList({"4", "2", "6", "1", "3", "5"}));
    EXPECT_EQ(compact->topRow(), QStringList({"Joined on 22 July 2023"}));

    // The history page has to be known to the context before a tile is tapped, as the tap opens it
    // through that context.
    providePageForTest(context, pages::partyTransactionHistory, partyTransactionHistoryFactory(context));
    auto *tiles = settled(new CustomerQuickInsightsDashboardComponent(customer(), store, kPeriod, context, page));
    page->layout()->addWidget(tiles);
    // The same figures in the order of the tiles: extensions 8 and services 7 now appear, and the
    // salebacks move to the end.
    EXPECT_EQ(tiles->counts(), QStringList({"4", "2", "3", "8", "7", "5", "1", "6"}));
    EXPECT_EQ(tiles->topRow(),
              QStringList({"Joined on 22 July 2023", "Last transaction on 05 January 2024, 03:07 PM"}));
    QStringList titles;
    QList<int> presets;
    // The tile table is static and read without a panel. Its order is the order of the counts
    // above, and its presets are type indexes of the history screen, so the two screens have to be
    // changed together.
    for (const auto &tile : CustomerQuickInsightsDashboardComponent::tiles()) {
        titles.append(tile.title);
        presets.append(tile.typePreset);
    }
    EXPECT_EQ(titles, QStringList({"Sales", "Purchases", "Buybacks", "Buyback Extensions", "Services", "Reserves",
                                   "Sales Returns", "Salebacks"}));
    EXPECT_EQ(presets, QList<int>({0, 13, 6, 10, 18, 14, 2, 7}));
    const QList<DashboardCard3 *> cards = tiles->findChildren<DashboardCard3 *>();
    // Fatal, because the tap below reads the card at index 3.
    ASSERT_EQ(cards.size(), 8);
    EXPECT_EQ(cards.first()->width(), 170);
    // Tapped as a user does: the store's transaction history on the tile's type, preset to the customer.
    QTest::mouseClick(cards.at(3), Qt::LeftButton);
    TransactionHistoryHomeScreen *history = nullptr;
    // The lambda stores the cast pointer while it waits. The cast stays null as long as another
    // screen is on top, and the pointer is ready for use once the wait succeeds.
    ASSERT_TRUE(waitUntil([&] { return (history = qobject_cast<TransactionHistoryHomeScreen *>(topScreen())); }));
    EXPECT_EQ(history->typeIndex(), 10);
    ASSERT_TRUE(history->customer().has_value());
    EXPECT_EQ(history->customer()->id, "cust-1");
    EXPECT_FALSE(history->supplier().has_value());
    EXPECT_NE(history->backButton(), nullptr);

    // A failure: every count "...", only the joined line, and a toast.
    auto *failed = settled(new CustomerQuickInsightsComponent(customer(), kPeriod, store, page));
    EXPECT_EQ(failed->counts(), QStringList(6, "..."));
    EXPECT_EQ(failed->topRow(), QStringList({"Joined on 22 July 2023"}));
    EXPECT_EQ(toasts.messages().last(), "No figures");
}

// Puts the three money panels on one page and feeds them figures in the forms the backend may use:
// numbers, numbers in text, fractions where a count is drawn, and a missing key.
TEST_F(CustomerPanelsTest, MoneyCategoriesAndSales)
{
    // Eight categories against the five the panel draws. The first has sold 2.7 and the others 3,
    // so cutting the fraction off gives 2 and rounding would give 3.
    Json categories = Json::array();
    for (int i = 0; i < 8; ++i)
        categories.push_back(category(i, i == 0 ? Json(2.7) : Json(3)));
    // The sales return comes as text and still has to read as £2.00, while the purchase return is
    // left out and has to read as £0.00. The net revenue is 10.5 less 1234.5, which is -1224.
    apiServer.on("GET", "/customers/insights/net-revenue/cust-1",
                 result(Json{{"sales", 12.5},
                             {"salesReturn", "2"},
                             {"netSales", 10.5},
                             {"purchase", 1234.5},
                             {"netPurchase", 1234.5},
                             {"netRevenue", -1224}}));
    apiServer.on("GET", "/customers/insights/categories/cust-1", result(categories));
    Json product = loadModelJson("products_page.json")["products"][0];
    product["name"] = "Handset X";
    apiServer.on("GET", "/customers/insights/sales/cust-1",
                 result(Json{{"recentSales", Json::array({sale("Handset X", 12.5, Json{{"Cash", 10}, {"Card", 2.5}})})},
                             {"mostSoldProducts",
                              Json::array({Json{{"_id", "p1"}, {"quantitySold", "12.9"}, {"product", product}}})}}));
    window->resize(1500, 1000);
    QWidget *page = host();
    auto *money = settled(new CustomerNetRevenueComponent(customer(), store, kPeriod, page));
    page->layout()->addWidget(money);
    // In these tiles the symbol stands directly before the amount and thousands are grouped,
    // unlike the wallet of the information panel. A negative amount keeps its minus sign after the
    // symbol: £-1,224.00.
    EXPECT_EQ(money->tileTexts(),
              QStringList({"Sales: £12.50", "Sales Return: £2.00", "Net Sales: £10.50", "Purchase: £1,234.50",
                           "Purchase Return: £0.00", "Net Purchase: £1,234.50", "Net Revenue: £-1,224.00"}));

    auto *top = settled(new CustomerCategoriesInsightsComponent(customer(), store, kPeriod, page));
    page->layout()->addWidget(top);
    ASSERT_NE(top->table(), nullptr);
    ASSERT_EQ(top->table()->rowCount(), 5);
    // The title was sent as "cases 0"; the table draws it in capitals.
    EXPECT_EQ(top->table()->item(0, 0)->text(), "CASES 0");
    EXPECT_EQ(top->table()->item(0, 1)->text(), "2");
    auto *pie = top->findChild<TopSellingCategoriesPieCart *>();
    ASSERT_NE(pie, nullptr);
    // The pie beside the table takes the same five categories, not the eight that were sent.
    EXPECT_EQ(pie->slices().size(), 5);
    // The shared table the supplier twin draws too: its own heading, the first five, the caller's list left whole.
    QList<TopSellingCategories> eight;
    for (int i = 0; i < 8; ++i)
        eight.append(TopSellingCategories::fromJson(category(i)));
    QTableWidget *shared = nullptr;
    // The returned widget holds the heading, and the table itself comes out through the last
    // argument. That pointer starts as null, so the assertion below can tell whether it was set.
    QWidget *purchases = trendingCategoriesTable(eight, QStringLiteral("Top Purchases Categories"), page, &shared);
    ASSERT_NE(shared, nullptr);
    EXPECT_EQ(shared->rowCount(), 5);
    EXPECT_EQ(eight.size(), 8);
    EXPECT_NE(purchases->findChild<QLabel *>(), nullptr);
    EXPECT_EQ(purchases->findChild<QLabel *>()->text(), "Top Purchases Categories");

    auto *sales = settled(new CustomerSalesInsightsComponent(customer(), store, kPeriod, page));
    page->layout()->addWidget(sales);
    ASSERT_NE(sales->table(), nullptr);
    EXPECT_EQ(sales->table()->item(0, 0)->text(), "Handset X");
    EXPECT_EQ(sales->table()->item(0, 1)->text(), "£12.50");
    EXPECT_EQ(sales->table()->item(0, 2)->text(), "Cash, Card");
    auto *products = sales->findChild<MostSoldProductsPieChart *>();
    ASSERT_NE(products, nullptr);
    // The quantity was sent as the text "12.9" and ends as 12: read as a number first, then cut,
    // not rounded to 13.
    EXPECT_EQ(products->slices(), QList<TopSellingCategoriesChartData>({{"Handset X", 12}}));
    // Once the pies have drawn in.
    QTest::qWait(1700);
    saveScreenshot(window.get(), QStringLiteral("customer_panels"));
}

// One reply is refused with a text, one is an object where a list is expected, and one has a
// number in place of its list of sales. Each panel must settle and draw a message instead of its
// content.
TEST_F(CustomerPanelsTest, AFailedOrUnreadableReplyShowsItsTextInPlaceOfThePanel)
{
    apiServer.on("GET", "/customers/insights/net-revenue/cust-1", result("Figures unavailable", 422));
    apiServer.on("GET", "/customers/insights/categories/cust-1", result(Json{{"not", "a list"}}));
    apiServer.on("GET", "/customers/insights/sales/cust-1", result(Json{{"recentSales", 5}}));
    QWidget *page = host();
    // The list is typed by the common base so that one loop serves the three classes. They are
    // constructed before the first wait, so their requests may be under way together.
    for (InsightPanel *panel : std::initializer_list<InsightPanel *>{
             new CustomerNetRevenueComponent(customer(), store, kPeriod, page),
             new CustomerCategoriesInsightsComponent(customer(), store, kPeriod, page),
             new CustomerSalesInsightsComponent(customer(), store, kPeriod, page)}) {
        settled(panel);
        QLabel *failure = panel->findChild<QLabel *>("panelFailure");
        ASSERT_NE(failure, nullptr) << panel->objectName().toStdString();
        EXPECT_FALSE(failure->text().isEmpty());
        // Looks at direct children only, so a progress sign belonging to something nested does not
        // count. The panel's own must be gone once the failure is drawn.
        EXPECT_EQ(panel->findChild<QWidget *>("panelProgress", Qt::FindDirectChildrenOnly), nullptr);
    }
    // For a refusal the backend's own words are shown. The unreadable replies have no such text,
    // so the loop asks no more of them than a message that is not empty.
    EXPECT_EQ(page->findChild<CustomerNetRevenueComponent *>()->findChild<QLabel *>("panelFailure")->text(),
              "Figures unavailable");
}

// These charts are built from figures alone and need no backend or page, hence a plain test with a
// store that has just its symbol and decimals set.
TEST(CustomerChartsTest, SharesEmptyChartsAndHover)
{
    StoreModel store;
    store.currencySymbol = QStringLiteral("£");
    store.decimal = 2;
    // Sales of 300 and purchases of 100 make 400 together, so the sections are 75 and 25 percent.
    NetRevenuePieChartComponent split(store, 300, 100);
    ASSERT_NE(split.series(), nullptr);
    EXPECT_EQ(split.series()->slices().at(0)->label(), "75.00 %");
    EXPECT_EQ(split.series()->slices().at(1)->label(), "25.00 %");
    EXPECT_EQ(split.salesLegend()->text().contains("£ 300.00"), true);
    EXPECT_EQ(split.series()->slices().at(1)->labelFont().pointSize(), 16);
    EXPECT_TRUE(split.series()->slices().at(1)->labelFont().bold());
    // The pointer over the second section (the quarter left of twelve o'clock), as the view delivers it.
    split.resize(500, 320);
    split.show();
    QTest::qWait(400);
    QChartView *view = split.chartView();
    const QRectF plot = view->chart()->plotArea();
    // The sections run clockwise from twelve o'clock, so the first covers 0 to 270 degrees and the
    // second 270 to 360. A step of 0.45 radius left and 0.45 up (y grows downwards) points to 315
    // degrees, the middle of the second, at about 0.64 of the radius from the centre.
    const double radius = 0.95 * std::min(plot.width(), plot.height()) / 2;
    const QPointF over = plot.center() + QPointF(-0.45 * radius, -0.45 * radius);
    // The point passes from chart to scene and from scene to view coordinates. The event must go
    // to the viewport, since that is the widget through which a graphics view receives the mouse;
    // no button is held, so it counts as hovering.
    const QPoint at = view->mapFromScene(view->chart()->mapToScene(over));
    QMouseEvent move(QEvent::MouseMove, QPointF(at), view->viewport()->mapToGlobal(QPointF(at)), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(view->viewport(), &move);
    EXPECT_EQ(split.touchedSection(), 1);
    EXPECT_EQ(split.series()->slices().at(1)->labelFont().pointSize(), 25);
    EXPECT_EQ(split.series()->slices().at(0)->labelFont().pointSize(), 16);
    EXPECT_TRUE(split.series()->slices().at(1)->isExploded());
    // Qt gives the explode distance as a fraction of the pie's radius. One plus that fraction is
    // therefore the ratio of the touched radius to the normal one, and a factor of 0.2 would mean
    // 1.2 times.
    EXPECT_DOUBLE_EQ(1 + split.series()->slices().at(1)->explodeDistanceFactor(),
                     double(NetRevenuePieChartComponent::kTouchedSectionRadius) /
                         NetRevenuePieChartComponent::kSectionRadius);
    // Minus one stands for no section and puts the slice back in its place.
    split.setTouchedSection(-1);
    EXPECT_FALSE(split.series()->slices().at(1)->isExploded());

    // With both figures at 0 there is no total to take shares of, so a text replaces the pie.
    NetRevenuePieChartComponent none(store, 0, 0);
    ASSERT_NE(none.emptyLabel(), nullptr);
    EXPECT_EQ(none.emptyLabel()->text(), "No data to show ");
    // A negative figure keeps its signed share and draws no section.
    NetRevenuePieChartComponent negative(store, 150, -50);
    EXPECT_EQ(negative.series()->slices().at(0)->label(), "150.00 %");
    EXPECT_EQ(negative.series()->slices().at(1)->label(), "-50.00 %");
    EXPECT_EQ(negative.series()->slices().at(1)->value(), 0);

    MostSoldProductsPieChart empty({});
    ASSERT_NE(empty.emptyLabel(), nullptr);
    EXPECT_EQ(empty.emptyLabel()->text(), "No items sold yet");
    QList<MostSoldProductsModel> three;
    // Equal quantities and names out of alphabetical order: the chart must keep the order it is
    // given, B first and C last, and not sort by name.
    for (const char *name : {"B", "A", "C"}) {
        MostSoldProductsModel entry;
        entry.product.name = QString::fromLatin1(name);
        entry.quantitySold = 2;
        three.append(entry);
    }
    MostSoldProductsPieChart chart(three, QStringLiteral("Most Purchased Products"));
    ASSERT_EQ(chart.series()->count(), 3);
    EXPECT_EQ(chart.series()->slices().at(0)->label(), "B");
    EXPECT_EQ(chart.series()->slices().at(2)->label(), "C");
    TopSellingCategoriesPieCart noCategories({});
    EXPECT_EQ(noCategories.emptyLabel()->text(), "No Trending Category Found");
}

} // namespace
} // namespace pos::test
