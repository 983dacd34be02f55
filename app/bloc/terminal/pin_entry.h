#pragma once

// What the staff login and the unlock share: four digits entered on the pad or the keyboard, one check once the
// fourth is in, and the key events of the pad.

#include "util/value_stream.h"

#include <QList>
#include <QString>

#include <QCoroTask>

#include <functional>
#include <memory>
#include <optional>

namespace pos {

// One key event that reached the PIN pad.
struct PinKey
{
    // The text the key types ("7"); empty for keys that type nothing.
    QString label;
    // A press or an automatic repeat; false for a release.
    bool isPress = false;
    // Whether Backspace is held down as this event arrives (its own press and each repeat included, its release
    // not).
    bool backspaceHeld = false;
};

namespace pin_entry {

inline constexpr int kPinLength = 4;

// Appends the digit unless four are held already. True when this digit made the fourth, so a check is due.
bool append(ValueStream<QList<int>> &pin, int digit);
// Removes the last digit; an empty entry stays as it is.
void backspace(ValueStream<QList<int>> &pin);
// The digits as the backend takes them: one text, in entry order, no separators.
QString text(const QList<int> &digits);

// What a key event asks for. A label holding a digit with other characters toasts "Pin should be a digit"; a
// number beyond 0 to 9 only goes to the debug log.
struct KeyRequest
{
    std::optional<int> digit;
    bool backspace = false;
};
KeyRequest read(const PinKey &key);

} // namespace pin_entry

// The digits entered and the busy flag of one bloc, with the check the fourth digit starts. At most one check
// runs: a digit that arrives while one is in flight is not stored. The check gets the four digits as they were
// when the fourth was stored, and ends by clearing the digits.
class PinEntry
{
public:
    using Check = std::function<QCoro::Task<void>(QString digits)>;

    PinEntry() = default;
    ~PinEntry();
    PinEntry(const PinEntry &) = delete;
    PinEntry &operator=(const PinEntry &) = delete;

    // The digits entered, oldest first; empty at first.
    ValueStreamView<QList<int>> pinList() const { return m_pin.view(); }
    // True exactly while a check runs.
    ValueStreamView<bool> isLoading() const { return m_loading.view(); }

    // Stores a digit; the fourth runs `check` and completes when it has ended.
    QCoro::Task<void> changePin(int digit, Check check);
    void backSpaceFn();
    void clearPinList();
    // A digit key as changePin, Backspace held as backSpaceFn, both for the same event.
    QCoro::Task<void> changePinFromRawKeyboard(PinKey key, Check check);

    // Closes both streams; their last values stay readable. Running it again does nothing.
    void dispose();
    bool isDisposed() const { return m_loading.isClosed(); }

private:
    ValueStream<QList<int>> m_pin{QList<int>()};
    ValueStream<bool> m_loading{false};
    // Cleared when the entry goes, for checks still awaiting a reply.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace pos
