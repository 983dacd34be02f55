#include "widget/returns/return_button.h"

#include "bloc/cart_bloc.h"
#include "bloc/cart_bloc_checkout.h"
#include "custom_alert_dialog/custom_alert_dialog.h"
#include "model/json.h"
#include "platform/platform_helpers.h"
#include "provider/authentication.h"
#include "route/app_router.h"
#include "route/loading_widget.h"
#include "route/route_paths.h"
#include "util/api/invoice_api.h"
#include "util/clock.h"
#include "util/toast.h"
#include "widget/payment/payment_icons.h"
#include "widget/returns/return_dispatch.h"

#include <QDebug>
#include <QDialog>
#include <QHBoxLayout>
#include <QLoggingCategory>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <QCoroTimer>

namespace pos {

Q_LOGGING_CATEGORY(lcReturnButton, "pos.return.button")

namespace {

const QColor kDarkRed(0xB7, 0x1C, 0x1C);
const QColor kRed(0xF4, 0x43, 0x36);
const QColor kGreen(0x4C, 0xAF, 0x50);

qint64 nowOf(const ScreenContext &context)
{
    return context.nowMs ? context.nowMs() : Clock::nowMs();
}

// Loads the flow's cart with the document and its party, then opens the flow's screen. The cart always comes first.
QCoro::Task<void> startFlow(ReturnFlow flow, SalesModelAPI bundle, CartBloc *cartBloc, QPointer<AppRouter> router)
{
    switch (flow) {
    case ReturnFlow::supplierPurchaseReturn:
        cartBloc->changePurchaseListForPurchaseReturnCart(bundle);
        cartBloc->changeSupplierForCart(CartType::purchase_return, *bundle.supplier);
        if (router)
            router->go(paths::supplierPurchaseReturn);
        break;
    case ReturnFlow::customerSalesReturn: {
        const std::weak_ptr<const void> alive = cartBlocLifetime(cartBloc);
        const CustomerModel customer = *bundle.customer;
        co_await cartBloc->changeSalesListForCustomerSalesReturnCart(bundle);
        if (alive.expired())
            co_return;
        cartBloc->changeCustomerForCart(CartType::sales_return, customer);
        // Over the list, so that going back shows it again.
        if (router)
            router->openScreen(paths::customerSalesReturn);
        break;
    }
    case ReturnFlow::customerPurchaseReturn:
        cartBloc->changePurchaseListForCustomerPurchaseReturnCart(bundle);
        cartBloc->changeCustomerForCart(CartType::customer_purchase_return, *bundle.customer);
        if (router)
            router->go(paths::customerPurchaseReturn);
        break;
    case ReturnFlow::saleback:
        cartBloc->changeBuybackListForSalebackCart(bundle);
        cartBloc->changeCustomerForCart(CartType::saleback, *bundle.customer);
        if (router)
            router->go(paths::customerSaleback);
        break;
    case ReturnFlow::guestSalesReturn: {
        const std::weak_ptr<const void> alive = cartBlocLifetime(cartBloc);
        co_await cartBloc->changeSalesListForGuestSalesReturnCart(bundle);
        if (alive.expired())
            co_return;
        if (router)
            router->go(paths::customerGuestReturn);
        break;
    }
    case ReturnFlow::expiredPledge:
    case ReturnFlow::none:
        break;
    }
}

// The dispatch itself, on copies: the control may go while it runs (a navigation takes its list away).
QCoro::Task<void> dispatch(QPointer<ReturnButton> self, InvoiceModel invoice, bool selectPartyFirst,
                           ScreenContext context)
{
    QPointer<AuthenticationProvider> session(context.session);
    QPointer<AppRouter> router(context.router);
    const std::weak_ptr<const void> cartBlocAlive = cartBlocLifetime(context.cartBloc);
    bool navigatedAway = false;
    try {
        if (!session || !context.cartBloc || !router)
            throw std::runtime_error("The terminal session is not ready");
        if (!session->store())
            throw std::runtime_error("No store in the terminal session");
        const QString storeId = session->store()->id;

        if (selectPartyFirst)
            co_await session->clearUsers();

        const ApiResponse response = co_await api::getInvoiceByNumber(invoice.number, storeId);
        if (!response.isSuccess()) {
            toast(response.message);
        } else {
            const SalesModelAPI bundle = SalesModelAPI::fromJson(response.data.get());
            const ReturnRoute route = chooseReturnFlow(bundle, nowOf(context));
            bool proceed = true;
            if (selectPartyFirst) {
                // Only the chosen flow's party becomes current: a document naming both opens its purchase return.
                if (session && route.flow == ReturnFlow::supplierPurchaseReturn) {
                    co_await session->setupSupplier(*bundle.supplier);
                    if (router)
                        router->go(paths::supplierDashboard);
                    navigatedAway = true;
                } else if (session && isCustomerFlow(route.flow)) {
                    co_await session->setupCustomer(*bundle.customer);
                    if (router)
                        router->go(paths::customerDashboard);
                    navigatedAway = true;
                }
            } else {
                const QString location = router ? router->location() : QString();
                if (!location.startsWith(paths::terminalCustomer) && !location.startsWith(paths::terminalSupplier)) {
                    toast(QStringLiteral(
                        "Please select the customer / supplier from terminal before processing return !"));
                    proceed = false;
                } else if (const std::optional<QString> refusal = partyMismatchRefusal(
                               route.flow, bundle,
                               session && session->customer() ? std::optional<QString>(session->customer()->id)
                                                              : std::nullopt,
                               session && session->supplier() ? std::optional<QString>(session->supplier()->id)
                                                              : std::nullopt)) {
                    toast(*refusal);
                    proceed = false;
                }
            }
            if (proceed && selectPartyFirst) {
                co_await QCoro::sleepFor(ReturnButton::kPartyPause);
                if (router && bundle.invoice.type.value_or(QString()) == QLatin1String("BuyBackPurchase")) {
                    router->go(paths::customerBuybackList);
                    navigatedAway = true;
                }
            }
            if (proceed && !cartBlocAlive.expired()) {
                if (route.flow == ReturnFlow::expiredPledge) {
                    QWidget *over = self ? static_cast<QWidget *>(self) : (router ? router->view() : nullptr);
                    if (self)
                        self->setBusy(false);
                    ReturnButton::showExpiredPledgeDialog(bundle, route.pledgeExpiry, context, over);
                    co_return;
                }
                if (route.flow != ReturnFlow::none) {
                    co_await startFlow(route.flow, bundle, context.cartBloc, router);
                    navigatedAway = true;
                }
            }
        }
    } catch (const std::exception &error) {
        toast(errorMessage(error));
        navigatedAway = false;
    }
    // A navigation leaves the control busy behind it; every outcome that stays shows the button again.
    if (self && !navigatedAway)
        self->setBusy(false);
}

} // namespace

ReturnButton::ReturnButton(InvoiceModel invoice, bool selectPartyFirst, ScreenContext context, QWidget *parent)
    : QWidget(parent)
    , m_invoice(std::move(invoice))
    , m_selectPartyFirst(selectPartyFirst)
    , m_context(context)
{
    setObjectName(QStringLiteral("returnButton"));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_button = new QPushButton(cancelledCircleIcon(Qt::white), QStringLiteral("Return"), this);
    m_button->setObjectName(QStringLiteral("returnButtonPress"));
    m_button->setCursor(Qt::PointingHandCursor);
    m_button->setStyleSheet(
        QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: 4px; padding: 6px "
                       "12px; font-weight: 600; }")
            .arg(kDarkRed.name()));
    layout->addWidget(m_button);
    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("returnButtonBusy"));
    m_progress->setRange(0, 0);
    m_progress->setTextVisible(false);
    m_progress->setFixedHeight(4);
    m_progress->hide();
    layout->addWidget(m_progress, 0, Qt::AlignVCenter);
    connect(m_button, &QPushButton::clicked, this, [this] { press(); });
}

QCoro::Task<void> ReturnButton::press()
{
    if (m_busy)
        return []() -> QCoro::Task<void> { co_return; }();
    setBusy(true);
    return dispatch(QPointer<ReturnButton>(this), m_invoice, m_selectPartyFirst, m_context);
}

void ReturnButton::setBusy(bool busy)
{
    m_busy = busy;
    m_button->setVisible(!busy);
    m_progress->setVisible(busy);
}

CustomAlertDialog *ReturnButton::showExpiredPledgeDialog(SalesModelAPI bundle, qint64 expiry, ScreenContext context,
                                                         QWidget *parent)
{
    auto holder = std::make_shared<QPointer<CustomAlertDialog>>();
    const auto close = [holder] {
        if (*holder)
            (*holder)->closeWithoutValue();
    };
    QPointer<AppRouter> router(context.router);
    QWidget *window = parent ? parent->window() : nullptr;
    CustomAlertDialogButtons buttons{
        std::make_shared<CancelAlertDialogButton>(close),
        std::make_shared<AlertDialogCustomButton>(
            QStringLiteral("Cancel Buyback"),
            [close, window = QPointer<QWidget>(window)] {
                close();
                // The pledge's cancel dialog comes with the buyback screens; the busy page stands in for it.
                auto *standIn = new QDialog(window);
                standIn->setObjectName(QStringLiteral("buyBackPurchaseCancelAlertDialog"));
                standIn->setAttribute(Qt::WA_DeleteOnClose);
                standIn->setModal(true);
                auto *column = new QVBoxLayout(standIn);
                column->addWidget(new LoadingWidget(standIn));
                standIn->resize(480, 320);
                standIn->show();
            },
            cancelledCircleIcon(Qt::white), kRed),
        std::make_shared<AlertDialogCustomButton>(
            QStringLiteral("Proceed Saleback"),
            [close, bundle, context, router] {
                close();
                if (cartBlocLifetime(context.cartBloc).expired())
                    return;
                context.cartBloc->changeBuybackListForSalebackCart(bundle);
                if (bundle.customer)
                    context.cartBloc->changeCustomerForCart(CartType::saleback, *bundle.customer);
                if (router)
                    router->go(paths::customerSaleback);
            },
            forwardArrowIcon(Qt::white), kGreen),
    };
    auto *dialog = new CustomAlertDialog(buttons, QStringLiteral("Buyback expired"), buybackExpiredMessage(expiry),
                                         nullptr, kRed, paymentIcon(PaymentIcon::unknown, kRed), {}, false, window);
    dialog->setObjectName(QStringLiteral("buybackExpiredDialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setModal(true);
    *holder = dialog;
    dialog->show();
    return dialog;
}

} // namespace pos
