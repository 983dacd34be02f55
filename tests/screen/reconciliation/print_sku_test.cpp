/*
 * Drives the label dialog from opening to printer bytes, against terminal documents written by the
 * fixture, a scripted batch endpoint and a loopback printer. The printing tests wait until
 * terminals are offered, pick one, run the print task to its end, then check the toasts, the
 * requests and what reached the printer. The wait has to come before the pick, because the pick
 * looks the terminal up by id in the filled list.
 */
#include "screen/reconciliation/reconciliation_fixture.h"

#include "screen/reconciliation/alert/print_sku_alert_dialog.h"
#include "support/till_fixture.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

namespace pos::test::reconciliation {
namespace {

class PrintSkuTest : public ReconciliationTest
{
protected:
    void SetUp() override
    {
        ReconciliationTest::SetUp();
        // A failed ASSERT in the base SetUp only returns from that function, so without this check
        // the writes would run on a half-built fixture.
        if (HasFatalFailure())
            return;
        // Beside the bound "Till 1": one blocked, one deleted, one of another store.
        write("Terminal/t2", terminalDocument({{"name", "Back Till"}, {"blocked", true}}));
        write("Terminal/t3", terminalDocument({{"name", "Old Till"}, {"deleted", true}}));
        write("Terminal/t4", terminalDocument({{"name", "Other Store Till"}, {"store", "s2"}}));
    }
    PrintSkuAlertDialog *openDialog(const QString &sku)
    {
        auto *dialog = new PrintSkuAlertDialog(store, sku, false, context, navigator.get());
        // The dialog deletes itself once closed, so callers must not touch the pointer after that.
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->open();
        return dialog;
    }
    static QStringList names(const PrintSkuAlertDialog *dialog)
    {
        QStringList found;
        for (const TerminalModel &terminal : dialog->offeredTerminals())
            found.append(terminal.name);
        return found;
    }
    static void choose(PrintSkuAlertDialog *dialog, const QString &id)
    {
        const int index = dialog->_selectTerminal()->findData(id);
        dialog->_selectTerminal()->setCurrentIndex(index);
        // Qt emits activated() only for a user's pick, not for setCurrentIndex(), so it is sent by
        // hand.
        emit dialog->_selectTerminal()->activated(index);
    }
    void serveBatch()
    {
        Json batch = loadModelJson("product_batch.json");
        batch["batchId"] = 1234;
        // Positions count from 0: AB1234SN2 means batch 1234 and IMEI-Z, while SN7 points past the
        // end.
        batch["serialNumberIndexes"] = {"IMEI-X", "IMEI-Y", "IMEI-Z"};
        batch["serialNumberRemaining"] = {"IMEI-X", "IMEI-Y", "IMEI-Z"};
        batch["serialNumberAvailable"] = {"IMEI-X", "IMEI-Y", "IMEI-Z"};
        apiServer.on("GET", "/product/batch/by_batchId/1234", ScriptedReply::json(200, resultReply(batch)));
    }
};

TEST_F(PrintSkuTest, OffersOnlyTheStoresOpenTerminalsAndFollowsNewOnes)
{
    PrintSkuAlertDialog *dialog = openDialog("ab1234sn2");
    EXPECT_EQ(dialog->title()->text(), "Select Terminal to Print SKU - AB1234SN2");
    ASSERT_TRUE(waitUntil([dialog] { return !dialog->offeredTerminals().isEmpty(); }));
    EXPECT_EQ(names(dialog), QStringList{"Till 1"});
    write("Terminal/t5", terminalDocument({{"name", "Annex Till"}}));
    ASSERT_TRUE(waitUntil([dialog] { return dialog->offeredTerminals().size() == 2; }));
    // The newcomer is listed first, so the order is not that of arrival.
    EXPECT_EQ(names(dialog), (QStringList{"Annex Till", "Till 1"}));
    EXPECT_EQ(dialog->_selectTerminal()->itemText(1), "Till 1");
}

TEST_F(PrintSkuTest, AUnitSkuPrintsThatUnitsLabelToTheLoopbackPrinter)
{
    serveBatch();
    PrintSkuAlertDialog *dialog = openDialog("AB1234SN2");
    // Pressed before a terminal is chosen, which must give only the reminder toast.
    dialog->printButton()->click();
    EXPECT_TRUE(toasts.messages().contains("Please select a terminal before continuing !"));
    ASSERT_TRUE(waitUntil([dialog] { return !dialog->offeredTerminals().isEmpty(); }));
    choose(dialog, "t1");
    runTask(dialog->_printSku());
    EXPECT_TRUE(toasts.messages().contains("Printing SKU : AB1234SN2"));
    EXPECT_EQ(queryValue(requestsTo("GET", "/product/batch/by_batchId/1234").first(), "store"), "s1");
    ASSERT_TRUE(printer.waitForConnections(1));
    const QByteArray label = printer.connections().first();
    // The third unit's code as the barcode, and its serial number's tail on the label.
    EXPECT_TRUE(label.contains("*AB1234SN2*")) << label.toStdString();
    EXPECT_TRUE(label.contains(" I-Z ")) << label.toStdString();
    EXPECT_FALSE(label.contains("I-X"));
    EXPECT_FALSE(dialog->isPrinting());
    EXPECT_TRUE(dialog->isVisible());
}

TEST_F(PrintSkuTest, UnreadableSkusAndMissingUnitsPrintNothing)
{
    serveBatch();
    for (const char *sku : {"XY1234SN0", "AB12X4", "AB1234SN7"}) {
        SCOPED_TRACE(sku);
        toasts.clear();
        PrintSkuAlertDialog *dialog = openDialog(QString::fromLatin1(sku));
        ASSERT_TRUE(waitUntil([dialog] { return !dialog->offeredTerminals().isEmpty(); }));
        choose(dialog, "t1");
        runTask(dialog->_printSku());
        ASSERT_EQ(toasts.messages().size(), 1);
        EXPECT_FALSE(toasts.messages().first().startsWith("Printing SKU"));
        dialog->cancelButton()->click();
    }
    // Just one of the three SKUs gets as far as the batch: AB1234SN7, whose missing unit shows
    // only once the serial numbers are loaded.
    EXPECT_EQ(requestsTo("GET", "/product/batch/by_batchId/1234").size(), 1);
    // Leaves time for a late connection, since an immediate check would pass even if a label were
    // on its way.
    settle(300);
    EXPECT_TRUE(printer.connections().isEmpty());
}

} // namespace
} // namespace pos::test::reconciliation
