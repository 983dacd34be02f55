// The customer, supplier, address-lookup and ledger operations against the loopback backend: the wire form of every
// call of both twin families, the null-versus-empty party ids of blacklist and timeline bodies, the ledger's whole
// range by default and a caller's range when given, and search texts and ids that survive the trip.

#include "util/api/customer_api.h"

#include "model/customer.h"
#include "model/staff.h"
#include "model/store.h"
#include "model/supplier.h"
#include "model/terminal.h"
#include "util/api/endpoint_fixture.h"

#include "model/json.h"

using namespace pos;
using namespace pos::api;
using namespace pos::test;

namespace {

// Customers and suppliers share this one id, which lets familyRows build the same expected paths
// for both families.
const QString kPartyId = QStringLiteral("p/1 #");
// Spelled out by hand so the expected paths do not depend on the encoder being tested.
const QString kEncodedPartyId = QStringLiteral("p%2F1%20%23");
// Held as text because the value is too large for a qint64, the type a caller's own range uses. It
// is the end sent when no range is given.
const QString kWholeRangeEnd = QStringLiteral("99999999999999999999999");

// Only the id matters to the requests: the autocomplete, ledger and address rows expect it as
// their store query value.
StoreModel sampleCustomerStore()
{
    StoreModel store;
    store.id = kStoreId;
    store.name = QStringLiteral("High Street");
    return store;
}

// The id must be kPartyId, since the change row expects that id in the path and the whole
// serialised customer in the body.
CustomerModel sampleCustomer()
{
    CustomerModel customer;
    customer.id = kPartyId;
    customer.name = QStringLiteral("ADA LOVE");
    customer.email = QStringLiteral("ADA@EXAMPLE.ORG");
    customer.store = kStoreId;
    customer.wallet = 12.5;
    return customer;
}

// Uses the same id as the customer sample; with another one, the shared change row would no longer
// match for suppliers.
SupplierModel sampleSupplier()
{
    SupplierModel supplier;
    supplier.id = kPartyId;
    supplier.name = QStringLiteral("PARTS LTD");
    supplier.store = kStoreId;
    return supplier;
}

// The blacklist, timeline and ledger bodies expect the literal staff 1, so this id and those texts
// have to change together. The name is not expected in any of them.
StaffModel sampleCustomerStaff()
{
    StaffModel staff;
    staff.id = QStringLiteral("staff 1");
    staff.name = QStringLiteral("Sam");
    return staff;
}

// The equals sign has no special meaning inside a JSON string, so the bodies expect till=1
// unescaped.
TerminalModel sampleCustomerTerminal()
{
    TerminalModel terminal;
    terminal.id = QStringLiteral("till=1");
    terminal.name = QStringLiteral("Till 1");
    return terminal;
}

// Serves suppliers as well as customers, through familyRows. The check is an EXPECT, so a missing
// id is recorded as a failure while the rows are still built and run. The argument is a copy,
// which leaves the family's stored JSON whole for the change row.
Json customerWithoutId(Json json)
{
    EXPECT_TRUE(json.contains("_id")) << "the writer has no _id, so its removal proves nothing";
    json.erase("_id");
    return json;
}

// The fixed values mirror the arguments that both families' list lambdas pass: page 2, ordered by
// name, ascending. Only the fuzzy flag varies, as the text true or false.
QueryItems listQuery(const QString &disableFuzzy)
{
    return {{"query", kSearch},  {"page", "2"},     {"store", kStoreId},
            {"orderBy", "name"}, {"sortBy", "asc"}, {"disableFuzzy", disableFuzzy}};
}

// The search text is always expected as an empty item, because the ledger calls here pass none.
// The bounds are strings so that kWholeRangeEnd fits beside ordinary timestamps.
QueryItems ledgerQuery(const QString &page, const QString &from, const QString &to)
{
    return {{"store", kStoreId}, {"query", ""}, {"page", page}, {"from", from}, {"to", to}};
}

// The rows of one twin family; the other family differs in the resource word and the operations called.
struct Family
{
    // The plural word that starts most paths, and also the prefix that tells the two families'
    // rows apart by label.
    QString resource;
    // The singular word, used only for posting a manual entry: that goes to ledger/customer/ plus
    // the id, whereas reading goes to customers/ledger/ plus the id.
    QString ledgerWord;
    // When defaulted is true the flag is left out of the call and disableFuzzy is ignored. The row
    // for that case expects true in the query, which pins the default of the operation itself.
    std::function<QCoro::Task<ApiResponse>(bool disableFuzzy, bool defaulted)> list;
    std::function<QCoro::Task<ApiResponse>()> autocomplete;
    std::function<QCoro::Task<ApiResponse>()> byId;
    std::function<QCoro::Task<ApiResponse>()> post;
    std::function<QCoro::Task<ApiResponse>()> put;
    // The sample's full JSON. It must contain _id: the create row removes it and the change row
    // sends it as it is.
    Json written;
    std::function<QCoro::Task<ApiResponse>()> remove;
    // Takes the staff id, then the terminal id. An absent one must be sent as null, not as an
    // empty string.
    std::function<QCoro::Task<ApiResponse>(std::optional<QString>, std::optional<QString>)> blackList;
    // Without parties, staff and terminal are expected as empty strings, although an absent
    // picture is null. This differs from the blacklist body, so the two cannot share one
    // expectation.
    std::function<QCoro::Task<ApiResponse>(std::optional<QString>, bool withParties)> timeline;
    // Page, then the two ends of the range. With both ends absent, the request must still carry
    // from=0 and kWholeRangeEnd.
    std::function<QCoro::Task<ApiResponse>(int, std::optional<qint64>, std::optional<qint64>)> ledger;
    // The credit flag decides two fields of the body: false gives type Manual Debit with credit
    // false, and true gives Manual Credit with credit true.
    std::function<QCoro::Task<ApiResponse>(bool credit, double cash, double card)> postLedger;
};

// Turns one family into its expected requests, so a rule added here applies to customers and
// suppliers alike. The lambdas capture by value, which copies the whole Family behind the
// reference, so the returned rows stay valid even after the argument is gone. Amounts are expected
// with a decimal part: a debit of 5 in cash and 0 by card reads 5.0 and 0.0.
std::vector<WireCase> familyRows(const Family &f)
{
    const QString r = f.resource;
    return {
        {r + " list, fuzzy search off by default", [=] { return f.list(true, true); }, "GET", Server::api, r,
         listQuery("true"), ExpectedBody::none()},
        {r + " list with fuzzy search on", [=] { return f.list(false, false); }, "GET", Server::api, r,
         listQuery("false"), ExpectedBody::none()},
        {r + " autocomplete", f.autocomplete, "GET", Server::api, r + "/autocomplete",
         QueryItems{{"query", kSearch}, {"store", kStoreId}}, ExpectedBody::none()},
        {r + " by id", f.byId, "GET", Server::api, r + "/detail/" + kEncodedPartyId, {}, ExpectedBody::none()},
        {r + " create", f.post, "POST", Server::api, r, {}, ExpectedBody::exactJson(customerWithoutId(f.written))},
        {r + " change", f.put, "PUT", Server::api, r + "/" + kEncodedPartyId, {}, ExpectedBody::exactJson(f.written)},
        {r + " delete", f.remove, "DELETE", Server::api, r + "/" + kEncodedPartyId, {}, ExpectedBody::exact("{}")},
        {r + " blacklist with staff and terminal",
         [=] { return f.blackList(QStringLiteral("staff 1"), QStringLiteral("till=1")); },
         "PUT",
         Server::api,
         r + "/blacklist/" + kEncodedPartyId,
         {},
         ExpectedBody::exact(R"({"comment":"Rude & loud","staff":"staff 1","terminal":"till=1"})")},
        {r + " blacklist without staff or terminal sends nulls",
         [=] { return f.blackList(std::nullopt, std::nullopt); },
         "PUT",
         Server::api,
         r + "/blacklist/" + kEncodedPartyId,
         {},
         ExpectedBody::exact(R"({"comment":"Rude & loud","staff":null,"terminal":null})")},
        {r + " timeline with picture, staff and terminal",
         [=] { return f.timeline(QStringLiteral("https://img.example/a.png"), true); },
         "POST",
         Server::api,
         r + "/timeline/" + kEncodedPartyId,
         {},
         ExpectedBody::exact(
             R"({"comment":"Called back","image":"https://img.example/a.png","staff":"staff 1","terminal":"till=1"})")},
        {r + " timeline without picture or records sends null and empty ids",
         [=] { return f.timeline(std::nullopt, false); },
         "POST",
         Server::api,
         r + "/timeline/" + kEncodedPartyId,
         {},
         ExpectedBody::exact(R"({"comment":"Called back","image":null,"staff":"","terminal":""})")},
        {r + " ledger, whole range by default", [=] { return f.ledger(3, std::nullopt, std::nullopt); }, "GET",
         Server::api, r + "/ledger/" + kEncodedPartyId, ledgerQuery("3", "0", kWholeRangeEnd), ExpectedBody::none()},
        {r + " ledger with the caller's range", [=] { return f.ledger(0, 1700000000000, 1700086399999); }, "GET",
         Server::api, r + "/ledger/" + kEncodedPartyId, ledgerQuery("0", "1700000000000", "1700086399999"),
         ExpectedBody::none()},
        {r + " manual debit",
         [=] { return f.postLedger(false, 5, 0); },
         "POST",
         Server::api,
         "ledger/" + f.ledgerWord + "/" + kEncodedPartyId,
         {},
         ExpectedBody::exact(
             R"({"cash":5.0,"card":0.0,"type":"Manual Debit","credit":false,"notes":"Top up","staffInCharge":"staff 1","terminal":"till=1"})")},
        {r + " manual credit",
         [=] { return f.postLedger(true, 0, 7.25); },
         "POST",
         Server::api,
         "ledger/" + f.ledgerWord + "/" + kEncodedPartyId,
         {},
         ExpectedBody::exact(
             R"({"cash":0.0,"card":7.25,"type":"Manual Credit","credit":true,"notes":"Top up","staffInCharge":"staff 1","terminal":"till=1"})")},
    };
}

// Carries no state of its own; it keeps the customer and supplier tests together under one suite
// name.
class CustomerApiTest : public EndpointTest
{
};

TEST_F(CustomerApiTest, EveryOperationSendsItsWireForm)
{
    const StoreModel store = sampleCustomerStore();
    const CustomerModel customer = sampleCustomer();
    const SupplierModel supplier = sampleSupplier();
    const StaffModel staff = sampleCustomerStaff();
    const TerminalModel terminal = sampleCustomerTerminal();
    // This comment, the note below and the text Top up are repeated as literals in familyRows, so
    // editing one side alone breaks the rows.
    const QString comment = QStringLiteral("Rude & loud");
    const QString note = QStringLiteral("Called back");

    // The members are filled by position, in the order Family declares them. Autocomplete, byId,
    // post, put and remove all have the same type, so two swapped entries would still compile and
    // only fail when the rows run.
    const Family customers{
        "customers",
        "customer",
        [=](bool disableFuzzy, bool defaulted) {
            // The two calls differ only in the last argument. Leaving it out is the point of the
            // first, because passing true explicitly would not test the default.
            return defaulted ? getCustomer("name", 2, kSearch, "asc", kStoreId)
                             : getCustomer("name", 2, kSearch, "asc", kStoreId, disableFuzzy);
        },
        [=] { return getCustomerAutocomplete(kSearch, store); },
        [=] { return getCustomerByID(kPartyId); },
        [=] { return postCustomer(customer); },
        [=] { return putCustomer(customer); },
        customer.toJson(),
        [=] { return deleteCustomer(kPartyId); },
        [=](std::optional<QString> s, std::optional<QString> t) {
            return putCustomerBlackList(comment, kPartyId, s, t);
        },
        [=](std::optional<QString> image, bool withParties) {
            // The staff and terminal records are handed over whole, but the expected body holds
            // just their ids.
            return withParties ? postCustomerTimeline(note, image, kPartyId, staff, terminal)
                               : postCustomerTimeline(note, image, kPartyId, std::nullopt, std::nullopt);
        },
        [=](int page, std::optional<qint64> from, std::optional<qint64> to) {
            return getCustomerLedger(kPartyId, page, store, from, to);
        },
        [=](bool credit, double cash, double card) {
            return postCustomerLedger(kPartyId, credit, "Top up", staff.id, terminal.id, cash, card);
        },
    };
    // Must stay parallel to the customers value above, entry by entry, since both go through the
    // same rows. Only the operations, the sample and the two path words differ.
    const Family suppliers{
        "suppliers",
        "supplier",
        [=](bool disableFuzzy, bool defaulted) {
            return defaulted ? getSupplier("name", 2, kSearch, "asc", kStoreId)
                             : getSupplier("name", 2, kSearch, "asc", kStoreId, disableFuzzy);
        },
        [=] { return getSupplierAutoComplete(kSearch, store); },
        [=] { return getSupplierByID(kPartyId); },
        [=] { return postSupplier(supplier); },
        [=] { return putSupplier(supplier); },
        supplier.toJson(),
        [=] { return deleteSupplier(kPartyId); },
        [=](std::optional<QString> s, std::optional<QString> t) {
            return putSupplierBlackList(comment, kPartyId, s, t);
        },
        [=](std::optional<QString> image, bool withParties) {
            return withParties ? postSupplierTimeline(note, image, kPartyId, staff, terminal)
                               : postSupplierTimeline(note, image, kPartyId, std::nullopt, std::nullopt);
        },
        [=](int page, std::optional<qint64> from, std::optional<qint64> to) {
            return getSupplierLedger(kPartyId, page, store, from, to);
        },
        [=](bool credit, double cash, double card) {
            return postSupplierLedger(kPartyId, credit, "Top up", staff.id, terminal.id, cash, card);
        },
    };

    // Both families are joined into one table, so a single run covers them; the labels begin with
    // the resource word, which shows the family a failing row belongs to.
    std::vector<WireCase> rows = familyRows(customers);
    const std::vector<WireCase> supplierRows = familyRows(suppliers);
    rows.insert(rows.end(), supplierRows.begin(), supplierRows.end());
    // The address lookups stand outside the families because they exist only under the customers
    // path, with the store as their one query item. Typed text becomes a path segment, so SW1A
    // 1AA/# must arrive as SW1A%201AA%2F%23 or its slash would split the path.
    rows.push_back({"address autocomplete puts the text in the path",
                    [=] { return getPostalCodeAddressAutocomplete(QStringLiteral("SW1A 1AA/#"), store); }, "GET",
                    Server::api, "customers/address_lookup/autocomplete/SW1A%201AA%2F%23",
                    QueryItems{{"store", kStoreId}}, ExpectedBody::none()});
    // The id uses bars as separators and contains an ampersand; each bar is expected as %7C and
    // the ampersand as %26.
    rows.push_back({"address by suggestion id",
                    [=] { return getPostalCodeAddressById(QStringLiteral("GB|RM|A|1&2"), store); }, "GET", Server::api,
                    "customers/address_lookup/by_id/GB%7CRM%7CA%7C1%262", QueryItems{{"store", kStoreId}},
                    ExpectedBody::none()});
    expectWireTable(rows);
}

TEST_F(CustomerApiTest, ASearchTextArrivesAsOneValueAndTheWholeLedgerRangeAsTyped)
{
    // Passes false explicitly, and the item must still be present as disableFuzzy=false rather
    // than dropped for being false.
    RecordedCall call = callAndRecord([&] { return getSupplier("name", 0, kSearch, "desc", kStoreId, false); });
    EXPECT_EQ(call.request.query.toStdString(),
              "query=a%26b%3Dc%23d%2Fe%20f&page=0&store=store%261&orderBy=name&sortBy=desc&disableFuzzy=false");
    const StoreModel store = sampleCustomerStore();
    // Leaves both range arguments out altogether, where the table rows pass nullopt through the
    // lambda, so this call exercises the declared defaults. The end must come out digit for digit,
    // since a trip through a floating-point type would change it.
    call = callAndRecord([&] { return getCustomerLedger(kPartyId, 3, store); });
    EXPECT_EQ(call.request.path.toStdString(), "/customers/ledger/p%2F1%20%23");
    EXPECT_EQ(call.request.query.toStdString(), "store=store%261&query=&page=3&from=0&to=99999999999999999999999");
}

} // namespace
