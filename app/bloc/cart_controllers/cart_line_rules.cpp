/*
 * Turns a request to add, scan or lower a line into a changed copy of the cart, which is handed to
 * the commit callback; the cart passed in is not modified. An addition is first planned as a
 * refusal, a removal or a finished line and only then carried out, so asking for the refusal alone
 * runs the same checks. The scan and removal operations do their own checking. Every successful
 * path changes the lines first, then settles the header fields, commits and toasts, while a
 * refusal commits nothing.
 */
#include "bloc/cart_controllers/cart_line_rules.h"

#include "util/toast.h"

#include <QSet>

#include <cmath>
#include <optional>

namespace pos {

namespace {

void errorToast(const char *text)
{
    toast(QString::fromLatin1(text));
}

void successToast(const QString &text)
{
    toast(text, 3, true);
}

bool isFiniteQuantity(const Number &quantity)
{
    // The integer form cannot hold NaN or infinity, so only a real needs the test.
    return quantity.isInteger() || std::isfinite(quantity.toDouble());
}

bool isWholeQuantity(const Number &quantity)
{
    if (quantity.isInteger())
        return true;
    const double value = quantity.toDouble();
    // The finite test is needed because infinity equals its own truncation. 2.0 held as a real
    // counts as whole, 2.5 does not.
    return std::isfinite(value) && std::trunc(value) == value;
}

// Both integers stay an integer; otherwise the real sum. None when the sum has no integer form (lines are counted
// in whole units further on).
std::optional<Number> sumQuantities(const Number &a, const Number &b)
{
    if (a.isInteger() && b.isInteger()) {
        qint64 sum = 0;
        // Signed overflow is undefined in C++, so the builtin does the addition and reports it
        // instead.
        if (__builtin_add_overflow(a.toInteger(), b.toInteger(), &sum))
            return std::nullopt;
        return Number(sum);
    }
    // One real operand is enough to bring both to double; the range is then checked on the result,
    // since two operands that fit can still have a sum that does not.
    const Number sum(a.toDouble() + b.toDouble());
    if (!sum.fitsInteger())
        return std::nullopt;
    return sum;
}

// Whether any incoming serial number is on a line of the cart already (the line under `replacedKey` excepted, as its
// serial numbers are being replaced), or appears twice among the incoming ones.
bool serialAlreadyInCart(const CartModel &cart, const QStringList &incoming, const QString *replacedKey)
{
    // Items without serial numbers can never clash, so the walk over the cart is skipped.
    if (incoming.isEmpty())
        return false;
    QSet<QString> wanted;
    wanted.reserve(incoming.size());
    for (const QString &serial : incoming) {
        // Catches a repeat inside the incoming list itself: A, B, A is refused even for an empty
        // cart.
        if (wanted.contains(serial))
            return true;
        wanted.insert(serial);
    }
    for (const auto &[key, line] : cart.items) {
        // Without this exception, replacing a line while sending the serial numbers it already
        // holds would be refused as a duplicate.
        if (replacedKey != nullptr && key == *replacedKey)
            continue;
        for (const QString &serial : line.sn) {
            if (wanted.contains(serial))
                return true;
        }
    }
    return false;
}

// Held entries come first and nothing is deduplicated here; for serial numbers, callers run
// serialAlreadyInCart beforehand.
template<typename T>
QList<T> joined(const QList<T> &held, const QList<T> &incoming)
{
    if (incoming.isEmpty())
        return held;
    if (held.isEmpty())
        return incoming;
    return held + incoming;
}

void dropPopulatedLineRecords(CartModel &cart)
{
    cart.invoiceData.reset();
    cart.jobData.reset();
    cart.customerData.reset();
    cart.supplierData.reset();
    cart.staffData.reset();
    cart.terminalData.reset();
}

// The header of a flow's next cart, taken from the held one; the caller has already put the new lines in.
void settleNextCart(const CartLineRules &rules, CartModel &next, bool keepsPopulatedRecords)
{
    // Coupon codes and applied offers are cleared on every change, whatever the rules say, so none
    // carry over from the previous set of lines.
    next.couponCodes.clear();
    next.appliedOffers.reset();
    if (!rules.keepsLocationAndChannel) {
        next.location = QStringLiteral("inStore");
        next.channel = QStringLiteral("direct");
    }
    if (!keepsPopulatedRecords)
        dropPopulatedLineRecords(next);
}

// A merge of the incoming item into the held line under the same key, at the new quantity. Serial numbers added to
// a line are appended to the ones it holds, so the serial list keeps matching the quantity; a replacement takes the
// item's list.
CartItemModel mergedLine(const CartLineRules &rules, const CartItemModel &held, const CartItemModel &item,
                         const Number &quantity, bool replaces)
{
    // Starts from an empty line, so a field not assigned below keeps its default instead of the
    // held line's value.
    CartItemModel line;
    line.id = item.id;
    line.quantity = quantity;
    line.productUnitType = item.productUnitType;
    line.createdOn = item.createdOn;
    if (rules.merge == CartLineRules::Merge::incoming) {
        line.productBatch = item.productBatch;
        line.product = item.product;
        line.sales = item.sales;
        line.purchase = item.purchase;
        // With A held and B incoming, an addition gives A, B and a replacement gives B alone, even
        // when the incoming list is empty.
        line.sn = replaces ? item.sn : joined(held.sn, item.sn);
        line.selectedIndexes = replaces ? item.selectedIndexes : joined(held.selectedIndexes, item.selectedIndexes);
        line.notes = item.notes;
        line.lineType = CartItemType::sale;
        // Without this rule the merged line ends up with no return note, even if the item brought
        // one.
        if (rules.mergedLineKeepsReturnNote)
            line.returnNote = item.returnNote;
        return line;
    }
    // From here on, a part the item lacks is read as not given rather than as cleared, so the held
    // line's part survives.
    line.productBatch = item.productBatch ? item.productBatch : held.productBatch;
    line.product = item.product ? item.product : held.product;
    line.sales = item.sales ? item.sales : held.sales;
    line.purchase = item.purchase ? item.purchase : held.purchase;
    line.returnNote = item.returnNote ? item.returnNote : held.returnNote;
    if (replaces) {
        // Unlike the incoming merge, a replacement with an empty list keeps the held serial
        // numbers and indexes.
        line.sn = item.sn.isEmpty() ? held.sn : item.sn;
        line.selectedIndexes = item.selectedIndexes.isEmpty() ? held.selectedIndexes : item.selectedIndexes;
    } else {
        line.sn = joined(held.sn, item.sn);
        line.selectedIndexes = joined(held.selectedIndexes, item.selectedIndexes);
    }
    line.notes = item.notes.isEmpty() ? held.notes : item.notes;
    // Keeps an exchange line an exchange line, which the return totals depend on; the incoming
    // merge above makes every line a sale.
    line.lineType = held.lineType;
    return line;
}

// A lowered line at quantity n: from the passed line alone, or merged into the held one (the return flows).
CartItemModel loweredLine(const CartLineRules &rules, const CartItemModel &held, const CartItemModel &passed,
                          qint64 quantity)
{
    CartItemModel line;
    line.id = passed.id;
    line.quantity = Number(quantity);
    line.productUnitType = passed.productUnitType;
    line.createdOn = passed.createdOn;
    // The passed line must be complete in this mode: its product, batch, serial numbers and notes
    // are taken as they are, even when empty. Only the return note falls back to the held one.
    if (!rules.lowersByMerge) {
        line.productBatch = passed.productBatch;
        line.product = passed.product;
        line.sales = passed.sales;
        line.purchase = passed.purchase;
        line.sn = passed.sn;
        line.selectedIndexes = passed.selectedIndexes;
        line.notes = passed.notes;
        // One fewer unit of a return line is still returned for the same reason.
        line.returnNote = passed.returnNote ? passed.returnNote : held.returnNote;
        line.lineType = CartItemType::sale;
        return line;
    }
    line.productBatch = passed.productBatch ? passed.productBatch : held.productBatch;
    line.product = passed.product ? passed.product : held.product;
    line.sales = passed.sales ? passed.sales : held.sales;
    line.purchase = passed.purchase ? passed.purchase : held.purchase;
    line.returnNote = passed.returnNote ? passed.returnNote : held.returnNote;
    line.sn = passed.sn.isEmpty() ? held.sn : passed.sn;
    line.selectedIndexes = passed.selectedIndexes.isEmpty() ? held.selectedIndexes : passed.selectedIndexes;
    line.notes = passed.notes.isEmpty() ? held.notes : passed.notes;
    // The held kind stays, so lowering an exchange line does not turn it into a sale.
    line.lineType = held.lineType;
    return line;
}

// Why the line may not reach `quantity`, or none; an empty text refuses without a word.
std::optional<QString> limitRefusal(const CartLineRules &rules, const CartItemModel &item, const Number &quantity,
                                    bool growsHeldLine)
{
    // The quantity tested is the total the line would reach, not the amount being added. With 3
    // held, 2 more and a batch stock of 4, the test is 5 > 4 and the addition is refused.
    switch (rules.limit) {
    case CartLineRules::GrowthLimit::none:
        return std::nullopt;
    case CartLineRules::GrowthLimit::batchStock:
        // A new line is held to the stock as well as a growing one: the cart must never promise more than the batch
        // has.
        if (item.product && item.product->enableStock && item.productBatch &&
            quantity.toDouble() > item.productBatch->availableStock.toDouble())
            return QString::fromLatin1(cart_text::kMaximumItems);
        return std::nullopt;
    case CartLineRules::GrowthLimit::buybackRemaining: {
        // Only a merge into a held line is measured against the remaining quantity; the first
        // entry of a line passes unchecked.
        if (!growsHeldLine)
            return std::nullopt;
        // A line without a purchase has nothing remaining, so any positive quantity is refused.
        const double remaining = item.purchase ? item.purchase->buyBackQuantityRemaining : 0.0;
        // An engaged optional holding empty text still means refused; addToCart returns false for
        // it but shows no toast.
        if (quantity.toDouble() > remaining)
            return QString();
        return std::nullopt;
    }
    }
    return std::nullopt;
}

// What an addition would do: refuse (with its message), take the held line out, or file `line`.
struct AddPlan
{
    // Read this first: when it is set, the other two fields are not to be acted on.
    std::optional<QString> refusal;
    // When set, `line` is a copy of the held line at quantity 0, ready to be passed to
    // removeFromCart.
    bool removesHeld = false;
    CartItemModel line;
};

// Changes nothing and shows nothing; it only decides. The first failed check supplies the message,
// so the order of the checks sets which text the user sees.
AddPlan planAdd(const CartLineRules &rules, const CartItemModel &item, const CartModel &cart, bool quantityOverRight)
{
    AddPlan plan;
    const auto refuse = [&plan](const char *text) {
        plan.refusal = QString::fromLatin1(text);
        return plan;
    };
    if (item.productUnitType != ProductUnitType::unit)
        return refuse(cart_text::kUnrecognizedUnitType);
    // Must come before the sign and range tests: NaN compares false with everything and would slip
    // past the `<= 0` test below.
    if (!isFiniteQuantity(item.quantity))
        return refuse(cart_text::kQuantityNotPositive);
    if (!item.quantity.fitsInteger())
        return refuse(cart_text::kQuantityTooLarge);
    const CartItemModel *held = cart.items.find(item.id);
    if (item.quantity.toDouble() <= 0) {
        // A line is never kept at nothing: setting it to zero or less takes it out.
        if (!quantityOverRight || held == nullptr)
            return refuse(cart_text::kQuantityNotPositive);
        // The plan carries the held line rather than the item, so the removal works from the
        // cart's own data under the same id.
        plan.removesHeld = true;
        plan.line = *held;
        plan.line.quantity = Number(0);
        return plan;
    }
    if (rules.wholeNumbers && !isWholeQuantity(item.quantity))
        return refuse(cart_text::kWholeQuantity);
    // Only a replacement may repeat the serial numbers of its own line. A plain addition that
    // sends one already held is refused, even on the same line.
    const bool replacesHeldSerials = quantityOverRight && held != nullptr;
    if (serialAlreadyInCart(cart, item.sn, replacesHeldSerials ? &item.id : nullptr))
        return refuse(cart_text::kAlreadyInCart);

    if (held == nullptr) {
        plan.refusal = limitRefusal(rules, item, item.quantity, false);
        // Filled in even when the limit has just refused; callers look at the refusal first.
        plan.line = item;
        return plan;
    }
    std::optional<Number> sum;
    if (rules.wholeNumbers) {
        // Whole-unit flows cut the held quantity before adding, so a fraction left on the line
        // does not carry into the sum. A replacement ignores the held amount.
        const Number incoming(item.quantity.toInteger());
        sum = quantityOverRight ? incoming : sumQuantities(Number(held->quantity.toInteger()), incoming);
    } else {
        sum = quantityOverRight ? item.quantity : sumQuantities(held->quantity, item.quantity);
    }
    // An empty sum means the addition overflowed or left the integer range. It has to be ruled out
    // before the sum is dereferenced below.
    if (!sum || !held->quantity.fitsInteger())
        return refuse(cart_text::kQuantityTooLarge);
    plan.refusal = limitRefusal(rules, item, *sum, true);
    // A refused plan leaves the line empty, as it will not be filed.
    if (!plan.refusal)
        plan.line = mergedLine(rules, *held, item, *sum, quantityOverRight);
    return plan;
}

} // namespace

namespace cart_lines {

bool addToCart(const CartLineRules &rules, const CartItemModel &item, const CartModel &cart, const CartCommit &commit,
               bool quantityOverRight)
{
    AddPlan plan = planAdd(rules, item, cart, quantityOverRight);
    if (plan.refusal) {
        if (!plan.refusal->isEmpty())
            toast(*plan.refusal);
        return false;
    }
    // Setting a line to zero or less ends here: the planned quantity is 0 and the override is on,
    // so the removal takes the line out, applies the removal rules to the header and shows the
    // removal toast.
    if (plan.removesHeld)
        return removeFromCart(rules, plan.line, cart, commit, true);

    // Work is done on a copy, so the held cart stays as it was until the commit publishes the new
    // one.
    CartModel next = cart;
    next.items.insert(item.id, std::move(plan.line));
    settleNextCart(rules, next, rules.additionKeepsPopulatedRecords);
    commit(std::move(next));
    successToast(QString::fromLatin1(cart_text::kItemAdded));
    return true;
}

std::optional<QString> addRefusal(const CartLineRules &rules, const CartItemModel &item, const CartModel &cart,
                                  bool quantityOverRight)
{
    // Shares planAdd with addToCart, so a new check placed there reaches both.
    return planAdd(rules, item, cart, quantityOverRight).refusal;
}

// Builds its line without planAdd: the growth limit and merge mode in `rules` are not consulted,
// and the outcome is told by toast only, as nothing is returned.
void addToCartV2(const CartLineRules &rules, const CartItemModel &item, const CartModel &cart, const CartCommit &commit,
                 bool isSerialised)
{
    if (item.productUnitType != ProductUnitType::unit) {
        errorToast(cart_text::kUnrecognizedUnitType);
        return;
    }
    // Written as a negated `> 0` test, so zero and negative quantities both fail it.
    if (!isFiniteQuantity(item.quantity) || !(item.quantity.toDouble() > 0)) {
        errorToast(cart_text::kQuantityNotPositive);
        return;
    }
    // Scanned quantities are added as whole units; a fraction would vanish in the sum.
    if (!isWholeQuantity(item.quantity)) {
        errorToast(cart_text::kWholeQuantity);
        return;
    }
    if (!item.quantity.fitsInteger()) {
        errorToast(cart_text::kQuantityTooLarge);
        return;
    }
    const CartItemModel *held = cart.items.find(item.id);
    // The first half matters when both lists are empty: a serialised item scanned again without
    // serial numbers equals the held line and is refused, whereas serialAlreadyInCart lets an
    // empty list through.
    if ((isSerialised && held != nullptr && held->sn == item.sn) || serialAlreadyInCart(cart, item.sn, nullptr)) {
        errorToast(cart_text::kAlreadyInCart);
        return;
    }

    const bool several = item.quantity.toDouble() > 1;
    QString message = QString::fromLatin1(cart_text::kItemAdded);
    CartItemModel line;
    if (held == nullptr) {
        line = item;
        if (isSerialised)
            message = (several ? QStringLiteral("Items") : QStringLiteral("Item")) + QStringLiteral(" added to cart.");
    } else {
        // The held quantity is range-checked before it is cut to an integer, and the sum is
        // checked for overflow; either failure leaves no sum.
        const std::optional<Number> sum =
            held->quantity.fitsInteger()
                ? sumQuantities(Number(held->quantity.toInteger()), Number(item.quantity.toInteger()))
                : std::nullopt;
        if (!sum) {
            errorToast(cart_text::kQuantityTooLarge);
            return;
        }
        const Number quantity = *sum;
        // A serialised merge copies chosen fields, so the return note is left out; the other
        // branch takes the whole item, note included.
        if (isSerialised) {
            line.id = item.id;
            line.productUnitType = item.productUnitType;
            line.createdOn = item.createdOn;
            line.productBatch = item.productBatch;
            line.product = item.product;
            line.sales = item.sales;
            line.purchase = item.purchase;
            line.notes = item.notes;
            message = QStringLiteral("Cart updated with selected ") +
                      (several ? QStringLiteral("items") : QStringLiteral("item"));
        } else {
            line = item;
        }
        line.quantity = quantity;
        // Set after both branches, because copying the item would otherwise leave only the
        // incoming serial numbers and indexes on the line.
        line.sn = joined(held->sn, item.sn);
        line.selectedIndexes = joined(held->selectedIndexes, item.selectedIndexes);
        line.lineType = CartItemType::sale;
    }

    CartModel next = cart;
    next.items.insert(item.id, std::move(line));
    // The rules are copied to force one setting: a scan keeps the cart's location and channel
    // whatever the flow says. The populated records are dropped in every case.
    CartLineRules header = rules;
    header.keepsLocationAndChannel = true;
    settleNextCart(header, next, false);
    commit(std::move(next));
    successToast(message);
}

bool removeFromCart(const CartLineRules &rules, const CartItemModel &item, const CartModel &cart,
                    const CartCommit &commit, bool quantityOverRight)
{
    if (item.productUnitType != ProductUnitType::unit) {
        errorToast(cart_text::kUnrecognizedUnitType);
        return false;
    }
    // Zero or less is allowed with the override, where it means taking the line out; as an amount
    // to subtract it is refused.
    if (!isFiniteQuantity(item.quantity) || (!quantityOverRight && item.quantity.toDouble() <= 0)) {
        errorToast(cart_text::kQuantityNotPositive);
        return false;
    }
    const CartItemModel *held = cart.items.find(item.id);
    if (held == nullptr) {
        errorToast(cart_text::kLineMissing);
        return false;
    }
    // A held quantity that is not finite counts as 0, which sends the line to the removal branch
    // below.
    const qint64 current = isFiniteQuantity(held->quantity) ? held->quantity.toInteger() : 0;
    const qint64 given = item.quantity.toInteger();
    qint64 remaining = given;
    // With the override the subtraction is skipped and `remaining` stays the given quantity.
    // Otherwise 5 held less 2 given leaves 3.
    if (!item.quantity.fitsInteger() || (!quantityOverRight && __builtin_sub_overflow(current, given, &remaining))) {
        errorToast(cart_text::kQuantityTooLarge);
        return false;
    }

    CartModel next = cart;
    // Both must be positive to keep the line. Taking 5 from 3 gives -2 and removes it, so no
    // negative quantity is filed.
    if (current > 0 && remaining > 0) {
        next.items.insert(item.id, loweredLine(rules, *held, item, remaining));
    } else {
        next.items.remove(item.id);
        // Discounts and fees go only when the last line has gone; while other lines remain they
        // are kept.
        if (rules.resetsChargesWhenEmpty && next.items.isEmpty())
            next.feeOrDiscount = {};
    }
    // The removal has its own setting for the populated records, separate from the one used for
    // additions.
    settleNextCart(rules, next, rules.removalKeepsPopulatedRecords);
    commit(std::move(next));
    successToast(QString::fromLatin1(cart_text::kItemRemoved));
    return true;
}

} // namespace cart_lines

} // namespace pos
