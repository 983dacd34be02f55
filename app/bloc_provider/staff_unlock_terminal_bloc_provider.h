#pragma once

// Places the StaffUnlockTerminalBloc above the screens: a screen finds it through its parents, the way it finds the
// cart owner.

#include <QObject>

#include <stdexcept>

namespace pos {

class StaffUnlockTerminalBloc;

// No StaffUnlockTerminalBlocProvider above the asking object.
class NoStaffUnlockTerminalBlocProvider : public std::logic_error
{
public:
    NoStaffUnlockTerminalBlocProvider()
        : std::logic_error("no StaffUnlockTerminalBlocProvider above this screen")
    {
    }
};

class StaffUnlockTerminalBlocProvider : public QObject
{
    Q_OBJECT
public:
    // The bloc stays its creator's; the holder only hands it out.
    explicit StaffUnlockTerminalBlocProvider(StaffUnlockTerminalBloc *bloc, QObject *parent = nullptr);

    StaffUnlockTerminalBloc *staffUnlockTerminalBloc() const { return m_bloc; }

    // The nearest holder on the way up from `context` (itself, an ancestor, or a direct child of one); null when
    // there is none.
    static StaffUnlockTerminalBlocProvider *nearest(const QObject *context);
    // The bloc of the nearest holder; throws NoStaffUnlockTerminalBlocProvider when there is none or it holds no bloc.
    static StaffUnlockTerminalBloc &of(const QObject *context);

private:
    StaffUnlockTerminalBloc *m_bloc;
};

} // namespace pos
