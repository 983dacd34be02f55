#include "provider/authentication.h"

#include "model/document_snapshot.h"
#include "platform/cloud_auth.h"
#include "platform/cloud_service.h"
#include "platform/document_database.h"
#include "platform/document_listener.h"
#include "platform/platform_helpers.h"
#include "provider/session_preferences.h"
#include "util/api/refusal_text.h"
#include "util/api/terminal_api.h"
#include "util/clock.h"
#include "util/device_info.h"
#include "util/toast.h"

#include <QLoggingCategory>

#include "util/logging.h"
#include <exception>
#include <stdexcept>

namespace pos {

namespace {

Q_LOGGING_CATEGORY(lcSession, "pos.session")

constexpr qint64 kMsPerHour = 3600 * 1000;
// A shift of more hours than this is ended.
constexpr qint64 kLongestShiftHours = 20;

std::optional<CustomerModel> &activeCustomerValue()
{
    static std::optional<CustomerModel> customer;
    return customer;
}

// "Collection/id". Ids come from the preferences and from documents: one that would address another document (a
// "/" in it) or none at all is refused.
QString documentPath(const QString &collection, const QString &id)
{
    if (id.isEmpty() || id.contains(QLatin1Char('/')))
        throw std::invalid_argument(
            QStringLiteral("\"%1\" is not the id of a %2 document").arg(id, collection).toStdString());
    return collection + QLatin1Char('/') + id;
}

// The settings the till works with: a change of any of them replaces the held terminal.
bool sameTillSettings(const TerminalModel &a, const TerminalModel &b)
{
    return a.timeout == b.timeout && a.lock == b.lock && a.labelThermalPrinterIP == b.labelThermalPrinterIP &&
           a.labelThermalPrinterPort == b.labelThermalPrinterPort &&
           a.receiptThermalPrinterIP == b.receiptThermalPrinterIP &&
           a.receiptThermalPrinterPort == b.receiptThermalPrinterPort && a.receiptPrinterType == b.receiptPrinterType &&
           a.labelPrinterType == b.labelPrinterType && a.receiptPrinterDeviceName == b.receiptPrinterDeviceName &&
           a.labelPrinterDeviceName == b.labelPrinterDeviceName &&
           a.labelPrinterDeviceCommand == b.labelPrinterDeviceCommand;
}

QCoro::Task<QString> idTokenOf(QPointer<CloudAuth> auth)
{
    if (!auth)
        co_return QString();
    co_return co_await auth->idTokenIfSignedIn();
}

} // namespace

const std::optional<CustomerModel> &activeCustomer()
{
    return activeCustomerValue();
}

void setActiveCustomer(std::optional<CustomerModel> customer)
{
    activeCustomerValue() = std::move(customer);
}

AuthenticationProvider::AuthenticationProvider(AuthenticationServices services, QObject *parent)
    : QObject(parent)
    , m_auth(services.auth ? services.auth : &CloudAuth::defaultInstance())
    , m_database(std::move(services.database))
    , m_listener(std::move(services.listener))
    , m_preferences(std::move(services.preferences))
    , m_machineId(std::move(services.machineId))
{
    if (!m_database) {
        m_database = std::make_shared<RestDocumentDatabase>(
            DocumentDatabaseOptions::fromEnvironment([auth = m_auth] { return idTokenOf(auth); }));
    }
    if (!m_listener)
        m_listener = std::make_shared<PollingDocumentListener>(*m_database);
    if (!m_preferences)
        m_preferences = std::make_shared<LocalSessionPreferences>();
    if (!m_machineId)
        m_machineId = [] { return getDeviceUniqueId(); };

    // Reports the current state at once and then every sign-in and sign-out.
    m_authSubscription =
        m_auth->subscribeAuthState(this, [this](const std::optional<CloudUser> &) { onSignInChanged(); });
}

AuthenticationProvider::~AuthenticationProvider()
{
    QObject::disconnect(m_authSubscription);
    m_terminalSubscription.reset();
}

bool AuthenticationProvider::followsTerminal() const
{
    return m_terminalSubscription && m_terminalSubscription->isActive();
}

CloudAuth *AuthenticationProvider::cloudAuth() const
{
    return m_auth.data();
}

std::optional<QString> AuthenticationProvider::storedTerminalId() const
{
    return m_preferences->terminal();
}

void AuthenticationProvider::notify()
{
    if (!m_disposed)
        emit changed();
}

void AuthenticationProvider::onSignInChanged()
{
    if (m_disposed)
        return;
    notify();
    init();
}

QCoro::Task<void> AuthenticationProvider::init()
{
    QPointer<AuthenticationProvider> self(this);
    const quint64 run = ++m_initRun;
    const std::shared_ptr<DocumentDatabase> database = m_database;
    // A run overtaken by a newer one (or a set-up) leaves the session to it.
    const std::function<bool()> current = [&self, run] { return self && !self->m_disposed && self->m_initRun == run; };

    try {
        m_terminalId = m_preferences->terminal();
        m_setupTime = m_preferences->setupTime();
        if (m_terminalId && !m_terminalId->isEmpty() && m_setupTime) {
            const DocumentSnapshot terminalDocument =
                co_await database->getDocument(documentPath(QStringLiteral("Terminal"), *m_terminalId));
            if (!current())
                co_return;
            m_terminal = TerminalModel::fromDocumentSnapshot(terminalDocument);
            const QString terminalId = m_terminal->id;
            const DocumentSnapshot storeDocument =
                co_await database->getDocument(documentPath(QStringLiteral("Store"), m_terminal->store));
            if (!current())
                co_return;
            m_store = StoreModel::fromDocumentSnapshot(storeDocument);
            // The staff member comes with the first snapshot.
            followTerminal(terminalId);
            m_loading = false;
            notify();
        }
    } catch (const std::exception &error) {
        const QString text = errorMessage(error);
        posDebug(lcSession).noquote() << "The session could not be restored:" << text;
        if (!current())
            co_return;
        toast(text);
    }
    if (!current())
        co_return;
    if (m_loading) {
        m_loading = false;
        notify();
    }
}

void AuthenticationProvider::followTerminal(const QString &terminalId)
{
    const quint64 generation = ++m_subscriptionGeneration;
    // Runs of the subscription being replaced drop what they read.
    ++m_listenerRun;
    QPointer<AuthenticationProvider> self(this);
    std::unique_ptr<DocumentSubscription> subscription = m_listener->listen(
        documentPath(QStringLiteral("Terminal"), terminalId), [self, generation](const DocumentSnapshot &snapshot) {
            if (self && !self->m_disposed && self->m_subscriptionGeneration == generation)
                self->runTerminalListener(snapshot);
        });
    // The held subscription ends here, as the new one takes its place: never two at once.
    m_terminalSubscription = std::move(subscription);
}

void AuthenticationProvider::cancelTerminalSubscription()
{
    ++m_subscriptionGeneration;
    ++m_listenerRun;
    m_terminalSubscription.reset();
}

bool AuthenticationProvider::isBoundHere(const TerminalModel &terminal) const
{
    QString machineId;
    try {
        machineId = m_machineId();
    } catch (const std::exception &error) {
        posDebug(lcSession).noquote() << "This machine's id could not be read:" << error.what();
        return false;
    }
    // A machine without an id can't prove it is the one the terminal was set up on.
    if (machineId.isEmpty())
        return false;
    return terminal.deviceId == machineId && m_setupTime && terminal.setupTime == m_setupTime;
}

void AuthenticationProvider::forgetBinding()
{
    posDebug(lcSession).noquote() << "The terminal" << m_terminalId.value_or(QString())
                                  << "is set up on another machine or was set up again; this machine is unbound";
    cancelTerminalSubscription();
    m_terminalId.reset();
    m_setupTime.reset();
    m_terminal.reset();
    m_store.reset();
    m_staff.reset();
    dropParties();
    try {
        m_preferences->forgetTerminal();
    } catch (const std::exception &error) {
        posDebug(lcSession).noquote() << "The terminal binding could not be removed from the preferences:"
                                      << error.what();
    }
    notify();
    forgetStaffTokenLater();
}

void AuthenticationProvider::forgetStaffTokenLater()
{
    forgetStaffToken();
}

QCoro::Task<bool> AuthenticationProvider::storeStaffToken(QString token)
{
    const std::shared_ptr<SessionPreferences> preferences = m_preferences;
    // Counted before the write: a logout the listener reports while it runs already belongs to the member before.
    ++m_staffTokenWrites;
    // A new login: a login ended here before is history.
    m_endedLogin.reset();
    try {
        co_await preferences->setStaffToken(std::move(token));
    } catch (const SecretStoreError &error) {
        posDebug(lcSession).noquote() << "The staff token is kept for this run only:" << error.what();
        co_return false;
    }
    co_return true;
}

void AuthenticationProvider::endStaffSessionLocally()
{
    if (m_terminal && !m_terminal->inUseBy.isEmpty())
        m_endedLogin = EndedLogin{m_terminal->inUseBy, m_terminal->shiftStartTime};
    else if (m_staff)
        m_endedLogin = EndedLogin{m_staff->id, m_terminal ? m_terminal->shiftStartTime : std::nullopt};
    const bool hadStaff = m_staff.has_value();
    m_staff.reset();
    const bool hadParty = dropParties();
    if (hadStaff || hadParty)
        notify();
    forgetStaffTokenLater();
}

QCoro::Task<bool> AuthenticationProvider::forgetStaffToken()
{
    const std::shared_ptr<SessionPreferences> preferences = m_preferences;
    try {
        co_await preferences->removeStaffToken();
        co_return true;
    } catch (const std::exception &error) {
        posDebug(lcSession).noquote() << "The staff token could not be removed:" << error.what();
    }
    co_return false;
}

QCoro::Task<void> AuthenticationProvider::runTerminalListener(DocumentSnapshot snapshot)
{
    if (!snapshot.exists() || !snapshot.data().is_object() || snapshot.data().empty())
        co_return;
    QPointer<AuthenticationProvider> self(this);
    const quint64 run = ++m_listenerRun;
    const std::shared_ptr<DocumentDatabase> database = m_database;
    // A run overtaken by a newer snapshot (or a change of binding) drops what it read.
    const std::function<bool()> current = [&self, run] {
        return self && !self->m_disposed && self->m_listenerRun == run;
    };

    try {
        const TerminalModel next = TerminalModel::fromDocumentSnapshot(snapshot);

        // Before anything else: a terminal set up on another machine, or set up again, is never taken on.
        if (!isBoundHere(next)) {
            forgetBinding();
            co_return;
        }

        // No store yet, or the terminal was moved to another store: the store now, the terminal with the next
        // snapshot.
        if (!m_store || m_store->id != next.store) {
            const DocumentSnapshot storeDocument =
                co_await database->getDocument(documentPath(QStringLiteral("Store"), next.store));
            if (!current())
                co_return;
            m_store = StoreModel::fromDocumentSnapshot(storeDocument);
            notify();
            co_return;
        }

        if (!m_terminal) {
            m_terminal = next;
            notify();
            co_return;
        }

        // The same member logging in again starts a new shift: a token stored before this belongs to that login.
        const bool newShift = m_terminal->shiftStartTime != next.shiftStartTime;
        // The login named was already there when the terminal was last read (at a start): not one just made here,
        // whose token may still be on its way.
        const bool loginReadBefore = !newShift && m_terminal->inUseBy == next.inUseBy;

        if (m_terminal->setupTime != m_setupTime) {
            m_terminal = next;
            notify();
        }
        // Any difference counts, a NaN included.
        if (m_terminal->cashInTill != next.cashInTill) {
            m_terminal = next;
            notify();
        }

        // The staff member follows the terminal's inUseBy, compared with the member held (not with the held
        // terminal, which the steps above may already have replaced). The terminal and a newly read member change
        // together, so a run that is overtaken meanwhile leaves the comparison to the newer run.
        bool readStaff = false;
        if (next.inUseBy.isEmpty()) {
            m_endedLogin.reset();
            if (m_staff || !m_terminal->inUseBy.isEmpty()) {
                // The staff member logged out. The token goes with them, unless a login stored a newer one after
                // the member held here was taken on (this logout was read before that login reached the document).
                const bool newerLogin = m_staffTokenWrites != m_staffTokenWritesAtLogin;
                m_terminal = next;
                m_staff.reset();
                dropParties();
                notify();
                if (newerLogin)
                    posDebug(lcSession) << "A logout seen after a newer login: the newer staff token is kept";
                else
                    forgetStaffTokenLater();
            }
        } else if (m_endedLogin && m_endedLogin->staffId == next.inUseBy &&
                   m_endedLogin->shiftStartTime == next.shiftStartTime) {
            // The login ended here although the backend still names it: not taken on again.
            m_terminal = next;
        } else {
            m_endedLogin.reset();
            // The first login, or another staff member logged in.
            readStaff = !m_staff || m_staff->id != next.inUseBy;
            if (!readStaff && newShift) {
                m_staffTokenWritesAtLogin = m_staffTokenWrites;
                // The same member's next shift (logged out and in again between two reads): the shift check reads
                // this start, not the one before.
                m_terminal = next;
                notify();
            }
        }
        if (readStaff && loginReadBefore && m_staffTokenWrites == 0) {
            // A login from before this run (the terminal's document still names it at a start) is taken on only
            // with its token: without one every request would be refused, and the staff member could neither work
            // nor log out. The staff login shows instead.
            const std::shared_ptr<SessionPreferences> preferences = m_preferences;
            const bool hasToken = co_await preferences->hasStaffToken();
            if (!current())
                co_return;
            if (!hasToken && m_staffTokenWrites == 0) {
                posDebug(lcSession) << "The login the terminal names has no staff token here: not taken on";
                m_endedLogin = EndedLogin{next.inUseBy, next.shiftStartTime};
                m_terminal = next;
                notify();
                toast(QStringLiteral("Your login was not kept on this machine: please log in again"));
                co_return;
            }
        }
        if (readStaff) {
            std::optional<StaffModel> staff;
            std::exception_ptr failure;
            try {
                const DocumentSnapshot staffDocument =
                    co_await database->getDocument(documentPath(QStringLiteral("Staff"), next.inUseBy));
                staff = StaffModel::fromDocumentSnapshot(staffDocument);
            } catch (...) {
                failure = std::current_exception();
            }
            if (!current())
                co_return;
            m_terminal = next;
            if (failure) {
                notify();
                std::rethrow_exception(failure);
            }
            m_staff = std::move(staff);
            m_staffTokenWritesAtLogin = m_staffTokenWrites;
            dropParties();
            notify();
        }

        // Any other field alone waits until one of these changes; then the whole record is taken.
        if (!sameTillSettings(*m_terminal, next)) {
            m_terminal = next;
            notify();
        }
    } catch (const std::exception &error) {
        posDebug(lcSession).noquote() << "The terminal's change could not be followed:" << errorMessage(error);
    } catch (...) {
        posDebug(lcSession) << "The terminal's change could not be followed";
    }
}

QCoro::Task<bool> AuthenticationProvider::setupTerminal(qint64 setupTime, StoreModel store, TerminalModel terminal)
{
    posDebug(lcSession) << "setup terminal called";
    // The binding is written first: when this machine can't keep it, the session stays as it was.
    const std::optional<QString> previousTerminal = m_preferences->terminal();
    const std::optional<qint64> previousSetupTime = m_preferences->setupTime();
    try {
        m_preferences->setTerminal(terminal.id);
        m_preferences->setSetupTime(setupTime);
    } catch (const std::exception &error) {
        posDebug(lcSession).noquote() << "The terminal could not be set up:" << errorMessage(error);
        try {
            m_preferences->setTerminal(previousTerminal.value_or(QString()));
            if (previousSetupTime)
                m_preferences->setSetupTime(*previousSetupTime);
        } catch (const std::exception &) {
            // The binding it held is unreadable either way; the next start finds no terminal here.
        }
        toast(errorMessage(error));
        co_return false;
    }
    // Runs of the earlier binding must not land on this one.
    cancelTerminalSubscription();
    ++m_initRun;
    m_terminalId = terminal.id;
    m_terminal = terminal;
    m_setupTime = setupTime;
    m_store = std::move(store);
    // A failed read of the documents is shown by init and followed up by the listener: the binding stands.
    co_await init();
    co_return true;
}

bool AuthenticationProvider::dropParties()
{
    const bool hadParty = m_customer.has_value() || m_supplier.has_value() || activeCustomer().has_value();
    m_customer.reset();
    m_supplier.reset();
    setActiveCustomer(std::nullopt);
    return hadParty;
}

QCoro::Task<void> AuthenticationProvider::clearUsers()
{
    m_customer.reset();
    m_supplier.reset();
    setActiveCustomer(std::nullopt);
    notify();
    co_return;
}

QCoro::Task<void> AuthenticationProvider::setupCustomer(CustomerModel customer)
{
    QPointer<AuthenticationProvider> self(this);
    co_await clearUsers();
    if (!self)
        co_return;
    m_customer = customer;
    m_supplier.reset();
    setActiveCustomer(std::move(customer));
    notify();
}

QCoro::Task<void> AuthenticationProvider::setupSupplier(SupplierModel supplier)
{
    QPointer<AuthenticationProvider> self(this);
    co_await clearUsers();
    if (!self)
        co_return;
    m_customer.reset();
    m_supplier = std::move(supplier);
    setActiveCustomer(std::nullopt);
    notify();
}

bool AuthenticationProvider::replaceCustomer(CustomerModel customer)
{
    if (!m_customer || m_customer->id != customer.id)
        return false;
    m_customer = customer;
    setActiveCustomer(std::move(customer));
    notify();
    return true;
}

bool AuthenticationProvider::replaceSupplier(SupplierModel supplier)
{
    if (!m_supplier || m_supplier->id != supplier.id)
        return false;
    m_supplier = std::move(supplier);
    notify();
    return true;
}

void AuthenticationProvider::updateStore(StoreModel store)
{
    m_store = std::move(store);
    notify();
}

void AuthenticationProvider::updateTerminal(TerminalModel terminal)
{
    m_terminal = std::move(terminal);
    notify();
}

QCoro::Task<void> AuthenticationProvider::checkJWTstatus(AuthenticationProvider *session)
{
    posDebug(lcSession) << "checkJWTstatus !";
    QPointer<AuthenticationProvider> self(session);
    bool shiftOver = false;
    try {
        if (!session || !session->m_terminal) {
            posDebug(lcSession) << "No terminal is set up here: no shift to check";
            co_return;
        }
        const TerminalModel &terminal = *session->m_terminal;
        // Without a recorded start there is no shift to measure: counting it from 1970 would log every such
        // terminal out the moment a screen checks.
        if (!terminal.shiftStartTime) {
            posDebug(lcSession) << "The terminal has no shift start: no shift to check";
            co_return;
        }
        const qint64 start = *terminal.shiftStartTime;
        // Whole hours, truncated toward zero: 20 h 59 min counts as 20, a start in the future as negative.
        const qint64 hours = (Clock::nowMs() - start) / kMsPerHour;
        if (hours > kLongestShiftHours && session->m_staff) {
            const QString terminalId = terminal.id;
            const QString staffId = session->m_staff->id;
            posDebug(lcSession) << "The shift has run" << hours << "hours: logging the staff member out";
            shiftOver = true;
            const ApiResponse reply = co_await api::putLogoutTerminal(terminalId, staffId);
            if (reply.isSuccess())
                co_return; // the listener sees the logout
            toast(api::refusalText(reply, QStringLiteral("The shift is over: logged out on this terminal only")));
        }
    } catch (const std::exception &error) {
        posDebug(lcSession).noquote() << "The shift could not be checked:" << errorMessage(error);
        toast(errorMessage(error));
    }
    // A shift past its limit ends on this machine even when the backend refused or never heard the logout.
    if (shiftOver && self)
        self->endStaffSessionLocally();
}

QCoro::Task<void> AuthenticationProvider::dispose()
{
    QObject::disconnect(m_authSubscription);
    cancelTerminalSubscription();
    ++m_initRun;
    m_disposed = true;
    co_return;
}

} // namespace pos
