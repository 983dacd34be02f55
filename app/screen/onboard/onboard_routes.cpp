/*
 * Registers a factory for the store set-up wizard under its page key; every call of the factory
 * makes a new wizard without a parent widget.
 */
#include "screen/onboard/onboard_routes.h"

#include "screen/onboard/onboard_home_screen.h"

namespace pos {

OnboardScreenFactory onboardScreenFactory(const ScreenContext &context)
{
    return [context = &context]() -> QWidget * {
        return new OnboardHomeScreen(*context, OnboardHomeScreen::setupServices(*context));
    };
}

void addOnboardRoutes(AppRouter &, const ScreenContext &context)
{
    providePage(context, pages::onboardScreen, onboardScreenFactory(context));
}

} // namespace pos
