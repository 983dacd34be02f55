// The two sales routes against a session bound on the document database emulator: the busy page until the session
// holds store, terminal and staff member, then the sales screen of the route's flow.

#include "screen/sales/sales_routes.h"

#include "bloc/cart_bloc.h"
#include "route/app_router.h"
#include "route/loading_widget.h"
#include "route/route_paths.h"
#include "route/screen_context.h"
#include "screen/sales/sales_home_screen.h"
#include "support/run_task.h"
#include "support/session_fixture.h"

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
    for (const QString &path : {paths::customerCreateSale, paths::customerGuest})
        EXPECT_NE(dynamic_cast<LoadingWidget *>(screenAt(path).get()), nullptr) << "no session";

    writeBoundTerminal();
    context.session = &startBoundSession();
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
