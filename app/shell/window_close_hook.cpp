#include "shell/window_close_hook.h"

#include "platform/platform_helpers.h"
#include "provider/authentication.h"
#include "util/api/terminal_api.h"
#include "util/toast.h"

#include <QCloseEvent>
#include <QDebug>
#include <QWidget>

namespace pos {

WindowCloseHook::WindowCloseHook(QWidget *window, AuthenticationProvider &session, QObject *parent)
    : QObject(parent)
    , m_session(&session)
{
    registerWindow(window);
}

WindowCloseHook::~WindowCloseHook()
{
    if (m_window)
        m_window->removeEventFilter(this);
}

void WindowCloseHook::registerWindow(QWidget *window)
{
    if (m_window == window)
        return;
    if (m_window)
        m_window->removeEventFilter(this);
    m_window = window;
    if (m_window)
        m_window->installEventFilter(this);
}

QCoro::Task<bool> WindowCloseHook::answer()
{
    const auto &staff = m_session->staff();
    const auto &terminal = m_session->terminal();
    if (!staff || !terminal) {
        emit answered(true);
        co_return true;
    }
    const QString terminalId = terminal->id;
    const QString staffId = staff->id;
    QPointer<WindowCloseHook> self(this);
    toast(QStringLiteral("Signing out ..."));
    QPointer<AuthenticationProvider> session(m_session);
    bool mayClose = true;
    bool refused = false;
    try {
        // A failure reply must not trap the user in the window: it closes whatever the backend answered.
        const ApiResponse reply = co_await api::putLogoutTerminal(terminalId, staffId);
        refused = !reply.isSuccess();
    } catch (const std::exception &error) {
        qDebug() << "logout at close failed:" << error.what();
        toast(errorMessage(error));
        mayClose = false;
    } catch (...) {
        toast(QStringLiteral("Something went wrong. Please try again."));
        mayClose = false;
    }
    if (refused && session) {
        // The backend still names the staff member, but this machine ends the login, token and all, before the
        // window goes: the next start shows the staff login rather than a login no request of which is accepted.
        qDebug() << "logout at close refused: the login ends on this machine only";
        session->endStaffSessionLocally();
        co_await session->forgetStaffToken();
    }
    if (self)
        emit self->answered(mayClose);
    co_return mayClose;
}

QCoro::Task<void> WindowCloseHook::closeAfterSignOut()
{
    QPointer<WindowCloseHook> self(this);
    m_signingOut = true;
    const bool mayClose = co_await answer();
    if (!self)
        co_return;
    m_signingOut = false;
    if (mayClose && m_window) {
        m_closing = true;
        m_window->close();
        if (self)
            m_closing = false;
    }
}

bool WindowCloseHook::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_window || event->type() != QEvent::Close || m_closing)
        return QObject::eventFilter(watched, event);
    // Nobody to sign out: the window closes at once, without a request.
    if (!m_signingOut && (!m_session->staff() || !m_session->terminal())) {
        emit answered(true);
        return QObject::eventFilter(watched, event);
    }
    event->ignore();
    if (!m_signingOut)
        closeAfterSignOut();
    return true;
}

} // namespace pos
