#include "bloc/terminal/staff_unlock_terminal_bloc.h"

#include "util/api/terminal_api.h"
#include "util/toast.h"

#include <QLoggingCategory>

#include <optional>

namespace pos {

namespace {
Q_LOGGING_CATEGORY(lcUnlock, "pos.terminal.unlock")
}

StaffUnlockTerminalBloc::StaffUnlockTerminalBloc() = default;

StaffUnlockTerminalBloc::~StaffUnlockTerminalBloc()
{
    *m_alive = false;
}

void StaffUnlockTerminalBloc::changeLoading(bool loading)
{
    m_loading.add(loading);
}

void StaffUnlockTerminalBloc::changePin(QList<int> digits)
{
    m_pin.add(std::move(digits));
}

QCoro::Task<void> StaffUnlockTerminalBloc::changePin(int digit, TerminalModel terminal)
{
    if (isDisposed() || !pin_entry::append(m_pin, digit))
        co_return;
    const std::shared_ptr<bool> alive = m_alive;
    m_loading.add(true);
    co_await _unlockTerminalStaff(std::move(terminal));
    if (*alive && !isDisposed())
        m_loading.add(false);
}

void StaffUnlockTerminalBloc::backSpaceFn()
{
    if (!isDisposed())
        pin_entry::backspace(m_pin);
}

void StaffUnlockTerminalBloc::clearPinList()
{
    if (!isDisposed())
        m_pin.add(QList<int>());
}

QCoro::Task<void> StaffUnlockTerminalBloc::changePinFromRawKeyboard(PinKey key, TerminalModel terminal)
{
    const pin_entry::KeyRequest request = pin_entry::read(key);
    const std::shared_ptr<bool> alive = m_alive;
    std::optional<QCoro::Task<void>> entry;
    if (request.digit)
        entry.emplace(changePin(*request.digit, std::move(terminal)));
    if (request.backspace && *alive)
        backSpaceFn();
    if (entry)
        co_await std::move(*entry);
}

QCoro::Task<void> StaffUnlockTerminalBloc::_unlockTerminalStaff(TerminalModel terminal)
{
    const std::shared_ptr<bool> alive = m_alive;
    try {
        const ApiResponse reply = co_await api::putUnlockTerminal(pin_entry::text(m_pin.value()), terminal.id);
        if (!*alive || isDisposed())
            co_return;
        if (reply.isSuccess())
            toast(QStringLiteral("Terminal successfully unlocked"), 3, true);
        else
            toast(QStringLiteral("Failed unlock terminal. ") + reply.message);
    } catch (const std::exception &error) {
        qCDebug(lcUnlock).noquote() << "The unlock failed:" << error.what();
        if (!*alive || isDisposed())
            co_return;
        toast(QStringLiteral("Failed unlock terminal."));
    }
    clearPinList();
}

void StaffUnlockTerminalBloc::dispose()
{
    m_loading.close();
    m_pin.close();
}

} // namespace pos
