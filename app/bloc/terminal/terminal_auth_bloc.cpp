/*
 * Logs a staff member in to a terminal by PIN and logs them out again. A digit or key goes to the
 * PinEntry together with a check that carries the session, the terminal and the chosen staff
 * member; the fourth digit runs that check, _loginToTerminal(). It signs out a cloud user, sends
 * the login, stores the returned token, fetches the linked terminal and starts its carts. Bloc and
 * session can both disappear while a reply is awaited, so each is tested again before use. The
 * logout functions are static and need no bloc.
 */
#include "bloc/terminal/terminal_auth_bloc.h"

#include "bloc/cart_bloc.h"
#include "platform/cloud_auth.h"
#include "platform/cloud_service.h"
#include "platform/platform_helpers.h"
#include "provider/authentication.h"
#include "util/api/refusal_text.h"
#include "util/api/terminal_api.h"
#include "util/toast.h"

#include <QLoggingCategory>
#include <QPointer>

#include "model/json.h"

#include "util/logging.h"
#include <stdexcept>

namespace pos {

namespace {

Q_LOGGING_CATEGORY(lcTerminalAuth, "pos.terminal.auth")

} // namespace

TerminalAuthBloc::TerminalAuthBloc(CartBloc &cartBloc)
    : m_cartBloc(&cartBloc)
{
}

TerminalAuthBloc::~TerminalAuthBloc()
{
    *m_alive = false;
}

void TerminalAuthBloc::changeSelectedStaffToAuthenticate(std::optional<StaffModel> staff)
{
    // Digits already entered stay as they are; picking someone else doesn't clear them.
    m_selectedStaff.add(std::move(staff));
}

PinEntry::Check TerminalAuthBloc::loginCheck(AuthenticationProvider &session, TerminalModel terminal)
{
    // The member chosen as the fourth digit is stored: "Change Staff" during the login changes nothing sent.
    QPointer<AuthenticationProvider> sessionAlive(&session);
    // The session is held as a QPointer, which turns null when the session is destroyed, while the
    // terminal and staff member are copies.
    return [this, sessionAlive, terminal = std::move(terminal), staff = m_selectedStaff.value()](QString digits) {
        return _loginToTerminal(sessionAlive, terminal, staff, std::move(digits));
    };
}

QCoro::Task<void> TerminalAuthBloc::changePin(AuthenticationProvider &session, int digit, TerminalModel terminal)
{
    // Built for every digit, before it is known whether this one is the fourth; a check that isn't
    // due is dropped without running.
    PinEntry::Check check = loginCheck(session, std::move(terminal));
    co_await m_entry.changePin(digit, std::move(check));
}

QCoro::Task<void> TerminalAuthBloc::changePinFromRawKeyboard(AuthenticationProvider &session, PinKey key,
                                                             TerminalModel terminal)
{
    PinEntry::Check check = loginCheck(session, std::move(terminal));
    co_await m_entry.changePinFromRawKeyboard(std::move(key), std::move(check));
}

QCoro::Task<void> TerminalAuthBloc::_loginToTerminal(QPointer<AuthenticationProvider> sessionAlive,
                                                     TerminalModel terminal, std::optional<StaffModel> staff,
                                                     QString digits)
{
    // A local share of the flag outlives the bloc. In gone() it has to be read first, because
    // isDisposed() touches a member.
    const std::shared_ptr<bool> alive = m_alive;
    const std::function<bool()> gone = [&] { return !*alive || isDisposed(); };

    // An administrator signed in here would lend the requests their cloud credential: sign out first, so the
    // login and everything after it carry the staff token.
    if (CloudAuth *auth = sessionAlive ? sessionAlive->cloudAuth() : nullptr; auth && auth->currentUser()) {
        // A failed sign-out is only logged, and the login goes on.
        try {
            co_await auth->signOut();
        } catch (const std::exception &error) {
            posDebug(lcTerminalAuth).noquote() << "The cloud user could not be signed out:" << errorMessage(error);
        }
        if (gone())
            co_return;
    }

    // Once the backend has taken the login, the terminal's document names the staff member: a login that can't
    // be completed here is taken back, so the shell never shows someone logged in who cannot work.
    bool acceptedByBackend = false;
    // C++ allows no co_await inside a catch handler, so the handler only sets this flag and the
    // logout is awaited after it.
    bool takeBack = false;
    QString staffId;
    try {
        // Thrown before anything is sent, so this ends in the failure toast with nothing to take
        // back.
        if (!staff)
            throw std::runtime_error("no staff member is chosen");
        staffId = staff->id;
        const ApiResponse login = co_await api::putLoginTerminal(digits, staffId, terminal.id);
        if (gone())
            co_return;
        if (login.isSuccess()) {
            // Set before the steps that can still fail, so that an exception from here on leads to
            // the logout below.
            acceptedByBackend = true;
            if (!sessionAlive)
                throw std::runtime_error("the session has ended");
            // Read before the next await, after which the session may be gone.
            const QString linkedTerminalId = sessionAlive->storedTerminalId().value_or(QString());
            const Json &result = login.data.get();
            // The shape is checked before the token is read. A reply such as {"token": 5} throws
            // here, and the accepted login is then taken back.
            if (!result.is_object() || !result.contains("token") || !result["token"].is_string())
                throw std::runtime_error("the login reply carries no token");
            // False means the token was not kept for the next start; it brings a toast further
            // down but doesn't stop this login.
            const bool remembered =
                co_await sessionAlive->storeStaffToken(QString::fromStdString(result["token"].get<std::string>()));
            if (gone())
                co_return;

            // Asks for the terminal id stored in the session, not for the id of the terminal
            // passed in; the carts below are set up from this reply.
            const ApiResponse detail = co_await api::getTerminalByID(linkedTerminalId);
            if (gone())
                co_return;
            if (!remembered)
                toast(notRememberedText());
            if (detail.isSuccess()) {
                const TerminalModel linked = TerminalModel::fromJson(detail.data.get());
                // The carts start empty: so does the session's customer or supplier, which the screens show as
                // the carts' own.
                if (sessionAlive)
                    sessionAlive->clearUsers();
                // Not awaited: the toast may come before the carts are ready.
                m_cartBloc->initAllCarts(staffId, linked.store, linked.id);
                toast(QStringLiteral("You successfully logged in"), 3, true);
                if (sessionAlive)
                    sessionAlive->setCartsInitialised(true);
            } else {
                toast(detail.message);
            }
        } else {
            toast(QStringLiteral("Failed to log in. ") + login.message);
        }
        clearPinList();
    } catch (const std::exception &error) {
        posDebug(lcTerminalAuth).noquote() << "The login failed:" << errorMessage(error);
        if (gone())
            co_return;
        toast(QStringLiteral("Failed to log in"));
        clearPinList();
        // A login that failed before the backend accepted it leaves this false, so no logout is
        // sent for it.
        takeBack = acceptedByBackend;
    }
    // Awaited inside the check, so isLoading() stays true and new digits are refused until the
    // logout has ended. The call is static and takes its arguments by value, so it touches no
    // member if the bloc goes meanwhile.
    if (takeBack)
        co_await _takeBackLogin(sessionAlive, terminal.id, staffId);
}

QCoro::Task<void> TerminalAuthBloc::_takeBackLogin(QPointer<AuthenticationProvider> session, QString terminalId,
                                                   QString staffId)
{
    // Failures are only logged: the user has already seen the login fail, and the session is ended
    // locally in either case.
    try {
        const ApiResponse reply = co_await api::putLogoutTerminal(terminalId, staffId);
        if (!reply.isSuccess())
            posDebug(lcTerminalAuth).noquote() << "The unfinished login could not be taken back:" << reply.message;
    } catch (const std::exception &error) {
        posDebug(lcTerminalAuth).noquote() << "The unfinished login could not be taken back:" << errorMessage(error);
    }
    // Whatever the backend said, this machine holds nobody.
    if (session)
        session->endStaffSessionLocally();
}

QString TerminalAuthBloc::notRememberedText()
{
    return QStringLiteral("The secret store could not keep your login: you will need to log in again at the next "
                          "start");
}

QCoro::Task<bool> TerminalAuthBloc::logOutStaffFromTerminal(AuthenticationProvider *sessionObject)
{
    // The raw pointer is wrapped before the first await, so a session destroyed during the request
    // reads as null afterwards.
    QPointer<AuthenticationProvider> session(sessionObject);
    if (!session || !session->staff() || !session->terminal()) {
        toast(QStringLiteral("No staff member is logged in to this terminal"));
        // With the staff member or the terminal missing there is nothing to send, but what the
        // session still holds is ended all the same.
        if (session)
            session->endStaffSessionLocally();
        co_return false;
    }
    // Copies, because the session may change or go while the request runs.
    const StaffModel staff = *session->staff();
    const TerminalModel terminal = *session->terminal();
    QString refusal;
    try {
        const ApiResponse reply = co_await api::putLogoutTerminal(terminal.id, staff.id);
        if (reply.isSuccess()) {
            toast(QStringLiteral("You successfully logged out"), 3, true);
            // An accepted logout returns without ending the session here; only the paths below
            // call endStaffSessionLocally().
            co_return true;
        }
        // A refusal and an exception both leave their text in `refusal`, so the two share the
        // toast and the local end after the try block.
        refusal = api::refusalText(reply, QStringLiteral("The logout was refused."));
    } catch (const std::exception &error) {
        refusal = errorMessage(error);
    }
    toast(QStringLiteral("Logged out on this terminal only. ") + refusal);
    if (session)
        session->endStaffSessionLocally();
    co_return false;
}

// Works without a session, so a refused or failed logout changes nothing on this machine and is
// only told in a toast.
QCoro::Task<bool> TerminalAuthBloc::logOutStaffFromTerminal(StaffModel staff, TerminalModel terminal)
{
    try {
        const ApiResponse reply = co_await api::putLogoutTerminal(terminal.id, staff.id);
        if (reply.isSuccess()) {
            toast(QStringLiteral("You successfully logged out"), 3, true);
            co_return true;
        }
        toast(api::refusalText(reply, QStringLiteral("The logout was refused.")));
    } catch (const std::exception &error) {
        toast(errorMessage(error));
    }
    co_return false;
}

void TerminalAuthBloc::dispose()
{
    // isDisposed() looks at the entry alone, so the staff stream has to be closed along with it to
    // keep the two in step.
    m_selectedStaff.close();
    m_entry.dispose();
}

} // namespace pos
