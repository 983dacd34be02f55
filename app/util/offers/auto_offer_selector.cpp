#include "util/offers/auto_offer_selector.h"

namespace pos {

namespace {

// Stacks with other offers: combinable and not one that stops other discounts.
bool isStackable(const OfferModel &offer)
{
    return offer.combinable == true && offer.stopsOtherDiscounts != true;
}

std::optional<double> rankOf(const OfferModel &offer)
{
    if (offer.redemption && offer.redemption->autoApplyRank)
        return offer.redemption->autoApplyRank->toDouble();
    return std::nullopt;
}

} // namespace

QList<OfferEvaluation> selectAutoOffers(const QList<OfferEvaluation> &evaluations)
{
    const OfferEvaluation *bestExclusive = nullptr;
    QList<const OfferEvaluation *> stackable;
    double stackableSum = 0;
    for (const OfferEvaluation &evaluation : evaluations) {
        if (!(evaluation.amount() > 0))
            continue;
        if (isStackable(evaluation.offer())) {
            stackable.append(&evaluation);
            stackableSum += evaluation.amount();
            continue;
        }
        if (bestExclusive == nullptr || evaluation.amount() > bestExclusive->amount()) {
            bestExclusive = &evaluation;
        } else if (evaluation.amount() == bestExclusive->amount()) {
            // Equal savings: the lower rank wins, but only when both offers are ranked.
            const std::optional<double> rank = rankOf(evaluation.offer());
            const std::optional<double> bestRank = rankOf(bestExclusive->offer());
            if (rank && bestRank && *rank < *bestRank)
                bestExclusive = &evaluation;
        }
    }

    QList<OfferEvaluation> chosen;
    if (bestExclusive != nullptr && bestExclusive->amount() >= stackableSum) {
        chosen.append(*bestExclusive);
    } else if (stackableSum > 0) {
        for (const OfferEvaluation *evaluation : stackable)
            chosen.append(*evaluation);
    }
    return chosen;
}

} // namespace pos
