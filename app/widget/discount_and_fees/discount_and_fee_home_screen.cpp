/*
 * Builds the discount-and-fee page, owns its bloc and decides which of three stacked views is
 * visible: empty, loading or content. The bloc and its provider come first, since the parts look
 * the bloc up while they are constructed; the loading stream then switches the views. The close
 * button and the calculator both lead to closePage, which announces the closing once. On
 * destruction the streams end and the parts are deleted while the bloc still exists.
 */
#include "widget/discount_and_fees/discount_and_fee_home_screen.h"

#include "bloc/cart_bloc.h"
#include "provider/authentication.h"
#include "widget/app_theme.h"
#include "widget/cart_action_buttons/cart_action_icons.h"
#include "widget/controls/payment_panel_row.h"
#include "widget/discount_and_fees/discount_and_fee_bloc.h"
#include "widget/discount_and_fees/discount_and_fee_calculator_ui.h"
#include "widget/discount_and_fees/discount_and_fee_option_selector_ui.h"
#include "widget/discount_and_fees/discount_and_fee_total_price_ui.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace pos {

DiscountAndFeeLoadingIndicator::DiscountAndFeeLoadingIndicator(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("discountAndFeeLoadingIndicator"));
    auto *outer = new QVBoxLayout(this);
    outer->addStretch(1);
    auto *panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("loadingPanel"));
    panel->setStyleSheet(QStringLiteral("#loadingPanel { background: #eeeeee; border-radius: 10px; }"));
    auto *inner = new QVBoxLayout(panel);
    inner->setContentsMargins(32, 24, 32, 24);
    auto *text = new QLabel(QStringLiteral("Loading...."), panel);
    text->setObjectName(QStringLiteral("loadingText"));
    text->setAlignment(Qt::AlignCenter);
    inner->addWidget(text);
    auto *spinner = new QProgressBar(panel);
    spinner->setObjectName(QStringLiteral("loadingSpinner"));
    // An equal minimum and maximum of 0 makes Qt show a moving busy bar instead of a percentage.
    spinner->setRange(0, 0);
    spinner->setTextVisible(false);
    spinner->setFixedSize(120, 6);
    inner->addWidget(spinner, 0, Qt::AlignHCenter);
    outer->addWidget(panel, 0, Qt::AlignHCenter);
    outer->addStretch(1);
}

// A null session is treated like one without a store; both arrive at the private constructor as an
// empty optional.
DiscountAndFeeHomeScreen::DiscountAndFeeHomeScreen(CartType cartType, CartBloc &cartBloc,
                                                   const AuthenticationProvider *session, QWidget *parent)
    : DiscountAndFeeHomeScreen(cartType, cartBloc, session ? session->store() : std::optional<StoreModel>(), parent)
{
}

DiscountAndFeeHomeScreen::DiscountAndFeeHomeScreen(CartType cartType, CartBloc &cartBloc, const StoreModel &store,
                                                   QWidget *parent)
    : DiscountAndFeeHomeScreen(cartType, cartBloc, std::optional<StoreModel>(store), parent)
{
}

// Both public constructors end here, so the page is assembled in one place, with or without a
// store.
DiscountAndFeeHomeScreen::DiscountAndFeeHomeScreen(CartType cartType, CartBloc &cartBloc,
                                                   std::optional<StoreModel> store, QWidget *parent)
    : QWidget(parent)
    , m_cartType(cartType)
    , m_bloc(std::make_unique<DiscountAndFeeBloc>())
{
    setObjectName(QStringLiteral("discountAndFeeHomeScreen"));
    setAutoFillBackground(true);
    // Must come before the parts: the calculator resolves the bloc in its initialiser list and
    // throws when no provider is found. As a direct child of the page, the provider is found from
    // any part whose parent is the page.
    m_provider = new DiscountAndFeeBlocProvider(m_bloc.get(), this);
    // The total price part takes a store in any case, so a default one stands in when none is
    // known.
    const StoreModel shownStore = store.value_or(StoreModel());

    auto *page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);

    auto *titleBar = new QWidget(this);
    titleBar->setObjectName(QStringLiteral("titleBar"));
    titleBar->setFixedHeight(56);
    auto *titleRow = new QHBoxLayout(titleBar);
    titleRow->setContentsMargins(8, 0, 16, 0);
    auto *close = new QToolButton(titleBar);
    close->setObjectName(QStringLiteral("closeButton"));
    close->setIcon(cartActionIcon(CartActionIcon::close, appColorScheme().onSurface));
    close->setIconSize(QSize(24, 24));
    close->setAutoRaise(true);
    close->setToolTip(QStringLiteral("Close"));
    titleRow->addWidget(close);
    auto *title = new QLabel(QStringLiteral("Discount and Fee"), titleBar);
    title->setObjectName(QStringLiteral("title"));
    title->setFont(appTextTheme().titleLarge);
    titleRow->addWidget(title, 1);
    page->addWidget(titleBar);
    connect(close, &QToolButton::clicked, this, &DiscountAndFeeHomeScreen::closePage);

    m_body = new QStackedWidget(this);
    m_body->setObjectName(QStringLiteral("body"));
    page->addWidget(m_body, 1);
    m_empty = new QWidget(m_body);
    m_empty->setObjectName(QStringLiteral("bodyEmpty"));
    // The first widget added becomes the current one, so the empty view shows until the loading
    // stream delivers a value.
    m_body->addWidget(m_empty);
    m_loading = new DiscountAndFeeLoadingIndicator(m_body);
    m_body->addWidget(m_loading);

    m_content = new PaymentPanelRow(3, 8, 16, m_body);
    m_body->addWidget(m_content);

    // The parts find the bloc through the page, then move into the row.
    m_totalPrice = new DiscountAndFeeTotalPriceUI(cartType, cartBloc, shownStore, this);
    m_content->setTotals(m_totalPrice);
    // Unlike the total price part, the selector is told by a null pointer that there is no store.
    m_optionSelector = new DiscountAndFeeOptionSelectorUI(store ? &shownStore : nullptr, this);
    m_content->addToColumn(m_optionSelector);
    m_reason = new DiscountAndFeeReason(this);
    m_content->addToColumn(m_reason);
    // Created with the page as parent so that the lookup succeeds. The calculator holds a
    // reference to the bloc from then on, so moving it into the column afterwards does not affect
    // it.
    m_calculator = new DiscountAndFeeCalculatorUI(cartType, cartBloc, this);
    m_calculator->setMinimumHeight(360);
    m_content->addToColumn(m_calculator, 1);
    connect(m_calculator, &DiscountAndFeeCalculatorUI::closeRequested, this, &DiscountAndFeeHomeScreen::closePage);

    // A loading value chooses between the loading view and the content; the last callback, which
    // receives no value, puts the empty view back.
    m_loadingSubscription = m_bloc->loading().subscribe(
        this,
        [this](bool loading) { m_body->setCurrentWidget(loading ? static_cast<QWidget *>(m_loading) : m_content); },
        [this] { m_body->setCurrentWidget(m_empty); });
    // Fits the row once at construction; later changes of width go through resizeEvent.
    fitContentWidth();
}

DiscountAndFeeHomeScreen::~DiscountAndFeeHomeScreen()
{
    // The parts' subscriptions end with the streams, before the parts themselves go.
    m_loadingSubscription.cancel();
    // The page's own subscription is cancelled before this, so closing the streams no longer
    // switches views in the stack.
    m_bloc->dispose();
    // Deleted by hand because the QWidget base destructor would delete the children only after
    // m_bloc is destroyed, while the calculator still refers to the bloc. Deleting a child also
    // takes it off its parent's list, so it is not deleted twice.
    delete m_body;
    m_body = nullptr;
}

// False as well once the destructor has deleted the stack and cleared its pointer.
bool DiscountAndFeeHomeScreen::isShowingLoading() const
{
    return m_body && m_body->currentWidget() == m_loading;
}

void DiscountAndFeeHomeScreen::closePage()
{
    // Requests can arrive more than once, for example from a second click on the close button;
    // only the first emits closed().
    if (m_closed)
        return;
    m_closed = true;
    emit closed();
    // As a window of its own the page closes itself; embedded in another widget it only emits the
    // signal and leaves its removal to the host.
    if (isWindow())
        close();
}

void DiscountAndFeeHomeScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    fitContentWidth();
}

void DiscountAndFeeHomeScreen::fitContentWidth()
{
    m_content->fitWidth();
}

} // namespace pos
