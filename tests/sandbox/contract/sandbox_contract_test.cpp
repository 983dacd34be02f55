// Every endpoint operation of the application, called through its own client against the sandbox with the seed's
// records, one row per operation: the row fails, naming the operation, when the sandbox does not route it, when it
// refuses it, or when the operation's caller could not read what came back. Operations the sandbox does not serve
// yet are listed in kNotYetServed; a listed operation that is served fails too, so the list only ever shrinks and
// stays true.

#include "model/business.h"
#include "model/cart.h"
#include "model/customer.h"
#include "model/document_snapshot.h"
#include "model/insight/category_insights.h"
#include "model/insight/customer_insights.h"
#include "model/insight/job_insights.h"
#include "model/insight/supplier_insights.h"
#include "model/insights/invoice_insights.h"
#include "model/insights/staff_insights.h"
#include "model/insights/store_insights.h"
#include "model/invoice.h"
#include "model/invoice_return.h"
#include "model/job_model.h"
#include "model/ledger_model.h"
#include "model/postal_code_address.h"
#include "model/product/category_model.h"
#include "model/product/offer.h"
#include "model/product/product_condition_stock.h"
#include "model/product/product_model.h"
#include "model/product/product_scan_model.h"
#include "model/product_batch_model.h"
#include "model/product_insight.h"
#include "model/reconciliation/reconciliation_item_model.h"
#include "model/reconciliation/reconciliation_model.h"
#include "model/reconciliation/reconciliation_scan_history_model.h"
#include "model/reconciliation/reconciliation_task_model.h"
#include "model/sales_model_api.h"
#include "model/staff.h"
#include "model/staff_sales_status_model.h"
#include "model/stock_transfer/stock_transfer_item_model.h"
#include "model/stock_transfer/stock_transfer_model.h"
#include "model/store.h"
#include "model/store_notification.h"
#include "model/store_notification_detail.h"
#include "model/supplier.h"
#include "model/terminal.h"
#include "model/terminal_history.h"
#include "model/till_balance_info.h"
#include "model/transaction_model.h"
#include "model/user.h"
#include "platform/preferences.h"
#include "platform/url_opener.h"
#include "sandbox/sandbox_fixture.h"
#include "sandbox_seed.h"
#include "sandbox_seed_office.h"
#include "sandbox_store.h"
#include "support/run_task.h"
#include "util/api/assistant_api.h"
#include "util/api/business_api.h"
#include "util/api/checkout_api.h"
#include "util/api/customer_api.h"
#include "util/api/insight_api.h"
#include "util/api/invoice_api.h"
#include "util/api/job_api.h"
#include "util/api/product_api.h"
#include "util/api/stock_api.h"
#include "util/api/terminal_api.h"

#include <QDateTime>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSet>

#include "model/json.h"

#include <functional>

namespace pos::test {

// In a file of its own: its record header and the terminal history's both define the shared-record holder.
void readBatchTimeline(const Json &data);

namespace {

using namespace pos::api;

// The operations the sandbox does not serve yet. Take an operation off when it is served; the test fails for one
// that is served and still listed, and for one that is neither served nor listed.
const QSet<QString> kNotYetServed = {};

// The text with which the sandbox answers an address it has no route for.
const QString kUnrouted = QStringLiteral("The sandbox does not serve");

// Browser links the application opens: recorded, so the test can fetch them as the browser would.
class RecordingUrlOpener : public UrlOpener
{
public:
    // Says yes to any address, so a caller that asks first still goes on to open().
    bool canOpen(const QUrl &) override { return true; }
    // Reports success without starting a browser, so the operation under test carries on as it
    // would after a real opening.
    bool open(const QUrl &url) override
    {
        opened.append(url);
        return true;
    }
    // In the order in which they were opened. The table test empties the list before each link row
    // and fetches the last entry after it.
    QList<QUrl> opened;
};

// Who makes the call. become() turns this into a session: the administrator signs in to the cloud,
// while a staff member must not be signed in there.
enum class As { administrator, staff };

// Declared ahead because the function types in Operation take a Contract, which is defined after
// it.
struct Contract;

// One row of the table. The test loop signs in as `as`, runs `call` or `link`, passes the reply's
// data to `read` and finally gives the whole reply to `then`, which can store values for the rows
// below.
struct Operation
{
    using Call = std::function<QCoro::Task<ApiResponse>(Contract &)>;
    using Link = std::function<QCoro::Task<void>(Contract &)>;
    using Read = std::function<void(const Json &)>;
    using Then = std::function<void(Contract &, const ApiResponse &)>;

    // A row may stop after `read`, since the last two arguments have defaults. Writing {} in the
    // place of the call or the link gives an empty function, and the loop tells the two kinds of
    // row apart by testing `link`.
    Operation(const char *name, As as, Call call, Link link, Read read, bool failureAnswers = false, Then then = {})
        : name(name)
        , as(as)
        , call(std::move(call))
        , link(std::move(link))
        , read(std::move(read))
        , failureAnswers(failureAnswers)
        , then(std::move(then))
    {
    }

    // Printed with each failure and looked up in kNotYetServed, so it must be spelled as it would
    // be there. It must also be unique, because the loop stops the test at a second row of the
    // same name.
    const char *name;
    As as;
    // The call, with the seed's records. Exactly one of `call` and `link` is set.
    Call call;
    // For operations that open an address and hand back no reply. The loop makes a reply for them
    // by fetching the address that was opened.
    Link link;
    // The caller's reader of `data`; empty when the caller does not read it.
    Read read;
    // A failure is an answer too (a status query whose "no" is a failure).
    bool failureAnswers = false;
    // Run after a successful call (keeps what later rows need).
    Then then;
};

// The seed's records that the calls name. A record the seed does not hold yet stands in with an id of "missing":
// the call is then routed but refused, which fails its row once it is served.
struct Contract
{
    // Both pointers refer to objects of the fixture and are not owned here. They are set before
    // load() runs, and first() reads the server's store through `server`.
    sandbox::SandboxServer *server = nullptr;
    RestCloudAuth *auth = nullptr;
    StoreModel store;
    StoreModel otherStore;
    BusinessModel business;
    TerminalModel terminal;
    StaffModel manager;
    StaffModel technician;
    // Taken from the seed's list of staff, since load() clears the password in the manager's
    // record.
    QString managerPin;
    // A colleague made in load() from a copy of the administrator's user record, with an id and
    // user name of its own.
    UserModel user;
    ProductModel phone;     // serialised
    ProductModel accessory; // counted
    ProductBatchModel phoneBatch;
    ProductBatchModel accessoryBatch;
    CategoryModel category;
    CustomerModel customer;
    SupplierModel supplier;
    // At first a sales invoice from the seed. The postSales row replaces it with the invoice it
    // has just made, and the rows that read and print an invoice use that one.
    InvoiceModel invoice;
    // Starts as a seed invoice with a balance and is replaced in the postSalesSettleDue row, which
    // makes its own reserve before settling it.
    InvoiceModel reserved;
    // The id and the number belong to the same return. Both come from the seed and are overwritten
    // together after postSalesReturn.
    QString returnId;
    qint64 returnNumber = 0;
    JobModel job;
    ReconciliationModel reconciliation;         // in progress
    ReconciliationItemModel reconciliationItem; // a batch not scanned yet
    ReconciliationItemModel notFoundItem;       // more counted than the records hold
    ReconciliationItemModel lostItem;           // units the stock-take counted lost
    ReconciliationModel otherReconciliation;    // the second store's, in progress
    StaffModel otherManager;
    QString otherManagerPin;
    StockTransferModel transfer;
    QString transferItemId;
    StoreNotificationModel notification;
    QString discrepancyId;
    QString transactionId;
    // Empty until the row that lists the paused carts has run, so putResumeCart has to come after
    // it.
    QString pausedCartId;
    // Replaced by the id of the pledge's first purchase line after postBuyBackPurchase. The cancel
    // row sends it.
    QString pledgeLineId = QStringLiteral("missing");
    // What the till's posts made, for the calls that follow them.
    SalesModelAPI sold;
    // The purchase bundle from postPurchase. The purchase return and the settling of the
    // supplier's balance both build on it.
    SalesModelAPI bought;
    SalesModelAPI pledge;
    // The transaction that postExtendBuyBackV2 names in its invoice. The row that opens the
    // extension's PDF follows it and needs this id.
    QString extensionId;
    // The period runs from 40 days back to one day ahead of the moment the contract is built. The
    // day ahead keeps records made during the run inside it.
    QDateTime from = QDateTime::currentDateTimeUtc().addDays(-40);
    QDateTime to = QDateTime::currentDateTimeUtc().addDays(1);

    // Some calls take the period as milliseconds and others as QDateTime. Both forms come from the
    // same two fields, so all rows ask about one period.
    qint64 fromMs() const { return from.toMSecsSinceEpoch(); }
    qint64 toMs() const { return to.toMSecsSinceEpoch(); }

    // The first live record of the collection that passes `keep`.
    std::optional<Json> first(const QString &collection, const std::function<bool(const Json &)> &keep = {}) const
    {
        // Returns the first match in the store's own order, so the result is one record and not a
        // choice among several.
        for (const Json &record : server->store().all(collection)) {
            // A record without a "deleted" field counts as live, and an empty `keep` accepts every
            // live record.
            if (!record.value("deleted", false) && (!keep || keep(record)))
                return record;
        }
        return std::nullopt;
    }
    // Limits the search to the records of the contract's main store, so `store` has to be loaded
    // before this is used.
    std::optional<Json> ofStore(const QString &collection, const std::function<bool(const Json &)> &keep = {}) const
    {
        // The filter below holds this by reference, which works because first() runs it before
        // this function returns.
        const std::string storeId = store.id.toStdString();
        return first(collection, [&](const Json &record) {
            // The owner may be a plain id or an embedded object: both "store": "s1" and "store":
            // {"_id": "s1"} match a store with the id "s1". A record without the field yields
            // null, which matches neither form.
            const Json owner = record.value("store", Json());
            return (owner == storeId || (owner.is_object() && owner.value("_id", Json()) == storeId)) &&
                   (!keep || keep(record));
        });
    }
    template<typename Record>
    Record recordOr(const std::optional<Json> &json) const
    {
        // Reads the record when the search found one. Otherwise load() would have to stop, and all
        // rows would be lost for the sake of one absent record.
        if (json)
            return Record::fromJson(*json);
        Record record;
        // Every other field keeps its default, so a row that uses this record fails by itself
        // while the rest of the table still runs.
        record.id = QStringLiteral("missing");
        return record;
    }

    // The shared start of the till's carts: it names the store, till, manager and kind of cart. It
    // has no lines, no payment and no party, so callers add what their operation needs.
    CartModel cart(const QString &type) const
    {
        CartModel cart;
        cart.store = store.id;
        cart.terminal = terminal.id;
        cart.staff = manager.id;
        cart.type = type;
        cart.createdOn = QDateTime::currentMSecsSinceEpoch();
        return cart;
    }
    // One cart line for a quantity of a product from a given batch. The serial numbers default to
    // none, which suits the counted accessory used throughout the rows.
    CartItemModel line(const ProductModel &product, const ProductBatchModel &batch, double quantity,
                       QStringList serials = {}) const
    {
        CartItemModel item;
        item.product = product;
        item.productBatch = batch;
        // Joins the two ids, so product "p1" from batch "b1" becomes "p1#b1". Callers use the same
        // text as the key in the cart's items.
        item.id = product.id + QLatin1Char('#') + batch.id;
        item.quantity = Number(quantity);
        item.sn = std::move(serials);
        item.createdOn = QDateTime::currentMSecsSinceEpoch();
        return item;
    }
    // The cancel of one line of a buyback pledge, without serial numbers.
    QList<BuyBackCancelEntry> cancelEntries() const
    {
        // Cancels a single unit. The row before it sells one of the two pledged units back, so one
        // unit is left for this entry.
        BuyBackCancelEntry entry;
        entry.purchase = pledgeLineId;
        entry.quantity = 1;
        return {entry};
    }
    // The cart of a payment on the pledge: the pledge's bundle, paid in cash.
    CartModel pledgeCart(double cash) const
    {
        // Depends on `pledge`, so it has to be called after postBuyBackPurchase has stored its
        // reply.
        CartModel c = cart(QStringLiteral("BuyBackPurchase"));
        c.customer = customer.id;
        c.invoice = pledge;
        c.paymentMethods.insert(QStringLiteral("Cash"), Number(cash));
        return c;
    }
    // A cart of one accessory, paid in cash.
    CartModel paidCart(const QString &type) const
    {
        // The cash equals the price of one unit, and the line is for one unit, so nothing is paid
        // on top of the listed price.
        CartModel c = cart(type);
        const CartItemModel item = line(accessory, accessoryBatch, 1);
        c.items.insert(item.id, item);
        c.paymentMethods.insert(QStringLiteral("Cash"), Number(accessoryBatch.price));
        // A plain sale stays without a customer, and any other kind of cart gets the seed's
        // customer.
        if (type != QLatin1String("Sales"))
            c.customer = customer.id;
        return c;
    }
};

// A reader for a single record. The parsed value is thrown away, because what counts is whether
// fromJson throws: the loop reports an exception as a reply the caller cannot read.
template<typename Record>
std::function<void(const Json &)> one()
{
    return [](const Json &data) { (void)Record::fromJson(data); };
}

// A reader for a bare list of records. An empty list passes, since there is then no record to
// misread.
template<typename Record>
std::function<void(const Json &)> each()
{
    return [](const Json &data) {
        // Checked first because the loop below would accept other shapes: iterating over a null
        // visits nothing, and iterating over an object visits its values.
        if (!data.is_array())
            throw std::runtime_error("the data is not a list");
        for (const Json &element : data)
            (void)Record::fromJson(element);
    };
}

// A page whose list under `key` the caller reads record by record, with the page to ask for next.
template<typename Record>
std::function<void(const Json &)> page(const char *key)
{
    // Keeps the pointer and not a copy of the text, so `key` has to outlive the reader. The rows
    // pass string literals, which do.
    return [key](const Json &data) {
        // The check for an object comes first, so the lookups by key after it are made on a value
        // that has keys.
        if (!data.is_object() || !data.contains(key) || !data[key].is_array())
            throw std::runtime_error(std::string("the data has no list \"") + key + "\"");
        // A reply with a good list still fails here when "page" is absent or is a text or a
        // fraction, because the caller could not ask for the next page.
        if (!data.contains("page") || !data["page"].is_number_integer())
            throw std::runtime_error("the data has no page to ask for next");
        for (const Json &element : data[key])
            (void)Record::fromJson(element);
    };
}

// Suggestions: a list of entries, each offered by its "name".
void suggestions(const Json &data)
{
    // Without this check a null reply would pass as an empty list of suggestions.
    if (!data.is_array())
        throw std::runtime_error("the suggestions are not a list");
    for (const Json &entry : data) {
        // The whole entry goes into the message, so a failure shows which fields the suggestion
        // did have.
        if (!entry.is_object() || !entry.contains("name") || !entry["name"].is_string())
            throw std::runtime_error("a suggestion has no name: " + entry.dump());
    }
}

// The five periods of a batch's or condition's sales figures.
void fivePeriods(const Json &data)
{
    // Uses at(), which throws when a key is absent, so one missing period is enough to fail the
    // row and the message names the key.
    for (const char *key :
         {"productBatchSalesAndPurchaseInfoFromToday", "productBatchSalesAndPurchaseInfoFromThisWeek",
          "productBatchSalesAndPurchaseInfoFromThisMonth", "productBatchSalesAndPurchaseInfoFromThisYear",
          "productBatchSalesAndPurchaseInfoFromAllTime"})
        (void)ProductBatchSalesAndPurchaseInfoModel::fromJson(data.at(key));
}

// A starting count with two denominations filled in and the others left at their defaults. The
// rows use it to set the till up, to open it and to move cash to and from the safe.
StartingBalanceInfoModel count(double fifties, double tens)
{
    StartingBalanceInfoModel balance;
    balance.fifty = fifties;
    balance.ten = tens;
    return balance;
}

// The closing calls take a different type from the starting ones, hence a second helper. It fills
// in the fifties and leaves the rest at their defaults.
ClosingBalanceInfoModel closingCount(double fifties)
{
    ClosingBalanceInfoModel balance;
    balance.fifty = fifties;
    return balance;
}

// The payment as an ordered map of Number, the form that the buyback commission and extension
// calls take.
OrderedMap<QString, Number> cashOf(double amount)
{
    OrderedMap<QString, Number> paid;
    paid.insert(QStringLiteral("Cash"), Number(amount));
    return paid;
}

// The payment as PaidAmounts, with a plain double for each method, the form that the two
// settle-due calls take.
PaidAmounts paidCash(double amount)
{
    PaidAmounts paid;
    paid.insert(QStringLiteral("Cash"), amount);
    return paid;
}

// Wraps one expression in a coroutine that is given the contract. The arguments are evaluated when
// the row's turn comes and not when the table is built, so a row sees what earlier rows stored.
// The variadic parameter lets the commas of the inner call through the preprocessor.
#define CALL(...)                                                                                                      \
    [](Contract &c) -> QCoro::Task<ApiResponse> {                                                                      \
        (void)c;                                                                                                       \
        co_return co_await (__VA_ARGS__);                                                                              \
    }
// The same wrapping for operations that open an address. There is no result to return, so the
// coroutine just finishes.
#define LINK(...)                                                                                                      \
    [](Contract &c) -> QCoro::Task<void> {                                                                             \
        (void)c;                                                                                                       \
        co_await (__VA_ARGS__);                                                                                        \
    }

// The rows run in this order on one sandbox: the administrator's calls, then a staff member's at the till, then
// the calls that end the session.
QList<Operation> operations()
{
    // Short local names that keep the rows readable.
    constexpr As admin = As::administrator;
    constexpr As staff = As::staff;
    // An empty reader. The loop tests for it and then does not look at the reply's data, so such a
    // row passes on the success of the reply alone.
    const auto none = std::function<void(const Json &)>();
    return {
        // Terminal records and the account of the signed-in user.
        {"postTerminal",
         admin,
         CALL(postTerminal([&c] {
             // A copy is changed and sent, so c.terminal goes on naming the seed's till, which
             // nearly all the later rows need.
             TerminalModel terminal = c.terminal;
             terminal.name = QStringLiteral("Back Till");
             // The new till is sent as not yet set up. The till that the table sets up a few rows
             // below is the seed's own.
             terminal.setup = false;
             return terminal;
         }())),
         {},
         none},
        {"putTerminal", admin, CALL(putTerminal(c.terminal)), {}, none},
        {"getTerminal", admin, CALL(getTerminal(QString(), c.store.id)), {}, one<TerminalsModel>()},
        {"getTerminalByID", admin, CALL(getTerminalByID(c.terminal.id)), {}, one<TerminalModel>()},
        {"getTerminalHistory",
         admin,
         CALL(getTerminalHistory(c.fromMs(), 0, c.store.id, QStringLiteral("all"), c.toMs(), QStringLiteral("all"))),
         {},
         one<TerminalHistoriesModel>()},
        {"getTerminalDiscrepancies",
         admin,
         CALL(getTerminalDiscrepancies(QStringLiteral("all"), c.fromMs(), 0, c.store.id, c.toMs())),
         {},
         one<TerminalHistoriesModel>()},
        {"putConfirmDiscrepancy",
         admin,
         CALL(putConfirmDiscrepancy(QStringLiteral("Counted twice"), c.discrepancyId)),
         {},
         none},
        {"putSetupTerminal", admin, CALL(putSetupTerminal(count(2, 5), c.terminal.id)), {}, one<TerminalModel>()},
        {"postLogin",
         admin,
         CALL(postLogin(QStringLiteral("not_recieved"), co_await c.auth->idToken(false))),
         {},
         none},
        {"putCreateProfile",
         admin,
         CALL(putCreateProfile(QStringLiteral("demo"), QStringLiteral(" Demo Owner "), QString(), 0, 0)),
         {},
         none},
        {"putEditProfile",
         admin,
         CALL(putEditProfile([] {
             // The edit repeats the user name and the trimmed name from the profile row above it,
             // so the account is left as that row made it.
             ProfileEdit edit;
             edit.username = QStringLiteral("demo");
             edit.name = QStringLiteral("Demo Owner");
             return edit;
         }())),
         {},
         none},
        {"getUserCustomAuthToken",
         admin,
         CALL(getUserCustomAuthToken()),
         {},
         [](const Json &data) {
             // An empty text is refused as well as a wrong type, because a sign-in token without
             // characters could not be used.
             if (!data.is_string() || data.get<std::string>().empty())
                 throw std::runtime_error("the sign-in token is not a text");
         }},
        {"getUser", admin, CALL(getUser(QStringLiteral("demo"))), {}, one<UsersModel>()},

        // Businesses, stores, staff, notifications.
        {"postBusiness",
         admin,
         CALL(postBusiness([&c] {
             // Changes the name on a copy, so c.business stays the seed's business for the update
             // and access rows that follow.
             BusinessModel business = c.business;
             business.name = QStringLiteral("Second Trading Ltd");
             return business;
         }())),
         {},
         none},
        {"putBusiness", admin, CALL(putBusiness(c.business)), {}, none},
        {"postBusinessUser", admin, CALL(postBusinessUser(c.business, c.user)), {}, none},
        {"deleteBusinessUser", admin, CALL(deleteBusinessUser(c.business, c.user)), {}, none},
        {"getStoresByBusiness",
         admin,
         CALL(getStoresByBusiness(c.business.id)),
         {},
         [](const Json &data) {
             // Null is accepted as an answer without stores. Anything else has to be a list of
             // readable stores.
             if (!data.is_null())
                 each<StoreModel>()(data);
         }},
        {"postStore",
         admin,
         CALL(postStore([&c] {
             // Works on a copy too: c.store is named by most of the rows below and must go on
             // meaning the seed's main store.
             StoreModel store = c.store;
             store.name = QStringLiteral("Pop-up Store");
             return store;
         }())),
         {},
         one<StoreModel>()},
        {"putStore", admin, CALL(putStore(c.store)), {}, one<StoreModel>()},
        {"getStaff", admin, CALL(getStaff(0, c.store.id)), {}, one<StaffsModel>()},
        {"getStaffByID", admin, CALL(getStaffByID(c.manager.id)), {}, one<StaffModel>()},
        {"postStaff",
         admin,
         CALL(postStaff([&c] {
             // Starts from the technician so that the fields not set here are filled in, then
             // gives the new member a name and an email of their own.
             StaffModel member = c.technician;
             member.name = QStringLiteral("New Starter");
             member.email = QStringLiteral("new.starter@example.com");
             // Has to be set here, because load() clears the password of the technician that this
             // member is copied from.
             member.password = QStringLiteral("4321");
             return member;
         }())),
         {},
         none},
        {"putStaff", admin, CALL(putStaff(c.technician)), {}, none},
        {"deleteStaff",
         admin,
         CALL(deleteStaff([&c] {
             // A member of the store's own, made for this call.
             Json member = c.technician.toJson();
             // The technician is needed again by the job rows, so the deletion is aimed at a copy
             // with an id of its own.
             member["_id"] = "st-leaving";
             member["name"] = "Leaving Member";
             // Put directly into the server's store and not through the API, so this row depends
             // on the delete call alone.
             c.server->store().put(QStringLiteral("Staff"), QStringLiteral("st-leaving"), member);
             return QStringLiteral("st-leaving");
         }())),
         {},
         none},
        {"getStoreNotificationDetail",
         admin,
         CALL(getStoreNotificationDetail(c.notification)),
         {},
         one<StoreNotificationDetailModel>()},

        // Products, batches, categories.
        {"getProduct", admin, CALL(getProduct(0, QString(), c.store.id)), {}, one<ProductsModel>()},
        {"getAutocompleteProduct",
         admin,
         CALL(getAutocompleteProduct(QStringLiteral("Aurora"), c.store.id)),
         {},
         suggestions},
        {"postProduct",
         admin,
         CALL(postProduct([&c] {
             // The seed's accessory serves as a template. The name and the product code are
             // changed on the copy, so the new product does not share the accessory's code.
             ProductModel product = c.accessory;
             product.name = QStringLiteral("Car Mount");
             product.eanOrUpc = QStringLiteral("5060000000998");
             return product;
         }())),
         {},
         none},
        {"putProduct", admin, CALL(putProduct(c.accessory)), {}, none},
        {"deleteProduct",
         admin,
         CALL(deleteProduct([&c] {
             // The accessory itself has to survive, as the sales, purchases and returns further
             // down all trade in it. The deletion therefore gets a copy.
             Json product = c.accessory.toJson();
             product["_id"] = "p-withdrawn";
             product["name"] = "Withdrawn Product";
             // The record is written while the call's argument is being worked out, so it is in
             // the store before the request is sent.
             c.server->store().put(QStringLiteral("Product"), QStringLiteral("p-withdrawn"), product);
             return QStringLiteral("p-withdrawn");
         }())),
         {},
         none},
        {"troubleShootProduct", admin, CALL(troubleShootProduct(c.phone.id)), {}, none},
        {"getScannedProduct",
         admin,
         CALL(getScannedProduct(c.accessoryBatch.barcode, c.store.id)),
         {},
         one<ProductScanModel>()},
        {"getProductBatch",
         admin,
         CALL(getProductBatch(0, QString(), c.store.id)),
         {},
         page<ProductBatchModel>("productBatches")},
        {"getProductBatchInStock",
         admin,
         CALL(getProductBatchInStock(QString(), QStringLiteral("name"), 0, QStringLiteral("all"), QStringLiteral("all"),
                                     QString(), QStringLiteral("asc"), c.store.id)),
         {},
         page<ProductBatchModel>("productBatches")},
        {"getProductBatchesFilteredByProduct",
         admin,
         CALL(getProductBatchesFilteredByProduct(c.phone, QString(), c.store.id)),
         {},
         page<ProductBatchModel>("productBatches")},
        {"getProductBatchLostStock",
         admin,
         CALL(getProductBatchLostStock(0, QString(), QString(), c.store.id)),
         {},
         page<ProductBatchModel>("productBatches")},
        {"getProductBatchesInStock", admin, CALL(getProductBatchesInStock(c.phone.id)), {}, each<ProductBatchModel>()},
        {"getProductBatchesInReserve", admin, CALL(getProductBatchesInReserve(c.phone)), {}, each<ProductBatchModel>()},
        {"getProductBatchesWithRemainingStock",
         admin,
         CALL(getProductBatchesWithRemainingStock(c.phone.id)),
         {},
         each<ProductBatchModel>()},
        {"getProductBatchByCondition",
         admin,
         CALL(getProductBatchByCondition(c.phoneBatch.condition.value_or(QString()), c.phone.id)),
         {},
         each<ProductBatchByConditionModel>()},
        {"getProductAvailabilityByCondition",
         admin,
         CALL(getProductAvailabilityByCondition(c.phone)),
         {},
         each<ProductAvailabilityByConditionModel>()},
        {"getProductBatchByBatchId",
         admin,
         CALL(getProductBatchByBatchId(QString::number(c.phoneBatch.batchId), c.store.id)),
         {},
         one<ProductBatchModel>()},
        {"postProductBatch",
         admin,
         CALL(postProductBatch([&c] {
             // The accessory's batch with its id taken away, so the request describes a further
             // batch and does not name the existing one.
             ProductBatchModel batch = c.accessoryBatch;
             batch.id.clear();
             return batch;
         }())),
         {},
         one<ProductBatchModel>()},
        {"putProductBatch", admin, CALL(putProductBatch(c.accessoryBatch)), {}, one<ProductBatchModel>()},
        {"markAsFoundOnProductBatchLostItems",
         admin,
         CALL(markAsFoundOnProductBatchLostItems(c.accessoryBatch.id, 1, QStringList())),
         {},
         none},
        {"postProductBatchLogNotes",
         admin,
         CALL(postProductBatchLogNotes(std::nullopt, QStringLiteral("Box damaged"), c.phoneBatch.id, c.manager.id)),
         {},
         none},
        {"getProductBatchHistory", admin, CALL(getProductBatchHistory(c.phoneBatch.id)), {}, readBatchTimeline},
        {"getProductBatchSalesHistory", admin, CALL(getProductBatchSalesHistory(c.phoneBatch.id)), {}, fivePeriods},
        {"getProductBatchAverageDaysToSell",
         admin,
         CALL(getProductBatchAverageDaysToSell(c.phoneBatch.id)),
         {},
         [](const Json &data) {
             // Null is a valid reply and stands for having no average. A text would be refused
             // even if it held digits.
             if (!data.is_null() && !data.is_number())
                 throw std::runtime_error("the average is neither a number nor null");
         }},
        {"getProductConditionWiseAverageDaysToSell",
         admin,
         CALL(getProductConditionWiseAverageDaysToSell(c.phone.id, c.phoneBatch.condition.value_or(QString()))),
         {},
         one<ProductAverageDaysToSellModel>()},
        {"getProductConditionSalesHistory",
         admin,
         CALL(getProductConditionSalesHistory(c.phone.id, c.phoneBatch.condition.value_or(QString()))),
         {},
         fivePeriods},
        {"getSalesInReserve", admin, CALL(getSalesInReserve(c.phone.id, c.store.id)), {}, page<SaleModel>("sales")},
        {"getCategory", admin, CALL(getCategory(0, QString(), c.store.id)), {}, one<CategoriesModel>()},
        {"getCategoryAutoComplete",
         admin,
         CALL(getCategoryAutoComplete(QStringLiteral("Acc"), c.store.id)),
         {},
         suggestions},
        {"getTrendingCategory", admin, CALL(getTrendingCategory(c.store.id)), {}, one<CategoriesModel>()},
        {"getCategoryByID", admin, CALL(getCategoryByID(c.category.id)), {}, one<CategoryModel>()},
        {"postCategory",
         admin,
         CALL(postCategory([&c] {
             // As with the batch above, the id is cleared and the name changed, so the request
             // does not name the seed's category.
             CategoryModel category = c.category;
             category.id.clear();
             category.name = QStringLiteral("Wearables");
             return category;
         }())),
         {},
         none},
        {"putCategory", admin, CALL(putCategory(c.category)), {}, none},
        {"deleteCategory",
         admin,
         CALL(deleteCategory([&c] {
             // Deletes a copy, because c.category is used again by the availability row and by the
             // category insights.
             Json category = c.category.toJson();
             category["_id"] = "c-retired";
             category["name"] = "Retired";
             c.server->store().put(QStringLiteral("Category"), QStringLiteral("c-retired"), category);
             return QStringLiteral("c-retired");
         }())),
         {},
         none},
        {"putStoreCategoryAvailability",
         admin,
         CALL(putStoreCategoryAvailability(c.category.id, c.store.id, true)),
         {},
         none},

        // Customers, suppliers, ledgers.
        {"getCustomer",
         admin,
         CALL(getCustomer(QStringLiteral("name"), 0, QString(), QStringLiteral("asc"), c.store.id)),
         {},
         one<CustomersModel>()},
        {"getCustomerAutocomplete",
         admin,
         CALL(getCustomerAutocomplete(c.customer.firstName.left(3), c.store)),
         {},
         suggestions},
        {"getCustomerByID", admin, CALL(getCustomerByID(c.customer.id)), {}, one<CustomerModel>()},
        {"postCustomer",
         admin,
         CALL(postCustomer([&c] {
             // The copy gets its own name, email and telephone number, so it does not repeat the
             // contact details of the customer it came from.
             CustomerModel customer = c.customer;
             customer.firstName = QStringLiteral("Robin");
             customer.email = QStringLiteral("robin@example.com");
             customer.phone = QStringLiteral("07000 000999");
             return customer;
         }())),
         {},
         one<CustomerModel>()},
        {"putCustomer", admin, CALL(putCustomer(c.customer)), {}, none},
        {"deleteCustomer",
         admin,
         CALL(deleteCustomer([&c] {
             // The seed's customer has to stay: the ledger, the pledge, the reserve and the repair
             // job below all belong to them. A copy under another id is deleted in their place.
             Json customer = c.customer.toJson();
             customer["_id"] = "cu-moved-away";
             c.server->store().put(QStringLiteral("Customer"), QStringLiteral("cu-moved-away"), customer);
             return QStringLiteral("cu-moved-away");
         }())),
         {},
         none},
        {"putCustomerBlackList",
         admin,
         CALL(putCustomerBlackList(QStringLiteral("Paid with a bad card"), c.customer.id, c.manager.id, c.terminal.id)),
         {},
         none},
        {"postCustomerTimeline",
         admin,
         CALL(postCustomerTimeline(QStringLiteral("Asked about trade-ins"), std::nullopt, c.customer.id, c.manager,
                                   c.terminal)),
         {},
         none},
        {"getSupplier",
         admin,
         CALL(getSupplier(QStringLiteral("name"), 0, QString(), QStringLiteral("asc"), c.store.id)),
         {},
         one<SuppliersModel>()},
        {"getSupplierAutoComplete",
         admin,
         CALL(getSupplierAutoComplete(c.supplier.name.left(3), c.store)),
         {},
         suggestions},
        {"getSupplierByID", admin, CALL(getSupplierByID(c.supplier.id)), {}, one<SupplierModel>()},
        {"postSupplier",
         admin,
         CALL(postSupplier([&c] {
             // Changes the name and the email on a copy. c.supplier keeps its details for the
             // update and the purchases.
             SupplierModel supplier = c.supplier;
             supplier.name = QStringLiteral("Northern Parts");
             supplier.email = QStringLiteral("parts@example.com");
             return supplier;
         }())),
         {},
         one<SupplierModel>()},
        {"putSupplier", admin, CALL(putSupplier(c.supplier)), {}, none},
        {"deleteSupplier",
         admin,
         CALL(deleteSupplier([&c] {
             // A copy is removed for the same reason as with the customer: the till buys from
             // c.supplier later on.
             Json supplier = c.supplier.toJson();
             supplier["_id"] = "su-closed";
             c.server->store().put(QStringLiteral("Supplier"), QStringLiteral("su-closed"), supplier);
             return QStringLiteral("su-closed");
         }())),
         {},
         none},
        {"putSupplierBlackList",
         admin,
         CALL(putSupplierBlackList(QStringLiteral("Late twice"), c.supplier.id, c.manager.id, c.terminal.id)),
         {},
         none},
        {"postSupplierTimeline",
         admin,
         CALL(postSupplierTimeline(QStringLiteral("New price list"), std::nullopt, c.supplier.id, c.manager,
                                   c.terminal)),
         {},
         none},
        {"getPostalCodeAddressAutocomplete",
         admin,
         CALL(getPostalCodeAddressAutocomplete(QStringLiteral("1 High"), c.store)),
         {},
         one<PostalCodeAutoCompleteSuggestionsModel>()},
        {"getPostalCodeAddressById",
         admin,
         CALL(getPostalCodeAddressById(QStringLiteral("addr-1"), c.store)),
         {},
         one<PostalCodeLookUpModel>()},
        {"getCustomerLedger", admin, CALL(getCustomerLedger(c.customer.id, 0, c.store)), {}, one<LedgersModel>()},
        {"getSupplierLedger", admin, CALL(getSupplierLedger(c.supplier.id, 0, c.store)), {}, one<LedgersModel>()},
        {"postCustomerLedger",
         admin,
         CALL(postCustomerLedger(c.customer.id, true, QStringLiteral("Deposit"), c.manager.id, c.terminal.id, 20, 0)),
         {},
         none},
        {"postSupplierLedger",
         admin,
         CALL(postSupplierLedger(c.supplier.id, true, QStringLiteral("Credit note"), c.manager.id, c.terminal.id, 0,
                                 15)),
         {},
         none},

        // Invoices, reports and logs.
        {"getInvoice",
         admin,
         CALL(getInvoice(c.fromMs(), InvoiceType::Sales, 0, QString(), QString(), false, c.store.id, c.toMs())),
         {},
         one<InvoicesModel>()},
        {"getInvoiceReturn",
         admin,
         CALL(getInvoiceReturn(c.fromMs(), InvoiceType::SalesReturn, 0, QString(), QString(), c.store.id, c.toMs())),
         {},
         one<InvoiceReturnsModel>()},
        {"getReserve",
         admin,
         CALL(getReserve(c.fromMs(), InvoiceType::Sales, false, 0, QString(), QString(), c.store.id, c.toMs())),
         {},
         one<InvoicesModel>()},
        {"getActiveBuybackByCustomerId",
         admin,
         CALL(getActiveBuybackByCustomerId(c.customer.id, c.store)),
         {},
         each<InvoiceModel>()},
        {"getSalesTransactionLogs",
         admin,
         CALL(getSalesTransactionLogs(QStringLiteral("All"), QStringLiteral("All"), LogParties{}, c.from, c.to, 0,
                                      QString(), QString(), c.store)),
         {},
         page<SaleModel>("sales")},
        {"getSalesReturnTransactionLogs",
         admin,
         CALL(getSalesReturnTransactionLogs(QStringLiteral("All"), QStringLiteral("All"), LogParties{}, c.from, c.to, 0,
                                            QString(), QString(), c.store)),
         {},
         page<SaleModel>("salesReturns")},
        {"getPurchaseTransactionLogs",
         admin,
         CALL(getPurchaseTransactionLogs(false, LogParties{}, c.from, c.to, 0, QString(), QString(), c.store)),
         {},
         page<SaleModel>("purchases")},
        {"getPurchaseReturnTransactionLogs",
         admin,
         CALL(getPurchaseReturnTransactionLogs(LogParties{}, c.from, c.to, 0, QString(), QString(), c.store)),
         {},
         page<SaleModel>("purchaseReturns")},
        {"getTransactionLogs",
         admin,
         CALL(getTransactionLogs(c.store, 0, QStringLiteral("all"), QString(), c.from, c.to, QString(), QString(),
                                 QString(), QString())),
         {},
         page<TransactionModel>("transactions")},
        {"downloadTransactionHistory",
         admin,
         {},
         LINK(downloadTransactionHistory(c.store, QStringLiteral("Europe/London"), c.fromMs(), c.toMs())),
         none},
        {"downloadDetailedReports",
         admin,
         {},
         LINK(downloadDetailedReports(c.store, QStringLiteral("Europe/London"), c.fromMs(), c.toMs())),
         none},
        {"downloadInventoryInfo",
         admin,
         {},
         LINK(downloadInventoryInfo(c.store, QStringLiteral("Europe/London"))),
         none},
        {"downloadLostStockByStore",
         admin,
         {},
         LINK(downloadLostStockByStore(QString(), QString(), c.store, QStringLiteral("Europe/London"))),
         none},

        // Repair jobs.
        {"getJob",
         admin,
         CALL(getJob(0, QString(), false, QString(), QStringLiteral("all"), c.store.id)),
         {},
         one<JobsModel>()},
        {"getJobsByStaff",
         admin,
         CALL(getJobsByStaff(c.fromMs(), c.toMs(), QStringLiteral("all"), c.store)),
         {},
         page<JobModel>("jobs")},

        // Stock-takes and transfers.
        {"getReconciliations",
         admin,
         CALL(getReconciliations(c.from, 0, QString(), QString(), c.store, c.to, QStringLiteral("all"))),
         {},
         page<ReconciliationModel>("reconciliations")},
        {"getReconciliationTasks",
         admin,
         CALL(getReconciliationTasks(c.from, 0, QString(), QString(), c.store, c.to, QStringLiteral("all"))),
         {},
         page<ReconciliationTaskModel>("reconciliationTasks")},
        {"getReconciliationItems",
         admin,
         CALL(getReconciliationItems(0, c.reconciliation)),
         {},
         page<ReconciliationItemModel>("reconciliationItems")},
        {"getReconciliationScanHistory",
         admin,
         CALL(getReconciliationScanHistory(0, c.reconciliationItem)),
         {},
         page<ReconciliationScanHistoryModel>("reconciliationScanHistories")},
        {"scanSkuForReconciliation",
         admin,
         CALL(scanSkuForReconciliation(c.reconciliation, c.reconciliationItem.sku, 1)),
         {},
         none},
        {"getReconciliationItemStatus",
         admin,
         CALL(getReconciliationItemStatus(c.reconciliation.id, c.reconciliationItem.sku)),
         {},
         [](const Json &data) {
             // value() gives null for an absent field, and null is not a number, so a missing
             // count and a count sent as text are both caught here.
             if (!data.is_object() || !data.value("totalQuantityScanned", Json()).is_number() ||
                 !data.value("totalQuantityAvailableInStore", Json()).is_number())
                 throw std::runtime_error("the counts are missing: " + data.dump());
         }},
        {"getReconciliationItemStatusInfo",
         admin,
         CALL(getReconciliationItemStatusInfo(c.reconciliation.id, c.reconciliationItem.sku)),
         {},
         none,
         true},
        {"undoScanSkuForReconciliation", admin, CALL(undoScanSkuForReconciliation(c.reconciliationItem)), {}, none},
        {"moveReconciliationItemToFound",
         admin,
         CALL(moveReconciliationItemToFound(1, c.notFoundItem, c.manager.id, c.managerPin)),
         {},
         one<ReconciliationItemModel>()},
        {"moveReconciliationItemFromLostToFound",
         admin,
         CALL(moveReconciliationItemFromLostToFound(1, c.lostItem, c.manager.id, c.managerPin)),
         {},
         none},
        {"markReconciliationItemPermanentlyLost",
         admin,
         CALL(markReconciliationItemPermanentlyLost(c.lostItem, c.manager.id, c.managerPin)),
         {},
         none},
        {"downloadReconciliationReport",
         admin,
         {},
         LINK(downloadReconciliationReport(c.reconciliation, QStringLiteral("Europe/London"))),
         none},
        {"troubleshootReconciliation",
         admin,
         CALL(troubleshootReconciliation(c.manager.id, QStringLiteral("Recount"), c.reconciliation, c.managerPin)),
         {},
         none},
        {"cancelReconciliation",
         admin,
         CALL(cancelReconciliation(QStringLiteral("Started by mistake"), c.manager.id, c.reconciliation, c.managerPin)),
         {},
         none},
        // The second store's stock-take is the one counted to its end (its lost report moves only its own stock).
        {"generateLostReconciliationReport",
         admin,
         CALL(generateLostReconciliationReport(c.otherReconciliation)),
         {},
         none},
        {"completeReconciliation",
         admin,
         CALL(completeReconciliation(c.otherManager.id, QStringLiteral("Counted"), c.otherReconciliation,
                                     c.otherManagerPin)),
         {},
         none},
        {"getStockTransferAutocomplete",
         admin,
         CALL(getStockTransferAutocomplete(QStringLiteral("1"), c.store.id)),
         {},
         suggestions},
        {"getSendStockTransferSearch",
         admin,
         CALL(getSendStockTransferSearch(c.store, 0, QString())),
         {},
         page<StockTransferModel>("stockTransfers")},
        {"getReceivedStockTransferSearch",
         admin,
         CALL(getReceivedStockTransferSearch(c.otherStore, 0, QString())),
         {},
         page<StockTransferModel>("stockTransfers")},
        {"getSendStockTransferItemSearch",
         admin,
         CALL(getSendStockTransferItemSearch(c.store, QStringLiteral("name"), 0, QString(), QStringLiteral("asc"),
                                             c.transfer.transferId)),
         {},
         page<StockTransferItemModel>("stockTransferItems")},
        {"getReceivedStockTransferItemSearch",
         admin,
         CALL(getReceivedStockTransferItemSearch(c.otherStore, QStringLiteral("name"), 0, QString(),
                                                 QStringLiteral("asc"), c.transfer.transferId)),
         {},
         page<StockTransferItemModel>("stockTransferItems")},
        {"postStockTransfer",
         admin,
         CALL(postStockTransfer(
             c.otherStore,
             [&c] {
                 // The items travel as plain JSON, so the list is built by hand inside the call's
                 // argument.
                 Json items = Json::array();
                 // One unit of the accessory, named by both its barcode and its batch. The serial
                 // number is sent as an explicit null, because the accessory is counted and has
                 // none.
                 items.push_back(Json{{"sku", c.accessoryBatch.barcode.toStdString()},
                                      {"productBatchId", c.accessoryBatch.id.toStdString()},
                                      {"quantityToTransfer", 1},
                                      {"serialNumber", nullptr}});
                 return items;
             }(),
             c.store, c.manager)),
         {},
         none},
        {"putAcceptStockTransfer",
         admin,
         CALL(putAcceptStockTransfer(
             [&c] {
                 // Accepts a single unit of the transfer item that load() found. The cancel row
                 // below names the same item, also for one unit.
                 Json items = Json::array();
                 items.push_back(
                     Json{{"stockTransferItemId", c.transferItemId.toStdString()}, {"quantityToAccept", 1}});
                 return items;
             }(),
             c.manager, c.terminal)),
         {},
         one<SalesModelAPI>()},
        {"putcancelStockTransfer",
         admin,
         CALL(putcancelStockTransfer(
             QStringLiteral("Sent by mistake"),
             [&c] {
                 // Runs after the acceptance above on the same item, so it relies on the item
                 // still having a unit to cancel.
                 Json items = Json::array();
                 items.push_back(Json{{"stockTransferId", c.transferItemId.toStdString()}, {"quantityToCancel", 1}});
                 return items;
             }(),
             c.manager)),
         {},
         none},

        // The assistant and picture upload.
        {"askAIAssistant",
         admin,
         CALL(askAIAssistant({}, QStringLiteral("Aurora 128"), c.store.id, QStringLiteral("Europe/London"),
                             QStringLiteral("kiosk"))),
         {},
         [](const Json &data) {
             // An answer with a "response" of null is refused like one without the field, since
             // the caller would have nothing to show.
             if (!data.is_object() || !data.contains("response") || data["response"].is_null())
                 throw std::runtime_error("the answer has no response: " + data.dump());
         }},
        {"postUploadImage",
         admin,
         CALL(postUploadImage(QByteArray("\xff\xd8\xff\xe0 picture", 12), QStringLiteral("contract.jpg"))),
         {},
         [](const Json &data) {
             // The caller needs the address of the stored picture, which comes back as a text
             // under "result".
             if (!data.is_object() || !data.value("result", Json()).is_string())
                 throw std::runtime_error("the upload gave no address: " + data.dump());
         }},

        // Insights.
        {"getCategoryNetRevenueInsights",
         admin,
         CALL(getCategoryNetRevenueInsights(c.category, c.from, c.store, c.to)),
         {},
         one<CustomerNetRevenueInsightsModel>()},
        {"getCategoryProductsInsights",
         admin,
         CALL(getCategoryProductsInsights(c.category, c.from, c.store, c.to)),
         {},
         each<TopSellingProductInsightModel>()},
        {"getCategoryQuickInsights",
         admin,
         CALL(getCategoryQuickInsights(c.category, c.from, c.store, c.to)),
         {},
         one<CategoryQuickInsightsModel>()},
        {"getCategorySalesInsights",
         admin,
         CALL(getCategorySalesInsights(c.category, c.from, c.store, c.to)),
         {},
         one<CategorySalesInsightsModel>()},
        {"getCustomerCategoriesInsights",
         admin,
         CALL(getCustomerCategoriesInsights(c.customer, c.from, c.store, c.to)),
         {},
         each<TopSellingCategories>()},
        {"getCustomerNetRevenueInsights",
         admin,
         CALL(getCustomerNetRevenueInsights(c.customer, c.from, c.store, c.to)),
         {},
         one<CustomerNetRevenueInsightsModel>()},
        {"getCustomerQuickInsights",
         admin,
         CALL(getCustomerQuickInsights(c.customer, c.from, c.store, c.to)),
         {},
         one<CustomerQuickInsightsModel>()},
        {"getCustomerSalesInsights",
         admin,
         CALL(getCustomerSalesInsights(c.customer, c.from, c.store, c.to)),
         {},
         one<CustomerSalesInsightsModel>()},
        {"getSupplierCategoriesInsights",
         admin,
         CALL(getSupplierCategoriesInsights(c.supplier, c.from, c.store, c.to)),
         {},
         each<TopSellingCategories>()},
        {"getSupplierNetPurchaseInsights",
         admin,
         CALL(getSupplierNetPurchaseInsights(c.supplier, c.from, c.store, c.to)),
         {},
         one<SupplierNetPurchaseInsightsModel>()},
        {"getSupplierPurchaseInsights",
         admin,
         CALL(getSupplierPurchaseInsights(c.supplier, c.from, c.store, c.to)),
         {},
         one<SupplierPurchaseInsightsModel>()},
        {"getSupplierQuickInsights",
         admin,
         CALL(getSupplierQuickInsights(c.supplier, c.from, c.store, c.to)),
         {},
         one<SupplierQuickInsightsModel>()},
        {"getStaffCategoriesInsights",
         admin,
         CALL(getStaffCategoriesInsights(c.from, c.manager, c.to)),
         {},
         each<TopSellingCategories>()},
        {"getStaffNetRevenueInsights",
         admin,
         CALL(getStaffNetRevenueInsights(c.from, c.manager, c.to)),
         {},
         one<CustomerNetRevenueInsightsModel>()},
        {"getStaffQuickInsights",
         admin,
         CALL(getStaffQuickInsights(c.from, c.manager, c.to)),
         {},
         one<StaffQuickInsightsModel>()},
        {"getStaffSalesInsights",
         admin,
         CALL(getStaffSalesInsights(c.from, c.manager, c.to)),
         {},
         one<CustomerSalesInsightsModel>()},
        {"getProductNetRevenueInsights",
         admin,
         CALL(getProductNetRevenueInsights(c.from, c.phone, c.to)),
         {},
         one<CustomerNetRevenueInsightsModel>()},
        {"getProductQuickInsights",
         admin,
         CALL(getProductQuickInsights(c.from, c.phone.id, c.to)),
         {},
         one<CategoryQuickInsightsModel>()},
        {"getProductSalesInsights",
         admin,
         CALL(getProductSalesInsights(c.from, c.phone, c.to)),
         {},
         one<CategorySalesInsightsModel>()},
        {"getTopSoldProductConditionInsights",
         admin,
         CALL(getTopSoldProductConditionInsights(c.from, c.phone, c.to)),
         {},
         each<TopSellingProductConditionInsightModel>()},
        {"getStoreInsights",
         admin,
         CALL(getStoreInsights(QStringLiteral("daily"), c.from, c.store, c.to)),
         {},
         one<StoreDailyInsightModel>()},
        {"getCashInsights",
         admin,
         CALL(getCashInsights(c.from, c.store, c.terminal, c.to)),
         {},
         one<CashInsightsModel>()},
        {"getJobInsight",
         admin,
         CALL(getJobInsight(c.fromMs(), c.toMs(), c.technician, c.store)),
         {},
         one<JobInsightsInStoreModel>()},
        {"getJobsSalesVSexpenses",
         admin,
         CALL(getJobsSalesVSexpenses(c.fromMs(), c.toMs(), QStringLiteral("daily"), c.store,
                                     QStringLiteral("Europe/London"))),
         {},
         one<SalesVsExpenseBarChartModel>()},
        {"getInvoiceInsights",
         admin,
         CALL(getInvoiceInsights(c.fromMs() - 40LL * 86400000, c.fromMs(), c.fromMs(), c.store.id, c.toMs())),
         {},
         one<InvoiceInsightsModel>()},
        {"getStoreDashboard", admin, CALL(getStoreDashboard(c.store.id)), {}, one<StoreInsightsModel>()},
        {"getProductTrendInsights",
         admin,
         CALL(getProductTrendInsights(c.from, c.store, c.to)),
         {},
         one<ProductTrendsListModel>()},
        {"getProductQuickInsightsForPurchase",
         admin,
         CALL(getProductQuickInsightsForPurchase(CartType::purchase, c.phoneBatch.condition.value_or(QString()),
                                                 c.phone.id)),
         {},
         one<ProductQuickInsightModel>()},

        // A staff member at the till: the login keeps the token every later row sends.
        {"putLoginTerminal",
         staff,
         CALL(putLoginTerminal(c.managerPin, c.manager.id, c.terminal.id)),
         {},
         [](const Json &data) {
             // The two rows that follow cannot work without the token, so its absence is reported
             // here, at the login, and not as a string of refusals later.
             if (!data.is_object() || !data.value("token", Json()).is_string())
                 throw std::runtime_error("the login gave no token");
         },
         false,
         [](Contract &, const ApiResponse &reply) {
             // Indexing is sound at this point because the loop runs `then` after the reader has
             // shown that the token is a text. runTask() waits for the write to finish before the
             // next row starts.
             runTask(Preferences().setStaffToken(QString::fromStdString(reply.data.get()["token"].get<std::string>())));
         }},
        {"putUnlockTerminal", staff, CALL(putUnlockTerminal(c.managerPin, c.terminal.id)), {}, none},
        {"getSaleStatusStaff", staff, CALL(getSaleStatusStaff(c.manager.id)), {}, one<StaffSalesStatusModel>()},
        {"putTillToSafeTerminal",
         staff,
         CALL(putTillToSafeTerminal(QStringLiteral("Float"), c.manager.id, count(1, 0), c.terminal.id)),
         {},
         none},
        {"putSafeToTillTerminal",
         staff,
         CALL(putSafeToTillTerminal(QStringLiteral("Change"), c.manager.id, count(0, 2), c.terminal.id)),
         {},
         none},
        {"fetchActiveOffers", staff, CALL(fetchActiveOffers(c.store.id)), {}, each<OfferModel>()},
        {"postCartForPause", staff, CALL(postCartForPause(c.paidCart(QStringLiteral("Sales")))), {}, none},
        {"getPausedCartsByStore",
         staff,
         CALL(getPausedCartsByStore(0, QString(), QString(), c.store.id, QStringLiteral("All"))),
         {},
         page<CartModel>("carts"),
         false,
         [](Contract &c, const ApiResponse &reply) {
             // The reader above has already checked that "carts" is a list, so it is used here
             // without a further test.
             const Json &carts = reply.data.get()["carts"];
             // Takes the last cart of the page. With an empty list the id stays empty, and the row
             // that resumes a cart is then the one to fail.
             if (!carts.empty())
                 c.pausedCartId = QString::fromStdString(carts.back().value("_id", std::string()));
         }},
        {"putResumeCart",
         staff,
         CALL(
             putResumeCart([&c] {
                 // Sends a cart without lines or payment: the paused cart is named by its id
                 // alone.
                 CartModel cart = c.cart(QStringLiteral("Sales"));
                 cart.id = c.pausedCartId;
                 return cart;
             }())),
         {},
         none},
        // The invoice the sale numbered, read back.
        {"postSales",
         staff,
         CALL(postSales(c.paidCart(QStringLiteral("Sales")))),
         {},
         one<SalesModelAPI>(),
         false,
         [](Contract &c, const ApiResponse &reply) {
             // The whole bundle is kept, because the return below needs both the invoice and the
             // sold lines.
             c.sold = SalesModelAPI::fromJson(reply.data.get());
             // Replaces the seed's invoice, so the next three rows look up, read and print an
             // invoice that this run has made.
             c.invoice = c.sold.invoice;
         }},
        {"getInvoiceByNumber", staff, CALL(getInvoiceByNumber(c.invoice.number, c.store.id)), {}, one<SalesModelAPI>()},
        {"getInvoiceDetailById", staff, CALL(getInvoiceDetailById(c.invoice.id)), {}, one<SalesModelAPI>()},
        {"openInvoicePDFLink", staff, {}, LINK(openInvoicePDFLink(c.invoice.id)), none},
        // A line of the sale taken back, refunded in cash; the return is then read back and printed.
        {"postSalesReturn",
         staff,
         [](Contract &c) -> QCoro::Task<ApiResponse> {
             // The till's cart for a return carries the original sale's bundle, so this row can
             // only run after postSales has stored it.
             CartModel cart = c.cart(QStringLiteral("SalesReturn"));
             cart.invoice = c.sold;
             CartItemModel item = c.line(c.accessory, c.accessoryBatch, 1);
             // Marks the line as goods coming back. The purchase return below marks its line in
             // the same way.
             item.lineType = CartItemType::returnItem;
             // Ties the line to the sale it reverses. When the bundle has no sold lines the link
             // stays empty and the refund below becomes 0.
             if (!c.sold.sales.isEmpty())
                 item.sales = c.sold.sales.first();
             cart.items.insert(item.id, item);
             // Refunds what the line was sold for and not the batch's present price, so the two
             // stay in step even if the price differs.
             const double refund = item.sales ? item.sales->soldValue : 0.0;
             cart.paymentMethods.insert(QStringLiteral("Cash"), Number(refund));
             co_return co_await postSalesReturn(cart);
         },
         {},
         one<SalesModelAPI>(),
         false,
         [](Contract &c, const ApiResponse &reply) {
             // The reply is a bundle like that of a sale, with the return as an optional part of
             // it.
             const SalesModelAPI bundle = SalesModelAPI::fromJson(reply.data.get());
             // Without a return in the bundle the id and the number from the seed are kept, so the
             // two always belong together.
             if (bundle.invoiceReturn) {
                 c.returnId = bundle.invoiceReturn->id;
                 c.returnNumber = bundle.invoiceReturn->returnNumber;
             }
         }},
        {"getReturnInvoiceByNumber",
         staff,
         CALL(getReturnInvoiceByNumber(c.returnNumber, c.store.id)),
         {},
         one<SalesModelAPI>()},
        {"getInvoiceReturnDetailById", staff, CALL(getInvoiceReturnDetailById(c.returnId)), {}, one<SalesModelAPI>()},
        {"openInvoiceReturnPDFLink", staff, {}, LINK(openInvoiceReturnPDFLink(c.returnId)), none},
        // Two of the accessory bought from the supplier, paid for one: the rest is owed, and settled below.
        {"postPurchase",
         staff,
         [](Contract &c) -> QCoro::Task<ApiResponse> {
             // At a cost price of 10 the cart holds two units and pays 10. The open part is what
             // gives postPurchaseSettleDue something to settle.
             CartModel cart = c.cart(QStringLiteral("Purchase"));
             cart.supplier = c.supplier.id;
             const CartItemModel item = c.line(c.accessory, c.accessoryBatch, 2);
             cart.items.insert(item.id, item);
             cart.paymentMethods.insert(QStringLiteral("Cash"), Number(c.accessoryBatch.costPrice));
             co_return co_await postPurchase(cart);
         },
         {},
         one<SalesModelAPI>(),
         false,
         [](Contract &c, const ApiResponse &reply) { c.bought = SalesModelAPI::fromJson(reply.data.get()); }},
        {"postPurchaseReturn",
         staff,
         [](Contract &c) -> QCoro::
                             Task<ApiResponse> {
                                 // Sends one of the two bought units back to the supplier, for the
                                 // cost price of one in cash.
                                 CartModel cart = c.cart(QStringLiteral("PurchaseReturn"));
                                 cart.supplier = c.supplier.id;
                                 // The bundle from the row above. If that row failed, this is an
                                 // empty bundle and the return has no purchase behind it.
                                 cart.invoice = c.bought;
                                 CartItemModel item = c.line(c.accessory, c.accessoryBatch, 1);
                                 item.lineType = CartItemType::returnItem;
                                 // Links the returned line to the first purchased line. The check
                                 // is needed because first() must not be called on an empty list.
                                 if (!c.bought.purchases.isEmpty())
                                     item.purchase = c.bought.purchases.first();
                                 cart.items.insert(item.id, item);
                                 cart.paymentMethods.insert(QStringLiteral("Cash"), Number(c.accessoryBatch.costPrice));
                                 co_return co_await postPurchaseReturn(cart);
                             },
         {},
         one<SalesModelAPI>()},
        {"postPurchaseSettleDue",
         staff,
         CALL(postPurchaseSettleDue(c.bought.invoice.id, QString(), paidCash(c.bought.invoice.totalBalance), QString(),
                                    c.manager.id, c.terminal.id)),
         {},
         none},
        {"postCustomerPurchase",
         staff,
         [](Contract &c) -> QCoro::
                             Task<ApiResponse> {
                                 // Buying from a customer goes through an operation of its own,
                                 // with the customer set in the cart where a supplier would be.
                                 // One unit is paid for in full.
                                 CartModel cart = c.cart(QStringLiteral("PurchaseCustomer"));
                                 cart.customer = c.customer.id;
                                 const CartItemModel item = c.line(c.accessory, c.accessoryBatch, 1);
                                 cart.items.insert(item.id, item);
                                 cart.paymentMethods.insert(QStringLiteral("Cash"), Number(c.accessoryBatch.costPrice));
                                 co_return co_await postCustomerPurchase(cart);
                             },
         {},
         one<SalesModelAPI>()},
        // A pledge of two: its commission, an extension and an advance paid, one sold back, the other left to the
        // store.
        {"postBuyBackPurchase",
         staff,
         [](Contract &c) -> QCoro::Task<ApiResponse> {
             // Two units are pledged so that the rows below can treat them differently: one is
             // bought back and one is cancelled.
             CartModel cart = c.cart(QStringLiteral("BuyBackPurchase"));
             cart.customer = c.customer.id;
             const CartItemModel item = c.line(c.accessory, c.accessoryBatch, 2);
             cart.items.insert(item.id, item);
             // Pays for both units at once: at a cost price of 10 this is 20.
             cart.paymentMethods.insert(QStringLiteral("Cash"), Number(2 * c.accessoryBatch.costPrice));
             co_return co_await postBuyBackPurchase(cart);
         },
         {},
         one<SalesModelAPI>(),
         false,
         [](Contract &c, const ApiResponse &reply) {
             // Kept for the six buyback rows that follow, which take the invoice number, the
             // bundle or the line's id from it.
             c.pledge = SalesModelAPI::fromJson(reply.data.get());
             // The line's id is optional in the model. A line without one gives an empty id, and a
             // bundle without lines leaves the earlier value in place.
             if (!c.pledge.purchases.isEmpty())
                 c.pledgeLineId = c.pledge.purchases.first().id.value_or(QString());
         }},
        {"postBuyBackCommision",
         staff,
         CALL(postBuyBackCommision(c.pledgeCart(5), c.pledge.invoice.number, cashOf(5), c.manager.id, c.store.id,
                                   c.terminal.id, 0, 0)),
         {},
         one<SalesModelAPI>()},
        {"postExtendBuyBackV2",
         staff,
         CALL(postExtendBuyBackV2(c.pledgeCart(5), c.pledge.invoice.number, cashOf(5), c.manager.id, c.store.id,
                                  c.terminal.id, 0, 0)),
         {},
         one<SalesModelAPI>(),
         false,
         [](Contract &c, const ApiResponse &reply) {
             // The extension is a transaction on the invoice and not a document with a field of
             // its own in the bundle, so its id is read from there.
             c.extensionId = SalesModelAPI::fromJson(reply.data.get()).invoice.transaction.value_or(QString());
         }},
        {"openBuyBackExtensionPDFLink", staff, {}, LINK(openBuyBackExtensionPDFLink(c.extensionId)), none},
        {"postBuyBackCollectAdvance",
         staff,
         CALL(postBuyBackCollectAdvance(c.pledgeCart(5), c.pledge.invoice.number, c.store.id)),
         {},
         one<SalesModelAPI>()},
        {"postBuyBackSaleV2",
         staff,
         [](Contract &c) -> QCoro::
                             Task<ApiResponse> {
                                 // One of the two pledged units goes back to the customer. The
                                 // cart carries the pledge as its invoice, as the returns do.
                                 CartModel cart = c.cart(QStringLiteral("BuyBackSales"));
                                 cart.customer = c.customer.id;
                                 cart.invoice = c.pledge;
                                 CartItemModel item = c.line(c.accessory, c.accessoryBatch, 1);
                                 // Names the pledged line that the unit comes from, provided the
                                 // pledge has lines.
                                 if (!c.pledge.purchases.isEmpty())
                                     item.purchase = c.pledge.purchases.first();
                                 cart.items.insert(item.id, item);
                                 // What the store paid plus the commission, in cash rounded up (the change comes back).
                                 const double rate = c.pledge.invoice.buyBackCommissionRate.value_or(0);
                                 // With a cost price of 10.50 and a rate of 20 the sum is 10.50 *
                                 // 1.2 = 12.60, which is paid as 13. A pledge without a rate
                                 // counts as 0 percent.
                                 cart.paymentMethods.insert(
                                     QStringLiteral("Cash"),
                                     Number(std::ceil(c.accessoryBatch.costPrice * (1 + rate / 100))));
                                 co_return co_await postBuyBackSaleV2(cart);
                             },
         {},
         one<SalesModelAPI>()},
        {"putBuyBackPurchaseCancel",
         staff,
         CALL(putBuyBackPurchaseCancel(c.cancelEntries(), c.manager.id, c.terminal.id)),
         {},
         none},
        // A reserve: the customer takes the accessory paying part of it, and settles the rest.
        {"postSalesSettleDue",
         staff,
         [](Contract &c) -> QCoro::
                             Task<ApiResponse> {
                                 // This row makes two calls: it creates the reserve and then
                                 // settles it. The seed's invoices are left out of it, so the
                                 // balance is known to come from this sale.
                                 CartModel cart = c.cart(QStringLiteral("Sales"));
                                 cart.customer = c.customer.id;
                                 const CartItemModel item = c.line(c.accessory, c.accessoryBatch, 1);
                                 cart.items.insert(item.id, item);
                                 // A token payment of 1, which leaves the rest of the price open
                                 // as long as the accessory costs more than that.
                                 cart.paymentMethods.insert(QStringLiteral("Cash"), Number(1.0));
                                 const ApiResponse reserve = co_await postSales(cart);
                                 // A refused sale is handed back as the row's own reply, so the
                                 // loop reports the reason for it and the settling is not
                                 // attempted.
                                 if (!reserve.isSuccess())
                                     co_return reserve;
                                 // The balance to settle is read from the server's invoice and not
                                 // worked out here from the price.
                                 c.reserved = InvoiceModel::fromJson(reserve.data.get()["invoice"]);
                                 co_return co_await postSalesSettleDue(c.reserved.id, QString(),
                                                                       paidCash(c.reserved.totalBalance), QString(),
                                                                       c.manager.id, c.terminal.id);
                             },
         {},
         none},

        // A repair job taken in at the till, moved through its day, its cart kept, then cancelled.
        {"postJob",
         staff,
         [](Contract &c) -> QCoro::Task<ApiResponse> {
             // A new job without an id. The reply's version, stored by this row, is the one that
             // the rest of the repair rows name.
             JobModel job;
             job.job = QStringLiteral("Replace the cracked screen");
             job.store = c.store.id;
             job.customer = c.customer.id;
             job.serialNumber = QStringLiteral("356938035643809");
             // The estimate given at intake. A later row changes it to 89, so that update has a
             // different value to write.
             job.estimatedCostForService = 79;
             job.createdOn = QDateTime::currentMSecsSinceEpoch();
             co_return co_await postJob(job);
         },
         {},
         one<JobModel>(),
         false,
         [](Contract &c, const ApiResponse &reply) { c.job = JobModel::fromJson(reply.data.get()); }},
        {"openJobQuotePDFLink", staff, {}, LINK(openJobQuotePDFLink(c.job.id)), none},
        {"putUpdateJobStatus",
         staff,
         CALL(putUpdateJobStatus(c.job.id, c.manager.id, QStringLiteral("inProgress"), c.terminal.id)),
         {},
         none},
        {"putEstimatedJobCost",
         staff,
         CALL(putEstimatedJobCost(c.job.id, c.manager.id, c.terminal.id, 89.0)),
         {},
         none},
        {"putJobStaffAssign", staff, CALL(putJobStaffAssign(c.job, c.manager, c.technician, c.terminal)), {}, none},
        {"putRemoveJobStaffAssign",
         staff,
         CALL(putRemoveJobStaffAssign(c.job, c.manager, c.technician, c.terminal)),
         {},
         none},
        {"postJobsTimeLine",
         staff,
         CALL(postJobsTimeLine(QStringLiteral("Screen ordered"), std::nullopt, c.job.id, c.manager.id, c.terminal.id)),
         {},
         none},
        {"postRecordOpenJob", staff, CALL(postRecordOpenJob(c.job.id, c.manager.id)), {}, none},
        {"putJobCart",
         staff,
         [](Contract &c) -> QCoro::
                             Task<ApiResponse> {
                                 // A service cart with one accessory and no payment, because the
                                 // cart is being kept with the job and not sold.
                                 CartModel cart = c.cart(QStringLiteral("Service"));
                                 // The job is named twice, in the cart and as an argument of the
                                 // call, and both have to be the same id.
                                 cart.job = c.job.id;
                                 cart.customer = c.customer.id;
                                 const CartItemModel item = c.line(c.accessory, c.accessoryBatch, 1);
                                 cart.items.insert(item.id, item);
                                 co_return co_await putJobCart(cart, c.job.id, c.manager.id, c.terminal.id);
                             },
         {},
         one<CartModel>()},
        {"getJobCart", staff, CALL(getJobCart(c.job.id)), {}, one<CartModel>()},
        {"putCancelJob",
         staff,
         CALL(putCancelJob(c.job.id, QStringLiteral("Customer changed their mind"), c.manager.id, c.terminal.id)),
         {},
         none},
        {"putCloseTerminal", staff, CALL(putCloseTerminal(closingCount(2), c.terminal.id, c.manager.id)), {}, none},
        {"putOpenTerminal", staff, CALL(putOpenTerminal(count(2, 0), c.terminal.id, c.manager.id)), {}, none},
        {"putLogoutTerminal", staff, CALL(putLogoutTerminal(c.terminal.id, c.manager.id)), {}, none},

        // The end of the session.
        {"putUnlinkTerminal", admin, CALL(putUnlinkTerminal(closingCount(2), c.terminal.id)), {}, none},
        {"putLogoutFromAllActiveSessions", admin, CALL(putLogoutFromAllActiveSessions()), {}, none},
    };
}

#undef CALL
#undef LINK

// Joins the sandbox server to the records that the calls need. SetUp() catches opened links and
// fills the contract from the server's store, become() and fetchLink() serve the loop over the
// table, and the other tests use the contract on its own.
class SandboxContractAuthEmulator : public SandboxTest
{
protected:
    SandboxContractAuthEmulator()
        : SandboxTest(true)
    {
    }

    void SetUp() override
    {
        // Comes first because the server has to exist before its address and its store can be used
        // below.
        SandboxTest::SetUp();
        // A fatal assertion in the base class ends that function and not this one. Without the
        // check the lines below would go on with a server that may not have started.
        if (HasFatalFailure())
            return;
        setUrlOpener(&opener);
        // Both pointers are set before load(), which finds its records through the contract.
        contract.server = server.get();
        contract.auth = &auth;
        load();
    }

    void TearDown() override
    {
        // The opener is a member of this fixture and is destroyed with it, so the application must
        // let go of it first.
        setUrlOpener(nullptr);
        SandboxTest::TearDown();
    }

    // Picks the seed's records for the calls straight from the server's store. The order matters:
    // ofStore() needs the store, the batches need their products, and the stock-take lines need
    // their stock-take.
    void load()
    {
        Contract &c = contract;
        const sandbox::SandboxStore &store = server->store();
        // The seed must hold the store, the business and the terminal, as the results are
        // dereferenced at once. Most other lookups go through recordOr() and allow for an absent
        // record.
        c.store = StoreModel::fromJson(*store.get(QStringLiteral("Store"), sandbox::kStoreId));
        // Any live store other than the main one. It receives the stock transfer that the table
        // sends.
        c.otherStore = c.recordOr<StoreModel>(c.first(QStringLiteral("Store"), [](const Json &record) {
            return record.value("_id", std::string()) != sandbox::kStoreId.toStdString();
        }));
        // The business is read through a document snapshot, with the collection and the id as its
        // path, and not with fromJson like the records around it.
        c.business = BusinessModel::fromDocumentSnapshot(
            DocumentSnapshot(QStringLiteral("Business/") + sandbox::kBusinessId,
                             *store.get(QStringLiteral("Business"), sandbox::kBusinessId)));
        c.terminal = TerminalModel::fromJson(*store.get(QStringLiteral("Terminal"), sandbox::kTerminalId));
        // The check for an empty id keeps the first member of each role, so further managers or
        // technicians in the list change nothing.
        for (const sandbox::DemoStaff &member : sandbox::demoStaff()) {
            if (member.role == QLatin1String("manager") && c.manager.id.isEmpty()) {
                c.manager = StaffModel::fromJson(*store.get(QStringLiteral("Staff"), member.id));
                // The PIN comes from the same list entry as the record, so the two belong to one
                // person.
                c.managerPin = member.pin;
            }
            if (member.role == QLatin1String("technician") && c.technician.id.isEmpty())
                c.technician = StaffModel::fromJson(*store.get(QStringLiteral("Staff"), member.id));
        }
        // The API never sends a PIN's digest: the records are as the application holds them.
        c.manager.password.clear();
        // Cleared like the manager's, so putStaff and the new member made from this record do not
        // send a digest back.
        c.technician.password.clear();
        // A colleague with an account, to be given access to the business.
        Json colleague = *store.get(QStringLiteral("User"), server->adminUid());
        // Copying the administrator's record fills in all the fields a user has. The new id and
        // user name make it a different account.
        colleague["_id"] = "u-colleague";
        colleague["username"] = "colleague";
        // The access rows send this user to the server, so the record is stored there as well as
        // in the contract.
        server->store().put(QStringLiteral("User"), QStringLiteral("u-colleague"), colleague);
        c.user = UserModel::fromJson(colleague);
        // Finds a product of the main store by whether it has serial numbers. It also has to be in
        // stock, because the till sells it, and a record without a type counts as an ordinary
        // product.
        const auto product = [&](bool serialised) {
            return c.recordOr<ProductModel>(c.ofStore(QStringLiteral("Product"), [serialised](const Json &record) {
                return record.value("enableSerialNumber", false) == serialised &&
                       record.value("type", std::string("product")) == "product" &&
                       record.value("remainingStock", 0.0) > 0;
            }));
        };
        c.phone = product(true);
        c.accessory = product(false);
        // The first live batch of the product within the main store. It compares the batch's
        // "product" field with the product's id as text.
        const auto batchOf = [&](const ProductModel &p) {
            return c.recordOr<ProductBatchModel>(c.ofStore(QStringLiteral("ProductBatch"), [&p](const Json &record) {
                return record.value("product", std::string()) == p.id.toStdString();
            }));
        };
        c.phoneBatch = batchOf(c.phone);
        c.accessoryBatch = batchOf(c.accessory);
        c.category = c.recordOr<CategoryModel>(c.ofStore(QStringLiteral("Category")));
        c.customer = c.recordOr<CustomerModel>(c.ofStore(QStringLiteral("Customer")));
        c.supplier = c.recordOr<SupplierModel>(c.ofStore(QStringLiteral("Supplier")));
        // Restricted to sales, since the same collection is searched below for any invoice with an
        // open balance.
        c.invoice = c.recordOr<InvoiceModel>(c.ofStore(QStringLiteral("Invoice"), [](const Json &record) {
            return record.value("type", std::string()) == "Sales";
        }));
        c.reserved = c.recordOr<InvoiceModel>(c.ofStore(
            QStringLiteral("Invoice"), [](const Json &record) { return record.value("totalBalance", 0.0) > 0; }));
        // Both values are taken from one record. When there is no return the number keeps its
        // initial 0.
        if (const std::optional<Json> returned = c.ofStore(QStringLiteral("InvoiceReturn"))) {
            c.returnId = QString::fromStdString(returned->value("_id", std::string()));
            c.returnNumber = returned->value("returnNumber", qint64(0));
        } else {
            c.returnId = QStringLiteral("missing");
        }
        c.job = c.recordOr<JobModel>(c.ofStore(QStringLiteral("Job")));
        // The stock-take has to be open, because the table scans items into it, moves them, and
        // finally cancels it.
        c.reconciliation =
            c.recordOr<ReconciliationModel>(c.ofStore(QStringLiteral("Reconciliation"), [](const Json &record) {
                return record.value("status", "") == "IN PROGRESS";
            }));
        // Finds a line of the given stock-take by its status. Lines with serial numbers are passed
        // over, because the rows scan and move plain quantities of 1.
        const auto lineOf = [&c](const ReconciliationModel &take, const char *status) {
            return c.recordOr<ReconciliationItemModel>(
                c.first(QStringLiteral("ReconciliationItem"), [&take, status](const Json &record) {
                    return record.value("reconciliation", std::string()) == take.id.toStdString() &&
                           record.value("status", std::string()) == status &&
                           !record.value("enableSerialNumber", false);
                }));
        };
        // Three lines in different states, as each operation needs its own: one to scan, one to
        // move to found, and one counted lost.
        c.reconciliationItem = lineOf(c.reconciliation, "not scanned");
        c.notFoundItem = lineOf(c.reconciliation, "not found");
        c.lostItem = lineOf(c.reconciliation, "lost");
        // Searches with first() because ofStore() is tied to the main store. This stock-take is
        // the one that the table completes, so it must be a different one from the one it cancels.
        c.otherReconciliation =
            c.recordOr<ReconciliationModel>(c.first(QStringLiteral("Reconciliation"), [](const Json &record) {
                return record.value("store", std::string()) == sandbox::kSecondStoreId.toStdString() &&
                       record.value("status", "") == "IN PROGRESS";
            }));
        // Completing the second store's stock-take is done by that store's own manager. Without
        // the record the manager's id stays empty.
        if (const std::optional<Json> member = store.get(QStringLiteral("Staff"), sandbox::kSecondStoreManager.id)) {
            c.otherManager = StaffModel::fromJson(*member);
            c.otherManager.password.clear();
        }
        // Taken from the seed's constant, since the record's password is cleared just above.
        c.otherManagerPin = sandbox::kSecondStoreManager.pin;
        c.transfer = c.recordOr<StockTransferModel>(c.first(QStringLiteral("StockTransfer")));
        // The first live item in the collection. It is not searched for by transfer, so it is held
        // apart from c.transfer.
        const std::optional<Json> transferItem = c.first(QStringLiteral("StockTransferItem"));
        c.transferItemId = transferItem ? QString::fromStdString(transferItem->value("_id", std::string()))
                                        : QStringLiteral("missing");
        // Notifications name their store in "storeId" and not in "store", so ofStore() would not
        // find them.
        c.notification =
            c.recordOr<StoreNotificationModel>(c.first(QStringLiteral("StoreNotification"), [&c](const Json &record) {
                return record.value("storeId", std::string()) == c.store.id.toStdString();
            }));
        // Looks for a discrepancy that is still open, because the table confirms it. A record
        // without either field does not count as a discrepancy.
        const std::optional<Json> discrepancy = c.ofStore(QStringLiteral("TerminalHistory"), [](const Json &record) {
            return record.value("discrepancy", false) && !record.value("discrepancyConfirmed", false);
        });
        c.discrepancyId =
            discrepancy ? QString::fromStdString(discrepancy->value("_id", std::string())) : QStringLiteral("missing");
        const std::optional<Json> transaction = c.ofStore(QStringLiteral("Transaction"));
        c.transactionId =
            transaction ? QString::fromStdString(transaction->value("_id", std::string())) : QStringLiteral("missing");
    }

    // Signs in as the row asks: the administrator to the cloud; a staff member by the stored token alone.
    void become(As as)
    {
        // The session is changed only when it does not fit the row, so a run of rows for the same
        // person shares one sign-in.
        const bool signedIn = auth.currentUser().has_value();
        if (as == As::administrator && !signedIn)
            signInAdministrator();
        // Signs out of the cloud before the till's rows. The first of them is the login at the
        // till, which provides the token for the others.
        if (as == As::staff && signedIn)
            runTask(auth.signOut());
    }

    // What a browser gets at the address.
    ApiResponse fetchLink(const QUrl &url)
    {
        // A network manager of its own, so the request carries neither the application's sign-in
        // nor its headers.
        QNetworkAccessManager network;
        // Declared after the manager, so it is destroyed before it. The manager is the reply's
        // parent and would otherwise delete the reply first, leaving this pointer to delete it
        // again.
        std::unique_ptr<QNetworkReply> reply(network.get(QNetworkRequest(url)));
        waitUntil([&] { return reply->isFinished(); });
        // When no HTTP answer arrived the attribute is empty and converts to 0, which counts as a
        // failure below.
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        const QByteArray body = reply->readAll();
        ApiResponse response;
        // Only 200 is a success here, so any other status fails the row even if the page would
        // show something.
        response.status = status == 200 ? ApiResponseStatus::success : ApiResponseStatus::failure;
        // Parsing with exceptions off: a body that is not JSON, such as a PDF, gives a discarded
        // value that is not an object, and nothing is thrown.
        const Json object = Json::parse(body.toStdString(), nullptr, false);
        // A failure shows the server's own text when the body has one under "result". Otherwise a
        // status of 404 reads "HTTP 404". The text also lets unrouted() recognise an address
        // without a route.
        response.message = status == 200 ? QStringLiteral("Success")
                           : object.is_object() && object.value("result", Json()).is_string()
                               ? QString::fromStdString(object["result"].get<std::string>())
                               : QStringLiteral("HTTP %1").arg(status);
        return response;
    }

    // Tells an address that the sandbox has no route for from a request that it refused. Both
    // arrive as failures, so the text decides.
    static bool unrouted(const ApiResponse &reply)
    {
        if (reply.isSuccess())
            return false;
        if (reply.message.startsWith(kUnrouted))
            return true;
        // The text may be in the message or in the data under "result", so the data is looked at
        // when the message does not start with it.
        const Json &data = reply.data.get();
        return data.is_object() && data.value("result", Json()).is_string() &&
               QString::fromStdString(data["result"].get<std::string>()).startsWith(kUnrouted);
    }

    RecordingUrlOpener opener;
    // Built with the fixture, before SetUp(), which is when its period is fixed. Each test gets a
    // fixture of its own, so nothing that one test stores here reaches another.
    Contract contract;
};

TEST_F(SandboxContractAuthEmulator, EveryOperationIsServedAndItsCallerReadsTheReply)
{
    // The table is built once. Its calls are still unrun at this point and read the contract when
    // their turn comes.
    const QList<Operation> rows = operations();
    QSet<QString> names;
    QStringList listedButServed;
    QStringList stillMissing;
    for (const Operation &row : rows) {
        const QString name = QString::fromLatin1(row.name);
        // Two rows of one name would make the result for that name unclear, so this ends the test
        // and does not just note a failure.
        ASSERT_FALSE(names.contains(name)) << "two rows for " << row.name;
        names.insert(name);
        // The session is settled before the call, because the rows alternate between the
        // administrator and the till.
        become(row.as);
        ApiResponse reply;
        // An exception fails this row alone, and the loop goes on to the next operation.
        try {
            if (row.link) {
                // Emptied for each row, so an address left over from an earlier row cannot pass
                // for this one's.
                opener.opened.clear();
                runTask(row.link(contract));
                // The operation returned without opening anything. There is no address to fetch,
                // so the row ends here.
                if (opener.opened.isEmpty()) {
                    ADD_FAILURE() << row.name << ": no link was opened";
                    continue;
                }
                // Turns the opened address into a reply, so the checks below treat both kinds of
                // row alike.
                reply = fetchLink(opener.opened.last());
            } else {
                reply = runTask(row.call(contract));
            }
        } catch (const std::exception &error) {
            ADD_FAILURE() << row.name << ": the call threw: " << error.what();
            continue;
        }
        // For a row that accepts failures, a refusal counts as an answer too, but an address
        // without a route does not.
        const bool answered = reply.isSuccess() || (row.failureAnswers && !unrouted(reply));
        // Listed operations leave the loop here in either case, so their replies are neither read
        // nor passed to `then`.
        if (kNotYetServed.contains(name)) {
            // Listed: it must not work yet (an address that a broader route takes is refused, not served).
            if (answered)
                listedButServed.append(name);
            else
                stillMissing.append(name);
            continue;
        }
        // Tested before the refusal below, so that the message says the route is absent and not
        // that the request was turned down.
        if (unrouted(reply)) {
            ADD_FAILURE() << row.name << ": not served: " << reply.message.toStdString();
            continue;
        }
        // A row with failureAnswers set gets past this with a failure, and then skips both the
        // reader and `then`.
        if (!reply.isSuccess() && !row.failureAnswers) {
            ADD_FAILURE() << row.name << ": refused: " << reply.message.toStdString();
            continue;
        }
        // Data is read after a success and when the row has a reader. An accepted failure has no
        // record for the caller to read.
        if (reply.isSuccess() && row.read) {
            try {
                row.read(reply.data.get());
            } catch (const std::exception &error) {
                // The reply is printed along with the error, cut to 600 characters so that a long
                // list does not flood the output.
                ADD_FAILURE() << row.name << ": its caller cannot read the reply: " << error.what() << "\n"
                              << reply.data.get().dump().substr(0, 600);
                // Skips `then`, so a reply that could not be read does not replace the records in
                // the contract.
                continue;
            }
        }
        if (reply.isSuccess() && row.then)
            row.then(contract, reply);
    }
    // Catches a name left in the list after its row was renamed or removed, which nothing else
    // would notice.
    for (const QString &listed : kNotYetServed)
        EXPECT_TRUE(names.contains(listed)) << listed.toStdString() << " is listed as not served but has no row";
    // A listed operation that works fails the test here, after the loop, so all such names appear
    // in one message.
    EXPECT_TRUE(listedButServed.isEmpty())
        << "served now, take them off kNotYetServed: " << listedButServed.join(QStringLiteral(", ")).toStdString();
    // Printed and not asserted: a listed operation that does not work yet is expected, and the
    // line shows how many are left.
    std::cout << "Operations not served yet (" << stillMissing.size() << " of " << rows.size()
              << "): " << stillMissing.join(QStringLiteral(", ")).toStdString() << std::endl;
}

TEST_F(SandboxContractAuthEmulator, InsightsAreWorkedOutFromTheStoredSales)
{
    Contract &c = contract;
    // Takes the same three readings before and after the sale. The first time the administrator is
    // signed in and the second time the manager is at the till, so both must be allowed to ask.
    const auto figures = [&] {
        const ApiResponse net = runTask(getCustomerNetRevenueInsights(c.customer, c.from, c.store, c.to));
        const ApiResponse product = runTask(getProductQuickInsights(c.from, c.accessory.id, c.to));
        const ApiResponse staff = runTask(getStaffQuickInsights(c.from, c.manager, c.to));
        // One check for all three replies, with the three messages joined, so a failure still
        // shows which of them was refused.
        EXPECT_TRUE(net.isSuccess() && product.isSuccess() && staff.isSuccess())
            << net.message.toStdString() << product.message.toStdString() << staff.message.toStdString();
        return std::tuple{CustomerNetRevenueInsightsModel::fromJson(net.data.get()),
                          CategoryQuickInsightsModel::fromJson(product.data.get()),
                          StaffQuickInsightsModel::fromJson(staff.data.get())};
    };
    signInAdministrator();
    // Read before the sale, because the seed has sales of its own and the test compares
    // differences.
    const auto [netBefore, productBefore, staffBefore] = figures();
    // The till is set up while the administrator is signed in. The staff login below needs a till
    // that is ready.
    ASSERT_TRUE(runTask(putSetupTerminal(count(2, 0), c.terminal.id)).isSuccess());
    runTask(auth.signOut());
    const ApiResponse login = runTask(putLoginTerminal(c.managerPin, c.manager.id, c.terminal.id));
    ASSERT_TRUE(login.isSuccess()) << login.message.toStdString();
    // Stored by hand here, as this test does not run the table's login row. The sale and the later
    // readings are sent with it.
    runTask(Preferences().setStaffToken(QString::fromStdString(login.data.get()["token"].get<std::string>())));

    // A sale of two of the accessory to the customer.
    CartModel cart = c.cart(QStringLiteral("Sales"));
    // Two units on one line, so the figures can show whether they count sales or units.
    const CartItemModel item = c.line(c.accessory, c.accessoryBatch, 2);
    cart.items.insert(item.id, item);
    cart.customer = c.customer.id;
    // Pays the price of both units: at 15 each this is 30.
    cart.paymentMethods.insert(QStringLiteral("Cash"), Number(2 * c.accessoryBatch.price));
    const ApiResponse sold = runTask(postSales(cart));
    ASSERT_TRUE(sold.isSuccess()) << sold.message.toStdString();
    // The expected amount is the server's own invoice total, so the test does not repeat its
    // pricing.
    const InvoiceModel invoice = InvoiceModel::fromJson(sold.data.get()["invoice"]);

    const auto [netAfter, productAfter, staffAfter] = figures();
    // The tolerance of 0.005 is half of the smallest coin step of 0.01, so rounding in floating
    // point passes and a real difference of 0.01 does not.
    EXPECT_NEAR(netAfter.sales - netBefore.sales, invoice.totalPrice, 0.005);
    EXPECT_NEAR(netAfter.netRevenue - netBefore.netRevenue, invoice.totalPrice, 0.005);
    // Grows by 1 although two units were sold, so this figure counts sales and not quantity.
    EXPECT_EQ(productAfter.totalSales, productBefore.totalSales + 1);
    EXPECT_EQ(staffAfter.totalSales, staffBefore.totalSales + 1);
    const ApiResponse mostSold = runTask(getCustomerSalesInsights(c.customer, c.from, c.store, c.to));
    ASSERT_TRUE(mostSold.isSuccess()) << mostSold.message.toStdString();
    const CustomerSalesInsightsModel sales = CustomerSalesInsightsModel::fromJson(mostSold.data.get());
    // Checked with a fatal assertion because first() on an empty list must not be reached.
    ASSERT_FALSE(sales.mostSoldProducts.isEmpty());
    // The sale of two is expected to put the accessory at the head of this customer's list.
    EXPECT_EQ(sales.mostSoldProducts.first().product.id, c.accessory.id);
}

// The till offers the store's settings page: its manager may save it, other staff may not.
TEST_F(SandboxContractAuthEmulator, AManagerOnTheTillSavesTheStoresSettingsAndOtherStaffAreRefused)
{
    // The steps depend on one another: the till is set up as the administrator, the manager logs
    // in and saves, and then another member tries the same on the same till.
    Contract &c = contract;
    signInAdministrator();
    ASSERT_TRUE(runTask(putSetupTerminal(count(2, 0), c.terminal.id)).isSuccess());
    runTask(auth.signOut());
    // Logs a member in at the till and stores the token, which replaces the one of the member
    // before. If the login is refused, a failure is recorded and the stored token is left alone.
    const auto logIn = [&](const StaffModel &member, const QString &pin) {
        const ApiResponse login = runTask(putLoginTerminal(pin, member.id, c.terminal.id));
        EXPECT_TRUE(login.isSuccess()) << login.message.toStdString();
        if (login.isSuccess())
            runTask(Preferences().setStaffToken(QString::fromStdString(login.data.get()["token"].get<std::string>())));
    };
    logIn(c.manager, c.managerPin);
    // A copy with one field changed, so c.store.id can still be used below to look the record up.
    StoreModel changed = c.store;
    changed.thanksNote = QStringLiteral("See you soon");
    const ApiResponse saved = runTask(putStore(changed));
    ASSERT_TRUE(saved.isSuccess()) << saved.message.toStdString();
    // Read from the server's store and not from the reply, so the test shows that the note was
    // really kept.
    EXPECT_EQ(StoreModel::fromJson(*server->store().get(QStringLiteral("Store"), c.store.id)).thanksNote,
              QStringLiteral("See you soon"));

    // Another member of the same store is refused, and nothing changes: the whole role must be the manager's.
    Json technicianJson = *server->store().get(QStringLiteral("Staff"), c.technician.id);
    // The new role contains the word "manager", so a check that looked for the word anywhere in
    // the role would let this member through.
    technicianJson["role"] = "not-manager";
    server->store().put(QStringLiteral("Staff"), c.technician.id, technicianJson);
    // Found in the seed's list by id. The record taken from the store is not used for it, because
    // that holds a digest and not the PIN.
    QString technicianPin;
    for (const sandbox::DemoStaff &member : sandbox::demoStaff()) {
        if (member.id == c.technician.id)
            technicianPin = member.pin;
    }
    // Makes sure that the member is in the list. With an empty PIN the login would fail for a
    // reason that has nothing to do with the role.
    ASSERT_FALSE(technicianPin.isEmpty());
    // The manager leaves the till first, so the next login starts from a till with nobody on it.
    ASSERT_TRUE(runTask(putLogoutTerminal(c.terminal.id, c.manager.id)).isSuccess());
    logIn(StaffModel::fromJson(technicianJson), technicianPin);
    // A different text from the one saved above, so that a wrongly accepted change would show in
    // the store.
    changed.thanksNote = QStringLiteral("Not mine to change");
    const ApiResponse refused = runTask(putStore(changed));
    EXPECT_FALSE(refused.isSuccess());
    // The exact text is compared, which rules out a refusal for another cause, such as an expired
    // login.
    EXPECT_EQ(refused.message, QStringLiteral("Only a manager or an administrator can change the store's settings"));
    // The manager's note is still there, so the refused call did not write before it was turned
    // down.
    EXPECT_EQ(StoreModel::fromJson(*server->store().get(QStringLiteral("Store"), c.store.id)).thanksNote,
              QStringLiteral("See you soon"));
}

TEST_F(SandboxContractAuthEmulator, TheStoresOwnInsightsTheTillsCashAndTheLogFollowASale)
{
    Contract &c = contract;
    signInAdministrator();
    // The set-up belongs to the administrator and comes before the sign-out. The rest of the test
    // runs with the manager's token.
    ASSERT_TRUE(runTask(putSetupTerminal(count(2, 0), c.terminal.id)).isSuccess());
    runTask(auth.signOut());
    const ApiResponse login = runTask(putLoginTerminal(c.managerPin, c.manager.id, c.terminal.id));
    ASSERT_TRUE(login.isSuccess()) << login.message.toStdString();
    runTask(Preferences().setStaffToken(QString::fromStdString(login.data.get()["token"].get<std::string>())));

    // One reading of all the figures. The two plain numbers start at 0, so a product without sales
    // or a till without cash takings reads as 0 and can still be compared.
    struct Figures
    {
        StoreDailyInsightModel store;
        InvoiceInsightsModel invoices;
        double accessorySold = 0;
        StaffSalesStatusModel day;
        double cashIn = 0;
    };
    // Asks for five reports over the same period and puts them together. It is run before and
    // after the sale, both times with the manager logged in.
    const auto figures = [&] {
        const ApiResponse store = runTask(getStoreInsights(QStringLiteral("daily"), c.from, c.store, c.to));
        const ApiResponse invoices = runTask(getInvoiceInsights(0, 1, c.fromMs(), c.store.id, c.toMs()));
        const ApiResponse trends = runTask(getProductTrendInsights(c.from, c.store, c.to));
        const ApiResponse day = runTask(getSaleStatusStaff(c.manager.id));
        const ApiResponse cash = runTask(getCashInsights(c.from, c.store, c.terminal, c.to));
        // Each reply is checked on its own, so the message printed belongs to the report that was
        // refused.
        for (const ApiResponse *reply : {&store, &invoices, &trends, &day, &cash})
            EXPECT_TRUE(reply->isSuccess()) << reply->message.toStdString();
        Figures f;
        f.store = StoreDailyInsightModel::fromJson(store.data.get());
        f.invoices = InvoiceInsightsModel::fromJson(invoices.data.get());
        // The accessory may be absent from the trends before its first sale, so the list is
        // searched and the figure stays at 0 when there is no match.
        for (const ProductTrendsModel &trend : ProductTrendsListModel::fromJson(trends.data.get()).productTrends) {
            if (trend.id == c.accessory.id)
                f.accessorySold = trend.totalQuantitySold;
        }
        f.day = StaffSalesStatusModel::fromJson(day.data.get());
        // The amount taken in is optional for each payment method, so it is tested before it is
        // read.
        for (const NetPaymentMethodInfo &method : CashInsightsModel::fromJson(cash.data.get()).netPaymentMethodInfo) {
            if (method.id == QStringLiteral("Cash") && method.totalIn)
                f.cashIn = method.totalIn->toDouble();
        }
        return f;
    };
    // The seed's own sales are in these figures, so the checks below look at the growth and not at
    // the totals.
    const Figures before = figures();

    CartModel cart = c.cart(QStringLiteral("Sales"));
    // Two units in one sale, which tells the figures that count sales from the one that counts
    // units.
    const CartItemModel item = c.line(c.accessory, c.accessoryBatch, 2);
    cart.items.insert(item.id, item);
    // Paid with 10 over: the change handed back is not cash taken.
    cart.paymentMethods.insert(QStringLiteral("Cash"), Number(2 * c.accessoryBatch.price + 10));
    const ApiResponse sold = runTask(postSales(cart));
    ASSERT_TRUE(sold.isSuccess()) << sold.message.toStdString();
    // The invoice total is the measure for all the money figures below.
    const InvoiceModel invoice = InvoiceModel::fromJson(sold.data.get()["invoice"]);

    const Figures after = figures();
    EXPECT_NEAR(after.store.salesTotalPrice - before.store.salesTotalPrice, invoice.totalPrice, 0.005);
    // The chart's points are added up, so the test does not depend on which point the sale falls
    // into.
    double chartBefore = 0;
    double chartAfter = 0;
    for (const SalesInvoiceDataForBarChartModel &point : before.store.salesInvoiceDataForBarChart)
        chartBefore += point.totalPrice;
    for (const SalesInvoiceDataForBarChartModel &point : after.store.salesInvoiceDataForBarChart)
        chartAfter += point.totalPrice;
    EXPECT_NEAR(chartAfter - chartBefore, invoice.totalPrice, 0.005);
    ASSERT_FALSE(after.store.recentSales.isEmpty());
    // The newest sale is expected first, and its id shows that it is this one and not a sale of
    // the seed.
    EXPECT_EQ(after.store.recentSales.first().invoice, invoice.id);
    ASSERT_FALSE(after.store.mostStaffSalesInvoices.isEmpty());
    // One more invoice, although it covers two units.
    EXPECT_EQ(after.invoices.salesCount, before.invoices.salesCount + 1);
    EXPECT_NEAR(after.invoices.sales - before.invoices.sales, invoice.totalPrice, 0.005);
    // This figure counts units, so the sale of two adds 2 where the counts of sales grow by 1.
    EXPECT_DOUBLE_EQ(after.accessorySold, before.accessorySold + 2);
    EXPECT_EQ(after.day.count, before.day.count + 1);
    EXPECT_NEAR(after.day.totalPrice - before.day.totalPrice, invoice.totalPrice, 0.005);
    // At a price of 15 the customer hands over 40 and the total is 30. The till's cash grows by
    // 30, because the 10 given back is not counted.
    EXPECT_NEAR(after.cashIn - before.cashIn, invoice.totalPrice, 0.005);

    // The log's newest row is the sale, with its invoice and staff member.
    const ApiResponse log = runTask(getTransactionLogs(c.store, 0, QStringLiteral("all"), QString(), c.from, c.to,
                                                       QString(), QString(), QString(), QString()));
    ASSERT_TRUE(log.isSuccess()) << log.message.toStdString();
    // Read as one whole page, where the table's row reads the same reply record by record.
    const TransactionsModel rows = TransactionsModel::fromJson(log.data.get());
    ASSERT_FALSE(rows.transactions.isEmpty());
    // The joined records are optional, so each is checked with a fatal assertion before it is
    // dereferenced.
    ASSERT_TRUE(rows.transactions.first().invoiceData);
    EXPECT_EQ(rows.transactions.first().invoiceData->id, invoice.id);
    ASSERT_TRUE(rows.transactions.first().staffData);
    // The manager is the one who logged in at this till, so the log has to name them as the
    // seller.
    EXPECT_EQ(rows.transactions.first().staffData->id, c.manager.id);
}

} // namespace
} // namespace pos::test
