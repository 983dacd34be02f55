#pragma once

// A till count: how many coins or notes of each denomination were counted. The till dialog builds one whenever a
// till is set up, opened, closed or unlinked, or cash moves between the till and the safe; the till calls send it
// as the starting count (set-up, opening, cash movements) or the closing count (closing, unlinking). The two
// records are the same count under two names.

#include "model/json_fwd.h"

namespace pos {

class StartingBalanceInfoModel
{
public:
    // The first twelve follow the Currency denominations; the notes from 100 up have no denomination there.
    double onePenny = 0;
    double twoPence = 0;
    double fivePence = 0;
    double tenPence = 0;
    double twentyPence = 0;
    double fiftyPence = 0;
    double one = 0;
    double two = 0;
    double five = 0;
    double ten = 0;
    double twenty = 0;
    double fifty = 0;
    double oneHundred = 0;
    double twoHundred = 0;
    double fiveHundred = 0;
    double oneThousand = 0;
    double twoThousand = 0;

    // Never fails: a missing or malformed count is 0. The coins are read under "0.01" ... "0.50", or, where that
    // key is missing, under "1p" ... "50p" as toJson writes them.
    static StartingBalanceInfoModel fromJson(const Json &json);
    // All 17 counts as reals, the coins under "1p" ... "50p".
    Json toJson() const;

    bool operator==(const StartingBalanceInfoModel &) const = default;
};

class ClosingBalanceInfoModel
{
public:
    double onePenny = 0;
    double twoPence = 0;
    double fivePence = 0;
    double tenPence = 0;
    double twentyPence = 0;
    double fiftyPence = 0;
    double one = 0;
    double two = 0;
    double five = 0;
    double ten = 0;
    double twenty = 0;
    double fifty = 0;
    double oneHundred = 0;
    double twoHundred = 0;
    double fiveHundred = 0;
    double oneThousand = 0;
    double twoThousand = 0;

    // As StartingBalanceInfoModel::fromJson.
    static ClosingBalanceInfoModel fromJson(const Json &json);
    Json toJson() const;

    bool operator==(const ClosingBalanceInfoModel &) const = default;
};

} // namespace pos
