/*
 * Builds the billing column of a sales screen: the cart lines and customer search in tabs, and
 * under them the totals with the action buttons. Each cart that arrives on the cart stream makes
 * the totals panel compute its figures and rebuild its rows; the buttons read the current cart
 * when pressed and change it through the cart bloc, not through the rows. The column passes its
 * height down on every resize, so the rows above the total shrink and scroll before the actions
 * are squeezed. Dialog callbacks and coroutines can outlast the widgets, so they work through
 * guarded pointers and local copies.
 */
#include "screen/sales/sales_billing_section.h"

#include "screen/sales/sales_lines.h"

#include "bloc/cart_bloc.h"
#include "bloc/cart_flow.h"
#include "custom_alert_dialog/custom_alert_dialog.h"
#include "platform/platform_helpers.h"
#include "provider/authentication.h"
#include "route/loading_widget.h"
#include "route/navigator.h"
#include "screen/sales/apply_offers_dialog.h"
#include "screen/sales/reward_points.h"
#include "screen/sales/sales_cart.h"
#include "screen/sales/sales_user_search.h"
#include "util/api/checkout_api.h"
#include "util/api/posting.h"
#include "util/toast.h"
#include "widget/billing/billing_parts.h"
#include "widget/cart_action_buttons/billing_figures.h"
#include "widget/cart_action_buttons/cart_action_buttons.h"
#include "widget/cart_action_buttons/cart_action_icons.h"
#include "widget/cart_action_buttons/cart_switch_button_holders.h"
#include "widget/clear_layout.h"
#include "widget/controls/colored_tab_bar.h"
#include "widget/discount_and_fees/discount_and_fee_home_screen.h"
#include "widget/tiles/cart_item_tile.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QStyle>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace pos {

namespace {

// Green marks money taken off the total and red marks money added to it.
const QColor kGreen(0x2e, 0x7d, 0x32);
const QColor kRed(0xd3, 0x2f, 0x2f);
const QColor kTeal(0x00, 0x96, 0x88);
const QColor kAmber(0xff, 0xc1, 0x07);
const QColor kYellow(0xff, 0xeb, 0x3b);
const QColor kBlue(0x21, 0x96, 0xf3);
// The sub total's row and its divider.
constexpr int kFiguresMinimumHeight = 44;
// Two cart lines, each with a row of serial chips, and their spacing: the lines get this much before the rows above
// the total get more than their least.
constexpr int kLinesWantedHeight = 300;
// Below that the lines give way too, so that in a short window the total and the actions still show.
constexpr int kLinesMinimumHeight = 150;

// The figures' scroll area wants its rows' height (a plain scroll area's wish is a fixed guess) and never more.
class SalesFiguresScroll : public QScrollArea
{
public:
    explicit SalesFiguresScroll(QWidget *parent)
        : QScrollArea(parent)
    {
        // Maximum turns sizeHint() into a ceiling, while the layout may still shrink the area down
        // to its minimum height, where it scrolls.
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    }
    QSize sizeHint() const override
    {
        // Only the height follows the rows; the width stays the scroll area's own. The frame is
        // added for both the top and the bottom edge.
        const QSize rows = widget() ? widget()->sizeHint() : QSize();
        return QSize(QScrollArea::sizeHint().width(), rows.height() + 2 * frameWidth());
    }
};

} // namespace

// Splits one cart's price into the rows the panel shows. A sub total of 100 with discounts of 15,
// of which 5 are the products' own, applied offers of 10 and a fee of 3 gives a manual discount of
// 10 and a total of 100 - (15 + 10) + 3 = 78.
SalesBillingFigures SalesBillingFigures::of(const CartModel &cart, CartType cartType)
{
    SalesBillingFigures figures;
    // A flow that does not sell keeps the default figures; no price is computed for it.
    if (!cartFlow(cartType).sells)
        return figures;
    figures.subTotal = CartBloc::getCartSubTotal(cart, cartType);
    figures.totalDiscount = CartBloc::getCartTotalDiscount(cart, cartType);
    figures.productDiscount = CartBloc::calculateProductDiscount(cart);
    // Kept apart from offerTotal, which may be refilled below from discount entries; the total at
    // the end needs the applied amount alone.
    const double applied = CartBloc::sumAppliedOffersAmount(cart);
    figures.offerTotal = applied;
    if (!(figures.offerTotal > 0)) {
        // Carts saved before offers were applied as records carry their offer saving as a discount entry.
        figures.offerTotal = 0;
        for (const FeeOrDiscountModel &entry : cart.feeOrDiscount) {
            // Upper-cased so that either spelling matches in any letter case; an entry without a
            // reason matches neither.
            const QString reason = entry.reason.value_or(QString()).toUpper();
            if (reason == QLatin1String("OFFER_WISE_DISCOUNT") || reason == QLatin1String("DISCOUNT (OFFER)"))
                figures.offerTotal += entry.amount;
        }
    }
    figures.manualDiscount = figures.totalDiscount - figures.productDiscount;
    figures.totalFee = CartBloc::getCartTotalFee(cart, cartType);
    // The first fee entry alone decides whether the label reads "%" or "Flat", even when later
    // fees are of the other kind.
    for (const FeeOrDiscountModel &entry : cart.feeOrDiscount) {
        if (entry.discountType == DiscountFeeType::fee) {
            figures.percentageFee = entry.amountType == DiscountFeeAmountType::percentage;
            break;
        }
    }
    // Takes off `applied` and not offerTotal, so a saving read from the old discount entries is
    // not subtracted here as an offer on top of totalDiscount.
    figures.total = figures.subTotal - (figures.totalDiscount + applied) + figures.totalFee;
    return figures;
}

// Builds the panel from top to bottom: scrolling figures, fixed total, selectors, actions. The
// context is kept by address and its cart bloc by reference, so both must outlive the panel, and
// the cart bloc must not be null.
SalesBillingTotals::SalesBillingTotals(StoreModel store, StaffModel staff, TerminalModel terminal, CartType cartType,
                                       const ScreenContext &context, QWidget *parent)
    : QWidget(parent)
    , m_store(std::move(store))
    , m_staff(std::move(staff))
    , m_terminal(std::move(terminal))
    , m_cartType(salesCartFlowOf(cartType))
    , m_context(&context)
    , m_cartBloc(*context.cartBloc)
{
    setObjectName(QStringLiteral("salesBillingTotals"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(8, 4, 8, 8);
    // The sub total and the adjustments scroll when the column is short; the total and the actions always show.
    m_figuresScroll = new SalesFiguresScroll(this);
    m_figuresScroll->setObjectName(QStringLiteral("billingFigures"));
    m_figuresScroll->setWidgetResizable(true);
    m_figuresScroll->setFrameShape(QFrame::NoFrame);
    m_figuresScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *body = new QWidget;
    m_body = body;
    m_rows = new QVBoxLayout(body);
    m_rows->setContentsMargins(0, 0, 0, 0);
    m_figures = new BillingFigures(body);
    m_rows->addWidget(m_figures);
    // Keeps the rows at the top when the scroll area is taller than they are.
    m_rows->addStretch(1);
    m_figuresScroll->setWidget(body);
    // Room the column gives beyond the rows goes above them, so the figures stay together over the actions.
    outer->addStretch(1);
    outer->addWidget(m_figuresScroll);
    m_total = new BillingFigures(this);
    outer->addWidget(m_total);

    // One view of the stream serves the selectors, the handing out of button actions and the
    // redrawing, so all of them follow the same cart.
    const ValueStreamView<CartModel> stream = m_cartBloc.cartStream(m_cartType);
    auto *selectors = new QHBoxLayout;
    auto *location = new CartLocationSwitchButtonHolder(stream, m_cartType, m_cartBloc, this);
    auto *channel = new CartChannelSwitchButtonHolder(stream, m_cartType, m_cartBloc, this);
    // Created with an empty action; the real one is handed over further down, once a cart has
    // arrived. The same goes for the discount, suspend and checkout buttons.
    auto *clear = new ClearCartButton({}, 2, true, this);
    selectors->addWidget(location, location->flex());
    selectors->addWidget(channel, channel->flex());
    selectors->addWidget(clear, clear->flex());
    outer->addLayout(selectors);

    auto *actions = new QHBoxLayout;
    auto *offerColumn = new QVBoxLayout;
    // Has its action from the start, unlike its neighbours: applyOffers() does not read the cart
    // itself, so it has nothing to wait for.
    auto *offers =
        new DiscountCartButton([this] { applyOffers(); }, 1, QStringLiteral("Apply Offers"), getPrimaryColor(),
                               std::numeric_limits<int>::max(), cartActionIcon(CartActionIcon::giftCard), this);
    offers->setObjectName(QStringLiteral("applyOffers"));
    offerColumn->addWidget(offers);
    DiscountCartButton *discount = nullptr;
    // When the store switches custom discounts off, the button is never built and `discount` stays
    // null, which is why it is tested again before its action is added.
    if (!m_store.disableCustomDiscountAndFee) {
        discount =
            new DiscountCartButton({}, 1, QStringLiteral("Discount or Fee"), kTeal, std::numeric_limits<int>::max(),
                                   cartActionIcon(CartActionIcon::discount), this);
        discount->setObjectName(QStringLiteral("discountOrFee"));
        offerColumn->addWidget(discount);
    }
    actions->addLayout(offerColumn, 2);
    auto *suspendButton = new SuspendCartButton({}, 2, QStringLiteral("suspend & save cart"),
                                                QStringLiteral("suspend & save cart"), this);
    actions->addWidget(suspendButton, suspendButton->flex());
    auto *checkoutButton = new CheckoutCartButton({}, 3, this);
    actions->addWidget(checkoutButton, checkoutButton->flex());
    outer->addLayout(actions);

    // The cart's buttons act once the cart is there; until then the figures read as the price of 0.
    QList<std::pair<QPointer<CartActionButton>, CartButtonAction>> withActions{
        {clear, [this] { clearCart(); }}, {suspendButton, [this] { suspend(); }}, {checkoutButton, [this] {
                                                                                       checkout();
                                                                                   }}};
    if (discount)
        withActions.append({discount, [this] { discountOrFee(); }});
    m_actionsSubscription = giveActionsWhenCartArrives(stream, this, std::move(withActions));
    // Drawn before subscribing, so that a cart delivered by the subscription replaces the empty
    // one and not the other way round.
    showCart(CartModel());
    m_subscription = stream.subscribe(this, [this](const CartModel &cart) { showCart(cart); });
}

// Gives a copy of the latest cart, or nothing before the first one has arrived. The actions call
// it at the moment of the press, so they never work on a cart remembered from an earlier redraw.
std::optional<CartModel> SalesBillingTotals::currentCart() const
{
    const ValueStreamView<CartModel> stream = m_cartBloc.cartStream(m_cartType);
    if (!stream.hasValue())
        return std::nullopt;
    return stream.value();
}

// Redraws from nothing: both blocks are emptied, rows whose amount is not above 0 are left out,
// and the heights are measured anew at the end because the number of rows may have changed.
void SalesBillingTotals::showCart(const CartModel &cart)
{
    m_figures->clear();
    m_total->clear();
    const SalesBillingFigures figures = SalesBillingFigures::of(cart, m_cartType);
    const auto price = [this](double amount) {
        return CartBloc::getPriceWithCurrencySymbolAndFloatDigit(amount, m_store);
    };
    // `large` picks both the style and the block: a large row lands in the fixed m_total, the
    // others in the scrolling m_figures. An invalid colour leaves the amount in the label's style,
    // and an empty `remove` means the row has no removal action.
    const auto addRow = [&](const QString &name, const QString &label, const QString &amount, const QColor &color,
                            bool large, std::function<void()> remove, QWidget *extra = nullptr) {
        const QString style =
            large ? QStringLiteral("font-size: 20px; font-weight: bold;") : QStringLiteral("font-size: 14px;");
        (large ? m_total : m_figures)
            ->addRow({name, label, amount, style,
                      color.isValid() ? style + QStringLiteral(" color: %1;").arg(color.name()) : style,
                      std::move(remove), false, extra});
    };
    addRow(QStringLiteral("subTotal"), QStringLiteral("SUB TOTAL"), price(figures.subTotal), QColor(), false, {});
    m_figures->addDivider();
    if (figures.offerTotal > 0) {
        auto *breakdown = new QToolButton;
        breakdown->setObjectName(QStringLiteral("viewBreakdown"));
        breakdown->setText(QStringLiteral("View Breakdown"));
        breakdown->setIcon(style()->standardIcon(QStyle::SP_MessageBoxInformation));
        breakdown->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        // The breakdown reads the cart again on the click, so nothing of this redraw is captured.
        connect(breakdown, &QToolButton::clicked, this, [this] { showOfferBreakdown(); });
        addRow(
            QStringLiteral("offerDiscount"), QStringLiteral("DISCOUNT (OFFER)"),
            QStringLiteral("- ") + price(figures.offerTotal), kGreen, false,
            [this] { m_cartBloc.removeOfferDiscount(m_cartType); }, breakdown);
    }
    if (figures.manualDiscount > 0)
        addRow(QStringLiteral("manualDiscount"), QStringLiteral("DISCOUNT (MANUAL)"),
               QStringLiteral("- ") + price(figures.manualDiscount), kGreen, false,
               [this] { m_cartBloc.removeAllDiscount(m_cartType); });
    if (figures.productDiscount > 0) {
        auto *icon = new QLabel;
        icon->setObjectName(QStringLiteral("productDiscountIcon"));
        icon->setPixmap(cartActionIcon(CartActionIcon::cart, kGreen).pixmap(16, 16));
        // No removal action is passed: this sum comes from the products' own discounts, not from
        // an entry of the cart that could be dropped here.
        addRow(QStringLiteral("productDiscount"), QStringLiteral("DISCOUNT (PRODUCT)"),
               QStringLiteral("- ") + price(figures.productDiscount), kGreen, false, {}, icon);
    }
    if (figures.totalFee > 0)
        addRow(QStringLiteral("fee"),
               QStringLiteral("FEE (") + (figures.percentageFee ? QStringLiteral("%") : QStringLiteral("Flat")) +
                   QStringLiteral(")"),
               QStringLiteral("+ ") + price(figures.totalFee), kRed, false,
               [this] { m_cartBloc.removeAllFee(m_cartType); });
    m_figures->addDivider();
    addRow(QStringLiteral("total"), QStringLiteral("TOTAL"), price(figures.total), QColor(), true, {});
    // The rows above the total may scroll, down to the sub total's row, when the column is short.
    m_figuresScroll->setMinimumHeight(std::min(m_body->sizeHint().height(), kFiguresMinimumHeight));
    // Applies the last height received to the new set of rows; otherwise the ceiling worked out
    // for the previous rows would stay until the next resize.
    fitFiguresInto(m_fitInto);
    m_figuresScroll->updateGeometry();
    // Layouts cache size hints, so the parent has to be told that this panel's wish has changed.
    updateGeometry();
}

// Limits the scrolling rows so that the whole panel fits into `pixels`, which is the height of the
// panel and not of the rows. The value is kept so that showCart() can repeat the fit when the rows
// change.
void SalesBillingTotals::fitFiguresInto(int pixels)
{
    m_fitInto = pixels;
    // A height this large stands for no limit, and the rows may take all they want.
    if (pixels >= QWIDGETSIZE_MAX / 2) {
        m_figuresScroll->setMaximumHeight(QWIDGETSIZE_MAX);
        return;
    }
    // The panel's height less what its figures take now is what the rest of it wants.
    const int least = m_figuresScroll->minimumHeight();
    // Reproduces the share the scroll area has in the panel's size hint: its own hint held between
    // its minimum and its present maximum. The inner max keeps the upper bound from falling under
    // the lower one, for which std::clamp has no defined result.
    const int figures =
        std::clamp(m_figuresScroll->sizeHint().height(), least, std::max(least, m_figuresScroll->maximumHeight()));
    const int rest = sizeHint().height() - figures;
    // If the panel wants 400 and the figures take 120 of it, the rest is 280: 350 pixels leave the
    // figures 70. With 300 pixels only 20 would be left, and a minimum of 44 wins.
    m_figuresScroll->setMaximumHeight(std::max(least, pixels - rest));
}

QSize SalesBillingTotals::sizeHint() const
{
    // With every row above the total in sight.
    const QSize whole = QWidget::sizeHint();
    // The 4 extra pixels also enter `rest` in fitFiguresInto(), so the figures' ceiling comes out
    // 4 lower than the bare layout would give.
    return QSize(whole.width(), whole.height() + 4);
}

// Looks a row up by name in the scrolling block first and then in the total's block, as showCart()
// spreads the rows over both. An empty text is taken to mean that the first block does not have
// the row.
QString SalesBillingTotals::amountText(const QString &row) const
{
    const QString shown = m_figures->amountText(row);
    return shown.isEmpty() ? m_total->amountText(row) : shown;
}

// Searches the two blocks in the same order as amountText().
QString SalesBillingTotals::labelText(const QString &row) const
{
    const QString shown = m_figures->labelText(row);
    return shown.isEmpty() ? m_total->labelText(row) : shown;
}

// Before the first cart the press does nothing; an empty cart is answered with a message and the
// payment screen is not opened.
void SalesBillingTotals::checkout()
{
    const std::optional<CartModel> cart = currentCart();
    if (!cart)
        return;
    if (cart->items.isEmpty()) {
        toast(QStringLiteral("Please add item to the cart"));
        return;
    }
    openCartPaymentScreen(this, *m_context, m_cartType);
}

void SalesBillingTotals::discountOrFee()
{
    const std::optional<CartModel> cart = currentCart();
    if (!cart)
        return;
    if (cart->items.isEmpty()) {
        toast(QStringLiteral("Please add item to the cart."));
        return;
    }
    auto *screen = new DiscountAndFeeHomeScreen(m_cartType, m_cartBloc, m_store);
    // The screen is both sender and context, so the connection ends with it and does not depend on
    // this panel still being there.
    connect(screen, &DiscountAndFeeHomeScreen::closed, screen, [screen] { Navigator::closeScreen(screen); });
    Navigator::openScreen(this, screen);
}

void SalesBillingTotals::applyOffers()
{
    showApplyOffersDialog(m_cartType, m_cartBloc, m_context->session, m_store, this);
}

// Lists the applied offers as they stand at the click; the dialog does not follow later changes of
// the cart.
void SalesBillingTotals::showOfferBreakdown()
{
    const std::optional<CartModel> cart = currentCart();
    if (!cart)
        return;
    auto *dialog = new QDialog(window());
    dialog->setObjectName(QStringLiteral("offerDiscountBreakdown"));
    dialog->setWindowTitle(QStringLiteral("Offer Discount Breakdown"));
    // The dialog is shown without blocking and no member keeps it, so it has to delete itself on
    // closing.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    auto *column = new QVBoxLayout(dialog);
    auto *title = new QLabel(QStringLiteral("Offer Discount Breakdown"), dialog);
    title->setStyleSheet(QStringLiteral("font-weight: bold; font-size: 16px;"));
    column->addWidget(title);
    const QList<AppliedOfferModel> offers = cart->appliedOffers.value_or(QList<AppliedOfferModel>());
    // A cart whose offer saving exists only as a discount entry has no applied records: it shows
    // this line, while the total below is still filled.
    if (offers.isEmpty())
        column->addWidget(new QLabel(QStringLiteral("No offer details available."), dialog));
    for (qsizetype i = 0; i < offers.size(); ++i) {
        if (i > 0)
            column->addWidget(BillingFigures::divider());
        column->addWidget(new QLabel(offers.at(i).title, dialog));
        column->addWidget(new QLabel(QStringLiteral("Amount: ") + CartBloc::getPriceWithCurrencySymbolAndFloatDigit(
                                                                      offers.at(i).amount.toDouble(), m_store),
                                     dialog));
    }
    // Taken from SalesBillingFigures::of(), so it agrees with the offer row of the panel for the
    // same cart, also when the saving comes from discount entries.
    auto *total = new QLabel(QStringLiteral("Total Discount: ") +
                                 CartBloc::getPriceWithCurrencySymbolAndFloatDigit(
                                     SalesBillingFigures::of(*cart, m_cartType).offerTotal, m_store),
                             dialog);
    total->setObjectName(QStringLiteral("breakdownTotal"));
    total->setStyleSheet(QStringLiteral("color: %1; font-weight: bold;").arg(kGreen.name()));
    column->addWidget(total);
    auto *close = new QPushButton(QStringLiteral("Close"), dialog);
    connect(close, &QPushButton::clicked, dialog, &QDialog::accept);
    column->addWidget(close, 0, Qt::AlignRight);
    dialog->setModal(true);
    dialog->show();
}

// Refuses empty, guest and service carts, then only asks. The parking itself happens in
// pauseCart(), started by the dialog's button.
void SalesBillingTotals::suspend()
{
    const std::optional<CartModel> cart = currentCart();
    if (!cart)
        return;
    if (cart->items.isEmpty()) {
        toast(QStringLiteral("Your cart is empty"));
        return;
    }
    if (m_cartType == CartType::guest_sales) {
        toast(QStringLiteral("Guest customer cart can't suspend"));
        return;
    }
    if (m_cartType == CartType::job) {
        toast(QStringLiteral("Service cart can't suspend"));
        return;
    }
    // The buttons are made before the dialog they have to close, so they share this holder, which
    // is filled once the dialog exists.
    auto holder = std::make_shared<QPointer<CustomAlertDialog>>();
    QPointer<SalesBillingTotals> self(this);
    CustomAlertDialogButtons buttons{std::make_shared<CancelAlertDialogButton>(closesQuestion(holder)),
                                     std::make_shared<AlertDialogCustomButton>(
                                         QStringLiteral("Pause cart"),
                                         [self] {
                                             // The task is not awaited: a QCoro task starts at
                                             // once and runs on by itself, which is why
                                             // pauseCart() catches its own errors.
                                             if (self)
                                                 self->pauseCart();
                                         },
                                         cartActionIcon(CartActionIcon::pause), kYellow)};
    m_pauseDialog =
        openSalesQuestion(std::move(buttons), QStringLiteral("pauseCartDialog"), QStringLiteral("Pause Cart"),
                          QStringLiteral("Are you sure you want to pause this cart ?"), kYellow,
                          cartActionIcon(CartActionIcon::pause, kYellow), this);
    *holder = m_pauseDialog;
    // The button widget is found by its caption, so this text must stay equal to the one given
    // above. Without a match m_pauseButton is not set here and pauseCart() has no button on which
    // to show its progress.
    for (QPushButton *button : m_pauseDialog->findChildren<QPushButton *>()) {
        if (button->text() == QLatin1String("Pause cart")) {
            button->setObjectName(QStringLiteral("pauseCart"));
            m_pauseButton = button;
        }
    }
}

// Posts the cart for parking and empties it only after a successful answer. On success, failure or
// exception alike, the pausing state is reset and the dialog closed, as long as the panel still
// exists.
QCoro::Task<void> SalesBillingTotals::pauseCart()
{
    // One press parks one copy: taps while "Pausing..." shows are ignored.
    if (m_pausing)
        co_return;
    const std::optional<CartModel> cart = currentCart();
    if (!cart)
        co_return;
    QPointer<SalesBillingTotals> self(this);
    m_pausing = true;
    if (m_pauseButton)
        m_pauseButton->setText(QStringLiteral("Pausing..."));
    // Everything needed after the wait is copied into the coroutine first, because the panel and
    // its members may be gone by then.
    CartBloc *cartBloc = &m_cartBloc;
    QPointer<AuthenticationProvider> session(m_context->session);
    // The session's present staff, store and terminal come first; the ones given at construction
    // only fill in where the session has none.
    const StaffModel staff = session && session->staff() ? *session->staff() : m_staff;
    const StoreModel store = session && session->store() ? *session->store() : m_store;
    const TerminalModel terminal = session && session->terminal() ? *session->terminal() : m_terminal;
    try {
        // A parked cart is a record the till resumes and sells later: parked twice, it could be sold twice. Posted
        // under the cart's key; the cart stays as it is until the park is answered.
        const CartModel parked = *cart;
        // The lambda may hold `parked` by reference because the cart lives in this coroutine's
        // frame until the posting has been awaited.
        QCoro::Task<ApiResponse> posting = api::postExactlyOnce(
            api::cartPostingIdentity(parked, enumName(CartType::sales), QStringLiteral("pause")),
            [&parked] { return api::postCartForPause(parked); }, [] { toast(api::answerLostText()); });
        const ApiResponse response = co_await std::move(posting);
        if (response.isSuccess()) {
            // The cart owner outlives the screen: the parked cart is emptied even if the screen has gone.
            cartBloc->clearSalesCartWithCustomerDrop(staff, store, terminal);
            if (session)
                co_await session->clearUsers();
            toast(QStringLiteral("Cart succesfully supended"), 3, true);
        } else {
            toast(response.message);
        }
    } catch (const std::exception &error) {
        toast(QString::fromStdString(error.what()));
    }
    // From here on members are touched, which is allowed only while the panel exists.
    if (!self)
        co_return;
    m_pausing = false;
    if (m_pauseButton)
        m_pauseButton->setText(QStringLiteral("Pause cart"));
    if (m_pauseDialog)
        m_pauseDialog->closeWithoutValue();
}

// Only asks for confirmation. The callback checks the panel first, since the answer may come after
// it has gone.
void SalesBillingTotals::clearCart()
{
    try {
        QPointer<SalesBillingTotals> self(this);
        m_clearDialog = askToClearCart(this, [self] {
            if (self)
                self->clearConfirmed();
        });
    } catch (const std::exception &error) {
        toast(QString::fromStdString(error.what()));
    }
}

// Drops the coupon codes, then the cart, then brings the local cart in line with the server where
// the flow does so, and closes the question last.
QCoro::Task<void> SalesBillingTotals::clearConfirmed()
{
    const std::optional<CartModel> cart = currentCart();
    if (!cart)
        co_return;
    QPointer<SalesBillingTotals> self(this);
    // Copied out of the member because the panel may be destroyed during the wait below, while the
    // dialog must still be closed.
    QPointer<CustomAlertDialog> dialog(m_clearDialog);
    CartBloc *cartBloc = &m_cartBloc;
    // The first call returns a function; the second hands it the empty list of codes.
    m_cartBloc.changeAppliedCouponCodes()(QStringList());
    const CartFlow &flow = cartFlow(m_cartType);
    if (flow.sells) {
        // The walk-in sale has no party to keep: its clear is the fresh cart.
        if (flow.keepingClear == CartFlow::KeepingClear::none)
            m_cartBloc.clearCartDroppingParty(m_cartType, m_staff, m_store, m_terminal);
        else
            m_cartBloc.clearCartKeepingParty(m_cartType, *cart, m_staff, m_store, m_terminal);
        // The local cart is already cleared at this point, so a failed sync is reported and the
        // dialog closes all the same.
        if (flow.syncsWithServer) {
            try {
                co_await cartBloc->updateLocalCartWithServerCart();
            } catch (const std::exception &error) {
                toast(QString::fromStdString(error.what()));
            }
        }
    }
    if (dialog)
        dialog->closeWithoutValue();
}

// Puts the tab bar, the pages and the totals together. Tabs and pages must be added in the same
// order and under the same walk-in condition, because selectTab() uses the tab's index as the
// page's index.
SalesBillingSection::SalesBillingSection(StoreModel store, StaffModel staff, TerminalModel terminal,
                                         InvoiceType invoiceType, CartType cartType, const ScreenContext &context,
                                         QWidget *parent)
    : QWidget(parent)
    , m_store(store)
    , m_cartType(salesCartFlowOf(cartType))
    , m_context(&context)
{
    setObjectName(QStringLiteral("salesBillingSection"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    CartBloc &cartBloc = *context.cartBloc;
    m_tabs = new QTabBar;
    m_tabs->setObjectName(QStringLiteral("billingTabs"));
    m_tabs->setExpanding(false);
    // A tab's name is read whole ("Custo" names nothing): the bar takes the room its names need.
    m_tabs->setElideMode(Qt::ElideNone);
    m_tabs->setUsesScrollButtons(false);
    m_bubbleSubscription = addCartTabWithCount(m_tabs, cartActionIcon(CartActionIcon::cart, QColor(0x42, 0x42, 0x42)),
                                               cartBloc.cartStream(m_cartType), this);
    if (!cartFlow(m_cartType).walkIn)
        m_tabs->addTab(cartActionIcon(CartActionIcon::people, QColor(0x42, 0x42, 0x42)), QStringLiteral("Customer"));
    std::optional<ColoredTabBar::TrailingButton> redeem;
    // Offered for this one cart type, since redeemPoints() reads and changes the CartType::sales
    // cart and no other.
    if (m_cartType == CartType::sales)
        redeem = ColoredTabBar::TrailingButton{cartActionIcon(CartActionIcon::wallet), QStringLiteral("Redeem Points"),
                                               [this] { redeemPoints(); }};
    m_bar = new ColoredTabBar(QColor(0xf5, 0xf5, 0xf5), m_tabs, redeem, this);
    if (QPushButton *button = m_bar->trailingButton()) {
        button->setObjectName(QStringLiteral("redeemPoints"));
        button->setStyleSheet(QStringLiteral("background: %1; color: white; padding: 4px 10px;").arg(kTeal.name()));
    }
    column->addWidget(m_bar);
    m_body = new QStackedWidget(this);
    // Must come before the totals are made: `staff` and `terminal` are moved away there and hold
    // nothing dependable afterwards.
    m_cart = new SalesCart(store, staff, terminal, invoiceType, m_cartType, cartBloc, m_body, context.queryListener);
    m_body->addWidget(m_cart);
    if (!cartFlow(m_cartType).walkIn) {
        m_customer = new SalesUserSearch(store, context.session, m_body);
        m_body->addWidget(m_customer);
    }
    // The lines take what the totals and the actions leave (their list scrolls): room for two lines with their serial
    // chips before the rows above the total grow (they scroll instead), and less only in a window too short for that.
    m_body->setMinimumHeight(kLinesMinimumHeight);
    // With stretch 1 here and 0 for the totals, spare height goes to the lines.
    column->addWidget(m_body, 1);
    m_totals = new SalesBillingTotals(store, std::move(staff), std::move(terminal), m_cartType, context, this);
    column->addWidget(m_totals, 0);
    // Connected last on purpose: a tab bar reports a current tab as soon as its first tab is
    // added, and selectTab() needs m_body and m_totals to exist.
    connect(m_tabs, &QTabBar::currentChanged, this, &SalesBillingSection::selectTab);
}

QPushButton *SalesBillingSection::redeemPointsButton() const
{
    return m_bar->trailingButton();
}

void SalesBillingSection::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    fitFigures();
}

void SalesBillingSection::fitFigures()
{
    // The totals get what the column has beyond the tab bar and the lines' wanted room.
    m_totals->fitFiguresInto(height() - m_bar->sizeHint().height() - kLinesWantedHeight);
}

// Hiding the totals also frees their height, so the customer page gets the whole column.
void SalesBillingSection::selectTab(int index)
{
    m_selectedTab = index;
    m_body->setCurrentIndex(index);
    // The totals and the actions belong to the Cart tab only.
    m_totals->setVisible(index == 0);
}

// Checks the customer and the store's setting, then asks. The points are worked out only on "Yes",
// from the cart and customer of that moment.
void SalesBillingSection::redeemPoints()
{
    try {
        AuthenticationProvider *session = m_context->session;
        // Thrown so that it reaches the cashier through the same message path as every other error
        // here.
        if (!session || !session->customer())
            throw std::runtime_error("Select a customer to redeem points");
        const StoreModel store = session->store() ? *session->store() : m_store;
        if (!store.rewardPointConfiguration || !store.rewardPointConfiguration->enableRewardPoint) {
            toast(QStringLiteral("Reward Point system is not enabled for your store, contact admin !"));
            return;
        }
        auto holder = std::make_shared<QPointer<CustomAlertDialog>>();
        CartBloc *cartBloc = m_context->cartBloc;
        QPointer<AuthenticationProvider> guarded(session);
        // Captures no `this`, so the answer works even if the section has gone. The store is a
        // copy and the session is guarded, but the cart bloc is a plain pointer and must outlive
        // the dialog.
        const auto yes = [holder, cartBloc, guarded, store] {
            try {
                // Asked again because the customer may have been dropped while the question was
                // open.
                if (!guarded || !guarded->customer())
                    throw std::runtime_error("Select a customer to redeem points");
                const ValueStreamView<CartModel> stream = cartBloc->cartStream(CartType::sales);
                if (!stream.hasValue())
                    return;
                const RewardRedemption redemption =
                    redeemRewardPoints(*cartBloc, stream.value(), *guarded->customer(), store);
                // Returns before anything is changed, so a refusal leaves the cart's existing
                // discounts in place and the dialog open.
                if (!redemption.entry) {
                    toast(redemption.refusal);
                    return;
                }
                // The old discounts go first: in the reverse order this call would remove the new
                // reward entry too. The cart is then read afresh, so the entry is added to the one
                // without them.
                cartBloc->removeAllDiscount(CartType::sales);
                cartBloc->addDiscountFee(cartBloc->currentCart(CartType::sales), CartType::sales, *redemption.entry);
                if (*holder)
                    (*holder)->closeWithoutValue();
            } catch (const std::exception &error) {
                toast(QString::fromStdString(error.what()));
            }
        };
        CustomAlertDialogButtons buttons{
            std::make_shared<AlertDialogCustomButton>(QStringLiteral("Yes"), yes, cartActionIcon(CartActionIcon::check),
                                                      kBlue),
            std::make_shared<CancelAlertDialogButton>(closesQuestion(holder), QStringLiteral("No"))};
        m_redeemDialog = openSalesQuestion(std::move(buttons), QStringLiteral("redeemPointsDialog"),
                                           QStringLiteral("Would you like to redeem your reward points ?"),
                                           QStringLiteral("Please choose an action"), kTeal,
                                           cartActionIcon(CartActionIcon::wallet, kTeal), this);
        *holder = m_redeemDialog;
    } catch (const std::exception &error) {
        toast(QString::fromStdString(error.what()));
    }
}

} // namespace pos
