/*
 * Turns an offer into display texts and lays them out in a scrolling, read-only dialog. The text
 * functions work from the offer, and where needed a moment in time, passed to them; the
 * constructor calls them and only arranges the results in sections: header, key details, targets,
 * coupon codes and bundles. The last three appear only when the offer carries data for them.
 * offerScopeText decides what the offer applies to, and the header, the key details and the test
 * for product conditions all build on its answer.
 */
#include "screen/sales/offer_info_sheet.h"

#include "model/condition_names.h"

#include "screen/sales/reward_points.h"
#include "util/clock.h"
#include "util/enum/enum_traits.h"
#include "util/string_extensions.h"
#include "util/toast.h"
#include "widget/network_image.h"

#include <QApplication>
#include <QClipboard>
#include <QDateTime>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace pos {

namespace {

// Upper limit on the coupon rows built: an offer with 25 codes shows the first 10 in list order.
constexpr int kMaxCoupons = 10;

// Takes its argument by value because QString::replace edits in place; the caller's text stays as
// it was. "fixed_amount" comes out as "fixed amount".
QString spaced(QString text)
{
    return text.replace('_', ' ');
}

// Expects milliseconds since the Unix epoch, and shows them in the computer's local time zone.
QString dateTimeText(qint64 ms)
{
    return QDateTime::fromMSecsSinceEpoch(ms).toLocalTime().toString(QStringLiteral("dd MMM yyyy, HH:mm"));
}

// A missing date becomes a dash, so a coupon without a start reads "Valid: - - 05 Mar 2025". The
// time of day is dropped here, although couponRow compares the full moment.
QString couponDate(const std::optional<CouponDateTime> &date)
{
    if (!date)
        return QStringLiteral("-");
    return date->dateTime.toLocalTime().toString(QStringLiteral("dd MMM yyyy"));
}

// True only for a percentage or fixed-amount offer on products or categories that lists at least
// one condition. Callers dereference productConditions straight after a true answer, so the check
// that it is present must stay part of this test.
bool conditionsApply(const OfferModel &offer)
{
    const QString scope = offerScopeText(offer);
    return offer.productConditions && !offer.productConditions->isEmpty() &&
           (scope == QLatin1String("product") || scope == QLatin1String("category")) &&
           (offer.type == OfferType::percentage || offer.type == OfferType::fixed_amount);
}

QString productName(const OfferModel &offer, const QString &id)
{
    // value_or returns a temporary list, which the range-for keeps alive for the whole loop; the
    // name is returned as a copy.
    for (const ProductModel &product : offer.targetProducts.value_or(QList<ProductModel>())) {
        if (product.id == id)
            return product.name;
    }
    return QStringLiteral("Unknown product");
}

QString categoryName(const OfferModel &offer, const QString &id)
{
    for (const CategoryModel &category : offer.targetCategories.value_or(QList<CategoryModel>())) {
        if (category.id == id)
            return category.name;
    }
    // Unlike an unknown product, an unknown category keeps its id in the text, for example
    // "Category 42".
    return QStringLiteral("Category ") + id;
}

// Serves both the buy items and the reward items of a bundle, which only need productId and
// categoryId in common. A product id wins over a category id, and an empty id counts as a missing
// one.
template<typename Item>
QString itemLabel(const OfferModel &offer, const Item &item)
{
    if (item.productId && !item.productId->isEmpty())
        return productName(offer, *item.productId);
    if (item.categoryId && !item.categoryId->isEmpty())
        return categoryName(offer, *item.categoryId);
    return QStringLiteral("Unknown target");
}

// Appends the condition names in brackets: "2 x Phone" with the names New and Used becomes "2 x
// Phone [New/Used]". Without conditions the text comes back unchanged.
template<typename Item>
QString withConditions(QString text, const Item &item)
{
    if (item.conditions && !item.conditions->isEmpty())
        text += QStringLiteral(" [") + conditionNames(*item.conditions).join('/') + QStringLiteral("]");
    return text;
}

// Makes an outlined box with a centred heading and a rule, to which the caller adds its own rows.
// Its layout must remain a QVBoxLayout, because the constructor casts layout() back to that type
// to add nested rows.
QWidget *section(const QString &title, QWidget *parent)
{
    auto *box = new QFrame(parent);
    box->setObjectName(QStringLiteral("offerSection"));
    // Selecting by object name keeps the border on the box itself; a bare rule would also be
    // inherited by the labels inside it.
    box->setStyleSheet(QStringLiteral("#offerSection { border: 1px solid #e0e0e0; border-radius: 8px; }"));
    auto *column = new QVBoxLayout(box);
    auto *heading = new QLabel(title, box);
    heading->setAlignment(Qt::AlignCenter);
    heading->setStyleSheet(QStringLiteral("font-weight: bold;"));
    column->addWidget(heading);
    auto *line = new QFrame(box);
    line->setFrameShape(QFrame::HLine);
    column->addWidget(line);
    return box;
}

QLabel *chip(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(QStringLiteral("offerChip"));
    label->setStyleSheet(QStringLiteral("background: #eeeeee; border-radius: 8px; padding: 2px 8px;"));
    return label;
}

// A target's chip: its picture as a round avatar when it has one, else the letter, then its name.
QWidget *targetChip(const QString &name, const QString &image, const QString &letter, QWidget *parent)
{
    // The literal text "null" counts as no picture, just like an empty string.
    const bool hasImage = !image.isEmpty() && image != QLatin1String("null");
    if (!hasImage)
        return chip(letter + QStringLiteral("  ") + name, parent);
    auto *box = new QFrame(parent);
    // Shares its object name with the plain chips, so a lookup by that name finds both kinds.
    box->setObjectName(QStringLiteral("offerChip"));
    box->setStyleSheet(QStringLiteral("#offerChip { background: #eeeeee; border-radius: 8px; }"));
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(4, 2, 8, 2);
    auto *avatar = new NetworkImage(image, QSize(20, 20), box);
    avatar->setObjectName(QStringLiteral("targetAvatar"));
    avatar->setCircular(true);
    row->addWidget(avatar);
    row->addWidget(new QLabel(name, box));
    return box;
}

} // namespace

// An explicit target decides first, then a non-empty product list, then a non-empty category list,
// and "order" is what remains. An offer without a target but with both lists is therefore a
// "product" offer. conditionsApply compares the raw text, so it must not be prettified here.
QString offerScopeText(const OfferModel &offer)
{
    if (offer.target)
        return enumName(offer.target->scope);
    if (offer.targetProducts && !offer.targetProducts->isEmpty())
        return QStringLiteral("product");
    if (offer.targetCategories && !offer.targetCategories->isEmpty())
        return QStringLiteral("category");
    return QStringLiteral("order");
}

QString OfferInfoSheet::valueText(const OfferModel &offer)
{
    // A percentage value that prints as 15 gives "15% off" and a fixed amount gives "Save 15";
    // either one without a value gives a dash. The return after the switch covers a type outside
    // the listed cases.
    switch (offer.type) {
    case OfferType::percentage:
        return offer.value ? offer.value->toString() + QStringLiteral("% off") : QStringLiteral("-");
    case OfferType::fixed_amount:
        return offer.value ? QStringLiteral("Save ") + offer.value->toString() : QStringLiteral("-");
    case OfferType::bxgy:
        return QStringLiteral("Buy X Get Y");
    case OfferType::points_redeem:
        return QStringLiteral("Redeem points");
    }
    return QStringLiteral("-");
}

QString OfferInfoSheet::redemptionText(const OfferModel &offer)
{
    QStringList modes;
    if (offer.redemption) {
        for (const RedemptionMode mode : offer.redemption->modes)
            modes << enumName(mode);
    }
    // No redemption data and an empty list of modes are treated alike: both read as automatic.
    const QString text = modes.isEmpty() ? QStringLiteral("automatic") : modes.join(QStringLiteral(", "));
    return titleCaseChar(spaced(text));
}

QString OfferInfoSheet::stackingText(const OfferModel &offer)
{
    // Stopping other discounts takes precedence, so an offer with both flags set is not shown as
    // combinable. A missing flag counts as false.
    if (offer.stopsOtherDiscounts.value_or(false))
        return QStringLiteral("Stops other discounts");
    if (offer.combinable.value_or(false))
        return QStringLiteral("Combinable with others");
    return QStringLiteral("Standard stacking");
}

QString OfferInfoSheet::stateText(const OfferModel &offer, qint64 nowMs)
{
    if (nowMs > offer.startsAt && nowMs < offer.endsAt)
        return QStringLiteral("Active");
    if (nowMs < offer.startsAt)
        return QStringLiteral("Upcoming");
    return QStringLiteral("Expired");
}

// Builds the rows in display order. Conditions, minimums and eligibility add a row only when they
// are set, so a row's index is not fixed and callers should not rely on it.
QStringList OfferInfoSheet::keyDetails(const OfferModel &offer)
{
    QStringList rows;
    rows << QStringLiteral("Type: ") + spaced(enumName(offer.type)).toUpper();
    rows << QStringLiteral("Scope: ") + titleCaseChar(spaced(offerScopeText(offer)));
    rows << QStringLiteral("Value: ") + valueText(offer);
    if (conditionsApply(offer))
        rows << QStringLiteral("Product conditions: ") +
                    conditionNames(*offer.productConditions).join(QStringLiteral(", "));
    if (offer.minSubtotal)
        rows << QStringLiteral("Minimum subtotal: ") + offer.minSubtotal->toString();
    if (offer.minItems)
        rows << QStringLiteral("Minimum items: ") + offer.minItems->toString();
    rows << QStringLiteral("Redemption: ") + redemptionText(offer);
    rows << QStringLiteral("Stacking: ") + stackingText(offer);
    if (offer.customerEligibility) {
        const OfferCustomerEligibilityModel &eligibility = *offer.customerEligibility;
        rows << QStringLiteral("Eligibility: ") + titleCaseChar(spaced(enumName(eligibility.type)));
        if (eligibility.segmentTags && !eligibility.segmentTags->isEmpty())
            rows << QStringLiteral("Segments: ") + titleCaseChar(eligibility.segmentTags->join(QStringLiteral(", ")));
        // Only the number of named customers is shown, not their ids.
        if (eligibility.customerIds && !eligibility.customerIds->isEmpty())
            rows << QStringLiteral("Specific customers: ") + QString::number(eligibility.customerIds->size());
    }
    rows << QStringLiteral("Valid from: ") + dateTimeText(offer.startsAt);
    rows << QStringLiteral("Valid until: ") + dateTimeText(offer.endsAt);
    return rows;
}

// Returns exactly three texts in a fixed order: code, validity with usage, and state. The
// constructor picks them by index, so both places must change together.
QStringList OfferInfoSheet::couponRow(const CouponCodeModel &coupon, qint64 nowMs)
{
    // A missing limit and one of zero or less both mean unlimited. With 3 redemptions, a limit of
    // 5 reads "Used: 3/5" and a limit of 0 reads "Used: 3/∞".
    const double max = coupon.maxRedemptions ? coupon.maxRedemptions->toDouble() : 0;
    const QString limit = max > 0 ? coupon.maxRedemptions->toString() : QStringLiteral("∞");
    const QString validity = QStringLiteral("Valid: ") + couponDate(coupon.startsAt) + QStringLiteral(" - ") +
                             couponDate(coupon.endsAt) + QStringLiteral(" • Used: ") + coupon.redeemedCount.toString() +
                             QStringLiteral("/") + limit;
    const QDateTime now = QDateTime::fromMSecsSinceEpoch(nowMs);
    QString state;
    // Blocked outranks deleted, and both outrank the dates. The window includes its start and
    // excludes its end, and a missing side is open: a coupon running from 10:00 to 12:00 is active
    // at 10:00 but out of window at 12:00. QDateTime compares moments, so differing time zones do
    // not matter.
    if (coupon.blocked)
        state = QStringLiteral("Blocked");
    else if (coupon.deleted)
        state = QStringLiteral("Deleted");
    else if ((!coupon.startsAt || !(now < coupon.startsAt->dateTime)) &&
             (!coupon.endsAt || now < coupon.endsAt->dateTime))
        state = QStringLiteral("Active");
    else
        state = QStringLiteral("Out of window");
    return {coupon.code, validity, state};
}

// Gives two lines for each bundle, first "Buy: " and then "Get: ", with the items joined by plus
// signs, as in "Buy: 2 x Phone + 1 x Case". An offer without bundle data gives an empty list.
QStringList OfferInfoSheet::bundleLines(const OfferModel &offer)
{
    QStringList lines;
    if (!offer.bxgy)
        return lines;
    for (const BxgyBundleModel &bundle : offer.bxgy->bundles) {
        QStringList buys;
        for (const BxgyBuyItemModel &item : bundle.buy)
            buys << withConditions(item.quantity.toString() + QStringLiteral(" x ") + itemLabel(offer, item), item);
        QStringList gets;
        for (const BxgyRewardItemModel &item : bundle.rewards)
            gets << withConditions(item.quantity.toString() + QStringLiteral(" x ") + itemLabel(offer, item) +
                                       QStringLiteral(" at ") + spaced(enumName(item.discountType)) +
                                       QStringLiteral(" ") + item.discountValue.toString(),
                                   item);
        // The constructor recognises buy lines by this exact prefix in order to print them bold,
        // so the wording has to match there.
        lines << QStringLiteral("Buy: ") + buys.join(QStringLiteral(" + "));
        lines << QStringLiteral("Get: ") + gets.join(QStringLiteral(" + "));
    }
    return lines;
}

// Gives the letter for a target without a picture: "cable" becomes "C", and an empty name gives
// the fallback unchanged.
QString OfferInfoSheet::avatarLetter(const QString &name, const QString &fallback)
{
    return name.isEmpty() ? fallback : name.left(1).toUpper();
}

OfferInfoSheet::OfferInfoSheet(OfferModel offer, QWidget *parent)
    : QDialog(parent)
    , m_offer(std::move(offer))
{
    setObjectName(QStringLiteral("offerInfoSheet"));
    setWindowTitle(m_offer.title);
    // The sheet deletes itself when closed, so it must be created with new.
    setAttribute(Qt::WA_DeleteOnClose);
    setMaximumWidth(620);
    // Read once, so that the offer's state and all the coupon states are judged against the same
    // moment.
    const qint64 now = Clock::nowMs();
    auto *outer = new QVBoxLayout(this);
    auto *scroll = new QScrollArea(this);
    // Lets the body follow the width of the scroll area, which the word-wrapped title needs in
    // order to break its lines.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // Created without a parent; the scroll area takes ownership at setWidget below.
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);

    auto *header = new QFrame(body);
    header->setObjectName(QStringLiteral("offerHeader"));
    header->setStyleSheet(QStringLiteral("#offerHeader { background: #e3f2fd; border-radius: 8px; }"));
    auto *headerColumn = new QVBoxLayout(header);
    auto *title = new QLabel(m_offer.title, header);
    title->setObjectName(QStringLiteral("offerTitle"));
    title->setWordWrap(true);
    title->setStyleSheet(QStringLiteral("font-weight: bold; font-size: 16px;"));
    headerColumn->addWidget(title);
    auto *valueLine =
        new QLabel(valueText(m_offer) + QStringLiteral(" • ") + titleCaseChar(spaced(offerScopeText(m_offer))), header);
    valueLine->setObjectName(QStringLiteral("offerValueLine"));
    headerColumn->addWidget(valueLine);
    auto *chips = new QHBoxLayout;
    for (const QString &text : {stateText(m_offer, now), redemptionText(m_offer), stackingText(m_offer)})
        chips->addWidget(chip(text, header));
    chips->addStretch(1);
    headerColumn->addLayout(chips);
    column->addWidget(header);

    QWidget *details = section(QStringLiteral("Key Details"), body);
    for (const QString &row : keyDetails(m_offer)) {
        auto *label = new QLabel(row, details);
        label->setObjectName(QStringLiteral("keyDetail"));
        details->layout()->addWidget(label);
    }
    column->addWidget(details);

    const QList<ProductModel> products = m_offer.targetProducts.value_or(QList<ProductModel>());
    const QList<CategoryModel> categories = m_offer.targetCategories.value_or(QList<CategoryModel>());
    // The chips for the conditions sit inside this section, so an offer whose scope comes from its
    // target alone, with both lists empty, names its conditions only under the key details.
    if (!products.isEmpty() || !categories.isEmpty()) {
        QWidget *targets = section(QStringLiteral("Targets"), body);
        if (conditionsApply(m_offer)) {
            targets->layout()->addWidget(new QLabel(QStringLiteral("Applicable Conditions"), targets));
            auto *row = new QHBoxLayout;
            for (const QString &condition : *m_offer.productConditions)
                row->addWidget(chip(conditionName(condition), targets));
            row->addStretch(1);
            // QLayout itself has no public addLayout, hence the cast to the type that section
            // creates.
            static_cast<QVBoxLayout *>(targets->layout())->addLayout(row);
        }
        if (!products.isEmpty()) {
            targets->layout()->addWidget(new QLabel(QStringLiteral("Products"), targets));
            auto *row = new QHBoxLayout;
            for (const ProductModel &product : products)
                row->addWidget(
                    targetChip(product.name, product.image, avatarLetter(product.name, QStringLiteral("P")), targets));
            row->addStretch(1);
            static_cast<QVBoxLayout *>(targets->layout())->addLayout(row);
        }
        if (!categories.isEmpty()) {
            targets->layout()->addWidget(new QLabel(QStringLiteral("Categories"), targets));
            auto *row = new QHBoxLayout;
            for (const CategoryModel &category : categories)
                row->addWidget(targetChip(category.name, category.image,
                                          avatarLetter(category.name, QStringLiteral("C")), targets));
            row->addStretch(1);
            static_cast<QVBoxLayout *>(targets->layout())->addLayout(row);
        }
        column->addWidget(targets);
    }

    const QList<CouponCodeModel> coupons = m_offer.couponCodesData.value_or(QList<CouponCodeModel>());
    if (!coupons.isEmpty()) {
        QWidget *box = section(QStringLiteral("Coupon Codes"), body);
        // The explicit type is needed because size() and kMaxCoupons have different integer types
        // and std::min accepts only one.
        for (qsizetype i = 0; i < std::min<qsizetype>(coupons.size(), kMaxCoupons); ++i) {
            const QStringList texts = couponRow(coupons.at(i), now);
            auto *row = new QWidget(box);
            row->setObjectName(QStringLiteral("couponRow"));
            auto *line = new QHBoxLayout(row);
            auto *code = new QLabel(texts.at(0), row);
            code->setStyleSheet(
                QStringLiteral("font-weight: bold; background: #fff3e0; border-radius: 8px; padding: 2px 8px;"));
            line->addWidget(code);
            // The stretch gives this label the spare width, which pushes the state chip and the
            // copy button to the right edge.
            line->addWidget(new QLabel(texts.at(1), row), 1);
            line->addWidget(chip(texts.at(2), row));
            auto *copy = new QToolButton(row);
            copy->setObjectName(QStringLiteral("copyCode"));
            copy->setText(QStringLiteral("Copy"));
            copy->setToolTip(QStringLiteral("Copy code"));
            // The handler captures its own copy of the code, because texts ends with this pass of
            // the loop, long before a click.
            const QString value = texts.at(0);
            connect(copy, &QToolButton::clicked, this, [value] {
                QApplication::clipboard()->setText(value);
                toast(QStringLiteral("Copied"), 3, true);
            });
            line->addWidget(copy);
            box->layout()->addWidget(row);
        }
        column->addWidget(box);
    }

    // Depends on the bundle data being present, not on the offer's type. The chips for repetition
    // and the limit per order are added even if there are no bundle lines.
    if (m_offer.bxgy) {
        QWidget *box = section(QStringLiteral("Buy X Get Y"), body);
        for (const QString &text : bundleLines(m_offer)) {
            auto *label = new QLabel(text, box);
            label->setObjectName(QStringLiteral("bundleLine"));
            if (text.startsWith(QLatin1String("Buy: ")))
                label->setStyleSheet(QStringLiteral("font-weight: bold;"));
            box->layout()->addWidget(label);
        }
        auto *row = new QHBoxLayout;
        if (m_offer.bxgy->repeatPerMultiple)
            row->addWidget(chip(QStringLiteral("Repeats per multiple"), box));
        if (m_offer.bxgy->maxApplicationsPerOrder)
            row->addWidget(
                chip(QStringLiteral("Max per order: ") + m_offer.bxgy->maxApplicationsPerOrder->toString(), box));
        row->addStretch(1);
        static_cast<QVBoxLayout *>(box->layout())->addLayout(row);
        column->addWidget(box);
    }
    // Takes up the spare height, so that a short offer keeps its sections together at the top.
    column->addStretch(1);
    // Called once the body has its layout, as QScrollArea requires for the content to show.
    scroll->setWidget(body);
    outer->addWidget(scroll);
    auto *close = new QPushButton(QStringLiteral("Close"), this);
    close->setObjectName(QStringLiteral("close"));
    // Push buttons in a QDialog are auto-default unless told otherwise, and Enter would then press
    // Close.
    close->setAutoDefault(false);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    outer->addWidget(close, 0, Qt::AlignRight);
    resize(620, 560);
}

} // namespace pos
