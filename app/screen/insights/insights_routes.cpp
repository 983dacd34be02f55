/*
 * Offers the insights screen to the rest of the program as a page built on demand, leaving the
 * router untouched.
 */
#include "screen/insights/insights_routes.h"

#include "screen/insights/insights_screen.h"

namespace pos {

StorePageFactory insightsScreenFactory(const ScreenContext &context)
{
    // Held by address, so the context must outlive the factory.
    const ScreenContext *shared = &context;
    return [shared](const StoreModel &store, QWidget *parent) -> QWidget * {
        return new InsightsScreen(store, *shared, parent);
    };
}

void addInsightsRoutes(AppRouter &, const ScreenContext &context)
{
    providePage(context, pages::insightsScreen, insightsScreenFactory(context));
}

} // namespace pos
