/*
 * Drives the printer configuration screen against a scripted backend and loopback printers, then
 * tests the label settings widgets by themselves. A screen test goes through open(), which writes
 * a terminal record, starts a session on it and shows the screen. It then edits controls found by
 * object name and runs an update or test print to its end with runTask. Checks compare three
 * places: what the server or printer received, the toasts, and the terminal the session holds. The
 * helpers that look up controls need open() first, because the screen pointer is null until then.
 * The label widget tests need no session: they build a widget from JSON and read its children.
 */
#include "model/terminal.h"
#include "screen/printer_config/label_settings_widgets.h"
#include "screen/printer_config/terminal_printer_configuration_screen.h"
#include "support/loopback_printer.h"
#include "support/run_task.h"
#include "support/screenshot.h"
#include "support/session_fixture.h"
#include "widget/controls/input_widget.h"

#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <memory>
#include <optional>

#include "model/json.h"

#include <gtest/gtest.h>

namespace pos::test {
namespace {

class PrinterConfigTest : public SessionFixture
{
protected:
    // The record has to be written before the session starts, so that the session and the screen
    // begin from the changed values. The returned reference is good until the next open() or the
    // end of the fixture, as the fixture owns the screen.
    TerminalPrinterConfigurationScreen &open(const Json &terminalChanges = Json::object())
    {
        // This default goes in first and the caller's entries are copied over it, so a test that
        // passes its own labelPrinterType wins.
        Json changes = {{"labelPrinterType", "network"}};
        for (auto it = terminalChanges.begin(); it != terminalChanges.end(); ++it)
            changes[it.key()] = it.value();
        writeBoundTerminal(changes);
        startBoundSession();
        screen = std::make_unique<TerminalPrinterConfigurationScreen>(*session);
        screen->resize(1200, 800);
        screen->show();
        // The capability table and the discovery fill in after the first display.
        QTest::qWait(50);
        return *screen;
    }

    // Searches the whole widget tree below the screen and gives null when no child has both this
    // type and this name. field() uses the result directly, so its name must belong to an
    // InputWidget on the screen.
    template<typename T>
    T *find(const char *name)
    {
        return screen->findChild<T *>(QLatin1String(name));
    }
    QLineEdit *field(const char *name) { return find<InputWidget>(name)->field(); }
    // Picks an entry the way a user would. The text must match an entry exactly, case included. A
    // failed ASSERT leaves only this helper, not the test that called it.
    void choose(const char *combo, const QString &text)
    {
        QComboBox *box = find<QComboBox>(combo);
        ASSERT_TRUE(box) << combo;
        const int index = box->findText(text);
        ASSERT_GE(index, 0) << text.toStdString();
        box->setCurrentIndex(index);
        // Qt emits activated only for a choice made by the user, not for setCurrentIndex, so it is
        // sent by hand for handlers that listen to it.
        emit box->activated(index);
    }

    // As a member of the derived class it is destroyed before the members of the base fixture.
    std::unique_ptr<TerminalPrinterConfigurationScreen> screen;
};

TEST_F(PrinterConfigTest, UpdateSendsTheRecordUnchangedAndHandsItToTheSession)
{
    apiServer.on("PUT", "/terminals/t1", ScriptedReply::json(200, R"({"result":{}})"));
    open();
    // A copy, not a reference: the checks after the update need the values from before it, or the
    // record would be compared with itself.
    const TerminalModel before = *session->terminal();
    ASSERT_EQ(before.labelSize, QStringLiteral("custom"));
    EXPECT_EQ(find<QComboBox>("receiptPrinterType")->currentText(), QStringLiteral("NETWORK"));
    EXPECT_EQ(find<QComboBox>("labelPrinterCommand")->currentText(), QStringLiteral("ZPL"));
    EXPECT_TRUE(find<QWidget>("customLabelSection")->isVisible());
    EXPECT_TRUE(find<QWidget>("placeholderHelp")->isVisible());
    saveScreenshot(screen.get(), QStringLiteral("printer_config_custom_labels"));

    runTask(screen->update());
    ASSERT_EQ(apiServer.requests().size(), 1);
    EXPECT_EQ(apiServer.requests().at(0).method, QStringLiteral("PUT"));
    // The body is parsed before comparing, so its spacing does not matter.
    EXPECT_EQ(Json::parse(apiServer.requests().at(0).body.toStdString()), before.toJson());
    EXPECT_EQ(toasts.messages(), QStringList({"Terminal Updated !"}));
    EXPECT_EQ(toasts.shown().at(0).toast.type, CustomToastType::success);
    EXPECT_EQ(session->terminal()->toJson(), before.toJson());
    EXPECT_FALSE(screen->isSaving());
}

TEST_F(PrinterConfigTest, EditsReachTheSessionOnlyWhenTheBackendAcceptsThem)
{
    // The replies are used in order: the first update is refused, the second accepted.
    apiServer.onSequence("PUT", "/terminals/t1",
                         {ScriptedReply::json(400, R"({"message":"Terminal is locked"})"),
                          ScriptedReply::json(200, R"({"result":{}})")});
    open();
    field("receiptThermalPrinterPort")->setText(QStringLiteral("9200"));
    choose("receiptPaperSize", QStringLiteral("58 mm"));

    runTask(screen->update());
    ASSERT_EQ(apiServer.requests().size(), 1);
    const Json sent = Json::parse(apiServer.requests().at(0).body.toStdString());
    EXPECT_EQ(sent["receiptThermalPrinterPort"], 9200);
    EXPECT_EQ(sent["receiptPaperSize"], 58);
    ASSERT_EQ(toasts.shown().size(), 1);
    EXPECT_EQ(toasts.shown().at(0).toast.type, CustomToastType::error);
    // After the refusal the session still has the stored 9101 and 80, although 9200 and 58 were
    // sent.
    EXPECT_EQ(session->terminal()->receiptThermalPrinterPort, 9101);
    EXPECT_EQ(session->terminal()->receiptPaperSize, 80);

    // The edits are still on the screen: a second Update sends them again.
    toasts.clear();
    runTask(screen->update());
    EXPECT_EQ(toasts.messages(), QStringList({"Terminal Updated !"}));
    EXPECT_EQ(session->terminal()->receiptThermalPrinterPort, 9200);
    EXPECT_EQ(session->terminal()->receiptPaperSize, 58);
}

TEST_F(PrinterConfigTest, RefusesWhatCannotBeSavedBeforeSendingAnything)
{
    // A fixed size with no custom settings stored lets the last case switch to Custom and find
    // nothing configured.
    open({{"labelSize", "60x30mm"}, {"customZPLLabel", nullptr}});
    const TerminalModel before = *session->terminal();
    const struct
    {
        // Runs on the screen as the case before left it, so the order of the cases matters.
        std::function<void()> edit;
        const char *message;
    } cases[] = {
        {[&] { field("receiptThermalPrinterPort")->setText(QStringLiteral("70000")); },
         "Please enter a receipt printer port from 1 to 65535"},
        {[&] { field("receiptThermalPrinterPort")->setText(QStringLiteral("abc")); },
         "Please enter a receipt printer port from 1 to 65535"},
        {[&] {
             // Puts a valid port back in place of "abc", so that the missing USB printer is the
             // only problem left to report.
             field("receiptThermalPrinterPort")->setText(QStringLiteral("9101"));
             choose("receiptPrinterType", QStringLiteral("USB"));
         },
         "Please select a receipt printer"},
        {[&] {
             // Returning to NETWORK removes the need for a selected printer, which leaves the
             // label settings as the one problem.
             choose("receiptPrinterType", QStringLiteral("NETWORK"));
             choose("labelSize", QStringLiteral("Custom"));
         },
         "Please provide configuration settings for product batch label !"},
    };
    for (const auto &c : cases) {
        toasts.clear();
        c.edit();
        runTask(screen->update());
        EXPECT_EQ(toasts.messages(), QStringList({QString::fromLatin1(c.message)}));
    }
    EXPECT_TRUE(apiServer.requests().isEmpty());
    EXPECT_EQ(session->terminal()->toJson(), before.toJson());
    // The custom section shows a prompt for each kind without settings, and no help while none are stored.
    EXPECT_TRUE(find<QWidget>("customLabelSection")->isVisible());
    EXPECT_FALSE(find<QWidget>("placeholderHelp")->isVisible());
    EXPECT_EQ(screen->findChildren<QPushButton *>(QStringLiteral("configureLabelSettings")).size(), 3);
}

TEST_F(PrinterConfigTest, StoredProfileAndCodeTableTheTableLacksAreKeptAndShown)
{
    apiServer.on("PUT", "/terminals/t1", ScriptedReply::json(200, R"({"result":{}})"));
    open({{"receiptPrinterEscProfile", "XP-58"},
          {"receiptPrinterEscCodePage", "CP999"},
          {"labelPrinterDeviceCommand", "esc"},
          {"labelPrinterEscCodePage", "KATAKANA"}});
    EXPECT_EQ(find<QComboBox>("receiptProfile")->currentText(), QStringLiteral("XP-58"));
    EXPECT_EQ(find<QLabel>("receiptCodeTableText")->text(), QStringLiteral("Please select a printer profile"));
    EXPECT_EQ(find<QComboBox>("labelCodeTable")->currentText(), QStringLiteral("KATAKANA"));
    // Update runs before another profile is chosen, since that choice replaces the stored code
    // table.
    runTask(screen->update());
    ASSERT_EQ(apiServer.requests().size(), 1);
    const Json sent = Json::parse(apiServer.requests().at(0).body.toStdString());
    EXPECT_EQ(sent["receiptPrinterEscProfile"], "XP-58");
    // CP999 is sent although the screen shows only a prompt in its place, so saving does not lose
    // a value that cannot be displayed.
    EXPECT_EQ(sent["receiptPrinterEscCodePage"], "CP999");
    EXPECT_EQ(sent["labelPrinterEscCodePage"], "KATAKANA");

    // Choosing a profile takes its first code table.
    choose("receiptProfile", QStringLiteral("SIMPLE"));
    EXPECT_EQ(find<QComboBox>("receiptCodeTable")->currentText(), QStringLiteral("CP437"));
}

TEST_F(PrinterConfigTest, TestPrintsReachTheLoopbackPrinters)
{
    // Both printers exist before open(), because the ports they listen on go into the terminal
    // record.
    LoopbackPrinter receipt;
    LoopbackPrinter label;
    open({{"receiptThermalPrinterPort", receipt.port()},
          {"labelThermalPrinterPort", label.port()},
          {"labelSize", "60x30mm"}});
    runTask(screen->testReceipt());
    runTask(screen->testLabel());
    ASSERT_TRUE(receipt.waitForConnections(1));
    ASSERT_TRUE(label.waitForConnections(1));
    // ESC @ initialises an ESC/POS printer. The receipt starts with it and ends with a paper cut
    // followed by it again, so the next job starts from a reset state.
    EXPECT_TRUE(receipt.connections().at(0).startsWith("\x1b@"));
    EXPECT_TRUE(receipt.connections().at(0).endsWith(QByteArray("\x1dV0\x1b@")));
    // Three fixed-size ZPL labels in one transmission.
    EXPECT_EQ(label.connections().at(0).count("^XA"), 6);
    EXPECT_TRUE(toasts.messages().isEmpty());
}

TEST(LabelSettingsFormTest, StartsAtSixAddsRangesAndReportsProblems)
{
    QList<Json> reported;
    // The callback writes to the list above, which is declared first and therefore outlives the
    // form.
    LabelSettingsForm form(std::nullopt, [&](const Json &json) { reported.append(json); });
    EXPECT_EQ(form.findChild<QLineEdit *>(QStringLiteral("serialNumberLast"))->text(), QStringLiteral("6"));
    QPushButton *add = form.findChild<QPushButton *>(QStringLiteral("addRange"));
    add->click();
    add->click();
    ASSERT_EQ(reported.size(), 2);
    EXPECT_EQ(reported.last(), Json::parse(R"({"productNameSplit":{"ranges":[{"start":0,"end":38},
                                                    {"start":38,"end":76}]},"serialNumberLast":6})"));
    // A range may start where the one before ends: 0 to 38 and 38 to 76 touch but do not overlap.
    EXPECT_FALSE(form.validateAll());

    LabelSettingsForm overlapping(Json::parse(R"({"serialNumberLast":0,"productNameSplit":{"ranges":[
                                                      {"start":0,"end":38},{"start":30,"end":60}]}})"),
                                  {});
    // This form has two problems, a serial length of 0 and a second range starting at 30, before
    // the first ends at 38. The serial length is reported first, and the ranges come up once it is
    // valid.
    EXPECT_EQ(overlapping.validateAll(), QStringLiteral("serialNumberLast must be at least 1"));
    QLineEdit *serial = overlapping.findChild<QLineEdit *>(QStringLiteral("serialNumberLast"));
    serial->clear();
    // Typed key by key because QLineEdit emits textEdited for user input but not for setText.
    QTest::keyClicks(serial, QStringLiteral("4"));
    EXPECT_EQ(overlapping.validateAll(), QStringLiteral("Ranges must be ascending & non-overlapping"));
    // Emptying the field counts as 1.
    QTest::keyClick(serial, Qt::Key_Backspace);
    EXPECT_EQ(overlapping.currentJson()["serialNumberLast"], 1);
}

// Both parameters are taken by value so that they live in the coroutine while it is suspended;
// references could dangle by then. The dialog's result is dropped, as only the end of the wait
// matters.
QCoro::Task<void> noteWhenDone(QCoro::Task<std::optional<Json>> task, std::shared_ptr<bool> done)
{
    co_await std::move(task);
    *done = true;
}

TEST(LabelSettingsDialogTest, ClosingTheScreenUnderTheDialogEndsTheWaitForIt)
{
    // On the heap because the test itself deletes it while the dialog is open.
    auto *screen = new QWidget;
    screen->resize(600, 400);
    screen->show();
    auto done = std::make_shared<bool>(false);
    // A QCoro task starts at once, so the dialog can be looked up on the next line. The returned
    // task is discarded, but the coroutine runs on and the shared flag tells when it ends.
    noteWhenDone(showEditLabelSettingsDialog(screen, std::nullopt), done);
    QPointer<QDialog> dialog = screen->findChild<QDialog *>(QStringLiteral("editLabelSettingsDialog"));
    ASSERT_TRUE(dialog);
    EXPECT_TRUE(dialog->isVisible());
    // Shows that the wait is really pending; without this, a task that ended at once would pass
    // the last check too.
    EXPECT_FALSE(*done);
    // The dialog goes with its screen: Qt says nothing of it finishing, yet the waiting task ends.
    delete screen;
    EXPECT_TRUE(dialog.isNull());
    EXPECT_TRUE(waitUntil([&] { return *done; }));
}

TEST(LabelSettingsCardTest, SummarisesTheSettings)
{
    LabelSettingsCard card(Json::parse(R"({"productNameSplit":{"ranges":[{"start":3.7},5,{"start":1,"end":9}]}})"), {});
    EXPECT_EQ(card.findChild<QLabel *>(QStringLiteral("serialTailChip"))->text(),
              QStringLiteral("Serial Tail • <b>last 0 chars</b>"));
    EXPECT_EQ(card.findChild<QLabel *>(QStringLiteral("rangesChip"))->text(), QStringLiteral("Ranges • <b>2</b>"));
    EXPECT_TRUE(card.findChild<QLabel *>(QStringLiteral("rangesCaption")));
    QStringList cells;
    for (QLabel *label : card.findChild<QWidget *>(QStringLiteral("rangesTable"))->findChildren<QLabel *>())
        cells.append(label->text());
    // A start of 3.7 is cut to 3 and a missing end reads as 0. The bare 5 is not an object and is
    // skipped, and the rows are numbered after that, so the third entry becomes #2.
    EXPECT_EQ(cells, QStringList({"Index", "Start", "End", "#1", "3", "0", "#2", "1", "9"}));
}

TEST(LabelSettingsCardTest, NumbersNoIntCanHoldCountAsMissing)
{
    // Stored settings are outside input: a figure beyond int's range reads as absent, never as a wrapped value.
    const Json settings = Json::parse(R"({"serialNumberLast": 1e300, "productNameSplit": {"ranges": [
        {"start": -3000000000, "end": 18446744073709551615}, {"start": 2147483647, "end": -1e300},
        {"start": 3000000000, "end": -2147483648}]}})");
    LabelSettingsCard card(settings, {});
    EXPECT_EQ(card.findChild<QLabel *>(QStringLiteral("serialTailChip"))->text(),
              QStringLiteral("Serial Tail • <b>last 0 chars</b>"));
    QStringList cells;
    for (QLabel *label : card.findChild<QWidget *>(QStringLiteral("rangesTable"))->findChildren<QLabel *>())
        cells.append(label->text());
    // The int limits 2147483647 and -2147483648 are kept as they are, while figures just as plain
    // but outside them, such as 3000000000, become 0.
    EXPECT_EQ(cells, QStringList(
                         {"Index", "Start", "End", "#1", "0", "0", "#2", "2147483647", "0", "#3", "0", "-2147483648"}));

    LabelSettingsForm form(settings, {});
    // For the same unusable figure the card shows 0 but the form falls back to 1, the smallest
    // length it accepts. The 6 seen earlier is for a form opened without settings.
    EXPECT_EQ(form.currentJson()["serialNumberLast"], 1);
    EXPECT_EQ(form.validateAll(), std::nullopt);
}

TEST(LabelPlaceholdersTest, GroupsFollowEachKindsSettings)
{
    LabelSettings three;
    three.productNameSplit.ranges = QList<ProductNameRange>{{0, 1}, {1, 2}, {2, 3}};
    LabelSettings one;
    one.serialNumberLast = 1;
    // The arguments are in the order of the groups: product batch, job, buyback. Only the job has
    // three name ranges, so a mix-up would show in the entries below.
    const auto groups = buildGroups(one, three, one);
    ASSERT_EQ(groups.size(), 3);
    EXPECT_EQ(groups[0].first, QStringLiteral("Product Batch"));
    EXPECT_EQ(groups[1].first, QStringLiteral("Job"));
    EXPECT_EQ(groups[2].first, QStringLiteral("BuyBack"));
    EXPECT_EQ(groups[0].second.at(0).first, QStringLiteral("productNamePart1"));
    // Name parts come first in a group, so later entries shift with their number: the first one
    // after them is at index 1 here and at index 3 for the job.
    EXPECT_EQ(groups[0].second.at(1).first, QStringLiteral("date"));
    EXPECT_EQ(groups[1].second.at(2).first, QStringLiteral("productNamePart3"));
    EXPECT_EQ(groups[1].second.at(3).first, QStringLiteral("repairId"));
    // A serial length of 1 gives the singular "character".
    EXPECT_EQ(groups[2].second.at(3).second, QStringLiteral("Last 1 character of Serial Number"));
}

} // namespace
} // namespace pos::test
