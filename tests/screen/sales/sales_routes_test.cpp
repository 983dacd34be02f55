// The two sales routes against a session bound on the document database emulator: the busy page until the session
// holds store, terminal and staff member, which then becomes the sales screen of the route's flow.

#include "screen/sales/sales_routes.h"

#include "bloc/cart_bloc.h"
#include "route/app_router.h"
#include "route/loading_widget.h"
#include "route/route_paths.h"
#include "route/screen_context.h"
#include "screen/sales/sales_home_screen.h"
#include "support/run_task.h"
#include "support/session_fixture.h"
#include "widget/session/session_guard.h"

#include <QApplication>

#include <algorithm>
#include <memory>

using namespace pos;
using namespace pos::test;

namespace {

class SalesRoutesTest : public SessionFixture
{
protected:
    std::unique_ptr<QWidget> screenAt(const QString &path)
    {
        AppRouter router({}, [](const QString &) { return std::optional<QString>(); });
        addSalesRoutes(router, context);
        return std::unique_ptr<QWidget>(router.makeScreen(path));
    }

    ScreenContext context;
};

TEST_F(SalesRoutesTest, TheRoutesWaitForTheSessionThenOpenTheirFlow)
{
    apiServer.on("GET", "/products/offer/available/s1", ScriptedReply::json(200, R"({"result":[]})"));
    CartBloc cartBloc;
    runTask(cartBloc.initAllCarts(QStringLiteral("st1"), QStringLiteral("s1"), QStringLiteral("t1")));
    context.cartBloc = &cartBloc;
    for (const QString &path : {paths::customerCreateSale, paths::customerGuest}) {
        const auto page = screenAt(path);
        const auto *waiting = dynamic_cast<const SessionWaitPage *>(page.get());
        ASSERT_NE(waiting, nullptr) << "no session";
        const QList<QWidget *> children = waiting->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly);
        EXPECT_TRUE(std::any_of(children.cbegin(), children.cend(),
                                [](const QWidget *child) { return dynamic_cast<const LoadingWidget *>(child); }));
        EXPECT_EQ(waiting->screen(), nullptr);
    }

    // Opened while the session is still loading: the busy page, then the screen in its place.
    writeBoundTerminal();
    session = std::make_unique<AuthenticationProvider>(sessionServices());
    context.session = session.get();
    const auto early = screenAt(paths::customerCreateSale);
    auto *waiting = dynamic_cast<SessionWaitPage *>(early.get());
    ASSERT_NE(waiting, nullptr) << "made before the session had loaded";
    EXPECT_EQ(waiting->screen(), nullptr);
    expectBound(*session, true);
    ASSERT_TRUE(waitUntil([&] { return waiting->screen() != nullptr; }));
    const auto *became = dynamic_cast<const SalesHomeScreen *>(waiting->screen());
    ASSERT_NE(became, nullptr);
    EXPECT_EQ(became->cartType(), CartType::sales);
    for (const QWidget *child : waiting->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
        if (dynamic_cast<const LoadingWidget *>(child)) {
            EXPECT_FALSE(child->isVisibleTo(waiting)) << "the busy page has gone";
        }
    }

    const auto sale = screenAt(paths::customerCreateSale);
    const auto *salesScreen = dynamic_cast<const SalesHomeScreen *>(sale.get());
    ASSERT_NE(salesScreen, nullptr);
    EXPECT_EQ(salesScreen->cartType(), CartType::sales);
    const auto guest = screenAt(paths::customerGuest);
    const auto *guestScreen = dynamic_cast<const SalesHomeScreen *>(guest.get());
    ASSERT_NE(guestScreen, nullptr);
    EXPECT_EQ(guestScreen->cartType(), CartType::guest_sales);
    // Offer fetches still on their way end while the cart owner lives.
    waitUntil([] { return false; }, std::chrono::milliseconds(50));
}

} // namespace
