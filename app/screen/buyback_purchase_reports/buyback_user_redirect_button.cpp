/*
 * A press moves the terminal to its customer screen, clears the session's users, waits for
 * kSettle, then sets the row's customer on the session and on six carts. Navigation may destroy
 * the button, so the coroutine works from locals once it has left the report.
 */
#include "screen/buyback_purchase_reports/buyback_user_redirect_button.h"

#include "bloc/cart_bloc.h"
#include "bloc/cart_bloc_checkout.h"
#include "provider/authentication.h"
#include "route/app_router.h"
#include "route/route_paths.h"
#include "util/toast.h"

#include <QPointer>

#include <QCoroTimer>

#include <utility>

namespace pos {

BuybackReportUserReDirectButton::BuybackReportUserReDirectButton(SaleModel line, const ScreenContext &context,
                                                                 QWidget *parent)
    : QPushButton(QStringLiteral("Update"), parent)
    , m_line(std::move(line))
    , m_context(&context)
{
    setObjectName(QStringLiteral("buybackReportUserReDirectButton"));
    setStyleSheet(QStringLiteral("QPushButton { background: #eeeeee; color: black; font-weight: bold; border: none; "
                                 "border-radius: 4px; padding: 6px 12px; }"));
    // The returned task is dropped, which does not cancel it: the coroutine runs on by itself.
    connect(this, &QPushButton::clicked, this, [this] { press(); });
}

QCoro::Task<void> BuybackReportUserReDirectButton::press()
{
    // The work goes on after the customer screen has replaced the report (and this button).
    const std::optional<CustomerModel> customer =
        m_line.invoiceData ? std::as_const(m_line).invoiceData->customerData : std::optional<CustomerModel>();
    if (!customer) {
        toast(QStringLiteral("This buyback has no customer to select"));
        co_return;
    }
    // Everything needed later is copied out before go(); reading a member after it could touch a
    // deleted button.
    QPointer<AuthenticationProvider> session(m_context->session);
    QPointer<AppRouter> router(m_context->router);
    CartBloc *cartBloc = m_context->cartBloc;
    const std::weak_ptr<const void> cartBlocAlive = cartBlocLifetime(cartBloc);
    if (router)
        router->go(paths::terminalCustomer);
    if (!session)
        co_return;
    co_await session->clearUsers();
    co_await QCoro::sleepFor(kSettle);
    // The session may have gone during either wait; the QPointer is then null.
    if (!session)
        co_return;
    co_await session->setupCustomer(*customer);
    // A raw pointer cannot show that the cart bloc was destroyed, so its lifetime token is asked
    // after the last wait.
    if (cartBlocAlive.expired() || !cartBloc)
        co_return;
    for (CartType cartType : {CartType::customer_purchase, CartType::customer_purchase_return, CartType::buyback,
                              CartType::sales, CartType::sales_return, CartType::saleback})
        cartBloc->changeCustomerForCart(cartType, *customer);
}

} // namespace pos
