/*
 * Turns cart lines and payments into changes of the stored records for selling, returning and
 * settling invoices. A line passes sellableLine first, which pairs it with its stored batch and
 * product; takeOutOfStock then relies on that pairing and checks nothing again. Each stock move
 * writes the batch before the product's summary is worked out, because the summary is read back
 * from the stored batches. Amounts are rounded through Money at a store's decimals when a due is
 * settled. Nothing is kept here between calls: all lasting state is in the SandboxStore that is
 * passed in.
 */
#include "sandbox_invoicing.h"

#include "model/customer.h"
#include "model/invoice.h"
#include "model/ledger_model.h"
#include "model/staff.h"
#include "model/store.h"
#include "model/terminal.h"
#include "sandbox_query.h"
#include "sandbox_store.h"

#include <QSet>

#include <algorithm>
#include <cmath>
#include <optional>

namespace pos::sandbox {

// The scale is the power of ten that moves the last kept decimal to the units place: 2 decimals
// give 100. Out-of-range settings are clamped, so -1 acts as 0 (scale 1) and 9 as 6.
Money::Money(int decimals)
    : scale(std::pow(10.0, std::clamp(decimals, 0, 6)))
{
}

double Money::operator()(double amount) const
{
    // With 2 decimals, 2.346 becomes 234.6, rounds to 235 and comes back as 2.35. Halves round
    // away from zero.
    return std::round(amount * scale) / scale;
}

double checkedAmount(double amount, const QString &what)
{
    // The finite test has to be there, since NaN compares false with both limits and would slip
    // past them. Zero and exactly 1e9 are accepted.
    if (!std::isfinite(amount) || amount < 0 || amount > 1e9)
        refuse(422, QStringLiteral("%1 is not a valid amount").arg(what));
    // Reached with a bad amount if refuse ever returned; the checks in these functions count on it
    // leaving the call.
    return amount;
}

StockLine sellableLine(SandboxStore &store, const CartItemModel &item, const QString &storeId,
                       const QList<StockLine> &earlier)
{
    Records records{store};
    StockLine line;
    line.item = item;
    // Two kinds of line part here: one naming only a product, which is finished inside this block,
    // and one naming a batch. A line naming both is treated as a batch line.
    if ((!item.productBatch || item.productBatch->id.isEmpty()) && item.product && !item.product->id.isEmpty()) {
        // A product kept without stock (a repair service) is sold without a batch, at its own price.
        line.product = ProductModel::fromJson(
            records.required(QStringLiteral("Product"), item.product->id, QStringLiteral("product")));
        // A product that keeps stock must name its batch, or its units would be sold without any
        // stock going down.
        if (line.product.enableStock)
            refuse(422, QStringLiteral("A line of %1 has no batch").arg(line.product.name));
        if (line.product.store != storeId)
            refuse(422, QStringLiteral("%1 is not sold in this store").arg(line.product.name));
        line.quantity = item.quantity.toDouble();
        // Services are sold in whole units only: 1.5 differs from its floor of 1 and is refused,
        // while 1e6 itself still passes.
        if (!std::isfinite(line.quantity) || line.quantity <= 0 || line.quantity > 1e6 ||
            line.quantity != std::floor(line.quantity))
            refuse(422, QStringLiteral("The quantity of %1 is not valid").arg(line.product.name));
        if (!item.sn.isEmpty())
            refuse(422, QStringLiteral("%1 is not sold by serial number").arg(line.product.name));
        // Only earlier lines without a batch are compared, as a line with one is matched by batch
        // id further down. The caller has to pass in the lines it has already accepted.
        for (const StockLine &other : earlier) {
            if (other.batch.id.isEmpty() && other.product.id == line.product.id)
                refuse(422, QStringLiteral("%1 is on two lines").arg(line.product.name));
        }
        // The batch is filled from the product so later code can read price, cost and VAT from
        // line.batch for both kinds of line. Its id stays empty, and that is how takeOutOfStock
        // and the duplicate check recognise a service.
        line.batch.name = line.product.name;
        line.batch.store = storeId;
        line.batch.product = line.product.id;
        line.batch.price = checkedAmount(line.product.price, QStringLiteral("The price of %1").arg(line.product.name));
        line.batch.costPrice = line.product.costPrice;
        line.batch.vat = line.product.vat;
        line.batch.categories = line.product.categories;
        line.batch.eanOrUpc = line.product.eanOrUpc;
        return line;
    }
    if (!item.productBatch || item.productBatch->id.isEmpty())
        refuse(422, QStringLiteral("A line has no batch"));
    line.batch = ProductBatchModel::fromJson(
        records.required(QStringLiteral("ProductBatch"), item.productBatch->id, QStringLiteral("batch")));
    // From here the checks read the stored batch, and the product is the one that batch names, so
    // a product id sent with the line has no say.
    const ProductBatchModel &batch = line.batch;
    if (batch.store != storeId)
        refuse(422, QStringLiteral("%1 is not stocked in this store").arg(batch.name));
    line.product = ProductModel::fromJson(
        records.required(QStringLiteral("Product"), batch.product.value_or(QString()), QStringLiteral("product")));
    line.quantity = item.quantity.toDouble();
    const double quantity = line.quantity;
    // A fraction such as 0.5 passes only when the batch allows partial quantities; zero and
    // negative quantities never do.
    if (!std::isfinite(quantity) || quantity <= 0 || quantity > 1e6 ||
        (!batch.enablePartialQuantity && quantity != std::floor(quantity)))
        refuse(422, QStringLiteral("The quantity of %1 is not valid").arg(batch.name));
    // Each line is checked against the stored stock on its own. With 5 in stock, two lines of 3
    // from one batch would both pass and sell 6.
    for (const StockLine &other : earlier) {
        if (other.batch.id == batch.id)
            refuse(422, QStringLiteral("The batch of %1 is on two lines").arg(batch.name));
    }
    if (line.product.enableSerialNumber) {
        // One distinct serial number per unit: a serial named twice would sell one unit as two.
        const QSet<QString> distinct(item.sn.cbegin(), item.sn.cend());
        if (distinct.size() != item.sn.size())
            refuse(422, QStringLiteral("A serial number of %1 is on the line twice").arg(batch.name));
        // A fractional quantity can't match a count of serials, so units with serial numbers are
        // sold whole even if the batch allows parts.
        if (double(item.sn.size()) != quantity)
            refuse(422, QStringLiteral("Pick one serial number per unit of %1").arg(batch.name));
        for (const QString &serial : item.sn) {
            if (!batch.isSerialNumberSellable(serial))
                refuse(422, QStringLiteral("Serial number %1 is not available").arg(serial));
        }
    } else if (!item.sn.isEmpty()) {
        refuse(422, QStringLiteral("%1 is not sold by serial number").arg(batch.name));
    }
    // The small margin absorbs floating-point error: 0.3 less 0.1 is stored as slightly under 0.2,
    // and a sale of the last 0.2 must still pass. Products that keep no stock skip the test.
    if (line.product.enableStock && batch.getAvailableToSale().toDouble() + 1e-9 < quantity)
        refuse(422, QStringLiteral("Not enough stock of %1").arg(batch.name));
    return line;
}

// Changes only the Json it is given and stores nothing; retotalProduct does the reading and
// writing around it.
void totalProduct(SandboxStore &store, Json &product)
{
    const QString id = qtext(product.value("_id", Json()));
    const QString storeId = qtext(product.value("store", Json()));
    double remaining = 0;
    Json batches = Json::array();
    Json remainingBatches = Json::array();
    Json byCondition = Json::object();
    // The lowest selling and buying prices among the batches in stock, which the lists show as "from" prices.
    std::optional<double> priceFrom;
    std::optional<double> costPriceFrom;
    // Keeps the smaller price, taking the first number as it comes: 12 and then 9 leave 9. Missing
    // or non-numeric prices are skipped, and the optional stays empty if no number was seen, which
    // is different from a price of 0.
    const auto lowest = [](std::optional<double> &low, const Json &value) {
        if (value.is_number() && (!low || value.get<double>() < *low))
            low = value.get<double>();
    };
    for (const Json &batch : store.withValue(QStringLiteral("ProductBatch"), "product", id)) {
        // A batch another store received from this product's is that store's stock.
        if (flag(batch, "deleted") || (!storeId.isEmpty() && qtext(batch.value("store", Json())) != storeId))
            continue;
        // A missing or non-numeric stock counts as 0, so the batch is still listed and its
        // condition still appears.
        const Json stockJson = batch.value("remainingStock", Json());
        const double stock = stockJson.is_number() ? stockJson.get<double>() : 0.0;
        const std::string batchId = fieldText(batch, "_id").toStdString();
        batches.push_back(batchId);
        if (stock > 0) {
            remainingBatches.push_back(batchId);
            lowest(priceFrom, batch.value("price", Json()));
            lowest(costPriceFrom, batch.value("costPrice", Json()));
        }
        // Added outside the test above, so a negative stock lowers the total: batches of 5 and -2
        // give 3, with only the first among the remaining batches.
        remaining += stock;
        const QString condition = fieldText(batch, "condition");
        // A batch with no condition is counted as "new", together with those that say so.
        const std::string key = condition.isEmpty() ? std::string("new") : condition.toStdString();
        byCondition[key] = byCondition.value(key, 0.0) + stock;
    }
    Json conditions = Json::array();
    Json outOfStock = Json::array();
    // Sorts each condition by its summed stock, not batch by batch: "new" at 3 and "used" at 0 put
    // "new" in stock and "used" out of it.
    for (auto it = byCondition.begin(); it != byCondition.end(); ++it)
        (it.value().get<double>() > 0 ? conditions : outOfStock).push_back(it.key());
    product["remainingStock"] = remaining;
    product["batches"] = batches;
    product["remainingBatches"] = remainingBatches;
    product["remainingStockByCondition"] = byCondition;
    product["remainingStockConditions"] = conditions;
    product["outOfStockConditions"] = outOfStock;
    // The second test keeps a product without batches from counting as fully in stock, since its
    // out-of-stock list is empty too.
    product["allConditionsAreInStock"] = outOfStock.empty() && !conditions.empty();
    // With nothing in stock, the product's own prices.
    const auto from = [&product](const char *key, const std::optional<double> &low, const char *own) {
        // If no batch gave a price and the product has no numeric price of its own, the key keeps
        // whatever value it had.
        if (low)
            product[key] = *low;
        else if (product.value(own, Json()).is_number())
            product[key] = product[own];
    };
    from("priceFrom", priceFrom, "price");
    from("costPriceFrom", costPriceFrom, "costPrice");
}

// Call this after the batch has been stored, because the totals are read from the store and would
// otherwise show the stock before the move.
void retotalProduct(SandboxStore &store, const std::optional<QString> &productId, qint64 now)
{
    if (!productId || productId->isEmpty())
        return;
    std::optional<Json> product = store.get(QStringLiteral("Product"), *productId);
    if (!product)
        return;
    totalProduct(store, *product);
    (*product)["updatedOn"] = now;
    store.put(QStringLiteral("Product"), *productId, *product);
}

void takeOutOfStock(SandboxStore &store, StockLine &line, qint64 now)
{
    ProductBatchModel &batch = line.batch;
    // A line without a batch (a service) moves no stock.
    if (batch.id.isEmpty())
        return;
    if (line.product.enableStock) {
        // Stock available to sell and stock remaining are separate figures and fall together: 8
        // available and 10 remaining become 6 and 8 when 2 are sold.
        batch.availableStock = Number(batch.getAvailableToSale().toDouble() - line.quantity);
        batch.remainingStock -= line.quantity;
    }
    // Counted for products that keep no stock as well, as long as the line has a batch. An unset
    // count starts at 0.
    batch.itemsSold = batch.itemsSold.value_or(0) + line.quantity;
    for (const QString &serial : std::as_const(line.item.sn)) {
        // The serial leaves both the remaining and the available list but stays in
        // serialNumberIndexes, which this function does not touch.
        batch.serialNumberRemaining.removeAll(serial);
        batch.serialNumberAvailable.removeAll(serial);
    }
    batch.updatedOn = now;
    store.put(QStringLiteral("ProductBatch"), batch.id, batch.toJson());
    if (line.product.enableStock)
        retotalProduct(store, batch.product, now);
}

void putBackInStock(SandboxStore &store, ProductBatchModel &batch, double quantity, const QStringList &serials,
                    qint64 now)
{
    // The reverse of the stock step in takeOutOfStock, raising both figures by the same quantity.
    // The caller's batch object is updated along with the stored record.
    batch.availableStock = Number(batch.getAvailableToSale().toDouble() + quantity);
    batch.remainingStock += quantity;
    for (const QString &serial : serials) {
        // Each list is tested separately, so a serial already in one of them is not added twice
        // and a serial the batch never listed is taken up in all three.
        if (!batch.serialNumberIndexes.contains(serial))
            batch.serialNumberIndexes.append(serial);
        if (!batch.serialNumberRemaining.contains(serial))
            batch.serialNumberRemaining.append(serial);
        if (!batch.serialNumberAvailable.contains(serial))
            batch.serialNumberAvailable.append(serial);
    }
    batch.updatedOn = now;
    store.put(QStringLiteral("ProductBatch"), batch.id, batch.toJson());
    retotalProduct(store, batch.product, now);
}

int nextInvoiceNumber(SandboxStore &store)
{
    // Invoice numbers have their own named counter, apart from the one ledger entry ids are drawn
    // from.
    return int(store.next(QStringLiteral("invoiceNumber"), 1001));
}

QString addLedgerEntry(SandboxStore &store, const char *partyKey, const QString &partyId, const QString &storeId,
                       const QString &invoiceId, const QString &type, double debit, double credit, const Json &payments,
                       const QString &staff, const QString &terminal, qint64 now)
{
    // Without a party nothing is written, and the return comes before the ledger counter is drawn,
    // so no id is used up.
    if (partyId.isEmpty())
        return {};
    LedgerModel entry;
    entry.id = QStringLiteral("ledger-%1").arg(store.next(QStringLiteral("ledger")));
    entry.secondId = entry.id;
    entry.invoice = invoiceId.isEmpty() ? std::nullopt : std::optional<QString>(invoiceId);
    entry.store = storeId;
    // The model's customer field is set only for a customer; for either kind, the party is written
    // into the Json under partyKey below.
    if (qstrcmp(partyKey, "customer") == 0)
        entry.customer = partyId;
    entry.debit = debit;
    entry.credit = credit;
    entry.paymentMethods = payments;
    entry.type = type;
    entry.staffInCharge = staff;
    entry.terminal = terminal;
    entry.createdOn = now;
    entry.updatedOn = now;
    entry.createdBy = staff;
    entry.env = QStringLiteral("productionRelease");
    Json json = entry.toJson();
    // Has to follow toJson, as this is the only place a supplier's id enters the record.
    json[partyKey] = text(partyId);
    store.put(QStringLiteral("Ledger"), entry.id, json);
    return entry.id;
}

Payments paymentsOf(const CartModel &cart)
{
    Payments payments;
    for (auto it = cart.paymentMethods.begin(); it != cart.paymentMethods.end(); ++it) {
        const double amount = it->second.toDouble();
        // The limit holds for each payment by itself, not for their sum.
        if (!std::isfinite(amount) || amount < 0 || amount > 1e9)
            refuse(422, QStringLiteral("The payment by %1 is not valid").arg(it->first));
        payments.total += amount;
        // "cash" and "CASH" count as cash too, while the map keeps the name as it was sent. Cash
        // 20 and card 30 give a total of 50 with 20 in cash.
        if (it->first.compare(QLatin1String("Cash"), Qt::CaseInsensitive) == 0)
            payments.cash += amount;
        payments.map[text(it->first)] = amount;
    }
    return payments;
}

Json bundleReply(SandboxStore &store, SalesModelAPI &bundle, const QString &staffId, const QString &terminalId,
                 const std::optional<QString> &customerId, const Payments &payments, double paid, double balance)
{
    // A record that isn't found leaves that part of the caller's bundle as it was instead of
    // refusing the reply.
    if (const std::optional<Json> staff = store.get(QStringLiteral("Staff"), staffId))
        bundle.staff = StaffModel::fromJson(*staff);
    if (const std::optional<Json> terminal = store.get(QStringLiteral("Terminal"), terminalId))
        bundle.terminal = TerminalModel::fromJson(*terminal);
    if (customerId && !customerId->isEmpty()) {
        if (const std::optional<Json> customer = store.get(QStringLiteral("Customer"), *customerId))
            bundle.customer = CustomerModel::fromJson(*customer);
    }
    // The bundle's writer leaves out what only the backend adds: the touched batches and this payment.
    Json reply = bundle.toJson();
    Json batches = Json::array();
    for (const ProductBatchModel &batch : std::as_const(bundle.productBatches))
        batches.push_back(batch.toJson());
    // Set after toJson so these values are the ones that stand in the reply. The paid total and
    // balance are used as given, not worked out from the payments.
    reply["productBatches"] = batches;
    reply["paymentMethods"] = payments.map;
    reply["totalPaid"] = paid;
    reply["totalBalance"] = balance;
    return reply;
}

// What is still owed on a reserved invoice, paid in part or in full: the invoice's balance drops, its payments
// and the party's ledger record the payment, and the till takes the cash. `collection` and `partyKey` name the
// kind of invoice by its types.
Reply settleDue(Call &call, const QStringList &types, const char *partyKey, bool cashIn)
{
    SandboxStore &db = call.store;
    const Caller &caller = call.caller;
    if (caller.kind != Caller::Kind::staff)
        return Reply::failure(403, QStringLiteral("Dues are settled from a terminal by its staff member"));
    const Json &body = call.body();
    // The staff member and terminal named in the body must be the caller's own, since the cash
    // moves in the caller's till and the ledger entry carries both names.
    if (requiredText(body, "staff") != caller.staff || requiredText(body, "terminal") != caller.terminal)
        return Reply::failure(403, QStringLiteral("The payment belongs to another terminal or staff member"));
    Records records{db};
    Json invoiceJson =
        records.ofCallersStore(caller, QStringLiteral("Invoice"), call.args[0], QStringLiteral("invoice"));
    // The model is used for reading, while changes go into invoiceJson, so stored fields outside
    // the ones changed here are written back as they were.
    InvoiceModel invoice = InvoiceModel::fromJson(invoiceJson);
    if (!types.contains(invoice.type.value_or(QString())))
        return Reply::failure(422, QStringLiteral("Invoice %1 can't be settled here").arg(invoice.number));
    const StoreModel store = StoreModel::fromJson(
        records.required(QStringLiteral("Store"), invoice.store.value_or(QString()), QStringLiteral("store")));
    const Money money(store.decimal);
    Json terminalJson = records.required(QStringLiteral("Terminal"), caller.terminal, QStringLiteral("terminal"));
    // A terminal record without a lock field counts as closed.
    if (terminalJson.value("lock", true))
        return Reply::failure(422, QStringLiteral("The till is closed"));
    // Rounded before the test, so a leftover of 0.004 at 2 decimals is 0 and nothing is owed.
    const double owed = money(invoice.totalBalance);
    if (owed <= 0)
        return Reply::failure(422, QStringLiteral("Nothing is owed on invoice %1").arg(invoice.number));
    const Json &methods = requiredObject(body, "paymentMethods");
    Payments payments;
    for (auto it = methods.begin(); it != methods.end(); ++it) {
        if (!it->is_number())
            return Reply::failure(
                422, QStringLiteral("The payment by %1 is not a number").arg(QString::fromStdString(it.key())));
        const double amount =
            checkedAmount(it->get<double>(), QStringLiteral("The payment by %1").arg(QString::fromStdString(it.key())));
        payments.total += amount;
        if (QString::fromStdString(it.key()).compare(QLatin1String("Cash"), Qt::CaseInsensitive) == 0)
            payments.cash += amount;
        payments.map[it.key()] = amount;
    }
    // The sum is rounded before it is compared with the debt: 0.1 and 0.2 add up to slightly more
    // than 0.3 and would be refused as too much on a debt of 0.3.
    const double paid = money(payments.total);
    if (paid <= 0)
        return Reply::failure(422, QStringLiteral("Nothing is paid"));
    // This keeps the balance from going below zero when the payment is subtracted.
    if (paid > owed)
        return Reply::failure(422, QStringLiteral("That is more than is owed on invoice %1").arg(invoice.number));
    const qint64 now = nowMs();
    Json held = invoiceJson.value("paymentMethods", Json::object());
    if (!held.is_object())
        held = Json::object();
    // Payments add to what the invoice already holds under the same name: cash of 20 held and 30
    // paid now give 50. Names are matched exactly here, so "cash" and "Cash" stay separate
    // entries.
    for (auto it = payments.map.begin(); it != payments.map.end(); ++it)
        held[it.key()] = money(held.value(it.key(), 0.0) + it->get<double>());
    invoiceJson["paymentMethods"] = held;
    invoiceJson["totalPaid"] = money(invoice.totalPaid + paid);
    // Starts from the rounded debt, so 100 owed and 30 paid leave 70, and paying all of it leaves
    // exactly 0.
    invoiceJson["totalBalance"] = money(owed - paid);
    invoiceJson["updatedOn"] = now;
    for (const char *key : {"reference", "notes"}) {
        // An empty or non-text value leaves the stored reference or notes alone, so they can be
        // replaced here but not cleared.
        if (body.contains(key) && body[key].is_string() && !body[key].get<std::string>().empty())
            invoiceJson[key] = body[key];
    }
    (void)InvoiceModel::fromJson(invoiceJson);
    db.put(QStringLiteral("Invoice"), invoice.id, invoiceJson);
    const double cash = money(payments.cash);
    if (!cashIn && cash > money(terminalJson.value("cashInTill", 0.0)))
        return Reply::failure(422, QStringLiteral("There is not that much cash in the till"));
    // Only the cash part touches the till. With 100 in it, 30 in cash makes 130 when money comes
    // in and 70 when it goes out; card payments leave it at 100.
    terminalJson["cashInTill"] = money(terminalJson.value("cashInTill", 0.0) + (cashIn ? cash : -cash));
    terminalJson["updatedOn"] = now;
    db.put(QStringLiteral("Terminal"), caller.terminal, terminalJson);
    call.changed(QStringLiteral("Terminal"), caller.terminal);
    // The customer comes from the model and a supplier from the stored Json. If the id is empty,
    // addLedgerEntry writes no entry, though the invoice and till have changed.
    const QString party = qstrcmp(partyKey, "customer") == 0 ? invoice.customer.value_or(QString())
                                                             : qtext(invoiceJson.value("supplier", Json()));
    // Money received is booked as credit and money paid out as debit, with the other side at 0.
    // The entry carries only this payment, not the invoice's combined payments.
    addLedgerEntry(db, partyKey, party, invoice.store.value_or(QString()), invoice.id, QStringLiteral("Settle Due"),
                   cashIn ? 0.0 : paid, cashIn ? paid : 0.0, payments.map, caller.staff, caller.terminal, now);
    return Reply::result(invoiceJson);
}

} // namespace pos::sandbox
