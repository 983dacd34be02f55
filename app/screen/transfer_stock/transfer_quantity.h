#pragma once

// What the stock-transfer screens keep per ticked row: the text of its quantity field and the bound the field is
// checked against. The field shows the text with the cursor at its end; each edit replaces the text.

#include "model/ordered_map.h"
#include "util/value_stream.h"

#include <QString>

namespace pos {

struct TransferQuantityEntry
{
    // "controller": the quantity as typed, a whole number or empty.
    QString controller;
    // "availableQty": the most that may be entered.
    int availableQty = 0;

    bool operator==(const TransferQuantityEntry &) const = default;
};

// Row key (a SKU or a transfer item's id) to its entry, in the order the rows were ticked.
using TransferQuantityMap = OrderedMap<QString, TransferQuantityEntry>;

// The field text of a quantity: empty for 0.
inline QString quantityText(int quantity)
{
    return quantity == 0 ? QString() : QString::number(quantity);
}

// A quantity field's text as a whole number; 0 when it holds none.
inline int quantityOf(const QString &text)
{
    bool ok = false;
    const int quantity = text.toInt(&ok);
    return ok ? quantity : 0;
}

// "999+" from 1000 on: the badge of a ticked count.
inline QString countBadgeText(qsizetype count)
{
    return count > 999 ? QStringLiteral("999+") : QString::number(count);
}

// Follows `stream` for as long as `context` lives.
template<typename T, typename F>
void follow(const ValueStreamView<T> &stream, QObject *context, F &&onValue)
{
    stream.subscribe(context, std::forward<F>(onValue)).release();
}

} // namespace pos
