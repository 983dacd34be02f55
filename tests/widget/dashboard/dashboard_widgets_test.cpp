// The dashboards' tiles and charts, checked through what they hand the chart library and show, not through pixels.

#include "model/insights/invoice_insights.h"
#include "model/insights/store_insights.h"
#include "support/insight_replies.h"
#include "widget/dashboard/dashboard_charts.h"
#include "widget/dashboard/dashboard_tiles.h"
#include "widget/insights/insight_charts.h"

#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QLabel>
#include <QPieSeries>
#include <QPieSlice>
#include <QStackedBarSeries>
#include <QTest>

#include "model/json.h"

#include <gtest/gtest.h>

namespace pos {
namespace {

// Symbol and code differ on purpose: charts show "£" in their title and "GBP" as the series name,
// so a mix-up would be noticed. The decimals set how amounts are rounded.
StoreModel store(int decimals = 2)
{
    StoreModel s;
    s.id = QStringLiteral("s1");
    s.currencySymbol = QStringLiteral("£");
    s.currencyCode = QStringLiteral("GBP");
    s.decimal = decimals;
    return s;
}

// Builds the record a chart reads. Buckets go through fromJson, so the parsing of a reply is
// exercised along with the chart.
StoreDailyInsightModel trend(const QString &frequency, const QList<Json> &buckets)
{
    StoreDailyInsightModel record;
    record.frequency = frequency;
    for (const Json &bucket : buckets)
        record.salesInvoiceDataForBarChart.append(SalesInvoiceDataForBarChartModel::fromJson(bucket));
    return record;
}

// The id holds the date parts a label is made from. The price is taken as Json so that a test can
// pass it as a number or as text.
Json bucket(Json id, Json totalPrice = 10)
{
    return Json{{"_id", std::move(id)}, {"totalPrice", std::move(totalPrice)}, {"count", 1}};
}

QStringList labelsOf(const InvoiceFrequencyBarCart &chart)
{
    QStringList labels;
    for (const InvoiceFrequencyBarChartData &column : chart.columns())
        labels.append(column.label);
    return labels;
}

TEST(DashboardTilesTest, CompactNumbersAndTheCountCard)
{
    // At most one decimal is shown, and it is dropped when it is zero or the figure has three
    // digits: 1234 gives "1.2K", 15000 gives "15K", 123456 gives "123K". 1250000 rounds up to
    // "1.3M".
    const QPair<double, const char *> cases[] = {{0, "0"},       {999, "999"},   {1000, "1K"},     {1234, "1.2K"},
                                                 {1500, "1.5K"}, {15000, "15K"}, {123456, "123K"}, {1250000, "1.3M"}};
    for (const auto &[number, text] : cases)
        EXPECT_EQ(compactNumber(number), text) << number;

    int taps = 0;
    StoreInsightCardDashboardComponent card({QStringLiteral("12 Staffs"), QStringLiteral("on duty"), QIcon()},
                                            Qt::green, [&] { ++taps; });
    // No layout is at work here, so the height is asked for explicitly: a width of 320 gives 180,
    // which is 320 * 9 / 16.
    card.resize(320, card.heightForWidth(320));
    EXPECT_EQ(card.height(), 180);
    QTest::mouseClick(&card, Qt::LeftButton);
    EXPECT_EQ(taps, 1);
    EXPECT_EQ(card.titleLabel()->text(), "12 Staffs");
}

TEST(DashboardChartsTest, TrendLabelsFollowTheFrequency)
{
    // Pairs the frequency the user picked with the one named in the reply, since either may decide
    // the label format.
    struct Case
    {
        const char *name;
        DateFrequency frequency;
        QString replied;
        QList<Json> buckets;
        QStringList labels;
    };
    // The picked frequency wins unless it is custom: the first row is labelled by hour although
    // its reply says "monthly". For custom the reply decides, and an unknown word gives no columns
    // even though a bucket exists. Hour 0 reads "12 AM" and hour 13 "1 PM"; weekday 1 is "Sun",
    // while 9 is outside the week and leaves the day blank, as in "-Mar".
    const Case cases[] = {
        {"hours",
         DateFrequency::day,
         "monthly",
         {bucket({{"hour", 0}, {"year", 2025}}), bucket({{"hour", 12}, {"year", 2025}}),
          bucket({{"hour", 13}, {"year", 2025}}), bucket({{"hour", 23}, {"year", 2025}})},
         {"12 AM", "12 PM", "1 PM", "11 PM"}},
        {"days of a week",
         DateFrequency::week,
         "",
         {bucket({{"week", 1}, {"month", 3}, {"year", 2025}}), bucket({{"week", 9}, {"month", 3}, {"year", 2025}})},
         {"Sun-Mar", "-Mar"}},
        {"days of a month", DateFrequency::month, "", {bucket({{"day", 5}, {"month", 1}, {"year", 2025}})}, {"5-Jan"}},
        {"months", DateFrequency::year, "", {bucket({{"month", 1}, {"year", 2024}})}, {"Jan-2024"}},
        {"years", DateFrequency::onlyYear, "", {bucket({{"year", 2024}})}, {"2024"}},
        {"custom as daily",
         DateFrequency::custom,
         "daily",
         {bucket({{"day", 5}, {"month", 1}, {"year", 2025}})},
         {"5-Jan"}},
        {"custom as yearly",
         DateFrequency::custom,
         "yearly",
         {bucket({{"day", 5}, {"month", 1}, {"year", 2025}})},
         {"2025"}},
        {"custom as something else", DateFrequency::custom, "fortnightly", {bucket({{"year", 2025}})}, {}},
        {"no buckets", DateFrequency::day, "hourly", {}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        InvoiceFrequencyBarCart chart(trend(c.replied, c.buckets), c.frequency, store());
        EXPECT_EQ(labelsOf(chart), c.labels);
        // A chart without columns shows a message and creates no chart view, so chartView() must
        // be checked for null before use.
        if (c.labels.isEmpty()) {
            ASSERT_NE(chart.emptyLabel(), nullptr);
            EXPECT_EQ(chart.emptyLabel()->text(), "No data for given time frame !");
            EXPECT_EQ(chart.chartView(), nullptr);
        } else {
            ASSERT_NE(chart.chartView(), nullptr);
            EXPECT_EQ(chart.chartView()->chart()->title(), "Sales Trends (£)");
            EXPECT_EQ(chart.series()->name(), "GBP");
        }
    }
}

TEST(DashboardChartsTest, ColumnsAreRoundedToTheStoreAndTakeTenColoursInTurn)
{
    // With two decimals 12.3456 becomes 12.35. The next check passes the same price as text with
    // no decimals and gets 12.
    EXPECT_EQ(InvoiceFrequencyBarCart(trend("", {bucket({{"hour", 1}, {"year", 2025}}, 12.3456)}), DateFrequency::day,
                                      store(2))
                  .columns()
                  .first()
                  .value,
              12.35);
    EXPECT_EQ(InvoiceFrequencyBarCart(trend("", {bucket({{"hour", 1}, {"year", 2025}}, "12.3456")}), DateFrequency::day,
                                      store(0))
                  .columns()
                  .first()
                  .value,
              12);

    // Eleven columns are one more than the ten colours, so the column at index 10 is the first to
    // reuse one. Its value is 11, because each column holds its hour plus one and none is zero.
    QList<Json> eleven;
    for (int hour = 0; hour < 11; ++hour)
        eleven.append(bucket({{"hour", hour}, {"year", 2025}}, hour + 1));
    InvoiceFrequencyBarCart chart(trend("", eleven), DateFrequency::day, store());
    ASSERT_EQ(chart.columns().size(), 11);
    // The series holds each column's value once, in the set of its colour.
    double drawn10 = 0;
    for (QBarSet *set : chart.series()->barSets()) {
        // Sets of the other colours hold zero at this index, so a non-zero entry identifies the
        // set that draws the eleventh column.
        if (set->at(10) != 0) {
            drawn10 = set->at(10);
            EXPECT_EQ(set->color(), QColor::fromRgba(0xFF4B87B9));
        }
    }
    EXPECT_EQ(drawn10, 11);
    EXPECT_EQ(chart.drawnColourOf(1), QColor::fromRgba(0xFFC06C84));
    EXPECT_EQ(chart.drawnColourOf(10), chart.drawnColourOf(0));
}

// Returns are subtracted before the shares are worked out: purchases are 100 - 20 = 80 against
// sales of 0, which gives 100 % and 0 %.
TEST(DashboardChartsTest, TheInvoicePieNetsReturnsAndSaysWhenThereIsNothing)
{
    InvoiceInsightsModel model;
    model.purchase = 100;
    model.purchaseReturn = 20;
    model.salesCompare = 5;
    model.salesReturnCompare = 5;
    model.purchaseCompare = 3;
    model.purchaseReturnCompare = 3;
    InvoiceInsightsPieChart period(store(), model, false);
    ASSERT_NE(period.series(), nullptr);
    EXPECT_EQ(period.series()->slices().at(0)->label(), "0.00 %");
    EXPECT_EQ(period.series()->slices().at(1)->label(), "100.00 %");
    EXPECT_EQ(period.purchaseLegend()->text(), "Net Purchase\n£ 80.00");
    // With the last argument true the compare figures are used instead. They cancel out, 5 - 5 and
    // 3 - 3, and with both nets at zero there is no share to draw, so a message replaces the
    // series.
    InvoiceInsightsPieChart compare(store(), model, true);
    EXPECT_EQ(compare.series(), nullptr);
    ASSERT_NE(compare.emptyLabel(), nullptr);
    EXPECT_EQ(compare.emptyLabel()->text(), "No data to show ");
}

TEST(DashboardChartsTest, PiesKeepListOrderAndZeroSlices)
{
    QList<TopSellingCategories> categories;
    // The order is neither alphabetical nor by sales, and the zero sits in the middle, so sorting
    // the list or dropping the empty entry would change the labels read back.
    const std::pair<const char *, double> entries[] = {{"Phones", 5.0}, {"Cases", 0.0}, {"Chargers", 9.0}};
    for (const auto &[name, sales] : entries)
        categories.append(TopSellingCategories::fromJson(
            {{"_id", name}, {"netSales", sales}, {"category", test::categoryRecord(std::string("c-") + name, name)}}));
    TopSellingCategoriesPieCart pie(categories);
    ASSERT_NE(pie.series(), nullptr);
    QStringList labels;
    for (const QPieSlice *slice : pie.series()->slices())
        labels.append(slice->label());
    EXPECT_EQ(labels, (QStringList{"Phones", "Cases", "Chargers"}));
    EXPECT_EQ(pie.series()->slices().at(1)->value(), 0);
    // The label of a slice without any area stays visible, so a category with no sales can still
    // be read from the chart.
    EXPECT_TRUE(pie.series()->slices().at(1)->isLabelVisible());
    EXPECT_EQ(pie.chartView()->chart()->title(), "Category Trends");
    TopSellingCategoriesPieCart empty({});
    ASSERT_NE(empty.emptyLabel(), nullptr);
    EXPECT_EQ(empty.emptyLabel()->text(), "No Trending Category Found");
}

} // namespace
} // namespace pos
