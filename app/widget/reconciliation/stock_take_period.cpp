/*
 * Builds the period drop-down for stock-takes and turns its choice into a time range, giving "All
 * time" a fixed start.
 */
#include "widget/reconciliation/stock_take_period.h"

#include "util/clock.h"
#include "widget/controls/period_choice.h"

#include <QComboBox>
#include <QDate>

namespace pos {

PeriodChoice *makeStockTakePeriodChoice(QObject *parent)
{
    QList<int> presets{static_cast<int>(DatePreset::allTime)};
    presets += reportDatePresets();
    auto *choice = new PeriodChoice(
        presets, static_cast<int>(DatePreset::allTime), [] { return Clock::nowMs(); }, parent, YearSoFarEnd::now);
    // Index 0 is "All time" because that preset was put first in the list above.
    choice->box()->setItemText(0, QStringLiteral("All time"));
    return choice;
}

DateRange stockTakePeriod(const PeriodChoice &choice)
{
    DateRange range = choice.range();
    // Just the start is replaced, by local midnight; the end stays as the choice gave it.
    if (choice.preset() == static_cast<int>(DatePreset::allTime))
        range.from = QDate(2022, 1, 1).startOfDay(Qt::LocalTime).toMSecsSinceEpoch();
    return range;
}

} // namespace pos
