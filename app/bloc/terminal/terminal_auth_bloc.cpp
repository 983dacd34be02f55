#include "bloc/terminal/terminal_auth_bloc.h"

#include "bloc/cart_bloc.h"
#include "platform/cloud_auth.h"
#include "platform/cloud_service.h"
#include "provider/authentication.h"
#include "util/api/terminal_api.h"
#include "util/toast.h"

#include <QLoggingCategory>
#include <QPointer>

#include "model/json.h"

#include <stdexcept>

namespace pos {

namespace {

Q_LOGGING_CATEGORY(lcTerminalAuth, "pos.terminal.auth")

QString errorText(const std::exception &error)
{
    if (const auto *cloud = dynamic_cast<const CloudError *>(&error))
        return cloud->message();
    return QString::fromUtf8(error.what());
}

} // namespace

TerminalAuthBloc::TerminalAuthBloc(CartBloc &cartBloc)
    : m_cartBloc(&cartBloc)
{
}

TerminalAuthBloc::~TerminalAuthBloc()
{
    *m_alive = false;
}

void TerminalAuthBloc::changeSelectedStaff(std::optional<StaffModel> staff)
{
    m_selectedStaff.add(std::move(staff));
}

void TerminalAuthBloc::changePin(QList<int> digits)
{
    m_pin.add(std::move(digits));
}

void TerminalAuthBloc::changeLoading(bool loading)
{
    m_loading.add(loading);
}

QCoro::Task<void> TerminalAuthBloc::changePin(AuthenticationProvider &session, int digit, TerminalModel terminal)
{
    if (isDisposed() || !pin_entry::append(m_pin, digit))
        co_return;
    const std::shared_ptr<bool> alive = m_alive;
    m_loading.add(true);
    co_await _loginToTerminal(session, std::move(terminal));
    if (*alive && !isDisposed())
        m_loading.add(false);
}

void TerminalAuthBloc::backSpaceFn()
{
    if (!isDisposed())
        pin_entry::backspace(m_pin);
}

void TerminalAuthBloc::clearPinList()
{
    if (!isDisposed())
        m_pin.add(QList<int>());
}

QCoro::Task<void> TerminalAuthBloc::changePinFromRawKeyboard(AuthenticationProvider &session, PinKey key,
                                                             TerminalModel terminal)
{
    const pin_entry::KeyRequest request = pin_entry::read(key);
    const std::shared_ptr<bool> alive = m_alive;
    // The digit is stored before the first await, so a Backspace held meanwhile removes it in the same event.
    std::optional<QCoro::Task<void>> entry;
    if (request.digit)
        entry.emplace(changePin(session, *request.digit, std::move(terminal)));
    if (request.backspace && *alive)
        backSpaceFn();
    if (entry)
        co_await std::move(*entry);
}

QCoro::Task<void> TerminalAuthBloc::_loginToTerminal(AuthenticationProvider &session, TerminalModel terminal)
{
    const std::shared_ptr<bool> alive = m_alive;
    QPointer<AuthenticationProvider> sessionAlive(&session);
    const auto gone = [&] { return !*alive || isDisposed(); };

    // An administrator signed in here would lend the requests their cloud credential: sign out first, so the
    // login and everything after it carry the staff token.
    if (CloudAuth *auth = session.cloudAuth(); auth && auth->currentUser()) {
        try {
            co_await auth->signOut();
        } catch (const std::exception &error) {
            qCDebug(lcTerminalAuth).noquote() << "The cloud user could not be signed out:" << errorText(error);
        }
        if (gone())
            co_return;
    }

    try {
        const std::optional<StaffModel> staff = m_selectedStaff.value();
        if (!staff)
            throw std::runtime_error("no staff member is chosen");
        const QString staffId = staff->id;
        const ApiResponse login = co_await api::putLoginTerminal(pin_entry::text(m_pin.value()), staffId, terminal.id);
        if (gone())
            co_return;
        if (login.isSuccess()) {
            if (!sessionAlive)
                throw std::runtime_error("the session has ended");
            const QString linkedTerminalId = sessionAlive->storedTerminalId().value_or(QString());
            const Json &result = login.data.get();
            if (!result.is_object() || !result.contains("token") || !result["token"].is_string())
                throw std::runtime_error("the login reply carries no token");
            co_await sessionAlive->storeStaffToken(QString::fromStdString(result["token"].get<std::string>()));
            if (gone())
                co_return;

            const ApiResponse detail = co_await api::getTerminalByID(linkedTerminalId);
            if (gone())
                co_return;
            if (detail.isSuccess()) {
                const TerminalModel linked = TerminalModel::fromJson(detail.data.get());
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
        qCDebug(lcTerminalAuth).noquote() << "The login failed:" << errorText(error);
        if (gone())
            co_return;
        toast(QStringLiteral("Failed to log in"));
        clearPinList();
    }
}

QCoro::Task<bool> TerminalAuthBloc::logOutStaffFromTerminal(StaffModel staff, TerminalModel terminal)
{
    try {
        const ApiResponse reply = co_await api::putLogoutTerminal(terminal.id, staff.id);
        if (reply.isSuccess()) {
            toast(QStringLiteral("You successfully logged out"), 3, true);
            co_return true;
        }
        toast(reply.message);
    } catch (const std::exception &error) {
        toast(errorText(error));
    }
    co_return false;
}

void TerminalAuthBloc::dispose()
{
    m_selectedStaff.close();
    m_pin.close();
    m_loading.close();
}

} // namespace pos
