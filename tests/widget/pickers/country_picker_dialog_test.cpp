// "Select Country": every country, narrowed by what is typed, a row closing the dialog with its country.

#include "widget/pickers/country_picker_dialog.h"
#include "widget/pickers/search_alert_dialog.h"

#include "support/run_task.h"
#include "support/screenshot.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>

#include <gtest/gtest.h>

namespace pos {
namespace {

// Checks the country dialog twice: shown directly, to see the rows narrow and return, and opened
// through openPicker, to see a clicked row become the task's result. Tests name a country by its
// ISO code, and rowOf turns that into an index into countries(), or -1 when the code is unknown.
// The same index is used on the list widget, so both must keep the same order.
int rowOf(const CountryPickerDialog &dialog, const QString &isoCode)
{
    for (int row = 0; row < dialog.countries().size(); ++row) {
        if (dialog.countries()[row].isoCode == isoCode)
            return row;
    }
    return -1;
}

TEST(CountryPickerDialog, NarrowsTheRowsAsTypedAndSaysWhenNoneIsLeft)
{
    CountryPickerDialog dialog;
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Select Country"));
    EXPECT_EQ(dialog.visibleCount(), dialog.countries().size());
    const int jordan = rowOf(dialog, QStringLiteral("JO"));
    // Stops here on -1, since item(-1) would give a null pointer to the next check.
    ASSERT_GE(jordan, 0);
    EXPECT_EQ(dialog.list()->item(jordan)->text(), QStringLiteral("Jordan - Jordanian Dinar (JOD)"));

    QTest::keyClicks(dialog.searchField(), QStringLiteral("jor"));
    EXPECT_EQ(dialog.visibleCount(), 1);
    EXPECT_FALSE(dialog.list()->item(jordan)->isHidden());
    // Filtering hides items and does not remove them, so indexes taken before typing still hold.
    EXPECT_TRUE(dialog.list()->item(rowOf(dialog, QStringLiteral("DE")))->isHidden());
    test::saveScreenshot(&dialog, QStringLiteral("country_picker"));

    dialog.searchField()->setText(QStringLiteral("qqq"));
    EXPECT_EQ(dialog.visibleCount(), 0);
    EXPECT_TRUE(dialog.showsEmptyText());
    EXPECT_EQ(dialog.findChild<QLabel *>(QStringLiteral("countryPickerEmpty"))->text(),
              QStringLiteral("No country found."));
    dialog.searchField()->clear();
    EXPECT_FALSE(dialog.showsEmptyText());
    EXPECT_EQ(dialog.visibleCount(), dialog.countries().size());
}

TEST(CountryPickerDialog, ATappedRowClosesWithItsCountry)
{
    QWidget context;
    context.resize(800, 600);
    context.show();
    auto task = openPicker<CountryPickerDialog>(&context);
    CountryPickerDialog *dialog = nullptr;
    ASSERT_TRUE(test::waitUntil([&] { return (dialog = context.findChild<CountryPickerDialog *>()) != nullptr; }));
    dialog->searchField()->setText(QStringLiteral("Germ"));
    const int germany = rowOf(*dialog, QStringLiteral("DE"));
    QListWidgetItem *item = dialog->list()->item(germany);
    // visualItemRect is in viewport coordinates, so the click goes to the viewport and not to the
    // list. Narrowing to "Germ" first brings the row into view.
    QTest::mouseClick(dialog->list()->viewport(), Qt::LeftButton, {}, dialog->list()->visualItemRect(item).center());
    // The dialog was already found and clicked, so this only collects the result of a task that is
    // running.
    const std::optional<CountryModel> chosen = test::runTask(std::move(task));
    ASSERT_TRUE(chosen.has_value());
    EXPECT_EQ(chosen->isoCode, QStringLiteral("DE"));
    EXPECT_EQ(chosen->currencyCode, QStringLiteral("EUR"));
}

} // namespace
} // namespace pos
