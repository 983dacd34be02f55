/*
 * Ties the repair-job paths to functions that build a screen for the router. Each function takes
 * the store, staff and terminal from the current session, and two of them also read a request from
 * the navigation's extra. The list route goes through the session guard, while the others check
 * the session themselves and return nullptr when something they need is missing.
 */
#include "screen/services/services_routes.h"

#include "provider/authentication.h"
#include "route/app_router.h"
#include "route/route_paths.h"
#include "route/screen_context.h"
#include "screen/services/create_job/add_job_screen.h"
#include "screen/services/manage_job_service_screen.h"
#include "screen/services/services_data_grid.h"
#include "screen/services/services_home_screen.h"
#include "widget/job/job_screen_values.h"
#include "widget/session/session_guard.h"

#include <QPointer>

namespace pos {

void addServicesRoutes(AppRouter &router, const ScreenContext &context)
{
    // The handlers are kept by the router after this call returns, so they copy a plain pointer;
    // the context must outlive them.
    const ScreenContext *shared = &context;
    router.setRoute(paths::terminalRepairReports, [shared](const RouteMatch &) -> QWidget * {
        QPointer<AuthenticationProvider> session(shared->session);
        return whenSessionHolds(
            shared->session, sessionNeeds::storeAndTerminal | sessionNeeds::staff, [shared, session]() -> QWidget * {
                // The QPointer turns null once the session object is destroyed, so the
                // dereferences below are not reached without it.
                if (!session)
                    return nullptr;
                return new ServicesHomeScreen(*session->store(), *session->staff(), *session->terminal(), *shared);
            });
    });
    router.setRoute(paths::repairJobsGrid, [shared](const RouteMatch &match) -> QWidget * {
        const AuthenticationProvider *session = shared->session;
        if (!session || !session->store() || !session->staff() || !session->terminal())
            return nullptr;
        // Without a matching extra the grid still opens, on a default-constructed request.
        const ServicesGridRequest request = match.extra.canConvert<ServicesGridRequest>()
                                                ? match.extra.value<ServicesGridRequest>()
                                                : ServicesGridRequest();
        return new ServicesDataGrid(*session->store(), *session->staff(), *session->terminal(), request, *shared);
    });
    router.setRoute(paths::customerServicesCreateJob, [shared](const RouteMatch &) -> QWidget * {
        const AuthenticationProvider *session = shared->session;
        // The customer is required as well, because it is dereferenced for the new screen.
        if (!session || !session->store() || !session->staff() || !session->terminal() || !session->customer())
            return nullptr;
        return new AddJobScreen(*session->store(), *session->staff(), *session->terminal(), *session->customer(),
                                *shared);
    });
    router.setRoute(paths::repairJobManage, [shared](const RouteMatch &match) -> QWidget * {
        const AuthenticationProvider *session = shared->session;
        // Unlike the grid there is no default here: the job comes from the extra, so without a
        // JobScreenRequest nothing is built.
        if (!match.extra.canConvert<JobScreenRequest>() || !session || !session->store() || !session->staff() ||
            !session->terminal())
            return nullptr;
        const JobScreenRequest request = match.extra.value<JobScreenRequest>();
        return new ManageJobServiceScreen(request.job, *session->store(), *session->staff(), *session->terminal(),
                                          request.allowCheckout, *shared);
    });
}

} // namespace pos
