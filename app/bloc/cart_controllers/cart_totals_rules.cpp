/*
 * Totals a cart's lines and its discount or fee entries, and rewrites its payment entries. The
 * totals only read the cart: the flow's LineValue picks each line's unit value, and percentage
 * entries are taken of the same subtotal. A payment change works on a copy of the cart, settles
 * the copy's header by the flow's rules and hands it to the commit callback. A refused removal
 * shows a toast and commits nothing.
 */
#include "bloc/cart_controllers/cart_totals_rules.h"

#include "util/clock.h"
#include "util/helper.h"
#include "util/toast.h"

#include <QDebug>

#include <stdexcept>

namespace pos {

namespace cart_totals {

namespace {

// The unit value a line counts at, or none when the line does not count in the flow.
std::optional<double> unitValue(const CartItemModel &line, LineValue value)
{
    switch (value) {
    case LineValue::sellPrice:
        // A batch wins even when its price is 0; the product's price is read only when the line
        // has no batch.
        if (line.productBatch)
            return line.productBatch->price;
        if (line.product)
            return line.product->price;
        return std::nullopt;
    case LineValue::costPrice:
        if (line.productBatch)
            return line.productBatch->costPrice;
        if (line.product)
            return line.product->costPrice;
        return std::nullopt;
    case LineValue::purchaseCost:
        if (line.purchase)
            return line.purchase->costPrice;
        return std::nullopt;
    case LineValue::soldValue:
        // The line type is tested as well, so an exchange line counts nothing even when it carries
        // a sales record.
        if (line.lineType != CartItemType::exchange && line.sales)
            return line.sales->soldValue;
        return std::nullopt;
    }
    return std::nullopt;
}

// The discount of one line, or none when the line cannot be valued (the reason is logged).
std::optional<double> lineProductDiscount(const CartItemModel &line, qint64 now)
{
    if (!line.product) {
        qDebug() << "product discount: line" << line.id << "has no product";
        return std::nullopt;
    }
    const ProductModel &product = *line.product;
    // Tested before the batch, so a line whose product has no active discount gives 0 without a
    // log entry even when its batch is missing.
    if (!product.enableStock || !product.discountActive)
        return 0.0;
    if (!line.productBatch) {
        qDebug() << "product discount: line" << line.id << "has no batch";
        return std::nullopt;
    }
    const ProductBatchModel &batch = *line.productBatch;
    if (!batch.condition)
        return 0.0;
    const std::optional<ProductDiscountModel> discount = product.discountFor(*batch.condition);
    // The comparison is strict: a discount whose expireOn equals now has already ended.
    if (!discount || !(discount->expireOn > now))
        return 0.0;
    const double quantity = line.quantity.toDouble();
    const double lineValue = quantity * batch.price;
    if (discount->type == QLatin1String("fixed"))
        return quantity * discount->value.toDouble();
    if (discount->type == QLatin1String("percentage")) {
        // Caught per line, so one bad percentage drops that line's discount and the rest of the
        // cart is still summed.
        try {
            // The difference is the discount itself: a line value of 100 decreased to 90 gives 10.
            return lineValue - calculateDecreasedValue(discount->value.toDouble(), lineValue);
        } catch (const std::invalid_argument &error) {
            qDebug() << "product discount: line" << line.id << error.what();
            return std::nullopt;
        }
    }
    // A discount type other than these two takes nothing off.
    return 0.0;
}

} // namespace

double subTotal(const CartModel &cart, LineValue value)
{
    double sum = 0;
    for (const auto &[key, line] : cart.items) {
        if (const std::optional<double> unit = unitValue(line, value))
            sum += line.quantity.toDouble() * *unit;
    }
    return sum;
}

double fixedEntries(const CartModel &cart, DiscountFeeType kind)
{
    // Entries may still sit on a cart without lines; they count only once there is a line to
    // charge.
    if (cart.items.isEmpty())
        return 0;
    double sum = 0;
    for (const FeeOrDiscountModel &entry : cart.feeOrDiscount) {
        if (entry.discountType == kind && entry.amountType == DiscountFeeAmountType::fixed)
            sum += entry.amount;
    }
    return sum;
}

double percentageEntries(const CartModel &cart, DiscountFeeType kind, LineValue value)
{
    if (cart.items.isEmpty() || cart.feeOrDiscount.isEmpty())
        return 0;
    double sum = 0;
    for (const FeeOrDiscountModel &entry : cart.feeOrDiscount) {
        // Two entries of 10 and 5 on a subtotal of 200 give 20 + 10 = 30; the second is not taken
        // of the 180 left by the first.
        if (entry.discountType == kind && entry.amountType == DiscountFeeAmountType::percentage)
            sum += subTotal(cart, value) * (entry.amount / 100);
    }
    return sum;
}

double productDiscount(const CartModel &cart)
{
    // Read once, so a discount cannot expire between two lines of the same sum.
    const qint64 now = Clock::nowMs();
    double sum = 0;
    for (const auto &[key, line] : cart.items) {
        if (const std::optional<double> discount = lineProductDiscount(line, now))
            sum += *discount;
    }
    return sum;
}

} // namespace cart_totals

namespace cart_payments {

namespace {

// Coupon codes and applied offers go on every payment change, in every flow; only the header
// fields below depend on the rules. It edits the caller's copy and leaves committing to the
// caller.
void settlePaymentCart(const CartLineRules &rules, CartModel &next)
{
    next.couponCodes.clear();
    next.appliedOffers.reset();
    if (!rules.keepsLocationAndChannel) {
        next.location = QStringLiteral("inStore");
        next.channel = QStringLiteral("direct");
    }
    // Payment removals go by this addition flag too, not by removalKeepsPopulatedRecords.
    if (!rules.additionKeepsPopulatedRecords) {
        next.invoiceData.reset();
        next.jobData.reset();
        next.customerData.reset();
        next.supplierData.reset();
        next.staffData.reset();
        next.terminalData.reset();
    }
}

} // namespace

void addPaymentMethod(const CartLineRules &rules, const CartModel &cart, const CartCommit &commit, const QString &name,
                      double amount)
{
    CartModel next = cart;
    const Number *held = next.paymentMethods.find(name);
    // The held amount is read before insert changes the map that `held` points into. Paying 15 on
    // an entry of 20 leaves 35.
    next.paymentMethods.insert(name, Number(held ? held->toDouble() + amount : amount));
    settlePaymentCart(rules, next);
    commit(std::move(next));
}

void removePaymentMethod(const CartLineRules &rules, const CartModel &cart, const CartCommit &commit,
                         const QString &name, bool keepsDeposits)
{
    // Checked before the deposit rule, so a deposit name the cart does not hold is reported as not
    // found.
    if (!cart.paymentMethods.contains(name)) {
        toast(QString::fromLatin1(kPaymentNotFound));
        return;
    }
    if (keepsDeposits && name.contains(QLatin1String("deposit"), Qt::CaseInsensitive)) {
        toast(QString::fromLatin1(kDepositNotDeletable));
        return;
    }
    CartModel next = cart;
    next.paymentMethods.remove(name);
    settlePaymentCart(rules, next);
    commit(std::move(next));
}

} // namespace cart_payments

} // namespace pos
