#include "widget/controls/date_range_picker.h"

#include "support/run_task.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QLabel>
#include <QPushButton>
#include <QTextCharFormat>

#include <gtest/gtest.h>

namespace pos {
namespace {

TEST(DateRangePickerTest, TwoTapsPickARangeInEitherOrderWithinTheLimits)
{
    DateRangePickerDialog dialog(QDate(2024, 1, 1), QDate(2024, 12, 31));
    auto *save = dialog.findChild<QPushButton *>("dateRangeSave");
    ASSERT_NE(save, nullptr);
    EXPECT_FALSE(save->isEnabled());
    EXPECT_FALSE(dialog.range().has_value());

    // The calendar's own tap signal, as a click on a day sends it.
    emit dialog.calendar()->clicked(QDate(2024, 3, 12));
    EXPECT_FALSE(save->isEnabled());
    emit dialog.calendar()->clicked(QDate(2024, 3, 5));
    ASSERT_TRUE(dialog.range().has_value());
    EXPECT_EQ(*dialog.range(), PickedDays(QDate(2024, 3, 5), QDate(2024, 3, 12)));
    EXPECT_TRUE(save->isEnabled());
    EXPECT_EQ(dialog.findChild<QLabel *>("dateRangeSummary")->text(), "05 Mar 2024 - 12 Mar 2024");
    // The picked days are marked, the others not.
    EXPECT_TRUE(dialog.calendar()->dateTextFormat(QDate(2024, 3, 8)).background().style() != Qt::NoBrush);
    EXPECT_TRUE(dialog.calendar()->dateTextFormat(QDate(2024, 3, 13)).background().style() == Qt::NoBrush);

    // A third tap starts again; a day outside the limits is ignored.
    emit dialog.calendar()->clicked(QDate(2024, 6, 1));
    EXPECT_FALSE(dialog.range().has_value());
    dialog.pickDay(QDate(2025, 1, 2));
    EXPECT_FALSE(dialog.range().has_value());
    dialog.pickDay(QDate(2024, 6, 1));
    EXPECT_EQ(*dialog.range(), PickedDays(QDate(2024, 6, 1), QDate(2024, 6, 1)));
}

TEST(DateRangePickerTest, TheOpenedPickerAnswersWithTheSavedRangeOrNothing)
{
    QWidget parent;
    parent.show();
    auto pick = [&](bool save) {
        // The picker of an earlier round is deleted first.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        auto task = showDateRangePicker(&parent, QDate(2024, 3, 5));
        DateRangePickerDialog *dialog = parent.findChild<DateRangePickerDialog *>();
        EXPECT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->calendar()->minimumDate(), QDate(2024, 3, 5).addDays(-36500));
        EXPECT_EQ(dialog->calendar()->maximumDate(), QDate(2024, 3, 5).addDays(36500));
        dialog->pickDay(QDate(2024, 3, 1));
        dialog->pickDay(QDate(2024, 3, 2));
        if (save)
            dialog->findChild<QPushButton *>("dateRangeSave")->click();
        else
            dialog->findChild<QPushButton *>("dateRangeCancel")->click();
        return test::runTask(std::move(task));
    };
    EXPECT_EQ(pick(true), PickedDays(QDate(2024, 3, 1), QDate(2024, 3, 2)));
    EXPECT_EQ(pick(false), std::nullopt);
}

} // namespace
} // namespace pos
