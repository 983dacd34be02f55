/*
 * Wires up the services of the running application around the default sign-in instance. Database
 * and storage both get their ID token from one provider, which waits for the sign-in to be
 * restored before it answers and gives an empty string when nobody is signed in.
 */
#include "screen/admin_home/admin_services.h"

#include "platform/cloud_auth.h"
#include "platform/document_database.h"
#include "platform/document_listener.h"
#include "platform/platform_helpers.h"

#include <QPointer>

namespace pos {

namespace {

QCoro::Task<QString> idTokenOf(QPointer<CloudAuth> auth)
{
    if (!auth)
        co_return QString();
    co_await auth->waitUntilRestored();
    // Checked again because the sign-in object may have gone while the coroutine was suspended.
    if (!auth || !auth->currentUser())
        co_return QString();
    const QString token = co_await auth->idToken(false);
    co_return token;
}

} // namespace

AdminServices AdminServices::fromApplication(
    std::function<QCoro::Task<ApiImageUploadResult>(QByteArray bytes, QString fileName)> postUploadImage)
{
    AdminServices services;
    services.auth = &CloudAuth::defaultInstance();
    QPointer<CloudAuth> auth(services.auth);
    const IdTokenProvider idToken = [auth] { return idTokenOf(auth); };
    services.database = std::make_shared<RestDocumentDatabase>(DocumentDatabaseOptions::fromEnvironment(idToken));
    // Works on the database by reference, so the database has to live as long as the listener
    // does.
    services.listener = std::make_shared<PollingDocumentListener>(*services.database);
    services.storage = std::make_shared<RestStorageUploader>(StorageOptions::fromEnvironment(idToken));
    services.upload.storage = services.storage.get();
    // Captures the guarded sign-in pointer and not `services`, a local that is returned by value.
    services.upload.currentUserId = [auth]() -> QString {
        if (!auth)
            return {};
        const auto user = auth->currentUser();
        return user ? user->uid : QString();
    };
    services.upload.postUploadImage = std::move(postUploadImage);
    services.pickImage = [](QWidget *context) { return pickImageFromFiles(context); };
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
