/*
 * Builds the billing column of a purchase return and drives it from one cart stream, which
 * refreshes the totals, feeds the count on the cart tab and arms the two buttons. Clearing runs in
 * two steps: a question first, then the confirmed clearing through the cart owner. Checkout takes
 * the current cart through its checks, books a credit note where the flow asks for one, and only
 * then opens the payment screen. Failures in the confirmed clearing and in checkout end as toasts.
 */
#include "widget/purchase_return/purchase_return_billing.h"

#include "bloc/cart_bloc.h"
#include "bloc/cart_controllers/cart_line_rules.h"
#include "platform/platform_helpers.h"
#include "provider/authentication.h"
#include "util/toast.h"
#include "widget/billing/billing_parts.h"
#include "widget/cart_action_buttons/cart_action_buttons.h"
#include "widget/cart_action_buttons/cart_action_icons.h"
#include "widget/controls/colored_tab_bar.h"
#include "widget/purchase_return/purchase_return_cart_view.h"
#include "widget/responsive_breakpoints.h"
#include "widget/session/current_customer_panel.h"
#include "widget/session/current_supplier_panel.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QStackedWidget>
#include <QTabBar>
#include <QVBoxLayout>

#include <algorithm>

namespace pos {

namespace {

QFrame *returnBillingDivider(QWidget *parent)
{
    auto *line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setStyleSheet(QStringLiteral("color: #e0e0e0;"));
    return line;
}

} // namespace

// The flow is kept by reference and the context by address, so both must outlive this widget.
// context.cartBloc is dereferenced in the initialiser list and so must be set.
PurchaseReturnBilling::PurchaseReturnBilling(const PurchaseReturnFlow &flow, StoreModel store, StaffModel staff,
                                             TerminalModel terminal, const ScreenContext &context, QWidget *parent,
                                             const PurchaseReturnBillingParts &parts)
    : QWidget(parent)
    , m_flow(flow)
    , m_store(std::move(store))
    , m_staff(std::move(staff))
    , m_terminal(std::move(terminal))
    , m_context(&context)
    , m_cartBloc(*context.cartBloc)
{
    setObjectName(QStringLiteral("purchaseReturnBilling"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    const ValueStreamView<CartModel> stream = m_flow.stream(m_cartBloc);

    m_tabs = new QTabBar;
    m_tabs->setObjectName(QStringLiteral("billingTabs"));
    m_tabs->setExpanding(false);
    m_tabs->setUsesScrollButtons(true);
    m_bubbleSubscription =
        addCartTabWithCount(m_tabs, cartActionIcon(CartActionIcon::bag, QColor(0x42, 0x42, 0x42)), stream, this);
    // The party tab must come second: selectTab uses the tab index directly as the page index in
    // m_body, where the cart is page 0 and the party page 1.
    m_tabs->addTab(cartActionIcon(CartActionIcon::people, QColor(0x42, 0x42, 0x42)), m_flow.partyTab);
    column->addWidget(new ColoredTabBar(QColor(0xf5, 0xf5, 0xf5), m_tabs, std::nullopt, this));

    m_body = new QStackedWidget(this);
    m_cart = parts.cart ? parts.cart(m_body) : new PurchaseReturnCartView(m_flow, m_store, m_cartBloc, m_body);
    m_body->addWidget(m_cart);
    if (parts.party)
        m_party = parts.party(m_body);
    else if (m_flow.isSupplier())
        m_party = new CurrentSupplierPanel(m_store, context.session, m_body);
    else
        m_party = new CurrentCustomerPanel(m_store, context.session, m_body);
    m_body->addWidget(m_party);
    m_body->setMinimumHeight(150);
    column->addWidget(m_body, 1);

    m_totals = new QWidget(this);
    m_totals->setObjectName(QStringLiteral("totals"));
    auto *panel = new QVBoxLayout(m_totals);
    panel->setContentsMargins(12, 4, 12, 8);
    // Builds one captioned row and returns its amount label, which showTotals fills. Object names
    // grow from the given name, so "vat" yields vatRow, vatLabel, vatNote and vatAmount. A
    // non-null note receives an extra label beside the caption; only the VAT row asks for one.
    const auto row = [&](const QString &name, const QString &label, bool bold, QLabel **note) {
        auto *line = new QWidget(m_totals);
        line->setObjectName(name + QStringLiteral("Row"));
        auto *layout = new QHBoxLayout(line);
        layout->setContentsMargins(0, 4, 0, 4);
        auto *caption = new QLabel(label.toUpper(), line);
        caption->setObjectName(name + QStringLiteral("Label"));
        const QString style = bold ? QStringLiteral("font-weight: bold; font-size: 16px;") : QString();
        caption->setStyleSheet(style);
        layout->addWidget(caption);
        if (note) {
            *note = new QLabel(line);
            (*note)->setObjectName(name + QStringLiteral("Note"));
            (*note)->setStyleSheet(QStringLiteral("color: grey; font-size: 11px;"));
            layout->addWidget(*note);
        }
        layout->addStretch(1);
        auto *amount = new QLabel(line);
        amount->setObjectName(name + QStringLiteral("Amount"));
        amount->setStyleSheet(style);
        layout->addWidget(amount);
        panel->addWidget(line);
        return amount;
    };
    m_subtotal = row(QStringLiteral("subtotal"), QStringLiteral("Subtotal"), false, nullptr);
    panel->addWidget(returnBillingDivider(m_totals));
    m_vat = row(QStringLiteral("vat"), QStringLiteral("VAT"), false, &m_vatNote);
    panel->addWidget(returnBillingDivider(m_totals));
    m_total = row(QStringLiteral("total"), QStringLiteral("Total"), true, nullptr);

    auto *buttonRow = new QWidget(m_totals);
    auto *buttons = new QHBoxLayout(buttonRow);
    buttons->setContentsMargins(0, 4, 0, 0);
    auto *clear = new ClearCartButton({}, 1, false, buttonRow);
    auto *checkoutButton = new CheckoutCartButton({}, 1, buttonRow);
    buttons->addWidget(clear, clear->flex());
    buttons->addWidget(checkoutButton, checkoutButton->flex());
    buttonRow->setFixedHeight(ResponsiveBreakpoints::of(this).smallerOrEqualTo(TABLET) ? 80 : 100);
    panel->addWidget(buttonRow);
    column->addWidget(m_totals, 0);

    // The buttons act once the cart is there; until then the totals read as zero.
    m_actionsSubscription = giveActionsWhenCartArrives(
        stream, this, {{clear, [this] { clearCart(); }}, {checkoutButton, [this] { checkout(); }}});
    showTotals(nullptr);
    m_subscription = stream.subscribe(this, [this](const CartModel &cart) { showTotals(&cart); });
    // QTabBar emits currentChanged when its first tab is added, so the connection waits until
    // m_body and m_totals exist for selectTab to use.
    connect(m_tabs, &QTabBar::currentChanged, this, &PurchaseReturnBilling::selectTab);
}

void PurchaseReturnBilling::selectTab(int index)
{
    m_body->setCurrentIndex(index);
    // The totals and the actions belong to the Cart tab only.
    m_totals->setVisible(index == 0);
}

// Fills all four labels from the same cart so that they agree. A null cart gives zero amounts in
// the store's price format and an empty rate note.
void PurchaseReturnBilling::showTotals(const CartModel *cart)
{
    const auto price = [this](double amount) {
        return CartBloc::getPriceWithCurrencySymbolAndFloatDigit(amount, m_store);
    };
    m_subtotal->setText(price(cart ? CartBloc::getCartTotalBeforeTax(*cart) : 0));
    m_vat->setText(price(cart ? CartBloc::getCartTotalVat(*cart) : 0));
    m_vatNote->setText(cart ? vatRateNote(*cart) : QString());
    // The figure under "Total" comes from getCartSubTotal, despite that name. Checkout caps the
    // credit note with the same call, so the two have to stay in step.
    m_total->setText(price(cart ? CartBloc::getCartSubTotal(*cart, m_flow.cartType) : 0));
}

QString PurchaseReturnBilling::amountText(const QString &row) const
{
    if (row == QLatin1String("subtotal"))
        return m_subtotal->text();
    if (row == QLatin1String("vat"))
        return m_vat->text();
    if (row == QLatin1String("total"))
        return m_total->text();
    return QString();
}

QString PurchaseReturnBilling::vatNote() const
{
    return m_vatNote->text();
}

// Returns the cart by value, which lets checkout edit its own object before handing it back. None
// means that no cart has arrived.
std::optional<CartModel> PurchaseReturnBilling::currentCart() const
{
    const ValueStreamView<CartModel> stream = m_flow.stream(m_cartBloc);
    if (!stream.hasValue())
        return std::nullopt;
    return stream.value();
}

void PurchaseReturnBilling::clearCart()
{
    try {
        // The confirmation may come after this widget is gone. QPointer turns null when the object
        // is destroyed, so the callback then does nothing.
        QPointer<PurchaseReturnBilling> self(this);
        m_clearDialog = askToClearCart(this, [self] {
            if (self)
                self->clearConfirmed();
        });
    } catch (const std::exception &error) {
        handleError(error);
    }
}

StaffModel PurchaseReturnBilling::staffForEmptiedCart(const CartModel &cart) const
{
    // The screen opens once the session has its store and terminal, maybe before a staff member has logged in:
    // the one at work when the cart is emptied, and with nobody logged in the cart keeps the one who started it
    // rather than naming nobody.
    if (m_context->session && m_context->session->staff())
        return *m_context->session->staff();
    if (!m_staff.id.isEmpty())
        return m_staff;
    // Only the id is replaced: with an empty m_staff.id and a cart naming staff "s7", the result
    // has id "s7" and keeps the other fields of m_staff.
    StaffModel kept = m_staff;
    kept.id = cart.staff;
    return kept;
}

void PurchaseReturnBilling::clearConfirmed()
{
    const std::optional<CartModel> cart = currentCart();
    // A local copy, so that the closing step below reads no member of this widget after the cart
    // owner has run.
    QPointer<CustomAlertDialog> dialog(m_clearDialog);
    // The source invoice stays, so the listing still shows its lines.
    try {
        if (cart) {
            const StaffModel staff = staffForEmptiedCart(*cart);
            m_cartBloc.clearCartKeepingParty(m_flow.cartType, *cart, staff, m_store, m_terminal);
        }
    } catch (const std::exception &error) {
        toast(errorMessage(error));
    }
    // Reached after a failed clearing too, so the question does not stay open behind the toast.
    if (dialog)
        dialog->closeWithoutValue();
}

// Each refusal returns before the cart is changed or a screen is opened, so a refused checkout can
// simply be repeated.
void PurchaseReturnBilling::checkout()
{
    std::optional<CartModel> cart = currentCart();
    if (!cart)
        return;
    if (cart->items.isEmpty()) {
        toast(QStringLiteral("Please add item to the cart"));
        return;
    }
    try {
        // A line whose serials were all unticked, or of no unit, would post a return of nothing.
        for (const auto &[key, line] : cart->items) {
            // Written as a negated comparison so that a NaN quantity is refused along with zero
            // and negative ones. One such line stops the whole checkout.
            if (!(line.quantity.toDouble() > 0)) {
                toast(QString::fromLatin1(cart_text::kQuantityNotPositive));
                return;
            }
        }
        // The return credits the party the cart names: it must be the one the goods were bought from.
        const std::optional<QString> source = m_flow.sourcePartyOf(*cart);
        const std::optional<QString> party = m_flow.cartPartyOf(*cart);
        // With no source party there is nothing to compare and checkout goes on. With source "A",
        // a cart naming "A" passes, while one naming "B" or nobody is refused.
        if (source && (!party || *party != *source)) {
            toast(m_flow.otherPartyRefusal);
            return;
        }
        if (m_flow.creditNote && cart->invoice) {
            // The unpaid part of the purchase, up to the value of the return, is settled by the return itself.
            const double total = CartBloc::getCartSubTotal(*cart, m_flow.cartType);
            const double balance = cart->invoice->invoice.totalBalance;
            // For a return worth 120, a balance of 50 books 50 and a balance of 200 books 120. A
            // balance of zero or less leaves the cart's payment methods as they are.
            if (balance > 0) {
                // Earlier entries go first, so that repeating checkout after the return has
                // changed leaves one credit note with the new amount.
                cart->paymentMethods.clear();
                cart->paymentMethods.insert(QStringLiteral("Credit Note"), Number(std::min(balance, total)));
                // The payment screen is opened with the context and the cart type, not with this
                // cart, so the booking has to reach the cart owner first.
                m_cartBloc.changeCart(*cart, m_flow.cartType);
            }
        }
        // Only where no payment screen was given (the application always gives one) the busy page stands in, under a
        // name of its own so that nothing takes it for the payment screen.
        openCartPaymentScreen(this, *m_context, m_flow.cartType, QStringLiteral("paymentScreenPending"));
    } catch (const std::exception &error) {
        toast(errorMessage(error));
    }
}

} // namespace pos
