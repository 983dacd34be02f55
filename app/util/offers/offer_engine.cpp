/*
 * Decides whether an offer applies to a cart, what it saves, and how that saving is spread over
 * the lines. OfferCart first flattens the cart into lines with indexes by product and category,
 * and the later steps refer to lines by position. offerOutcome runs the checks common to the offer
 * types and then hands over to the amount-off or the bundle calculation; evaluate wraps its result
 * together with the offer. The allocation matches lines anew and does not depend on an earlier
 * evaluation. Caps kept in the engine by offer id limit both, so a cap has to be set before either
 * call.
 */
#include "util/offers/offer_engine.h"

#include "util/offers/offer_pass.h"

#include "model/cart.h"
#include "model/customer.h"
#include "util/clock.h"

#include <algorithm>
#include <cmath>

namespace pos {

namespace {

// Lookups return references, so one that finds nothing needs an empty list that outlives the call.
const QList<int> kNoLines;

// An absent minimum thus reads as no minimum, and an absent discount value as no discount.
double numberOr0(const std::optional<Number> &number)
{
    return number ? number->toDouble() : 0.0;
}

// A count as a whole number, compared without converting it to an integer type: an offer may carry any number,
// and a real beyond the integer range has no integer form.
double wholeCount(const Number &count)
{
    // The fraction is dropped, so 2.9 counts as 2.
    return count.isInteger() ? double(count.toInteger()) : std::trunc(count.toDouble());
}

// value limited to 0..upper; an upper bound below 0 leaves nothing.
double limitTo(double value, double upper)
{
    // The lower bound is applied last, so limitTo(5, -3) gives 0; std::clamp would not allow an
    // upper bound below the lower one.
    return std::max(0.0, std::min(value, upper));
}

// An empty list admits every line, while a list with entries shuts out a line whose condition is
// unknown.
bool conditionAllowed(const OfferCart::Line &line, const QStringList &conditions)
{
    return conditions.isEmpty() || (line.condition && conditions.contains(*line.condition));
}

// The aim of an offer in one form, whichever of the offer's fields it came from. Left as it
// starts, it means the whole order.
struct Target
{
    TargetScope scope = TargetScope::order;
    QStringList productIds;
    QStringList categoryIds;
};

// An explicit target decides alone, even if its id lists are empty. Without one, the product list
// comes before the category list, so an offer that carries both is treated as a product offer and
// its categories are ignored.
Target targetOf(const OfferModel &offer)
{
    Target target;
    if (offer.target) {
        target.scope = offer.target->scope;
        target.productIds = offer.target->productIds.value_or(QStringList());
        target.categoryIds = offer.target->categoryIds.value_or(QStringList());
    } else if (offer.targetProducts && !offer.targetProducts->isEmpty()) {
        target.scope = TargetScope::product;
        for (const ProductModel &product : *offer.targetProducts)
            target.productIds.append(product.id);
    } else if (offer.targetCategories && !offer.targetCategories->isEmpty()) {
        target.scope = TargetScope::category;
        for (const CategoryModel &category : *offer.targetCategories)
            target.categoryIds.append(category.id);
    }
    return target;
}

// Positions of the product lines found under any of the ids, each once, in cart order.
void collectLines(std::vector<int> &into, const QStringList &ids,
                  const QList<int> &(OfferCart::*lookup)(const QString &) const, const OfferCart &cart)
{
    // The same position may be added more than once, for example for a line in two of the
    // categories, so the result has to pass through sortedUnique before anything is summed.
    for (const QString &id : ids) {
        const QList<int> &found = (cart.*lookup)(id);
        into.insert(into.end(), found.cbegin(), found.cend());
    }
}

// Sorting has to come first because std::unique drops only neighbouring repeats: 2, 0, 2 becomes
// 0, 2. Without this a line matched twice would count twice towards the subtotal.
std::vector<int> sortedUnique(std::vector<int> positions)
{
    std::sort(positions.begin(), positions.end());
    positions.erase(std::unique(positions.begin(), positions.end()), positions.end());
    return positions;
}

// Lines that count towards an amount-off offer. The evaluation takes a product line that matches by product or by
// category whatever the scope; the allocation takes only the scope's own kind of match.
std::vector<int> targetLines(const OfferCart &cart, const Target &target, const QStringList &conditions,
                             bool byScopeOnly)
{
    std::vector<int> positions;
    if (!byScopeOnly || target.scope == TargetScope::product)
        collectLines(positions, target.productIds, &OfferCart::linesOfProduct, cart);
    if (!byScopeOnly || target.scope == TargetScope::category)
        collectLines(positions, target.categoryIds, &OfferCart::linesOfCategory, cart);
    // Lines with a batch but no product have no product or category to match by, so they are taken
    // whatever the target is. The condition filter below still applies to them.
    positions.insert(positions.end(), cart.linesWithBatchOnly().cbegin(), cart.linesWithBatchOnly().cend());
    positions = sortedUnique(std::move(positions));
    std::erase_if(positions, [&](int i) { return !conditionAllowed(cart.lines()[size_t(i)], conditions); });
    return positions;
}

// Lines that a buy or reward item of a buy-X-get-Y bundle matches, in cart order.
template<typename Item>
const QList<int> &itemCandidates(const OfferCart &cart, const Item &item)
{
    // A product id outranks a category id, and an item with neither matches nothing.
    if (item.productId)
        return cart.linesOfProduct(*item.productId);
    if (item.categoryId)
        return cart.linesOfCategory(*item.categoryId);
    return kNoLines;
}

// An item without a list of conditions accepts lines of any condition.
template<typename Item>
bool itemConditionAllowed(const OfferCart::Line &line, const Item &item)
{
    return conditionAllowed(line, item.conditions.value_or(QStringList()));
}

// How many times a bundle applies to the cart.
double bundleApplications(const OfferCart &cart, const BxgyModel &bxgy, const BxgyBundleModel &bundle)
{
    // A negative value marks that no buy item has been seen yet; a real multiple is at least 1.
    double smallestMultiple = -1;
    for (const BxgyBuyItemModel &item : bundle.buy) {
        double matched = 0;
        for (int i : itemCandidates(cart, item)) {
            const OfferCart::Line &line = cart.lines()[size_t(i)];
            if (itemConditionAllowed(line, item))
                matched += line.quantity;
        }
        const double needed = item.quantity.toDouble();
        // A buy item that asks for no units cannot be met: it would fit any number of times.
        if (matched <= 0 || needed <= 0)
            return 0;
        // Only full sets count: 7 matching units with 3 needed give 2, and 2 units give 0, which
        // rules the whole bundle out.
        const double multiple = std::trunc(matched / needed);
        if (multiple <= 0)
            return 0;
        // The scarcest buy item decides: multiples of 4 and 2 allow 2 applications.
        smallestMultiple = smallestMultiple < 0 ? multiple : std::min(smallestMultiple, multiple);
    }
    // A bundle without buy items asks for nothing and applies once.
    double applications = bxgy.repeatPerMultiple && smallestMultiple > 0 ? smallestMultiple : 1.0;
    // Comes after the repeat rule and may bring the count down to 0, which callers take as a
    // bundle that does not apply.
    if (bxgy.maxApplicationsPerOrder)
        applications = limitTo(applications, wholeCount(*bxgy.maxApplicationsPerOrder));
    return applications;
}

// Prices the reward units at the average price of the matching lines. With 2 units at 10 and 1 at
// 4, the average is 24 / 3 = 8; one reward unit at 50% over 2 applications saves 8 * 2 * 50 / 100
// = 8.
double bundleSaving(const OfferCart &cart, const BxgyBundleModel &bundle, double applications)
{
    double total = 0;
    for (const BxgyRewardItemModel &item : bundle.rewards) {
        double quantity = 0;
        double value = 0;
        for (int i : itemCandidates(cart, item)) {
            const OfferCart::Line &line = cart.lines()[size_t(i)];
            if (itemConditionAllowed(line, item)) {
                quantity += line.quantity;
                value += line.value;
            }
        }
        // Also keeps the division below from dividing by zero.
        if (quantity <= 0)
            continue;
        const double averagePrice = value / quantity;
        // No more units are rewarded than the cart holds: 2 units times 3 applications with 4 in
        // the cart gives 4.
        const double units = std::min(item.quantity.toDouble() * applications, quantity);
        if (units <= 0)
            continue;
        if (item.discountType == BxgyRewardDiscountType::fixed_amount)
            total += item.discountValue.toDouble() * units;
        else
            total += averagePrice * units * item.discountValue.toDouble() / 100.0;
    }
    return total;
}

// An allocation is built by line id (allocatePerItem) or by line position (the offer pass), the same way.
void putShare(OfferAllocation &allocation, const OfferCart &cart, int position, double amount, bool replace)
{
    const QString &id = cart.lines()[size_t(position)].id;
    if (replace)
        allocation.insert(id, amount);
    else
        allocation[id] += amount;
}

// Finds an existing share by walking the list, so entries stay in the order in which their lines
// were first given a share, and a line rewarded twice has one entry with the sum.
void putShare(LineShares &shares, const OfferCart &, int position, double amount, bool replace)
{
    // A replacing put comes once a position (the lines an offer falls on, each once).
    if (!replace) {
        for (auto &[at, share] : shares) {
            if (at == position) {
                share += amount;
                return;
            }
        }
    }
    // As a share added to nothing: 0 + amount.
    shares.emplace_back(position, replace ? amount : 0.0 + amount);
}

// Multiplies each share by the same factor, so the lines keep their proportions and the sum
// changes by that factor.
void scaleAllocation(OfferAllocation &allocation, double factor)
{
    OfferAllocation scaled;
    scaled.reserve(allocation.size());
    for (const auto &[id, amount] : allocation)
        scaled.insert(id, amount * factor);
    allocation = std::move(scaled);
}

void scaleAllocation(LineShares &shares, double factor)
{
    for (auto &entry : shares)
        entry.second *= factor;
}

// Works for both kinds of allocation because their entries hold the amount as `second`; an empty
// allocation sums to 0.
template<typename Shares>
double sumOf(const Shares &allocation)
{
    double sum = 0;
    for (const auto &entry : allocation)
        sum += entry.second;
    return sum;
}

// An empty string means that the customer may have the offer, and the caller tests for exactly
// that. The customer list and the tags are separate hurdles: an offer with both needs the customer
// to pass both.
QString refusalForCustomer(const OfferCustomerEligibilityModel &eligibility,
                           const std::optional<OfferCart::Customer> &customer)
{
    const QStringList tags = eligibility.segmentTags.value_or(QStringList());
    if (!customer) {
        // Without a customer only an offer open to all and free of tags can pass, as the other
        // rules need someone to test.
        if (eligibility.type == CustomerEligibilityType::all && tags.isEmpty())
            return QString();
        return QStringLiteral("Select customer to apply this offer");
    }
    if (eligibility.type == CustomerEligibilityType::specific_customers &&
        !eligibility.customerIds.value_or(QStringList()).contains(customer->id)) {
        return QStringLiteral("Customer not eligible");
    }
    if (!tags.isEmpty()) {
        // Tags are compared with the name of the account type, ignoring case and surrounding
        // blanks, and one matching tag is enough.
        const QString level = enumName(customer->accountType).toLower();
        const bool matches = std::any_of(tags.cbegin(), tags.cend(),
                                         [&](const QString &tag) { return tag.trimmed().toLower() == level; });
        if (!matches)
            return QStringLiteral("Offer only applicable to ") + tags.join(QStringLiteral(", ")).toLower() +
                   QStringLiteral(" customers");
    }
    return QString();
}

} // namespace

// --- OfferEvaluation ---

OfferEvaluation::OfferEvaluation(OfferModel offer, bool ok, double amount, std::optional<QString> message)
    : m_offer(std::move(offer))
    , m_ok(ok)
    , m_amount(amount)
    , m_message(std::move(message))
{
}

// An evaluation that applies carries no message.
OfferEvaluation OfferEvaluation::applies(OfferModel offer, double amount)
{
    return OfferEvaluation(std::move(offer), true, amount, std::nullopt);
}

OfferEvaluation OfferEvaluation::refused(OfferModel offer, QString message)
{
    // A refusal carries the amount 0, so adding up amounts without testing the flag does not count
    // it.
    return OfferEvaluation(std::move(offer), false, 0, std::move(message));
}

namespace {

// The counterpart of OfferEvaluation::applies without the offer, which spares a copy of it for
// each offer that is weighed.
OfferOutcome applies(double amount)
{
    return OfferOutcome{true, amount, std::nullopt};
}

OfferOutcome refused(QString message)
{
    return OfferOutcome{false, 0, std::move(message)};
}

// Caps are stored by offer id, so an offer without an id has none.
std::optional<double> capFor(const OfferEngine &engine, const OfferModel &offer)
{
    return offer.id ? engine.pointsCurrencyCap(*offer.id) : std::nullopt;
}

// Finds what the eligible lines are worth, tests the minimums on them, and then limits the saving
// first to that worth and then to the cap. With 80 eligible, 10% saves 8, and a cap of 5 brings it
// to 5; a fixed 20 on lines worth 15 saves 15.
OfferOutcome amountOff(const OfferCart &cart, bool isPercentage, const OfferModel &offer, std::optional<double> cap)
{
    const double value = numberOr0(offer.value);
    if (value <= 0)
        return refused(QStringLiteral("Offer has no discount value"));

    const Target target = targetOf(offer);
    const double minItems = numberOr0(offer.minItems);
    double eligibleSubtotal = 0;
    // The whole order uses the cart's own totals, so the target's ids and the product conditions
    // play no part in this branch.
    if (target.scope == TargetScope::order) {
        eligibleSubtotal = cart.subtotal();
        if (minItems > 0 && cart.totalQuantity() < minItems)
            return refused(QStringLiteral("Minimum items not met"));
    } else {
        double eligibleQuantity = 0;
        for (int i : targetLines(cart, target, offer.productConditions.value_or(QStringList()), false)) {
            eligibleSubtotal += cart.lines()[size_t(i)].value;
            eligibleQuantity += cart.lines()[size_t(i)].quantity;
        }
        // Tested before the minimums, so a cart without matching lines is told so rather than
        // asked for more items.
        if (eligibleSubtotal <= 0)
            return refused(QStringLiteral("No eligible items in cart"));
        if (minItems > 0 && eligibleQuantity < minItems)
            return refused(QStringLiteral("Minimum items not met"));
    }

    // Measured on the eligible lines: with a minimum of 50, a cart worth 100 that has 30 in the
    // target is refused.
    const double minSubtotal = numberOr0(offer.minSubtotal);
    if (minSubtotal > 0 && eligibleSubtotal < minSubtotal)
        return refused(QStringLiteral("Minimum subtotal not met"));

    // Neither kind of offer takes off more than the lines it applies to are worth (a percentage above 100 included).
    double saving = limitTo(isPercentage ? eligibleSubtotal * value / 100.0 : value, eligibleSubtotal);
    if (cap)
        saving = limitTo(saving, *cap);
    // Reached with nothing to save when, for example, an order-wide offer meets a cart with a
    // subtotal of 0.
    if (saving <= 0)
        return refused(QStringLiteral("No savings for current cart"));
    return applies(saving);
}

// Adds up the savings of the bundles that apply. Unlike in amountOff, both minimums are measured
// on the whole cart, because a bundle picks its lines through its own buy and reward items.
OfferOutcome buyXGetY(const OfferCart &cart, const OfferModel &offer, std::optional<double> cap)
{
    if (!offer.bxgy || offer.bxgy->bundles.isEmpty())
        return refused(QStringLiteral("No bundles defined"));

    const double minSubtotal = numberOr0(offer.minSubtotal);
    if (minSubtotal > 0 && cart.subtotal() < minSubtotal)
        return refused(QStringLiteral("Minimum subtotal not met"));
    const double minItems = numberOr0(offer.minItems);
    if (minItems > 0 && cart.totalQuantity() < minItems)
        return refused(QStringLiteral("Minimum items not met"));

    double total = 0;
    for (const BxgyBundleModel &bundle : offer.bxgy->bundles) {
        const double applications = bundleApplications(cart, *offer.bxgy, bundle);
        if (applications > 0)
            total += bundleSaving(cart, bundle, applications);
    }
    // Covers both a cart that completes no bundle and bundles whose rewards come to nothing.
    if (total <= 0)
        return refused(QStringLiteral("No qualifying combos in cart"));

    // Fixed rewards take no account of prices, so their sum could exceed the cart: 3 units at 10
    // off each on a cart of 20 would save 30 and are limited to 20.
    total = limitTo(total, cart.subtotal());
    if (cap)
        total = limitTo(total, *cap);
    return applies(total);
}

// The saving spread over the lines it falls on, by line id or by position.
template<typename Shares>
Shares allocate(const OfferCart &cart, const OfferModel &offer, std::optional<double> cap)
{
    // Status, dates, usage and customer are not tested here, so a caller that depends on them has
    // to ask offerOutcome first. The early returns below hand back an empty allocation, which
    // means that no line has a share.
    Shares allocation;
    const Target target = targetOf(offer);
    // An order-wide target gives no shares, whatever the type of the offer.
    if (target.scope == TargetScope::order)
        return allocation;
    const std::vector<int> qualifying =
        targetLines(cart, target, offer.productConditions.value_or(QStringList()), true);
    if (qualifying.empty())
        return allocation;
    // The two kinds of allocation may count their size in different integer types, hence the cast
    // to the container's own.
    allocation.reserve(static_cast<decltype(allocation.size())>(qualifying.size()));

    const double value = numberOr0(offer.value);
    switch (offer.type) {
    case OfferType::points_redeem:
        return allocation;
    case OfferType::percentage:
        // Like the evaluation: no discount value spreads nothing, and no line gives more than its own value.
        if (value <= 0)
            return allocation;
        for (int i : qualifying) {
            const OfferCart::Line &line = cart.lines()[size_t(i)];
            // The limit is per line, so 150% on a line worth 40 gives 40 and not 60.
            putShare(allocation, cart, i, limitTo(line.value * value / 100.0, line.value), true);
        }
        break;
    case OfferType::fixed_amount: {
        double total = 0;
        for (int i : qualifying)
            total += cart.lines()[size_t(i)].value;
        // This also keeps the division below from dividing by zero.
        if (total <= 0 || value <= 0)
            return allocation;
        // The shares follow the value of the lines: 10 off lines worth 30 and 10 gives 7.5 and
        // 2.5. An offer of 60 on the same lines is first cut to 40, so that no line gives more
        // than it is worth.
        const double spread = std::min(value, total);
        for (int i : qualifying)
            putShare(allocation, cart, i, cart.lines()[size_t(i)].value / total * spread, true);
        break;
    }
    case OfferType::bxgy: {
        if (!offer.bxgy)
            return allocation;
        const double minSubtotal = numberOr0(offer.minSubtotal);
        if (minSubtotal > 0 && cart.subtotal() < minSubtotal)
            return allocation;
        for (const BxgyBundleModel &bundle : offer.bxgy->bundles) {
            const double applications = bundleApplications(cart, *offer.bxgy, bundle);
            if (applications <= 0)
                continue;
            // Reward lines are looked up through the bundle's own items, not taken from the
            // qualifying lines above, and the unit count is worked out as in bundleSaving so that
            // both arrive at the same saving.
            for (const BxgyRewardItemModel &item : bundle.rewards) {
                std::vector<int> matching;
                double quantity = 0;
                for (int i : itemCandidates(cart, item)) {
                    if (itemConditionAllowed(cart.lines()[size_t(i)], item)) {
                        matching.push_back(i);
                        quantity += cart.lines()[size_t(i)].quantity;
                    }
                }
                if (matching.empty() || quantity <= 0)
                    continue;
                const double units = std::min(item.quantity.toDouble() * applications, quantity);
                if (units <= 0)
                    continue;
                for (int i : matching) {
                    const OfferCart::Line &line = cart.lines()[size_t(i)];
                    // The rewarded units are split by quantity and may be fractions: 2 units over
                    // lines of 3 and 1 give 1.5 and 0.5.
                    const double share = line.quantity / quantity * units;
                    // Each line uses its own unit price, yet the shares add up to the average
                    // price times the units, as bundleSaving has it, because the split follows the
                    // quantities.
                    const double amount = item.discountType == BxgyRewardDiscountType::fixed_amount
                                              ? item.discountValue.toDouble() * share
                                              : line.unitPrice * share * item.discountValue.toDouble() / 100.0;
                    // Added rather than replaced, as several reward items or bundles may fall on
                    // the same line.
                    putShare(allocation, cart, i, amount, false);
                }
            }
        }
        const double sum = sumOf(allocation);
        // Matches the subtotal limit in buyXGetY: shares of 50 on a subtotal of 40 are multiplied
        // by 0.8. A negative subtotal counts as 0 and so clears the shares.
        if (sum > 0 && sum > cart.subtotal())
            scaleAllocation(allocation, std::max(cart.subtotal(), 0.0) / sum);
        break;
    }
    }

    // Comes after the limits of the separate types, as it does in the evaluation. Shares of 6 and
    // 4 under a cap of 5 are halved to 3 and 2; smaller sums are left alone.
    if (cap) {
        const double sum = sumOf(allocation);
        if (sum > *cap)
            scaleAllocation(allocation, *cap / sum);
    }
    return allocation;
}

} // namespace

// --- OfferCart ---

OfferCart::Line OfferCart::readLine(const CartItemModel &item)
{
    Line line;
    line.id = item.id;
    line.hasProduct = item.product.has_value();
    line.hasBatch = item.productBatch.has_value();
    line.quantity = item.quantity.toDouble();
    // The batch's price and condition take precedence over the product's. If the batch states no
    // condition, the product's is used further down, but the price of a line with a batch comes
    // from the batch alone.
    if (item.productBatch) {
        line.unitPrice = item.productBatch->price;
        line.condition = item.productBatch->condition;
    } else if (item.product) {
        line.unitPrice = item.product->price;
    }
    if (item.product) {
        line.productId = item.product->id;
        line.categories = item.product->categories;
        if (!line.condition)
            line.condition = item.product->condition;
    }
    // Needs the price and the quantity set above; the subtotal and the shares are built on this
    // figure.
    line.value = line.unitPrice * line.quantity;
    return line;
}

// Builds everything anew. The indexes hold positions in the line list, so they have to be emptied
// together with it, or they would point at the wrong lines.
void OfferCart::read(const CartModel &cart)
{
    m_lines.clear();
    m_byProduct.clear();
    m_byCategory.clear();
    m_batchOnly.clear();
    m_lines.reserve(size_t(cart.items.size()));
    for (const auto &[key, item] : cart.items) {
        Line line = readLine(item);
        // Taken before the line is appended, so it is the index the line is about to get.
        const int position = int(m_lines.size());
        if (line.hasProduct) {
            m_byProduct[line.productId].append(position);
            for (const QString &category : line.categories) {
                // Positions rise as the cart is read, so a look at the last one is enough to find
                // a repeat.
                QList<int> &inCategory = m_byCategory[category];
                // A product that names a category twice is still one line of it.
                if (inCategory.isEmpty() || inCategory.last() != position)
                    inCategory.append(position);
            }
        } else if (line.hasBatch) {
            // A line with both a product and a batch is indexed under its product and is not
            // listed here.
            m_batchOnly.append(position);
        }
        // Has to come last, since the indexing above still reads the line's product and
        // categories.
        m_lines.push_back(std::move(line));
    }
    total(cart);
}

// The sums over the lines, in cart order, and the cart's customer.
void OfferCart::total(const CartModel &cart)
{
    m_subtotal = 0;
    m_totalQuantity = 0;
    for (const Line &line : m_lines) {
        // A line with neither product nor batch adds nothing to the subtotal, but its quantity
        // still counts towards a minimum number of items.
        if (line.hasProduct || line.hasBatch)
            m_subtotal += line.value;
        m_totalQuantity += line.quantity;
    }
    // Cleared first, so that a cart without customer data ends up with no customer.
    m_customer.reset();
    if (cart.customerData)
        m_customer = Customer{cart.customerData->id, cart.customerData->accountType};
}

OfferCart::OfferCart(const CartModel &cart)
{
    read(cart);
}

// Takes over the lines and indexes of an earlier reading and rereads only the entries that
// changed. `previous` must have been read from `previousCart`, because an entry the two carts
// share is not compared with its stored line.
OfferCart::OfferCart(const CartModel &cart, const CartModel &previousCart, OfferCart previous)
    : m_lines(std::move(previous.m_lines))
    , m_byProduct(std::move(previous.m_byProduct))
    , m_byCategory(std::move(previous.m_byCategory))
    , m_batchOnly(std::move(previous.m_batchOnly))
{
    const qsizetype count = cart.items.size();
    // With a different number of entries the positions no longer correspond, so the loop is
    // skipped and the cart is read in full.
    bool kept = count == previousCart.items.size() && std::size_t(count) == m_lines.size();
    qsizetype position = 0;
    for (auto it = cart.items.begin(); kept && it != cart.items.end(); ++it, ++position) {
        if (cart.items.sharesEntryAt(position, previousCart.items))
            continue;
        // A new quantity or price alone keeps the indexes valid, and the line is simply replaced
        // in its place.
        Line line = readLine(it->second);
        const Line &old = m_lines[std::size_t(position)];
        // The index holds positions by product and category: it stands while each place keeps its line's product.
        kept = line.id == old.id && line.hasProduct == old.hasProduct && line.hasBatch == old.hasBatch &&
               line.productId == old.productId && line.categories == old.categories;
        if (kept)
            m_lines[std::size_t(position)] = std::move(line);
    }
    // The sums and the customer are worked out again even when every line was kept, as the
    // customer may have changed by itself. If a later entry did not fit, the lines already
    // replaced do not matter, because read empties the list first.
    if (kept)
        total(cart);
    else
        read(cart);
}

// The lookup does not add an entry for an unknown id. The reference leads into this cart's index,
// so it must not be used after the cart is gone.
const QList<int> &OfferCart::linesOfProduct(const QString &productId) const
{
    const auto it = m_byProduct.constFind(productId);
    return it == m_byProduct.cend() ? kNoLines : *it;
}

const QList<int> &OfferCart::linesOfCategory(const QString &categoryId) const
{
    const auto it = m_byCategory.constFind(categoryId);
    return it == m_byCategory.cend() ? kNoLines : *it;
}

// --- OfferEngine ---

OfferEvaluation OfferEngine::evaluate(const CartModel &cart, const OfferModel &offer,
                                      const CustomerModel *activeCustomer) const
{
    // Reads the cart anew on each call; to test several offers on one cart, build the OfferCart
    // once and use the overload below.
    return evaluate(OfferCart(cart), offer, activeCustomer);
}

OfferEvaluation OfferEngine::evaluate(const OfferCart &cart, const OfferModel &offer,
                                      const CustomerModel *activeCustomer) const
{
    // The outcome has no offer in it; the offer is joined to it only now, for callers that keep
    // the result.
    OfferOutcome found = offerOutcome(*this, cart, offer, activeCustomer);
    if (found.ok)
        return OfferEvaluation::applies(offer, found.amount);
    return OfferEvaluation::refused(offer, std::move(found.message).value_or(QString()));
}

// The checks run in a fixed order and the first that fails supplies the message, so moving one
// changes what the user is told when several fail.
OfferOutcome offerOutcome(const OfferEngine &engine, const OfferCart &cart, const OfferModel &offer,
                          const CustomerModel *activeCustomer)
{
    if (cart.isEmpty())
        return refused(QStringLiteral("Cart is empty"));

    // Read once, so that both ends of the period are compared with the same moment; an offer is
    // still active at exactly its start and its end.
    const qint64 now = Clock::nowMs();
    const bool active = offer.status == OfferStatus::active && offer.deleted != true && offer.blocked != true &&
                        offer.startsAt <= now && now <= offer.endsAt;
    if (!active)
        return refused(QStringLiteral("Offer not active"));

    // Applies only when both numbers are known. Reaching the limit is enough: 5 uses of 5 are
    // refused, 4 are not.
    if (offer.totalUsageLimit && offer.usageCount &&
        wholeCount(*offer.usageCount) >= wholeCount(*offer.totalUsageLimit)) {
        return refused(QStringLiteral("Offer usage limit reached"));
    }

    // A customer passed by the caller replaces the one in the cart, and a null pointer leaves the
    // cart's in place.
    std::optional<OfferCart::Customer> customer = cart.customer();
    if (activeCustomer)
        customer = OfferCart::Customer{activeCustomer->id, activeCustomer->accountType};

    // Points may be called for by the type or by one of the redemption modes. An offer of another
    // type with the points mode needs a customer as well, but is then worked out by its own type.
    const bool redeemsPoints = offer.type == OfferType::points_redeem ||
                               (offer.redemption && offer.redemption->modes.contains(RedemptionMode::points));
    if (redeemsPoints && !customer)
        return refused(QStringLiteral("Select customer to redeem points"));

    if (offer.customerEligibility) {
        const QString refusal = refusalForCustomer(*offer.customerEligibility, customer);
        if (!refusal.isEmpty())
            return refused(refusal);
    }

    switch (offer.type) {
    case OfferType::percentage:
        return amountOff(cart, true, offer, capFor(engine, offer));
    case OfferType::fixed_amount:
        return amountOff(cart, false, offer, capFor(engine, offer));
    case OfferType::bxgy:
        return buyXGetY(cart, offer, capFor(engine, offer));
    // Leaves the switch for the refusal below, so an offer of this type gets no saving even with a
    // customer chosen.
    case OfferType::points_redeem:
        break;
    }
    return refused(QStringLiteral("Points redeem not supported at POS checkout yet"));
}

OfferAllocation OfferEngine::allocatePerItem(const CartModel &cart, const OfferModel &offer) const
{
    return allocatePerItem(OfferCart(cart), offer);
}

OfferAllocation OfferEngine::allocatePerItem(const OfferCart &cart, const OfferModel &offer) const
{
    return allocate<OfferAllocation>(cart, offer, capOf(offer));
}

// The same spreading as allocatePerItem, keyed by position, so the result is meaningful only
// together with the cart it was made from.
LineShares offerShares(const OfferEngine &engine, const OfferCart &cart, const OfferModel &offer)
{
    return allocate<LineShares>(cart, offer, capFor(engine, offer));
}

std::optional<double> OfferEngine::capOf(const OfferModel &offer) const
{
    return capFor(*this, offer);
}

// A value of 0 or less lifts the cap instead of setting one that would allow no saving. Stored
// caps are therefore above 0, which the scaling in allocate relies on.
void OfferEngine::setPointsCurrencyCap(const QString &offerId, double value)
{
    if (value > 0)
        _pointsCurrencyCaps.insert(offerId, value);
    else
        _pointsCurrencyCaps.remove(offerId);
}

void OfferEngine::clearPointsCurrencyCap(const QString &offerId)
{
    _pointsCurrencyCaps.remove(offerId);
}

// Caps stay in the engine from one evaluation to the next until they are removed, so they would
// otherwise still limit the same offers on another cart.
void OfferEngine::clearAllPointsCurrencyCaps()
{
    _pointsCurrencyCaps.clear();
}

// No entry means no limit, which is why the result is an empty optional and not 0.
std::optional<double> OfferEngine::pointsCurrencyCap(const QString &offerId) const
{
    const auto it = _pointsCurrencyCaps.constFind(offerId);
    return it == _pointsCurrencyCaps.cend() ? std::nullopt : std::optional<double>(*it);
}

} // namespace pos
