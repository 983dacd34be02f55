/*
 * Shows the billing side of a purchase: a tab bar over the cart and the party, the totals, and the
 * buttons to clear, suspend or check out. The cart stream drives the figures through showCart,
 * while the button actions read the current cart when they are pressed. Suspending stores a copy
 * of the cart in m_pausedCart, and pausing, quoting and test labels work from that copy. The
 * m_busy flag is shared by pausing and label printing, so neither starts while the other runs.
 * PurchaseFlow decides which rows, captions and dialog buttons appear.
 */
#include "widget/purchase/purchase_billing.h"

#include "bloc/cart_bloc.h"
#include "custom_alert_dialog/custom_alert_dialog.h"
#include "print/escpos.h"
#include "print/printer_transport.h"
#include "print/purchase_quotes.h"
#include "provider/authentication.h"
#include "route/loading_widget.h"
#include "route/navigator.h"
#include "util/api/checkout_api.h"
#include "util/person_name.h"
#include "util/toast.h"
#include "widget/billing/billing_parts.h"
#include "widget/cart_action_buttons/cart_action_buttons.h"
#include "widget/cart_action_buttons/cart_action_icons.h"
#include "widget/controls/colored_tab_bar.h"
#include "widget/responsive_breakpoints.h"
#include "widget/tiles/cart_item_tile.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabBar>
#include <QVBoxLayout>

#include <stdexcept>

namespace pos {

namespace {

// Orange marks the pause dialog and its pausing buttons; green and blue set the quote and label
// buttons apart.
const QColor kOrange(0xff, 0x98, 0x00);
const QColor kPurchaseBillingGreen(0x4c, 0xaf, 0x50);
const QColor kPurchaseBillingBlue(0x21, 0x96, 0xf3);
const QColor kPurchaseBillingRed(0xf4, 0x43, 0x36);

QFrame *purchaseBillingDivider(bool light, QWidget *parent)
{
    auto *line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    // A plain shadow draws the line in the frame's foreground colour, which is what the style
    // sheet's color property sets.
    line->setFrameShadow(QFrame::Plain);
    line->setStyleSheet(light ? QStringLiteral("color: #e0e0e0;") : QStringLiteral("color: #9e9e9e;"));
    return line;
}

// The session's copy when it has one, else the screen's.
template<typename T>
T fromSession(const std::optional<T> &inSession, const T &own)
{
    // Returns a copy either way, so the result stays valid if the session changes afterwards.
    return inSession ? *inSession : own;
}

} // namespace

// Builds the widgets first and connects them to the cart last, because the callbacks use the
// labels and buttons made here. The context is kept by address and must outlive the view, and its
// cartBloc must be set. Both content views are taken over as children of the stacked body.
PurchaseBillingView::PurchaseBillingView(const PurchaseFlow &flow, StoreModel store, StaffModel staff,
                                         TerminalModel terminal, const ScreenContext &context, QWidget *cartView,
                                         QWidget *partyView, QWidget *parent)
    : QWidget(parent)
    , m_flow(flow)
    , m_store(std::move(store))
    , m_staff(std::move(staff))
    , m_terminal(std::move(terminal))
    , m_context(&context)
    , m_cartView(cartView)
    , m_partyView(partyView)
{
    setObjectName(QStringLiteral("purchaseBillingSection"));
    CartBloc &cartBloc = *m_context->cartBloc;
    const ValueStreamView<CartModel> stream = cartBloc.cartStream(m_flow.cartType);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    m_tabs = new QTabBar;
    m_tabs->setObjectName(QStringLiteral("billingTabs"));
    m_tabs->setExpanding(false);
    // The cart tab is added first and the party tab second, which fixes their indexes as 0 and 1.
    m_bubbleSubscription =
        addCartTabWithCount(m_tabs, cartActionIcon(CartActionIcon::bag, QColor(0x42, 0x42, 0x42)), stream, this);
    m_tabs->addTab(cartActionIcon(CartActionIcon::people, QColor(0x42, 0x42, 0x42)), m_flow.partyTab);
    column->addWidget(new ColoredTabBar(QColor(0xf5, 0xf5, 0xf5), m_tabs, std::nullopt, this));

    m_body = new QStackedWidget(this);
    // The pages go in in the same order as the tabs, because selectTab passes the tab index
    // straight to the stack.
    m_cartView->setParent(m_body);
    m_body->addWidget(m_cartView);
    m_partyView->setParent(m_body);
    m_body->addWidget(m_partyView);
    m_body->setMinimumHeight(150);
    column->addWidget(m_body, 1);

    // The totals and the buttons, on the secondary colour.
    m_totals = new QWidget(this);
    m_totals->setObjectName(QStringLiteral("purchaseTotals"));
    m_totals->setAttribute(Qt::WA_StyledBackground);
    // The selector names this one widget, so the labels and buttons inside don't take on the
    // background.
    m_totals->setStyleSheet(QStringLiteral("#purchaseTotals { background: #eceff1; }"));
    auto *rows = new QVBoxLayout(m_totals);
    rows->setContentsMargins(12, 8, 12, 8);
    // Builds one line of the totals: caption on the left, an optional small note, a stretch, then
    // the amount on the right. The amount and note labels are handed back through the pointers,
    // and a null note leaves that label out. The name "vat" gives the object names vatLabel,
    // vatRateLabel and vatAmount, which the lookup of hidden captions below depends on.
    const auto figureRow = [this, rows](const QString &name, const QString &caption, bool bold, QLabel **amount,
                                        QLabel **note) {
        auto *row = new QHBoxLayout;
        auto *label = new QLabel(caption, m_totals);
        label->setObjectName(name + QStringLiteral("Label"));
        const QString style =
            bold ? QStringLiteral("font-size: 18px; font-weight: bold;") : QStringLiteral("font-size: 14px;");
        label->setStyleSheet(style);
        row->addWidget(label);
        if (note) {
            *note = new QLabel(m_totals);
            (*note)->setObjectName(name + QStringLiteral("RateLabel"));
            (*note)->setStyleSheet(QStringLiteral("font-size: 11px; color: #757575;"));
            row->addWidget(*note);
        }
        row->addStretch(1);
        *amount = new QLabel(m_totals);
        (*amount)->setObjectName(name + QStringLiteral("Amount"));
        (*amount)->setStyleSheet(style);
        row->addWidget(*amount);
        rows->addLayout(row);
    };
    figureRow(QStringLiteral("subtotal"), QStringLiteral("SUBTOTAL"), false, &m_subtotal, nullptr);
    QFrame *first = purchaseBillingDivider(m_flow.lightDividers, m_totals);
    rows->addWidget(first);
    figureRow(QStringLiteral("vat"), QStringLiteral("VAT"), false, &m_vat, &m_rateLabel);
    QFrame *second = purchaseBillingDivider(m_flow.lightDividers, m_totals);
    rows->addWidget(second);
    // The hidden labels still exist, so showCart can fill them without asking which flow it
    // serves. The captions are looked up by object name because figureRow hands back only the
    // amount and the note.
    if (!m_flow.figuresBeforeTax) {
        // The flow's total alone: the rows before tax are kept out of sight (and so out of the layout).
        const QList<QWidget *> beforeTax{first,
                                         second,
                                         m_subtotal,
                                         m_vat,
                                         m_rateLabel,
                                         m_totals->findChild<QWidget *>(QStringLiteral("subtotalLabel")),
                                         m_totals->findChild<QWidget *>(QStringLiteral("vatLabel"))};
        for (QWidget *row : beforeTax)
            row->setVisible(false);
    }
    figureRow(QStringLiteral("total"), QStringLiteral("TOTAL"), true, &m_total, nullptr);

    auto *buttons = new QWidget(m_totals);
    buttons->setObjectName(QStringLiteral("purchaseButtons"));
    auto *buttonRow = new QHBoxLayout(buttons);
    buttonRow->setContentsMargins(0, 4, 0, 4);
    buttonRow->setSpacing(6);
    // The buttons start with empty actions and get their real ones further down, when the cart
    // stream has delivered a cart.
    auto *clear = new ClearCartButton({}, 3, false, buttons);
    auto *suspendButton = new SuspendCartButton({}, 3, QStringLiteral("suspend & save cart"),
                                                QStringLiteral("suspend & save cart"), buttons);
    auto *checkoutButton = new CheckoutCartButton({}, 4, buttons);
    buttonRow->addWidget(clear, clear->flex());
    buttonRow->addWidget(suspendButton, suspendButton->flex());
    buttonRow->addWidget(checkoutButton, checkoutButton->flex());
    // The starting height, which resizeEvent replaces as soon as the view receives a size.
    buttons->setFixedHeight(100);
    m_buttons = buttons;
    rows->addWidget(buttons);
    column->addWidget(m_totals, 0);

    // The buttons act once the cart is there; until then the figures read as the price of 0.
    m_actionsSubscription = giveActionsWhenCartArrives(stream, this,
                                                       {{clear, [this] { clearCart(); }},
                                                        {suspendButton, [this] { suspend(); }},
                                                        {checkoutButton, [this] { checkout(); }}});
    // The zero figures must be shown before subscribing; in the reverse order they would overwrite
    // a cart delivered during the subscription.
    showCart(CartModel());
    m_subscription = stream.subscribe(this, [this](const CartModel &cart) { showCart(cart); });
    // Connected last on purpose: a QTabBar emits currentChanged when its first tab is added, and
    // selectTab needs m_body and m_totals, which didn't exist at that point.
    connect(m_tabs, &QTabBar::currentChanged, this, &PurchaseBillingView::selectTab);
}

QString PurchaseBillingView::vatRateLabel(const CartModel &cart)
{
    return vatRateNote(cart);
}

void PurchaseBillingView::showCart(const CartModel &cart)
{
    // Amounts are formatted with the store given at construction, not with the session's store, so
    // the currency shown doesn't change with the session.
    const auto price = [this](double amount) {
        return CartBloc::getPriceWithCurrencySymbolAndFloatDigit(amount, m_store);
    };
    m_subtotal->setText(price(CartBloc::getCartTotalBeforeTax(cart)));
    m_vat->setText(price(CartBloc::getCartTotalVat(cart)));
    // The function called for the TOTAL row is named getCartSubTotal, and it is the only one of
    // the three that depends on the cart type. The SUBTOTAL row uses getCartTotalBeforeTax
    // instead.
    m_total->setText(price(CartBloc::getCartSubTotal(cart, m_flow.cartType)));
    const QString label = vatRateLabel(cart);
    m_rateLabel->setText(label);
    // Visibility is decided again for each cart, so the flow has to be checked here too. With
    // figuresBeforeTax off, a cart with a rate note would otherwise bring back the label the
    // constructor hid.
    m_rateLabel->setVisible(m_flow.figuresBeforeTax && !label.isEmpty());
}

// This and the three getters below return the text as displayed, currency included, even when the
// flow keeps the row hidden.
QString PurchaseBillingView::subtotalText() const
{
    return m_subtotal->text();
}

QString PurchaseBillingView::vatText() const
{
    return m_vat->text();
}

QString PurchaseBillingView::totalText() const
{
    return m_total->text();
}

QString PurchaseBillingView::rateLabelText() const
{
    return m_rateLabel->text();
}

void PurchaseBillingView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // 80 high on windows of tablet width or less, 100 otherwise.
    m_buttons->setFixedHeight(ResponsiveBreakpoints::of(this).smallerOrEqualTo(TABLET) ? 80 : 100);
}

void PurchaseBillingView::selectTab(int index)
{
    // The body has the column's only stretch, so on the party tab, where the totals are hidden, it
    // takes over their space.
    m_selectedTab = index;
    m_body->setCurrentIndex(index);
    // The totals and the buttons belong to the Cart tab only.
    m_totals->setVisible(index == 0);
}

std::optional<CartModel> PurchaseBillingView::currentCart() const
{
    // Having no cart yet is different from having an empty one. Before the first cart arrives this
    // returns nothing and the buttons stay silent, while an empty cart makes checkout and suspend
    // show a message.
    const ValueStreamView<CartModel> stream = m_context->cartBloc->cartStream(m_flow.cartType);
    if (!stream.hasValue())
        return std::nullopt;
    return stream.value();
}

void PurchaseBillingView::clearCart()
{
    try {
        // The confirmation may come after the view has closed, so the callback holds a guarded
        // pointer instead of this.
        QPointer<PurchaseBillingView> self(this);
        m_clearDialog = askToClearCart(this, [self] {
            if (!self)
                return;
            // The cart is read when the user confirms, not when the question opened, so changes
            // made in between are included. The staff member, store and terminal are also resolved
            // now, the session's values taking precedence over the view's.
            const std::optional<CartModel> cart = self->currentCart();
            const AuthenticationProvider *session = self->m_context->session;
            const StaffModel staff = session ? fromSession(session->staff(), self->m_staff) : self->m_staff;
            const StoreModel store = session ? fromSession(session->store(), self->m_store) : self->m_store;
            const TerminalModel terminal =
                session ? fromSession(session->terminal(), self->m_terminal) : self->m_terminal;
            if (cart)
                self->m_context->cartBloc->clearCartKeepingParty(self->m_flow.cartType, *cart, staff, store, terminal);
            // Checked again because clearing the cart publishes a change that other code may react
            // to. The question also closes when there was no cart to clear.
            if (self && self->m_clearDialog)
                self->m_clearDialog->closeWithoutValue();
        });
    } catch (const std::exception &error) {
        toast(QString::fromStdString(error.what()));
    }
}

void PurchaseBillingView::checkout()
{
    const std::optional<CartModel> cart = currentCart();
    if (!cart)
        return;
    // Payment opens only for a cart with at least one line; the screen gets the cart type and not
    // this copy, which serves the check alone.
    if (cart->items.isEmpty()) {
        toast(QStringLiteral("Please add item to the cart"));
        return;
    }
    openCartPaymentScreen(this, *m_context, m_flow.cartType);
}

void PurchaseBillingView::suspend()
{
    const std::optional<CartModel> cart = currentCart();
    if (!cart)
        return;
    if (cart->items.isEmpty()) {
        toast(QStringLiteral("Your cart is empty"));
        return;
    }
    // Freezes the cart as it was at this press. The dialog's actions use the copy, so a change
    // arriving while the dialog is open doesn't alter what is parked or printed.
    m_pausedCart = *cart;
    QPointer<PurchaseBillingView> self(this);
    CustomAlertDialogButtons buttons;
    // A supplier flow gets separate buttons for pausing and for printing the quote, three in all
    // with the test label. Other flows get one button that does both, two in all.
    if (m_flow.isSupplier()) {
        buttons.push_back(std::make_shared<AlertDialogCustomButton>(
            QStringLiteral("Pause Cart"),
            [self] {
                if (self)
                    self->pauseCart();
            },
            cartActionIcon(CartActionIcon::pause), kOrange));
        buttons.push_back(std::make_shared<AlertDialogCustomButton>(
            QStringLiteral("Print Quote"),
            [self] {
                if (self)
                    self->printQuote();
            },
            cartActionIcon(CartActionIcon::receipt), kPurchaseBillingGreen));
    } else {
        buttons.push_back(std::make_shared<AlertDialogCustomButton>(
            m_flow.pauseAndQuote,
            [self] {
                if (self)
                    self->pauseAndPrintQuote();
            },
            cartActionIcon(CartActionIcon::pause), kOrange));
    }
    buttons.push_back(std::make_shared<AlertDialogCustomButton>(
        QStringLiteral("Test Label"),
        [self] {
            if (self)
                self->testLabel();
        },
        cartActionIcon(CartActionIcon::label), kPurchaseBillingBlue));
    auto *dialog = new CustomAlertDialog(std::move(buttons), QStringLiteral("Pause Cart"),
                                         QStringLiteral("Are you sure you want to pause this cart ?"), nullptr, kOrange,
                                         cartActionIcon(CartActionIcon::pause, kOrange), {}, false, window());
    dialog->setObjectName(QStringLiteral("pauseCartDialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setModal(true);
    dialog->closeWith(this);
    // The buttons are recognised by caption and given object names here, because dialogButton
    // later finds them by name. This has to happen before setBusy, which may change the captions
    // to "Pausing..." or "Printing...". The flow's own caption is compared through buttonText, the
    // form in which setBusy also writes it.
    for (QPushButton *button : dialog->findChildren<QPushButton *>()) {
        if (button->text() == QLatin1String("Pause Cart"))
            button->setObjectName(QStringLiteral("pauseCart"));
        else if (button->text() == QLatin1String("Print Quote"))
            button->setObjectName(QStringLiteral("printQuote"));
        else if (button->text() == QLatin1String("Test Label"))
            button->setObjectName(QStringLiteral("testLabel"));
        else if (button->text() == buttonText(m_flow.pauseAndQuote))
            button->setObjectName(QStringLiteral("pauseAndPrintQuote"));
    }
    // The pointer must be set before setBusy, since dialogButton searches in m_pauseDialog.
    // Passing the present flag makes a dialog opened during a running pause show the busy captions
    // straight away.
    m_pauseDialog = dialog;
    setBusy(m_busy);
    dialog->show();
}

QPushButton *PurchaseBillingView::dialogButton(const QString &name) const
{
    // Returns null without a dialog, and also for a button the current flow doesn't have; callers
    // must check for both.
    return m_pauseDialog ? m_pauseDialog->findChild<QPushButton *>(name) : nullptr;
}

void PurchaseBillingView::setBusy(bool busy)
{
    // The flag is kept even when no dialog is open, as it also blocks repeated presses. Since
    // pausing and label printing share it, either one changes the captions of both: during a pause
    // the label button reads "Printing...".
    m_busy = busy;
    if (QPushButton *pause = dialogButton(QStringLiteral("pauseCart")))
        pause->setText(busy ? QStringLiteral("Pausing...") : QStringLiteral("Pause Cart"));
    if (QPushButton *pause = dialogButton(QStringLiteral("pauseAndPrintQuote")))
        pause->setText(busy ? QStringLiteral("Pausing...") : buttonText(m_flow.pauseAndQuote));
    if (QPushButton *label = dialogButton(QStringLiteral("testLabel")))
        label->setText(busy ? QStringLiteral("Printing...") : QStringLiteral("Test Label"));
}

QCoro::Task<void> PurchaseBillingView::pauseCart()
{
    // Parks the cart without a quote, which this flow prints from its own button.
    return pause(false);
}

QCoro::Task<void> PurchaseBillingView::pauseAndPrintQuote()
{
    return pause(true);
}

// Posts the frozen cart to the server and empties the live one only after a successful answer. A
// refusal or an exception shows its message and leaves the cart as it was. With withQuote set, the
// customer and the data for the quote are checked before the request, so a missing customer stops
// the pause before anything is sent.
QCoro::Task<void> PurchaseBillingView::pause(bool withQuote)
{
    // One press parks one copy: presses while busy are ignored.
    if (m_busy)
        co_return;
    QPointer<PurchaseBillingView> self(this);
    setBusy(true);
    CartBloc *cartBloc = m_context->cartBloc;
    QPointer<AuthenticationProvider> session(m_context->session);
    // A local copy, because another press on suspend during the wait would replace m_pausedCart,
    // and the quote has to match the cart that was posted.
    const CartModel cart = m_pausedCart;
    try {
        // The customer's quote is the session's: without its customer, terminal, store or staff member nothing is
        // parked.
        if (withQuote && (!session || !session->customer()))
            throw std::runtime_error("Select a customer to pause the cart");
        if (withQuote && (!session->terminal() || !session->store() || !session->staff()))
            throw std::runtime_error("The terminal, store and staff member are needed to print the quote");
        // Resolved before the request, so the quote and the emptied cart use the people and
        // terminal of the press even if the session changes while the reply is awaited.
        const StaffModel staff = session ? fromSession(session->staff(), m_staff) : m_staff;
        const StoreModel store = session ? fromSession(session->store(), m_store) : m_store;
        const TerminalModel terminal = session ? fromSession(session->terminal(), m_terminal) : m_terminal;
        const std::optional<CustomerModel> customer =
            withQuote ? std::optional<CustomerModel>(*session->customer()) : std::nullopt;
        const ApiResponse response = co_await api::postCartForPause(cart);
        if (response.isSuccess()) {
            if (customer && self) {
                // The cart is already parked at this point, so a quote that can't be built or sent
                // is reported on its own and doesn't prevent the live cart from being emptied.
                try {
                    const QByteArray copy = buildPurchaseQuote(
                        cart, staff, store, terminal, QStringLiteral("Customer"),
                        personName(customer->name, customer->firstName, customer->lastName), customer->phone);
                    printNetworkPrinter(copy + copy, terminal, getPaperSize(terminal.receiptPaperSize),
                                        PrinterPurpose::Reciept);
                } catch (const std::exception &error) {
                    toast(QString::fromStdString(error.what()));
                }
            }
            // The cart owner outlives the screen: the parked cart is emptied even if the screen has gone.
            cartBloc->clearCartDroppingParty(m_flow.cartType, staff, store, terminal);
            // The session is checked again because it may have ended during the request. Its users
            // are cleared only after the quote has used the customer.
            if (session)
                co_await session->clearUsers();
            toast(QStringLiteral("Cart succesfully supended"), 3, true);
        } else {
            toast(response.message);
        }
    } catch (const std::exception &error) {
        toast(QString::fromStdString(error.what()));
    }
    // The busy flag and the dialog belong to the view, so they are touched only if it still
    // exists. The dialog closes after a failure as well as after a success, so another attempt
    // starts from the suspend button.
    if (!self)
        co_return;
    setBusy(false);
    if (m_pauseDialog)
        m_pauseDialog->closeWithoutValue();
}

void PurchaseBillingView::printQuote()
{
    // The quote is the session's: without its terminal, store, staff member or supplier nothing is printed.
    const AuthenticationProvider *session = m_context->session;
    // The supplier is tested here, whereas the other flow's combined button needs a customer. This
    // path doesn't fall back on the view's own store, staff member or terminal, and it leaves both
    // the cart and the dialog as they are.
    if (!session || !session->supplier() || !session->terminal() || !session->store() || !session->staff())
        return;
    const TerminalModel terminal = *session->terminal();
    try {
        // Two copies, sent together: a printer that refuses them is reported once.
        const QByteArray copy =
            buildPurchaseQuote(m_pausedCart, *session->staff(), *session->store(), terminal, QStringLiteral("Supplier"),
                               session->supplier()->name, session->supplier()->phone);
        printNetworkPrinter(copy + copy, terminal, getPaperSize(terminal.receiptPaperSize), PrinterPurpose::Reciept);
    } catch (const std::exception &error) {
        toast(QString::fromStdString(error.what()));
    }
}

QList<QByteArray> PurchaseBillingView::testLabelPrograms(const CartModel &cart, QString *refusal)
{
    // All lines are checked before any label is collected, so one product without label code
    // refuses the whole cart and no partial batch is printed. Lines without a product pass the
    // check and are skipped below. On success refusal is left untouched, so the caller has to pass
    // in an empty string.
    for (const auto &[key, line] : cart.items) {
        if (line.product && line.product->testLabelZPLCustom.isEmpty()) {
            if (refusal)
                *refusal =
                    QStringLiteral("No test label code is present for ") + line.product->name + QStringLiteral(" !");
            return {};
        }
    }
    QList<QByteArray> programs;
    for (const auto &[key, line] : cart.items) {
        if (!line.product)
            continue;
        const QByteArray program = line.product->testLabelZPLCustom.toUtf8();
        // One program for each started unit: a quantity of 3 gives three labels, 2.5 also gives
        // three (units 0, 1 and 2), and 0 gives none.
        for (int unit = 0; unit < line.quantity.toDouble(); ++unit)
            programs.append(program);
    }
    return programs;
}

void PurchaseBillingView::testLabel()
{
    // Shares the flag with pause, so labels aren't printed while the cart is being parked.
    if (m_busy)
        return;
    setBusy(true);
    const AuthenticationProvider *session = m_context->session;
    const TerminalModel terminal = session ? fromSession(session->terminal(), m_terminal) : m_terminal;
    // The comparison is exact and case-sensitive: "zpl" passes, while "ZPL" or an empty command is
    // turned away with the message.
    if (terminal.labelPrinterDeviceCommand != QLatin1String("zpl")) {
        toast(QStringLiteral("Only ZPL print command is supported for test label printing !"));
    } else {
        QString refusal;
        const QList<QByteArray> programs = testLabelPrograms(m_pausedCart, &refusal);
        // The refusal text is tested instead of the list, because an empty list can also mean a
        // cart whose lines have no product; in that case nothing is sent and no message appears.
        if (!refusal.isEmpty()) {
            toast(refusal);
        } else if (m_flow.labelJobPerUnit) {
            // One job a unit, in cart order, each started without waiting for the one before.
            for (const QByteArray &program : programs)
                printNetworkPrinter(program, terminal, getPaperSize(terminal.labelPaperSize), PrinterPurpose::Label);
        } else if (!programs.isEmpty()) {
            // Every label of the press in one send, in cart order: a printer that refuses them is reported once.
            printNetworkPrinter(programs.join(), terminal, getPaperSize(terminal.labelPaperSize),
                                PrinterPurpose::Label);
        }
    }
    // Reached after a refusal as well as after printing, so the buttons get their captions back
    // and the dialog stays open for another choice.
    setBusy(false);
}

} // namespace pos
