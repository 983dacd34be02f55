// The figures the insights and logs read from the database's report rows: they follow every put, replacement,
// removal and clearing of the records, and a database kept before they existed is filled on opening.

#include "sandbox_store.h"
#include "sandbox_store_reports.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

#include "model/json.h"

#include <gtest/gtest.h>

#include <limits>

namespace pos {
namespace {

using sandbox::ReportScope;
using sandbox::ReportSubject;

constexpr qint64 kAll = std::numeric_limits<qint64>::max();

class SandboxReportRowsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        file = dir.filePath(QStringLiteral("sandbox.sqlite"));
        store = std::make_unique<sandbox::SandboxStore>(file);
        store->transaction([&] {
            // A staff member populated as a record, payment methods with one unpaid, a line naming its category
            // twice, a returned line, a deleted invoice and one with no moment.
            store->put(QStringLiteral("Invoice"), QStringLiteral("inv-1"),
                       Json{{"_id", "inv-1"},
                            {"store", "s-1"},
                            {"createdOn", 1000},
                            {"type", "Sales"},
                            {"staff", Json{{"_id", "st-1"}, {"name", "Alex"}}},
                            {"totalPrice", 10.5},
                            {"totalBalance", 2.0},
                            {"paymentMethods", Json{{"Cash", 8.5}, {"Card", 0}}}});
            store->put(QStringLiteral("Invoice"), QStringLiteral("inv-gone"),
                       Json{{"_id", "inv-gone"},
                            {"store", "s-1"},
                            {"createdOn", 1100},
                            {"type", "Sales"},
                            {"staff", "st-1"},
                            {"totalPrice", 99},
                            {"deleted", true}});
            store->put(QStringLiteral("Invoice"), QStringLiteral("inv-undated"),
                       Json{{"_id", "inv-undated"}, {"store", "s-1"}, {"type", "Sales"}, {"staff", "st-1"}});
            store->put(QStringLiteral("Sale"), QStringLiteral("l-1"),
                       Json{{"_id", "l-1"},
                            {"store", "s-1"},
                            {"createdOn", 1000},
                            {"invoice", "inv-1"},
                            {"product", "p-1"},
                            {"categories", Json::array({"c-1", "c-1"})},
                            {"quantitySold", 2},
                            {"totalSoldValue", 8}});
            store->put(QStringLiteral("Sale"), QStringLiteral("l-2"),
                       Json{{"_id", "l-2"},
                            {"store", "s-1"},
                            {"createdOn", 1001},
                            {"invoice", "inv-1"},
                            {"product", "p-2"},
                            {"categories", Json::array({"c-1"})},
                            {"quantity", 5},
                            {"returned", true}});
            store->put(QStringLiteral("Product"), QStringLiteral("p-1"), Json{{"_id", "p-1"}, {"store", "s-1"}});
            store->put(QStringLiteral("Product"), QStringLiteral("p-2"),
                       Json{{"_id", "p-2"}, {"store", "s-1"}, {"deleted", true}});
        });
    }

    // What the figures say of store s-1: "type count total owing" of staff st-1's documents, the units of each
    // category sold (every line, then the sold ones alone), the payment methods and the products counted.
    QStringList figures()
    {
        QStringList seen;
        for (const sandbox::TypeTotals &type :
             sandbox::reportTypeTotals(*store, QStringLiteral("s-1"), 0, kAll, ReportSubject{"staff", "st-1"}, false))
            seen.append(QStringLiteral("%1 %2 %3 %4").arg(type.type).arg(type.count).arg(type.total).arg(type.owing));
        const ReportScope lines{QStringLiteral("Sale"), QStringLiteral("s-1"), 0, kAll};
        for (const bool soldOnly : {false, true}) {
            for (const sandbox::GroupQuantity &group :
                 sandbox::reportLineGroups(*store, lines, std::nullopt, "category", true, soldOnly))
                seen.append(QStringLiteral("%1 %2").arg(group.key).arg(group.quantity));
        }
        for (const sandbox::MethodTotals &method :
             sandbox::reportPaymentTotals(*store, QStringLiteral("s-1"), 0, kAll, {QStringLiteral("Sales")}))
            seen.append(QStringLiteral("%1 %2 %3").arg(method.method).arg(method.count).arg(method.total));
        seen.append(QStringLiteral("products %1")
                        .arg(sandbox::reportCountOfStore(*store, QStringLiteral("Product"), QStringLiteral("s-1"))));
        return seen;
    }

    QTemporaryDir dir;
    QString file;
    std::unique_ptr<sandbox::SandboxStore> store;
};

TEST_F(SandboxReportRowsTest, TheFiguresFollowEveryWriteOfTheRecords)
{
    // The populated staff member counts as its id; the deleted and undated invoices, the unpaid method and the
    // deleted product do not; a category named twice counts twice; the returned line only among every line.
    const QStringList first = {"Sales 1 10.5 1", "c-1 9", "c-1 4", "Cash 1 8.5", "products 1"};
    EXPECT_EQ(figures(), first);

    store->transaction([&] {
        // The invoice moved to another store and the sold line gone.
        Json moved = *store->get(QStringLiteral("Invoice"), QStringLiteral("inv-1"));
        moved["store"] = "s-2";
        store->put(QStringLiteral("Invoice"), QStringLiteral("inv-1"), moved);
        store->remove(QStringLiteral("Sale"), QStringLiteral("l-1"));
        store->put(QStringLiteral("Product"), QStringLiteral("p-2"), Json{{"_id", "p-2"}, {"store", "s-1"}});
    });
    EXPECT_EQ(figures(), QStringList({"c-1 5", "products 2"}));

    // A write that fails leaves the figures as the records are.
    EXPECT_THROW(store->transaction([&] {
        store->remove(QStringLiteral("Sale"), QStringLiteral("l-2"));
        throw sandbox::StoreError("abandoned");
    }),
                 sandbox::StoreError);
    EXPECT_EQ(figures(), QStringList({"c-1 5", "products 2"}));

    store->clear();
    EXPECT_EQ(figures(), QStringList({"products 0"}));
}

TEST_F(SandboxReportRowsTest, ADatabaseKeptBeforeTheFiguresIsFilledOnOpening)
{
    const QStringList kept = figures();
    {
        QSqlQuery drop(QSqlDatabase::database(store->connectionName(), false));
        for (const char *statement :
             {"DROP TRIGGER report_rows_put", "DROP TRIGGER report_rows_change", "DROP TRIGGER report_rows_remove",
              "DROP TABLE report_rows", "DROP TABLE report_categories", "DROP TABLE report_payments",
              "DROP TABLE report_members", "DROP TABLE report_labels", "DROP TABLE report_state"})
            ASSERT_TRUE(drop.exec(QString::fromLatin1(statement))) << statement;
    }
    store.reset();
    store = std::make_unique<sandbox::SandboxStore>(file);
    EXPECT_EQ(figures(), kept);
    // And kept up to date from then on.
    store->transaction([&] { store->remove(QStringLiteral("Invoice"), QStringLiteral("inv-1")); });
    EXPECT_FALSE(figures().contains(QStringLiteral("Sales 1 10.5 1")));
}

TEST_F(SandboxReportRowsTest, ABulkOfRecordsIsCountedWhenItEndsAndWritesAfterItAgainAsTheyCome)
{
    store->transaction([&] {
        sandbox::BulkWriter writer(*store);
        writer.put(QStringLiteral("Product"), QStringLiteral("p-3"), Json{{"_id", "p-3"}, {"store", "s-1"}});
        writer.put(QStringLiteral("Invoice"), QStringLiteral("inv-2"),
                   Json{{"_id", "inv-2"},
                        {"store", "s-1"},
                        {"createdOn", 2000},
                        {"type", "Sales"},
                        {"staff", "st-1"},
                        {"totalPrice", 1.5}});
        writer.finish();
    });
    EXPECT_EQ(figures(), QStringList({"Sales 2 12 1", "c-1 9", "c-1 4", "Cash 1 8.5", "products 2"}));
    store->transaction([&] { store->remove(QStringLiteral("Product"), QStringLiteral("p-3")); });
    EXPECT_TRUE(figures().contains(QStringLiteral("products 1")));
    // A bulk abandoned halfway leaves the records and their figures as they were.
    EXPECT_THROW(store->transaction([&] {
        sandbox::BulkWriter writer(*store);
        writer.put(QStringLiteral("Product"), QStringLiteral("p-4"), Json{{"_id", "p-4"}, {"store", "s-1"}});
        throw sandbox::StoreError("abandoned");
    }),
                 sandbox::StoreError);
    store->transaction([&] {
        store->put(QStringLiteral("Product"), QStringLiteral("p-5"), Json{{"_id", "p-5"}, {"store", "s-1"}});
    });
    EXPECT_TRUE(figures().contains(QStringLiteral("products 2")));
}

} // namespace
} // namespace pos
