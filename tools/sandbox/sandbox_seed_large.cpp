// A big store's scale on top of the first state: 10,000 products with a batch each and 50,000 invoices of the last
// month in the demo store (sales, repair services, purchases and sales returns, with their lines), so the lists,
// reports and insights can be tried at the size a busy store reaches. Built in the seed's transaction through one
// prepared statement, so the sandbox starts in seconds.

#include "model/invoice.h"
#include "model/invoice_line.h"
#include "model/invoice_return.h"
#include "model/product/product_model.h"
#include "model/product_batch_model.h"
#include "sandbox_routes.h"
#include "sandbox_seed.h"
#include "sandbox_store.h"

#include "model/json.h"

#include <QRandomGenerator>

#include <cmath>

namespace pos::sandbox {

namespace {

// Serves as the size of the reserved block of batch ids, the loop bound and the range of the
// random pick for invoice lines, so the three cannot drift apart.
constexpr int kLargeProducts = 10000;
constexpr int kLargeInvoices = 50000;
// Must be 64 bits wide: the 60 days used below are 5,184,000,000 ms.
constexpr qint64 kDayMs = 86400000;

// Rounds an amount to two decimals, halves away from zero: a cost of 12.34 times 1.6 is 19.744 and
// becomes 19.74.
double money(double value)
{
    return std::round(value * 100) / 100;
}

// Keeps a finished product and its only batch in memory, so the invoice loop can copy prices and
// names from them without reading the store again.
struct LargeProduct
{
    ProductModel product;
    ProductBatchModel batch;
};

// Both arrays hold eight entries and are indexed with a literal 8 below; adding or removing one
// means changing those numbers as well.
const char *const kMakers[] = {"Aurora", "Nimbus", "Vertex", "Solace", "Quill", "Harbor", "Ember", "Lumen"};
const char *const kKinds[] = {"Case", "Charger", "Cable", "Screen Guard", "Earbuds", "Stand", "Power Bank", "Mount"};

} // namespace

// Runs in three passes: collect the ids of the base records, make products with one batch each,
// then make invoices that draw on those products. It opens no transaction of its own, and it needs
// the base seed first, since categories and customers are read from the store.
void seedLarge(SandboxStore &store, qint64 nowMs)
{
    QStringList categories;
    for (const Json &category : store.all(QStringLiteral("Category"))) {
        if (qtext(category.value("store", Json())) == kStoreId)
            categories.append(qtext(category.value("_id", Json())));
    }
    // A blank entry keeps `i % categories.size()` below from dividing by zero. Customers may stay
    // empty, because they are checked before use.
    if (categories.isEmpty())
        categories.append(QString());
    QStringList customers;
    for (const Json &customer : store.all(QStringLiteral("Customer"))) {
        if (qtext(customer.value("store", Json())) == kStoreId)
            customers.append(qtext(customer.value("_id", Json())));
    }
    QStringList staff;
    for (const DemoStaff &member : demoStaff())
        staff.append(member.id);

    // A fixed seed: every large start holds the same figures.
    QRandomGenerator random(20261217);
    // Takes the whole block of ids at once, so the batches are numbered firstBatchId + i without
    // asking the counter ten thousand times.
    const qint64 firstBatchId = store.reserve(QStringLiteral("batchId"), kLargeProducts, 1001);
    BulkWriter writer(store);
    QList<LargeProduct> products;
    products.reserve(kLargeProducts);
    for (int i = 0; i < kLargeProducts; ++i) {
        LargeProduct made;
        ProductModel &product = made.product;
        // Padded to five digits, p-large-00001 to p-large-10000, so that the ids sort as text in
        // the order they were made.
        product.id = QStringLiteral("p-large-%1").arg(i + 1, 5, 10, QLatin1Char('0'));
        // The maker changes with each product and the kind after eight: i = 0 gives "Aurora Case
        // 1" and i = 8 "Aurora Charger 9". The 64 pairs repeat, and the number at the end keeps
        // the names apart.
        product.name = QStringLiteral("%1 %2 %3")
                           .arg(QLatin1String(kMakers[i % 8]), QLatin1String(kKinds[(i / 8) % 8]))
                           .arg(i + 1);
        // Five fixed digits and eight counted ones make thirteen: the first product gets
        // 5069900000001.
        product.eanOrUpc = QStringLiteral("50699%1").arg(i + 1, 8, 10, QLatin1Char('0'));
        product.barcode = product.eanOrUpc;
        product.type = QStringLiteral("product");
        product.categories = {categories[i % categories.size()]};
        product.store = kStoreId;
        product.enableStock = true;
        product.enableSerialNumber = false;
        product.vat = 20;
        product.condition = QStringLiteral("new");
        // Sixty days back is before the oldest invoice, which is at most thirty days old, so
        // nothing is sold before it exists.
        product.createdOn = nowMs - 60 * kDayMs;
        product.updatedOn = product.createdOn;
        product.serverTimestamp = product.createdOn;

        const qint64 batchId = firstBatchId + i;
        ProductBatchModel &batch = made.batch;
        batch.id = QStringLiteral("pb-%1").arg(batchId);
        batch.batchId = batchId;
        batch.barcode = QStringLiteral("SKU%1").arg(batchId);
        batch.product = product.id;
        batch.name = product.name;
        batch.categories = product.categories;
        batch.condition = QStringLiteral("new");
        batch.eanOrUpc = product.eanOrUpc;
        batch.type = product.type;
        // The draw is 0 to 3999, so the cost lies between 2.00 and 41.99 and the price between
        // 3.20 and 67.18. The order of the draws is part of the result: one more or one fewer here
        // shifts the figures made after it.
        batch.costPrice = money(2 + random.bounded(4000) / 100.0);
        batch.price = money(batch.costPrice * 1.6);
        batch.vat = product.vat;
        batch.store = kStoreId;
        batch.staff = staff.first();
        batch.remainingStock = 50;
        batch.availableStock = Number(50.0);
        // Unset counters would be written as null, which the batch reader refuses, so they are set
        // to zero as in seed().
        for (std::optional<double> *counter :
             {&batch.transferringStock, &batch.transferredStock, &batch.lostStock, &batch.lostReserve,
              &batch.lostBuyBack, &batch.lostTransferring, &batch.lostTotal, &batch.itemsSold})
            *counter = 0;
        batch.archive = false;
        batch.draft = false;
        batch.createdOn = product.createdOn;
        batch.updatedOn = product.createdOn;
        batch.serverTimestamp = product.createdOn;
        batch.createdBy = staff.first();
        batch.env = QStringLiteral("productionRelease");
        batch.v = 0;
        writer.put(QStringLiteral("ProductBatch"), batch.id, batch.toJson());

        // With a single batch the product's price, cost and stock are simply those of the batch.
        product.price = batch.price;
        product.costPrice = batch.costPrice;
        product.batches.append(Json(batch.id.toStdString()));
        product.remainingBatches.append(Json(batch.id.toStdString()));
        product.remainingStock = batch.remainingStock;
        writer.put(QStringLiteral("Product"), product.id, product.toJson());
        // `product` and `batch` refer into `made`, so this move has to stay after their last use.
        products.append(std::move(made));
    }
    // A month of documents, oldest first, numbered as the posts number them.
    const qint64 firstNumber = store.reserve(QStringLiteral("invoiceNumber"), kLargeInvoices, 1001);
    const qint64 start = nowMs - 30 * kDayMs;
    // Thirty days over 50,000 invoices gives 51,840 ms, a bit under a minute for each.
    const qint64 step = (nowMs - start) / kLargeInvoices;
    qint64 returns = 0;
    for (int i = 0; i < kLargeInvoices; ++i) {
        const int kind = int(random.bounded(100));
        // Of a hundred possible draws, 0 to 84 make a sale, 85 to 89 a service and 90 to 99 a
        // purchase.
        const QString type = kind < 85   ? QStringLiteral("Sales")
                             : kind < 90 ? QStringLiteral("Service")
                                         : QStringLiteral("Purchase");
        // Each invoice falls at a random point inside its own slot, so times rise with the numbers
        // and stay before `nowMs`. The lower limit of 1 keeps the random range from being empty
        // should the constants ever bring the step down to 0.
        const qint64 at = start + qint64(i) * step + qint64(random.bounded(int(std::max<qint64>(1, step))));
        InvoiceModel invoice;
        invoice.number = int(firstNumber + i);
        invoice.id = QStringLiteral("inv-large-%1").arg(invoice.number);
        invoice.store = kStoreId;
        invoice.type = type;
        invoice.staff = staff[i % staff.size()];
        invoice.terminal = kTerminalId;
        // Services and purchases get a customer whenever there is one; of the sales only those
        // with i divisible by 3 do, and the others are without a customer.
        if (!customers.isEmpty() && (type != QLatin1String("Sales") || i % 3 == 0))
            invoice.customer = customers[i % customers.size()];
        if (type == QLatin1String("Purchase"))
            invoice.supplier = kSupplierId;
        invoice.createdOn = at;
        invoice.updatedOn = at;
        invoice.env = QStringLiteral("productionRelease");
        // One to three lines. Products are drawn independently, so the same one can appear twice
        // on an invoice.
        const int lines = 1 + int(random.bounded(3));
        double total = 0;
        double cost = 0;
        for (int l = 0; l < lines; ++l) {
            const LargeProduct &made = products[int(random.bounded(kLargeProducts))];
            const double quantity = 1 + random.bounded(3);
            // A purchase adds the same amount to total and cost and writes no Sale record.
            if (type == QLatin1String("Purchase")) {
                total += made.batch.costPrice * quantity;
                cost += made.batch.costPrice * quantity;
                continue; // bought stock: the invoice's totals carry it
            }
            SaleModel sale;
            sale.id = QStringLiteral("sale-%1-%2").arg(invoice.number).arg(l + 1);
            sale.name = made.batch.name;
            sale.invoice = invoice.id;
            sale.store = kStoreId;
            sale.eanOrUpc = made.batch.eanOrUpc;
            sale.condition = made.batch.condition;
            // This is the batch's number as text; productBatch below holds its document id, such
            // as pb-1001.
            sale.batchId = QString::number(made.batch.batchId);
            sale.categories = made.batch.categories;
            sale.quantitySold = quantity;
            sale.costPrice = made.batch.costPrice;
            sale.totalCostPrice = money(made.batch.costPrice * quantity);
            sale.price = made.batch.price;
            // Sold at the full price, without a discount. The value is per unit, and the total
            // next to it is multiplied by the quantity.
            sale.soldValue = made.batch.price;
            sale.totalSoldValue = money(made.batch.price * quantity);
            sale.vat = made.batch.vat;
            sale.barcode = made.batch.barcode;
            sale.product = made.product.id;
            sale.productBatch = made.batch.id;
            sale.staff = invoice.staff;
            sale.terminal = invoice.terminal;
            sale.customer = invoice.customer;
            sale.createdOn = at;
            sale.returned = false;
            total += sale.totalSoldValue;
            cost += sale.totalCostPrice;
            // One sale in forty comes back the next hour.
            if (type == QLatin1String("Sales") && i % 40 == 0 && l == 0) {
                // Set before the copy is taken and before the sale is written at the end of the
                // loop, so both records show the returned unit.
                sale.quantityReturned = 1;
                SaleModel back = sale;
                // Raises the counter here; the return document below uses the same value, so the
                // two ids share their number.
                back.id = QStringLiteral("sale-return-large-%1").arg(++returns);
                back.quantitySold = 1;
                back.totalSoldValue = sale.soldValue;
                back.totalCostPrice = sale.costPrice;
                back.createdOn = at + 3600000;
                InvoiceReturnModel document;
                document.id = QStringLiteral("ret-large-%1").arg(returns);
                // Drawn one at a time, unlike the invoice numbers, because how many sales come
                // back depends on the random types.
                document.returnNumber = int(store.next(QStringLiteral("returnNumber"), 5001));
                document.invoice = invoice.id;
                document.invoiceNumber = invoice.number;
                document.store = kStoreId;
                document.type = QStringLiteral("SalesReturn");
                document.staff = invoice.staff;
                document.terminal = invoice.terminal;
                document.customer = invoice.customer;
                document.returnReason = QStringLiteral("Changed mind");
                // A single unit comes back, so the totals are the unit's price and cost even if
                // the line sold three.
                document.totalPrice = sale.soldValue;
                document.totalPaid = sale.soldValue;
                document.totalBasePrice = sale.soldValue;
                document.totalCostPrice = sale.costPrice;
                document.paymentMethods = Json{{"Cash", sale.soldValue}};
                document.createdOn = *back.createdOn;
                document.updatedOn = *back.createdOn;
                document.env = invoice.env;
                writer.put(QStringLiteral("SaleReturn"), *back.id, back.toJson());
                writer.put(QStringLiteral("InvoiceReturn"), document.id, document.toJson());
            }
            writer.put(QStringLiteral("Sale"), *sale.id, sale.toJson());
        }
        // Rounded once more, because adding doubles can leave a tiny remainder. The invoice
        // follows its lines since its totals come from them.
        invoice.totalPrice = money(total);
        invoice.totalBasePrice = invoice.totalPrice;
        invoice.totalPriceBeforeAdjustments = invoice.totalPrice;
        invoice.totalCostPrice = money(cost);
        // Prices include 20% VAT, so the tax is what remains after dividing by 1.2: a total of 120
        // holds 20. The divisor has to follow the rate given to the products.
        invoice.totalVat = money(total - total / 1.2);
        invoice.totalPaid = invoice.totalPrice;
        // Paid in full by one method, cash for even i and card for odd.
        invoice.paymentMethods = i % 2 == 0 ? Json{{"Cash", invoice.totalPrice}} : Json{{"Card", invoice.totalPrice}};
        writer.put(QStringLiteral("Invoice"), invoice.id, invoice.toJson());
    }
    // Has to follow the last put() on the writer.
    writer.finish();
}

} // namespace pos::sandbox
