/*
 * Chooses the automatic offers in one pass that sums the stackable savings and keeps the best
 * exclusive offer, then compares the two. The list overload reduces evaluations to candidates,
 * lets the other overload choose, and maps the positions back.
 */
#include "util/offers/auto_offer_selector.h"

namespace pos {

namespace {

// Stacks with other offers: combinable and not one that stops other discounts.
bool isStackable(const OfferModel &offer)
{
    return offer.combinable == true && offer.stopsOtherDiscounts != true;
}

// No rank is kept apart from rank 0, since an unranked offer cannot win a tie.
std::optional<double> rankOf(const OfferModel &offer)
{
    if (offer.redemption && offer.redemption->autoApplyRank)
        return offer.redemption->autoApplyRank->toDouble();
    return std::nullopt;
}

} // namespace

std::vector<std::size_t> selectAutoOffers(const std::vector<AutoOfferCandidate> &candidates)
{
    const AutoOfferCandidate *bestExclusive = nullptr;
    std::size_t bestAt = 0;
    std::vector<std::size_t> stackable;
    double stackableSum = 0;
    for (std::size_t i = 0; i < candidates.size(); ++i) {
        const AutoOfferCandidate &candidate = candidates[i];
        // Written so that a NaN amount is skipped too.
        if (!(candidate.amount > 0))
            continue;
        if (isStackable(*candidate.offer)) {
            stackable.push_back(i);
            stackableSum += candidate.amount;
            continue;
        }
        if (bestExclusive == nullptr || candidate.amount > bestExclusive->amount) {
            bestExclusive = &candidate;
            bestAt = i;
        } else if (candidate.amount == bestExclusive->amount) {
            // Equal savings: the lower rank wins, but only when both offers are ranked.
            const std::optional<double> rank = rankOf(*candidate.offer);
            const std::optional<double> bestRank = rankOf(*bestExclusive->offer);
            // Equal ranks, or a missing one, leave the earlier offer in place.
            if (rank && bestRank && *rank < *bestRank) {
                bestExclusive = &candidate;
                bestAt = i;
            }
        }
    }

    // A tie goes to the exclusive offer: 5 against stackable savings of 2 and 3 gives the
    // exclusive one alone.
    if (bestExclusive != nullptr && bestExclusive->amount >= stackableSum)
        return {bestAt};
    if (stackableSum > 0)
        return stackable;
    return {};
}

QList<OfferEvaluation> selectAutoOffers(const QList<OfferEvaluation> &evaluations)
{
    std::vector<AutoOfferCandidate> candidates;
    candidates.reserve(std::size_t(evaluations.size()));
    // One candidate per evaluation in the same order, so a position means the same in both lists;
    // the pointers lead into `evaluations`, which outlives them here.
    for (const OfferEvaluation &evaluation : evaluations)
        candidates.push_back({&evaluation.offer(), evaluation.amount()});
    QList<OfferEvaluation> chosen;
    for (const std::size_t i : selectAutoOffers(candidates))
        chosen.append(evaluations[qsizetype(i)]);
    return chosen;
}

} // namespace pos
