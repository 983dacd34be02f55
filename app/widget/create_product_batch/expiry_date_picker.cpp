/*
 * Builds a window-modal dialog with two stacked pages, a grid of years and a calendar; the
 * calendar's selected day is the single state both pages work on. Clicking a year moves that day
 * into the chosen year and turns to the calendar page. Accepting the dialog, by OK or by
 * activating a day, hands the calendar's day to the callback. The function returns once the dialog
 * is open, so the result arrives later, from the event loop.
 */
#include "widget/create_product_batch/expiry_date_picker.h"

#include <QCalendarWidget>
#include <QDialog>
#include <QDialogButtonBox>
#include <QListWidget>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace pos {

void openExpiryDatePicker(QWidget *parent, QDate today, std::optional<QDate> current,
                          std::function<void(QDate day)> picked)
{
    auto *dialog = new QDialog(parent);
    dialog->setObjectName(QStringLiteral("expiryPicker"));
    dialog->setWindowTitle(QStringLiteral("Date of Expiry"));
    // No pointer to the dialog is kept after the return, so it has to delete itself, with its
    // pages and connections, when it closes.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    auto *column = new QVBoxLayout(dialog);
    auto *pages = new QStackedWidget(dialog);
    pages->setObjectName(QStringLiteral("expiryPages"));

    const QDate first = current.value_or(today);
    const QDate last(today.year() + 100, 1, 1);
    // The picker opens on the years; a chosen year leads to its calendar.
    auto *years = new QListWidget(pages);
    years->setObjectName(QStringLiteral("expiryYears"));
    years->setViewMode(QListView::IconMode);
    years->setFlow(QListView::LeftToRight);
    years->setResizeMode(QListView::Adjust);
    years->setGridSize(QSize(72, 36));
    years->setMovement(QListView::Static);
    for (int year = today.year(); year <= last.year(); ++year) {
        auto *item = new QListWidgetItem(QString::number(year), years);
        item->setData(Qt::UserRole, year);
        item->setTextAlignment(Qt::AlignCenter);
        if (year == first.year())
            years->setCurrentItem(item);
    }
    pages->addWidget(years);

    auto *calendar = new QCalendarWidget(pages);
    calendar->setObjectName(QStringLiteral("expiryCalendar"));
    calendar->setMinimumDate(today);
    calendar->setMaximumDate(last);
    calendar->setSelectedDate(first);
    pages->addWidget(calendar);
    pages->setCurrentWidget(years);
    column->addWidget(pages);
    // A stored day from a past year matches no entry in the list, which leaves no current item to
    // scroll to.
    if (QListWidgetItem *chosen = years->currentItem())
        years->scrollToItem(chosen, QAbstractItemView::PositionAtCenter);

    QObject::connect(years, &QListWidget::itemClicked, dialog, [pages, calendar](QListWidgetItem *item) {
        const int year = item->data(Qt::UserRole).toInt();
        const QDate shown = calendar->selectedDate();
        // The same day and month in the chosen year, kept within the calendar's range.
        QDate day(year, shown.month(), qMin(shown.day(), QDate(year, shown.month(), 1).daysInMonth()));
        // With today at 15 June 2025 and 3 March 2026 selected, clicking 2025 gives 3 March 2025,
        // which is raised to 15 June; clicking 2125 gives 1 January 2125.
        day = qBound(calendar->minimumDate(), day, calendar->maximumDate());
        calendar->setSelectedDate(day);
        calendar->setCurrentPage(day.year(), day.month());
        pages->setCurrentWidget(calendar);
    });

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    QObject::connect(calendar, &QCalendarWidget::activated, dialog, &QDialog::accept);
    column->addWidget(buttons);
    // Only acceptance is connected, so cancelling never runs the callback. OK pressed while the
    // years still show returns the day the calendar started on.
    QObject::connect(dialog, &QDialog::accepted, dialog,
                     [calendar, picked = std::move(picked)] { picked(calendar->selectedDate()); });
    dialog->open();
}

} // namespace pos
