// The checkout group: the store's automatic offers, the posts of finished carts, and paused carts.

#include "model/cart.h"
#include "model/customer.h"
#include "model/invoice.h"
#include "model/invoice_line.h"
#include "model/invoice_return.h"
#include "model/product/offer.h"
#include "model/product/product_model.h"
#include "model/product_batch_model.h"
#include "model/sales_model_api.h"
#include "model/staff.h"
#include "model/store.h"
#include "model/terminal.h"
#include "sandbox_invoicing.h"
#include "sandbox_routes.h"
#include "sandbox_store.h"
#include "util/offers/offer_engine.h"

#include <QSet>

#include <algorithm>
#include <cmath>

namespace pos::sandbox {

namespace {

Reply availableOffers(Call &call)
{
    const QString storeId = call.args[0];
    requireStore(call.store, call.caller, storeId);
    Json offers = Json::array();
    const qint64 now = nowMs();
    for (const Json &offer : call.store.all(QStringLiteral("Offer"))) {
        if (qtext(offer.value("storeId", Json())) == storeId && offer.value("status", "") == "active" &&
            offer.value("startsAt", qint64(0)) <= now && now < offer.value("endsAt", qint64(0)))
            offers.push_back(offer);
    }
    return Reply::result(offers);
}

// Offer and discount reasons as the receipts and reports read them.
const QString kOfferReason = QStringLiteral("OFFER_WISE_DISCOUNT");
const QString kProductReason = QStringLiteral("PRODUCT_WISE_DISCOUNT");

// The line's own discount (the product's discount for the batch's condition), as the till reckons it.
double productDiscountOf(const StockLine &line, qint64 now)
{
    const ProductModel &product = line.product;
    if (!product.enableStock || !product.discountActive || !line.batch.condition)
        return 0;
    const std::optional<ProductDiscountModel> discount = product.discountFor(*line.batch.condition);
    if (!discount || !(discount->expireOn > now))
        return 0;
    const double value = discount->value.toDouble();
    if (!std::isfinite(value) || value < 0)
        return 0;
    const double lineValue = line.quantity * line.batch.price;
    if (discount->type == QLatin1String("fixed"))
        return std::min(line.quantity * value, lineValue);
    if (discount->type == QLatin1String("percentage"))
        return lineValue * std::min(value, 100.0) / 100;
    return 0;
}

// One applied offer as the store runs it: what it may take off this cart and how that falls on the lines.
struct CheckedOffer
{
    AppliedOfferModel applied;
    double amount = 0;
    OfferAllocation perLine;
};

// The cart's applied offers checked against the store's own offers on the stored lines: each must be one the store
// runs now, apply to this cart, and take off no more than it gives.
QList<CheckedOffer> checkedOffers(SandboxStore &db, const CartModel &cart, const QList<StockLine> &lines,
                                  const std::optional<CustomerModel> &customer, const Money &money)
{
    QList<CheckedOffer> out;
    if (!cart.appliedOffers || cart.appliedOffers->isEmpty())
        return out;
    // The cart as the store knows it: the stored batches and products, the client's quantities.
    CartModel stored = cart;
    stored.items.clear();
    for (const StockLine &line : lines) {
        CartItemModel item = line.item;
        item.productBatch = line.batch.id.isEmpty() ? std::nullopt : std::optional<ProductBatchModel>(line.batch);
        item.product = line.product;
        stored.items.insert(item.id, item);
    }
    OfferEngine engine;
    QStringList seen;
    for (const AppliedOfferModel &applied : *cart.appliedOffers) {
        if (seen.contains(applied.id))
            refuse(422, QStringLiteral("The offer %1 is applied twice").arg(applied.title));
        seen.append(applied.id);
        const std::optional<Json> offerJson =
            applied.id.isEmpty() ? std::nullopt : db.get(QStringLiteral("Offer"), applied.id);
        if (!offerJson)
            refuse(422, QStringLiteral("The store runs no offer %1").arg(applied.title));
        const OfferModel offer = OfferModel::fromJson(*offerJson);
        if (offer.storeId.value_or(QString()) != cart.store)
            refuse(422, QStringLiteral("The store runs no offer %1").arg(applied.title));
        const OfferEvaluation evaluation = engine.evaluate(stored, offer, customer ? &*customer : nullptr);
        if (!evaluation.ok())
            refuse(422, QStringLiteral("The offer %1 does not apply: %2")
                            .arg(offer.title, evaluation.message().value_or(QString())));
        const double amount = checkedAmount(applied.amount.toDouble(), QStringLiteral("The offer's saving"));
        if (money(amount) > money(evaluation.amount()) + 0.5 / money.scale)
            refuse(422, QStringLiteral("The offer %1 takes off more than it gives").arg(offer.title));
        CheckedOffer checked;
        checked.applied = applied;
        checked.applied.title = offer.title;
        checked.amount = amount;
        // A saving below what the offer gives (reward points capped it) falls on the lines in proportion.
        const OfferAllocation full = engine.allocatePerItem(stored, offer);
        const double ratio = evaluation.amount() > 0 ? amount / evaluation.amount() : 0;
        for (const auto &[lineId, share] : full)
            checked.perLine.insert(lineId, share * ratio);
        out.append(checked);
    }
    return out;
}

// A repair job's checkout completes the job and links its invoice; a job already closed can't be paid again.
void completeJob(Call &call, const QString &jobId, const InvoiceModel &invoice, qint64 now)
{
    Json job = Records{call.store}.ofCallersStore(call.caller, QStringLiteral("Job"), jobId, QStringLiteral("job"));
    const QString status = qtext(job.value("status", Json()));
    if (status == QLatin1String("completed") || status == QLatin1String("collected") ||
        status == QLatin1String("cancelled"))
        refuse(422, QStringLiteral("The job is already %1").arg(status));
    job["status"] = "completed";
    job["invoice"] = text(invoice.id);
    job["updatedOn"] = now;
    call.store.put(QStringLiteral("Job"), jobId, job);
    call.changed(QStringLiteral("Job"), jobId);
}

// A sale, a walk-in sale or a repair job's checkout: every line, offer, discount, fee and payment checked against
// the store's records, the invoice numbered in the same transaction, the stock and serials taken out, the till's
// cash and the customer's ledger moved. A sale left part paid is a reserve: only with a customer.
Reply postSales(Call &call)
{
    SandboxStore &db = call.store;
    const Caller &caller = call.caller;
    if (caller.kind != Caller::Kind::staff)
        return Reply::failure(403, QStringLiteral("Sales are posted from a terminal by its staff member"));
    const CartModel cart = CartModel::fromJson(requiredObject(call.body(), "data"));
    if (cart.terminal != caller.terminal || cart.staff != caller.staff)
        return Reply::failure(403, QStringLiteral("The cart belongs to another terminal or staff member"));
    requireStore(db, caller, cart.store);
    if (cart.items.isEmpty())
        return Reply::failure(422, QStringLiteral("The cart is empty"));
    const bool isJob = cart.job && !cart.job->isEmpty();
    const QString type = isJob ? QStringLiteral("Service") : QStringLiteral("Sales");
    if (!cart.type.isEmpty() && cart.type != type)
        return Reply::failure(422, QStringLiteral("A %1 cart is not posted as a sale").arg(cart.type));
    Records records{db};
    const StoreModel store =
        StoreModel::fromJson(records.required(QStringLiteral("Store"), cart.store, QStringLiteral("store")));
    const Money money(store.decimal);
    Json terminalJson = records.required(QStringLiteral("Terminal"), cart.terminal, QStringLiteral("terminal"));
    if (terminalJson.value("lock", true))
        return Reply::failure(422, QStringLiteral("The till is closed"));
    std::optional<CustomerModel> customer;
    if (cart.customer && !cart.customer->isEmpty())
        customer = CustomerModel::fromJson(
            records.ofCallersStore(caller, QStringLiteral("Customer"), *cart.customer, QStringLiteral("customer")));

    const qint64 now = nowMs();
    QList<StockLine> lines;
    double subtotal = 0;
    for (auto it = cart.items.begin(); it != cart.items.end(); ++it) {
        StockLine line = sellableLine(db, it->second, cart.store, lines);
        if (line.item.id.isEmpty())
            line.item.id = it->first;
        subtotal += line.batch.price * line.quantity;
        lines.append(line);
    }
    subtotal = money(subtotal);

    // What comes off: the products' own discounts, the store's offers, then the manual discounts; fees go on.
    QList<double> productDiscounts;
    double productDiscount = 0;
    for (const StockLine &line : std::as_const(lines)) {
        productDiscounts.append(isJob ? 0.0 : productDiscountOf(line, now));
        productDiscount += productDiscounts.last();
    }
    productDiscount = money(productDiscount);
    const QList<CheckedOffer> offers = checkedOffers(db, cart, lines, customer, money);
    double offerTotal = 0;
    for (const CheckedOffer &offer : offers)
        offerTotal += offer.amount;
    QList<FeeOrDiscountModel> manual;
    double discounts = 0;
    double fees = 0;
    for (const FeeOrDiscountModel &entry : cart.feeOrDiscount) {
        const QString reason = entry.reason.value_or(QString()).toUpper();
        // The till's own copies of what the sandbox works out itself.
        if (reason == kOfferReason || reason == QLatin1String("DISCOUNT (OFFER)") || reason == kProductReason)
            continue;
        const double amount = checkedAmount(entry.amount, QStringLiteral("A fee or discount"));
        if (entry.amountType == DiscountFeeAmountType::percentage && amount > 100)
            return Reply::failure(422, QStringLiteral("A percentage fee or discount is above 100 %"));
        const double value = entry.amountType == DiscountFeeAmountType::percentage ? subtotal * amount / 100 : amount;
        (entry.discountType == DiscountFeeType::fee ? fees : discounts) += value;
        manual.append(entry);
    }
    const double takenOff = productDiscount + offerTotal + discounts;
    if (takenOff > subtotal + 0.5 / money.scale)
        return Reply::failure(422, QStringLiteral("The discounts and offers come to more than the sale"));
    const double total = money(subtotal - takenOff + fees);
    if (takenOff > 0 && total <= 0)
        return Reply::failure(422, QStringLiteral("Discounts and offers can't take the sale to 0 or below"));

    const Payments payments = paymentsOf(cart);
    // Cash already in the till that change may be given from: a job's cash deposit.
    double cashDeposits = 0;
    if (isJob) {
        // A deposit on a job's cart is the one taken when the job was booked in (then paid into the till), no more.
        const Json job = records.ofCallersStore(caller, QStringLiteral("Job"), *cart.job, QStringLiteral("job"));
        double deposits = 0;
        for (auto it = payments.map.begin(); it != payments.map.end(); ++it) {
            const QString name = QString::fromStdString(it.key());
            if (name.contains(QLatin1String("deposit"), Qt::CaseInsensitive))
                deposits += it->get<double>();
            if (name.compare(QLatin1String("Deposit (Cash)"), Qt::CaseInsensitive) == 0)
                cashDeposits += it->get<double>();
        }
        const double advance = job.value("advance", Json()).is_number() ? job["advance"].get<double>() : 0.0;
        if (money(deposits) > money(advance) + 0.5 / money.scale)
            return Reply::failure(422, QStringLiteral("The deposit on the cart is more than was taken for the job"));
    }
    const double left = money(total - payments.total);
    if (left > 0 && (!customer || isJob))
        return Reply::failure(422, QStringLiteral("The sale is not paid in full"));
    const double change = left < 0 ? -left : 0.0;
    // Change comes out of the till: only cash can be paid over the total.
    if (change > money(payments.cash + cashDeposits) + 0.5 / money.scale)
        return Reply::failure(422, QStringLiteral("Only cash can be paid over the total"));

    const int number = nextInvoiceNumber(db);
    InvoiceModel invoice;
    invoice.id = QStringLiteral("inv-%1").arg(number);
    invoice.number = number;
    invoice.store = cart.store;
    invoice.customer = cart.customer;
    invoice.type = type;
    invoice.location = cart.location;
    invoice.channel = cart.channel;
    invoice.reference = cart.reference;
    invoice.notes = cart.notes;
    invoice.staff = cart.staff;
    invoice.terminal = cart.terminal;
    invoice.totalPaid = money(payments.total - change);
    // What is still open; below 0 the change handed back, as the post-checkout dialog and the records read it.
    invoice.totalBalance = left;
    // The lines' value: the receipt's sub total, and the base of a percentage fee or discount.
    invoice.totalPriceBeforeAdjustments = subtotal;
    invoice.totalPrice = total;
    invoice.paymentMethods = payments.map;
    // Each saving in its own entry, as the receipt prints them: the products' discounts, each offer, then the
    // manual ones as the till gave them.
    if (productDiscount > 0) {
        FeeOrDiscountModel entry;
        entry.reason = kProductReason;
        entry.discountType = DiscountFeeType::discount;
        entry.amountType = DiscountFeeAmountType::fixed;
        entry.amount = productDiscount;
        entry.original = true;
        invoice.feeOrDiscount.append(entry);
    }
    Json appliedOffers = Json::array();
    for (const CheckedOffer &offer : offers) {
        FeeOrDiscountModel entry;
        entry.reason = kOfferReason;
        entry.discountType = DiscountFeeType::discount;
        entry.amountType = DiscountFeeAmountType::fixed;
        entry.amount = money(offer.amount);
        entry.original = true;
        invoice.feeOrDiscount.append(entry);
        AppliedOfferModel applied = offer.applied;
        applied.amount = Number(offer.amount);
        appliedOffers.push_back(applied.toJson());
    }
    const qsizetype ownEntries = invoice.feeOrDiscount.size();
    for (FeeOrDiscountModel entry : manual) {
        entry.original = true;
        invoice.feeOrDiscount.append(entry);
    }
    // The receipt rounds each row on its own: the last of the sandbox's own rows takes the cent that the rows would
    // otherwise differ from the total by, so the printed rows add up.
    double printed = subtotal;
    for (const FeeOrDiscountModel &entry : std::as_const(invoice.feeOrDiscount)) {
        const double amount =
            money(entry.amountType == DiscountFeeAmountType::percentage ? subtotal * entry.amount / 100 : entry.amount);
        printed += entry.discountType == DiscountFeeType::fee ? amount : -amount;
    }
    const double residual = money(printed - total);
    if (ownEntries > 0 && residual != 0) {
        FeeOrDiscountModel &last = invoice.feeOrDiscount[ownEntries - 1];
        last.amount = std::max(0.0, money(last.amount + residual));
    }
    invoice.metadata = Json{{"appliedOffers", appliedOffers}};
    invoice.createdOn = now;
    invoice.updatedOn = now;
    invoice.createdBy = cart.staff;
    invoice.env = QStringLiteral("productionRelease");
    invoice.reverseTax = store.reverseTax;
    invoice.returned = false;
    invoice.deleted = false;
    invoice.blocked = false;
    invoice.synced = true;

    SalesModelAPI bundle;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        StockLine &line = lines[i];
        takeOutOfStock(db, line, now);
        const ProductBatchModel &batch = line.batch;
        const double lineValue = batch.price * line.quantity;
        // The line's share of the savings: its own discount, its offers, and the manual discounts and fees by
        // its value.
        double offerShare = 0;
        Json appliedHere = Json::array();
        for (const CheckedOffer &offer : offers) {
            const double share = offer.perLine.value(line.item.id, 0.0);
            if (share > 0) {
                offerShare += share;
                appliedHere.push_back(Json{
                    {"id", text(offer.applied.id)}, {"title", text(offer.applied.title)}, {"amount", money(share)}});
            }
        }
        const double weight = subtotal > 0 ? lineValue / subtotal : 0;
        const double lineDiscount = productDiscounts[i] + offerShare + (discounts - fees) * weight;
        SaleModel sale;
        sale.id = QStringLiteral("sale-%1-%2").arg(number).arg(i + 1);
        sale.name = batch.name;
        sale.invoice = invoice.id;
        sale.store = cart.store;
        sale.eanOrUpc = batch.eanOrUpc;
        sale.condition = batch.condition;
        sale.batchId = batch.id.isEmpty() ? QString() : QString::number(batch.batchId);
        sale.categories = batch.categories;
        sale.quantitySold = line.quantity;
        sale.costPrice = batch.costPrice;
        sale.totalCostPrice = money(batch.costPrice * line.quantity);
        sale.price = batch.price;
        sale.discount = money(lineDiscount / line.quantity);
        sale.totalDiscount = money(lineDiscount);
        // The unit value before the invoice's savings: each of them is an entry of the invoice, which a return
        // carries back by the line's share, so a value net of them would take the savings off the refund twice.
        sale.soldValue = batch.price;
        sale.totalSoldValue = money(lineValue - lineDiscount);
        sale.vat = batch.vat;
        sale.barcode = batch.barcode;
        sale.product = batch.product;
        sale.productBatch = batch.id.isEmpty() ? std::nullopt : std::optional<QString>(batch.id);
        sale.staff = cart.staff;
        sale.terminal = cart.terminal;
        sale.customer = cart.customer;
        sale.createdOn = now;
        sale.serialNumberSold = line.item.sn;
        // The line's own serials not yet returned (a return offers these), not the batch's unsold ones.
        sale.serialNumberRemaining = line.item.sn;
        sale.enablePartialQuantity = batch.enablePartialQuantity;
        sale.returned = false;
        if (productDiscounts[i] > 0) {
            if (const std::optional<ProductDiscountModel> own = line.product.discountFor(*batch.condition))
                sale.productDiscount = own;
        }
        if (!appliedHere.empty())
            sale.metadata =
                Json{{"offer", {{"perUnitDiscount", offerShare / line.quantity}, {"applied", appliedHere}}}};
        invoice.totalCostPrice += sale.totalCostPrice;
        invoice.totalBasePrice += lineValue;
        invoice.totalVat += lineValue - lineValue / (1 + batch.vat / 100);
        bundle.sales.append(sale);
        if (!batch.id.isEmpty())
            bundle.productBatches.append(batch);
        db.put(QStringLiteral("Sale"), *sale.id, sale.toJson());
    }
    invoice.totalCostPrice = money(invoice.totalCostPrice);
    invoice.totalBasePrice = money(invoice.totalBasePrice);
    invoice.totalVat = money(invoice.totalVat);
    Json invoiceJson = invoice.toJson();
    // A job's checkout names its job, as its receipt, its reprint and the Service log read it.
    if (isJob)
        invoiceJson["job"] = text(*cart.job);
    db.put(QStringLiteral("Invoice"), invoice.id, invoiceJson);
    terminalJson["cashInTill"] = money(terminalJson.value("cashInTill", 0.0) + payments.cash - change);
    terminalJson["updatedOn"] = now;
    db.put(QStringLiteral("Terminal"), cart.terminal, terminalJson);
    call.changed(QStringLiteral("Terminal"), cart.terminal);
    if (customer)
        addLedgerEntry(db, "customer", customer->id, cart.store, invoice.id, type, total, invoice.totalPaid,
                       payments.map, cart.staff, cart.terminal, now);
    if (isJob)
        completeJob(call, *cart.job, invoice, now);

    bundle.invoice = invoice;
    qCInfo(lcSandbox).noquote() << "Invoice" << number << "posted:" << lines.size() << "lines," << total
                                << store.currencyCode;
    Json reply = bundleReply(db, bundle, cart.staff, cart.terminal, cart.customer, payments, invoice.totalPaid,
                             invoice.totalBalance);
    if (isJob) {
        reply["invoice"]["job"] = text(*cart.job);
        reply["job"] = *db.get(QStringLiteral("Job"), *cart.job);
    }
    return Reply::result(reply);
}

// The payments of a return, kept as the till sends them: what the store pays out on a refund (amounts from 0), or
// what the customer pays for an exchange worth more than the return, which the till sends as amounts below 0. The
// totals count their magnitudes.
Payments returnPaymentsOf(const CartModel &cart, double net)
{
    Payments payments;
    for (auto it = cart.paymentMethods.begin(); it != cart.paymentMethods.end(); ++it) {
        const double amount = it->second.toDouble();
        if (!std::isfinite(amount) || std::abs(amount) > 1e9)
            refuse(422, QStringLiteral("The payment by %1 is not valid").arg(it->first));
        if (net >= 0 && amount < 0)
            refuse(422, QStringLiteral("The return is refunded: the payment by %1 can't be below 0").arg(it->first));
        payments.total += std::abs(amount);
        if (it->first.compare(QLatin1String("Cash"), Qt::CaseInsensitive) == 0)
            payments.cash += std::abs(amount);
        payments.map[text(it->first)] = amount;
    }
    return payments;
}

// A sales return, a walk-in one too: each returned line checked against the stored sale (what is left to return,
// the serials sold on it), its units put back into the batch the cart names (another condition of the same
// product) or else the one they were sold from, exchange lines sold as a sale sells them, the refund or the amount
// collected recorded in the return document, the till's cash and the customer's ledger moved.
Reply postSalesReturn(Call &call)
{
    SandboxStore &db = call.store;
    const Caller &caller = call.caller;
    if (caller.kind != Caller::Kind::staff)
        return Reply::failure(403, QStringLiteral("Returns are posted from a terminal by its staff member"));
    const CartModel cart = CartModel::fromJson(requiredObject(call.body(), "data"));
    if (cart.terminal != caller.terminal || cart.staff != caller.staff)
        return Reply::failure(403, QStringLiteral("The cart belongs to another terminal or staff member"));
    requireStore(db, caller, cart.store);
    if (cart.items.isEmpty())
        return Reply::failure(422, QStringLiteral("The cart is empty"));
    if (!cart.invoice || cart.invoice->invoice.id.isEmpty())
        return Reply::failure(422, QStringLiteral("The return names no invoice"));
    Records records{db};
    const StoreModel store =
        StoreModel::fromJson(records.required(QStringLiteral("Store"), cart.store, QStringLiteral("store")));
    const Money money(store.decimal);
    Json terminalJson = records.required(QStringLiteral("Terminal"), cart.terminal, QStringLiteral("terminal"));
    if (terminalJson.value("lock", true))
        return Reply::failure(422, QStringLiteral("The till is closed"));
    Json originalJson =
        records.ofCallersStore(caller, QStringLiteral("Invoice"), cart.invoice->invoice.id, QStringLiteral("invoice"));
    InvoiceModel original = InvoiceModel::fromJson(originalJson);
    const QString originalType = original.type.value_or(QString());
    if (originalType != QLatin1String("Sales") && originalType != QLatin1String("Service"))
        return Reply::failure(422, QStringLiteral("Invoice %1 is not a sale").arg(original.number));

    const qint64 now = nowMs();
    const int returnNumber = int(db.next(QStringLiteral("returnNumber"), 5001));
    InvoiceReturnModel document;
    document.id = QStringLiteral("ret-%1").arg(returnNumber);
    document.returnNumber = returnNumber;
    document.invoice = original.id;
    document.invoiceNumber = original.number;

    SalesModelAPI bundle;
    double returns = 0;
    double returnsBeforeTax = 0;
    double returnsCost = 0;
    QList<StockLine> exchanges;
    QStringList returnedSales;
    for (auto it = cart.items.begin(); it != cart.items.end(); ++it) {
        const CartItemModel &item = it->second;
        if (item.lineType == CartItemType::exchange) {
            exchanges.append(sellableLine(db, item, cart.store, exchanges));
            continue;
        }
        const QString saleId = item.sales ? item.sales->id.value_or(QString()) : QString();
        if (saleId.isEmpty())
            return Reply::failure(422, QStringLiteral("A returned line names no sold line"));
        if (returnedSales.contains(saleId))
            return Reply::failure(422, QStringLiteral("A sold line is returned twice"));
        returnedSales.append(saleId);
        SaleModel sale =
            SaleModel::fromJson(records.required(QStringLiteral("Sale"), saleId, QStringLiteral("sold line")));
        if (sale.invoice.value_or(QString()) != original.id)
            return Reply::failure(422,
                                  QStringLiteral("%1 was not sold on invoice %2").arg(sale.name).arg(original.number));
        const double quantity = item.quantity.toDouble();
        const double left = sale.quantitySold - sale.quantityReturned;
        if (!std::isfinite(quantity) || quantity <= 0 ||
            (!sale.enablePartialQuantity && quantity != std::floor(quantity)))
            return Reply::failure(422, QStringLiteral("The quantity of %1 is not valid").arg(sale.name));
        if (left <= 1e-9)
            return Reply::failure(422, QStringLiteral("%1 has all been returned").arg(sale.name));
        if (quantity > left + 1e-9)
            return Reply::failure(422, QStringLiteral("Only %1 of %2 is left to return").arg(left).arg(sale.name));
        const QSet<QString> distinct(item.sn.cbegin(), item.sn.cend());
        if (distinct.size() != item.sn.size())
            return Reply::failure(422, QStringLiteral("A serial number of %1 is on the line twice").arg(sale.name));
        for (const QString &serial : item.sn) {
            if (!sale.serialNumberSold.contains(serial) || sale.serialNumberReturned.contains(serial))
                return Reply::failure(422, QStringLiteral("Serial number %1 was not sold on this line").arg(serial));
        }
        if (!sale.serialNumberSold.isEmpty() && double(item.sn.size()) != quantity)
            return Reply::failure(422, QStringLiteral("Pick one serial number per unit of %1").arg(sale.name));

        // Back into the batch the cart names when it is one of this product's here, else the batch sold from; a
        // service sold without a batch puts nothing back.
        QString batchId = sale.productBatch.value_or(QString());
        if (item.productBatch && !item.productBatch->id.isEmpty() && item.productBatch->id != batchId) {
            const ProductBatchModel named = ProductBatchModel::fromJson(
                records.required(QStringLiteral("ProductBatch"), item.productBatch->id, QStringLiteral("batch")));
            if (named.store != cart.store || named.product != sale.product)
                return Reply::failure(422, QStringLiteral("%1 can't go back into that batch").arg(sale.name));
            batchId = named.id;
        }
        ProductBatchModel batch;
        if (!batchId.isEmpty()) {
            batch = ProductBatchModel::fromJson(
                records.required(QStringLiteral("ProductBatch"), batchId, QStringLiteral("batch")));
            putBackInStock(db, batch, quantity, item.sn, now);
            bundle.productBatches.append(batch);
        }

        sale.quantityReturned += quantity;
        sale.serialNumberReturned.append(item.sn);
        for (const QString &serial : item.sn)
            sale.serialNumberRemaining.removeAll(serial);
        sale.returned = sale.quantityReturned + 1e-9 >= sale.quantitySold;
        sale.returnReason = item.returnNote.value_or(QString());
        sale.updatedOn = now;
        db.put(QStringLiteral("Sale"), saleId, sale.toJson());

        SaleModel returned = sale;
        returned.id = QStringLiteral("%1-r%2").arg(saleId).arg(returnNumber);
        returned.invoiceReturn = document.id;
        returned.quantityReturned = quantity;
        returned.serialNumberReturned = item.sn;
        if (!batchId.isEmpty()) {
            returned.productBatch = batch.id;
            returned.condition = batch.condition;
        }
        returned.createdOn = now;
        db.put(QStringLiteral("SaleReturn"), *returned.id, returned.toJson());
        bundle.salesReturn.append(returned);
        const double value = sale.soldValue * quantity;
        returns += value;
        returnsBeforeTax += value / (1 + sale.vat / 100);
        returnsCost += sale.costPrice * quantity;
    }
    double exchangeValue = 0;
    double exchangeBeforeTax = 0;
    for (qsizetype i = 0; i < exchanges.size(); ++i) {
        StockLine &line = exchanges[i];
        takeOutOfStock(db, line, now);
        const ProductBatchModel &batch = line.batch;
        SaleModel sale;
        sale.id = QStringLiteral("sale-%1-x%2-%3").arg(original.number).arg(returnNumber).arg(i + 1);
        sale.name = batch.name;
        sale.invoice = original.id;
        sale.invoiceReturn = document.id;
        sale.exchangeItem = true;
        sale.store = cart.store;
        sale.eanOrUpc = batch.eanOrUpc;
        sale.condition = batch.condition;
        sale.batchId = QString::number(batch.batchId);
        sale.categories = batch.categories;
        sale.quantitySold = line.quantity;
        sale.costPrice = batch.costPrice;
        sale.totalCostPrice = money(batch.costPrice * line.quantity);
        sale.price = batch.price;
        sale.soldValue = batch.price;
        sale.totalSoldValue = money(batch.price * line.quantity);
        sale.vat = batch.vat;
        sale.barcode = batch.barcode;
        sale.product = batch.product;
        sale.productBatch = batch.id;
        sale.staff = cart.staff;
        sale.terminal = cart.terminal;
        sale.customer = original.customer;
        sale.createdOn = now;
        sale.serialNumberSold = line.item.sn;
        sale.serialNumberRemaining = line.item.sn;
        sale.enablePartialQuantity = batch.enablePartialQuantity;
        sale.returned = false;
        db.put(QStringLiteral("Sale"), *sale.id, sale.toJson());
        bundle.sales.append(sale);
        bundle.productBatches.append(batch);
        exchangeValue += batch.price * line.quantity;
        exchangeBeforeTax += batch.price * line.quantity / (1 + batch.vat / 100);
    }
    if (returnedSales.isEmpty())
        return Reply::failure(422, QStringLiteral("The return has no returned line"));

    // Fees and discounts of the return, as the till reckons them on the returned value.
    double discounts = 0;
    double fees = 0;
    for (const FeeOrDiscountModel &entry : cart.feeOrDiscount) {
        const double amount = checkedAmount(entry.amount, QStringLiteral("A fee or discount"));
        if (entry.amountType == DiscountFeeAmountType::percentage && amount > 100)
            return Reply::failure(422, QStringLiteral("A percentage fee or discount is above 100 %"));
        const double value = entry.amountType == DiscountFeeAmountType::percentage
                                 ? original.totalPriceBeforeAdjustments * amount / 100
                                 : amount;
        (entry.discountType == DiscountFeeType::fee ? fees : discounts) += value;
    }
    if (discounts > returns + 0.5 / money.scale)
        return Reply::failure(422, QStringLiteral("The discounts come to more than the return"));
    // Above 0 the store refunds, below 0 the customer pays for the exchange.
    const double net = money(returns - discounts - exchangeValue + fees);
    const Payments payments = returnPaymentsOf(cart, net);
    const double moved = payments.total;
    if (net >= 0 && money(moved) > net)
        return Reply::failure(422, QStringLiteral("The refund is more than the return is worth"));
    if (net < 0 && money(moved) < -net)
        return Reply::failure(422, QStringLiteral("The exchange is not paid in full"));
    const double change = net < 0 ? money(moved + net) : 0.0;
    if (change > money(payments.cash) + 0.5 / money.scale)
        return Reply::failure(422, QStringLiteral("Only cash can be paid over the total"));

    document.store = cart.store;
    document.customer = original.customer;
    document.type = QStringLiteral("SalesReturn");
    document.staff = cart.staff;
    document.terminal = cart.terminal;
    document.notes = cart.notes;
    document.reference = cart.reference;
    document.totalPriceBeforeAdjustments = money(returns);
    document.totalPrice = net;
    document.totalPaid = money(moved - change);
    document.totalBalance = net >= 0 ? money(net - moved) : -change;
    document.totalVat = money(returns - returnsBeforeTax);
    document.totalCostPrice = money(returnsCost);
    document.paymentMethods = payments.map;
    for (const FeeOrDiscountModel &entry : cart.feeOrDiscount)
        document.feeOrDiscount.append(entry);
    if (!exchanges.isEmpty())
        document.metaData = Json{{"totalReturns", money(returns)},
                                 {"totalReturnBeforeTax", money(returnsBeforeTax)},
                                 {"totalExchanges", money(exchangeValue)},
                                 {"totalExchangeBeforeTax", money(exchangeBeforeTax)},
                                 {"netSettlement", net}};
    document.createdOn = now;
    document.updatedOn = now;
    document.createdBy = cart.staff;
    document.env = QStringLiteral("productionRelease");
    document.returned = true;
    document.deleted = false;
    document.blocked = false;
    document.synced = true;
    db.put(QStringLiteral("InvoiceReturn"), document.id, document.toJson());

    // The sale shows as returned once every line is back.
    bool allBack = true;
    for (const Json &saleJson : db.all(QStringLiteral("Sale"))) {
        if (qtext(saleJson.value("invoice", Json())) == original.id && !isTrue(saleJson, "exchangeItem") &&
            !isTrue(saleJson, "returned"))
            allBack = false;
    }
    originalJson["returned"] = allBack;
    originalJson["updatedOn"] = now;
    db.put(QStringLiteral("Invoice"), original.id, originalJson);
    original.returned = allBack;

    // The cash refunded leaves the till; the cash collected for an exchange comes in.
    const double cashMoved = net >= 0 ? -payments.cash : payments.cash - change;
    terminalJson["cashInTill"] = money(terminalJson.value("cashInTill", 0.0) + cashMoved);
    terminalJson["updatedOn"] = now;
    db.put(QStringLiteral("Terminal"), cart.terminal, terminalJson);
    call.changed(QStringLiteral("Terminal"), cart.terminal);
    if (original.customer && !original.customer->isEmpty())
        // As a sale's row: debit what the customer is given or owes, credit what is theirs or they pay. A refund is
        // both the return's value (credit) and the money paid back (debit), so a refund in full leaves nothing owed.
        addLedgerEntry(db, "customer", *original.customer, cart.store, original.id, QStringLiteral("SalesReturn"),
                       net >= 0 ? document.totalPaid : -net, net >= 0 ? net : document.totalPaid, payments.map,
                       cart.staff, cart.terminal, now);

    bundle.invoice = original;
    bundle.invoiceReturn = document;
    qCInfo(lcSandbox).noquote() << "Return" << returnNumber << "of invoice" << original.number << "posted:" << net;
    return Reply::result(bundleReply(db, bundle, cart.staff, cart.terminal, original.customer, payments,
                                     document.totalPaid, document.totalBalance));
}

Reply settleSalesDue(Call &call)
{
    return settleDue(call, {QStringLiteral("Sales")}, "customer", true);
}

Reply pauseCart(Call &call)
{
    Json cart = call.body();
    const QString storeId = qtext(cart.value("store", Json()));
    requireStore(call.store, call.caller, storeId);
    const QString id = QStringLiteral("cart-%1").arg(call.store.next(QStringLiteral("cart")));
    cart["_id"] = text(id);
    cart.erase("id");
    if (!cart.contains("createdOn") || !cart["createdOn"].is_number_integer() || cart["createdOn"] == 0)
        cart["createdOn"] = nowMs();
    (void)CartModel::fromJson(cart);
    call.store.put(QStringLiteral("PausedCart"), id, cart);
    return Reply::result(nullptr);
}

Reply pausedCarts(Call &call)
{
    const QString type = call.query("type");
    return Reply::result(storeListing(
        call.store, call.caller, call.args[0], call.request.query, QStringLiteral("PausedCart"),
        {"reference", "notes", "staff", "terminal", "customer"}, "carts", [&type](const Json &cart) {
            return type.isEmpty() || type == QLatin1String("All") || qtext(cart.value("type", Json())) == type;
        }));
}

Reply resumeCart(Call &call)
{
    (void)Records{call.store}.ofCallersStore(call.caller, QStringLiteral("PausedCart"), call.args[0],
                                             QStringLiteral("paused cart"));
    call.store.remove(QStringLiteral("PausedCart"), call.args[0]);
    return Reply::result(nullptr);
}

} // namespace

void addCheckoutRoutes(RouteTable &routes)
{
    routes.add("GET", "products/offer/available/*", availableOffers);
    routes.add("POST", "sales/v3", postSales);
    routes.add("POST", "sales/return/v4", postSalesReturn);
    routes.add("POST", "sales/settle-due/*", settleSalesDue);
    routes.add("POST", "cart/pause", pauseCart);
    routes.add("GET", "cart/*", pausedCarts);
    routes.add("PUT", "cart/resume/*", resumeCart);
}

} // namespace pos::sandbox
