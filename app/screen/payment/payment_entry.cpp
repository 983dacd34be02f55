/*
 * Lets the cashier add payments to the cart and take them off again. The entry row joins a typed
 * amount, shared through the screen's bloc, with a method from the live list of payment names, and
 * hands both to CartBloc. Neither widget edits the cart itself: each keeps the latest cart from
 * the flow's stream, passes it with its request and redraws or re-enables when the stream delivers
 * again. The entry list draws one tile per payment, whose remove action goes back through CartBloc
 * unless the entry is a protected kind.
 */
#include "screen/payment/payment_entry.h"

#include "bloc/cart_bloc.h"
#include "model/json.h"
#include "model/payment_methord_model.h"
#include "platform/document_database.h"
#include "platform/live_query.h"
#include "platform/platform_helpers.h"
#include "provider/authentication.h"
#include "screen/payment/cart_payment_bloc.h"
#include "util/money.h"
#include "util/regx.h"
#include "util/toast.h"
#include "widget/app_theme.h"
#include "widget/cart_action_buttons/cart_action_icons.h"
#include "widget/controls/drop_down_widget.h"
#include "widget/controls/text_field_price_prefix.h"
#include "widget/payment/payment_icons.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace pos {

namespace {

bool isSalesReturn(CartType cartType)
{
    return cartType == CartType::sales_return || cartType == CartType::guest_sales_return;
}

// The tests ignore case and the first match wins, so a name such as "Bank Card" gets the card icon
// and not the bank one.
QIcon methodIcon(const QString &name, const QColor &color)
{
    const QString lower = name.toLower();
    if (lower.contains(QLatin1String("card")))
        return paymentIcon(PaymentIcon::card, color);
    if (lower.contains(QLatin1String("cash")))
        return paymentIcon(PaymentIcon::cash, color);
    if (lower.contains(QLatin1String("bank")))
        return paymentIcon(PaymentIcon::bank, color);
    return paymentIcon(PaymentIcon::unknown, color);
}

// The payment names of the return's source invoice, when the flow has one.
std::optional<QStringList> sourceInvoiceMethods(const CartBloc *cartBloc, CartType cartType)
{
    // No value means there is no source invoice to go by; an empty list means there is one, but it
    // names no payment methods. offeredPaymentMethods() is given that difference.
    if (!cartBloc)
        return std::nullopt;
    const std::optional<SalesModelAPI> source = cartBloc->sourceInvoice(cartType);
    if (!source)
        return std::nullopt;
    QStringList names;
    const Json &methods = source->invoice.paymentMethods.get();
    // The names are the keys of the JSON object, so the amounts behind them are not read. Anything
    // but an object yields the empty list.
    if (methods.is_object()) {
        for (auto it = methods.begin(); it != methods.end(); ++it)
            names.append(QString::fromStdString(it.key()));
    }
    return names;
}

} // namespace

// ---- entry row ----

PaymentOptionSelectorUI::PaymentOptionSelectorUI(CartType cartType, const ScreenContext &context, QWidget *parent)
    : QWidget(parent)
    , m_cartType(cartType)
    , m_context(&context)
    , m_bloc(CartPaymentBlocProvider::of(parent))
{
    // The initialiser list has already looked up the bloc through `parent`, so the parent must be
    // able to reach a provider, or construction ends in NoCartPaymentBlocProvider.
    setObjectName(QStringLiteral("paymentOptionSelector"));
    if (context.session)
        m_store = context.session->store();
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);

    auto *amountBox = new QFrame(this);
    amountBox->setObjectName(QStringLiteral("amountBox"));
    amountBox->setStyleSheet(QStringLiteral("#amountBox { border: 1px solid %1; border-radius: 5px; }")
                                 .arg(appColorScheme().outline.name()));
    auto *amountLayout = new QVBoxLayout(amountBox);
    amountLayout->setContentsMargins(10, 2, 10, 2);
    amountLayout->setSpacing(0);
    auto *caption = new QLabel(QStringLiteral("Amount paying"), amountBox);
    caption->setObjectName(QStringLiteral("amountCaption"));
    caption->setStyleSheet(QStringLiteral("color: %1; font-size: 11px;").arg(appColorScheme().onSurfaceVariant.name()));
    amountLayout->addWidget(caption);
    auto *field = new QHBoxLayout;
    field->setSpacing(4);
    field->addWidget(new TextFieldPricePrefix(m_store, amountBox));
    m_amount = new QLineEdit(amountBox);
    m_amount->setObjectName(QStringLiteral("amountPaying"));
    m_amount->setFrame(false);
    m_amount->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; border: none; font-size: 16px; }"));
    m_amount->setValidator(new QRegularExpressionValidator(regx::filterPositiveWholeAndDecimalNumbers(), m_amount));
    field->addWidget(m_amount, 1);
    amountLayout->addLayout(field);
    amountBox->setMinimumHeight(48);
    row->addWidget(amountBox, 3);

    m_methods = new QComboBox;
    m_methods->setObjectName(QStringLiteral("paymentOption"));
    m_methods->setPlaceholderText(QStringLiteral("Payment option"));
    auto *methodsBox = new DropDownWidget(m_methods, QStringLiteral("Payment option"), std::nullopt, false, 48, this);
    m_methodsBox = methodsBox;
    // Hidden until showMethods() has at least one method to offer.
    m_methodsBox->hide();
    row->addWidget(m_methodsBox, 3);

    m_add = new QPushButton(QStringLiteral("Add Payment"), this);
    m_add->setObjectName(QStringLiteral("addPayment"));
    m_add->setEnabled(false);
    m_add->setMinimumHeight(48);
    m_add->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border-radius: 5px;"
                                        " padding: 0 18px; font-weight: bold; }"
                                        "QPushButton:disabled { background: #bdbdbd; }")
                             .arg(getPrimaryColor().name()));
    row->addWidget(m_add, 2);

    // textEdited fires for the user's typing but not for setText(), so text written back by the
    // stream handler below does not return to the bloc as a new edit.
    connect(m_amount, &QLineEdit::textEdited, this, [this](const QString &text) { m_bloc.updateText(text); });
    m_textSubscription = m_bloc.textStream().subscribe(this, [this](const QString &text) {
        // setText() clears the selection and the undo history, so it is skipped when the field
        // already holds the text, as it does when the change came from typing.
        if (m_amount->text() != text)
            m_amount->setText(text);
        m_amount->setCursorPosition(int(text.size()));
    });
    // activated reports the user's own choice and not setCurrentIndex(), which is why
    // showMethods() and chooseMethod() look after m_chosen themselves. The index fits m_offered
    // because the items are added in that order.
    connect(m_methods, &QComboBox::activated, this, [this](int index) {
        if (index >= 0 && index < m_offered.size())
            m_chosen = m_offered.at(index);
    });
    // A QCoro task starts running when it is called, so the returned task can be dropped here.
    connect(m_add, &QPushButton::clicked, this, [this] { addPayment(); });
    const ValueStreamView<CartModel> cart = CartStream::getCartStream(m_cartType, context);
    m_cartSubscription = cart.subscribe(this, [this, cart](const CartModel &) {
        // Until the first cart arrives m_cart is unset and the button disabled; addPayment() tests
        // m_cart as well, since it can be called without the button.
        m_cart = cart.valuePointer();
        m_add->setEnabled(true);
    });

    m_query =
        followPaymentMethods(context.queryListener, this, [this](const QStringList &names) { showMethods(names); });
    // Focus waits for the next turn of the event loop, when the constructors around this one have
    // finished. The timer is tied to the field, so it does not fire once the field is gone.
    QTimer::singleShot(0, m_amount, [field = QPointer<QLineEdit>(m_amount)] {
        if (field)
            field->setFocus();
    });
}

PaymentOptionSelectorUI::~PaymentOptionSelectorUI() = default;

// Runs for each list the query delivers. It filters the names by flow, store setting and source
// invoice, then rebuilds the box while keeping the cashier's choice if it is still offered.
void PaymentOptionSelectorUI::showMethods(const QStringList &names)
{
    m_documentNames = names;
    const bool force = m_store && m_store->forceReturnWithOriginalPaymentMethodOnly;
    m_offered = offeredPaymentMethods(names, m_cartType, force, sourceInvoiceMethods(m_context->cartBloc, m_cartType));
    // A chosen method that is no longer offered is dropped: the cashier chooses again.
    if (!m_offered.contains(m_chosen))
        m_chosen.clear();
    m_methods->clear();
    for (const QString &name : m_offered)
        m_methods->addItem(methodIcon(name, appColorScheme().onSurface), name);
    // The rebuilt box has lost its old selection, so it is set again: with Card and Cash offered
    // and Cash chosen the index is 1. An index of -1 selects nothing and lets the placeholder
    // show.
    m_methods->setCurrentIndex(m_chosen.isEmpty() ? -1 : int(m_offered.indexOf(m_chosen)));
    m_methodsBox->setVisible(!m_offered.isEmpty());
}

// A name that is not offered is ignored and the earlier choice stays.
void PaymentOptionSelectorUI::chooseMethod(const QString &name)
{
    const int index = int(m_offered.indexOf(name));
    if (index < 0)
        return;
    m_chosen = name;
    m_methods->setCurrentIndex(index);
}

// Checks cart, amount and method in that order and reports just the first gap. These early returns
// leave the typed text in the field, so the cashier can complete the entry.
QCoro::Task<void> PaymentOptionSelectorUI::addPayment()
{
    if (!m_cart)
        co_return;
    const QString text = m_amount->text();
    if (text.isEmpty()) {
        toast(QStringLiteral("Please enter an amount"));
        co_return;
    }
    if (m_chosen.isEmpty()) {
        toast(QStringLiteral("Please select a payment method"));
        co_return;
    }
    co_await _addPayment(*m_cart, m_chosen, text);
}

// The parameters are taken by value so that the coroutine owns them. Adding the payment can bring
// a new cart through the stream and replace m_cart, which must not change the cart being worked
// on.
QCoro::Task<void> PaymentOptionSelectorUI::_addPayment(CartModel cart, QString name, QString text)
{
    CartBloc *cartBloc = m_context->cartBloc;
    // A saleback takes no payment entries here; it skips straight to clearing the field.
    if (cartBloc && m_cartType != CartType::saleback) {
        try {
            // The net amount matters just for the two sales returns; other flows pass 0 to
            // paymentAmountFor().
            const double net = isSalesReturn(m_cartType) ? cartBloc->getSalesReturnNetAmount(cart, m_cartType) : 0;
            const PaymentAmount amount = paymentAmountFor(text, m_cartType, net);
            // The result holds either an amount to book or the text that tells the cashier why it
            // was refused.
            if (amount.amount) {
                // What CartBloc sets off while adding may destroy this widget. The guarded pointer
                // notices that, and the coroutine ends before it touches m_bloc.
                QPointer<PaymentOptionSelectorUI> self(this);
                cartBloc->addPaymentMethord(cart, m_cartType, name, *amount.amount);
                if (!self)
                    co_return;
            } else {
                toast(amount.refusal);
            }
        } catch (const std::exception &error) {
            handleError(error);
        }
    }
    // Reached after an added, a refused and a failed payment alike, so the next entry starts from
    // an empty field. The bloc's text stream empties the line edit.
    m_bloc.updateText(QString());
    co_return;
}

// ---- entry list ----

CartPaymentMethodsAdded::CartPaymentMethodsAdded(CartType cartType, const ScreenContext &context, QWidget *parent)
    : QWidget(parent)
    , m_cartType(cartType)
    , m_cartBloc(context.cartBloc)
{
    setObjectName(QStringLiteral("cartPaymentMethodsAdded"));
    if (context.session)
        m_store = context.session->store();
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("entriesScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_row = new QWidget;
    m_tiles = new QHBoxLayout(m_row);
    m_tiles->setContentsMargins(0, 0, 0, 0);
    m_tiles->setSpacing(8);
    // This stretch stays the last item for the life of the row: it keeps the tiles to the left,
    // and showCart() counts on it.
    m_tiles->addStretch(1);
    scroll->setWidget(m_row);
    outer->addWidget(scroll);
    hide();
    const ValueStreamView<CartModel> cart = CartStream::getCartStream(m_cartType, context);
    m_cartSubscription = cart.subscribe(this, [this, cart](const CartModel &) {
        m_cart = cart.valuePointer();
        showCart(*m_cart);
    });
}

CartPaymentMethodsAdded::~CartPaymentMethodsAdded() = default;

// The screen passes the keypad's key height, so the entries line up with the keys at any window
// size.
void CartPaymentMethodsAdded::setRowHeight(int height)
{
    m_height = height;
    setFixedHeight(height);
}

// Searches by object name below m_row. showCart() detaches old tiles at once, so tiles still
// waiting for deletion are not found.
QStringList CartPaymentMethodsAdded::tileTexts() const
{
    QStringList texts;
    for (QLabel *label : m_row->findChildren<QLabel *>(QStringLiteral("tileText")))
        texts.append(label->text());
    return texts;
}

void CartPaymentMethodsAdded::showCart(const CartModel &cart)
{
    // Stops at one item so that the trailing stretch survives.
    while (m_tiles->count() > 1) {
        QLayoutItem *item = m_tiles->takeAt(0);
        if (QWidget *widget = item->widget()) {
            widget->hide();
            widget->setParent(nullptr);
            // The redraw may have been set off by this very tile's remove action; deferred
            // deletion keeps the tile alive until its handler has returned.
            widget->deleteLater();
        }
        delete item;
    }
    // With no payments the whole row disappears, not just its tiles.
    setVisible(!cart.paymentMethods.isEmpty());
    const int decimals = paymentDecimals(m_store ? &*m_store : nullptr);
    const QString symbol = m_store ? m_store->currencySymbol : QString();
    int at = 0;
    for (const auto &[name, amount] : cart.paymentMethods) {
        // The handler runs long after this loop, so it captures a copy of the name that does not
        // depend on the cart.
        const QString key = name;
        // The minus sign is stripped from the amount text alone, so a hyphen in the name stays. An
        // entry "Cash" of -12.5 with the symbol £ and two decimals reads "Cash: £12.50".
        QFrame *tile = makePaymentEntryTile(name,
                                            name + QStringLiteral(": ") + symbol +
                                                moneyText(amount.toDouble(), decimals).remove(QLatin1Char('-')),
                                            8, m_row, [this, key] { remove(key); });
        m_tiles->insertWidget(at++, tile);
    }
}

// Refuses saleback entries silently and three protected kinds with a toast. The names are matched
// as case-sensitive substrings, so "Deposit 2" is protected too. The tile itself is not touched
// here; it goes when the stream delivers the changed cart.
void CartPaymentMethodsAdded::remove(const QString &name)
{
    if (m_cartType == CartType::saleback || !m_cart || !m_cartBloc)
        return;
    if (name.contains(QLatin1String("Deposit"))) {
        toast(QStringLiteral("Deposit can't be removed !"));
        return;
    }
    if (name.contains(QLatin1String("Credit Note"))) {
        toast(QStringLiteral("Credit Note can't be removed !"));
        return;
    }
    if (name.contains(QLatin1String("Reservation Cancel"))) {
        toast(QStringLiteral("Reservation Cancel can't be removed !"));
        return;
    }
    // Removing the entry can publish a new cart, and the subscription then replaces m_cart. This
    // local pointer keeps the cart passed by reference alive until the call returns.
    const std::shared_ptr<const CartModel> cart = m_cart;
    try {
        m_cartBloc->removePaymentMethord(*cart, m_cartType, name);
    } catch (const std::exception &error) {
        handleError(error);
    }
}

} // namespace pos
