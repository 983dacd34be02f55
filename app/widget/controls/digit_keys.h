#pragma once

// The digits of the amount keypads: 7 8 9, 4 5 6 and 1 2 3 in the first three columns of rows 0 to 2, and 0, "."
// and "00" in those of row 3, named "key7", "keyDot", "key00" and so on. The fourth column is the keypad's own.

#include <QString>

#include <functional>

class QPushButton;

namespace pos {

using DigitKeyMaker = std::function<QPushButton *(int row, int column, const QString &label, const QString &name)>;

void addDigitKeys(const DigitKeyMaker &addKey);

// The whole payment keypad: the digits, then "Clear", backspace (no label), "Pay" and "Back" down the fourth
// column, named "keyClear", "keyBackspace", "keyPay" and "keyBack".
void addPaymentKeys(const DigitKeyMaker &addKey);

} // namespace pos
