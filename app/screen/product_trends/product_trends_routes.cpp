/*
 * Provides the product trends screen as a page built on demand for a given store; the factory
 * keeps the address of the context, which has to outlive it.
 */
#include "screen/product_trends/product_trends_routes.h"

#include "screen/product_trends/product_trends_screen.h"

namespace pos {

StorePageFactory productTrendsScreenFactory(const ScreenContext &context)
{
    const ScreenContext *shared = &context;
    return [shared](const StoreModel &store, QWidget *parent) -> QWidget * {
        return new ProductTrendsHomeScreen(store, *shared, parent);
    };
}

void addProductTrendsRoutes(AppRouter &, const ScreenContext &context)
{
    providePage(context, pages::productTrendsScreen, productTrendsScreenFactory(context));
}

} // namespace pos
