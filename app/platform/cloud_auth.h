#pragma once

// Cloud sign-in of administrators: e-mail and password accounts, the signed-in user, its ID token, and the stream
// of sign-in state changes.

#include <QMetaObject>
#include <QObject>
#include <QString>

#include <QCoroTask>

#include <functional>
#include <optional>
#include <stdexcept>

namespace pos {

struct CloudUser
{
    QString uid;
    QString email;
    bool emailVerified = false;

    bool operator==(const CloudUser &) const = default;
};

// A refused or failed sign-in call. what() is the text to show the user; code() is the kind, for callers that
// branch on it ("wrong-password", "user-not-found", "email-already-in-use", "invalid-email", "weak-password",
// "user-disabled", "too-many-requests", "invalid-credential", "user-token-expired", "no-current-user",
// "network-request-failed", "missing-api-key", "internal-error").
class CloudAuthError : public std::runtime_error
{
public:
    CloudAuthError(QString code, const QString &message);
    const QString &code() const { return m_code; }

private:
    QString m_code;
};

class CloudAuth : public QObject
{
    Q_OBJECT
public:
    using StateReceiver = std::function<void(const std::optional<CloudUser> &)>;

    // The instance of the default application: the one installed with setDefaultInstance, else the built-in one
    // (created on first use, kept for the run, its session kept in the secret store).
    static CloudAuth &defaultInstance();
    // Installs an instance owned by the caller; nullptr goes back to the built-in one.
    static void setDefaultInstance(CloudAuth *auth);

    // The signed-in user; none when signed out, or while a kept session is still being restored.
    virtual std::optional<CloudUser> currentUser() const = 0;
    // Whether the session kept from the last run has been restored (or found absent).
    virtual bool isRestored() const = 0;
    virtual QCoro::Task<void> waitUntilRestored() = 0;

    virtual QCoro::Task<CloudUser> signInWithEmailAndPassword(QString email, QString password) = 0;
    // Creates the account and signs it in.
    virtual QCoro::Task<CloudUser> createUserWithEmailAndPassword(QString email, QString password) = 0;
    virtual QCoro::Task<void> sendPasswordResetEmail(QString email) = 0;
    // Sends the verification e-mail to the signed-in user.
    virtual QCoro::Task<void> sendEmailVerification() = 0;
    // Reads the signed-in user's account afresh (e-mail, verification).
    virtual QCoro::Task<CloudUser> reload() = 0;
    // The signed-in user's ID token, renewed first when it has expired (or is about to) or when forced. Throws
    // CloudAuthError when no user is signed in or no token can be had; a credential the service no longer accepts
    // signs the user out.
    virtual QCoro::Task<QString> idToken(bool forceRefresh) = 0;
    virtual QCoro::Task<void> signOut() = 0;

    // The signed-in user's ID token as idToken(false) gives it, or an empty text when nobody is signed in (for
    // the cloud layers whose requests go without a credential then).
    QCoro::Task<QString> idTokenIfSignedIn();

    // Calls `receiver` with the current state at once (once the kept session is restored: then, when not yet) and
    // again at every sign-in and sign-out, until `context` is destroyed or the connection is disconnected.
    QMetaObject::Connection subscribeAuthState(QObject *context, StateReceiver receiver);

signals:
    // Every sign-in and sign-out, and once when the kept session has been restored.
    void authStateChanged(const std::optional<pos::CloudUser> &user);

protected:
    using QObject::QObject;
};

} // namespace pos
