#pragma once

// What the staff login and the unlock share: four digits entered on the pad or the keyboard, one check once the
// fourth is in, and the key events of the pad.

#include "util/value_stream.h"

#include <QList>
#include <QString>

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

} // namespace pos
