/*
 * Builds the parts of the saleback payment screen and carries a payment from typing to posting.
 * The parts don't call one another; they meet on the text streams of the screen's bloc and on the
 * saleback cart stream of CartBloc. A typed character, keypad key or quick amount is published on
 * the bloc, which refills the fields and redraws the figures. Adding or removing a payment goes
 * through CartBloc, and totals, chips and quick amounts follow the cart. Pay checks the discount,
 * stores it with the fee in the cart at checkout, has card payments confirmed and hands the cart
 * to SalebackPay. Parts that use the bloc need its provider above them when they are built.
 */
#include "screen/buyback_sales/payments/saleback_payment_panels.h"

#include "bloc/cart_bloc.h"
#include "model/fee_or_discount.h"
#include "platform/dialog_wait.h"
#include "platform/live_query.h"
#include "platform/platform_helpers.h"
#include "provider/authentication.h"
#include "screen/buyback_sales/payments/pay.h"
#include "screen/buyback_sales/payments/payment_bloc.h"
#include "util/helper.h"
#include "util/regx.h"
#include "util/toast.h"
#include "widget/app_theme.h"
#include "widget/cart_action_buttons/cart_action_icons.h"
#include "widget/clear_layout.h"
#include "widget/controls/digit_keys.h"
#include "widget/controls/drop_down_widget.h"
#include "widget/controls/text_field_price_prefix.h"
#include "widget/discount_and_fees/discount_and_fee_calculator_ui.h"
#include "widget/payment/payment_shared.h"
#include "widget/tiles/flow_layout.h"

#include <QComboBox>
#include <QCoroSignal>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace pos {

// Gives a copy, so a panel that keeps it in m_store goes on formatting with the store it was built
// with, while _pay() asks again at each press.
StoreModel salebackStore(const ScreenContext &context)
{
    if (context.session && context.session->store())
        return *context.session->store();
    // Without a session or a selected store, amounts are still formatted and rounded, with two
    // decimals.
    StoreModel store;
    store.decimal = 2;
    return store;
}

namespace {

// Dereferences cartBloc without a check, so callers test it first.
ValueStreamView<CartModel> salebackCart(const ScreenContext &context)
{
    return context.cartBloc->salebackCart();
}

// Null when there is no CartBloc or its saleback stream has no cart yet. The shared pointer keeps
// this cart alive for its holder even after the stream moves on to another one.
std::shared_ptr<const CartModel> currentSalebackCart(const ScreenContext &context)
{
    if (!context.cartBloc || !salebackCart(context).hasValue())
        return nullptr;
    return salebackCart(context).valuePointer();
}

// A stream without a value counts as an empty field, so the calculations need no separate case for
// it.
QString textOrEmpty(const ValueStreamView<QString> &stream)
{
    return stream.hasValue() ? stream.value() : QString();
}

// A money field: the store's symbol, then the typed amount (digits with at most one point).
QLineEdit *moneyField(const StoreModel &store, const QString &name, QWidget *box)
{
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(10, 4, 10, 4);
    row->setSpacing(4);
    row->addWidget(new TextFieldPricePrefix(std::optional<StoreModel>(store), box));
    auto *field = new QLineEdit(box);
    field->setObjectName(name);
    // The frame is off because the surrounding box draws the border; otherwise the symbol and the
    // text would look like two controls.
    field->setFrame(false);
    field->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; border: none; font-size: 16px; }"));
    // The validator only holds back what the user types. QLineEdit::setText() bypasses it, so
    // texts that arrive through follow() must already be well formed.
    field->setValidator(new QRegularExpressionValidator(regx::filterPositiveWholeAndDecimalNumbers(), field));
    row->addWidget(field, 1);
    // The name must be set before the style sheet, which reads it back: for the field "fee" the
    // box becomes "feeBox" and the rule "#feeBox". The id selector keeps the border off the
    // widgets inside the box.
    box->setObjectName(name + QStringLiteral("Box"));
    box->setStyleSheet(QStringLiteral("#%1 { border: 1px solid %2; border-radius: 5px; }")
                           .arg(box->objectName(), appColorScheme().outline.name()));
    box->setMinimumHeight(44);
    return field;
}

// Each new text replaces the field's content, the cursor at its end.
void follow(QLineEdit *field, const QString &text)
{
    // When the user types, the same text comes back through the stream. Skipping setText() then
    // keeps the field's undo history, which setText() would clear.
    if (field->text() != text)
        field->setText(text);
    field->setCursorPosition(int(text.size()));
}

QLabel *caption(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setStyleSheet(QStringLiteral("color: %1; font-size: 13px;").arg(appColorScheme().onSurfaceVariant.name()));
    return label;
}

// One discount or fee for the whole sale as typed on this screen: a fixed sum of money, not a
// percentage, with the flags for original, returned and reward entries off.
FeeOrDiscountModel checkoutEntry(DiscountFeeType kind, double amount)
{
    FeeOrDiscountModel entry;
    entry.discountType = kind;
    entry.amount = amount;
    entry.amountType = DiscountFeeAmountType::fixed;
    entry.original = false;
    entry.returned = false;
    entry.rewardDiscount = false;
    return entry;
}

QString keyStyle(const QColor &background, const QColor &text, int pixelSize, bool bold)
{
    // An invalid colour stands for "no fill". It needs its own case, because QColor::name() of an
    // invalid colour yields black.
    const QString fill = background.isValid() ? background.name() : QStringLiteral("transparent");
    // The size is turned into a string first, since this form of arg() with several values takes
    // strings only.
    return QStringLiteral("QPushButton { background: %1; color: %2; font-size: %3px; font-weight: %4;"
                          " border: 1px solid %5; border-radius: 5px; }")
        .arg(fill, text.name(), QString::number(pixelSize), bold ? QStringLiteral("bold") : QStringLiteral("normal"),
             appColorScheme().outlineVariant.name());
}

} // namespace

// ---- loading ----

QString PaymentLoadingIndicator::label(SaleBackPaymentType mode)
{
    // There is no default branch, so a compiler that checks switches over enums can point out a
    // mode added later. Checkout leaves the switch and shares the closing return.
    switch (mode) {
    case SaleBackPaymentType::advance:
        return QStringLiteral("Collecting advance payment");
    case SaleBackPaymentType::extend:
        return QStringLiteral("Extending buyback");
    case SaleBackPaymentType::settleCommition:
        return QStringLiteral("Loading...");
    case SaleBackPaymentType::checkout:
        break;
    }
    return QStringLiteral("Creating saleback");
}

PaymentLoadingIndicator::PaymentLoadingIndicator(SaleBackPaymentType mode, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("paymentLoadingIndicator"));
    auto *outer = new QVBoxLayout(this);
    outer->addStretch(1);
    auto *box = new QFrame(this);
    box->setObjectName(QStringLiteral("loadingBox"));
    box->setStyleSheet(QStringLiteral("#loadingBox { background: #eeeeee; border-radius: 8px; }"));
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(32, 24, 32, 24);
    auto *text = new QLabel(label(mode), box);
    text->setObjectName(QStringLiteral("loadingText"));
    text->setAlignment(Qt::AlignCenter);
    text->setStyleSheet(QStringLiteral("font-size: 18px;"));
    column->addWidget(text);
    auto *spinner = new QProgressBar(box);
    // A range from 0 to 0 puts QProgressBar in its busy state, a moving bar without a percentage,
    // as the length of a posting is not known.
    spinner->setRange(0, 0);
    spinner->setTextVisible(false);
    spinner->setFixedSize(160, 6);
    column->addWidget(spinner, 0, Qt::AlignHCenter);
    outer->addWidget(box, 0, Qt::AlignHCenter);
    outer->addStretch(1);
}

// ---- totals ----

TotalPriceUI::TotalPriceUI(SaleBackPaymentType mode, const ScreenContext &context, QWidget *parent)
    : QWidget(parent)
    , m_mode(mode)
    , m_context(&context)
    , m_store(salebackStore(context))
    , m_bloc(SaleBackPaymentBlocProvider::of(parent))
{
    setObjectName(QStringLiteral("totalPriceUI"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(8);
    // An advance has neither discount nor fee, so their fields are not made and their streams not
    // followed.
    if (m_mode != SaleBackPaymentType::advance) {
        m_discount = makeField(QStringLiteral("Discount"), QStringLiteral("discount"), column);
        m_fee = makeField(QStringLiteral("Fee"), QStringLiteral("fee"), column);
        // textEdited fires for the user's typing only, not for setText(). With textChanged, the
        // text that follow() puts into the field would be published again.
        connect(m_discount, &QLineEdit::textEdited, this, [this](const QString &text) { m_bloc.updateDiscount(text); });
        connect(m_fee, &QLineEdit::textEdited, this, [this](const QString &text) { m_bloc.updateFee(text); });
        m_subscriptions.push_back(m_bloc.discount().subscribe(this, [this](const QString &text) {
            follow(m_discount, text);
            redraw();
        }));
        m_subscriptions.push_back(m_bloc.fee().subscribe(this, [this](const QString &text) {
            follow(m_fee, text);
            redraw();
        }));
    }
    m_figures = new QVBoxLayout;
    m_figures->setSpacing(6);
    column->addLayout(m_figures);
    column->addStretch(1);
    if (m_context->cartBloc)
        m_subscriptions.push_back(salebackCart(*m_context).subscribe(this, [this](const CartModel &) {
            // Takes the stream's shared pointer rather than copying the cart passed in, which
            // counts on the stream already holding the new cart when it tells its subscribers.
            m_cart = currentSalebackCart(*m_context);
            redraw();
        }));
}

TotalPriceUI::~TotalPriceUI() = default;

// Returns the field inside its bordered box and watches its events, so that eventFilter() learns
// when the user turns to it.
QLineEdit *TotalPriceUI::makeField(const QString &text, const QString &name, QVBoxLayout *into)
{
    into->addWidget(caption(text, this));
    auto *box = new QFrame(this);
    QLineEdit *field = moneyField(m_store, name, box);
    field->installEventFilter(this);
    into->addWidget(box);
    return field;
}

bool TotalPriceUI::eventFilter(QObject *watched, QEvent *event)
{
    // Both events are needed: a press on a field that already has the focus sends no FocusIn, yet
    // it must bring the keypad back after a quick amount has pointed it at the amount field.
    if (event->type() == QEvent::FocusIn || event->type() == QEvent::MouseButtonPress) {
        if (watched == m_discount)
            m_bloc.changeInputTextType(InputTextType::discount);
        else if (watched == m_fee)
            m_bloc.changeInputTextType(InputTextType::fee);
    }
    // The event is passed on, so the field still places its cursor and takes the focus as usual.
    return QWidget::eventFilter(watched, event);
}

void TotalPriceUI::addRow(const QString &text, const QString &amount, const QColor &color)
{
    auto *row = new QWidget(this);
    auto *layout = new QVBoxLayout(row);
    layout->setContentsMargins(0, 4, 0, 4);
    layout->setSpacing(2);
    layout->addWidget(caption(text, row));
    auto *figure = new QLabel(amount, row);
    figure->setObjectName(QStringLiteral("figure"));
    figure->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // An invalid colour, passed as {}, means the normal text colour of the theme.
    figure->setStyleSheet(QStringLiteral("font-size: 24px; font-weight: bold; color: %1;")
                              .arg(color.isValid() ? color.name() : appColorScheme().onSurface.name()));
    layout->addWidget(figure);
    m_figures->addWidget(row);
    // m_rows mirrors what is drawn as a flat list, caption then amount, so entries 0 and 1 are the
    // first row and 2 and 3 the second. It is cleared together with the layout in redraw().
    m_rows << text << amount;
}

// Rebuilds the figures from scratch out of the current cart and the typed discount and fee. It
// runs on a change of any of the three, and draws nothing until a cart has arrived.
void TotalPriceUI::redraw()
{
    clearLayoutLater(m_figures);
    m_rows.clear();
    if (!m_cart)
        return;
    const auto price = [this](double amount) {
        return CartBloc::getPriceWithCurrencySymbolAndFloatDigit(amount, m_store);
    };
    // The advance figure is just the sum of the payments added, so this branch ends before the
    // discount and fee streams are read.
    if (m_mode == SaleBackPaymentType::advance) {
        addRow(QStringLiteral("Total Advance Paying"), price(CartBloc::getTotalOfAllPaymentMethods(*m_cart)), {});
        return;
    }
    const QString discount = textOrEmpty(m_bloc.discount());
    const QString fee = textOrEmpty(m_bloc.fee());
    // Charge, balance and change are worked out from the same cart and texts. If one of them has
    // no result, no row is drawn, so the user never sees figures that don't belong together.
    const std::optional<double> charge = salebackCharge(*m_cart, m_mode, m_store);
    const std::optional<double> balance = salebackBalance(*m_cart, m_mode, discount, fee, m_store);
    const std::optional<double> change = salebackChange(*m_cart, m_mode, discount, fee, m_store);
    if (!charge || !balance || !change)
        return;
    addRow(QStringLiteral("Total Paying"), price(*charge), {});
    // Overpaying makes the balance negative; it is then shown as zero. With a balance of -5 this
    // row reads 0, while the change row has its own calculation.
    addRow(QStringLiteral("Balance"), price(std::max(0.0, *balance)), appColorScheme().error);
    addRow(QStringLiteral("Change"), price(*change), {});
}

// ---- entry row ----

SaleBackPaymentOptionSelectorUI::SaleBackPaymentOptionSelectorUI(const ScreenContext &context, QWidget *parent)
    : QWidget(parent)
    , m_context(&context)
    , m_store(salebackStore(context))
    , m_bloc(SaleBackPaymentBlocProvider::of(parent))
{
    setObjectName(QStringLiteral("saleBackPaymentOptionSelector"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    // Adds one captioned cell to the row, the cells sharing the width equally, and returns its
    // layout so that the caller can put its control under the caption.
    const auto column = [this, row](const QString &text) {
        auto *cell = new QWidget(this);
        auto *layout = new QVBoxLayout(cell);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(4);
        layout->addWidget(caption(text, cell));
        row->addWidget(cell, 1);
        return layout;
    };

    QVBoxLayout *amountColumn = column(QStringLiteral("Amount paying"));
    auto *amountBox = new QFrame(this);
    m_amount = moneyField(m_store, QStringLiteral("amountPaying"), amountBox);
    m_amount->installEventFilter(this);
    amountColumn->addWidget(amountBox);

    QVBoxLayout *methodColumn = column(QStringLiteral("Payment option"));
    m_methods = new QComboBox;
    m_methods->setObjectName(QStringLiteral("paymentOption"));
    m_methods->setPlaceholderText(QStringLiteral("Select Payment Option"));
    m_methodsBox = new DropDownWidget(m_methods, QString(), std::nullopt, false, 44, this);
    m_methodsBox->hide();
    methodColumn->addWidget(m_methodsBox);
    // Until the query has methods, an empty box of the same height.
    m_methodsPlaceholder = new QWidget(this);
    m_methodsPlaceholder->setObjectName(QStringLiteral("paymentOptionPlaceholder"));
    m_methodsPlaceholder->setFixedHeight(44);
    methodColumn->addWidget(m_methodsPlaceholder);

    // The caption is empty but still present, so the button lines up with the two controls beside
    // it instead of moving up.
    QVBoxLayout *addColumn = column(QString());
    m_add = new QPushButton(QStringLiteral("Add Payment"), this);
    m_add->setObjectName(QStringLiteral("addPayment"));
    // Stays off until the first cart arrives, since addPayment() has nothing to add to before
    // that.
    m_add->setEnabled(false);
    m_add->setMinimumHeight(44);
    m_add->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border-radius: 5px;"
                                        " padding: 0 18px; font-weight: bold; }"
                                        "QPushButton:disabled { background: #bdbdbd; }")
                             .arg(getPrimaryColor().name()));
    addColumn->addWidget(m_add);

    connect(m_amount, &QLineEdit::textEdited, this, [this](const QString &text) { m_bloc.updateAmountPaying(text); });
    m_subscriptions.push_back(
        m_bloc.amountPaying().subscribe(this, [this](const QString &text) { follow(m_amount, text); }));
    // activated reports only choices made by the user, not setCurrentIndex(). showMethods() can
    // therefore refill the box without changing m_chosen by way of this slot. The index is checked
    // against m_offered, where the name is taken from.
    connect(m_methods, &QComboBox::activated, this, [this](int index) {
        if (index >= 0 && index < m_offered.size())
            m_chosen = m_offered.at(index);
    });
    connect(m_add, &QPushButton::clicked, this, [this] { addPayment(); });
    if (m_context->cartBloc)
        m_subscriptions.push_back(salebackCart(*m_context).subscribe(this, [this](const CartModel &) {
            m_cart = currentSalebackCart(*m_context);
            m_add->setEnabled(true);
        }));
    // The methods come from a query that is followed, so showMethods() must cope with being run
    // again while a method is already chosen.
    m_query =
        followPaymentMethods(context.queryListener, this, [this](const QStringList &names) { showMethods(names); });
    // The focus is asked for once the event loop runs, when the constructor has returned and the
    // screen had its chance to be put together. The FocusIn that follows passes through
    // eventFilter() and points the keypad at the amount.
    QTimer::singleShot(0, m_amount, [field = QPointer<QLineEdit>(m_amount)] {
        if (field)
            field->setFocus();
    });
}

SaleBackPaymentOptionSelectorUI::~SaleBackPaymentOptionSelectorUI() = default;

bool SaleBackPaymentOptionSelectorUI::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_amount && (event->type() == QEvent::FocusIn || event->type() == QEvent::MouseButtonPress))
        m_bloc.changeInputTextType(InputTextType::amountPaying);
    return QWidget::eventFilter(watched, event);
}

// Keeps the user's choice by name when the list changes. With "Cash" chosen and the new list
// "Card", "Cash", the index becomes 1; if "Cash" is missing, the choice is dropped and the
// placeholder text shows again.
void SaleBackPaymentOptionSelectorUI::showMethods(const QStringList &names)
{
    // Every method is offered, cards included.
    m_offered = names;
    if (!m_offered.contains(m_chosen))
        m_chosen.clear();
    m_methods->clear();
    for (const QString &name : m_offered)
        m_methods->addItem(name);
    // Must come after the refill, because clear() has dropped the box's selection and an index is
    // only valid once its item exists.
    m_methods->setCurrentIndex(m_chosen.isEmpty() ? -1 : int(m_offered.indexOf(m_chosen)));
    m_methodsBox->setVisible(!m_offered.isEmpty());
    m_methodsPlaceholder->setVisible(m_offered.isEmpty());
}

// Selects a method from code. An empty name drops the choice; a name that is not offered is
// ignored and leaves the previous choice standing.
void SaleBackPaymentOptionSelectorUI::chooseMethod(const QString &name)
{
    if (name.isEmpty()) {
        m_chosen.clear();
        m_methods->setCurrentIndex(-1);
        return;
    }
    const int index = int(m_offered.indexOf(name));
    if (index < 0)
        return;
    // Set by hand, as setCurrentIndex() does not emit activated and the slot that records the
    // user's choice won't run.
    m_chosen = name;
    m_methods->setCurrentIndex(index);
}

// Adds the typed amount under the chosen method to the saleback cart. The amount is checked before
// the method, so with both missing the user is told about the amount first and sees one message at
// a time.
void SaleBackPaymentOptionSelectorUI::addPayment()
{
    if (!m_cart || !m_context->cartBloc)
        return;
    const QString text = m_amount->text();
    const double amount = convertToDouble(text);
    // An amount that reads as nothing is no payment, whatever the method.
    if (text.isEmpty() || !std::isfinite(amount) || amount == 0) {
        toast(QStringLiteral("Please enter an amount"));
        return;
    }
    if (m_chosen.isEmpty()) {
        toast(QStringLiteral("Please select a payment method"));
        return;
    }
    m_context->cartBloc->addPaymentMethord(*m_cart, CartType::saleback, m_chosen, amount);
    // Cleared through the bloc rather than on the field, so that the keypad, which reads the
    // stream, starts from empty too. The method stays chosen for the next payment.
    m_bloc.updateAmountPaying(QString());
}

// ---- payments added ----

SaleBackPaymentMethodsAdded::SaleBackPaymentMethodsAdded(const ScreenContext &context, QWidget *parent)
    : QWidget(parent)
    , m_context(&context)
    , m_store(salebackStore(context))
{
    setObjectName(QStringLiteral("saleBackPaymentMethodsAdded"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_chips = new QWidget(this);
    new FlowLayout(m_chips, 8, 8);
    layout->addWidget(m_chips);
    if (m_context->cartBloc)
        m_subscription = salebackCart(*m_context).subscribe(this, [this](const CartModel &cart) { showCart(cart); });
}

SaleBackPaymentMethodsAdded::~SaleBackPaymentMethodsAdded() = default;

// Compares the whole name, ignoring case: "CASH" gets the cash colour, but "Petty Cash" matches
// none of the names and gets the last one.
QColor SaleBackPaymentMethodsAdded::chipColor(const QString &name)
{
    const QString lower = name.toLower();
    if (lower == QLatin1String("cash"))
        return QColor(0x81, 0xc7, 0x84);
    if (lower == QLatin1String("bank") || lower == QLatin1String("bank direct") ||
        lower == QLatin1String("bank transfer"))
        return QColor(0xba, 0x68, 0xc8);
    if (lower == QLatin1String("card") || lower == QLatin1String("credit card") || lower == QLatin1String("debit card"))
        return QColor(0xff, 0xb7, 0x4d);
    return QColor(0xff, 0xf1, 0x76);
}

// Chips that were replaced can still be children of m_chips for a while, so those marked "gone" by
// showCart() are left out.
QStringList SaleBackPaymentMethodsAdded::chipTexts() const
{
    QStringList texts;
    for (QLabel *label : m_chips->findChildren<QLabel *>(QStringLiteral("chipText")))
        if (!label->property("gone").toBool())
            texts.append(label->text());
    return texts;
}

void SaleBackPaymentMethodsAdded::showCart(const CartModel &cart)
{
    // Kept for remove(), which passes the latest cart to CartBloc.
    m_cart = currentSalebackCart(*m_context);
    QLayout *flow = m_chips->layout();
    // The old labels are marked before the layout is cleared. Clearing is deferred, so
    // findChildren() may go on finding them next to the new ones, and chipTexts() would list a
    // payment twice.
    for (QLabel *label : m_chips->findChildren<QLabel *>(QStringLiteral("chipText")))
        label->setProperty("gone", true);
    // Deferred clearing matters here: a click on a chip's own remove button can lead back to this
    // method, and that button must not be destroyed while its signal is still being handled.
    clearLayoutLater(flow);
    for (const auto &[name, amount] : cart.paymentMethods) {
        auto *chip = new QFrame(m_chips);
        chip->setObjectName(QStringLiteral("paymentChip"));
        chip->setToolTip(QStringLiteral("Payment method added"));
        chip->setStyleSheet(
            QStringLiteral("#paymentChip { background: %1; border-radius: 16px; }").arg(chipColor(name).name()));
        auto *row = new QHBoxLayout(chip);
        row->setContentsMargins(10, 4, 6, 4);
        row->setSpacing(6);
        auto *icon = new QLabel(chip);
        icon->setObjectName(QStringLiteral("chipIcon"));
        icon->setPixmap(paymentTileIcon(name, Qt::white).pixmap(18, 18));
        row->addWidget(icon);
        auto *text = new QLabel(name + QLatin1Char(' ') +
                                    CartBloc::getPriceWithCurrencySymbolAndFloatDigit(amount.toDouble(), m_store),
                                chip);
        text->setObjectName(QStringLiteral("chipText"));
        text->setStyleSheet(QStringLiteral("color: white; font-weight: bold;"));
        row->addWidget(text);
        auto *remove = new QToolButton(chip);
        remove->setObjectName(QStringLiteral("removePayment"));
        remove->setToolTip(QStringLiteral("Remove"));
        remove->setIcon(cartActionIcon(CartActionIcon::close, Qt::white));
        remove->setAutoRaise(true);
        // The name is captured by value because the loop's binding refers into the cart. `this->`
        // is needed, since the local button `remove` hides the method of that name.
        connect(remove, &QToolButton::clicked, this, [this, name] { this->remove(name); });
        row->addWidget(remove);
        flow->addWidget(chip);
    }
}

void SaleBackPaymentMethodsAdded::remove(const QString &name)
{
    if (m_cart && m_context->cartBloc)
        m_context->cartBloc->removePaymentMethord(*m_cart, CartType::saleback, name);
}

// ---- quick amounts ----

SalebackPaymentPredictionButtons::SalebackPaymentPredictionButtons(SaleBackPaymentType mode,
                                                                   const ScreenContext &context, QWidget *parent)
    : QWidget(parent)
    , m_mode(mode)
    , m_context(&context)
    , m_store(salebackStore(context))
    , m_bloc(SaleBackPaymentBlocProvider::of(parent))
{
    setObjectName(QStringLiteral("salebackPaymentPredictionButtons"));
    m_grid = new QGridLayout(this);
    m_grid->setContentsMargins(0, 0, 0, 0);
    m_grid->setSpacing(8);
    // Discount and fee change the balance, and with it the suggestions. The amount being typed
    // does not enter the balance call, so its stream is not followed.
    m_subscriptions.push_back(m_bloc.discount().subscribe(this, [this](const QString &) { redraw(); }));
    m_subscriptions.push_back(m_bloc.fee().subscribe(this, [this](const QString &) { redraw(); }));
    if (m_context->cartBloc)
        m_subscriptions.push_back(salebackCart(*m_context).subscribe(this, [this](const CartModel &) {
            m_cart = currentSalebackCart(*m_context);
            redraw();
        }));
}

SalebackPaymentPredictionButtons::~SalebackPaymentPredictionButtons() = default;

// Lists only the buttons of the latest redraw(); older ones awaiting deletion carry the "gone"
// mark and are skipped.
QList<QPushButton *> SalebackPaymentPredictionButtons::buttons() const
{
    QList<QPushButton *> shown;
    for (QPushButton *button : findChildren<QPushButton *>(QStringLiteral("quickAmount")))
        if (!button->property("gone").toBool())
            shown.append(button);
    return shown;
}

void SalebackPaymentPredictionButtons::redraw()
{
    for (QPushButton *button : findChildren<QPushButton *>(QStringLiteral("quickAmount")))
        button->setProperty("gone", true);
    clearLayoutLater(m_grid);
    // Emptied before the early returns, so that m_amounts never describes buttons that are no
    // longer shown.
    m_amounts.clear();
    if (!m_cart)
        return;
    const std::optional<double> balance =
        salebackBalance(*m_cart, m_mode, textOrEmpty(m_bloc.discount()), textOrEmpty(m_bloc.fee()), m_store);
    // With nothing left to pay, or no balance to be worked out, there is nothing to suggest and
    // the grid stays empty.
    if (!balance || *balance <= 0)
        return;
    m_amounts = getQuickCheckoutPaymentPredictions(m_store.decimal, *balance);
    // Seven buttons to a row: index 6 lands in row 0, column 6, and index 7 in row 1, column 0.
    constexpr int perRow = 7;
    for (int i = 0; i < m_amounts.size(); ++i) {
        const double amount = m_amounts.at(i);
        auto *button = new QPushButton(CartBloc::getPriceWithCurrencySymbolAndFloatDigit(amount, m_store), this);
        button->setObjectName(QStringLiteral("quickAmount"));
        button->setMinimumHeight(44);
        button->setStyleSheet(QStringLiteral("QPushButton { font-size: 16px; font-weight: bold; color: %1;"
                                             " border: 1px solid %2; border-radius: 5px; }")
                                  .arg(getPrimaryColor().name(), appColorScheme().outlineVariant.name()));
        // The field needs the bare number, while the button's caption carries the currency symbol,
        // so the text is made separately. The slot captures it by value because `amount` ends with
        // this round of the loop.
        const QString text = plainAmountText(amount, m_store.decimal);
        connect(button, &QPushButton::clicked, this, [this, text] {
            // Points the keypad at the amount first, so that further keys edit the number just
            // filled in and not a discount or fee chosen earlier. The old text is then emptied, as
            // the quick amount replaces it rather than adding to it.
            m_bloc.changeInputTextType(InputTextType::amountPaying);
            m_bloc.updateAmountPaying(QString());
            m_bloc.updateAmountPaying(text);
        });
        m_grid->addWidget(button, i / perRow, i % perRow);
    }
}

// ---- keypad ----

SaleBackPaymentCalculatorUI::SaleBackPaymentCalculatorUI(SaleBackPaymentType mode, const ScreenContext &context,
                                                         QWidget *parent)
    : QWidget(parent)
    , m_mode(mode)
    , m_context(&context)
    , m_bloc(SaleBackPaymentBlocProvider::of(parent))
{
    setObjectName(QStringLiteral("saleBackPaymentCalculator"));
    m_grid = new QGridLayout(this);
    m_grid->setContentsMargins(0, 0, 0, 0);
    m_grid->setSpacing(8);
    // addPaymentKeys() lays out the keys and calls this for each one. The object name decides both
    // the look and the action of a key, so renaming a key means changing the comparisons here as
    // well.
    addPaymentKeys([this](int row, int column, const QString &label, const QString &name) {
        auto *button = new QPushButton(label, this);
        button->setObjectName(name);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        button->setFixedHeight(60);
        // Without this, pressing a key would take the focus away from the field being edited.
        button->setFocusPolicy(Qt::NoFocus);
        const QColor ink = appColorScheme().onSurface;
        if (name == QLatin1String("keyPay"))
            button->setStyleSheet(keyStyle(getPrimaryColor(), appColorScheme().surface, 22, true));
        else if (name == QLatin1String("keyBack"))
            button->setStyleSheet(keyStyle(appColorScheme().outline, appColorScheme().surface, 18, false));
        else
            button->setStyleSheet(keyStyle(QColor(), ink, name == QLatin1String("keyClear") ? 18 : 26, true));
        // The key without a label is drawn with the backspace icon instead.
        if (label.isEmpty()) {
            button->setIcon(cartActionIcon(CartActionIcon::backspace, ink));
            button->setIconSize(QSize(32, 32));
        }
        // The names with a meaning of their own are tested first; what remains is a digit key,
        // whose text is its name without the leading "key", so "key7" presses "7". A new key with
        // a longer name needs its own branch, or the rest of its name is sent as input.
        connect(button, &QPushButton::clicked, this, [this, name] {
            if (name == QLatin1String("keyPay"))
                pay();
            else if (name == QLatin1String("keyBack"))
                emit backRequested();
            else if (name == QLatin1String("keyBackspace"))
                pressKey(QStringLiteral("backspace"));
            else if (name == QLatin1String("keyClear"))
                pressKey(QStringLiteral("Clear"));
            else if (name == QLatin1String("keyDot"))
                pressKey(QStringLiteral("."));
            else
                pressKey(name.mid(3));
        });
        m_grid->addWidget(button, row, column);
        return button;
    });
    for (int i = 0; i < 4; ++i)
        m_grid->setColumnStretch(i, 1);
}

SaleBackPaymentCalculatorUI::~SaleBackPaymentCalculatorUI() = default;

// Null when there is no key of that name.
QPushButton *SaleBackPaymentCalculatorUI::key(const QString &objectName) const
{
    return findChild<QPushButton *>(objectName);
}

// Replaces the height of 60 given at construction, on the whole keypad at once.
void SaleBackPaymentCalculatorUI::setKeyHeight(int height)
{
    for (QPushButton *button : findChildren<QPushButton *>())
        button->setFixedHeight(height);
}

// Edits the text held by the bloc, not a QLineEdit: the panel that owns the field picks up the new
// text through its subscription. When the keypad rules return no value, the key is refused and the
// text stays as it was.
void SaleBackPaymentCalculatorUI::pressKey(const QString &key)
{
    const InputTextType field =
        m_bloc.inputTextType().hasValue() ? m_bloc.inputTextType().value() : InputTextType::amountPaying;
    const QString current = textOrEmpty(m_bloc.textOf(field));
    // The same keypad rules as the discount page's.
    if (std::optional<QString> next = discountAndFeeAmountAfterKey(current, key))
        m_bloc.updateText(field, *next);
}

// The click slot drops the returned task; a QCoro task starts running at once and carries on
// without it.
QCoro::Task<void> SaleBackPaymentCalculatorUI::pay()
{
    // Checked before startPaying(), so that leaving here cannot leave the screen marked as paying.
    const std::shared_ptr<const CartModel> cart = currentSalebackCart(*m_context);
    if (!cart)
        co_return;
    // A guarded pointer in the coroutine's own frame, because the screen, and with it this widget
    // and the bloc, may be closed during the waits below.
    QPointer<SaleBackPaymentBloc> bloc(&m_bloc);
    // One "Pay" at a time, from the press on: a second press while the first waits is ignored.
    if (!bloc->startPaying())
        co_return;
    // Each co_return in _pay(), be it a refused discount or an unconfirmed card, comes back here,
    // so the flag is lowered in one place. After this wait only the local `bloc` is touched, not a
    // member.
    co_await _pay(*cart, bloc);
    if (bloc)
        bloc->endPaying();
}

// Takes the cart by value, as it replaces its copy at checkout and gives it away at the end.
// `bloc` is used unchecked up to the card dialog because pay() has just used it and nothing is
// waited for in between.
QCoro::Task<void> SaleBackPaymentCalculatorUI::_pay(CartModel cart, QPointer<SaleBackPaymentBloc> bloc)
{
    const StoreModel store = salebackStore(*m_context);
    double discount = 0;
    double fee = 0;
    // For an advance both amounts stay 0 and the typed texts are not looked at.
    if (m_mode != SaleBackPaymentType::advance) {
        const QString discountText = textOrEmpty(bloc->discount());
        const QString feeText = textOrEmpty(bloc->fee());
        // Asked before anything is written, so a refused discount leaves the cart and the typed
        // texts untouched and the user can correct them.
        if (std::optional<QString> refusal = salebackDiscountRefusal(cart, m_mode, discountText, feeText, store)) {
            toast(*refusal);
            co_return;
        }
        discount = salebackTypedAmount(discountText, store);
        fee = salebackTypedAmount(feeText, store);
    }
    if (m_mode == SaleBackPaymentType::checkout && m_context->cartBloc) {
        // Both entries go in, 0 included, so that an earlier discount or fee never lingers.
        m_context->cartBloc->addDiscountFee(cart, CartType::saleback,
                                            checkoutEntry(DiscountFeeType::discount, discount));
        // Starts from the cart as CartBloc now holds it, since the local `cart` dates from before
        // the discount was added.
        m_context->cartBloc->addDiscountFee(m_context->cartBloc->currentCart(CartType::saleback), CartType::saleback,
                                            checkoutEntry(DiscountFeeType::fee, fee));
        // Read back once more, so that the card check and the posting below work on the cart with
        // both entries in it.
        cart = m_context->cartBloc->currentCart(CartType::saleback);
    }
    // Only carts with a card payment need the user's word that the card was charged; others go
    // straight to post().
    if (PaymentMethordChecker::containsCard(cart.paymentMethods)) {
        QPointer<SaleBackPaymentCalculatorUI> self(this);
        try {
            // Shared with the dialog's callback, which may live longer than this block. It starts
            // as false, so closing the dialog without confirming counts as a refusal.
            auto confirmed = std::make_shared<bool>(false);
            // The absolute value shows the card sum without a sign.
            const QString amount = CartBloc::getPriceWithCurrencySymbolAndFloatDigit(
                std::abs(PaymentMethordChecker::getAllCardPaymentAmount(cart.paymentMethods)), store);
            CardPaymentConfirmationAlertDailog *dialog =
                CardPaymentConfirmationAlertDailog::showOver(this, amount, [confirmed]() -> QCoro::Task<void> {
                    *confirmed = true;
                    co_return;
                });
            co_await waitForShownDialog(dialog);
            // `self` is checked because post() is a member and this widget may have gone while the
            // dialog was open. Nothing is rolled back here: the discount and fee stored at
            // checkout stay in the cart, and the next press writes them both again.
            if (!*confirmed || !self)
                co_return;
        } catch (const std::exception &error) {
            // An error while showing or awaiting the dialog counts as not confirmed: the user sees
            // its text and nothing is posted.
            toast(QString::fromStdString(error.what()));
            co_return;
        }
    }
    co_await post(std::move(cart), discount, fee, bloc);
}

QCoro::Task<void> SaleBackPaymentCalculatorUI::post(CartModel cart, double discount, double fee,
                                                    QPointer<SaleBackPaymentBloc> bloc)
{
    // Members are read before the first wait. After a posting the code only leaves the switch, so
    // it doesn't matter if this widget was closed meanwhile.
    AuthenticationProvider *session = m_context->session;
    CartBloc *cartBloc = m_context->cartBloc;
    switch (m_mode) {
    case SaleBackPaymentType::checkout:
        // Discount and fee are not passed on, because _pay() has already put them into this cart.
        co_await SalebackPay::checkout(session, cartBloc, std::move(cart), bloc);
        break;
    case SaleBackPaymentType::settleCommition:
        // Here and for an extension the cart was not given the typed entries, so discount and fee
        // travel as separate amounts.
        co_await SalebackPay::settleCommition(session, cartBloc, std::move(cart), discount, fee, bloc);
        break;
    case SaleBackPaymentType::extend:
        co_await SalebackPay::extend(session, cartBloc, std::move(cart), discount, fee, bloc);
        break;
    case SaleBackPaymentType::advance:
        co_await SalebackPay::payAdvance(session, cartBloc, std::move(cart), bloc);
        break;
    }
}

} // namespace pos
