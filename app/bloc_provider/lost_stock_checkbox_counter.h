#pragma once

// Holds a lost stock screen's counter bloc above it: each place that opens the screen makes a new holder with a new
// bloc, and the screen finds it through its parents.

#include "bloc/lost_stock_checkbox_counter.h"

#include <QObject>

#include <memory>
#include <stdexcept>

namespace pos {

class NoLostStockCheckboxCounterProvider : public std::logic_error
{
public:
    NoLostStockCheckboxCounterProvider()
        : std::logic_error("no LostStockCheckboxCounterProvider above this screen")
    {
    }
};

class LostStockCheckboxCounterProvider : public QObject
{
    Q_OBJECT
public:
    // Holds a bloc of its own.
    explicit LostStockCheckboxCounterProvider(QObject *parent = nullptr);
    ~LostStockCheckboxCounterProvider() override;

    LostStockCheckboxCounterBloc &bloc() const { return *m_bloc; }

    // The nearest holder on the way up from `context` (itself, an ancestor, or a direct child of one); null when
    // there is none.
    static LostStockCheckboxCounterProvider *nearest(const QObject *context);
    // The bloc of the nearest holder; throws NoLostStockCheckboxCounterProvider when there is none.
    static LostStockCheckboxCounterBloc &of(const QObject *context);

private:
    std::unique_ptr<LostStockCheckboxCounterBloc> m_bloc;
};

} // namespace pos
