/*
 * Builds the page that lists an administrator's businesses and hands its factory to the context's
 * page registry.
 */
#include "screen/business/business_routes.h"

#include "screen/business/business_services.h"
#include "screen/business/list_business_screen.h"

namespace pos {

BusinessListFactory businessListScreenFactory(const ScreenContext &context)
{
    // The lambda keeps the context's address, not a copy, and reads the services from it again for
    // each page built.
    return [context = &context](std::function<void(StoreModel)> onStoreSelected,
                                std::function<void()> afterStoreSelected, QWidget *parent) -> QWidget * {
        return new ListBusinessScreen(std::move(onStoreSelected), std::move(afterStoreSelected),
                                      BusinessServices::fromContext(*context), parent);
    };
}

void addBusinessRoutes(AppRouter &, const ScreenContext &context)
{
    providePage(context, pages::businessListScreen, businessListScreenFactory(context));
}

} // namespace pos
