/*
 * Checks the records behind a till's history: counts of coins and notes, history entries with
 * their populated terminal, staff and administrator, pages of entries, and staff sales figures.
 * Most tests load one stored entry, change a key and compare either the values read or the key
 * path a failure names. Tolerance differs by level: a bad count inside a balance reads as zero,
 * while a balance of the wrong kind fails the whole entry. A page shares equal populated records
 * between its entries through SharedRecord, whose ownership and comparison have a test of their
 * own.
 */
#include "model/json_read.h"
#include "model/product_batch_history.h"
#include "model/staff_sales_status_model.h"
#include "model/terminal_history.h"
#include "model/till_balance_info.h"
#include "model/user.h"
#include "model_fixture.h"

#include <gtest/gtest.h>

using namespace pos;
using namespace pos::test;
using json = Json;

namespace {

// Loads the stored entry afresh on each call, so a test can change its copy without affecting
// another.
json tillHistory()
{
    return loadModelJson("terminal_history.json");
}

// A user with location and verified, the two keys a full profile needs and a populated
// administrator may lack.
json tillUser()
{
    return json{{"location", json{{"coordinates", json::array({-0.12, 51.5})}}},
                {"verified", true},
                {"_id", "user-1"},
                {"username", "owner"}};
}

// The seventeen keys in writing order, from the smallest value to the largest. The p suffix keeps
// pence apart from whole amounts: "20p" and "20" are different counts.
const char *const kWriteKeys[] = {"1p", "2p", "5p", "10p", "20p", "50p", "1",    "2",   "5",
                                  "10", "20", "50", "100", "200", "500", "1000", "2000"};

} // namespace

TEST(TillCount, ReadsEitherCoinFormAndWritesPenceKeys)
{
    // The form the backend sends, and the form this application writes.
    const StartingBalanceInfoModel decimal =
        StartingBalanceInfoModel::fromJson(json{{"0.01", 4}, {"0.50", "3"}, {"20", 2}, {"2000", 1.5}});
    // "0.01" lands in onePenny and the text "3" under "0.50" in fiftyPence. A count may be
    // fractional, as the 1.5 shows, and a key that is missing gives zero.
    EXPECT_EQ(decimal.onePenny, 4.0);
    EXPECT_EQ(decimal.fiftyPence, 3.0);
    EXPECT_EQ(decimal.twenty, 2.0);
    EXPECT_EQ(decimal.twoThousand, 1.5);
    EXPECT_EQ(decimal.twoPence, 0.0);

    const json written = decimal.toJson();
    std::vector<std::string> keys;
    for (const auto &[key, value] : written.items()) {
        keys.push_back(key);
        // The 4 and 2 came in as integers, yet each count is written as a floating-point number.
        EXPECT_TRUE(value.is_number_float()) << key;
    }
    EXPECT_EQ(keys, std::vector<std::string>(std::begin(kWriteKeys), std::end(kWriteKeys)));
    // Pins the exact text: the order of keys, zeros written out rather than skipped, and whole
    // numbers shown with .0.
    EXPECT_EQ(written.dump(), "{\"1p\":4.0,\"2p\":0.0,\"5p\":0.0,\"10p\":0.0,\"20p\":0.0,\"50p\":3.0,\"1\":0.0,"
                              "\"2\":0.0,\"5\":0.0,\"10\":0.0,\"20\":2.0,\"50\":0.0,\"100\":0.0,\"200\":0.0,"
                              "\"500\":0.0,\"1000\":0.0,\"2000\":1.5}");
    // A written count reads back, under the pence keys.
    EXPECT_EQ(StartingBalanceInfoModel::fromJson(written), decimal);
    const ClosingBalanceInfoModel pence = ClosingBalanceInfoModel::fromJson(json{{"1p", 3}});
    EXPECT_EQ(pence.onePenny, 3.0);

    // The decimal key wins where both came; a null decimal key gives way to the pence key.
    EXPECT_EQ(ClosingBalanceInfoModel::fromJson(json{{"0.10", 1}, {"10p", 9}}).tenPence, 1.0);
    // The fallback looks at null, not just at a missing key, so 9 is taken from "10p".
    EXPECT_EQ(ClosingBalanceInfoModel::fromJson(json{{"0.10", nullptr}, {"10p", 9}}).tenPence, 9.0);
}

// A bad count does not stop the till from being read; it simply counts as none of that coin or
// note.
TEST(TillCount, MalformedCountsReadAsZero)
{
    struct Case
    {
        json value; // discarded: absent
        double reads;
    };
    for (const Case &c : std::vector<Case>{{json(json::value_t::discarded), 0.0},
                                           {nullptr, 0.0},
                                           {"three", 0.0},
                                           {"3", 3.0},
                                           {true, 0.0},
                                           {json::array({1}), 0.0},
                                           {2.5, 2.5}}) {
        SCOPED_TRACE(c.value.is_discarded() ? std::string("absent") : c.value.dump());
        // The value is tried under a coin key, which has a decimal and a pence form, and under a
        // whole-amount key, which has one form. Both must treat it alike.
        const json input = c.value.is_discarded() ? json::object() : json{{"0.50", c.value}, {"5", c.value}};
        const StartingBalanceInfoModel count = StartingBalanceInfoModel::fromJson(input);
        EXPECT_EQ(count.fiftyPence, c.reads);
        EXPECT_EQ(count.five, c.reads);
    }
    // Read by itself, a count that is not an object gives an empty count. Inside a history entry
    // the same mistake fails the read, as MalformedEntriesFailNamingTheKey shows.
    EXPECT_EQ(StartingBalanceInfoModel::fromJson(json::array()), StartingBalanceInfoModel());
}

TEST(TerminalHistory, ReadsTheEntryAndWritesItsTwentyThreeKeys)
{
    json input = tillHistory();
    input["terminalData"] = loadModelJson("terminal.json");
    // The staff record is populated without its password, which must then read as empty text
    // rather than fail.
    input["staffData"] = without(loadModelJson("staff.json"), "password");
    input["discrepancyConfirmedByData"] = tillUser();
    const TerminalHistory h = TerminalHistory::fromJson(input);
    EXPECT_EQ(h.cashInTill, 150.25);
    EXPECT_EQ(h.closingBalance, 140.75);
    ASSERT_TRUE(h.startingBalanceInfo);
    EXPECT_EQ(h.startingBalanceInfo->onePenny, 4.0);
    EXPECT_EQ(h.startingBalanceInfo->twoPence, 3.0);
    ASSERT_TRUE(h.terminalData && h.staffData && h.discrepancyConfirmedByData);
    EXPECT_EQ(h.staffData->password, "");
    EXPECT_EQ(h.notes, "End of day");

    const json written = h.toJson();
    // This total includes startingBalanceInfo, which is present in this entry; without it the
    // writer gives 22.
    EXPECT_EQ(written.size(), 23u);
    // These six are read from the backend's answer but are not sent back when the entry is
    // written.
    for (const char *key :
         {"closingBalance", "closingBalanceInfo", "notes", "terminalData", "staffData", "discrepancyConfirmedByData"})
        EXPECT_FALSE(written.contains(key)) << key;
    EXPECT_EQ(written["startingBalanceInfo"]["1p"], 4.0);
    EXPECT_TRUE(written["cashInTill"].is_number_float());

    // Without a starting count the key is left out; null reads as none.
    const TerminalHistory bare = TerminalHistory::fromJson(with(tillHistory(), "startingBalanceInfo", nullptr));
    EXPECT_FALSE(bare.startingBalanceInfo);
    EXPECT_FALSE(bare.toJson().contains("startingBalanceInfo"));
    EXPECT_EQ(bare.toJson().size(), 22u);
}

// A missing account key is tolerated here, but a key that is present must still have the right
// type. The tolerance belongs to the populated administrator and not to UserModel::fromJson.
TEST(TerminalHistory, TheConfirmingAdministratorReadsWithoutAccountKeysButNotWithBadOnes)
{
    // Populated without "location" and "verified", the administrator still gives the report a name.
    const json bare{{"_id", "user-1"}, {"username", "owner"}, {"name", "Sam Lee"}};
    const TerminalHistory h = TerminalHistory::fromJson(with(tillHistory(), "discrepancyConfirmedByData", bare));
    ASSERT_TRUE(h.discrepancyConfirmedByData);
    EXPECT_EQ(h.discrepancyConfirmedByData->name, "Sam Lee");
    EXPECT_EQ(h.discrepancyConfirmedByData->username, "owner");
    // Present but of the wrong type, they still fail the read, naming the key.
    EXPECT_EQ(failedKey([&] {
                  return TerminalHistory::fromJson(
                      with(tillHistory(), "discrepancyConfirmedByData", with(bare, "verified", "yes")));
              }),
              "discrepancyConfirmedByData.verified");
    EXPECT_EQ(failedKey([&] {
                  return TerminalHistory::fromJson(
                      with(tillHistory(), "discrepancyConfirmedByData", with(bare, "location", "London")));
              }),
              "discrepancyConfirmedByData.location");
    // A user's own profile document still needs both.
    EXPECT_EQ(failedKey([&] { return UserModel::fromJson(bare); }), "location");
    // For a full profile, null is no better than a missing key.
    EXPECT_EQ(failedKey([&] { return UserModel::fromJson(with(tillUser(), "verified", nullptr)); }), "verified");
}

TEST(TerminalHistory, AmountsDefaultToZeroAndTheCountedAmountFollowsTheAction)
{
    json input = tillHistory();
    // Amounts may be missing, unlike keys such as type or createdOn, whose absence fails the
    // entry.
    for (const char *key : {"deposit", "cashInTill", "startingBalance", "closingBalance"})
        input.erase(key);
    input["discrepancyConfirmed"] = nullptr;
    input.erase("discrepancyConfirmNote");
    const TerminalHistory zero = TerminalHistory::fromJson(input);
    EXPECT_EQ(zero.deposit, 0.0);
    EXPECT_EQ(zero.cashInTill, 0.0);
    EXPECT_EQ(zero.startingBalance, 0.0);
    EXPECT_EQ(zero.closingBalance, 0.0);
    EXPECT_FALSE(zero.discrepancyConfirmed);
    EXPECT_EQ(zero.discrepancyConfirmNote, "");
    EXPECT_EQ(TerminalHistory::fromJson(with(tillHistory(), "deposit", nullptr)).deposit, 0.0);

    // For "open" and "setup" the counted amount is the starting balance; for the other types it is
    // the closing balance. The discrepancy is counted minus expected, so a negative figure means
    // cash is short: 100 - 150.25 = -50.25 and 140.75 - 150.25 = -9.5. The match is exact, which
    // is why "Open" with a capital falls in the second group.
    struct Case
    {
        const char *type;
        double counted;
        double discrepancy;
    };
    // Starting 100, closing 140.75, expected 150.25.
    for (const Case &c : std::vector<Case>{{"open", 100.0, -50.25},
                                           {"setup", 100.0, -50.25},
                                           {"close", 140.75, -9.5},
                                           {"unlink", 140.75, -9.5},
                                           {"safe-to-till", 140.75, -9.5},
                                           {"Open", 140.75, -9.5}}) {
        SCOPED_TRACE(c.type);
        const TerminalHistory h = TerminalHistory::fromJson(with(tillHistory(), "type", c.type));
        EXPECT_DOUBLE_EQ(h.countedAmount(), c.counted);
        EXPECT_DOUBLE_EQ(h.discrepancyAmount(), c.discrepancy);
    }
}

TEST(TerminalHistory, MalformedEntriesFailNamingTheKey)
{
    struct Case
    {
        json input;
        const char *failsOn;
    };
    // The createdOn case shows that digits in text do not pass for a moment. A failure inside a
    // populated record carries that record's key in front, as in terminalData._id.
    const std::vector<Case> cases = {
        {without(tillHistory(), "deleted"), "deleted"},
        {without(tillHistory(), "blocked"), "blocked"},
        {without(tillHistory(), "synced"), "synced"},
        {without(tillHistory(), "_id"), "_id"},
        {without(tillHistory(), "terminal"), "terminal"},
        {without(tillHistory(), "type"), "type"},
        {without(tillHistory(), "createdOn"), "createdOn"},
        {with(tillHistory(), "createdOn", "1700000000000"), "createdOn"},
        {with(tillHistory(), "cashInTill", "lots"), "cashInTill"},
        {with(tillHistory(), "closingBalance", "n/a"), "closingBalance"},
        {with(tillHistory(), "startingBalanceInfo", "4"), "startingBalanceInfo"},
        {with(tillHistory(), "closingBalanceInfo", json::array()), "closingBalanceInfo"},
        {with(tillHistory(), "discrepancy", "yes"), "discrepancy"},
        {with(tillHistory(), "staffData", "staff-1"), "staffData"},
        {with(tillHistory(), "terminalData", without(loadModelJson("terminal.json"), "_id")), "terminalData._id"},
        {with(tillHistory(), "discrepancyConfirmedByData", without(tillUser(), "username")),
         "discrepancyConfirmedByData.username"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.failsOn);
        EXPECT_EQ(failedKey([&] { return TerminalHistory::fromJson(c.input); }), c.failsOn);
    }
}

TEST(TerminalHistory, PageSkipsNullEntriesAndFailsOnABadOne)
{
    const json page{{"terminalHistories", json::array({tillHistory(), nullptr, with(tillHistory(), "_id", "hist-2")})},
                    {"page", 2}};
    const TerminalHistoriesModel read = TerminalHistoriesModel::fromJson(page);
    // The null in the middle leaves no gap: hist-2 moves up to index 1.
    ASSERT_EQ(read.terminalHistories.size(), 2);
    EXPECT_EQ(read.terminalHistories[1].id, "hist-2");
    EXPECT_EQ(read.page, 2);
    EXPECT_EQ(failedKey([&] {
                  return TerminalHistoriesModel::fromJson(
                      json{{"terminalHistories", json::array({tillHistory(), without(tillHistory(), "type")})}});
              }),
              "terminalHistories[1].type");
}

TEST(TerminalHistory, APageReadsEachDistinctPopulatedRecordOnceAndStillRefusesABadOne)
{
    // The terminal and staff are kept as JSON here so that copies differing in one key can be made
    // further down.
    const json terminal = loadModelJson("terminal.json");
    const json staff = without(loadModelJson("staff.json"), "password");
    json entry = tillHistory();
    entry["terminalData"] = terminal;
    entry["staffData"] = staff;
    // Wraps entries into a page. The array is taken by value and moved, so a caller's temporary is
    // not copied again.
    const auto page = [](json entries) { return json{{"terminalHistories", std::move(entries)}, {"page", 2}}; };

    // Two entries of one terminal and member share them; a third of another terminal has its own.
    const TerminalHistoriesModel read = TerminalHistoriesModel::fromJson(
        page(json::array({entry, with(entry, "_id", "hist-2"),
                          with(with(entry, "_id", "hist-3"), "terminalData", with(terminal, "name", "Back Till"))})));
    ASSERT_EQ(read.terminalHistories.size(), 3);
    const TerminalHistory &first = read.terminalHistories[0];
    const TerminalHistory &second = read.terminalHistories[1];
    const TerminalHistory &third = read.terminalHistories[2];
    ASSERT_TRUE(first.terminalData && second.terminalData && third.terminalData && second.staffData);
    // Comparing addresses shows that both entries point at one object; equal values alone would
    // not prove the sharing.
    EXPECT_EQ(&*first.terminalData, &*second.terminalData);
    EXPECT_EQ(*first.terminalData, TerminalModel::fromJson(terminal));
    EXPECT_EQ(first.terminalData->name, "Front Till");
    // The third terminal differs in its name but keeps the same _id. Sharing by _id alone would
    // show "Front Till" here, so the whole content has to decide.
    EXPECT_EQ(third.terminalData->name, "Back Till");
    EXPECT_EQ(*second.staffData, StaffModel::fromEmbeddedJson(staff));
    EXPECT_EQ(read.terminalHistories[0], TerminalHistory::fromJson(entry)) << "as the entry read alone";

    // A record the same but for a number's kind, or missing a key, fails where it stands.
    struct Case
    {
        // The entry with the bad record, placed once after and once before the good one.
        json second;
        std::string failsOn;
    };
    // In JSON equality an integer equals a floating-point number of the same value. A plain
    // comparison with the record already read would therefore accept the first case, although read
    // alone it fails. The other cases differ outright.
    const std::vector<Case> cases = {
        {with(entry, "terminalData", with(terminal, "createdOn", 1690000000000.0)),
         "terminalHistories[1].terminalData.createdOn"},
        {with(entry, "terminalData", without(terminal, "_id")), "terminalHistories[1].terminalData._id"},
        {with(entry, "staffData", with(staff, "blocked", 0)), "terminalHistories[1].staffData.blocked"},
        {with(entry, "terminalData", "term-1"), "terminalHistories[1].terminalData"},
    };
    // Both orders matter: after the good entry, a bad record must not borrow its result, and
    // before it, the failure must not depend on anything read earlier. For the second order the
    // expected path has its index replaced, so terminalHistories[1].staffData.blocked becomes
    // terminalHistories[0].staffData.blocked.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.failsOn);
        EXPECT_EQ(failedKey([&] {
                      return TerminalHistoriesModel::fromJson(page(json::array({entry, c.second})));
                  }),
                  QString::fromStdString(c.failsOn));
        // First in the page, before the good one, it fails at its own place.
        EXPECT_EQ(failedKey([&] {
                      return TerminalHistoriesModel::fromJson(page(json::array({c.second, entry})));
                  }),
                  QString::fromStdString("terminalHistories[0]" +
                                         c.failsOn.substr(std::string("terminalHistories[1]").size())));
    }
}

// The till history and the batch timeline hold their populated records in the one SharedRecord.
TEST(SharedRecord, HoldsItsOwnRecordOrOneInsideAnotherAndComparesByValue)
{
    TerminalModel front;
    front.id = QStringLiteral("terminal-1");
    front.name = QStringLiteral("Front till");
    // Built from a value, the record has storage of its own, apart from front.
    const SharedRecord<TerminalModel> own(front);
    EXPECT_EQ(own->name, QStringLiteral("Front till"));

    auto tillHistory = std::make_shared<const ProductBatchTimeLineHistoryModel>();
    auto owner = std::make_shared<const std::optional<TerminalModel>>(front);
    // Builds a record that points at the terminal within owner and shares ownership of the whole
    // owner, so nothing is copied.
    const SharedRecord<TerminalModel> inside = SharedRecord<TerminalModel>::inside(owner, *owner);
    EXPECT_EQ(&*inside, &**owner);
    // Gives up the test's own reference. The terminal now lives on through inside alone, and the
    // next line would read freed memory if inside held a bare pointer.
    owner.reset();
    EXPECT_EQ(inside->name, QStringLiteral("Front till")); // kept alive by the record that points into it
    // The two records sit in different storage, so this equality can come only from comparing
    // their contents.
    EXPECT_EQ(inside, own);

    // An owner is given, but the optional is empty, so the result must be empty too. The owner
    // here is of an unrelated type, which shows that the owner need not be the record's direct
    // container.
    const SharedRecord<TerminalModel> none =
        SharedRecord<TerminalModel>::inside(tillHistory, std::optional<TerminalModel>());
    EXPECT_FALSE(none.has_value());
    // Reading an empty record through value() throws, as std::optional does.
    EXPECT_THROW(none.value(), std::bad_optional_access);
    EXPECT_NE(none, own);
    EXPECT_EQ(none, SharedRecord<TerminalModel>());
}

TEST(StaffSalesStatusModel, ReadsAndWritesTheFigures)
{
    const StaffSalesStatusModel s =
        StaffSalesStatusModel::fromJson(json{{"_id", "staff-1"}, {"totalPrice", 12.5}, {"count", 3}});
    EXPECT_EQ(s.totalPrice, 12.5);
    EXPECT_EQ(s.count, 3);
    // The writer keeps this key order, and count stays an integer while totalPrice is a
    // floating-point number.
    EXPECT_EQ(s.toJson().dump(), R"({"_id":"staff-1","totalPrice":12.5,"count":3})");
    EXPECT_EQ(StaffSalesStatusModel::fromJson(s.toJson()), s);
    EXPECT_EQ(StaffSalesStatusModel::fromJson(json{{"_id", "s"}, {"totalPrice", "7.25"}, {"count", 0}}).totalPrice,
              7.25);

    const json good{{"_id", "staff-1"}, {"totalPrice", 12.5}, {"count", 3}};
    EXPECT_EQ(failedKey([&] { return StaffSalesStatusModel::fromJson(without(good, "_id")); }), "_id");
    EXPECT_EQ(failedKey([&] { return StaffSalesStatusModel::fromJson(without(good, "count")); }), "count");
    // A fractional count is refused and not cut to 3.
    EXPECT_EQ(failedKey([&] { return StaffSalesStatusModel::fromJson(with(good, "count", 3.5)); }), "count");
    EXPECT_EQ(failedKey([&] { return StaffSalesStatusModel::fromJson(with(good, "totalPrice", "many")); }),
              "totalPrice");
    // totalPrice has no default, unlike the amounts in a till history entry, which fall back to
    // zero when missing.
    EXPECT_EQ(failedKey([&] { return StaffSalesStatusModel::fromJson(without(good, "totalPrice")); }), "totalPrice");
}
