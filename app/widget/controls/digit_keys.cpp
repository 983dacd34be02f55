/*
 * Describes the keys of the amount keypads as calls to a maker that the caller supplies. The maker
 * gets row, column, label and object name and builds the button; its return value is not used
 * here.
 */
#include "widget/controls/digit_keys.h"

namespace pos {

void addDigitKeys(const DigitKeyMaker &addKey)
{
    const char *digits[3][3] = {{"7", "8", "9"}, {"4", "5", "6"}, {"1", "2", "3"}};
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) {
            const QString digit = QString::fromLatin1(digits[row][column]);
            // The name follows from the label: "7" in row 0, column 0 becomes "key7".
            addKey(row, column, digit, QStringLiteral("key") + digit);
        }
    }
    addKey(3, 0, QStringLiteral("0"), QStringLiteral("key0"));
    addKey(3, 1, QStringLiteral("."), QStringLiteral("keyDot"));
    addKey(3, 2, QStringLiteral("00"), QStringLiteral("key00"));
}

void addPaymentKeys(const DigitKeyMaker &addKey)
{
    addDigitKeys(addKey);
    addKey(0, 3, QStringLiteral("Clear"), QStringLiteral("keyClear"));
    // Its label is empty, so the maker has to recognise this key by its name or place.
    addKey(1, 3, QString(), QStringLiteral("keyBackspace"));
    addKey(2, 3, QStringLiteral("Pay"), QStringLiteral("keyPay"));
    addKey(3, 3, QStringLiteral("Back"), QStringLiteral("keyBack"));
}

} // namespace pos
