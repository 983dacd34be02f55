/*
 * Lists the store's offers against the current cart and applies or removes them. The cart stream
 * drives the dialog: each cart it delivers is kept in m_cart and the rows are rebuilt from a fresh
 * evaluation. Applying goes by an offer's first redemption mode: automatic offers directly, points
 * offers after a check of the customer's balance, and coupon offers through the code field. These
 * paths meet in applyStep, which changes the bloc's applied offers and commits the cart. A
 * successful apply closes the dialog, while a refusal is a toast and leaves it open.
 */
#include "screen/sales/apply_offers_dialog.h"

#include "model/whole_number.h"
#include "screen/sales/sales_lines.h"

#include "bloc/cart_bloc.h"
#include "provider/authentication.h"
#include "screen/sales/offer_info_sheet.h"
#include "screen/sales/reward_points.h"
#include "util/clock.h"
#include "util/enum/enum_traits.h"
#include "util/money.h"
#include "util/toast.h"
#include "widget/busy_spinner.h"
#include "widget/clear_layout.h"

#include <QDateTime>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace pos {

namespace {

// Absorbs floating-point noise when amounts are turned into points: a quotient a hair above 20 is
// rounded up to 20 and not to 21.
constexpr double kPointsTolerance = 1e-9;

// Buttons of the dialog never answer Enter: only the coupon's own button applies a code.
QPushButton *button(const QString &text, const QString &name, QWidget *parent)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(name);
    b->setAutoDefault(false);
    b->setDefault(false);
    return b;
}

// Both ends are exclusive: a coupon starting or ending exactly now is out. A missing start or end
// leaves that side open.
bool couponInWindow(const CouponCodeModel &coupon, const QDateTime &now)
{
    if (coupon.deleted || coupon.blocked)
        return false;
    if (coupon.startsAt && !(coupon.startsAt->dateTime < now))
        return false;
    if (coupon.endsAt && !(coupon.endsAt->dateTime > now))
        return false;
    return true;
}

// Later modes in the list are ignored: an offer listing points first and coupon second is handled
// as a points offer.
RedemptionMode firstModeOf(const OfferModel &offer)
{
    // An offer without redemption modes is taken as automatic, as the information sheet shows it.
    if (!offer.redemption || offer.redemption->modes.isEmpty())
        return RedemptionMode::automatic;
    return offer.redemption->modes.first();
}

} // namespace

// Underscores in the type's name become blanks and the name is put in capitals, so a name of the
// form a_b would read "A B Offer on" and then the scope.
QString ApplyOffersDialog::subtitleOf(const OfferModel &offer)
{
    return enumName(offer.type).replace('_', ' ').toUpper() + QStringLiteral(" Offer on ") + offerScopeText(offer);
}

// With 240 needed and 200 usable the text says need 240, have 200, short 40. The part in brackets
// is left out when nothing is missing.
QString ApplyOffersDialog::pointsShortMessage(double needed, double usable)
{
    QString message = QStringLiteral("Not enough points: need ") + recordNumberText(needed) +
                      QStringLiteral(", have ") + recordNumberText(usable);
    if (needed - usable > 0)
        message += QStringLiteral(" (short ") + QString::number(roundedOf(needed - usable)) + QStringLiteral(")");
    return message;
}

// The cart type is first mapped to its sales flow, and that flow is used for the stream, the
// totals and the commits. The bloc is held by reference and must outlive the dialog.
ApplyOffersDialog::ApplyOffersDialog(CartType cartType, CartBloc &cartBloc, AuthenticationProvider *session,
                                     StoreModel store, QList<OfferModel> offers, QWidget *parent)
    : QDialog(parent)
    , m_cartType(salesCartFlowOf(cartType))
    , m_cartBloc(cartBloc)
    , m_session(session)
    , m_store(std::move(store))
    , m_offers(std::move(offers))
{
    setObjectName(QStringLiteral("applyOffersDialog"));
    setWindowTitle(QStringLiteral("Available Offers"));
    // The dialog deletes itself once it is accepted or rejected, so it has to be created with new
    // and not be used after closing.
    setAttribute(Qt::WA_DeleteOnClose);
    auto *column = new QVBoxLayout(this);
    auto *title = new QLabel(QStringLiteral("Available Offers"), this);
    title->setStyleSheet(QStringLiteral("font-weight: bold; font-size: 18px;"));
    column->addWidget(title);
    auto *area = new QWidget(this);
    area->setFixedSize(600, 420);
    m_content = new QVBoxLayout(area);
    m_content->setContentsMargins(0, 0, 0, 0);
    m_busy = new BusySpinner(32, QColor(0x21, 0x96, 0xf3), area);
    m_content->addWidget(m_busy, 1, Qt::AlignCenter);

    m_banner = new QFrame(area);
    m_banner->setObjectName(QStringLiteral("appliedBanner"));
    m_banner->setStyleSheet(QStringLiteral("#appliedBanner { background: #e8f5e9; border-radius: 8px; }"));
    auto *bannerRow = new QHBoxLayout(m_banner);
    auto *bannerText = new QLabel(m_banner);
    bannerText->setObjectName(QStringLiteral("appliedBannerText"));
    bannerRow->addWidget(bannerText, 1);
    QPushButton *remove = button(QStringLiteral("Remove"), QStringLiteral("removeApplied"), m_banner);
    connect(remove, &QPushButton::clicked, this, &ApplyOffersDialog::removeFromBanner);
    bannerRow->addWidget(remove);
    m_content->addWidget(m_banner);

    auto *couponRow = new QWidget(area);
    couponRow->setObjectName(QStringLiteral("couponRow"));
    auto *couponLayout = new QHBoxLayout(couponRow);
    couponLayout->setContentsMargins(0, 0, 0, 0);
    m_coupon = new QLineEdit(couponRow);
    m_coupon->setObjectName(QStringLiteral("couponField"));
    m_coupon->setPlaceholderText(QStringLiteral("Have a coupon? Enter it here"));
    couponLayout->addWidget(m_coupon, 1);
    QPushButton *apply = button(QStringLiteral("Apply"), QStringLiteral("applyCoupon"), couponRow);
    connect(apply, &QPushButton::clicked, this, &ApplyOffersDialog::applyCoupon);
    couponLayout->addWidget(apply);
    m_content->addWidget(couponRow);

    auto *scroll = new QScrollArea(area);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    m_list = new QWidget;
    // showCart casts this layout back to a QVBoxLayout, so the kind must stay the same.
    new QVBoxLayout(m_list);
    scroll->setWidget(m_list);
    m_content->addWidget(scroll, 1);
    // Until the first cart arrives only the spinner shows in this area: there is nothing yet to
    // evaluate the offers against.
    m_banner->hide();
    couponRow->hide();
    scroll->hide();
    column->addWidget(area);

    auto *actions = new QHBoxLayout;
    actions->addStretch(1);
    QPushButton *removeAll =
        button(QStringLiteral("Remove Offer Discounts"), QStringLiteral("removeOfferDiscounts"), this);
    connect(removeAll, &QPushButton::clicked, this, &ApplyOffersDialog::removeOfferDiscounts);
    actions->addWidget(removeAll);
    QPushButton *close = button(QStringLiteral("Close"), QStringLiteral("close"), this);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    actions->addWidget(close);
    column->addLayout(actions);

    // Subscribed last, because the callback uses the widgets built above. The two captured ones
    // are children of the dialog and live as long as it does.
    m_subscription =
        m_cartBloc.cartStream(m_cartType).subscribe(this, [this, couponRow, scroll](const CartModel &cart) {
            m_busy->hide();
            couponRow->show();
            scroll->show();
            showCart(cart);
        });
}

// Points into the session's own customer, so use it at once and don't keep it across a change of
// customer. Null means no session or nobody chosen.
const CustomerModel *ApplyOffersDialog::activeCustomer() const
{
    return m_session && m_session->customer() ? &*m_session->customer() : nullptr;
}

QStringList ApplyOffersDialog::pills() const
{
    return m_pills;
}

QString ApplyOffersDialog::bannerText() const
{
    // Asks whether the banner was explicitly hidden, not whether it is on screen, so the text can
    // be read before the dialog itself is shown.
    if (m_banner->isHidden())
        return QString();
    return m_banner->findChild<QLabel *>(QStringLiteral("appliedBannerText"))->text();
}

// The cart is stored first, as the Apply handlers work on it. Banner, pills and rows are then
// rebuilt together, so they describe the same cart.
void ApplyOffersDialog::showCart(const CartModel &cart)
{
    m_cart = cart;
    // The count comes from the bloc's applied offers, not from the cart passed in.
    const qsizetype applied = m_cartBloc.getAppliedOffers().size();
    m_banner->setVisible(applied > 0);
    m_banner->findChild<QLabel *>(QStringLiteral("appliedBannerText"))
        ->setText(QStringLiteral("Applied: ") + QString::number(applied) + QStringLiteral(" offer(s)"));

    QLayout *layout = m_list->layout();
    clearLayoutLater(layout);
    // Filled in the order of the offers, so the pill at a position belongs to the offer at the
    // same position in m_offers.
    m_pills.clear();
    if (m_offers.isEmpty()) {
        layout->addWidget(new QLabel(QStringLiteral("No offers to show."), m_list));
        return;
    }
    static_cast<QVBoxLayout *>(layout)->setSpacing(10);
    for (const OfferModel &offer : std::as_const(m_offers)) {
        // One evaluation decides the pill's text, its colour and whether Apply is enabled, so the
        // three can't disagree.
        const OfferEvaluation evaluation = m_cartBloc.offerEngine().evaluate(cart, offer, activeCustomer());
        auto *row = new QFrame(m_list);
        row->setObjectName(QStringLiteral("offerRow"));
        row->setProperty("offerId", offer.id.value_or(QString()));
        row->setStyleSheet(QStringLiteral("#offerRow { border: 1px solid #e0e0e0; border-radius: 8px; }"));
        auto *line = new QHBoxLayout(row);
        auto *texts = new QVBoxLayout;
        auto *name = new QLabel(row);
        name->setObjectName(QStringLiteral("offerTitle"));
        // The title is cut to 300 pixels; the tooltip keeps all of it.
        name->setText(name->fontMetrics().elidedText(offer.title, Qt::ElideRight, 300));
        name->setToolTip(offer.title);
        name->setStyleSheet(QStringLiteral("font-weight: bold;"));
        texts->addWidget(name);
        auto *subtitle = new QLabel(subtitleOf(offer), row);
        subtitle->setObjectName(QStringLiteral("offerSubtitle"));
        subtitle->setStyleSheet(QStringLiteral("color: #757575; font-size: 11px;"));
        texts->addWidget(subtitle);
        line->addLayout(texts, 1);
        // A missing message falls back to the fixed text, but an empty one would show as an empty
        // pill.
        const QString pill = evaluation.ok() ? QStringLiteral("Saves ") + moneyText(evaluation.amount(), 2)
                                             : evaluation.message().value_or(QStringLiteral("Not applicable"));
        m_pills << pill;
        auto *status = new QLabel(pill, row);
        status->setObjectName(QStringLiteral("offerPill"));
        status->setStyleSheet(
            evaluation.ok()
                ? QStringLiteral("background: #e8f5e9; color: #2e7d32; border-radius: 8px; padding: 2px 8px;")
                : QStringLiteral("background: #fbe9e7; color: #bf360c; border-radius: 8px; padding: 2px 8px;"));
        line->addWidget(status);
        auto *info = new QToolButton(row);
        info->setObjectName(QStringLiteral("offerInfo"));
        info->setToolTip(QStringLiteral("Info"));
        info->setIcon(style()->standardIcon(QStyle::SP_MessageBoxInformation));
        // The offer is captured by value, so the row's handler doesn't depend on the loop's
        // reference.
        connect(info, &QToolButton::clicked, this, [this, offer] { showOfferInfo(offer); });
        line->addWidget(info);
        QPushButton *apply = button(QStringLiteral("Apply"), QStringLiteral("applyOffer"), row);
        apply->setEnabled(evaluation.ok());
        connect(apply, &QPushButton::clicked, this, [this, offer] { applyOffer(offer); });
        line->addWidget(apply);
        layout->addWidget(row);
    }
    // Takes up the spare height, so that a short list stays at the top.
    static_cast<QVBoxLayout *>(layout)->addStretch(1);
}

// The common last step of the three ways to apply. It reads m_cart without a test, so callers must
// have made sure that a cart has arrived.
void ApplyOffersDialog::applyStep(const OfferModel &offer)
{
    // A missing flag counts as false, so an offer that doesn't say it is combinable replaces what
    // was applied, coupon codes included. An offer with combinable true and no stop flag joins the
    // others.
    if (offer.stopsOtherDiscounts.value_or(false) || !offer.combinable.value_or(false)) {
        m_cartBloc.clearAppliedOffers();
        m_cartBloc.changeAppliedCouponCodes()(QStringList());
    }
    m_cartBloc.addAppliedOffer(offer);
    // Committed after the list of offers has changed, so the cart goes through the flow with the
    // new offer already in place.
    m_cartBloc.commitCartUpdate(*m_cart, m_cartType);
}

void ApplyOffersDialog::applyOffer(const OfferModel &offer)
{
    // No cart has come from the stream yet.
    if (!m_cart)
        return;
    switch (firstModeOf(offer)) {
    // Apply on such a row changes nothing; the offer can be redeemed only through the code field.
    case RedemptionMode::coupon:
        toast(QStringLiteral("Enter the coupon code above to redeem this offer !"));
        return;
    case RedemptionMode::automatic:
        applyStep(offer);
        toast(QStringLiteral("Applied offer: ") + offer.title, 3, true);
        accept();
        return;
    case RedemptionMode::points:
        // Shows its own messages and closes the dialog itself, since the points may not suffice.
        applyWithPoints(offer);
        return;
    }
}

// Worked example: a point is worth 0.05, the customer has 500, an order may take 300 and 100 are
// already used. That leaves 400 available and 200 usable, worth 10.00. A saving of 8.00 needs 160
// points and is applied; one of 12.00 needs 240 and is refused as 40 short. Each failed check ends
// with its own toast and leaves the cart alone.
void ApplyOffersDialog::applyWithPoints(const OfferModel &offer)
{
    try {
        const CartModel cart = *m_cart;
        // The customer on the cart goes before the session's, which is only the fallback.
        std::optional<CustomerModel> customer = cart.customerData;
        if (!customer && activeCustomer())
            customer = *activeCustomer();
        if (!customer) {
            toast(QStringLiteral("Select a customer to redeem points"));
            return;
        }
        const StoreModel &store = m_store;
        if (!store.rewardPointConfiguration || !store.rewardPointConfiguration->enableRewardPoint) {
            toast(QStringLiteral("Reward points are not enabled for this store"));
            return;
        }
        const RedeemPointsSettings &settings = store.rewardPointConfiguration->redeemPointsSettings;
        const double unit = settings.redeemAmountPerUnitPoint.toDouble();
        // Amounts are divided by this value below, so zero must not pass. Written as a negated
        // test, it also stops a value that is not a number.
        if (!(unit > 0)) {
            toast(QStringLiteral("Invalid reward point settings"));
            return;
        }
        // The minimum is measured after discounts and fees: a subtotal of 100 with 15 off and a
        // fee of 5 counts as 90 and misses a minimum of 95.
        const double orderTotal = CartBloc::getCartSubTotal(cart, m_cartType) -
                                  CartBloc::getCartTotalDiscount(cart, m_cartType) +
                                  CartBloc::getCartTotalFee(cart, m_cartType);
        if (settings.minimumOrderTotalToRedeemPoints.toDouble() > orderTotal) {
            toast(QStringLiteral("Minimum order of ") + store.currencySymbol +
                  settings.minimumOrderTotalToRedeemPoints.toString() + QStringLiteral(" required to redeem points"));
            return;
        }
        double rewardAmount = 0;
        // Reward discounts already on the cart have cost points too. Their amounts are summed and
        // turned back into points below.
        for (const FeeOrDiscountModel &entry : cart.feeOrDiscount) {
            if (entry.discountType == DiscountFeeType::discount && entry.rewardDiscount)
                rewardAmount += entry.amount;
        }
        double used = 0;
        if (rewardAmount > 0) {
            // Part of a point costs a whole one: at 0.05 a point, 3.00 is 60 points and 3.01 is
            // 61.
            const double points = std::ceil(rewardAmount / unit - kPointsTolerance);
            used = std::isfinite(points) ? points : 0;
        }
        // The points that the other applied points offers take are used as well, as for "Redeem Points".
        used += pointsUsedByPointsOffers(m_cartBloc, cart, unit, &*customer, offer.id.value_or(QString()));
        const double available = customer->rewardPoints.toDouble() - used;
        // The minimum is compared with what remains after the points already used, not with the
        // full balance.
        if (available < settings.minimumRedeemPoint.toDouble()) {
            toast(QStringLiteral("Minimum of ") + settings.minimumRedeemPoint.toString() +
                  QStringLiteral(" points required before redeeming rewards"));
            return;
        }
        // The limit per order is shared with the points already used. If they exceed it the result
        // is negative, which the next test refuses.
        const double usable = std::min(settings.maximumRedeemPointPerOrder.toDouble() - used, available);
        if (!(usable > 0)) {
            toast(QStringLiteral("Insufficient points to redeem this offer"));
            return;
        }
        const double saving = m_cartBloc.offerEngine().evaluate(cart, offer, activeCustomer()).amount();
        const double needed = std::ceil(saving / unit - kPointsTolerance);
        // Compared in currency rather than in rounded points. With 200 usable points at 0.05, a
        // saving of exactly 10.00 still passes, the tolerance covering rounding noise.
        if (saving <= usable * unit + kPointsTolerance) {
            // The cap has to be set before applyStep, whose commit is to find the offer already
            // limited to the saving just checked.
            m_cartBloc.offerEngine().setPointsCurrencyCap(offer.id.value_or(QString()), saving);
            applyStep(offer);
            toast(QStringLiteral("Applied with ") + recordNumberText(needed) + QStringLiteral(" point(s), saved ") +
                      store.currencySymbol + moneyText(saving, store.decimal),
                  3, true);
            accept();
            return;
        }
        toast(pointsShortMessage(needed, usable));
    } catch (const std::exception &error) {
        toast(QString::fromStdString(error.what()));
    }
}

// Finds the offer that owns the code, checks the redemption limit and the cart, and then applies
// the offer and records the code. The offer's redemption mode isn't consulted here.
void ApplyOffersDialog::applyCoupon()
{
    // Entries are put in capitals as well when compared, so " save10 " matches an entry written
    // "Save10".
    const QString code = m_coupon->text().trimmed().toUpper();
    if (code.isEmpty() || !m_cart)
        return;
    const QDateTime now = QDateTime::fromMSecsSinceEpoch(Clock::nowMs());
    // Both pointers lead into m_offers, so the list must not change while they are in use.
    const OfferModel *found = nullptr;
    const CouponCodeModel *coupon = nullptr;
    for (const OfferModel &offer : std::as_const(m_offers)) {
        if (!offer.couponCodesData)
            continue;
        for (const CouponCodeModel &entry : *offer.couponCodesData) {
            // The window is part of the match: an ended entry doesn't stop the search, and a later
            // one with the same code can still be found.
            if (entry.code.toUpper() == code && couponInWindow(entry, now)) {
                found = &offer;
                coupon = &entry;
                break;
            }
        }
        // The inner break leaves just the entries of one offer; this one ends the search, so the
        // first matching offer in the list wins.
        if (found)
            break;
    }
    if (!found) {
        toast(QStringLiteral("Invalid or expired coupon"));
        return;
    }
    // The limit is that of the entry that matched: an older blocked or ended entry of the same code does not count.
    const double maxRedemptions = coupon->maxRedemptions ? coupon->maxRedemptions->toDouble() : 0;
    // A missing or zero limit means unlimited. With a limit of 100, a count of 99 passes and 100
    // is refused.
    if (maxRedemptions > 0 && coupon->redeemedCount.toDouble() >= maxRedemptions) {
        toast(QStringLiteral("Coupon redemption limit reached"));
        return;
    }
    const OfferModel offer = *found;
    const OfferEvaluation evaluation = m_cartBloc.offerEngine().evaluate(*m_cart, offer, activeCustomer());
    // Stricter than a row's Apply button, which needs only ok(): a coupon that would save nothing
    // is refused.
    if (evaluation.ok() && evaluation.amount() > 0) {
        applyStep(offer);
        // Read after applyStep, which empties the codes for an offer that can't be combined. A
        // combinable offer adds its code to the earlier ones, any other starts a new list.
        QStringList codes = m_cartBloc.getAppliedCouponCodes().value_or(QStringList());
        if (!codes.contains(code))
            codes.append(code);
        m_cartBloc.changeAppliedCouponCodes()(codes);
        toast(QStringLiteral("Coupon applied"), 3, true);
        accept();
        return;
    }
    // A missing message and an empty one both end as the fixed text, so the toast isn't blank.
    QString message = evaluation.message().value_or(QStringLiteral("Coupon not applicable to current cart"));
    if (message.isEmpty())
        message = QStringLiteral("Coupon not applicable to current cart");
    // Adds the offer's minimums as a hint, for example "(min items: 3, min subtotal: 50)". A
    // minimum that is missing or zero is left out.
    QStringList minimums;
    if (offer.minItems && offer.minItems->toDouble() > 0)
        minimums << QStringLiteral("min items: ") + offer.minItems->toString();
    if (offer.minSubtotal && offer.minSubtotal->toDouble() > 0)
        minimums << QStringLiteral("min subtotal: ") + offer.minSubtotal->toString();
    if (!minimums.isEmpty())
        message += QStringLiteral(" (") + minimums.join(QStringLiteral(", ")) + QStringLiteral(")");
    toast(message);
}

// Leaves the dialog open, so that another offer can be picked; the rows and the banner follow the
// next cart from the stream.
void ApplyOffersDialog::removeFromBanner()
{
    m_cartBloc.removeOfferDiscount(m_cartType);
}

// The same removal as from the banner, but this one also closes the dialog.
void ApplyOffersDialog::removeOfferDiscounts()
{
    m_cartBloc.removeOfferDiscount(m_cartType);
    accept();
}

// The sheet is a child of the dialog and goes away with it at the latest. The call doesn't wait
// for it to be closed.
QDialog *ApplyOffersDialog::showOfferInfo(const OfferModel &offer)
{
    auto *sheet = new OfferInfoSheet(offer, this);
    sheet->setModal(true);
    sheet->show();
    return sheet;
}

// Returns null after a toast when the store has no active offers. The dialog works on the list
// read here, so offers that change later appear when it is opened again.
ApplyOffersDialog *showApplyOffersDialog(CartType cartType, CartBloc &cartBloc, AuthenticationProvider *session,
                                         const StoreModel &store, QWidget *context)
{
    const QList<OfferModel> offers = cartBloc.getActiveOffersInStore();
    if (offers.isEmpty()) {
        toast(QStringLiteral("No active offers configured for this store."));
        return nullptr;
    }
    // The session's store is preferred, and the one passed in serves when the session has none.
    // Its reward settings, currency symbol and decimals are what the points check uses.
    const StoreModel shown = session && session->store() ? *session->store() : store;
    auto *dialog =
        new ApplyOffersDialog(cartType, cartBloc, session, shown, offers, context ? context->window() : nullptr);
    dialog->setModal(true);
    // Returns at once, so the caller gets a dialog that is still open and will delete itself when
    // closed.
    dialog->show();
    return dialog;
}

} // namespace pos
