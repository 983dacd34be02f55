// The insight operations against the loopback backend: the wire form of every request (the store only where the
// subject belongs to one), the frequency that "custom" resolves to by the period's length and local calendar dates,
// and the zone name of the machine's current offset.

#include "util/api/insight_api.h"

#include "model/customer.h"
#include "model/product/category_model.h"
#include "model/product/product_model.h"
#include "model/staff.h"
#include "model/store.h"
#include "model/supplier.h"
#include "model/terminal.h"
#include "util/api/endpoint_fixture.h"
#include "util/clock.h"

#include <QDateTime>
#include <QTimeZone>

#include <ctime>

using namespace pos;
using namespace pos::api;
using namespace pos::test;

namespace {

// 14 November 2023, 22:13:20 UTC. kTo lies 2,591,999,999 ms later, which is 30 days less one
// millisecond, so both ends have digits that a rounding to seconds or days would change.
constexpr qint64 kFrom = 1700000000000;
constexpr qint64 kTo = 1702591999999;

QDateTime utc(qint64 ms)
{
    return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC);
}

// Builds the instant from calendar parts, at midnight unless a time is given: utc(2024, 3, 6, 9)
// is 09:00 on 6 March. The result is fixed in UTC, so a ZoneScope in force doesn't move it; only
// code that converts it to local time sees another date.
QDateTime utc(int year, int month, int day, int hour = 0, int minute = 0, int second = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second), QTimeZone::utc());
}

// Sets the process's zone for one test and puts the previous one back, with the real clock.
class ZoneScope
{
public:
    // Both members are read in the initialiser list, before the body overwrites TZ. Whether the
    // variable was set is kept apart from its text, because qgetenv gives an empty array for an
    // unset variable as well as for an empty one.
    explicit ZoneScope(const QByteArray &zone)
        : m_had(qEnvironmentVariableIsSet("TZ"))
        , m_previous(qgetenv("TZ"))
    {
        qputenv("TZ", zone);
        // The C library keeps the zone it has worked out, so a changed TZ is applied explicitly by
        // tzset.
        tzset();
    }
    ~ZoneScope()
    {
        // A variable that was not set before is removed again, since an empty TZ is not the same
        // as none: the C library may read it as UTC instead of the system's zone.
        if (m_had)
            qputenv("TZ", m_previous);
        else
            qunsetenv("TZ");
        tzset();
        // Done in the destructor so that a test which fixes the clock gives the real one back
        // however it leaves the scope. In a test that never fixed it, this changes nothing.
        Clock::setNowMsForTesting(std::nullopt);
    }

private:
    bool m_had;
    QByteArray m_previous;
};

class InsightApiTest : public EndpointTest
{
};

TEST_F(InsightApiTest, EveryOperationSendsItsWireForm)
{
    // The getStoreInsights row takes no zone argument yet expects "timezone" to be "UTC", so the
    // process zone is pinned here and the row doesn't depend on the machine.
    const ZoneScope zone("UTC");
    StoreModel store;
    store.id = kStoreId;
    CategoryModel category;
    // The ids carry characters that would change a URL if sent raw. "cat/1" must arrive as
    // "cat%2F1", or the slash would start a new path segment, and the "?" in "prod?5" would start
    // the query.
    category.id = QStringLiteral("cat/1");
    CustomerModel customer;
    customer.id = QStringLiteral("cus 2");
    SupplierModel supplier;
    supplier.id = QStringLiteral("sup#3");
    StaffModel staff;
    staff.id = QStringLiteral("staff=4");
    ProductModel product;
    product.id = QStringLiteral("prod?5");
    TerminalModel terminal;
    terminal.id = QStringLiteral("till&6");
    const QDateTime from = utc(kFrom);
    const QDateTime to = utc(kTo);
    // Compared as an ordered list, so the store has to come before the period. The values are the
    // decoded ones: "store&1" here, although the path rows use its encoded form.
    const QueryItems withStore{{"store", kStoreId}, {"from", "1700000000000"}, {"to", "1702591999999"}};
    const QueryItems period{{"from", "1700000000000"}, {"to", "1702591999999"}};

    // Fills in what the rows share: GET, the API server and no body. A row then states its call,
    // path and query, and a request that went to the dedicated server would fail on the server
    // name.
    const auto get = [](const QString &name, std::function<QCoro::Task<ApiResponse>()> call, const QString &path,
                        const QueryItems &query) {
        return WireCase{name, std::move(call), "GET", Server::api, path, query, ExpectedBody::none()};
    };

    // The lambdas capture the models by reference, which holds because the whole table runs before
    // this statement ends. A call is started only when its row is reached, after the servers'
    // records were emptied; starting it while the table is built would lose the request. Staff and
    // product rows expect no store item. Rows with the store id in the path don't repeat it in the
    // query, and the job comparison called without a staff member still sends "staff=".
    expectWireTable({
        get(
            "getCategoryNetRevenueInsights", [&] { return getCategoryNetRevenueInsights(category, from, store, to); },
            "categories/insights/net-revenue/cat%2F1", withStore),
        get(
            "getCategoryProductsInsights", [&] { return getCategoryProductsInsights(category, from, store, to); },
            "categories/insights/products/cat%2F1", withStore),
        get(
            "getCategoryQuickInsights", [&] { return getCategoryQuickInsights(category, from, store, to); },
            "categories/insights/quick/cat%2F1", withStore),
        get(
            "getCategorySalesInsights", [&] { return getCategorySalesInsights(category, from, store, to); },
            "categories/insights/sales/cat%2F1", withStore),
        get(
            "getCustomerCategoriesInsights", [&] { return getCustomerCategoriesInsights(customer, from, store, to); },
            "customers/insights/categories/cus%202", withStore),
        get(
            "getCustomerNetRevenueInsights", [&] { return getCustomerNetRevenueInsights(customer, from, store, to); },
            "customers/insights/net-revenue/cus%202", withStore),
        get(
            "getCustomerQuickInsights", [&] { return getCustomerQuickInsights(customer, from, store, to); },
            "customers/quick-insights/cus%202", withStore),
        get(
            "getCustomerSalesInsights", [&] { return getCustomerSalesInsights(customer, from, store, to); },
            "customers/insights/sales/cus%202", withStore),
        get(
            "getSupplierCategoriesInsights", [&] { return getSupplierCategoriesInsights(supplier, from, store, to); },
            "suppliers/insights/categories/sup%233", withStore),
        get(
            "getSupplierNetPurchaseInsights", [&] { return getSupplierNetPurchaseInsights(supplier, from, store, to); },
            "suppliers/insights/net-purchase/sup%233", withStore),
        get(
            "getSupplierPurchaseInsights", [&] { return getSupplierPurchaseInsights(supplier, from, store, to); },
            "suppliers/insights/purchases/sup%233", withStore),
        get(
            "getSupplierQuickInsights", [&] { return getSupplierQuickInsights(supplier, from, store, to); },
            "suppliers/quick-insights/sup%233", withStore),
        get(
            "getStaffCategoriesInsights", [&] { return getStaffCategoriesInsights(from, staff, to); },
            "staffs/insights/categories/staff%3D4", period),
        get(
            "getStaffNetRevenueInsights", [&] { return getStaffNetRevenueInsights(from, staff, to); },
            "staffs/insights/net-revenue/staff%3D4", period),
        get(
            "getStaffQuickInsights", [&] { return getStaffQuickInsights(from, staff, to); },
            "staffs/insights/quick/staff%3D4", period),
        get(
            "getStaffSalesInsights", [&] { return getStaffSalesInsights(from, staff, to); },
            "staffs/insights/sales/staff%3D4", period),
        get(
            "getProductNetRevenueInsights", [&] { return getProductNetRevenueInsights(from, product, to); },
            "products/insights/net-revenue/prod%3F5", period),
        get(
            "getProductQuickInsights", [&] { return getProductQuickInsights(from, product.id, to); },
            "products/insights/quick/prod%3F5", period),
        get(
            "getProductSalesInsights", [&] { return getProductSalesInsights(from, product, to); },
            "products/insights/sales/prod%3F5", period),
        get(
            "getTopSoldProductConditionInsights", [&] { return getTopSoldProductConditionInsights(from, product, to); },
            "products/insights/top-sold-product-condition/prod%3F5", period),
        get(
            "getStoreInsights", [&] { return getStoreInsights("weekly", from, store, to); },
            "insights/" + kEncodedStoreId, period + QueryItems{{"frequency", "weekly"}, {"timezone", "UTC"}}),
        get(
            "getCashInsights", [&] { return getCashInsights(from, store, terminal, to); },
            "insights/" + kEncodedStoreId + "/cash", period + QueryItems{{"terminal", "till&6"}}),
        get(
            "getJobInsight", [&] { return getJobInsight(kFrom, kTo, staff, store); }, "insights/job/" + kEncodedStoreId,
            period + QueryItems{{"staff", "staff=4"}}),
        get(
            "getJobsSalesVSexpenses",
            [&] { return getJobsSalesVSexpenses(kFrom, kTo, "monthly", store, "Asia/Kathmandu"); },
            "insights/job/sales_vs_expense/" + kEncodedStoreId,
            period + QueryItems{{"frequency", "monthly"}, {"timezone", "Asia/Kathmandu"}, {"staff", ""}}),
        get(
            "getInvoiceInsights",
            [&] { return getInvoiceInsights(1600000000000, 1602591999999, kFrom, kStoreId, kTo); },
            "invoice/insights/" + kEncodedStoreId,
            period + QueryItems{{"compareFrom", "1600000000000"}, {"compareTo", "1602591999999"}}),
        get("getStoreDashboard", [&] { return getStoreDashboard(kStoreId); }, "stores/dashboard/" + kEncodedStoreId,
            {}),
        get(
            "getProductTrendInsights", [&] { return getProductTrendInsights(from, store, to); },
            "products/insights/" + kEncodedStoreId, period),
        get("getProductQuickInsightsForPurchase",
            [&] { return getProductQuickInsightsForPurchase(CartType::customer_purchase, "cond 1", product.id); },
            "products/insights/quick/purchase/prod%3F5", {{"condition", "cond 1"}, {"cartType", "customer_purchase"}}),
    });
}

// The length picks a band, and the local calendar then decides within it. Ten days from 5 to 15
// March stay in one month and give "daily", while ten days from 25 March to 4 April give
// "monthly". The extra second in each limit belongs to the lower band: 31 days and 1 second over
// New Year is "monthly", one second more is "yearly".
TEST_F(InsightApiTest, ACustomPeriodIsSentAsTheFrequencyItsLengthAndCalendarDatesGive)
{
    const ZoneScope zone("UTC");
    StoreModel store;
    store.id = kStoreId;
    struct Case
    {
        const char *name;
        QString frequency;
        QDateTime from;
        QDateTime to;
        QString sent;
    };
    // Rows sit on both sides of the band limits. Where two bands give the same answer, as "daily"
    // does for 7 days and 1 or 2 seconds from Monday 4 March, the row fixes the result but can't
    // tell which band was used. The New Year rows need the ISO week compared together with its own
    // week year: 30 December 2024 and 2 January 2025 differ in calendar year, yet the answer is
    // "weekly".
    const Case cases[] = {
        // Named frequencies go as they are, whatever the period.
        {"hourly over a year", "hourly", utc(2024, 1, 1), utc(2024, 12, 31), "hourly"},
        {"daily", "daily", utc(2024, 1, 1), utc(2024, 1, 1, 1), "daily"},
        {"weekly", "weekly", utc(2024, 1, 1), utc(2024, 1, 1, 1), "weekly"},
        {"monthly", "monthly", utc(2024, 1, 1), utc(2024, 1, 1, 1), "monthly"},
        {"yearly", "yearly", utc(2024, 1, 1), utc(2024, 1, 1, 1), "yearly"},
        // Longer than 366 days and 1 second.
        {"400 days", "custom", utc(2023, 1, 1), utc(2024, 2, 5), "yearly"},
        // Longer than 31 days and 1 second.
        {"40 days within one year", "custom", utc(2024, 2, 1), utc(2024, 3, 12), "monthly"},
        {"40 days over New Year", "custom", utc(2023, 12, 10), utc(2024, 1, 19), "yearly"},
        {"31 days and 2 seconds over New Year", "custom", utc(2023, 12, 15), utc(2024, 1, 15, 0, 0, 2), "yearly"},
        // Longer than 7 days and 1 second, up to 31 days and 1 second.
        {"31 days and 1 second over New Year", "custom", utc(2023, 12, 15), utc(2024, 1, 15, 0, 0, 1), "monthly"},
        {"10 days within a month", "custom", utc(2024, 3, 5), utc(2024, 3, 15), "daily"},
        {"10 days over a month's end", "custom", utc(2024, 3, 25), utc(2024, 4, 4), "monthly"},
        {"7 days and 2 seconds", "custom", utc(2024, 3, 4), utc(2024, 3, 11, 0, 0, 2), "daily"},
        // Up to 1 day and 1 second.
        {"two hours of one day", "custom", utc(2024, 3, 6, 9), utc(2024, 3, 6, 11), "hourly"},
        {"23:00 to 01:00", "custom", utc(2024, 3, 6, 23), utc(2024, 3, 7, 1), "daily"},
        {"1 day and 1 second", "custom", utc(2024, 3, 6), utc(2024, 3, 7, 0, 0, 1), "daily"},
        // Longer than 1 day and 1 second, up to 7 days and 1 second: by ISO week, then month.
        {"1 day and 2 seconds in one week", "custom", utc(2024, 3, 6), utc(2024, 3, 7, 0, 0, 2), "weekly"},
        {"7 days and 1 second", "custom", utc(2024, 3, 4), utc(2024, 3, 11, 0, 0, 1), "daily"},
        {"Friday to Wednesday in one month", "custom", utc(2024, 3, 8), utc(2024, 3, 13), "daily"},
        {"Friday to Wednesday over a month's end", "custom", utc(2024, 3, 29), utc(2024, 4, 3), "monthly"},
        {"Sunday to Monday", "custom", utc(2024, 3, 10, 12), utc(2024, 3, 11, 18), "daily"},
        // 30 December 2024 is in week 1 of 2025; 1 January 2021 is in week 53 of 2020.
        {"the week that holds New Year 2025", "custom", utc(2024, 12, 30), utc(2025, 1, 2), "weekly"},
        {"the last week of 2020", "custom", utc(2020, 12, 28), utc(2021, 1, 3, 12), "weekly"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const RecordedCall call = callAndRecord([&] { return getStoreInsights(c.frequency, c.from, store, c.to); });
        // The store query is sent as from, to, frequency, timezone, so index 2 is the frequency.
        // value() gives an empty pair when the list is shorter, so a call that sent nothing fails
        // the comparison instead of reading past the end.
        EXPECT_EQ(call.request.queryItems().value(2), (QPair<QString, QString>{"frequency", c.sent}))
            << call.request.query.toStdString();
    }
}

// Asks the resolver directly, with no request sent. The instants are chosen so that their UTC
// dates and London dates lead to different answers.
TEST_F(InsightApiTest, CalendarDatesAreLocal)
{
    // London is an hour ahead of UTC at the later instants used here. Read as UTC dates, the first
    // period of ten and a half hours would span two days and give "daily", not "hourly".
    const ZoneScope zone("Europe/London");
    // 23:30 UTC on 10 July is already 00:30 on 11 July in London: one local day.
    EXPECT_EQ(resolveCustomFrequency("custom", utc(2024, 7, 10, 23, 30), utc(2024, 7, 11, 10)), "hourly");
    // 31 March 23:30 UTC is 00:30 BST on 1 April: a local month's end crossed.
    EXPECT_EQ(resolveCustomFrequency("custom", utc(2024, 3, 22), utc(2024, 3, 31, 23, 30)), "monthly");
    // An hour earlier, 22:30 UTC is 23:30 in London and still 31 March. The period stays inside
    // one month, so its length of nearly ten days gives "daily".
    EXPECT_EQ(resolveCustomFrequency("custom", utc(2024, 3, 22), utc(2024, 3, 31, 22, 30)), "daily");
}

TEST_F(InsightApiTest, TheZoneIsTheOneTheBackendBucketsTimesIn)
{
    StoreModel store;
    store.id = kStoreId;
    // Sends a real store request and returns its fourth query item, the timezone. The lambda holds
    // no zone of its own: the answer depends on the ZoneScope and clock in force when it is
    // called.
    const auto zoneSent = [&] {
        const RecordedCall call =
            callAndRecord([&] { return getStoreInsights("daily", utc(2024, 7, 1), store, utc(2024, 7, 2)); });
        return call.request.queryItems().value(3);
    };
    using Item = QPair<QString, QString>;
    {
        // The system's own zone, whatever the season: a winter London is not "UTC", whose buckets would miss the
        // summer hour.
        const ZoneScope zone("Europe/London");
        // In January London's offset from UTC is zero, so a zone name derived from the current
        // offset alone would be indistinguishable from UTC. The July instant below, with an offset
        // of one hour, must give the same name.
        Clock::setNowMsForTesting(utc(2024, 1, 15, 12).toMSecsSinceEpoch());
        EXPECT_EQ(zoneSent(), (Item{"timezone", "Europe/London"}));
        Clock::setNowMsForTesting(utc(2024, 7, 15, 12).toMSecsSinceEpoch());
        EXPECT_EQ(zoneSent(), (Item{"timezone", "Europe/London"}));
    }
    {
        // An offset of 5 hours 45 minutes, which no zone name made of whole hours could express.
        // The block above has ended by now, so its ZoneScope has already restored the zone and the
        // real clock.
        const ZoneScope zone("Asia/Kathmandu");
        EXPECT_EQ(zoneSent(), (Item{"timezone", "Asia/Kathmandu"}));
    }
}

} // namespace
