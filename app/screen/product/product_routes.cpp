/*
 * Hands the app its product pages: three factories go to providePage, and one route builds the
 * product list straight from the session. The factories keep only the address of the ScreenContext
 * and use it when a page is built, as the route does, so the context must outlive them all.
 */
#include "screen/product/product_routes.h"

#include "provider/authentication.h"
#include "route/app_router.h"
#include "route/route_paths.h"
#include "route/shell_loading_page.h"
#include "screen/product/add_product_screen.h"
#include "screen/product/list_product_screen.h"
#include "screen/product/product_dashboard_screen.h"

#include <QPointer>

namespace pos {

void addProductRoutes(AppRouter &router, const ScreenContext &context)
{
    providePage(context, pages::productListScreen, productListScreenFactory(context));
    providePage(context, pages::productDashboardScreen, productDashboardScreenFactory(context));
    providePage(context, pages::addProductScreen, addProductScreenFactory(context));
    const ScreenContext *shared = &context;
    // A QPointer turns null when the provider is destroyed, so the first test in the route covers
    // both a session absent from the start and one that has gone since.
    QPointer<AuthenticationProvider> session(context.session);
    router.setRoute(paths::inventoryProducts, [shared, session](const RouteMatch &) -> QWidget * {
        // The shell's rule for its pages: "Loading ..." while the session's store or terminal is missing.
        if (!session || !session->store() || !session->terminal())
            return buildShellLoadingPage();
        return new ListProductScreen(*session->store(), session->terminal(), session->staff(), *shared);
    });
}

StorePageFactory productListScreenFactory(const ScreenContext &context)
{
    const ScreenContext *shared = &context;
    return [shared](const StoreModel &store, QWidget *parent) -> QWidget * {
        // The two empty values stand where the route passes the session's terminal and staff, so
        // this list is tied to neither.
        return new ListProductScreen(store, std::nullopt, std::nullopt, *shared, parent);
    };
}

ProductPageFactory productDashboardScreenFactory(const ScreenContext &context)
{
    const ScreenContext *shared = &context;
    return [shared](const ProductModel &product, const StoreModel &store) -> QWidget * {
        return new ProductDashboardScreen(product, store, false, *shared);
    };
}

AddProductScreenFactory addProductScreenFactory(const ScreenContext &context)
{
    const ScreenContext *shared = &context;
    return [shared](const StoreModel &store, const QString &barcode, const ProductModel *product) -> QWidget * {
        // An empty barcode and a null product both become nullopt. The product is copied, so the
        // caller's pointer need only be valid during this call.
        return new AddProductScreen(store, barcode.isEmpty() ? std::nullopt : std::optional<QString>(barcode),
                                    product ? std::optional<ProductModel>(*product) : std::nullopt, *shared);
    };
}

} // namespace pos
