/*
 * Adds a session, carts and a router to the administration home's context, and records how a form
 * closed. A test calls startTerminal or startAdministration first; both set the session and then
 * let startCarts make the cart engine and a router without redirects. routeTerminalTo may then
 * replace that router with one that follows the redirect rules.
 */
#include "screen/admin_home/party_form_fixture.h"

#include "model/json.h"
#include "model/model_fixture.h"
#include "provider/authentication.h"
#include "route/navigator.h"
#include "route/redirect_route.h"
#include "support/run_task.h"

namespace pos::test {

void PartyFormTest::TearDown()
{
    // The base destroys the window later, so the context must not keep pointers to the router and
    // carts that are destroyed here.
    context.router = nullptr;
    context.cartBloc = nullptr;
    context.session = nullptr;
    router.reset();
    cartBloc.reset();
    AdminHomeTest::TearDown();
}

QCoro::Task<void> PartyFormTest::record(QWidget *page)
{
    // The coroutine stays suspended while the page is open. The value is stored before the flag,
    // so once closed() is true, closedWith() is already set.
    m_closedWith = co_await Navigator::openScreen(home, page);
    m_closed = true;
}

Json PartyFormTest::customerJson(const Json &changes)
{
    Json customer = loadModelJson("customer.json");
    if (changes.is_object())
        customer.update(changes);
    return customer;
}

Json PartyFormTest::supplierJson(const Json &changes)
{
    Json supplier = loadModelJson("supplier.json");
    if (changes.is_object())
        supplier.update(changes);
    return supplier;
}

void PartyFormTest::startTerminal()
{
    writeBoundTerminal();
    context.session = &startBoundSession();
    startCarts();
}

void PartyFormTest::startAdministration()
{
    session = std::make_unique<AuthenticationProvider>(sessionServices());
    // The session loads asynchronously, and whether it has a terminal can only be judged once
    // loading has ended.
    ASSERT_TRUE(waitUntil([&] { return !session->loading(); }));
    ASSERT_FALSE(session->terminal().has_value());
    context.session = session.get();
    startCarts();
}

void PartyFormTest::routeTerminalTo(const QString &location, const std::function<void(AppRouter &)> &addRoutes,
                                    int width)
{
    ASSERT_NE(context.session, nullptr);
    AuthenticationProvider *terminal = context.session;
    // The assignment destroys the router startCarts made, so context.router has to be set again
    // below.
    router = std::make_unique<AppRouter>(AppRouter::defaultRoutes(), AppRouter::redirectRules([terminal, width] {
                                             return redirectInputOf(*terminal, width, false);
                                         }));
    router->setRefreshSource(terminal, &AuthenticationProvider::changed);
    context.router = router.get();
    // Added before go, so that location may be one of these routes.
    if (addRoutes)
        addRoutes(*router);
    router->view()->resize(width, 900);
    router->view()->show();
    router->go(location);
}

void PartyFormTest::startCarts()
{
    cartBloc = std::make_unique<CartBloc>();
    router = std::make_unique<AppRouter>(AppRouter::defaultRoutes(),
                                         [](const QString &) { return std::optional<QString>(); });
    // The carts are fully initialised before the context offers them to a page.
    runTask(cartBloc->initAllCarts(QStringLiteral("st1"), QStringLiteral("s1"), QStringLiteral("t1")));
    context.cartBloc = cartBloc.get();
    context.router = router.get();
}

} // namespace pos::test
