// The sandbox's indexed reads: the narrow tables the database keeps beside the invoices, returns and products (kept
// in the transaction of every write, and filled when a database of an earlier sandbox opens), and the lookups of a
// batch, a product or a line by what a scan or a list names.

#include "sandbox_store.h"
#include "sandbox_store_lookups.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

#include "model/json.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace pos {
namespace {

using sandbox::DocumentFilter;
using sandbox::SandboxStore;
using sandbox::StoreLookups;

// Checks that reads going through the store's narrow tables give the ids the records themselves
// call for. The fixture opens a SandboxStore on a temporary file, put writes records in
// transactions, and StoreLookups or listingPage reads them back as ids in order. Where the
// database can't decide a match, such as text with accents, the expected lists include the record
// as a candidate for the caller to test. The tests also undo writes and reopen a file whose tables
// were dropped, to show that the tables stay in step with the records.
const QString kInvoices = QStringLiteral("Invoice");

// Keeps the order of the records, since the tests compare order as well as content. A record
// without an _id shows up as an empty string rather than being dropped.
QStringList idsOf(const QList<Json> &records)
{
    QStringList ids;
    for (const Json &record : records)
        ids.append(QString::fromStdString(record.value("_id", std::string())));
    return ids;
}

// Every test gets a database file of its own. The store is declared after the directory and so
// destroyed before it, which closes the database before its file is deleted.
class SandboxStoreLookupsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // The path is kept in a member so that a test can close the store and open the same file
        // again.
        file = dir.filePath(QStringLiteral("sandbox.sqlite"));
        store = std::make_unique<SandboxStore>(file);
    }

    // Takes the id from the record's own _id, so the key and the body can't disagree; a record
    // without a text _id throws. Each call is a transaction of its own.
    void put(const QString &collection, Json record)
    {
        const QString id = QString::fromStdString(record["_id"].get<std::string>());
        store->transaction([&] { store->put(collection, id, record); });
    }

    // Runs a filter over store s1 and the period from 60 to 1000, and returns the ids in the order
    // they are handed out. Store and period are overwritten whatever the caller set, while the
    // collection and the search keys are filled in only when empty.
    QStringList documents(DocumentFilter filter) const
    {
        if (filter.collection.isEmpty())
            filter.collection = kInvoices;
        filter.storeId = QStringLiteral("s1");
        filter.from = 60;
        filter.to = 1000;
        if (filter.searchKeys.isEmpty())
            filter.searchKeys = {QStringLiteral("number"),   QStringLiteral("reference"), QStringLiteral("notes"),
                                 QStringLiteral("customer"), QStringLiteral("supplier"),  QStringLiteral("staff"),
                                 QStringLiteral("type")};
        QStringList ids;
        // Returning true for every id keeps the walk going, so the whole result is gathered.
        StoreLookups(*store).eachDocument(filter, [&](const QString &id) {
            ids.append(id);
            return true;
        });
        return ids;
    }

    // Writes seven invoices, of which a, b, c and f belong to store s1, are not deleted and fall
    // in the period. The other three each break one of those conditions. Invoices b and c share
    // the moment 200 so that the order of ties can be seen.
    void putInvoices()
    {
        put(kInvoices, {{"_id", "a"},
                        {"store", "s1"},
                        {"createdOn", 100},
                        {"type", "Sales"},
                        {"number", 1500},
                        {"customer", "cu-1"},
                        {"totalBalance", 0}});
        // A populated customer, and a balance still owed.
        put(kInvoices, {{"_id", "b"},
                        {"store", "s1"},
                        {"createdOn", 200},
                        {"type", "Sales"},
                        {"number", 21500},
                        {"customer", {{"_id", "cu-1"}, {"name", "Sam"}}},
                        {"totalBalance", 12.5}});
        // Notes the database can't fold as the lists do: always handed on to the list's own test.
        put(kInvoices, {{"_id", "c"},
                        {"store", "s1"},
                        {"createdOn", 200},
                        {"type", "Purchase"},
                        {"number", 7},
                        {"supplier", "su-1"},
                        {"notes", "Café order"}});
        // Left out for its deleted mark alone; it carries the number 1500 so that a search would
        // find it if the mark were ignored.
        put(kInvoices, {{"_id", "d"}, {"store", "s1"}, {"createdOn", 300}, {"deleted", true}, {"number", 1500}});
        // Inside the period but in another store.
        put(kInvoices, {{"_id", "e"}, {"store", "s2"}, {"createdOn", 150}, {"number", 1500}});
        // A balance held as text is not a balance owed.
        put(kInvoices, {{"_id", "f"},
                        {"store", "s1"},
                        {"createdOn", 400},
                        {"reference", "REF-Abc"},
                        {"totalBalance", "5"},
                        {"deleted", false}});
        // Its moment, 10, lies before the period's start at 60.
        put(kInvoices, {{"_id", "g"}, {"store", "s1"}, {"createdOn", 10}, {"number", 1500}});
    }

    QTemporaryDir dir;
    QString file;
    std::unique_ptr<SandboxStore> store;
};

// Each case pairs a filter with the exact ids expected, in order. Invoice c appears in some
// searches it does not match: its accented notes can't be ruled out by the database, so it is
// passed on as a candidate.
TEST_F(SandboxStoreLookupsTest, InvoicesAreListedNewestFirstAndSiftedAsTheListsSiftThem)
{
    putInvoices();
    // Lets each row of the table state only the fields it changes from a default filter.
    const auto filter = [](const std::function<void(DocumentFilter &)> &set) {
        DocumentFilter f;
        set(f);
        return f;
    };
    const struct
    {
        const char *what;
        DocumentFilter asked;
        QStringList ids;
    } cases[] = {
        {"everything of the store and period, ties by id", {}, {"f", "b", "c", "a"}},
        {"a type", filter([](DocumentFilter &f) { f.type = QStringLiteral("Sales"); }), {"b", "a"}},
        {"a customer named by id or populated",
         filter([](DocumentFilter &f) { f.customer = QStringLiteral("cu-1"); }),
         {"b", "a"}},
        {"a supplier", filter([](DocumentFilter &f) { f.supplier = QStringLiteral("su-1"); }), {"c"}},
        {"guests", filter([](DocumentFilter &f) { f.guests = true; }), {"f", "c"}},
        {"owing", filter([](DocumentFilter &f) { f.owing = true; }), {"b"}},
        {"a number's digits, and the text that can't be folded",
         filter([](DocumentFilter &f) { f.words = {QStringLiteral("1500")}; }),
         {"b", "c", "a"}},
        {"case ignored, in the one key searched",
         filter([](DocumentFilter &f) {
             // Differs from the stored REF-Abc only in case.
             f.words = {QStringLiteral("ref-aBC")};
             // With reference as the only key, the accented notes of c are not searched, so c is
             // not passed on here.
             f.searchKeys = {QStringLiteral("reference")};
         }),
         {"f"}},
        {"every word",
         filter([](DocumentFilter &f) {
             // The words may match in different keys: 15 is found inside the numbers 1500 and
             // 21500, and sales in the type. Invoice c comes along again because of its notes.
             f.words = {QStringLiteral("15"), QStringLiteral("sales")};
         }),
         {"b", "c", "a"}},
        {"a word the database can't fold is the caller's to test",
         filter([](DocumentFilter &f) { f.words = {QStringLiteral("CAFÉ")}; }),
         {"f", "b", "c", "a"}},
        {"a key the table does not hold leaves the search to the caller",
         filter([](DocumentFilter &f) {
             // No invoice holds this word, so getting all four back shows that the search was left
             // undone rather than matched.
             f.words = {QStringLiteral("nothing")};
             f.searchKeys = {QStringLiteral("name")};
         }),
         {"f", "b", "c", "a"}},
    };
    for (const auto &one : cases)
        EXPECT_EQ(documents(one.asked), one.ids) << one.what;
}

// Covers a replacement, an insertion, a removal and a transaction that throws, first for invoices
// and then for the product search.
TEST_F(SandboxStoreLookupsTest, TheNarrowTablesFollowEveryWriteAndNothingOfAWriteUndone)
{
    putInvoices();
    // Replaces the whole record: a loses its type and number and is now deleted, so it must vanish
    // from the list.
    put(kInvoices, {{"_id", "a"}, {"store", "s1"}, {"createdOn", 100}, {"deleted", true}});
    put(kInvoices, {{"_id", "h"}, {"store", "s1"}, {"createdOn", 500}, {"type", "Sales"}});
    store->transaction([&] { store->remove(kInvoices, QStringLiteral("b")); });
    EXPECT_THROW(store->transaction([&] {
        // At 600 this would be the newest invoice and head the list if any part of the undone
        // write remained.
        store->put(kInvoices, QStringLiteral("i"), Json{{"_id", "i"}, {"store", "s1"}, {"createdOn", 600}});
        throw std::runtime_error("refused");
    }),
                 std::runtime_error);
    EXPECT_EQ(documents({}), QStringList({"h", "f", "c"}));
    DocumentFilter sales;
    sales.type = QStringLiteral("Sales");
    // Only h is left: a is deleted, b is removed, c is a purchase and f has no type.
    EXPECT_EQ(documents(sales), QStringList({"h"}));

    const QString products = QStringLiteral("Product");
    const QStringList byName = {QStringLiteral("$.\"name\""), QStringLiteral("$.\"eanOrUpc\"")};
    // Searches the products of store s1 by name and code, returning ids in listing order.
    const auto found = [&](const QStringList &words) {
        return idsOf(store->listingPage(products, QStringLiteral("s1"), words, byName, QString(), false, 0, 21));
    };
    put(products, {{"_id", "p1"}, {"store", "s1"}, {"name", "Aurora Case 1"}, {"eanOrUpc", "5069001"}});
    // The code is a number here and text in p1, yet a search for 5069 must find both.
    put(products, {{"_id", "p2"}, {"store", "s1"}, {"name", "Nimbus Cable"}, {"eanOrUpc", 5069002}});
    put(products, {{"_id", "p3"}, {"store", "s1"}, {"name", "Aurora X"}, {"deleted", true}});
    put(products, {{"_id", "p4"}, {"store", "s2"}, {"name", "Aurora"}});
    // p3 also bears the name but is deleted, and p4 belongs to another store.
    EXPECT_EQ(found({QStringLiteral("aurora")}), QStringList({"p1"}));
    EXPECT_EQ(found({QStringLiteral("5069")}), QStringList({"p1", "p2"}));
    // The replacement has a new name and no code, so the search must go by the new text; p2 now
    // matches both aurora and cable.
    put(products, {{"_id", "p2"}, {"store", "s1"}, {"name", "Aurora Cable"}});
    EXPECT_EQ(found({QStringLiteral("aurora"), QStringLiteral("cable")}), QStringList({"p2"}));
    store->transaction([&] { store->remove(products, QStringLiteral("p1")); });
    EXPECT_EQ(found({QStringLiteral("aurora")}), QStringList({"p2"}));
    // A path the table does not hold is searched in the records themselves.
    EXPECT_EQ(
        idsOf(store->listingPage(products, QStringLiteral("s1"), {QStringLiteral("aurora")},
                                 {QStringLiteral("$.\"name\""), QStringLiteral("$.\"sku\"")}, QString(), false, 0, 21)),
        QStringList({"p2"}));
}

// Turns the file into one without the narrow tables, adds a record behind the store's back, and
// expects the next opening to rebuild the tables from the records.
TEST_F(SandboxStoreLookupsTest, ADatabaseOfAnEarlierSandboxIsReadTheSameOnceOpened)
{
    putInvoices();
    put(QStringLiteral("Product"), {{"_id", "p1"}, {"store", "s1"}, {"name", "Aurora Case"}});
    // Closes the store first, so that the tables are changed while no other connection has the
    // file open.
    store.reset();
    {
        // The block ends the life of the database handle and the query before removeDatabase,
        // which Qt requires to be called with neither still in use.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("earlier-sandbox"));
        db.setDatabaseName(file);
        ASSERT_TRUE(db.open());
        QSqlQuery query(db);
        for (const char *statement :
             {"DROP TRIGGER document_search_put", "DROP TRIGGER document_search_change",
              "DROP TRIGGER document_search_remove", "DROP TABLE document_search", "DROP TRIGGER product_search_put",
              "DROP TRIGGER product_search_change", "DROP TRIGGER product_search_remove", "DROP TABLE product_search"})
            ASSERT_TRUE(query.exec(QString::fromLatin1(statement))) << statement;
        // What the earlier sandbox wrote after its last start.
        ASSERT_TRUE(query.exec(QStringLiteral(
            "INSERT INTO records (collection, id, body) VALUES ('Invoice', 'j', '{\"_id\":\"j\",\"store\":\"s1\","
            "\"createdOn\":700}')")));
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("earlier-sandbox"));
    store = std::make_unique<SandboxStore>(file);
    // j leads with its moment of 700, and the older invoices keep the order they have in the first
    // test.
    EXPECT_EQ(documents({}), QStringList({"j", "f", "b", "c", "a"}));
    EXPECT_EQ(idsOf(store->listingPage(QStringLiteral("Product"), QStringLiteral("s1"), {QStringLiteral("case")},
                                       {QStringLiteral("$.\"name\"")}, QString(), false, 0, 21)),
              QStringList({"p1"}));
}

// Goes through the lookups one by one, each with near misses that differ in a single respect such
// as store, case or value type.
TEST_F(SandboxStoreLookupsTest, BatchesProductsAndLinesAreFoundByWhatAScanOrAListNames)
{
    const QString batches = QStringLiteral("ProductBatch");
    put(batches, {{"_id", "pb-1"}, {"store", "s1"}, {"batchId", 1001}, {"barcode", "SKU1001"}, {"lostStock", 2}});
    put(batches, {{"_id", "pb-2"},
                  {"store", "s1"},
                  {"batchId", 1002},
                  {"barcode", "ÄBC"},
                  {"serialNumberIndexes", {"IMEI-1", "IMEI-2"}},
                  {"lostStock", "3"}});
    put(batches, {{"_id", "pb-3"}, {"store", "s2"}, {"batchId", 1001}, {"barcode", "sku1001"}, {"lostStock", 1}});
    put(batches, {{"_id", "pb-4"}, {"store", "s1"}, {"batchId", 1004}, {"barcode", "SKU1004"}, {"lostStock", 0}});
    // One object serves the whole test and also finds records written after it was made, so it
    // can't rely on a copy taken at construction.
    const StoreLookups lookups(*store);
    // A batch number is looked up across stores: pb-1 is in s1 and pb-3 in s2.
    EXPECT_EQ(idsOf(lookups.batchesNumbered(1001)), QStringList({"pb-1", "pb-3"}));
    // Case ignored as the scan compares codes (the Kelvin sign folds to "k"); a barcode the database can't fold is
    // always handed on.
    const QString kelvin = QStringLiteral("S\u212AU1001");
    // Confirms that Qt itself treats the two codes as equal, without which the expectation below
    // would have no ground.
    ASSERT_EQ(kelvin.compare(QStringLiteral("sku1001"), Qt::CaseInsensitive), 0);
    EXPECT_EQ(idsOf(lookups.batchesWithBarcode(kelvin)), QStringList({"pb-1", "pb-2", "pb-3"}));
    // pb-4 matches by its code; pb-2 is there only because its barcode starts with an accented
    // letter.
    EXPECT_EQ(idsOf(lookups.batchesWithBarcode(QStringLiteral("SKU1004"))), QStringList({"pb-2", "pb-4"}));
    EXPECT_EQ(idsOf(lookups.batchesWithSerial(QStringLiteral("s1"), QStringLiteral("IMEI-2"))), QStringList({"pb-2"}));
    EXPECT_TRUE(lookups.batchesWithSerial(QStringLiteral("s2"), QStringLiteral("IMEI-2")).isEmpty());
    // Unlike barcodes, serial numbers are compared with case, and within one store.
    EXPECT_TRUE(lookups.batchesWithSerial(QStringLiteral("s1"), QStringLiteral("imei-2")).isEmpty());
    // Of the batches in s1, pb-2 holds its lost stock as text and pb-4 holds zero, so neither
    // counts.
    EXPECT_EQ(idsOf(lookups.batchesWithLostStock(QStringLiteral("s1"))), QStringList({"pb-1"}));

    const QString products = QStringLiteral("Product");
    put(products, {{"_id", "p2"}, {"eanOrUpc", "5069"}, {"barcode", "X"}});
    put(products, {{"_id", "p1"}, {"eanOrUpc", "1"}, {"barcode", "5069"}});
    put(products, {{"_id", "p3"}, {"eanOrUpc", "5069"}, {"barcode", "5069"}});
    // Either code may match. p3 matches by both and is still listed once, and the ids come in
    // order although p2 was written first.
    EXPECT_EQ(idsOf(lookups.productsWithCode(QStringLiteral("5069"))), QStringList({"p1", "p2", "p3"}));

    const QString saleReturns = QStringLiteral("SaleReturn");
    put(saleReturns, {{"_id", "sr-1"}, {"invoiceReturn", "ret-1"}});
    put(saleReturns, {{"_id", "sr-2"}, {"invoiceReturn", {{"_id", "ret-1"}}}});
    put(saleReturns, {{"_id", "sr-3"}, {"invoiceReturn", "ret-2"}});
    put(QStringLiteral("PurchaseReturn"), {{"_id", "pr-1"}, {"invoiceReturn", "ret-1"}});
    // The return may be named by id or held as a record. The purchase return line naming ret-1
    // stays out because the lookup reads only the collection asked for.
    EXPECT_EQ(idsOf(lookups.linesOfReturn(saleReturns, QStringLiteral("ret-1"))), QStringList({"sr-1", "sr-2"}));
    // A collection that does not hold return lines is refused with an error, not answered with an
    // empty list.
    EXPECT_THROW(lookups.linesOfReturn(QStringLiteral("Sale"), QStringLiteral("ret-1")), sandbox::StoreError);

    put(kInvoices, {{"_id", "bb-2"},
                    {"store", "s1"},
                    {"createdOn", 5},
                    {"type", "BuyBackPurchase"},
                    {"customer", {{"_id", "cu-1"}}}});
    put(kInvoices,
        {{"_id", "bb-1"}, {"store", "s1"}, {"createdOn", 6}, {"type", "BuyBackPurchase"}, {"customer", "cu-1"}});
    put(kInvoices, {{"_id", "bb-3"}, {"store", "s1"}, {"type", "BuyBackPurchase"}, {"customer", "cu-1"}});
    put(kInvoices, {{"_id", "bb-4"}, {"store", "s1"}, {"createdOn", 7}, {"type", "Sales"}, {"customer", "cu-1"}});
    // bb-3 has no moment and bb-4 is a sale, so both are left out. The customer matches whether
    // named by id or populated, and bb-1 comes first although it was written after bb-2.
    EXPECT_EQ(idsOf(lookups.pledgesOf(QStringLiteral("s1"), QStringLiteral("cu-1"))), QStringList({"bb-1", "bb-2"}));
}

} // namespace
} // namespace pos
