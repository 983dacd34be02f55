/*
 * Drives the range, date and time pickers and the period drop-down without a user, by sending
 * calendar signals, picking days in code and clicking the dialogs' buttons. Each show function
 * returns a task and opens its dialog as a child of the given parent. The test finds that dialog,
 * answers it, and only then runs the task to read the result. A closed dialog can stay a child
 * until its deferred deletion is processed, so the tests flush those deletions before they look
 * for another dialog of the same type.
 */
#include "widget/controls/date_range_picker.h"
#include "widget/controls/date_time_pickers.h"
#include "widget/controls/period_choice.h"

#include "support/recording_toast_sink.h"
#include "support/run_task.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTextCharFormat>
#include <QTimeEdit>

#include <memory>
#include <stdexcept>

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
    // One day is not yet a range, so Save stays disabled until the second tap.
    EXPECT_FALSE(save->isEnabled());
    emit dialog.calendar()->clicked(QDate(2024, 3, 5));
    ASSERT_TRUE(dialog.range().has_value());
    // The taps came as 12 then 5 March, and the range is put in order, 5 to 12.
    EXPECT_EQ(*dialog.range(), PickedDays(QDate(2024, 3, 5), QDate(2024, 3, 12)));
    EXPECT_TRUE(save->isEnabled());
    EXPECT_EQ(dialog.findChild<QLabel *>("dateRangeSummary")->text(), "05 Mar 2024 - 12 Mar 2024");
    // The picked days are marked, the others not.
    EXPECT_TRUE(dialog.calendar()->dateTextFormat(QDate(2024, 3, 8)).background().style() != Qt::NoBrush);
    // The 13th is the first day after the range, which catches a marking that runs one day too
    // far.
    EXPECT_TRUE(dialog.calendar()->dateTextFormat(QDate(2024, 3, 13)).background().style() == Qt::NoBrush);

    // A third tap starts again; a day outside the limits is ignored.
    emit dialog.calendar()->clicked(QDate(2024, 6, 1));
    // The finished range is dropped and 1 June becomes the first day of a new one.
    EXPECT_FALSE(dialog.range().has_value());
    dialog.pickDay(QDate(2025, 1, 2));
    EXPECT_FALSE(dialog.range().has_value());
    // 2 January 2025 lies past the limit of 31 December 2024 and left the first day as it was.
    // This second tap on 1 June therefore closes a range of a single day.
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
        // An ASSERT macro returns without a value and would not compile in this lambda, which
        // returns the answer.
        EXPECT_NE(dialog, nullptr);
        // The limits lie 36500 days, a hundred times 365, on either side of the day passed in.
        EXPECT_EQ(dialog->calendar()->minimumDate(), QDate(2024, 3, 5).addDays(-36500));
        EXPECT_EQ(dialog->calendar()->maximumDate(), QDate(2024, 3, 5).addDays(36500));
        dialog->pickDay(QDate(2024, 3, 1));
        dialog->pickDay(QDate(2024, 3, 2));
        if (save)
            dialog->findChild<QPushButton *>("dateRangeSave")->click();
        else
            dialog->findChild<QPushButton *>("dateRangeCancel")->click();
        // The button was clicked before the task is waited for, so the answer has to be kept until
        // the task is read.
        return test::runTask(std::move(task));
    };
    EXPECT_EQ(pick(true), PickedDays(QDate(2024, 3, 1), QDate(2024, 3, 2)));
    // Both days were picked here too, and Cancel must still discard them.
    EXPECT_EQ(pick(false), std::nullopt);
}

TEST(DateRangePickerTest, APickerWhoseScreenClosesAnswersNothing)
{
    // Each picker is opened over a screen that closes while it is open: the awaiting code goes on, with nothing
    // picked, rather than waiting for ever.
    auto parent = std::make_unique<QWidget>();
    parent->show();
    auto range = showDateRangePicker(parent.get(), QDate(2024, 3, 5));
    auto date = showDatePicker(parent.get(), QDate(2024, 3, 5), QDate(2000, 1, 1), QDate(2025, 3, 5));
    auto time = showTimePicker(parent.get(), QTime(9, 30));
    EXPECT_NE(parent->findChild<DateRangePickerDialog *>(), nullptr);
    EXPECT_NE(parent->findChild<DatePickerDialog *>(), nullptr);
    EXPECT_NE(parent->findChild<TimePickerDialog *>(), nullptr);
    // Deletes the three open dialogs along with their parent while their tasks are still
    // unanswered.
    parent.reset();
    // The time limit is there for a task that never resumes, so that it fails this test and does
    // not hold up the run.
    EXPECT_EQ(test::runTask(std::move(range), std::chrono::seconds(2)), std::nullopt);
    EXPECT_EQ(test::runTask(std::move(date), std::chrono::seconds(2)), std::nullopt);
    EXPECT_EQ(test::runTask(std::move(time), std::chrono::seconds(2)), std::nullopt);
}

TEST(DateRangePickerTest, TheDateAndTimePickersAnswerWithTheChoiceOrNothing)
{
    QWidget parent;
    parent.show();
    auto date = showDatePicker(&parent, QDate(2024, 3, 5), QDate(2000, 1, 1), QDate(2025, 3, 5));
    auto *calendar = parent.findChild<DatePickerDialog *>();
    ASSERT_NE(calendar, nullptr);
    EXPECT_EQ(calendar->calendar()->selectedDate(), QDate(2024, 3, 5));
    // The dialog opens on 5 March and OK must answer with the calendar's selection at that moment,
    // the 9th.
    calendar->calendar()->setSelectedDate(QDate(2024, 3, 9));
    calendar->findChild<QPushButton *>("pickerOk")->click();
    // The application's event loop deletes the closed dialog before the wait resumes: the choice outlives it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(test::runTask(std::move(date)), QDate(2024, 3, 9));

    auto time = showTimePicker(&parent, QTime(9, 30));
    auto *clock = parent.findChild<TimePickerDialog *>();
    ASSERT_NE(clock, nullptr);
    clock->timeEdit()->setTime(QTime(14, 30));
    clock->findChild<QPushButton *>("pickerOk")->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(test::runTask(std::move(time)), QTime(14, 30));

    // The lookup below takes a TimePickerDialog found under parent, so the one already answered
    // must be gone by then.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    auto cancelled = showTimePicker(&parent, QTime(9, 30));
    parent.findChild<TimePickerDialog *>()->findChild<QPushButton *>("pickerCancel")->click();
    EXPECT_EQ(test::runTask(std::move(cancelled)), std::nullopt);
}

TEST(PeriodChoiceTest, AFailureOfTheHeaderAfterAPickOrAChoiceIsToasted)
{
    test::RecordingToastSink toasts;
    QWidget header;
    // 5 March 2024, noon.
    PeriodChoice period({static_cast<int>(DatePreset::today), static_cast<int>(DatePreset::customRange)},
                        static_cast<int>(DatePreset::today), [] { return qint64(1709640000000); });
    // The box is placed under the header so that the picker opens there and findChild() on the
    // header can reach it.
    period.box()->setParent(&header);
    header.show();
    // Stands for a header that fails while it reacts to the change. Both ways of choosing below
    // must turn the exception into a toast.
    QObject::connect(&period, &PeriodChoice::changed, &period,
                     [] { throw std::runtime_error("The report could not follow the period"); });

    // Custom Range: the picker opens over the header; the header fails once the days are picked.
    period.choose(static_cast<int>(DatePreset::customRange));
    DateRangePickerDialog *dialog = header.findChild<DateRangePickerDialog *>();
    ASSERT_NE(dialog, nullptr);
    dialog->pickDay(QDate(2024, 3, 1));
    dialog->pickDay(QDate(2024, 3, 2));
    dialog->accept();
    // The picked range comes back through a task, so the toast may need the event loop. The
    // drop-down path further down is checked at once.
    ASSERT_TRUE(test::waitUntil([&] { return !toasts.messages().isEmpty(); }));
    EXPECT_EQ(toasts.messages().last(), "The report could not follow the period");

    // A preset chosen on the drop-down.
    const qsizetype before = toasts.messages().size();
    QComboBox *box = period.box();
    box->setCurrentIndex(0);
    // Setting the index in code does not emit activated(), the signal of a user's choice, so it is
    // sent by hand.
    emit box->activated(0);
    ASSERT_EQ(toasts.messages().size(), before + 1);
    EXPECT_EQ(toasts.messages().last(), "The report could not follow the period");
}

} // namespace
} // namespace pos
