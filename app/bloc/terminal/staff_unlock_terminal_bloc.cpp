#include "bloc/terminal/staff_unlock_terminal_bloc.h"

namespace pos {

StaffUnlockTerminalBloc::StaffUnlockTerminalBloc() = default;

StaffUnlockTerminalBloc::~StaffUnlockTerminalBloc() = default;

void StaffUnlockTerminalBloc::changeLoading(bool loading)
{
    m_loading.add(loading);
}

void StaffUnlockTerminalBloc::changePin(QList<int> digits)
{
    m_pin.add(std::move(digits));
}

void StaffUnlockTerminalBloc::dispose()
{
    m_loading.close();
    m_pin.close();
}

} // namespace pos
