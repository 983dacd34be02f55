/*
 * Builds the quick-amount buttons and the digit keypad of the payment column, which both write to
 * the amount text of the payment bloc found through the parent widget. A new cart from the cart
 * stream rebuilds the buttons from what is still due, while the keypad only keeps a pointer to it
 * for Pay and Back. A typed key reads the bloc's text, applies the shared key rule and writes the
 * result back. Pay hands the cart to CartPay, and Back resets a sales return's discount and fee
 * before it signals the screen.
 */
#include "screen/payment/payment_keypad.h"

#include "bloc/cart_bloc.h"
#include "bloc/cart_flow.h"
#include "model/fee_or_discount.h"
#include "platform/platform_helpers.h"
#include "provider/authentication.h"
#include "screen/payment/cart_pay.h"
#include "screen/payment/cart_payment_bloc.h"
#include "util/money.h"
#include "widget/app_theme.h"
#include "widget/cart_action_buttons/cart_action_icons.h"
#include "widget/controls/digit_keys.h"
#include "widget/discount_and_fees/discount_and_fee_calculator_ui.h"
#include "widget/responsive_breakpoints.h"

#include <QGridLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace pos {

namespace {

bool keypadIsSalesReturn(CartType cartType)
{
    return cartFlow(cartType).isSalesReturn();
}

// An invalid background, such as a default QColor(), means no fill: the key is transparent and its
// pressed shade comes from the colour scheme, as there is no colour to darken.
QString keyStyle(const QColor &background, const QColor &text, int pixelSize, bool bold)
{
    const QString fill = background.isValid() ? background.name() : QStringLiteral("transparent");
    return QStringLiteral("QPushButton { background: %1; color: %2; font-size: %3px; font-weight: %4;"
                          " border: 1px solid %5; border-radius: 5px; }"
                          "QPushButton:pressed { background: %6; }")
        .arg(fill, text.name(), QString::number(pixelSize), bold ? QStringLiteral("bold") : QStringLiteral("normal"),
             appColorScheme().outlineVariant.name(),
             background.isValid() ? background.darker(115).name() : appColorScheme().surfaceContainerHigh.name());
}

// back() passes this to the cart bloc twice, once as the discount and once as the fee.
FeeOrDiscountModel zeroEntry(DiscountFeeType kind)
{
    FeeOrDiscountModel entry;
    entry.discountType = kind;
    entry.amount = 0;
    entry.amountType = DiscountFeeAmountType::fixed;
    entry.original = false;
    entry.returned = false;
    entry.rewardDiscount = false;
    entry.rewardPoints = Number(0);
    return entry;
}

} // namespace

// ---- quick amounts ----

PaymentPredictionButtons::PaymentPredictionButtons(CartType cartType, const ScreenContext &context, QWidget *parent)
    : QWidget(parent)
    , m_cartType(cartType)
    , m_context(&context)
    , m_bloc(CartPaymentBlocProvider::of(parent))
{
    setObjectName(QStringLiteral("paymentPredictionButtons"));
    // Copied once, so the symbol and decimals stay those of construction time. Without a session
    // or store the symbol is empty and paymentDecimals() gets null.
    if (context.session)
        m_store = context.session->store();
    m_grid = new QGridLayout(this);
    m_grid->setContentsMargins(0, 0, 0, 0);
    m_grid->setSpacing(8);
    // Subscribed after the grid and the store are set, because showCart() uses both as soon as a
    // cart arrives.
    m_cartSubscription = CartStream::getCartStream(m_cartType, context).subscribe(this, [this](const CartModel &cart) {
        showCart(cart);
    });
}

PaymentPredictionButtons::~PaymentPredictionButtons() = default;

// Finds the buttons by object name among the children, which is why showCart() has to detach the
// old ones before their deferred deletion.
QList<QPushButton *> PaymentPredictionButtons::buttons() const
{
    return findChildren<QPushButton *>(QStringLiteral("quickAmount"));
}

QStringList PaymentPredictionButtons::amountTexts() const
{
    QStringList texts;
    for (QPushButton *button : buttons())
        texts.append(button->property("amountText").toString());
    return texts;
}

QStringList PaymentPredictionButtons::captions() const
{
    QStringList texts;
    for (QPushButton *button : buttons())
        texts.append(button->property("caption").toString());
    return texts;
}

void PaymentPredictionButtons::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeButtons();
}

void PaymentPredictionButtons::placeButtons()
{
    // A row of amounts on a till screen, rather than two, leaves the keypad in view.
    constexpr int kNarrowest = 112;
    const int spacing = m_grid->horizontalSpacing();
    // The added spacing makes up for the last cell having no gap after it. With a spacing of 8 and
    // a width of 480, 488 / 120 gives 4 to a row; three buttons cap that at 3, and a width of 100
    // gives 0, raised to 1.
    const int perRow = int(std::clamp<qsizetype>((width() + spacing) / (kNarrowest + spacing), 1,
                                                 std::max<qsizetype>(1, m_buttons.size())));
    // A resize that keeps the column count ends here. showCart() sets m_perRow to 0, which the
    // clamp can't return, so new buttons are always placed.
    if (perRow == m_perRow && m_grid->count() == m_buttons.size())
        return;
    m_perRow = perRow;
    // takeAt() hands over only the layout item; the button itself remains a child of this widget
    // and is added again below.
    while (QLayoutItem *item = m_grid->takeAt(0))
        delete item;
    // QGridLayout doesn't drop columns once used, so without this reset a column left over from a
    // wider layout would keep its stretch and take up empty space.
    for (int c = 0; c < m_grid->columnCount(); ++c)
        m_grid->setColumnStretch(c, 0);
    for (int i = 0; i < m_buttons.size(); ++i) {
        // Fills row by row: at 4 to a row, index 5 lands in row 1, column 1.
        m_grid->addWidget(m_buttons[i], i / perRow, i % perRow);
        m_grid->setColumnStretch(i % perRow, 1);
    }
}

// The old buttons go before anything is worked out, so every early return below leaves the widget
// empty instead of offering amounts for an earlier cart.
void PaymentPredictionButtons::showCart(const CartModel &cart)
{
    while (QLayoutItem *item = m_grid->takeAt(0)) {
        if (QWidget *widget = item->widget()) {
            widget->hide();
            // deleteLater() waits for the event loop, and until then a child still attached would
            // turn up in buttons().
            widget->setParent(nullptr);
            widget->deleteLater();
        }
        delete item;
    }
    m_buttons.clear();
    m_perRow = 0;
    const int decimals = paymentDecimals(m_store ? &*m_store : nullptr);
    const QString symbol = m_store ? m_store->currencySymbol : QString();
    double due = 0;
    QString caption;
    try {
        if (keypadIsSalesReturn(m_cartType)) {
            if (!m_context->cartBloc)
                return;
            const double net = m_context->cartBloc->getSalesReturnNetAmount(cart, m_cartType);
            // The sign of the net only picks the caption. With a net of -20 and a payment total of
            // 5, 15 is due under "Collect"; a net of 20 gives the same 15 under "Return".
            due = std::abs(net) - CartBloc::getTotalOfAllPaymentMethods(cart, true);
            caption = net > 0 ? QStringLiteral("Return") : QStringLiteral("Collect");
        } else {
            due = cartPaymentDue(cart, m_cartType);
        }
    } catch (const std::exception &error) {
        handleError(error);
        return;
    }
    // The negated test also stops NaN, for which every comparison is false; infinity needs the
    // second test.
    if (!(due > 0) || !std::isfinite(due))
        return;
    due = roundMoney(due, decimals);
    // Tested again because rounding can remove a tiny remainder: 0.004 at two decimals becomes 0.
    if (!(due > 0))
        return;
    const QList<double> amounts = getQuickCheckoutPaymentPredictions(decimals, due);
    for (int i = 0; i < amounts.size(); ++i) {
        const QString text = moneyText(amounts[i], decimals);
        auto *button = new QPushButton(this);
        button->setObjectName(QStringLiteral("quickAmount"));
        // The visible text sits on child labels and the button's own text stays empty, so
        // amountTexts() and captions() read these properties instead.
        button->setProperty("amountText", symbol + text);
        button->setProperty("caption", caption);
        button->setMinimumHeight(caption.isEmpty() ? 44 : 56);
        // A tap leaves the keyboard focus where it was, for example in the amount field.
        button->setFocusPolicy(Qt::NoFocus);
        button->setStyleSheet(QStringLiteral("QPushButton { background: %1; border: 1px solid %2; border-radius: 5px;"
                                             " font-size: 16px; font-weight: bold; color: %3; }")
                                  .arg(appColorScheme().surfaceContainerLow.name(),
                                       appColorScheme().outlineVariant.name(), getPrimaryColor().name()));
        auto *layout = new QVBoxLayout(button);
        layout->setContentsMargins(6, 2, 6, 2);
        layout->setSpacing(0);
        if (!caption.isEmpty()) {
            auto *small = new QLabel(caption, button);
            small->setObjectName(QStringLiteral("quickAmountCaption"));
            small->setAlignment(Qt::AlignCenter);
            small->setStyleSheet(QStringLiteral("font-size: 11px; font-weight: normal; color: #616161;"));
            layout->addWidget(small);
        }
        auto *label = new QLabel(symbol + text, button);
        label->setObjectName(QStringLiteral("quickAmountText"));
        label->setAlignment(Qt::AlignCenter);
        // Mouse events pass through the label to the button beneath it.
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
        label->setStyleSheet(
            QStringLiteral("font-size: 16px; font-weight: bold; color: %1;").arg(getPrimaryColor().name()));
        layout->addWidget(label);
        // Captures the bare amount, so the currency symbol shown on the label stays out of the
        // amount being typed. The amount replaces what was there.
        connect(button, &QPushButton::clicked, this, [this, text] {
            m_bloc.updateText(QString());
            m_bloc.updateText(text);
        });
        m_buttons.append(button);
    }
    // Called directly, since a new set of buttons need not change the width and so may bring no
    // resize event.
    placeButtons();
}

// ---- keypad ----

CartPaymentCalculatorUI::CartPaymentCalculatorUI(CartType cartType, const ScreenContext &context, QWidget *parent)
    : QWidget(parent)
    , m_cartType(cartType)
    , m_context(&context)
    , m_bloc(CartPaymentBlocProvider::of(parent))
{
    setObjectName(QStringLiteral("cartPaymentCalculator"));
    m_grid = new QGridLayout(this);
    m_grid->setContentsMargins(0, 0, 0, 0);
    m_grid->setSpacing(8);
    // addPaymentKeys() supplies each key's cell, label and object name; the key with an empty
    // label gets the backspace icon.
    addPaymentKeys([this](int row, int column, const QString &label, const QString &name) {
        QPushButton *key = addKey(row, column, label, name);
        if (label.isEmpty()) {
            key->setIcon(cartActionIcon(CartActionIcon::backspace, appColorScheme().onSurface));
            key->setIconSize(QSize(32, 32));
        }
        return key;
    });
    for (int i = 0; i < 4; ++i)
        m_grid->setColumnStretch(i, 1);
    const ValueStreamView<CartModel> cart = CartStream::getCartStream(m_cartType, context);
    // Keeping the stream's shared pointer avoids copying the cart. m_cart is null until the first
    // value, which pay() and back() check.
    m_cartSubscription = cart.subscribe(this, [this, cart](const CartModel &) { m_cart = cart.valuePointer(); });
}

CartPaymentCalculatorUI::~CartPaymentCalculatorUI() = default;

QPushButton *CartPaymentCalculatorUI::key(const QString &objectName) const
{
    return findChild<QPushButton *>(objectName);
}

void CartPaymentCalculatorUI::setKeyHeight(int height)
{
    for (QPushButton *button : findChildren<QPushButton *>())
        button->setFixedHeight(height);
}

// The object name decides both the style and the action, so renaming a key changes what it does.
QPushButton *CartPaymentCalculatorUI::addKey(int row, int column, const QString &label, const QString &objectName)
{
    auto *button = new QPushButton(label, this);
    button->setObjectName(objectName);
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    button->setFixedHeight(60);
    button->setFocusPolicy(Qt::NoFocus);
    const QColor text = appColorScheme().onSurface;
    if (objectName == QLatin1String("keyPay"))
        button->setStyleSheet(keyStyle(getPrimaryColor(), Qt::white, 22, true));
    else if (objectName == QLatin1String("keyBack"))
        button->setStyleSheet(keyStyle(appColorScheme().outline, appColorScheme().onPrimary, 18, false));
    else if (objectName == QLatin1String("keyClear"))
        button->setStyleSheet(keyStyle(QColor(), text, 18, false));
    else
        button->setStyleSheet(keyStyle(QColor(), text, 26, true));
    m_grid->addWidget(button, row, column);
    // A name without its own branch loses its first three characters and the rest is typed: "key7"
    // types "7". Names are compared whole, so "keyBack" doesn't catch "keyBackspace".
    connect(button, &QPushButton::clicked, this, [this, objectName] {
        if (objectName == QLatin1String("keyPay"))
            pay();
        else if (objectName == QLatin1String("keyBack"))
            back();
        else if (objectName == QLatin1String("keyBackspace"))
            pressKey(QStringLiteral("backspace"));
        else if (objectName == QLatin1String("keyClear"))
            pressKey(QStringLiteral("Clear"));
        else if (objectName == QLatin1String("keyDot"))
            pressKey(QStringLiteral("."));
        else
            pressKey(objectName.mid(3));
    });
    return button;
}

void CartPaymentCalculatorUI::pressKey(const QString &key)
{
    // Before the stream has a value the text counts as empty. The key rule returns the whole new
    // text, or nothing when the text is to stay as it is.
    const QString current = m_bloc.textStream().hasValue() ? m_bloc.textStream().value() : QString();
    // The same keypad rules as the discount page's.
    if (std::optional<QString> next = discountAndFeeAmountAfterKey(current, key))
        m_bloc.updateText(*next);
}

void CartPaymentCalculatorUI::pay()
{
    if (!m_cart)
        return;
    CartPay::payAction(m_context->session, m_context->cartBloc, *m_cart, &m_bloc, m_cartType, this);
}

// Ignored until a cart has arrived and while the bloc is loading, so this key can't leave the
// screen during that time.
void CartPaymentCalculatorUI::back()
{
    if (!m_cart || m_bloc.isLoading())
        return;
    if (keypadIsSalesReturn(m_cartType) && m_context->cartBloc) {
        // The return's billing works its discount and fee out again.
        try {
            QPointer<CartPaymentCalculatorUI> self(this);
            m_context->cartBloc->addDiscountFee(*m_cart, m_cartType, zeroEntry(DiscountFeeType::discount), false);
            // Fetched afresh so that the fee is reset on the cart as it stands after the discount
            // call. The shared pointer keeps that cart alive during the second call, even if the
            // stream moves on.
            const std::shared_ptr<const CartModel> next = m_context->cartBloc->cartStream(m_cartType).valuePointer();
            m_context->cartBloc->addDiscountFee(*next, m_cartType, zeroEntry(DiscountFeeType::fee), false);
            if (!self)
                return;
        } catch (const std::exception &error) {
            // A failed reset is reported but doesn't hold the cashier here: control goes on to the
            // signal below.
            handleError(error);
        }
    }
    emit backRequested();
}

} // namespace pos
