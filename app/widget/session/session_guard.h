#pragma once

// What a route's screen needs of the session before it can be made, and the page that stands in until the session
// holds it: the busy page, replaced by the screen as soon as the session has filled in.

#include <QPointer>
#include <QWidget>

#include <functional>

namespace pos {

class AuthenticationProvider;

namespace sessionNeeds {
constexpr unsigned nothing = 0;
constexpr unsigned storeAndTerminal = 1;
constexpr unsigned staff = 2;
constexpr unsigned store = 4;
constexpr unsigned customer = 8;
constexpr unsigned supplier = 16;
} // namespace sessionNeeds

// Whether the session (none counts as lacking everything) lacks a part that `needs` names.
bool sessionLacks(const AuthenticationProvider *session, unsigned needs);

class SessionWaitPage : public QWidget
{
    Q_OBJECT
public:
    // `make` builds the screen once the session holds what `needs` names; it may still answer null (then the busy
    // page stays until the next change).
    SessionWaitPage(AuthenticationProvider *session, unsigned needs, std::function<QWidget *()> make,
                    QWidget *parent = nullptr);

    // The screen once made, else null.
    QWidget *screen() const { return m_screen; }

private:
    void tryToMake();

    QPointer<AuthenticationProvider> m_session;
    unsigned m_needs;
    std::function<QWidget *()> m_make;
    QWidget *m_busy = nullptr;
    QPointer<QWidget> m_screen;
};

// The screen at once when the session holds what `needs` names, else a SessionWaitPage that becomes it.
QWidget *whenSessionHolds(AuthenticationProvider *session, unsigned needs, std::function<QWidget *()> make);

} // namespace pos
