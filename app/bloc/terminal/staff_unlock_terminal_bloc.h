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

    StaffUnlockTerminalBloc() = default;
    ~StaffUnlockTerminalBloc();
    StaffUnlockTerminalBloc(const StaffUnlockTerminalBloc &) = delete;
    StaffUnlockTerminalBloc &operator=(const StaffUnlockTerminalBloc &) = delete;

    int pinLength() const { return kPinLength; }

    // True exactly while an unlock runs.
    ValueStreamView<bool> isLoading() const { return m_entry.isLoading(); }
    // The digits entered, oldest first; empty at first.
    ValueStreamView<QList<int>> pinList() const { return m_entry.pinList(); }

    // Stores a digit; the fourth sends the unlock of `terminal` and completes when it has ended. A digit while an
    // unlock is in flight changes nothing.
    QCoro::Task<void> changePin(int digit, TerminalModel terminal);
    void backSpaceFn() { m_entry.backSpaceFn(); }
    void clearPinList() { m_entry.clearPinList(); }
    QCoro::Task<void> changePinFromRawKeyboard(PinKey key, TerminalModel terminal);

    // Closes both streams; their last values stay readable. Running it again does nothing.
    void dispose() { m_entry.dispose(); }
    bool isDisposed() const { return m_entry.isDisposed(); }

private:
    PinEntry::Check unlockCheck(TerminalModel terminal);
    QCoro::Task<void> _unlockTerminalStaff(TerminalModel terminal, QString digits);

    PinEntry m_entry;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace pos
