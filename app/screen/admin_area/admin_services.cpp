/*
 * Gathers the parts of the root's context into one value that screens can copy, with shared
 * helpers for the signed-in user. The sign-in, database, listeners and page registry taken from
 * the context are borrowed, so its owner must keep them alive longer than the copies.
 */
#include "screen/admin_area/admin_services.h"

#include "config/administration_settings.h"
#include "platform/cloud_auth.h"
#include "platform/document_database.h"
#include "platform/document_listener.h"

#include <QPointer>

namespace pos {

namespace {

// A pointer the context's owner keeps alive, in the shared form the screens hold.
template<typename T>
std::shared_ptr<T> unowned(T *object)
{
    // Sharing ownership with an empty pointer means that no copy ever deletes the object; a null
    // object gives a pointer that tests false.
    return std::shared_ptr<T>(std::shared_ptr<T>(), object);
}

} // namespace

AdminServices AdminServices::fromContext(const ScreenContext &context)
{
    AdminServices services;
    services.auth = context.cloudAuth;
    services.database = unowned(context.database);
    services.listener = unowned(context.listener);
    services.queryListener = unowned(context.queryListener);
    if (context.upload)
        services.upload = *context.upload;
    if (context.pickImage)
        services.pickImage = *context.pickImage;
    services.pages = context.pages;
    services.storeAccessAllowList = config::storeAccessAllowList();
    return services;
}

QString AdminServices::currentUserId() const
{
    if (!auth)
        return {};
    const auto user = auth->currentUser();
    return user ? user->uid : QString();
}

std::unique_ptr<DocumentSubscription>
AdminServices::followCurrentUser(QObject *owner, std::function<void(const DocumentSnapshot &)> onSnapshot) const
{
    const QString uid = currentUserId();
    if (!listener || uid.isEmpty())
        return {};
    return listener->listen(
        QStringLiteral("User/") + uid,
        [owner = QPointer<QObject>(owner), onSnapshot = std::move(onSnapshot)](const DocumentSnapshot &snapshot) {
            if (owner)
                onSnapshot(snapshot);
        });
}

void AdminServices::signOutInBackground(std::function<void(const std::exception &)> onError) const
{
    if (!auth)
        return;
    // Both values are parameters, not captures: parameters live in the coroutine's frame, while
    // captures would vanish with the temporary lambda at the end of this statement, before the
    // sign-out has finished.
    [](CloudAuth *cloud, std::function<void(const std::exception &)> report) -> QCoro::Task<void> {
        try {
            co_await cloud->signOut();
        } catch (const std::exception &error) {
            if (report)
                report(error);
        }
    }(auth, std::move(onError));
}

} // namespace pos
