/*
 * Connects the kiosk and the assistant button to the app by registering functions that build them
 * on demand; these keep only the context's address, so the context must outlive the router's use
 * of them.
 */
#include "screen/self_checkout/self_checkout_routes.h"

#include "route/app_router.h"
#include "route/route_paths.h"
#include "screen/self_checkout/ai_assistant/ai_chat_dialog.h"
#include "screen/self_checkout/self_checkout_screen.h"
#include "widget/session/session_guard.h"

namespace pos {

void addSelfCheckoutRoutes(AppRouter &router, const ScreenContext &context)
{
    providePage(context, pages::assistantButton, assistantButtonFactory(context));
    const ScreenContext *shared = &context;
    // The kiosk lies outside the shell: no menu, no inactivity count, no till actions.
    router.setRoute(paths::kioskSelfCheckout, [shared](const RouteMatch &) -> QWidget * {
        // The guard gets a function and not a finished screen, so no kiosk need be built before
        // the session has what it needs.
        return whenSessionHolds(shared->session, sessionNeeds::storeAndTerminal | sessionNeeds::staff,
                                [shared]() -> QWidget * { return new SelfCheckoutScreen(*shared); });
    });
}

std::function<QWidget *(QWidget *parent)> assistantButtonFactory(const ScreenContext &context)
{
    const ScreenContext *shared = &context;
    return [shared](QWidget *parent) -> QWidget * { return new AiAssistantButton(*shared, parent); };
}

} // namespace pos
