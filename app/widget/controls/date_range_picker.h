#pragma once

// The date-range picker of the report headers: a calendar on which the first tap picks the first day and the
// second the last (a day before the first swaps them), the picked days highlighted, "Cancel" and "Save". Opened
// without blocking: the caller awaits the outcome.

#include <QDate>
#include <QDialog>

#include <QCoroTask>

#include <optional>
#include <utility>

class QCalendarWidget;
class QLabel;
class QPushButton;

namespace pos {

using PickedDays = std::pair<QDate, QDate>;

class DateRangePickerDialog : public QDialog
{
    Q_OBJECT
public:
    // Days outside `firstDate` to `lastDate` cannot be picked.
    DateRangePickerDialog(QDate firstDate, QDate lastDate, QWidget *parent = nullptr);

    QCalendarWidget *calendar() const { return m_calendar; }
    // A tap on a day, as the calendar reports it.
    void pickDay(QDate day);
    // The picked days, once both are picked.
    std::optional<PickedDays> range() const;

private:
    void showPicked();

    QCalendarWidget *m_calendar;
    QLabel *m_summary;
    QPushButton *m_save;
    QDate m_first;
    QDate m_last;
};

// Opens the picker over `parent` for the days within 36,500 days of `today`; none when it is closed without a
// range.
QCoro::Task<std::optional<PickedDays>> showDateRangePicker(QWidget *parent, QDate today);
// The same around the local day of `nowMs`, as the period headers open it: an error while picking is shown as a
// toast and gives none, so the period stays.
QCoro::Task<std::optional<PickedDays>> pickCustomDays(QWidget *parent, qint64 nowMs);

} // namespace pos
