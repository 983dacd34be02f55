/*
 * Builds the payment page as a stack of a blank page, a busy panel and the row of payment panels,
 * and lets the bloc's streams drive it. The loading stream swaps the pages and locks both ways
 * back, a checkout bundle opens the print dialog and a reserve cart opens the reserve dialog. The
 * bloc and its provider have to exist before the panels, since a panel may look the provider up
 * while it is being constructed. On destruction the subscriptions are cancelled first and the
 * streams closed after that.
 */
#include "screen/payment/cart_payment_screen.h"

#include "bloc/cart_bloc.h"
#include "route/navigator.h"
#include "screen/payment/cart_payment_bloc.h"
#include "screen/payment/cart_total_price_ui.h"
#include "screen/payment/payment_entry.h"
#include "screen/payment/payment_keypad.h"
#include "screen/payment/show_print_dialog.h"
#include "screen/payment/show_reserve_dialog.h"
#include "widget/app_theme.h"
#include "widget/controls/payment_panel_row.h"
#include "widget/payment/payment_icons.h"
#include "widget/payment/reference_mapper_cart_payment_widget.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace pos {

QString CartPaymentLoadingIndicator::label(CartType cartType)
{
    // Stays a switch: the busy panel's own name for each flow, a text per flow and nothing else.
    switch (cartType) {
    case CartType::guest_sales:
        return QStringLiteral("guest sales");
    case CartType::guest_sales_return:
        return QStringLiteral("guest sales return");
    case CartType::sales:
        return QStringLiteral("sales");
    case CartType::sales_return:
        return QStringLiteral("sales return");
    case CartType::customer_purchase:
        return QStringLiteral("customer purchase");
    case CartType::customer_purchase_return:
        return QStringLiteral("customer purchase return");
    case CartType::purchase:
        return QStringLiteral("purchase");
    case CartType::purchase_return:
        return QStringLiteral("purchase return");
    case CartType::buyback:
        return QStringLiteral("buyback");
    case CartType::saleback:
        return QStringLiteral("saleback");
    case CartType::job:
        return QStringLiteral("service/job");
    }
    // There is no default case, so a value without its own case ends here; its empty label would
    // make the busy text read "Creating ...".
    return QString();
}

// Works on the label alone and leaves m_ownText as it is, so the flow's own text can be put back
// however many notes came in between.
void CartPaymentLoadingIndicator::setNote(const QString &note)
{
    m_text->setText(note.isEmpty() ? m_ownText : note);
}

CartPaymentLoadingIndicator::CartPaymentLoadingIndicator(CartType cartType, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("cartPaymentLoadingIndicator"));
    setAutoFillBackground(true);
    QPalette shade = palette();
    shade.setColor(QPalette::Window, QColor(0xee, 0xee, 0xee));
    setPalette(shade);
    auto *layout = new QVBoxLayout(this);
    layout->addStretch(1);
    // Kept apart from the label for setNote() to restore; for CartType::job it reads "Creating
    // service/job...".
    m_ownText = QStringLiteral("Creating ") + label(cartType) + QStringLiteral("...");
    auto *text = new QLabel(m_ownText, this);
    text->setObjectName(QStringLiteral("loadingText"));
    text->setAlignment(Qt::AlignCenter);
    text->setWordWrap(true);
    text->setStyleSheet(QStringLiteral("font-size: 18px;"));
    layout->addWidget(text);
    m_text = text;
    auto *spinner = new QProgressBar(this);
    spinner->setObjectName(QStringLiteral("loadingSpinner"));
    // An equal minimum and maximum of 0 puts a QProgressBar in its indeterminate state: it shows
    // movement, not a percentage.
    spinner->setRange(0, 0);
    spinner->setTextVisible(false);
    spinner->setFixedSize(160, 6);
    layout->addWidget(spinner, 0, Qt::AlignHCenter);
    layout->addStretch(1);
}

// Keeps the address of `context`, not a copy. The stream handlers read its session, cart bloc and
// router long after construction, so the context has to outlive the screen.
CartPaymentScreen::CartPaymentScreen(CartType cartType, const ScreenContext &context, QWidget *parent)
    : QWidget(parent)
    , m_cartType(cartType)
    , m_context(&context)
{
    setObjectName(QStringLiteral("cartPaymentScreen"));
    setAutoFillBackground(true);
    m_bloc = new CartPaymentBloc(this);
    m_bloc->setObjectName(QStringLiteral("cartPaymentBloc"));
    // Owned by the screen through its parent, which is why no pointer is kept. It has to come
    // before the panels: PaymentOptionSelectorUI calls CartPaymentBlocProvider::of() in its
    // constructor and would throw without it.
    new CartPaymentBlocProvider(m_bloc, this);

    auto *page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);
    auto *titleBar = new QWidget(this);
    titleBar->setObjectName(QStringLiteral("titleBar"));
    titleBar->setFixedHeight(56);
    auto *titleRow = new QHBoxLayout(titleBar);
    titleRow->setContentsMargins(8, 0, 16, 0);
    m_backArrow = new QToolButton(titleBar);
    m_backArrow->setObjectName(QStringLiteral("backArrow"));
    m_backArrow->setIcon(paymentIcon(PaymentIcon::back, appColorScheme().onSurface));
    m_backArrow->setIconSize(QSize(24, 24));
    m_backArrow->setAutoRaise(true);
    m_backArrow->setToolTip(QStringLiteral("Back"));
    titleRow->addWidget(m_backArrow);
    auto *title = new QLabel(QStringLiteral("Payment"), titleBar);
    title->setObjectName(QStringLiteral("title"));
    title->setFont(appTextTheme().titleLarge);
    titleRow->addWidget(title, 1);
    page->addWidget(titleBar);
    connect(m_backArrow, &QToolButton::clicked, this, &CartPaymentScreen::leave);

    m_body = new QStackedWidget(this);
    m_body->setObjectName(QStringLiteral("body"));
    page->addWidget(m_body, 1);
    // QStackedWidget makes the first page added its current one, so this blank page stands until
    // the loading handler chooses the busy panel or the content.
    m_empty = new QWidget(m_body);
    m_body->addWidget(m_empty);
    m_loading = new CartPaymentLoadingIndicator(cartType, m_body);
    m_body->addWidget(m_loading);
    m_content = new PaymentPanelRow(3, 10, 14, m_body);
    m_body->addWidget(m_content);

    // Panels are made with the screen as parent, so they find its holders, then moved into the row.
    m_totals = new CartTotalPriceUI(cartType, context, this);
    m_content->setTotals(m_totals);
    m_optionSelector = new PaymentOptionSelectorUI(cartType, context, this);
    m_reference = new ReferenceMapperCartPaymentWidget(cartType, context, this);
    m_entries = new CartPaymentMethodsAdded(cartType, context, this);
    m_quickAmounts = new PaymentPredictionButtons(cartType, context, this);
    m_keypad = new CartPaymentCalculatorUI(cartType, context, this);
    // The panels enter the column in the order of this list, which differs from the order of the
    // member declarations, so a new panel's place is decided here.
    for (QWidget *panel :
         std::initializer_list<QWidget *>{m_optionSelector, m_reference, m_entries, m_quickAmounts, m_keypad})
        m_content->addToColumn(panel);
    m_content->addColumnStretch();
    connect(m_keypad, &CartPaymentCalculatorUI::backRequested, this, &CartPaymentScreen::leave);

    m_loadingSubscription = m_bloc->loadingStream().subscribe(this, [this](bool loading) {
        // The two pages have different pointer types; the cast gives the conditional a common
        // QWidget type.
        m_body->setCurrentWidget(loading ? static_cast<QWidget *>(m_loading) : m_content);
        // A checkout in flight keeps the screen: its answer belongs to it.
        m_backArrow->setEnabled(!loading);
        // The key is looked up by name and may be absent. Both ways out are disabled together, and
        // leave() tests the busy flag again for calls that come by another route.
        if (QPushButton *back = m_keypad->key(QStringLiteral("keyBack")))
            back->setEnabled(!loading);
    });
    connect(m_bloc, &CartPaymentBloc::busyNoteChanged, m_loading, &CartPaymentLoadingIndicator::setNote);
    m_resultSubscription =
        m_bloc->salesModelAPIStream().subscribe(this, [this](const std::optional<SalesModelAPI> &bundle) {
            // An empty optional means there is no finished checkout to show, so resetting the
            // stream opens no dialog.
            if (bundle)
                ShowPrintDialog::showPrintDialog(m_context->session, m_context->cartBloc, m_bloc, m_cartType, this,
                                                 *bundle, m_context->router);
        });
    m_reserveSubscription = m_bloc->reserveCartStream().subscribe(this, [this](const std::optional<CartModel> &cart) {
        if (cart)
            ShowReserveDialog::showReserveDialog(m_context->session, m_context->cartBloc, *cart, m_bloc, m_cartType,
                                                 this);
    });
    fitLayout();
}

CartPaymentScreen::~CartPaymentScreen()
{
    // The handlers capture `this` and touch the pages and the dialogs, so they are detached before
    // anything is torn down. The bloc is a child object and outlives this body; its own destructor
    // calls dispose() a second time, so closing has to stand being repeated.
    m_loadingSubscription.cancel();
    m_resultSubscription.cancel();
    m_reserveSubscription.cancel();
    m_bloc->dispose();
}

bool CartPaymentScreen::isShowingBusyPanel() const
{
    return m_body->currentWidget() == m_loading;
}

void CartPaymentScreen::leave()
{
    // Reads the plain flag and not the visible page, so the answer is right even before the
    // loading handler has swapped the pages.
    if (m_bloc->isLoading())
        return;
    // When the navigator reports that it did not close the screen, close() is used only if the
    // screen is a window of its own; embedded in another widget, it stays.
    if (!Navigator::closeScreen(this) && isWindow())
        close();
}

void CartPaymentScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    fitLayout();
}

// Runs at the end of the constructor, when the panels it touches exist, and again after each
// resize. The keypad and the entry row get the same height, so a change to one measure keeps them
// matched.
void CartPaymentScreen::fitLayout()
{
    m_content->fitWidth();
    const int keyHeight = paymentKeyHeight(this);
    m_keypad->setKeyHeight(keyHeight);
    m_entries->setRowHeight(keyHeight);
}

} // namespace pos
