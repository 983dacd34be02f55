/*
 * Checks which of a list of evaluated offers are applied by themselves: either the single
 * exclusive offer that saves most, or the stackable ones together, whichever side saves more. Each
 * row is a short list of candidates, which evaluation() turns into applied or refused evaluations
 * for selectAutoOffers, and the test compares the chosen ids including their order.
 */
#include "offer_fixture.h"

#include "util/offers/auto_offer_selector.h"

#include <gtest/gtest.h>

namespace pos::test {
namespace {

// The fields left out of a row stay absent, which differs from false: an absent combinable has a
// case of its own.
struct Candidate
{
    const char *id;
    double amount;
    std::optional<bool> combinable;
    std::optional<bool> stopsOtherDiscounts = std::nullopt;
    std::optional<double> rank = std::nullopt;
};

OfferEvaluation evaluation(const Candidate &candidate)
{
    OfferModel o = offer(QString::fromLatin1(candidate.id), OfferType::fixed_amount, candidate.amount);
    o.combinable = candidate.combinable;
    o.stopsOtherDiscounts = candidate.stopsOtherDiscounts;
    // The redemption is dereferenced unchecked, so the fixture's offer has to come with one. A
    // candidate without a rank leaves it as the fixture made it.
    if (candidate.rank)
        o.redemption->autoApplyRank = *candidate.rank;
    // An amount of 0 stands for a refused offer, so the selector meets refused evaluations among
    // the applied ones.
    return candidate.amount > 0 ? OfferEvaluation::applies(o, candidate.amount)
                                : OfferEvaluation::refused(o, QStringLiteral("No savings for current cart"));
}

TEST(SelectAutoOffersTest, ExclusiveAgainstStackable)
{
    const std::optional<bool> exclusive = false;
    const std::optional<bool> stackable = true;
    struct Case
    {
        const char *name;
        QList<Candidate> candidates;
        QStringList chosen;
    };
    // Stackables are summed before the comparison: 6 + 4 ties with an exclusive 10 and loses, but
    // beats an exclusive 9. Ranks settle a tie between exclusives only when both have one,
    // otherwise list order does.
    const QList<Case> cases = {
        {"nothing saves", {{"a", 0, stackable}, {"b", 0, exclusive}}, {}},
        {"no candidates", {}, {}},
        {"exclusive 10 against stackable 6 and 4: a tie goes to the exclusive one",
         {{"s1", 6, stackable}, {"x", 10, exclusive}, {"s2", 4, stackable}},
         {QStringLiteral("x")}},
        {"stackables that save more win, in list order",
         {{"s1", 6, stackable}, {"x", 9, exclusive}, {"s2", 4, stackable}},
         {QStringLiteral("s1"), QStringLiteral("s2")}},
        {"absent combinable is exclusive", {{"s1", 3, stackable}, {"x", 4, std::nullopt}}, {QStringLiteral("x")}},
        {"stopping other discounts makes a combinable offer exclusive",
         {{"s1", 3, stackable}, {"stop", 4, stackable, true}},
         {QStringLiteral("stop")}},
        {"the greater exclusive wins",
         {{"x1", 5, exclusive}, {"x2", 8, exclusive}, {"x3", 7, exclusive}},
         {QStringLiteral("x2")}},
        {"equal amounts: the lower rank",
         {{"r2", 10, exclusive, std::nullopt, 2}, {"r1", 10, exclusive, std::nullopt, 1}},
         {QStringLiteral("r1")}},
        {"equal amounts, equal ranks: the earlier",
         {{"first", 10, exclusive, std::nullopt, 1}, {"second", 10, exclusive, std::nullopt, 1}},
         {QStringLiteral("first")}},
        {"equal amounts, one rank absent: the earlier",
         {{"unranked", 10, exclusive}, {"ranked", 10, exclusive, std::nullopt, 1}},
         {QStringLiteral("unranked")}},
        {"equal amounts, the later unranked: the earlier",
         {{"ranked", 10, exclusive, std::nullopt, 5}, {"unranked", 10, exclusive}},
         {QStringLiteral("ranked")}},
        {"refused offers do not count", {{"x", 0, exclusive}, {"s", 1, stackable}}, {QStringLiteral("s")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QList<OfferEvaluation> evaluations;
        for (const Candidate &candidate : c.candidates)
            evaluations.append(evaluation(candidate));
        QStringList chosen;
        for (const OfferEvaluation &e : selectAutoOffers(evaluations)) {
            // A missing id shows as an empty string in the comparison instead of throwing.
            chosen.append(e.offer().id.value_or(QString()));
            EXPECT_GT(e.amount(), 0);
        }
        EXPECT_EQ(chosen, c.chosen);
    }
}

} // namespace
} // namespace pos::test
