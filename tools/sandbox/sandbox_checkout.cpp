// The checkout group: the store's automatic offers, the sale of a cart, and paused carts.

#include "model/cart.h"
#include "model/customer.h"
#include "model/invoice.h"
#include "model/invoice_line.h"
#include "model/product/product_model.h"
#include "model/product_batch_model.h"
#include "model/sales_model_api.h"
#include "model/staff.h"
#include "model/store.h"
#include "model/terminal.h"
#include "sandbox_routes.h"
#include "sandbox_store.h"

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

Reply postSales(Call &call)
{
    SandboxStore &db = call.store;
    if (call.caller.kind != Caller::Kind::staff)
        return Reply::failure(403, QStringLiteral("Sales are posted from a terminal by its staff member"));
    const Json &cartJson = requiredObject(call.body(), "data");
    const CartModel cart = CartModel::fromJson(cartJson);
    if (cart.terminal != call.caller.terminal || cart.staff != call.caller.staff)
        return Reply::failure(403, QStringLiteral("The cart belongs to another terminal or staff member"));
    requireStore(db, call.caller, cart.store);
    if (cart.items.isEmpty())
        return Reply::failure(422, QStringLiteral("The cart is empty"));
    Records records{db};
    const Json storeJson = records.required(QStringLiteral("Store"), cart.store, QStringLiteral("store"));
    const StoreModel store = StoreModel::fromJson(storeJson);
    const double scale = std::pow(10.0, std::clamp(store.decimal, 0, 6));
    const auto round = [scale](double amount) { return std::round(amount * scale) / scale; };
    Json terminalJson = records.required(QStringLiteral("Terminal"), cart.terminal, QStringLiteral("terminal"));
    if (terminalJson.value("lock", true))
        return Reply::failure(422, QStringLiteral("The till is closed"));

    // Check every line against the stock first, so a refused sale changes nothing.
    struct Line
    {
        CartItemModel item;
        ProductBatchModel batch;
        ProductModel product;
        double quantity;
    };
    QList<Line> lines;
    double subtotal = 0;
    for (auto it = cart.items.begin(); it != cart.items.end(); ++it) {
        const CartItemModel &item = it->second;
        if (!item.productBatch || item.productBatch->id.isEmpty())
            return Reply::failure(422, QStringLiteral("A line has no batch"));
        const ProductBatchModel batch = ProductBatchModel::fromJson(
            records.required(QStringLiteral("ProductBatch"), item.productBatch->id, QStringLiteral("batch")));
        if (batch.store != cart.store)
            return Reply::failure(422, QStringLiteral("%1 is not stocked in this store").arg(batch.name));
        const ProductModel product = ProductModel::fromJson(
            records.required(QStringLiteral("Product"), batch.product.value_or(QString()), QStringLiteral("product")));
        const double quantity = item.quantity.toDouble();
        if (!std::isfinite(quantity) || quantity <= 0)
            return Reply::failure(422, QStringLiteral("The quantity of %1 is not valid").arg(batch.name));
        if (product.enableSerialNumber) {
            if (item.sn.size() != qsizetype(quantity) || double(item.sn.size()) != quantity)
                return Reply::failure(422, QStringLiteral("Pick one serial number per unit of %1").arg(batch.name));
            for (const QString &serial : item.sn) {
                if (!batch.isSerialNumberSellable(serial))
                    return Reply::failure(422, QStringLiteral("Serial number %1 is not available").arg(serial));
            }
        }
        for (const Line &earlier : lines) {
            if (earlier.batch.id == batch.id)
                return Reply::failure(422, QStringLiteral("The batch of %1 is on two lines").arg(batch.name));
        }
        if (product.enableStock && batch.getAvailableToSale().toDouble() + 1e-9 < quantity)
            return Reply::failure(422, QStringLiteral("Not enough stock of %1").arg(batch.name));
        subtotal += batch.price * quantity;
        lines.append({item, batch, product, quantity});
    }
    double offers = 0;
    for (const AppliedOfferModel &offer : cart.appliedOffers.value_or(QList<AppliedOfferModel>()))
        offers += offer.amount.toDouble();
    double adjustments = 0;
    for (const FeeOrDiscountModel &entry : cart.feeOrDiscount) {
        const double amount =
            entry.amountType == DiscountFeeAmountType::percentage ? subtotal * entry.amount / 100 : entry.amount;
        adjustments += entry.discountType == DiscountFeeType::fee ? amount : -amount;
    }
    const double total = round(subtotal - offers + adjustments);
    double paid = 0;
    double cash = 0;
    Json payments = Json::object();
    for (auto it = cart.paymentMethods.begin(); it != cart.paymentMethods.end(); ++it) {
        const double amount = it->second.toDouble();
        if (!std::isfinite(amount) || amount < 0)
            return Reply::failure(422, QStringLiteral("The payment by %1 is not valid").arg(it->first));
        paid += amount;
        if (it->first == QLatin1String("Cash"))
            cash += amount;
        payments[text(it->first)] = amount;
    }
    if (round(total - paid) > 0)
        return Reply::failure(422, QStringLiteral("The sale is not paid in full"));
    const double change = round(paid - total);

    const qint64 now = nowMs();
    const int number = int(db.next(QStringLiteral("invoiceNumber"), 1001));
    InvoiceModel invoice;
    invoice.id = QStringLiteral("inv-%1").arg(number);
    invoice.number = number;
    invoice.store = cart.store;
    invoice.customer = cart.customer;
    invoice.type = QStringLiteral("Sales");
    invoice.location = cart.location;
    invoice.channel = cart.channel;
    invoice.reference = cart.reference;
    invoice.notes = cart.notes;
    invoice.staff = cart.staff;
    invoice.terminal = cart.terminal;
    invoice.totalPaid = round(paid - change);
    invoice.totalBalance = -change;
    invoice.totalPriceBeforeAdjustments = round(subtotal - offers);
    invoice.totalPrice = total;
    invoice.paymentMethods = payments;
    invoice.feeOrDiscount = cart.feeOrDiscount;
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
    db.transaction([&] {
        for (Line &line : lines) {
            ProductBatchModel &batch = line.batch;
            batch.remainingStock -= line.quantity;
            batch.availableStock = Number(batch.getAvailableToSale().toDouble() - line.quantity);
            batch.itemsSold = batch.itemsSold.value_or(0) + line.quantity;
            for (const QString &serial : line.item.sn) {
                batch.serialNumberRemaining.removeAll(serial);
                batch.serialNumberAvailable.removeAll(serial);
            }
            batch.updatedOn = now;
            db.put(QStringLiteral("ProductBatch"), batch.id, batch.toJson());

            Json productJson = *db.get(QStringLiteral("Product"), line.product.id);
            productJson["remainingStock"] = productJson.value("remainingStock", 0.0) - line.quantity;
            db.put(QStringLiteral("Product"), line.product.id, productJson);

            SaleModel sale;
            sale.id = QStringLiteral("sale-%1-%2").arg(number).arg(bundle.sales.size() + 1);
            sale.name = batch.name;
            sale.invoice = invoice.id;
            sale.store = cart.store;
            sale.eanOrUpc = batch.eanOrUpc;
            sale.condition = batch.condition;
            sale.batchId = QString::number(batch.batchId);
            sale.categories = batch.categories;
            sale.quantitySold = line.quantity;
            sale.costPrice = batch.costPrice;
            sale.totalCostPrice = batch.costPrice * line.quantity;
            sale.price = batch.price;
            sale.soldValue = batch.price;
            sale.totalSoldValue = round(batch.price * line.quantity);
            sale.vat = batch.vat;
            sale.barcode = batch.barcode;
            sale.product = batch.product;
            sale.productBatch = batch.id;
            sale.staff = cart.staff;
            sale.terminal = cart.terminal;
            sale.customer = cart.customer;
            sale.createdOn = now;
            sale.serialNumberSold = line.item.sn;
            sale.serialNumberRemaining = batch.serialNumberRemaining;
            sale.enablePartialQuantity = batch.enablePartialQuantity;
            sale.returned = false;
            invoice.totalCostPrice += sale.totalCostPrice;
            invoice.totalBasePrice += sale.totalSoldValue;
            bundle.sales.append(sale);
            bundle.productBatches.append(batch);
        }
        invoice.totalCostPrice = round(invoice.totalCostPrice);
        db.put(QStringLiteral("Invoice"), invoice.id, invoice.toJson());
        terminalJson["cashInTill"] = round(terminalJson.value("cashInTill", 0.0) + cash - change);
        terminalJson["updatedOn"] = now;
        db.put(QStringLiteral("Terminal"), cart.terminal, terminalJson);
    });
    call.changed(QStringLiteral("Terminal"), cart.terminal);

    bundle.invoice = invoice;
    bundle.staff = StaffModel::fromJson(records.required(QStringLiteral("Staff"), cart.staff, QStringLiteral("staff")));
    bundle.terminal = TerminalModel::fromJson(terminalJson);
    if (cart.customer && !cart.customer->isEmpty()) {
        if (const std::optional<Json> customer = db.get(QStringLiteral("Customer"), *cart.customer))
            bundle.customer = CustomerModel::fromJson(*customer);
    }
    // The bundle's writer leaves out what only the backend adds: the touched batches and this payment.
    Json reply = bundle.toJson();
    Json batches = Json::array();
    for (const ProductBatchModel &batch : std::as_const(bundle.productBatches))
        batches.push_back(batch.toJson());
    reply["productBatches"] = batches;
    reply["paymentMethods"] = payments;
    reply["totalPaid"] = invoice.totalPaid;
    reply["totalBalance"] = invoice.totalBalance;
    qCInfo(lcSandbox).noquote() << "Invoice" << number << "posted:" << lines.size() << "lines," << total
                                << store.currencyCode;
    return Reply::result(reply);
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
    routes.add("POST", "cart/pause", pauseCart);
    routes.add("GET", "cart/*", pausedCarts);
    routes.add("PUT", "cart/resume/*", resumeCart);
}

} // namespace pos::sandbox
