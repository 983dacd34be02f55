#pragma once

// Places the TerminalAuthBloc above the screens: a screen finds it through its parents, the way it finds the cart
// owner.

#include <QObject>

#include <stdexcept>

namespace pos {

class TerminalAuthBloc;

// No TerminalAuthProvider above the asking object.
class NoTerminalAuthProvider : public std::logic_error
{
public:
    NoTerminalAuthProvider()
        : std::logic_error("no TerminalAuthProvider above this screen")
    {
    }
};

class TerminalAuthProvider : public QObject
{
    Q_OBJECT
public:
    // The bloc stays its creator's; the holder only hands it out.
    explicit TerminalAuthProvider(TerminalAuthBloc *bloc, QObject *parent = nullptr);

    TerminalAuthBloc *terminalAuthBloc() const { return m_bloc; }

    // The nearest holder on the way up from `context` (itself, an ancestor, or a direct child of one); null when
    // there is none.
    static TerminalAuthProvider *nearest(const QObject *context);
    // The bloc of the nearest holder; throws NoTerminalAuthProvider when there is none or it holds no bloc.
    static TerminalAuthBloc &of(const QObject *context);

private:
    TerminalAuthBloc *m_bloc;
};

} // namespace pos
