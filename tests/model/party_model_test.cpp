/*
 * Checks how customer, supplier, bank account and looked-up address records are read from JSON and
 * written back. The tests start from a valid fixture record, change or remove a key with with() or
 * without(), and pass the result to a model's fromJson. Where the read should fail, failedKey runs
 * it in a lambda and gives the path of the offending key, which is compared with the expected one.
 * Tables of cases mark an absent key with a discarded JSON value, because null is an input in its
 * own right. Party records, bank details and pages are also written with toJson to check the sent
 * form.
 */
#include "model/bank_account.h"
#include "model/customer.h"
#include "model/json_read.h"
#include "model/postal_code_address.h"
#include "model/store.h"
#include "model/supplier.h"
#include "model_fixture.h"

#include <gtest/gtest.h>

using namespace pos;
using namespace pos::test;
using json = Json;

namespace {

// Returned by value, so a test can alter its record without affecting the one the next call gives.
json customer()
{
    return loadModelJson("customer.json");
}

json supplier()
{
    return loadModelJson("supplier.json");
}

// Sets the id and leaves the rest at its defaults; the wallet tests need no more, since balances
// are looked up by store id.
StoreModel storeWithId(const QString &id)
{
    StoreModel store;
    store.id = id;
    return store;
}

} // namespace

// The read is lenient about text and strict about type: an unknown word such as "GOLD" falls back
// to BASIC, while a number or a boolean fails.
TEST(CustomerModel, AccountTypeIsBasicUnlessItSaysPremium)
{
    struct Case
    {
        json value;                               // discarded: the key is absent
        std::optional<CustomerAccountType> reads; // none: the read fails
    };
    // Null and an absent key give the same result but take separate rows, since they reach the
    // reader differently. Three spellings of premium show that case does not matter.
    const std::vector<Case> cases = {
        {json(json::value_t::discarded), CustomerAccountType::BASIC},
        {nullptr, CustomerAccountType::BASIC},
        {"BASIC", CustomerAccountType::BASIC},
        {"basic", CustomerAccountType::BASIC},
        {"PREMIUM", CustomerAccountType::PREMIUM},
        {"premium", CustomerAccountType::PREMIUM},
        {"Premium", CustomerAccountType::PREMIUM},
        {"GOLD", CustomerAccountType::BASIC},
        {"", CustomerAccountType::BASIC},
        {1, std::nullopt},
        {true, std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.value.is_discarded() ? std::string("absent") : c.value.dump());
        // The discarded marker is turned into a record without the key; it is not itself put into
        // the input.
        const json input =
            c.value.is_discarded() ? without(customer(), "accountType") : with(customer(), "accountType", c.value);
        if (!c.reads) {
            EXPECT_EQ(failedKey([&] { return CustomerModel::fromJson(input); }), "accountType");
            // No model exists after a failed read, and the checks below dereference reads, which
            // is empty in these rows.
            continue;
        }
        const CustomerModel read = CustomerModel::fromJson(input);
        EXPECT_EQ(read.accountType, *c.reads);
        // The written word is upper case whatever came in, so "premium" goes out as "PREMIUM" and
        // "GOLD" as "BASIC".
        EXPECT_EQ(read.toJson()["accountType"], *c.reads == CustomerAccountType::BASIC ? "BASIC" : "PREMIUM");
    }
    // A customer built in memory starts with the same type as one read without the key.
    EXPECT_EQ(CustomerModel{}.accountType, CustomerAccountType::BASIC);
}

TEST(CustomerModel, PartyTextsAreHeldUpperCasedAndSentLowerCased)
{
    const CustomerModel c = CustomerModel::fromJson(customer());
    EXPECT_EQ(c.firstName, "ALICE");
    EXPECT_EQ(c.lastName, "SMITH");
    EXPECT_EQ(c.email, "ALICE@EXAMPLE.COM");
    EXPECT_EQ(c.address, "1 HIGH STREET");
    EXPECT_EQ(c.addressLineTwo, "FLAT 2");
    EXPECT_EQ(c.townOrCity, "SPRINGFIELD");
    EXPECT_EQ(c.postalCode, "AB1 2CD");
    EXPECT_EQ(c.company, "ACME LTD");
    EXPECT_EQ(c.phone, "07700900456");
    const json written = c.toJson();
    EXPECT_EQ(written["email"], "alice@example.com");
    EXPECT_EQ(written["postalCode"], "ab1 2cd");
    EXPECT_EQ(written["company"], "acme ltd");
    EXPECT_EQ(written["lastName"], "smith");

    // Without firstName, the one-field name stands in exactly as sent; with neither both are empty.
    json noFirst = with(without(customer(), "firstName"), "name", "bob jones");
    // The two fields differ in case although both come from the same key: name is upper-cased on
    // reading, while firstName takes the raw text.
    const CustomerModel named = CustomerModel::fromJson(noFirst);
    EXPECT_EQ(named.name, "BOB JONES");
    EXPECT_EQ(named.firstName, "bob jones");
    const CustomerModel unnamed = CustomerModel::fromJson(without(without(customer(), "firstName"), "name"));
    EXPECT_EQ(unnamed.name, "");
    EXPECT_EQ(unnamed.firstName, "");

    // Missing optional texts read and write as the empty text.
    const CustomerModel bare = CustomerModel::fromJson(without(without(customer(), "company"), "townOrCity"));
    EXPECT_EQ(bare.company, "");
    EXPECT_EQ(bare.toJson()["company"], "");

    // Suppliers follow the same case rule, with a single required name in place of the first and
    // last names.
    const SupplierModel s = SupplierModel::fromJson(supplier());
    EXPECT_EQ(s.name, "PARTS WHOLESALE");
    EXPECT_EQ(s.email, "SALES@PARTS.EXAMPLE");
    EXPECT_EQ(s.address, "UNIT 4, TRADE PARK");
    EXPECT_EQ(s.toJson()["name"], "parts wholesale");
    EXPECT_EQ(s.toJson()["postalCode"], "ls1 1aa");
    EXPECT_EQ(s.addressLineTwo, "");
}

// One key is spoilt at a time in an otherwise valid record, so the reported key can be traced to
// that change. Cases that share a key, such as email absent and email as a number, cover separate
// ways to fail.
TEST(CustomerModel, ReadFailsOnMissingOrMalformedKeys)
{
    struct Case
    {
        const char *key;
        json value; // discarded: the key is absent
    };
    // Wallet as "three" fails because the text is not a number; numeric text is accepted, as the
    // wallet test shows with "4.75". A plain text for bankAccount or addressLookupData fails
    // because those keys need an object.
    const std::vector<Case> cases = {
        {"deleted", json(json::value_t::discarded)},
        {"_id", json(json::value_t::discarded)},
        {"email", json(json::value_t::discarded)},
        {"email", 5},
        {"firstName", 5},
        {"name", 5},
        {"phone", json(json::value_t::discarded)},
        {"address", nullptr},
        {"postalCode", json(json::value_t::discarded)},
        {"store", json(json::value_t::discarded)},
        {"serverId", json(json::value_t::discarded)},
        {"createdOn", "2023"},
        {"wallet", "three"},
        {"wallet", true},
        {"storeWallet", json::array()},
        {"rewardPoints", "40"},
        {"supportingDocuments", json::array({1})},
        {"addressLookupData", "AB1 2CD"},
        {"bankAccount", "12345678"},
        {"blacklisted", "no"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.key) + " " + (c.value.is_discarded() ? "absent" : c.value.dump()));
        const json input = c.value.is_discarded() ? without(customer(), c.key) : with(customer(), c.key, c.value);
        const QString key = failedKey([&] { return CustomerModel::fromJson(input); });
        // A bad list element is reported with its index, so supportingDocuments holding a 1 may
        // fail as "supportingDocuments[0]". The bracket is part of the prefix on purpose: without
        // it a failure on "storeWallet" would pass for the "store" row.
        EXPECT_TRUE(key == QLatin1String(c.key) || key.startsWith(QLatin1String(c.key) + QLatin1Char('[')))
            << key.toStdString();
    }
    // A supplier must have a name, whereas a customer without one reads with an empty name.
    EXPECT_EQ(failedKey([] { return SupplierModel::fromJson(without(supplier(), "name")); }), "name");
    EXPECT_EQ(failedKey([] { return SupplierModel::fromJson(with(supplier(), "archive", "yes")); }), "archive");
}

// A party has a general wallet and, in storeWallet, amounts keyed by store id. The balance for a
// store is its own entry if there is one, otherwise the general wallet.
TEST(CustomerModel, WalletReadsAndBalancesPerStore)
{
    EXPECT_EQ(CustomerModel::fromJson(without(customer(), "wallet")).wallet, 0.0);
    EXPECT_EQ(CustomerModel::fromJson(with(customer(), "wallet", "4.75")).wallet, 4.75);
    // A missing storeWallet reads as an empty object, not as none; the two states are told apart
    // further down.
    EXPECT_EQ(CustomerModel::fromJson(without(customer(), "storeWallet")).storeWallet, JsonValue::emptyObject());
    EXPECT_EQ(CustomerModel::fromJson(without(customer(), "rewardPoints")).rewardPoints, Number(0));

    struct Case
    {
        json storeWallet; // discarded: none (a record built in memory)
        const char *store;
        std::optional<double> balance; // none: the operation fails
    };
    // The general wallet is 3 in these rows, so a 3.0 shows the fallback: store-B has no entry and
    // gets 3.0. A null or zero entry still counts as an entry and gives 0.0. Text is converted, so
    // "8.25" works and "lots" fails.
    const std::vector<Case> cases = {
        {json{{"store-A", 12.5}}, "store-A", 12.5},
        {json{{"store-A", 12.5}}, "store-B", 3.0},
        {json{{"store-A", nullptr}}, "store-A", 0.0},
        {json{{"store-A", 0}}, "store-A", 0.0},
        {json{{"store-A", "8.25"}}, "store-A", 8.25},
        {json{{"store-A", "lots"}}, "store-A", std::nullopt},
        {json::object(), "store-A", 3.0},
        {json(json::value_t::discarded), "store-A", 3.0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE((c.storeWallet.is_discarded() ? std::string("none") : c.storeWallet.dump()) + " in " + c.store);
        CustomerModel cust = CustomerModel::fromJson(with(customer(), "wallet", 3));
        SupplierModel supp = SupplierModel::fromJson(with(supplier(), "wallet", 3));
        if (c.storeWallet.is_discarded()) {
            // Reading a record without the key would give an empty object, so the none state has
            // to be made by clearing the field.
            cust.storeWallet.reset();
            supp.storeWallet.reset();
        } else {
            // Assigned straight to the field, past fromJson, so that the bad text "lots" is met
            // when the balance is asked for.
            cust.storeWallet = JsonValue(c.storeWallet);
            supp.storeWallet = JsonValue(c.storeWallet);
        }
        const StoreModel store = storeWithId(QString::fromLatin1(c.store));
        if (!c.balance) {
            // The path includes the store id, which tells which entry could not be read. The
            // customer method and the static supplier one must report the same path.
            EXPECT_EQ(failedKey([&] { return cust.getWalletBalance(store); }), "storeWallet.store-A");
            EXPECT_EQ(failedKey([&] { return SupplierModel::getWalletBalance(store, supp); }), "storeWallet.store-A");
            continue;
        }
        EXPECT_EQ(cust.getWalletBalance(store), *c.balance);
        EXPECT_EQ(SupplierModel::getWalletBalance(store, supp), *c.balance);
    }
}

// Digits are regrouped in pairs from the left and none are dropped, even when the count is not
// six: "1234567" becomes "12-34-56-7".
TEST(BankAccountModel, SortCodesAreDigitPairsKeepingEveryDigit)
{
    struct Case
    {
        json sortCode; // discarded: absent
        const char *reads;
    };
    // Hyphens already present do not count as digits and may sit in the wrong place: "12-345" is
    // regrouped to "12-34-5".
    const std::vector<Case> cases = {
        {"123456", "12-34-56"},
        {"", ""},
        {nullptr, ""},
        {json(json::value_t::discarded), ""},
        {"12345", "12-34-5"},
        {"1234567", "12-34-56-7"},
        {"1", "1"},
        {"12", "12"},
        {"12-34-56", "12-34-56"},
        {"12-345", "12-34-5"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.sortCode.is_discarded() ? std::string("absent") : c.sortCode.dump());
        const json input = c.sortCode.is_discarded() ? json::object() : json{{"sortCode", c.sortCode}};
        const BankAccountModel bank = BankAccountModel::fromJson(input);
        EXPECT_EQ(bank.sortCode, c.reads);
        // What is written reads back unchanged.
        EXPECT_EQ(BankAccountModel::fromJson(bank.toJson()), bank);
    }
    // A JSON number is refused, not formatted; as a number, a code that starts with zero would
    // lose that digit.
    EXPECT_EQ(failedKey([] { return BankAccountModel::fromJson(json{{"sortCode", 123456}}); }), "sortCode");
    // Comparing the dumped text also fixes the key order and shows the one exception among the
    // unset fields: sortCode is written as empty text, the others as null.
    EXPECT_EQ(BankAccountModel::fromJson(json::object()).toJson().dump(),
              R"({"accountNumber":null,"nameOnCard":null,"sortCode":"","accountHolderName":null,"bankName":null,)"
              R"("branchName":null,"IFSCCode":null})");
}

// The same address reader is used with two policies. Inside a party record a malformed address
// object is dropped and the record still reads; in a lookup reply the same fault fails the whole
// read.
TEST(PostalCodeAddress, MalformedLookupAddressIsDroppedButLookupRepliesAreStrict)
{
    const json address = customer()["addressLookupData"];
    // Shows that the unaltered address does read, so the empty results below come from the changed
    // key.
    ASSERT_TRUE(CustomerModel::fromJson(customer()).addressLookupData);
    // Dropping applies to an object with bad or missing fields. A value that is not an object,
    // such as the text "AB1 2CD", fails the customer read instead, as the table of malformed keys
    // shows.
    EXPECT_FALSE(CustomerModel::fromJson(with(customer(), "addressLookupData", without(address, "residential")))
                     .addressLookupData);
    EXPECT_FALSE(SupplierModel::fromJson(with(supplier(), "addressLookupData", with(address, "latitude", "51.5")))
                     .addressLookupData);
    EXPECT_FALSE(CustomerModel::fromJson(with(customer(), "addressLookupData", nullptr)).addressLookupData);
    EXPECT_FALSE(generatePostalCodeAddressModel(std::nullopt));

    const json reply{{"data", address}, {"_id", "lk-1"}, {"deleted", false}, {"blocked", false}, {"query", "AB1"}};
    EXPECT_EQ(PostalCodeLookUpModel::fromJson(reply).data, PostalCodeAddressModel::fromJson(address));
    // Compares the whole object, so a key lost, added or changed on the way through would show.
    EXPECT_EQ(PostalCodeAddressModel::fromJson(address).toJson(), address);
    struct Case
    {
        json input;
        const char *failsOn;
    };
    // Paths are built from the outside in: in ["a", 2] the first element is valid and the second
    // is not, which gives "data.formatted_address[1]".
    const std::vector<Case> cases = {
        {without(reply, "data"), "data"},
        {with(reply, "data", without(address, "county")), "data.county"},
        {with(reply, "data", with(address, "residential", "yes")), "data.residential"},
        {with(reply, "data", with(address, "formatted_address", json::array({"a", 2}))), "data.formatted_address[1]"},
        {without(reply, "_id"), "_id"},
        {without(reply, "blocked"), "blocked"},
        {with(reply, "updated", "today"), "updated"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.failsOn);
        EXPECT_EQ(failedKey([&] { return PostalCodeLookUpModel::fromJson(c.input); }), c.failsOn);
    }

    EXPECT_TRUE(
        PostalCodeAutoCompleteSuggestionsModel::fromJson(json{{"suggestions", json::array()}}).suggestions.isEmpty());
    const json suggestion{{"address", "1 High Street, Springfield"}, {"url", "/get/abc"}, {"id", "abc"}};
    const auto suggestions =
        PostalCodeAutoCompleteSuggestionsModel::fromJson(json{{"suggestions", json::array({suggestion})}});
    // Stops the test here if the list is empty, since the next line indexes into it.
    ASSERT_EQ(suggestions.suggestions.size(), 1);
    EXPECT_EQ(suggestions.suggestions[0].id, "abc");
    EXPECT_EQ(failedKey([&] {
                  return PostalCodeAutoCompleteSuggestionsModel::fromJson(
                      json{{"suggestions", json::array({without(suggestion, "url")})}});
              }),
              "suggestions[0].url");
}

// Null entries in a page's list are skipped, so the size of the list can be smaller than the
// number of entries sent. The null comes last in one page and first in the other, to show that its
// position does not matter.
TEST(PartyPages, CustomersAndSuppliersTravelUnderTheirKeysAndSkipNulls)
{
    const CustomersModel customers = CustomersModel::fromJson(
        json{{"itemsPerPage", 20}, {"page", 1}, {"customers", json::array({customer(), nullptr})}});
    ASSERT_EQ(customers.customers.size(), 1);
    EXPECT_TRUE(customers.toJson().contains("customers"));
    // The page written back has no null entry and must still equal the model it came from,
    // including the paging figures.
    EXPECT_EQ(CustomersModel::fromJson(customers.toJson()), customers);

    const SuppliersModel suppliers = SuppliersModel::fromJson(
        json{{"itemsPerPage", 20}, {"page", 3}, {"suppliers", json::array({nullptr, supplier()})}});
    ASSERT_EQ(suppliers.suppliers.size(), 1);
    EXPECT_TRUE(suppliers.toJson().contains("suppliers"));
    EXPECT_EQ(SuppliersModel::fromJson(suppliers.toJson()), suppliers);

    // Skipping covers null entries alone: a customer object that lacks a required key fails the
    // whole page, and the path gives its index.
    EXPECT_EQ(failedKey([] {
                  return CustomersModel::fromJson(json{
                      {"itemsPerPage", 20}, {"page", 1}, {"customers", json::array({without(customer(), "phone")})}});
              }),
              "customers[0].phone");
    // Paging figures have to be JSON numbers; the text "1" is refused although a wallet would
    // accept numeric text.
    EXPECT_EQ(
        failedKey([] {
            return SuppliersModel::fromJson(json{{"itemsPerPage", 20}, {"page", "1"}, {"suppliers", json::array()}});
        }),
        "page");
}
