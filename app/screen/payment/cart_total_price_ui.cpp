/*
 * Draws the payment totals as a column of caption and amount labels, rebuilt from nothing for each
 * cart that the flow's stream delivers. The constructor takes the store once, for currency symbol
 * and decimals, then subscribes; showCart() empties the column and takes one of two paths. A sales
 * return shows which way the money goes and what is left to settle, while other flows show the net
 * total and the amount or change due. Rounded figures decide which row appears, so fractions below
 * the store's smallest unit do not count.
 */
#include "screen/payment/cart_total_price_ui.h"

#include "bloc/cart_bloc.h"
#include "bloc/cart_flow.h"
#include "platform/platform_helpers.h"
#include "provider/authentication.h"
#include "screen/payment/cart_pay.h"
#include "screen/payment/cart_payment_bloc.h"
#include "util/money.h"
#include "widget/app_theme.h"
#include "widget/payment/payment_icons.h"
#include "widget/payment/payment_shared.h"

#include <QFrame>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace pos {

namespace {

const QColor kGreen(0x2e, 0x7d, 0x32);

} // namespace

CartTotalPriceUI::CartTotalPriceUI(CartType cartType, const ScreenContext &context, QWidget *parent)
    : QWidget(parent)
    , m_cartType(cartType)
    , m_cartBloc(context.cartBloc)
{
    setObjectName(QStringLiteral("cartTotalPrice"));
    if (context.session)
        m_store = context.session->store();
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(20, 20, 20, 20);
    m_layout->setSpacing(8);
    // Without a cart in the stream yet, an empty one is drawn so that the column has its rows from
    // the start.
    const ValueStreamView<CartModel> stream = CartStream::getCartStream(m_cartType, context);
    if (!stream.hasValue())
        showCart(CartModel());
    m_cartSubscription = stream.subscribe(this, [this](const CartModel &cart) { showCart(cart); });
}

CartTotalPriceUI::~CartTotalPriceUI() = default;

QStringList CartTotalPriceUI::rows() const
{
    return m_rows;
}

// A null `amount` makes a row of caption only, which is how headings and the no-payment line are
// drawn. An invalid `color` falls back to the theme's two text colours. The texts also go into
// m_rows in drawing order, which is what rows() returns.
void CartTotalPriceUI::addRow(const QString &caption, const QString &amount, const QColor &color, bool large)
{
    auto *label = new QLabel(caption, this);
    label->setObjectName(QStringLiteral("totalCaption"));
    label->setWordWrap(true);
    label->setStyleSheet(QStringLiteral("font-size: 15px; color: %1;")
                             .arg(color.isValid() ? color.name() : appColorScheme().onSurfaceVariant.name()));
    m_layout->addWidget(label);
    m_rows.append(caption);
    if (amount.isNull())
        return;
    auto *value = new QLabel(amount, this);
    value->setObjectName(QStringLiteral("totalAmount"));
    value->setStyleSheet(QStringLiteral("font-size: %1px; font-weight: bold; color: %2;")
                             .arg(large ? 30 : 20)
                             .arg(color.isValid() ? color.name() : appColorScheme().onSurface.name()));
    m_layout->addWidget(value);
    m_rows.append(amount);
}

void CartTotalPriceUI::addDivider()
{
    auto *line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setStyleSheet(QStringLiteral("color: #e0e0e0;"));
    m_layout->addWidget(line);
}

void CartTotalPriceUI::showCart(const CartModel &cart)
{
    // takeAt() hands over the layout item but not its widget, so both need freeing. Hiding and
    // detaching take the old row off the column at once, while deleteLater() leaves the deletion
    // to the event loop.
    while (QLayoutItem *item = m_layout->takeAt(0)) {
        if (QWidget *widget = item->widget()) {
            widget->hide();
            widget->setParent(nullptr);
            widget->deleteLater();
        }
        delete item;
    }
    m_rows.clear();
    const int decimals = paymentDecimals(m_store ? &*m_store : nullptr);
    const QString symbol = m_store ? m_store->currencySymbol : QString();
    auto money = [&](double amount) { return symbol + moneyText(amount, decimals); };
    const QColor error = appColorScheme().error;

    if (cartFlow(m_cartType).isSalesReturn()) {
        double net = 0;
        try {
            net = m_cartBloc ? m_cartBloc->getSalesReturnNetAmount(cart, m_cartType) : 0;
        } catch (const std::exception &failure) {
            // The old rows are already gone, so after a failure the column stays empty rather than
            // showing figures of an earlier cart.
            handleError(failure);
            m_layout->addStretch(1);
            return;
        }
        // The sign of the net gives the direction and its absolute value the total: 12.50 reads
        // "Return to customer" with 12.50, and -4.00 reads "Collect from customer" with 4.00.
        const bool refund = net > 0;
        const double total = std::abs(net);
        const double processed = CartBloc::getTotalOfAllPaymentMethods(cart, true);
        const double remaining = total - processed;
        // Compared after rounding: with two decimals a net of 0.004 counts as zero and shows the
        // tick instead of a settlement of 0.00.
        if (roundMoney(total, decimals) == 0) {
            auto *tick = new QLabel(this);
            tick->setObjectName(QStringLiteral("noPaymentTick"));
            tick->setPixmap(paymentIcon(PaymentIcon::tick, kGreen).pixmap(48, 48));
            tick->setAlignment(Qt::AlignCenter);
            m_layout->addWidget(tick);
            addRow(QStringLiteral("No payment is needed for this return."), QString(), QColor(), false);
            m_layout->addStretch(1);
            return;
        }
        const QColor color = refund ? error : kGreen;
        addRow(refund ? QStringLiteral("Return to customer") : QStringLiteral("Collect from customer"), QString(),
               color, false);
        addRow(QStringLiteral("Total: "), money(total), color, true);
        addDivider();
        addRow(QStringLiteral("Processed"), money(processed), QColor(), false);
        addDivider();
        // For a refund of 20.00, 15.00 processed leaves 5.00 as "Refund remaining", 22.00
        // processed gives -2.00, shown as 2.00 "Change Refunded", and exactly 20.00 adds no row.
        const double shownRemaining = roundMoney(remaining, decimals);
        if (shownRemaining > 0)
            addRow(refund ? QStringLiteral("Refund remaining") : QStringLiteral("Amount due"), money(remaining), color,
                   false);
        else if (shownRemaining < 0)
            addRow(refund ? QStringLiteral("Change Refunded") : QStringLiteral("Change Collected"), money(-remaining),
                   color, false);
        m_layout->addStretch(1);
        return;
    }

    const double total = cartPaymentTotal(cart, m_cartType);
    const double due = total - CartBloc::getTotalOfAllPaymentMethods(cart);
    addRow(QStringLiteral("Net Total"), money(total), QColor(), true);
    addDivider();
    // The figure as compared: an overpayment below the store's smallest unit is nothing due, not "-0.00".
    const double shownDue = roundMoney(due, decimals) + 0.0;
    // With a total of 30.00, payments of 35.00 make the due figure -5.00 and show 5.00 as "Change
    // Due"; payments of 20.00 show 10.00 as "Amount Due".
    if (shownDue < 0)
        addRow(QStringLiteral("Change Due"), money(-shownDue), kGreen, true);
    else
        addRow(QStringLiteral("Amount Due"), money(std::max(shownDue, 0.0)), error, true);
    addDivider();
    m_layout->addStretch(1);
}

} // namespace pos
