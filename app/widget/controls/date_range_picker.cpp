/*
 * Lets the user pick a span of days on a calendar and hands it back through a coroutine. Clicks
 * reach pickDay, which fills m_first and m_last; showPicked then redraws the highlight, the
 * summary and the state of Save from these two. pickCustomDays turns a timestamp into a local day
 * and awaits showDateRangePicker, which opens the dialog and reads range() once it was accepted.
 * m_last is valid only together with m_first and is never the earlier of the two.
 */
#include "widget/controls/date_range_picker.h"

#include "platform/dialog_wait.h"
#include "platform/platform_helpers.h"
#include "util/toast.h"

#include <QCalendarWidget>
#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPointer>
#include <QPushButton>
#include <QTextCharFormat>
#include <QVBoxLayout>

namespace pos {

DateRangePickerDialog::DateRangePickerDialog(QDate firstDate, QDate lastDate, QWidget *parent)
    : QDialog(parent)
    , m_calendar(new QCalendarWidget(this))
    , m_summary(new QLabel(this))
    , m_save(new QPushButton(QStringLiteral("Save"), this))
{
    setObjectName(QStringLiteral("dateRangePicker"));
    setWindowTitle(QStringLiteral("Select range"));
    const QColor primary = getPrimaryColor();
    // Light whatever the system theme, in the primary colour.
    setStyleSheet(QStringLiteral("QDialog { background: white; color: black; }"
                                 "QCalendarWidget QWidget#qt_calendar_navigationbar { background: %1; }"
                                 "QCalendarWidget QToolButton { color: white; background: transparent; }"
                                 "QCalendarWidget QAbstractItemView { background: white; color: black;"
                                 " selection-background-color: %1; selection-color: white; }")
                      .arg(primary.name()));
    m_calendar->setObjectName(QStringLiteral("dateRangeCalendar"));
    m_calendar->setDateRange(firstDate, lastDate);
    m_calendar->setFirstDayOfWeek(Qt::Monday);
    // Fixed to British English whatever the system locale, to match the dates that showPicked
    // writes in the summary.
    m_calendar->setLocale(QLocale(QLocale::English, QLocale::UnitedKingdom));
    m_calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    m_calendar->setGridVisible(false);
    m_summary->setObjectName(QStringLiteral("dateRangeSummary"));
    QFont font = m_summary->font();
    font.setBold(true);
    font.setPixelSize(16);
    m_summary->setFont(font);

    auto *cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("dateRangeCancel"));
    m_save->setObjectName(QStringLiteral("dateRangeSave"));
    m_save->setEnabled(false);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_save, &QPushButton::clicked, this, &QDialog::accept);
    // clicked also fires for the day already selected, so a second tap on the same day gets
    // through and gives a range of one day; selectionChanged would stay silent.
    connect(m_calendar, &QCalendarWidget::clicked, this, &DateRangePickerDialog::pickDay);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cancel);
    buttons->addWidget(m_save);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_summary);
    layout->addWidget(m_calendar, 1);
    layout->addLayout(buttons);
    // Needs the calendar, the summary and Save to exist, and gives the summary its first text.
    showPicked();
}

void DateRangePickerDialog::pickDay(QDate day)
{
    // pickDay is public, so a day may come from elsewhere than the calendar's own signal; the
    // bounds are checked again here.
    if (!day.isValid() || day < m_calendar->minimumDate() || day > m_calendar->maximumDate())
        return;
    // A tap starts a new range when nothing is picked yet or a range is complete. Taps on the 10th
    // and then the 5th give 5 to 10; a third tap on the 20th makes that the first day, clears the
    // last and disables Save again.
    if (!m_first.isValid() || m_last.isValid()) {
        m_first = day;
        m_last = QDate();
    } else if (day < m_first) {
        m_last = m_first;
        m_first = day;
    } else {
        m_last = day;
    }
    showPicked();
}

std::optional<PickedDays> DateRangePickerDialog::range() const
{
    if (!m_first.isValid() || !m_last.isValid())
        return std::nullopt;
    return PickedDays{m_first, m_last};
}

void DateRangePickerDialog::showPicked()
{
    // A null date clears the formats of all days, so the highlight of the previous range does not
    // stay behind.
    m_calendar->setDateTextFormat(QDate(), QTextCharFormat());
    QTextCharFormat picked;
    QColor tint = getPrimaryColor();
    tint.setAlphaF(0.25);
    picked.setBackground(tint);
    if (m_first.isValid()) {
        // With one day picked the loop runs once and marks just that day.
        const QDate last = m_last.isValid() ? m_last : m_first;
        for (QDate day = m_first; day <= last; day = day.addDays(1))
            m_calendar->setDateTextFormat(day, picked);
    }
    const QLocale english(QLocale::English, QLocale::UnitedKingdom);
    const QString format = QStringLiteral("dd MMM yyyy");
    if (!m_first.isValid())
        m_summary->setText(QStringLiteral("Start Date - End Date"));
    else
        m_summary->setText(english.toString(m_first, format) + QStringLiteral(" - ") +
                           (m_last.isValid() ? english.toString(m_last, format) : QStringLiteral("End Date")));
    m_save->setEnabled(m_last.isValid());
}

QCoro::Task<std::optional<PickedDays>> showDateRangePicker(QWidget *parent, QDate today)
{
    // A guarded pointer, because the dialog deletes itself on closing and also goes when its
    // parent is destroyed during the wait.
    QPointer<DateRangePickerDialog> dialog =
        new DateRangePickerDialog(today.addDays(-36500), today.addDays(36500), parent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setModal(true);
    // Gone with its screen: none, rather than waiting for ever.
    const std::optional<int> result = co_await openDialogAndWait(dialog);
    // An empty result compares unequal to Accepted, so a dialog that ended without an answer gives
    // none, like a cancelled one.
    if (!dialog || result != QDialog::Accepted)
        co_return std::nullopt;
    co_return dialog->range();
}

QCoro::Task<std::optional<PickedDays>> pickCustomDays(QWidget *parent, qint64 nowMs)
{
    try {
        // The day depends on the local time zone: 23:30 UTC is already the next day at UTC+1.
        const QDate today = QDateTime::fromMSecsSinceEpoch(nowMs, Qt::LocalTime).date();
        const std::optional<PickedDays> picked = co_await showDateRangePicker(parent, today);
        co_return picked;
    } catch (const std::exception &error) {
        toast(errorMessage(error));
    }
    co_return std::nullopt;
}

} // namespace pos
