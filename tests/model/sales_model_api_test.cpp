/*
 * Reads a sales bundle through SalesModelAPI::fromJson and pins what comes out, which inputs are
 * refused and under which key path, and what toJson gives back. The tests start from the full
 * posted bundle or from onlyInvoice(), then change a key or two and read the result. Reading and
 * writing are not symmetric: the job, payment methods, totals and product batches are read but not
 * written, so after a write and a second read they hold the values of absent keys.
 */
#include "invoice_fixture.h"
#include "model/json_read.h"
#include "model/sales_model_api.h"

#include <gtest/gtest.h>

using namespace pos;
using namespace pos::test;
using json = Json;

namespace {

// Smallest bundle used here that reads without failing, since the invoice is the one part that
// must be present. Each call builds a new value, so a test can alter its copy freely.
json onlyInvoice()
{
    return json{{"invoice", minimalInvoiceJson()}};
}

} // namespace

// Most parts are compared with the same fixture read by the part's own model, so this test checks
// that the bundle hands the right key to the right reader; field-level reading is left to those
// models.
TEST(SalesModelAPI, PostedBundleFixtureReadsEveryPart)
{
    const SalesModelAPI b = SalesModelAPI::fromJson(bundleJson());
    // An ASSERT, because the lines below dereference these optionals and the test must stop here
    // if one is empty.
    ASSERT_TRUE(b.customer && b.supplier && b.terminal && b.staff && b.job);
    EXPECT_EQ(*b.customer, CustomerModel::fromJson(loadModelJson("customer.json")));
    EXPECT_EQ(*b.supplier, SupplierModel::fromJson(loadModelJson("supplier.json")));
    EXPECT_EQ(*b.terminal, TerminalModel::fromJson(loadModelJson("terminal.json")));
    EXPECT_EQ(b.staff->id, "staff-1");
    EXPECT_EQ(b.staff->password, "1234");
    EXPECT_EQ(*b.job, JobModel::fromJson(loadModelJson("job.json")));

    EXPECT_EQ(b.invoice.id, "inv-1");
    EXPECT_EQ(b.invoice.number, 1042);
    ASSERT_EQ(b.invoice.sales.size(), 1);
    EXPECT_EQ(b.invoice.sales[0].id, "sale-1");
    EXPECT_FALSE(b.invoiceReturn);

    ASSERT_EQ(b.sales.size(), 1);
    EXPECT_EQ(b.sales[0].batchId, "42");
    ASSERT_TRUE(b.sales[0].invoiceData);
    EXPECT_EQ(b.sales[0].invoiceData->number, 1042);
    ASSERT_EQ(b.salesReturn.size(), 1);
    EXPECT_TRUE(b.salesReturn[0].exchangeItem);
    EXPECT_EQ(b.salesReturn[0].invoiceReturn, "ret-1");
    ASSERT_EQ(b.purchases.size(), 1);
    EXPECT_EQ(b.purchases[0].productUnitType, ProductUnitType::kilogram);
    EXPECT_TRUE(b.purchaseReturn.isEmpty());

    ASSERT_TRUE(b.paymentMethods);
    // Comparing the dumped text pins more than the values: Cash stays ahead of Card, 20 stays an
    // integer and 5.5 a real.
    EXPECT_EQ(b.paymentMethods->get().dump(), R"({"Cash":20,"Card":5.5})");
    // The two payments add up to this figure (20 + 5.5 = 25.5), but it is read from its own key,
    // not summed: the payment test below gets 25.5 with no payment methods at all.
    EXPECT_EQ(b.totalPaid, 25.5);
    EXPECT_EQ(b.totalBalance, -4.5);
    ASSERT_EQ(b.productBatches.size(), 1);
    EXPECT_EQ(b.productBatches[0].id, "batch-1");
}

// Pins the defaults for absent keys: empty optionals for the parties, job and return, empty lists,
// and 0 for the totals.
TEST(SalesModelAPI, BundleHoldingOnlyTheInvoice)
{
    const SalesModelAPI b = SalesModelAPI::fromJson(onlyInvoice());
    EXPECT_FALSE(b.customer || b.supplier || b.terminal || b.staff || b.job || b.invoiceReturn);
    EXPECT_EQ(b.invoice.id, "inv-min");
    EXPECT_TRUE(b.sales.isEmpty() && b.salesReturn.isEmpty() && b.purchases.isEmpty() && b.purchaseReturn.isEmpty());
    // An absent key gives an empty object, which differs from null, where the optional itself
    // stays empty.
    EXPECT_EQ(b.paymentMethods, JsonValue::emptyObject());
    EXPECT_EQ(b.totalPaid, 0.0);
    EXPECT_EQ(b.totalBalance, 0.0);
    EXPECT_TRUE(b.productBatches.isEmpty());
    // A party given as null must read the same as one left out.
    EXPECT_EQ(b, SalesModelAPI::fromJson(with(onlyInvoice(), "customer", nullptr)));
}

TEST(SalesModelAPI, ASoldLineWithoutItsBatchNumberReadsAsHavingNone)
{
    json bundle = bundleJson();
    // The two lines lack their batch number in different ways, erased here and null in the
    // invoice's own line below; both must read as an empty string without failing the bundle.
    bundle["sales"][0].erase("batchId");
    bundle["invoice"]["sales"][0]["batchId"] = nullptr;
    const SalesModelAPI b = SalesModelAPI::fromJson(bundle);
    ASSERT_EQ(b.sales.size(), 1);
    EXPECT_EQ(b.sales[0].batchId, "");
    ASSERT_EQ(b.invoice.sales.size(), 1);
    EXPECT_EQ(b.invoice.sales[0].batchId, "");
    EXPECT_EQ(b.invoice.number, 1042);
}

// Null is accepted for a party but refused for a list or the invoice, although an absent list
// reads as empty. Failures inside a part carry the full path, with a dot before a nested key and
// an index in brackets for a list entry.
TEST(SalesModelAPI, PartsAndListsByPresenceFailNamingTheKey)
{
    struct Case
    {
        std::string key;
        // A discarded value (kAbsent) stands for leaving the key out, which JSON null cannot
        // express.
        json value;
        std::string failsOn;
    };
    const std::vector<Case> cases = {
        {"invoice", kAbsent, "invoice"},
        {"invoice", nullptr, "invoice"},
        {"invoice", "inv-1", "invoice"},
        {"invoice", without(minimalInvoiceJson(), "createdOn"), "invoice.createdOn"},
        {"customer", "cust-1", "customer"},
        {"customer", without(loadModelJson("customer.json"), "_id"), "customer._id"},
        {"supplier", json::array(), "supplier"},
        {"terminal", "term-1", "terminal"},
        {"staff", 5, "staff"},
        {"job", "job-1", "job"},
        {"invoiceReturn", without(loadModelJson("invoice_return.json"), "returnNumber"), "invoiceReturn.returnNumber"},
        {"sales", nullptr, "sales"},
        {"sales", json::object(), "sales"},
        {"sales", json::array({nullptr}), "sales[0]"},
        {"salesReturn", nullptr, "salesReturn"},
        {"purchases", json::array({"pur-1"}), "purchases[0]"},
        {"purchaseReturn", nullptr, "purchaseReturn"},
        {"productBatches", nullptr, "productBatches"},
        {"productBatches", json::array({without(loadModelJson("product_batch.json"), "name")}),
         "productBatches[0].name"},
        {"paymentMethods", json::array(), "paymentMethods"},
        {"paymentMethods", "Cash", "paymentMethods"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.key + " " + (c.value.is_discarded() ? std::string("absent") : c.value.dump()));
        // Starting from the invoice-only bundle leaves the altered key as the only possible cause
        // of the failure.
        const json input = withOrWithout(onlyInvoice(), c.key, c.value);
        EXPECT_EQ(failedKey([&] { return SalesModelAPI::fromJson(input); }), QString::fromStdString(c.failsOn));
    }
    // The parties are read before the invoice: the first failure is the one reported.
    EXPECT_EQ(failedKey([] { return SalesModelAPI::fromJson(json{{"customer", 1}}); }), "customer");
    // Staff is put first in the input and is just as wrong, yet customer is reported: the reader's
    // own order decides, not the order of the keys.
    EXPECT_EQ(failedKey([] { return SalesModelAPI::fromJson(json{{"staff", 1}, {"customer", 1}}); }), "customer");
    // With no object there is no key to name, so the failure carries the type's name.
    EXPECT_EQ(failedKey([] { return SalesModelAPI::fromJson(json::array()); }), "SalesModelAPI");
}

TEST(SalesModelAPI, PaymentOfTheOperationByPresence)
{
    EXPECT_FALSE(SalesModelAPI::fromJson(with(onlyInvoice(), "paymentMethods", nullptr)).paymentMethods);
    EXPECT_EQ(SalesModelAPI::fromJson(onlyInvoice()).paymentMethods, JsonValue::emptyObject());
    struct Case
    {
        json value;
        double reads;
    };
    // Totals are read leniently: the text "25.5" becomes 25.5, while "n/a" gives 0 instead of a
    // failure. Negative values are kept.
    for (const Case &c :
         std::vector<Case>{{kAbsent, 0.0}, {nullptr, 0.0}, {"25.5", 25.5}, {"n/a", 0.0}, {25, 25.0}, {-3.25, -3.25}}) {
        SCOPED_TRACE(c.value.is_discarded() ? std::string("absent") : c.value.dump());
        EXPECT_EQ(SalesModelAPI::fromJson(withOrWithout(onlyInvoice(), "totalPaid", c.value)).totalPaid, c.reads);
        EXPECT_EQ(SalesModelAPI::fromJson(withOrWithout(onlyInvoice(), "totalBalance", c.value)).totalBalance, c.reads);
    }
}

TEST(SalesModelAPI, WrittenBundleMatchesGoldenCarriesNoSecretsAndReadsBack)
{
    const SalesModelAPI first = SalesModelAPI::fromJson(bundleJson());
    const json written = first.toJson();
    expectGolden(written, "posted_bundle.golden.json");

    std::vector<std::string> keys;
    for (const auto &item : written.items())
        keys.push_back(item.key());
    // The vector comparison pins the order of the keys as well as the set, so a newly written key
    // fails here. The posted bundle has no return document, hence no invoiceReturn.
    EXPECT_EQ(keys, (std::vector<std::string>{"customer", "supplier", "terminal", "staff", "invoice", "sales",
                                              "salesReturn", "purchases", "purchaseReturn"}));
    // The member and the terminal travel without their PIN-password and till PIN.
    EXPECT_FALSE(written["staff"].contains("password"));
    EXPECT_FALSE(written["terminal"].contains("pin"));
    // Searches the whole text, so the digits are also caught under another key or deeper in a
    // nested record.
    EXPECT_EQ(written.dump().find("4321"), std::string::npos);
    EXPECT_EQ(written["staff"], first.staff->toEmbeddedJson());
    EXPECT_EQ(written["terminal"], first.terminal->toEmbeddedJson());

    const SalesModelAPI second = SalesModelAPI::fromJson(written);
    // Everything written reads back, but for the absent buyback term that was written as null and reads as 0.
    json rewritten = written;
    rewritten["invoice"]["buyBackCommissionPaidTillNow"] = 0.0;
    EXPECT_EQ(second.toJson(), rewritten);
    // Customer and supplier come back whole and can be compared as records; staff and terminal
    // cannot, because their embedded form drops the password and the pin.
    EXPECT_EQ(second.customer, first.customer);
    EXPECT_EQ(second.supplier, first.supplier);
    EXPECT_EQ(second.staff->password, "");
    EXPECT_EQ(second.terminal->pin, "");
    EXPECT_FALSE(second.job);
    EXPECT_EQ(second.paymentMethods, JsonValue::emptyObject());
    EXPECT_EQ(second.totalPaid, 0.0);
    EXPECT_EQ(second.totalBalance, 0.0);
    EXPECT_TRUE(second.productBatches.isEmpty());
    // The first read had one line in the invoice's own sales. The written invoice does not bring
    // it back; sold lines are carried by the bundle's sales list, checked below.
    EXPECT_TRUE(second.invoice.sales.isEmpty());
    EXPECT_FALSE(second.invoice.transaction);
    EXPECT_EQ(second.invoice.number, 1042);
    ASSERT_EQ(second.purchases.size(), 1);
    EXPECT_EQ(second.purchases[0].productUnitType, ProductUnitType::kilogram);
    EXPECT_EQ(second.sales[0].toJson(), first.sales[0].toJson());

    // Absent parties are written as null, empty lists as empty lists.
    const json bare = SalesModelAPI::fromJson(onlyInvoice()).toJson();
    for (const char *party : {"customer", "supplier", "terminal", "staff"})
        EXPECT_TRUE(bare[party].is_null()) << party;
    for (const char *list : {"sales", "salesReturn", "purchases", "purchaseReturn"})
        EXPECT_EQ(bare[list], json::array()) << list;
    // Unlike an absent party, an absent return document leaves no key at all.
    EXPECT_FALSE(bare.contains("invoiceReturn"));
}

TEST(SalesModelAPI, BundleOfAReturnDocumentReadsBackWithIt)
{
    // The posted fixture has no return document, so one is added to the minimal bundle to reach
    // the branch that writes it.
    const SalesModelAPI first =
        SalesModelAPI::fromJson(with(onlyInvoice(), "invoiceReturn", loadModelJson("invoice_return.json")));
    ASSERT_TRUE(first.invoiceReturn);
    const json written = first.toJson();
    ASSERT_TRUE(written.contains("invoiceReturn"));
    EXPECT_EQ(written["invoiceReturn"]["invoice"], "inv-9");
    const SalesModelAPI second = SalesModelAPI::fromJson(written);
    EXPECT_EQ(second.invoiceReturn, first.invoiceReturn);
    EXPECT_EQ(second.toJson()["invoiceReturn"], written["invoiceReturn"]);
}
