/*
 * Collects PIN digits and starts one check when the fourth is stored. The free functions copy the
 * digit list out of its stream, change the copy and publish it whole; PinEntry adds the busy flag
 * and the lifetime guards around them. A key event passes through read(), then changePin() and
 * backSpaceFn(). Four held digits block further input until they are cleared or one is removed.
 */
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
    // Joined as text, not as a number, so a leading zero survives: 0, 4, 2, 7 give "0427".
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

namespace pos {

PinEntry::~PinEntry()
{
    *m_alive = false;
}

QCoro::Task<void> PinEntry::changePin(int digit, Check check)
{
    // The order matters: append() stores the digit, so it must not run on a closed or busy entry.
    // After 1, 2, 3 it returns false and no check starts; a 4 then starts one with "1234".
    if (isDisposed() || m_loading.value() || !pin_entry::append(m_pin, digit))
        co_return;
    // The coroutine's own share of the flag, still readable after the entry is destroyed during
    // the check.
    const std::shared_ptr<bool> alive = m_alive;
    const QString digits = pin_entry::text(m_pin.value());
    m_loading.add(true);
    co_await check(digits);
    if (*alive && !isDisposed())
        m_loading.add(false);
}

void PinEntry::backSpaceFn()
{
    if (!isDisposed())
        pin_entry::backspace(m_pin);
}

void PinEntry::clearPinList()
{
    if (!isDisposed())
        m_pin.add(QList<int>());
}

QCoro::Task<void> PinEntry::changePinFromRawKeyboard(PinKey key, Check check)
{
    const pin_entry::KeyRequest request = pin_entry::read(key);
    const std::shared_ptr<bool> alive = m_alive;
    // The digit is stored before the first await, so a Backspace held meanwhile removes it in the same event.
    std::optional<QCoro::Task<void>> entry;
    if (request.digit)
        entry.emplace(changePin(*request.digit, std::move(check)));
    // The task starts at once, so a check that ends without suspending may already have destroyed
    // this entry.
    if (request.backspace && *alive)
        backSpaceFn();
    if (entry)
        co_await std::move(*entry);
}

void PinEntry::dispose()
{
    m_pin.close();
    m_loading.close();
}

} // namespace pos
