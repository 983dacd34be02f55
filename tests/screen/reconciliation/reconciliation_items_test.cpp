/*
 * Drives the stock-take line grid, its scan history and the manage screen against a scripted
 * server, and checks cell texts, requests, dialogs and the page stack. Two plain tests feed items
 * straight into the grid source's static functions, without a session. The others script the
 * server's replies, open a screen, wait for its content, then read cells, activate them or click
 * buttons. Order matters there: a reply has to be scripted before the action that asks for it, and
 * the request log is cleared where the first load must not count.
 */
#include "screen/reconciliation/reconciliation_fixture.h"

#include "custom_alert_dialog/custom_alert_dialog.h"
#include "screen/reconciliation/alert/reconciliation_scan_widget.h"
#include "screen/reconciliation/manage_reconciliation.h"
#include "screen/reconciliation/reconciliation_item_datagrid.h"
#include "support/recording_url_opener.h"
#include "support/screenshot.h"
#include "support/till_fixture.h"

#include <QAbstractItemModelTester>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace pos::test::reconciliation {
namespace {

using Source = ReconciliationItemDataGridDataGridSource;

const QString kItemsPath = QStringLiteral("/reconciliation/items/rec-1");

// Joins the segments with nothing in between, so the spaces in the expected texts are part of the
// segments themselves.
QString segmentsText(const ReconciliationItemModel &line)
{
    QString text;
    for (const auto &part : Source::statusSegments(line))
        text += part.first;
    return text;
}

// Without stored counts, the expected number is stock plus reserve, here 5 + 1 = 6. Scanning 4
// gives 4 found and 2 lost; scanning 8 caps found at 6 and reports the 2 extra as not found. A
// count of zero leaves its part out, so nothing expected and nothing scanned gives an empty text.
// With logItem set, the stored found, lost and notFound win over the quantities. The
// serial-numbered and the invalid line show their status word in capitals instead.
TEST(ReconciliationItemStatus, CountersOrStatusWord)
{
    struct Case
    {
        const char *name;
        Json changes;
        const char *text;
    };
    const QList<Case> cases{
        {"short", {{"quantityInStock", 5}, {"quantityInReserve", 1}, {"quantityScanned", 4}}, "4 FOUND 2 LOST"},
        {"over", {{"quantityInStock", 5}, {"quantityInReserve", 1}, {"quantityScanned", 8}}, "6 FOUND 2 NOT FOUND"},
        {"exact", {{"quantityInStock", 5}, {"quantityInReserve", 1}, {"quantityScanned", 6}}, "6 FOUND"},
        {"none scanned", {{"quantityInStock", 2}, {"quantityInReserve", 0}, {"quantityScanned", 0}}, "2 LOST"},
        {"nothing", {{"quantityInStock", 0}, {"quantityInReserve", 0}, {"quantityScanned", 0}}, ""},
        {"stored counts",
         {{"logItem", true},
          {"found", 1},
          {"lost", 0},
          {"notFound", 7},
          {"quantityInStock", 5},
          {"quantityScanned", 4}},
         "1 FOUND 7 NOT FOUND"},
        {"serial", {{"enableSerialNumber", true}, {"status", "found"}}, "FOUND"},
        {"invalid", {{"status", "invalid"}, {"quantityInStock", 5}}, "INVALID"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(segmentsText(item("i", c.changes)), QString::fromLatin1(c.text));
    }
    // Each part in its own colour.
    const auto parts =
        Source::statusSegments(item("i", {{"quantityInStock", 5}, {"quantityInReserve", 1}, {"quantityScanned", 8}}));
    ASSERT_EQ(parts.size(), 2);
    EXPECT_EQ(parts.at(0).second, QColor(0xFF4CAF50u));
    EXPECT_EQ(parts.at(1).second, QColor(0xFFF44336u));
    EXPECT_EQ(Source::statusSegments(item("i", {{"status", "invalid"}})).first().second, QColor(0xFFF44336u));
}

// Colours go by the whole text: LOST INSTOCK is red, neither the orange of LOST nor the green of
// INSTOCK. The action offered depends on both statuses: a lost line gets Change Status when the
// product status is empty, and nothing when that is lost too.
TEST(ReconciliationItemStatus, ColoursAndTroubleshootActions)
{
    EXPECT_EQ(Source::getColorForStatus("LOST"), QColor(0xFFFF9800u));
    EXPECT_EQ(Source::getColorForStatus("LOST INSTOCK"), QColor(0xFFF44336u));
    EXPECT_EQ(Source::getColorForStatus("INSTOCK"), QColor(0xFF4CAF50u));
    EXPECT_EQ(Source::getColorForStatus("BUYBACK"), QColor(0xFFE91E63u));
    EXPECT_EQ(Source::getColorForStatus("RESERVE"), QColor(0xFF00BCD4u));
    EXPECT_EQ(Source::getColorForStatus("ALREADY SCANNED"), QColor(0xFF2196F3u));
    struct Case
    {
        const char *status;
        const char *productStatus;
        const char *label;
    };
    for (const Case &c : QList<Case>{{"lost", "", "Change Status"},
                                     {"not found", "found", "Move to Found"},
                                     {"moved to found", "", "Print New SKU"},
                                     {"already moved to found", "", "Print New SKU"},
                                     {"found", "", ""},
                                     {"not found", "lost", ""},
                                     {"lost", "lost", ""}}) {
        SCOPED_TRACE(c.status);
        EXPECT_EQ(Source::troubleshootLabel(item("i", {{"status", c.status}, {"productStatus", c.productStatus}})),
                  QString::fromLatin1(c.label));
    }
}

// Adds the shared steps of the screen tests: script the lines, open the manage screen, wait for
// its grid. Call serveItems before openManage, so that the screen's first fetch finds its reply.
class ReconciliationItemsTest : public ReconciliationTest
{
protected:
    void serveItems(const QList<Json> &lines)
    {
        apiServer.on("GET", kItemsPath, ScriptedReply::json(200, pageReply("reconciliationItems", lines, 1)));
    }
    ManageReconciliationScreen *openManage(const QString &status = QStringLiteral("IN PROGRESS"))
    {
        auto *screen = new ManageReconciliationScreen(reconciliation(status), store, context);
        screen->setGoHome([this] { ++wentHome; });
        open(screen);
        return screen;
    }
    static Source *waitForLines(ManageReconciliationScreen *screen, int rows)
    {
        // The source is read afresh on each check, since it can still be null while the grid
        // loads. Waiting for the row count as well as for the end of loading keeps a test off a
        // grid with other rows. The result is null when no source was there at the last check, so
        // callers assert it before use.
        Source *found = nullptr;
        waitUntil([screen, rows, &found] {
            found = screen->_buildBody()->source();
            return !screen->_buildBody()->isLoading() && found && found->rowCount() == rows;
        });
        return found;
    }
    // Counts calls of the go-home callback. All screens a test opens share it, so a loop that
    // checks it has to reset it on each pass.
    int wentHome = 0;
};

// The first line has quantities of 0, 1 and 2, since 2 takes the plural "Units" while 0 and 1 do
// not. Both lines are marked as lost, which puts LOST in front of the product status: "lost"
// becomes "LOST LOST", and an empty one leaves "LOST " with its trailing space.
TEST_F(ReconciliationItemsTest, LineCells)
{
    serveItems({itemJson("item-1", {{"quantityScanned", 0},
                                    {"quantityInStock", 2},
                                    {"quantityInReserve", 1},
                                    {"sku", "ab12"},
                                    {"markedAsLost", true},
                                    {"productStatus", "lost"},
                                    {"status", "not found"},
                                    {"updatedOn", localMs("2024-03-05T15:07:00.000")}}),
                itemJson("item-2", {{"serialNumber", "IMEI-9"},
                                    {"newSku", "AB1234SN2"},
                                    {"markedAsLost", true},
                                    {"productStatus", ""},
                                    {"status", "moved to found"},
                                    {"enableSerialNumber", true},
                                    {"lostStock", 3}})});
    ManageReconciliationScreen *screen = openManage();
    Source *source = waitForLines(screen, 2);
    ASSERT_NE(source, nullptr);
    // Watches the model's consistency until the test ends and aborts on a violation. It needs a
    // real model, so it comes after the null check.
    QAbstractItemModelTester tester(source, QAbstractItemModelTester::FailureReportingMode::Fatal);
    EXPECT_EQ(source->columnCount(), 22);
    EXPECT_EQ(source->text(0, "quantityScanned"), "0 Unit");
    EXPECT_EQ(source->text(0, "quantityInStock"), "2 Units");
    EXPECT_EQ(source->text(0, "quantityInReserve"), "1 Unit");
    EXPECT_EQ(source->text(0, "sku"), "AB12");
    EXPECT_EQ(source->text(0, "sn"), "-");
    EXPECT_EQ(source->text(0, "newSku"), "");
    EXPECT_EQ(source->text(0, "productStatus"), "LOST LOST");
    EXPECT_EQ(source->text(0, "date"), "05 March 2024");
    EXPECT_EQ(source->text(0, "time"), "03:07 PM");
    EXPECT_EQ(source->text(0, "troubleshoot"), "");
    EXPECT_EQ(source->text(0, "reference"), "item-1");
    EXPECT_EQ(source->text(1, "productStatus"), "LOST ");
    EXPECT_EQ(source->text(1, "sn"), "IMEI-9");
    EXPECT_EQ(source->text(1, "newSku"), "AB1234SN2");
    EXPECT_EQ(source->text(1, "troubleshoot"), "Print New SKU");
    EXPECT_EQ(source->text(1, "status"), "MOVED TO FOUND");
    EXPECT_EQ(source->text(1, "lostStock"), "3");
    EXPECT_EQ(source->index(0, source->columnOf("undoScan")).data(Qt::ForegroundRole).value<QColor>(),
              QColor(0xFFF44336u));
    EXPECT_EQ(source->index(0, source->columnOf("productStatus")).data(Qt::ForegroundRole).value<QColor>(),
              QColor(0xFFF44336u));

    // "View" opens the line's scans, titled by its SKU in capitals.
    apiServer.on("GET", "/reconciliation/scan/history/item-1",
                 ScriptedReply::json(200, pageReply("reconciliationScanHistories", {}, 1)));
    source->activate(0, "history");
    // Base page, manage screen and scan history make three.
    ASSERT_TRUE(waitUntil([this] { return navigator->pages().size() == 3; }));
    auto *history = qobject_cast<ReconciliationScanHistoryScreen *>(navigator->pages().last().widget.data());
    ASSERT_NE(history, nullptr);
    EXPECT_EQ(history->title()->text(), "AB12 Scan History");
    ASSERT_TRUE(waitUntil([history] { return !history->grid()->isLoading(); }));
    settle();
    bool empty = false;
    for (QLabel *label : history->grid()->findChildren<QLabel *>())
        empty = empty || (label->isVisible() && label->text() == "No history found !");
    EXPECT_TRUE(empty);
    // The first request asks for page 0, although the scripted reply carries page 1.
    EXPECT_EQ(queryValue(requestsTo("GET", "/reconciliation/scan/history/item-1").first(), "page"), "0");
}

// Opens the history screen directly on the base page, with no manage screen under it. The scan has
// 2 units scanned but 1 found and 0 not found, so the cells must show the stored numbers and not
// work one out from the others.
TEST_F(ReconciliationItemsTest, ScanHistoryCells)
{
    Json scan = loadModelJson("reconciliation_scan_history.json");
    scan["_id"] = "scan-1";
    scan["quantityScanned"] = 2;
    scan["found"] = 1;
    scan["notFound"] = 0;
    scan["updatedOn"] = localMs("2024-03-05T09:05:00.000");
    apiServer.on("GET", "/reconciliation/scan/history/item-1",
                 ScriptedReply::json(200, pageReply("reconciliationScanHistories", {scan}, 1)));
    auto *history = new ReconciliationScanHistoryScreen(item("item-1"), store);
    open(history);
    ASSERT_TRUE(waitUntil([history] { return history->grid()->grid() != nullptr; }));
    PagedGridSource *source = history->grid()->grid()->source();
    EXPECT_EQ(source->columnCount(), 13);
    EXPECT_EQ(source->text(0, "quantityScanned"), "2 Units");
    EXPECT_EQ(source->text(0, "quantityFound"), "1 Unit");
    EXPECT_EQ(source->text(0, "quantityNotFound"), "0 Unit");
    EXPECT_EQ(source->text(0, "date"), "05 March 2024");
    EXPECT_EQ(source->text(0, "time"), "09:05 AM");
    EXPECT_EQ(source->text(0, "reference"), "scan-1");
}

// Takes one line through three answers in a row: declined by the user, refused by the server,
// accepted. The log is cleared once, before the first, so the single DELETE counted after the
// refusal also proves that "No" sent none.
TEST_F(ReconciliationItemsTest, UndoScanSendsDeleteAndRefreshesOnSuccessOnly)
{
    serveItems({itemJson("item-1")});
    ManageReconciliationScreen *screen = openManage();
    Source *source = waitForLines(screen, 1);
    ASSERT_NE(source, nullptr);
    apiServer.on("DELETE", "/reconciliation/scan/item-1", refusal("Scan already undone"));
    // Drops the fetch made on opening; from here a GET for the lines means a refresh.
    apiServer.clearRequests();

    // "No" sends nothing.
    source->activate(0, "undoScan");
    CustomAlertDialog *question = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (question = visibleTopLevel<CustomAlertDialog>("undoScanQuestion")); }));
    EXPECT_EQ(question->findChildren<QLabel *>().size() > 0, true);
    buttonNamed(question, "No")->click();
    // Nothing signals that a request was not sent, so the event loop runs for 50 ms to give a
    // wrong one time to arrive.
    settle(50);
    EXPECT_TRUE(requestsTo("DELETE", "/reconciliation/scan/item-1").isEmpty());

    // A refusal toasts and leaves the lines as they are.
    source->activate(0, "undoScan");
    ASSERT_TRUE(waitUntil([&] { return (question = visibleTopLevel<CustomAlertDialog>("undoScanQuestion")); }));
    buttonNamed(question, "Yes")->click();
    ASSERT_TRUE(waitUntil([this] { return toasts.messages().contains("Scan already undone"); }));
    EXPECT_TRUE(toasts.messages().contains("Please wait ..."));
    const QList<RecordedRequest> deletes = requestsTo("DELETE", "/reconciliation/scan/item-1");
    ASSERT_EQ(deletes.size(), 1);
    EXPECT_EQ(deletes.first().body, "{}");
    settle(50);
    EXPECT_TRUE(requestsTo("GET", kItemsPath).isEmpty());

    // Success fetches the lines again from page 0.
    apiServer.on("DELETE", "/reconciliation/scan/item-1", ScriptedReply::json(200, resultReply(nullptr)));
    source->activate(0, "undoScan");
    ASSERT_TRUE(waitUntil([&] { return (question = visibleTopLevel<CustomAlertDialog>("undoScanQuestion")); }));
    buttonNamed(question, "Yes")->click();
    ASSERT_TRUE(waitUntil([this] { return !requestsTo("GET", kItemsPath).isEmpty(); }));
    EXPECT_EQ(queryValue(requestsTo("GET", kItemsPath).first(), "page"), "0");
}

// One status decides three things at once: the footer's buttons, whether the scan bar takes input,
// and which actions the lines offer. Scanning, correcting and undoing need IN PROGRESS, while
// refreshing stays possible in all four cases.
TEST_F(ReconciliationItemsTest, FooterByStatusAndClosedStockTakesTakeNoScans)
{
    struct Case
    {
        const char *status;
        QStringList buttons;
    };
    const QList<Case> cases{
        {"IN PROGRESS", {"Download Report", "Generate Lost Report", "Cancel Reconciliation", "Mark as Completed"}},
        {"CANCELLED", {"Download Report", "View Cancel Reason"}},
        {"COMPLETED", {"Download Report", "View Completion Notes"}},
        {"ON HOLD", {"Download Report"}},
    };
    // The first line qualifies for Move to Found and the second for Print New SKU, so one shows
    // what a closed stock-take withdraws and the other what it keeps.
    serveItems({itemJson("item-1", {{"status", "not found"}, {"productStatus", ""}}),
                itemJson("item-2", {{"status", "moved to found"}, {"productStatus", ""}})});
    for (const Case &c : cases) {
        SCOPED_TRACE(c.status);
        ManageReconciliationScreen *screen = openManage(QString::fromLatin1(c.status));
        QStringList labels;
        for (QPushButton *button : screen->footerButtons())
            labels.append(button->text());
        EXPECT_EQ(labels, c.buttons);
        const bool open = QString::fromLatin1(c.status) == "IN PROGRESS";
        EXPECT_EQ(screen->scanBar()->skuField()->isEnabled(), open);
        EXPECT_EQ(screen->scanBar()->scanButton()->isEnabled(), open);
        EXPECT_EQ(screen->scanBar()->searchButton()->isEnabled(), open);
        EXPECT_TRUE(screen->scanBar()->refreshButton()->isEnabled());
        Source *source = waitForLines(screen, 2);
        ASSERT_NE(source, nullptr);
        // Corrections and undoing need a stock-take in progress; the new label can always be printed.
        EXPECT_EQ(source->text(0, "troubleshoot"), open ? "Move to Found" : "");
        EXPECT_EQ(source->text(0, "undoScan"), open ? "Undo Scan" : "");
        EXPECT_EQ(source->text(1, "troubleshoot"), "Print New SKU");
        Navigator::closeScreen(screen);
        settle();
    }
}

// The zone in the link is the one SetUp puts in TZ, with its slash escaped as %2F. The two
// authorization keys are checked for presence, not for their values. A completed stock-take is
// used because it has both the download button and the notes button.
TEST_F(ReconciliationItemsTest, DownloadReportOpensTheLinkWithTheZone)
{
    serveItems({});
    RecordingUrlOpener opener;
    ManageReconciliationScreen *screen = openManage("COMPLETED");
    screen->footerButton("Download Report")->click();
    ASSERT_TRUE(waitUntil([&opener] { return !opener.opened.isEmpty(); }));
    const QString url = opener.opened.first();
    EXPECT_TRUE(url.contains("/reconciliation/report/download/rec-1?&timezone=Europe%2FLondon&authorization="))
        << url.toStdString();
    EXPECT_TRUE(url.contains("authorizationMode=")) << url.toStdString();
    // The items' reply may come after the link opened: wait for the empty state rather than for a fixed time.
    EXPECT_TRUE(waitUntil([screen] {
        for (QLabel *label : screen->findChildren<QLabel *>())
            if (label->isVisible() && label->text() == "No data present for selected duration !")
                return true;
        return false;
    }));

    screen->footerButton("View Completion Notes")->click();
    CustomAlertDialog *notes = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (notes = visibleTopLevel<CustomAlertDialog>("notesDialog")); }));
    // The notes text is not set by this test or by reconciliationJson; it comes with the template
    // the stock-take is built from.
    bool shown = false;
    for (QLabel *label : notes->findChildren<QLabel *>())
        shown = shown || label->text() == "All shelves counted";
    EXPECT_TRUE(shown);
    buttonNamed(notes, "Close")->click();
    EXPECT_TRUE(waitUntil([] { return !visibleTopLevel<CustomAlertDialog>("notesDialog"); }));
}

// Each dialog can be left in two ways. Its Cancel button closes the dialog alone; its close icon
// also goes home and removes the manage page. Both are tried on the same screen, Cancel first,
// because the icon ends that screen.
TEST_F(ReconciliationItemsTest, CancelAndCompleteCloseIconsCloseThePageForTheStartRouteCancelButtonsStay)
{
    serveItems({});
    apiServer.on(
        "GET", "/staffs",
        ScriptedReply::json(200, resultReply(Json{{"staffs", Json::array()}, {"page", 1}, {"itemsPerPage", 20}})));
    for (const char *label : {"Cancel Reconciliation", "Mark as Completed"}) {
        SCOPED_TRACE(label);
        wentHome = 0;
        ManageReconciliationScreen *screen = openManage();
        const QString name = QString::fromLatin1(label) == "Cancel Reconciliation"
                                 ? QStringLiteral("CancelReconciliationAlertDialog")
                                 : QStringLiteral("MarkReconciliationCompleteAlertDialog");
        screen->footerButton(label)->click();
        QWidget *dialog = nullptr;
        ASSERT_TRUE(waitUntil([&] { return (dialog = dialogNamed(name)); }));
        buttonNamed(dialog, "Cancel")->click();
        // The old dialog has to be gone before the footer button is clicked again, or the next
        // wait could find it instead of the new one.
        EXPECT_TRUE(waitUntil([&] { return !dialogNamed(name); }));
        EXPECT_EQ(wentHome, 0);
        screen->footerButton(label)->click();
        ASSERT_TRUE(waitUntil([&] { return (dialog = dialogNamed(name)); }));
        // Becomes null when the screen is deleted; the bare pointer must not be used once the
        // close icon has been clicked.
        QPointer<ManageReconciliationScreen> guard(screen);
        // Taken before the click: the base page and the manage page make 2, so 1 must be left.
        const qsizetype below = navigator->pages().size() - 1;
        dialog->findChild<QToolButton *>("closeIcon")->click();
        EXPECT_TRUE(waitUntil([&] { return !dialogNamed(name); }));
        EXPECT_EQ(wentHome, 1);
        // The page leaves its stack: nothing can go back to a stock-take that is over.
        EXPECT_EQ(navigator->pages().size(), below);
        EXPECT_TRUE(waitUntil([&] { return guard.isNull(); }));
    }
}

// Makes a picture to look at; apart from the three rows nothing about the lines is asserted. They
// are chosen to show different status texts: 4 found and 2 lost, 6 found and 2 not found, and the
// status word of a serial-numbered line.
TEST_F(ReconciliationItemsTest, ManageScreenWithCounters)
{
    serveItems({itemJson("item-1", {{"quantityInStock", 5},
                                    {"quantityInReserve", 1},
                                    {"quantityScanned", 4},
                                    {"status", "lost"},
                                    {"productStatus", "instock"}}),
                itemJson("item-2", {{"quantityInStock", 5},
                                    {"quantityInReserve", 1},
                                    {"quantityScanned", 8},
                                    {"status", "not found"},
                                    {"productStatus", "instock"}}),
                itemJson("item-3", {{"enableSerialNumber", true},
                                    {"status", "moved to found"},
                                    {"serialNumber", "IMEI-1"},
                                    {"newSku", "AB1234SN0"},
                                    {"productStatus", "instock"}})});
    ManageReconciliationScreen *screen = openManage();
    ASSERT_NE(waitForLines(screen, 3), nullptr);
    settle(200);
    saveScreenshot(navigator.get(), QStringLiteral("reconciliation_manage"));
}

} // namespace
} // namespace pos::test::reconciliation
