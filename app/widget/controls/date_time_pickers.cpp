/*
 * Shows a date or a time dialog and completes with the chosen value, or with none. Both pickers
 * take the same path: the show function builds its dialog, acceptedDialog opens it and waits, and
 * the value is read from the dialog's editor if the dialog was accepted and still exists. okCancel
 * gives both dialogs the same pair of buttons.
 */
#include "widget/controls/date_time_pickers.h"

#include "platform/dialog_wait.h"

#include <QCalendarWidget>
#include <QDialogButtonBox>
#include <QPointer>
#include <QPushButton>
#include <QTimeEdit>
#include <QVBoxLayout>

namespace pos {

namespace {

// The role given to a button decides which signal of the box it raises, so the two connections
// below serve the buttons without naming them. The dialog owns the box.
QDialogButtonBox *okCancel(QDialog *dialog)
{
    auto *buttons = new QDialogButtonBox(dialog);
    buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole)
        ->setObjectName(QStringLiteral("pickerCancel"));
    buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole)->setObjectName(QStringLiteral("pickerOk"));
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    return buttons;
}

// Opens `dialog` (deleted once closed) and completes with it while it is still there after an "OK"; null after a
// cancel, and when it went away with its screen.
template<typename Dialog>
QCoro::Task<QPointer<Dialog>> acceptedDialog(Dialog *dialog)
{
    // Taken before the wait, since the dialog may be deleted during it and the raw pointer cannot
    // tell.
    QPointer<Dialog> guard(dialog);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    const std::optional<int> result = co_await openDialogAndWait(dialog);
    if (result != QDialog::Accepted)
        co_return QPointer<Dialog>();
    // May still be null here if the dialog was deleted after it was accepted, so callers test the
    // pointer before they read from it.
    co_return guard;
}

} // namespace

DatePickerDialog::DatePickerDialog(QDate initial, QDate first, QDate last, QWidget *parent)
    : QDialog(parent)
    , m_calendar(new QCalendarWidget(this))
{
    setObjectName(QStringLiteral("datePickerDialog"));
    setWindowTitle(QStringLiteral("Select Date"));
    setModal(true);
    m_calendar->setObjectName(QStringLiteral("datePickerCalendar"));
    m_calendar->setGridVisible(true);
    // The range comes before the selection, which has to lie within it. With an invalid initial
    // day the calendar keeps its own default selection.
    m_calendar->setDateRange(first, last);
    if (initial.isValid())
        m_calendar->setSelectedDate(initial);
    // A double click or Enter on a day accepts at once, as "OK" would.
    connect(m_calendar, &QCalendarWidget::activated, this, &QDialog::accept);
    auto *column = new QVBoxLayout(this);
    column->addWidget(m_calendar);
    column->addWidget(okCancel(this));
}

TimePickerDialog::TimePickerDialog(QTime initial, QWidget *parent)
    : QDialog(parent)
    , m_edit(new QTimeEdit(initial, this))
{
    setObjectName(QStringLiteral("timePickerDialog"));
    setWindowTitle(QStringLiteral("Select Time"));
    setModal(true);
    m_edit->setObjectName(QStringLiteral("timePickerEdit"));
    m_edit->setDisplayFormat(QStringLiteral("HH:mm"));
    auto *column = new QVBoxLayout(this);
    column->addWidget(m_edit);
    column->addWidget(okCancel(this));
}

QCoro::Task<std::optional<QDate>> showDatePicker(QWidget *parent, QDate initial, QDate first, QDate last)
{
    const QPointer<DatePickerDialog> dialog =
        co_await acceptedDialog(new DatePickerDialog(initial, first, last, parent));
    if (!dialog)
        co_return std::nullopt;
    // Nothing suspends between the test above and this read, so the dialog cannot go away in
    // between.
    co_return dialog->calendar()->selectedDate();
}

QCoro::Task<std::optional<QTime>> showTimePicker(QWidget *parent, QTime initial)
{
    const QPointer<TimePickerDialog> dialog = co_await acceptedDialog(new TimePickerDialog(initial, parent));
    if (!dialog)
        co_return std::nullopt;
    co_return dialog->timeEdit()->time();
}

} // namespace pos
