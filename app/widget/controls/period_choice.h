#pragma once

// The period of a report or dashboard header: one of the date presets from its drop-down, or for "Custom Range" the
// days picked on the date-range picker. A preset's range is computed at the moment it is chosen (choosing the one
// already chosen computes it again); a picker closed without a range, or failing, leaves the period as it was.

#include "util/date_presets.h"

#include <QObject>
#include <QPointer>

#include <QCoroTask>

#include <functional>
#include <optional>

class QComboBox;

namespace pos {

class PeriodChoice : public QObject
{
    Q_OBJECT
public:
    // `presets` are the drop-down's entries in order; `initial` is chosen at once, at `nowMs()`.
    PeriodChoice(const QList<int> &presets, int initial, std::function<qint64()> nowMs, QObject *parent = nullptr,
                 YearSoFarEnd yearEnd = YearSoFarEnd::justBeforeNow);

    // The drop-down (made here, without a parent: the header that shows it owns it).
    QComboBox *box() const;
    int preset() const { return m_preset; }
    const DateRange &range() const { return m_range; }

    // "All Time" runs from `from` (a store's creation) rather than 1 January 2020; the period is computed again when
    // it is the one chosen.
    void setAllTimeFrom(qint64 from);
    // The drop-down's text of `preset` (a header that names "All Time" "All").
    void setPresetLabel(int preset, const QString &label);

    // Chooses as the drop-down does: "Custom Range" opens the date-range picker.
    void choose(int preset);
    void chooseCustomRange(QDate first, QDate last);

signals:
    // A new period was chosen.
    void changed();

private:
    QCoro::Task<void> pickCustomRange();
    // The drop-down shows the chosen preset again (it moved to "Custom Range" while the picker was open).
    void showChoice();

    std::function<qint64()> m_nowMs;
    YearSoFarEnd m_yearEnd;
    std::optional<qint64> m_allTimeFrom;
    QPointer<QComboBox> m_box;
    int m_preset;
    DateRange m_range;
};

} // namespace pos
