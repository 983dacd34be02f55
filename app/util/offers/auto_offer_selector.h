#pragma once

#include "util/offers/offer_engine.h"

#include <QList>

#include <cstddef>
#include <vector>

namespace pos {

// Which of the automatic offers that apply go on the cart: the best exclusive offer alone when it saves at least as
// much as all stackable offers together, else every stackable one (in list order); none when nothing saves.
QList<OfferEvaluation> selectAutoOffers(const QList<OfferEvaluation> &evaluations);

// An offer that applies and what it saves, as the offer pass weighs it without copying the offer.
struct AutoOfferCandidate
{
    const OfferModel *offer;
    double amount;
};
// The same choice over candidates: the positions of the chosen ones, in order.
std::vector<std::size_t> selectAutoOffers(const std::vector<AutoOfferCandidate> &candidates);

} // namespace pos
