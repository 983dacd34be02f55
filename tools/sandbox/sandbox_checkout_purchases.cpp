// The buying side of the checkout group: purchases from a supplier and from a customer, their returns, and what is
// still owed to a supplier settled. A purchase books its units into the batches its lines name (the batch dialog
// has made them with no stock), a return takes them out again.

#include "model/cart.h"
#include "model/customer.h"
#include "model/invoice.h"
#include "model/invoice_line.h"
#include "model/invoice_return.h"
#include "model/store.h"
#include "model/supplier.h"
#include "sandbox_invoicing.h"
#include "sandbox_routes.h"
#include "sandbox_store.h"

#include <QSet>

#include <cmath>

namespace pos::sandbox {

namespace {

// The party a purchase is made from: the store's supplier, or for a purchase from a customer the customer.
struct Party
{
    // Names the party's kind for addLedgerEntry. It stays "supplier" unless postPurchaseOf
    // switches it to "customer", and it has to change together with id so that the entry lands
    // with the right party.
    const char *key = "supplier";
    QString id;
};

// The cash the till pays out, or a refusal when it does not hold that much.
void payOutOfTill(Json &terminal, double cash, const Money &money)
{
    // A terminal record without the field counts as an empty till.
    const double inTill = terminal.value("cashInTill", 0.0);
    // The slack is half of one step of the money scale, so a floating-point remainder does not
    // cause a refusal. With a scale of 100 it is 0.005: a till of 20.00 still pays 20.004 but
    // refuses 20.01.
    if (cash > inTill + 0.5 / money.scale)
        refuse(422, QStringLiteral("There is not that much cash in the till"));
    // Only the caller's Json changes here. The new balance counts once the caller stores the
    // Terminal record, which postPurchaseOf does after its lines are booked.
    terminal["cashInTill"] = money(inTill - cash);
}

// What both posting functions work from. The terminal stays raw Json because they alter a few of
// its fields and put the whole record back, which keeps the other fields as they were.
struct CheckoutStart
{
    CartModel cart;
    StoreModel store;
    Json terminal;
};

// The checks every post of a cart starts with: a staff member on their own terminal, the store theirs, the till
// open, a line at least.
CheckoutStart startCheckout(Call &call, const QString &what)
{
    // The checks below rely on refuse not returning: each one assumes that those before it held.
    if (call.caller.kind != Caller::Kind::staff)
        refuse(403, QStringLiteral("%1 are posted from a terminal by its staff member").arg(what));
    CheckoutStart start{CartModel::fromJson(requiredObject(call.body(), "data")), {}, {}};
    const CartModel &cart = start.cart;
    // The cart carries its own terminal and staff ids, and these are what later go on the invoice,
    // the ledger entry and the till. They must therefore match the caller, or a purchase could be
    // booked to somebody else's till.
    if (cart.terminal != call.caller.terminal || cart.staff != call.caller.staff)
        refuse(403, QStringLiteral("The cart belongs to another terminal or staff member"));
    requireStore(call.store, call.caller, cart.store);
    if (cart.items.isEmpty())
        refuse(422, QStringLiteral("The cart is empty"));
    Records records{call.store};
    start.store = StoreModel::fromJson(records.required(QStringLiteral("Store"), cart.store, QStringLiteral("store")));
    start.terminal = records.required(QStringLiteral("Terminal"), cart.terminal, QStringLiteral("terminal"));
    // A terminal record with no lock field counts as closed.
    if (start.terminal.value("lock", true))
        refuse(422, QStringLiteral("The till is closed"));
    return start;
}

// The serial numbers a line brings in: distinct, one per unit, none the store holds already.
void checkIncomingSerials(SandboxStore &db, const CartItemModel &item, const ProductBatchModel &batch, bool serialised,
                          double quantity, const QString &storeId)
{
    // A product without serial numbers must come in with an empty list; sending serials for it is
    // refused rather than ignored.
    if (!serialised) {
        if (!item.sn.isEmpty())
            refuse(422, QStringLiteral("%1 is not bought by serial number").arg(batch.name));
        return;
    }
    // The set drops repeats, so a smaller size than the list shows a duplicate: A1, A1, B2 gives 2
    // against 3.
    const QSet<QString> distinct(item.sn.cbegin(), item.sn.cend());
    if (distinct.size() != item.sn.size())
        refuse(422, QStringLiteral("A serial number of %1 is on the line twice").arg(batch.name));
    // The count is a whole number, so a fractional quantity of a serialised product is refused
    // here even when the batch allows partial quantities.
    if (double(item.sn.size()) != quantity)
        refuse(422, QStringLiteral("Give one serial number per unit of %1").arg(batch.name));
    for (const QString &serial : item.sn) {
        if (serial.trimmed().isEmpty())
            refuse(422, QStringLiteral("A serial number of %1 is empty").arg(batch.name));
    }
    // Goes through the batches of all products, so a serial is unique across the whole store and
    // not just within its product. Batches of other stores are skipped and may hold the same
    // serial.
    for (const Json &other : db.all(QStringLiteral("ProductBatch"))) {
        if (qtext(other.value("store", Json())) != storeId)
            continue;
        // Only serials still remaining count as held. postPurchaseReturn removes a returned serial
        // from this list, so the same unit can be bought in again later.
        const QStringList held = textList(other, "serialNumberRemaining");
        for (const QString &serial : item.sn) {
            if (held.contains(serial))
                refuse(422, QStringLiteral("Serial number %1 is already in stock").arg(serial));
        }
    }
}

// Works in two passes. The first loads and checks every line and adds up the cost without storing
// anything; the second books stock and writes the records. The refusals written out here all come
// before the first db.put, so a new check belongs in the first pass or just after it.
Reply postPurchaseOf(Call &call, bool fromCustomer)
{
    SandboxStore &db = call.store;
    CheckoutStart start = startCheckout(call, QStringLiteral("Purchases"));
    const CartModel &cart = start.cart;
    const Money money(start.store.decimal);
    Records records{db};
    Party party;
    // Stays empty for a purchase from a customer, and the reply bundle then carries no supplier.
    std::optional<SupplierModel> supplier;
    if (fromCustomer) {
        party.key = "customer";
        // The cart's customer is optional; a missing one becomes the empty id and is refused next.
        // The customer record is loaded only for the checks that come with it, and its content is
        // not used.
        party.id = cart.customer.value_or(QString());
        if (party.id.isEmpty())
            return Reply::failure(422, QStringLiteral("Pick the customer the items are bought from"));
        (void)CustomerModel::fromJson(
            records.ofCallersStore(call.caller, QStringLiteral("Customer"), party.id, QStringLiteral("customer")));
    } else {
        party.id = cart.supplier.value_or(QString());
        if (party.id.isEmpty())
            return Reply::failure(422, QStringLiteral("Pick the supplier the items are bought from"));
        supplier = SupplierModel::fromJson(
            records.ofCallersStore(call.caller, QStringLiteral("Supplier"), party.id, QStringLiteral("supplier")));
    }

    const qint64 now = nowMs();
    // A checked line waiting to be booked. The batch is a copy of the stored record, read in the
    // first pass and used for stock, prices and the reply in the second.
    struct Incoming
    {
        CartItemModel item;
        ProductBatchModel batch;
        double quantity = 0;
    };
    QList<Incoming> lines;
    double subtotal = 0;
    for (auto it = cart.items.begin(); it != cart.items.end(); ++it) {
        const CartItemModel &item = it->second;
        if (!item.productBatch || item.productBatch->id.isEmpty())
            return Reply::failure(422, QStringLiteral("A line has no batch"));
        // The batch is read from the store by its id, so cost, price and VAT come from the stored
        // record and not from what the cart sent along.
        Incoming line{item,
                      ProductBatchModel::fromJson(records.required(QStringLiteral("ProductBatch"),
                                                                   item.productBatch->id, QStringLiteral("batch"))),
                      item.quantity.toDouble()};
        if (line.batch.store != cart.store)
            return Reply::failure(422, QStringLiteral("%1 is not a batch of this store").arg(line.batch.name));
        const Json product = records.required(QStringLiteral("Product"), line.batch.product.value_or(QString()),
                                              QStringLiteral("product"));
        // The finite test is needed because NaN fails both range comparisons and would slip
        // through for a batch with partial quantities. A quantity of 2.5 passes only when the
        // batch enables them; 3 passes either way.
        if (!std::isfinite(line.quantity) || line.quantity <= 0 || line.quantity > 1e6 ||
            (!line.batch.enablePartialQuantity && line.quantity != std::floor(line.quantity)))
            return Reply::failure(422, QStringLiteral("The quantity of %1 is not valid").arg(line.batch.name));
        // Each line holds its own copy of the batch from before any booking, so two lines on one
        // batch would both start from the same old stock figure.
        for (const Incoming &earlier : lines) {
            if (earlier.batch.id == line.batch.id)
                return Reply::failure(422, QStringLiteral("The batch of %1 is on two lines").arg(line.batch.name));
            // checkIncomingSerials sees one line and the stored batches, so a serial shared by two
            // lines of this cart has to be caught here.
            for (const QString &serial : item.sn) {
                if (earlier.item.sn.contains(serial))
                    return Reply::failure(422, QStringLiteral("Serial number %1 is on two lines").arg(serial));
            }
        }
        checkIncomingSerials(db, item, line.batch, isTrue(product, "enableSerialNumber"), line.quantity, cart.store);
        // Added up unrounded and rounded once after the loop. With two decimals, two lines of 0.7
        // units at 0.38 come to 0.532 and so 0.53, whereas rounding each line first would give
        // 0.54.
        subtotal +=
            checkedAmount(line.batch.costPrice, QStringLiteral("The cost of %1").arg(line.batch.name)) * line.quantity;
        lines.append(line);
    }
    subtotal = money(subtotal);
    const Payments payments = paymentsOf(cart);
    const double paid = money(payments.total);
    if (paid > subtotal)
        return Reply::failure(422, QStringLiteral("That is more than the purchase comes to"));
    // With a subtotal of 100 and 60 paid, 40 is left. A supplier purchase keeps that as an open
    // balance; a purchase from a customer must be paid in full.
    const double left = money(subtotal - paid);
    if (left > 0 && fromCustomer)
        return Reply::failure(422, QStringLiteral("Balance needs to be settled before buying from customer"));
    // Only the cash part leaves the till; other payment methods do not touch it. This is the last
    // check that can refuse, and it comes before an invoice number is drawn, so a purchase refused
    // up to here uses none up.
    payOutOfTill(start.terminal, money(payments.cash), money);

    const int number = nextInvoiceNumber(db);
    InvoiceModel invoice;
    invoice.id = QStringLiteral("inv-%1").arg(number);
    invoice.number = number;
    invoice.store = cart.store;
    // Set only for a purchase from a customer. A supplier's id is added to the invoice's Json
    // further down instead.
    invoice.customer = fromCustomer ? std::optional<QString>(party.id) : std::nullopt;
    invoice.type = fromCustomer ? QStringLiteral("PurchaseCustomer") : QStringLiteral("Purchase");
    invoice.location = cart.location;
    invoice.channel = cart.channel;
    invoice.reference = cart.reference;
    invoice.notes = cart.notes;
    invoice.staff = cart.staff;
    invoice.terminal = cart.terminal;
    invoice.totalPaid = paid;
    invoice.totalBalance = left;
    // A purchase has no adjustments or margin of its own, so all four totals carry the same cost
    // figure.
    invoice.totalPriceBeforeAdjustments = subtotal;
    invoice.totalPrice = subtotal;
    invoice.totalCostPrice = subtotal;
    invoice.totalBasePrice = subtotal;
    invoice.paymentMethods = payments.map;
    invoice.createdOn = now;
    invoice.updatedOn = now;
    invoice.createdBy = cart.staff;
    invoice.env = QStringLiteral("productionRelease");
    invoice.reverseTax = start.store.reverseTax;
    invoice.returned = false;
    invoice.deleted = false;
    invoice.blocked = false;
    invoice.synced = true;

    SalesModelAPI bundle;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        Incoming &line = lines[i];
        // Runs before the batch is added to the bundle, and with the same time stamp as the
        // invoice.
        putBackInStock(db, line.batch, line.quantity, line.item.sn, now);
        PurchaseModel purchase;
        purchase.id = QStringLiteral("purchase-%1-%2").arg(number).arg(i + 1);
        purchase.name = line.batch.name;
        purchase.invoice = invoice.id;
        purchase.store = cart.store;
        purchase.eanOrUpc = line.batch.eanOrUpc;
        purchase.condition = line.batch.condition;
        purchase.categories = line.batch.categories;
        // Holds the units bought. postPurchaseReturn subtracts quantityReturned from it to find
        // what can still go back.
        purchase.quantitySold = line.quantity;
        purchase.costPrice = line.batch.costPrice;
        purchase.totalCostPrice = money(line.batch.costPrice * line.quantity);
        purchase.price = line.batch.price;
        purchase.vat = line.batch.vat;
        purchase.barcode = line.batch.barcode;
        purchase.product = line.batch.product;
        purchase.productBatch = line.batch.id;
        // The batch's number as text, whereas productBatch above holds the id of its record, which
        // is what a return looks up.
        purchase.batchId = QString::number(line.batch.batchId);
        purchase.staff = cart.staff;
        purchase.terminal = cart.terminal;
        if (!fromCustomer)
            purchase.supplier = party.id;
        purchase.createdOn = now;
        // Both lists start out equal. Returns shrink only the remaining one, while a non-empty
        // sold list is what makes a later return ask for one serial per unit.
        purchase.serialNumberSold = line.item.sn;
        purchase.serialNumberRemaining = line.item.sn;
        purchase.returned = false;
        db.put(QStringLiteral("Purchase"), *purchase.id, purchase.toJson());
        bundle.purchases.append(purchase);
        bundle.productBatches.append(line.batch);
    }
    Json invoiceJson = invoice.toJson();
    // Written straight into the Json because postPurchaseReturn reads the supplier back from this
    // key to decide whose ledger the return belongs to.
    if (!fromCustomer)
        invoiceJson["supplier"] = text(party.id);
    db.put(QStringLiteral("Invoice"), invoice.id, invoiceJson);
    start.terminal["updatedOn"] = now;
    // Stores the cash balance that payOutOfTill changed in memory; without this the payout would
    // be lost.
    db.put(QStringLiteral("Terminal"), cart.terminal, start.terminal);
    call.changed(QStringLiteral("Terminal"), cart.terminal);
    // What the store owes the party (credit) and what it paid (debit).
    addLedgerEntry(db, party.key, party.id, cart.store, invoice.id, *invoice.type, paid, subtotal, payments.map,
                   cart.staff, cart.terminal, now);

    bundle.invoice = invoice;
    bundle.supplier = supplier;
    qCInfo(lcSandbox).noquote() << "Purchase" << number << "posted:" << lines.size() << "lines," << subtotal;
    return Reply::result(bundleReply(db, bundle, cart.staff, cart.terminal,
                                     fromCustomer ? std::optional<QString>(party.id) : std::nullopt, payments, paid,
                                     left));
}

Reply postPurchase(Call &call)
{
    return postPurchaseOf(call, false);
}

// Differs from a supplier purchase in the party, the invoice type and the rule that nothing may be
// left owing.
Reply postCustomerPurchase(Call &call)
{
    return postPurchaseOf(call, true);
}

// Units sent back to the supplier or the customer they were bought from: each line checked against the stored
// purchase (what is left of it, its serials, still in stock), the units taken out of their batch, and the money
// that comes back recorded in the return document.
Reply postPurchaseReturn(Call &call)
{
    SandboxStore &db = call.store;
    CheckoutStart start = startCheckout(call, QStringLiteral("Purchase returns"));
    const CartModel &cart = start.cart;
    const Money money(start.store.decimal);
    Records records{db};
    const qint64 now = nowMs();

    // The invoice the goods came in on, taken from the first line; every further line has to name
    // the same one.
    std::optional<InvoiceModel> original;
    Json originalJson;
    SalesModelAPI bundle;
    double value = 0;
    QStringList seen;
    // Drawn before the loop because the id of each PurchaseReturn record written there contains
    // it.
    const int returnNumber = int(db.next(QStringLiteral("returnNumber"), 5001));
    const QString returnId = QStringLiteral("ret-%1").arg(returnNumber);
    for (auto it = cart.items.begin(); it != cart.items.end(); ++it) {
        const CartItemModel &item = it->second;
        const QString purchaseId = item.purchase ? item.purchase->id.value_or(QString()) : QString();
        if (purchaseId.isEmpty())
            return Reply::failure(422, QStringLiteral("A returned line names no purchased line"));
        if (seen.contains(purchaseId))
            return Reply::failure(422, QStringLiteral("A purchased line is returned twice"));
        seen.append(purchaseId);
        PurchaseModel purchase = PurchaseModel::fromJson(
            records.required(QStringLiteral("Purchase"), purchaseId, QStringLiteral("purchased line")));
        // The check that the invoice belongs to the caller's store is made once, on the first
        // line. Later lines are covered because they must point to that same invoice, and a line
        // without an invoice fails the comparison.
        if (!original) {
            originalJson = records.ofCallersStore(call.caller, QStringLiteral("Invoice"),
                                                  purchase.invoice.value_or(QString()), QStringLiteral("invoice"));
            original = InvoiceModel::fromJson(originalJson);
        } else if (purchase.invoice != original->id) {
            return Reply::failure(422, QStringLiteral("The lines come from more than one purchase"));
        }
        const double quantity = item.quantity.toDouble();
        // Earlier returns count: of 10 units bought with 7 already returned, 3 are left, so 4 is
        // refused. The 1e-9 in the comparisons below absorbs floating-point error.
        const double left = purchase.quantitySold - purchase.quantityReturned;
        if (!std::isfinite(quantity) || quantity <= 0 || quantity != std::floor(quantity))
            return Reply::failure(422, QStringLiteral("The quantity of %1 is not valid").arg(purchase.name));
        if (left <= 1e-9)
            return Reply::failure(422, QStringLiteral("%1 has all been returned").arg(purchase.name));
        if (quantity > left + 1e-9)
            return Reply::failure(422, QStringLiteral("Only %1 of %2 is left to return").arg(left).arg(purchase.name));
        const QSet<QString> distinct(item.sn.cbegin(), item.sn.cend());
        if (distinct.size() != item.sn.size())
            return Reply::failure(422, QStringLiteral("A serial number of %1 is on the line twice").arg(purchase.name));
        // Applies only to lines bought with serials. On other lines the remaining list is empty,
        // so any serial sent along is refused in the loop below.
        if (!purchase.serialNumberSold.isEmpty() && double(item.sn.size()) != quantity)
            return Reply::failure(422, QStringLiteral("Pick one serial number per unit of %1").arg(purchase.name));
        ProductBatchModel batch = ProductBatchModel::fromJson(records.required(
            QStringLiteral("ProductBatch"), purchase.productBatch.value_or(QString()), QStringLiteral("batch")));
        for (const QString &serial : item.sn) {
            // Two separate conditions: the serial must still be open on this purchased line, and
            // the batch must still have it to sell. A unit sold on since then passes the first and
            // fails the second.
            if (!purchase.serialNumberRemaining.contains(serial))
                return Reply::failure(422, QStringLiteral("Serial number %1 was not bought on this line").arg(serial));
            if (!batch.isSerialNumberSellable(serial))
                return Reply::failure(422, QStringLiteral("Serial number %1 is no longer in stock").arg(serial));
        }
        // The purchased line can have more left than the shelf does: with 5 left on the line but 2
        // available in the batch, a return of 3 is refused.
        if (batch.getAvailableToSale().toDouble() + 1e-9 < quantity)
            return Reply::failure(422, QStringLiteral("Not enough stock of %1").arg(purchase.name));
        // Available and remaining stock drop by the same quantity, and the serials leave both
        // matching lists below, so counts and lists stay in step.
        batch.availableStock = Number(batch.getAvailableToSale().toDouble() - quantity);
        batch.remainingStock -= quantity;
        for (const QString &serial : item.sn) {
            batch.serialNumberRemaining.removeAll(serial);
            batch.serialNumberAvailable.removeAll(serial);
        }
        batch.updatedOn = now;
        // Stored before retotalProduct, which is given only the product's id and not this changed
        // copy.
        db.put(QStringLiteral("ProductBatch"), batch.id, batch.toJson());
        retotalProduct(db, batch.product, now);
        bundle.productBatches.append(batch);

        purchase.quantityReturned += quantity;
        purchase.serialNumberReturned.append(item.sn);
        for (const QString &serial : item.sn)
            purchase.serialNumberRemaining.removeAll(serial);
        // Turns true only once the whole line has gone back: of 3 bought, returning 2 leaves it
        // false and returning the last one sets it.
        purchase.returned = purchase.quantityReturned + 1e-9 >= purchase.quantitySold;
        purchase.returnReason = item.returnNote.value_or(QString());
        purchase.updatedOn = now;
        db.put(QStringLiteral("Purchase"), purchaseId, purchase.toJson());
        // Copied from the updated purchase, then narrowed to this return alone. If 3 units went
        // back earlier and 2 go now, the Purchase record says 5 and the PurchaseReturn record says
        // 2.
        PurchaseModel returned = purchase;
        returned.id = QStringLiteral("%1-r%2").arg(purchaseId).arg(returnNumber);
        returned.quantityReturned = quantity;
        returned.serialNumberReturned = item.sn;
        returned.createdOn = now;
        db.put(QStringLiteral("PurchaseReturn"), *returned.id, returned.toJson());
        bundle.purchaseReturn.append(returned);
        // Valued at the cost recorded on the purchased line, so a later change of the batch's cost
        // does not alter what a return is worth.
        value += purchase.costPrice * quantity;
    }
    value = money(value);
    const QString originalType = original->type.value_or(QString());
    if (originalType != QLatin1String("Purchase") && originalType != QLatin1String("PurchaseCustomer"))
        return Reply::failure(422, QStringLiteral("Invoice %1 is not a purchase").arg(original->number));
    const Payments payments = paymentsOf(cart);
    const double received = money(payments.total);
    // Less may come back than the goods are worth: with a value of 50 and 30 received, the
    // document keeps a balance of 20.
    if (received > value)
        return Reply::failure(422, QStringLiteral("That is more than the returned items are worth"));

    InvoiceReturnModel document;
    document.id = returnId;
    document.returnNumber = returnNumber;
    // The return is a record of its own that points to the purchase invoice; the stored invoice is
    // not rewritten here.
    document.invoice = original->id;
    document.store = cart.store;
    document.customer = original->customer;
    document.type = originalType == QLatin1String("Purchase") ? QStringLiteral("PurchaseReturn")
                                                              : QStringLiteral("PurchaseCustomerReturn");
    document.staff = cart.staff;
    document.terminal = cart.terminal;
    document.notes = cart.notes;
    document.reference = cart.reference;
    document.totalPriceBeforeAdjustments = value;
    document.totalPrice = value;
    document.totalCostPrice = value;
    document.totalPaid = received;
    document.totalBalance = money(value - received);
    document.paymentMethods = payments.map;
    document.createdOn = now;
    document.updatedOn = now;
    document.createdBy = cart.staff;
    document.env = QStringLiteral("productionRelease");
    document.returned = true;
    document.deleted = false;
    document.blocked = false;
    document.synced = true;
    Json documentJson = document.toJson();
    // Read from the raw Json, where postPurchaseOf put it. It is empty for a purchase from a
    // customer.
    const QString supplierId = qtext(originalJson.value("supplier", Json()));
    if (!supplierId.isEmpty())
        documentJson["supplier"] = text(supplierId);
    db.put(QStringLiteral("InvoiceReturn"), document.id, documentJson);

    // The money that comes back goes into the till.
    start.terminal["cashInTill"] = money(start.terminal.value("cashInTill", 0.0) + payments.cash);
    start.terminal["updatedOn"] = now;
    db.put(QStringLiteral("Terminal"), cart.terminal, start.terminal);
    call.changed(QStringLiteral("Terminal"), cart.terminal);
    // The amounts sit the other way round from a purchase: the goods' value is the debit and the
    // money received the credit. If 100 was bought and 60 paid, 40 is owed; returning goods worth
    // 30 with nothing received brings that to 10. The entry refers to the purchase invoice, not to
    // the return document.
    if (!supplierId.isEmpty())
        addLedgerEntry(db, "supplier", supplierId, cart.store, original->id, *document.type, value, received,
                       payments.map, cart.staff, cart.terminal, now);
    else if (original->customer)
        addLedgerEntry(db, "customer", *original->customer, cart.store, original->id, *document.type, value, received,
                       payments.map, cart.staff, cart.terminal, now);

    bundle.invoice = *original;
    bundle.invoiceReturn = document;
    if (!supplierId.isEmpty()) {
        // Looked up without insisting: if the supplier record is gone, the return still goes
        // through and the reply just carries no supplier.
        if (const std::optional<Json> supplier = db.get(QStringLiteral("Supplier"), supplierId))
            bundle.supplier = SupplierModel::fromJson(*supplier);
    }
    return Reply::result(bundleReply(db, bundle, cart.staff, cart.terminal, original->customer, payments, received,
                                     document.totalBalance));
}

Reply settlePurchaseDue(Call &call)
{
    // Only the supplier type is listed, since postPurchaseOf refuses a purchase from a customer
    // that leaves a balance.
    return settleDue(call, {QStringLiteral("Purchase")}, "supplier", false);
}

} // namespace

// The handlers above are local to this file, so this table is the way to reach them. The first two
// routes share postPurchaseOf, and one return route serves both kinds of purchase by reading the
// type of the original invoice.
void addCheckoutPurchaseRoutes(RouteTable &routes)
{
    routes.add("POST", "purchase", postPurchase);
    routes.add("POST", "purchase/customer", postCustomerPurchase);
    routes.add("POST", "purchase/return/v2", postPurchaseReturn);
    routes.add("POST", "purchase/settle-due/*", settlePurchaseDue);
}

} // namespace pos::sandbox
