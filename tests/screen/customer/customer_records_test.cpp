// What the customer forms send, from what they hold: the new and the changed records, the keys a
// change keeps from the record read again, the account type and bank switch a stored customer opens with.

#include "screen/customer/customer_records.h"

#include "model/json.h"
#include "model/model_fixture.h"

#include <QDate>
#include <QDateTime>

#include <gtest/gtest.h>

namespace pos::test {
namespace {

// A form filled in completely, in the shape a user types it: capitals in names and e-mail, the
// date as day/month/year, the sort code with dashes. The tests compare these with the stored
// shapes, so the capitals and dashes matter.
CustomerFormValues fullAccessValues()
{
    CustomerFormValues values;
    values.accountType = CustomerAccountType::PREMIUM;
    values.firstName = QStringLiteral("Alice");
    values.lastName = QStringLiteral("Smith");
    values.phone = QStringLiteral("+447700900456");
    values.email = QStringLiteral("Alice@Example.com");
    values.dateOfBirth = QStringLiteral("05/11/1990");
    values.address = QStringLiteral("1 High Street");
    values.addressLineTwo = QStringLiteral("Flat 2");
    values.townOrCity = QStringLiteral("Leeds");
    values.postalCode = QStringLiteral("LS1 1AA");
    values.company = QStringLiteral("Acme Ltd");
    values.taxRegistrationNumber = QStringLiteral("GB123");
    values.accountNumber = QStringLiteral("12345678");
    values.nameOnCard = QStringLiteral("A Smith");
    values.sortCode = QStringLiteral("12-34-56");
    return values;
}

// Builds the record twice from the same values, once as Full Access and once as Limited Access,
// and compares the JSON that would be sent.
TEST(CustomerRecordsTest, ANewCustomerUnderEitherAccountType)
{
    const qint64 now = 1704467220000;
    // The time is passed in, so the stamps can be compared exactly.
    const Json full = buildNewCustomer(fullAccessValues(), QStringLiteral("s1"), QStringLiteral("https://x/id.png"),
                                       {QStringLiteral("https://x/d1.png")}, now)
                          .toJson();
    // The listed name is sent empty, and the first and last names carry the text. Names, town,
    // post code and e-mail go out in lower case, but the tax number further down keeps its
    // capitals.
    EXPECT_EQ(full["name"], "");
    EXPECT_EQ(full["firstName"], "alice");
    EXPECT_EQ(full["email"], "alice@example.com");
    EXPECT_EQ(full["phone"], "+447700900456");
    // "05/11/1990" is read day first, as 5 November. Read month first it would be 11 May. The
    // value is the start of that day in local time.
    EXPECT_EQ(full["dateOfBirth"], QDate(1990, 11, 5).startOfDay().toMSecsSinceEpoch());
    EXPECT_EQ(full["townOrCity"], "leeds");
    EXPECT_EQ(full["postalCode"], "ls1 1aa");
    EXPECT_EQ(full["taxRegistrationNumber"], "GB123");
    EXPECT_EQ(full["image"], "https://x/id.png");
    EXPECT_EQ(full["supportingDocuments"], Json::array({"https://x/d1.png"}));
    EXPECT_EQ(full["wallet"], 0);
    EXPECT_EQ(full["rewardPoints"], 0);
    EXPECT_EQ(full["store"], "s1");
    EXPECT_EQ(full["blacklisted"], false);
    EXPECT_EQ(full["serverId"], "");
    // A new record carries the same moment in its three stamps.
    for (const char *key : {"serverTimestamp", "createdOn", "updatedOn"})
        EXPECT_EQ(full[key], now) << key;
    // The dashes typed in the form are taken out for storage: "12-34-56" becomes "123456".
    EXPECT_EQ(full["bankAccount"]["sortCode"], "123456");
    EXPECT_EQ(full["bankAccount"]["accountNumber"], "12345678");
    // The form has no field for the bank's name, so a new account sends null for it. A changed
    // customer keeps the one on record.
    EXPECT_TRUE(full["bankAccount"]["bankName"].is_null());
    EXPECT_EQ(full["accountType"], "PREMIUM");

    // Limited Access after Full Access values: none of them goes, but for the company and VAT number; no photo ID
    // is none, not the store's picture.
    CustomerFormValues limited = fullAccessValues();
    limited.accountType = CustomerAccountType::BASIC;
    // Clearing the values is the work of forAccountType(), which runs before the builder and
    // returns the values to use. The builder is given its result, not the form's raw values.
    const Json basic = buildNewCustomer(limited.forAccountType(), QStringLiteral("s1"), std::nullopt, {}, now).toJson();
    // A cleared birth date is null, while cleared address and bank fields are empty strings. The
    // two are not interchangeable in the record.
    EXPECT_TRUE(basic["dateOfBirth"].is_null());
    for (const char *key : {"address", "addressLineTwo", "townOrCity", "postalCode"})
        EXPECT_EQ(basic[key], "") << key;
    EXPECT_EQ(basic["bankAccount"]["accountNumber"], "");
    EXPECT_EQ(basic["bankAccount"]["nameOnCard"], "");
    EXPECT_EQ(basic["bankAccount"]["sortCode"], "");
    EXPECT_EQ(basic["company"], "acme ltd");
    EXPECT_EQ(basic["taxRegistrationNumber"], "GB123");
    EXPECT_TRUE(basic["image"].is_null());
    EXPECT_EQ(basic["supportingDocuments"], Json::array());
    EXPECT_EQ(basic["accountType"], "BASIC");
}

// A change is built from two sources: the form's values win for what the form shows, and the
// record read again supplies the rest, so a balance changed elsewhere in the meantime is not
// overwritten.
TEST(CustomerRecordsTest, AChangeKeepsWhatTheFormDoesNotShowFromTheFreshRecord)
{
    // The values differ from a new customer's defaults (wallet 0, not blacklisted, no server id),
    // so a field that falls back to its default is noticed. The two old stamps differ by one
    // millisecond to tell them apart.
    CustomerModel fresh;
    fresh.id = QStringLiteral("c1");
    fresh.name = QStringLiteral("ALICE SMITH");
    fresh.wallet = 42.5;
    fresh.storeWallet = JsonValue(Json{{"s1", 12.5}});
    fresh.rewardPoints = Number(qint64(310));
    fresh.blacklisted = true;
    fresh.deleted = false;
    fresh.synced = true;
    fresh.createdOn = 1600000000000;
    fresh.serverTimestamp = 1600000000001;
    fresh.serverId = QStringLiteral("srv-c1");
    fresh.createdBy = QStringLiteral("owner");
    // The account on record has a bank name, which the form lacks, and a sort code, which the form
    // replaces. The result must mix the two: "Bank" from the record, "123456" from the form.
    BankAccountModel account;
    account.bankName = QStringLiteral("Bank");
    account.sortCode = QStringLiteral("99-99-99");
    fresh.bankAccount = account;
    const qint64 now = 1704467220000;
    const CustomerModel changed = buildEditedCustomer(fullAccessValues(), fresh, QStringLiteral("s1"),
                                                      QStringLiteral("https://x/id.png"), {}, now);
    const Json body = changed.toJson();
    EXPECT_EQ(body["_id"], "c1");
    // The name goes empty, as on a new customer, whatever the record listed.
    EXPECT_EQ(body["name"], "");
    EXPECT_EQ(body["wallet"], 42.5);
    EXPECT_EQ(body["storeWallet"], Json({{"s1", 12.5}}));
    EXPECT_EQ(body["rewardPoints"], 310);
    EXPECT_EQ(body["blacklisted"], true);
    EXPECT_EQ(body["synced"], true);
    EXPECT_EQ(body["createdOn"], 1600000000000);
    EXPECT_EQ(body["serverTimestamp"], 1600000000001);
    EXPECT_EQ(body["serverId"], "srv-c1");
    EXPECT_EQ(body["createdBy"], "owner");
    // Of the stamps only this one moves to the present; createdOn and serverTimestamp stay as they
    // were read.
    EXPECT_EQ(body["updatedOn"], now);
    EXPECT_EQ(body["firstName"], "alice");
    EXPECT_EQ(body["bankAccount"]["sortCode"], "123456");
    EXPECT_EQ(body["bankAccount"]["bankName"], "Bank");
}

// Runs a table of stored records through the rules that choose the account type, the bank switch
// and the texts a form opens with. A stored type is taken as it is; without one the type follows
// from the values present.
TEST(CustomerRecordsTest, WhatAStoredCustomerOpensWith)
{
    // The record holds just the keys that differ from the bare base customer below. An empty
    // dateOfBirth means the field is expected to open empty.
    struct Case
    {
        const char *what;
        Json record;
        CustomerAccountType type;
        bool bankSwitch;
        QString dateOfBirth;
    };
    const qint64 born = QDate(1990, 6, 10).startOfDay().toMSecsSinceEpoch();
    // Type and bank switch are decided separately. An account without a name on the card makes an
    // untyped customer PREMIUM and yet leaves the switch off, while a stored BASIC with complete
    // bank details keeps its type and has the switch on.
    const Case cases[] = {
        {"no type, no Full Access values", Json{{"firstName", "a"}}, CustomerAccountType::BASIC, false, {}},
        // Read as Limited Access, it holds Full Access values: opening and saving must not wipe them.
        {"no type, a post code", Json{{"postalCode", "ls1"}}, CustomerAccountType::PREMIUM, false, {}},
        {"no type, a birth date", Json{{"dateOfBirth", born}}, CustomerAccountType::PREMIUM, false, "10/06/1990"},
        {"no type, bank details",
         Json{{"bankAccount", {{"accountNumber", "12345678"}, {"nameOnCard", "A B"}, {"sortCode", "123456"}}}},
         CustomerAccountType::PREMIUM,
         true,
         {}},
        {"no type, empty name on card",
         Json{{"bankAccount", {{"accountNumber", "12345678"}, {"nameOnCard", ""}, {"sortCode", "123456"}}}},
         CustomerAccountType::PREMIUM,
         false,
         {}},
        // A stored BASIC is the record's own choice, whatever values it still holds.
        {"basic with bank details",
         Json{{"accountType", "BASIC"},
              {"bankAccount", {{"accountNumber", "12345678"}, {"nameOnCard", "A B"}, {"sortCode", "123456"}}}},
         CustomerAccountType::BASIC,
         true,
         {}},
        {"basic with a post code",
         Json{{"accountType", "BASIC"}, {"postalCode", "ls1"}},
         CustomerAccountType::BASIC,
         false,
         {}},
        {"premium without values", Json{{"accountType", "PREMIUM"}}, CustomerAccountType::PREMIUM, false, {}},
    };
    // The stored customer without any Full Access value and without a type.
    Json base = loadModelJson("customer.json");
    // The key is removed rather than emptied, so the type is truly absent and the rule for untyped
    // customers applies. Cases that need a type add the key again.
    base.erase("accountType");
    for (const char *key : {"address", "addressLineTwo", "townOrCity", "postalCode"})
        base[key] = "";
    base["dateOfBirth"] = nullptr;
    base["bankAccount"] = nullptr;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh copy for each case, so that what one case adds does not reach the next. The
        // update replaces whole top-level keys: a bank account object takes the place of the null.
        Json record = base;
        record.update(c.record);
        const CustomerModel customer = CustomerModel::fromJson(record);
        EXPECT_EQ(openingAccountType(customer), c.type);
        EXPECT_EQ(openingBankSwitch(customer), c.bankSwitch);
        const CustomerFormValues fill = CustomerFormValues::of(customer);
        EXPECT_EQ(fill.dateOfBirth, c.dateOfBirth);
        // The way back from storage: "123456" is shown as "12-34-56", the reverse of what the
        // builder does. The cases with an account share one number and sort code, so fixed texts
        // serve them.
        if (customer.bankAccount) {
            EXPECT_EQ(fill.accountNumber, "12345678");
            EXPECT_EQ(fill.sortCode, "12-34-56");
        }
    }
    // A day that does not exist, 31 February, and an empty field both give no date, rather than
    // rolling over into March or falling back to 0, which would be a date in 1970.
    EXPECT_EQ(dateOfBirthMs(QStringLiteral("31/02/1990")), std::nullopt);
    EXPECT_EQ(dateOfBirthMs(QString()), std::nullopt);
}

} // namespace
} // namespace pos::test
