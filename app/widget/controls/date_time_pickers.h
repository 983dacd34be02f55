#pragma once

// The date picker (a calendar in day view within a first and a last day) and the time picker in its text-entry
// mode (hour and minute typed in), each a small modal dialog with "Cancel" and "OK". Opened without blocking: the
// caller awaits the choice, none when cancelled or closed.

#include <QDate>
#include <QDialog>
#include <QTime>

#include <QCoroTask>

#include <optional>

class QCalendarWidget;
class QTimeEdit;

namespace pos {

class DatePickerDialog : public QDialog
{
    Q_OBJECT
public:
    // `initial` is preselected when valid; days outside `first` to `last` cannot be picked.
    DatePickerDialog(QDate initial, QDate first, QDate last, QWidget *parent = nullptr);
    QCalendarWidget *calendar() const { return m_calendar; }

private:
    QCalendarWidget *m_calendar;
};

class TimePickerDialog : public QDialog
{
    Q_OBJECT
public:
    TimePickerDialog(QTime initial, QWidget *parent = nullptr);
    QTimeEdit *timeEdit() const { return m_edit; }

private:
    QTimeEdit *m_edit;
};

QCoro::Task<std::optional<QDate>> showDatePicker(QWidget *parent, QDate initial, QDate first, QDate last);
QCoro::Task<std::optional<QTime>> showTimePicker(QWidget *parent, QTime initial);

} // namespace pos
