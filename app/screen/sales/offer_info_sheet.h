#pragma once

// Everything about one offer in words: what it is worth, where it applies, who may use it, how it is redeemed and
// stacked, when it is valid, its targets, coupon codes and buy-X-get-Y bundles. It reads the offer only; its one
// action besides closing puts a coupon code on the clipboard.

#include "model/product/offer.h"

#include <QDialog>
#include <QStringList>

namespace pos {

// The offer's scope: its target's, else "product" with target products, "category" with target categories, else
// "order".
QString offerScopeText(const OfferModel &offer);

class OfferInfoSheet : public QDialog
{
    Q_OBJECT
public:
    explicit OfferInfoSheet(OfferModel offer, QWidget *parent = nullptr);

    // The derived texts, at `nowMs`.
    static QString valueText(const OfferModel &offer);
    static QString redemptionText(const OfferModel &offer);
    static QString stackingText(const OfferModel &offer);
    static QString stateText(const OfferModel &offer, qint64 nowMs);
    // The "Key Details" rows as "label: value".
    static QStringList keyDetails(const OfferModel &offer);
    // One coupon row: code, "Valid: … • Used: …", state.
    static QStringList couponRow(const CouponCodeModel &coupon, qint64 nowMs);
    // The "Buy: …" and "Get: …" lines of every bundle.
    static QStringList bundleLines(const OfferModel &offer);
    // The avatar letter of a target chip without a picture.
    static QString avatarLetter(const QString &name, const QString &fallback);

    const OfferModel &offer() const { return m_offer; }

private:
    OfferModel m_offer;
};

} // namespace pos
