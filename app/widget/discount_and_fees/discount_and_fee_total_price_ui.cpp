/*
 * Shows how the entry being typed changes the cart's subtotal. Four subscriptions (cart, kind,
 * amount kind, amount text) each store their value in a member and call refresh(), which
 * recomputes all rows from those members, so the order of deliveries does not matter. The
 * arithmetic sits in discountAndFeeTotals(), which touches no widget. Rows are made once by
 * addRow() and afterwards found by their row name.
 */
#include "widget/discount_and_fees/discount_and_fee_total_price_ui.h"

#include "bloc/cart_bloc.h"
#include "platform/platform_helpers.h"
#include "util/helper.h"
#include "widget/app_theme.h"
#include "widget/discount_and_fees/discount_and_fee_bloc.h"

#include <QFrame>
#include <QLabel>
#include <QVBoxLayout>

namespace pos {

namespace {

const QColor kDiscountAndFeeTotalPriceUiGreen(0x4c, 0xaf, 0x50);
const QColor kDiscountAndFeeTotalPriceUiRed(0xf4, 0x43, 0x36);

} // namespace

// Cut with an ellipsis when the panel is too narrow for the amount.
class DiscountAndFeeAmountLabel : public QLabel
{
public:
    using QLabel::QLabel;

    // The full text is kept three times over: m_full for cutting again, the "fullText" property
    // for amountText(), and the tooltip for the cashier.
    void setFullText(const QString &text)
    {
        m_full = text;
        setProperty("fullText", text);
        setToolTip(text);
        updateElided();
    }
    // QLabel's own minimum is as wide as its text and would keep the panel from getting narrow
    // enough for the ellipsis to be needed.
    QSize minimumSizeHint() const override { return {20, QLabel::minimumSizeHint().height()}; }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QLabel::resizeEvent(event);
        // Cuts from m_full rather than from the shown text, so a wider label gets its missing
        // characters back.
        updateElided();
    }

private:
    void updateElided() { setText(fontMetrics().elidedText(m_full, Qt::ElideRight, qMax(0, contentsRect().width()))); }

    QString m_full;
};

// With subtotal 80 and "15" as a percentage, value is 80 * 0.15 = 12: a discount leaves a balance
// of 68, a fee makes it 92. As a fixed amount the same text gives 65 or 95. The figure of the
// other kind stays 0. Nothing is rounded or limited here, so a fixed discount of 25 on 10 gives
// -15.
DiscountAndFeeTotals discountAndFeeTotals(double subTotal, DiscountFeeType kind, DiscountFeeAmountType amountType,
                                          const QString &amountText)
{
    const double typed = convertToDouble(amountText);
    const double value = amountType == DiscountFeeAmountType::fixed ? typed : subTotal * (typed / 100);
    DiscountAndFeeTotals totals;
    totals.totalPaying = subTotal;
    if (kind == DiscountFeeType::discount) {
        totals.discount = value;
        totals.balanceToCollect = subTotal - value;
    } else {
        totals.fee = value;
        totals.balanceToCollect = subTotal + value;
    }
    return totals;
}

DiscountAndFeeTotalPriceUI::DiscountAndFeeTotalPriceUI(CartType cartType, CartBloc &cartBloc, StoreModel store,
                                                       QWidget *parent)
    : QWidget(parent)
    , m_cartType(cartType)
    , m_cartBloc(cartBloc)
    , m_store(std::move(store))
    , m_bloc(DiscountAndFeeBlocProvider::of(parent))
{
    setObjectName(QStringLiteral("discountAndFeeTotalPrice"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(8);
    addRow(QStringLiteral("totalPaying"), appColorScheme().onSurface);
    addRow(QStringLiteral("discount"), kDiscountAndFeeTotalPriceUiGreen);
    addRow(QStringLiteral("fee"), kDiscountAndFeeTotalPriceUiRed);
    addRow(QStringLiteral("balanceToCollect"), getPrimaryColor());
    layout->addStretch(1);

    // Keeps the stream's shared pointer instead of the reference passed in, so the cart stays
    // alive for refreshes that another input causes.
    m_cartSubscription = m_cartBloc.cartStream(m_cartType).subscribe(this, [this](const CartModel &) {
        m_cart = m_cartBloc.cartStream(m_cartType).valuePointer();
        refresh();
    });
    m_kindSubscription = m_bloc.getDiscountFeeType().subscribe(this, [this](DiscountFeeType kind) {
        m_kind = kind;
        refresh();
    });
    m_amountTypeSubscription = m_bloc.getDiscountFeeAmountType().subscribe(this, [this](DiscountFeeAmountType type) {
        m_amountType = type;
        refresh();
    });
    m_amountSubscription = m_bloc.inputAmount().subscribe(this, [this](const QString &text) {
        m_amountText = text;
        refresh();
    });
    // Titles and amounts are set only in refresh(), so this fills the rows even if no stream has
    // delivered a value; without a cart the subtotal counts as 0.
    refresh();
}

DiscountAndFeeTotalPriceUI::~DiscountAndFeeTotalPriceUI() = default;

// Needs the QVBoxLayout to be installed already. `row` is the key for everything later: "fee"
// names the widgets "feeDivider", "feeTitle" and "feeAmount".
void DiscountAndFeeTotalPriceUI::addRow(const QString &row, const QColor &amountColour)
{
    auto *box = qobject_cast<QVBoxLayout *>(layout());
    // The first row has nothing above it to be divided from.
    if (row != QLatin1String("totalPaying")) {
        auto *divider = new QFrame(this);
        divider->setObjectName(row + QStringLiteral("Divider"));
        divider->setFrameShape(QFrame::HLine);
        divider->setStyleSheet(QStringLiteral("color: %1;").arg(appColorScheme().outlineVariant.name()));
        box->addWidget(divider);
    }
    auto *title = new QLabel(this);
    title->setObjectName(row + QStringLiteral("Title"));
    title->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    title->setStyleSheet(QStringLiteral("font-weight: bold; font-size: 16px;"));
    box->addWidget(title);
    auto *amount = new DiscountAndFeeAmountLabel(this);
    // The label class has no Q_OBJECT, so findChild() cannot tell it from a plain QLabel. The hash
    // keeps the typed pointer that refresh() needs for setFullText().
    m_amounts.insert(row, amount);
    amount->setObjectName(row + QStringLiteral("Amount"));
    amount->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    amount->setStyleSheet(QStringLiteral("font-weight: bold; font-size: 26px; color: %1;").arg(amountColour.name()));
    box->addWidget(amount);
}

// An unknown row name gives an empty string.
QString DiscountAndFeeTotalPriceUI::titleText(const QString &row) const
{
    const auto *label = findChild<QLabel *>(row + QStringLiteral("Title"));
    return label ? label->text() : QString();
}

// Reads the property and not the label's text, which may be cut with an ellipsis.
QString DiscountAndFeeTotalPriceUI::amountText(const QString &row) const
{
    const auto *label = findChild<QLabel *>(row + QStringLiteral("Amount"));
    return label ? label->property("fullText").toString() : QString();
}

void DiscountAndFeeTotalPriceUI::refresh()
{
    const double subTotal = m_cart ? CartBloc::getCartSubTotal(*m_cart, m_cartType) : 0.0;
    const DiscountAndFeeTotals totals = discountAndFeeTotals(subTotal, m_kind, m_amountType, m_amountText);
    // The sign in a title marks the row that counts: "Discount(-)" beside "Fee", or "Discount"
    // beside "Fee(+)". The amounts themselves are passed on as computed, without an added sign.
    const bool discount = m_kind == DiscountFeeType::discount;
    const auto set = [this](const QString &row, const QString &title, double amount) {
        if (auto *label = findChild<QLabel *>(row + QStringLiteral("Title")))
            label->setText(title);
        if (auto *label = m_amounts.value(row))
            label->setFullText(CartBloc::getPriceWithCurrencySymbolAndFloatDigit(amount, m_store));
    };
    set(QStringLiteral("totalPaying"), QStringLiteral("Total Paying"), totals.totalPaying);
    set(QStringLiteral("discount"), discount ? QStringLiteral("Discount(-)") : QStringLiteral("Discount"),
        totals.discount);
    set(QStringLiteral("fee"), discount ? QStringLiteral("Fee") : QStringLiteral("Fee(+)"), totals.fee);
    set(QStringLiteral("balanceToCollect"), QStringLiteral("Balance to collect"), totals.balanceToCollect);
}

} // namespace pos
