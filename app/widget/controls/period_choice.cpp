/*
 * Keeps a chosen preset and its date range in step and emits changed() once both are set. Picks in
 * the drop-down and calls to choose() take the same path; a custom range first waits for the
 * picker and then goes through chooseCustomRange(). The constructor and setAllTimeFrom() set the
 * range without emitting, so their callers read range() themselves.
 */
#include "widget/controls/period_choice.h"

#include "widget/controls/date_range_picker.h"

#include "platform/platform_helpers.h"
#include "util/toast.h"

#include <QComboBox>

#include <exception>

namespace pos {

PeriodChoice::PeriodChoice(const QList<int> &presets, int initial, std::function<qint64()> nowMs, QObject *parent,
                           YearSoFarEnd yearEnd)
    : QObject(parent)
    , m_nowMs(std::move(nowMs))
    , m_yearEnd(yearEnd)
    , m_box(new QComboBox)
    , m_preset(initial)
    , m_range(datePresetRange(initial, m_nowMs(), m_yearEnd).value_or(DateRange{}))
{
    m_box->setObjectName(QStringLiteral("datePresetBox"));
    for (int preset : presets)
        m_box->addItem(datePresetLabel(preset), preset);
    // activated comes from the user's picks only, so the setCurrentIndex() in showChoice() does
    // not lead back into choose().
    connect(m_box, &QComboBox::activated, this, [this](int index) {
        // A header that fails to follow the new period says why; nothing escapes into the event loop.
        try {
            choose(m_box->itemData(index).toInt());
        } catch (const std::exception &error) {
            toast(errorMessage(error));
        }
    });
    showChoice();
}

QComboBox *PeriodChoice::box() const
{
    return m_box;
}

void PeriodChoice::showChoice()
{
    if (!m_box)
        return;
    // findData() gives -1 for a preset the drop-down does not list; the box then keeps its entry
    // while preset() still tells the chosen one.
    const int index = m_box->findData(m_preset);
    if (index >= 0)
        m_box->setCurrentIndex(index);
}

void PeriodChoice::setAllTimeFrom(qint64 from)
{
    m_allTimeFrom = from;
    if (m_preset == static_cast<int>(DatePreset::allTime))
        m_range = DateRange{from, m_nowMs()};
}

void PeriodChoice::setPresetLabel(int preset, const QString &label)
{
    if (!m_box)
        return;
    const int index = m_box->findData(preset);
    if (index >= 0)
        m_box->setItemText(index, label);
}

void PeriodChoice::choose(int preset)
{
    if (preset == static_cast<int>(DatePreset::customRange)) {
        // Returns at the picker's first wait: preset() and range() keep their old values until
        // days are picked.
        pickCustomRange();
        return;
    }
    const std::optional<DateRange> range = m_allTimeFrom ? datePresetRange(preset, m_nowMs(), m_yearEnd, *m_allTimeFrom)
                                                         : datePresetRange(preset, m_nowMs(), m_yearEnd);
    if (!range)
        return;
    m_preset = preset;
    m_range = *range;
    showChoice();
    emit changed();
}

void PeriodChoice::chooseCustomRange(QDate first, QDate last)
{
    m_preset = static_cast<int>(DatePreset::customRange);
    m_range = customDateRange(first, last);
    showChoice();
    emit changed();
}

QCoro::Task<void> PeriodChoice::pickCustomRange()
{
    // This object can be destroyed while the picker is open, so no member is touched after the
    // wait until `self` is checked.
    QPointer<PeriodChoice> self(this);
    QWidget *over = m_box ? m_box->window() : nullptr;
    const std::optional<PickedDays> picked = co_await pickCustomDays(over, m_nowMs());
    if (!self)
        co_return;
    if (!picked) {
        // Closed without a range: the period stays.
        showChoice();
        co_return;
    }
    // Nobody awaits this task: what fails once the days are picked is shown here or not at all.
    try {
        chooseCustomRange(picked->first, picked->second);
    } catch (const std::exception &error) {
        if (self)
            toast(errorMessage(error));
    }
}

} // namespace pos
