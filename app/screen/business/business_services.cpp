/*
 * Bundles the screen context with the build's allow-list and looks up the signed-in user through
 * the context's cloud auth.
 */
#include "screen/business/business_services.h"

#include "config/administration_settings.h"
#include "platform/cloud_auth.h"

namespace pos {

BusinessServices BusinessServices::fromContext(const ScreenContext &context)
{
    return BusinessServices{&context, config::storeAccessAllowList()};
}

QString BusinessServices::currentUserId() const
{
    // A context without cloud auth counts as nobody signed in.
    if (!context->cloudAuth)
        return {};
    const auto user = context->cloudAuth->currentUser();
    return user ? user->uid : QString();
}

} // namespace pos
