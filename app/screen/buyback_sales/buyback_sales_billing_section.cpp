/*
 * Runs the billing half of the saleback screen from one source, the saleback cart stream. Each
 * cart that arrives goes through showCart, which refreshes the dates and then rebuilds the
 * figures, while separate subscriptions serve the tab's bubble and the button actions. The buttons
 * do not use what is displayed: they read the stream again when pressed, refuse an empty cart, and
 * then open the payment screen or ask a question first. Session values are preferred over the
 * store, staff and terminal given at construction, which serve as fallbacks.
 */
#include "screen/buyback_sales/buyback_sales_billing_section.h"

#include "bloc/cart_bloc.h"
#include "custom_alert_dialog/custom_alert_dialog.h"
#include "platform/platform_helpers.h"
#include "provider/authentication.h"
#include "route/navigator.h"
#include "screen/buyback_sales/buyback_sales_cart.h"
#include "screen/buyback_sales/buyback_sales_user_search.h"
#include "screen/buyback_sales/payments/saleback_payment_screen.h"
#include "util/date_presets.h"
#include "util/enum/enum_traits.h"
#include "util/toast.h"
#include "widget/billing/billing_parts.h"
#include "widget/cart_action_buttons/billing_figures.h"
#include "widget/cart_action_buttons/cart_action_buttons.h"
#include "widget/cart_action_buttons/cart_action_icons.h"
#include "widget/controls/colored_tab_bar.h"
#include "widget/payment/payment_icons.h"
#include "widget/responsive_breakpoints.h"
#include "widget/returns/return_dispatch.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPalette>
#include <QStackedWidget>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace pos {

namespace {

const QColor kBuybackSalesBillingSectionGreen400(0x66, 0xBB, 0x6A);
const QColor kBuybackSalesBillingSectionRed400(0xEF, 0x53, 0x50);
const QColor kRed(0xF4, 0x43, 0x36);
const QColor kGreen(0x4C, 0xAF, 0x50);
const QString kAddItem = QStringLiteral("Please add item to the cart");

QLabel *dateLine(QWidget *parent, const QString &name)
{
    auto *label = new QLabel(parent);
    label->setObjectName(name);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

} // namespace

// Keeps a pointer to the context and a reference to its cart bloc, not copies. Both must outlive
// this widget, because the buttons and stream callbacks use them long after construction.
BuyBackSalesBillingSection::BuyBackSalesBillingSection(StoreModel store, TerminalModel terminal, StaffModel staff,
                                                       const ScreenContext &context, QWidget *parent)
    : QWidget(parent)
    , m_store(std::move(store))
    , m_terminal(std::move(terminal))
    , m_staff(std::move(staff))
    , m_context(&context)
    , m_cartBloc(*context.cartBloc)
{
    setObjectName(QStringLiteral("buyBackSalesBillingSection"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    const ValueStreamView<CartModel> stream = m_cartBloc.salebackCart();

    m_tabs = new QTabBar;
    m_tabs->setObjectName(QStringLiteral("billingTabs"));
    m_tabs->setExpanding(false);
    // A tab's name is read whole ("Custo" names nothing): the bar takes the room its names need.
    m_tabs->setElideMode(Qt::ElideNone);
    m_tabs->setUsesScrollButtons(false);
    // This adds the cart tab, so it must run before the Customer tab is added. Tab order has to
    // match the page order in m_body (cart 0, customer 1), as the tab index is used directly as
    // the page index.
    m_bubbleSubscription =
        addCartTabWithCount(m_tabs, cartActionIcon(CartActionIcon::bag, QColor(0x42, 0x42, 0x42)), stream, this);
    m_tabs->addTab(cartActionIcon(CartActionIcon::people, QColor(0x42, 0x42, 0x42)), QStringLiteral("Customer"));
    QColor band = Qt::gray;
    band.setAlphaF(0.2);
    column->addWidget(new ColoredTabBar(band, m_tabs, std::nullopt, this));

    m_body = new QStackedWidget(this);
    m_cart = new BuyBackSalesCart(m_store, m_cartBloc, m_body, context.queryListener);
    m_body->addWidget(m_cart);
    m_customer = new BuyBackSalesUserSearch(m_store, context.session, m_body);
    m_body->addWidget(m_customer);
    // Keeps the cart or search usable when the window is low; the panel below has stretch 0 and
    // takes just the height it needs.
    m_body->setMinimumHeight(150);
    column->addWidget(m_body, 1);

    m_panel = new QFrame(this);
    m_panel->setObjectName(QStringLiteral("salebackPanel"));
    const QColor secondary = palette().color(QPalette::AlternateBase);
    // The object name limits the background to the panel itself, so frames and labels inside it do
    // not pick up the rule.
    m_panel->setStyleSheet(QStringLiteral("QFrame#salebackPanel { background: %1; }").arg(secondary.name()));
    auto *panel = new QVBoxLayout(m_panel);
    panel->setContentsMargins(8, 4, 8, 8);

    m_dates = new QWidget(m_panel);
    m_dates->setObjectName(QStringLiteral("dateInfo"));
    auto *dates = new QVBoxLayout(m_dates);
    dates->setContentsMargins(0, 0, 0, 0);
    m_datesToggle = new QToolButton(m_dates);
    m_datesToggle->setObjectName(QStringLiteral("dateInfoToggle"));
    m_datesToggle->setText(QStringLiteral("Date Info:"));
    m_datesToggle->setCheckable(true);
    // Checked before the toggled signal is connected, so the handler does not run here. The down
    // arrow is set by hand below to match the open state.
    m_datesToggle->setChecked(true);
    m_datesToggle->setArrowType(Qt::DownArrow);
    m_datesToggle->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_datesToggle->setAutoRaise(true);
    m_datesToggle->setStyleSheet(QStringLiteral("font-weight: bold;"));
    dates->addWidget(m_datesToggle);
    m_datesBody = new QWidget(m_dates);
    auto *lines = new QVBoxLayout(m_datesBody);
    lines->setContentsMargins(8, 0, 0, 0);
    m_startDay = dateLine(m_datesBody, QStringLiteral("startDay"));
    m_expires = dateLine(m_datesBody, QStringLiteral("expires"));
    lines->addWidget(m_startDay);
    lines->addWidget(m_expires);
    auto *statusRow = new QHBoxLayout;
    statusRow->addWidget(new QLabel(QStringLiteral("STATUS : "), m_datesBody));
    m_status = new QLabel(m_datesBody);
    m_status->setObjectName(QStringLiteral("statusChip"));
    statusRow->addWidget(m_status);
    statusRow->addStretch(1);
    lines->addLayout(statusRow);
    dates->addWidget(m_datesBody);
    // Folds the date lines by hiding their container; the toggle sits outside that container and
    // so stays reachable to open them again.
    connect(m_datesToggle, &QToolButton::toggled, this, [this](bool open) {
        m_datesBody->setVisible(open);
        m_datesToggle->setArrowType(open ? Qt::DownArrow : Qt::RightArrow);
    });
    panel->addWidget(m_dates);
    panel->addWidget(BillingFigures::divider());

    m_figures = new BillingFigures(m_panel);
    panel->addWidget(m_figures);

    auto *buttonRow = new QWidget(m_panel);
    auto *buttons = new QHBoxLayout(buttonRow);
    buttons->setContentsMargins(0, 4, 0, 0);
    // The three buttons start with an empty action. The real ones are attached further down, once
    // the stream has a cart to act on.
    m_clear = new ClearCartButton({}, 3, false, buttonRow);
    m_extend = new ExtensionCartButton({}, 3, buttonRow);
    m_checkout = new CheckoutCartButton({}, 4, buttonRow);
    buttons->addWidget(m_clear, m_clear->flex());
    buttons->addWidget(m_extend, m_extend->flex());
    buttons->addWidget(m_checkout, m_checkout->flex());
    // The height is chosen once, during construction: 80 up to and including the tablet
    // breakpoint, 100 above it. Resizing the window later does not choose again.
    buttonRow->setFixedHeight(ResponsiveBreakpoints::of(this).smallerOrEqualTo(TABLET) ? 80 : 100);
    panel->addWidget(buttonRow);
    column->addWidget(m_panel, 0);

    // Until the cart is there the actions stay without one and the figures read as zero.
    m_actionsSubscription = giveActionsWhenCartArrives(stream, this,
                                                       {{m_clear, [this] { _clearCartButton(); }},
                                                        {m_extend, [this] { _extendBuybackButton(); }},
                                                        {m_checkout, [this] { _checkoutButton(); }}});
    // Fills the panel before any cart is known: the dates are hidden and the three figures are
    // priced from zero, so the rows exist from the start.
    showCart(nullptr);
    m_subscription =
        stream.subscribe(this, [this, stream](const CartModel &) { showCart(stream.valuePointer().get()); });
    connect(m_tabs, &QTabBar::currentChanged, this, [this](int index) {
        m_body->setCurrentIndex(index);
        // The dates, figures and actions belong to the Cart tab only.
        m_panel->setVisible(index == 0);
    });
}

// Redraws the panel for one cart, or for none when the pointer is null. Nothing is kept from the
// previous cart: the dates are set or hidden and the figure rows are cleared and added again.
void BuyBackSalesBillingSection::showCart(const CartModel *cart)
{
    _getDates(cart);
    // The session's store is looked up on each redraw, so prices follow a change of store settings
    // there; the constructor's store is used when the session has none.
    const StoreModel store = m_context->session && m_context->session->store() ? *m_context->session->store() : m_store;
    double subTotal = 0;
    double commission = 0;
    double total = 0;
    if (cart) {
        try {
            // The figures are computed in this order and any of them may throw. Those not reached
            // keep their zero, and the rows below are still drawn, so an error never leaves the
            // panel without figures.
            subTotal = CartBloc::getCartSubTotal(*cart, CartType::saleback);
            commission = CartBloc::getBuybackCommission(*cart);
            total = CartBloc::getCartFinalTotal(*cart);
        } catch (const std::exception &error) {
            // A pledge without its commission rate cannot be priced: say so rather than show a wrong figure.
            toast(errorMessage(error));
        }
    }
    const auto price = [&store](double amount) {
        return CartBloc::getPriceWithCurrencySymbolAndFloatDigit(amount, store);
    };
    // Without this, every cart change would append another set of rows under the old ones.
    m_figures->clear();
    m_figures->addRow({QStringLiteral("subTotal"),
                       QStringLiteral("SUB TOTAL"),
                       price(subTotal),
                       QStringLiteral("font-weight: bold;"),
                       QStringLiteral("font-weight: bold;"),
                       {}});
    const QString green = QStringLiteral("font-weight: bold; color: %1;").arg(QColor(0x2e, 0x7d, 0x32).name());
    m_figures->addRow({QStringLiteral("buybackCommission"),
                       QStringLiteral("BUYBACK COMMISSION"),
                       price(commission),
                       green,
                       green,
                       {}});
    m_figures->addDivider();
    m_figures->addRow({QStringLiteral("total"),
                       QStringLiteral("TOTAL"),
                       price(total),
                       QStringLiteral("font-weight: bold; font-size: 16px;"),
                       QStringLiteral("font-weight: bold; font-size: 18px;"),
                       {}});
}

// Shows the start, expiry and state of the pledge behind the cart. It runs for every cart, so it
// must also hide the block again when a later cart has no pledge.
void BuyBackSalesBillingSection::_getDates(const CartModel *cart)
{
    // The dates need an invoice with at least one purchase. Hiding the whole block also removes
    // its toggle, while the user's folded or open choice stays in the button for the next pledge.
    if (!cart || !cart->invoice || cart->invoice->purchases.isEmpty()) {
        m_dates->hide();
        return;
    }
    const QString start = CartBloc::getBuybackCreationDate(*cart);
    m_startDay->setText(QStringLiteral("Start day : ") + start + QLatin1Char(' ') +
                        CartBloc::getDaysAfterBuybackCreationTillNow(*cart));
    m_expires->setText(QStringLiteral("Expires : ") + CartBloc::getBuybackExpireOn(*cart) + QLatin1Char(' ') +
                       CartBloc::getBuybackExpireOnInDays(*cart));
    const QString name = enumName(CartBloc::getBuybackStatus(*cart));
    m_status->setText(name);
    // The colour follows the state's name, not its enum value: any name containing "expire", in
    // whatever case, gives a red chip and all others a green one. Renaming a state can therefore
    // change its colour.
    const QColor chip = name.contains(QLatin1String("expire"), Qt::CaseInsensitive)
                            ? kBuybackSalesBillingSectionRed400
                            : kBuybackSalesBillingSectionGreen400;
    m_status->setStyleSheet(
        QStringLiteral("QLabel { background: %1; color: white; border-radius: 10px; padding: 2px 10px; }")
            .arg(chip.name()));
    m_dates->show();
}

// Both checkout and extension end here; the mode is what tells the payment screen which of the two
// it serves.
void BuyBackSalesBillingSection::openPayment(SaleBackPaymentType mode)
{
    Navigator::openScreen(this, new SaleBackPaymentHomeScreen(mode, *m_context));
}

// Goes straight to payment while the buyback is still running. For an expired one it asks first,
// and payment opens from the dialog's confirming button, after this method has returned.
void BuyBackSalesBillingSection::_checkoutButton()
{
    const ValueStreamView<CartModel> stream = m_cartBloc.salebackCart();
    if (!stream.hasValue())
        return;
    const CartModel cart = stream.value();
    if (cart.items.isEmpty()) {
        toast(kAddItem);
        return;
    }
    try {
        // The status and expiry calls may throw for a cart they cannot evaluate. The surrounding
        // try turns that into a toast, and no payment screen or dialog opens.
        if (CartBloc::getBuybackStatus(cart) != BuybackStatus::Expired) {
            openPayment(SaleBackPaymentType::checkout);
            return;
        }
        const QString distance = CartBloc::getBuybackExpireOnInDays(cart);
        const qint64 expiry = CartBloc::getBuybackExpireOnInMilliSec(cart);
        // The button callbacks must close a dialog that does not exist yet when they are built.
        // They share this holder, which is filled in once the dialog is made. It holds a guarded,
        // non-owning pointer, so it becomes null when the dialog is deleted and does not keep it
        // alive.
        auto holder = std::make_shared<QPointer<CustomAlertDialog>>();
        // The dialog's parent is the window, not this section, so it can still be open after the
        // section is gone. The guard then makes the confirming button just close the dialog.
        QPointer<BuyBackSalesBillingSection> self(this);
        CustomAlertDialogButtons buttons{
            std::make_shared<CancelAlertDialogButton>([holder] {
                if (*holder)
                    (*holder)->closeWithoutValue();
            }),
            std::make_shared<AlertDialogCustomButton>(
                QStringLiteral("Yes, Checkout"),
                [holder, self] {
                    // The question is closed before payment opens, so the modal dialog does not
                    // stay over the new screen.
                    if (*holder)
                        (*holder)->closeWithoutValue();
                    if (self)
                        self->openPayment(SaleBackPaymentType::checkout);
                },
                forwardArrowIcon(Qt::white), kGreen),
        };
        // The distance text loses its first and last character for the title: a text of the form
        // "(abc)", five characters long, gives mid(1, 3), which is "abc". This relies on the text
        // being wrapped in one character on each side.
        auto *dialog =
            new CustomAlertDialog(buttons, QStringLiteral("Buyback expired ") + distance.mid(1, distance.size() - 2),
                                  QStringLiteral("Buyback expired on ") + longDateText(expiry) + QLatin1Char(' ') +
                                      shortTimeText(expiry) + QStringLiteral(", Would you like to checkout?"),
                                  nullptr, kRed, paymentIcon(PaymentIcon::unknown, kRed), {}, false, window());
        dialog->setObjectName(QStringLiteral("buybackExpiredCheckoutDialog"));
        // Nobody else deletes the dialog after use, and show() does not wait for an answer, so it
        // has to delete itself on closing.
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->setModal(true);
        *holder = dialog;
        dialog->show();
    } catch (const std::exception &error) {
        toast(errorMessage(error));
    }
}

// Opens payment in extension mode under the same two conditions as checkout, a cart in the stream
// with at least one item. Expiry is not checked, so an expired buyback gets no extra question
// here.
void BuyBackSalesBillingSection::_extendBuybackButton()
{
    const ValueStreamView<CartModel> stream = m_cartBloc.salebackCart();
    if (!stream.hasValue())
        return;
    if (stream.value().items.isEmpty()) {
        toast(kAddItem);
        return;
    }
    openPayment(SaleBackPaymentType::extend);
}

// Asks before emptying the cart; the work is done in the callback when the user agrees. The
// callback reads the cart at that moment, so changes made while the question was open are
// included.
void BuyBackSalesBillingSection::_clearCartButton()
{
    try {
        QPointer<BuyBackSalesBillingSection> self(this);
        auto question = std::make_shared<QPointer<CustomAlertDialog>>();
        *question = askToClearCart(this, [self, question] {
            // Each way out of the callback must go through this, or the question would stay open
            // when the section or the cart has gone.
            const auto closeQuestion = [question] {
                if (*question)
                    (*question)->closeWithoutValue();
            };
            if (!self)
                return closeQuestion();
            const ValueStreamView<CartModel> stream = self->m_cartBloc.salebackCart();
            if (!stream.hasValue())
                return closeQuestion();
            // Staff, store and terminal are chosen one by one: a session holding a store but no
            // terminal supplies the store, and the terminal falls back to the constructor's.
            const AuthenticationProvider *session = self->m_context->session;
            const StaffModel staff = session && session->staff() ? *session->staff() : self->m_staff;
            const StoreModel store = session && session->store() ? *session->store() : self->m_store;
            const TerminalModel terminal = session && session->terminal() ? *session->terminal() : self->m_terminal;
            self->m_cartBloc.clearSalebackCartWithoutCustomerDrop(stream.value(), staff, store, terminal);
            closeQuestion();
        });
    } catch (const std::exception &error) {
        handleError(error);
    }
}

} // namespace pos
