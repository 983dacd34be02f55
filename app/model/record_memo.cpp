/*
 * Compares two JSON trees recursively and strictly, stopping at the first difference.
 */
#include "model/record_memo.h"

#include <bit>
#include <cstdint>

namespace pos::read {

bool sameJson(const Json &a, const Json &b)
{
    if (a.type() != b.type())
        return false;
    switch (a.type()) {
    case Json::value_t::object: {
        if (a.size() != b.size())
            return false;
        // The equal sizes checked above keep y from running past its end. Keys are compared
        // pairwise, so their order counts.
        for (auto x = a.begin(), y = b.begin(); x != a.end(); ++x, ++y) {
            if (x.key() != y.key() || !sameJson(*x, *y))
                return false;
        }
        return true;
    }
    case Json::value_t::array: {
        if (a.size() != b.size())
            return false;
        for (std::size_t i = 0; i < a.size(); ++i) {
            if (!sameJson(a[i], b[i]))
                return false;
        }
        return true;
    }
    case Json::value_t::number_float: {
        // Bit for bit: 0.0 and -0.0 differ.
        const double x = a.get<double>();
        const double y = b.get<double>();
        // Comparing bits also lets a NaN match an identical NaN, which == on doubles would not.
        return std::bit_cast<std::uint64_t>(x) == std::bit_cast<std::uint64_t>(y);
    }
    default:
        return a == b;
    }
}

} // namespace pos::read
