#pragma once

// The staff PIN login of a linked terminal: the staff member picked on the login grid, the digits entered so far
// and whether a login is under way. The fourth digit sends the login; the backend then changes the terminal's
// document, and the session brings the change to the screens. The bloc never changes the session's staff member
// itself: it only keeps the token the login returns and gives the session its empty carts.

#include "bloc/terminal/pin_entry.h"
#include "model/staff.h"
#include "model/terminal.h"
#include "util/value_stream.h"

#include <QList>
#include <QPointer>

#include <QCoroTask>

#include <memory>
#include <optional>

namespace pos {

class AuthenticationProvider;
class CartBloc;

class TerminalAuthBloc
{
public:
    static constexpr int kPinLength = pin_entry::kPinLength;

    // The cart owner must outlive the bloc.
    explicit TerminalAuthBloc(CartBloc &cartBloc);
    ~TerminalAuthBloc();
    TerminalAuthBloc(const TerminalAuthBloc &) = delete;
    TerminalAuthBloc &operator=(const TerminalAuthBloc &) = delete;

    int pinLength() const { return kPinLength; }
    CartBloc &cartBloc() const { return *m_cartBloc; }

    // None until a staff member is picked.
    ValueStreamView<std::optional<StaffModel>> selectedStaffToAuthenticate() const { return m_selectedStaff.view(); }
    // Publishing after dispose() throws StreamClosed.
    void changeSelectedStaffToAuthenticate(std::optional<StaffModel> staff);
    // The digits entered, oldest first; empty at first.
    ValueStreamView<QList<int>> pinList() const { return m_entry.pinList(); }
    // True exactly while a login runs.
    ValueStreamView<bool> isLoading() const { return m_entry.isLoading(); }

    // Stores a digit; the fourth sends the login, for the staff member chosen at that moment, to `terminal` and
    // completes when the login has ended. A digit while a login is in flight changes nothing. The session serves
    // the login: the cloud user it signs out, the token it keeps, the carts-initialised flag.
    QCoro::Task<void> changePin(AuthenticationProvider &session, int digit, TerminalModel terminal);
    void backSpaceFn() { m_entry.backSpaceFn(); }
    void clearPinList() { m_entry.clearPinList(); }
    // Keyboard entry: a digit key as changePin, Backspace as backSpaceFn.
    QCoro::Task<void> changePinFromRawKeyboard(AuthenticationProvider &session, PinKey key, TerminalModel terminal);

    // Logs `staff` out of `terminal`; the outcome is a toast, and it never fails, so what its callers do after it
    // runs either way. True when the backend accepted the logout.
    static QCoro::Task<bool> logOutStaffFromTerminal(StaffModel staff, TerminalModel terminal);
    // Logs the session's staff member out. The session on this machine ends whatever the backend answers: a refused
    // or failed logout is said in a toast, and the staff login comes back all the same. True when the backend
    // accepted it.
    static QCoro::Task<bool> logOutStaffFromTerminal(AuthenticationProvider *session);

    // What the login says when the secret store can't keep the staff token for the next start.
    static QString notRememberedText();

    // Closes the three streams; their last values stay readable. Running it again does nothing.
    void dispose();
    bool isDisposed() const { return m_entry.isDisposed(); }

private:
    PinEntry::Check loginCheck(AuthenticationProvider &session, TerminalModel terminal);
    QCoro::Task<void> _loginToTerminal(QPointer<AuthenticationProvider> session, TerminalModel terminal,
                                       std::optional<StaffModel> staff, QString digits);
    static QCoro::Task<void> _takeBackLogin(QPointer<AuthenticationProvider> session, QString terminalId,
                                            QString staffId);

    CartBloc *m_cartBloc;
    ValueStream<std::optional<StaffModel>> m_selectedStaff{std::optional<StaffModel>()};
    PinEntry m_entry;
    // Cleared when the bloc goes, for logins still awaiting a reply.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace pos
