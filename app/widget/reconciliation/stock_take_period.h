#pragma once

// The period header of the stock-take lists and their reports: "All time" first (stock-takes start on 1 January
// 2022), then the report presets, with "This Year (so far)" up to the moment of choosing.

#include "util/date_presets.h"

class QObject;

namespace pos {

class PeriodChoice;

// The drop-down's choice, "All time" chosen.
PeriodChoice *makeStockTakePeriodChoice(QObject *parent);
// The range the lists ask for in the chosen period.
DateRange stockTakePeriod(const PeriodChoice &choice);

} // namespace pos
