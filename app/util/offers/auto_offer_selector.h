#pragma once

#include "util/offers/offer_engine.h"

#include <QList>

namespace pos {

// Which of the automatic offers that apply go on the cart: the best exclusive offer alone when it saves at least as
// much as all stackable offers together, else every stackable one (in list order); none when nothing saves.
QList<OfferEvaluation> selectAutoOffers(const QList<OfferEvaluation> &evaluations);

} // namespace pos
