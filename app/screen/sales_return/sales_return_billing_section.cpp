/*
 * Shows a return's cart and customer under two tabs, with the settlement figures and the clear,
 * discount and checkout buttons below the cart. Each cart from the flow's stream makes the figures
 * be rebuilt from scratch, while the buttons read the stream's current value when pressed. Changes
 * are made through the cart bloc, not on the widgets. Checkout is a chain of refusals, each ending
 * in a toast, and may write a reservation cancellation and the sale's discount share to the cart
 * before the payment screen opens.
 */
#include "screen/sales_return/sales_return_billing_section.h"

#include "bloc/cart_bloc.h"
#include "bloc/cart_controllers/cart_line_rules.h"
#include "bloc/cart_flow.h"
#include "platform/platform_helpers.h"
#include "provider/authentication.h"
#include "route/app_router.h"
#include "route/loading_widget.h"
#include "route/navigator.h"
#include "route/route_paths.h"
#include "screen/sales_return/sales_return_cart.h"
#include "screen/sales_return/sales_return_lines.h"
#include "screen/sales_return/sales_return_settlement.h"
#include "screen/sales_return/sales_return_user_search.h"
#include "util/toast.h"
#include "widget/billing/billing_parts.h"
#include "widget/cart_action_buttons/billing_figures.h"
#include "widget/cart_action_buttons/cart_action_buttons.h"
#include "widget/cart_action_buttons/cart_action_icons.h"
#include "widget/clear_layout.h"
#include "widget/controls/colored_tab_bar.h"
#include "widget/discount_and_fees/discount_and_fee_home_screen.h"
#include "widget/payment/payment_icons.h"
#include "widget/responsive_breakpoints.h"
#include "widget/returns/return_dispatch.h"
#include "widget/tiles/cart_item_tile.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QStackedWidget>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace pos {

namespace {

// In the figures green marks the discount and an amount to collect, red the exchange, the fee and
// an amount to refund. The information dialog heads Discount in red and Fee in green, following
// their effect on the refund.
const QColor kGreen(0x2e, 0x7d, 0x32);
const QColor kRed(0xd3, 0x2f, 0x2f);
const QColor kTeal(0x00, 0x96, 0x88);
const QColor kBlue(0x21, 0x96, 0xf3);
const QColor kOrange(0xfb, 0x8c, 0x00);

// "Cancel": closes the dialog that `holder` points at, without a value.
std::shared_ptr<CancelAlertDialogButton> cancelButtonOf(const std::shared_ptr<QPointer<CustomAlertDialog>> &holder)
{
    // The button is made before its dialog exists, so it captures a shared holder that is filled
    // in later. The holder keeps only a QPointer: it turns null when the dialog is deleted, and
    // the dialog, its buttons and the holder do not keep each other alive.
    return std::make_shared<CancelAlertDialogButton>([holder] {
        if (*holder)
            (*holder)->closeWithoutValue();
    });
}

QLabel *text(const QString &content, const QString &style, QWidget *parent)
{
    auto *label = new QLabel(content, parent);
    label->setWordWrap(true);
    // An empty style leaves the label with the look it inherits.
    if (!style.isEmpty())
        label->setStyleSheet(style);
    return label;
}

} // namespace

// The cart bloc is dereferenced without a test, so `context` must already hold one. The address of
// `context` is kept for the router and the payment screen, so it must outlive this widget.
SalesReturnBillingSection::SalesReturnBillingSection(StoreModel store, StaffModel staff, TerminalModel terminal,
                                                     CartType cartType, const ScreenContext &context, QWidget *parent)
    : QWidget(parent)
    , m_store(std::move(store))
    , m_staff(std::move(staff))
    , m_terminal(std::move(terminal))
    , m_cartType(cartType)
    , m_context(&context)
    , m_cartBloc(*context.cartBloc)
{
    setObjectName(QStringLiteral("salesReturnBillingSection"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // One view of this flow's cart feeds the count on the tab, the arming of the buttons and the
    // figures, so all three follow the same cart.
    const ValueStreamView<CartModel> stream = salesReturnCartStream(m_cartBloc, m_cartType);

    m_tabs = new QTabBar;
    m_tabs->setObjectName(QStringLiteral("billingTabs"));
    m_tabs->setExpanding(false);
    m_bubbleSubscription =
        addCartTabWithCount(m_tabs, cartActionIcon(CartActionIcon::bag, QColor(0x42, 0x42, 0x42)), stream, this);
    m_tabs->addTab(cartActionIcon(CartActionIcon::people, QColor(0x42, 0x42, 0x42)), QStringLiteral("Customer"));
    column->addWidget(new ColoredTabBar(QColor(0xf5, 0xf5, 0xf5), m_tabs, std::nullopt, this));

    // Pages are added in the order of the tabs, cart at 0 and customer at 1, because selectTab
    // uses the tab's index directly as the page's index. A new tab needs its page at the same
    // position.
    m_body = new QStackedWidget(this);
    m_cart = new SalesReturnCart(m_cartType, m_store, m_cartBloc, m_body, context.queryListener);
    m_body->addWidget(m_cart);
    m_customer = new SalesReturnUserSearch(m_store, context.session, m_body);
    m_body->addWidget(m_customer);
    m_body->setMinimumHeight(150);
    column->addWidget(m_body, 1);

    m_settlement = new QWidget(this);
    m_settlement->setObjectName(QStringLiteral("settlement"));
    auto *panel = new QVBoxLayout(m_settlement);
    panel->setContentsMargins(8, 4, 8, 8);
    m_figures = new BillingFigures(m_settlement);
    panel->addWidget(m_figures);

    m_buttonRow = new QWidget(m_settlement);
    auto *buttons = new QHBoxLayout(m_buttonRow);
    buttons->setContentsMargins(0, 4, 0, 0);
    // The three buttons are made with empty actions; what they do is attached further down,
    // together with the stream. Their own flex values serve as stretch factors in the row.
    auto *clear = new ClearCartButton({}, 3, false, m_buttonRow);
    auto *discount =
        new DiscountCartButton({}, 3, QStringLiteral("Discount or Fee"), kTeal, std::numeric_limits<int>::max(),
                               cartActionIcon(CartActionIcon::discount), m_buttonRow);
    discount->setObjectName(QStringLiteral("discountOrFee"));
    auto *checkoutButton = new CheckoutCartButton({}, 4, m_buttonRow);
    buttons->addWidget(clear, clear->flex());
    buttons->addWidget(discount, discount->flex());
    buttons->addWidget(checkoutButton, checkoutButton->flex());
    // The height is picked once, at construction: 80 up to tablet size, 100 above it.
    m_buttonRow->setFixedHeight(ResponsiveBreakpoints::of(this).smallerOrEqualTo(TABLET) ? 80 : 100);
    panel->addWidget(m_buttonRow);
    column->addWidget(m_settlement, 0);

    // The buttons act once the cart is there; until then the figures read as zero.
    m_actionsSubscription = giveActionsWhenCartArrives(stream, this,
                                                       {{clear, [this] { clearCart(); }},
                                                        {discount, [this] { discountOrFee(); }},
                                                        {checkoutButton, [this] { checkout(); }}});
    // The empty cart is drawn before subscribing, so that a cart the stream already holds is drawn
    // after the zeros and not overwritten by them.
    showCart(CartModel());
    m_subscription = stream.subscribe(this, [this](const CartModel &cart) { showCart(cart); });
    // Connected last, when the pages and the settlement exist. The bar selects its first tab as
    // soon as it is added, and the stack likewise starts on its first page, so the two agree
    // without this slot having run.
    connect(m_tabs, &QTabBar::currentChanged, this, &SalesReturnBillingSection::selectTab);
}

void SalesReturnBillingSection::selectTab(int index)
{
    m_body->setCurrentIndex(index);
    // The settlement belongs to the Cart tab only.
    m_settlement->setVisible(index == 0);
}

// Gives a copy of the flow's cart, or nothing while the stream has not yet had a value. Callers
// must treat nothing as "not ready", which differs from a cart without items.
std::optional<CartModel> SalesReturnBillingSection::currentCart() const
{
    const ValueStreamView<CartModel> stream = salesReturnCartStream(m_cartBloc, m_cartType);
    if (!stream.hasValue())
        return std::nullopt;
    return stream.value();
}

// The same calculation that checkout uses for the share it writes to the cart.
double SalesReturnBillingSection::_getTotalDiscountUsingSalesModelAPI(const CartModel &cart) const
{
    return carriedReturnDiscount(m_cartBloc, cart, m_cartType);
}

// The signed net, before netSettlementText turns it into a caption, a kind and the amount shown.
double SalesReturnBillingSection::_calculateNetTotal(const CartModel &cart) const
{
    return salesReturnFigures(m_cartBloc, cart, m_cartType).net;
}

// Draws all rows again from the cart given. The returns, exchange and net rows are there for every
// cart; discount and fee appear only above zero.
void SalesReturnBillingSection::showCart(const CartModel &cart)
{
    // Without this the rows of the previous cart would stay and the new ones would be added to
    // them.
    m_figures->clear();
    const SalesReturnFigures figures = salesReturnFigures(m_cartBloc, cart, m_cartType);
    const auto price = [this](double amount) {
        return CartBloc::getPriceWithCurrencySymbolAndFloatDigit(amount, m_store);
    };
    // The caption takes the amount's look only on the large net row.
    const auto addRow = [&](const QString &name, const QString &label, const QString &amount, const QString &style,
                            std::function<void()> remove) {
        m_figures->addRow({name, label, amount, style.contains(QLatin1String("16px")) ? style : QString(), style,
                           std::move(remove), true});
    };
    addRow(QStringLiteral("returns"), QStringLiteral("RETURNS"), price(figures.returns),
           QStringLiteral("font-weight: bold;"), {});
    addRow(QStringLiteral("exchange"), QStringLiteral("EXCHANGE"), price(figures.exchange),
           figures.exchange > 0 ? QStringLiteral("color: %1; font-weight: bold;").arg(kRed.name()) : QString(), {});
    m_figures->addDivider();
    if (figures.discount > 0) {
        // The sale's own share is worked out afresh every time: only a discount staff put on is theirs to take off.
        std::function<void()> remove;
        if (figures.staffDiscount)
            remove = [this] { m_cartBloc.removeAllDiscount(m_cartType); };
        addRow(QStringLiteral("discount"),
               QStringLiteral("DISCOUNT (") +
                   (figures.discountPercentage ? QStringLiteral("%") : QStringLiteral("Flat")) + QLatin1Char(')'),
               QStringLiteral("- ") + price(figures.discount),
               QStringLiteral("color: %1; font-weight: bold;").arg(kGreen.name()), remove);
    }
    // Unlike the discount, a fee can be removed whenever it is shown.
    if (figures.fee > 0)
        addRow(QStringLiteral("fee"),
               QStringLiteral("FEE (") + (figures.feePercentage ? QStringLiteral("%") : QStringLiteral("Flat")) +
                   QLatin1Char(')'),
               QStringLiteral("+ ") + price(figures.fee),
               QStringLiteral("color: %1; font-weight: bold;").arg(kRed.name()),
               [this] { m_cartBloc.removeAllFee(m_cartType); });
    m_figures->addDivider();
    // The net is signed, so its direction goes into the caption and the colour. A result that is
    // neither collect nor refund leaves `color` empty and the row in the default colour.
    const NetSettlementText net = netSettlementText(figures.net, m_store.decimal);
    QString color;
    if (net.kind == NetKind::collect)
        color = QStringLiteral(" color: %1;").arg(kGreen.name());
    else if (net.kind == NetKind::refund)
        color = QStringLiteral(" color: %1;").arg(kRed.name());
    addRow(QStringLiteral("net"), net.text, price(net.amount),
           QStringLiteral("font-weight: bold; font-size: 16px;") + color, {});
}

// `row` is the first name given to each row in showCart: returns, exchange, discount, fee or net.
// Discount and fee have no row while they are zero.
QString SalesReturnBillingSection::amountText(const QString &row) const
{
    return m_figures->amountText(row);
}

QString SalesReturnBillingSection::labelText(const QString &row) const
{
    return m_figures->labelText(row);
}

void SalesReturnBillingSection::clearCart()
{
    try {
        QPointer<SalesReturnBillingSection> self(this);
        // The dialog is remembered so that clearConfirmed can close it. The callback holds a
        // QPointer because this section may be gone by the time the staff member answers.
        m_clearDialog = askToClearCart(this, [self] {
            if (self)
                self->clearConfirmed();
        });
    } catch (const std::exception &error) {
        handleError(error);
    }
}

void SalesReturnBillingSection::clearConfirmed()
{
    const std::optional<CartModel> cart = currentCart();
    // Dialog, router and flow are fetched before the cart is touched, and after the clear only
    // these locals are used. The QPointers turn null if clearing the cart leads to either object
    // being deleted.
    QPointer<CustomAlertDialog> dialog(m_clearDialog);
    QPointer<AppRouter> router(m_context->router);
    const CartFlow &flow = cartFlow(m_cartType);
    if (cart) {
        // The walk-in return has no party to keep: its clear is the fresh cart.
        if (flow.keepingClear == CartFlow::KeepingClear::none)
            m_cartBloc.clearCartDroppingParty(m_cartType, m_staff, m_store, m_terminal);
        else
            m_cartBloc.clearCartKeepingParty(m_cartType, *cart, m_staff, m_store, m_terminal);
    }
    // The dialog closes even when there was no cart to clear, and before a walk-in flow leaves
    // this route.
    if (dialog)
        dialog->closeWithoutValue();
    // A walk-in return goes back to the terminal's customer page after the clear; the other flows
    // stay on this screen.
    if (flow.walkIn && router)
        router->go(paths::terminalCustomer);
}

// A cart that has not arrived is ignored silently, while an arrived but empty one is answered with
// a toast. Otherwise the explanation is shown first, and the discount and fee screen opens only
// from its Proceed button.
void SalesReturnBillingSection::discountOrFee()
{
    const std::optional<CartModel> cart = currentCart();
    if (!cart)
        return;
    if (cart->items.isEmpty()) {
        toast(QStringLiteral("Please add item to the cart."));
        return;
    }
    _showDiscountFeeInfoDialog();
}

void SalesReturnBillingSection::_showDiscountFeeInfoDialog()
{
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("discountFeeInfo"));
    auto *column = new QVBoxLayout(content);
    QLabel *opposite = text(QStringLiteral("In Sales Return, discount and fee work opposite to regular sales"),
                            QStringLiteral("color: %1;").arg(kOrange.name()), content);
    opposite->setAlignment(Qt::AlignCenter);
    column->addWidget(opposite);
    column->addWidget(
        text(QStringLiteral("How Discount & Fee are Applied:"), QStringLiteral("font-weight: bold;"), content));
    column->addWidget(
        text(QStringLiteral("Discount"), QStringLiteral("color: %1; font-weight: bold;").arg(kRed.name()), content));
    column->addWidget(text(QStringLiteral("INCREASES the amount you need to collect from the customer (reduces their "
                                          "refund). Can be percentage (%) or flat amount."),
                           QString(), content));
    column->addWidget(
        text(QStringLiteral("Fee"), QStringLiteral("color: %1; font-weight: bold;").arg(kGreen.name()), content));
    column->addWidget(text(QStringLiteral("DECREASES the amount you need to collect from the customer (increases their "
                                          "refund). Can be percentage (%) or flat amount."),
                           QString(), content));
    column->addWidget(text(QStringLiteral("Calculation Logic:"), QStringLiteral("font-weight: bold;"), content));
    auto *box = new QFrame(content);
    box->setObjectName(QStringLiteral("calculationBox"));
    box->setStyleSheet(QStringLiteral("#calculationBox { border: 1px solid #bdbdbd; border-radius: 6px; }"));
    auto *boxColumn = new QVBoxLayout(box);
    // With 100 returned, a discount of 10, an exchange of 30 and a fee of 5, this formula gives
    // (100 - 10) - 30 + 5 = 65, a refund. With an exchange of 120 it gives -25, to be collected.
    boxColumn->addWidget(text(QStringLiteral("Net Settlement = (Returns - Discount) - Exchange + Fee"),
                              QStringLiteral("font-weight: bold;"), box));
    boxColumn->addWidget(text(QStringLiteral("• If negative: Collect from customer"),
                              QStringLiteral("color: %1;").arg(kGreen.name()), box));
    boxColumn->addWidget(
        text(QStringLiteral("• If positive: Refund to customer"), QStringLiteral("color: %1;").arg(kRed.name()), box));
    column->addWidget(box);
    // At most 45 percent of the window's width: 1280 pixels give 576. The multiplication has to
    // come first, as 45 / 100 alone is 0 in whole numbers.
    if (QWidget *win = window())
        content->setMaximumWidth(win->width() * 45 / 100);

    // The buttons must be handed to the dialog's constructor, yet both need to close that dialog.
    // They share this holder, which is still null here and is set once the dialog has been made,
    // before it is shown.
    auto holder = std::make_shared<QPointer<CustomAlertDialog>>();
    QPointer<SalesReturnBillingSection> self(this);
    CustomAlertDialogButtons buttons{cancelButtonOf(holder),
                                     std::make_shared<AlertDialogCustomButton>(
                                         QStringLiteral("Proceed"),
                                         [self, holder] {
                                             // The explanation is closed before the next screen
                                             // opens. That does not depend on this section: if the
                                             // section has gone, the dialog still closes and
                                             // nothing else happens.
                                             if (*holder)
                                                 (*holder)->closeWithoutValue();
                                             if (!self)
                                                 return;
                                             auto *screen = new DiscountAndFeeHomeScreen(
                                                 self->m_cartType, self->m_cartBloc, self->m_store);
                                             // The screen itself is the connection's context
                                             // object, so the connection ends with the screen and
                                             // does not rely on this section being alive.
                                             connect(screen, &DiscountAndFeeHomeScreen::closed, screen,
                                                     [screen] { Navigator::closeScreen(screen); });
                                             Navigator::openScreen(self, screen);
                                         },
                                         forwardArrowIcon(Qt::white), kBlue)};
    auto *dialog = new CustomAlertDialog(std::move(buttons), QStringLiteral("Discount & Fee Information"),
                                         QStringLiteral("Understand how discount and fee affect your total billing"),
                                         content, kBlue, paymentIcon(PaymentIcon::unknown, kBlue), {}, false, window());
    dialog->setObjectName(QStringLiteral("discountFeeInfoDialog"));
    // The dialog deletes itself on closing, so a plain pointer to it must not be used after that;
    // the holder's QPointer turns null instead.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setModal(true);
    *holder = dialog;
    m_infoDialog = dialog;
    // show() returns at once even though the dialog is modal, so the button actions run after this
    // method has ended. That is why they capture shared and guarded pointers and no references to
    // locals.
    dialog->show();
}

void SalesReturnBillingSection::checkout()
{
    const std::optional<CartModel> cart = currentCart();
    if (!cart)
        return;
    openCheckoutSalesReturnScreen(m_cartBloc, *cart);
}

// Takes the cart by value: edits stay in this copy until changeCart publishes them. The payment
// screen at the end is given the cart type and not this copy, so whatever it must see has to be on
// the bloc by then.
void SalesReturnBillingSection::openCheckoutSalesReturnScreen(CartBloc &cartBloc, CartModel cart)
{
    try {
        // The source invoice is needed before the other checks because the reservation step
        // compares it with the cart's subtotal. When it is missing, the exception thrown here ends
        // in this method's own catch and becomes a toast.
        const std::optional<SalesModelAPI> source = sourceInvoiceOf(cartBloc, m_cartType);
        if (!source)
            throw std::runtime_error("There is no invoice to return against: go back and select an invoice");
        if (const std::optional<QString> refusal = CartBloc::validateSalesReturnCart(cart, m_cartType)) {
            toast(*refusal);
            return;
        }
        // The returned sale still owes: the return cancels that much of its reservation first, on every press.
        if (const std::optional<double> cancel =
                reservationCancelAmount(source->invoice, CartBloc::getCartSubTotal(cart, m_cartType))) {
            // Emptying the payments first makes repeated presses harmless: a cancellation of 20
            // pressed twice leaves one entry of 20, not two. Other payment methods entered earlier
            // are dropped as well.
            cart.paymentMethods.clear();
            cart.paymentMethods.insert(QStringLiteral("Reservation Cancel"), Number(*cancel));
            cartBloc.changeCart(cart, m_cartType);
        }
        if (cart.items.isEmpty()) {
            toast(QStringLiteral("Please add item to the cart"));
            return;
        }
        // A cart can hold exchange goods alone; it is not empty, but there is nothing to return,
        // so it gets its own refusal.
        if (!CartBloc::cartHasReturnItems(cart, m_cartType)) {
            toast(QStringLiteral("Add a return item before checkout."));
            return;
        }
        for (const auto &[key, line] : cart.items) {
            // Written as "not greater than zero" so that zero, negative and not-a-number
            // quantities are all refused. The first such line stops the checkout.
            if (!(line.quantity.toDouble() > 0)) {
                toast(QString::fromLatin1(cart_text::kQuantityNotPositive));
                return;
            }
        }
        // The sale's discount share goes on the cart as money, worked out afresh from the present lines; a discount
        // staff put on stays as it is.
        if (!hasStaffDiscount(cart)) {
            const double share = carriedReturnDiscount(cartBloc, cart, m_cartType);
            // The sale's own entries and any written before make way for the one worked out now.
            cartBloc.removeAllDiscount(m_cartType);
            // Read again because `cart` is a copy from before the removal and still carries the
            // old discount entries; the new entry must be added to the cart without them.
            const CartModel published = salesReturnCartStream(cartBloc, m_cartType).value();
            if (share > 0) {
                FeeOrDiscountModel entry;
                entry.discountType = DiscountFeeType::discount;
                entry.amount = share;
                // The share is stored as a fixed sum, not as a percentage: a share of 4.50 becomes
                // an entry of exactly 4.50. Later changes to the lines do not alter it, so it is
                // replaced at the next checkout.
                entry.amountType = DiscountFeeAmountType::fixed;
                entry.original = false;
                entry.returned = false;
                entry.rewardDiscount = false;
                entry.rewardPoints = Number(0);
                cartBloc.addDiscountFee(published, m_cartType, entry);
            } else if (std::any_of(
                           published.feeOrDiscount.cbegin(), published.feeOrDiscount.cend(),
                           [](const FeeOrDiscountModel &e) { return e.discountType == DiscountFeeType::discount; })) {
                cartBloc.removeAllDiscount(m_cartType);
            }
        }
        // Reached only when no check has refused.
        openCartPaymentScreen(this, *m_context, m_cartType);
    } catch (const std::exception &error) {
        // Failures from the steps above, including opening the payment screen, end here as a
        // toast. Changes already published to the cart are not rolled back.
        toast(errorMessage(error));
    }
}

} // namespace pos
