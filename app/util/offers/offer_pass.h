#pragma once

// What the automatic-offer pass reads of each offer of the store on every commit: the engine's evaluation and
// allocation without a copy of the offer, the allocation by line position.

#include "util/offers/offer_engine.h"

#include <QString>

#include <optional>
#include <utility>
#include <vector>

namespace pos {

struct OfferOutcome
{
    bool ok = false;
    double amount = 0;              // 0 when refused
    std::optional<QString> message; // none when ok
};

// Per line its position in the reading's lines() and its share, in the order the lines first received a share. One
// entry a position: when two lines have one id, allocatePerItem() gives them one entry and these shares differ.
using LineShares = std::vector<std::pair<int, double>>;

// What engine.evaluate(cart, offer, activeCustomer) finds.
OfferOutcome offerOutcome(const OfferEngine &engine, const OfferCart &cart, const OfferModel &offer,
                          const CustomerModel *activeCustomer);
// engine.allocatePerItem(cart, offer) by position.
LineShares offerShares(const OfferEngine &engine, const OfferCart &cart, const OfferModel &offer);

} // namespace pos
