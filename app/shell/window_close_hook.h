#pragma once

// Answers the main window's close request. With a staff member logged in to the linked terminal the close waits
// until the backend has logged the staff member out; it then goes ahead whatever the backend answered (a refusal
// ends the login on this machine, its staff token removed, first). Only a call that could not be made at all keeps
// the window open, with the error's text as a toast.

#include <QCoroTask>
#include <QObject>
#include <QPointer>

class QWidget;

namespace pos {

class AuthenticationProvider;

class WindowCloseHook : public QObject
{
    Q_OBJECT
public:
    // Watches `window` from now on; the session must outlive the hook.
    WindowCloseHook(QWidget *window, AuthenticationProvider &session, QObject *parent = nullptr);
    ~WindowCloseHook() override;

    // Watches `window` instead (the latest registration replaces the earlier one).
    void registerWindow(QWidget *window);
    QWidget *window() const { return m_window; }
    // A sign-out is under way; further close requests wait for it.
    bool isSigningOut() const { return m_signingOut; }

    // True when the window may close now (nobody to sign out, or the sign-out call returned), false when it stays.
    QCoro::Task<bool> answer();

signals:
    // Each answer of a close request.
    void answered(bool mayClose);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QCoro::Task<void> closeAfterSignOut();

    QPointer<QWidget> m_window;
    AuthenticationProvider *m_session;
    bool m_signingOut = false;
    // Set while the window is being closed on our own answer, so that close goes through.
    bool m_closing = false;
};

} // namespace pos
