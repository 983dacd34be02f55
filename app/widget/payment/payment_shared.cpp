/*
 * Turns payment method names and typed text into what a payment screen offers, stores and draws.
 * Methods are recognised by their lower-cased names alone, so renaming one can change its card
 * status, colour, icon and whether a flow offers it. Names come from the live query in
 * followPaymentMethods, offeredPaymentMethods narrows such a list for a cart type, and
 * paymentAmountFor gives the signed amount for an entry. The free functions keep no state between
 * calls; the card dialog holds just the callback that it runs after closing.
 */
#include "widget/payment/payment_shared.h"

#include "bloc/cart_flow.h"
#include "model/json.h"
#include "model/payment_methord_model.h"
#include "model/store.h"
#include "platform/document_database.h"
#include "platform/live_query.h"
#include "provider/authentication.h"
#include "util/money.h"
#include "widget/app_theme.h"
#include "widget/cart_action_buttons/cart_action_icons.h"
#include "widget/payment/payment_icons.h"
#include "widget/responsive_breakpoints.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLoggingCategory>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "util/logging.h"
#include <cmath>

namespace pos {

Q_LOGGING_CATEGORY(lcPaymentShared, "pos.payment.shared")

namespace {

// Both helpers here ask cartFlow instead of comparing cart types, so the flow's own description
// decides which rules apply.
bool isPurchaseSide(CartType cartType)
{
    return cartFlow(cartType).purchaseSide;
}

bool isSalesReturn(CartType cartType)
{
    return cartFlow(cartType).isSalesReturn();
}

} // namespace

// "Credit Card" and "Gift Card" count, "Deposit (Card)" does not, although it holds "card". The
// sums and the contains tests below rest on this one rule.
bool PaymentMethordChecker::isCard(const QString &name)
{
    const QString lower = name.toLower();
    return lower.contains(QLatin1String("card")) && !lower.contains(QLatin1String("deposit"));
}

// Looks at names only, so a card entry of amount zero still counts; an empty map gives false.
bool PaymentMethordChecker::containsCard(const OrderedMap<QString, Number> &paymentMethods)
{
    for (const auto &[name, amount] : paymentMethods) {
        if (isCard(name))
            return true;
    }
    return false;
}

// Adds the amounts with their signs. With Card 30, Credit Card 20 and Cash 50 the result is 50;
// without a card entry it is 0, which can't be told from a card entry of zero, so containsCard
// answers that question.
double PaymentMethordChecker::getAllCardPaymentAmount(const OrderedMap<QString, Number> &paymentMethods)
{
    double sum = 0;
    for (const auto &[name, amount] : paymentMethods) {
        if (isCard(name))
            sum += amount.toDouble();
    }
    return sum;
}

// The overloads for plain doubles mirror the Number ones; a change to one pair belongs in the
// other too.
bool PaymentMethordChecker::containsCard(const OrderedMap<QString, double> &paymentMethods)
{
    for (const auto &[name, amount] : paymentMethods) {
        if (isCard(name))
            return true;
    }
    return false;
}

double PaymentMethordChecker::getAllCardPaymentAmount(const OrderedMap<QString, double> &paymentMethods)
{
    double sum = 0;
    for (const auto &[name, amount] : paymentMethods) {
        if (isCard(name))
            sum += amount;
    }
    return sum;
}

// Keeps the order and spelling of `names`; the lower-cased form serves the comparisons only.
QStringList offeredPaymentMethods(const QStringList &names, CartType cartType, bool forceOriginalMethods,
                                  const std::optional<QStringList> &sourceInvoiceMethods)
{
    QStringList offered;
    for (const QString &name : names) {
        const QString lower = name.toLower();
        // Broader than isCard on purpose of the flow: "Deposit (Card)" is left out here as well,
        // because "deposit" makes no exception.
        if (isPurchaseSide(cartType) && lower.contains(QLatin1String("card")))
            continue;
        // Without a source invoice (nullopt) this filter is off, whereas an invoice with an empty
        // list of methods lets no name through. The cart type is not tested here, so the caller
        // decides when forcing applies.
        if (forceOriginalMethods && sourceInvoiceMethods) {
            bool original = false;
            // The paid name has to contain the offered one, not the reverse: an invoice paid with
            // "Deposit (Card)" lets "Card" through, but one paid with "Card" does not let "Deposit
            // (Card)" through.
            for (const QString &paid : *sourceInvoiceMethods)
                original = original || paid.toLower().contains(lower);
            if (!original)
                continue;
        }
        offered.append(name);
    }
    return offered;
}

// Exactly one part of the result is meaningful: a refusal comes with no amount, and an amount
// comes with an empty refusal.
PaymentAmount paymentAmountFor(const QString &text, CartType cartType, double salesReturnNet)
{
    bool ok = false;
    const double typed = text.trimmed().toDouble(&ok);
    // Too many digits read as infinity: not an amount any cart can take.
    if (!ok || !std::isfinite(typed))
        return {std::nullopt, QStringLiteral("Enter a valid amount")};
    // The user types a positive number even for a refund; the sign is added below.
    if (!(typed > 0))
        return {std::nullopt, QStringLiteral("Amount must be greater than zero")};
    // With a return net of -50, a typed "20" is stored as -20, so the entry has the same sign as
    // the net it pays. A net of zero or above leaves it at 20.
    if (isSalesReturn(cartType) && salesReturnNet < 0)
        return {-typed, QString()};
    return {typed, QString()};
}

// ---- card confirmation ----

CardPaymentConfirmationAlertDailog::CardPaymentConfirmationAlertDailog(QString amountText,
                                                                       std::function<QCoro::Task<void>()> onConfirm,
                                                                       QWidget *parent)
    : QDialog(parent)
    , m_onConfirm(std::move(onConfirm))
{
    setObjectName(QStringLiteral("cardPaymentConfirmation"));
    setModal(true);
    setWindowTitle(QStringLiteral("Confirm card payment of"));
    setStyleSheet(QStringLiteral("QDialog { background: white; border-radius: 12px; }"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 12, 12, 24);
    auto *top = new QHBoxLayout;
    top->addStretch(1);
    auto *close = new QToolButton(this);
    close->setObjectName(QStringLiteral("closeButton"));
    close->setIcon(cartActionIcon(CartActionIcon::close, appColorScheme().onSurface));
    close->setIconSize(QSize(16, 16));
    close->setAutoRaise(true);
    close->setToolTip(QStringLiteral("Close"));
    top->addWidget(close);
    layout->addLayout(top);
    // Closing by the cross or by "Cancel" ends in reject, which never runs the callback.
    connect(close, &QToolButton::clicked, this, &QDialog::reject);

    // A green double circle around the card.
    auto *badge = new QLabel(this);
    badge->setObjectName(QStringLiteral("badge"));
    badge->setFixedSize(88, 88);
    badge->setAlignment(Qt::AlignCenter);
    // The radius of 44 is half the fixed size of 88, which makes the square label a circle; the 10
    // px border forms the lighter outer ring. Change the size and the radius together.
    badge->setStyleSheet(QStringLiteral("QLabel { background: #c8e6c9; border: 10px solid #e8f5e9;"
                                        " border-radius: 44px; }"));
    badge->setPixmap(paymentIcon(PaymentIcon::cardTick, QColor(0x2e, 0x7d, 0x32)).pixmap(40, 40));
    layout->addWidget(badge, 0, Qt::AlignHCenter);

    auto *title = new QLabel(QStringLiteral("Confirm card payment of"), this);
    title->setObjectName(QStringLiteral("title"));
    QFont bold = title->font();
    bold.setBold(true);
    bold = scaledFont(bold, 1.2);
    title->setFont(bold);
    title->setAlignment(Qt::AlignCenter);
    layout->addWidget(title);
    auto *amount = new QLabel(amountText, this);
    amount->setObjectName(QStringLiteral("amount"));
    QFont large = bold;
    // Scaled from the title's font, which is already enlarged and bold, so a change to the title's
    // factor changes the amount too.
    large = scaledFont(bold, 2);
    amount->setFont(large);
    amount->setAlignment(Qt::AlignCenter);
    layout->addWidget(amount);
    layout->addSpacing(16);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto *cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("cancel"));
    cancel->setIcon(cartActionIcon(CartActionIcon::close, Qt::black));
    buttons->addWidget(cancel);
    auto *proceed = new QPushButton(QStringLiteral("Yes, Proceed"), this);
    proceed->setObjectName(QStringLiteral("proceed"));
    proceed->setIcon(paymentIcon(PaymentIcon::tick, Qt::white));
    proceed->setStyleSheet(QStringLiteral("QPushButton { background: #43a047; color: white; padding: 8px 16px;"
                                          " border-radius: 5px; }"));
    buttons->addWidget(proceed);
    layout->addLayout(buttons);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // The returned task is dropped here; a QCoro task starts at once and runs on without its
    // handle.
    connect(proceed, &QPushButton::clicked, this, [this] { confirm(); });
}

// Returns as soon as the dialog is shown, without waiting for an answer. The dialog owns itself,
// so the caller must not delete it or rely on the returned pointer after it closes. Without a
// context it opens with no parent window.
CardPaymentConfirmationAlertDailog *
CardPaymentConfirmationAlertDailog::showOver(QWidget *context, const QString &amountText,
                                             std::function<QCoro::Task<void>()> onConfirm)
{
    auto *dialog =
        new CardPaymentConfirmationAlertDailog(amountText, std::move(onConfirm), context ? context->window() : nullptr);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // Asked for a screen that goes meanwhile: the question goes with it.
    if (context)
        QObject::connect(context, &QObject::destroyed, dialog, &QDialog::reject);
    dialog->show();
    return dialog;
}

// After accept() the dialog may be deleted while the callback is still suspended, so nothing below
// that call may touch a member. The local copy lives in the coroutine's frame and also keeps the
// callback's captures alive until the wait ends.
QCoro::Task<void> CardPaymentConfirmationAlertDailog::confirm()
{
    // The callback outlives the dialog, which closes first.
    std::function<QCoro::Task<void>()> onConfirm = m_onConfirm;
    accept();
    if (onConfirm)
        co_await onConfirm();
}

// Whole names are compared first and the deposits by substring afterwards. "Deposit (Card)"
// therefore misses the orange of "card" and gets the blue; a name without a rule of its own, such
// as "Cheque", falls through to yellow.
QColor paymentTileColor(const QString &name)
{
    const QString lower = name.toLower();
    if (lower == QLatin1String("cash"))
        return QColor(0x43, 0xa0, 0x47);
    if (lower == QLatin1String("bank") || lower == QLatin1String("bank direct") ||
        lower == QLatin1String("bank transfer"))
        return QColor(0x8e, 0x24, 0xaa);
    if (lower == QLatin1String("card") || lower == QLatin1String("credit card") || lower == QLatin1String("debit card"))
        return QColor(0xfb, 0x8c, 0x00);
    if (lower == QLatin1String("credit note") || lower == QLatin1String("reservation cancel"))
        return Qt::black;
    if (lower.contains(QLatin1String("deposit (card)")))
        return QColor(0x1e, 0x88, 0xe5);
    if (lower.contains(QLatin1String("deposit (cash)")))
        return QColor(0x79, 0x55, 0x48);
    // makePaymentEntryTile compares with this exact yellow to pick black ink, so the two values
    // must change together.
    return QColor(0xfd, 0xd8, 0x35);
}

// Deposits have no icon of their own: "Deposit (Card)" matches no whole name here and shows the
// banknote, though its colour differs from cash.
QIcon paymentTileIcon(const QString &name, const QColor &color)
{
    const QString lower = name.toLower();
    if (lower == QLatin1String("bank") || lower == QLatin1String("bank direct") ||
        lower == QLatin1String("bank transfer"))
        return paymentIcon(PaymentIcon::bank, color);
    if (lower == QLatin1String("card") || lower == QLatin1String("credit card") || lower == QLatin1String("debit card"))
        return paymentIcon(PaymentIcon::card, color);
    return paymentIcon(PaymentIcon::cash, color);
}

QFrame *makePaymentEntryTile(const QString &name, const QString &text, int radius, QWidget *parent,
                             std::function<void()> onRemove)
{
    auto *tile = new QFrame(parent);
    tile->setObjectName(QStringLiteral("paymentTile"));
    tile->setToolTip(QStringLiteral("Payment method added"));
    const QColor color = paymentTileColor(name);
    // Black reads on the light yellow of the other methods; white on every other colour.
    const QColor ink = color == QColor(0xfd, 0xd8, 0x35) ? QColor(Qt::black) : QColor(Qt::white);
    // The background is bound to the frame's object name so that it doesn't spread to the child
    // widgets; renaming the tile loses its colour.
    tile->setStyleSheet(QStringLiteral("#paymentTile { background: %1; border-radius: %2px; } QLabel { color: %3; "
                                       "font-weight: bold; }")
                            .arg(color.name())
                            .arg(radius)
                            .arg(ink.name()));
    auto *layout = new QHBoxLayout(tile);
    layout->setContentsMargins(12, 4, 4, 4);
    auto *icon = new QLabel(tile);
    icon->setPixmap(paymentTileIcon(name, ink).pixmap(22, 22));
    layout->addWidget(icon);
    auto *label = new QLabel(text, tile);
    label->setObjectName(QStringLiteral("tileText"));
    layout->addWidget(label);
    auto *remove = new QToolButton(tile);
    remove->setObjectName(QStringLiteral("removePayment"));
    remove->setToolTip(QStringLiteral("Remove"));
    remove->setIcon(cartActionIcon(CartActionIcon::close, ink));
    remove->setAutoRaise(true);
    layout->addWidget(remove);
    // The tile does not remove itself: the click only runs the callback, and an empty callback
    // makes the button do nothing.
    QObject::connect(remove, &QToolButton::clicked, tile, [onRemove = std::move(onRemove)] {
        if (onRemove)
            onRemove();
    });
    return tile;
}

// Without a listener there is nothing to follow: the result is null and `shown` is never called.
LiveQuery *followPaymentMethods(QueryListener *listener, QWidget *shownWith,
                                std::function<void(const QStringList &)> shown)
{
    if (!listener)
        return nullptr;
    DocumentQuery query(QStringLiteral("PaymentMethod"));
    query.where(QStringLiteral("deleted"), FieldOperator::equal, Json(false));
    auto *live = new LiveQuery(listener, query, shownWith, shownWith);
    // With `shownWith` as the receiver, the connection ends when that widget is destroyed, so
    // `shown` can't run for a widget that has gone. It gets the whole list again on each change,
    // not the difference, and the list may be empty.
    QObject::connect(live, &LiveQuery::resultChanged, shownWith, [live, shown = std::move(shown)] {
        QStringList names;
        for (const DocumentSnapshot &document : live->documents()) {
            // Caught per document, inside the loop, so that one bad document doesn't cost the
            // others their place.
            try {
                names.append(PaymentMethodModel::fromJson(document.data()).name);
            } catch (const std::exception &error) {
                posDebug(lcPaymentShared).noquote() << "A payment method could not be read:" << error.what();
            }
        }
        shown(names);
    });
    return live;
}

// For 12.30 at two decimals the steps give 13, 14, 15, 20, 20 and 50, so the list is 12.30, 13,
// 14, 15, 20, 50. The amount itself stays first and unrounded.
QList<double> getQuickCheckoutPaymentPredictions(int decimals, double amount)
{
    QList<double> list{amount};
    // Infinity and NaN can't be rounded up to a step, so they come back alone.
    if (!std::isfinite(amount))
        return list;
    for (const int step : {1, 2, 5, 10, 20, 50}) {
        const double candidate = roundMoney(step * std::ceil(amount / step), moneyDecimals(decimals));
        // The comparison of doubles is exact, which is why candidates are rounded before it.
        if (!list.contains(candidate))
            list.append(candidate);
    }
    return list;
}

// A missing session and a session without a store both fall back to the decimals that
// paymentDecimals uses for no store.
QList<double> getQuickCheckoutPaymentPredictions(const AuthenticationProvider *session, double amount)
{
    return getQuickCheckoutPaymentPredictions(
        paymentDecimals(session && session->store() ? &*session->store() : nullptr), amount);
}

int paymentDecimals(const StoreModel *store)
{
    return moneyDecimals(store ? store->decimal : 2);
}

// Rises by 10 per band from 40 below TABLET; a width that matches none of the named bands gets
// 100.
int paymentKeyHeight(const QWidget *context)
{
    const ResponsiveBreakpoints bands = ResponsiveBreakpoints::of(context);
    if (bands.smallerThan(TABLET))
        return 40;
    if (bands.equals(TABLET))
        return 50;
    if (bands.equals(LAPTOP))
        return 60;
    if (bands.equals(LAPTOP_LARGE))
        return 70;
    if (bands.equals(DESKTOP))
        return 80;
    if (bands.equals(DESKTOP_LARGE))
        return 90;
    return 100;
}

} // namespace pos
