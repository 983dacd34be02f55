#pragma once

// The staff unlock of a timed-out terminal: the digits entered so far and whether an unlock is under way. The
// fourth digit sends the unlock; the backend then clears the terminal's time-out and the session brings it back.

#include "bloc/terminal/pin_entry.h"
#include "model/terminal.h"
#include "util/value_stream.h"

#include <QList>

#include <QCoroTask>

#include <memory>

namespace pos {

class StaffUnlockTerminalBloc
{
public:
    static constexpr int kPinLength = pin_entry::kPinLength;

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

    // Stores a digit; the fourth sends the unlock of `terminal` and completes when it has ended. A digit while
    // four are held (an unlock in flight) changes nothing.
    QCoro::Task<void> changePin(int digit, TerminalModel terminal);
    void backSpaceFn();
    void clearPinList();
    QCoro::Task<void> changePinFromRawKeyboard(PinKey key, TerminalModel terminal);

    // Closes both streams; their last values stay readable. Running it again does nothing.
    void dispose();
    bool isDisposed() const { return m_loading.isClosed(); }

private:
    QCoro::Task<void> _unlockTerminalStaff(TerminalModel terminal);

    ValueStream<bool> m_loading{false};
    ValueStream<QList<int>> m_pin{QList<int>()};
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace pos
