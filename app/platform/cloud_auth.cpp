/*
 * Picks the instance the application signs in through and builds the shared helpers on the virtual
 * calls. An installed instance comes before the built-in one, and QPointer turns either null once
 * its object is destroyed. The helpers wait for, or check, the restore before trusting
 * currentUser().
 */
#include "platform/cloud_auth.h"

#include "platform/cloud_auth_rest.h"

#include <QCoreApplication>
#include <QPointer>

namespace pos {

namespace {

QPointer<CloudAuth> &installedInstance()
{
    static QPointer<CloudAuth> instance;
    return instance;
}

QPointer<CloudAuth> &builtInInstance()
{
    static QPointer<CloudAuth> instance;
    return instance;
}

} // namespace

CloudAuthError::CloudAuthError(QString code, const QString &message)
    : std::runtime_error(message.toStdString())
    , m_code(std::move(code))
{
}

CloudAuth &CloudAuth::defaultInstance()
{
    if (installedInstance())
        return *installedInstance();
    if (!builtInInstance())
        builtInInstance() = new RestCloudAuth(CloudAuthOptions{}, QCoreApplication::instance());
    return *builtInInstance();
}

void CloudAuth::setDefaultInstance(CloudAuth *auth)
{
    installedInstance() = auth;
}

QCoro::Task<QString> CloudAuth::idTokenIfSignedIn()
{
    // The object may be destroyed during the wait, so it is checked before use. A failed renewal
    // still throws; only a missing user gives an empty text.
    QPointer<CloudAuth> self(this);
    co_await waitUntilRestored();
    if (!self || !self->currentUser())
        co_return QString();
    co_return co_await self->idToken(false);
}

QMetaObject::Connection CloudAuth::subscribeAuthState(QObject *context, StateReceiver receiver)
{
    // Before the restore ends nothing is called here: restore() emits the first state through this
    // connection.
    const QMetaObject::Connection connection = connect(this, &CloudAuth::authStateChanged, context, receiver);
    if (isRestored())
        receiver(currentUser());
    return connection;
}

} // namespace pos
