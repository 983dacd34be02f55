#pragma once

// The staff unlock of a terminal: the digits entered so far and whether an unlock is under way.

#include "util/value_stream.h"

#include <QList>

namespace pos {

class StaffUnlockTerminalBloc
{
public:
    static constexpr int kPinLength = 4;

    StaffUnlockTerminalBloc();
    ~StaffUnlockTerminalBloc();
    StaffUnlockTerminalBloc(const StaffUnlockTerminalBloc &) = delete;
    StaffUnlockTerminalBloc &operator=(const StaffUnlockTerminalBloc &) = delete;

    int pinLength() const { return kPinLength; }

    ValueStreamView<bool> loading() const { return m_loading.view(); }
    // The digits entered, oldest first; empty at first.
    ValueStreamView<QList<int>> pin() const { return m_pin.view(); }

    // Publishing after dispose() throws StreamClosed.
    void changeLoading(bool loading);
    void changePin(QList<int> digits);

    // Closes both streams; their last values stay readable. Running it again does nothing.
    void dispose();
    bool isDisposed() const { return m_loading.isClosed(); }

private:
    ValueStream<bool> m_loading{false};
    ValueStream<QList<int>> m_pin{QList<int>()};
};

} // namespace pos
