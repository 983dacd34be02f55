/*
 * Pins how ledger entries, transactions and business user timelines are read from JSON and written
 * back. The tests take a fixture, edit a copy with `with` and `without`, and hand it to the
 * model's fromJson. Input that must be refused sits in tables of cases: failedKey catches the
 * RecordReadError and its key is compared with the expected one, so a read that fails on the wrong
 * field also breaks the test. Failures inside nested records carry a path, such as
 * invoiceData.totalPaid or ledgers[0]._id.
 */
#include "history_fixture.h"
#include "model/business_user_timeline.h"
#include "model/document_snapshot.h"
#include "model/json_read.h"
#include "model/ledger_model.h"
#include "model/transaction_model.h"

#include <gtest/gtest.h>

using namespace pos;
using namespace pos::test;
using json = Json;

namespace {

// Parsed afresh on each call, so a test can change the result without affecting another.
json ledger()
{
    return loadModelJson("ledger.json");
}

json transaction()
{
    return loadModelJson("transaction.json");
}

// The test below compares this fixture's dumped text with what toJson writes, so its key order and
// number forms matter as well as its values.
json timeline()
{
    return loadModelJson("business_user_timeline.json");
}

} // namespace

TEST(LedgerModel, AmountsAreLenientAndWrittenAsReals)
{
    const LedgerModel l = LedgerModel::fromJson(ledger());
    EXPECT_EQ(l.credit, 25.0);
    EXPECT_EQ(l.debit, 0.0);
    EXPECT_EQ(l.secondId, "led-1");
    const json written = l.toJson();
    // Json treats 25 and 25.0 as equal, so only the dumped text shows that the amount is written
    // as a real.
    EXPECT_EQ(written["credit"].dump(), "25.0");
    EXPECT_EQ(written["debit"].dump(), "0.0");
    // Json keeps keys in the order they were added, so this also pins the second id as the last
    // key written.
    EXPECT_EQ(written.back(), "led-1");
    EXPECT_EQ(LedgerModel::fromJson(written), l);

    // A missing credit and a debit that is not a number both read as 0.0 without a failure, while
    // the numeric text "7.5" is converted to 7.5.
    json odd = without(ledger(), "credit");
    odd["debit"] = "ten";
    const LedgerModel zero = LedgerModel::fromJson(odd);
    EXPECT_EQ(zero.credit, 0.0);
    EXPECT_EQ(zero.debit, 0.0);
    EXPECT_EQ(LedgerModel::fromJson(with(ledger(), "debit", "7.5")).debit, 7.5);
    EXPECT_FALSE(LedgerModel::fromJson(without(ledger(), "paymentMethods")).paymentMethods);
}

TEST(LedgerModel, PopulatedRecordsAreReadButNeverWritten)
{
    json input = ledger();
    input["invoiceData"] = smallInvoice();
    input["invoiceReturnData"] = loadModelJson("invoice_return.json");
    input["customerData"] = loadModelJson("customer.json");
    input["supplierData"] = loadModelJson("supplier.json");
    // The staff record has to be readable without its password key.
    input["staffInChargeData"] = without(loadModelJson("staff.json"), "password");
    input["terminalData"] = loadModelJson("terminal.json");
    const LedgerModel l = LedgerModel::fromJson(input);
    // Stops the test here if a record is missing, because the next check dereferences invoiceData.
    ASSERT_TRUE(l.invoiceData && l.invoiceReturnData && l.staffInChargeData && l.terminalData);
    EXPECT_EQ(l.invoiceData->number, 1001);
    // The party is checked and dropped: the entry is the same as without it.
    EXPECT_EQ(LedgerModel::fromJson(without(without(input, "customerData"), "supplierData")), l);
    const json written = l.toJson();
    // Writing the populated entry gives the same JSON as writing the plain fixture, so a read and
    // write cycle drops the nested records.
    EXPECT_EQ(written, LedgerModel::fromJson(ledger()).toJson());
    for (const char *key :
         {"invoiceData", "invoiceReturnData", "supplierData", "customerData", "staffInChargeData", "terminalData"})
        EXPECT_FALSE(written.contains(key)) << key;

    struct Case
    {
        json input;
        // The full path of the field to blame, with the nested record's key in front.
        const char *failsOn;
    };
    // The customer and supplier are not kept, yet a malformed one still fails the whole read.
    // paymentMethods may be left out, as checked above, but an array in its place is refused.
    const std::vector<Case> cases = {
        {with(ledger(), "customerData", "cust-1"), "customerData"},
        {with(ledger(), "supplierData", without(loadModelJson("supplier.json"), "email")), "supplierData.email"},
        {with(ledger(), "invoiceData", without(smallInvoice(), "totalPaid")), "invoiceData.totalPaid"},
        {with(ledger(), "terminalData", json::array()), "terminalData"},
        {without(ledger(), "synced"), "synced"},
        {with(ledger(), "paymentMethods", json::array()), "paymentMethods"},
        {with(ledger(), "createdOn", "today"), "createdOn"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.failsOn);
        EXPECT_EQ(failedKey([&] { return LedgerModel::fromJson(c.input); }), c.failsOn);
    }
}

TEST(LedgersModel, ReadsAPageWhosePageKeysMustBeIntegers)
{
    // The null between the two entries is skipped, not refused: three items give two ledgers, and
    // led-2 moves from index 2 to index 1.
    const json page{{"ledgers", json::array({ledger(), nullptr, with(ledger(), "_id", "led-2")})},
                    {"page", 0},
                    {"itemsPerPage", 20}};
    const LedgersModel read = LedgersModel::fromJson(page);
    ASSERT_EQ(read.ledgers.size(), 2);
    EXPECT_EQ(read.ledgers[1].id, "led-2");
    EXPECT_EQ(failedKey([&] { return LedgersModel::fromJson(without(page, "itemsPerPage")); }), "itemsPerPage");
    // Numeric text is refused here, although a ledger's debit accepts it.
    EXPECT_EQ(failedKey([&] { return LedgersModel::fromJson(with(page, "page", "0")); }), "page");
    EXPECT_EQ(failedKey([&] {
                  return LedgersModel::fromJson(with(page, "ledgers", json::array({without(ledger(), "_id")})));
              }),
              "ledgers[0]._id");
}

TEST(TransactionModel, KeepsTheFiguresAndThePopulatedRecords)
{
    const TransactionModel t = TransactionModel::fromJson(transaction());
    EXPECT_EQ(t.id, "tx-1");
    EXPECT_EQ(t.type, "Sales Due Settle");
    EXPECT_EQ(t.totalPaid, 50.5);
    EXPECT_EQ(t.totalBalance, 0.0);
    // The type is kept as free text, so a value other than the fixture's reads unchanged.
    EXPECT_EQ(TransactionModel::fromJson(with(transaction(), "type", "Layaway")).type, "Layaway");
    // A missing paymentMethods becomes an empty object here, whereas a ledger leaves it unset.
    EXPECT_EQ(TransactionModel::fromJson(without(transaction(), "paymentMethods")).paymentMethods,
              JsonValue::emptyObject());

    json input = transaction();
    input["invoiceData"] = smallInvoice();
    input["ledgerData"] = ledger();
    input["jobData"] = loadModelJson("job.json");
    input["customerData"] = loadModelJson("customer.json");
    input["staffData"] = loadModelJson("staff.json");
    input["initialStaffData"] = without(loadModelJson("staff.json"), "password");
    input["terminalData"] = loadModelJson("terminal.json");
    // A supplier id alone does not fill supplierData; that needs a record of its own.
    input["supplier"] = "sup-1";
    const TransactionModel populated = TransactionModel::fromJson(input);
    ASSERT_TRUE(populated.invoiceData && populated.jobData && populated.customerData && populated.staffData &&
                populated.initialStaffData && populated.terminalData);
    EXPECT_FALSE(populated.supplierData);

    struct Case
    {
        json input;
        const char *failsOn;
    };
    // Amounts are strict here: "fifty" fails on totalPaid, while "ten" as a ledger's debit reads
    // as 0.0. Bad nested records fail the transaction too, including a ledgerData that is only an
    // id.
    const std::vector<Case> cases = {
        {without(transaction(), "totalBalance"), "totalBalance"},
        {with(transaction(), "totalPaid", nullptr), "totalPaid"},
        {with(transaction(), "totalPaid", "fifty"), "totalPaid"},
        {without(transaction(), "createdOn"), "createdOn"},
        {with(transaction(), "paymentMethods", "cash"), "paymentMethods"},
        {with(transaction(), "ledgerData", without(ledger(), "deleted")), "ledgerData.deleted"},
        {with(transaction(), "ledgerData", "led-1"), "ledgerData"},
        {with(transaction(), "store", 5), "store"},
        {with(transaction(), "synced", "true"), "synced"},
        {with(transaction(), "supplier", 7), "supplier"},
        {with(transaction(), "jobData", without(loadModelJson("job.json"), "_id")), "jobData._id"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.failsOn);
        EXPECT_EQ(failedKey([&] { return TransactionModel::fromJson(c.input); }), c.failsOn);
    }
    // As in a ledger page, the null entry is skipped, so two items give one transaction.
    const TransactionsModel page =
        TransactionsModel::fromJson(json{{"transactions", json::array({transaction(), nullptr})}});
    ASSERT_EQ(page.transactions.size(), 1);
}

TEST(BusinessUserTimeline, ReadsADocumentsDataAndWritesEveryKey)
{
    // The same data read directly and through a document snapshot must give equal timelines.
    const BusinessUserTimeline fromJson = BusinessUserTimeline::fromJson(timeline());
    const BusinessUserTimeline fromDocument = BusinessUserTimeline::fromDocumentSnapshot(
        DocumentSnapshot(QStringLiteral("BusinessUserTimeline/doc-9"), JsonValue(timeline())));
    EXPECT_EQ(fromDocument, fromJson);
    EXPECT_EQ(fromJson.invoiceNumber, 1001);
    EXPECT_FALSE(fromJson.jobId);
    const json written = fromJson.toJson();
    // Comparing text instead of values also pins key order and number form.
    EXPECT_EQ(written.dump(), timeline().dump());
    // With no document there is no field to blame, so the failure's key is the document's path.
    EXPECT_EQ(failedKey([] {
                  return BusinessUserTimeline::fromDocumentSnapshot(
                      DocumentSnapshot::missing(QStringLiteral("BusinessUserTimeline/doc-9")));
              }),
              "BusinessUserTimeline/doc-9");

    // Ids are held as they came, whatever their type.
    const BusinessUserTimeline numbered = BusinessUserTimeline::fromJson(with(timeline(), "customer", 42));
    EXPECT_EQ(numbered.customer, JsonValue(json(42)));
    EXPECT_EQ(numbered.toJson()["customer"], 42);
    EXPECT_TRUE(BusinessUserTimeline::fromJson(without(timeline(), "store")).toJson()["store"].is_null());

    struct Case
    {
        json input;
        const char *failsOn;
    };
    // Optional and required keys are told apart by their bad values: jobId may be absent but not
    // 3.5, while comment and draft fail on null. updatedOn refuses a fraction, and invoiceNumber
    // refuses the text "1001".
    const std::vector<Case> cases = {
        {without(timeline(), "syncedOn"), "syncedOn"},
        {with(timeline(), "comment", nullptr), "comment"},
        {without(timeline(), "type"), "type"},
        {with(timeline(), "jobId", 3.5), "jobId"},
        {with(timeline(), "invoiceNumber", "1001"), "invoiceNumber"},
        {with(timeline(), "image", 5), "image"},
        {with(timeline(), "draft", nullptr), "draft"},
        {with(timeline(), "updatedOn", 1.5), "updatedOn"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.failsOn);
        EXPECT_EQ(failedKey([&] { return BusinessUserTimeline::fromJson(c.input); }), c.failsOn);
    }
}

// The match is case-sensitive and works anywhere in the type: "invoice_comment" counts, "Comment"
// does not, and an empty type is no comment.
TEST(BusinessUserTimeline, CommentsAreTheTypesThatContainComment)
{
    struct Case
    {
        const char *type;
        bool comment;
    };
    for (const Case &c : std::vector<Case>{{"comment", true},
                                           {"staff comment added", true},
                                           {"invoice_comment", true},
                                           {"Comment", false},
                                           {"Sales", false},
                                           {"", false}}) {
        SCOPED_TRACE(c.type);
        EXPECT_EQ(BusinessUserTimeline::fromJson(with(timeline(), "type", c.type)).isComment(), c.comment);
    }
}
