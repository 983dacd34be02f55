/*
 * Runs the unlock of one terminal as the check of a PinEntry, which holds the digits and the busy
 * flag. Each digit or key brings its terminal along; unlockCheck() wraps it, and the fourth digit
 * calls the wrapped unlock. The outcome is told by a toast, and then the digits are cleared.
 */
#include "bloc/terminal/staff_unlock_terminal_bloc.h"

#include "platform/platform_helpers.h"
#include "util/api/terminal_api.h"
#include "util/toast.h"

#include "util/logging.h"
#include <QLoggingCategory>

namespace pos {

namespace {
Q_LOGGING_CATEGORY(lcUnlock, "pos.terminal.unlock")
}

StaffUnlockTerminalBloc::~StaffUnlockTerminalBloc()
{
    *m_alive = false;
}

PinEntry::Check StaffUnlockTerminalBloc::unlockCheck(TerminalModel terminal)
{
    // The terminal is passed on by value, so the unlock's coroutine owns its copy and doesn't
    // depend on the lambda's captures.
    return [this, terminal = std::move(terminal)](QString digits) {
        return _unlockTerminalStaff(terminal, std::move(digits));
    };
}

QCoro::Task<void> StaffUnlockTerminalBloc::changePin(int digit, TerminalModel terminal)
{
    PinEntry::Check check = unlockCheck(std::move(terminal));
    co_await m_entry.changePin(digit, std::move(check));
}

QCoro::Task<void> StaffUnlockTerminalBloc::changePinFromRawKeyboard(PinKey key, TerminalModel terminal)
{
    PinEntry::Check check = unlockCheck(std::move(terminal));
    co_await m_entry.changePinFromRawKeyboard(std::move(key), std::move(check));
}

QCoro::Task<void> StaffUnlockTerminalBloc::_unlockTerminalStaff(TerminalModel terminal, QString digits)
{
    const std::shared_ptr<bool> alive = m_alive;
    try {
        const ApiResponse reply = co_await api::putUnlockTerminal(digits, terminal.id);
        // The flag is tested first: isDisposed() reads a member, which is gone once the bloc is
        // destroyed.
        if (!*alive || isDisposed())
            co_return;
        if (reply.isSuccess())
            toast(QStringLiteral("Terminal successfully unlocked"), 3, true);
        else
            toast(QStringLiteral("Failed unlock terminal. ") + reply.message);
    } catch (const std::exception &error) {
        posDebug(lcUnlock).noquote() << "The unlock failed:" << errorMessage(error);
        if (!*alive || isDisposed())
            co_return;
        toast(QStringLiteral("Failed unlock terminal."));
    }
    // Accepted, refused and failed unlocks all end here, so the next attempt starts from an empty
    // entry.
    clearPinList();
}

} // namespace pos
