#include "widget/controls/date_time_pickers.h"

#include <QCalendarWidget>
#include <QDialogButtonBox>
#include <QPointer>
#include <QPushButton>
#include <QTimeEdit>
#include <QVBoxLayout>

#include <QCoroSignal>

namespace pos {

namespace {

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

// Opens `dialog` (deleted when it finishes) and completes with whether it was accepted; false when it goes away.
QCoro::Task<bool> accepted(QDialog *dialog)
{
    QPointer<QDialog> guard(dialog);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
    const int result = co_await qCoro(dialog, &QDialog::finished);
    co_return guard &&result == QDialog::Accepted;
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
    m_calendar->setDateRange(first, last);
    if (initial.isValid())
        m_calendar->setSelectedDate(initial);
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
    auto *dialog = new DatePickerDialog(initial, first, last, parent);
    QPointer<DatePickerDialog> guard(dialog);
    std::optional<QDate> chosen;
    QObject::connect(dialog, &QDialog::accepted, dialog,
                     [dialog, &chosen] { chosen = dialog->calendar()->selectedDate(); });
    const bool ok = co_await accepted(dialog);
    co_return ok ? chosen : std::nullopt;
}

QCoro::Task<std::optional<QTime>> showTimePicker(QWidget *parent, QTime initial)
{
    auto *dialog = new TimePickerDialog(initial, parent);
    std::optional<QTime> chosen;
    QObject::connect(dialog, &QDialog::accepted, dialog, [dialog, &chosen] { chosen = dialog->timeEdit()->time(); });
    const bool ok = co_await accepted(dialog);
    co_return ok ? chosen : std::nullopt;
}

} // namespace pos
