#pragma once

// The number of lost-stock rows ticked for marking as found in bulk, for the lost stock screen's counter and its
// "Mark as Found" button. No value until the screen first publishes one.

#include "util/value_stream.h"

namespace pos {

class LostStockCheckboxCounterBloc
{
public:
    ValueStreamView<int> counter() const { return m_counter.view(); }
    void changeCounter(int count) { m_counter.add(count); }

private:
    ValueStream<int> m_counter;
};

} // namespace pos
