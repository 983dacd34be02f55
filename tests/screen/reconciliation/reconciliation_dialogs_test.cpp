/*
 * Exercises the dialogs that close a stock take, correct one of its lines or generate its lost
 * report, from filled fields to the request body, toast and closing. The staff dialogs share one
 * path: open, wait for the staff list, choose a member, type a PIN, press the action button and,
 * for line corrections, answer a question. The scripted server then accepts or refuses, and a
 * counter in the fixture shows whether the dialog ran its completion callback. A refusal must
 * leave the dialog open for another try. Dialogs delete themselves on closing, so tests that look
 * at one afterwards hold it through a QPointer.
 */
#include "screen/reconciliation/reconciliation_fixture.h"

#include "custom_alert_dialog/custom_alert_dialog.h"
#include "screen/reconciliation/alert/cancel_reconciliation_alert_dialog.h"
#include "screen/reconciliation/alert/change_status_reconciliation_alert_dialog.h"
#include "screen/reconciliation/alert/generate_lost_report_alert_dialog.h"
#include "screen/reconciliation/alert/move_to_found_alert_dialog.h"
#include "screen/reconciliation/alert/print_sku_alert_dialog.h"
#include "support/log_capture.h"
#include "support/screenshot.h"
#include "support/till_fixture.h"
#include "widget/toast_overlay.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>

#include <gtest/gtest.h>

namespace pos::test::reconciliation {
namespace {

class ReconciliationDialogsTest : public ReconciliationTest
{
protected:
    void SetUp() override
    {
        ReconciliationTest::SetUp();
        // An ASSERT that fails in the base SetUp does not stop this override, so it has to be
        // asked for here before the fixture is used.
        if (HasFatalFailure())
            return;
        // The second member differs from the first in id, name and role and has no image, so the
        // list is also built from a record lacking that key.
        Json noImage = loadModelJson("staff.json");
        noImage["_id"] = "staff-2";
        noImage["name"] = "Sam Roe";
        noImage["role"] = "manager";
        noImage.erase("image");
        apiServer.on("GET", "/staffs",
                     ScriptedReply::json(200, resultReply(Json{{"staffs", {loadModelJson("staff.json"), noImage}},
                                                               {"page", 1},
                                                               {"itemsPerPage", 20}})));
    }
    // Returns the concrete dialog type, so callers can reach its own fields without a cast. The
    // result of the wait is dropped: if the staff list never loads, the test goes on and fails at
    // a later check.
    template<typename Dialog>
    Dialog *show(Dialog *dialog)
    {
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->open();
        waitUntil([dialog] { return dialog->staffLoaded(); });
        return dialog;
    }
    static void chooseStaff(StaffConfirmationDialog *dialog, int index)
    {
        // Needs the list to be loaded, which show() waits for. Setting the index is enough here,
        // with no activated() signal as in the terminal picker: selectedStaffId() later reads back
        // the member chosen this way.
        dialog->_selectStaff()->setCurrentIndex(index);
    }
    // Presses "Yes" on the question of that name.
    static bool answerYes(const QString &name)
    {
        CustomAlertDialog *question = nullptr;
        // The assignment inside the predicate is intended: the wait ends as soon as a visible
        // dialog of that name is found, and the pointer is then ready for the click.
        if (!waitUntil([&] { return (question = visibleTopLevel<CustomAlertDialog>(name)); }))
            return false;
        buttonNamed(question, "Yes")->click();
        return true;
    }
    // Counts runs of the completion callback. GoogleTest builds a new fixture for each test, so it
    // starts at 0 every time, but a test that loops over cases has to reset it itself.
    int done = 0;
};

TEST_F(ReconciliationDialogsTest, StaffListShowsEveryMemberWithItsRole)
{
    auto *dialog = show(new CancelReconciliationAlertDialog(
        store, reconciliation(), [this] { ++done; }, navigator.get()));
    ASSERT_TRUE(dialog->staffLoaded());
    QComboBox *staff = dialog->_selectStaff();
    ASSERT_EQ(staff->count(), 2);
    // Name and role are both shown in upper case, joined by four spaces, while the id travels as
    // the item's data.
    EXPECT_EQ(staff->itemText(0), "JANE DOE    ROLE-CASHIER");
    EXPECT_EQ(staff->itemText(1), "SAM ROE    MANAGER");
    EXPECT_EQ(staff->itemData(1).toString(), "staff-2");
    // A combo box selects its first item by default when filled, so -1 shows that the dialog
    // clears the choice and nobody is charged with the action by accident.
    EXPECT_EQ(staff->currentIndex(), -1);
    EXPECT_EQ(dialog->_buildPassword()->echoMode(), QLineEdit::Password);
    EXPECT_EQ(queryValue(requestsTo("GET", "/staffs").first(), "store"), "s1");
}

TEST_F(ReconciliationDialogsTest, ClosingChecksInTheirOrder)
{
    struct Case
    {
        const char *name;
        QString text;
        bool staff;
        QString pin;
        const char *message;
    };
    // Each row satisfies the checks before the one it targets. "all empty" breaks all three rules
    // and must report the text first; "blank text" has staff and PIN filled in, so only the three
    // spaces can be refused.
    const QList<Case> cases{
        {"all empty", "", false, "", "Please provide %1 !"},
        {"blank text", "   ", true, "1234", "Please provide %1 !"},
        {"no staff", "reason", false, "", "Please select a staff !"},
        {"no pin", "reason", true, "", "Please provide staff password !"},
    };
    for (bool cancel : {true, false}) {
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(cancel ? "cancel " : "complete ") + c.name);
            toasts.clear();
            // The two dialogs name their text field differently, so each branch fills its own and
            // the shared steps go through the base type.
            StaffConfirmationDialog *dialog = nullptr;
            if (cancel) {
                auto *d = show(new CancelReconciliationAlertDialog(store, reconciliation(), {}, navigator.get()));
                d->reasonField()->setPlainText(c.text);
                dialog = d;
            } else {
                auto *d = show(
                    new MarkReconciliationCompleteAlertDialog(store, reconciliation(), {}, false, navigator.get()));
                d->noteField()->setPlainText(c.text);
                dialog = d;
            }
            if (c.staff)
                chooseStaff(dialog, 0);
            dialog->_buildPassword()->setText(c.pin);
            buttonNamed(dialog, cancel ? "Cancel Stock Take" : "Mark as Complete")->click();
            // Gives a second toast or a wrongly sent request time to turn up before the exact
            // comparison below.
            settle();
            // Comparing the whole list proves that one toast came and no more. For the cancel
            // dialog "Please provide %1 !" becomes "Please provide cancel reason !"; messages
            // without %1 pass through arg() unchanged.
            EXPECT_EQ(toasts.messages(),
                      QStringList{QString::fromLatin1(c.message).arg(cancel ? QStringLiteral("cancel reason")
                                                                            : QStringLiteral("completion note"))});
            EXPECT_FALSE(dialog->isBusy());
            EXPECT_TRUE(dialog->isVisible());
            // Closes this dialog before the next case opens its own, so that two never compete for
            // the lookups.
            dialog->reject();
            settle();
        }
    }
    // Checked once after the loops, so it covers all eight combinations.
    EXPECT_TRUE(requestsTo("PUT", "/reconciliation/cancel/rec-1").isEmpty());
    EXPECT_TRUE(requestsTo("PUT", "/reconciliation/complete/rec-1").isEmpty());
}

TEST_F(ReconciliationDialogsTest, CancelSendsTheStaffAndPinAndKeepsEntriesOnARefusal)
{
    // The first press gets the refusal and the second the success, so one dialog goes through both
    // outcomes.
    apiServer.onSequence("PUT", "/reconciliation/cancel/rec-1",
                         {refusal("Wrong PIN"), ScriptedReply::json(200, resultReply(nullptr))});
    // Started before the dialog is opened, so that the lines of both attempts are captured.
    LogCapture log("pos.api", LogCapture::EveryLine);
    auto *dialog = show(new CancelReconciliationAlertDialog(
        store, reconciliation(), [this] { ++done; }, navigator.get()));
    QPointer<CancelReconciliationAlertDialog> guarded(dialog);
    dialog->reasonField()->setPlainText("Shelves moved");
    chooseStaff(dialog, 1);
    dialog->_buildPassword()->setText("9876");
    dialog->actionButton()->click();
    ASSERT_TRUE(waitUntil([this] { return toasts.messages().contains("Wrong PIN"); }));
    settle();
    // The refusal must not have closed the dialog. This has to be asserted before the raw pointer
    // is used again, since a closed dialog would already be deleted.
    ASSERT_TRUE(guarded);
    EXPECT_EQ(dialog->reasonField()->toPlainText(), "Shelves moved");
    EXPECT_EQ(dialog->selectedStaffId(), "staff-2");
    EXPECT_EQ(dialog->pin(), "9876");
    EXPECT_FALSE(dialog->isBusy());
    EXPECT_EQ(done, 0);

    // Pressed again without retyping anything, so the second body can only come from the entries
    // that were kept.
    dialog->actionButton()->click();
    ASSERT_TRUE(waitUntil([this] { return done == 1; }));
    // Either state counts as closed: already deleted, which empties the QPointer, or hidden with
    // the deletion still to come.
    EXPECT_TRUE(waitUntil([guarded] { return !guarded || !guarded->isVisible(); }));
    EXPECT_TRUE(toasts.messages().contains("Reconciliation Task Cancelled Successfully !"));
    const QList<RecordedRequest> puts = requestsTo("PUT", "/reconciliation/cancel/rec-1");
    ASSERT_EQ(puts.size(), 2);
    // Both sides are parsed, so key order and spacing do not matter. The member is sent by id, not
    // by the text shown in the list.
    EXPECT_EQ(Json::parse(puts.last().body.toStdString()),
              Json::parse(R"({"cancelReason":"Shelves moved","cancelledBy":"staff-2","staffPin":"9876"})"));
    // The PIN is in both request bodies, yet it must not show up in any captured line.
    EXPECT_FALSE(log.all().contains("9876"));
}

TEST_F(ReconciliationDialogsTest, CompleteSendsTheNote)
{
    apiServer.on("PUT", "/reconciliation/complete/rec-1", ScriptedReply::json(200, resultReply(nullptr)));
    auto *dialog = show(new MarkReconciliationCompleteAlertDialog(
        store, reconciliation(), [this] { ++done; }, false, navigator.get()));
    dialog->noteField()->setPlainText("All counted");
    chooseStaff(dialog, 0);
    dialog->_buildPassword()->setText("1111");
    dialog->actionButton()->click();
    ASSERT_TRUE(waitUntil([this] { return done == 1; }));
    EXPECT_TRUE(toasts.messages().contains("Reconciliation task completed successfully !"));
    // The same three entries as for cancelling, but under the keys completionNote and completedBy.
    EXPECT_EQ(Json::parse(requestsTo("PUT", "/reconciliation/complete/rec-1").first().body.toStdString()),
              Json::parse(R"({"completionNote":"All counted","completedBy":"staff-1","staffPin":"1111"})"));
}

TEST_F(ReconciliationDialogsTest, LineCorrectionChecksInTheirOrder)
{
    struct Case
    {
        const char *name;
        QString quantity;
        bool staff;
        QString pin;
        QString message;
    };
    // The last four rows fill in staff and PIN, so only the number can be at fault. A single space
    // counts as a quantity that was given but cannot be read, unlike the blank reason above, which
    // counts as missing. "1.5" fails as not whole, while "0" and "-2" are whole but below 1.
    const QList<Case> cases{
        {"all empty", "", false, "", "Please provide quantity to move from lost to found !"},
        {"no staff", "1", false, "", "Please select a staff !"},
        {"no pin", "1", true, "", "Please provide staff password !"},
        {"fraction", "1.5", true, "1234", "Invalid quantity : \"1.5\" is not a whole number !"},
        {"blank", " ", true, "1234", "Invalid quantity : \" \" is not a whole number !"},
        {"zero", "0", true, "1234", "Please provide a quantity of at least 1 !"},
        {"negative", "-2", true, "1234", "Please provide a quantity of at least 1 !"},
    };
    for (bool lost : {true, false}) {
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(lost ? "change status " : "move to found ") + c.name);
            toasts.clear();
            StaffConfirmationDialog *dialog = nullptr;
            if (lost) {
                auto *d = show(new ChangeStatusReconciliationAlertDialog(store, item("item-1"), {}, navigator.get()));
                d->quantityField()->setText(c.quantity);
                dialog = d;
            } else {
                auto *d =
                    show(new MoveToFoundReconciliationAlertDialog(store, item("item-1"), {}, context, navigator.get()));
                d->quantityField()->setText(c.quantity);
                dialog = d;
            }
            if (c.staff)
                chooseStaff(dialog, 0);
            dialog->_buildPassword()->setText(c.pin);
            buttonNamed(dialog, lost ? "Change Status" : "Move to Found")->click();
            // The question comes before the checks, so even an empty form has to be confirmed
            // before its toast appears.
            ASSERT_TRUE(answerYes(lost ? "changeStatusQuestion" : "moveToFoundQuestion"));
            ASSERT_TRUE(waitUntil([this] { return !toasts.messages().isEmpty(); }));
            // The wait above ends at the first toast; this pause would let a second one arrive and
            // break the comparison.
            settle();
            EXPECT_EQ(toasts.messages(), QStringList{c.message});
            EXPECT_FALSE(dialog->isBusy());
            dialog->reject();
            settle();
        }
    }
    EXPECT_TRUE(requestsTo("PUT", "/reconciliation/task/move/lost-to-found").isEmpty());
    EXPECT_TRUE(requestsTo("PUT", "/reconciliation/task/move/to-found").isEmpty());
}

TEST_F(ReconciliationDialogsTest, ChangeStatusMovesLostToFoundWithThePin)
{
    apiServer.on("PUT", "/reconciliation/task/move/lost-to-found", ScriptedReply::json(200, resultReply(nullptr)));
    LogCapture log("pos.api", LogCapture::EveryLine);
    auto *dialog = show(new ChangeStatusReconciliationAlertDialog(
        store, item("item-1", {{"status", "lost"}}), [this] { ++done; }, navigator.get()));
    QPointer<ChangeStatusReconciliationAlertDialog> guarded(dialog);
    // The field is prefilled with 1, so the 2 in the body below proves that the typed value is
    // sent.
    EXPECT_EQ(dialog->quantityField()->text(), "1");
    EXPECT_EQ(dialog->chosenAction(), "lost to found");
    dialog->quantityField()->setText("2");
    chooseStaff(dialog, 0);
    dialog->_buildPassword()->setText("5555");
    dialog->actionButton()->click();
    // "Cancel" on the question sends nothing.
    CustomAlertDialog *question = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (question = visibleTopLevel<CustomAlertDialog>("changeStatusQuestion")); }));
    buttonNamed(question, "Cancel")->click();
    // A short pause, so that a request sent despite the "Cancel" would be seen by the next check.
    settle(50);
    EXPECT_TRUE(requestsTo("PUT", "/reconciliation/task/move/lost-to-found").isEmpty());
    // The dialog keeps its entries after the declined question, so pressing the button again is
    // enough.
    dialog->actionButton()->click();
    ASSERT_TRUE(answerYes("changeStatusQuestion"));
    ASSERT_TRUE(waitUntil([this] { return done == 1; }));
    EXPECT_TRUE(waitUntil([guarded] { return !guarded || !guarded->isVisible(); }));
    // The quantity goes out as the number 2, not as the text "2" from the field.
    EXPECT_EQ(
        Json::parse(requestsTo("PUT", "/reconciliation/task/move/lost-to-found").first().body.toStdString()),
        Json::parse(R"({"reconciliationItemId":"item-1","staffId":"staff-1","staffPin":"5555","quantityToMove":2})"));
    EXPECT_FALSE(log.all().contains("5555"));
}

TEST_F(ReconciliationDialogsTest, CloseIconRunsDoneCancelDoesNot)
{
    auto *dialog = show(new ChangeStatusReconciliationAlertDialog(
        store, item("item-1"), [this] { ++done; }, navigator.get()));
    QPointer<ChangeStatusReconciliationAlertDialog> guarded(dialog);
    buttonNamed(dialog, "Cancel")->click();
    EXPECT_TRUE(waitUntil([guarded] { return !guarded || !guarded->isVisible(); }));
    EXPECT_EQ(done, 0);
    dialog = show(new ChangeStatusReconciliationAlertDialog(
        store, item("item-1"), [this] { ++done; }, navigator.get()));
    // Points the guard at the second dialog; the first is closed, and a stale guard would let the
    // next wait pass at once.
    guarded = dialog;
    dialog->closeIcon()->click();
    EXPECT_TRUE(waitUntil([guarded] { return !guarded || !guarded->isVisible(); }));
    // The count is 1 in total, so the close icon ran the callback and the earlier "Cancel" did
    // not.
    EXPECT_EQ(done, 1);
}

TEST_F(ReconciliationDialogsTest, MoveToFoundOfAUnitOpensItsLabelPrintWhoseCancelClosesBoth)
{
    struct Case
    {
        Json updated;
        bool print;
        const char *sku;
    };
    // The rows cover which code gets printed: newSku when the reply has one (SN3), the item's own
    // sku when newSku is null (SN0), and no label at all when serial numbers are off.
    const QList<Case> cases{
        {itemJson("item-1", {{"enableSerialNumber", true}, {"sku", "AB1234SN0"}, {"newSku", "AB1234SN3"}}), true,
         "AB1234SN3"},
        {itemJson("item-1", {{"enableSerialNumber", true}, {"sku", "AB1234SN0"}, {"newSku", nullptr}}), true,
         "AB1234SN0"},
        {itemJson("item-1", {{"enableSerialNumber", false}}), false, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.updated.dump());
        // The rows share one fixture. Without the reset, the count left by the previous row would
        // spoil the wait for 1 below.
        done = 0;
        // Set anew for each row, because the dialog decides about the label from the item in this
        // reply.
        apiServer.on("PUT", "/reconciliation/task/move/to-found", ScriptedReply::json(200, resultReply(c.updated)));
        auto *dialog = show(new MoveToFoundReconciliationAlertDialog(
            store, item("item-1", {{"status", "not found"}}), [this] { ++done; }, context, navigator.get()));
        QPointer<MoveToFoundReconciliationAlertDialog> guarded(dialog);
        chooseStaff(dialog, 1);
        dialog->_buildPassword()->setText("2468");
        dialog->actionButton()->click();
        ASSERT_TRUE(answerYes("moveToFoundQuestion"));
        // The callback runs once the move is accepted, without waiting for the label dialog to be
        // dealt with.
        ASSERT_TRUE(waitUntil([this] { return done == 1; }));
        if (!c.print) {
            EXPECT_TRUE(waitUntil([guarded] { return !guarded || !guarded->isVisible(); }));
            // Without a serial number the dialog closes by itself, and there is no label dialog to
            // look for.
            continue;
        }
        PrintSkuAlertDialog *print = nullptr;
        ASSERT_TRUE(waitUntil([&] { return (print = visibleTopLevel<PrintSkuAlertDialog>("PrintSkuAlertDialog")); }));
        EXPECT_EQ(print->title()->text(), QStringLiteral("Select Terminal to Print SKU - ") + c.sku);
        // The move dialog stays open beneath the label dialog until that one is dismissed.
        ASSERT_TRUE(guarded);
        EXPECT_TRUE(dialog->isVisible());
        // One picture is enough, so only the first row takes it.
        if (QString::fromLatin1(c.sku) == "AB1234SN3") {
            settle(200);
            saveScreenshot(dialog, QStringLiteral("reconciliation_move_to_found"));
        }
        print->cancelButton()->click();
        // Only the label dialog was cancelled, yet the move dialog has to go with it.
        EXPECT_TRUE(waitUntil([guarded] { return !guarded || !guarded->isVisible(); }));
        EXPECT_FALSE(visibleTopLevel<PrintSkuAlertDialog>("PrintSkuAlertDialog"));
    }
}

// The refusal of a wrong PIN, shown by the application's own toast overlay: above the PIN dialog, where the person
// typing looks, not behind it.
TEST_F(ReconciliationDialogsTest, AWrongPinsToastIsShownAboveTheStaffDialog)
{
    apiServer.on("PUT", "/reconciliation/task/move/to-found", refusal("Wrong PIN"));
    QWidget *window = navigator->window();
    window->resize(1280, 720);
    // The window is given a size and really shown, since the check below asks which widget lies on
    // top at a point on the screen.
    window->show();
    ToastOverlay overlay(window);
    auto *dialog = show(new MoveToFoundReconciliationAlertDialog(
        store, item("item-1", {{"status", "not found"}}), [this] { ++done; }, context, navigator.get()));
    chooseStaff(dialog, 1);
    dialog->_buildPassword()->setText("0000");
    dialog->actionButton()->click();
    ASSERT_TRUE(answerYes("moveToFoundQuestion"));
    ASSERT_TRUE(waitUntil([&] { return !overlay.visibleToasts().isEmpty(); }));
    settle();
    QWidget *box = overlay.visibleToasts().constLast();
    EXPECT_EQ(box->findChild<QLabel *>("toastMessage")->text(), "Wrong PIN");
    // A top-level dialog's geometry is in screen coordinates, so its centre can be used for the
    // lookup as it is. The widget found may be the toast itself or a child such as its message
    // label, hence the ancestor test.
    QWidget *seen = topmostWidgetAt(dialog->geometry().center());
    EXPECT_TRUE(seen == box || box->isAncestorOf(seen)) << (seen ? seen->objectName().toStdString() : "nothing");
    EXPECT_TRUE(dialog->isVisible()) << "the dialog stays for another try";
    EXPECT_FALSE(saveScreenComposite(window, QStringLiteral("wrong_pin_toast_over_move_to_found")).isEmpty());
    dialog->reject();
    settle();
}

TEST_F(ReconciliationDialogsTest, LostReportGeneratesOrCancelsBothRunningDone)
{
    // Refused first, accepted second, so the same dialog shows both that it survives a failure and
    // that it closes on success.
    apiServer.onSequence("GET", "/reconciliation/report/generate/lost/rec-1",
                         {refusal("Busy"), ScriptedReply::json(200, resultReply(nullptr))});
    auto *dialog = new GenerateLostReportAlertDialog(
        reconciliation(), [this] { ++done; }, navigator.get());
    // Opened by hand instead of through show(), as there is no staff list to wait for.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
    QPointer<GenerateLostReportAlertDialog> guarded(dialog);
    dialog->generateButton()->click();
    ASSERT_TRUE(waitUntil([this] { return toasts.messages().contains("Busy"); }));
    settle();
    ASSERT_TRUE(guarded);
    EXPECT_FALSE(dialog->isBusy());
    // A refusal must not run the callback, or the caller would take the report as generated.
    EXPECT_EQ(done, 0);
    dialog->generateButton()->click();
    ASSERT_TRUE(waitUntil([this] { return done == 1; }));
    EXPECT_TRUE(waitUntil([guarded] { return !guarded || !guarded->isVisible(); }));
    EXPECT_TRUE(toasts.messages().contains("Lost Report Generated Successfully !"));

    dialog = new GenerateLostReportAlertDialog(
        reconciliation(), [this] { ++done; }, navigator.get());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
    guarded = dialog;
    dialog->cancelButton()->click();
    EXPECT_TRUE(waitUntil([guarded] { return !guarded || !guarded->isVisible(); }));
    // The second run comes from "Cancel", which here does run the callback, unlike "Cancel" in the
    // status dialog.
    EXPECT_EQ(done, 2);
}

} // namespace
} // namespace pos::test::reconciliation
