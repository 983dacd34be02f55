#include "screen/product_batch/product_batch_routes.h"

#include "provider/authentication.h"
#include "route/app_router.h"
#include "route/route_paths.h"
#include "route/shell_loading_page.h"
#include "screen/product_batch/product_batches_listing_screen.h"

#include <QPointer>

namespace pos {

void addProductBatchRoutes(AppRouter &router, const ScreenContext &context)
{
    const ScreenContext copy = context;
    QPointer<AuthenticationProvider> session(context.session);
    router.setRoute(paths::inventoryProductBatches, [copy, session](const RouteMatch &) -> QWidget * {
        if (!session || !session->store() || !session->terminal())
            return buildShellLoadingPage();
        return new ProductBatchesListingScreen(*session->store(), *session->terminal(), session->staff(), copy);
    });
}

} // namespace pos
