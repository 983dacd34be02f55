#pragma once

// The session every screen shares: the terminal set up on this machine and its store, the staff member logged in
// to it, and the customer or supplier the current cart serves. The binding is restored from the preferences at
// start and after every sign-in change, then the terminal's document is followed live: staff logins and logouts,
// till settings, a move to another store, and the terminal being set up on another machine (which ends the
// binding here for good).

#include "model/customer.h"
#include "model/staff.h"
#include "model/store.h"
#include "model/supplier.h"
#include "model/terminal.h"

#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QString>

#include <QCoroTask>

#include <functional>
#include <memory>
#include <optional>

namespace pos {

class CloudAuth;
class DocumentDatabase;
class DocumentListener;
class DocumentSnapshot;
class DocumentSubscription;
class SessionPreferences;

// The customer selected in the terminal session; the offer engine reads it before a cart's own customer. The
// session's party operations keep it equal to the session's customer.
const std::optional<CustomerModel> &activeCustomer();
void setActiveCustomer(std::optional<CustomerModel> customer);

// What the session works with. Each one left empty is the application's own: the default sign-in instance, the
// document database of the build's project (polled at the listener's default interval), the preferences file with
// the secret store, and getDeviceUniqueId.
struct AuthenticationServices
{
    // Must outlive the session.
    CloudAuth *auth = nullptr;
    std::shared_ptr<DocumentDatabase> database;
    // Follows documents of `database`.
    std::shared_ptr<DocumentListener> listener;
    std::shared_ptr<SessionPreferences> preferences;
    // This machine's id; may throw when it can't be read.
    std::function<QString()> machineId;
};

class AuthenticationProvider : public QObject
{
    Q_OBJECT
public:
    explicit AuthenticationProvider(AuthenticationServices services = AuthenticationServices(),
                                    QObject *parent = nullptr);
    ~AuthenticationProvider() override;

    // The preference "terminal" as last read; none while unbound.
    const std::optional<QString> &terminalId() const { return m_terminalId; }
    // The preference "setupTime" as last read; none while unbound.
    const std::optional<qint64> &setupTime() const { return m_setupTime; }
    const std::optional<TerminalModel> &terminal() const { return m_terminal; }
    const std::optional<StoreModel> &store() const { return m_store; }
    const std::optional<StaffModel> &staff() const { return m_staff; }
    const std::optional<CustomerModel> &customer() const { return m_customer; }
    const std::optional<SupplierModel> &supplier() const { return m_supplier; }
    // True until the first init has finished.
    bool loading() const { return m_loading; }
    // Whether the session's carts have been loaded; set without a notification and never reset.
    bool cartsInitialised() const { return m_cartsInitialised; }
    void setCartsInitialised(bool initialised = true) { m_cartsInitialised = initialised; }
    // Whether the terminal's document is being followed.
    bool followsTerminal() const;
    // The preference "terminal" read now (it may have changed since the last init); none when never stored.
    std::optional<QString> storedTerminalId() const;
    // The cloud sign-in the session follows.
    CloudAuth *cloudAuth() const;

    // Restores the binding from the preferences and follows the terminal's document. Failures are shown as a
    // toast; `loading` ends either way.
    QCoro::Task<void> init();
    // Binds this machine to the terminal the backend has just set up (`setupTime` is the set-up time it returned).
    // False, after a toast of the error, when the binding could not be kept on this machine.
    QCoro::Task<bool> setupTerminal(qint64 setupTime, StoreModel store, TerminalModel terminal);

    // The party of the current cart: at most one of customer and supplier. Setting one notifies twice: once
    // cleared, once set. The party goes with the staff member who chose it (a logout of any kind, the binding
    // ended, another member taken on).
    QCoro::Task<void> setupCustomer(CustomerModel customer);
    QCoro::Task<void> setupSupplier(SupplierModel supplier);
    QCoro::Task<void> clearUsers();
    // A fresh copy of the session's own party (same `_id`) takes its place in one step: one notification, and the
    // party is never seen empty, so the screens that need it are not rebuilt. False, with nothing changed, when the
    // session's party is another or none.
    bool replaceCustomer(CustomerModel customer);
    bool replaceSupplier(SupplierModel supplier);

    // After the store settings have been saved.
    void updateStore(StoreModel store);
    // After the terminal's printer settings have been saved: the listener takes a changed terminal document only
    // on a few fields, so the saved record replaces the held one here.
    void updateTerminal(TerminalModel terminal);

    // Logs the staff member out of a shift that started 21 hours ago or more (a terminal without a shift start has
    // no shift to end). The listener sees the logout when the terminal's document changes.
    static QCoro::Task<void> checkJWTstatus(AuthenticationProvider *session);

    // Keeps the token a staff login returned, for the requests that follow. True when the secret store keeps it for
    // the next start; false when the store can't be reached, is locked or refuses the write: the token then serves
    // this run from memory only. Throws on any other failure.
    QCoro::Task<bool> storeStaffToken(QString token);
    // Ends the staff member's session on this machine whatever the backend answered to the logout: the staff member
    // goes (the shell returns to the staff login), the token is forgotten, and the terminal's document naming the
    // same login is not taken on again; the next login is.
    void endStaffSessionLocally();
    // Removes the staff token from the secret store. The session does so itself when the terminal's staff member
    // logs out and when the binding is forgotten; a timed-out terminal keeps it, as the unlock and the logout carry
    // it. False (and a debug line) when the store can't be written.
    QCoro::Task<bool> forgetStaffToken();

    // Ends both subscriptions; no notification after this.
    QCoro::Task<void> dispose();

signals:
    void changed();

private:
    void notify();
    void onSignInChanged();
    void followTerminal(const QString &terminalId);
    void cancelTerminalSubscription();
    void forgetStaffTokenLater();
    QCoro::Task<void> runTerminalListener(DocumentSnapshot snapshot);
    // Whether this machine is still the one the terminal is set up on, with the set-up time stored here.
    bool isBoundHere(const TerminalModel &terminal) const;
    void forgetBinding();
    // The customer or supplier chosen by the staff member who goes: the next one starts with empty carts, and the
    // session's party must be the one those carts post. True when there was one (the caller notifies).
    bool dropParties();

    QPointer<CloudAuth> m_auth;
    std::shared_ptr<DocumentDatabase> m_database;
    std::shared_ptr<DocumentListener> m_listener;
    std::shared_ptr<SessionPreferences> m_preferences;
    std::function<QString()> m_machineId;

    QMetaObject::Connection m_authSubscription;
    // Declared after the listener and the database, so it ends first.
    std::unique_ptr<DocumentSubscription> m_terminalSubscription;

    std::optional<QString> m_terminalId;
    std::optional<qint64> m_setupTime;
    std::optional<StoreModel> m_store;
    std::optional<StaffModel> m_staff;
    std::optional<TerminalModel> m_terminal;
    std::optional<CustomerModel> m_customer;
    std::optional<SupplierModel> m_supplier;
    bool m_loading = true;
    bool m_cartsInitialised = false;
    bool m_disposed = false;

    // Runs interleave at every await; each run takes a number and drops what it read once a newer run (or a
    // change of binding) has started, so an older read never lands on newer state.
    quint64 m_initRun = 0;
    quint64 m_listenerRun = 0;
    quint64 m_subscriptionGeneration = 0;
    // Counts the tokens stored by logins; the count when the held staff member was taken on. A logout seen after a
    // newer login has stored its token must not remove that token.
    quint64 m_staffTokenWrites = 0;
    quint64 m_staffTokenWritesAtLogin = 0;
    // The login ended here while the terminal's document may still name it (a logout the backend refused): its
    // staff member and shift start.
    struct EndedLogin
    {
        QString staffId;
        std::optional<qint64> shiftStartTime;
    };
    std::optional<EndedLogin> m_endedLogin;
};

} // namespace pos
