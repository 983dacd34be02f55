#include "screen/insights/insights_routes.h"

#include "screen/insights/insights_screen.h"

namespace pos {

void addInsightsRoutes(AppRouter &, const ScreenContext &) {}

StorePageFactory insightsScreenFactory(const ScreenContext &context)
{
    const ScreenContext *shared = &context;
    return [shared](const StoreModel &store, QWidget *parent) -> QWidget * {
        return new InsightsScreen(store, *shared, parent);
    };
}

} // namespace pos
