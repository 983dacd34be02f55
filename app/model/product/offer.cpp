/*
 * Reads offers, their buy-and-reward rules and their coupon codes from JSON, and writes them back.
 * The helpers at the top handle what the plain field readers do not: strict enum names, lists
 * taken as text, and dates given as epoch milliseconds or ISO 8601 text. Each record reads its
 * nested records through their own fromJson, and a failure travels up as a RecordReadError.
 * Reading a single offer lets that error through, while listFromJson catches it per element and
 * goes on with the rest. Coupon dates keep microseconds beside the QDateTime and remember whether
 * they are UTC or local.
 */
#include "model/product/offer.h"

#include "model/json_read.h"

#include <QLoggingCategory>
#include <QRegularExpression>

#include <cmath>
#include <limits>

namespace pos {

namespace {

// Carries the debug messages of listFromJson about offers it leaves out.
Q_LOGGING_CATEGORY(lcOffer, "pos.model.offer")

// The furthest a moment may lie from 1970, either way: 100,000,000 days.
constexpr qint64 maxMomentMs = 100'000'000LL * 24 * 60 * 60 * 1000;

// The value of `enumValues<E>()` whose name is exactly the text; the read fails otherwise.
template<PosEnum E>
E _enumDecode(const QString &source, std::string_view key)
{
    // The comparison is case-sensitive and nothing is trimmed, so a name that differs in a capital
    // or a blank is unknown.
    for (const E value : enumValues<E>()) {
        if (enumName(value) == source)
            return value;
    }
    // read::fail throws and does not come back, which is why no return follows it.
    read::fail(key, QStringLiteral("Unknown enum value: ") + source);
}

// The value under `key` in its text form, "null" when absent or null, decoded strictly.
template<PosEnum E>
E decodedTextOf(const Json &json, std::string_view key)
{
    // An absent value reaches the decoder as the text "null", so it is rejected under its key
    // unless the enum has a value of that very name.
    return _enumDecode<E>(read::optionalTextForm(json, key).value_or(QStringLiteral("null")), key);
}

// An optional list whose elements are each taken in their text form (a number as "12").
std::optional<QStringList> textList(const Json &json, std::string_view key)
{
    // Absent stays distinct from empty: no list gives nullopt, which the writers leave out, while
    // an empty list gives a list without texts.
    const std::optional<QList<JsonValue>> values = read::optional<QList<JsonValue>>(json, key);
    if (!values)
        return std::nullopt;
    QStringList texts;
    texts.reserve(values->size());
    for (const JsonValue &value : *values)
        texts.append(read::textForm(value.get()));
    return texts;
}

// Guards read::recordList for keys that may be missing. The result then tells "not sent" apart
// from "sent, but empty".
template<typename R>
std::optional<QList<R>> optionalRecords(const Json &json, std::string_view key)
{
    if (read::isMissing(json, key))
        return std::nullopt;
    return read::recordList<R>(json, key);
}

// A required number cut toward zero to whole milliseconds.
qint64 truncatedMs(const Json &json, std::string_view key)
{
    const Number number = read::required<Number>(json, key);
    // Integers skip the detour through double, which cannot hold every whole number above 2^53
    // exactly.
    if (number.isInteger())
        return number.toInteger();
    // Cutting goes toward zero on both sides: 1500.9 becomes 1500 and -1.5 becomes -1.
    const double whole = std::trunc(number.toDouble());
    // The bounds lie just inside the range of qint64 (about 9.22e18), because converting a double
    // outside it is undefined. The test is written as a negation so that NaN, which fails each
    // comparison, is refused as well.
    if (!(whole >= -9.2e18 && whole <= 9.2e18))
        read::fail(key, QStringLiteral("%1 is out of range").arg(number.toString()));
    return qint64(whole);
}

// Pads on the left with zeros and never cuts: 7 at width 2 gives "07", and 123 at width 2 stays
// "123". Callers pass values without a sign, so no minus ends up behind the zeros.
QString paddedNumber(qint64 number, int width)
{
    return QStringLiteral("%1").arg(number, width, 10, QLatin1Char('0'));
}

// Years as ISO 8601 counts them (1 BC is year 0); Qt has no year 0.
int isoYear(const QDate &date)
{
    return date.year() < 0 ? date.year() + 1 : date.year();
}

// The inverse of isoYear, for years that come from text: 0 becomes -1 and -4 becomes -5, while
// 2024 stays as it is.
int qtYear(int isoYear)
{
    return isoYear <= 0 ? isoYear - 1 : isoYear;
}

// Years of up to four digits get four, larger ones get six and a sign that is always shown: 2024
// gives "2024", -44 gives "-0044" and 12024 gives "+012024". All these forms fit the year part of
// the pattern in parseIso8601.
QString yearText(int year)
{
    // The sign is taken off before padding and put back in front. Widening to qint64 first keeps
    // std::abs defined for the lowest int.
    const qint64 magnitude = std::abs(qint64(year));
    if (year >= -9999 && year <= 9999)
        return (year < 0 ? QStringLiteral("-") : QString()) + paddedNumber(magnitude, 4);
    return (year < 0 ? QStringLiteral("-") : QStringLiteral("+")) + paddedNumber(magnitude, 6);
}

// A date alone, or a date and a time of day after "T" or a blank, with an optional fraction of a second and an
// optional "Z" or numeric offset. Without a zone the moment is local time.
std::optional<CouponDateTime> parseIso8601(const QString &text)
{
    // Groups 1 to 3 are the date, 4 to 6 the time, 7 the fraction, 8 the whole zone, 9 the
    // offset's sign, 10 and 11 its hours and minutes. The code below relies on these numbers.
    // Separators are optional, so "20240305" matches too: the year first takes six digits, then
    // gives back two until month and day fit. The object is static so that the expression is not
    // built anew on each call.
    static const QRegularExpression pattern(
        QStringLiteral("^([+-]?[0-9]{4,6})-?([0-9]{2})-?([0-9]{2})"
                       "(?:[ T]([0-9]{2})(?::?([0-9]{2})(?::?([0-9]{2})(?:[.,]([0-9]+))?)?)?"
                       "( ?[zZ]| ?([-+])([0-9]{2})(?::?([0-9]{2}))?)?)?$"));
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    // A group that took no part in the match is captured as empty text and counts as 0, so
    // "2024-03-05T14" means 14:00:00.
    const auto field = [&](int n) { return match.captured(n).isEmpty() ? 0 : match.captured(n).toInt(); };

    const QDate date(qtYear(field(1)), field(2), field(3));
    const int hour = field(4);
    const int minute = field(5);
    const int second = field(6);
    // The pattern checks digits only, so the ranges are checked here: 30 February, hour 24 and
    // second 60 are all refused.
    if (!date.isValid() || hour > 23 || minute > 59 || second > 59)
        return std::nullopt;
    // Six digits of fraction at most are kept: milliseconds and microseconds; further digits are dropped.
    const QString fraction = (match.captured(7) + QStringLiteral("000000")).left(6);
    // Padding with zeros first makes short fractions come out right: ".5" becomes "500000", so 500
    // ms and 0 µs, and ".1234567" gives 123 ms and 456 µs.
    const int millisecond = fraction.left(3).toInt();
    const int microsecond = fraction.mid(3).toInt();
    const QTime time(hour, minute, second, millisecond);

    CouponDateTime moment;
    moment.microsecond = microsecond;
    // Group 8 holds a "Z" as well as an offset, so empty means that the text names no zone at all.
    if (match.captured(8).isEmpty()) {
        moment.dateTime = QDateTime(date, time, Qt::LocalTime);
    } else {
        // The clock reading is taken as UTC first, which is already right for "Z". A numeric
        // offset is then corrected below.
        moment.dateTime = QDateTime(date, time, Qt::UTC);
        if (!match.captured(9).isEmpty()) {
            const int offsetHours = field(10);
            const int offsetMinutes = field(11);
            if (offsetHours > 23 || offsetMinutes > 59)
                return std::nullopt;
            const int sign = match.captured(9) == QLatin1String("-") ? -1 : 1;
            // A zone ahead of UTC reaches the same clock reading earlier, hence the reversed sign:
            // 12:00+02:00 becomes 10:00 UTC, and 12:00-05:30 becomes 17:30 UTC. The offset itself
            // is not kept.
            moment.dateTime = moment.dateTime.addSecs(-sign * (offsetHours * 3600 + offsetMinutes * 60));
        }
    }
    // Checked last, because the offset may still move the moment across the limit. The check is
    // needed since the six-digit years the pattern accepts reach well beyond the allowed 8.64e15
    // ms.
    if (!moment.dateTime.isValid() || std::abs(moment.dateTime.toMSecsSinceEpoch()) > maxMomentMs)
        return std::nullopt;
    return moment;
}

// Tells _parseDate what to do with a text that parseIso8601 rejects: treat it as no date, or fail
// the whole record.
enum class UnparsableText { readsAsAbsent, fails };

// A coupon date: an integer is epoch ms in UTC, a text an ISO 8601 moment; absent, null and other values are none.
std::optional<CouponDateTime> _parseDate(const Json &json, std::string_view key, UnparsableText unparsable)
{
    const Json *value = read::find(json, key);
    if (value == nullptr || value->is_null())
        return std::nullopt;
    if (value->is_number_integer() || value->is_number_unsigned()) {
        const qint64 ms = read::as<qint64>(*value, key);
        // Integers get the same limit as parsed texts. It is compared on both sides instead of
        // through std::abs, which is undefined for the lowest qint64.
        if (ms > maxMomentMs || ms < -maxMomentMs)
            read::fail(key, QStringLiteral("%1 is out of range").arg(ms));
        return CouponDateTime::utcFromMSecs(ms);
    }
    if (value->is_string()) {
        const QString text = read::as<QString>(*value, key);
        std::optional<CouponDateTime> moment = parseIso8601(text);
        // With readsAsAbsent the empty result simply passes through, so the caller cannot tell a
        // rejected text from a missing one.
        if (!moment && unparsable == UnparsableText::fails)
            read::fail(key, QStringLiteral("\"%1\" is not a date").arg(text));
        return moment;
    }
    return std::nullopt;
}

// Keeps an absent date absent, so that write::omittedWhenNull drops the key instead of writing an
// empty text.
std::optional<QString> isoText(const std::optional<CouponDateTime> &moment)
{
    if (!moment)
        return std::nullopt;
    return moment->toIso8601();
}

} // namespace

// Sets the date and time alone, since a whole number of milliseconds has no microseconds to add.
CouponDateTime CouponDateTime::utcFromMSecs(qint64 msecsSinceEpoch)
{
    CouponDateTime moment;
    moment.dateTime = QDateTime::fromMSecsSinceEpoch(msecsSinceEpoch, Qt::UTC);
    return moment;
}

// Looks at how the moment is held, not at its offset: local time on a machine whose zone equals
// UTC is still not UTC here. This decides whether the written text ends in "Z".
bool CouponDateTime::isUtc() const
{
    return dateTime.timeSpec() == Qt::UTC;
}

QString CouponDateTime::toIso8601() const
{
    // A moment that is not held in UTC is shown in local time, the only other form written here.
    const QDateTime shown = isUtc() ? dateTime.toUTC() : dateTime.toLocalTime();
    const QDate date = shown.date();
    const QTime time = shown.time();
    // Gives "2024-03-05T09:07:00.000", for example. Milliseconds are written even when zero, and
    // the year goes through isoYear because Qt's count has no year 0.
    QString text = yearText(isoYear(date)) + QLatin1Char('-') + paddedNumber(date.month(), 2) + QLatin1Char('-') +
                   paddedNumber(date.day(), 2) + QLatin1Char('T') + paddedNumber(time.hour(), 2) + QLatin1Char(':') +
                   paddedNumber(time.minute(), 2) + QLatin1Char(':') + paddedNumber(time.second(), 2) +
                   QLatin1Char('.') + paddedNumber(time.msec(), 3);
    // The three digits follow the milliseconds directly, so 120 ms and 5 µs read ".120005".
    // parseIso8601 splits the fraction at the same place.
    if (microsecond != 0)
        text += paddedNumber(microsecond, 3);
    // Local time gets no suffix, and parseIso8601 reads such text as local again. The text
    // therefore depends on the time zone of the machine that reads it.
    if (isUtc())
        text += QLatin1Char('Z');
    return text;
}

bool CouponDateTime::operator==(const CouponDateTime &other) const
{
    // QDateTime compares moments regardless of how they are held, so the time spec is compared
    // separately: the same instant in UTC and in local time is unequal here, as its written text
    // differs too. Microseconds are compared on their own because they live outside the QDateTime.
    return dateTime == other.dateTime && dateTime.timeSpec() == other.dateTime.timeSpec() &&
           microsecond == other.microsecond;
}

OfferCustomerEligibilityModel OfferCustomerEligibilityModel::fromJson(const Json &json)
{
    read::requireObject(json, "OfferCustomerEligibilityModel");
    OfferCustomerEligibilityModel e;
    // Without a type the record keeps its default, but a type that is present must be a known
    // name.
    if (const std::optional<QString> type = read::optionalTextForm(json, "type"))
        e.type = _enumDecode<CustomerEligibilityType>(*type, "type");
    e.segmentTags = textList(json, "segmentTags");
    e.customerIds = textList(json, "customerIds");
    e.firstTimeCustomerOnly = read::trueOnly(json, "firstTimeCustomerOnly");
    return e;
}

Json OfferCustomerEligibilityModel::toJson() const
{
    Json json = Json::object();
    write::always(json, "type", type);
    // Absent lists leave no key behind, while the type and the flag are written in any case.
    write::omittedWhenNull(json, "segmentTags", segmentTags);
    write::omittedWhenNull(json, "customerIds", customerIds);
    write::always(json, "firstTimeCustomerOnly", firstTimeCustomerOnly);
    return json;
}

OfferRedemptionModel OfferRedemptionModel::fromJson(const Json &json)
{
    read::requireObject(json, "OfferRedemptionModel");
    OfferRedemptionModel r;
    // No modes at all reads as an empty list, not as an error.
    const QList<JsonValue> modes = read::orDefault<QList<JsonValue>>(json, "modes", {});
    // Goes by index so that a failure can name its position: an unknown second mode is reported
    // under "modes[1]".
    for (qsizetype i = 0; i < modes.size(); ++i) {
        r.modes.append(_enumDecode<RedemptionMode>(read::textForm(modes[i].get()),
                                                   QStringLiteral("modes[%1]").arg(i).toStdString()));
    }
    r.autoApplyRank = read::optional<Number>(json, "autoApplyRank");
    return r;
}

Json OfferRedemptionModel::toJson() const
{
    Json json = Json::object();
    write::always(json, "modes", modes);
    // Unlike optional fields that are omitted, the rank keeps its key in the output when it is
    // unset.
    write::always(json, "autoApplyRank", autoApplyRank);
    return json;
}

OfferTargetModel OfferTargetModel::fromJson(const Json &json)
{
    read::requireObject(json, "OfferTargetModel");
    OfferTargetModel t;
    // Unlike the eligibility type, the scope has no default to fall back on: a missing one goes
    // through the strict decoder as "null".
    t.scope = decodedTextOf<TargetScope>(json, "scope");
    t.productIds = textList(json, "productIds");
    t.categoryIds = textList(json, "categoryIds");
    return t;
}

Json OfferTargetModel::toJson() const
{
    Json json = Json::object();
    write::always(json, "scope", scope);
    write::omittedWhenNull(json, "productIds", productIds);
    write::omittedWhenNull(json, "categoryIds", categoryIds);
    return json;
}

PointsConfigModel PointsConfigModel::fromJson(const Json &json)
{
    read::requireObject(json, "PointsConfigModel");
    PointsConfigModel p;
    p.redeemEnabled = read::trueOnly(json, "redeemEnabled");
    // The numeric settings stay optional so that "not set" is not mistaken for zero.
    p.pointsPerCurrencyUnit = read::optional<Number>(json, "pointsPerCurrencyUnit");
    p.minPointsToRedeem = read::optional<Number>(json, "minPointsToRedeem");
    p.maxPointsPerOrder = read::optional<Number>(json, "maxPointsPerOrder");
    p.earnRatePerCurrency = read::optional<Number>(json, "earnRatePerCurrency");
    return p;
}

// Writes each key even when its setting is empty, in contrast to the target record, which omits
// its absent lists.
Json PointsConfigModel::toJson() const
{
    Json json = Json::object();
    write::always(json, "redeemEnabled", redeemEnabled);
    write::always(json, "pointsPerCurrencyUnit", pointsPerCurrencyUnit);
    write::always(json, "minPointsToRedeem", minPointsToRedeem);
    write::always(json, "maxPointsPerOrder", maxPointsPerOrder);
    write::always(json, "earnRatePerCurrency", earnRatePerCurrency);
    return json;
}

BxgyBuyItemModel BxgyBuyItemModel::fromJson(const Json &json)
{
    read::requireObject(json, "BxgyBuyItemModel");
    BxgyBuyItemModel b;
    // An item may name a product, a category, both or neither as far as reading goes; the quantity
    // is what must be there.
    b.productId = read::optionalTextForm(json, "productId");
    b.categoryId = read::optionalTextForm(json, "categoryId");
    b.quantity = read::required<Number>(json, "quantity");
    b.conditions = textList(json, "conditions");
    return b;
}

Json BxgyBuyItemModel::toJson() const
{
    Json json = Json::object();
    write::omittedWhenNull(json, "productId", productId);
    write::omittedWhenNull(json, "categoryId", categoryId);
    write::always(json, "quantity", quantity);
    write::omittedWhenNull(json, "conditions", conditions);
    return json;
}

// Reads like a buy item, with the discount added. Its type and value are both needed, as the value
// means nothing without knowing how to apply it.
BxgyRewardItemModel BxgyRewardItemModel::fromJson(const Json &json)
{
    read::requireObject(json, "BxgyRewardItemModel");
    BxgyRewardItemModel r;
    r.productId = read::optionalTextForm(json, "productId");
    r.categoryId = read::optionalTextForm(json, "categoryId");
    r.quantity = read::required<Number>(json, "quantity");
    r.discountType = decodedTextOf<BxgyRewardDiscountType>(json, "discountType");
    r.discountValue = read::required<Number>(json, "discountValue");
    r.conditions = textList(json, "conditions");
    return r;
}

Json BxgyRewardItemModel::toJson() const
{
    Json json = Json::object();
    write::omittedWhenNull(json, "productId", productId);
    write::omittedWhenNull(json, "categoryId", categoryId);
    write::always(json, "quantity", quantity);
    write::always(json, "discountType", discountType);
    write::always(json, "discountValue", discountValue);
    write::omittedWhenNull(json, "conditions", conditions);
    return json;
}

BxgyBundleModel BxgyBundleModel::fromJson(const Json &json)
{
    read::requireObject(json, "BxgyBundleModel");
    BxgyBundleModel b;
    // These lists go straight to recordList, without the missing-key guard that optionalRecords
    // gives the lists of an offer.
    b.buy = read::recordList<BxgyBuyItemModel>(json, "buy");
    b.rewards = read::recordList<BxgyRewardItemModel>(json, "rewards");
    return b;
}

Json BxgyBundleModel::toJson() const
{
    Json json = Json::object();
    write::always(json, "buy", buy);
    write::always(json, "rewards", rewards);
    return json;
}

BxgyModel BxgyModel::fromJson(const Json &json)
{
    read::requireObject(json, "BxgyModel");
    BxgyModel b;
    // The nesting runs from here through the bundles to their buy and reward items, each level
    // read by its own fromJson.
    b.bundles = read::recordList<BxgyBundleModel>(json, "bundles");
    b.repeatPerMultiple = read::trueOnly(json, "repeatPerMultiple");
    // Stays empty when no maximum is given, and toJson then still writes the key.
    b.maxApplicationsPerOrder = read::optional<Number>(json, "maxApplicationsPerOrder");
    return b;
}

Json BxgyModel::toJson() const
{
    Json json = Json::object();
    write::always(json, "bundles", bundles);
    write::always(json, "repeatPerMultiple", repeatPerMultiple);
    write::always(json, "maxApplicationsPerOrder", maxApplicationsPerOrder);
    return json;
}

CouponCodeModel CouponCodeModel::fromJson(const Json &json)
{
    read::requireObject(json, "CouponCodeModel");
    CouponCodeModel c;
    // A missing code becomes an empty text, so users of the record test for empty, not for absent.
    c.code = read::optionalTextForm(json, "code").value_or(QString());
    // A start that is text but not a date is treated as no start, which is the lenient half of the
    // two settings.
    c.startsAt = _parseDate(json, "startsAt", UnparsableText::readsAsAbsent);
    // An end that cannot be read must not leave the coupon valid for ever.
    c.endsAt = _parseDate(json, "endsAt", UnparsableText::fails);
    c.maxRedemptions = read::optional<Number>(json, "maxRedemptions");
    c.perCustomerLimit = read::optional<Number>(json, "perCustomerLimit");
    // A coupon without a count is taken as not yet redeemed.
    c.redeemedCount = read::orDefault<Number>(json, "redeemedCount", Number());
    c.deleted = read::trueOnly(json, "deleted");
    c.blocked = read::trueOnly(json, "blocked");
    c.metadata = read::mapIfMap(json, "metadata");
    c.offerId = read::optionalTextForm(json, "offerId");
    c.createdById = read::optionalTextForm(json, "createdById");
    c.createdByStaffId = read::optionalTextForm(json, "createdByStaffId");
    c.storeId = read::optionalTextForm(json, "storeId");
    c.businessId = read::optionalTextForm(json, "businessId");
    return c;
}

Json CouponCodeModel::toJson() const
{
    Json json = Json::object();
    write::always(json, "code", code);
    // Dates go out as ISO text even if they came in as numbers: 0 is written as
    // "1970-01-01T00:00:00.000Z", which reads back as the same UTC moment.
    write::omittedWhenNull(json, "startsAt", isoText(startsAt));
    write::omittedWhenNull(json, "endsAt", isoText(endsAt));
    write::always(json, "maxRedemptions", maxRedemptions);
    write::always(json, "perCustomerLimit", perCustomerLimit);
    write::always(json, "redeemedCount", redeemedCount);
    write::always(json, "deleted", deleted);
    write::always(json, "blocked", blocked);
    write::omittedWhenNull(json, "metadata", metadata);
    write::omittedWhenNull(json, "offerId", offerId);
    write::omittedWhenNull(json, "createdById", createdById);
    write::omittedWhenNull(json, "createdByStaffId", createdByStaffId);
    write::omittedWhenNull(json, "storeId", storeId);
    write::omittedWhenNull(json, "businessId", businessId);
    return json;
}

OfferModel OfferModel::fromJson(const Json &json)
{
    read::requireObject(json, "OfferModel");
    OfferModel o;
    // "_id" wins when both keys are there, and "id" is the fallback. toJson writes "_id" whichever
    // one was read.
    o.id = read::isMissing(json, "_id") ? read::optionalTextForm(json, "id") : read::optionalTextForm(json, "_id");
    o.title = read::orDefault<QString>(json, "title", QString());
    o.handle = read::optionalTextForm(json, "handle");
    // Status and type must be real texts with known names. They are read with required, not in
    // text form, so neither a number nor a missing key gets as far as the decoder.
    o.status = _enumDecode<OfferStatus>(read::required<QString>(json, "status"), "status");
    o.type = _enumDecode<OfferType>(read::required<QString>(json, "type"), "type");
    // An offer's own dates are required numbers, kept as plain milliseconds. They do not share the
    // ISO parsing or the range limit of the coupon dates.
    o.startsAt = truncatedMs(json, "startsAt");
    o.endsAt = truncatedMs(json, "endsAt");
    o.value = read::optional<Number>(json, "value");
    o.bxgy = read::optionalRecord<BxgyModel>(json, "bxgy");
    o.points = read::optionalRecord<PointsConfigModel>(json, "points");
    o.target = read::optionalRecord<OfferTargetModel>(json, "target");
    o.productConditions = textList(json, "productConditions");
    o.redemption = read::optionalRecord<OfferRedemptionModel>(json, "redemption");
    o.customerEligibility = read::optionalRecord<OfferCustomerEligibilityModel>(json, "customerEligibility");
    // The nested "minimums" map is flattened into two fields of the offer. If it is absent or not
    // a map, both stay empty and the offer still reads.
    if (const std::optional<JsonValue> minimums = read::mapIfMap(json, "minimums")) {
        try {
            o.minSubtotal = read::optional<Number>(minimums->get(), "minSubtotal");
            o.minItems = read::optional<Number>(minimums->get(), "minItems");
        } catch (const RecordReadError &error) {
            // The inner reads know only their own key. Nesting the error adds "minimums" to it, so
            // the message points to the right place in the offer.
            throw error.nestedIn(QStringLiteral("minimums"));
        }
    }
    o.combinable = read::optional<bool>(json, "combinable");
    o.stopsOtherDiscounts = read::optional<bool>(json, "stopsOtherDiscounts");
    o.totalUsageLimit = read::optional<Number>(json, "totalUsageLimit");
    o.usageLimitPerCustomer = read::optional<Number>(json, "usageLimitPerCustomer");
    o.usageCount = read::optional<Number>(json, "usageCount");
    o.couponCodes = textList(json, "couponCodes");
    o.targetProducts = optionalRecords<ProductModel>(json, "targetProducts");
    o.targetCategories = optionalRecords<CategoryModel>(json, "targetCategories");
    o.couponCodesData = optionalRecords<CouponCodeModel>(json, "couponCodesData");
    o.createdById = read::optionalTextForm(json, "createdById");
    o.createdByStaffId = read::optionalTextForm(json, "createdByStaffId");
    o.deletedById = read::optionalTextForm(json, "deletedById");
    o.deletedByStaffId = read::optionalTextForm(json, "deletedByStaffId");
    // The longer key is preferred and "store" is the fallback. The business below follows the same
    // pattern, and toJson writes just the longer keys.
    o.storeId = read::isMissing(json, "storeId") ? read::optionalTextForm(json, "store")
                                                 : read::optionalTextForm(json, "storeId");
    o.businessId = read::isMissing(json, "businessId") ? read::optionalTextForm(json, "business")
                                                       : read::optionalTextForm(json, "businessId");
    o.deleted = read::optional<bool>(json, "deleted");
    o.blocked = read::optional<bool>(json, "blocked");
    o.metadata = read::mapIfMap(json, "metadata");
    return o;
}

Json OfferModel::toJson() const
{
    Json json = Json::object();
    // Written even when the offer has no id yet, while the ids of the store, the business and the
    // staff are omitted when absent.
    write::always(json, "_id", id);
    write::always(json, "title", title);
    write::omittedWhenNull(json, "handle", handle);
    write::always(json, "status", status);
    write::always(json, "type", type);
    write::always(json, "startsAt", startsAt);
    write::always(json, "endsAt", endsAt);
    write::omittedWhenNull(json, "value", value);
    write::omittedWhenNull(json, "bxgy", bxgy);
    write::omittedWhenNull(json, "points", points);
    write::omittedWhenNull(json, "target", target);
    write::omittedWhenNull(json, "productConditions", productConditions);
    write::omittedWhenNull(json, "redemption", redemption);
    write::omittedWhenNull(json, "customerEligibility", customerEligibility);
    // Rebuilds the map that fromJson flattened. It is written with both keys even when neither
    // minimum is set, so readers of the output can count on finding it.
    Json minimums = Json::object();
    write::always(minimums, "minSubtotal", minSubtotal);
    write::always(minimums, "minItems", minItems);
    // The local map is not used again, so it is moved in to spare a copy.
    json["minimums"] = std::move(minimums);
    write::omittedWhenNull(json, "combinable", combinable);
    write::omittedWhenNull(json, "stopsOtherDiscounts", stopsOtherDiscounts);
    write::omittedWhenNull(json, "totalUsageLimit", totalUsageLimit);
    write::omittedWhenNull(json, "usageLimitPerCustomer", usageLimitPerCustomer);
    write::omittedWhenNull(json, "usageCount", usageCount);
    write::omittedWhenNull(json, "couponCodes", couponCodes);
    write::omittedWhenNull(json, "targetProducts", targetProducts);
    write::omittedWhenNull(json, "targetCategories", targetCategories);
    write::omittedWhenNull(json, "couponCodesData", couponCodesData);
    write::omittedWhenNull(json, "createdById", createdById);
    write::omittedWhenNull(json, "createdByStaffId", createdByStaffId);
    write::omittedWhenNull(json, "deletedById", deletedById);
    write::omittedWhenNull(json, "deletedByStaffId", deletedByStaffId);
    write::omittedWhenNull(json, "storeId", storeId);
    write::omittedWhenNull(json, "businessId", businessId);
    write::omittedWhenNull(json, "deleted", deleted);
    write::omittedWhenNull(json, "blocked", blocked);
    write::omittedWhenNull(json, "metadata", metadata);
    return json;
}

QList<OfferModel> OfferModel::listFromJson(const Json &json)
{
    // A value that is not a list fails the whole read, in contrast to a bad element inside a list,
    // which costs just that element.
    if (!json.is_array())
        read::fail("offers", QStringLiteral("must be a list"));
    QList<OfferModel> offers;
    // Reserves for the longest possible result; skipped elements leave some of it unused.
    offers.reserve(qsizetype(json.size()));
    for (std::size_t i = 0; i < json.size(); ++i) {
        const Json &element = json[i];
        // Null elements are passed over without a log message, unlike the failing ones below.
        if (element.is_null())
            continue;
        // The try sits inside the loop so that one bad offer does not lose the others: of three
        // elements whose second lacks a status, the first and third are returned in order.
        // Positions in the result may therefore differ from those in the input.
        try {
            // Failing inside the try sends a non-map element down the same path as a broken offer:
            // logged, then left out.
            if (!element.is_object())
                read::fail(QStringLiteral("offers[%1]").arg(i).toStdString(), QStringLiteral("must be a map"));
            offers.append(OfferModel::fromJson(element));
        } catch (const RecordReadError &error) {
            // The number logged is the position in the input, not in the result. The caller gets
            // no other sign that something was left out, so a shorter list is all it can notice.
            qCDebug(lcOffer).noquote() << "offer" << i << "left out:" << error.what();
        }
    }
    return offers;
}

} // namespace pos
