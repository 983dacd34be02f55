#include "bloc/terminal/terminal_auth_bloc.h"

namespace pos {

TerminalAuthBloc::TerminalAuthBloc(CartBloc &cartBloc)
    : m_cartBloc(&cartBloc)
{
}

TerminalAuthBloc::~TerminalAuthBloc() = default;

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

void TerminalAuthBloc::dispose()
{
    m_selectedStaff.close();
    m_pin.close();
    m_loading.close();
}

} // namespace pos
