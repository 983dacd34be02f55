/*
 * Reads a fee or discount from JSON and writes it back, with one template behind both readers. The
 * reader is strict about the two kinds, which decide what the amount means, and forgiving about
 * the amount itself.
 */
#include "model/fee_or_discount.h"

#include "model/json_read.h"

namespace pos {

namespace {

template<read::JsonSource V>
FeeOrDiscountModel readFeeOrDiscount(const V &json)
{
    read::requireObject(json, "FeeOrDiscountModel");
    FeeOrDiscountModel f;
    f.reason = read::optional<QString>(json, "reason");
    // No fallback kind is passed, and the result overwrites the class default, which therefore
    // serves only records built in code.
    f.discountType = read::enumByName<DiscountFeeType>(json, "discountType", std::nullopt, Qt::CaseInsensitive);
    // Lenient: an unusable amount does not fail the record.
    f.amount = read::lenient(json, "amount");
    f.returned = read::orDefault<bool>(json, "returned", false);
    f.rewardDiscount = read::orDefault<bool>(json, "rewardDiscount", false);
    f.rewardPoints = read::orDefault<Number>(json, "rewardPoints", Number());
    f.original = read::orDefault<bool>(json, "original", false);
    f.amountType = read::enumByName<DiscountFeeAmountType>(json, "amountType", std::nullopt, Qt::CaseInsensitive);
    return f;
}

} // namespace

FeeOrDiscountModel FeeOrDiscountModel::fromJson(const Json &json)
{
    return readFeeOrDiscount(json);
}

FeeOrDiscountModel FeeOrDiscountModel::fromElement(const JsonElement &json)
{
    return readFeeOrDiscount(json);
}

Json FeeOrDiscountModel::toJson() const
{
    Json json = Json::object();
    write::always(json, "reason", reason);
    write::always(json, "discountType", discountType);
    write::always(json, "amount", amount);
    write::always(json, "returned", returned);
    write::always(json, "rewardDiscount", rewardDiscount);
    write::always(json, "rewardPoints", rewardPoints);
    write::always(json, "original", original);
    // No letter case is applied to the kinds here; the reader accepts any.
    write::always(json, "amountType", amountType);
    return json;
}

} // namespace pos
