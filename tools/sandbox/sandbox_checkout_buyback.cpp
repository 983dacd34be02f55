// The buyback side of the checkout group. A pledge: the store buys items from a customer who may buy them back
// within the store's buyback term. Its units are held in their batch but not for sale; the customer buys them back
// (the saleback) at what the store paid plus the buyback commission, pays the commission of the periods beyond
// the term, extends the pledge by an extension period, or leaves them to the store (a cancellation puts them on
// sale).

#include "model/cart.h"
#include "model/customer.h"
#include "model/invoice.h"
#include "model/invoice_line.h"
#include "model/product/product_model.h"
#include "model/product_batch_model.h"
#include "model/store.h"
#include "sandbox_invoicing.h"
#include "sandbox_routes.h"
#include "sandbox_seed.h"
#include "sandbox_store.h"

#include <QSet>

#include <cmath>
#include <functional>

namespace pos::sandbox {

namespace {

// A double, so that terms given in days, fractions included, are multiplied out before the result
// is cut to whole milliseconds: half a day comes to 43200000.
constexpr double kDayMs = 86400000.0;

// What a buyback route holds once its caller has passed the checks of startBuyback: the parsed
// cart, the store with its buyback terms, and the till.
struct Start
{
    CartModel cart;
    StoreModel store;
    // The raw record and not a model: moveCash changes two fields in it and writes the whole
    // record back, so the other fields survive as they were read.
    Json terminal;
};

// The shared gate of the pledge, the saleback, the payments and the advance. The checks run from
// the cheapest to those that read records, and a failed one leaves through refuse, which does not
// return, so a caller that gets a Start may rely on all of them. Nothing is written here.
Start startBuyback(Call &call, const Json &cartJson)
{
    if (call.caller.kind != Caller::Kind::staff)
        refuse(403, QStringLiteral("Buybacks are posted from a terminal by its staff member"));
    Start start{CartModel::fromJson(cartJson), {}, {}};
    const CartModel &cart = start.cart;
    // Invoices, lines and sales are stamped with the cart's staff and terminal further down, so
    // these must be the caller's own before anything is built from them.
    if (cart.terminal != call.caller.terminal || cart.staff != call.caller.staff)
        refuse(403, QStringLiteral("The cart belongs to another terminal or staff member"));
    requireStore(call.store, call.caller, cart.store);
    Records records{call.store};
    start.store = StoreModel::fromJson(records.required(QStringLiteral("Store"), cart.store, QStringLiteral("store")));
    start.terminal = records.required(QStringLiteral("Terminal"), cart.terminal, QStringLiteral("terminal"));
    // A terminal without a "lock" field counts as locked, so a till must be marked open explicitly
    // before it can take or pay cash.
    if (start.terminal.value("lock", true))
        refuse(422, QStringLiteral("The till is closed"));
    return start;
}

// Adds a signed amount to the till: positive for cash taken in, negative for a payout. It edits
// the caller's terminal record in place, stores it and reports the change, so a second call with
// the same record would build on the first one's balance.
void moveCash(Call &call, Json &terminal, double cash, const Money &money)
{
    const double inTill = terminal.value("cashInTill", 0.0);
    // The slack is half of the smallest money unit, so rounding dust does not block emptying the
    // till. With a scale of 100 it is 0.005: a till of 20.00 can pay out 20.00, while 20.01 would
    // leave -0.01 and is refused.
    if (inTill + cash < -0.5 / money.scale)
        refuse(422, QStringLiteral("There is not that much cash in the till"));
    terminal["cashInTill"] = money(inTill + cash);
    terminal["updatedOn"] = nowMs();
    const QString id = qtext(terminal.value("_id", Json()));
    call.store.put(QStringLiteral("Terminal"), id, terminal);
    call.changed(QStringLiteral("Terminal"), id);
}

// The pledge invoice of the store with the number, or a 404.
Json pledgeByNumber(Call &call, const QString &numberText, const QString &storeId)
{
    // The store id comes from the request's query, so the caller's right to that store is checked
    // before any invoice is looked at.
    requireStore(call.store, call.caller, storeId);
    bool ok = false;
    const int number = numberText.toInt(&ok);
    // Text that is no whole number gets the same 404 as an unknown number.
    if (!ok)
        refuse(404, QStringLiteral("No buyback numbered %1").arg(numberText));
    for (const Json &invoice : call.store.all(QStringLiteral("Invoice"))) {
        // Number, store and type must all match, so another store's invoice, or a saleback, with
        // this number is passed over. What is returned is a copy: a handler that changes it has to
        // put it back itself.
        if (invoice.value("number", 0) == number && qtext(invoice.value("store", Json())) == storeId &&
            invoice.value("type", std::string()) == "BuyBackPurchase")
            return invoice;
    }
    refuse(404, QStringLiteral("No buyback numbered %1").arg(numberText));
}

// Finds a pledge's lines by scanning the purchases for its invoice id, as the invoice is not asked
// for a list of them. The lines are copies, so changes count only after a put. An unknown id gives
// an empty list.
QList<PurchaseModel> pledgedLines(SandboxStore &db, const QString &invoiceId)
{
    QList<PurchaseModel> lines;
    for (const Json &purchase : db.all(QStringLiteral("Purchase"))) {
        if (qtext(purchase.value("invoice", Json())) == invoiceId)
            lines.append(PurchaseModel::fromJson(purchase));
    }
    return lines;
}

// Units still held for the customer. Salebacks raise the returned count and cancellations the
// cancelled one, while the sold count stays as pledged: 5 pledged, 2 bought back and 1 cancelled
// leave 2.
double pledgedLeft(const PurchaseModel &line)
{
    return line.buyBackQuantitySold - line.buyBackQuantityReturned - line.buyBackQuantityCancelled;
}

// A pledged line as the backend keeps it: the writer leaves out the quantity still pledged (the saleback screen and
// the buyback lists read it) and the cancelled serials.
Json pledgedLineJson(const PurchaseModel &line)
{
    Json json = line.toJson();
    // Worked out afresh at each write from the three counts, so it cannot drift from them. That
    // holds as long as pledged lines are stored through this function and not through the model's
    // own toJson.
    json["buyBackQuantityRemaining"] = pledgedLeft(line);
    Json cancelled = Json::array();
    for (const QString &serial : line.buyBackSerialNumberCancelled)
        cancelled.push_back(text(serial));
    json["buyBackSerialNumberCancelled"] = cancelled;
    return json;
}

// The reply to a commission payment, an extension or an advance. The lines are read from the store
// again, so it must be called after the changed lines have been put. Staff and terminal are those
// of the pledge itself, not of the caller taking the payment.
Json bundleOfPledge(SandboxStore &db, const Json &pledge, const Payments &payments, double paid)
{
    SalesModelAPI bundle;
    bundle.invoice = InvoiceModel::fromJson(pledge);
    bundle.purchases = pledgedLines(db, bundle.invoice.id);
    Json reply = bundleReply(db, bundle, qtext(pledge.value("staff", Json())), qtext(pledge.value("terminal", Json())),
                             bundle.invoice.customer, payments, paid, 0);
    // The invoice's writer leaves out the payment that the backend adds: the fee payment's record, which the
    // receipt prints and the extension document is opened by.
    if (pledge.contains("transaction") && reply.contains("invoice") && reply["invoice"].is_object())
        reply["invoice"]["transaction"] = pledge["transaction"];
    return reply;
}

// The pledge: units bought from the customer into the batches the batch dialog made, held for the customer, paid
// in full, with the store's buyback terms on the invoice. `payOut` takes the cash paid to the customer out of the
// till; `caller`, when given, must be allowed the customer's store.
Reply takePledge(SandboxStore &db, const CartModel &cart, const Caller *caller, const StoreModel &store, qint64 now,
                 const std::function<void(double cash)> &payOut)
{
    // The work runs in two passes. The first checks the whole cart and adds up the cost without
    // writing; then the payout is made; the second pass writes batches, lines, invoice and ledger
    // entry. A new check belongs before payOut, so that a refusal leaves no stock or invoice
    // behind.
    const Money money(store.decimal);
    Records records{db};
    if (cart.items.isEmpty())
        return Reply::failure(422, QStringLiteral("The cart is empty"));
    const QString customerId = cart.customer.value_or(QString());
    if (customerId.isEmpty())
        return Reply::failure(422, QStringLiteral("Pick the customer the items are pledged by"));
    if (caller)
        (void)records.ofCallersStore(*caller, QStringLiteral("Customer"), customerId, QStringLiteral("customer"));
    else
        (void)records.required(QStringLiteral("Customer"), customerId, QStringLiteral("customer"));
    // Written as a negated comparison so that a value that is not a number is refused along with
    // zero and negative terms.
    if (!(store.buyBackDuration > 0))
        return Reply::failure(422, QStringLiteral("The store has no buyback term"));
    // The sum is done in 64 bits because common terms overflow 32: 30 days are 2592000000 ms.
    const qint64 expires = now + qint64(store.buyBackDuration * kDayMs);

    // Each cart line beside its own copy of the batch as read in the first pass; the second pass
    // changes and stores these copies.
    QList<QPair<CartItemModel, ProductBatchModel>> lines;
    double total = 0;
    for (auto it = cart.items.begin(); it != cart.items.end(); ++it) {
        const CartItemModel &item = it->second;
        if (!item.productBatch || item.productBatch->id.isEmpty())
            return Reply::failure(422, QStringLiteral("A line has no batch"));
        const ProductBatchModel batch = ProductBatchModel::fromJson(
            records.required(QStringLiteral("ProductBatch"), item.productBatch->id, QStringLiteral("batch")));
        if (batch.store != cart.store)
            return Reply::failure(422, QStringLiteral("%1 is not a batch of this store").arg(batch.name));
        const Json product =
            records.required(QStringLiteral("Product"), batch.product.value_or(QString()), QStringLiteral("product"));
        const double quantity = item.quantity.toDouble();
        // Whole units from 1 to 1000000. The finiteness test comes first because a value that is
        // not a number would slip through the comparisons for range.
        if (!std::isfinite(quantity) || quantity <= 0 || quantity > 1e6 || quantity != std::floor(quantity))
            return Reply::failure(422, QStringLiteral("The quantity of %1 is not valid").arg(batch.name));
        // Two lines on one batch would each start from the same stock, and the later write would
        // replace the earlier one: with 0 in stock, lines of 2 and 3 would leave 3 instead of 5.
        for (const auto &earlier : lines) {
            if (earlier.second.id == batch.id)
                return Reply::failure(422, QStringLiteral("The batch of %1 is on two lines").arg(batch.name));
        }
        // A product tracked by serial number needs as many different serials as units: for a
        // quantity of 2, the list A, A has one distinct entry and is refused.
        if (isTrue(product, "enableSerialNumber")) {
            const QSet<QString> distinct(item.sn.cbegin(), item.sn.cend());
            if (distinct.size() != item.sn.size() || double(item.sn.size()) != quantity)
                return Reply::failure(422, QStringLiteral("Give one serial number per unit of %1").arg(batch.name));
            // The remaining serials include units on pledge as well as those for sale, so a phone
            // already held here cannot be pledged a second time. A saleback takes its serials off
            // that list, after which the same unit can come in again. Batches of other stores are
            // not considered.
            for (const Json &other : db.all(QStringLiteral("ProductBatch"))) {
                const QStringList held = textList(other, "serialNumberRemaining");
                for (const QString &serial : item.sn) {
                    if (qtext(other.value("store", Json())) == cart.store && held.contains(serial))
                        return Reply::failure(422, QStringLiteral("Serial number %1 is already in stock").arg(serial));
                }
            }
        } else if (!item.sn.isEmpty()) {
            return Reply::failure(422, QStringLiteral("%1 is not bought by serial number").arg(batch.name));
        }
        // The cost is read from the stored batch and not from the cart, so the cart cannot set
        // what the store pays.
        total += checkedAmount(batch.costPrice, QStringLiteral("The cost of %1").arg(batch.name)) * quantity;
        lines.append({item, batch});
    }
    // Rounded before the comparison below, where the payments are rounded the same way; otherwise
    // floating-point dust could make equal amounts differ.
    total = money(total);
    const Payments payments = paymentsOf(cart);
    // The payments must match the total exactly. A pledge has neither a balance left open nor
    // change, so too much is refused as well as too little.
    if (money(payments.total) != total)
        return Reply::failure(422, money(payments.total) < total
                                       ? QStringLiteral("Balance needs to be settled before buying from customer")
                                       : QStringLiteral("That is more than the buyback comes to"));
    // The till gives out only the cash share: for a pledge of 120 paid as 100 in cash and 20 by
    // another method, this passes 100.
    payOut(money(payments.cash));

    // The invoice id and the line ids are built from this one number, for example inv-57 with
    // purchase-57-1 and purchase-57-2.
    const int number = nextInvoiceNumber(db);
    InvoiceModel invoice;
    invoice.id = QStringLiteral("inv-%1").arg(number);
    invoice.number = number;
    invoice.store = cart.store;
    invoice.customer = customerId;
    invoice.type = QStringLiteral("BuyBackPurchase");
    invoice.location = cart.location;
    invoice.channel = cart.channel;
    invoice.reference = cart.reference;
    invoice.notes = cart.notes;
    invoice.staff = cart.staff;
    invoice.terminal = cart.terminal;
    // The store buys at cost with no fee, discount or balance, so the totals all carry the same
    // amount.
    invoice.totalPaid = total;
    invoice.totalPrice = total;
    invoice.totalPriceBeforeAdjustments = total;
    invoice.totalCostPrice = total;
    invoice.totalBasePrice = total;
    invoice.paymentMethods = payments.map;
    // The terms are copied from the store at this moment. The saleback and the accrued commission
    // read them from the invoice, so a later change of the store's settings does not alter a
    // running pledge.
    invoice.buyBackDuration = store.buyBackDuration;
    invoice.buyBackCommissionRate = store.buyBackCommissionRate;
    invoice.extensionDuration = store.extensionDuration;
    invoice.extensionCommissionRate = store.extensionCommissionRate;
    invoice.buyBackCommissionPaidTillNow = 0;
    invoice.createdOn = now;
    invoice.updatedOn = now;
    invoice.createdBy = cart.staff;
    invoice.env = QStringLiteral("productionRelease");
    invoice.returned = false;
    invoice.deleted = false;
    invoice.blocked = false;
    invoice.synced = true;
    SalesModelAPI bundle;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const CartItemModel &item = lines[i].first;
        ProductBatchModel &batch = lines[i].second;
        const double quantity = item.quantity.toDouble();
        // Held for the customer: in the batch, not for sale.
        batch.remainingStock += quantity;
        // A saleback removes a serial from the remaining list but leaves it in the index list, so
        // a serial that returns to the same batch may already be indexed and must not be added
        // twice.
        for (const QString &serial : item.sn) {
            if (!batch.serialNumberIndexes.contains(serial))
                batch.serialNumberIndexes.append(serial);
            batch.serialNumberRemaining.append(serial);
        }
        batch.updatedOn = now;
        // The batch has to be in the store before the product is retotalled, since retotalProduct
        // gets only the product's id and not the changed batch.
        db.put(QStringLiteral("ProductBatch"), batch.id, batch.toJson());
        retotalProduct(db, batch.product, now);
        PurchaseModel line;
        line.id = QStringLiteral("purchase-%1-%2").arg(number).arg(i + 1);
        line.name = batch.name;
        line.invoice = invoice.id;
        line.store = cart.store;
        line.condition = batch.condition;
        line.categories = batch.categories;
        line.quantitySold = quantity;
        line.costPrice = batch.costPrice;
        line.totalCostPrice = money(batch.costPrice * quantity);
        line.price = batch.price;
        line.vat = batch.vat;
        line.barcode = batch.barcode;
        line.product = batch.product;
        line.productBatch = batch.id;
        line.batchId = QString::number(batch.batchId);
        line.staff = cart.staff;
        line.terminal = cart.terminal;
        line.createdOn = now;
        line.serialNumberSold = item.sn;
        // The buyback counters drive the pledge from here on. Returned and cancelled start at
        // nothing, so pledgedLeft begins at the full quantity.
        line.buyBackQuantitySold = quantity;
        line.buyBackSerialNumberSold = item.sn;
        // Shrinks with each saleback or cancellation, while the sold list above stays whole and so
        // keeps telling whether the line is tracked by serial number.
        line.buyBackSerialNumberRemaining = item.sn;
        line.buyBackExpireOn = expires;
        line.returned = false;
        db.put(QStringLiteral("Purchase"), *line.id, pledgedLineJson(line));
        bundle.purchases.append(line);
        bundle.productBatches.append(batch);
    }
    db.put(QStringLiteral("Invoice"), invoice.id, invoice.toJson());
    // The total is given twice, as the amount and as what was paid, because a pledge is settled in
    // full on the spot. The saleback passes the two separately.
    addLedgerEntry(db, "customer", customerId, cart.store, invoice.id, *invoice.type, total, total, payments.map,
                   cart.staff, cart.terminal, now);
    bundle.invoice = invoice;
    return Reply::result(bundleReply(db, bundle, cart.staff, cart.terminal, customerId, payments, total, 0));
}

// Supplies takePledge with the caller's rights and a payout that draws on the open till. The
// amount arrives positive and is negated here, so a payout larger than the cash in the till is
// refused by moveCash.
Reply postPledge(Call &call)
{
    Start start = startBuyback(call, requiredObject(call.body(), "data"));
    const Money money(start.store.decimal);
    return takePledge(call.store, start.cart, &call.caller, start.store, nowMs(),
                      [&](double cash) { moveCash(call, start.terminal, -cash, money); });
}

// The saleback: the customer buys pledged units back at what the store paid plus the buyback commission.
Reply postSaleback(Call &call)
{
    SandboxStore &db = call.store;
    Start start = startBuyback(call, requiredObject(call.body(), "data"));
    const CartModel &cart = start.cart;
    const Money money(start.store.decimal);
    Records records{db};
    if (cart.items.isEmpty())
        return Reply::failure(422, QStringLiteral("The cart is empty"));
    if (!cart.invoice || cart.invoice->invoice.id.isEmpty())
        return Reply::failure(422, QStringLiteral("The saleback names no buyback"));
    // The raw record is kept beside the model: the model is for reading the terms, and the raw one
    // is stored again at the end with just a new update time.
    Json pledgeJson = records.ofCallersStore(call.caller, QStringLiteral("Invoice"), cart.invoice->invoice.id,
                                             QStringLiteral("buyback"));
    const InvoiceModel pledge = InvoiceModel::fromJson(pledgeJson);
    if (pledge.type != QStringLiteral("BuyBackPurchase"))
        return Reply::failure(422, QStringLiteral("Invoice %1 is not a buyback").arg(pledge.number));
    // A pledge without a stored rate is bought back at cost, with no commission.
    const double rate = pledge.buyBackCommissionRate.value_or(0);
    const qint64 now = nowMs();
    double value = 0;
    double commission = 0;
    SalesModelAPI bundle;
    const int number = nextInvoiceNumber(db);
    const QString invoiceId = QStringLiteral("inv-%1").arg(number);
    QStringList seen;
    for (auto it = cart.items.begin(); it != cart.items.end(); ++it) {
        const CartItemModel &item = it->second;
        const QString lineId = item.purchase ? item.purchase->id.value_or(QString()) : QString();
        if (lineId.isEmpty() || seen.contains(lineId))
            return Reply::failure(422, QStringLiteral("A line names no pledged line, or one twice"));
        seen.append(lineId);
        PurchaseModel line = PurchaseModel::fromJson(
            records.required(QStringLiteral("Purchase"), lineId, QStringLiteral("pledged line")));
        // The line id comes from the cart, so it is tied back to the named pledge; otherwise a
        // line of another pledge could be bought back at this one's rate.
        if (line.invoice != pledge.id)
            return Reply::failure(422,
                                  QStringLiteral("%1 is not pledged on buyback %2").arg(line.name).arg(pledge.number));
        const double quantity = item.quantity.toDouble();
        if (!std::isfinite(quantity) || quantity <= 0 || quantity != std::floor(quantity))
            return Reply::failure(422, QStringLiteral("The quantity of %1 is not valid").arg(line.name));
        // Counts are kept as doubles; the tiny slack absorbs rounding without letting a further
        // whole unit through.
        if (quantity > pledgedLeft(line) + 1e-9)
            return Reply::failure(
                422, QStringLiteral("Only %1 of %2 is still pledged").arg(pledgedLeft(line)).arg(line.name));
        const QSet<QString> distinct(item.sn.cbegin(), item.sn.cend());
        // Repeated serials are refused in either case, but one per unit is demanded only if the
        // line was pledged with serials. Serials given for a line without them fail in the loop
        // below, as its remaining list is empty.
        if (distinct.size() != item.sn.size() ||
            (!line.buyBackSerialNumberSold.isEmpty() && double(item.sn.size()) != quantity))
            return Reply::failure(422, QStringLiteral("Pick one serial number per unit of %1").arg(line.name));
        for (const QString &serial : item.sn) {
            if (!line.buyBackSerialNumberRemaining.contains(serial))
                return Reply::failure(422, QStringLiteral("Serial number %1 is not pledged on this line").arg(serial));
        }
        ProductBatchModel batch = ProductBatchModel::fromJson(records.required(
            QStringLiteral("ProductBatch"), line.productBatch.value_or(QString()), QStringLiteral("batch")));
        // The units leave the building, so the remaining stock falls. The available stock is not
        // touched, because takePledge never added them to it: 5 remaining with 3 available becomes
        // 3 and 3 after 2 pledged units are bought back.
        batch.remainingStock -= quantity;
        for (const QString &serial : item.sn)
            batch.serialNumberRemaining.removeAll(serial);
        batch.updatedOn = now;
        db.put(QStringLiteral("ProductBatch"), batch.id, batch.toJson());
        retotalProduct(db, batch.product, now);
        bundle.productBatches.append(batch);
        // Lowers pledgedLeft by the same amount, and the line's stored remaining quantity follows
        // when pledgedLineJson writes it.
        line.buyBackQuantityReturned += quantity;
        line.buyBackSerialNumberRemaining.removeIf([&](const QString &s) { return item.sn.contains(s); });
        line.updatedOn = now;
        db.put(QStringLiteral("Purchase"), lineId, pledgedLineJson(line));
        // Gathers the cost and the commission apart, as percentage fees and discounts go by the
        // cost alone. Two units at 120 with a rate of 10 give a value of 240 and a commission of
        // 24. How long the pledge ran plays no part in this commission.
        value += line.costPrice * quantity;
        commission += line.costPrice * rate / 100 * quantity;
        SaleModel sale;
        // The sale is appended to the bundle at the end of the pass, so the size plus one numbers
        // the sales from 1.
        sale.id = QStringLiteral("sale-%1-%2").arg(number).arg(bundle.sales.size() + 1);
        sale.name = line.name;
        sale.invoice = invoiceId;
        sale.store = cart.store;
        sale.condition = line.condition;
        sale.batchId = line.batchId;
        sale.categories = line.categories;
        sale.quantitySold = quantity;
        sale.costPrice = line.costPrice;
        sale.totalCostPrice = money(line.costPrice * quantity);
        // The unit price stays unrounded and only the line total is rounded. At a cost of 9.99 and
        // a rate of 10 it is 10.989, so 7 units come to 76.92 at two decimals, where a price
        // rounded first would give 76.93.
        sale.price = line.costPrice * (1 + rate / 100);
        sale.soldValue = sale.price;
        sale.totalSoldValue = money(sale.price * quantity);
        sale.vat = line.vat;
        sale.product = line.product;
        sale.productBatch = line.productBatch;
        sale.staff = cart.staff;
        sale.terminal = cart.terminal;
        // Taken from the pledge and not from the cart, so the sale goes to whoever pledged the
        // items.
        sale.customer = pledge.customer;
        sale.createdOn = now;
        sale.serialNumberSold = item.sn;
        sale.returned = false;
        db.put(QStringLiteral("Sale"), *sale.id, sale.toJson());
        bundle.sales.append(sale);
    }
    double discounts = 0;
    double fees = 0;
    // A percentage is taken of the cost without the commission and is capped at 100: on a value of
    // 240 and a commission of 24, 10 percent is 24, not 26.40. Other entries count as plain
    // amounts. The type picks which of the two sums grows.
    for (const FeeOrDiscountModel &entry : cart.feeOrDiscount) {
        const double amount = checkedAmount(entry.amount, QStringLiteral("A fee or discount"));
        (entry.discountType == DiscountFeeType::fee ? fees : discounts) +=
            entry.amountType == DiscountFeeAmountType::percentage ? value * std::min(amount, 100.0) / 100 : amount;
    }
    const double due = value + commission;
    // Measured against cost plus commission before fees are added, so a fee does not make room for
    // a larger discount.
    if (discounts > due + 0.5 / money.scale)
        return Reply::failure(422, QStringLiteral("The discount comes to more than the saleback"));
    const double total = money(due - discounts + fees);
    const Payments payments = paymentsOf(cart);
    // Positive while something is unpaid, negative when too much was handed over: a total of 264
    // against payments of 270 gives -6, which becomes 6 of change below.
    const double left = money(total - payments.total);
    if (left > 0)
        return Reply::failure(422, QStringLiteral("The saleback is not paid in full"));
    const double change = -left;
    // Change is handed back in cash, so it may not exceed the cash received. On a total of 264,
    // 200 by card and 70 in cash pass with 6 of change, while 270 by card alone is refused.
    if (change > money(payments.cash) + 0.5 / money.scale)
        return Reply::failure(422, QStringLiteral("Only cash can be paid over the total"));
    // The till keeps the cash less the change: 70 received and 6 returned adds 64.
    moveCash(call, start.terminal, money(payments.cash - change), money);

    InvoiceModel invoice;
    invoice.id = invoiceId;
    invoice.number = number;
    invoice.store = cart.store;
    invoice.customer = pledge.customer;
    invoice.type = QStringLiteral("BuyBackSales");
    invoice.staff = cart.staff;
    invoice.terminal = cart.terminal;
    invoice.reference = cart.reference;
    invoice.notes = cart.notes;
    invoice.totalPriceBeforeAdjustments = money(due);
    invoice.totalPrice = total;
    // Net of the change, so an overpaid saleback still records the amount that was really kept.
    invoice.totalPaid = money(payments.total - change);
    invoice.totalBalance = left;
    invoice.totalCostPrice = money(value);
    invoice.totalBasePrice = money(due);
    invoice.paymentMethods = payments.map;
    invoice.feeOrDiscount = cart.feeOrDiscount;
    // Ties the saleback to its pledge, so that the two invoices can be matched later.
    invoice.buyBackPurchaseInvoice = pledge.id;
    invoice.buyBackPurchaseCreatedOn = pledge.createdOn;
    // The pledge's terms: the saleback reports and the saleback's own view read its commission from its invoice.
    invoice.buyBackDuration = pledge.buyBackDuration;
    invoice.buyBackCommissionRate = pledge.buyBackCommissionRate;
    invoice.extensionDuration = pledge.extensionDuration;
    invoice.extensionCommissionRate = pledge.extensionCommissionRate;
    invoice.createdOn = now;
    invoice.updatedOn = now;
    invoice.createdBy = cart.staff;
    invoice.env = QStringLiteral("productionRelease");
    invoice.returned = false;
    invoice.deleted = false;
    invoice.blocked = false;
    invoice.synced = true;
    db.put(QStringLiteral("Invoice"), invoice.id, invoice.toJson());
    // The returned quantities live on the lines; the pledge invoice just gets a new update time,
    // which shows that something on it has moved.
    pledgeJson["updatedOn"] = now;
    db.put(QStringLiteral("Invoice"), pledge.id, pledgeJson);
    // The ledger is kept by customer, so a pledge without one gets no entry.
    if (pledge.customer)
        addLedgerEntry(db, "customer", *pledge.customer, cart.store, invoice.id, *invoice.type, total,
                       invoice.totalPaid, payments.map, cart.staff, cart.terminal, now);
    bundle.invoice = invoice;
    return Reply::result(
        bundleReply(db, bundle, cart.staff, cart.terminal, pledge.customer, payments, invoice.totalPaid, left));
}

// The commission and extension payments: the buyback payment body, paid into the till and kept on the pledge.
struct Payment
{
    Start start;
    // The raw pledge invoice. The handlers edit this copy and store it once the payment has been
    // accepted.
    Json pledge;
    Payments payments;
    // The discount and the fee of this one payment; the handlers add them to the running sums on
    // the pledge.
    double discount = 0;
    double fee = 0;
};

// Reads and checks a payment for payCommission and extendPledge. It moves no cash and stores
// nothing, so each handler can still refuse by its own rules. The pledge is found by the number in
// the path and the store in the query.
Payment buybackPayment(Call &call)
{
    const Json &body = call.body();
    Payment payment{startBuyback(call, requiredObject(body, "data")), {}, {}, 0, 0};
    // The body names staff and terminal a second time, beside those in the cart that startBuyback
    // has already compared; both must be the caller's.
    if (requiredText(body, "staff") != call.caller.staff || requiredText(body, "terminal") != call.caller.terminal)
        refuse(403, QStringLiteral("The payment names another staff member or terminal"));
    payment.pledge = pledgeByNumber(call, call.args[0], call.query("store"));
    // Both fields are required even when they are 0; a missing one is refused and not read as
    // nothing.
    for (const char *key : {"discount", "fee"}) {
        const auto it = body.find(key);
        if (it == body.end() || !it->is_number())
            refuse(422, QStringLiteral("\"%1\" must be a number").arg(QLatin1String(key)));
        (qstrcmp(key, "fee") == 0 ? payment.fee : payment.discount) =
            checkedAmount(it->get<double>(), QStringLiteral("The %1").arg(QLatin1String(key)));
    }
    const Json &methods = requiredObject(body, "paymentMethods");
    // Each method counts towards the total, but only the one called cash, in any letter case,
    // reaches the till: 50 under "cash" and 30 under "Card" make a total of 80 with 50 in cash.
    // The map keeps the names as they were sent.
    for (auto it = methods.begin(); it != methods.end(); ++it) {
        if (!it->is_number())
            refuse(422, QStringLiteral("The payment by %1 is not a number").arg(QString::fromStdString(it.key())));
        const double amount =
            checkedAmount(it->get<double>(), QStringLiteral("The payment by %1").arg(QString::fromStdString(it.key())));
        payment.payments.total += amount;
        if (QString::fromStdString(it.key()).compare(QLatin1String("Cash"), Qt::CaseInsensitive) == 0)
            payment.payments.cash += amount;
        payment.payments.map[it.key()] = amount;
    }
    return payment;
}

// What is accrued beyond the term: the started extension periods' commission on what is still pledged.
double accruedCommission(SandboxStore &db, const InvoiceModel &pledge, qint64 now)
{
    // The sum covers the whole time since the pledge was made and does not allow for earlier
    // payments, so a caller must subtract those itself. Missing terms count as 0.
    const double duration = pledge.buyBackDuration.value_or(0);
    const double period = pledge.extensionDuration.value_or(0);
    const double elapsed = double(now - pledge.createdOn) / kDayMs;
    // Nothing accrues up to and including the last moment of the term. The test on the period also
    // keeps the division below from dividing by zero.
    if (!(elapsed > duration) || !(period > 0))
        return 0;
    // A started period counts in full. With a term of 30 days and periods of 10, day 41 is 11 days
    // over, and 1.1 rounds up to 2 periods. At a rate of 5 on one unit that cost 120, this comes
    // to 12.
    const double periods = std::ceil((elapsed - duration) / period);
    double sum = 0;
    // Uses the units still pledged now, so a unit bought back or cancelled drops out of the sum
    // for the past periods too.
    for (const PurchaseModel &line : pledgedLines(db, pledge.id))
        sum += periods * pledge.extensionCommissionRate.value_or(0) / 100 * line.costPrice * pledgedLeft(line);
    return sum;
}

Reply payCommission(Call &call)
{
    Payment payment = buybackPayment(call);
    const Money money(payment.start.store.decimal);
    const InvoiceModel pledge = InvoiceModel::fromJson(payment.pledge);
    const qint64 now = nowMs();
    // What is still owed after the earlier payments, discounts and fees. Accrued 12, with 5 paid,
    // 1 discounted and 0.50 in fees so far, leaves 6.50. Extensions and advances add to the same
    // paid amount, so they lower this figure as well.
    const double due =
        money(accruedCommission(call.store, pledge, now) - pledge.buyBackCommissionPaidTillNow.value_or(0) -
              pledge.totalDiscountAppliedSoFar + pledge.totalFeeAppliedSoFar);
    const double paid = money(payment.payments.total);
    // The payment must cover the whole due, with this payment's discount and fee counted in. For a
    // due of 6.50, a discount of 1 and a fee of 0.50, paying 6 is enough and 5.99 is refused. A
    // larger payment passes and counts towards later periods.
    if (money(due - paid - payment.discount + payment.fee) > 0)
        return Reply::failure(422, QStringLiteral("The commission due is %1").arg(due));
    if (payment.discount > due + payment.fee + 0.5 / money.scale)
        return Reply::failure(422, QStringLiteral("The discount comes to more than the commission"));
    moveCash(call, payment.start.terminal, money(payment.payments.cash), money);
    // A reference into the payment, so the fields set below are in the record that is stored and
    // in the one the reply is built from.
    Json &json = payment.pledge;
    // The sums grow from the values read before this payment. The next call subtracts them from
    // the accrued commission, so leaving one out would charge the customer again.
    json["buyBackCommissionPaidTillNow"] = money(pledge.buyBackCommissionPaidTillNow.value_or(0) + paid);
    json["totalDiscountAppliedSoFar"] = money(pledge.totalDiscountAppliedSoFar + payment.discount);
    json["totalFeeAppliedSoFar"] = money(pledge.totalFeeAppliedSoFar + payment.fee);
    json["updatedOn"] = now;
    // The fee payment's own record: the receipt and the extension document name it.
    if (pledge.customer)
        json["transaction"] =
            text(addLedgerEntry(call.store, "customer", *pledge.customer, pledge.store.value_or(QString()), pledge.id,
                                QStringLiteral("BuyBackCommission"), paid, paid, payment.payments.map,
                                call.caller.staff, call.caller.terminal, now));
    // Stored after the ledger entry is made, so that the entry's id in "transaction" is saved
    // along with the new sums.
    call.store.put(QStringLiteral("Invoice"), pledge.id, json);
    return Reply::result(bundleOfPledge(call.store, json, payment.payments, paid));
}

// An extension: a positive payment towards the pledge's commission, and every pledged unit's term runs one
// extension period longer.
Reply extendPledge(Call &call)
{
    Payment payment = buybackPayment(call);
    const Money money(payment.start.store.decimal);
    const InvoiceModel pledge = InvoiceModel::fromJson(payment.pledge);
    // The amount is not compared with the accrued commission. It is added to what has been paid so
    // far, which payCommission takes off its due.
    const double paid = money(payment.payments.total);
    if (paid <= 0)
        return Reply::failure(422, QStringLiteral("Please add an amount"));
    const double period = pledge.extensionDuration.value_or(0);
    // Without a period, the payment would be taken and the term would not move.
    if (!(period > 0))
        return Reply::failure(422, QStringLiteral("The buyback has no extension period"));
    const qint64 now = nowMs();
    moveCash(call, payment.start.terminal, money(payment.payments.cash), money);
    bool extended = false;
    for (PurchaseModel line : pledgedLines(call.store, pledge.id)) {
        // Lines fully bought back or cancelled keep their old expiry.
        if (pledgedLeft(line) <= 0)
            continue;
        // A running term grows from its end and a lapsed one from now. With a period of 10 days, a
        // line with 3 days left gets 13, and one that lapsed 5 days ago gets 10. A line without an
        // expiry counts from now. accruedCommission does not read this date; it goes by the
        // pledge's creation and terms.
        line.buyBackExpireOn = std::max(line.buyBackExpireOn.value_or(now), now) + qint64(period * kDayMs);
        line.updatedOn = now;
        call.store.put(QStringLiteral("Purchase"), *line.id, pledgedLineJson(line));
        extended = true;
    }
    if (!extended)
        return Reply::failure(422, QStringLiteral("Nothing is still pledged on buyback %1").arg(pledge.number));
    Json &json = payment.pledge;
    json["buyBackCommissionPaidTillNow"] = money(pledge.buyBackCommissionPaidTillNow.value_or(0) + paid);
    json["totalDiscountAppliedSoFar"] = money(pledge.totalDiscountAppliedSoFar + payment.discount);
    json["totalFeeAppliedSoFar"] = money(pledge.totalFeeAppliedSoFar + payment.fee);
    json["updatedOn"] = now;
    if (pledge.customer)
        json["transaction"] =
            text(addLedgerEntry(call.store, "customer", *pledge.customer, pledge.store.value_or(QString()), pledge.id,
                                QStringLiteral("BuyBackExtension"), paid, paid, payment.payments.map, call.caller.staff,
                                call.caller.terminal, now));
    call.store.put(QStringLiteral("Invoice"), pledge.id, json);
    return Reply::result(bundleOfPledge(call.store, json, payment.payments, paid));
}

// An advance towards buying the pledge back: kept on the pledge (its metadata's "advancePaid") and in the till.
Reply collectAdvance(Call &call)
{
    // Unlike the commission and extension payments, the advance takes its amounts from the cart's
    // own payment methods, so it does not go through buybackPayment and has no discount or fee.
    Start start = startBuyback(call, requiredObject(call.body(), "data"));
    const Money money(start.store.decimal);
    Json pledge = pledgeByNumber(call, call.args[0], call.query("store"));
    const Payments payments = paymentsOf(start.cart);
    const double paid = money(payments.total);
    if (paid <= 0)
        return Reply::failure(422, QStringLiteral("Please add an amount"));
    moveCash(call, start.terminal, money(payments.cash), money);
    Json metadata = pledge.value("metadata", Json::object());
    // A stored null comes back as null and not as the default, and the lookup by key below needs
    // an object, so whatever is not one is replaced by an empty object.
    if (!metadata.is_object())
        metadata = Json::object();
    // Advances add up: 20 followed by 15 leaves 35 here.
    metadata["advancePaid"] = money(metadata.value("advancePaid", 0.0) + paid);
    pledge["metadata"] = metadata;
    // The advance receipt shows what has been paid on the pledge so far.
    pledge["buyBackCommissionPaidTillNow"] = money(pledge.value("buyBackCommissionPaidTillNow", 0.0) + paid);
    pledge["updatedOn"] = nowMs();
    const QString id = qtext(pledge.value("_id", Json()));
    const QString customer = qtext(pledge.value("customer", Json()));
    // The entry carries 0 beside the amount paid, where a commission or an extension passes the
    // paid amount for both.
    pledge["transaction"] =
        text(addLedgerEntry(call.store, "customer", customer, start.cart.store, id, QStringLiteral("BuyBackAdvance"), 0,
                            paid, payments.map, call.caller.staff, call.caller.terminal, nowMs()));
    call.store.put(QStringLiteral("Invoice"), id, pledge);
    return Reply::result(bundleOfPledge(call.store, pledge, payments, paid));
}

// Pledged units the customer leaves to the store: they go on sale in their batch.
Reply cancelPledge(Call &call)
{
    // A cancellation has no cart and moves no money, so it does not pass through startBuyback and
    // does not need an open till. The caller checks are made here instead.
    if (call.caller.kind != Caller::Kind::staff)
        return Reply::failure(403, QStringLiteral("Buybacks are cancelled from a terminal by its staff member"));
    const Json &body = call.body();
    if (requiredText(body, "staff") != call.caller.staff || requiredText(body, "terminal") != call.caller.terminal)
        return Reply::failure(403, QStringLiteral("The cancellation names another staff member or terminal"));
    // The outer list holds one map per pledged line, with the line's id under "purchase", its own
    // inner "serialNumbers" list and, for lines without serials, a "quantity".
    const auto entries = body.find("serialNumbers");
    if (entries == body.end() || !entries->is_array() || entries->empty())
        return Reply::failure(422, QStringLiteral("\"serialNumbers\" must list the lines to cancel"));
    Records records{call.store};
    const qint64 now = nowMs();
    for (const Json &entry : *entries) {
        if (!entry.is_object())
            return Reply::failure(422, QStringLiteral("Each cancelled line must be a map"));
        const QString lineId = requiredText(entry, "purchase");
        // Read from the store for each entry, so if a line is listed twice, the second entry sees
        // what the first one cancelled and cannot go beyond what is left.
        PurchaseModel line = PurchaseModel::fromJson(
            records.required(QStringLiteral("Purchase"), lineId, QStringLiteral("pledged line")));
        (void)records.ofCallersStore(call.caller, QStringLiteral("Invoice"), line.invoice.value_or(QString()),
                                     QStringLiteral("buyback"));
        QStringList serials;
        const auto list = entry.find("serialNumbers");
        if (list == entry.end() || !list->is_array())
            return Reply::failure(422, QStringLiteral("\"serialNumbers\" of a line must be a list"));
        for (const Json &serial : *list) {
            if (!serial.is_string())
                return Reply::failure(422, QStringLiteral("A serial number must be a text"));
            serials.append(qtext(serial));
        }
        // Serial numbers decide the count when there are some, and a "quantity" beside them is
        // ignored: two serials with a quantity of 5 cancel 2 units.
        double quantity = double(serials.size());
        if (serials.isEmpty()) {
            const auto count = entry.find("quantity");
            // Must be a JSON whole number above zero; 2.0 is refused because it is stored as a
            // floating-point value.
            if (count == entry.end() || !count->is_number_integer() || count->get<qint64>() <= 0)
                return Reply::failure(422, QStringLiteral("Say how many of %1 to cancel").arg(line.name));
            quantity = double(count->get<qint64>());
        }
        if (quantity > pledgedLeft(line) + 1e-9)
            return Reply::failure(
                422, QStringLiteral("Only %1 of %2 is still pledged").arg(pledgedLeft(line)).arg(line.name));
        // A repeated serial is refused too, since the quantity was taken from the list's length
        // and A, A would count as two units.
        for (const QString &serial : serials) {
            if (!line.buyBackSerialNumberRemaining.contains(serial) || serials.count(serial) > 1)
                return Reply::failure(422, QStringLiteral("Serial number %1 is not pledged on this line").arg(serial));
        }
        // Cancelling such a line by count alone would leave open which serials go on sale.
        if (!line.buyBackSerialNumberSold.isEmpty() && serials.isEmpty())
            return Reply::failure(422, QStringLiteral("Pick the serial numbers of %1 to cancel").arg(line.name));
        ProductBatchModel batch = ProductBatchModel::fromJson(records.required(
            QStringLiteral("ProductBatch"), line.productBatch.value_or(QString()), QStringLiteral("batch")));
        // The units have been in the remaining stock since the pledge, so only the available stock
        // rises: 5 remaining with 3 available becomes 5 and 5 after cancelling 2.
        batch.availableStock = Number(batch.getAvailableToSale().toDouble() + quantity);
        // The serials stay in the batch's remaining list, where takePledge put them, and now join
        // the ones for sale; the check avoids a double entry.
        for (const QString &serial : serials) {
            if (!batch.serialNumberAvailable.contains(serial))
                batch.serialNumberAvailable.append(serial);
        }
        batch.updatedOn = now;
        call.store.put(QStringLiteral("ProductBatch"), batch.id, batch.toJson());
        retotalProduct(call.store, batch.product, now);
        // Together with the serial lists below, this takes the units out of the pledge:
        // pledgedLeft falls, so they can no longer be bought back, extended or charged commission.
        line.buyBackQuantityCancelled += quantity;
        line.buyBackSerialNumberRemaining.removeIf([&](const QString &s) { return serials.contains(s); });
        line.buyBackSerialNumberCancelled += serials;
        line.updatedOn = now;
        call.store.put(QStringLiteral("Purchase"), lineId, pledgedLineJson(line));
    }
    return Reply::result(nullptr);
}

} // namespace

// Puts one demo pledge in place through the same takePledge that the route uses, so the records
// have the shape of a real one. The parameter hides the function of the same name, and the times
// below count from the moment passed in.
void seedBuybacks(SandboxStore &db, qint64 nowMs)
{
    // Robin Patel's phone, pledged at the front till nine days ago and paid out in cash from that day's till: the
    // store's terms ride on it, so it is active for three weeks more.
    const qint64 at = nowMs - 9 * qint64(kDayMs);
    const DemoStaff &manager = demoStaff().first();
    Records records{db};
    // The store has no administrator until the first sign-in: its terms are read from a copy naming the seed as its
    // creator.
    Json storeJson = records.required(QStringLiteral("Store"), kStoreId, QStringLiteral("store"));
    if (qtext(storeJson.value("creatorUid", Json())).isEmpty())
        storeJson["creatorUid"] = "sandbox-seed";
    const StoreModel store = StoreModel::fromJson(storeJson);
    const ProductModel product = ProductModel::fromJson(
        records.required(QStringLiteral("Product"), QStringLiteral("p-aurora-128"), QStringLiteral("product")));
    // The batch the pledge screen's batch dialog makes first: no units yet, the buyback price as its cost and the
    // saleback price as its price.
    ProductBatchModel batch;
    batch.product = product.id;
    batch.name = product.name;
    batch.categories = product.categories;
    batch.condition = QStringLiteral("used-b");
    batch.eanOrUpc = product.eanOrUpc;
    batch.type = product.type;
    batch.barcode = product.barcode;
    batch.costPrice = 120;
    // The cost plus the store's commission, as postSaleback would charge it per unit: 120 at a
    // rate of 10 gives 132.
    batch.price = batch.costPrice * (1 + store.buyBackCommissionRate / 100);
    batch.vat = product.vat;
    batch.staff = manager.id;
    batch.store = kStoreId;
    // Starts empty because takePledge adds the pledged unit itself; a 1 here would count it twice.
    batch.remainingStock = 0;
    batch.availableStock = Number(0);
    batch.blocked = false;
    batch.synced = false;
    // The batch must be stored before the pledge is taken, as takePledge reads it again by its id.
    // The returned copy is used from here on, for the item's key and its batch.
    batch = createBatch(db, batch, manager.id, at);

    CartModel cart;
    cart.type = QStringLiteral("BuyBackPurchase");
    cart.store = kStoreId;
    cart.terminal = kTerminalId;
    cart.staff = manager.id;
    cart.customer = QStringLiteral("cu-robin");
    cart.createdOn = at;
    CartItemModel item;
    item.id = product.id + QLatin1Char('#') + batch.id;
    item.product = product;
    item.productBatch = batch;
    // One unit with one serial number, which satisfies the rule of one serial per unit.
    item.quantity = Number(1);
    item.sn = {QStringLiteral("356938035643866")};
    item.createdOn = at;
    cart.items.insert(item.id, item);
    // Equal to the cost of the single unit, since takePledge refuses any payment that differs from
    // the total.
    cart.paymentMethods.insert(QStringLiteral("Cash"), Number(batch.costPrice));
    // There is no signed-in caller, so the customer is only required to exist. The payout does
    // nothing, which leaves the current till balance as it was seeded.
    const Reply taken = takePledge(db, cart, nullptr, store, at, [](double) {});
    // A refusal comes back as a reply and would otherwise go unnoticed, leaving the demo data
    // without its pledge.
    if (taken.status >= 400)
        throw StoreError("The seed's pledge was refused: " + taken.body.toStdString());
}

// Binds the handlers to their paths. Where a path ends in a star, that part reaches the handler as
// its first argument and is read as the pledge's invoice number, with the store taken from the
// query.
void addCheckoutBuybackRoutes(RouteTable &routes)
{
    routes.add("POST", "buy-back/purchase", postPledge);
    routes.add("POST", "buy-back/v2/sales", postSaleback);
    routes.add("POST", "buy-back/commission/*", payCommission);
    routes.add("POST", "buy-back/v2/extend/*", extendPledge);
    routes.add("POST", "buy-back/collect/advance/*", collectAdvance);
    routes.add("PUT", "buy-back/purchase/cancel", cancelPledge);
}

} // namespace pos::sandbox
