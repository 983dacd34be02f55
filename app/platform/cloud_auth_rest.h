#pragma once

// Cloud sign-in over the authentication service's public REST protocol (identitytoolkit and securetoken).
// FIREBASE_AUTH_EMULATOR_HOST ("127.0.0.1:9099") sends every call to the local emulator instead, over plain HTTP;
// the web API key is the build setting POS_FIREBASE_API_KEY.
//
// The signed-in session (user id, e-mail and the refresh token) is kept in the secret store so that the user stays
// signed in across runs; the refresh token is a long-lived credential and is never written anywhere else. A secret
// store that can't be written only costs the next run its sign-in.

#include "platform/cloud_auth.h"
#include "platform/secret_store.h"

#include <functional>
#include <optional>

namespace pos {

struct CloudAuthOptions
{
    // Keep the session in the secret store and restore it at construction.
    bool persistSession = true;
    // The secret store and the key the session is kept under.
    SecretStore secrets;
    QString sessionKey = QStringLiteral("cloudSession");
    // Milliseconds since 1970 for the token's expiry; the system clock when empty.
    std::function<qint64()> clock;
};

class RestCloudAuth final : public CloudAuth
{
    Q_OBJECT
public:
    explicit RestCloudAuth(CloudAuthOptions options = {}, QObject *parent = nullptr);
    ~RestCloudAuth() override;

    std::optional<CloudUser> currentUser() const override;
    bool isRestored() const override { return m_restored; }
    QCoro::Task<void> waitUntilRestored() override;

    QCoro::Task<CloudUser> signInWithEmailAndPassword(QString email, QString password) override;
    QCoro::Task<CloudUser> createUserWithEmailAndPassword(QString email, QString password) override;
    QCoro::Task<void> sendPasswordResetEmail(QString email) override;
    QCoro::Task<void> sendEmailVerification() override;
    QCoro::Task<CloudUser> reload() override;
    QCoro::Task<QString> idToken(bool forceRefresh) override;
    QCoro::Task<void> signOut() override;

    // When the held ID token expires (ms since 1970); 0 when none is held.
    qint64 idTokenExpiresAt() const;

signals:
    void restoreFinished();

private:
    struct Session
    {
        CloudUser user;
        QString idToken;
        QString refreshToken;
        qint64 expiresAt = 0;
    };

    qint64 now() const;
    QCoro::Task<CloudUser> signInWith(QString method, QString email, QString password);
    QCoro::Task<void> restore();
    QCoro::Task<void> persist();
    QCoro::Task<void> forget();
    QCoro::Task<CloudUser> begin(Session session);
    void end();

    CloudAuthOptions m_options;
    std::optional<Session> m_session;
    // Changes at every sign-in and sign-out, so an answer that arrives for an earlier session is dropped.
    quint64 m_generation = 0;
    bool m_restored = false;
    // Whether this sign-in has said that the secret store could not keep it.
    bool m_toldNotKept = false;
};

} // namespace pos
