#include "bloc/terminal/pin_entry.h"

#include "util/toast.h"

#include <QDebug>
#include <QRegularExpression>

namespace pos::pin_entry {

bool append(ValueStream<QList<int>> &pin, int digit)
{
    QList<int> digits = pin.value();
    // A digit that arrives while a check runs (four held) is not stored.
    if (digits.size() >= kPinLength || digit < 0 || digit > 9)
        return false;
    digits.append(digit);
    pin.add(digits);
    return digits.size() == kPinLength;
}

void backspace(ValueStream<QList<int>> &pin)
{
    QList<int> digits = pin.value();
    if (digits.isEmpty())
        return;
    digits.removeLast();
    pin.add(digits);
}

QString text(const QList<int> &digits)
{
    QString joined;
    for (const int digit : digits)
        joined += QString::number(digit);
    return joined;
}

KeyRequest read(const PinKey &key)
{
    static const QRegularExpression anyDigit(QStringLiteral("[0-9]"));
    KeyRequest request;
    if (key.isPress && !key.label.isEmpty() && key.label.contains(anyDigit)) {
        bool ok = false;
        const int number = key.label.trimmed().toInt(&ok);
        if (!ok)
            toast(QStringLiteral("Pin should be a digit"));
        else if (number < 0 || number > 9)
            qDebug().noquote() << "error: pin entered " << number;
        else
            request.digit = number;
    }
    request.backspace = key.backspaceHeld;
    return request;
}

} // namespace pos::pin_entry
