#include "screen/admin_area/admin_services.h"

#include "platform/cloud_auth.h"
#include "platform/document_database.h"
#include "platform/document_listener.h"

namespace pos {

namespace {

// A pointer the context's owner keeps alive, in the shared form the screens hold.
template<typename T>
std::shared_ptr<T> unowned(T *object)
{
    return std::shared_ptr<T>(std::shared_ptr<T>(), object);
}

} // namespace

AdminServices AdminServices::fromContext(const ScreenContext &context)
{
    AdminServices services;
    services.auth = context.cloudAuth;
    services.database = unowned(context.database);
    services.listener = unowned(context.listener);
    if (context.upload)
        services.upload = *context.upload;
    if (context.pickImage)
        services.pickImage = *context.pickImage;
    if (context.terminalScreen)
        services.terminalScreen = *context.terminalScreen;
    if (const auto *polling = dynamic_cast<const PollingDocumentListener *>(context.listener))
        services.storeListInterval = polling->interval();
    return services;
}

QString AdminServices::currentUserId() const
{
    if (!auth)
        return {};
    const auto user = auth->currentUser();
    return user ? user->uid : QString();
}

} // namespace pos
