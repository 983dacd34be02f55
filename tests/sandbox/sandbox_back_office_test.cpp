// The back office against the sandbox through the application's own client: what the administration stores is
// what the other screens read back (a new staff member is listed, found word by word and logs in with their PIN, a
// PIN left empty is kept, a deleted one is gone), a PIN's digest never leaves the sandbox, the owner keeps their
// business and store whatever a change sends, and a refused call stores nothing.

#include "model/business.h"
#include "model/customer.h"
#include "model/document_snapshot.h"
#include "model/ledger_model.h"
#include "model/product/product_model.h"
#include "model/product/product_scan_model.h"
#include "model/product_batch_model.h"
#include "model/staff.h"
#include "model/store.h"
#include "model/terminal.h"
#include "model/terminal_history.h"
#include "model/till_balance_info.h"
#include "model/user.h"
#include "sandbox/sandbox_fixture.h"
#include "sandbox_seed.h"
#include "sandbox_seed_office.h"
#include "sandbox_store.h"
#include "support/run_task.h"
#include "util/api/assistant_api.h"
#include "util/api/business_api.h"
#include "util/api/customer_api.h"
#include "util/api/product_api.h"
#include "util/api/terminal_api.h"

#include "model/json.h"

namespace pos::test {
namespace {

using namespace pos::api;

// The tests look at the same data from two sides: calls run through runTask go through the
// application's client, while server->store() reads the sandbox's documents directly. Comparing
// the two shows what was really stored, including what a reply leaves out, such as a PIN's digest.
class SandboxBackOfficeAuthEmulator : public SandboxTest
{
protected:
    // Reads the document behind the client's back, so password holds the stored digest. The result
    // of get is dereferenced unchecked: the id must belong to a member that exists.
    StaffModel storedStaff(const QString &id) const
    {
        return StaffModel::fromJson(*server->store().get(QStringLiteral("Staff"), id));
    }

    // Returns the names in the order of the reply, so callers can check sorting as well as
    // matching. A failed call gives an empty list but has already failed the test, so it can't
    // pass for a search without matches. Each member listed is also checked for a leaked digest.
    QStringList staffNames(const QString &query, const QString &orderBy = QStringLiteral("name"),
                           const QString &sortBy = QStringLiteral("asc"))
    {
        const ApiResponse reply = runTask(getStaff(0, sandbox::kStoreId, query, orderBy, sortBy));
        EXPECT_TRUE(reply.isSuccess()) << reply.message.toStdString();
        QStringList names;
        if (!reply.isSuccess())
            return names;
        for (const StaffModel &member : StaffsModel::fromJson(reply.data.get()).staffs) {
            EXPECT_TRUE(member.password.isEmpty()) << "a PIN digest left the sandbox";
            names.append(member.name.toLower()); // the writer keeps names in lower case
        }
        return names;
    }
};

// Follows one member through refusal, creation, login, change, logout and deletion. The steps
// depend on their order: the login needs the new member's id, and the deletion succeeds only after
// the logout.
TEST_F(SandboxBackOfficeAuthEmulator, AStaffMemberAddedIsListedFoundWordByWordAndLogsInWithTheirPin)
{
    signInAdministrator();
    // Copying a seeded member fills in the fields this test doesn't care about; the emptied id
    // makes the copy a new member rather than a change to the old one.
    StaffModel member = storedStaff(QStringLiteral("st-blair"));
    member.id.clear();
    member.name = QStringLiteral("Jordan Evening Cashier");
    member.firstName = QStringLiteral("Jordan");
    member.lastName = QStringLiteral("Evening Cashier");
    member.email = QStringLiteral("jordan@example.com");

    // A PIN the staff form would not take is refused, and nothing is stored.
    const qsizetype before = server->store().all(QStringLiteral("Staff")).size();
    // A letter among the digits, one digit too few, one too many, and none at all. The empty PIN
    // is refused only because the member is new; further down a change with an empty PIN goes
    // through.
    for (const char *pin : {"12a4", "123", "12345", ""}) {
        member.password = QString::fromLatin1(pin);
        const ApiResponse refused = runTask(postStaff(member));
        EXPECT_FALSE(refused.isSuccess()) << pin;
        EXPECT_EQ(refused.message, QStringLiteral("The Pin-Password must be 4 digits")) << pin;
    }
    EXPECT_EQ(server->store().all(QStringLiteral("Staff")).size(), before);

    member.password = QStringLiteral("4862");
    const ApiResponse created = runTask(postStaff(member));
    ASSERT_TRUE(created.isSuccess()) << created.message.toStdString();
    // The words match in any order and the start of a word is enough: "Evening jor" finds "jordan
    // evening cashier".
    EXPECT_TRUE(staffNames(QStringLiteral("Evening jor")).contains(QStringLiteral("jordan evening cashier")));
    // Each word has to match. "jordan" alone would find the new member, but "nobody" is in no
    // name, so the list is empty.
    EXPECT_TRUE(staffNames(QStringLiteral("jordan nobody")).isEmpty());
    const QStringList descending = staffNames(QString(), QStringLiteral("name"), QStringLiteral("desc"));
    QStringList sorted = descending;
    // Sorts a copy from Z to A; the reply was in descending order if sorting leaves it unchanged.
    std::sort(sorted.begin(), sorted.end(),
              [](const QString &a, const QString &b) { return QString::compare(a, b, Qt::CaseInsensitive) > 0; });
    EXPECT_EQ(descending, sorted);

    // The store lists the new member; the PIN is kept as a digest only, and opens the till.
    QString id;
    // The new id is looked up by the stored name, which is in lower case although the member was
    // sent with capitals.
    for (const Json &staff : server->store().all(QStringLiteral("Staff"))) {
        if (staff.value("name", std::string()) == "jordan evening cashier")
            id = QString::fromStdString(staff["_id"].get<std::string>());
    }
    ASSERT_FALSE(id.isEmpty());
    // A copy taken before the change below, so that its digest can be compared with the one stored
    // afterwards.
    const Json stored = *server->store().get(QStringLiteral("Staff"), id);
    EXPECT_NE(stored["password"], "4862");
    // Adding a member also writes their id into the store's own staff list; deleting them has to
    // take it out again, which is checked at the end.
    EXPECT_TRUE(
        StoreModel::fromJson(*server->store().get(QStringLiteral("Store"), sandbox::kStoreId)).staff.contains(id));
    StartingBalanceInfoModel count;
    count.twenty = 5;
    // The terminal is set up with a counted starting balance before anyone logs in on it.
    ASSERT_TRUE(runTask(putSetupTerminal(count, sandbox::kTerminalId)).isSuccess());
    EXPECT_TRUE(runTask(putLoginTerminal(QStringLiteral("4862"), id, sandbox::kTerminalId)).isSuccess());

    // A change that leaves the PIN empty keeps it; the member is logged in, so they can't be deleted yet.
    StaffModel edited = StaffModel::fromJson(runTask(getStaffByID(id)).data.get());
    // The model read through the client comes with an empty password, so sending it back with only
    // the name changed is just the case where the PIN must survive.
    EXPECT_TRUE(edited.password.isEmpty());
    edited.name = QStringLiteral("Jordan Day Cashier");
    ASSERT_TRUE(runTask(putStaff(edited)).isSuccess());
    EXPECT_EQ(storedStaff(id).name.toLower(), QStringLiteral("jordan day cashier"));
    // Compares digests: the change went through, as the new name shows, yet the empty password
    // didn't replace what was stored.
    EXPECT_EQ(storedStaff(id).password, QString::fromStdString(stored["password"].get<std::string>()));
    // Refused while the member is logged in on the terminal; the same call succeeds once
    // putLogoutTerminal has run.
    const ApiResponse busy = runTask(deleteStaff(id));
    EXPECT_FALSE(busy.isSuccess());
    EXPECT_TRUE(busy.message.contains(QStringLiteral("log them out first"))) << busy.message.toStdString();
    ASSERT_TRUE(runTask(putLogoutTerminal(sandbox::kTerminalId, id)).isSuccess());
    ASSERT_TRUE(runTask(deleteStaff(id)).isSuccess());
    EXPECT_FALSE(runTask(getStaffByID(id)).isSuccess());
    EXPECT_FALSE(
        StoreModel::fromJson(*server->store().get(QStringLiteral("Store"), sandbox::kStoreId)).staff.contains(id));
    EXPECT_FALSE(staffNames(QStringLiteral("Jordan")).contains(QStringLiteral("jordan day cashier")));
}

TEST_F(SandboxBackOfficeAuthEmulator, StoresAndBusinessesKeepTheirOwnersWhateverAChangeSends)
{
    signInAdministrator();
    // Asks the client again on each call, so the same lambda serves before and after a store is
    // added.
    const auto storesOfBusiness = [&] {
        const ApiResponse reply = runTask(getStoresByBusiness(sandbox::kBusinessId));
        EXPECT_TRUE(reply.isSuccess()) << reply.message.toStdString();
        QStringList names;
        for (const Json &store : reply.data.get())
            names.append(StoreModel::fromJson(store).name);
        return names;
    };
    // Compares the whole list, so an extra store or another order fails as well as a missing name.
    EXPECT_EQ(storesOfBusiness(), (QStringList{QStringLiteral("Demo Store"), QStringLiteral("Demo Store North")}));

    // The copy still carries the seeded store's staff and administrators. The checks below show
    // that the new store doesn't take over the staff and has the signed-in administrator as its
    // only owner.
    StoreModel store = StoreModel::fromJson(*server->store().get(QStringLiteral("Store"), sandbox::kStoreId));
    store.id.clear();
    store.name = QStringLiteral("Airport Kiosk");
    const ApiResponse created = runTask(postStore(store));
    ASSERT_TRUE(created.isSuccess()) << created.message.toStdString();
    const StoreModel airport = StoreModel::fromJson(created.data.get());
    EXPECT_FALSE(airport.id.isEmpty());
    EXPECT_TRUE(airport.staff.isEmpty());
    EXPECT_EQ(airport.admin, QStringList{server->adminUid()});
    EXPECT_TRUE(storesOfBusiness().contains(QStringLiteral("Airport Kiosk")));
    // The document the administrator's store list reads.
    const DocumentSnapshot document = runTask(database->getDocument(QStringLiteral("Store/") + airport.id));
    ASSERT_TRUE(document.exists());
    EXPECT_EQ(StoreModel::fromDocumentSnapshot(document).name, QStringLiteral("Airport Kiosk"));

    // A change names other administrators and a bad barcode prefix: the prefix is refused, the owners kept.
    StoreModel changed = airport;
    changed.barcodeSuffix = QStringLiteral("SKU 1");
    EXPECT_FALSE(runTask(putStore(changed)).isSuccess());
    changed.barcodeSuffix = QStringLiteral("AIR");
    // Sent in the same change as a valid note and prefix. The call succeeds and saves those two,
    // while the administrators are dropped without an error, so success alone doesn't mean that
    // each field was taken.
    changed.admin = QStringList{QStringLiteral("someone-else")};
    changed.thanksNote = QStringLiteral("Safe travels");
    const ApiResponse put = runTask(putStore(changed));
    ASSERT_TRUE(put.isSuccess()) << put.message.toStdString();
    const StoreModel kept = StoreModel::fromJson(put.data.get());
    EXPECT_EQ(kept.thanksNote, QStringLiteral("Safe travels"));
    EXPECT_EQ(kept.barcodeSuffix, QStringLiteral("AIR"));
    EXPECT_EQ(kept.admin, QStringList{server->adminUid()});

    // A colleague is given access to the business and taken off again; its owner can't be.
    Json colleague = *server->store().get(QStringLiteral("User"), server->adminUid());
    // A copy of the administrator's own user under another id, written straight into the store,
    // gives a second user without a second sign-up.
    colleague["_id"] = "u-colleague";
    server->store().put(QStringLiteral("User"), QStringLiteral("u-colleague"), colleague);
    const Json businessJson = *server->store().get(QStringLiteral("Business"), sandbox::kBusinessId);
    // The business model is built here from a document snapshot, so the stored JSON is wrapped in
    // one under its document path.
    const BusinessModel business = BusinessModel::fromDocumentSnapshot(
        DocumentSnapshot(QStringLiteral("Business/") + sandbox::kBusinessId, JsonValue(businessJson)));
    ASSERT_TRUE(runTask(postBusinessUser(business, UserModel::fromJson(colleague))).isSuccess());
    // Granting the same access twice is refused rather than ignored.
    EXPECT_FALSE(runTask(postBusinessUser(business, UserModel::fromJson(colleague))).isSuccess());
    // Reads the stored business each time; the business model above was made before the changes
    // and doesn't follow them.
    const auto access = [&] {
        QStringList out;
        const Json stored = *server->store().get(QStringLiteral("Business"), sandbox::kBusinessId);
        for (const Json &user : stored["access"])
            out.append(QString::fromStdString(user.get<std::string>()));
        return out;
    };
    EXPECT_TRUE(access().contains(QStringLiteral("u-colleague")));
    ASSERT_TRUE(runTask(deleteBusinessUser(business, UserModel::fromJson(colleague))).isSuccess());
    EXPECT_FALSE(access().contains(QStringLiteral("u-colleague")));
    // The same call that took the colleague off, now with the owner. The access list is read as
    // well, because a refusal that had already removed the owner would be just as bad.
    const ApiResponse owner = runTask(deleteBusinessUser(
        business, UserModel::fromJson(*server->store().get(QStringLiteral("User"), server->adminUid()))));
    EXPECT_FALSE(owner.isSuccess());
    EXPECT_TRUE(access().contains(server->adminUid()));
}

// The first half sends one terminal with several changes it may not make; the second half works on
// the seeded close and the terminal history.
TEST_F(SandboxBackOfficeAuthEmulator, PrinterSettingsStayOnLoopbackAndTheTillReportsConfirmADiscrepancyOnce)
{
    signInAdministrator();
    TerminalModel terminal =
        TerminalModel::fromJson(*server->store().get(QStringLiteral("Terminal"), sandbox::kTerminalId));
    // A change can't move the till's cash or the terminal's store; a printer elsewhere than loopback is refused.
    terminal.labelSize = QStringLiteral("50x25mm");
    // The cash and the store stay in the model for both calls below. The printer address makes the
    // first call fail as a whole; in the second, the cash and store are passed over and the label
    // size is saved.
    terminal.cashInTill = 5000;
    terminal.store = sandbox::kSecondStoreId;
    terminal.receiptThermalPrinterIP = QStringLiteral("192.168.1.50");
    const ApiResponse lan = runTask(putTerminal(terminal));
    EXPECT_FALSE(lan.isSuccess());
    EXPECT_TRUE(lan.message.contains(QStringLiteral("127.0.0.1"))) << lan.message.toStdString();
    terminal.receiptThermalPrinterIP = QStringLiteral("127.0.0.1");
    ASSERT_TRUE(runTask(putTerminal(terminal)).isSuccess());
    const TerminalModel kept = TerminalModel::fromJson(runTask(getTerminalByID(sandbox::kTerminalId)).data.get());
    EXPECT_EQ(kept.labelSize, QStringLiteral("50x25mm"));
    // Still the seeded 0 and not the 5000 sent, since a settings change isn't a way to move cash.
    EXPECT_EQ(kept.cashInTill, 0);
    EXPECT_EQ(kept.store, sandbox::kStoreId);

    // The seeded close came 5 short: listed among the unconfirmed, confirmed once with a note, then listed so.
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    // The filter is passed as text, "true" or "false". The range reaches back 30 days: 30 times
    // 86400000 ms is 2592000000, more than a 32-bit int can hold, hence the LL.
    const auto discrepancies = [&](const char *confirmed) {
        const ApiResponse reply = runTask(
            getTerminalDiscrepancies(QString::fromLatin1(confirmed), now - 30LL * 86400000, 0, sandbox::kStoreId, now));
        EXPECT_TRUE(reply.isSuccess()) << reply.message.toStdString();
        return TerminalHistoriesModel::fromJson(reply.data.get()).terminalHistories;
    };
    const QList<TerminalHistory> open = discrepancies("false");
    // Fatal, because the lines below call first() on the list, which must not be empty.
    ASSERT_EQ(open.size(), 1);
    // The amount is signed: a till that came short is negative, here -5.
    EXPECT_DOUBLE_EQ(open.first().discrepancyAmount(), -5);
    // A note of blanks only counts as no note, and the entry stays open for the confirmation that
    // follows.
    EXPECT_FALSE(runTask(putConfirmDiscrepancy(QStringLiteral("  "), open.first().id)).isSuccess());
    ASSERT_TRUE(
        runTask(putConfirmDiscrepancy(QStringLiteral("A refund paid from the till"), open.first().id)).isSuccess());
    // A second confirmation is refused, so the first note stands; the check on
    // discrepancyConfirmNote below would show it if "Again" had replaced it.
    EXPECT_FALSE(runTask(putConfirmDiscrepancy(QStringLiteral("Again"), open.first().id)).isSuccess());
    EXPECT_TRUE(discrepancies("false").isEmpty());
    ASSERT_EQ(discrepancies("true").size(), 1);
    EXPECT_EQ(discrepancies("true").first().discrepancyConfirmNote, QStringLiteral("A refund paid from the till"));

    // The history narrowed by type, newest first.
    const ApiResponse opens = runTask(getTerminalHistory(now - 30LL * 86400000, 0, sandbox::kStoreId,
                                                         QStringLiteral("all"), now, QStringLiteral("open")));
    ASSERT_TRUE(opens.isSuccess()) << opens.message.toStdString();
    const QList<TerminalHistory> entries = TerminalHistoriesModel::fromJson(opens.data.get()).terminalHistories;
    // Fatal, because both entries are read by index on the next line.
    ASSERT_EQ(entries.size(), 2);
    EXPECT_GT(entries[0].createdOn, entries[1].createdOn);
}

TEST_F(SandboxBackOfficeAuthEmulator, ProductsAreFoundWordByWordInTheirOrderAndANewSerialisedBatchSellsItsOwnUnits)
{
    signInAdministrator();
    // Keeps the order of the reply, which the sorting check below relies on. Without a filter
    // argument, the default ProductFilter is used.
    const auto names = [&](const QString &query, const ProductFilter &filter = {}) {
        const ApiResponse reply = runTask(getProduct(0, query, sandbox::kStoreId, filter));
        EXPECT_TRUE(reply.isSuccess()) << reply.message.toStdString();
        QStringList out;
        for (const ProductModel &product : ProductsModel::fromJson(reply.data.get()).products)
            out.append(product.name);
        return out;
    };
    // Both words must match, so products that share only "Aurora" are left out.
    EXPECT_EQ(names(QStringLiteral("Aurora 128")), QStringList{QStringLiteral("Aurora X 128GB")});
    // Two of the words belong together, but no single product also has "nimbus", so nothing is
    // found rather than the nearest match.
    EXPECT_EQ(names(QStringLiteral("aurora 256 nimbus")), QStringList());
    ProductFilter byName;
    byName.sortBy = QStringLiteral("desc");
    QStringList descending = names(QString(), byName);
    // An empty list would equal its sorted copy, and the comparison below would prove nothing.
    ASSERT_FALSE(descending.isEmpty());
    QStringList sorted = descending;
    // Product names keep their capitals, unlike staff names, so the order is compared without
    // regard to case.
    std::sort(sorted.begin(), sorted.end(),
              [](const QString &a, const QString &b) { return QString::compare(a, b, Qt::CaseInsensitive) > 0; });
    EXPECT_EQ(descending, sorted);

    // A new product with a serialised batch: its units scan, a serial already in stock is refused.
    ProductModel product =
        ProductModel::fromJson(*server->store().get(QStringLiteral("Product"), QStringLiteral("p-aurora-256")));
    product.id.clear();
    product.name = QStringLiteral("Comet 5G 64GB");
    // The copy needs an EAN of its own, as a product with one already in use is refused. The
    // second post of this same product shows that further down.
    product.eanOrUpc = QStringLiteral("5060000000899");
    product.barcode = product.eanOrUpc;
    ASSERT_TRUE(runTask(postProduct(product)).isSuccess());
    const QList<ProductModel> found =
        ProductsModel::fromJson(runTask(getProduct(0, QStringLiteral("comet 64"), sandbox::kStoreId)).data.get())
            .products;
    ASSERT_EQ(found.size(), 1);
    // A product has no stock by itself; it comes with the batch posted below.
    EXPECT_EQ(found.first().remainingStock, 0);
    EXPECT_FALSE(runTask(postProduct(product)).isSuccess()) << "a second product with the same EAN";

    ProductBatchModel batch =
        ProductBatchModel::fromJson(*server->store().get(QStringLiteral("ProductBatch"), QStringLiteral("pb-1004")));
    batch.id.clear();
    batch.barcode.clear();
    batch.product = found.first().id;
    // The first serial is new, the second already in stock. One serial in use refuses the whole
    // batch, and the message names that one.
    batch.serialNumberIndexes = {QStringLiteral("356938035640001"), QStringLiteral("356938035643809")};
    const ApiResponse duplicate = runTask(postProductBatch(batch));
    EXPECT_FALSE(duplicate.isSuccess());
    EXPECT_EQ(duplicate.message, QStringLiteral("Serial number 356938035643809 is already in stock"));
    // Uses 356938035640001 again. It is accepted now, so the refused call didn't keep it as being
    // in stock.
    batch.serialNumberIndexes = {QStringLiteral("356938035640001"), QStringLiteral("356938035640002")};
    const ApiResponse created = runTask(postProductBatch(batch));
    ASSERT_TRUE(created.isSuccess()) << created.message.toStdString();
    const ProductBatchModel stored = ProductBatchModel::fromJson(created.data.get());
    // Two serials make two units, and none is sold yet, so the remaining serials are the same as
    // those sent.
    EXPECT_EQ(stored.remainingStock, 2);
    EXPECT_EQ(stored.serialNumberRemaining, batch.serialNumberIndexes);
    // Scanning the serial of one unit leads to the batch that holds it.
    const ApiResponse scanned = runTask(getScannedProduct(QStringLiteral("356938035640002"), sandbox::kStoreId));
    ASSERT_TRUE(scanned.isSuccess()) << scanned.message.toStdString();
    EXPECT_EQ(ProductScanModel::fromJson(scanned.data.get()).productBatch->id, stored.id);
    const QList<ProductModel> stocked =
        ProductsModel::fromJson(runTask(getProduct(0, QStringLiteral("comet"), sandbox::kStoreId)).data.get()).products;
    ASSERT_EQ(stocked.size(), 1);
    // The product stood at 0 before; its stock now includes the two units of the batch.
    EXPECT_EQ(stocked.first().remainingStock, 2);

    // A product with stock is not deleted; a price change shows in the batch's timeline.
    const ApiResponse kept = runTask(deleteProduct(stocked.first().id));
    EXPECT_FALSE(kept.isSuccess());
    // Starts from the batch as stored, because that one has the id the change needs.
    ProductBatchModel repriced = stored;
    repriced.price = 249;
    ASSERT_TRUE(runTask(putProductBatch(repriced)).isSuccess());
    const ApiResponse history = runTask(getProductBatchHistory(stored.id));
    ASSERT_TRUE(history.isSuccess()) << history.message.toStdString();
    const Json &logs = history.data.get()["productBatchUpdateLogs"];
    // Fatal, because the entry at index 1 is read next. The change of price comes second, so the
    // timeline runs from oldest to newest.
    ASSERT_EQ(logs.size(), 2u);
    EXPECT_EQ(logs[1]["priceAfterAction"], 249.0);
}

// The list's "Selling From" and "Buying From" are the lowest prices of the product's batches in stock, each on its
// own: a batch's arrival, a change of its price and a batch without stock move them; the product's own prices stand
// when nothing is in stock.
TEST_F(SandboxBackOfficeAuthEmulator, AProductsFromPricesAreTheLowestOfItsBatchesInStock)
{
    signInAdministrator();
    ProductModel product =
        ProductModel::fromJson(*server->store().get(QStringLiteral("Product"), QStringLiteral("p-charger-20w")));
    product.id.clear();
    product.name = QStringLiteral("Orbit Dock");
    product.eanOrUpc = QStringLiteral("5060000000905");
    product.barcode = product.eanOrUpc;
    // As the product screen makes one: no price of its own yet.
    product.price = 0;
    product.costPrice = 0;
    product.priceFrom = 0.0;
    product.costPriceFrom = 0.0;
    ASSERT_TRUE(runTask(postProduct(product)).isSuccess());
    // Looks the product up through the list each time, since the list's figures are what is under
    // test. An ASSERT can't be used in a lambda that returns a value, so a failure is recorded
    // with EXPECT and nullopt lets the caller stop.
    const auto listed = [&]() -> std::optional<ProductModel> {
        const ApiResponse reply = runTask(getProduct(0, QStringLiteral("orbit dock"), sandbox::kStoreId));
        EXPECT_TRUE(reply.isSuccess()) << reply.message.toStdString();
        const QList<ProductModel> found =
            reply.isSuccess() ? ProductsModel::fromJson(reply.data.get()).products : QList<ProductModel>();
        EXPECT_EQ(found.size(), 1);
        return found.isEmpty() ? std::nullopt : std::optional<ProductModel>(found.first());
    };
    const std::optional<ProductModel> made = listed();
    ASSERT_TRUE(made);
    // Copies a seeded batch of the charger onto the new product with the given prices and units.
    // It returns the stored batch, whose id a later change needs; if the post failed, it returns
    // the batch as sent, with an empty id.
    const auto batchOf = [&](double price, double costPrice, double units) {
        // The value(0) below gives a default Json when the list is empty, where indexing would be
        // out of range.
        const QList<Json> charger =
            server->store().withValue(QStringLiteral("ProductBatch"), "product", QStringLiteral("p-charger-20w"));
        EXPECT_FALSE(charger.isEmpty());
        ProductBatchModel batch = ProductBatchModel::fromJson(charger.value(0));
        batch.id.clear();
        batch.barcode.clear();
        batch.product = made->id;
        batch.price = price;
        batch.costPrice = costPrice;
        batch.remainingStock = units;
        const ApiResponse created = runTask(postProductBatch(batch));
        EXPECT_TRUE(created.isSuccess()) << created.message.toStdString();
        return created.isSuccess() ? ProductBatchModel::fromJson(created.data.get()) : batch;
    };
    // The ASSERT inside returns only from this lambda, so each call is wrapped in
    // ASSERT_NO_FATAL_FAILURE to end the test as well. Prices are compared exactly, which is sound
    // for whole numbers in a double.
    const auto expectFrom = [&](double price, double costPrice) {
        const std::optional<ProductModel> read = listed();
        ASSERT_TRUE(read);
        EXPECT_EQ(read->priceFrom, price);
        EXPECT_EQ(read->costPriceFrom, costPrice);
    };
    // No batch yet, so the product's own prices show, both set to 0 above.
    ASSERT_NO_FATAL_FAILURE(expectFrom(0, 0));
    batchOf(549, 410, 2);
    ASSERT_NO_FATAL_FAILURE(expectFrom(549, 410));
    // Cheaper to sell but dearer to buy: each figure is its own lowest; a batch without stock counts for neither.
    ProductBatchModel second = batchOf(499, 430, 1);
    batchOf(9, 1, 0);
    // Selling is the lower of 549 and 499, buying the lower of 410 and 430, so the two figures
    // come from different batches. The batch at 9 and 1 has no units and would have won both.
    ASSERT_NO_FATAL_FAILURE(expectFrom(499, 410));
    // Raising the cheapest batch makes 549 the lowest again. A figure that was only ever lowered
    // would stay at 499, so this shows that a change works it out afresh.
    second.price = 599;
    ASSERT_TRUE(runTask(putProductBatch(second)).isSuccess());
    ASSERT_NO_FATAL_FAILURE(expectFrom(549, 410));
}

// The wallet is followed in numbers: it starts at 30, stays there through a change and a refused
// debit, and reaches 42.5 with a credit.
TEST_F(SandboxBackOfficeAuthEmulator, ACustomersWalletMovesOnlyWithLedgerEntriesAndNeverBelowNothing)
{
    signInAdministrator();
    // Collects ids rather than names, so a match is tied to one particular customer.
    const auto found = [&](const QString &query) {
        const ApiResponse reply =
            runTask(getCustomer(QStringLiteral("name"), 0, query, QStringLiteral("asc"), sandbox::kStoreId));
        EXPECT_TRUE(reply.isSuccess()) << reply.message.toStdString();
        QStringList out;
        for (const CustomerModel &customer : CustomersModel::fromJson(reply.data.get()).customers)
            out.append(customer.id);
        return out;
    };
    EXPECT_EQ(found(QStringLiteral("jamie okaf")), QStringList{QStringLiteral("cu-jamie")});
    // Both words must fit the same customer; "jamie" alone isn't enough to list cu-jamie.
    EXPECT_TRUE(found(QStringLiteral("jamie patel")).isEmpty());

    // A change can't set the wallet; a debit beyond it is refused and stores nothing.
    CustomerModel jamie = CustomerModel::fromJson(runTask(getCustomerByID(QStringLiteral("cu-jamie"))).data.get());
    EXPECT_DOUBLE_EQ(jamie.wallet, 30);
    // Sent along with a new phone number. The call succeeds, the phone is saved and the wallet
    // stays at 30.
    jamie.wallet = 1000;
    jamie.phone = QStringLiteral("07000 999999");
    ASSERT_TRUE(runTask(putCustomer(jamie)).isSuccess());
    const auto stored = [&] {
        return CustomerModel::fromJson(*server->store().get(QStringLiteral("Customer"), QStringLiteral("cu-jamie")));
    };
    EXPECT_DOUBLE_EQ(stored().wallet, 30);
    EXPECT_EQ(stored().phone, QStringLiteral("07000 999999"));
    // Counted before the refused debit, so that the check after it shows no entry was written.
    const qsizetype entries = server->store().all(QStringLiteral("Ledger")).size();
    const ApiResponse tooMuch = runTask(postCustomerLedger(QStringLiteral("cu-jamie"), false, QStringLiteral("Refund"),
                                                           QStringLiteral("st-alex"), sandbox::kTerminalId, 31, 0));
    // The debit of 31 is 1 more than the 30 in the wallet, and the message gives the balance with
    // two decimals.
    EXPECT_EQ(tooMuch.message, QStringLiteral("The wallet holds only 30.00"));
    EXPECT_EQ(server->store().all(QStringLiteral("Ledger")).size(), entries);
    ASSERT_TRUE(runTask(postCustomerLedger(QStringLiteral("cu-jamie"), true, QStringLiteral("Top up"),
                                           QStringLiteral("st-alex"), sandbox::kTerminalId, 5, 7.5))
                    .isSuccess());
    // The two amounts add up: 5 and 7.5 make 12.5, and 30 plus 12.5 is 42.5. The ledger below has
    // them as one credit of 12.5, not as two lines.
    EXPECT_DOUBLE_EQ(stored().wallet, 42.5);

    // The ledger reads back newest first, the new entry with its note.
    const StoreModel store = StoreModel::fromJson(*server->store().get(QStringLiteral("Store"), sandbox::kStoreId));
    const ApiResponse ledger = runTask(getCustomerLedger(QStringLiteral("cu-jamie"), 0, store));
    ASSERT_TRUE(ledger.isSuccess()) << ledger.message.toStdString();
    const QList<LedgerModel> lines = LedgersModel::fromJson(ledger.data.get()).ledgers;
    // The refused debit left no line; the accepted credit is among these three, at the front.
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[0].type, QStringLiteral("Manual Credit"));
    EXPECT_EQ(lines[0].notes, QStringLiteral("Top up"));
    EXPECT_DOUBLE_EQ(lines[0].credit, 12.5);
    // Equal times are allowed here, so only a newer entry in second place fails the check.
    EXPECT_GE(*lines[0].createdOn, *lines[1].createdOn);

    // One call blocks and unblocks.
    ASSERT_TRUE(runTask(putCustomerBlackList(QStringLiteral("Chargeback"), QStringLiteral("cu-jamie"), std::nullopt,
                                             std::nullopt))
                    .isSuccess());
    // Both calls pass the same kind of arguments and differ only in the note, so it is the
    // customer's current state that decides. Repeating the call by mistake would undo it.
    EXPECT_TRUE(stored().blacklisted);
    ASSERT_TRUE(runTask(putCustomerBlackList(QStringLiteral("Resolved"), QStringLiteral("cu-jamie"), std::nullopt,
                                             std::nullopt))
                    .isSuccess());
    EXPECT_FALSE(stored().blacklisted);
}

TEST_F(SandboxBackOfficeAuthEmulator, TheAssistantAnswersFromTheStoresOwnCatalogueWordByWord)
{
    signInAdministrator();
    // Each question starts with an empty conversation, so no answer depends on an earlier one. A
    // failed reply is only recorded, and its data is returned all the same.
    const auto ask = [&](const QString &question) {
        const ApiResponse reply = runTask(
            askAIAssistant({}, question, sandbox::kStoreId, QStringLiteral("Europe/London"), QStringLiteral("kiosk")));
        EXPECT_TRUE(reply.isSuccess()) << reply.message.toStdString();
        return reply.data.get();
    };
    // The products matching the most words are the last step's output, as the kiosk selects it.
    const Json aurora = ask(QStringLiteral("Do you have an Aurora 128?"));
    EXPECT_TRUE(aurora["response"].get<std::string>().find("Aurora X 128GB") != std::string::npos) << aurora.dump();
    // The outputs are keyed by step name, so the name of the plan's last step is needed to find
    // the result.
    const std::string step = aurora["plan"]["steps"].back()["name"].get<std::string>();
    const Json &found = aurora["stepOutputs"][step]["data"]["result"];
    // The product, then its batches for sale as the assistant names them: each condition with its price, said in
    // the answer too.
    ASSERT_EQ(found.size(), 3u) << found.dump();
    // The order matters: the product comes first and its batches follow, so the index tells which
    // is which here.
    EXPECT_EQ(ProductModel::fromJson(found[0]).name, QStringLiteral("Aurora X 128GB"));
    // Reading with a default makes a missing field fail the comparison instead of throwing.
    EXPECT_EQ(found[1].value("condition", std::string()), "new");
    EXPECT_EQ(found[1].value("price", 0.0), 699);
    EXPECT_EQ(found[2].value("condition", std::string()), "used-a");
    EXPECT_EQ(found[2].value("price", 0.0), 449);
    // A batch entry has no name, which is how the count of products below tells the two kinds
    // apart. The cost price must not reach a customer at the kiosk.
    EXPECT_FALSE(found[1].contains("name") || found[1].contains("costPrice")) << found[1].dump();
    const std::string answer = aurora["response"].get<std::string>();
    // The answer uses words where the data has codes: "used-a" is said as "Used - Grade A", and
    // the price 449 as 449.00.
    EXPECT_NE(answer.find("New at 699.00"), std::string::npos) << answer;
    EXPECT_NE(answer.find("Used - Grade A at 449.00"), std::string::npos) << answer;
    // Both phones and the case named after them.
    int products = 0;
    // Held in a variable because the loop runs over a part of it; a part of a temporary reply
    // could be gone before the loop starts.
    const Json auroras = ask(QStringLiteral("aurora"));
    // Counts only the entries with a name, as the result also holds the batches.
    for (const Json &entry : auroras["stepOutputs"]["productSearch"]["data"]["result"])
        products += entry.contains("name") ? 1 : 0;
    EXPECT_EQ(products, 3);
    // A question no product answers says so, and shows nothing.
    const Json nothing = ask(QStringLiteral("Do you sell bicycles?"));
    // Finding nothing is still a successful reply with an empty result, since ask expects success.
    // Only the store of another business below makes the call itself fail.
    EXPECT_TRUE(nothing["stepOutputs"]["productSearch"]["data"]["result"].empty());
    EXPECT_TRUE(nothing["response"].get<std::string>().find("could not find") != std::string::npos);
    // Another business's store is not asked.
    EXPECT_FALSE(runTask(askAIAssistant({}, QStringLiteral("aurora"), QStringLiteral("s-elsewhere"),
                                        QStringLiteral("Europe/London")))
                     .isSuccess());
}

} // namespace
} // namespace pos::test
