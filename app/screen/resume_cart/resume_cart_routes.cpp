#include "screen/resume_cart/resume_cart_routes.h"

#include "provider/authentication.h"
#include "route/app_router.h"
#include "route/loading_widget.h"
#include "route/route_paths.h"
#include "route/screen_context.h"
#include "screen/resume_cart/pause_cart_listing_screen.h"

#include <QPointer>

namespace pos {

void addResumeCartRoutes(AppRouter &router, const ScreenContext &context)
{
    const ResumeCartServices services = ResumeCartServices::fromContext(context);
    // The redirect keeps these paths for a valid terminal, whose store the session holds; until it does, the busy
    // page.
    for (const bool isCustomer : {true, false}) {
        router.setRoute(isCustomer ? paths::customerCartResume : paths::supplierCartResume,
                        [services, isCustomer](const RouteMatch &) -> QWidget * {
                            if (!services.session || !services.session->store())
                                return new LoadingWidget;
                            return new PauseCartListingScreen(isCustomer, *services.session->store(), services);
                        });
    }
}

} // namespace pos
