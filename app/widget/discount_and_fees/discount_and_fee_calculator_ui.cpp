/*
 * Turns key presses into amount text and, on "Update Total", into a discount or fee on the cart. A
 * click goes through pressKey to a pure text function, whose result is published on the bloc; the
 * subscription to that stream then refreshes the update key. The cart arrives through a second
 * subscription and is kept as a shared snapshot. Committing checks the amount, checks a discount
 * against the cart, adds the entry, clears the input and asks the page to close.
 */
#include "widget/discount_and_fees/discount_and_fee_calculator_ui.h"

#include "bloc/cart_bloc.h"
#include "model/fee_or_discount.h"
#include "platform/platform_helpers.h"
#include "util/helper.h"
#include "util/toast.h"
#include "widget/app_theme.h"
#include "widget/cart_action_buttons/cart_action_icons.h"
#include "widget/controls/digit_keys.h"
#include "widget/discount_and_fees/discount_and_fee_bloc.h"

#include <QGridLayout>
#include <QPointer>
#include <QPushButton>

#include <cmath>
#include <exception>

namespace pos {

namespace {

const QString kUpdateTotal = QStringLiteral("Update Total");
const QString kEmpty = QStringLiteral("empty");
const QString kClear = QStringLiteral("Clear");
const QString kBack = QStringLiteral("Back");
const QString kBackspace = QStringLiteral("backspace");

// An invalid background colour means a transparent key, which then takes its pressed colour from
// the scheme instead of a darker shade of its own.
QString keyStyle(const QColor &background, const QColor &text, int pixelSize, bool bold)
{
    const QString fill = background.isValid() ? background.name(QColor::HexArgb) : QStringLiteral("transparent");
    return QStringLiteral("QPushButton { background: %1; color: %2; font-size: %3px; font-weight: %4;"
                          " border: 1px solid %5; border-radius: 5px; }"
                          "QPushButton:pressed { background: %6; }")
        .arg(fill, text.name(), QString::number(pixelSize), bold ? QStringLiteral("bold") : QStringLiteral("normal"),
             appColorScheme().outlineVariant.name(),
             background.isValid() ? background.darker(115).name() : appColorScheme().surfaceContainerHigh.name());
}

} // namespace

// An empty string and no value differ here: the first clears the amount, the second tells the
// caller to publish nothing. Pressing ".", "5", "." gives "0.", then "0.5", then no value.
std::optional<QString> discountAndFeeAmountAfterKey(const QString &amount, const QString &key)
{
    if (key == kClear)
        return QString();
    if (key == kBackspace) {
        if (amount.isEmpty())
            return std::nullopt;
        return amount.left(amount.size() - 1);
    }
    if (key == QLatin1String("0")) {
        if (amount == QLatin1String("0"))
            return std::nullopt;
        return amount + key;
    }
    if (key == QLatin1String("00")) {
        // Zeros are refused where they would only lead the number; after "5" the key gives "500",
        // and after "0." it gives "0.00".
        if (amount.isEmpty() || amount == QLatin1String("0"))
            return std::nullopt;
        return amount + key;
    }
    if (key == QLatin1String(".")) {
        if (amount.contains(QLatin1Char('.')))
            return std::nullopt;
        if (amount.isEmpty())
            return QStringLiteral("0.");
        return amount + key;
    }
    // Unknown keys fall through to no value, so they leave the amount alone.
    if (key.size() == 1 && key.at(0) >= QLatin1Char('1') && key.at(0) <= QLatin1Char('9'))
        return amount + key;
    return std::nullopt;
}

FeeOrDiscountModel discountAndFeeEntry(CartType cartType, DiscountFeeType kind, DiscountFeeAmountType amountType,
                                       double amount, const QString &reason)
{
    FeeOrDiscountModel entry;
    entry.reason = reason;
    entry.discountType = kind;
    entry.amount = amount;
    entry.amountType = amountType;
    entry.original = cartType != CartType::sales_return && cartType != CartType::guest_sales_return;
    entry.returned = false;
    entry.rewardDiscount = false;
    entry.rewardPoints = Number(0);
    return entry;
}

// The bloc is looked up in the initialiser list, so the provider must already be reachable from
// the parent; otherwise the lookup throws before any key is built. The update key has to exist
// before the subscriptions, because their callbacks restyle it.
DiscountAndFeeCalculatorUI::DiscountAndFeeCalculatorUI(CartType cartType, CartBloc &cartBloc, QWidget *parent)
    : QWidget(parent)
    , m_cartType(cartType)
    , m_cartBloc(cartBloc)
    , m_bloc(DiscountAndFeeBlocProvider::of(parent))
{
    setObjectName(QStringLiteral("discountAndFeeCalculator"));
    m_grid = new QGridLayout(this);
    m_grid->setContentsMargins(0, 0, 0, 0);
    m_grid->setSpacing(8);

    addDigitKeys([this](int row, int column, const QString &label, const QString &name) {
        return addKey(row, column, label, name);
    });
    addKey(0, 3, kClear, QStringLiteral("keyClear"));
    QPushButton *backspace = addKey(1, 3, QString(), QStringLiteral("keyBackspace"));
    backspace->setIcon(cartActionIcon(CartActionIcon::backspace, appColorScheme().onSurface));
    backspace->setIconSize(QSize(32, 32));
    backspace->setToolTip(QStringLiteral("Backspace"));
    m_updateKey = addKey(2, 3, kEmpty, QStringLiteral("keyUpdateTotal"));
    addKey(3, 3, kBack, QStringLiteral("keyBack"));
    for (int i = 0; i < 4; ++i) {
        m_grid->setRowStretch(i, 1);
        m_grid->setColumnStretch(i, 1);
    }

    // The callback ignores its argument and takes the stream's shared pointer instead, so the cart
    // stays alive for as long as this widget refers to it.
    m_cartSubscription = m_cartBloc.cartStream(m_cartType).subscribe(this, [this](const CartModel &) {
        m_cart = m_cartBloc.cartStream(m_cartType).valuePointer();
        refreshUpdateKey();
    });
    m_amountSubscription = m_bloc.inputAmount().subscribe(this, [this](const QString &) { refreshUpdateKey(); });
    // Gives the key its right look even if neither stream has delivered a value yet.
    refreshUpdateKey();
}

DiscountAndFeeCalculatorUI::~DiscountAndFeeCalculatorUI() = default;

// Null when no key has that name.
QPushButton *DiscountAndFeeCalculatorUI::key(const QString &objectName) const
{
    return findChild<QPushButton *>(objectName);
}

// Asks only whether the values are present, not whether the amount is usable: an empty text
// passes, and _updateTotal rejects bad amounts with a message.
bool DiscountAndFeeCalculatorUI::canUpdateTotal() const
{
    return m_cart != nullptr && m_bloc.inputAmount().hasValue() && m_bloc.getDiscountFeeType().hasValue() &&
           m_bloc.getDiscountFeeAmountType().hasValue();
}

QPushButton *DiscountAndFeeCalculatorUI::addKey(int row, int column, const QString &label, const QString &objectName)
{
    auto *button = new QPushButton(label, this);
    button->setObjectName(objectName);
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    button->setMinimumSize(64, 64);
    // Keeps the keyboard focus where it is, such as in a text field, while the keypad is clicked.
    button->setFocusPolicy(Qt::NoFocus);
    const QColor text = appColorScheme().onSurface;
    if (objectName == QLatin1String("keyBack"))
        button->setStyleSheet(keyStyle(appColorScheme().outline, appColorScheme().onPrimary, 18, false));
    else if (label == kClear)
        button->setStyleSheet(keyStyle(QColor(), text, 18, false));
    else
        button->setStyleSheet(keyStyle(QColor(), text, 30, true));
    m_grid->addWidget(button, row, column);
    // The object name decides the action, not the label, because the update key's label changes
    // and the backspace key has none.
    connect(button, &QPushButton::clicked, this, [this, objectName] {
        if (objectName == QLatin1String("keyUpdateTotal")) {
            // The key stays clickable while it reads "empty", so readiness is checked again here.
            if (canUpdateTotal())
                _updateTotal();
        } else if (objectName == QLatin1String("keyBack")) {
            emit closeRequested();
        } else if (objectName == QLatin1String("keyBackspace")) {
            pressKey(kBackspace);
        } else if (objectName == QLatin1String("keyClear")) {
            pressKey(kClear);
        } else if (objectName == QLatin1String("keyDot")) {
            pressKey(QStringLiteral("."));
        } else {
            // Drops the leading "key" of the name: "key7" is pressed as "7" and "key00" as "00".
            pressKey(objectName.mid(3));
        }
    });
    return button;
}

// Works from the bloc's current text rather than a copy of its own, so keys continue from whatever
// was last published there.
void DiscountAndFeeCalculatorUI::pressKey(const QString &key)
{
    const QString current = m_bloc.inputAmount().hasValue() ? m_bloc.inputAmount().value() : QString();
    if (std::optional<QString> next = discountAndFeeAmountAfterKey(current, key))
        m_bloc.changeInputAmount(*next);
}

void DiscountAndFeeCalculatorUI::refreshUpdateKey()
{
    const bool ready = canUpdateTotal();
    m_updateKey->setText(ready ? kUpdateTotal : kEmpty);
    if (ready)
        m_updateKey->setStyleSheet(keyStyle(getPrimaryColor(), Qt::white, 18, false));
    else
        m_updateKey->setStyleSheet(keyStyle(QColor(), appColorScheme().onSurface, 30, true));
}

void DiscountAndFeeCalculatorUI::_updateTotal()
{
    // A local share of the cart: adding the entry can make the cart stream replace m_cart, while
    // the reference passed below must stay valid.
    const std::shared_ptr<const CartModel> cart = m_cart;
    const QString amountText = m_bloc.inputAmount().value();
    const double amount = convertToDouble(amountText);
    // A run of digits too long for a double reads as infinity: no cart total can take that.
    if (!(amount > 0) || !std::isfinite(amount)) {
        // Zero and negative amounts end up here, and so does NaN, which the negated comparison
        // catches because NaN > 0 is false. The input is left as typed.
        toast(QStringLiteral("Please add an amount"));
        return;
    }
    const QString reason = m_bloc.reason().hasValue() ? m_bloc.reason().value() : QString();
    const FeeOrDiscountModel entry = discountAndFeeEntry(m_cartType, m_bloc.getDiscountFeeType().value(),
                                                         m_bloc.getDiscountFeeAmountType().value(), amount, reason);
    try {
        // Only discounts are held against the cart; a fee skips this check. It sits inside the try
        // block so that an exception from it is reported like one from the commit.
        if (entry.discountType == DiscountFeeType::discount && !CartBloc::canAddDiscount(*cart, m_cartType, entry)) {
            toast(QStringLiteral("Discount should be less than that of 'Total Paying'."));
            return;
        }
        // Listeners to the cart change may delete this widget during the call. The guarded pointer
        // turns null in that case, and no member may be touched afterwards.
        QPointer<DiscountAndFeeCalculatorUI> self(this);
        m_cartBloc.addDiscountFee(*cart, m_cartType, entry);
        if (!self)
            return;
    } catch (const std::exception &error) {
        handleError(error);
        // The input is kept and the page stays open, so the user can try again.
        return;
    }
    // Cleared only after a successful commit; the chosen kind and amount type stay as they are.
    m_bloc.changeInputAmount(QString());
    m_bloc.changeReason(QString());
    emit closeRequested();
}

} // namespace pos
