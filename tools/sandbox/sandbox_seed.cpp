/*
 * Turns the literal tables below into the records of a small demo shop, writes them to a
 * SandboxStore, and adjusts some of them afterwards. seed() works in one transaction: reference
 * lists first, then business, store, terminal and staff, then categories, products with their
 * batches, customers and an offer, and last the seed functions of the other areas. Records point
 * at each other by plain id text, so an id changed in one table must be changed wherever it is
 * used. adoptAdministrator() and pointPrintersAt() rewrite records that are already stored, so
 * they have businesses, stores and terminals to change only once seed() has run.
 */
#include "sandbox_seed.h"
#include "sandbox_seed_office.h"

#include "model/business.h"
#include "model/customer.h"
#include "model/product/category_model.h"
#include "model/product/offer.h"
#include "model/product/product_model.h"
#include "model/product_batch_model.h"
#include "model/staff.h"
#include "model/store.h"
#include "model/terminal.h"
#include "sandbox_store.h"

#include "model/json.h"

namespace pos::sandbox {

using pos::Json;

namespace {

// Kept as qint64 because the offer's end date multiplies it: 365 days are 31,536,000,000 ms, which
// a 32-bit int cannot hold.
constexpr qint64 kDayMs = 86400000;

// One row of a reference table. The text is later read with QString::fromLatin1, so a row has to
// stay within Latin-1.
struct Named
{
    const char *id;
    const char *name;
};

// Reference lists: documents of a name and a deleted flag.
const Named kStoreTypes[] = {{"phone-shop", "Phone shop"}, {"electronics", "Electronics"}};
// The ids are the values demoStaff() uses as roles; a role renamed here has to be renamed there
// too.
const Named kStaffRoles[] = {{"manager", "Manager"}, {"cashier", "Cashier"}, {"technician", "Technician"}};
// The order of the rows matters: seed() numbers them from 0 as their `position`, so New comes
// first and Grade B last. The ids are also what SeedBatch::condition holds.
const Named kConditions[] = {{"new", "New"}, {"used-a", "Used - Grade A"}, {"used-b", "Used - Grade B"}};
const Named kPaymentMethods[] = {{"cash", "Cash"}, {"card", "Card"}, {"bank-direct", "Bank Direct"}};
// Products name these ids in SeedProduct::category, and the offer in seed() targets
// "c-accessories" by its text.
const Named kCategories[] = {
    {"c-phones", "Phones"}, {"c-tablets", "Tablets"}, {"c-accessories", "Accessories"}, {"c-services", "Services"}};

// One batch of a product as the table states it. Which of the last two fields counts is decided by
// the product's serialNumbers flag: with the flag set, the stock is the length of the list and
// `quantity` is not read, which is why those rows carry 0.
struct SeedBatch
{
    const char *condition;
    double costPrice;
    double price;
    double quantity;           // for a product without serial numbers
    QStringList serialNumbers; // for a serial-numbered one
};

// One product with its batches, filled by position in the table, so a new field has to go where
// the existing rows still line up with it.
struct SeedProduct
{
    const char *id;
    const char *name;
    const char *category;
    const char *ean;
    bool serialNumbers;
    QList<SeedBatch> batches;
    // Stands last with a default so that ordinary rows can leave it out; only the repair row gives
    // "service", and that turns stock keeping off in seed().
    const char *type = "product";
};

// The product table, built on the first call and shared by reference afterwards. The order of the
// rows is the order in which batches draw their numbers, and the order of batches within a row
// decides which one gives the product its price: the last.
const QList<SeedProduct> &seedProducts()
{
    static const QList<SeedProduct> products = {
        {"p-aurora-128",
         "Aurora X 128GB",
         "c-phones",
         "5060000000011",
         true,
         {{"new", 520, 699, 0, {"356938035643809", "356938035643817"}}, {"used-a", 330, 449, 0, {"356938035643825"}}}},
        {"p-aurora-256",
         "Aurora X 256GB",
         "c-phones",
         "5060000000028",
         true,
         {{"new", 610, 799, 0, {"356938035643833"}}}},
        {"p-nimbus-12",
         "Nimbus 12 64GB",
         "c-phones",
         "5060000000035",
         true,
         {{"used-a", 150, 229, 0, {"490154203237518", "490154203237526"}},
          {"used-b", 110, 169, 0, {"490154203237534"}}}},
        {"p-nimbus-12-pro",
         "Nimbus 12 Pro",
         "c-phones",
         "5060000000042",
         true,
         {{"new", 700, 899, 0, {"490154203237542", "490154203237559"}}}},
        {"p-slate-10",
         "Slate 10 Tablet",
         "c-tablets",
         "5060000000059",
         true,
         {{"new", 280, 379, 0, {"SLT10A0001", "SLT10A0002"}}}},
        {"p-slate-mini",
         "Slate Mini Tablet",
         "c-tablets",
         "5060000000066",
         true,
         {{"used-b", 90, 149, 0, {"SLTMN00017"}}}},
        {"p-usb-c-cable", "USB-C Cable 1m", "c-accessories", "5060000000073", false, {{"new", 2.5, 9.99, 25, {}}}},
        {"p-charger-20w", "Fast Charger 20W", "c-accessories", "5060000000080", false, {{"new", 7, 19.99, 12, {}}}},
        {"p-case-aurora", "Clear Case Aurora X", "c-accessories", "5060000000097", false, {{"new", 1.8, 12.5, 30, {}}}},
        {"p-protector",
         "Tempered Glass Protector",
         "c-accessories",
         "5060000000103",
         false,
         {{"new", 0.9, 7.99, 40, {}}}},
        {"p-earbuds",
         "Wireless Earbuds",
         "c-accessories",
         "5060000000110",
         false,
         {{"new", 22, 49.99, 8, {}}, {"used-a", 12, 29.99, 3, {}}}},
        {"p-screen-repair", "Screen Repair", "c-services", "", false, {}, "service"},
    };
    return products;
}

// The smallest document a reference list needs. The id is written under "_id" as well as being the
// key the caller stores it under, so both must come from the same row.
Json namedDocument(const char *id, const char *name)
{
    Json data = Json::object();
    data["_id"] = id;
    data["name"] = name;
    data["deleted"] = false;
    return data;
}

// The business without an owner: its admin, access and createdBy fields are filled by
// adoptAdministrator() once the administrator's uid is known. The "env" field is added by seed()
// on the finished JSON.
BusinessModel demoBusiness(qint64 nowMs)
{
    BusinessModel business;
    business.id = kBusinessId;
    business.name = QStringLiteral("Demo Trading Ltd");
    business.type = QStringLiteral("phone-shop");
    business.decimal = 2;
    business.address = QStringLiteral("1 High Street, Exampleton");
    business.currencyName = QStringLiteral("Pound sterling");
    business.currencyCode = QStringLiteral("GBP");
    business.phone = QStringLiteral("01000 000000");
    business.phoneCode = QStringLiteral("+44");
    business.country = QStringLiteral("United Kingdom");
    business.isoCode = QStringLiteral("GB");
    business.iso3Code = QStringLiteral("GBR");
    business.email = QStringLiteral("shop@example.com");
    business.staff = {};
    business.createdOn = nowMs;
    business.serverTimestamp = nowMs;
    business.serverId = kBusinessId;
    return business;
}

// The demo store, tied to the business by kBusinessId. It repeats the business's currency, address
// and phone details as its own copy, so a change to one of them has to be made in both functions.
StoreModel demoStore(qint64 nowMs)
{
    StoreModel store;
    store.id = kStoreId;
    store.name = QStringLiteral("Demo Store");
    store.business = kBusinessId;
    store.type = QStringLiteral("phone-shop");
    store.decimal = 2;
    store.address = QStringLiteral("1 High Street, Exampleton");
    store.currencyName = QStringLiteral("Pound sterling");
    store.currencyCode = QStringLiteral("GBP");
    store.phone = QStringLiteral("01000 000000");
    store.phoneCode = QStringLiteral("+44");
    store.country = QStringLiteral("United Kingdom");
    store.isoCode = QStringLiteral("GB");
    store.iso3Code = QStringLiteral("GBR");
    store.email = QStringLiteral("shop@example.com");
    store.thanksNote = QStringLiteral("Thank you for shopping with us");
    store.barcodeSuffix = QStringLiteral("SKU");
    store.buyBackCommissionRate = 10;
    store.buyBackDuration = 30;
    store.extensionCommissionRate = 5;
    store.extensionDuration = 7;
    // Four idle minutes before the till asks who is there: time to look round on a first try, and still under the
    // five-minute count, past which the question would never come.
    store.terminalSessionShowInActivityDialogDuration = 240;
    // Only the ids go into the store; the staff records themselves are written by seed() from the
    // same list, which keeps the two in step.
    for (const DemoStaff &member : demoStaff())
        store.staff.append(member.id);
    store.createdOn = nowMs;
    store.serverTimestamp = nowMs;
    store.serverId = kStoreId;
    return store;
}

// The front till of the demo store. Receipt and label printer share one address and one port, so a
// single listener on that port gets both kinds of print job.
TerminalModel demoTerminal(qint64 nowMs, int printerPort)
{
    TerminalModel terminal;
    terminal.id = kTerminalId;
    terminal.name = QStringLiteral("Front Till");
    terminal.pin = QStringLiteral("0000");
    terminal.store = kStoreId;
    terminal.lock = true;
    terminal.receiptPrinterType = QStringLiteral("network");
    terminal.labelPrinterType = QStringLiteral("network");
    terminal.receiptThermalPrinterIP = kLoopbackAddress;
    terminal.labelThermalPrinterIP = kLoopbackAddress;
    // The port is the one given at seeding time; pointPrintersAt() overwrites it when a stored
    // terminal has to follow a new port.
    terminal.receiptThermalPrinterPort = printerPort;
    terminal.labelThermalPrinterPort = printerPort;
    terminal.createdOn = nowMs;
    terminal.serverTimestamp = nowMs;
    terminal.serverId = kTerminalId;
    return terminal;
}

} // namespace

// Not a list of everything seed() writes: Category, Product, ProductBatch, Customer and Offer
// records go into the same store but are not named here.
const QStringList &documentCollections()
{
    static const QStringList collections = {
        QStringLiteral("StoreType"),         QStringLiteral("StaffRole"), QStringLiteral("ProductCondition"),
        QStringLiteral("PaymentMethod"),     QStringLiteral("Business"),  QStringLiteral("Store"),
        QStringLiteral("Terminal"),          QStringLiteral("Staff"),     QStringLiteral("User"),
        QStringLiteral("StoreNotification"), QStringLiteral("Job"),       QStringLiteral("JobTimeline"),
    };
    return collections;
}

// The staff of the demo store. The first entry is recorded as staff and creator of the seeded
// batches, so the list must not be empty and reordering it changes who that is. Each id needs its
// three-character "st-" prefix, because seed() cuts it off to make the e-mail address.
const QList<DemoStaff> &demoStaff()
{
    static const QList<DemoStaff> staff = {
        {QStringLiteral("st-alex"), QStringLiteral("Alex Manager"), QStringLiteral("manager"), QStringLiteral("1111")},
        {QStringLiteral("st-blair"), QStringLiteral("Blair Cashier"), QStringLiteral("cashier"),
         QStringLiteral("2222")},
        {QStringLiteral("st-casey"), QStringLiteral("Casey Technician"), QStringLiteral("technician"),
         QStringLiteral("3333")},
    };
    return staff;
}

// Fills the store from the tables above. The ids are fixed and nothing is checked for being there
// already, so it is meant to run on an empty store; `nowMs` stamps the records, so one run gives
// them a single common time.
void seed(SandboxStore &store, qint64 nowMs, int printerPort)
{
    // One transaction spans the base records and the seed functions called at the end, so records
    // that refer to each other are written together.
    store.transaction([&] {
        for (const Named &type : kStoreTypes)
            store.put(QStringLiteral("StoreType"), QString::fromLatin1(type.id), namedDocument(type.id, type.name));
        for (const Named &role : kStaffRoles)
            store.put(QStringLiteral("StaffRole"), QString::fromLatin1(role.id), namedDocument(role.id, role.name));
        // The application lists conditions ordered by `position`: a document without one is left out of the list.
        int position = 0;
        for (const Named &condition : kConditions) {
            Json document = namedDocument(condition.id, condition.name);
            // Counts from 0 in table order: "new" gets 0, "used-a" 1 and "used-b" 2.
            document["position"] = position++;
            store.put(QStringLiteral("ProductCondition"), QString::fromLatin1(condition.id), document);
        }
        for (const Named &method : kPaymentMethods)
            store.put(QStringLiteral("PaymentMethod"), QString::fromLatin1(method.id),
                      namedDocument(method.id, method.name));

        Json businessJson = demoBusiness(nowMs).toJson();
        // My Businesses, like the store list, asks for the records of the live environment only.
        businessJson["env"] = "productionRelease";
        store.put(QStringLiteral("Business"), kBusinessId, businessJson);
        Json storeJson = demoStore(nowMs).toJson();
        // The administrator's store list asks for the stores of the live environment only.
        storeJson["env"] = "productionRelease";
        store.put(QStringLiteral("Store"), kStoreId, storeJson);
        store.put(QStringLiteral("Terminal"), kTerminalId, demoTerminal(nowMs, printerPort).toJson());

        for (const DemoStaff &member : demoStaff()) {
            StaffModel staff;
            staff.id = member.id;
            staff.role = member.role;
            staff.name = member.name;
            // The first word of the name is the first name and everything after the first space
            // the last name: "Alex Manager" gives "Alex" and "Manager", and a third word would
            // stay in the last name.
            staff.firstName = member.name.section(QLatin1Char(' '), 0, 0);
            staff.lastName = member.name.section(QLatin1Char(' '), 1);
            // Only the digest of the PIN is stored, so a sign-in has to digest what was typed and
            // compare the results.
            staff.password = digestSecret(member.pin);
            staff.store = kStoreId;
            staff.email = member.id.mid(3) + QStringLiteral("@example.com");
            staff.createdOn = nowMs;
            staff.updatedOn = nowMs;
            staff.serverTimestamp = nowMs;
            staff.serverId = member.id;
            store.put(QStringLiteral("Staff"), member.id, staff.toJson());
        }

        for (const Named &named : kCategories) {
            CategoryModel category;
            category.id = QString::fromLatin1(named.id);
            category.name = QString::fromLatin1(named.name);
            category.store = kStoreId;
            category.availableStores = QStringList{kStoreId};
            category.createdOn = nowMs;
            category.updatedOn = nowMs;
            category.serverTimestamp = nowMs;
            category.serverId = category.id;
            Json json = category.toJson();
            // Listings carry the backend's "_id"; the writer's "id" is for the create and change calls.
            json["_id"] = named.id;
            store.put(QStringLiteral("Category"), category.id, json);
        }

        // The batches of a product are written inside its turn of the loop and the product after
        // them, because its batch lists, totals and price are gathered while they are made.
        for (const SeedProduct &seedProduct : seedProducts()) {
            ProductModel product;
            product.id = QString::fromLatin1(seedProduct.id);
            product.name = QString::fromLatin1(seedProduct.name);
            product.eanOrUpc = QString::fromLatin1(seedProduct.ean);
            product.barcode = product.eanOrUpc;
            product.type = QString::fromLatin1(seedProduct.type);
            product.categories = {QString::fromLatin1(seedProduct.category)};
            product.store = kStoreId;
            // A service has no stock to count, so only rows of type "product" turn stock keeping
            // on.
            product.enableStock = product.type == QLatin1String("product");
            product.enableSerialNumber = seedProduct.serialNumbers;
            product.vat = 20;
            product.createdOn = nowMs;
            product.updatedOn = nowMs;
            product.serverTimestamp = nowMs;
            product.condition = QStringLiteral("new");
            // Price and cost otherwise come from the batches; a product without one, here the
            // screen repair, needs fixed figures instead.
            if (seedProduct.batches.isEmpty()) {
                product.price = 59;
                product.costPrice = 20;
            }
            // Adds up the units per condition. Aurora X 128GB ends with 2 for "new" and 1 for
            // "used-a", next to a remainingStock raised by 3.
            Json remainingByCondition = Json::object();
            for (const SeedBatch &seedBatch : seedProduct.batches) {
                // One number gives the batch its id, its batchId and its barcode: 1001 makes
                // pb-1001 and SKU1001. The letters of the barcode are the same as the store's
                // barcodeSuffix.
                const qint64 batchId = store.next(QStringLiteral("batchId"), 1001);
                ProductBatchModel batch;
                batch.id = QStringLiteral("pb-%1").arg(batchId);
                batch.batchId = batchId;
                batch.barcode = QStringLiteral("SKU%1").arg(batchId);
                batch.product = product.id;
                batch.name = product.name;
                batch.categories = product.categories;
                batch.condition = QString::fromLatin1(seedBatch.condition);
                batch.eanOrUpc = product.eanOrUpc;
                batch.type = product.type;
                batch.costPrice = seedBatch.costPrice;
                batch.price = seedBatch.price;
                batch.vat = product.vat;
                batch.store = kStoreId;
                batch.staff = demoStaff().first().id;
                // For serial-numbered goods the list is the truth: two IMEIs mean a quantity of 2,
                // whatever the row's quantity says.
                const double quantity =
                    seedProduct.serialNumbers ? double(seedBatch.serialNumbers.size()) : seedBatch.quantity;
                batch.remainingStock = quantity;
                // Serial-numbered stock is made from a whole number and other stock from a double,
                // so the kind of Number depends on the product.
                batch.availableStock = seedProduct.serialNumbers ? Number(qint64(quantity)) : Number(quantity);
                // A batch built in code writes null for the counters it has not set, and the reader refuses that.
                for (std::optional<double> *counter :
                     {&batch.transferringStock, &batch.transferredStock, &batch.lostStock, &batch.lostReserve,
                      &batch.lostBuyBack, &batch.lostTransferring, &batch.lostTotal, &batch.itemsSold})
                    *counter = 0;
                batch.archive = false;
                batch.draft = false;
                // All three lists start out the same because no unit of a new batch has been sold
                // or set aside yet.
                batch.serialNumberIndexes = seedBatch.serialNumbers;
                batch.serialNumberRemaining = seedBatch.serialNumbers;
                batch.serialNumberAvailable = seedBatch.serialNumbers;
                batch.createdOn = nowMs;
                batch.updatedOn = nowMs;
                batch.serverTimestamp = nowMs;
                batch.createdBy = demoStaff().first().id;
                batch.env = QStringLiteral("productionRelease");
                batch.v = 0;
                store.put(QStringLiteral("ProductBatch"), batch.id, batch.toJson());

                product.batches.append(Json(batch.id.toStdString()));
                product.remainingBatches.append(Json(batch.id.toStdString()));
                product.remainingStock += quantity;
                // Each batch overwrites the figures of the one before, so the product ends with
                // those of its last batch: Aurora X 128GB gets a price of 449 and a cost of 330
                // from "used-a", not 699 and 520 from "new".
                product.costPrice = seedBatch.costPrice;
                product.price = seedBatch.price;
                const std::string condition = seedBatch.condition;
                // The fallback 0.0 covers the first batch of a condition; a second batch of the
                // same condition adds to the sum instead of replacing it.
                remainingByCondition[condition] = remainingByCondition.value(condition, 0.0) + quantity;
            }
            product.remainingStockByCondition = remainingByCondition;
            // The condition names are taken from the keys of the sums, so each appears once even
            // if several batches share it.
            for (auto it = remainingByCondition.begin(); it != remainingByCondition.end(); ++it)
                product.remainingStockConditions.append(Json(it.key()));
            // Having batches is enough to set this, because each batch in the table holds at least
            // one unit. A row with an empty batch would need a real check of the sums.
            product.allConditionsAreInStock = !seedProduct.batches.isEmpty();
            store.put(QStringLiteral("Product"), product.id, product.toJson());
        }

        // The customers are used nowhere else, so their table lives inside the function. The order
        // of the pointers has to match the order of the values in the rows.
        const struct
        {
            const char *id, *first, *last, *email, *phone;
        } customers[] = {{"cu-sam", "Sam", "Taylor", "sam.taylor@example.com", "07000 000001"},
                         {"cu-robin", "Robin", "Patel", "robin.patel@example.com", "07000 000002"}};
        for (const auto &seedCustomer : customers) {
            CustomerModel customer;
            customer.id = QString::fromLatin1(seedCustomer.id);
            customer.firstName = QString::fromLatin1(seedCustomer.first);
            customer.lastName = QString::fromLatin1(seedCustomer.last);
            customer.email = QString::fromLatin1(seedCustomer.email);
            customer.phone = QString::fromLatin1(seedCustomer.phone);
            customer.address = QStringLiteral("2 Market Street");
            customer.townOrCity = QStringLiteral("Exampleton");
            customer.postalCode = QStringLiteral("EX1 1AA");
            customer.store = kStoreId;
            customer.createdOn = nowMs;
            customer.updatedOn = nowMs;
            customer.serverTimestamp = nowMs;
            customer.serverId = customer.id;
            store.put(QStringLiteral("Customer"), customer.id, customer.toJson());
        }

        OfferModel offer;
        offer.id = QStringLiteral("of-accessories-10");
        offer.title = QStringLiteral("10% off accessories");
        offer.status = OfferStatus::active;
        offer.type = OfferType::percentage;
        offer.value = Number(10);
        // Starting a day before `nowMs` makes the offer valid at once; it then runs for 365 days
        // from the seeding.
        offer.startsAt = nowMs - kDayMs;
        offer.endsAt = nowMs + 365 * kDayMs;
        OfferTargetModel target;
        target.scope = TargetScope::category;
        // Has to be an id from kCategories, since nothing here checks that the category exists.
        target.categoryIds = QStringList{QStringLiteral("c-accessories")};
        offer.target = target;
        OfferRedemptionModel redemption;
        redemption.modes = {RedemptionMode::automatic};
        redemption.autoApplyRank = Number(1);
        offer.redemption = redemption;
        offer.combinable = true;
        offer.storeId = kStoreId;
        offer.businessId = kBusinessId;
        offer.deleted = false;
        offer.blocked = false;
        // The id is an optional in this model; dereferencing it is valid because it was set above.
        store.put(QStringLiteral("Offer"), *offer.id, offer.toJson());

        // Each endpoint group's own records, one line each. The transfer leaves its store's stock before the
        // stock-takes open, so that each take's lines hold what their batches hold.
        seedSelling(store, nowMs);
        seedBackOffice(store, nowMs);
        seedStockTransfers(store, nowMs);
        seedStockTakes(store, nowMs);
        seedJobs(store, nowMs);
        seedBuybacks(store, nowMs);
    });
}

// Works on all Business and Store records, not just the demo ones, and leaves a single User record
// behind. The admin lists are replaced rather than extended, so the uid of an earlier start does
// not linger in them. Ownership and profile change in one transaction.
void adoptAdministrator(SandboxStore &store, const QString &uid, const QString &email, qint64 nowMs)
{
    store.transaction([&] {
        for (const QString &collection : {QStringLiteral("Business"), QStringLiteral("Store")}) {
            // The loop variable is a copy, so the changes reach the store only through the put()
            // at its end.
            for (Json record : store.all(collection)) {
                record["admin"] = Json::array({uid.toStdString()});
                record["createdBy"] = uid.toStdString();
                // The access list belongs to the business alone; store records get no such field.
                if (collection == QLatin1String("Business"))
                    record["access"] = Json::array({uid.toStdString()});
                store.put(collection, QString::fromStdString(record.value("_id", std::string())), record);
            }
        }
        // Earlier starts' accounts are gone from the sign-in emulator: their profiles go too.
        for (const Json &user : store.all(QStringLiteral("User")))
            store.remove(QStringLiteral("User"), QString::fromStdString(user.value("_id", std::string())));
        // The new profile is written after the removal loop; written before it, it would be
        // removed along with the old ones.
        Json user = Json::object();
        user["_id"] = uid.toStdString();
        user["username"] = "demo-admin";
        user["name"] = "Demo Administrator";
        user["email"] = email.toStdString();
        user["verified"] = true;
        // A GeoJSON point: longitude comes first, then latitude. The inner pair of numbers becomes
        // an array, while the outer pairs, each starting with a string, become an object.
        user["location"] = {{"type", "Point"}, {"coordinates", {-122.389977, 37.615223}}};
        user["profileCreated"] = true;
        user["usernameCreated"] = true;
        user["status"] = "No Status";
        user["created"] = nowMs;
        store.put(QStringLiteral("User"), uid, user);
    });
}

// Changes the four printer fields and puts each terminal back with its other fields as they were.
// It covers the terminals of all stores, and running it again with the same port changes nothing.
void pointPrintersAt(SandboxStore &store, int printerPort)
{
    store.transaction([&] {
        for (Json terminal : store.all(QStringLiteral("Terminal"))) {
            terminal["receiptThermalPrinterIP"] = kLoopbackAddress.toStdString();
            terminal["labelThermalPrinterIP"] = kLoopbackAddress.toStdString();
            terminal["receiptThermalPrinterPort"] = printerPort;
            terminal["labelThermalPrinterPort"] = printerPort;
            store.put(QStringLiteral("Terminal"), QString::fromStdString(terminal.value("_id", std::string())),
                      terminal);
        }
    });
}

} // namespace pos::sandbox
