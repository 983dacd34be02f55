/*
 * Reads and writes a till count through one table of JSON keys and one list of member pointers,
 * paired by index. The starting and closing records are separate types with equally named fields,
 * so both go through the same two templates. Reading accepts two spellings of a coin's key, while
 * writing uses just one.
 */
#include "model/till_balance_info.h"

#include "model/json_read.h"

#include <array>

namespace pos {

namespace {

struct CountKey
{
    const char *readKey;
    // The form this application writes; read where readKey is missing, so a written count reads back.
    const char *writeKey;
};

// The order must match countFields, as only the index ties a key to its field: index 3 is "0.10"
// or "10p" here and tenPence there. From "1" up, both spellings are the same.
constexpr std::array<CountKey, 17> kCountKeys = {{
    {"0.01", "1p"},
    {"0.02", "2p"},
    {"0.05", "5p"},
    {"0.10", "10p"},
    {"0.20", "20p"},
    {"0.50", "50p"},
    {"1", "1"},
    {"2", "2"},
    {"5", "5"},
    {"10", "10"},
    {"20", "20"},
    {"50", "50"},
    {"100", "100"},
    {"200", "200"},
    {"500", "500"},
    {"1000", "1000"},
    {"2000", "2000"},
}};

// The count fields in key order; both records have the same fields.
template<typename Count>
std::array<double Count::*, 17> countFields()
{
    // An entry left out here would still compile, and the last member pointer would then be null.
    // A new denomination therefore needs its line here, its line in kCountKeys and both array
    // sizes raised together.
    return {&Count::onePenny,    &Count::twoPence,   &Count::fivePence,  &Count::tenPence,   &Count::twentyPence,
            &Count::fiftyPence,  &Count::one,        &Count::two,        &Count::five,       &Count::ten,
            &Count::twenty,      &Count::fifty,      &Count::oneHundred, &Count::twoHundred, &Count::fiveHundred,
            &Count::oneThousand, &Count::twoThousand};
}

template<typename Count>
Count readCount(const Json &json)
{
    Count count;
    const auto fields = countFields<Count>();
    for (std::size_t i = 0; i < kCountKeys.size(); ++i) {
        const CountKey &key = kCountKeys[i];
        // The read key wins when both are present. With only "10p": 3 in the JSON, "0.10" is
        // missing, so tenPence is read from "10p" as 3. With neither, the read key is looked up
        // and the count comes out as 0.
        const bool useWriteKey = read::isMissing(json, key.readKey) && !read::isMissing(json, key.writeKey);
        count.*fields[i] = read::lenient(json, useWriteKey ? key.writeKey : key.readKey);
    }
    return count;
}

template<typename Count>
Json writeCount(const Count &count)
{
    Json json = Json::object();
    const auto fields = countFields<Count>();
    // Zero counts are written too, so the result has the same keys for every count.
    for (std::size_t i = 0; i < kCountKeys.size(); ++i)
        write::always(json, kCountKeys[i].writeKey, count.*fields[i]);
    return json;
}

} // namespace

StartingBalanceInfoModel StartingBalanceInfoModel::fromJson(const Json &json)
{
    return readCount<StartingBalanceInfoModel>(json);
}

Json StartingBalanceInfoModel::toJson() const
{
    return writeCount(*this);
}

ClosingBalanceInfoModel ClosingBalanceInfoModel::fromJson(const Json &json)
{
    return readCount<ClosingBalanceInfoModel>(json);
}

Json ClosingBalanceInfoModel::toJson() const
{
    return writeCount(*this);
}

} // namespace pos
