/*
 * Checks the reading of store notifications and of the detail record that joins a notification to
 * its linked parties and documents. A notification is read from JSON or from a snapshot and must
 * come out the same. The detail reader passes each part to that part's own rules and puts the
 * part's key in front of any error, so a single malformed record fails the whole detail. Fixture
 * functions supply complete input, which the tests then spoil one key at a time.
 */
#include "history_fixture.h"
#include "model/document_snapshot.h"
#include "model/json_read.h"
#include "model/store_notification.h"
#include "model/store_notification_detail.h"

#include <gtest/gtest.h>

using namespace pos;
using namespace pos::test;
using json = Json;

namespace {

json notification()
{
    return loadModelJson("store_notification.json");
}

json notificationDetail()
{
    // The staff member goes in without a password, so the detail reader must accept the embedded
    // form of a member.
    return json{{"storeNotification", notification()},
                {"supplier", loadModelJson("supplier.json")},
                {"customer", loadModelJson("customer.json")},
                {"staff", without(loadModelJson("staff.json"), "password")},
                {"terminal", loadModelJson("terminal.json")},
                {"invoice", smallInvoice()},
                {"invoiceReturn", loadModelJson("invoice_return.json")},
                {"ledger", loadModelJson("ledger.json")},
                {"job", loadModelJson("job.json")}};
}

} // namespace

TEST(StoreNotificationModel, KeepsTheMessageAndTheParties)
{
    const StoreNotificationModel n = StoreNotificationModel::fromJson(notification());
    EXPECT_EQ(n.id, "note-1");
    EXPECT_EQ(n.type, "Expiring BuyBack");
    EXPECT_EQ(n.customerId, "cust-1");
    EXPECT_FALSE(n.supplierId);
    EXPECT_EQ(n.staffId, "staff-1");
    EXPECT_EQ(n.terminalId, "term-1");
    // Here the data keeps its _id and the path ends in the same note-1, so the two records can be
    // compared directly, without adjusting the id.
    EXPECT_EQ(StoreNotificationModel::fromDocumentSnapshot(
                  DocumentSnapshot(QStringLiteral("StoreNotification/note-1"), JsonValue(notification()))),
              n);

    json noParties = notification();
    // One party is null and two are absent; both forms must leave the id unset.
    noParties["customerId"] = nullptr;
    noParties.erase("supplierId");
    noParties.erase("staffId");
    const StoreNotificationModel bare = StoreNotificationModel::fromJson(noParties);
    EXPECT_FALSE(bare.customerId || bare.supplierId || bare.staffId);

    struct Case
    {
        const char *type;
        bool buyBack;
    };
    // The match on the type is exact and case-sensitive: "Expired BuyBack" and "Expiring BuyBack"
    // count, but "expired buyback" does not. The comment must not change with the type.
    for (const Case &c : std::vector<Case>{
             {"Expired BuyBack", true}, {"Expiring BuyBack", true}, {"expired buyback", false}, {"Low Stock", false}}) {
        SCOPED_TRACE(c.type);
        const StoreNotificationModel typed = StoreNotificationModel::fromJson(with(notification(), "type", c.type));
        EXPECT_EQ(typed.comment, n.comment);
        EXPECT_EQ(typed.isBuyBackExpiry(), c.buyBack);
    }
}

TEST(StoreNotificationModel, KeysNotKeptAreStillChecked)
{
    struct Case
    {
        json input;
        const char *failsOn;
    };
    std::vector<Case> cases;
    // Keys such as isRead and createdAt are required even where the model does not keep them, so a
    // notification lacking one is refused.
    for (const char *key : {"isRead", "deleted", "blocked", "_id", "comment", "type", "storeId", "businessId",
                            "createdOn", "updatedOn", "createdAt", "updatedAt"})
        cases.push_back({without(notification(), key), key});
    // Types are strict: 0 is not taken for false, and digits in a text are not taken for a
    // timestamp or an invoice number.
    cases.push_back({with(notification(), "isRead", 0), "isRead"});
    cases.push_back({with(notification(), "createdOn", "1711000000000"), "createdOn"});
    cases.push_back({with(notification(), "invoiceNumber", "1001"), "invoiceNumber"});
    cases.push_back({with(notification(), "invoiceId", 5), "invoiceId"});
    cases.push_back({with(notification(), "terminalId", 5), "terminalId"});
    for (const Case &c : cases) {
        SCOPED_TRACE(c.failsOn);
        EXPECT_EQ(failedKey([&] { return StoreNotificationModel::fromJson(c.input); }), c.failsOn);
    }
    // For a missing document the error holds the document's path in place of a key.
    EXPECT_EQ(failedKey([] {
                  return StoreNotificationModel::fromDocumentSnapshot(
                      DocumentSnapshot::missing(QStringLiteral("StoreNotification/note-1")));
              }),
              "StoreNotification/note-1");
}

TEST(StoreNotificationDetailModel, ReadsTheNotificationAndChecksEveryLinkedRecord)
{
    const StoreNotificationDetailModel d = StoreNotificationDetailModel::fromJson(notificationDetail());
    EXPECT_EQ(d.storeNotification, StoreNotificationModel::fromJson(notification()));
    // Stops the test here if the invoice is unset, because the next line dereferences it.
    ASSERT_TRUE(d.invoice);
    EXPECT_EQ(d.invoice->number, 1001);
    EXPECT_FALSE(StoreNotificationDetailModel::fromJson(with(notificationDetail(), "invoice", nullptr)).invoice);
    // The notification by itself is enough; the linked records may be absent, and a null invoice
    // reads the same as none.
    EXPECT_FALSE(StoreNotificationDetailModel::fromJson(json{{"storeNotification", notification()}}).invoice);

    struct Case
    {
        json input;
        const char *failsOn;
    };
    // Linked records may be left out, but one that is present has to be complete. A job without
    // its id fails the read as job._id, and a bare id such as inv-1 does not stand in for an
    // invoice.
    const std::vector<Case> cases = {
        {without(notificationDetail(), "storeNotification"), "storeNotification"},
        {with(notificationDetail(), "storeNotification", "note-1"), "storeNotification"},
        {with(notificationDetail(), "storeNotification", without(notification(), "comment")),
         "storeNotification.comment"},
        {with(notificationDetail(), "invoice", "inv-1"), "invoice"},
        {with(notificationDetail(), "job", without(loadModelJson("job.json"), "_id")), "job._id"},
        {with(notificationDetail(), "ledger", without(loadModelJson("ledger.json"), "blocked")), "ledger.blocked"},
        {with(notificationDetail(), "supplier", 3), "supplier"},
        {with(notificationDetail(), "staff", without(loadModelJson("staff.json"), "role")), "staff.role"},
        {with(notificationDetail(), "invoiceReturn", without(loadModelJson("invoice_return.json"), "_id")),
         "invoiceReturn._id"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.failsOn);
        EXPECT_EQ(failedKey([&] { return StoreNotificationDetailModel::fromJson(c.input); }), c.failsOn);
    }
}
