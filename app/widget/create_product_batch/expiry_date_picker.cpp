#include "widget/create_product_batch/expiry_date_picker.h"

#include <QCalendarWidget>
#include <QDialog>
#include <QDialogButtonBox>
#include <QToolButton>
#include <QVBoxLayout>

namespace pos {

void openExpiryDatePicker(QWidget *parent, QDate today, std::optional<QDate> current,
                          std::function<void(QDate day)> picked)
{
    auto *dialog = new QDialog(parent);
    dialog->setObjectName(QStringLiteral("expiryPicker"));
    dialog->setWindowTitle(QStringLiteral("Date of Expiry"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    auto *column = new QVBoxLayout(dialog);
    auto *calendar = new QCalendarWidget(dialog);
    calendar->setObjectName(QStringLiteral("expiryCalendar"));
    calendar->setMinimumDate(today);
    calendar->setMaximumDate(QDate(today.year() + 100, 1, 1));
    calendar->setSelectedDate(current.value_or(today));
    column->addWidget(calendar);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    QObject::connect(calendar, &QCalendarWidget::activated, dialog, &QDialog::accept);
    column->addWidget(buttons);
    QObject::connect(dialog, &QDialog::accepted, dialog,
                     [calendar, picked = std::move(picked)] { picked(calendar->selectedDate()); });
    dialog->open();
    // The picker starts in year selection: the calendar's own year field, opened as a click on the year opens it.
    if (auto *year = calendar->findChild<QToolButton *>(QStringLiteral("qt_calendar_yearbutton")))
        year->click();
}

} // namespace pos
