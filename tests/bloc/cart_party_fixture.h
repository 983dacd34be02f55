/*
 * Makes ready-filled models for the cart tests and counts what the carts publish. The small
 * builders set the fields their arguments name, some with a display name derived from the id, and
 * leave the rest at the model's defaults. fullCart lays several of them over a flow's current
 * cart, so fields it does not touch still come from that flow. PublishCounter listens to a bloc's
 * cart streams and ignores what arrives while it is being built, so it has to be made after the
 * preparing commits and before the operation under test.
 */
#pragma once

// Builders for the party, header, entry, return and clearing tests: parties and session records, posted documents
// with their sold and purchased lines, entries, and a cart that holds something of every field so that a test sees
// which fields an operation keeps.

#include "cart_fixture.h"

#include "model/store.h"

#include <map>
#include <vector>

namespace pos::test {

// The name follows from the id, so C2 gives "Customer C2": two records built from one id agree in
// both fields, and different ids differ in both.
inline CustomerModel customerNamed(const QString &id)
{
    CustomerModel customer;
    customer.id = id;
    customer.name = QStringLiteral("Customer ") + id;
    return customer;
}

inline SupplierModel supplierNamed(const QString &id)
{
    SupplierModel supplier;
    supplier.id = id;
    supplier.name = QStringLiteral("Supplier ") + id;
    return supplier;
}

inline StaffModel staffRecord(const QString &id)
{
    StaffModel staff;
    staff.id = id;
    staff.name = QStringLiteral("Staff ") + id;
    return staff;
}

inline TerminalModel terminalRecord(const QString &id)
{
    TerminalModel terminal;
    terminal.id = id;
    terminal.name = QStringLiteral("Till ") + id;
    return terminal;
}

// Sets the id alone; a test that depends on another store field has to fill it in itself.
inline StoreModel storeRecord(const QString &id)
{
    StoreModel store;
    store.id = id;
    return store;
}

// The amount is stored as given, without a sign for the direction: a discount of 5 and a fee of 5
// differ in discountType alone.
inline FeeOrDiscountModel entryOf(DiscountFeeType kind, DiscountFeeAmountType amountType, double amount,
                                  bool original = false)
{
    FeeOrDiscountModel entry;
    entry.discountType = kind;
    entry.amountType = amountType;
    entry.amount = amount;
    entry.original = original;
    return entry;
}

inline FeeOrDiscountModel fixedDiscount(double amount, bool original = false)
{
    return entryOf(DiscountFeeType::discount, DiscountFeeAmountType::fixed, amount, original);
}

// Leaves original false, as the builder takes no argument for it; use entryOf for an original
// percentage entry.
inline FeeOrDiscountModel percentDiscount(double amount)
{
    return entryOf(DiscountFeeType::discount, DiscountFeeAmountType::percentage, amount);
}

inline FeeOrDiscountModel fixedFee(double amount)
{
    return entryOf(DiscountFeeType::fee, DiscountFeeAmountType::fixed, amount);
}

// The two quantities are stored without being checked against each other, so a test can also build
// a line returned in full or beyond what was sold.
inline SaleModel soldLine(const QString &id, double quantitySold, double quantityReturned, double soldValue = 50)
{
    SaleModel sold;
    sold.id = id;
    sold.quantitySold = quantitySold;
    sold.quantityReturned = quantityReturned;
    sold.soldValue = soldValue;
    return sold;
}

// Mirrors soldLine, but the price goes into costPrice, with 20 as default against 50 for
// soldValue, so that the two kinds of line do not share an amount by accident.
inline PurchaseModel purchasedLine(const QString &id, double quantitySold, double quantityReturned,
                                   double costPrice = 20)
{
    PurchaseModel purchased;
    purchased.id = id;
    purchased.quantitySold = quantitySold;
    purchased.quantityReturned = quantityReturned;
    purchased.costPrice = costPrice;
    return purchased;
}

// A returned line of a sold line, filed under the sold line's id.
inline CartItemModel returnedLine(const SaleModel &sold, double quantity, std::optional<QString> note = std::nullopt)
{
    CartItemModel line;
    // The id is optional on a sold line; without one the returned line is filed under an empty
    // string, and two such lines would share a key.
    line.id = sold.id.value_or(QString());
    line.quantity = Number(quantity);
    line.sales = sold;
    line.lineType = CartItemType::returnItem;
    line.returnNote = std::move(note);
    return line;
}

// Same shape as returnedLine, with the source held in purchase and sales left unset, which is how
// the two kinds of return can be told apart.
inline CartItemModel returnedPurchase(const PurchaseModel &purchased, double quantity,
                                      std::optional<QString> note = std::nullopt)
{
    CartItemModel line;
    line.id = purchased.id.value_or(QString());
    line.quantity = Number(quantity);
    line.purchase = purchased;
    line.lineType = CartItemType::returnItem;
    line.returnNote = std::move(note);
    return line;
}

inline CartItemModel exchangeLine(const ProductModel &p, const std::optional<ProductBatchModel> &b, double quantity,
                                  const QStringList &sn = {})
{
    CartItemModel item;
    // Joins product and batch, as in "phone#b1", or "phone#none" without a batch, so that one
    // product in two batches gives two separate lines.
    item.id = p.id + QStringLiteral("#") + (b ? b->id : QStringLiteral("none"));
    item.quantity = Number(quantity);
    item.product = p;
    item.productBatch = b;
    item.sn = sn;
    item.lineType = CartItemType::exchange;
    return item;
}

// A posted sale with its reference, notes and discount entries.
inline SalesModelAPI postedInvoice(const QString &id, const QList<FeeOrDiscountModel> &entries = {},
                                   double totalPriceBeforeAdjustments = 0)
{
    SalesModelAPI posted;
    posted.invoice.id = id;
    posted.invoice.reference = QStringLiteral("ref of ") + id;
    posted.invoice.notes = QStringLiteral("notes of ") + id;
    posted.invoice.feeOrDiscount = entries;
    // Stored as passed and not worked out from the entries: a test that wants a discount of 10 on
    // 200 gives both.
    posted.invoice.totalPriceBeforeAdjustments = totalPriceBeforeAdjustments;
    return posted;
}

// The flow's current cart with something in every field an operation may keep or drop.
inline CartModel fullCart(const CartModel &current)
{
    // Starting from a copy keeps the flow's own type, staff, terminal and store, which are not set
    // below.
    CartModel cart = current;
    cart.id = QStringLiteral("cart-1");
    // Differs from kNow, so a cart stamped afresh with kNow cannot pass for one that kept its
    // creation time.
    cart.createdOn = kNow - 5000;
    // Set, so that a test tells the header fields an operation keeps from those it starts afresh.
    cart.deleted = true;
    cart.blocked = true;
    cart.reference = QStringLiteral("REF");
    cart.notes = QStringLiteral("NOTES");
    // Neither value is one the tests expect after a reset, which are inStore and direct, so kept
    // and reset carts look different.
    cart.location = QStringLiteral("online");
    cart.channel = QStringLiteral("marketplace");
    cart.customer = QStringLiteral("old-customer");
    cart.supplier = QStringLiteral("old-supplier");
    cart.job = QStringLiteral("J1");
    cart.invoice = postedInvoice(QStringLiteral("INV-0"));
    cart.shippingAddress = Json{{"line1", "1 High Street"}, {"postcode", "AB1 2CD"}};
    cart.paymentMethods.insert(QStringLiteral("Cash"), Number(10.0));
    cart.couponCodes = {QStringLiteral("SAVE10")};
    cart.feeOrDiscount = {fixedDiscount(5), fixedFee(2)};
    // A list that is set but empty, which is not the same as an unset one: a test can see whether
    // an operation resets it.
    cart.appliedOffers = QList<AppliedOfferModel>{};
    const ProductModel p = product(QStringLiteral("phone"), 100);
    ProductBatchModel b = batch(QStringLiteral("b1"), 100);
    // As the server sends it, so that the cart reads back from its own JSON.
    b.itemsSold = 0;
    const CartItemModel item = line(p, b, 1);
    cart.items.insert(item.id, item);
    // These records repeat the ids set above, so an operation that keeps the id but drops the
    // record, or the reverse, shows up in a comparison.
    cart.customerData = customerNamed(QStringLiteral("old-customer"));
    cart.supplierData = supplierNamed(QStringLiteral("old-supplier"));
    cart.staffData = staffRecord(QStringLiteral("S"));
    cart.terminalData = terminalRecord(QStringLiteral("U"));
    JobModel job;
    job.id = QStringLiteral("J1");
    cart.jobData = job;
    InvoiceModel invoiceData;
    invoiceData.id = QStringLiteral("INV-0");
    cart.invoiceData = invoiceData;
    return cart;
}

// Counts what each flow's stream publishes from the moment it is made.
class PublishCounter
{
public:
    // Subscribes to each flow in turn; a value that a stream hands over during subscribe comes
    // while m_ready is still false and is not counted.
    explicit PublishCounter(const CartBloc &bloc)
    {
        for (CartType type : enumValues<CartType>()) {
            // The zero entry is needed even for a flow that stays silent, since count reads with
            // at(), which throws for a missing key.
            m_counts[type] = 0;
            m_subscriptions.push_back(bloc.cartStream(type).subscribe(&m_context, [this, type](const CartModel &) {
                if (m_ready)
                    ++m_counts[type];
            }));
        }
        // Set after the loop, so that no flow counts before the last one is subscribed.
        m_ready = true;
    }
    int count(CartType type) const { return m_counts.at(type); }
    int total() const
    {
        int sum = 0;
        for (const auto &[type, n] : m_counts)
            sum += n;
        return sum;
    }

private:
    // Members are destroyed in reverse order, so the subscriptions go before the counts their
    // callbacks write to and before this context; keep m_subscriptions below both. A QObject
    // member also rules out copying, so the captured this stays valid for the counter's life.
    QObject m_context;
    std::map<CartType, int> m_counts;
    std::vector<StreamSubscription> m_subscriptions;
    bool m_ready = false;
};

} // namespace pos::test
