/*
 * Assembles the payment screen of one mode: a title bar over a stack that shows either a loading
 * indicator or the payment panels. The screen creates the payment bloc and its holders first, then
 * the panels that look them up, and last the subscriptions that react to a posting. The loading
 * stream picks the visible page, and a saved document joined with its posted cart leads to the
 * print dialog. Closing goes through one function, shared by the title bar and the keypad, which
 * refuses while a payment is in progress.
 */
#include "screen/buyback_sales/payments/saleback_payment_screen.h"

#include "bloc/cart_bloc.h"
#include "bloc_provider/cart_bloc_provider.h"
#include "route/navigator.h"
#include "screen/buyback_sales/payments/payment_bloc.h"
#include "screen/buyback_sales/payments/saleback_payment_panels.h"
#include "screen/buyback_sales/payments/show_print_dialog.h"
#include "widget/app_theme.h"
#include "widget/cart_action_buttons/cart_action_icons.h"
#include "widget/controls/payment_panel_row.h"
#include "widget/payment/payment_shared.h"
#include "widget/payment/reference_mapper_cart_payment_widget.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace pos {

// The commission and checkout modes share the plain title. The switch has no default branch, so a
// compiler that warns about unhandled enumerators points here when a mode is added.
QString SaleBackPaymentHomeScreen::_getAppbarTitle(SaleBackPaymentType mode)
{
    switch (mode) {
    case SaleBackPaymentType::advance:
        return QStringLiteral("Advance Payment");
    case SaleBackPaymentType::extend:
        return QStringLiteral("Extend Buyback");
    case SaleBackPaymentType::settleCommition:
    case SaleBackPaymentType::checkout:
        break;
    }
    return QStringLiteral("Payment");
}

SaleBackPaymentHomeScreen::SaleBackPaymentHomeScreen(SaleBackPaymentType mode, const ScreenContext &context,
                                                     QWidget *parent)
    : QWidget(parent)
    , m_mode(mode)
    , m_context(&context)
{
    setObjectName(QStringLiteral("saleBackPaymentHomeScreen"));
    setAutoFillBackground(true);
    m_salebackPaymentBloc = new SaleBackPaymentBloc(this);
    // Has to exist before the panels below are constructed: several of them keep the bloc as a
    // reference member, which must be bound during their own construction.
    new SaleBackPaymentBlocProvider(m_salebackPaymentBloc, this);
    // The shared reference entry finds the cart owner through the nearest holder.
    if (context.cartBloc)
        new CartBlocProvider(context.cartBloc, this);

    auto *page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);
    auto *titleBar = new QWidget(this);
    titleBar->setObjectName(QStringLiteral("titleBar"));
    titleBar->setFixedHeight(56);
    auto *titleRow = new QHBoxLayout(titleBar);
    titleRow->setContentsMargins(8, 0, 16, 0);
    m_close = new QToolButton(titleBar);
    m_close->setObjectName(QStringLiteral("closeIcon"));
    m_close->setIcon(cartActionIcon(CartActionIcon::close, appColorScheme().onSurface));
    m_close->setIconSize(QSize(24, 24));
    m_close->setAutoRaise(true);
    m_close->setToolTip(QStringLiteral("Close"));
    titleRow->addWidget(m_close);
    m_title = new QLabel(_getAppbarTitle(mode), titleBar);
    m_title->setObjectName(QStringLiteral("title"));
    m_title->setFont(appTextTheme().titleLarge);
    titleRow->addWidget(m_title, 1);
    page->addWidget(titleBar);
    connect(m_close, &QToolButton::clicked, this, &SaleBackPaymentHomeScreen::leave);

    m_body = new QStackedWidget(this);
    m_body->setObjectName(QStringLiteral("body"));
    m_body->setContentsMargins(10, 10, 10, 10);
    page->addWidget(m_body, 1);
    // The first widget added to a QStackedWidget becomes its current one, so the indicator is the
    // visible page until the loading subscription below chooses.
    m_loading = new PaymentLoadingIndicator(mode, m_body);
    m_body->addWidget(m_loading);
    m_content = new PaymentPanelRow(3, 8, 10, m_body);
    m_body->addWidget(m_content);

    // Parts are made with the screen as parent, so they find its holders, then moved into the row.
    m_totals = new TotalPriceUI(mode, context, this);
    m_content->setTotals(m_totals);
    m_optionSelector = new SaleBackPaymentOptionSelectorUI(context, this);
    m_reference = new ReferenceMapperCartPaymentWidget(CartType::saleback, context, this);
    m_paymentsAdded = new SaleBackPaymentMethodsAdded(context, this);
    m_quickAmounts = new SalebackPaymentPredictionButtons(mode, context, this);
    m_keypad = new SaleBackPaymentCalculatorUI(mode, context, this);
    m_content->addToColumn(m_optionSelector);
    m_content->addToColumn(m_reference);
    m_content->addToColumn(m_paymentsAdded);
    m_content->addToColumn(m_quickAmounts);
    m_content->addToColumn(m_keypad);
    m_content->addColumnStretch();
    connect(m_keypad, &SaleBackPaymentCalculatorUI::backRequested, this, &SaleBackPaymentHomeScreen::leave);

    m_loadingSubscription = m_salebackPaymentBloc->loading().subscribe(this, [this](bool loading) {
        // The cast gives both branches of the conditional a common pointer type, since the two
        // pages are of unrelated QWidget subclasses.
        m_body->setCurrentWidget(loading ? static_cast<QWidget *>(m_loading) : m_content);
        // What was chosen for the posting that just ended starts afresh.
        if (loading)
            m_optionSelector->chooseMethod(QString());
    });
    listenForPrintDialog();
    m_content->fitWidth();
    const int keyHeight = paymentKeyHeight(this);
    m_keypad->setKeyHeight(keyHeight);
}

// The subscriptions are cancelled first so that disposing the bloc cannot call back into a screen
// that is being destroyed. The bloc is still alive here, as child objects are deleted only later,
// by the base class destructor.
SaleBackPaymentHomeScreen::~SaleBackPaymentHomeScreen()
{
    m_loadingSubscription.cancel();
    m_documentSubscription.cancel();
    m_postedCartSubscription.cancel();
    m_salebackPaymentBloc->dispose();
}

void SaleBackPaymentHomeScreen::listenForPrintDialog()
{
    // The posted cart comes before the saved document: each document takes the cart of its own posting from the
    // stream's current value, opens one dialog, and stops following, so no later posting reopens it.
    m_documentSubscription =
        m_salebackPaymentBloc->salesModelAPI().subscribe(this, [this](const std::optional<SalesModelAPI> &document) {
            // Runs for an empty document too, so clearing the document also ends the wait for a
            // cart that belonged to the previous one.
            m_postedCartSubscription.cancel();
            if (!document)
                return;
            // Copied because the inner callback may run after this one has returned, when the
            // reference to the stream's value can no longer be relied on.
            const SalesModelAPI saved = *document;
            // Held by shared pointer so that each copy of the callback sees the same flag and can
            // set it through a by-value capture.
            auto opened = std::make_shared<bool>(false);
            m_postedCartSubscription = m_salebackPaymentBloc->cartModel().subscribe(
                this, [this, saved, opened](const std::optional<CartModel> &cart) {
                    // An empty cart leaves the flag unset, so the wait goes on; the first real
                    // cart sets it and later carts are ignored for this document.
                    if (!cart || *opened)
                        return;
                    *opened = true;
                    const CartModel posted = *cart;
                    // The returned task is not awaited: the dialog's coroutine carries on by
                    // itself after this callback returns, with its own copies of the cart and the
                    // document.
                    SalebackShowPrintDialog::showPrintDialog(m_context->session, m_context->cartBloc, posted, this,
                                                             m_mode, saved, m_context->router);
                });
        });
}

bool SaleBackPaymentHomeScreen::isShowingLoadingIndicator() const
{
    return m_body->currentWidget() == m_loading;
}

void SaleBackPaymentHomeScreen::leave()
{
    // Either sign of a running payment blocks closing. The stream is asked for hasValue first
    // because it may not have emitted anything yet.
    if (m_salebackPaymentBloc->isPaying() ||
        (m_salebackPaymentBloc->loading().hasValue() && m_salebackPaymentBloc->loading().value()))
        return;
    // The navigator gets the first try. When it reports that it closed nothing, the widget closes
    // itself only if it is a top-level window; embedded in another widget it stays open.
    if (!Navigator::closeScreen(this) && isWindow())
        close();
}

void SaleBackPaymentHomeScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_content->fitWidth();
    m_keypad->setKeyHeight(paymentKeyHeight(this));
}

} // namespace pos
