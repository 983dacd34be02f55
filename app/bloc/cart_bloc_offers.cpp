// The offer state of the sales flows and the automatic-offer pass that every sales commit runs.

#include "bloc/cart_bloc.h"

#include "model/customer.h"
#include "util/api/api_response.h"
#include "util/api/checkout_api.h"
#include "util/offers/auto_offer_selector.h"
#include "util/offers/offer_pass.h"
#include "util/toast.h"

#include "model/json.h"

#include <QHash>

#include <bit>

namespace pos {

namespace {

// Keeps the offers, coupon codes and suppressed ids shared by the sales carts, and works out which
// savings a cart gets. Fetched offers are published first, then both sales carts are committed
// again so that the offer pass sees them. In that pass a selection made by hand comes first; only
// without one are the store's automatic offers evaluated, chosen and put on the cart. The pass
// keeps its last reading and result so that the next one can reuse what hasn't changed. Changes to
// the selection or the suppressed ids must come before the commit, because that is when they take
// effect.
const QString kOfferDiscountReason = QStringLiteral("DISCOUNT (OFFER)");

QString offerId(const OfferModel &offer)
{
    return offer.id.value_or(QString());
}

// Narrower than isOrderLevel: an offer without a target never counts here, even if it names no
// products or categories, so in addAppliedOffer it doesn't push out another order-wide offer.
bool hasOrderScope(const OfferModel &offer)
{
    return offer.target && offer.target->scope == TargetScope::order;
}

// An offer whose saving is not spread over lines.
bool isOrderLevel(const OfferModel &offer)
{
    if (offer.target)
        return offer.target->scope == TargetScope::order;
    return (!offer.targetProducts || offer.targetProducts->isEmpty()) &&
           (!offer.targetCategories || offer.targetCategories->isEmpty());
}

// Leaves couponCode and perItem unset. Callers add perItem where the saving is spread over lines,
// and appliedAs relies on couponCode staying empty.
AppliedOfferModel appliedOffer(const OfferModel &offer, double amount)
{
    AppliedOfferModel applied;
    applied.id = offerId(offer);
    applied.title = offer.title;
    applied.type = enumName(offer.type);
    applied.amount = Number(amount);
    return applied;
}

// The same real, bit for bit.
bool sameReal(const Number &held, double value)
{
    // An integer Number never matches, even at equal value, because the amounts made here come
    // from doubles. Comparing bits also tells 0.0 from -0.0, so a kept offer is identical to a
    // newly made one.
    return !held.isInteger() && std::bit_cast<quint64>(held.toDouble()) == std::bit_cast<quint64>(value);
}

// Whether every line the shares fall on is filed under its own id: then no two of them have one id, and the shares
// by position are the offer's allocation by line id.
bool sharesByOwnId(const LineShares &shares, const OfferCart &reading, const CartModel &cart)
{
    // Relies on the reading's lines standing in the same order as the cart's entries. One line
    // filed under a key other than its own id is enough to send appliedAuto to the allocation by
    // id.
    const auto lines = cart.items.entries();
    for (const auto &[position, share] : shares) {
        if (reading.lines()[std::size_t(position)].id != lines.at(position).first)
            return false;
    }
    return true;
}

// Whether `held` is the applied offer that appliedOffer() and the shares make: then the last pass's is kept, with
// its lines map, which is not built again.
bool appliedAs(const AppliedOfferModel &held, const OfferModel &offer, double amount, const LineShares &shares,
               const OfferCart &reading)
{
    if (held.id != offerId(offer) || !sameReal(held.amount, amount) || held.title != offer.title || held.couponCode ||
        held.type != enumName(offer.type))
        return false;
    // Without shares a new offer would have no perItem at all, so a held one with a map, even an
    // empty one, doesn't match.
    if (shares.empty())
        return !held.perItem;
    if (!held.perItem || held.perItem->size() != qsizetype(shares.size()))
        return false;
    std::size_t i = 0;
    // Compared pair by pair in order, so the same shares on reordered lines count as a change and
    // the map is built again.
    for (const auto &[line, share] : *held.perItem) {
        const auto &[position, made] = shares[i++];
        if (line != reading.lines()[std::size_t(position)].id || !sameReal(share, made))
            return false;
    }
    return true;
}

// The offer as the last pass applied it: looked for at the same place first, as the store's offers keep their
// order.
const AppliedOfferModel *lastApplied(const QList<AppliedOfferModel> &last, qsizetype place, const OfferModel &offer)
{
    // The place is the number of offers already applied in this pass. If an offer before it came
    // or went, the places shift and the whole list is searched.
    const QString id = offerId(offer);
    if (place < last.size() && last.at(place).id == id)
        return &last.at(place);
    for (const AppliedOfferModel &applied : last) {
        if (applied.id == id)
            return &applied;
    }
    return nullptr;
}

// The offer as it goes on the cart: the last pass's when it comes out the same.
AppliedOfferModel appliedAuto(const OfferEngine &engine, const OfferModel &offer, double amount,
                              const OfferCart &reading, const CartModel &cart, const QList<AppliedOfferModel> &last,
                              qsizetype place)
{
    // The shares refer to lines by position, which is cheap to compare with the last pass; the map
    // by line id is built only when that comparison fails.
    const LineShares shares = offerShares(engine, reading, offer);
    if (!sharesByOwnId(shares, reading, cart)) {
        AppliedOfferModel made = appliedOffer(offer, amount);
        const OfferAllocation allocation = engine.allocatePerItem(reading, offer);
        if (!allocation.isEmpty()) {
            OrderedMap<QString, Number> perItem;
            perItem.reserve(allocation.size());
            for (const auto &[line, share] : allocation)
                perItem.insert(line, Number(share));
            made.perItem = std::move(perItem);
        }
        return made;
    }
    if (const AppliedOfferModel *held = lastApplied(last, place, offer);
        held != nullptr && appliedAs(*held, offer, amount, shares, reading))
        return *held;
    AppliedOfferModel made = appliedOffer(offer, amount);
    if (!shares.empty()) {
        OrderedMap<QString, Number> perItem;
        perItem.reserve(qsizetype(shares.size()));
        for (const auto &[position, share] : shares)
            perItem.insert(reading.lines()[std::size_t(position)].id, Number(share));
        made.perItem = std::move(perItem);
    }
    return made;
}

// The discount and fee entries without the offer savings stored as discounts; whether any went.
bool dropOfferDiscounts(QList<FeeOrDiscountModel> &entries)
{
    // Edits the list in place and matches the reason in any letter case; entries without a reason
    // stay. The result lets the offer pass hand back the cart untouched when nothing went.
    const qsizetype before = entries.size();
    entries.removeIf([](const FeeOrDiscountModel &entry) {
        return entry.reason.value_or(QString()).toUpper() == kOfferDiscountReason;
    });
    return entries.size() != before;
}

// The manual offers that count: the last one that stops other discounts, else the last one that does not combine,
// else all of them.
QList<OfferModel> narrowManualOffers(const QList<OfferModel> &selected)
{
    // The whole list is searched for a stopping offer before combining is looked at: with A
    // stopping others, then B not combinable, then C combinable, A alone counts although it was
    // added first.
    for (auto it = selected.crbegin(); it != selected.crend(); ++it) {
        if (it->stopsOtherDiscounts.value_or(false))
            return {*it};
    }
    for (auto it = selected.crbegin(); it != selected.crend(); ++it) {
        // An offer that doesn't say whether it combines is taken as not combining, whereas a
        // missing stopsOtherDiscounts means it stops nothing.
        if (!it->combinable.value_or(false))
            return {*it};
    }
    return selected;
}

} // namespace

bool CartBloc::isAuto(const OfferModel &offer)
{
    // Automatic must be the only mode: an offer that can also be redeemed in another way is left
    // for the cashier. The size test also protects constFirst from an empty list.
    return offer.redemption && offer.redemption->modes.size() == 1 &&
           offer.redemption->modes.constFirst() == RedemptionMode::automatic;
}

const CustomerModel *CartBloc::activeCustomer() const
{
    return m_activeCustomer ? m_activeCustomer() : nullptr;
}

// Takes the store id by value, since the caller's store may be gone when the coroutine resumes. A
// failure at any step leaves the offers already held in place.
QCoro::Task<void> CartBloc::fetchOfferActiveOffers(QString storeId)
{
    // Copied into the coroutine before the await, because afterwards the bloc may no longer exist
    // and its members can't be read to find out.
    const std::weak_ptr<int> alive = m_alive;
    ApiResponse response;
    try {
        response = co_await api::fetchActiveOffers(storeId);
    } catch (const std::exception &error) {
        if (!alive.expired())
            toast(QString::fromUtf8(error.what()));
        co_return;
    }
    // The bloc went while the request was out (the application is closing).
    if (alive.expired())
        co_return;
    if (!response.isSuccess()) {
        toast(response.message);
        co_return;
    }
    QList<OfferModel> offers;
    try {
        offers = OfferModel::listFromJson(response.data.get());
    } catch (const std::exception &error) {
        toast(QString::fromUtf8(error.what()));
        co_return;
    }
    m_activeOffersInStore.add(std::move(offers));
    // The carts as they are now, with the offers that have just arrived.
    try {
        // Each cart has its own try, so a failed commit of one doesn't keep the new offers from
        // the other. A flow that has no cart yet is skipped.
        if (stream(CartType::sales).hasValue())
            commit(CartType::sales, stream(CartType::sales).value());
    } catch (const std::exception &) {
    }
    try {
        if (stream(CartType::guest_sales).hasValue())
            commit(CartType::guest_sales, stream(CartType::guest_sales).value());
    } catch (const std::exception &) {
    }
}

QList<OfferModel> CartBloc::getActiveOffersInStore() const
{
    // Offers not fetched yet and a published empty value both come out as an empty list, so
    // callers can't tell them apart.
    if (!m_activeOffersInStore.hasValue() || !m_activeOffersInStore.value())
        return {};
    return *m_activeOffersInStore.value();
}

QList<OfferModel> CartBloc::getAppliedOffers() const
{
    return m_selectedOffers.value();
}

// Adding an offer that is already selected keeps the held copy and its place. The place matters,
// since withManualOffers gives precedence to later offers. Nothing is recalculated here; the cart
// follows at its next commit.
void CartBloc::addAppliedOffer(const OfferModel &offer)
{
    QList<OfferModel> selected = m_selectedOffers.value();
    const QString id = offerId(offer);
    // One order-wide offer at a time: a new one takes the place of the last.
    if (hasOrderScope(offer)) {
        selected.removeIf([&](const OfferModel &other) { return offerId(other) != id && hasOrderScope(other); });
    }
    const bool present =
        std::any_of(selected.cbegin(), selected.cend(), [&](const OfferModel &other) { return offerId(other) == id; });
    if (!present)
        selected.append(offer);
    m_selectedOffers.add(std::move(selected));
}

void CartBloc::removeAppliedOfferById(const QString &id)
{
    QList<OfferModel> selected = m_selectedOffers.value();
    selected.removeIf([&](const OfferModel &offer) { return offerId(offer) == id; });
    m_selectedOffers.add(std::move(selected));
    m_offerEngine.clearPointsCurrencyCap(id);
}

void CartBloc::clearAppliedOffers()
{
    m_selectedOffers.add(QList<OfferModel>{});
    m_offerEngine.clearAllPointsCurrencyCaps();
}

// Takes the offer out of the selection, the coupon codes and the cart, then commits. An automatic
// offer must be suppressed before that commit, or the pass it runs could choose the same offer
// again.
void CartBloc::removeAppliedOfferAndRecalculate(CartType cartType, const QString &id)
{
    // Looked up before it leaves the applied offers, so an offer applied only by hand is still found.
    const QList<OfferModel> selectedBefore = m_selectedOffers.value();
    removeAppliedOfferById(id);

    std::optional<OfferModel> offer;
    try {
        const auto findIn = [&](const QList<OfferModel> &offers) {
            for (const OfferModel &candidate : offers) {
                if (offerId(candidate) == id) {
                    offer = candidate;
                    return true;
                }
            }
            return false;
        };
        // The store's copy is preferred, and the earlier selection is searched only when the store
        // no longer lists the offer. If neither has it, nothing is suppressed and the codes stay.
        if (!findIn(getActiveOffersInStore()))
            findIn(selectedBefore);
        if (offer && isAuto(*offer))
            suppressOfferId(id);
    } catch (const std::exception &) {
    }

    try {
        const std::optional<QStringList> codes = getAppliedCouponCodes();
        if (offer && codes && !codes->isEmpty() && offer->couponCodesData) {
            // All of the offer's codes are removed, not just the one that was entered; codes
            // belonging to other offers stay.
            QSet<QString> offerCodes;
            for (const CouponCodeModel &coupon : *offer->couponCodesData)
                offerCodes.insert(coupon.code.toUpper());
            if (!offerCodes.isEmpty()) {
                QStringList kept = *codes;
                kept.removeIf([&](const QString &code) { return offerCodes.contains(code.toUpper()); });
                m_appliedCouponCodes.add(std::move(kept));
            }
        }
    } catch (const std::exception &) {
    }

    if (cartType != CartType::guest_sales && cartType != CartType::sales && cartType != CartType::job)
        return;
    CartModel cart = currentCart(cartType);
    // Needed above all for the job: _withAutoOffer returns a job cart as it is, so the removed
    // offer would otherwise stay on it.
    if (cart.appliedOffers)
        cart.appliedOffers->removeIf([&](const AppliedOfferModel &applied) { return applied.id == id; });
    cart.couponCodes.clear();
    commitFor(cartType)(std::move(cart));
}

void CartBloc::removeOfferDiscount(CartType cartType)
{
    if (cartType != CartType::guest_sales && cartType != CartType::sales && cartType != CartType::job)
        return;
    CartModel cart = currentCart(cartType);
    dropOfferDiscounts(cart.feeOrDiscount);
    try {
        if (cart.appliedOffers) {
            // Every applied offer is suppressed here without asking isAuto. That doesn't bar an
            // offer from being applied by hand, since withManualOffers doesn't look at the
            // suppressed ids.
            for (const AppliedOfferModel &applied : *cart.appliedOffers)
                suppressOfferId(applied.id);
        }
    } catch (const std::exception &) {
    }
    cart.appliedOffers.reset();
    cart.couponCodes.clear();
    // Must come before the commit: offers still selected would be put straight back by the pass.
    clearAppliedOffers();
    m_appliedCouponCodes.add(QStringList{});
    commitFor(cartType)(std::move(cart));
}

void CartBloc::suppressOfferId(const QString &id)
{
    if (m_suppressedLookup.contains(id))
        return;
    // The set answers the pass's lookups and the list keeps the order of suppression; both must
    // change together, here and in clearSuppressedOffers.
    m_suppressedLookup.insert(id);
    m_suppressedOfferIds.append(id);
}

void CartBloc::suppressOfferIds(const QStringList &ids)
{
    for (const QString &id : ids)
        suppressOfferId(id);
}

void CartBloc::clearSuppressedOffers()
{
    m_suppressedOfferIds.clear();
    m_suppressedLookup.clear();
}

std::optional<QStringList> CartBloc::getAppliedCouponCodes() const
{
    if (!m_appliedCouponCodes.hasValue())
        return std::nullopt;
    return m_appliedCouponCodes.value();
}

void CartBloc::addAppliedCouponCode(const QString &code)
{
    // Codes are held trimmed and in upper case, so " save10 " is stored as "SAVE10" and entering
    // "Save10" afterwards changes nothing.
    const QString upper = code.trimmed().toUpper();
    if (upper.isEmpty())
        return;
    QStringList codes = getAppliedCouponCodes().value_or(QStringList{});
    if (codes.contains(upper))
        return;
    codes.append(upper);
    m_appliedCouponCodes.add(std::move(codes));
}

double CartBloc::sumAppliedOffersAmount(const CartModel &cart)
{
    double sum = 0;
    if (cart.appliedOffers) {
        for (const AppliedOfferModel &applied : *cart.appliedOffers)
            sum += applied.amount.toDouble();
    }
    return sum;
}

CartModel CartBloc::withManualOffers(const CartModel &cart, const QList<OfferModel> &selected)
{
    const OfferCart offerCart(cart);
    const CustomerModel *customer = activeCustomer();

    struct Spread
    {
        // Points into kept below, which must therefore stay unchanged for as long as the spread is
        // in use.
        const OfferModel *offer;
        OfferAllocation allocation;
    };
    const QList<OfferModel> kept = narrowManualOffers(selected);
    QList<Spread> spread;
    QList<AppliedOfferModel> orderLevel;
    for (const OfferModel &offer : kept) {
        // An offer that doesn't qualify or saves nothing is left off the cart but stays selected,
        // so it can apply once the cart meets its terms.
        const OfferEvaluation evaluation = m_offerEngine.evaluate(offerCart, offer, customer);
        if (!evaluation.ok() || !(evaluation.amount() > 0))
            continue;
        if (isOrderLevel(offer)) {
            orderLevel.append(appliedOffer(offer, evaluation.amount()));
            continue;
        }
        OfferAllocation allocation = m_offerEngine.allocatePerItem(offerCart, offer);
        if (!allocation.isEmpty())
            spread.append({&offer, std::move(allocation)});
    }

    // A line's saving goes to the last offer that covers it.
    QHash<QString, qsizetype> owner;
    // Inserting overwrites, so the highest index wins. If the first offer saves 5 on line A and 3
    // on B, and the second saves 4 on B, the first keeps 5 and the second gets 4: 9 in all, not
    // 12.
    for (qsizetype i = 0; i < spread.size(); ++i) {
        for (const auto &[line, amount] : spread[i].allocation)
            owner.insert(line, i);
    }
    QList<AppliedOfferModel> applied;
    for (qsizetype i = 0; i < spread.size(); ++i) {
        OrderedMap<QString, Number> perItem;
        double total = 0;
        for (const auto &[line, amount] : spread[i].allocation) {
            if (owner.value(line) != i || !(amount > 0))
                continue;
            perItem.insert(line, Number(amount));
            total += amount;
        }
        if (!(total > 0))
            continue;
        // Uses the sum of the lines the offer still owns, not its evaluated amount, so that amount
        // and perItem agree after the split.
        AppliedOfferModel offer = appliedOffer(*spread[i].offer, total);
        offer.perItem = std::move(perItem);
        applied.append(std::move(offer));
    }
    // Order-level savings don't compete for lines; they are added in full after the line offers.
    applied.append(orderLevel);

    CartModel result = cart;
    result.appliedOffers = std::move(applied);
    result.couponCodes.clear();
    return result;
}

CartModel CartBloc::_withAutoOffer(const CartModel &cart, CartType cartType)
{
    if (cartType != CartType::sales && cartType != CartType::guest_sales)
        return cart;

    const QList<OfferModel> active = getActiveOffersInStore();
    const QList<OfferModel> selected = m_selectedOffers.value();
    // Offers the cashier applied rule out the automatic ones altogether.
    if (!selected.isEmpty())
        return withManualOffers(cart, selected);

    if (!active.isEmpty()) {
        // Taken out of the member before use, because its parts are moved from below; if the pass
        // throws, no half-used reading is left for the next one.
        std::optional<AutoOfferReading> last = std::exchange(m_lastAutoOfferReading, std::nullopt);
        // The previous reading is reused only for the same cart type; a switch between the two
        // sales flows reads the cart from scratch.
        OfferCart offerCart =
            last && last->type == cartType ? OfferCart(cart, last->cart, std::move(last->offerCart)) : OfferCart(cart);
        // The kept cart carries the offers its pass applied.
        const QList<AppliedOfferModel> previousOffers =
            last ? last->cart.appliedOffers.value_or(QList<AppliedOfferModel>()) : QList<AppliedOfferModel>();
        last.reset();
        const CustomerModel *customer = activeCustomer();
        std::vector<AutoOfferCandidate> candidates;
        // Candidates point into active, so that list must not change until the chosen offers are
        // on the cart.
        for (const OfferModel &offer : active) {
            if (!isAuto(offer) || m_suppressedLookup.contains(offerId(offer)))
                continue;
            const OfferOutcome outcome = offerOutcome(m_offerEngine, offerCart, offer, customer);
            if (outcome.ok && outcome.amount > 0)
                candidates.push_back({&offer, outcome.amount});
        }
        const std::vector<std::size_t> chosen = selectAutoOffers(candidates);
        if (!chosen.empty()) {
            QList<AppliedOfferModel> applied;
            applied.reserve(qsizetype(chosen.size()));
            for (const std::size_t at : chosen) {
                applied.append(appliedAuto(m_offerEngine, *candidates[at].offer, candidates[at].amount, offerCart, cart,
                                           previousOffers, applied.size()));
            }
            CartModel result = cart;
            result.appliedOffers = std::move(applied);
            result.couponCodes.clear();
            // Its lines are the read cart's.
            m_lastAutoOfferReading = AutoOfferReading{cartType, result, std::move(offerCart)};
            return result;
        }
        m_lastAutoOfferReading = AutoOfferReading{cartType, cart, std::move(offerCart)};
    }

    // Reached when the store has no offers or none was chosen. Savings from an earlier pass must
    // then come off, or a cart that no longer qualifies would keep them.
    QList<FeeOrDiscountModel> entries = cart.feeOrDiscount;
    const bool droppedEntries = dropOfferDiscounts(entries);
    const bool hadOffers = cart.appliedOffers && !cart.appliedOffers->isEmpty();
    // With nothing to take off, the cart goes back as it came, coupon codes included.
    if (!droppedEntries && !hadOffers)
        return cart;
    // The selection is already empty at this point; the effect that counts is dropping the points
    // caps held by the engine.
    clearAppliedOffers();
    CartModel result = cart;
    result.feeOrDiscount = std::move(entries);
    result.appliedOffers.reset();
    result.couponCodes.clear();
    return result;
}

} // namespace pos
